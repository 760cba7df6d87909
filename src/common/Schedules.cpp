#include "common/Schedules.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <climits>
#include <ctime>

namespace talmaro {

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Wall-clock milliseconds: the Julian day of the calendar date times a
// day, plus the time of day. Exact integer arithmetic on calendar fields.
qint64 WallMs(const QDate& d, qint64 msOfDay) { return d.toJulianDay() * kMsPerDay + msOfDay; }

const qint64 kZeroDateMs = WallMs(QDate(1899, 12, 30), 0);
// The range of a book date-time (years 1 to 9999). The expansion never goes
// on past its end, whatever window it is asked for; values outside it are
// taken to its edges (just past the end for later ones), which keeps the
// arithmetic far from overflow.
const qint64 kFirstMs = WallMs(QDate(1, 1, 1), 0);
const qint64 kLastMs = WallMs(QDate(9999, 12, 31), kMsPerDay - 1);

qint64 WallMs(const QDateTime& dt) {
  if (!dt.isValid()) return kZeroDateMs;
  const QDate d = dt.date();
  if (d.year() < 1) return kFirstMs;
  if (d.year() > 9999) return kLastMs + 1;
  return WallMs(d, dt.time().msecsSinceStartOfDay());
}

QDate DateOf(qint64 ms) { return QDate::fromJulianDay(ms / kMsPerDay); }

// Judges the candidates of one expansion and gathers the listed ones.
class TCollector {
 public:
  TCollector(const TSchedule& s, int maxCount, qint64 from, qint64 to, qint64 now, TLocalDays& days,
             const std::atomic<bool>* stop)
      : days_(days), stop_(stop), id_(s.IdHwSchedule), maxCount_(maxCount == -1 ? INT_MAX : maxCount) {
    start_ = WallMs(s.ActionStartTime);
    duration_ = std::max<qint64>(0, WallMs(s.ActionEndTime) - start_);
    limit_ = std::min({WallMs(s.ValidEndTime), to, kLastMs});
    // Candidates before FromDate and those before the current time are
    // both passed over; the first one listed is at or after both.
    threshold_ = std::max(from, now);
  }

  qint64 Start() const { return start_; }
  qint64 Limit() const { return limit_; }
  qint64 Threshold() const { return threshold_; }
  bool Full() const { return list_.Count() >= maxCount_; }

  // Room for a number of events the caller expects.
  void Expect(qint64 n) { list_.Reserve(static_cast<int>(std::min<qint64>({n, maxCount_, 1 << 22}))); }

  // False when the candidate lies after the limit: the expansion stops.
  bool Offer(qint64 s) {
    if (s > limit_) return false;
    // A series of a step of minutes over a wide window runs to a million
    // candidates: a stop is looked at every few thousand.
    if (stop_ && (++offered_ & 4095) == 0 && stop_->load()) return false;
    if (s >= threshold_) {
      auto e = std::make_shared<TEvent>();
      e->Start = LocalDateTime(s);
      if (duration_ > 0) e->End = LocalDateTime(s + duration_);
      e->IdHwSchedule = id_;
      list_.Add(std::move(e));
    }
    return true;
  }

  TEventList Take() { return std::move(list_); }

 private:
  QDateTime LocalDateTime(qint64 wall) {
    return days_.At(QDate::fromJulianDay(wall / kMsPerDay),
                    QTime::fromMSecsSinceStartOfDay(static_cast<int>(wall % kMsPerDay)));
  }

