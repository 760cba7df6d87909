// The schedule view's rules on a real book and kernel, against the
// simulated controller over real TCP with its clock fixed by the test: the
// schedules the user may operate, the worker's rows (occurrences, statuses
// by controller time, tasks merged on schedule number and stamp), the
// clocks, the commands and which word each one sends, the replies, the
// settings, and the worker stopped in the middle of a fill.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <atomic>
#include <cstdlib>

#include "common/HexCodec.h"
#include "common/cdsIni.h"
#include "control/core/uNetwork.h"
#include "control/views/ScheduleFill.h"
#include "control/views/uLVCScheduleView.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "framesim/FrameSimulator.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestUtil.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0, 0));

// A moment as the controller sends it: six bytes of decimal values.
QByteArray SimStamp(const QDateTime& t) {
  return HexText(t.date().day(), 2) + HexText(t.date().month(), 2) + HexText(t.date().year() - 2000, 2) +
         HexText(t.time().hour(), 2) + HexText(t.time().minute(), 2) + HexText(t.time().second(), 2);
}

// A schedule row of the book.
struct BookSchedule {
  int id, hw, objectType, object, profile, timerType, intervalDay, weekday;
  QDateTime start, end;
  bool alarm;
};

class ScheduleView : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start(QHostAddress::LocalHost, 0, 0)) << sim.ListenError().toStdString();
    sim.SetFixedTime(kNow);
    inst.WriteSetting(QStringLiteral("CONTROLLER"), QStringLiteral("Connect"), QStringLiteral("1"));
    inst.StartWithKernel();
    inst.RegisterBookModule();
    inst.AddBook();
    ExecSql(Kernel(),
            "INSERT INTO AccessProfile (IdAccessProfile, Active, IgnorePermission, OperatePriority) VALUES "
            "(7, -1, 0, 20), (8, -1, 0, 3)");
    const QSqlDatabase b = Book();
    ExecSql(b,
            "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdHwLogicLine) VALUES "
            "(1, 1, 'In1', 10), (2, 2, 'Out2', 20)");
    ExecSql(b, "INSERT INTO Salvos (IdSalvo, Name, IdHwActionTake, IdHwActionRelease) VALUES (1, 'Morning', 201, 202)");
    ExecSql(b, "INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine, Connect, Protect) VALUES (1, 1, 2, 0, 2)");
    ExecSql(b, "INSERT INTO Macros (IdMacro, Name, IdHwAction) VALUES (1, 'Alpha', 101)");
    ExecSql(b,
            "INSERT INTO ScheduleObject (IdObject, IdSalvo, IdMacro, InputLine, OutputLine, Connected, Protect, "
            "IdActionTake, IdActionRelease) VALUES (1, 1, NULL, NULL, NULL, 1, NULL, NULL, NULL), "
            "(2, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL), (3, NULL, NULL, 1, 2, 1, 2, 301, 302)");
    // Daily salvo at 12:00 for 30 minutes; daily macro at 08:00 (no
    // duration); an alarm timer; one the user may not operate; a crosspoint
    // of a profile above the user's priority.
    const BookSchedule schedules[] = {
        {1, 1, 2, 1, 0, 1, 1, 0, At(0, 12, 0), At(0, 12, 30), false},
        {2, 2, 3, 2, 8, 3, 0, 0x7F, At(-30, 8, 0), At(-30, 8, 0), false},
        {3, 3, 3, 2, 0, 1, 1, 0, At(0, 11, 0), At(0, 11, 0), true},
        {4, 4, 3, 2, 99, 1, 1, 0, At(0, 11, 0), At(0, 11, 0), false},
        {5, 5, 1, 3, 7, 1, 1, 0, At(0, 14, 0), At(0, 15, 0), false},
    };
    for (const BookSchedule& s : schedules)
      ExecSql(b,
              "INSERT INTO Schedule (IdSchedule, Name, IdHwSchedule, ObjectType, IdObject, IdAccessProfile, TimerType, "
              "IntervalDay, Weekday, Monthly, ActionStartTime, ActionEndTime, ValidStartTime, ValidEndTime, "
              "ConflictAction, isAlarm) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 1, ?)",
              {s.id, QStringLiteral("Schedule %1").arg(s.id), s.hw, s.objectType, s.object, s.profile, s.timerType,
               s.intervalDay, s.weekday, s.start, s.end, At(-60, 0, 0), At(365, 0, 0), SqlBool(s.alarm)});

    link = std::make_unique<TdmNetwork>(QStringLiteral("127.0.0.1"), "CLIENT", sim.CommandPort());
    QObject::connect(link.get(), &TdmNetwork::Connected, [] {});
    link->Open();
    ASSERT_TRUE(
        WaitUntil([&] { return sim.StationCount() > 0 && !sim.StationHello(0).isEmpty() && link->IsConnected(); }));
    settings = std::make_unique<TdsIni>();
    settings->SaveInRegistry = false;
    settings->SetIniFileName(QStringLiteral("View"));
  }
  void TearDown() override {
    view.reset();
    link.reset();
  }
  static QDateTime At(int days, int hour, int minute) {
    return QDateTime(kNow.date().addDays(days), QTime(hour, minute));
  }
  QSqlDatabase Book() { return inst.Engine().ConnBook(); }
  QSqlDatabase Kernel() { return inst.Engine().ConnKernel(); }

  // The view with the user's priority; its clocks read Now.
  TScheduleViewLogic& Open(int userPriority = 5) {
    TScheduleViewContext c;
    c.Book = [this] { return inst.Book(); };
    c.Db = Book();
    c.KernelDb = Kernel();
    c.Link = link.get();
    c.Settings = settings.get();
    c.UserPriority = userPriority;
    c.CanOperate = [](int profile) { return profile != 99; };
    c.EditTask = [this](TTask* task, std::unique_ptr<TTask>* created) {
      ++edits;
      if (!task) {
        *created = std::make_unique<TTask>(link->Tasks().Count() + 1);
        (*created)->Origin = toUserDefined;
        (*created)->Priority = 2;
        (*created)->Action = 101;
        (*created)->SetStart(now.addSecs(3600));
        (*created)->SetEnd(now.addSecs(3600));
        return editorAnswer;
      }
      task->Priority = 4;
      return editorAnswer;
    };
    view = std::make_unique<TScheduleViewLogic>(std::move(c));
    view->Clock = [this] { return now; };
    view->ControllerClock = [this] { return now; };
    return *view;
  }
  // Opened, activated and filled once from the controller's time.
  TScheduleViewLogic& OpenFilled(int userPriority = 5) {
    Open(userPriority);
    QSignalSpy filled(view.get(), &TScheduleViewLogic::GridChanged);
    view->Activate();
    EXPECT_TRUE(WaitUntil([&] { return filled.count() > 0; }));
    return *view;
  }
  bool Refilled(const std::function<void()>& action) {
    QSignalSpy filled(view.get(), &TScheduleViewLogic::GridChanged);
    action();
    return WaitUntil([&] { return filled.count() > 0; });
  }
  int RowOf(int idSchedule, const QDateTime& time) const {
    const TScheduleRows& rows = view->Model().Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].IDSchedule == idSchedule && rows[i].Time == time) return static_cast<int>(i);
    return -1;
  }
  // A task the controller holds, reported by GETTASKS.
  void SimTask(int number, int schedule, const QDateTime& start, int status, int action = 101) {
    sim::TSimTask t;
    t.Number = number;
    t.IdSchedule = schedule;
    t.Start = SimStamp(start);
    t.End = schedule ? SimStamp(start) : QByteArray("000000000000");
    t.Status = status;
    t.Priority = 2;
    t.Action = action;
    sim.State.Tasks[number] = t;
    sim.State.NextTaskNumber = number + 1;
  }

  sim::TFrameSimulator sim;
  Installation inst;
  std::unique_ptr<TdmNetwork> link;
  std::unique_ptr<TdsIni> settings;
  std::unique_ptr<TScheduleViewLogic> view;
  QDateTime now = kNow;
  bool editorAnswer = true;
  int edits = 0;
};

