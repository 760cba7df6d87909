// The "Schedules" step: the book's timed schedules as scheduler.cfg and
// eventscheduler.cfg, the kept occurrences of alarm timers as eventtask.cfg
// and those entered without a schedule as task.cfg. "Now" is the build's
// Clock.

#include <QSqlQuery>

#include <functional>

#include "common/Schedules.h"
#include "database/SqlHelpers.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/udmGenerateMXActions.h"
#include "setup/config/udmGenerateMXConfig.h"

namespace talmaro {

namespace {

int IntOr0(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }
// Null and values outside 0 to 2 come out as 0, so a stored 3 is written as conflict action 0.
int ConflictOf(const QVariant& v) {
  const int c = IntOr0(v);
  return (c >= 0 && c <= 2) ? c : 0;
}

// The kept occurrences of a schedule (those without one for a null id);
// Actions gives the start and end actions of an object.
void AddTasks(const QSqlDatabase& db, TMxTaskList& list, const QVariant& idSchedule, int priority,
              const std::function<void(int, int, int, int, int, int&, int&)>& actions) {
  // The left join keeps occurrences whose object no longer exists. Their SO.IdObject, column 7, is
  // then null, which the loop uses to tell them apart.
  QString sql = QStringLiteral(
      "SELECT T.IdEvent, T.ActionStartTime, T.ActionEndTime, T.ConflictAction, T.Hold, T.ObjectType, T.IdObject, "
      "SO.IdObject, SO.IdSalvo, SO.IdMacro, SO.Connected "
      "FROM ScheduleStatus T LEFT JOIN ScheduleObject SO ON SO.IdObject = T.IdObject WHERE ");
  // An SQL comparison with null matches no row, so the null id needs its own text, and then no
  // value is bound.
  sql += idSchedule.isNull() ? QStringLiteral("T.IdSchedule IS NULL") : QStringLiteral("T.IdSchedule = ?");
  sql += QStringLiteral(" ORDER BY T.IdEvent");
  QSqlQuery q = OpenSql(db, sql, idSchedule.isNull() ? QVariantList() : QVariantList{idSchedule});
  while (q.next()) {
    // The task is added before the hold check, so a held occurrence stays in the list with its
    // times and priority and merely keeps the action values a new TMxTask has.
    TMxTask& t = list.Add();
    t.IdSchedule = IntOr0(idSchedule);
    t.IdEvent = IntOr0(q.value(0));
    t.Start = q.value(1).toDateTime();
    t.End = q.value(2).toDateTime();
    t.ConflictAction = ConflictOf(q.value(3));
    t.Priority = priority;
    // On hold, or its object is gone: no actions.
    if (IntOr0(q.value(4)) != 0 || q.value(7).isNull()) continue;
    // The callback receives type, object, salvo, macro and the connected flag, and writes both
    // results straight into the task through its reference parameters.
    actions(IntOr0(q.value(5)), IntOr0(q.value(6)), IntOr0(q.value(8)), IntOr0(q.value(9)), IntOr0(q.value(10)),
            t.StartAction, t.EndAction);
  }
}

}  // namespace

// 01:30:15 gives 3600 + 1800 + 15 = 5415. An invalid time counts as 0.
int TdmGenerateMXConfig::SecondsOfDay(const QTime& time) {
  return time.isValid() ? time.hour() * 3600 + time.minute() * 60 + time.second() : 0;
}

// Uses the same join and sort order as the main query of BuildSchedules, so both run through the
// schedules in the same sequence. Change the two together.
void TdmGenerateMXConfig::CollectHwSchedules() {
  hwSchedules_.clear();
  QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT S.IdHwSchedule FROM Schedule S, ScheduleObject SO "
                                               "WHERE S.IdObject = SO.IdObject "
                                               "ORDER BY S.isAlarm, S.ValidStartTime, S.IdSchedule"));
  while (q.next()) hwSchedules_.append(q.value(0).toString());
}

