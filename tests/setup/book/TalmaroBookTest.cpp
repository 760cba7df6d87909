// The book window: which buttons each page shows and when they may be used,
// the row styles, and the four commands dispatched on the page's Tag to the
// editors (stand-ins that record their calls) over a real book; then the
// window itself offscreen.

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <array>
#include <map>

#include "common/cdsIni.h"
#include "database/udmActions.h"
#include "database/udmKernel.h"
#include "database/udmTouchPanel.h"
#include "database/udmXYPanel.h"
#include "database_ui/uAccessProfile.h"
#include "setup/book/BookWindowLogic.h"
#include "setup/book/uTalmaroBook.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"
#include "ui/LayoutCheck.h"

namespace talmaro::test {
namespace {

// ---------------------------------------------------------------------------
// Rules without a book
// ---------------------------------------------------------------------------

QString Shown(const TBookToolbar& t) {
  // Names are appended in the fixed order below, so an expected string has to list the buttons in
  // that same order. A new toolbar flag needs a line here, or the tests will not notice it.
  QStringList out;
  auto add = [&](bool on, const char* name) {
    if (on) out << QString::fromLatin1(name);
  };
  add(t.Wizard, "Wizard");
  add(t.New, "New");
  add(t.NewAlarmSchedule, "NewAlarm");
  add(t.Edit, "Edit");
  add(t.Delete, "Delete");
  add(t.CloneSchedule, "Clone");
  add(t.AccessProfile, "Profile");
  add(t.PurgePhysic, "PurgePhysic");
  add(t.PurgeLogic, "PurgeLogic");
  add(t.IS, "IS");
  add(t.ISTalkover, "ISTalkover");
  add(t.CUPassword, "CUPassword");
  return out.join(' ');
}

// Visibility depends on the page's tag, and on the local panel page also on whether a panel
// exists: New is offered while there is none, Delete once there is one.
TEST(BookWindowRules, ToolbarOfEachPage) {
  struct Case {
    int tag;
    bool hasLocalPanel;
    const char* shown;
  };
  const std::vector<Case> cases{
      {bptPhysicLines, false, "Wizard New Edit Delete PurgePhysic"},
      {bptLogicLines, false, "New Edit Delete Profile PurgeLogic"},
      {bptIOResources, false, "New Edit Delete Profile"},
      {bptMacros, false, "New Edit Delete Profile"},
      {bptSalvos, false, "New Edit Delete Profile"},
      {bptCross, false, "New Edit Delete"},
      {bptSchedule, false, "New NewAlarm Edit Delete Clone Profile"},
      {bptPanic, false, "New Edit Delete Profile"},
      {bptAlarm, false, "New Edit Delete Profile"},
      {bptXYPanels, false, "New Edit Delete Profile"},
      {bptTouchPanel, false, "New Edit Delete"},
      {bptLocalPanel, false, "New"},
      {bptLocalPanel, true, "Delete"},
      {bptCUs, false, "New Edit Delete IS ISTalkover CUPassword"},
      {bptRouter, false, "New Edit Delete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(Shown(BookToolbarFor(c.tag, c.hasLocalPanel)), QString::fromLatin1(c.shown));
  }
  // Every button that writes the book follows the right to edit books.
  EXPECT_EQ(Shown(BookToolbarEnabled(false)), QString());
  // What is enabled is computed apart from what is shown, so this string holds all twelve buttons
  // even though no page shows them all together.
  EXPECT_EQ(Shown(BookToolbarEnabled(true)),
            "Wizard New NewAlarm Edit Delete Clone Profile PurgePhysic PurgeLogic IS ISTalkover CUPassword");
  EXPECT_FALSE(BookPageHasToolbar(bptBookData));
  EXPECT_FALSE(BookPageHasToolbar(bptSystemLog));
  EXPECT_TRUE(BookPageHasToolbar(bptLocalPanel));
}

// The two control-unit pages are appended at the end, so switching the setting does not move the
// index of the other fourteen pages.
TEST(BookWindowRules, PagesFollowTheCUSetting) {
  auto captions = [](bool showCU) {
    QStringList out;
    for (int tag : BookPageTags(showCU)) out << BookPage(tag)->Caption;
    return out.join(", ");
  };
  const QString common =
      "Physical Lines, Logical Lines, GPIO Res., Macros, Salvos, Cross Points, Schedule, Book Data, Panic Functions, "
      "Alarm Func., XY Panels, System Log, Touch Panel, Local Panel";
  EXPECT_EQ(captions(false), common);
  EXPECT_EQ(captions(true), common + ", CUs, Transport Router");
}

TEST(BookWindowRules, RowStyles) {
  using S = TBookRowStyle;
  struct Case {
    bool hasLine, blocked;
    int style, codec;
    S expected;
  };
  // The cases fix an order of precedence: a missing kernel line, then blocked, then the line
  // style. The codec value counts for style 5 alone; the last case passes codec 3 with style 1 and
  // still gets Hardware.
  const std::vector<Case> cases{
      {false, true, 5, 1, S::NoHardware},  // no kernel line wins over everything
      {true, true, 5, 1, S::Blocked},     {true, false, 5, 1, S::CodecOn},  {true, false, 5, 0, S::CodecOff},
      {true, false, 6, 0, S::DataLine},   {true, false, 1, 3, S::Hardware},
  };
  for (const Case& c : cases) EXPECT_EQ(PhysicLineRowStyle(c.hasLine, c.blocked, c.style, c.codec), c.expected);
  EXPECT_EQ(LogicLineRowStyle(0), S::NoHardware);
  EXPECT_EQ(LogicLineRowStyle(2), S::Hardware);
  EXPECT_EQ(XYPanelRowStyle(false), S::NoHardware);

  struct Colours {
    S style;
    bool selected;
    QColor text, back;
  };
  // A selected row often swaps its colours, so that the state stays visible under the selection: a
  // row without hardware is red on white and turns into white on red.
  const std::vector<Colours> colours{
      {S::NoHardware, false, Qt::red, Qt::white},
      {S::NoHardware, true, Qt::white, Qt::red},
      {S::Hardware, true, Qt::white, QColor(0, 0, 128)},
      {S::Blocked, false, Qt::gray, Qt::white},
      {S::CodecOn, false, Qt::black, QColor(240, 250, 255)},
      {S::CodecOff, true, QColor(192, 192, 192), Qt::blue},
      {S::DataLine, true, Qt::white, QColor(0, 128, 0)},
  };
  for (const Colours& c : colours) {
    const TBookRowColours got = BookRowColours(c.style, c.selected);
    EXPECT_EQ(got.Text, c.text);
    EXPECT_EQ(got.Back, c.back);
  }
  // An invalid QColor means that no colour is imposed. The grid test further down relies on the
  // same rule when it expects an invalid foreground for an ordinary line.
  EXPECT_FALSE(BookRowColours(S::Hardware, false).Text.isValid());  // default text colour
}

// ---------------------------------------------------------------------------
// The commands on a book
// ---------------------------------------------------------------------------

class BookWindow : public BookModuleTest {
 protected:
  // Both modules are built on the engine, which is there once the base SetUp has run, so they
  // cannot be made in member initialisers. The script is reset last so that each test starts with
  // no recorded messages or queued answers.
  void SetUp() override {
    BookModuleTest::SetUp();
    actions = std::make_unique<TdmActions>(&inst.Engine());
    touchModule = std::make_unique<TdmTouchPanel>(&inst.Engine());
    // A TUserAction with an empty Granted list allows everything. DenyEditing depends on the
    // reverse: a single entry turns the list into a restriction.
    actions->CurrentActions = std::make_unique<TUserAction>();  // every right
    Script().Reset();
  }

  void DenyEditing() {
    // Builds a fresh set of rights holding action 21 alone. The logic asks for action 23, which is
    // then refused. Windows and logic that read the rights through this object see the change from
    // here on.
    actions->CurrentActions = std::make_unique<TUserAction>();
    actions->CurrentActions->Granted.AddSorted(TMaskAction(0, "Users", 21));
  }

  // One item of every catalogue.
  void Fill() {
    // Ids are chosen to differ between catalogues (11, 21, 31 and so on), so a call recorded with
    // the wrong page's id shows up in the expected string instead of matching by chance.
    ExecK("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, 1, 2, 1)");
    ExecK(
        "INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, LineStyle, IOType) "
        "VALUES (1, 1, 1, 1, 1)");
    Exec(
        "INSERT INTO PhysicLines (IdPhysicLine, IdKernelLine, Name, IOType) VALUES (11, 1, 'Mic 1', 1), "
        "(12, 99, 'Lost', 1)");
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, Alias) VALUES (21, 1, 'In', 'a'), "
        "(22, 2, 'Out', 'b')");
    // Gives a layer to In but none to Out, which decides what the purge of logic lines may take.
    Exec("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (21, 1, 11)");
    Exec("INSERT INTO LogicIOResources (IdLogicIOResource, Name) VALUES (31, 'Door')");
    Exec("INSERT INTO Macros (IdMacro, Name, Alias) VALUES (41, 'Open', 'all')");
    Exec("INSERT INTO Salvos (IdSalvo, Name) VALUES (51, 'Night')");
    Exec("INSERT INTO CrossPointsCheck (IdCrossPointCheck, InputLine, OutputLine) VALUES (61, 21, 22)");
    Exec("INSERT INTO ScheduleObject (IdObject, IdMacro, Connected) VALUES (70, 41, 1)");
    // The values differ from column to column so that the clone test can tell a swapped field from
    // a right one. An isAlarm of -1 makes this an alarm schedule, which is why editing it passes 1
    // as the last argument.
    Exec(
        "INSERT INTO Schedule (IdSchedule, IdObject, isAlarm, Name, Alias, TimerType, IntervalDay, Monthly, "
        "Weekday, ObjectType, ConflictAction) VALUES (71, 70, -1, 'Morning', 'news', 3, 2, 2049, 65, 3, 1)");
    Exec("INSERT INTO PanicFunctions (IdPanicFunction, Name) VALUES (111, 'Panic')");
    Exec("INSERT INTO AlarmFunctions (IdAlarmFunction, Name) VALUES (121, 'Fire')");
    // The panel's own id 131 and its kernel id 132 differ on purpose: positioning uses the first
    // and setup the second, and the recorded calls show which one was passed.
    Exec("INSERT INTO XYPanel (idXYPanel, idKXYPanel, Name) VALUES (131, 132, 'Desk')");
    Exec("INSERT INTO TouchPanel (IDTouchPanel, PanelName) VALUES (151, 'Touch')");
    Exec("INSERT INTO CU (IdCU, Name, RackSlot, Interface) VALUES (181, 'CU 1', 3, 1)");
    Exec("INSERT INTO TransportCrosspoints (IdTransCross, NormalLine, TransLine, IO) VALUES (191, 11, 12, 0)");
  }

