/*
 * Shows the controller's tasks together with the occurrences of the book's schedules over a span
 * of days around the controller's clock, and lets the operator change them. The logic object
 * snapshots schedules, tasks and time span, a worker thread turns them into rows, and these are
 * swapped into the grid's model. The constructor asks for tasks and time, Activate loads the
 * schedules, and the first clock reading starts the worker. A timer then moves the shown clock and
 * the mark of the next action. Commands alter a task and send it over the link; replies patch a
 * row or ask for a new fill.
 */
#include "control/views/uLVCScheduleView.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/SettingsKeys.h"
#include "common/cdsIni.h"
#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCSchedule.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewFrame.h"
#include "control/views/ViewsLog.h"
#include "control/views/uLVCTask.h"
#include "database/SecurityObjects.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "platform/DialogService.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

QString Tr(const char* text) { return Translate(QString::fromUtf8(text)); }

// A type outside the three named ones shows as its number, so an unexpected value stays visible in
// the grid.
QString TypeText(int type) {
  switch (type) {
    case srtStart:
      return Tr("Start Action");
    case srtEnd:
      return Tr("End Action");
    case srtUser:
      return Tr("User Action");
    default:
      return QString::number(type);
  }
}

QString OriginText(int origin) {
  switch (origin) {
    case toProgrammed:
      return Tr("Programmed");
    case toUserChanged:
      return Tr("User changed");
    case toUserDefined:
      return Tr("User defined");
    default:
      return QString::number(origin);
  }
}

QString TimeText(const QDateTime& time) {
  const QLocale locale;
  return locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(time.time(), QLocale::LongFormat);
}

}  // namespace

// --- model --------------------------------------------------------------------------------------

void TScheduleEventsModel::SwapRows(TScheduleRows& rows) {
  // The swap costs the same for ten rows or a year of them, and the caller gets the former rows
  // back in its own container to dispose of.
  beginResetModel();
  rows_.swap(rows);
  endResetModel();
}

// The whole row is announced, since a new status can alter more than its own cell. Rows out of
// range are ignored.
void TScheduleEventsModel::RowChanged(int row) {
  if (row < 0 || row >= rowCount()) return;
  Q_EMIT dataChanged(index(row, 0), index(row, colCount - 1));
}

int TScheduleEventsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TScheduleEventsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

// The status is also given raw under Qt::UserRole, next to its text. The three callbacks are
// optional: without them the colour stays the view's default, the schedule name is empty and the
// action falls back on the name stored in the row.
QVariant TScheduleEventsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TScheduleRow& row = rows_[static_cast<size_t>(index.row())];
  if (role == Qt::ForegroundRole) return RowColour ? QVariant(RowColour(row)) : QVariant();
  if (role == Qt::UserRole) return row.Status;
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case colStatus:
      return TaskStateText(row.Status);
    case colTime:
      return TimeText(row.Time);
    case colPriority:
      return row.Priority;
    case colType:
      return TypeText(row.Type);
    case colActionType:
      return OriginText(row.ActionType);
    case colOnConflict:
      return TaskModeText(row.OnConflict);
    case colScheduleName:
      return ScheduleName ? ScheduleName(row.IDSchedule) : QString();
    case colAction:
      return ActionText ? ActionText(row) : row.ActionName;
    default:
      return {};
  }
}

QVariant TScheduleEventsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const titles[] = {
      "", "Task Status", "Time", "Priority", "Type", "Action Type", "On Conflict", "Schedule Name", "Action"};
  // The bound is colCount, so the titles must number at least that many and stand in the order of
  // the column constants.
  return section >= 0 && section < colCount ? Tr(titles[section]) : QVariant();
}

// --- logic --------------------------------------------------------------------------------------

TScheduleViewLogic::TScheduleViewLogic(TScheduleViewContext context, QObject* parent)
    : QObject(parent), context_(std::move(context)), schedules_(std::make_shared<TScheduleList>()) {
  // With the time link up the system time is shown, otherwise the controller's own time. Without
  // any link object the clock is that of this computer.
  Clock = [this] {
    TdmNetwork* link = context_.Link;
    if (!link) return QDateTime::currentDateTime();
    return link->TimeLinkUp() ? link->SystemTime() : link->ControllerTime();
  };
  // Answers an invalid time without a link; FillInput then uses the last time ClockReceived
  // stored.
  ControllerClock = [this] { return context_.Link ? context_.Link->ControllerTime() : QDateTime(); };
  // The callbacks hold this object's address, which is sound because the model is its member and
  // shares its lifetime.
  model_.ActionText = [this](const TScheduleRow& row) { return ActionText(row); };
  model_.ScheduleName = [this](int id) { return ScheduleName(id); };
  model_.RowColour = [this](const TScheduleRow& row) { return RowColour(row); };

  if (TdsIni* ini = context_.Settings) {
    // Stored values may lie outside what the spinners allow: 500 days become 366 and 0 days become
    // 1, while 0 hot hours is a legal value. The limit of events is taken as stored.
    hotHours_ = std::clamp(ReadSetting(*ini, ini::ScheduleHotHours), 0, 1024);
    nextDays_ = std::clamp(ReadSetting(*ini, ini::ScheduleNextDays), 1, 366);
    lastDays_ = std::clamp(ReadSetting(*ini, ini::ScheduleLastDays), 1, 366);
    autoRefresh_ = std::clamp(ReadSetting(*ini, ini::ScheduleAutoRefresh), 1, 1024);
    maxEvents_ = ReadSetting(*ini, ini::ScheduleMaxEventsBySchedule);
  }
  if (TdmNetwork* link = context_.Link) {
    // The list is emptied before the new request goes out, so the replies fill it from nothing.
    // The connections are kept in hooks_ for the destructor to cut.
    link->ClearTasks();
    hooks_.push_back(connect(link, &TdmNetwork::TaskAdded, this, &TScheduleViewLogic::TaskAdded));
    hooks_.push_back(connect(link, &TdmNetwork::TaskChanged, this, &TScheduleViewLogic::TaskChanged));
    hooks_.push_back(connect(link, &TdmNetwork::TaskUpdated, this, &TScheduleViewLogic::TaskUpdated));
    hooks_.push_back(connect(link, &TdmNetwork::TaskStatusNotListed, this, &TScheduleViewLogic::UnlistedTaskStatus));
    if (!link->RequestTasks(lastDays_, nextDays_))
      qCInfo(lcViews) << "Schedule view: the tasks were not asked (offline)";
    // Without the time link nothing reports the time unasked, so it is requested now and every 5
    // seconds. The first answer reaches ClockReceived and starts the worker; with the time link up
    // Activate does that instead.
    if (!link->TimeLinkUp()) {
      hooks_.push_back(connect(link, &TdmNetwork::DateTimeReceived, this, &TScheduleViewLogic::ClockReceived));
      link->RequestDateTime();
      timer2_.setInterval(5000);
      connect(&timer2_, &QTimer::timeout, this, [this] {
        if (context_.Link) context_.Link->RequestDateTime();
      });
      timer2_.start();
    }
  }
  // Without a book data_ stays null: LoadSchedules then yields an empty list and ActionText uses
  // the names stored in the rows.
  if (context_.Book && context_.Book()) {
    try {
      data_ = std::make_unique<TdmLVCSchedule>(context_.Book, context_.Db);
      QSqlQuery q = OpenSql(context_.Db, QStringLiteral("SELECT IdHwSchedule, Name FROM Schedule WHERE IdHwSchedule IS "
                                                        "NOT NULL ORDER BY IdSchedule"));
      // Names are kept by hardware id. Where two schedules share one, the lower IdSchedule wins,
      // because the query is sorted by it and later ones are not inserted.
      while (q.next())
        if (!scheduleNames_.contains(q.value(0).toInt()))
          scheduleNames_.insert(q.value(0).toInt(), q.value(1).toString());
    } catch (const std::exception& e) {
      // The view then shows the controller's tasks only.
      qCWarning(lcViews) << "Schedule view: the book's schedules could not be read:" << e.what();
      lastError_ = ExceptionText(e);
    }
  }
}

