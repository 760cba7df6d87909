#pragma once
// Schedules of the book (table Schedule) and their expansion into the
// occurrences that fall in a window of dates. The configuration generator,
// the schedule status list and the operator's schedule view all expand
// schedules through TSchedule::Expand.
//
// Date-times are wall-clock values: the expansion works on the calendar
// fields of each QDateTime (date and time of day), the way the book stores
// them, so a daily 10:00 stays at 10:00 across a change of summer time. A
// null QDateTime stands for the zero date-time of the book (30 December
// 1899, 00:00). The events carry their local offset from UTC as a fixed
// offset (Qt::OffsetFromUTC): their date() and time() are the wall-clock
// fields and they compare with local date-times by the moment.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace talmaro {

// One occurrence of a schedule.
class TEvent {
 public:
  QDateTime Start;
  // Start plus the schedule's duration; null when the duration is not
  // positive.
  QDateTime End;
  std::int32_t IdHwSchedule = 0;
};

// A list of shared items in insertion order. An item may sit in several
// lists at once (AddList appends the same objects, no copies); it is freed
// when the last list or other holder lets go of it.
template <class T>
class TSharedList {
 public:
  int Add(std::shared_ptr<T> item) {
    items_.push_back(std::move(item));
    return Count() - 1;
  }
  int Count() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  T* GetItem(int index) const { return items_[static_cast<size_t>(index)].get(); }
  T* operator[](int index) const { return GetItem(index); }
  const std::shared_ptr<T>& Shared(int index) const { return items_[static_cast<size_t>(index)]; }
  // Appends every item of Other, in order.
  void AddList(const TSharedList& other) { items_.insert(items_.end(), other.items_.begin(), other.items_.end()); }
  void Clear() { items_.clear(); }
  void Reserve(int n) { items_.reserve(static_cast<size_t>(n)); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::shared_ptr<T>> items_;
};

class TEventList : public TSharedList<TEvent> {};

// The offsets of local time from UTC of calendar days, each day's found
// once. Turning calendar fields into a local moment goes through the C
// library's zone settings, which is slow; a day whose every moment has the
// same offset is asked once, a day with a change of summer time for each
// moment. One holder may serve several expansions made together (the
// schedules of one view) but not outlive a change of the zone settings:
// it reads them once.
class TLocalDays {
 public:
  // The local date-time of a calendar date and time of day, carrying its
  // offset from UTC as a fixed offset.
  QDateTime At(const QDate& date, const QTime& time);
  // Whether every moment of the day has the same offset, and which.
  bool Uniform(const QDate& date, int& offset);

 private:
  struct TDay {
    bool uniform = false;
    int offset = 0;
  };
  std::unordered_map<qint64, TDay> days_;
  bool zoneRead_ = false;
};

enum TScheduleKind : std::uint8_t { skInterval = 0, skMonthly = 1, skWeekdays = 2 };

// The Schedule column TimerType as a kind: 1 (Simple) interval, 2 monthly,
// 3 days of the week; any other value the interval kind.
std::uint8_t KindFromTimerType(int timerType);

class TSchedule {
 public:
  // Filled from a Schedule row by every user.
  std::int32_t IntervalDay = 0;  // repetition step in whole days; 0 = IntervalHour
  std::int32_t Weekday = 0;      // bit 0 Monday .. bit 6 Sunday
  std::int32_t Monthly = 0;      // bit 0 January .. bit 11 December
  QDateTime ValidStartTime;      // carried, not used by the expansion
  // Its date starts the series; its time of day is the time of every
  // occurrence of the monthly and weekday kinds.
  QDateTime ActionStartTime;
  QDateTime ActionEndTime;  // ActionEndTime - ActionStartTime is each occurrence's duration
  QDateTime ValidEndTime;   // no occurrence lies after it
  QDateTime IntervalHour;   // step as a time of day, when IntervalDay is 0
  std::uint8_t Kind = skInterval;
  std::int32_t IdHwSchedule = 0;  // copied into every occurrence

  // Filled by the operator's schedule view.
  std::int32_t ConflictAction = 0;  // 0 Normal, 1 Cancel, 2 Overwrite
  std::int32_t EndAction = 0;
  std::int32_t StartAction = 0;
  std::int32_t IdObject = 0;
  std::int32_t Priority = 0;
  QString EndDescription;
  QString StartDescription;
  QByteArray ActionText;  // the crosspoint action in controller hex form

  // The occurrences in [FromDate, min(ValidEndTime, ToDate)] that do not
  // lie before the current time of the PC clock, in time order, at most
  // MaxCount of them (-1: no limit; any other count below 1 gives none).
  //  - interval kind: ActionStartTime + k x step, the step IntervalDay days
  //    or else the whole seconds of IntervalHour (below 1 s: no events);
  //  - monthly kind: the day of ActionStartTime in each chosen month, from
  //    ActionStartTime on; months without that day are passed over;
  //  - weekday kind: each chosen day of the week from ActionStartTime on.
  // The monthly and weekday kinds take the time of day of ActionStartTime.
  // Nothing is listed before ActionStartTime, after the last day of year
  // 9999, or for a kind other than 0 to 2.
  TEventList Expand(int maxCount, const QDateTime& fromDate, const QDateTime& toDate) const;
  // The same with the current time given.
  TEventList Expand(int maxCount, const QDateTime& fromDate, const QDateTime& toDate, const QDateTime& now) const;
  // The same with the local offsets of the days shared with other
  // expansions; a set stop ends the expansion early (seen every few
  // thousand candidates), its list then incomplete.
  TEventList Expand(int maxCount, const QDateTime& fromDate, const QDateTime& toDate, const QDateTime& now,
                    TLocalDays& days, const std::atomic<bool>* stop = nullptr) const;
};

class TScheduleList : public TSharedList<TSchedule> {};

// Typed item access by index.
TEvent* EventListItem(const TEventList& list, int index);
TSchedule* EventListItem(const TScheduleList& list, int index);

// Conflict-action text: 0 "Normal", 1 "Cancel", 2 "Overwrite", else empty.
QString ScheduleModeText(int code);
// A date and time as the programs show them, "dd/MM/yyyy HH:mm:ss"; empty
// for a null time.
QString DateTimeText(const QDateTime& time);
// A stored date and time (a date-time value, or the ISO text a database
// holds, "yyyy-MM-ddTHH:mm:ss" with or without milliseconds) as the
// programs show it; empty for a null or unreadable value.
QString StoredDateTimeText(const QVariant& value);
qint64 DaysToSeconds(qint64 days);
// Whole seconds since midnight (milliseconds dropped); 0 for a null value.
int TimeOfDaySeconds(const QDateTime& time);

}  // namespace talmaro
