// The touch-panel button editor: its rules over plain values, and the
// window driven offscreen over a book with macros and salvos.

#include "setup/book/uTouchPanelButton.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "database/SqlHelpers.h"
#include "support/ModalGuard.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

// The smallest edit that passes all checks, relying on the defaults for the rest. Each test breaks
// one thing in it, so a refusal can be traced to that change.
TTouchButtonEdit Good() {
  TTouchButtonEdit e;
  e.Name = "Air";
  e.DownAction = 1;
  return e;
}

TEST(TouchButtonRules, WorkModeOffersItsBoxes) {
  struct Case {
    int mode;
    // Click has no release action, so neither the up boxes nor the group is shown. Toggle shows
    // both. Push to talk shows the up action but no group, and it also clears the confirmation as
    // well as disabling it, so that no hidden tick remains.
    bool askEnabled, clearAsk, up, group;
  } const cases[] = {
      {twmClick, true, false, false, false},
      {twmToggle, true, false, true, true},
      {twmPtt, false, true, true, false},
  };
  for (const Case& c : cases) {
    const TWorkModeView v = TouchWorkModeView(c.mode);
    EXPECT_EQ(v.AskEnabled, c.askEnabled) << c.mode;
    EXPECT_EQ(v.ClearAsk, c.clearAsk) << c.mode;
    EXPECT_EQ(v.UpVisible, c.up) << c.mode;
    EXPECT_EQ(v.GroupVisible, c.group) << c.mode;
  }
}

TEST(TouchButtonRules, BoundsOnLeavingABox) {
  // Sizes are held between 20 and 640, both included. The left and top have a lower bound alone, 4
  // and 3, the same point where the designer's grid starts.
  const std::pair<int, int> dimensions[] = {{700, 640}, {640, 640}, {19, 20}, {-5, 20}, {128, 128}};
  for (const auto& [in, out] : dimensions) EXPECT_EQ(BoundButtonDimension(in), out) << in;
  EXPECT_EQ(BoundButtonLeft(0), 4);
  EXPECT_EQ(BoundButtonLeft(900), 900);
  EXPECT_EQ(BoundButtonTop(-1), 3);
  EXPECT_EQ(BoundButtonTop(3), 3);
}

TEST(TouchButtonRules, OkChecksInTheirOrder) {
  struct Case {
    const char* what;
    std::function<void(TTouchButtonEdit&)> change;
    int nameWidth;
    const char* text;  // nullptr: passes
    const char* control;
  } const cases[] = {
      {"good", [](TTouchButtonEdit&) {}, 40, nullptr, ""},
      {"blank name",
       [](TTouchButtonEdit& e) {
         e.Name = "  ";
         e.DownAction.reset();
       },
       0, "Empty Button Name", "edName"},
      {"no down", [](TTouchButtonEdit& e) { e.DownAction.reset(); }, 40, "Empty On Down Action", "lookDown"},
      {"toggle no up", [](TTouchButtonEdit& e) { e.WorkMode = twmToggle; }, 40, "Empty On UP Action", "lookUP"},
      {"ptt no up", [](TTouchButtonEdit& e) { e.WorkMode = twmPtt; }, 40, "Empty On UP Action", "lookUP"},
      {"click without up", [](TTouchButtonEdit& e) { e.WorkMode = twmClick; }, 40, nullptr, ""},
      {"same colours", [](TTouchButtonEdit& e) { e.FontColor = e.ButtonColor = 0x00FF00; }, 40,
       "Same Font and Button Color. Can\u00B4t see name", "cbFont"},
      {"just fits", [](TTouchButtonEdit& e) { e.Width = 60; }, 40, nullptr, ""},
      {"too long", [](TTouchButtonEdit& e) { e.Width = 59; }, 40, "Name Text too long.", "edName"},
  };
  for (const Case& c : cases) {
    TTouchButtonEdit e = Good();
    c.change(e);
    const auto error = CheckTouchButtonEdit(e, c.nameWidth);
    if (!c.text) {
      EXPECT_FALSE(error) << c.what;
      continue;
    }
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->Text, QString::fromUtf8(c.text)) << c.what;
    EXPECT_EQ(error->Control, c.control) << c.what;
  }
}