TEST_F(ScheduleView, SchedulesTheUserMayOperateWithTheirActions) {
  TScheduleViewLogic& v = Open();
  v.LoadSchedules();
  struct Expect {
    int hw, start, end, priority;
    const char* startText;
    const char* endText;
  } expected[] = {
      {2, 101, 101, 3, "EXECAlpha", "EXECAlpha"},
      {1, 201, 202, 1, "TAKE: Morning", "REL: Morning"},
      {5, 301, 302, 20, "CONN: In1 = >Out2", "REL: In1 = >Out2"},
  };
  ASSERT_EQ(v.Schedules().Count(), 3);  // no alarm timer, none of a profile refused
  for (int i = 0; i < 3; ++i) {
    const TSchedule* s = v.Schedules()[i];
    EXPECT_EQ(s->IdHwSchedule, expected[i].hw);
    EXPECT_EQ(s->StartAction, expected[i].start) << s->IdHwSchedule;
    EXPECT_EQ(s->EndAction, expected[i].end) << s->IdHwSchedule;
    EXPECT_EQ(s->Priority, expected[i].priority) << s->IdHwSchedule;
    EXPECT_EQ(s->StartDescription, expected[i].startText);
    EXPECT_EQ(s->EndDescription, expected[i].endText);
  }
  EXPECT_EQ(v.Schedules()[2]->ActionText.left(14), "01000A00140102");
}