// No profile, or profile 0, gives 1. A profile that yields no value gives 0, while one whose
// priority is null or not positive gives 1.
int TdmGenerateMXConfig::SchedulePriority(const QVariant& idAccessProfile) {
  if (idAccessProfile.isNull() || idAccessProfile.toInt() == 0) return 1;
  const QVariant p =
      SqlValue(Book(), QStringLiteral("SELECT OperatePriority FROM AccessProfile WHERE IdAccessProfile = ?"),
               {idAccessProfile.toInt()});
  if (!p.isValid()) return 0;
  return IntOr0(p) > 0 ? IntOr0(p) : 1;
}

// -1 stands for "no action". Both results are preset to it, so an unknown object type, or a call
// before actions_ exists, leaves the two at -1.
void TdmGenerateMXConfig::ObjectActions(int objectType, int idObject, int idSalvo, int idMacro, int connected,
                                        int& start, int& end) const {
  start = -1;
  end = -1;
  if (!actions_) return;
  switch (objectType) {
    case 1:
      start = actions_->FindAction(idObject, 0);
      end = actions_->FindAction(idObject, 1);
      break;
    case 2:
      // The flag asks for the release action when true and the take action when false. With
      // connected at 1 the schedule takes the salvo at its start and releases it at its end; with
      // any other value it does the reverse.
      start = actions_->GetSalvoAction(idSalvo, connected != 1);
      end = actions_->GetSalvoAction(idSalvo, connected == 1);
      break;
    case 3:
      // A macro has no counterpart to undo it, so end stays -1.
      start = actions_->GetMacroAction(idMacro);
      break;
    case 4:
      start = actions_->FindGPOAction(idObject);
      // The end action follows the start; without a start there is none.
      end = start > 0 ? start + 1 : -1;
      break;
    default:
      break;
  }
}

// The occurrences inherit the priority already worked out for their schedule, so the access
// profile is not looked up again for each one.
void TdmGenerateMXConfig::BuildAlarmTasks(int idSchedule, const TMxSchedule& schedule) {
  AddTasks(Book(), *eventTasks_, idSchedule, schedule.Priority,
           [this](int type, int object, int salvo, int macro, int connected, int& start, int& end) {
             ObjectActions(type, object, salvo, macro, connected, start, end);
           });
}

// The null id selects occurrences without a schedule. They get IdSchedule 0 and the fixed priority
// 1, as there is no access profile to take one from.
void TdmGenerateMXConfig::BuildOrphanTasks() {
  AddTasks(Book(), *tasks_, QVariant(), 1,
           [this](int type, int object, int salvo, int macro, int connected, int& start, int& end) {
             ObjectActions(type, object, salvo, macro, connected, start, end);
           });
}