TScheduleViewLogic::~TScheduleViewLogic() {
  // The link may outlive this object, so its signals are cut first; then the worker is joined
  // before the members it reports to go away.
  for (const auto& hook : hooks_) disconnect(hook);
  StopWorker();
}

// May be called more than once: the window's destructor calls it and this object's destructor
// calls it again, finding no worker the second time. The thread is joined before its object is
// deleted.
void TScheduleViewLogic::StopWorker() {
  if (worker_) {
    worker_->StopAndJoin();
    worker_.reset();
  }
}

void TScheduleViewLogic::Activate() {
  // The window calls this at every show; the work is done the first time only.
  if (activated_) return;
  activated_ = true;
  LoadSchedules();
  // A controller time that came first started the worker without them.
  if (worker_) RequestRefresh();
  // With the time link up the constructor did not connect the clock signal, so the reading is
  // passed on by hand. It comes after LoadSchedules so that the first fill already has the
  // schedules.
  if (context_.Link && context_.Link->TimeLinkUp()) ClockReceived(context_.Link->SystemTime());
  // Releases the hold that the window's constructor placed on the link.
  if (context_.Link) context_.Link->SetKeepAliveHold(false);
}

void TScheduleViewLogic::LoadSchedules() {
  // A new list is built and put in place at the end. A fill in progress keeps the former list
  // through its shared pointer, and an exception half way leaves schedules_ as it was.
  auto list = std::make_shared<TScheduleList>();
  if (!data_) {
    schedules_ = list;
    return;
  }
  QSqlQuery q = OpenSql(
      context_.Db, QStringLiteral("SELECT S.IdSchedule, S.IdObject, S.ObjectType, S.IdAccessProfile, S.ValidStartTime, "
                                  "S.ValidEndTime, S.ActionStartTime, S.ActionEndTime, S.ConflictAction, S.TimerType, "
                                  "S.IntervalDay, S.IntervalHour, S.Monthly, S.Weekday, S.IdHwSchedule FROM Schedule S "
                                  "WHERE COALESCE(S.isAlarm, 0) = 0 ORDER BY S.ActionStartTime"));
  struct Row {
    // The order of these members must match the braces that fill them below: ten integers, then
    // five date-times.
    int idObject, objectType, profile, conflict, timerType, intervalDay, monthly, weekday, hw, priority;
    QDateTime validStart, validEnd, start, end, intervalHour;
  };
  std::vector<Row> rows;
  while (q.next()) {
    const auto i = [&](int c) { return q.value(c).toInt(); };
    const auto d = [&](int c) { return q.value(c).toDateTime(); };
    // Filled by position: the 0 is the priority, set later, and column 11, the hour interval,
    // comes last because it is read as a date-time and not as a number.
    rows.push_back({i(1), i(2), i(3), i(8), i(9), i(10), i(12), i(13), i(14), 0, d(4), d(5), d(6), d(7), d(11)});
  }
  // The rows are all in memory by now, so the statement is closed before further queries open on
  // the same connection.
  q.finish();
  // The operate priority of each schedule's access profile (kernel).
  QHash<int, int> priorities;
  // Each profile is looked up once and remembered, so a hundred schedules of three profiles cost
  // three queries. No profile, or no kernel connection, gives 0.
  const auto priorityOf = [&](int profile) {
    if (profile == 0 || !context_.KernelDb.isValid()) return 0;
    auto it = priorities.constFind(profile);
    if (it == priorities.cend())
      it = priorities.insert(
          profile,
          SqlValue(context_.KernelDb,
                   QStringLiteral("SELECT OperatePriority FROM AccessProfile WHERE IdAccessProfile = ?"), {profile})
              .toInt());
    return *it;
  };
  for (Row& r : rows) {
    r.priority = priorityOf(r.profile);
    // A schedule without a profile is open to all users. One with a profile is left out when the
    // test refuses it; without a test nothing is refused.
    if (r.profile != 0 && context_.CanOperate && !context_.CanOperate(r.profile)) continue;
    auto s = std::make_shared<TSchedule>();
    s->ValidStartTime = r.validStart;
    s->ValidEndTime = r.validEnd;
    s->ActionStartTime = r.start;
    s->ActionEndTime = r.end;
    s->IntervalHour = r.intervalHour;
    s->IntervalDay = r.intervalDay;
    s->Monthly = r.monthly;
    s->Weekday = r.weekday;
    s->Kind = KindFromTimerType(r.timerType);
    s->IdHwSchedule = r.hw;
    s->ConflictAction = r.conflict;
    s->IdObject = r.idObject;
    // Start and end action of the object.
    QSqlQuery o = OpenSql(context_.Db,
                          QStringLiteral("SELECT IdSalvo, IdMacro, IdIOResource, Connected, IdActionTake, "
                                         "IdActionRelease FROM ScheduleObject WHERE IdObject = ?"),
                          {r.idObject});
    if (o.next()) {
      const int connected = o.value(3).toInt();
      switch (r.objectType) {
        // The object type decides which column holds the action: a crosspoint stores its take and
        // release actions directly, the other kinds need their hardware number looked up. An
        // unknown type sets neither action.
        case sotCrosspoint:
          s->StartAction = o.value(4).toInt();
          s->EndAction = o.value(5).toInt();
          break;
        case sotSalvo:
          // Start and end get opposite flags. With Connected 1 the start passes false and the end
          // true; with Connected 0 it is the other way round.
          s->StartAction = data_->SalvoHwAction(o.value(0).toInt(), connected == 0);
          s->EndAction = data_->SalvoHwAction(o.value(0).toInt(), connected != 0);
          break;
        case sotMacro:
          // A macro has a single action, so both ends carry the same number, as they do for the
          // GPIO case below.
          s->StartAction = s->EndAction = data_->MacroHwAction(o.value(1).toInt());
          break;
        case sotGpio:
          s->StartAction = s->EndAction = data_->GpoHwId(o.value(2).toInt());
          break;
        default:
          break;
      }
    }
    o.finish();
    data_->ScheduleObjectDescription(r.idObject, false, s->StartDescription);
    data_->ScheduleObjectDescription(r.idObject, true, s->EndDescription);
    // The lowest priority given is 1: 0 and 1 both become 1, while 5 stays 5.
    s->Priority = r.priority < 2 ? 1 : r.priority;
    data_->ScheduleObjectActionText(r.idObject, s->ActionText);
    list->Add(std::move(s));
  }
  schedules_ = list;
}

