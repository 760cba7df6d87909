// TalmaroLVC's touch panel: loading a panel of a real book, placing it in a
// main window, and presses of its buttons run by the executor against the
// simulated controller over loopback TCP.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "control/views/uTouchPanel.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmTouchPanel.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/live/LinkTestSupport.h"

namespace talmaro::test {
namespace {

// The main window as the panel finds it: a client area "MDIArea" in the
// central widget's column.
class HostWindow : public QMainWindow {
 public:
  HostWindow() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    mdi = new QMdiArea(central);
    mdi->setObjectName("MDIArea");
    layout->addWidget(mdi, 1);
    setCentralWidget(central);
    resize(900, 700);
  }
  QMdiArea* mdi;
};

class TouchPanelRun : public ::testing::Test, public LinkFixtureBase {
 protected:
  void SetUp() override {
    inst.StartWithKernel();
    inst.RegisterBookModule();
    ASSERT_GT(inst.AddBook(), 0);
    ASSERT_NE(inst.Book(), nullptr);
    B("INSERT INTO Macros (IdMacro, Name, IdHwAction, AskConfirmation) VALUES (1, 'Jingle', 41, 0), "
      "(2, 'Alarm', 42, -1), (3, 'Fresh', NULL, 0)");
    B("INSERT INTO Salvos (IdSalvo, Name, IdHwActionTake, IdHwActionRelease) VALUES (1, 'Studio A', 51, 52), "
      "(2, 'Studio B', 61, 62)");
    module = std::make_unique<TdmTouchPanel>(&inst.Engine());
  }
  void TearDown() override {
    TfmTouchPanel::Free(panel);
    panel = nullptr;
  }
  void B(const QString& sql, const QVariantList& values = {}) { ExecSql(inst.Engine().ConnBook(), sql, values); }
  void Panel(int position, int width = 400, int height = 80) {
    B("INSERT INTO TouchPanel (IDTouchPanel, PanelName, [Position], PanelWidth, PanelHeight, ButtonWidth, "
      "ButtonHeight) VALUES (1, 'Desk', ?, ?, ?, 64, 64)",
      {position, width, height});
  }
  // id, name, mode, ask, x, y, down type, down, up type, up, group, priority
  void Button(int id, const QString& name, int mode, bool ask, int x, int y, int downType, int down, int upType, int up,
              int group = 0, int priority = 0, int w = 90, int h = 40) {
    B("INSERT INTO TouchPanelButtons (IDTouchPanel, IDButton, ButtonName, WorkMode, AskConfirmation, XPos, YPos, "
      "OnDownActionType, OnDownAction, OnUpActionType, OnUpAction, FontColor, ButonColor, ButtonWidth, "
      "ButtonHeight, FontSize, IdGroup, Priority) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 16777215, ?, ?, 10, ?, "
      "?)",
      {id, name, mode, SqlBool(ask), x, y, downType, down, upType, up, w, h, group, priority});
  }
  void Open(TTouchExecutorServices services = {}) {
    module->SelectPanel(1);
    panel = new TfmTouchPanel(
        *module, &inst.Engine(), [services](TTouchButton& b, int& flag) { ExecuteTouchButton(b, flag, services); },
        &host);
  }
  // The executor's services over a link to the simulated controller.
  TTouchExecutorServices Connected() {
    StartSim();
    // The settings of the installation's program, which is the one running.
    inst.WriteSetting("CONTROLLER", "Connect", "1");
    inst.WriteSetting("CONTROLLER", "TIMEPORT", QString::number(sim_->TimePort()));
    TdmNetwork& link = MakeLink();
    EXPECT_TRUE(OpenAndWait(link));
    sim_->ClearReceived();
    TdmBook* book = inst.Book();
    return {[book](int hw) { return book->GetAskConfirmation(hw, "Macros", "IdHwAction"); },
            [&link](int hw) { return link.SendExec(hw, 1, false); },
            [&link](QByteArrayView records) { return link.SendTouchPanelButtons(records); },
            {},
            {}};
  }
  QToolButton* Bt(int id) {
    TfrButton* frame = panel->FrameOf(id);
    EXPECT_NE(frame, nullptr) << id;
    return frame ? frame->bt : nullptr;
  }
  void Click(int id) { QTest::mouseClick(Bt(id), Qt::LeftButton); }
  // Toggles 1 "A" and 2 "B" of group 3, taking and releasing salvos 1 and 2.
  void GroupOfTwoToggles() {
    Button(1, "A", twmToggle, false, 4, 3, tatTakeSalvo, 1, tatReleaseSalvo, 1, 3);
    Button(2, "B", twmToggle, false, 100, 3, tatTakeSalvo, 2, tatReleaseSalvo, 2, 3);
  }
  QStringList Sent(const QByteArray& word) {
    QStringList out;
    for (const sim::TSimLine& l : sim_->ReceivedWord(word)) out << QString::fromLatin1(l.Fields);
    return out;
  }
  // Waits for the lines sent so far: a marker line after them arrives last.
  void Settle() {
    link_->SendTouchPanelButtons("FFFF00");
    ASSERT_TRUE(WaitUntil([&] {
      const QStringList s = Sent("TPBUTTON");
      return !s.isEmpty() && s.last() == "FFFF00";
    }));
  }
  QStringList SentBeforeMarker(const QByteArray& word) {
    QStringList s = Sent(word);
    if (word == "TPBUTTON") s.removeAll("FFFF00");
    return s;
  }

