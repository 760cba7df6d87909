// Programmable buttons and the key hook: the list classes and the editor's
// squares, the editor's rules without its window, the chord of the held
// keys, the hook firing once per hold in any window of the program, the
// bar of a restored view, and a button's EXEC reaching the controller.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <utility>

#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/lvc/ProgButtons.h"
#include "control/lvc/uKeyHook.h"
#include "control/lvc/uViewButtons.h"
#include "control/views/udmLVCDatabase.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"

namespace talmaro::test {
namespace {

TSortButtonItemPtr Item(int position, const QString& shortcut = {}, int macro = 0) {
  auto item = std::make_shared<TSortButtonItem>(position);
  item->ShortCut = shortcut;
  item->IdMacro = macro;
  item->IdHwAction = macro;
  return item;
}

TEST(ProgButtons, SquaresStandInRowsOfEight) {
  tListProgButtons places;
  for (int i = 0; i < 10; ++i) places.Add(TProgButton(i, QString()));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(places.At(i).Left, 40 * i);
    EXPECT_EQ(places.At(i).Top, 0);
  }
  EXPECT_EQ(places.At(8).Left, 0);
  EXPECT_EQ(places.At(8).Top, 40);
  EXPECT_EQ(places.At(9).Left, 40);
  EXPECT_EQ(places.At(9).Top, 40);
}

TEST(ProgButtons, ListKeepsItemsAtTheirPositions) {
  TSortButtonsList list;
  list.Add(Item(0, "a"));
  list.Add(Item(1, "b"));
  list.Add(Item(0, "c"));  // inserted in front
  list.Add(Item(9, "d"));  // beyond the end: appended
  QStringList order;
  for (const auto& i : list.Items()) order << i->ShortCut;
  EXPECT_EQ(order, (QStringList{"c", "a", "b", "d"}));
  list.Renumber();
  list.RemoveAt(1);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(1)->ShortCut, "b");
  EXPECT_EQ(list.At(1)->Position, 1);
  list.RemoveAt(7);  // nothing
  EXPECT_EQ(list.Count(), 3);
}

TEST(ViewButtonsLogic, ModesPositionsAndValidation) {
  TSortButtonsList list;
  TViewButtonsLogic logic(list);
  EXPECT_EQ(logic.Mode(), TViewButtonsLogic::mdBrowse);
  EXPECT_FALSE(logic.Modify(-1)) << "no button to modify";
  logic.Insert();
  EXPECT_EQ(logic.Positions(), QStringList{"0"});
  EXPECT_EQ(logic.CloseRefusal(), QStringLiteral("Cancel insert/edit ButtonView"));
  TButtonFields fields;
  EXPECT_EQ(logic.Ok(fields), QStringLiteral("Must indicate a position."));
  fields.Position = 0;
  EXPECT_EQ(logic.Ok(fields), QStringLiteral("Must indicate a Macro"));
  fields.IdHwAction = 5;
  fields.Caption = QStringLiteral("LONGER");
  fields.ShowOnBar = false;
  EXPECT_EQ(logic.Ok(fields), QString());
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.At(0)->Caption, QStringLiteral("LONG"));
  EXPECT_EQ(list.At(0)->ImageIndex, 2);
  EXPECT_EQ(logic.CloseRefusal(), QString());

  // Inserting at 0 moves every button one place up.
  logic.Insert();
  EXPECT_EQ(logic.Positions(), (QStringList{"0", "1"}));
  TButtonFields first;
  first.Position = 0;
  first.IdHwAction = 6;
  ASSERT_EQ(logic.Ok(first), QString());
  EXPECT_EQ(list.At(0)->IdHwAction, 6);
  EXPECT_EQ(list.At(1)->IdHwAction, 5);
  EXPECT_EQ(list.At(1)->Position, 1);
  EXPECT_EQ(logic.Places().Count(), 2);

  // Modify without a choice takes the last; moved to the front.
  ASSERT_TRUE(logic.Modify(-1));
  EXPECT_EQ(logic.Remembered(), 1);
  EXPECT_EQ(logic.Positions(), (QStringList{"0", "1"}));
  TButtonFields moved;
  moved.Position = 0;
  moved.IdHwAction = 7;
  ASSERT_EQ(logic.Ok(moved), QString());
  EXPECT_EQ(list.At(0)->IdHwAction, 7);
  EXPECT_EQ(list.At(1)->IdHwAction, 6);
  EXPECT_EQ(list.Count(), 2);

  logic.Delete(0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.At(0)->Position, 0);
}