// Gathers what a fill needs into one value. The tasks are copied so that the worker never reads
// the link's list while replies change it; the schedule list is shared, as LoadSchedules replaces
// it and does not alter it afterwards.
TScheduleFillInput TScheduleViewLogic::FillInput() const {
  TScheduleFillInput input;
  input.Schedules = schedules_;
  if (context_.Link) {
    const TTaskList& tasks = context_.Link->Tasks();
    input.Tasks.reserve(static_cast<size_t>(tasks.Count()));
    for (int i = 0; i < tasks.Count(); ++i)
      if (const TTask* t = tasks.Item(i)) input.Tasks.push_back(*t);
  }
  input.From = from_;
  input.To = to_;
  input.ControllerTime = ControllerClock ? ControllerClock() : QDateTime();
  // The link may have no valid time yet; the last one received then stands in.
  if (!input.ControllerTime.isValid()) input.ControllerTime = controllerTime_;
  input.MaxEventsBySchedule = maxEvents_;
  return input;
}

// Stores each reading, but only the first starts the worker; later calls end at the test for it.
// The shown time is set here just once, since Tick moves it from then on.
void TScheduleViewLogic::ClockReceived(const QDateTime& time) {
  controllerTime_ = time;
  if (!shownTime_.isValid()) shownTime_ = time;
  if (worker_) return;
  // With 2 last days and 7 next days, a clock at 10 May gives a span from 8 May to 17 May, at the
  // same time of day.
  from_ = time.addDays(-lastDays_);
  to_ = time.addDays(nextDays_);
  worker_ = std::make_unique<TFillDataThread>(FillInput());
  // Naming this object as receiver makes Qt run the handlers in its thread, so the model and the
  // grid are not touched from the worker's.
  connect(worker_.get(), &TFillDataThread::Working, this, [this](bool busy) {
    busy_ = busy;
    Q_EMIT WorkingChanged(busy);
  });
  connect(worker_.get(), &TFillDataThread::Filled, this, [this](std::shared_ptr<TScheduleRows> rows) {
    if (!rows) return;
    CopyToGrid(*rows);
    // The grid's former rows are freed off the main thread: a year's worth
    // takes longer than a frame.
    auto old = std::make_shared<TScheduleRows>();
    // After CopyToGrid the container holds the grid's former rows. Moving them to a pointer of our
    // own leaves the signal's container empty, so it is quick to drop.
    old->swap(*rows);
    QThreadPool::globalInstance()->start([old]() mutable { old.reset(); });
  });
  connect(worker_.get(), &TFillDataThread::Failed, this, [this](const QString& message) {
    lastError_ = message;
    Q_EMIT FillFailed(message);
  });
  // Started last, after the connections, so that no early signal is lost.
  worker_->start();
}

void TScheduleViewLogic::CopyToGrid(TScheduleRows& rows) {
  // While this flag is set Tick does not advance the next action, whose row number belongs to the
  // rows being replaced.
  busy_ = true;
  if (context_.Link) context_.Link->SetKeepAliveHold(true);
  lastError_.clear();
  // The described actions are forgotten at each fill, so they are asked anew and do not pile up.
  actionTexts_.clear();
  model_.SwapRows(rows);
  // Must follow the swap, because it marks the next action in the new rows.
  AdvanceNext(true);
  if (context_.Link) context_.Link->SetKeepAliveHold(false);
  busy_ = false;
  Q_EMIT GridChanged();
  // Ends the lock that SetLastDays and SetNextDays put on the spinners while their fill was under
  // way.
  Q_EMIT DaySpinnersEnabled(true);
}