// Actions must be built before this runs, since ObjectActions reads them. The four lists are made
// anew, so a second call does not add to the first result.
void TdmGenerateMXConfig::BuildSchedules() {
  CollectHwSchedules();
  schedules_ = std::make_unique<TMxScheduleList>();
  tasks_ = std::make_unique<TMxTaskList>();
  eventSchedules_ = std::make_unique<TMxEventScheduleList>();
  eventTasks_ = std::make_unique<TMxEventTaskList>();
  const QDateTime now = Clock();

  QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT S.IdSchedule, S.ValidStartTime, S.ValidEndTime, "
                                               "S.ActionStartTime, S.ActionEndTime, S.TimerType, S.IntervalDay, "
                                               "S.IntervalHour, S.Monthly, S.Weekday, S.IdAccessProfile, "
                                               "S.ObjectType, S.IdObject, SO.IdSalvo, SO.IdMacro, SO.Connected, "
                                               "S.ConflictAction, S.isAlarm FROM Schedule S, ScheduleObject SO "
                                               "WHERE S.IdObject = SO.IdObject "
                                               "ORDER BY S.isAlarm, S.ValidStartTime, S.IdSchedule"));
  struct TRow {
    TMxSchedule Item;
    bool Alarm;
  };
  // Rows are gathered here and sorted into the lists only after the query is finished, so the
  // occurrence queries of BuildAlarmTasks run with this one closed.
  std::vector<TRow> rows;
  while (q.next()) {
    TSchedule calc;
    calc.ValidStartTime = q.value(1).toDateTime();
    calc.ValidEndTime = q.value(2).toDateTime();
    calc.ActionStartTime = q.value(3).toDateTime();
    calc.ActionEndTime = q.value(4).toDateTime();
    calc.Kind = KindFromTimerType(IntOr0(q.value(5)));
    calc.IntervalDay = IntOr0(q.value(6));
    calc.IntervalHour = q.value(7).toDateTime();
    calc.Monthly = IntOr0(q.value(8));
    calc.Weekday = IntOr0(q.value(9));

    TMxSchedule s;
    s.IdSchedule = IntOr0(q.value(0));
    s.ValidStart = calc.ValidStartTime;
    s.ValidEnd = calc.ValidEndTime;
    // The first occurrence that starts after now; when none is to come, the
    // last one of the day before.
    const QDateTime after = now.addMSecs(1);
    // The added millisecond puts the lower bound strictly after now, so an occurrence starting at
    // this very moment is not taken as the next one.
    TEventList next = calc.Expand(1, after, calc.ValidEndTime, after);
    if (next.IsEmpty()) {
      const QDateTime dayBefore = now.addDays(-1);
      next = calc.Expand(-1, dayBefore, now, dayBefore);
    }
    if (!next.IsEmpty()) {
      const TEvent& e = *next[next.Count() - 1];
      s.NextStart = e.Start;
      // An end that is missing or lies before the start is replaced by the start. An occurrence
      // from 10:00 to 09:00 becomes 10:00 to 10:00.
      s.NextEnd = (e.End.isNull() || e.End < e.Start) ? e.Start : e.End;
    } else {
      // With no occurrence on either side of now, the schedule's own action times go out as they
      // are stored.
      s.NextStart = calc.ActionStartTime;
      s.NextEnd = calc.ActionEndTime;
    }
    // The book counts timer types from 1, the list from 0. A null type becomes -1, matches no case
    // below and leaves Period at its initial value.
    s.TimerType = IntOr0(q.value(5)) - 1;
    s.Priority = SchedulePriority(q.value(10));
    ObjectActions(IntOr0(q.value(11)), IntOr0(q.value(12)), IntOr0(q.value(13)), IntOr0(q.value(14)),
                  IntOr0(q.value(15)), s.StartAction, s.EndAction);
    switch (s.TimerType) {
      case 0:
        // Only the time part of IntervalHour counts. One day and 02:00 give 7200 + 86400 = 93600
        // seconds.
        s.Period = SecondsOfDay(calc.IntervalHour.time()) + calc.IntervalDay * 86400;
        break;
      case 1:
        s.Period = calc.Monthly;
        break;
      case 2:
        s.Period = calc.Weekday;
        break;
      default:
        break;
    }
    s.ConflictAction = ConflictOf(q.value(16));
    rows.push_back({s, IntOr0(q.value(17)) != 0});
  }
  q.finish();
  for (TRow& r : rows) {
    if (r.Alarm) {
      BuildAlarmTasks(r.Item.IdSchedule, r.Item);
      eventSchedules_->Add(std::make_unique<TMxSchedule>(r.Item));
    } else {
      // The order of this list matters beyond the file: UpdateSchedules writes each entry's
      // 1-based position into the book as its hardware number.
      schedules_->Add(std::make_unique<TMxSchedule>(r.Item));
    }
  }
  BuildOrphanTasks();
  qCDebug(lcConfig) << "Schedules:" << schedules_->Count() << "timed," << eventSchedules_->Count() << "alarm timers,"
                    << tasks_->Count() << "tasks," << eventTasks_->Count() << "alarm tasks";
}

}  // namespace talmaro