TEST_F(ScheduleView, RowsOfOccurrencesAndTasks) {
  auto schedule = std::make_shared<TSchedule>();
  schedule->Kind = skInterval;
  schedule->IntervalDay = 1;
  schedule->ActionStartTime = At(0, 9, 0);
  schedule->ActionEndTime = At(0, 9, 30);
  schedule->ValidEndTime = At(30, 0, 0);
  schedule->IdHwSchedule = 4;
  schedule->StartDescription = QStringLiteral("start");
  schedule->EndDescription = QStringLiteral("end");
  auto instant = std::make_shared<TSchedule>(*schedule);
  instant->IdHwSchedule = 6;
  instant->ActionEndTime = instant->ActionStartTime;  // no duration: start rows only
  auto list = std::make_shared<TScheduleList>();
  list->Add(schedule);
  list->Add(instant);

  TScheduleFillInput in;
  in.Schedules = list;
  in.ControllerTime = At(0, 9, 0);  // occurrences before it are not listed
  in.From = At(0, 0, 0);
  in.To = At(1, 9, 10);  // tomorrow's end lies after To
  // The task of tomorrow's occurrence; an operator's task; a task outside
  // the window; a task whose stamp is no date.
  TTask held(7);
  held.IdSchedule = 4;
  held.SetStart(At(1, 9, 5));
  held.SetEnd(At(1, 9, 0));
  held.Status = tsPaused;
  held.Origin = toUserChanged;
  TTask mine(8);
  mine.SetStart(At(0, 18, 0));
  mine.Status = tsPending;
  mine.Action = 101;
  TTask outside(9);
  outside.SetStart(At(5, 0, 0));
  TTask broken(10);
  broken.StartText = QStringLiteral("99zz99999999");
  in.Tasks = {held, mine, outside, broken};

  const TScheduleRows rows = FillScheduleRows(in);
  struct Row {
    QDateTime time;
    int type, status, idTask, idSchedule;
    const char* name;
  } expected[] = {
      {At(0, 9, 0), srtStart, tsDone, -1, 4, "start"},  // due: done
      {At(0, 9, 0), srtStart, tsDone, -1, 6, "start"},  {At(0, 9, 30), srtEnd, tsPending, -1, 4, "end"},
      {At(0, 18, 0), srtUser, tsPending, 8, 0, ""},     {At(1, 9, 0), srtStart, tsPending, -1, 6, "start"},
      {At(1, 9, 5), srtStart, tsPaused, 7, 4, "start"},  // the task took over the occurrence
  };
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Time, expected[i].time) << i;
    EXPECT_EQ(rows[i].Type, expected[i].type) << i;
    EXPECT_EQ(rows[i].Status, expected[i].status) << i;
    EXPECT_EQ(rows[i].IDTask, expected[i].idTask) << i;
    EXPECT_EQ(rows[i].IDSchedule, expected[i].idSchedule) << i;
    EXPECT_EQ(rows[i].ActionName, expected[i].name) << i;
  }
  EXPECT_EQ(rows[5].ActionType, toUserChanged);
  EXPECT_EQ(rows[5].ExpectedTime, At(1, 9, 0));

  // At most MaxEventsBySchedule occurrences of each schedule.
  in.MaxEventsBySchedule = 1;
  in.Tasks.clear();
  EXPECT_EQ(FillScheduleRows(in).size(), 3u);
  // A stopped fill ends at once.
  const std::atomic<bool> stop{true};
  EXPECT_TRUE(FillScheduleRows(in, &stop).empty());
}