// Finds the next pending row. The initial search runs over freshly filled rows from the present
// time; otherwise the search goes on from the row that was next, whose time becomes the last one
// shown.
void TScheduleViewLogic::AdvanceNext(bool initial) {
  TScheduleRows& rows = model_.Rows();
  const QDateTime now = shownTime_.isValid() ? shownTime_ : (Clock ? Clock() : QDateTime());
  if (initial) {
    nextRow_ = -1;
    nextTime_ = QDateTime();
    lastTime_ = QDateTime();
    // The rows are in time order: the search starts at the first row more
    // than a second ahead instead of comparing the times of every row
    // before it (a year of them on the widest window).
    const QDateTime after = now.addSecs(1);
    // A binary search, which relies on the rows being sorted by time. At 10:00:00 the limit is
    // 10:00:01: a row at exactly that second is passed over, one at 10:00:02 can be next.
    const auto first =
        std::partition_point(rows.begin(), rows.end(), [&after](const TScheduleRow& r) { return !(r.Time > after); });
    const auto next = std::find_if(first, rows.end(), [](const TScheduleRow& r) { return r.Status == tsPending; });
    if (next != rows.end()) {
      // The mark is written into the row itself, where the grid and CommandsFor read it.
      next->Status = tsNextPending;
      nextRow_ = static_cast<int>(next - rows.begin());
      nextTime_ = next->Time;
      model_.RowChanged(nextRow_);
    }
    Q_EMIT ClocksChanged();
    return;
  }
  // Nothing was next, so there is nothing to move on from; a later fill searches again.
  if (nextRow_ < 0 || nextRow_ >= static_cast<int>(rows.size())) return;
  lastTime_ = rows[static_cast<size_t>(nextRow_)].Time;
  // Rows that are not pending are skipped: from next row 4, with row 5 paused and row 6 pending,
  // the mark goes to row 6.
  size_t i = static_cast<size_t>(nextRow_) + 1;
  while (i < rows.size() && rows[i].Status != tsPending) ++i;
  // No pending row is left. The invalid time makes the clock show its text for none and keeps it
  // blinking.
  if (i >= rows.size()) {
    nextRow_ = -1;
    nextTime_ = QDateTime();
  } else {
    rows[i].Status = tsNextPending;
    nextRow_ = static_cast<int>(i);
    model_.RowChanged(nextRow_);
    // A row already due is passed over at the next tick.
    nextTime_ = rows[i].Time;
  }
  Q_EMIT ClocksChanged();
}

bool TScheduleViewLogic::ClockStale() const { return context_.Link && context_.Link->Down(); }

void TScheduleViewLogic::Tick() {
  if (Clock) {
    const QDateTime t = Clock();
    // An invalid reading leaves the last shown time standing.
    if (t.isValid()) shownTime_ = t;
  }
  if (!shownTime_.isValid()) return;
  // The span moves with the clock, but no fill is asked here; the next request picks up the new
  // limits.
  to_ = shownTime_.addDays(nextDays_);
  from_ = shownTime_.addDays(-lastDays_);
  // Blinks while the next action is at most 5 seconds away, or when there
  // is none.
  blinking_ = !nextTime_.isValid() || shownTime_.msecsTo(nextTime_) <= 5000;
  // One row is passed per tick, so several actions due at the same second are stepped through on
  // successive ticks. With the next at 12:00:00 the blinking begins at 11:59:55 and the mark moves
  // on at 12:00:00.
  if (nextTime_.isValid() && nextTime_ <= shownTime_ && !busy_) {
    AdvanceNext(false);
    blinking_ = !nextTime_.isValid();
  }
  Q_EMIT ClocksChanged();
}

QColor TScheduleViewLogic::RowColour(const TScheduleRow& row) const {
  // One second is added, so a row of the current second counts as past and turns grey.
  const QDateTime x = shownTime_.addSecs(1);
  if (row.Time < x) return QColor(128, 128, 128);
  // The cast comes before the multiplication: 1024 hours are 3,686,400,000 milliseconds, more than
  // a 32-bit integer holds. With 0 hot hours no row is red.
  if (x.msecsTo(row.Time) < static_cast<qint64>(hotHours_) * 3600 * 1000) return QColor(Qt::red);
  return QColor(Qt::blue);
}

// The text is asked once for each pair of action number and physical action and then kept, as the
// grid wants it again at every repaint.
QString TScheduleViewLogic::ActionText(const TScheduleRow& row) {
  const QPair<int, QByteArray> key(row.IDAction, row.PhysicAction);
  auto it = actionTexts_.constFind(key);
  if (it == actionTexts_.cend()) {
    QString text;
    if (data_) {
      try {
        data_->TaskActionDescription(row.IDAction, row.PhysicAction, text);
      } catch (const std::exception& e) {
        qCWarning(lcViews) << "Schedule view: the action of a row could not be described:" << e.what();
      }
    }
    // A failure is kept too, as an empty text, so the warning is not logged again at each repaint;
    // the row then shows its own ActionName.
    it = actionTexts_.insert(key, text);
  }
  return it->isEmpty() ? row.ActionName : *it;
}

// Answers what may be done with a row. An index outside the grid, a priority above the user's or a
// time already past returns the commands unset.
TScheduleCommands TScheduleViewLogic::CommandsFor(int index) const {
  TScheduleCommands c;
  const TScheduleRows& rows = model_.Rows();
  if (index < 0 || index >= static_cast<int>(rows.size())) return c;
  const TScheduleRow& row = rows[static_cast<size_t>(index)];
  if (row.Priority > context_.UserPriority || row.Time < shownTime_) return c;
  // A finished or cancelled task takes no more changes. Pause applies to waiting rows, Pending
  // only to a paused one, which it puts back in the queue.
  const bool closed = row.Status == tsDone || row.Status == tsCanceled || row.Status == tsNotDone;
  c.Edit = c.Delete = c.Cancel = !closed;
  c.Pause = row.Status == tsPending || row.Status == tsNextPending;
  c.Pending = row.Status == tsPaused;
  return c;
}

// Answers the link's own task when it lists one, so changes act on that object. For an occurrence
// that is not listed a task is built from the row and held by the caller's pointer; the result is
// valid only as long as that pointer lives, and null means no row is chosen.
TTask* TScheduleViewLogic::SelectedTask(std::unique_ptr<TTask>& owned) {
  const TScheduleRows& rows = model_.Rows();
  if (CurrentRow < 0 || CurrentRow >= static_cast<int>(rows.size())) return nullptr;
  const TScheduleRow& row = rows[static_cast<size_t>(CurrentRow)];
  if (context_.Link)
    if (TTask* task = context_.Link->Tasks().FindById(row.IDTask)) return task;
  owned = std::make_unique<TTask>(context_.Link ? context_.Link->Tasks().Count() + 1 : 1);
  owned->IdSchedule = static_cast<std::uint16_t>(row.IDSchedule);
  owned->Origin = row.ActionType;
  owned->SetStart(row.Time);
  // Without an expected end the task ends at its start.
  owned->SetEnd(row.ExpectedTime.isValid() ? row.ExpectedTime : row.Time);
  owned->Conflict = static_cast<std::uint8_t>(row.OnConflict);
  owned->Status = static_cast<std::uint8_t>(row.Status);
  owned->Action = static_cast<std::uint16_t>(row.IDAction);
  owned->ActionText = row.PhysicAction;
  owned->Priority = row.Priority;
  return owned.get();
}

