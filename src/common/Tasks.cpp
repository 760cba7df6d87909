/*
 * Converts task moments between QDateTime and the twelve-digit stamp text that tasks store, and
 * searches the task list by schedule. SetStart and SetEnd go through TaskStamp, StartDateTime and
 * EndDateTime through TaskStampToDateTime, so both directions share one order: day, month, year,
 * hour, minute, second. TaskStateText and TaskModeText turn codes into display words.
 */
#include "common/Tasks.h"

namespace talmaro {

TTask::TTask(int number) : TSortItem(number, 0), Id(number) {}

namespace {

// Two decimal digits of the stamp at index (0-based), or the default when
// they are not a number.
int StampPair(const QString& stamp, int index, int def) {
  bool ok = false;
  const int v = stamp.mid(index, 2).toInt(&ok);
  return ok && stamp.mid(index, 2).size() == 2 ? v : def;
}

}  // namespace

QDateTime TaskStampToDateTime(const QString& stamp) {
  // A stamp cut short still gives a moment: "0503" takes the defaults for the rest and becomes 5
  // March 2000, 00:00:00.
  const int day = StampPair(stamp, 0, 1);
  const int month = StampPair(stamp, 2, 1);
  const int year = 2000 + StampPair(stamp, 4, 0);
  const int hour = StampPair(stamp, 6, 0);
  const int minute = StampPair(stamp, 8, 0);
  const int second = StampPair(stamp, 10, 0);
  const QDate d(year, month, day);
  const QTime t(hour, minute, second);
  // Digits that are present but out of range are not replaced: "310224120000" (31 February) ends
  // here as a null date-time.
  if (!d.isValid() || !t.isValid()) return {};
  return QDateTime(d, t);
}

QString TaskStamp(const QDateTime& dt) {
  if (!dt.isValid()) return {};
  return dt.toString(QStringLiteral("ddMMyyHHmmss"));
}

QDateTime TTask::StartDateTime() const { return TaskStampToDateTime(StartText); }

QString TTask::GetEndText() const { return EndText.isEmpty() ? QStringLiteral("000000000000") : EndText; }

QDateTime TTask::EndDateTime() {
  if (EndText.isEmpty()) return {};
  const QDateTime dt = TaskStampToDateTime(EndText);
  if (!dt.isValid()) EndText.clear();
  return dt;
}

void TTask::SetStart(const QDateTime& dt) {
  const QString s = TaskStamp(dt);
  // An invalid moment gives an empty stamp and leaves the earlier StartText in place.
  if (!s.isEmpty()) StartText = s;
}

void TTask::SetEnd(const QDateTime& dt) {
  const QString s = TaskStamp(dt);
  if (!s.isEmpty()) EndText = s;
}

void TTaskList::PutItem(int index, std::unique_ptr<TTask> task) {
  // The place is not searched for: the new task's Key must fit between its neighbours, or Find
  // goes wrong.
  items_[static_cast<size_t>(index)] = std::move(task);
}

bool TTaskList::HasScheduleTask(int idSchedule, const QDateTime& dt) const {
  const QString stamp = TaskStamp(dt);
  for (int i = Count() - 1; i >= 0; --i) {
    const TTask* t = Item(i);
    if (t && t->IdSchedule == idSchedule && t->StartText == stamp) return true;
  }
  return false;
}

TTask* TaskListItem(const TTaskList& list, int index) { return list.Item(index); }

QString TaskStateText(int state) {
  switch (state) {
    case tsPaused:
      return QStringLiteral("Paused");
    case tsPending:
      return QStringLiteral("Pending");
    case tsDone:
      return QStringLiteral("Done");
    case tsCanceled:
      return QStringLiteral("Canceled");
    case tsNextPending:
      return QStringLiteral("Next Pending");
    case tsDeleted:
      return QStringLiteral("Deleted");
    case tsNotDone:
      return QStringLiteral("Not Done");
    default:
      return QString::number(state);
  }
}

QString TaskModeText(int code) {
  switch (code) {
    case 0:
      return QStringLiteral("Normal");
    case 1:
      return QStringLiteral("Cancel");
    case 2:
      return QStringLiteral("Overwrite");
    default:
      return QString::number(code);
  }
}

}  // namespace talmaro