TEST_F(ScheduleView, OpensOnTheControllersClockAndFillsItsWindow) {
  TScheduleViewLogic& v = Open();
  QSignalSpy filled(&v, &TScheduleViewLogic::GridChanged);
  ASSERT_TRUE(WaitUntil([&] { return sim.ReceivedWord("GETDATETIME").size() == 1; }));
  EXPECT_EQ(sim.ReceivedWord("GETTASKS").size(), 1);
  EXPECT_EQ(sim.ReceivedWord("GETTASKS")[0].Fields, "0101");  // LastDays, NextDays
  v.Activate();
  // Filled once the controller's time and the schedules are there.
  ASSERT_TRUE(WaitUntil([&] { return v.Model().rowCount() == 5; }));
  // From the controller's 10:00, one day back and one ahead. The link's
  // clock runs on from the reply, so a slow machine may be a little past.
  EXPECT_LT(std::abs(kNow.addDays(-1).msecsTo(v.From())), 1000);
  EXPECT_LT(std::abs(kNow.addDays(1).msecsTo(v.To())), 1000);
  // Today's salvo (12:00, 12:30), crosspoint (14:00, 15:00); tomorrow's
  // macro 08:00; the past of the expansion is not listed.
  QStringList got;
  for (const TScheduleRow& r : v.Model().Rows())
    got << QStringLiteral("%1 %2 %3").arg(r.Time.toString("dd HH:mm")).arg(r.IDSchedule).arg(r.Status);
  EXPECT_EQ(got, QStringList({"10 12:00 1 4", "10 12:30 1 1", "10 14:00 5 1", "10 15:00 5 1", "11 08:00 2 1"}));
  EXPECT_EQ(v.NextRow(), 0);
  EXPECT_EQ(v.NextTime(), At(0, 12, 0));
  EXPECT_FALSE(v.LastTime().isValid());
  EXPECT_EQ(v.Model().data(v.Model().index(0, TScheduleEventsModel::colAction)).toString(), "Take Salvo: Morning");
  EXPECT_EQ(v.Model().data(v.Model().index(0, TScheduleEventsModel::colScheduleName)).toString(), "Schedule 1");
  EXPECT_EQ(v.Model().data(v.Model().index(0, TScheduleEventsModel::colStatus)).toString(), "Next Pending");

  // The clock: steady while the next action is far, blinking within 5
  // seconds; once passed, the last clock takes it and the next row follows.
  v.Tick();
  EXPECT_FALSE(v.NextBlinking());
  now = At(0, 11, 59).addSecs(56);
  v.Tick();
  EXPECT_TRUE(v.NextBlinking());
  now = At(0, 12, 0).addSecs(1);
  v.Tick();
  EXPECT_EQ(v.LastTime(), At(0, 12, 0));
  EXPECT_EQ(v.NextTime(), At(0, 12, 30));
  EXPECT_EQ(v.Model().Rows()[1].Status, tsNextPending);
  // With nothing left the next clock shows none and blinks.
  for (const QDateTime& t : {At(0, 12, 31), At(0, 14, 1), At(0, 15, 1), At(1, 8, 1)}) {
    now = t;
    v.Tick();
  }
  EXPECT_FALSE(v.NextTime().isValid());
  EXPECT_TRUE(v.NextBlinking());
}