// Compares schedule and start time rather than the task id, because a task built by SelectedTask
// has an id the controller never gave. The answer decides between changing a task and adding it.
bool TScheduleViewLogic::Held(const TTask& task) const {
  return context_.Link && context_.Link->Tasks().HasScheduleTask(task.IdSchedule, task.StartDateTime());
}

bool TScheduleViewLogic::NewTask() {
  // With the link down no task is edited: nothing could reach the controller.
  if (!context_.EditTask || !context_.Link || context_.Link->RefusesCommand("a new task")) return false;
  std::unique_ptr<TTask> created;
  // Called with no task, the editor hands back a new one through the pointer. Leaving the editor
  // without a task sends nothing.
  if (!context_.EditTask(nullptr, &created) || !created) return false;
  created->Status = tsPending;
  Q_EMIT Transmitted();
  return context_.Link->SendTaskAdd(*created);
}

bool TScheduleViewLogic::EditTask() {
  if (!context_.EditTask || !context_.Link || context_.Link->RefusesCommand("the change of a task")) return false;
  std::unique_ptr<TTask> owned;
  TTask* task = SelectedTask(owned);
  if (!task || !context_.EditTask(task, nullptr)) return false;
  // Announced before sending, so the lamp marks the attempt whether or not the send succeeds.
  Q_EMIT Transmitted();
  // Held is asked after the editor returns, so it looks for the start time as edited.
  return Held(*task) ? context_.Link->SendTaskUpdate(*task) : context_.Link->SendTaskAdd(*task);
}

// No is the preset button, and both No and Cancel count as a refusal.
bool TScheduleViewLogic::Confirmed() {
  return MessageDlg(Tr("Really cancel current task? If this task does not depend of a schedule will be deleted."),
                    MsgDlgType::Warning, mbYesNoCancel, mbNo) == mrYes;
}

bool TScheduleViewLogic::DeleteTask() {
  if (!context_.Link || context_.Link->RefusesCommand("the deletion of a task")) return false;
  std::unique_ptr<TTask> owned;
  TTask* task = SelectedTask(owned);
  if (!task || !Confirmed()) return false;
  task->Status = tsDeleted;
  Q_EMIT Transmitted();
  // An occurrence that the link does not list cannot be deleted there, so it is added with the
  // deleted status instead.
  return Held(*task) ? context_.Link->SendTaskDelete(*task) : context_.Link->SendTaskAdd(*task);
}

// Serves the status commands. The checks run in order of link, selected row, operator's consent
// and a real change of status, and a failure at any of them leaves the task as it was.
bool TScheduleViewLogic::SetTaskStatus(int state, bool ask) {
  if (!context_.Link || context_.Link->RefusesCommand("the status of a task")) return false;
  std::unique_ptr<TTask> owned;
  TTask* task = SelectedTask(owned);
  if (!task || (ask && !Confirmed())) return false;
  if (task->Status == state) {
    MessageDlg(Tr("Task already is on selected status."), MsgDlgType::Information, mbCancel);
    return false;
  }
  task->Status = static_cast<std::uint8_t>(state);
  Q_EMIT Transmitted();
  if (!Held(*task)) return context_.Link->SendTaskAdd(*task);
  // A task of no schedule, id 0, is removed outright, as the question to the operator says. One
  // that belongs to a schedule stays and gets the new status.
  if ((state == tsCanceled || state == tsDeleted) && task->IdSchedule == 0) return context_.Link->SendTaskDelete(*task);
  return context_.Link->SendTaskStatus(*task);
}

void TScheduleViewLogic::RequestRefresh() {
  // Before the first clock reading there is no worker and nothing is asked; its first fill takes
  // the input as it stands then.
  if (worker_) worker_->RequestRefresh(FillInput());
}

void TScheduleViewLogic::Refresh() { RequestRefresh(); }

// --- replies ------------------------------------------------------------------------------------

void TScheduleViewLogic::TaskAdded(TTask*) {
  Q_EMIT Received();
  // A new task can fall anywhere in the time order, so the rows are built again rather than one
  // inserted.
  RequestRefresh();
}

void TScheduleViewLogic::TaskUpdated(TTask*) {
  Q_EMIT Received();
  RequestRefresh();
}

// Patches the task's row in place, which spares a full fill for a mere change of status. A task
// that has no row yet leads to a fill.
void TScheduleViewLogic::TaskChanged(TTask* task) {
  Q_EMIT Received();
  if (!task) return;
  TScheduleRows& rows = model_.Rows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].IDTask == task->Id) {
      const int was = rows[i].Status;
      rows[i].Status = task->Status;
      model_.RowChanged(static_cast<int>(i));
      const QDateTime start = task->StartDateTime();
      // A fill is needed when the mark of the next action may be wrong: its own row changed, or a
      // task became pending before it. With the next at 12:00, a task of 11:30 set back to pending
      // triggers one.
      if (was == tsNextPending || (task->Status == tsPending && nextTime_.isValid() && start < nextTime_))
        RequestRefresh();
      return;
    }
  RequestRefresh();
}

// One schedule can have many occurrences, so the time stamp is needed to pick the row. Answers -1
// when none matches.
int TScheduleViewLogic::FindRow(int idSchedule, const QString& stamp) const {
  const TScheduleRows& rows = model_.Rows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].IDSchedule == idSchedule && rows[i].TimeStamp == stamp) return static_cast<int>(i);
  return -1;
}

// Handles a status for a task the link does not list: it is known by schedule and stamp alone, and
// without a matching row the grid is filled again.
void TScheduleViewLogic::UnlistedTaskStatus(int idSchedule, const QString& stamp, int status) {
  Q_EMIT Received();
  const int row = FindRow(idSchedule, stamp);
  if (row < 0) {
    RequestRefresh();
    return;
  }
  model_.Rows()[static_cast<size_t>(row)].Status = status;
  model_.RowChanged(row);
}