  // Stand-ins for every editor: each records its call and answers Result.
  TBookEditors StandIns() {
    // The functions capture this and read result, selectedXYPanel and the other fields when they
    // are called, not when they are built. A test can therefore change an answer after making the
    // logic, but the fixture has to outlive whatever holds these editors.
    TBookEditors e;
    // Builds an editor that takes an id. It records the name and id in calls and returns result,
    // so a test can compare the whole sequence as one string such as ShowBookMacro(41).
    auto one = [this](const char* name) {
      return [this, name](int id) {
        calls << QStringLiteral("%1(%2)").arg(QString::fromLatin1(name)).arg(id);
        return result;
      };
    };
    // The same for editors that take no id. The crosspoint pages use it, since their editors are
    // opened for the whole set rather than for one row.
    auto none = [this](const char* name) {
      return [this, name] {
        calls << QStringLiteral("%1()").arg(QString::fromLatin1(name));
        return result;
      };
    };
    // Commands without an answer; they record their call and leave result alone.
    auto act = [this](const char* name) {
      return [this, name] { calls << QStringLiteral("%1()").arg(QString::fromLatin1(name)); };
    };
    e.PhysicLine = one("ShowBookPhysicLine");
    e.LogicLine = one("ShowBookLogicLine");
    e.IOResource = one("ShowBookIOResource");
    e.Macro = one("ShowBookMacro");
    e.Salvo = one("ShowBookSalvo");
    e.CrossPoints = none("ShowCrossPoints");
    // Takes the id, the read-only flag and the alarm flag, and the flags are recorded as 0 or 1.
    // ShowScheduleSettings(71,0,1) thus means schedule 71, writable, in alarm mode.
    e.Schedule = [this](int id, bool readOnly, bool alarm) {
      calls << QStringLiteral("ShowScheduleSettings(%1,%2,%3)").arg(id).arg(readOnly).arg(alarm);
      return result;
    };
    e.PanicFunction = one("ShowBookPanicFunction");
    e.AlarmFunction = one("ShowBookAlarmFunction");
    // Answers -1 unless a test picks a panel, which stands for leaving the selection without a
    // choice.
    e.SelectXYPanel = [this] {
      calls << QStringLiteral("SelectXYPanel()");
      return selectedXYPanel;
    };
    e.PositionXYPanel = [this](int id) { calls << QStringLiteral("PositionXYPanel(%1)").arg(id); };
    e.SetupXYPanel = one("ShowSetupXYPanel");
    e.TouchPanel = one("ShowTouchPanel");
    e.CU = one("ShowBookCU");
    e.RouterCrosspoints = none("ShowRouterCrosspoints");
    e.LinesWizard = act("LinesWizard");
    e.InternationalSound = act("IS");
    e.ISTalkover = act("ISTalkover");
    e.CUPassword = act("CUPassword");
    e.LocalPanelMacro = [this](int panel, int line) {
      calls << QStringLiteral("ShowLocalPanelMacro(%1,%2)").arg(panel).arg(line);
      return result;
    };
    e.BookData = [this](int page, bool isNew, int id) {
      calls << QStringLiteral("TfmModBookData(%1,%2,%3)").arg(page).arg(isNew).arg(id);
      return result;
    };
    e.TouchPanelUser = [this](int panel) {
      calls << QStringLiteral("PickUser(%1)").arg(panel);
      return pickedUser;
    };
    // Writes the chosen profile into the target row itself, going through Edit, SetIdAccessProfile
    // and Post in that order. This lets the tests check that the row handed over is the selected
    // one and that the value reaches the right table.
    e.AccessProfile = [this](TAccessProfileTarget& row, int profile, const QString& caption, bool hide) {
      calls << QStringLiteral("AccessProfile(%1,%2,%3)").arg(profile).arg(caption).arg(hide);
      row.Edit();
      row.SetIdAccessProfile(chosenProfile);
      row.Post();
      return true;
    };
    return e;
  }

  // The logic over the book with stand-in editors; Reopen counts.
  std::unique_ptr<TBookWindowLogic> Logic() {
    // Wires the logic to the fixture with callbacks in place of the window. Call Fill before this
    // when the test needs rows, because the datasets are opened at the end of this function and
    // rows inserted later do not show until a dataset is opened again.
    auto logic = std::make_unique<TBookWindowLogic>(*book, StandIns());
    // The right is asked for at each call, so the logic follows whatever CurrentActions holds at
    // that moment.
    logic->MayEdit = [this] { return actions->IsActionAllowed(23); };
    logic->KernelHasLocalPanelBoard = [this] { return inst.Kernel().CountLocalPanelBoards(); };
    // Without a grid there is no selection, so the panel with the lowest id counts as current. MIN
    // over an empty table gives NULL, which is turned into -1, the value for no panel.
    logic->CurrentTouchPanel = [this] {
      const QVariant id = SqlValue(Book(), "SELECT MIN(IDTouchPanel) FROM TouchPanel");
      return id.isNull() ? -1 : id.toInt();
    };
    logic->ReopenTouchPanels = [this] { calls << QStringLiteral("ReopenTouchPanels()"); };
    logic->DeleteTouchPanel = [this](int id) { touchModule->DeletePanel(id); };
    // Reopen is stored inside the logic and needs to call back into it. A plain pointer does that
    // without the logic owning itself, and it stays valid as long as the logic does, even after
    // the unique_ptr is moved to the caller.
    TBookWindowLogic* raw = logic.get();
    logic->Reopen = [this, raw](int tag) {
      reopened.push_back(tag);
      // Some tags have no dataset, so the result is checked before opening. The tag is recorded
      // either way.
      if (TBookDataSet* ds = raw->DataSet(tag)) book->Open(ds->Name());
    };
    // Opens the datasets of all pages, the control-unit ones included, because the commands read
    // the current row from an open dataset.
    for (int tag : BookPageTags(true))
      if (TBookDataSet* ds = logic->DataSet(tag)) book->Open(ds->Name());
    return logic;
  }

  std::unique_ptr<TdmActions> actions;
  // Made once the engine exists.
  std::unique_ptr<TdmTouchPanel> touchModule;
  QStringList calls;
  std::vector<int> reopened;
  bool result = true;
  int selectedXYPanel = -1;
  int pickedUser = -1;
  int chosenProfile = 5;
};

// Runs New and Edit on every page with a toolbar except the local panel and compares the recorded
// editor calls. New passes -1 as the id, while Edit passes the id of the row the page stands on,
// except where the editor takes no id.
TEST_F(BookWindow, NewAndEditReachEveryTagsEditor) {
  Fill();
  struct Case {
    int tag;
    const char* newCalls;
    const char* editCalls;
    bool editReopensOnFalse;
  };
  const std::vector<Case> cases{
      {bptPhysicLines, "ShowBookPhysicLine(-1)", "ShowBookPhysicLine(12)", false},  // "Lost" comes first
      {bptLogicLines, "ShowBookLogicLine(-1)", "ShowBookLogicLine(21)", false},
      {bptIOResources, "ShowBookIOResource(-1)", "ShowBookIOResource(31)", true},
      {bptMacros, "ShowBookMacro(-1)", "ShowBookMacro(41)", false},
      {bptSalvos, "ShowBookSalvo(-1)", "ShowBookSalvo(51)", false},
      {bptCross, "ShowCrossPoints()", "ShowCrossPoints()", true},
      {bptSchedule, "ShowScheduleSettings(-1,0,0)", "ShowScheduleSettings(71,0,1)", true},
      {bptPanic, "ShowBookPanicFunction(-1)", "ShowBookPanicFunction(111)", true},
      {bptAlarm, "ShowBookAlarmFunction(-1)", "ShowBookAlarmFunction(121)", true},
      {bptXYPanels, "SelectXYPanel()", "PositionXYPanel(131) ShowSetupXYPanel(132)", true},
      {bptTouchPanel, "ShowTouchPanel(-1) ReopenTouchPanels()", "ShowTouchPanel(151) ReopenTouchPanels()", false},
      {bptCUs, "ShowBookCU(-1)", "ShowBookCU(181)", false},
      {bptRouter, "ShowRouterCrosspoints()", "ShowRouterCrosspoints()", true},
  };
  auto logic = Logic();
  // With editors that answer false, the test can tell pages that reopen regardless from those that
  // reopen after a saved edit. The column editReopensOnFalse holds that difference.
  result = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    calls.clear();
    reopened.clear();
    logic->New(c.tag);
    EXPECT_EQ(calls.join(' '), QString::fromLatin1(c.newCalls));
    // New reopens the page whatever the editor answered.
    if (c.tag != bptTouchPanel) {
      // The touch panel page is left out of this check because it refreshes through
      // ReopenTouchPanels, which appears among the calls and does not record a tag.
      EXPECT_EQ(reopened, std::vector<int>{c.tag});
    }
    calls.clear();
    reopened.clear();
    logic->Edit(c.tag);
    EXPECT_EQ(calls.join(' '), QString::fromLatin1(c.editCalls));
    EXPECT_EQ(!reopened.empty(), c.editReopensOnFalse);
  }
  // An XY panel picked for New is opened for setup.
  selectedXYPanel = 7;
  calls.clear();
  logic->New(bptXYPanels);
  EXPECT_EQ(calls.join(' '), "SelectXYPanel() ShowSetupXYPanel(7)");
  // The local panel page has no Edit.
  calls.clear();
  logic->Edit(bptLocalPanel);
  EXPECT_TRUE(calls.isEmpty());
}

// Works on a book without Fill, so the catalogues are empty. CheckNotEmpty has to answer false on
// every page, but it shows a message just where BookEmptyMessage has a text for the tag; the other
// pages refuse in silence.
TEST_F(BookWindow, EditOfAnEmptyCatalogueSaysSo) {
  auto logic = Logic();
  logic->CurrentTouchPanel = [] { return -1; };
  for (int tag : BookPageTags(true)) {
    SCOPED_TRACE(tag);
    Script().Reset();
    calls.clear();
    EXPECT_FALSE(logic->CheckNotEmpty(tag));
    const QString message = BookEmptyMessage(tag);
    EXPECT_EQ(Script().Texts(), message.isEmpty() ? QStringList() : QStringList{message});
  }
  Script().Reset();
  // Four pages are tried but two messages come back: the crosspoint and router pages have none. In
  // all four cases no editor is opened.
  for (int tag : {bptPhysicLines, bptMacros, bptCross, bptRouter}) logic->Edit(tag);
  EXPECT_EQ(Script().Texts(), QStringList({"No Physical Lines available!", "No Macros available!"}));
  EXPECT_TRUE(calls.isEmpty());
}