TEST(ScheduleViewNext, FirstPendingRowMoreThanASecondAhead) {
  // Rows as the worker hands them over, in time order, against the view's
  // clock: a pending row of the past (the controller has not run it) and
  // one within the second are passed over, as are rows in other states.
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> rows;  // milliseconds from now, status
    int next;                               // -1: "NO NEXT"
  } const cases[] = {
      {"past and near rows passed over",
       {{-60000, tsPending}, {500, tsPending}, {1000, tsPending}, {2000, tsDone}, {3000, tsPaused}, {4000, tsPending}},
       5},
      {"just past the second", {{1001, tsPending}, {9000, tsPending}}, 0},
      {"nothing pending ahead", {{-5000, tsPending}, {5000, tsDone}, {6000, tsCanceled}}, -1},
      {"no rows", {}, -1},
  };
  for (const Case& c : cases) {
    TScheduleViewLogic view(TScheduleViewContext{});
    view.Clock = [] { return kNow; };
    view.Tick();
    TScheduleRows rows;
    for (const auto& [ms, status] : c.rows) {
      TScheduleRow r;
      r.Time = kNow.addMSecs(ms);
      r.Status = status;
      rows.push_back(r);
    }
    view.CopyToGrid(rows);
    EXPECT_EQ(view.NextRow(), c.next) << c.what;
    if (c.next < 0) {
      EXPECT_FALSE(view.NextTime().isValid()) << c.what;
      view.Tick();
      EXPECT_TRUE(view.NextBlinking()) << c.what;
    } else {
      EXPECT_EQ(view.NextTime(), kNow.addMSecs(c.rows[static_cast<size_t>(c.next)].first)) << c.what;
      EXPECT_EQ(view.Model().Rows()[static_cast<size_t>(c.next)].Status, tsNextPending) << c.what;
    }
  }
}

TEST_F(ScheduleView, RowColoursByHotHours) {
  TScheduleViewLogic& v = Open();
  v.Tick();
  struct Case {
    QDateTime time;
    QColor colour;
  } cases[] = {{kNow.addSecs(-60), QColor(128, 128, 128)},
               {kNow.addSecs(1800), QColor(Qt::red)},
               {kNow.addSecs(3 * 3600), QColor(Qt::blue)}};
  for (const Case& c : cases) {
    TScheduleRow row;
    row.Time = c.time;
    EXPECT_EQ(v.RowColour(row), c.colour) << c.time.toString().toStdString();
  }
  v.SetHotHours(4);
  TScheduleRow later;
  later.Time = kNow.addSecs(3 * 3600);
  EXPECT_EQ(v.RowColour(later), QColor(Qt::red));
}