// --- spinners ---------------------------------------------------------------------------------

void TScheduleViewLogic::StoreSetting(const IniIntKey& key, int value) {
  // Without a settings store the change lasts as long as this object.
  if (context_.Settings) WriteSetting(*context_.Settings, key, value);
}

void TScheduleViewLogic::SetLastDays(int days) {
  lastDays_ = std::clamp(days, 1, 366);
  // The limit is set at once instead of at the next tick, because the request below copies it.
  if (shownTime_.isValid()) from_ = shownTime_.addDays(-lastDays_);
  // The spinners are locked while the rows are fetched; CopyToGrid frees them.
  Q_EMIT DaySpinnersEnabled(false);
  RequestRefresh();
  StoreSetting(ini::ScheduleLastDays, lastDays_);
}

void TScheduleViewLogic::SetNextDays(int days) {
  nextDays_ = std::clamp(days, 1, 366);
  // With the clock at 1 June, 30 days move the end of the span to 1 July. The steps are those of
  // SetLastDays for the other end.
  if (shownTime_.isValid()) to_ = shownTime_.addDays(nextDays_);
  Q_EMIT DaySpinnersEnabled(false);
  RequestRefresh();
  StoreSetting(ini::ScheduleNextDays, nextDays_);
}

void TScheduleViewLogic::SetHotHours(int hours) {
  hotHours_ = std::clamp(hours, 0, 1024);
  // Colours are worked out when the grid paints, so a repaint is enough and no fill is asked.
  Q_EMIT GridChanged();
  StoreSetting(ini::ScheduleHotHours, hotHours_);
}

void TScheduleViewLogic::SetAutoRefresh(int hours) {
  autoRefresh_ = std::clamp(hours, 1, 1024);
  StoreSetting(ini::ScheduleAutoRefresh, autoRefresh_);
}

// --- window -------------------------------------------------------------------------------------

namespace {

// Ties the logic to the session. The functions hold the session by reference, so it must outlive
// the window; the user's priority is read once, here.
TScheduleViewContext ContextOf(TLvcSession& session, QWidget* window) {
  TScheduleViewContext c;
  c.Book = [&session] { return session.Book(); };
  // The connections are handed over only with a book open; otherwise both stay invalid, which
  // LoadSchedules checks for the kernel.
  if (session.Engine && session.Book()) {
    c.Db = session.Engine->ConnBook();
    c.KernelDb = session.Engine->ConnKernel();
  }
  c.Link = session.Link.get();
  c.Settings = &session.Settings;
  c.UserPriority = UserOperatePriority(session);
  TdmSecurity* security = session.Security.get();
  c.CanOperate = [security](int profile) {
    // Without a security module or a logged-on user the test refuses, so schedules that carry a
    // profile are left out.
    return security && security->CurrentSecurity && security->CurrentSecurity->CheckOperateAccess(profile);
  };
  c.EditTask = [&session, window](TTask* task, std::unique_ptr<TTask>* created) {
    return ShowTaskEditor(session, task, created, window);
  };
  return c;
}

QString ClockText(const QDateTime& time, const QString& none) {
  // No time shows as the given text and zeros, for example NO PREV  00:00:00.
  if (!time.isValid()) return none + QStringLiteral("  00:00:00");
  return QLocale().toString(time.date(), QLocale::ShortFormat) + QStringLiteral("  ") +
         time.toString(QStringLiteral("HH:mm:ss"));
}

// A clock as wide as the widest time it shows: a date and time of two-digit
// day, month, hours, minutes and seconds, or its text for no time.
QLabel* Clock(QWidget* owner, const char* name, QGridLayout* grid, int column, const QString& title,
              const QString& none) {
  auto* caption = new QLabel(title, owner);
  auto* label = new QLabel(owner);
  label->setObjectName(QString::fromLatin1(name));
  QFont font = label->font();
  font.setPointSize(font.pointSize() + 6);
  font.setBold(true);
  label->setFont(font);
  // Measured after the size and weight are set, since the larger bold font decides the width.
  const QFontMetrics metrics(font);
  const QDateTime widest(QDate(2028, 12, 28), QTime(23, 58, 58));
  label->setMinimumWidth(
      std::max(metrics.horizontalAdvance(ClockText(widest, none)), metrics.horizontalAdvance(ClockText({}, none))));
  grid->addWidget(caption, 0, column);
  grid->addWidget(label, 1, column);
  return label;
}

QSpinBox* Spinner(QWidget* owner, QHBoxLayout* into, const QString& title, const char* name, int min, int max,
                  int value, QLabel** label = nullptr) {
  auto* caption = new QLabel(title, owner);
  into->addWidget(caption);
  if (label) *label = caption;
  auto* spin = new QSpinBox(owner);
  spin->setObjectName(QString::fromLatin1(name));
  // The range must come before the value: a new spin box ends at 99, so 366 would be cut to 99.
  // Both are set before the caller connects the change signal, so the opening value is not taken
  // for an edit.
  spin->setRange(min, max);
  spin->setValue(value);
  into->addWidget(spin);
  return spin;
}

}  // namespace