  TLocalDays& days_;
  const std::atomic<bool>* stop_;
  std::uint32_t offered_ = 0;
  std::int32_t id_;
  int maxCount_;
  qint64 start_ = 0, duration_ = 0, limit_ = 0, threshold_ = 0;
  TEventList list_;
};

void ExpandInterval(const TSchedule& s, TCollector& c) {
  const qint64 step = s.IntervalDay != 0 ? DaysToSeconds(s.IntervalDay) : TimeOfDaySeconds(s.IntervalHour);
  if (step < 1) return;
  const qint64 stepMs = step * 1000;
  // Every candidate before the threshold would be passed over: start at the
  // first one that is not.
  qint64 k = 0;
  if (c.Start() < c.Threshold()) k = (c.Threshold() - c.Start() + stepMs - 1) / stepMs;
  const qint64 firstListed = c.Start() + k * stepMs;
  if (firstListed <= c.Limit()) c.Expect((c.Limit() - firstListed) / stepMs + 1);
  for (; !c.Full(); ++k) {
    if (!c.Offer(c.Start() + k * stepMs)) return;
  }
}

bool MaskBit(std::int32_t mask, int bit) { return (mask >> bit) & 1; }

void ExpandMonthly(const TSchedule& s, TCollector& c) {
  const QDate startDate = DateOf(c.Start());
  const qint64 timeOfDay = c.Start() % kMsPerDay;
  const int day = startDate.day();
  // A mask whose months can never hold the day gives nothing (a pass
  // without a candidate ends the expansion only then: 29 February comes
  // back in leap years, and a first year whose chosen months lie before
  // the start month is followed by years that have them).
  bool usable = false;
  for (int m = 1; m <= 12; ++m)
    usable = usable || (MaskBit(s.Monthly, m - 1) && day <= QDate(2000, m, 1).daysInMonth());
  if (!usable) return;

  int year = startDate.year();
  if (c.Threshold() > c.Start()) year = std::max(year, DateOf(c.Threshold()).year());
  for (;; ++year) {
    if (WallMs(QDate(year, 1, 1), 0) > c.Limit()) return;
    for (int month = 1; month <= 12; ++month) {
      if (c.Full()) return;
      if (!MaskBit(s.Monthly, month - 1)) continue;
      const QDate d(year, month, day);
      if (!d.isValid()) continue;  // 31 April, 29 February of a common year
      const qint64 candidate = WallMs(d, timeOfDay);
      // The series starts at the first action time: the chosen months of
      // the first year that lie before it give no occurrence.
      if (candidate < c.Start()) continue;
      if (!c.Offer(candidate)) return;
    }
  }
}

void ExpandWeekdays(const TSchedule& s, TCollector& c) {
  // Every full month holds every day of the week, so only a mask without a
  // chosen day gives nothing; a first pass (from the start day to the end
  // of its month) without a chosen day does not end the expansion.
  if ((s.Weekday & 0x7F) == 0) return;
  const qint64 timeOfDay = c.Start() % kMsPerDay;
  QDate first = DateOf(c.Start());  // the first pass starts at the start day
  if (c.Threshold() > c.Start()) {
    const QDate t = DateOf(c.Threshold());
    if (t.year() > first.year() || (t.year() == first.year() && t.month() > first.month()))
      first = QDate(t.year(), t.month(), 1);
  }
  for (;;) {
    if (WallMs(first, 0) > c.Limit()) return;
    const int last = first.daysInMonth();
    int dow = first.dayOfWeek();  // ISO: Monday 1 .. Sunday 7
    for (int day = first.day(); day <= last; ++day, dow = dow % 7 + 1) {
      if (c.Full()) return;
      if (!MaskBit(s.Weekday, dow - 1)) continue;
      if (!c.Offer(WallMs(QDate(first.year(), first.month(), day), timeOfDay))) return;
    }
    first = QDate(first.year(), first.month(), 1).addMonths(1);
  }
}

// The offset of local time from UTC at a moment (seconds since the epoch),
// through the zone the C library holds: unlike the conversion of calendar
// fields, this does not look at the zone settings again each time.
bool LoadedOffsetAt(qint64 secs, long& offset) {
  const auto t = static_cast<std::time_t>(secs);
  std::tm fields{};
  if (!localtime_r(&t, &fields)) return false;
  offset = fields.tm_gmtoff;
  return true;
}

const qint64 kEpochDay = QDate(1970, 1, 1).toJulianDay();
constexpr qint64 kSecsPerDay = 86400;

// Whether the day lies two days or more away from every change of the
// offset, and its offset: the offset at its first and last second and two
// days on either side agree. Such a day's moments each have one local
// date-time and the reverse, as the conversion of calendar fields gives it.
bool SettledDay(const QDate& date, int& offset) {
  if (date.year() < 1971 || date.year() > 2099) return false;
  const qint64 midnight = (date.toJulianDay() - kEpochDay) * kSecsPerDay;
  long guess = 0, o = 0;
  if (!LoadedOffsetAt(midnight, guess) || !LoadedOffsetAt(midnight - guess, o)) return false;
  const qint64 first = midnight - o, last = first + kSecsPerDay - 1;
  for (const qint64 at : {first, last, first - 2 * kSecsPerDay, last + 2 * kSecsPerDay}) {
    long other = 0;
    if (!LoadedOffsetAt(at, other) || other != o) return false;
  }
  offset = static_cast<int>(o);
  return true;
}

}  // namespace