// The shortcut kept for what was typed, and what the window says when it
// is not kept as typed.
TEST(ViewButtonsLogic, ShortcutText) {
  const QString refused = QStringLiteral("Only the keys A to Z and F1 to F24 make a shortcut.");
  const struct {
    QKeySequence Keys;
    const char* Text;
    QString Note;
  } cases[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_F5), "Ctrl+F5", {}},
      {QKeySequence(Qt::Key_B), "Alt+B", QStringLiteral("A key without Ctrl, Shift or Alt takes Alt: Alt+B")},
      {QKeySequence(Qt::Key_F8), "Alt+F8", QStringLiteral("A key without Ctrl, Shift or Alt takes Alt: Alt+F8")},
      {QKeySequence(Qt::SHIFT | Qt::Key_F24), "Shift+F24", {}},
      {QKeySequence(Qt::ALT | Qt::Key_A), "Alt+A", {}},
      {QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_F5), QKeyCombination(Qt::Key_B)), "Ctrl+F5", {}},
      {QKeySequence(Qt::Key_5), "", refused},
      {QKeySequence(Qt::CTRL | Qt::Key_Space), "", refused},
      {QKeySequence(), "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Keys.toString().toStdString());
    EXPECT_EQ(TViewButtonsLogic::ShortCutText(c.Keys), QString::fromLatin1(c.Text));
    EXPECT_EQ(TViewButtonsLogic::ShortCutNote(c.Keys), c.Note);
  }
}