TEST(TouchButtonRules, OkWritesOnlyWhatTheModeUses) {
  TTouchButtonEdit e = Good();
  // An up action and a group are filled in for every mode, so the zeros expected below prove that
  // values left over from another mode are dropped when written.
  e.UpAction = 7;
  e.IdGroup = 5;
  e.Left = 1;
  e.Top = 0;
  e.Width = 5;
  e.Height = 12;
  for (int mode : {twmClick, twmToggle, twmPtt}) {
    e.WorkMode = mode;
    TTouchButton b;
    ApplyTouchButtonEdit(e, b);
    EXPECT_EQ(b.OnDownAction, 1);
    EXPECT_EQ(b.OnUpAction, mode == twmClick ? 0 : 7) << mode;
    EXPECT_EQ(b.IdGroup, mode == twmToggle ? 5 : 0) << mode;
    // The left, top and width are raised to 4, 3 and 10, while the height of 12 stays. The floor
    // for sizes is 10 here, lower than the 20 applied on leaving a box.
    EXPECT_EQ(QRect(b.XPos, b.YPos, b.ButtonWidth, b.ButtonHeight), QRect(4, 3, 10, 12));
  }
}

class TouchButtonEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.StartWithKernel();
    ASSERT_GT(inst.AddBook(), 0);
    // The names are stored against their alphabetical order, so the first entry of the list,
    // Alpha, has key 2. This tells a sorted list from one in key order, and a stored key from a
    // list index.
    ExecSql(inst.Engine().ConnBook(), "INSERT INTO Macros (IdMacro, Name) VALUES (1, 'Zeta'), (2, 'Alpha')");
    ExecSql(inst.Engine().ConnBook(), "INSERT INTO Salvos (IdSalvo, Name) VALUES (5, 'Studio')");
    editor = std::make_unique<TfmTouchPanelButton>(&inst.Engine());
    // The window has to be shown, because isVisible on a child is false while its parent is
    // hidden.
    editor->show();
  }
  QRadioButton* Radio(const char* name) { return editor->findChild<QRadioButton*>(name); }
  Installation inst;
  std::unique_ptr<TfmTouchPanelButton> editor;
};

TEST_F(TouchButtonEditor, StartsWithItsDefaultsAndListsByType) {
  const TTouchButtonEdit e = editor->Edit();
  EXPECT_EQ(e.WorkMode, twmClick);
  EXPECT_EQ(QSize(e.Width, e.Height), QSize(128, 64));
  EXPECT_EQ(e.FontSize, 10);
  EXPECT_EQ(e.ButtonColor, 0xFFFFFF);
  EXPECT_FALSE(editor->paUP->isVisible());
  EXPECT_FALSE(editor->edIdGroup->isVisible());
  EXPECT_EQ(editor->btnSample->text(), "Sample button");
  EXPECT_EQ(editor->lookDown->itemText(0), "Alpha");
  // An entry is chosen first so that the switch to salvos has something to clear. A key kept
  // across the switch could point at a macro's number in the salvo list.
  editor->lookDown->setCurrentIndex(0);
  Radio("cxDown2")->click();
  EXPECT_EQ(editor->LookupCount(false), 1);
  EXPECT_EQ(editor->lookDown->currentIndex(), -1) << "a switch of type clears the key";
  EXPECT_EQ(editor->lookDown->itemText(0), "Studio");
}

TEST_F(TouchButtonEditor, PushToTalkClearsAndDisablesTheCriticalBox) {
  editor->ckAskConf->setChecked(true);
  Radio("rbWorkMode2")->click();
  EXPECT_FALSE(editor->ckAskConf->isChecked());
  EXPECT_FALSE(editor->ckAskConf->isEnabled());
  EXPECT_TRUE(editor->paUP->isVisible());
  EXPECT_FALSE(editor->edIdGroup->isVisible());
  // Going on to toggle shows that the disabling is undone by the next mode and does not last.
  Radio("rbWorkMode1")->click();
  EXPECT_TRUE(editor->ckAskConf->isEnabled());
  EXPECT_TRUE(editor->edIdGroup->isVisible());
}

