#include "control/views/ScheduleFill.h"

#include <QHash>
#include <algorithm>
#include <chrono>

#include "control/views/ViewsLog.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(); }

// Pending while the controller's time lies more than a second before the
// moment, else done.
int StatusAt(const QDateTime& controllerTime, const QDateTime& moment) {
  return controllerTime.msecsTo(moment) > 1000 ? tsPending : tsDone;
}

using TRowKey = QPair<int, QString>;

}  // namespace

TScheduleRows FillScheduleRows(const TScheduleFillInput& input, const std::atomic<bool>* stop) {
  TScheduleRows rows;
  int nextId = 1;
  if (input.Schedules) {
    for (const auto& schedule : *input.Schedules) {
      if (Stopped(stop)) return rows;
      const TEventList events = schedule->Expand(input.MaxEventsBySchedule, input.From, input.To, input.ControllerTime);
      for (const auto& event : events) {
        TScheduleRow row;
        row.Status = StatusAt(input.ControllerTime, event->Start);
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
        rows.push_back(row);
        const QDateTime& end = event->End;
        if (end.isValid() && end != event->Start && end <= input.To) {
          row.Status = StatusAt(input.ControllerTime, end);
          row.Time = end;
          row.ExpectedTime = end;
          row.Type = srtEnd;
          row.ActionName = schedule->EndDescription;
          row.IDAction = schedule->EndAction;
          row.TimeStamp = TaskStamp(end);
          row.ID = nextId++;
          rows.push_back(row);
        }
      }
    }
  }
  // The tasks: a task of an occurrence (same schedule and stamp) takes over
  // its row; looked up by schedule number and stamp, not row by row.
  QHash<TRowKey, size_t> index;
  index.reserve(static_cast<qsizetype>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) index.insert(TRowKey(rows[i].IDSchedule, rows[i].TimeStamp), i);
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
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TScheduleRow& a, const TScheduleRow& b) { return a.Time < b.Time; });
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
    if (!stop_) Q_EMIT Filled(std::move(rows));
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
