#include "control/views/ScheduleFill.h"

#include <QHash>
#include <algorithm>
#include <chrono>

#include "control/views/ViewsLog.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(); }

// How many rows a fill makes or indexes between two looks at the stop.
constexpr size_t kStopCheck = 4096;

// Pending while the controller's time lies more than a second before the
// moment, else done.
int StatusAt(const QDateTime& controllerTime, const QDateTime& moment) {
  return controllerTime.msecsTo(moment) > 1000 ? tsPending : tsDone;
}

// The fill's limits as instants, found once: a local date-time finds its
// instant through the C library's zone settings each time it is compared.
struct TFillMoments {
  explicit TFillMoments(const TScheduleFillInput& in)
      : clock(in.ControllerTime), valid(in.ControllerTime.isValid() && in.To.isValid()) {
    if (valid) clockMs = in.ControllerTime.toMSecsSinceEpoch(), toMs = in.To.toMSecsSinceEpoch();
  }

  int StatusAt(const QDateTime& moment) const {
    if (!valid || !moment.isValid()) return talmaro::StatusAt(clock, moment);
    return moment.toMSecsSinceEpoch() - clockMs > 1000 ? tsPending : tsDone;
  }
  bool NotAfterTo(const QDateTime& moment, const QDateTime& to) const {
    return valid && moment.isValid() ? moment.toMSecsSinceEpoch() <= toMs : moment <= to;
  }

  const QDateTime& clock;
  bool valid;
  qint64 clockMs = 0, toMs = 0;
};

// Sorts the rows by time, keeping the order of rows of the same moment.
void SortByTime(TScheduleRows& rows) {
  std::vector<std::pair<qint64, size_t>> keys;
  keys.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // An invalid time has no instant: such rows are sorted the plain way.
    if (!rows[i].Time.isValid()) {
      std::stable_sort(rows.begin(), rows.end(),
                       [](const TScheduleRow& a, const TScheduleRow& b) { return a.Time < b.Time; });
      return;
    }
    keys.emplace_back(rows[i].Time.toMSecsSinceEpoch(), i);
  }
  std::sort(keys.begin(), keys.end());
  TScheduleRows sorted;
  sorted.reserve(rows.size());
  for (const auto& key : keys) sorted.push_back(std::move(rows[key.second]));
  rows = std::move(sorted);
}

using TRowKey = QPair<int, QString>;

}  // namespace