TfmLVCScheduleView::TfmLVCScheduleView(TLvcSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName(QStringLiteral("fmLVCScheduleView"));
  setWindowTitle(Tr("Schedule View"));
  // The hold is taken before the logic asks for the tasks; Activate releases it at the first show.
  if (session.Link) session.Link->SetKeepAliveHold(true);
  logic_ = std::make_unique<TScheduleViewLogic>(ContextOf(session, this));
  TScheduleViewLogic& logic = *logic_;

  auto* main = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  main->addWidget(bar);
  const auto action = [&](const char* name, const char* text) {
    QAction* a = bar->addAction(Tr(text));
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  acNewTask = action("acNewTask", "New");
  acEditTask = action("acEditTask", "Edit");
  acDeleteTask = action("acDeleteTask", "Delete");
  acPause = action("acPause", "Pause");
  acPending = action("acPending", "Pending");
  acCancel = action("acCancel", "Cancel");
  btRefresh = new QToolButton(this);
  btRefresh->setObjectName(QStringLiteral("btRefresh"));
  btRefresh->setText(Tr("Refresh"));
  // There is nothing to refresh until the first rows arrive; GridChanged enables the button.
  btRefresh->setEnabled(false);
  bar->addWidget(btRefresh);
  tbMaxMin = new QToolButton(this);
  tbMaxMin->setObjectName(QStringLiteral("tbMaxMin"));
  bar->addWidget(tbMaxMin);

  auto* clocks = new QGridLayout;
  main->addLayout(clocks);
  lbLast = Clock(this, "lbLast", clocks, 0, Tr("LAST"), Tr("NO PREV"));
  lbTime = Clock(this, "lbTime", clocks, 1, Tr("TIME"), QString());
  lbNext = Clock(this, "lbNext", clocks, 2, Tr("NEXT"), Tr("NO NEXT"));

  auto* status = new QHBoxLayout;
  main->addLayout(status);
  lbPri = new QLabel(QString::number(UserOperatePriority(session)), this);
  lbPri->setObjectName(QStringLiteral("lbPri"));
  status->addWidget(lbPri);
  const auto lamp = [&](const char* name, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    l->setObjectName(QString::fromLatin1(name));
    l->setAutoFillBackground(true);
    status->addWidget(l);
    return l;
  };
  lbWK = lamp("lbWK", "WK");
  lbTX = lamp("lbTX", "TX");
  lbRX = lamp("lbRX", "RX");
  // The values come from the logic, which has already brought them into these ranges.
  edLast = Spinner(this, status, Tr("View Last Days"), "edLast", 1, 366, logic.LastDays());
  edNext = Spinner(this, status, Tr("View Next Days"), "edNext", 1, 366, logic.NextDays(), &lbNextDays);
  lbNextDays->setObjectName(QStringLiteral("lbNextDays"));
  // A label has no click signal, so eventFilter watches for the mouse on it.
  lbNextDays->installEventFilter(this);
  edHour = Spinner(this, status, Tr("Hot Hours"), "edHour", 0, 1024, logic.HotHours());
  edAutoRefresh = Spinner(this, status, Tr("Auto Refresh"), "edAutoRefresh", 1, 1024, logic.AutoRefresh());

  lbStatus = new QLabel(this);
  lbStatus->setObjectName(QStringLiteral("lbStatus"));
  grid = new QTableView(this);
  grid->setObjectName(QStringLiteral("grid"));
  grid->setModel(&logic.Model());
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
  grid->horizontalHeader()->setStretchLastSection(true);
  main->addWidget(grid);
  main->addWidget(lbStatus);

  // The selection model exists only once the grid has its model, so this must follow setModel.
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
    logic_->CurrentRow = current.isValid() ? current.row() : -1;
    UpdateCommands();
  });
  // Each column as wide as its caption and, once the grid is filled anew,
  // the occurrences read; the action's text takes the rest.
  FitColumns(grid, logic.Model().columnCount() - 1);
  // Qt's selection model clears itself silently when the model is reset, so the current row is
  // dropped by hand; otherwise a command could act on a row of the former fill.
  connect(&logic.Model(), &QAbstractItemModel::modelReset, this, [this] {
    logic_->CurrentRow = -1;
    UpdateCommands();
  });
  const auto run = [this](QAction* a, bool (TScheduleViewLogic::*command)()) {
    connect(a, &QAction::triggered, this, [this, a, command] {
      // Disabled while the command runs, so that it cannot be started again from behind an open
      // editor. UpdateCommands then sets it by the state of the row.
      a->setEnabled(false);
      try {
        (logic_.get()->*command)();
      } catch (const std::exception& e) {
        qCWarning(lcViews) << "Schedule view: the command failed:" << e.what();
      }
      UpdateCommands();
    });
  };
  run(acNewTask, &TScheduleViewLogic::NewTask);
  run(acEditTask, &TScheduleViewLogic::EditTask);
  run(acDeleteTask, &TScheduleViewLogic::DeleteTask);
  run(acPause, &TScheduleViewLogic::Pause);
  run(acPending, &TScheduleViewLogic::Pending);
  run(acCancel, &TScheduleViewLogic::Cancel);
  connect(tbMaxMin, &QToolButton::clicked, this, &TfmLVCScheduleView::tbMaxMinClick);
  connect(btRefresh, &QToolButton::clicked, this, [this] {
    btRefresh->setEnabled(false);
    logic_->Refresh();
  });
  connect(edLast, &QSpinBox::valueChanged, &logic, &TScheduleViewLogic::SetLastDays);
  connect(edNext, &QSpinBox::valueChanged, &logic, &TScheduleViewLogic::SetNextDays);
  connect(edHour, &QSpinBox::valueChanged, this, [this](int hours) {
    logic_->SetHotHours(hours);
    grid->viewport()->update();
  });
  connect(edAutoRefresh, &QSpinBox::valueChanged, &logic, &TScheduleViewLogic::SetAutoRefresh);
  connect(&logic, &TScheduleViewLogic::DaySpinnersEnabled, this, [this](bool enabled) {
    edLast->setEnabled(enabled);
    edNext->setEnabled(enabled);
  });
  connect(&logic, &TScheduleViewLogic::WorkingChanged, this, [this](bool busy) {
    Lamp(lbWK, busy ? QColor(Qt::yellow) : QColor(Qt::black));
    // The last error stays readable until the worker starts its next fill.
    if (busy) lbWK->setToolTip(QString());
  });
  connect(&logic, &TScheduleViewLogic::FillFailed, this, [this](const QString& message) {
    // The grid keeps its rows; the worker goes on.
    Lamp(lbWK, QColor(Qt::black));
    lbWK->setToolTip(message);
    lbStatus->setText(Tr("The rows could not be read: %1").arg(message));
  });
  connect(&logic, &TScheduleViewLogic::GridChanged, this, [this] {
    // The new rows may hold longer texts, so the columns are fitted again.
    FitColumns(grid, grid->model()->columnCount() - 1);
    btRefresh->setEnabled(true);
    lbStatus->clear();
    grid->viewport()->update();
    UpdateCommands();
  });
  connect(&logic, &TScheduleViewLogic::ClocksChanged, this, [this] { ShowClocks(); });
  connect(&logic, &TScheduleViewLogic::Transmitted, this, [this] {
    Lamp(lbTX, QColor(Qt::green));
    // Starting a running timer begins its 300 milliseconds anew, so a burst of messages keeps the
    // lamp lit.
    tiTX_.start();
  });
  connect(&logic, &TScheduleViewLogic::Received, this, [this] {
    Lamp(lbRX, QColor(Qt::red));
    tiRX_.start();
  });
  for (QTimer* t : {&tiTX_, &tiRX_}) {
    t->setSingleShot(true);
    t->setInterval(300);
  }
  connect(&tiTX_, &QTimer::timeout, this, [this] { Lamp(lbTX, QColor(Qt::black)); });
  connect(&tiRX_, &QTimer::timeout, this, [this] { Lamp(lbRX, QColor(Qt::black)); });
  // Five ticks a second keep the shown seconds close to the clock. This timer and the blinking one
  // are set up here and started by showEvent.
  timer1_.setInterval(200);
  connect(&timer1_, &QTimer::timeout, this, [this] { logic_->Tick(); });
  tiBlink_.setInterval(250);
  connect(&tiBlink_, &QTimer::timeout, this, [this] {
    blinkOn_ = !blinkOn_;
    ShowClocks();
  });
  for (QLabel* l : {lbWK, lbTX, lbRX}) Lamp(l, QColor(Qt::black));
  UpdateCommands();
  ShowClocks();
  ShowPlace();
}