  Installation inst;
  HostWindow host;
  std::unique_ptr<TdmTouchPanel> module;
  TfmTouchPanel* panel = nullptr;
};

TEST_F(TouchPanelRun, LoadsButtonsInOrderWithTheirActions) {
  Panel(tppTop);
  Button(10, "Late", twmClick, false, 4, 3, tatExecMacro, 1, tatExecMacro, 0, 0, 5);
  Button(11, "Take", twmToggle, false, 200, 3, tatTakeSalvo, 1, tatReleaseSalvo, 1);
  Button(12, "Talk", twmPtt, false, 100, 3, tatExecMacro, 1, tatExecMacro, 2);
  Button(13, "Click", twmClick, false, 4, 50, tatExecMacro, 1, tatReleaseSalvo, 1);
  Open();
  std::vector<int> order;
  for (const auto& b : panel->Buttons()) order.push_back(b->IdButton);
  EXPECT_EQ(order, (std::vector<int>{13, 12, 11, 10}));
  struct Case {
    int id, down, up;
    const char *downText, *upText;
  } const cases[] = {
      {11, 51, 52, "Take Salvo Studio A", "Release Salvo Studio A"},
      {12, 41, 42, "Exec Macro Jingle", "Exec Macro Alarm"},
      {13, 41, 0, "Exec Macro Jingle", ""},  // a click button has no up action
  };
  for (const Case& c : cases) {
    TTouchButton* b = panel->Buttons().FindById(c.id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->OnDownHwAction, c.down) << c.id;
    EXPECT_EQ(b->OnUpHwAction, c.up) << c.id;
    EXPECT_EQ(b->OnDownText, c.downText);
    EXPECT_EQ(b->OnUpText, c.upText);
    EXPECT_EQ(Bt(c.id)->toolTip(), c.downText);
  }
  EXPECT_TRUE(Bt(11)->isCheckable());
  EXPECT_FALSE(Bt(12)->isCheckable());
  EXPECT_EQ(panel->FrameOf(11)->geometry(), QRect(200, 3, 90, 40));
}

// A button whose stored name, as long as its field (30 characters), is
// wider than the button (something else wrote it: the editor refuses it)
// shows it whole, in lines inside the button's stored size.
TEST_F(TouchPanelRun, ANameAsLongAsItsFieldShowsWholeInItsButton) {
  Panel(tppFloating);
  const QString names[] = {QStringLiteral("Show Start Main Studio Program"), QString(30, QLatin1Char('W'))};
  for (int i = 0; i < 2; ++i)
    Button(20 + i, names[i], twmClick, false, 4 + 140 * i, 3, tatExecMacro, 1, tatExecMacro, 0, 0, 0, 128, 64);
  Open();
  panel->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i].toStdString());
    QToolButton* bt = Bt(20 + i);
    ASSERT_NE(bt, nullptr);
    EXPECT_EQ(bt->size(), QSize(128, 64));
    const QStringList lines = bt->text().split(QLatin1Char('\n'));
    EXPECT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')), QString(names[i]).remove(QLatin1Char(' ')));
    // Each line inside the button's frame, in the caption's own font.
    for (const QString& line : lines)
      EXPECT_LT(bt->fontMetrics().horizontalAdvance(line), 128 - 4) << line.toStdString();
    EXPECT_LE(lines.size() * bt->fontMetrics().lineSpacing(), 64 - 4);
  }
}