TEST(KeyHook, ChordOfTheHeldKeys) {
  const struct {
    QSet<int> Held;
    const char* Chord;
  } cases[] = {
      {{}, ""},
      {{Qt::Key_Control, Qt::Key_F5}, "Ctrl+F5"},
      {{Qt::Key_Shift, Qt::Key_Control, Qt::Key_A}, "Shift+A"},
      {{Qt::Key_Alt, Qt::Key_Control}, "Ctrl"},
      {{Qt::Key_Alt, Qt::Key_B, Qt::Key_F1}, "Alt+F1+B"},
      {{Qt::Key_Z, Qt::Key_A, Qt::Key_F12, Qt::Key_F2}, "F2+F12+A+Z"},
      {{Qt::Key_5, Qt::Key_Space}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TKeyHook::Chord(c.Held), QString::fromLatin1(c.Chord)) << c.Chord;
}

class KeyHookTest : public ::testing::Test {
 public:
  void SetUp() override {
    buttons.Add(Item(0, "Ctrl+F5", 10));
    buttons.Add(Item(1, " Ctrl+F5 ", 11));
    buttons.Add(Item(2, "Alt+B", 12));
    hook =
        std::make_unique<TKeyHook>(buttons, [this](int index, int macro) { fired << QPair<int, int>(index, macro); });
    target.show();
  }
  // One key at a time (QTest would press and release the modifiers too).
  void Press(int key, Qt::KeyboardModifiers = Qt::NoModifier) { QTest::keyPress(&target, Qt::Key(key)); }
  void Release(int key, Qt::KeyboardModifiers = Qt::NoModifier) { QTest::keyRelease(&target, Qt::Key(key)); }

  TSortButtonsList buttons;
  std::unique_ptr<TKeyHook> hook;
  QList<QPair<int, int>> fired;
  QLineEdit target;
};

TEST_F(KeyHookTest, FiresOncePerHoldAndTheHigherPositionWins) {
  Press(Qt::Key_Control, Qt::ControlModifier);
  Press(Qt::Key_F5, Qt::ControlModifier);
  ASSERT_EQ(fired.size(), 1);
  EXPECT_EQ(fired[0], (QPair<int, int>(1, 11)));
  // Held on, and a key released and pressed while the modifier stays: no
  // repeat until everything was let go.
  Press(Qt::Key_F5);  // typed again over the held one
  Release(Qt::Key_F5, Qt::ControlModifier);
  Press(Qt::Key_F5, Qt::ControlModifier);
  EXPECT_EQ(fired.size(), 1);
  Release(Qt::Key_F5, Qt::ControlModifier);
  Release(Qt::Key_Control);
  Press(Qt::Key_Control, Qt::ControlModifier);
  Press(Qt::Key_F5, Qt::ControlModifier);
  EXPECT_EQ(fired.size(), 2);
}

TEST_F(KeyHookTest, SilentWhilePausedAndNothingForUnknownChords) {
  hook->SetPaused(true);
  Press(Qt::Key_Alt, Qt::AltModifier);
  Press(Qt::Key_B, Qt::AltModifier);
  EXPECT_TRUE(fired.isEmpty());
  Release(Qt::Key_B, Qt::AltModifier);
  Release(Qt::Key_Alt);
  hook->SetPaused(false);
  Press(Qt::Key_Shift, Qt::ShiftModifier);
  Press(Qt::Key_Q, Qt::ShiftModifier);
  EXPECT_TRUE(fired.isEmpty());
  Release(Qt::Key_Q, Qt::ShiftModifier);
  Release(Qt::Key_Shift);
  Press(Qt::Key_Alt, Qt::AltModifier);
  Press(Qt::Key_B, Qt::AltModifier);
  ASSERT_EQ(fired.size(), 1);
  EXPECT_EQ(fired[0].first, 2);
}

TEST_F(KeyHookTest, LosingTheFocusDropsTheHeldKeys) {
  Press(Qt::Key_Control, Qt::ControlModifier);
  EXPECT_FALSE(hook->HeldKeys().isEmpty());
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QCoreApplication::sendEvent(qApp, &deactivate);
  EXPECT_TRUE(hook->HeldKeys().isEmpty());
  // The release never came; the next chord stands on its own.
  Press(Qt::Key_Alt, Qt::AltModifier);
  Press(Qt::Key_B, Qt::AltModifier);
  ASSERT_EQ(fired.size(), 1);
  EXPECT_EQ(fired[0].first, 2);
}

TEST_F(KeyHookTest, NewButtonsReplaceTheOld) {
  TSortButtonsList other;
  other.Add(Item(0, "F9", 20));
  hook->SetButtons(other);
  Press(Qt::Key_F9);
  ASSERT_EQ(fired.size(), 1);
  EXPECT_EQ(fired[0], (QPair<int, int>(0, 20)));
}

class MainLVCButtons : public MainLVCTest {
 public:
  int MacroHwAction() {
    return SqlValue(window->SQLEngine()->ConnBook(), QStringLiteral("SELECT IdHwAction FROM Macros WHERE Name = ?"),
                    {QString::fromLatin1(demo::MacroName)})
        .toInt();
  }
  int MacroId() {
    return SqlValue(window->SQLEngine()->ConnBook(), QStringLiteral("SELECT IdMacro FROM Macros WHERE Name = ?"),
                    {QString::fromLatin1(demo::MacroName)})
        .toInt();
  }
  // A view with a button of the demo macro (hidden from the bar, Ctrl+F5),
  // one of a deleted macro, and one more.
  int ButtonView() {
    TViewButton macro;
    macro.IdMacro = MacroId();
    macro.Shortcut = QStringLiteral("Ctrl+F5");
    macro.Caption = QStringLiteral("GO");
    macro.Visible = false;
    TViewButton deleted;
    deleted.IdMacro = 9999;
    deleted.Caption = QStringLiteral("OLD");
    TViewButton plain;
    plain.IdMacro = MacroId();
    TMainWindowView bars;
    bars.ProgButtons = true;
    return window->Session().LvcDatabase->SaveWholeView(QStringLiteral("Buttons"), bars, window->UserId,
                                                        {window->UserId}, false, {macro, deleted, plain}, 0);
  }
};

TEST_F(MainLVCButtons, RestoredViewBuildsTheBar) {
  settings["KEY HOOK/Active"] = QStringLiteral("1");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->KeyHook()) << "made under action 20 and [KEY HOOK] Active";
  const int id = ButtonView();
  ASSERT_TRUE(window->RestoreView(id));
  ASSERT_EQ(window->Buttons.Count(), 3);
  EXPECT_EQ(window->Buttons.At(0)->IdHwAction, MacroHwAction());
  EXPECT_EQ(window->Buttons.At(1)->IdHwAction, 0) << "the macro is gone";
  const QList<QAction*> bar = window->tbButtons->actions();
  ASSERT_EQ(bar.size(), 3);
  EXPECT_EQ(bar[0]->text(), QStringLiteral("GO"));
  EXPECT_FALSE(bar[0]->isVisible());
  EXPECT_EQ(bar[1]->text(), QStringLiteral("OLD"));
  EXPECT_EQ(bar[2]->text(), QStringLiteral("2"));
  EXPECT_EQ(bar[0]->toolTip(), QStringLiteral("Ctrl+F5"));
  EXPECT_TRUE(window->pnProgButtons->isVisibleTo(window));

  // Saved again, the buttons come back the same.
  const QList<TViewButton> saved = window->ViewButtons();
  ASSERT_EQ(saved.size(), 3);
  EXPECT_EQ(saved[0].Shortcut, QStringLiteral("Ctrl+F5"));
  EXPECT_EQ(saved[0].IdImageIndex, 2);
}

