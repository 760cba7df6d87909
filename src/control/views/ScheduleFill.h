#pragma once
// The rows of the schedule view and the worker that computes them: every
// start and end of every schedule occurrence in a window of days, merged
// with the controller's tasks (a task of a schedule occurrence takes over
// the occurrence's row; any other task is a row of its own), in time order.
//
// The worker never touches the controller link: it works on a copy of the
// link's task list taken on the main thread when a fill is asked for, and
// hands each finished set of rows over whole, to be swapped into the grid
// on the main thread.

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "common/Schedules.h"
#include "common/Tasks.h"

namespace talmaro {

// Row types.
enum TScheduleRowType : int { srtStart = 0, srtEnd = 1, srtUser = 2 };

struct TScheduleRow {
  int Status = tsPending;
  QDateTime Time;
  int Type = srtStart;
  int ActionType = toProgrammed;  // the task's Origin
  QString ActionName;
  int OnConflict = 0;
  int IDTask = -1;     // -1: a schedule row without a task
  int IDSchedule = 0;  // the schedule's hardware number; 0 for an operator's task
  int IDAction = 0;
  QByteArray PhysicAction;
  QByteArray LogicAction;  // the task's action text; empty for schedule rows
  QDateTime ExpectedTime;
  int Priority = 1;
  int IDObject = 0;
  QString TimeStamp;  // "ddmmyyhhmmss" of the scheduled moment
  int ID = 0;         // order of making
};

using TScheduleRows = std::vector<TScheduleRow>;

// What one fill works on.
struct TScheduleFillInput {
  std::shared_ptr<const TScheduleList> Schedules;
  std::vector<TTask> Tasks;  // copy of the link's list
  QDateTime From;
  QDateTime To;
  QDateTime ControllerTime;
  int MaxEventsBySchedule = 1000;
};

// The rows of one fill, sorted by time. Stops early (with what it has) when
// Stop becomes true.
TScheduleRows FillScheduleRows(const TScheduleFillInput& input, const std::atomic<bool>* stop = nullptr);

// The worker thread: one fill at its start, then one per refresh request,
// until it is stopped. Each finished fill is announced by Filled (queued to
// the receiver's thread); a failure by Failed, after which it goes on. A
// fill the stop cuts off hands nothing over; the log tells how far it got.
class TFillDataThread : public QThread {
  Q_OBJECT
 public:
  explicit TFillDataThread(TScheduleFillInput first, QObject* parent = nullptr);
  // Stops and joins.
  ~TFillDataThread() override;

  // A new fill with this input (the latest request wins).
  void RequestRefresh(TScheduleFillInput input);
  // Sets the stop flag and waits until the thread has ended.
  void StopAndJoin();
  bool RefreshPending() const { return refresh_.load(); }

 Q_SIGNALS:
  void Working(bool busy);
  void Filled(std::shared_ptr<talmaro::TScheduleRows> rows);
  void Failed(const QString& message);

 protected:
  void run() override;

 private:
  void FillOnce(const TScheduleFillInput& input);

  std::mutex mutex_;
  std::condition_variable wake_;
  TScheduleFillInput pending_;
  std::atomic<bool> refresh_{false};
  std::atomic<bool> stop_{false};
};

}  // namespace talmaro

Q_DECLARE_METATYPE(std::shared_ptr<talmaro::TScheduleRows>)