TEST_F(ScheduleView, CommandsAllowedByPriorityStateAndTime) {
  TScheduleViewLogic& v = Open(5);
  v.Tick();
  TScheduleRows rows(6);
  const int states[] = {tsPaused, tsPending, tsNextPending, tsDone, tsCanceled, tsNotDone};
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].Time = kNow.addSecs(3600);
    rows[i].Status = states[i];
    rows[i].Priority = 5;
  }
  v.Model().SwapRows(rows);
  const TScheduleCommands none{};
  const TScheduleCommands expected[] = {
      {true, true, false, true, true},
      {true, true, true, false, true},
      {true, true, true, false, true},
      none,
      none,
      none,
  };
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v.CommandsFor(i), expected[i]) << states[i];
  // Above the user's priority, or passed: nothing but viewing.
  v.Model().Rows()[1].Priority = 6;
  EXPECT_EQ(v.CommandsFor(1), none);
  v.Model().Rows()[2].Time = kNow.addSecs(-1);
  EXPECT_EQ(v.CommandsFor(2), none);
  EXPECT_EQ(v.CommandsFor(99), none);
}

TEST_F(ScheduleView, CommandsSendTheirWordsAndRepliesUpdateTheRows) {
  ScriptedDialogs& dialogs = Script();
  // The controller holds the salvo's occurrence today at 12:00 and an
  // operator's task at 13:00.
  SimTask(1, 1, At(0, 12, 0), tsPending, 201);
  SimTask(2, 0, At(0, 13, 0), tsPending);
  TScheduleViewLogic& v = OpenFilled();
  ASSERT_TRUE(WaitUntil([&] { return link->Tasks().Count() == 2; }));
  ASSERT_TRUE(Refilled([&] { v.Refresh(); }));
  const int held = RowOf(1, At(0, 12, 0));
  ASSERT_GE(held, 0);
  EXPECT_EQ(v.Model().Rows()[static_cast<size_t>(held)].IDTask, 1);
  const int mine = RowOf(0, At(0, 13, 0));
  ASSERT_GE(mine, 0);

  // Pause a held schedule task: STATUSTASK; the reply sets the row.
  v.CurrentRow = held;
  ASSERT_TRUE(v.Pause());
  ASSERT_TRUE(WaitUntil([&] { return sim.ReceivedWord("STATUSTASK").size() == 1; }));
  EXPECT_EQ(sim.ReceivedWord("STATUSTASK")[0].Fields, "000100");
  // Pausing it again: "already" and nothing sent.
  dialogs.answers.push_back(mrCancel);
  EXPECT_FALSE(v.Pause());
  EXPECT_TRUE(dialogs.Texts().last().contains("Task already is on selected status."));
  EXPECT_EQ(sim.ReceivedWord("STATUSTASK").size(), 1);

  // Cancel the operator's task: asked, then DELTASK.
  v.CurrentRow = RowOf(0, At(0, 13, 0));
  dialogs.answers.push_back(mrNo);
  EXPECT_FALSE(v.Cancel());
  dialogs.answers.push_back(mrYes);
  ASSERT_TRUE(v.Cancel());
  ASSERT_TRUE(WaitUntil([&] { return sim.ReceivedWord("DELTASK").size() == 1; }));
  EXPECT_EQ(sim.ReceivedWord("DELTASK")[0].Fields.left(4), "0002");
  // Cancel a held schedule task: STATUSTASK with state 3.
  v.CurrentRow = RowOf(1, At(0, 12, 0));
  dialogs.answers.push_back(mrYes);
  ASSERT_TRUE(v.Cancel());
  ASSERT_TRUE(WaitUntil([&] { return sim.ReceivedWord("STATUSTASK").size() == 2; }));
  EXPECT_EQ(sim.ReceivedWord("STATUSTASK")[1].Fields, "000103");

  // An occurrence the controller does not hold: edited, it is added.
  const int free = RowOf(5, At(0, 14, 0));
  ASSERT_GE(free, 0);
  v.CurrentRow = free;
  ASSERT_TRUE(v.EditTask());
  ASSERT_TRUE(WaitUntil([&] { return sim.ReceivedWord("ADDTASK").size() == 1; }));
  // A held task edited: UPDTASK with the priority the editor gave.
  ASSERT_TRUE(WaitUntil([&] { return link->Tasks().FindById(1) != nullptr; }));
  ASSERT_TRUE(Refilled([&] { v.Refresh(); }));
  v.CurrentRow = RowOf(1, At(0, 12, 0));
  ASSERT_TRUE(v.EditTask());
  ASSERT_TRUE(WaitUntil([&] { return sim.ReceivedWord("UPDTASK").size() == 1; }));
  // New: ADDTASK in state 1. Refused by the editor: nothing.
  ASSERT_TRUE(v.NewTask());
  ASSERT_TRUE(WaitUntil([&] { return sim.ReceivedWord("ADDTASK").size() == 2; }));
  editorAnswer = false;
  EXPECT_FALSE(v.NewTask());
  EXPECT_FALSE(v.EditTask());
  // Delete of an unheld occurrence: asked; it is added in state 5.
  editorAnswer = true;
  v.CurrentRow = RowOf(5, At(0, 15, 0));
  dialogs.answers.push_back(mrYes);
  ASSERT_TRUE(v.DeleteTask());
  ASSERT_TRUE(WaitUntil([&] { return sim.ReceivedWord("ADDTASK").size() == 3; }));
}