TEST_F(MainLVCButtons, NoKeyHookWhenSwitchedOff) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(window->KeyHook(), nullptr);
}

TEST_F(MainLVCButtons, KeyHookAndTouchPanelOnlyUnderActionTwentyAndRemadeForANewUser) {
  settings["KEY HOOK/Active"] = QStringLiteral("1");
  WithRawDatabase(KernelFile(), [](QSqlDatabase& db) {
    const int op = AddUser(db, QStringLiteral("op"), QStringLiteral("PW"), AddProfile(db, false, 5), true, 7);
    ExecSql(db, QStringLiteral("INSERT INTO UserActions (idUser, idAction) VALUES (?, 0)"), {op});
  });
  ASSERT_TRUE(Start({QStringLiteral("op"), QStringLiteral("pw")}));
  EXPECT_EQ(window->KeyHook(), nullptr) << "action 20 is not held";
  // Nor is the view's touch panel shown to this user.
  Book({QStringLiteral("INSERT INTO TouchPanel (IDTouchPanel, PanelName, [Position]) VALUES (7, 'Desk', 0)")});
  const int view = window->Session().LvcDatabase->SaveWholeView(QStringLiteral("Touch"), TMainWindowView{},
                                                                window->UserId, {window->UserId}, false, {}, 7);
  ASSERT_TRUE(window->RestoreView(view));
  EXPECT_EQ(window->TouchPanelId(), -1);

  // The demo user holds every action: the new user gets a hook, and it
  // fires.
  AnswerLogon(QString::fromLatin1(demo::UserName), QString());
  window->miChangeUserClick();
  ASSERT_EQ(window->UserName, QStringLiteral("demo"));
  ASSERT_NE(window->KeyHook(), nullptr);
  window->LoadViewButtons({TViewButton{0, 0, QStringLiteral("Alt+B"), MacroId(), 0, true, QString()}});
  QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyPress(window, Qt::Key_B, Qt::AltModifier);
  EXPECT_TRUE(window->StatusBarModel().KeyLamp());
  QTest::keyRelease(window, Qt::Key_B, Qt::AltModifier);
  QTest::keyRelease(window, Qt::Key_Alt);

  // Back to the first user: the hook is gone again.
  AnswerLogon(QStringLiteral("op"), QStringLiteral("pw"));
  window->miChangeUserClick();
  ASSERT_EQ(window->UserName, QStringLiteral("op"));
  EXPECT_EQ(window->KeyHook(), nullptr);
}