bool TLocalDays::Uniform(const QDate& date, int& offset) {
  // A day is asked for its first and last moment; when both have the same
  // offset, so has every moment between them.
  auto [it, fresh] = days_.try_emplace(date.toJulianDay());
  if (fresh) {
    // The zone settings are read once for the holder; a day far from a
    // change of the offset is then answered from the zone held, any other
    // day through the conversion of calendar fields.
    if (!zoneRead_) {
      tzset();
      zoneRead_ = true;
    }
    int settled = 0;
    if (SettledDay(date, settled)) {
      it->second = {true, settled};
    } else {
      const QDateTime first(date, QTime(0, 0)), last(date, QTime(23, 59, 59, 999));
      it->second = {first.isValid() && last.isValid() && first.offsetFromUtc() == last.offsetFromUtc(),
                    first.offsetFromUtc()};
    }
  }
  offset = it->second.offset;
  return it->second.uniform;
}

QDateTime TLocalDays::At(const QDate& date, const QTime& time) {
  int offset = 0;
  if (Uniform(date, offset)) return QDateTime(date, time, Qt::OffsetFromUTC, offset);
  const QDateTime exact(date, time);
  return exact.toOffsetFromUtc(exact.offsetFromUtc());
}

std::uint8_t KindFromTimerType(int timerType) {
  switch (timerType) {
    case 2:
      return skMonthly;
    case 3:
      return skWeekdays;
    default:
      return skInterval;
  }
}

TEventList TSchedule::Expand(int maxCount, const QDateTime& fromDate, const QDateTime& toDate) const {
  return Expand(maxCount, fromDate, toDate, QDateTime::currentDateTime());
}

TEventList TSchedule::Expand(int maxCount, const QDateTime& fromDate, const QDateTime& toDate,
                             const QDateTime& now) const {
  TLocalDays days;
  return Expand(maxCount, fromDate, toDate, now, days);
}

TEventList TSchedule::Expand(int maxCount, const QDateTime& fromDate, const QDateTime& toDate, const QDateTime& now,
                             TLocalDays& days, const std::atomic<bool>* stop) const {
  TCollector c(*this, maxCount, WallMs(fromDate), WallMs(toDate), WallMs(now), days, stop);
  if (c.Full()) return c.Take();
  switch (Kind) {
    case skInterval:
      ExpandInterval(*this, c);
      break;
    case skMonthly:
      ExpandMonthly(*this, c);
      break;
    case skWeekdays:
      ExpandWeekdays(*this, c);
      break;
    default:
      break;
  }
  return c.Take();
}

TEvent* EventListItem(const TEventList& list, int index) { return list.GetItem(index); }
TSchedule* EventListItem(const TScheduleList& list, int index) { return list.GetItem(index); }

QString DateTimeText(const QDateTime& time) {
  return time.isValid() ? time.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

QString StoredDateTimeText(const QVariant& value) {
  if (value.isNull()) return {};
  if (value.typeId() == QMetaType::QDateTime) return DateTimeText(value.toDateTime());
  const QString text = value.toString().trimmed();
  QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!time.isValid()) time = QDateTime::fromString(text, Qt::ISODate);
  return DateTimeText(time);
}

QString ScheduleModeText(int code) {
  switch (code) {
    case 0:
      return QStringLiteral("Normal");
    case 1:
      return QStringLiteral("Cancel");
    case 2:
      return QStringLiteral("Overwrite");
    default:
      return {};
  }
}

qint64 DaysToSeconds(qint64 days) { return days * 86400; }

int TimeOfDaySeconds(const QDateTime& time) { return time.isValid() ? time.time().msecsSinceStartOfDay() / 1000 : 0; }

}  // namespace talmaro