TfmLVCScheduleView::~TfmLVCScheduleView() {
  // The worker is joined while the labels and the grid still exist, because its signals end in
  // handlers that use them.
  timer1_.stop();
  logic_->StopWorker();
}

void TfmLVCScheduleView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A failed load is put in the lamp's tooltip and the log; the window still opens and its clocks
  // run.
  try {
    logic_->Activate();
  } catch (const std::exception& e) {
    qCWarning(lcViews) << "Schedule view: the schedules could not be read:" << e.what();
    lbWK->setToolTip(ExceptionText(e));
  }
  timer1_.start();
  tiBlink_.start();
}

// Being placed in the desktop means having a sub-window as parent; there is no separate flag that
// could disagree with it.
QMdiSubWindow* TfmLVCScheduleView::Frame() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

bool TfmLVCScheduleView::IsChild() const { return Frame() != nullptr; }

void TfmLVCScheduleView::tbMaxMinClick() {
  if (IsChild())
    MakeFree();
  else
    MakeChild();
}

void TfmLVCScheduleView::MakeFree() {
  if (!Frame()) return;
  // The empty frame goes; the view lives on as a free window of the main
  // window, one of the operator's views still, so that it closes with it.
  area_ = FloatView(this, Qt::Window);
  // A free window has no frame to delete it, so it deletes itself when closed. MakeChild takes
  // this back.
  setAttribute(Qt::WA_DeleteOnClose);
  // Qt hides a widget whose parent changes, so it has to be shown again.
  show();
  ShowPlace();
}

void TfmLVCScheduleView::MakeChild() {
  if (IsChild()) return;
  if (!area_) {
    qCInfo(lcViews) << "Schedule view: there is no desktop to go back into";
    return;
  }
  // The desktop's frame owns the view from now on.
  setAttribute(Qt::WA_DeleteOnClose, false);
  DockView(this, area_);
  ShowPlace();
}

void TfmLVCScheduleView::ShowPlace() {
  const bool child = IsChild();
  // The desktop is remembered while the view is in it, for the way back after floating.
  if (child && Frame()->mdiArea()) area_ = Frame()->mdiArea();
  // The caption names the place a click leads to, not the present one. The button is off for a
  // free view that knows no desktop.
  tbMaxMin->setText(child ? Tr("Outside LVC") : Tr("Inside LVC"));
  tbMaxMin->setEnabled(child || area_);
}

bool TfmLVCScheduleView::event(QEvent* event) {
  const bool done = QWidget::event(event);
  // The main window or the desktop may place the view after it is made.
  if (event->type() == QEvent::ParentChange && tbMaxMin) ShowPlace();
  return done;
}

// A left click on the caption of the next-days spinner puts a free view back into the desktop; the
// event is still passed on.
bool TfmLVCScheduleView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbNextDays && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    MakeChild();
  return QWidget::eventFilter(watched, event);
}

void TfmLVCScheduleView::Lamp(QLabel* lamp, const QColor& colour) {
  QPalette p = lamp->palette();
  p.setColor(QPalette::Window, colour);
  // Yellow needs black text to be readable; the other lamp colours take white. The Window colour
  // shows because the lamps fill their own background.
  p.setColor(QPalette::WindowText, colour == QColor(Qt::yellow) ? QColor(Qt::black) : QColor(Qt::white));
  lamp->setPalette(p);
}

// The single place where the commands follow the current row; called after a selection, a fill and
// a command. New does not depend on a row, so it is always on. The title carries the row count,
// for example Schedule View [ 25 ].
void TfmLVCScheduleView::UpdateCommands() {
  const TScheduleCommands c = logic_->CommandsFor(logic_->CurrentRow);
  acEditTask->setEnabled(c.Edit);
  acDeleteTask->setEnabled(c.Delete);
  acPause->setEnabled(c.Pause);
  acPending->setEnabled(c.Pending);
  acCancel->setEnabled(c.Cancel);
  acNewTask->setEnabled(true);
  setWindowTitle(Tr("Schedule View") + QStringLiteral(" [ ") + QString::number(logic_->Model().rowCount()) +
                 QStringLiteral(" ]"));
}

void TfmLVCScheduleView::ShowClocks() {
  // A clock held at the controller's last time says that it stands still.
  const QDateTime shown = logic_->ShownTime();
  lbTime->setText(logic_->ClockStale() && shown.isValid()
                      ? Tr("LINK DOWN") + QStringLiteral("  ") + shown.toString(QStringLiteral("HH:mm:ss"))
                      : ClockText(shown, QString()));
  lbLast->setText(ClockText(logic_->LastTime(), Tr("NO PREV")));
  lbNext->setText(ClockText(logic_->NextTime(), Tr("NO NEXT")));
  // While the next action is near, or there is none, the text alternates between black and red as
  // tiBlink_ flips the flag every 250 milliseconds; otherwise it stays red.
  const bool dark = logic_->NextBlinking() && blinkOn_;
  lbNext->setStyleSheet(dark ? QStringLiteral("color: black") : QStringLiteral("color: red"));
}

}  // namespace talmaro