TEST_F(TouchPanelRun, BadRowsStillOpenAndRunNothing) {
  Panel(tppFloating, 300, 100);
  Button(1, "Unknown type", twmClick, false, 4, 3, 9, 1, 0, 0);
  Button(2, "Negative", twmClick, false, -50, -9, tatExecMacro, 1, 0, 0, 0, 0, -20, -5);
  Button(3, "Huge", twmToggle, false, 4, 3, tatExecMacro, 1, tatExecMacro, 1, 0, 0, 2000000000, 2000000000);
  Button(4, "Gone", twmClick, false, 4, 3, tatTakeSalvo, 77, 0, 0);
  Button(5, "Not generated", twmToggle, false, 4, 3, tatExecMacro, 3, tatExecMacro, 3);
  TTouchExecutorServices services = Connected();
  Open(services);
  ASSERT_EQ(panel->Buttons().Count(), 5);
  for (int id : {1, 4, 5}) EXPECT_EQ(panel->Buttons().FindById(id)->OnDownHwAction, -1) << id;
  EXPECT_EQ(panel->FrameOf(2)->geometry(), QRect(0, 0, 0, 0));
  EXPECT_LE(panel->FrameOf(3)->width(), 4096);
  for (int id : {1, 4, 5}) Click(id);
  Settle();
  EXPECT_TRUE(Sent("EXEC").isEmpty());
  EXPECT_TRUE(SentBeforeMarker("TPBUTTON").isEmpty());
}

TEST_F(TouchPanelRun, EmptyColumnsReadAsTheDesignerReadsThem) {
  // A row with only its place and action: the run window and the designer
  // read the empty columns alike (a white face, not a black one).
  Panel(tppTop);
  B("INSERT INTO TouchPanelButtons (IDTouchPanel, IDButton, ButtonName, XPos, YPos, OnDownAction) "
    "VALUES (1, 20, 'Bare', 4, 3, 1)");
  Open();
  module->OpenPanel(1);
  const TTouchButtonRow* stored = module->FindButton(20);
  ASSERT_NE(stored, nullptr);
  const TTouchButton* run = panel->Buttons().FindById(20);
  ASSERT_NE(run, nullptr);
  const TTouchButtonRow shown = run->ToRow();
  EXPECT_EQ(shown.ButonColor, 0xFFFFFF);
  EXPECT_EQ(shown.ButonColor, stored->ButonColor);
  EXPECT_EQ(shown.FontColor, stored->FontColor);
  EXPECT_EQ(shown.FontSize, stored->FontSize);
  EXPECT_EQ(shown.WorkMode, stored->WorkMode);
  EXPECT_EQ(shown.OnDownActionType, stored->OnDownActionType);
  EXPECT_EQ(run->OnDownHwAction, 41);
}

TEST_F(TouchPanelRun, PlacesThePanelByItsPosition) {
  struct Case {
    int position;
    Qt::DockWidgetArea area;  // NoDockWidgetArea: not docked
  } const cases[] = {
      {tppTop, Qt::TopDockWidgetArea},     {tppBottom, Qt::BottomDockWidgetArea}, {tppLeft, Qt::LeftDockWidgetArea},
      {tppRight, Qt::RightDockWidgetArea}, {tppFullScreen, Qt::NoDockWidgetArea}, {tppFloating, Qt::NoDockWidgetArea},
  };
  host.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    B("DELETE FROM TouchPanelButtons");
    B("DELETE FROM TouchPanel");
    Panel(c.position, 300, 75);
    Button(1, "One", twmClick, false, 4, 3, tatExecMacro, 1, 0, 0);
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_EQ(panel->windowTitle(), "Touch Panel");
    if (c.area != Qt::NoDockWidgetArea) {
      ASSERT_NE(panel->Dock(), nullptr);
      EXPECT_EQ(host.dockWidgetArea(panel->Dock()), c.area);
    }
    if (c.position == tppTop || c.position == tppBottom) {
      EXPECT_EQ(panel->ScrollBox->height(), 75);
    }
    if (c.position == tppLeft || c.position == tppRight) {
      EXPECT_EQ(panel->ScrollBox->width(), 300);
    }
    if (c.position == tppFullScreen) {
      EXPECT_FALSE(host.mdi->isVisible());
    }
    if (c.position == tppFloating) {
      EXPECT_TRUE(panel->isWindow());
      EXPECT_TRUE(panel->windowFlags() & Qt::Tool);
      EXPECT_EQ(panel->findChildren<QToolButton*>().size(), 1);
      EXPECT_EQ(panel->ScrollBox->size(), QSize(300, 75));
    }
    TfmTouchPanel::Free(panel);
    panel = nullptr;
    EXPECT_TRUE(host.mdi->isVisible());
    EXPECT_TRUE(host.findChildren<QDockWidget*>().isEmpty());
  }
}