TEST_F(ScheduleView, OfflineTheLinkKeepsTheTasksItself) {
  // Offline nothing is sent: a new task joins the link's list at once and
  // the view fills again with it as a row of its own.
  inst.WriteSetting(QStringLiteral("CONTROLLER"), QStringLiteral("Connect"), QStringLiteral("0"));
  link = std::make_unique<TdmNetwork>(QStringLiteral("127.0.0.1"), "CLIENT", sim.CommandPort());
  TScheduleViewLogic& v = Open();
  v.Activate();
  QSignalSpy filled(&v, &TScheduleViewLogic::GridChanged);
  v.ClockReceived(kNow);
  ASSERT_TRUE(WaitUntil([&] { return filled.count() > 0; }));
  const int before = v.Model().rowCount();
  ASSERT_TRUE(Refilled([&] { ASSERT_TRUE(v.NewTask()); }));
  ASSERT_EQ(link->Tasks().Count(), 1);
  EXPECT_EQ(link->Tasks().Item(0)->Origin, toUserDefined);
  ASSERT_EQ(v.Model().rowCount(), before + 1);
  const int row = RowOf(0, kNow.addSecs(3600));
  ASSERT_GE(row, 0);
  EXPECT_EQ(v.Model().Rows()[static_cast<size_t>(row)].Type, srtUser);
  EXPECT_EQ(v.Model().Rows()[static_cast<size_t>(row)].IDTask, 1);
  EXPECT_EQ(v.ActionText(v.Model().Rows()[static_cast<size_t>(row)]), "Exec: Alpha");
  EXPECT_TRUE(sim.ReceivedWord("ADDTASK").isEmpty());
}

TEST_F(ScheduleView, RepliesChangeRowsOrAskARefresh) {
  TScheduleViewLogic& v = OpenFilled();
  const int row = RowOf(1, At(0, 12, 30));
  ASSERT_GE(row, 0);
  // A status of a task the list does not hold, for an occurrence shown.
  v.UnlistedTaskStatus(1, TaskStamp(At(0, 12, 30)), tsCanceled);
  EXPECT_EQ(v.Model().Rows()[static_cast<size_t>(row)].Status, tsCanceled);
  // For no row shown: the rows are filled again.
  EXPECT_TRUE(Refilled([&] { v.UnlistedTaskStatus(1, QStringLiteral("010101000000"), tsDone); }));
  // A changed task without a row: filled again as well.
  TTask unknown(42);
  EXPECT_TRUE(Refilled([&] { v.TaskChanged(&unknown); }));
}