TEST_F(TouchButtonEditor, BoxesTakeTheirBoundsWhenLeft) {
  const std::tuple<QSpinBox*, const char*, int> cases[] = {
      {editor->edButtonWidth, "700", 640}, {editor->edButtonHeight, "7", 20}, {editor->edButtonLeft, "0", 4}};
  for (const auto& [box, typed, bound] : cases) {
    box->setFocus();
    // Selecting the old text makes the typed digits replace it. The box's own range must be wider
    // than the bound, or it would refuse the last digit of 700 and end at 70 instead of being
    // brought to 640.
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);  // the box is done with, as when it is left
    EXPECT_EQ(box->value(), bound) << box->objectName().toStdString();
  }
}

TEST_F(TouchButtonEditor, OkRefusalsShowTheTextAndKeepTheEditorOpen) {
  TTouchButton target;
  editor->Target = &target;
  editor->edName->setText("On air");
  editor->lookDown->setCurrentIndex(0);
  // White is the default button colour, so a white font makes the two equal. The lookup goes by
  // the colour value, not by the place in the list.
  editor->cbFont->setCurrentIndex(editor->cbFont->findData(0xFFFFFF));
  QTest::mouseClick(editor->btnOK, Qt::LeftButton);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(Script().Texts(), QStringList{QString::fromUtf8("Same Font and Button Color. Can\u00B4t see name")});
  editor->cbFont->setCurrentIndex(editor->cbFont->findData(0));
  // The width is measured in the sample's font.
  editor->edName->setText(QString(60, 'W'));
  QTest::mouseClick(editor->btnOK, Qt::LeftButton);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(Script().Texts().last(), "Name Text too long.");
  // After two refusals the target is still untouched: it is written when the edit is accepted, not
  // while it is checked.
  EXPECT_TRUE(target.ButtonName.isEmpty());
  editor->edName->setText("On air");
  QTest::mouseClick(editor->btnOK, Qt::LeftButton);
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  EXPECT_EQ(target.ButtonName, "On air");
  // Key 2 belongs to Alpha, the first entry in the sorted list.
  EXPECT_EQ(target.OnDownAction, 2);
}

TEST_F(TouchButtonEditor, EditingFillsFromTheButtonAndNewButtonsTakeTheLastLook) {
  TTouchButton button;
  button.ButtonName = "Take";
  button.WorkMode = twmToggle;
  button.OnDownActionType = tatTakeSalvo;
  button.OnDownAction = 5;
  button.OnUpActionType = tatExecMacro;
  button.OnUpAction = 1;
  button.IdGroup = 3;
  button.FontColor = 0x0000FF;
  // The type must be applied before the key, since switching the type clears the chosen entry. Key
  // 5 exists just among the salvos, so the wrong order would lose it.
  editor->SetEdit(TouchButtonEditOf(button));
  const TTouchButtonEdit e = editor->Edit();
  EXPECT_EQ(e.DownType, tatTakeSalvo);
  EXPECT_EQ(e.DownAction, 5);
  EXPECT_EQ(e.UpAction, 1);
  EXPECT_EQ(e.IdGroup, 3);
  EXPECT_EQ(e.FontColor, 0x0000FF);
  EXPECT_TRUE(editor->paUP->isVisible());
  editor.reset();

  TLastButtonValues last;
  last.Width = 100;
  last.Height = 40;
  last.FontSize = 14;
  last.ButtonColor = 0x00FFFF;
  ExpectModal<TfmTouchPanelButton>();
  // NewTouchButton blocks while its dialog is open, so the dialog is driven from a timer set
  // beforehand, which fires once the dialog's event loop runs. An ASSERT in here leaves the
  // lambda, not the test.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TfmTouchPanelButton*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->edName->setText("N");
    dialog->lookDown->setCurrentIndex(0);
    dialog->btnOKClick();
  });
  std::unique_ptr<TTouchButton> made = NewTouchButton(&inst.Engine(), 44, 19, last);
  ASSERT_NE(made, nullptr);
  // The place comes from the arguments and the size from the last values; font size and button
  // colour follow the last values too, in place of the defaults 10 and white.
  EXPECT_EQ(QRect(made->XPos, made->YPos, made->ButtonWidth, made->ButtonHeight), QRect(44, 19, 100, 40));
  EXPECT_EQ(made->FontSize, 14);
  EXPECT_EQ(made->ButtonColor, 0x00FFFF);
}

}  // namespace
}  // namespace talmaro::test
