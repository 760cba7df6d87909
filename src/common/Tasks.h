#pragma once
// Controller tasks: timed actions held in the controller's scheduler, and
// the list of them that the controller link keeps.

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "common/SortList.h"

namespace talmaro {

enum TaskState : int {
  tsPaused = 0,
  tsPending = 1,
  tsDone = 2,
  tsCanceled = 3,
  tsNextPending = 4,
  tsDeleted = 5,
  tsNotDone = 6,
};

enum TaskOrigin : int { toProgrammed = 0, toUserChanged = 1, toUserDefined = 2 };

class TTask : public TSortItem {
 public:
  explicit TTask(int number);

  std::uint16_t IdSchedule = 0;  // hardware schedule number; 0 = operator task
  QString StartText;             // "ddmmyyhhmmss"
  QString EndText;               // first scheduled moment, or empty
  QByteArray ActionText;         // controller hex form of a crosspoint or GPO action
  std::uint8_t Status = 0;
  std::uint16_t Action = 0;   // hardware action id (macro, salvo)
  int Id = 0;                 // task number as the controller knows it
  std::uint8_t Conflict = 0;  // 0 Normal, 1 Cancel, 2 Overwrite
  int Origin = toProgrammed;
  int Priority = 0;  // 1 .. 31

  void SetStartText(const QString& text) { StartText = text; }
  void SetEndText(const QString& text) { EndText = text; }
  void SetId(int number) { Id = number; }

  // The moment of StartText; a null date-time when the stamp is no valid moment.
  QDateTime StartDateTime() const;
  // EndText, or "000000000000" when it is empty.
  QString GetEndText() const;
  // The moment of EndText; null when empty, and an invalid stamp is cleared.
  QDateTime EndDateTime();
  void SetStart(const QDateTime& dt);
  void SetEnd(const QDateTime& dt);
};

// "ddmmyyhhmmss" of a moment; empty when it cannot be formatted.
QString TaskStamp(const QDateTime& dt);
// The moment of a stamp (year 2000 + yy); null when it is no valid moment.
QDateTime TaskStampToDateTime(const QString& stamp);

class TTaskList : public TSortListOf<TTask> {
 public:
  TTask* FindById(int number) const { return Find(number); }
  // Replaces the task at index (the previous one is freed).
  void PutItem(int index, std::unique_ptr<TTask> task);
  // A task of that schedule whose start stamp equals the stamp of the moment.
  bool HasScheduleTask(int idSchedule, const QDateTime& dt) const;
};

TTask* TaskListItem(const TTaskList& list, int index);
// "Paused", "Pending", ... ; any other value in decimal.
QString TaskStateText(int state);
// "Normal", "Cancel", "Overwrite"; any other value in decimal.
QString TaskModeText(int code);

}  // namespace talmaro