TEST_F(TouchPanelRun, PushToTalkSendsDownAtPressAndUpAtRelease) {
  Panel(tppTop);
  Button(1, "Talk", twmPtt, false, 4, 3, tatExecMacro, 1, tatTakeSalvo, 2);
  Open(Connected());
  QTest::mousePress(Bt(1), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return Sent("EXEC").size() == 1; }));
  EXPECT_EQ(Sent("EXEC"), QStringList{"00290100"});
  EXPECT_EQ(Bt(1)->toolTip(), "Take Salvo Studio B");
  QTest::mouseRelease(Bt(1), Qt::LeftButton);
  Settle();
  EXPECT_EQ(Sent("EXEC"), QStringList({"00290100", "003D0100"}));
  EXPECT_EQ(Bt(1)->toolTip(), "Exec Macro Jingle");
  // Push-to-talk states are not reported.
  EXPECT_TRUE(SentBeforeMarker("TPBUTTON").isEmpty());
}

TEST_F(TouchPanelRun, ToggleRunsDownThenUpAndACriticalNoLeavesItUp) {
  Panel(tppTop);
  Button(7, "Air", twmToggle, true, 4, 3, tatTakeSalvo, 1, tatReleaseSalvo, 1);
  Open(Connected());
  Script().answers = {mrNo};
  Click(7);
  EXPECT_FALSE(Bt(7)->isChecked());
  EXPECT_EQ(Bt(7)->toolTip(), "Take Salvo Studio A");
  Script().answers = {mrYes, mrYes};
  Click(7);
  EXPECT_TRUE(Bt(7)->isChecked());
  EXPECT_EQ(Bt(7)->toolTip(), "Release Salvo Studio A");
  Click(7);
  EXPECT_FALSE(Bt(7)->isChecked());
  Settle();
  EXPECT_EQ(Sent("EXEC"), QStringList({"00330100", "00340100"}));
  EXPECT_EQ(SentBeforeMarker("TPBUTTON"), QStringList({"000701", "000700"}));
  EXPECT_EQ(Script().Texts().count("This button is marked as critical! Really execute?"), 3);
}

TEST_F(TouchPanelRun, AMacroThatAsksForItselfIsAskedAgain) {
  Panel(tppTop);
  Button(1, "Alarm", twmToggle, false, 4, 3, tatExecMacro, 2, tatExecMacro, 1);
  Open(Connected());
  Script().answers = {mrCancel};
  Click(1);
  EXPECT_FALSE(Bt(1)->isChecked()) << "refused: the toggle goes back";
  Script().answers = {mrYes};
  Click(1);
  EXPECT_TRUE(Bt(1)->isChecked());
  Settle();
  EXPECT_EQ(Sent("EXEC"), QStringList{"002A0100"});
  EXPECT_EQ(SentBeforeMarker("TPBUTTON"), QStringList{"000101"});
}