TEST_F(MainLVCButtons, EditorWindowInsertsShowsModifiesAndDeletes) {
  ASSERT_TRUE(Start());
  TSortButtonsList list;
  TfmViewButtons editor(window->Session(), list, window);
  editor.show();
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("Programmable Buttons"));
  EXPECT_TRUE(editor.lbEmpty->isVisible());
  EXPECT_FALSE(editor.tbModify->isEnabled());
  EXPECT_FALSE(editor.tbDelete->isEnabled());

  editor.tbInsert->click();
  EXPECT_TRUE(editor.pnEdit->isVisible());
  EXPECT_FALSE(editor.pButtons->isVisible());
  EXPECT_FALSE(editor.tbInsert->isEnabled());
  // The one place a first button can take is shown chosen.
  ASSERT_EQ(editor.cbPosition->count(), 1);
  EXPECT_EQ(editor.cbPosition->currentText(), QStringLiteral("0"));
  EXPECT_TRUE(editor.ckShowOnBar->isChecked());
  const int macro = editor.cbMacro->findText(QString::fromLatin1(demo::MacroName));
  ASSERT_GE(macro, 0) << "the demo macro is offered";

  // Closing is refused while inserting ("Close" itself is off).
  EXPECT_FALSE(editor.tbClose->isEnabled());
  Script().Reset();
  editor.close();
  EXPECT_TRUE(editor.isVisible());
  EXPECT_TRUE(Script().Texts().contains(QStringLiteral("Cancel insert/edit ButtonView")));

  // The label takes four characters, and the window says so when more are
  // typed or pasted; a key that is no letter or function key clears the
  // shortcut and a letter or function key alone gets Alt, each said on the
  // status line.
  QTest::keyClicks(editor.edLabel, QStringLiteral("ABCD"));
  EXPECT_TRUE(editor.StatusBar->text().isEmpty());
  QTest::keyClicks(editor.edLabel, QStringLiteral("EF"));
  EXPECT_EQ(editor.edLabel->text(), QStringLiteral("ABCD"));
  EXPECT_EQ(editor.StatusBar->text(), QStringLiteral("A label holds at most 4 characters."));
  editor.StatusBar->clear();
  editor.edLabel->clear();
  QApplication::clipboard()->setText(QStringLiteral("PB Show"));
  editor.edLabel->paste();
  EXPECT_EQ(editor.edLabel->text(), QStringLiteral("PB S"));
  EXPECT_EQ(editor.StatusBar->text(), QStringLiteral("A label holds at most 4 characters."));
  editor.edLabel->setText(QStringLiteral("ABCD"));
  const struct {
    QKeySequence Typed;
    const char* Kept;
    const char* Said;
  } shortcuts[] = {{QKeySequence(Qt::Key_5), "", "Only the keys A to Z and F1 to F24 make a shortcut."},
                   {QKeySequence(Qt::Key_F8), "Alt+F8", "A key without Ctrl, Shift or Alt takes Alt: Alt+F8"},
                   {QKeySequence(Qt::Key_B), "Alt+B", "A key without Ctrl, Shift or Alt takes Alt: Alt+B"},
                   {QKeySequence(Qt::CTRL | Qt::Key_F5), "Ctrl+F5", ""}};
  for (const auto& c : shortcuts) {
    SCOPED_TRACE(c.Kept);
    editor.edShortCut->setKeySequence(c.Typed);
    EXPECT_EQ(editor.edShortCut->keySequence().toString(QKeySequence::PortableText), QString::fromLatin1(c.Kept));
    EXPECT_EQ(editor.StatusBar->text(), QString::fromUtf8(c.Said));
  }
  // Typed, each key is a whole shortcut at once: a refused key leaves the
  // field empty, waiting for nothing, and the very next key is taken.
  const auto typed = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* field = editor.edShortCut->focusProxy() ? editor.edShortCut->focusProxy() : editor.edShortCut;
    QTest::keyClick(field, key, modifiers);
    QStringList shown;
    for (const QLineEdit* part : editor.edShortCut->findChildren<QLineEdit*>()) shown << part->text();
    return std::make_pair(editor.edShortCut->keySequence().toString(QKeySequence::PortableText), shown.join('|'));
  };
  EXPECT_EQ(typed(Qt::Key_5, Qt::NoModifier), std::make_pair(QString(), QString()));
  EXPECT_EQ(typed(Qt::Key_B, Qt::NoModifier).first, QStringLiteral("Alt+B"));
  EXPECT_EQ(typed(Qt::Key_Control, Qt::ControlModifier).first, QStringLiteral("Alt+B")) << "a modifier alone";
  const auto last = typed(Qt::Key_F5, Qt::ControlModifier);
  EXPECT_EQ(last.first, QStringLiteral("Ctrl+F5"));
  EXPECT_FALSE(last.second.contains(QStringLiteral("..."))) << last.second.toStdString();
  EXPECT_FALSE(last.second.contains(QChar(0x2026))) << last.second.toStdString();

  editor.cbPosition->setCurrentIndex(-1);
  Script().Reset();
  editor.bbOk->click();
  EXPECT_TRUE(Script().Texts().contains(QStringLiteral("Must indicate a position.")));
  editor.cbPosition->setCurrentIndex(0);
  editor.cbMacro->setCurrentIndex(macro);
  editor.bbOk->click();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.At(0)->IdHwAction, MacroHwAction());
  EXPECT_EQ(list.At(0)->IdMacro, MacroId());
  EXPECT_EQ(list.At(0)->ShortCut, QStringLiteral("Ctrl+F5"));
  EXPECT_EQ(list.At(0)->Caption, QStringLiteral("ABCD"));
  ASSERT_EQ(editor.Squares.size(), 1);
  EXPECT_TRUE(editor.Squares[0]->isChecked());
  EXPECT_FALSE(editor.lbEmpty->isVisible());
  EXPECT_TRUE(editor.pButtons->isVisible());

  // A second button goes after the first unless another place is chosen.
  editor.tbInsert->click();
  ASSERT_EQ(editor.cbPosition->count(), 2);
  EXPECT_EQ(editor.cbPosition->currentText(), QStringLiteral("1"));
  editor.bbCancel->click();
  EXPECT_EQ(list.Count(), 1);

  // Over a square its shortcut shows; over the free panel nothing.
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(editor.Squares[0], &enter);
  EXPECT_EQ(editor.StatusBar->text(), QStringLiteral("Ctrl+F5"));
  QCoreApplication::sendEvent(editor.pButtons, &enter);
  EXPECT_TRUE(editor.StatusBar->text().isEmpty());

  // Modify shows the button's macro again.
  editor.tbModify->click();
  EXPECT_EQ(editor.cbMacro->currentText(), QString::fromLatin1(demo::MacroName));
  EXPECT_EQ(editor.edLabel->text(), QStringLiteral("ABCD"));
  editor.bbCancel->click();
  EXPECT_TRUE(editor.pButtons->isVisible());
  {
    // Opened again over the list, the first button shows its group and macro.
    TfmViewButtons again(window->Session(), list, window);
    EXPECT_EQ(again.cbMacro->currentText(), QString::fromLatin1(demo::MacroName));
    EXPECT_EQ(again.edShortCut->keySequence().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+F5"));
  }

  Script().answers = {mrNo};
  editor.tbDelete->click();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(Script().Texts().contains(QStringLiteral("Really Delete Programmable Button?")));
  Script().answers = {mrYes};
  editor.tbDelete->click();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(editor.lbEmpty->isVisible());
  editor.tbClose->click();
  EXPECT_FALSE(editor.isVisible());
}