// Calls every command with the right withdrawn. Three things are checked: no editor was called, no
// message was shown, and a dump of the book is the same as before. A new command that writes the
// book belongs in this list.
TEST_F(BookWindow, WithoutTheRightNothingWritesTheBook) {
  Fill();
  DenyEditing();
  auto logic = Logic();
  const QString before = Dump();
  for (int tag : BookPageTags(true)) {
    logic->New(tag);
    logic->Edit(tag);
    logic->Delete(tag);
    logic->AccessProfile(tag);
  }
  logic->CloneSchedule();
  logic->ShowIS();
  logic->ShowISTalkover();
  logic->ShowCUPassword();
  logic->Wizard();
  logic->NewAlarmSchedule();
  logic->NewLocalPanelMacro();
  // A purge answers -1 when it did not run. That differs from 0, which means that it ran and found
  // nothing to remove.
  EXPECT_EQ(logic->PurgePhysicLines({}), -1);
  EXPECT_EQ(logic->PurgeLogicLines({}), -1);
  EXPECT_TRUE(calls.isEmpty()) << calls.join(' ').toStdString();
  EXPECT_TRUE(Script().Texts().isEmpty());
  EXPECT_EQ(Dump(), before);
}

TEST_F(BookWindow, AnEditorNotInTheProgramIsLoggedAndSkipped) {
  Fill();
  // A default TBookEditors holds empty functions, and calling an empty std::function would throw.
  // The logic has to test each one first and log the missing editor by name.
  TBookWindowLogic logic(*book, TBookEditors{});
  logic.MayEdit = [] { return true; };
  // This logic is built by hand instead of by Logic(), so the one dataset that Edit reads has to
  // be opened here.
  book->Open("qryCUs");
  LogCapture log;
  logic.Edit(bptCUs);
  logic.ShowIS();
  const QStringList warnings = LogCapture::Warnings("talmaro.setup.book");
  ASSERT_EQ(warnings.size(), 2);
  EXPECT_TRUE(warnings[0].contains("ShowBookCU"));
  EXPECT_TRUE(warnings[1].contains("International Sound"));
}