TScheduleRows FillScheduleRows(const TScheduleFillInput& input, const std::atomic<bool>* stop) {
  TScheduleRows rows;
  int nextId = 1;
  const TFillMoments moments(input);
  if (input.Schedules) {
    // The schedules mostly fall on the same days: each day's local offset
    // is found once for all of them. The rows of all occurrences are then
    // made in room taken once.
    TLocalDays days;
    std::vector<std::pair<const TSchedule*, TEventList>> expanded;
    expanded.reserve(static_cast<size_t>(input.Schedules->Count()));
    size_t most = input.Tasks.size();
    for (const auto& schedule : *input.Schedules) {
      if (Stopped(stop)) break;
      expanded.emplace_back(schedule.get(), schedule->Expand(input.MaxEventsBySchedule, input.From, input.To,
                                                             input.ControllerTime, days, stop));
      most += 2 * static_cast<size_t>(expanded.back().second.Count());
    }
    if (Stopped(stop)) return rows;
    rows.reserve(most);
    // A stop is seen every few thousand occurrences: the rows of a wide
    // window take a while to make.
    size_t made = 0;
    for (const auto& [schedule, events] : expanded) {
      for (const auto& event : events) {
        if (++made % kStopCheck == 0 && Stopped(stop)) return rows;
        TScheduleRow row;
        row.Status = moments.StatusAt(event->Start);
        row.Time = event->Start;
        row.ExpectedTime = event->Start;
        row.Type = srtStart;
        row.ActionType = toProgrammed;
        row.ActionName = schedule->StartDescription;
        row.OnConflict = schedule->ConflictAction;
        row.IDSchedule = schedule->IdHwSchedule;
        row.IDAction = schedule->StartAction;
        row.PhysicAction = schedule->ActionText;
        row.Priority = schedule->Priority;
        row.IDObject = schedule->IdObject;
        row.TimeStamp = TaskStamp(event->Start);
        row.ID = nextId++;
        const QDateTime& end = event->End;
        if (end.isValid() && end != event->Start && moments.NotAfterTo(end, input.To)) {
          rows.push_back(row);
          row.Status = moments.StatusAt(end);
          row.Time = end;
          row.ExpectedTime = end;
          row.Type = srtEnd;
          row.ActionName = schedule->EndDescription;
          row.IDAction = schedule->EndAction;
          row.TimeStamp = TaskStamp(end);
          row.ID = nextId++;
        }
        rows.push_back(std::move(row));
      }
    }
  }
  if (Stopped(stop)) return rows;
  // The tasks: a task of an occurrence (same schedule and stamp) takes over
  // its row; looked up by schedule number and stamp, not row by row.
  QHash<TRowKey, size_t> index;
  index.reserve(static_cast<qsizetype>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    if ((i + 1) % kStopCheck == 0 && Stopped(stop)) return rows;
    index.insert(TRowKey(rows[i].IDSchedule, rows[i].TimeStamp), i);
  }
  for (TTask task : input.Tasks) {
    if (Stopped(stop)) break;
    const QDateTime start = task.StartDateTime();
    if (!start.isValid() || start < input.From || start > input.To) continue;
    const TRowKey key(task.IdSchedule, task.GetEndText());
    size_t at = 0;
    const auto it = index.constFind(key);
    if (it != index.cend()) {
      at = *it;
    } else {
      TScheduleRow row;
      row.Type = srtUser;
      row.ID = nextId++;
      rows.push_back(row);
      at = rows.size() - 1;
      index.insert(key, at);
    }
    TScheduleRow& row = rows[at];
    row.Status = task.Status;
    row.Time = start;
    row.ActionType = task.Origin;
    row.OnConflict = task.Conflict;
    row.IDTask = task.Id;
    row.IDSchedule = task.IdSchedule;
    row.IDAction = task.Action;
    row.PhysicAction = task.ActionText;
    row.LogicAction = task.ActionText;
    row.ExpectedTime = task.EndDateTime();
    row.Priority = task.Priority;
  }
  if (Stopped(stop)) return rows;
  SortByTime(rows);
  return rows;
}

// --- worker -------------------------------------------------------------------------------------

TFillDataThread::TFillDataThread(TScheduleFillInput first, QObject* parent)
    : QThread(parent), pending_(std::move(first)) {
  qRegisterMetaType<std::shared_ptr<TScheduleRows>>();
  refresh_ = true;
}

TFillDataThread::~TFillDataThread() { StopAndJoin(); }

void TFillDataThread::RequestRefresh(TScheduleFillInput input) {
  {
    const std::lock_guard lock(mutex_);
    pending_ = std::move(input);
    refresh_ = true;
  }
  wake_.notify_all();
}

void TFillDataThread::StopAndJoin() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  wait();
}

void TFillDataThread::FillOnce(const TScheduleFillInput& input) {
  Q_EMIT Working(true);
  try {
    auto rows = std::make_shared<TScheduleRows>(FillScheduleRows(input, &stop_));
    if (!stop_)
      Q_EMIT Filled(std::move(rows));
    else
      qCInfo(lcViews) << "Schedule view: the fill was stopped with" << rows->size() << "rows made";
  } catch (const std::exception& e) {
    qCWarning(lcViews) << "Schedule view: filling the rows failed:" << e.what();
    Q_EMIT Failed(ExceptionText(e));
  }
  Q_EMIT Working(false);
}

void TFillDataThread::run() {
  while (!stop_) {
    TScheduleFillInput input;
    {
      std::unique_lock lock(mutex_);
      // Polls every 100 ms, and wakes at once on a request or the stop.
      wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_.load() || refresh_.load(); });
      if (stop_) break;
      if (!refresh_) continue;
      input = std::move(pending_);
      pending_ = TScheduleFillInput{};
      refresh_ = false;
    }
    FillOnce(input);
  }
}

}  // namespace talmaro