TEST_F(ScheduleView, SpinnersAreStoredAndRefillTheWindow) {
  TScheduleViewLogic& v = OpenFilled();
  QSignalSpy spinners(&v, &TScheduleViewLogic::DaySpinnersEnabled);
  ASSERT_TRUE(Refilled([&] { v.SetNextDays(3); }));
  EXPECT_FALSE(spinners.first().first().toBool());
  EXPECT_TRUE(spinners.last().first().toBool());
  // The shown time follows the controller's clock reports, which may land a
  // moment after the fixed time.
  EXPECT_LT(std::abs(kNow.addDays(3).msecsTo(v.To())), 1000);
  // Three days of the daily macro now.
  int macros = 0;
  for (const TScheduleRow& r : v.Model().Rows()) macros += r.IDSchedule == 2;
  EXPECT_EQ(macros, 3);
  v.SetLastDays(400);  // capped at 366
  v.SetHotHours(5);
  v.SetAutoRefresh(12);
  TdsIni check;
  check.SaveInRegistry = false;
  check.SetIniFileName(QStringLiteral("View"));
  EXPECT_EQ(check.ReadInteger("SCHEDULESTATUS", "NextDays", 0), 3);
  EXPECT_EQ(check.ReadInteger("SCHEDULESTATUS", "LastDays", 0), 366);
  EXPECT_EQ(check.ReadInteger("SCHEDULESTATUS", "HotHours", 0), 5);
  EXPECT_EQ(check.ReadInteger("SCHEDULESTATUS", "AutoRefresh", 0), 12);
}

TEST_F(ScheduleView, ClosingInTheMiddleOfAFillStopsTheWorker) {
  // A schedule every minute over the widest window keeps the worker busy:
  // the whole fill makes a row for each of the minutes of 733 days.
  ExecSql(Book(), "UPDATE Schedule SET IntervalDay = 0, IntervalHour = ? WHERE IdSchedule = 1",
          {QDateTime(QDate(1899, 12, 30), QTime(0, 1))});
  settings->WriteInteger("SCHEDULESTATUS", "LastDays", 366);
  settings->WriteInteger("SCHEDULESTATUS", "NextDays", 366);
  settings->WriteInteger("SCHEDULESTATUS", "MaxEventsBySchedule", -1);
  const qsizetype wholeFill = qsizetype(366 + 366) * 24 * 60;
  TScheduleViewLogic& v = Open();
  QSignalSpy working(&v, &TScheduleViewLogic::WorkingChanged);
  v.Activate();
  ASSERT_TRUE(WaitUntil([&] { return working.count() > 0; }));
  TFillDataThread* worker = v.Worker();
  ASSERT_NE(worker, nullptr);
  // Seen on the worker's own thread, so that nothing waits for the event
  // loop: the thread's end, and a fill that ran to its end after all.
  std::atomic<bool> finished{false}, filled{false};
  QObject::connect(
      worker, &QThread::finished, worker, [&] { finished = true; }, Qt::DirectConnection);
  QObject::connect(
      worker, &TFillDataThread::Filled, worker, [&] { filled = true; }, Qt::DirectConnection);
  ASSERT_TRUE(v.Model().Rows().empty()) << "the first fill ended before the window closed";

  const LogCapture log;
  view.reset();  // stops and joins

  EXPECT_TRUE(finished) << "the worker thread still runs after the window closed";
  EXPECT_FALSE(filled) << "a stopped fill still handed its rows over";
  // The close did not wait for the whole fill: the fill gave up at the stop
  // with far fewer rows than the whole fill makes.
  const QStringList stopped = LogCapture::Infos("talmaro.views").filter("the fill was stopped with");
  ASSERT_EQ(stopped.size(), 1) << LogCapture::Infos("talmaro.views").join('\n').toStdString();
  const QRegularExpressionMatch made = QRegularExpression(QStringLiteral("with (\\d+) rows")).match(stopped[0]);
  ASSERT_TRUE(made.hasMatch()) << stopped[0].toStdString();
  EXPECT_LT(made.captured(1).toLongLong(), wholeFill / 10) << "of " << wholeFill;
}

}  // namespace
}  // namespace talmaro::test