TEST_F(MainLVCButtons, TheEditorSilencesTheKeyHookAndItsChangesReachTheBar) {
  settings["KEY HOOK/Active"] = QStringLiteral("1");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->RestoreView(ButtonView()));
  bool silent = false;
  OnNextModal([&](QWidget* modal) {
    auto* editor = qobject_cast<TfmViewButtons*>(modal);
    if (!editor) {
      modal->close();
      return;
    }
    QTest::keyPress(editor, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(editor, Qt::Key_F5, Qt::ControlModifier);
    silent = !window->StatusBarModel().KeyLamp();
    QTest::keyRelease(editor, Qt::Key_F5, Qt::ControlModifier);
    QTest::keyRelease(editor, Qt::Key_Control);
    // The button of the deleted macro goes.
    editor->Squares[1]->click();
    Script().answers = {mrYes};
    editor->tbDelete->click();
    editor->tbClose->click();
  });
  window->Entry(QStringLiteral("tbProgButtons"))->trigger();
  EXPECT_TRUE(silent) << "a shortcut fired while the editor was open";
  ASSERT_EQ(window->tbButtons->actions().size(), 2);
  EXPECT_EQ(window->tbButtons->actions()[1]->text(), QStringLiteral("1"));
  // The hook runs again, on the edited list.
  QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
  QTest::keyPress(window, Qt::Key_F5, Qt::ControlModifier);
  EXPECT_TRUE(window->StatusBarModel().KeyLamp());
  QTest::keyRelease(window, Qt::Key_F5, Qt::ControlModifier);
  QTest::keyRelease(window, Qt::Key_Control);
}