TEST_F(TouchPanelRun, AGroupedToggleReleasesTheOthersInOneMessage) {
  Panel(tppTop);
  GroupOfTwoToggles();
  Button(3, "Other group", twmToggle, false, 200, 3, tatExecMacro, 1, tatExecMacro, 1, 4);
  Open(Connected());
  panel->SetButtonStates({1, 3});
  EXPECT_TRUE(Bt(1)->isChecked());
  EXPECT_TRUE(Bt(3)->isChecked());
  Click(2);
  EXPECT_FALSE(Bt(1)->isChecked());
  EXPECT_TRUE(Bt(2)->isChecked());
  EXPECT_TRUE(Bt(3)->isChecked());
  Settle();
  EXPECT_EQ(Sent("EXEC"), QStringList({"003D0100", "00340100"}));
  EXPECT_EQ(SentBeforeMarker("TPBUTTON"), QStringList{"000201000100"});
  // The controller's report puts every toggle as it says.
  panel->SetButtonStates({});
  for (int id : {1, 2, 3}) EXPECT_FALSE(Bt(id)->isChecked()) << id;
}

// A toggle of the group whose release salvo is gone from the book is still
// put up by the press, but the operator is told that its release ran
// nothing; the press itself runs as usual.
TEST_F(TouchPanelRun, AGroupPartnerWhoseReleaseIsGoneIsPutUpAndSaidSo) {
  Panel(tppTop);
  Button(1, "A", twmToggle, false, 4, 3, tatTakeSalvo, 1, tatReleaseSalvo, 9999, 3);
  Button(2, "B", twmToggle, false, 100, 3, tatTakeSalvo, 2, tatReleaseSalvo, 2, 3);
  QStringList said;
  TTouchExecutorServices services = Connected();
  services.Refused = [&said](const QString& why) { said << why; };
  Open(services);
  panel->SetButtonStates({1});
  Click(2);
  EXPECT_FALSE(Bt(1)->isChecked());
  EXPECT_TRUE(Bt(2)->isChecked());
  EXPECT_EQ(said, QStringList{QStringLiteral("The macro or salvo of the touch button \"A\" no longer exists in the "
                                             "book or has no hardware action yet (the configuration was not "
                                             "generated); nothing was run.")});
  Settle();
  EXPECT_EQ(Sent("EXEC"), QStringList{"003D0100"}) << "B's take only";
  EXPECT_EQ(SentBeforeMarker("TPBUTTON"), QStringList{"000201000100"});
}

// Only a press puts the others of a group up: releasing a button of the
// group (a toggle pressed again, a push-to-talk let go) runs its own up
// action and leaves the other buttons of the group down.
TEST_F(TouchPanelRun, ReleasingAGroupedButtonLeavesTheOthersDown) {
  Panel(tppTop);
  GroupOfTwoToggles();
  Button(3, "Talk", twmPtt, false, 200, 3, tatExecMacro, 1, tatExecMacro, 3, 3);
  Open(Connected());
  panel->SetButtonStates({1, 2});
  Click(2);
  EXPECT_FALSE(Bt(2)->isChecked());
  EXPECT_TRUE(Bt(1)->isChecked()) << "released with flag 1: the group stays";
  Settle();
  EXPECT_EQ(Sent("EXEC"), QStringList{"003E0100"});
  EXPECT_EQ(SentBeforeMarker("TPBUTTON"), QStringList{"000200"});

  // The push-to-talk of the group: its press puts A up, its release leaves
  // A down again as the controller reported it meanwhile.
  sim_->ClearReceived();
  QTest::mousePress(Bt(3), Qt::LeftButton);
  EXPECT_FALSE(Bt(1)->isChecked());
  panel->SetButtonStates({1});
  QTest::mouseRelease(Bt(3), Qt::LeftButton);
  EXPECT_TRUE(Bt(1)->isChecked()) << "released with flag 1: the group stays";
  Settle();
  EXPECT_EQ(Sent("EXEC"), QStringList({"00290100", "00340100"}));
  EXPECT_EQ(SentBeforeMarker("TPBUTTON"), QStringList{"000100"});
}

TEST(TouchRelease, FlagByModeAndState) {
  EXPECT_EQ(TouchReleaseFlag(twmPtt, true), 1);
  EXPECT_EQ(TouchReleaseFlag(twmPtt, false), 1);
  EXPECT_EQ(TouchReleaseFlag(twmClick, true), 0);
  EXPECT_EQ(TouchReleaseFlag(twmToggle, true), 0);
  EXPECT_EQ(TouchReleaseFlag(twmToggle, false), 1);
}

}  // namespace
}  // namespace talmaro::test