TEST_F(BookWindow, DeleteAsksThenDeletesOrKeepsTheRefusal) {
  Fill();
  // Puts both logic lines into salvo 51, which is what makes the book refuse to delete In.
  Exec("INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine, [Order]) VALUES (51, 21, 22, 1)");
  auto logic = Logic();
  // A logic line a salvo still names is refused with the book's own
  // message; the book is unchanged.
  const QString before = Dump();
  // The question comes before the check: the user says yes, and the refusal follows as a second
  // message. The unchanged dump shows that nothing was removed part of the way.
  Script().answers = {mrYes};
  logic->SetCurrentRow(bptLogicLines, 0);  // "In"
  logic->Delete(bptLogicLines);
  EXPECT_EQ(Script().Texts(), QStringList({"Are you sure you want to delete the selected item?\n\nIn",
                                           "Cannot delete current logical line because it is used in \"Salvos\"!"}));
  EXPECT_EQ(Dump(), before);
  struct Case {
    int tag;
    int answer;
    const char* item;       // as the question names it
    const char* remaining;  // a count that tells what happened
    int expected;
  };
  const std::vector<Case> cases{
      {bptSalvos, mrNo, "Night", "SELECT COUNT(*) FROM Salvos", 1},
      {bptSalvos, mrYes, "Night", "SELECT COUNT(*) FROM Salvos", 0},
      {bptCross, mrYes, "In => Out", "SELECT COUNT(*) FROM CrossPointsCheck", 0},
      {bptSchedule, mrYes, "Morning", "SELECT COUNT(*) FROM Schedule", 0},
      {bptPanic, mrYes, "Panic", "SELECT COUNT(*) FROM PanicFunctions", 0},
      {bptCUs, mrYes, "CU 1", "SELECT COUNT(*) FROM CU", 0},
      {bptRouter, mrYes, "Mic 1 => Lost", "SELECT COUNT(*) FROM TransportCrosspoints", 0},
      {bptLogicLines, mrYes, "In", "SELECT COUNT(*) FROM LogicLines WHERE IdLogicLine = 21", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Script().Reset();
    Script().answers = {c.answer};
    logic->Delete(c.tag);
    EXPECT_EQ(Script().Texts(),
              QStringList{"Are you sure you want to delete the selected item?\n\n" + QString::fromUtf8(c.item)});
    EXPECT_EQ(Count(c.remaining), c.expected);
  }
  // After deleting a row the page stands on the row before it.
  book->Open("qryLogicLines");
  // In stood on row 0 and had no row before it, so the page falls to the one line left, Out.
  EXPECT_EQ(logic->CurrentValue(bptLogicLines, "Name").toString(), "Out");
}

// The first half runs on an empty book. Fill then adds rows, and the logic is built again so that
// its datasets are opened over them.
TEST_F(BookWindow, DeletingOnTheXYAndTouchPages) {
  auto logic = Logic();
  // No XY panel: the question still comes, nothing is deleted.
  Script().answers = {mrYes};
  logic->Delete(bptXYPanels);
  EXPECT_EQ(Script().Texts(), QStringList{"Are you sure you want to delete the selected item?"});
  // A touch panel is asked about twice: the window, then the module.
  Fill();
  logic = Logic();
  Script().Reset();
  // Two answers are queued because the window's question is followed by one from the touch panel
  // module. With just one Yes the second question would have no scripted answer.
  Script().answers = {mrYes, mrYes};
  logic->Delete(bptTouchPanel);
  ASSERT_EQ(Script().Texts().size(), 2);
  EXPECT_EQ(Script().Texts()[1], "Really Delete Touch Panel?");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TouchPanel"), 0);
  EXPECT_TRUE(calls.contains("ReopenTouchPanels()"));
}

TEST_F(BookWindow, AccessProfileCaptionsAndStorage) {
  Fill();
  // Gives the macro a profile beforehand to show that the current value reaches the dialog. The
  // other rows have none, and a missing profile is passed as 0.
  Exec("UPDATE Macros SET IdAccessProfile = 3");
  auto logic = Logic();
  struct Case {
    int tag;
    const char* call;
    const char* stored;
  };
  // The caption is built from the kind of item, its name and the alias in brackets; without an
  // alias the brackets stay empty, as in Salvo: Night (). The last argument is 1 for logic lines,
  // macros and salvos and 0 for the others.
  const std::vector<Case> cases{
      {bptLogicLines, "AccessProfile(0,Logical Line: In (a),1)",
       "SELECT IdAccessProfile FROM LogicLines WHERE IdLogicLine = 21"},
      {bptIOResources, "AccessProfile(0,GPIO Resource: Door (),0)",
       "SELECT IdAccessProfile FROM LogicIOResources WHERE IdLogicIOResource = 31"},
      {bptMacros, "AccessProfile(3,Macro: Open (all),1)", "SELECT IdAccessProfile FROM Macros"},
      {bptSalvos, "AccessProfile(0,Salvo: Night (),1)", "SELECT IdAccessProfile FROM Salvos"},
      {bptSchedule, "AccessProfile(0,Schedule: Morning (news),0)", "SELECT IdAccessProfile FROM Schedule"},
      {bptPanic, "AccessProfile(0,Panic Function: Panic (),0)", "SELECT IdAccessProfile FROM PanicFunctions"},
      {bptAlarm, "AccessProfile(0,Alarm: Fire (),0)", "SELECT IdAccessProfile FROM AlarmFunctions"},
      {bptXYPanels, "AccessProfile(0,XY Panel: Desk (),0)", "SELECT IdAccessProfile FROM XYPanel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    calls.clear();
    reopened.clear();
    logic->AccessProfile(c.tag);
    EXPECT_EQ(calls.join(' '), QString::fromLatin1(c.call));
    // Reads the value back from the item's own table, so writing the profile to another table or
    // row fails here even if the dialog's arguments were right.
    EXPECT_EQ(Count(c.stored), chosenProfile);
    EXPECT_EQ(reopened, std::vector<int>{c.tag});
  }
  // The pages without profiles only reopen.
  calls.clear();
  for (int tag : {bptPhysicLines, bptCross, bptBookData, bptCUs, bptRouter}) logic->AccessProfile(tag);
  EXPECT_TRUE(calls.isEmpty());
  // An empty catalogue says so and opens nothing.
  Exec("DELETE FROM Salvos");
  book->Open("qrySalvos");
  logic->AccessProfile(bptSalvos);
  EXPECT_EQ(Script().Texts(), QStringList{"No Salvos available!"});
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(BookWindow, AccessFilterHidesRowsOnceThePageWasShown) {
  Fill();
  Exec("UPDATE LogicLines SET IdAccessProfile = 9 WHERE IdLogicLine = 21");
  auto logic = Logic();
  logic->SetupAccess = [](int profile) { return profile != 9; };
  // Before FilterPage is called for the page, both rows are shown. Afterwards the list holds
  // dataset row numbers, so {1} means Out, the second row of the dataset, and not the position of
  // a row on screen.
  EXPECT_EQ(logic->ShownRows(bptLogicLines), (std::vector<int>{0, 1}));
  logic->FilterPage(bptLogicLines);
  logic->FilterPage(bptCross);  // never filtered
  EXPECT_EQ(logic->ShownRows(bptLogicLines), std::vector<int>{1});
  EXPECT_TRUE(logic->IsFiltered(bptLogicLines));
  EXPECT_FALSE(logic->IsFiltered(bptCross));
  // The hidden line is never the current one.
  logic->SetCurrentRow(bptLogicLines, 0);
  EXPECT_EQ(logic->CurrentValue(bptLogicLines, "Name").toString(), "Out");
  // The purge walks only the lines shown: "In" has layers anyway, "Out"
  // has none and goes.
  Exec("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (23, 2, 'Hidden')");
  Exec("UPDATE LogicLines SET IdAccessProfile = 9 WHERE IdLogicLine = 23");
  book->Open("qryLogicLines");
  Script().answers = {mrYes};
  // Returns the number of lines deleted, here Out alone. The empty function shows that a purge may
  // run without anyone listening to its progress.
  EXPECT_EQ(logic->PurgeLogicLines({}), 1);
  EXPECT_EQ(SqlValue(Book(), "SELECT group_concat(Name) FROM (SELECT Name FROM LogicLines ORDER BY Name)").toString(),
            "Hidden,In");
}

TEST_F(BookWindow, PurgeOfPhysicalLines) {
  Fill();
  auto logic = Logic();
  std::vector<int> progress;
  Script().answers = {mrNo};
  // Answering No gives -1, and progress is not reported at all, not even its starting 0.
  EXPECT_EQ(logic->PurgePhysicLines([&](int p) { progress.push_back(p); }), -1);
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(Script().Texts(), QStringList{"Really delete all physical lines not associated to a board (lines not "
                                          "used)?\r\nThis process may take several minutes!"});
  // Ties the line about to be purged to a logic line, to check that its row in PLLayers goes along
  // with it. Being used by a layer does not protect it; having no kernel line is what counts.
  Exec("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (22, 1, 12)");
  Script().answers = {mrYes};
  EXPECT_EQ(logic->PurgePhysicLines([&](int p) { progress.push_back(p); }), 1);
  EXPECT_EQ(progress, (std::vector<int>{0, 50, 100}));
  EXPECT_EQ(SqlValue(Book(), "SELECT group_concat(IdPhysicLine) FROM PhysicLines").toString(), "11");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PLLayers WHERE IdPhysicLine = 12"), 0);
  // An empty list still asks and ends at once.
  Exec("DELETE FROM PLLayers");
  Exec("DELETE FROM PhysicLines");
  book->Open("qryPhysicLines");
  progress.clear();
  Script().answers = {mrYes};
  // With no lines, the starting 0 is the single report and no 100 follows, so a listener must not
  // wait for 100 as the sign that the purge has ended.
  EXPECT_EQ(logic->PurgePhysicLines([&](int p) { progress.push_back(p); }), 0);
  EXPECT_EQ(progress, std::vector<int>{0});
}

TEST_F(BookWindow, CloneCopiesScheduleAndObjectInOneChange) {
  Fill();
  auto logic = Logic();
  calls.clear();
  const int copy = logic->CloneSchedule();
  // The copy gets a new id above 71, and the editor is opened on the copy, not on the original. It
  // opens in alarm mode because the copied isAlarm is -1.
  ASSERT_GT(copy, 71);
  EXPECT_EQ(calls, QStringList{QStringLiteral("ShowScheduleSettings(%1,0,1)").arg(copy)});
  auto row = [this](int id) {
    // Joins the fields into one string so that one comparison covers them all. In SQLite a NULL in
    // any part makes the whole result NULL, which is why the optional access profile goes through
    // IFNULL; a NULL elsewhere would show up as an empty string.
    return SqlValue(Book(),
                    "SELECT S.Name || '|' || S.Alias || '|' || S.TimerType || '|' || S.IntervalDay || '|' || "
                    "S.Monthly || '|' || S.Weekday || '|' || S.ObjectType || '|' || S.ConflictAction || '|' || "
                    "S.isAlarm || '|' || O.IdMacro || '|' || O.Connected || '|' || IFNULL(S.IdAccessProfile, '-') "
                    "FROM Schedule S JOIN ScheduleObject O ON O.IdObject = S.IdObject WHERE S.IdSchedule = ?",
                    {id})
        .toString();
  };
  EXPECT_EQ(row(copy), "Morning (NEW)|news|3|2|2049|65|3|1|-1|41|1|-");
  // The clone must have its own ScheduleObject. If it shared object 70, a change to the action of
  // one schedule would also change the other.
  EXPECT_NE(SqlValue(Book(), "SELECT IdObject FROM Schedule WHERE IdSchedule = ?", {copy}).toInt(), 70);
  EXPECT_EQ(logic->CurrentValue(bptSchedule, "IdSchedule").toInt(), copy);

  // A schedule without an action object is not cloned: a message, no row,
  // no editor.
  Exec("INSERT INTO Schedule (IdSchedule, IdObject, isAlarm, Name) VALUES (90, NULL, -1, 'Bare')");
  book->Open("qryScheduler");
  // Looks for the row by id instead of relying on the order of the query, so the test holds
  // wherever the new schedule is sorted.
  for (int r = 0; r < book->DataSet("qryScheduler")->RecordCount(); ++r)
    if (book->DataSet("qryScheduler")->Value(r, "IdSchedule").toInt() == 90) logic->SetCurrentRow(bptSchedule, r);
  const QString before = Dump();
  calls.clear();
  Script().Reset();
  // The refusal comes before anything is written: the dump is unchanged and the answer is -1, so a
  // caller can tell it from a new id.
  EXPECT_EQ(logic->CloneSchedule(), -1);
  EXPECT_EQ(Script().Texts(), QStringList{"The schedule has no action to copy; nothing was cloned."});
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_EQ(Dump(), before);
}

TEST_F(BookWindow, NewAlarmScheduleOpensTheEditorInAlarmMode) {
  auto logic = Logic();
  logic->NewAlarmSchedule();
  // Differs from New on the schedule page in the last argument alone, which is 1 here and 0 there.
  // Both commands reopen the same page.
  EXPECT_EQ(calls, QStringList{"ShowScheduleSettings(-1,0,1)"});
  EXPECT_EQ(reopened, std::vector<int>{bptSchedule});
}

TEST_F(BookWindow, LocalPanelNeedsABoardAndNoMacros) {
  auto logic = Logic();
  // No local panel board in the kernel.
  logic->New(bptLocalPanel);
  EXPECT_EQ(Script().Texts(), QStringList{"No Local Panels available!"});
  EXPECT_FALSE(logic->HasLocalPanel());
  // The board is added after the first refusal, to the same logic object. New therefore has to ask
  // the kernel again each time instead of remembering the earlier answer.
  ExecK("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (9, 1, 44, 50)");
  logic->New(bptLocalPanel);
  EXPECT_TRUE(logic->HasLocalPanel());
  EXPECT_EQ(SqlValue(Book(), "SELECT Name FROM LocalPanel").toString(), "Local Panel1");
  // Its macros: new and edit through the dialog, delete without a question.
  Exec("INSERT INTO LPanelMacros (IdLocalPanel, IdLine, Name, IdAction) VALUES (1, 5, 'Key', 41)");
  book->Open("qryLPanelMacros");
  calls.clear();
  // New passes the panel with line -1, and Edit passes the line number of the current macro, 5.
  // The first argument is the id of the panel that New created above.
  logic->NewLocalPanelMacro();
  logic->EditLocalPanelMacro();
  EXPECT_EQ(calls, QStringList({"ShowLocalPanelMacro(1,-1)", "ShowLocalPanelMacro(1,5)"}));
  // A panel with macros is kept with a message.
  Script().Reset();
  // The check for macros comes before the question. No answer is queued, and the refusal is the
  // one text recorded.
  logic->Delete(bptLocalPanel);
  EXPECT_EQ(Script().Texts(), QStringList{"There are Local Panel Macros!"});
  Script().Reset();
  logic->DeleteLocalPanelMacro();
  EXPECT_TRUE(Script().Texts().isEmpty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM LPanelMacros"), 0);
  // No keeps it silently after the question; Yes deletes.
  Script().answers = {mrNo};
  logic->Delete(bptLocalPanel);
  EXPECT_TRUE(logic->HasLocalPanel());
  Script().answers = {mrYes};
  logic->Delete(bptLocalPanel);
  EXPECT_FALSE(logic->HasLocalPanel());
}

TEST_F(BookWindow, BookDataDeletions) {
  Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (1, 'News'), (2, 'Sport')");
  Exec("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (1, 1, 'In')");
  Exec("INSERT INTO LogicLinesWG (IdLogicLine, IdWorkingGroup) VALUES (1, 1)");
  auto logic = Logic();
  struct Case {
    int page, id, count, answer;
    QStringList texts;
    bool deleted;
  };
  // Page 0 is the working groups and page 1 the signal types. With id -1 and count 0 the page's
  // own message replaces the question. Group 1 is used by a logic line, so it is refused after a
  // Yes, while group 2 goes; the order of the cases keeps group 2 alive until the last one.
  const std::vector<Case> cases{
      {0, -1, 0, mrYes, {"No Working Groups available! "}, false},
      {1, -1, 0, mrYes, {"No Signal Types available!"}, false},
      {0, 2, 2, mrNo, {"Delete Working Group?"}, false},
      {0, 1, 2, mrYes, {"Delete Working Group?", "Working Group exists in LogicLines!"}, false},
      {0, 2, 2, mrYes, {"Delete Working Group?"}, true},
  };
  for (const Case& c : cases) {
    Script().Reset();
    Script().answers = {c.answer};
    EXPECT_EQ(logic->DeleteBookData(c.page, c.id, c.count), c.deleted);
    EXPECT_EQ(Script().Texts(), c.texts);
  }
  EXPECT_EQ(SqlValue(Book(), "SELECT group_concat(Name) FROM WorkingGroup").toString(), "News");
  calls.clear();
  // The arguments are the page, whether the entry is new, and its id. A new entry goes through
  // with -1, but an edit with -1 has no row to work on and opens nothing.
  logic->EditBookData(1, true, -1);
  logic->EditBookData(0, false, 1);
  logic->EditBookData(0, false, -1);  // no row: nothing
  EXPECT_EQ(calls, QStringList({"TfmModBookData(1,1,-1)", "TfmModBookData(0,0,1)"}));
}

TEST_F(BookWindow, TouchPanelUsers) {
  Fill();
  // The user lives in the kernel database, while the link to the touch panel is stored in the
  // book's TouchPanelUsers.
  const int user = AddUser(Kernel(), "Anna", "", QVariant());
  auto logic = Logic();
  // The module works on the panel set last, so SetPanelId has to come before AddUser or
  // RemoveUser. Without it the user would be added to whichever panel the module held before.
  logic->AddTouchPanelUser = [this](int id) {
    touchModule->SetPanelId(151);
    touchModule->AddUser(id);
  };
  logic->CurrentTouchPanelUser = [user] { return user; };
  logic->RemoveTouchPanelUser = [this](int id) {
    touchModule->SetPanelId(151);
    touchModule->RemoveUser(id);
  };
  pickedUser = user;
  logic->AddTouchPanelUserClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TouchPanelUsers"), 1);
  // Twice is refused by the module; the list is reopened all the same.
  calls.clear();
  // The picker is asked again and gives the same user. The module refuses the duplicate with its
  // own message, and the click still ends by reopening the list.
  logic->AddTouchPanelUserClick();
  EXPECT_EQ(Script().Texts(), QStringList{"User already exists on TouchPanel"});
  EXPECT_EQ(calls, QStringList({"PickUser(151)", "ReopenTouchPanels()"}));
  logic->RemoveTouchPanelUserClick();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM TouchPanelUsers"), 0);
}

// ---------------------------------------------------------------------------
// System log lists
// ---------------------------------------------------------------------------

TEST_F(BookWindow, SystemLogLists) {
  // Without a stored row, Load falls back to its defaults: logging off, device 0, every option
  // available and none chosen.
  Exec("DELETE FROM SystemLog");
  TSystemLogLists lists;
  lists.Load(*book);
  EXPECT_FALSE(lists.Active);
  EXPECT_EQ(lists.Device, 0);
  EXPECT_EQ(lists.Available, TSystemLogLists::Options());
  EXPECT_TRUE(lists.Current.isEmpty());
  // ">" takes the selected option and offers the first one left.
  EXPECT_EQ(lists.Add(4), 0);  // Alarm
  // Salvo stood at index 9 in the full list. Taking Alarm from index 4 moved it to 8. The returned
  // 0 is the row to select next, not the position of the option just taken.
  EXPECT_EQ(lists.Add(8), 0);  // Salvo (the list moved up by one)
  lists.Device = 1;
  lists.Active = true;
  // The device is written as the last line after the chosen options, so it shares one text with
  // them. Load has to take it out again, which is why Current below holds just the two options.
  EXPECT_EQ(lists.Lines(), QStringList({"Alarm", "Salvo", "USB Device Log"}));
  lists.Save(*book);
  EXPECT_EQ(SqlValue(Book(), "SELECT Data FROM SystemLog").toString(), "Alarm\nSalvo\nUSB Device Log");
  TSystemLogLists read;
  read.Load(*book);
  EXPECT_TRUE(read.Active);
  EXPECT_EQ(read.Device, 1);
  EXPECT_EQ(read.Current, QStringList({"Alarm", "Salvo"}));
  EXPECT_EQ(read.Available.size(), 10);
  // ">>" and "<<" take every option, last first.
  read.RemoveAll();
  EXPECT_TRUE(read.Current.isEmpty());
  EXPECT_EQ(read.Available.mid(10), QStringList({"Salvo", "Alarm"}));
  read.AddAll();
  EXPECT_TRUE(read.Available.isEmpty());
  EXPECT_EQ(read.Current.first(), "Alarm");
  // With nothing left to offer there is no row to select, and -1 says so.
  EXPECT_EQ(read.Add(0), -1);
}

// ---------------------------------------------------------------------------
// The window offscreen
// ---------------------------------------------------------------------------

class BookWindowForm : public BookWindow {
 protected:
  // SetupAccess: the user's view of the rows by access profile (all rows
  // without).
  std::unique_ptr<TfmTalmaroBook> Open(std::function<bool(int)> setupAccess = {}) {
    // The options point at the fixture's book, settings and rights, so the fixture must outlive
    // the window. Make the changes a test needs to settings and rows before calling this, since
    // the window reads them as it opens.
    TTalmaroBookOptions o;
    o.Book = book;
    o.Kernel = &inst.Kernel();
    o.Engine = &inst.Engine();
    o.Settings = &settings;
    o.Actions = actions.get();
    o.SetupAccess = std::move(setupAccess);
    // The newest book in the kernel is taken as the one under test. The tests for the header read
    // back the name from that same row.
    o.IdBook = SqlValue(Kernel(), "SELECT MAX(IdBook) FROM BOOKS").toInt();
    // Replaces whatever editors the window would bind with the recording ones, so that clicking a
    // button adds to calls instead of opening a dialog that waits for input.
    o.BindEditors = [this](TBookEditors& e, const TBookEditorContext&) { e = StandIns(); };
    auto window = std::make_unique<TfmTalmaroBook>(o);
    window->show();
    return window;
  }

  // One page's catalogue made afresh with three items, "Alpha", "Bravo" and
  // "Charlie" in the grid's order, with the ids Base + 1 to Base + 3 (the
  // crosspoint pages name their rows by the input line).
  struct ThreeItems {
    int tag;
    // Row r of the grid has the id base + 1 + r, so the second logic line is 22. The tests compute
    // the expected ids this way.
    int base;
    // Several statements in one text, cut apart at a semicolon followed by a space. No value
    // inside a statement may contain that pair of characters.
    const char* fill;
    const char* names;  // the items left, in the grid's order
  };
  // Built once and shared by the tests. Some of them pick an entry by position (1, 4, 6 and 10)
  // and assert its tag straight after, so a page inserted in the middle is caught there.
  static const std::vector<ThreeItems>& Catalogues() {
    // The crosspoint pages use Charlie as the second line of each row, which explains the =>
    // Charlie in the delete question. Among the schedules Bravo alone is an alarm, and the list is
    // sorted by id there. Lines inserted for one page are replaced when another page fills the
    // same table, so each entry has to clear what it needs.
    static const std::vector<ThreeItems> pages{
        {bptPhysicLines, 10,
         "DELETE FROM PLLayers; DELETE FROM PhysicLines; INSERT INTO PhysicLines (IdPhysicLine, IdKernelLine, Name, "
         "IOType) VALUES (11, 99, 'Alpha', 1), (12, 99, 'Bravo', 1), (13, 99, 'Charlie', 1)",
         "SELECT group_concat(Name) FROM (SELECT Name FROM PhysicLines ORDER BY Name)"},
        {bptLogicLines, 20,
         "DELETE FROM CrossPointsCheck; DELETE FROM LogicLines; INSERT INTO LogicLines (IdLogicLine, "
         "IdLogicLineType, Name) VALUES (21, 1, 'Alpha'), (22, 1, 'Bravo'), (23, 2, 'Charlie')",
         "SELECT group_concat(Name) FROM (SELECT Name FROM LogicLines ORDER BY Name)"},
        {bptIOResources, 30,
         "DELETE FROM LogicIOResources; INSERT INTO LogicIOResources (IdLogicIOResource, Name) VALUES "
         "(31, 'Alpha'), (32, 'Bravo'), (33, 'Charlie')",
         "SELECT group_concat(Name) FROM (SELECT Name FROM LogicIOResources ORDER BY Name)"},
        {bptMacros, 40,
         "DELETE FROM Macros; INSERT INTO Macros (IdMacro, Name) VALUES (41, 'Alpha'), (42, 'Bravo'), "
         "(43, 'Charlie')",
         "SELECT group_concat(Name) FROM (SELECT Name FROM Macros ORDER BY Name)"},
        {bptSalvos, 50,
         "DELETE FROM Salvos; INSERT INTO Salvos (IdSalvo, Name) VALUES (51, 'Alpha'), (52, 'Bravo'), "
         "(53, 'Charlie')",
         "SELECT group_concat(Name) FROM (SELECT Name FROM Salvos ORDER BY Name)"},
        {bptCross, 60,
         "DELETE FROM CrossPointsCheck; INSERT OR REPLACE INTO LogicLines (IdLogicLine, IdLogicLineType, Name) "
         "VALUES (21, 1, 'Alpha'), (22, 1, 'Bravo'), (23, 2, 'Charlie'); INSERT INTO CrossPointsCheck "
         "(IdCrossPointCheck, InputLine, OutputLine) VALUES (61, 21, 23), (62, 22, 23), (63, 23, 23)",
         "SELECT group_concat(n) FROM (SELECT L.Name AS n FROM CrossPointsCheck C JOIN LogicLines L ON "
         "L.IdLogicLine = C.InputLine ORDER BY n)"},
        {bptSchedule, 70,
         "DELETE FROM Schedule; INSERT INTO Schedule (IdSchedule, isAlarm, Name, TimerType) VALUES "
         "(71, 0, 'Alpha', 1), (72, -1, 'Bravo', 1), (73, 0, 'Charlie', 1)",
         "SELECT group_concat(Name) FROM (SELECT Name FROM Schedule ORDER BY IdSchedule)"},
        {bptPanic, 110,
         "DELETE FROM PanicFunctions; INSERT INTO PanicFunctions (IdPanicFunction, Name) VALUES "
         "(111, 'Alpha'), (112, 'Bravo'), (113, 'Charlie')",
         "SELECT group_concat(Name) FROM (SELECT Name FROM PanicFunctions ORDER BY Name)"},
        {bptAlarm, 120,
         "DELETE FROM AlarmFunctions; INSERT INTO AlarmFunctions (IdAlarmFunction, Name) VALUES "
         "(121, 'Alpha'), (122, 'Bravo'), (123, 'Charlie')",
         "SELECT group_concat(Name) FROM (SELECT Name FROM AlarmFunctions ORDER BY Name)"},
        {bptXYPanels, 130,
         "DELETE FROM XYPanel; INSERT INTO XYPanel (idXYPanel, idKXYPanel, Name) VALUES (131, 1, 'Alpha'), "
         "(132, 2, 'Bravo'), (133, 3, 'Charlie')",
         "SELECT group_concat(Name) FROM (SELECT Name FROM XYPanel ORDER BY Name)"},
        {bptTouchPanel, 150,
         "DELETE FROM TouchPanel; INSERT INTO TouchPanel (IDTouchPanel, PanelName) VALUES (151, 'Alpha'), "
         "(152, 'Bravo'), (153, 'Charlie')",
         "SELECT group_concat(PanelName) FROM (SELECT PanelName FROM TouchPanel ORDER BY PanelName)"},
        {bptCUs, 180,
         "DELETE FROM CU; INSERT INTO CU (IdCU, Name, RackSlot, Interface) VALUES (181, 'Alpha', 3, 1), "
         "(182, 'Bravo', 3, 2), (183, 'Charlie', 4, 1)",
         "SELECT group_concat(Name) FROM (SELECT Name FROM CU ORDER BY Name)"},
        {bptRouter, 190,
         "DELETE FROM TransportCrosspoints; INSERT OR REPLACE INTO PhysicLines (IdPhysicLine, IdKernelLine, Name, "
         "IOType) VALUES (11, 99, 'Alpha', 1), (12, 99, 'Bravo', 1), (13, 99, 'Charlie', 1); INSERT INTO "
         "TransportCrosspoints (IdTransCross, NormalLine, TransLine, IO) VALUES (191, 11, 13, 0), "
         "(192, 12, 13, 0), (193, 13, 13, 0)",
         "SELECT group_concat(n) FROM (SELECT P.Name AS n FROM TransportCrosspoints T JOIN PhysicLines P ON "
         "P.IdPhysicLine = T.NormalLine ORDER BY n)"},
    };
    return pages;
  }
  // Makes the page's three items, shows the page and selects grid row Row
  // as a click would.
  void SelectOfThree(TfmTalmaroBook& window, const ThreeItems& page, int row) {
    for (const QString& sql : QString::fromLatin1(page.fill).split("; ")) Exec(sql);
    // ShowPage makes the page the one that the toolbar buttons act on. Reopen is still needed
    // after it, because the rows were inserted directly into the database.
    window.ShowPage(page.tag);
    window.Logic().Reopen(page.tag);
    QTableView* grid = window.Grid(page.tag);
    // A failed ASSERT leaves this helper and not the calling test, which then goes on with
    // whatever row the grid holds.
    ASSERT_EQ(grid->model()->rowCount(), 3);
    // Sets the row through the grid and not through the logic, so the tests also cover the path by
    // which a click reaches the logic's current row.
    grid->setCurrentIndex(grid->model()->index(row, 0));
  }
  // The item the page's grid stands on, and the logic's current row agrees.
  QString CurrentItem(TfmTalmaroBook& window, int tag) {
    QTableView* grid = window.Grid(tag);
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid()) return "none";
    // The grid counts the rows shown and the logic counts dataset rows; SourceRow translates
    // between them when a filter hides some. The touch panel page is left out because the logic
    // learns its current panel through a callback.
    if (TBookGridModel* model = window.GridModel(tag); model && tag != bptTouchPanel) {
      EXPECT_EQ(window.Logic().CurrentRow(tag), model->SourceRow(current.row())) << "grid and logic disagree";
    }
    // On the CU page the name is in the second column; elsewhere it is in the first.
    return grid->model()->index(current.row(), tag == bptCUs ? 1 : 0).data().toString();
  }

  // Handed to the window by address, so it belongs to the fixture and not to Open.
  TdsIni settings;
};

TEST_F(BookWindowForm, CUPagesFollowTheSettingWrittenBack) {
  // Writes an unrelated entry, leaving SHOW/CU unset, so the first window has to fall back on its
  // default, which hides the two pages.
  const QString ini = inst.WriteSetting("OTHER", "X", "1");
  {
    auto window = Open();
    EXPECT_FALSE(window->ShowPage(bptCUs));
    EXPECT_FALSE(window->ShowPage(bptRouter));
    EXPECT_EQ(window->pgBook->count(), 14);
  }
  // The default passed here is true, so a false answer can come from nothing but a value stored in
  // the settings.
  EXPECT_FALSE(settings.ReadBool("SHOW", "CU", true));  // 0 was written back
  // The inner block has destroyed the first window by now. The change is seen by the second one
  // because the setting is read when a window opens.
  inst.WriteSetting("SHOW", "CU", "1");
  auto window = Open();
  EXPECT_EQ(window->pgBook->count(), 16);
  EXPECT_TRUE(window->ShowPage(bptRouter));
  EXPECT_EQ(window->pgBook->tabText(window->pgBook->currentIndex()), "Transport Router");
}

TEST_F(BookWindowForm, PagesShowTheirToolbarAndGrids) {
  Fill();
  inst.WriteSetting("SHOW", "CU", "1");
  auto window = Open();
  EXPECT_EQ(window->ActiveTag(), bptPhysicLines);
  for (int tag : BookPageTags(true)) {
    SCOPED_TRACE(tag);
    ASSERT_TRUE(window->ShowPage(tag));
    QWidget* page = window->pgBook->currentWidget();
    EXPECT_EQ(window->tbEdit->isVisible(), BookPageHasToolbar(tag));
    if (!BookPageHasToolbar(tag)) continue;
    // There is one toolbar for all pages, and it moves into the page being shown. Checking its
    // ancestor catches a toolbar that is visible but left behind on another page.
    EXPECT_TRUE(page->isAncestorOf(window->tbEdit));
    // The second argument is false because Fill creates no local panel, so that page is expected
    // to offer New.
    const TBookToolbar expected = BookToolbarFor(tag, false);
    EXPECT_EQ(window->btAdd->isVisible(), expected.New);
    EXPECT_EQ(window->btProfile->isVisible(), expected.AccessProfile);
    EXPECT_EQ(window->btnCloneSchedule->isVisible(), expected.CloneSchedule);
    EXPECT_EQ(window->btIS->isVisible(), expected.IS);
    // The current page's button alone is checked and bold.
    for (QAbstractButton* b : window->bgPages->buttons())
      EXPECT_EQ(b->font().bold(), b == window->bgPages->button(window->pgBook->currentIndex()))
          << b->text().toStdString();
    // And the page's caption heads it.
    EXPECT_EQ(window->lbPageTitle->text(), window->pgBook->tabText(window->pgBook->currentIndex()));
    EXPECT_TRUE(window->lbPageTitle->isVisible());
    QTableView* grid = window->Grid(tag);
    // Some pages have no grid under their tag, so the pointer is tested before it is used.
    if (grid && tag != bptLocalPanel) {  // every catalogue but the local panel has a row
      EXPECT_GT(grid->model()->rowCount(), 0);
    }
  }
  // Physical lines: the line without a kernel line is red.
  window->ShowPage(bptPhysicLines);
  QAbstractItemModel* lines = window->Grid(bptPhysicLines)->model();
  ASSERT_EQ(lines->rowCount(), 2);
  EXPECT_EQ(lines->index(0, 0).data().toString(), "Lost");
  EXPECT_EQ(lines->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  // Mic 1 has a kernel line and leaves the text colour unset, so the view draws it in its default
  // colour.
  EXPECT_FALSE(lines->index(1, 0).data(Qt::ForegroundRole).isValid());
  // XY panels: a panel the kernel does not hold is red.
  window->ShowPage(bptXYPanels);
  EXPECT_EQ(window->Grid(bptXYPanels)->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

// Every grid of the window, on every page, shows fields its query returns:
// a column bound to a field the query lacks would always be empty. The
// GPIO resources' "IO Type" shows the kernel resource's type as a word.
TEST_F(BookWindowForm, EveryGridColumnIsAFieldItsQueryReturns) {
  Fill();
  inst.WriteSetting("SHOW", "CU", "1");
  auto window = Open();
  for (int tag : BookPageTags(true)) {
    SCOPED_TRACE(tag);
    ASSERT_TRUE(window->ShowPage(tag));
    // Looks for the models among the window's children instead of through Grid, which also reaches
    // the grids that have no page tag of their own.
    for (const TBookGridModel* model : window->findChildren<TBookGridModel*>())
      EXPECT_TRUE(model->MissingFields().isEmpty()) << model->MissingFields().join(' ').toStdString();
  }
  // Adds a resource of type 2 on the board from Fill and links the book's resource to it. The last
  // assertion expects that number to appear as the word Output.
  ExecSql(Kernel(), "INSERT INTO IOResources (IdBoard, IOType, IONumber) SELECT MIN(IdBoard), 2, 1 FROM Board");
  const int resource = SqlValue(Kernel(), "SELECT MAX(IdIOResource) FROM IOResources").toInt();
  ExecSql(Book(), "UPDATE LogicIOResources SET IdIOResource = ?", {resource});
  // A new window is opened so that its query reads the link written just above.
  window = Open();
  ASSERT_TRUE(window->ShowPage(bptIOResources));
  const TBookGridModel* gpio = window->GridModel(bptIOResources);
  ASSERT_TRUE(gpio && gpio->rowCount() > 0);
  // Finds the column by its heading, so moving columns about does not break the test. It stays at
  // -1 if the heading is missing, and the assertion below stops the test before that is used as an
  // index.
  int column = -1;
  for (int c = 0; c < gpio->columnCount(); ++c)
    if (gpio->headerData(c, Qt::Horizontal).toString() == QStringLiteral("IO Type")) column = c;
  ASSERT_GE(column, 0);
  EXPECT_EQ(gpio->index(gpio->rowCount() - 1, column).data().toString(), QStringLiteral("Output"));
}

TEST_F(BookWindowForm, DoubleClicksAndRights) {
  Fill();
  inst.WriteSetting("SHOW", "CU", "1");
  auto window = Open();
  window->ShowPage(bptCUs);
  // A double click does what Edit does. On the local panel page, which has no Edit, it therefore
  // opens nothing.
  window->GridDblClick(bptCUs);
  EXPECT_EQ(calls, QStringList{"ShowBookCU(181)"});
  calls.clear();
  window->ShowPage(bptLocalPanel);
  window->GridDblClick(bptLocalPanel);
  EXPECT_TRUE(calls.isEmpty());

  DenyEditing();
  // Opens a second window after the right was withdrawn, since the state of the buttons is checked
  // on a window that starts without it.
  auto denied = Open();
  for (QWidget* w :
       std::initializer_list<QWidget*>{denied->btAdd, denied->btEd, denied->btDel, denied->btWizard,
                                       denied->btDelPhysic, denied->btProfile, denied->edName, denied->edAlias})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  denied->ShowPage(bptSystemLog);
  EXPECT_FALSE(denied->paSystemLog->isEnabled());
  denied->ShowPage(bptBookData);
  EXPECT_FALSE(denied->tbAddBookData->isEnabled());
}

// Covers all thirteen pages at each of the three rows, because deleting the first, the middle and
// the last row lead to different rows afterwards.
TEST_F(BookWindowForm, DeleteRemovesTheSelectedItemOfEveryPage) {
  inst.WriteSetting("SHOW", "CU", "1");
  auto window = Open();
  const char* const names[] = {"Alpha", "Bravo", "Charlie"};
  for (const ThreeItems& page : Catalogues()) {
    // The pages that step up after a deletion stand on the row above the
    // item; the others on the row that took its place.
    const bool stepsUp = page.tag != bptCross && page.tag != bptSchedule && page.tag != bptTouchPanel &&
                         page.tag != bptCUs && page.tag != bptRouter;
    for (int row = 0; row < 3; ++row) {
      SCOPED_TRACE(QString("page %1, row %2").arg(page.tag).arg(row).toStdString());
      SelectOfThree(*window, page, row);
      Script().Reset();
      // The second Yes is used by the touch panel page. On the other pages it stays in the queue,
      // and the reset in the next round discards it.
      Script().answers = {mrYes, mrYes};  // the touch panel module asks once more
      window->btDel->click();
      // The question names the selected item (a crosspoint by its lines).
      const bool crosspoint = page.tag == bptCross || page.tag == bptRouter;
      ASSERT_FALSE(Script().Texts().isEmpty());
      EXPECT_EQ(Script().Texts()[0], QString("Are you sure you want to delete the selected item?\n\n") + names[row] +
                                         (crosspoint ? " => Charlie" : ""));
      QStringList left{"Alpha", "Bravo", "Charlie"};
      left.removeAt(row);
      EXPECT_EQ(SqlValue(Book(), page.names).toString(), left.join(','));
      // Gives the expected row among the two items left. After deleting Bravo (row 1), a page that
      // steps up lands on row 0, Alpha, while the others stay on row 1, now Charlie. After
      // deleting Alpha both land on Bravo, and after deleting Charlie both land on Bravo as well.
      const int then = stepsUp ? std::max(row - 1, 0) : std::min(row, 1);
      EXPECT_EQ(CurrentItem(*window, page.tag), left[then]);
    }
  }
}

TEST_F(BookWindowForm, ARefusedDeletionKeepsTheSelectedItem) {
  auto window = Open();
  const ThreeItems& lines = Catalogues()[1];
  ASSERT_EQ(lines.tag, bptLogicLines);
  // "Bravo" is in a salvo: refused by the book's message, nothing moves.
  // With "Alpha" in the salvo instead, "Bravo" goes and "Alpha" is current.
  for (int used : {22, 21}) {
    SelectOfThree(*window, lines, 1);
    // Clears the entry left by the round before; otherwise Bravo would still be in use in the
    // second round.
    Exec("DELETE FROM SalvosContent");
    Exec(
        QString("INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine, [Order]) VALUES (1, %1, 23, 1)").arg(used));
    Script().Reset();
    Script().answers = {mrYes};
    window->btDel->click();
    const bool refused = used == 22;
    // A refusal adds a second text after the question, so the number of texts tells the two
    // outcomes apart.
    EXPECT_EQ(Script().Texts().size(), refused ? 2 : 1) << Script().Texts().join('|').toStdString();
    EXPECT_EQ(SqlValue(Book(), lines.names).toString(), refused ? "Alpha,Bravo,Charlie" : "Alpha,Charlie");
    EXPECT_EQ(CurrentItem(*window, bptLogicLines), refused ? "Bravo" : "Alpha");
  }
  // A salvo in a schedule asks once more; No keeps it and its row.
  const ThreeItems& salvos = Catalogues()[4];
  ASSERT_EQ(salvos.tag, bptSalvos);
  SelectOfThree(*window, salvos, 2);
  // Salvo 53 is Charlie, the row selected above. Being named by a schedule object does not forbid
  // the deletion but adds a further question.
  Exec("INSERT INTO ScheduleObject (IdObject, IdSalvo) VALUES (90, 53)");
  Script().Reset();
  // Yes answers the first question and No the one about the schedule. The salvo stays and so does
  // the selection, just as after a refusal.
  Script().answers = {mrYes, mrNo};
  window->btDel->click();
  EXPECT_EQ(Script().Texts().size(), 2);
  EXPECT_EQ(SqlValue(Book(), salvos.names).toString(), "Alpha,Bravo,Charlie");
  EXPECT_EQ(CurrentItem(*window, bptSalvos), "Charlie");
}

// A logic line that VCUs use is refused, whether the control-unit pages
// are shown or not. The line (not the first) stays, and so does the
// selection.
TEST_F(BookWindowForm, ALineVcusUseIsRefusedAndStays) {
  const ThreeItems& lines = Catalogues()[1];
  ASSERT_EQ(lines.tag, bptLogicLines);
  // Bravo (22) is named in a different column by each of the first two rows, and the zeros stand
  // in the column not used. The third row names Alpha, so the selected line is not the only one in
  // use.
  Exec(
      "INSERT INTO VCU (IdVCU, Idprg_go, Idtb_fb, Prg_name, CC_name) VALUES (5, 22, 0, 'Sport', 'Desk 1'), "
      "(6, 0, 22, 'News', 'Desk 2'), (7, 21, 0, 'Other', '')");
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    inst.WriteSetting("SHOW", "CU", shown ? "1" : "0");
    auto window = Open();
    SelectOfThree(*window, lines, 1);
    Script().Reset();
    Script().answers = {mrYes};
    window->btDel->click();
    // value(1) gives an empty string when there is no second message, so a missing refusal fails
    // the comparison instead of reading past the end of the list.
    EXPECT_EQ(Script().Texts().value(1), "Cannot delete current logical line because it is used in \"VCU\"!");
    EXPECT_EQ(SqlValue(Book(), lines.names).toString(), "Alpha,Bravo,Charlie");
    EXPECT_EQ(CurrentItem(*window, bptLogicLines), "Bravo");
  }
}

// Edit and the profile dialog are both started from the same selection without choosing the row
// again. This also checks that closing the editor, which may reopen the page, leaves the selection
// where it was.
TEST_F(BookWindowForm, EditAndAccessProfileActOnTheSelectedItem) {
  inst.WriteSetting("SHOW", "CU", "1");
  auto window = Open();
  for (const ThreeItems& page : Catalogues()) {
    for (int row = 0; row < 3; ++row) {
      SCOPED_TRACE(QString("page %1, row %2").arg(page.tag).arg(row).toStdString());
      SelectOfThree(*window, page, row);
      const int id = page.base + 1 + row;
      QString edited;
      switch (page.tag) {
        case bptCross:
          edited = "ShowCrossPoints()";
          break;
        case bptRouter:
          edited = "ShowRouterCrosspoints()";
          break;
        case bptSchedule:
          // Row 1 is Bravo, the one alarm among the three schedules, so the last argument is 1
          // there and 0 for the others.
          edited = QString("ShowScheduleSettings(%1,0,%2)").arg(id).arg(row == 1 ? 1 : 0);
          break;
        case bptXYPanels:
          // Positioning takes the panel's own id and setup the kernel's, which runs from 1 to 3.
          // For Bravo that gives PositionXYPanel(132) and ShowSetupXYPanel(2).
          edited = QString("PositionXYPanel(%1) ShowSetupXYPanel(%2)").arg(id).arg(row + 1);
          break;
        default: {
          static const std::map<int, const char*> editors{{bptPhysicLines, "ShowBookPhysicLine"},
                                                          {bptLogicLines, "ShowBookLogicLine"},
                                                          {bptIOResources, "ShowBookIOResource"},
                                                          {bptMacros, "ShowBookMacro"},
                                                          {bptSalvos, "ShowBookSalvo"},
                                                          {bptPanic, "ShowBookPanicFunction"},
                                                          {bptAlarm, "ShowBookAlarmFunction"},
                                                          {bptTouchPanel, "ShowTouchPanel"},
                                                          {bptCUs, "ShowBookCU"}};
          // at throws for a tag missing from the map, so a new page in Catalogues needs an entry
          // here or a case of its own above.
          edited = QString("%1(%2)").arg(editors.at(page.tag)).arg(id);
        }
      }
      calls.clear();
      window->btEd->click();
      EXPECT_EQ(calls.join(' '), edited);
      EXPECT_EQ(CurrentItem(*window, page.tag), QString::fromLatin1(std::array{"Alpha", "Bravo", "Charlie"}[row]));
      // Pages without the profile button end here. The map of tables below therefore needs just
      // the eight that have one.
      if (!window->btProfile->isVisible()) continue;
      calls.clear();
      window->btProfile->click();
      ASSERT_EQ(calls.size(), 1);
      EXPECT_TRUE(calls[0].contains(std::array{": Alpha", ": Bravo", ": Charlie"}[row])) << calls[0].toStdString();
      static const std::map<int, const char*> tables{
          {bptLogicLines, "LogicLines"}, {bptIOResources, "LogicIOResources"},
          {bptMacros, "Macros"},         {bptSalvos, "Salvos"},
          {bptSchedule, "Schedule"},     {bptPanic, "PanicFunctions"},
          {bptAlarm, "AlarmFunctions"},  {bptXYPanels, "XYPanel"}};
      // Reads the profiles of all three rows, with 0 for none, so writing to a neighbour is
      // noticed too. For row 1 the expected text is 0,5,0. SelectOfThree makes the rows anew each
      // time, which removes the value stored in the round before.
      const QString profiles =
          SqlValue(Book(), QString("SELECT group_concat(p) FROM (SELECT IFNULL(IdAccessProfile, 0) AS p FROM %1 "
                                   "ORDER BY rowid)")
                               .arg(tables.at(page.tag)))
              .toString();
      QStringList expected{"0", "0", "0"};
      expected[row] = QString::number(chosenProfile);
      EXPECT_EQ(profiles, expected.join(','));
    }
  }
}

// The schedule list shows its times as the programs show a date and time,
// whole in their columns; a time not given shows nothing.
TEST_F(BookWindowForm, ScheduleTimesShowAsDateAndTime) {
  Fill();
  // One time is stored with milliseconds, one without and one is NULL, since the list has to read
  // both forms and show nothing for a time not given.
  Exec(
      "UPDATE Schedule SET ActionStartTime = '2026-12-16T08:00:00.000', ActionEndTime = '2026-12-16T09:30:00', "
      "ValidStartTime = '2026-01-01T00:00:00.000', ValidEndTime = NULL WHERE IdSchedule = 71");
  auto window = Open();
  ASSERT_TRUE(window->ShowPage(bptSchedule));
  QTableView* grid = window->Grid(bptSchedule);
  QAbstractItemModel* model = grid->model();
  ASSERT_EQ(model->rowCount(), 1);
  QStringList shown;
  // Columns 2 to 5 hold the start and end of the action followed by the start and end of validity,
  // the same order as in the expected list below.
  for (int c = 2; c <= 5; ++c) {
    const QString text = model->index(0, c).data().toString();
    shown << text;
    // The column holds the text and the cell's margins.
    EXPECT_GE(grid->columnWidth(c), grid->sizeHintForIndex(model->index(0, c)).width()) << c;
    EXPECT_GT(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(text)) << c;
  }
  EXPECT_EQ(shown, (QStringList{"16/12/2026 08:00:00", "16/12/2026 09:30:00", "01/01/2026 00:00:00", ""}));
}

TEST_F(BookWindowForm, CloneCopiesTheSelectedSchedule) {
  auto window = Open();
  const ThreeItems& schedules = Catalogues()[6];
  ASSERT_EQ(schedules.tag, bptSchedule);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    SelectOfThree(*window, schedules, row);
    const int id = 71 + row;
    // Far apart: each clone's own action object takes the next id.
    Exec(QString("INSERT INTO ScheduleObject (IdObject, IdMacro) VALUES (%1, 41)").arg(900 + 10 * row));
    // The schedules made by SelectOfThree have no action object, and a schedule without one is not
    // cloned. This gives the selected row its own before the button is clicked.
    Exec(QString("UPDATE Schedule SET IdObject = %1 WHERE IdSchedule = %2").arg(900 + 10 * row).arg(id));
    calls.clear();
    window->btnCloneSchedule->click();
    const QString name = QString::fromLatin1(std::array{"Alpha", "Bravo", "Charlie"}[row]);
    // The copy has the highest id, 74 or more, because SelectOfThree empties the table and starts
    // again with 71 to 73 in each round.
    const int copy = SqlValue(Book(), "SELECT MAX(IdSchedule) FROM Schedule").toInt();
    EXPECT_EQ(SqlValue(Book(), "SELECT Name FROM Schedule WHERE IdSchedule = ?", {copy}).toString(), name + " (NEW)");
    EXPECT_EQ(calls, QStringList{QString("ShowScheduleSettings(%1,0,%2)").arg(copy).arg(row == 1 ? 1 : 0)});
    // The page moves to the copy, so a further command would act on the clone and not on the
    // schedule it came from.
    EXPECT_EQ(CurrentItem(*window, bptSchedule), name + " (NEW)");
  }
}

TEST_F(BookWindowForm, TouchPanelListStaysOnThePanelAfterItsDesigner) {
  auto window = Open();
  const ThreeItems& touch = Catalogues()[10];
  ASSERT_EQ(touch.tag, bptTouchPanel);
  SelectOfThree(*window, touch, 0);
  // The designer renames the panel, or adds one that sorts first: the list
  // stays on the panel it stood on.
  window->Logic().Editors.TouchPanel = [this](int id) {
    calls << QString("ShowTouchPanel(%1)").arg(id);
    Exec(id == 151 ? "UPDATE TouchPanel SET PanelName = 'Zulu' WHERE IDTouchPanel = 151"
                   : "INSERT INTO TouchPanel (IDTouchPanel, PanelName) VALUES (154, 'Aardvark')");
    return true;
  };
  window->btEd->click();
  // Panel 151 was Alpha on the first row and sorts last as Zulu. Keeping the row number would have
  // left the list on Bravo, so the place has to be found again by the panel's id.
  EXPECT_EQ(CurrentItem(*window, bptTouchPanel), "Zulu");
  window->btAdd->click();
  EXPECT_EQ(calls, QStringList({"ShowTouchPanel(151)", "ShowTouchPanel(-1)"}));
  // Aardvark now takes the first row and pushes the others down by one. The list stays on Zulu and
  // does not jump to the new panel.
  EXPECT_EQ(CurrentItem(*window, bptTouchPanel), "Zulu");
  // Deleting it asks about "Zulu" and leaves the last place to "Charlie".
  Script().answers = {mrYes, mrYes};
  // The rows are Aardvark, Bravo, Charlie and Zulu. With the last one gone its row number no
  // longer exists, so the selection falls back to Charlie, the new last row.
  window->btDel->click();
  EXPECT_EQ(Script().Texts()[0], "Are you sure you want to delete the selected item?\n\nZulu");
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanel WHERE IDTouchPanel = 151"), 0);
  EXPECT_EQ(CurrentItem(*window, bptTouchPanel), "Charlie");
}

TEST_F(BookWindowForm, LocalPanelMacrosActOnTheRowShown) {
  Exec("INSERT INTO LocalPanel (IdLocalPanel, Name) VALUES (1, 'Local Panel1')");
  Exec(
      "INSERT INTO LPanelMacros (IdLocalPanel, IdLine, Name, IdAction) VALUES (1, 5, 'Five', 41), "
      "(1, 6, 'Six', 41), (1, 7, 'Seven', 41)");
  auto window = Open();
  window->ShowPage(bptLocalPanel);
  auto lines = [this] { return SqlValue(Book(), "SELECT group_concat(IdLine) FROM LPanelMacros").toString(); };
  // Edit opens the selected macro; the grid stays on it.
  window->grLPanelMacros->setCurrentIndex(window->grLPanelMacros->model()->index(1, 0));
  window->btEdtLMacro->click();
  EXPECT_EQ(calls, QStringList{"ShowLocalPanelMacro(1,6)"});
  EXPECT_EQ(window->grLPanelMacros->currentIndex().row(), 1);
  // The last one deleted, the grid shows the one before, and the next
  // Delete takes that one: never a row the grid does not show.
  window->grLPanelMacros->setCurrentIndex(window->grLPanelMacros->model()->index(2, 0));
  window->btDelLMacro->click();
  EXPECT_EQ(lines(), "5,6");
  EXPECT_EQ(window->grLPanelMacros->currentIndex().row(), 1);
  window->btDelLMacro->click();
  EXPECT_EQ(lines(), "5");
  window->btDelLMacro->click();
  EXPECT_EQ(lines(), "");
  // Once the last macro is gone there is no current row, and the grid must not keep an index that
  // points at nothing.
  EXPECT_FALSE(window->grLPanelMacros->currentIndex().isValid());
}

TEST_F(BookWindowForm, HeaderIsPostedOnClose) {
  auto window = Open();
  // setText does not give the field focus or emit editingFinished, so the new values are written
  // by closing the window and not by leaving the field.
  window->edName->setText("Morning show");
  window->edAlias->setText("weekdays");
  QTest::mouseClick(window->btClose, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(SqlValue(Kernel(), "SELECT NAME || '/' || ALIAS FROM BOOKS WHERE IdBook = (SELECT MAX(IdBook) FROM BOOKS)")
                .toString(),
            "Morning show/weekdays");
}

TEST_F(BookWindowForm, HeaderIsPostedWhicheverWayTheWindowCloses) {
  enum By { CloseButton, Escape, TitleBar };
  const struct {
    By by;
    const char* name;
  } cases[] = {{CloseButton, "Close button"}, {Escape, "Escape"}, {TitleBar, "title bar"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = Open();
    // Each round opens the same book again, whose name was set by the round before. Selecting all
    // makes the typing replace that name instead of adding to it.
    window->edName->selectAll();
    QTest::keyClicks(window->edName, QStringLiteral("Closed by ") + c.name);
    switch (c.by) {
      case CloseButton:
        QTest::mouseClick(window->btClose, Qt::LeftButton);
        break;
      case Escape:
        // The key goes to the field that has just been typed in, so it has to travel from there to
        // the window, and the text typed must still be saved, not thrown away.
        QTest::keyClick(window->edName, Qt::Key_Escape);
        break;
      case TitleBar:
        window->close();
        break;
    }
    EXPECT_FALSE(window->isVisible());
    // The name written contains the way of closing, so a round that saves nothing finds the text
    // of the round before and fails.
    EXPECT_EQ(SqlValue(Kernel(), "SELECT NAME FROM BOOKS WHERE IdBook = (SELECT MAX(IdBook) FROM BOOKS)").toString(),
              QStringLiteral("Closed by ") + c.name);
  }
}

TEST_F(BookWindowForm, LogicLinesStayFilteredAfterLeavingThePage) {
  Fill();
  Exec("UPDATE LogicLines SET IdAccessProfile = 9 WHERE IdLogicLine = 21");
  // The window filters with the rights it is given, not the program-wide
  // test, which here would hide every row.
  const auto previous = BookSetupTest;
  BookSetupTest = [](int) { return false; };
  auto window = Open([](int profile) { return profile != 9; });
  EXPECT_EQ(window->Grid(bptLogicLines)->model()->rowCount(), 0);  // not shown yet
  window->ShowPage(bptLogicLines);
  EXPECT_EQ(window->Grid(bptLogicLines)->model()->rowCount(), 1);
  window->ShowPage(bptMacros);
  // Reopens the page while another one is in front. The filter belongs to the page and has to
  // survive the new query, otherwise In would come back.
  window->Logic().Reopen(bptLogicLines);
  EXPECT_EQ(window->Grid(bptLogicLines)->model()->rowCount(), 1);
  BookSetupTest = previous;
}

TEST_F(BookWindowForm, SystemLogPageSavesTheCurrentList) {
  Exec("DELETE FROM SystemLog");
  auto window = Open();
  window->ShowPage(bptSystemLog);
  EXPECT_TRUE(window->rbRAM->isChecked());
  EXPECT_FALSE(window->ckSystemLog->isChecked());
  EXPECT_FALSE(window->gbLogOptions->isEnabled());
  EXPECT_EQ(window->lbAvailableLog->count(), 12);
  window->ckSystemLog->click();
  // The options follow the check box: until logging is switched on, the lists and the choice of
  // device cannot be used.
  EXPECT_TRUE(window->gbLogOptions->isEnabled());
  window->lbAvailableLog->setCurrentRow(4);
  window->btAddLog->click();
  EXPECT_EQ(window->lbAvailableLog->currentRow(), 0);
  // Row 8 is Salvo, as in the test of the lists themselves: Alarm has left row 4 and the rows
  // after it moved up. The page and TSystemLogLists have to agree on this for the saved text to
  // match.
  window->lbAvailableLog->setCurrentRow(8);
  window->btAddLog->click();
  window->rbUSB->setChecked(true);
  // The page writes the list when Save is clicked. The chosen device is added as the last line of
  // the same text.
  window->btSaveLog->click();
  EXPECT_EQ(SqlValue(Book(), "SELECT Data FROM SystemLog").toString(), "Alarm\nSalvo\nUSB Device Log");
  EXPECT_NE(SqlValue(Book(), "SELECT Active FROM SystemLog").toInt(), 0);
}

TEST_F(BookWindowForm, PurgeShowsProgressToTheEnd) {
  Fill();
  auto window = Open();
  Script().answers = {mrYes};
  window->btDelPhysic->click();
  // Two lines are walked, of which Lost is deleted and Mic 1 remains. The grid has to show the one
  // row left and accept input again once the purge is over.
  EXPECT_EQ(window->LastProgress(), 100);
  EXPECT_EQ(window->Grid(bptPhysicLines)->model()->rowCount(), 1);
  EXPECT_TRUE(window->Grid(bptPhysicLines)->isEnabled());
}

// Every page at the window's opening size and at the narrower width of the
// main window's panel: the page buttons show their whole captions in as
// many rows as needed, each grid's columns show their captions and texts
// (the description takes the room left), and a button shows its page.
TEST_F(BookWindowForm, EveryPageReadsWholeAtItsOpeningSize) {
  Fill();
  // Longer texts than those from Fill, so a column sized to its heading or to short names would
  // cut them off and be reported.
  Exec("UPDATE PhysicLines SET Alias = 'Studio Monitor Right' WHERE IdPhysicLine = 11");
  Exec("UPDATE Macros SET Name = 'Open Every Studio Door' WHERE IdMacro = 41");
  Exec("UPDATE CrossPointsCheck SET idMacroOnConn = 41, idMacroOnDisc = 41");
  inst.WriteSetting("SHOW", "CU", "1");
  auto window = Open();
  // Sizes are meaningful once the window has really been shown and laid out, so the test waits for
  // that before it measures anything.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // The opening width is read when the list of widths is built, before the first resize, so the
  // narrower width does not affect it.
  for (int width : {window->width(), 760}) {
    SCOPED_TRACE(width);
    window->resize(width, window->height());
    for (int tag : BookPageTags(true)) {
      SCOPED_TRACE(tag);
      // The page buttons are found by object name, made of btPage and the page's tag. Renaming
      // them breaks this lookup.
      auto* button = window->paPageButtons->findChild<QToolButton*>(QStringLiteral("btPage%1").arg(tag));
      ASSERT_TRUE(button);
      button->click();
      EXPECT_EQ(window->ActiveTag(), tag);
      EXPECT_TRUE(button->isChecked());
      // Layout changes after a click or a resize are delivered as posted events. They have to be
      // handled before CheckLayout measures, or it would see the sizes of the page before.
      QCoreApplication::processEvents();
      QStringList findings;
      // Collects the findings of a page into one text, so a failure lists all of its problems at
      // once together with the width and the tag.
      for (const TLayoutFinding& finding : CheckLayout(*window)) findings << finding.Describe();
      EXPECT_TRUE(findings.isEmpty()) << findings.join("\n").toStdString();
    }
  }
  // The macro names on the crosspoint page show whole.
  window->ShowPage(bptCross);
  QTableView* grid = window->Grid(bptCross);
  EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "Open Every Studio Door");
  EXPECT_GE(grid->columnWidth(2), grid->fontMetrics().horizontalAdvance("Open Every Studio Door"));
}

}  // namespace
}  // namespace talmaro::test