class MainLVCButtonsOnline : public MainLVCButtons {
 public:
  void SetUp() override {
    MainLVCButtons::SetUp();
    StartFtp();
    StartSim();
    settings["KEY HOOK/Active"] = QStringLiteral("1");
  }
  // Started on the view of the buttons, then connected. The view is saved
  // and restored before the link comes up, so that no step of the test
  // keeps the station from hearing the controller while the link is up.
  void StartOnTheButtonView() {
    ASSERT_TRUE(StartOnline());
    ASSERT_TRUE(window->Started);
    ASSERT_TRUE(window->RestoreView(ButtonView()));
    ASSERT_TRUE(WaitConnected()) << window->LinkState();
  }
};

TEST_F(MainLVCButtonsOnline, ClickAndChordRunTheMacro) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheButtonView());
  sim->ClearReceived();
  // A button without hardware action sends nothing.
  window->tbButtons->actions()[1]->trigger();
  window->tbButtons->actions()[2]->trigger();
  ASSERT_TRUE(WaitForWord("EXEC"));
  EXPECT_EQ(Received("EXEC").size(), 1);
  // The hidden button fires through its shortcut, from any window.
  QLineEdit other;
  other.show();
  QTest::keyPress(&other, Qt::Key_Control, Qt::ControlModifier);
  QTest::keyPress(&other, Qt::Key_F5, Qt::ControlModifier);
  EXPECT_TRUE(window->StatusBarModel().KeyLamp());
  ASSERT_TRUE(WaitForWord("EXEC", 2));
  QTest::keyRelease(&other, Qt::Key_F5, Qt::ControlModifier);
  QTest::keyRelease(&other, Qt::Key_Control);
}

// A button whose macro the book lost (before the view was restored, or
// after the bar was built) or holds without a hardware action runs
// nothing, whether clicked or fired by its shortcut: the status bar says
// why, naming the button as the bar shows it. A button that runs again
// clears the note.
TEST_F(MainLVCButtonsOnline, AButtonWhoseMacroIsGoneOrNotGeneratedSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheButtonView());
  const QSqlDatabase book = window->SQLEngine()->ConnBook();
  const int macro = MacroId(), hw = MacroHwAction();
  const auto click = [&](int index) { window->tbButtons->actions()[index]->trigger(); };
  const auto chord = [&](int) {
    QLineEdit other;
    other.show();
    QTest::keyPress(&other, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(&other, Qt::Key_F5, Qt::ControlModifier);
    QTest::keyRelease(&other, Qt::Key_F5, Qt::ControlModifier);
    QTest::keyRelease(&other, Qt::Key_Control);
  };
  struct Case {
    const char* what;
    QStringList sql;  // on top of the cases before
    std::function<void(int)> press;
    int button;
    QString said;
    bool generatedAfter;  // then generated again, and pressed once more
  };
  const Case cases[] = {
      {"deleted before the view was restored",
       {},
       click,
       1,
       QStringLiteral("The macro of the programmable button OLD no longer exists in the book; nothing was run."),
       false},
      {"not generated",
       {QStringLiteral("UPDATE Macros SET IdHwAction = NULL WHERE IdMacro = %1").arg(macro)},
       click,
       2,
       QStringLiteral("The macro of the programmable button 2 has no hardware action yet (the configuration was not "
                      "generated); nothing was run."),
       false},
      {"not generated, by the shortcut",
       {},
       chord,
       0,
       QStringLiteral("The macro of the programmable button GO has no hardware action yet (the configuration was not "
                      "generated); nothing was run."),
       true},
      {"deleted after the bar was built",
       {QStringLiteral("DELETE FROM Macros WHERE IdMacro = %1").arg(macro)},
       chord,
       0,
       QStringLiteral("The macro of the programmable button GO no longer exists in the book; nothing was run."),
       false},
  };
  sim->ClearReceived();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& sql : c.sql) ExecSql(book, sql);
    c.press(c.button);
    EXPECT_EQ(window->StatusBarModel().Message().toStdString(), c.said.toStdString());
    if (c.generatedAfter) {
      // Generated again: the same button runs, and the note goes.
      ExecSql(book, QStringLiteral("UPDATE Macros SET IdHwAction = %1 WHERE IdMacro = %2").arg(hw).arg(macro));
      click(2);
      ASSERT_TRUE(WaitForWord("EXEC"));
      EXPECT_EQ(Received("EXEC").size(), 1) << "the refused presses sent nothing before it";
      EXPECT_TRUE(window->StatusBarModel().Message().isEmpty());
    }
  }
}

}  // namespace
}  // namespace talmaro::test
