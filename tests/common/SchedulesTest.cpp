/*
 * Checks how a TSchedule is turned into a list of events. Helpers build local times and ready-made
 * schedules; a test changes a few fields, calls Expand with a maximum count, a window and a clock,
 * and compares the starts and ends that come back. Fixed cases cover the three kinds, their masks,
 * the edges of window and clock, and summer time, while a seeded random test compares Expand with
 * a plain walk written here. Most schedules lie around 2090 and the clock is usually passed in,
 * which keeps the results apart from the day of the run.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QTime>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "common/Schedules.h"
#include "support/TimeZoneScope.h"

using namespace talmaro;
using talmaro::test::TimeZoneScope;

namespace {

// No time zone is named, so Qt takes the fields as local time. For IntervalHour the date part is a
// mere carrier: At(1899, 12, 30, 1) stands for a step of one hour.
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

std::vector<QDateTime> Starts(const TEventList& list) {
  std::vector<QDateTime> out;
  for (const auto& e : list) out.push_back(e->Start);
  return out;
}

// A schedule of the given kind from Start, valid until far ahead.
TSchedule Make(std::uint8_t kind, const QDateTime& start) {
  TSchedule s;
  s.Kind = kind;
  s.ActionStartTime = start;
  // Equal start and end mean a duration of zero, for which events carry no valid End. Tests of
  // durations overwrite this field.
  s.ActionEndTime = start;
  // An unset ValidEndTime would leave the expansion empty, so a far limit is the neutral choice.
  s.ValidEndTime = At(2200, 1, 1);
  s.IdHwSchedule = 42;
  return s;
}

TSchedule Daily(const QDateTime& start) {
  TSchedule s = Make(skInterval, start);
  // A non-zero IntervalDay takes precedence over IntervalHour, which can therefore stay unset
  // here.
  s.IntervalDay = 1;
  return s;
}

// A clock well before every schedule of these tests.
const QDateTime kEarlyClock = At(2000, 1, 1);

}  // namespace

TEST(Schedules, DailyIntervalFromTheFirstActionTime) {
  const QDateTime d = At(2090, 6, 10);
  TSchedule s = Daily(d.addSecs(10 * 3600));
  // -1 asks for no maximum count. The window holds the 10:00 of three days, and the clock at 09:00
  // on the first day drops none of them.
  const TEventList list = s.Expand(-1, d, At(2090, 6, 12, 23, 59), d.addSecs(9 * 3600));
  EXPECT_EQ(Starts(list), (std::vector<QDateTime>{At(2090, 6, 10, 10), At(2090, 6, 11, 10), At(2090, 6, 12, 10)}));
  for (const auto& e : list) {
    EXPECT_EQ(e->IdHwSchedule, 42);
    EXPECT_FALSE(e->End.isValid()) << "no duration: End is 0";
  }
}

TEST(Schedules, WindowStartingAtTheFirstActionTimeListsIt) {
  const QDateTime start = At(2090, 6, 10, 10);
  TSchedule s = Daily(start);
  // Both ends count: the window opens exactly on the first occurrence and closes exactly on the
  // second.
  EXPECT_EQ(Starts(s.Expand(-1, start, At(2090, 6, 11, 10), kEarlyClock)),
            (std::vector<QDateTime>{start, At(2090, 6, 11, 10)}));
}

TEST(Schedules, HourlyIntervalListsEveryHour) {
  const QDateTime midnight = At(2090, 6, 10);
  TSchedule s = Make(skInterval, midnight);
  // With IntervalDay left at its default the step comes from this time of day: 01:00 is 3600
  // seconds. Starts run from 00:00 to 23:00; the next one would lie a second past the window.
  s.IntervalHour = At(1899, 12, 30, 1);
  const TEventList list = s.Expand(-1, midnight, At(2090, 6, 10, 23, 59, 59), kEarlyClock);
  ASSERT_EQ(list.Count(), 24);
  for (int h = 0; h < 24; ++h) EXPECT_EQ(list[h]->Start, At(2090, 6, 10, h)) << h;
}

TEST(Schedules, IntervalStepsBelowOneSecondGiveNothing) {
  const QDateTime start = At(2090, 6, 10);
  // Steps are counted in whole seconds: half a second is cut to 0, and an unset time gives 0 as
  // well. A zero step would never leave the first action time, so an empty list is expected
  // instead of an endless loop.
  for (const QDateTime& hour : {At(1899, 12, 30, 0, 0, 0, 500), QDateTime()}) {
    TSchedule s = Make(skInterval, start);
    s.IntervalHour = hour;
    EXPECT_TRUE(s.Expand(-1, start, At(2090, 6, 11), kEarlyClock).IsEmpty());
  }
  TSchedule negative = Make(skInterval, start);
  negative.IntervalDay = -1;
  EXPECT_TRUE(negative.Expand(-1, start, At(2090, 6, 20), kEarlyClock).IsEmpty());
}

TEST(Schedules, AStopEndsAnExpansionEarlyAndAnUnsetOneChangesNothing) {
  // Ten days of one-minute steps: far more candidates than the stop is
  // looked at after.
  TSchedule s = Make(skInterval, At(2090, 6, 10));
  s.IntervalHour = At(1899, 12, 30, 0, 1);
  const QDateTime from = At(2090, 6, 10), to = At(2090, 6, 19, 23, 59);
  // With both ends included, 10 June 00:00 to 19 June 23:59 holds 10 * 1440 = 14400 minutes.
  const int all = 10 * 24 * 60;
  std::atomic<bool> stop{false};
  TLocalDays days;
  EXPECT_EQ(s.Expand(-1, from, to, kEarlyClock, days, &stop).Count(), all);
  stop = true;
  // The flag is set before the call, yet some events are expected: it is looked at after a number
  // of candidates, not before the first one.
  const TEventList cut = s.Expand(-1, from, to, kEarlyClock, days, &stop);
  EXPECT_LT(cut.Count(), all);
  // What was listed before the stop was seen is right as far as it goes.
  ASSERT_FALSE(cut.IsEmpty());
  // With one-minute steps the event at index i lies i minutes after the first, so a fitting last
  // start shows a list cut at its end, without gaps.
  EXPECT_EQ(cut[cut.Count() - 1]->Start, from.addSecs(60LL * (cut.Count() - 1)));
}

TEST(Schedules, IntervalFromLongAgoJumpsToTheWindow) {
  // One-minute steps from 1990: the window of 2090 holds exactly its minutes,
  // the milliseconds of the first action time included.
  TSchedule s = Make(skInterval, At(1990, 3, 1, 0, 0, 30, 250));
  s.IntervalHour = At(1899, 12, 30, 0, 1);
  const TEventList list = s.Expand(-1, At(2090, 6, 10, 12), At(2090, 6, 10, 13), kEarlyClock);
  ASSERT_EQ(list.Count(), 60);
  EXPECT_EQ(list[0]->Start, At(2090, 6, 10, 12, 0, 30, 250));
  EXPECT_EQ(list[59]->Start, At(2090, 6, 10, 12, 59, 30, 250));
}

TEST(Schedules, MonthlyMaskExample) {
  // Day of the month and time of day come from the first action time, so a chosen month gives the
  // 15th at 08:00. Bit m - 1 of the mask stands for month m.
  TSchedule s = Make(skMonthly, At(2090, 3, 15, 8));
  s.Monthly = 1 | (1 << 6);  // January and July
  EXPECT_EQ(Starts(s.Expand(-1, s.ActionStartTime, At(2091, 12, 31), kEarlyClock)),
            (std::vector<QDateTime>{At(2090, 7, 15, 8), At(2091, 1, 15, 8), At(2091, 7, 15, 8)}));
}

TEST(Schedules, MonthlyGivesNothingBeforeTheFirstActionTime) {
  // A window opening before the first action time does not reach back to
  // the chosen months of the first year that lie before it.
  TSchedule s = Make(skMonthly, At(2090, 3, 15, 8));
  s.Monthly = 1 | (1 << 6);
  // 15 January 2090 08:00 lies in the window and in a chosen month, but before the first action
  // time, so the list begins in July.
  EXPECT_EQ(Starts(s.Expand(-1, At(2090, 1, 1), At(2091, 2, 1), kEarlyClock)),
            (std::vector<QDateTime>{At(2090, 7, 15, 8), At(2091, 1, 15, 8)}));
  // January only: the first year has no occurrence, the next ones do.
  s.Monthly = 1;
  EXPECT_EQ(Starts(s.Expand(-1, At(2090, 1, 1), At(2092, 2, 1), kEarlyClock)),
            (std::vector<QDateTime>{At(2091, 1, 15, 8), At(2092, 1, 15, 8)}));
}

TEST(Schedules, MonthlyDaysThatDoNotExist) {
  struct Case {
    const char* name;
    int day;
    std::int32_t mask;
    QDateTime to;
    std::vector<QDateTime> expected;
  } cases[] = {
      {"30 February never exists", 30, 1 << 1, At(2097, 1, 1), {}},
      {"31 April is skipped, 31 May listed",
       31,
       (1 << 3) | (1 << 4),
       At(2091, 12, 31),
       {At(2090, 5, 31, 6), At(2091, 5, 31, 6)}},
      {"29 February in leap years only", 29, 1 << 1, At(2097, 1, 1), {At(2092, 2, 29, 6), At(2096, 2, 29, 6)}},
      {"no month chosen", 1, 0, At(2097, 1, 1), {}},
      {"only bits above December", 1, ~0xFFF, At(2097, 1, 1), {}},
  };
  for (const auto& c : cases) {
    // January has 31 days, so the day numbers of the table all make a valid first action time; the
    // months in the mask decide which later dates exist.
    TSchedule s = Make(skMonthly, At(2090, 1, c.day, 6));
    s.Monthly = c.mask;
    EXPECT_EQ(Starts(s.Expand(-1, s.ActionStartTime, c.to, kEarlyClock)), c.expected) << c.name;
  }
}

TEST(Schedules, WeekdayStartLateInTheMonth) {
  // Monday only, from Thursday 30 March: days 30 and 31 hold no Monday, but
  // the following months do.
  TSchedule s = Make(skWeekdays, At(2090, 3, 30, 7, 30));
  // Bit 0 is Monday, one less than Qt's dayOfWeek. The window ends on 30 April at 00:00, before
  // the next Monday, 1 May.
  s.Weekday = 1;
  EXPECT_EQ(Starts(s.Expand(-1, s.ActionStartTime, At(2090, 4, 30), kEarlyClock)),
            (std::vector<QDateTime>{At(2090, 4, 3, 7, 30), At(2090, 4, 10, 7, 30), At(2090, 4, 17, 7, 30),
                                    At(2090, 4, 24, 7, 30)}));
}

TEST(Schedules, WeekdayMasks) {
  struct Case {
    const char* name;
    std::int32_t mask;
    // Fourteen days hold each weekday twice, so the count is twice the number of bits set among
    // the lowest seven; higher bits are ignored.
    int count;  // occurrences from Monday 1 May 2090 to Sunday 14 May
  } cases[] = {
      {"every day", 0x7F, 14},
      {"weekend", (1 << 5) | (1 << 6), 4},
      {"Monday and Friday", 1 | (1 << 4), 4},
      {"all bits", -1, 14},
      {"no day", 0, 0},
      {"only bits above Sunday", 0x80, 0},
  };
  for (const auto& c : cases) {
    TSchedule s = Make(skWeekdays, At(2090, 5, 1, 12));
    s.Weekday = c.mask;
    const TEventList list = s.Expand(-1, s.ActionStartTime, At(2090, 5, 14, 23), kEarlyClock);
    EXPECT_EQ(list.Count(), c.count) << c.name;
    // The count alone would not notice the right number of wrong days, so each start is matched
    // with its bit: Friday is dayOfWeek 5, bit 4.
    for (const auto& e : list) EXPECT_TRUE(c.mask & (1 << (e->Start.date().dayOfWeek() - 1))) << c.name;
  }
}

TEST(Schedules, LimitAndClockEdges) {
  const QDateTime start = At(2090, 6, 10, 10);
  // Daily from 10 June 10:00 to 20 June 10:00 gives 11 occurrences with both ends included. A
  // limit on 15 June 10:00 leaves the 10th to the 15th, 6; a clock on 14 June 10:00 leaves the
  // 14th to the 20th, 7.
  const QDateTime to = At(2090, 6, 20, 10);
  struct Case {
    const char* name;
    QDateTime validEnd, to, now;
    int count;
  } cases[] = {
      {"an occurrence at the limit is listed", At(2200, 1, 1), to, kEarlyClock, 11},
      {"one millisecond after the limit is not", At(2200, 1, 1), to.addMSecs(-1), kEarlyClock, 10},
      {"ValidEndTime before ToDate limits", to.addDays(-5), to, kEarlyClock, 6},
      {"ValidEndTime not set", QDateTime(), to, kEarlyClock, 0},
      {"an occurrence at the current time is listed", At(2200, 1, 1), to, start.addDays(4), 7},
      {"one before the current time is dropped", At(2200, 1, 1), to, start.addDays(4).addMSecs(1), 6},
      {"the whole window in the past", At(2200, 1, 1), to, to.addSecs(1), 0},
      {"inverted window", At(2200, 1, 1), start.addDays(-1), kEarlyClock, 0},
  };
  for (const auto& c : cases) {
    TSchedule s = Daily(start);
    s.ValidEndTime = c.validEnd;
    EXPECT_EQ(s.Expand(-1, start, c.to, c.now).Count(), c.count) << c.name;
  }
}

TEST(Schedules, InvertedWindowGivesNothingForEveryKind) {
  for (int kind : {0, 1, 2, 7}) {
    TSchedule s = Make(static_cast<std::uint8_t>(kind), At(2090, 1, 1, 9));
    // The fields of the three known kinds are all filled, so for these an empty result comes from
    // the inverted window and not from a lack of anything to repeat. Kind 7 is none of them.
    s.IntervalDay = 1;
    s.Monthly = 0xFFF;
    s.Weekday = 0x7F;
    EXPECT_TRUE(s.Expand(-1, At(2091, 1, 1), At(2090, 6, 1), kEarlyClock).IsEmpty()) << kind;
  }
}

TEST(Schedules, MaxCount) {
  TSchedule s = Daily(At(2090, 6, 10, 10));
  const QDateTime from = At(2090, 6, 1), to = At(2090, 7, 1);
  const QDateTime now = At(2090, 6, 15, 12);
  // Occurrences dropped by the clock do not use up the count: 10 to 15 June are past at noon on
  // the 15th, so a maximum of 1 gives the 16th.
  const TEventList next = s.Expand(1, from, to, now);
  ASSERT_EQ(next.Count(), 1);
  EXPECT_EQ(next[0]->Start, At(2090, 6, 16, 10)) << "the next future occurrence";
  EXPECT_EQ(s.Expand(5, from, to, now).Count(), 5);
  EXPECT_EQ(s.Expand(0, from, to, now).Count(), 0);
  // A maximum of -2 is not taken as "no limit" the way -1 is; it gives nothing, like 0.
  EXPECT_EQ(s.Expand(-2, from, to, now).Count(), 0);
  // 16 to 30 June are 15 days; the window closes on 1 July at 00:00, before that day's occurrence.
  EXPECT_EQ(s.Expand(-1, from, to, now).Count(), 15);

  for (std::uint8_t kind : {std::uint8_t{skMonthly}, std::uint8_t{skWeekdays}}) {
    TSchedule m = Make(kind, At(2090, 6, 10, 10));
    m.Monthly = 0xFFF;
    m.Weekday = 0x7F;
    EXPECT_EQ(m.Expand(3, from, At(2095, 1, 1), now).Count(), 3) << int(kind);
  }
}

TEST(Schedules, DurationGivesTheEnd) {
  const QDateTime start = At(2090, 6, 10, 10);
  struct Case {
    QDateTime actionEnd;
    qint64 endAfterStartMs;  // -1: no end
  } cases[] = {
      {start.addSecs(90 * 60), 90 * 60 * 1000},
      {start.addMSecs(1), 1},
      {start, -1},
      {start.addSecs(-60), -1},
      {QDateTime(), -1},
  };
  for (const auto& c : cases) {
    TSchedule s = Daily(start);
    // The duration is ActionEndTime minus the first action time. A zero, negative or unset one
    // gives an invalid End instead of an event that ends before it starts.
    s.ActionEndTime = c.actionEnd;
    const TEventList list = s.Expand(-1, start, start.addDays(1), kEarlyClock);
    ASSERT_EQ(list.Count(), 2);
    for (const auto& e : list) {
      if (c.endAfterStartMs < 0)
        EXPECT_FALSE(e->End.isValid());
      else
        EXPECT_EQ(e->Start.msecsTo(e->End), c.endAfterStartMs);
    }
  }
}

TEST(Schedules, MatchesAPlainWalkOverEveryCandidate) {
  // The expansion skips what lies before the window; walking every
  // candidate from the first action time must give the same list.
  std::mt19937 rng(7);
  // The fixed seed repeats the same rounds with one standard library; how a draw is mapped to a
  // range is left to the library, so another one may produce other rounds.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 200; ++round) {
    const std::uint8_t kind = static_cast<std::uint8_t>(pick(0, 2));
    // The first of the month is built beforehand because the month's length caps the day: 31 drawn
    // for February 2090 becomes 28.
    const QDate month(pick(2088, 2090), pick(1, 12), 1);
    const QDateTime start(QDate(month.year(), month.month(), std::min(pick(1, 31), month.daysInMonth())),
                          QTime(pick(0, 23), pick(0, 59)));
    TSchedule s = Make(kind, start);
    // 0 hands the step over to IntervalHour, and 00:00 there means no step and an empty list.
    s.IntervalDay = pick(0, 3);
    s.IntervalHour = At(1899, 12, 30, pick(0, 5), pick(0, 1) * 30);
    s.Monthly = pick(0, 0xFFF);
    s.Weekday = pick(0, 0x7F);
    s.ActionEndTime = start.addSecs(pick(-100, 3000));
    // From 400 days before the first action time to 900 days after it, so windows that open early
    // and windows far ahead can both occur.
    const QDateTime from = start.addSecs(qint64(pick(-400, 900)) * 86400 + pick(0, 86399));
    const QDateTime to = from.addSecs(qint64(pick(0, 200)) * 86400);
    const QDateTime now = pick(0, 1) ? kEarlyClock : from.addSecs(qint64(pick(-5, 30)) * 86400);
    const int maxCount = pick(0, 3) == 0 ? pick(0, 20) : -1;

    // The plain walk: every candidate in time order, from the start on.
    std::vector<QDateTime> expected;
    const QDateTime limit = std::min(s.ValidEndTime, to);
    const QDateTime first = std::max(from, now);
    // Returns false when the walk may stop: past the limit, or with the maximum reached. A
    // candidate dropped by window or clock does not end the walk while there is room left.
    auto offer = [&](const QDateTime& c) {
      if (c > limit) return false;
      if (c >= first && c >= start) expected.push_back(c);
      return maxCount < 0 || int(expected.size()) < maxCount;
    };
    if (kind == skInterval) {
      // Steps are added to the wall clock (UTC has no summer time).
      const qint64 step = s.IntervalDay ? s.IntervalDay * 86400LL : TimeOfDaySeconds(s.IntervalHour);
      // UTC merely carries the wall-clock fields, so adding 86400 seconds leads from 10:00 to
      // 10:00; they are read as local time when the candidate is offered.
      const QDateTime wall(start.date(), start.time(), Qt::UTC);
      for (qint64 k = 0; step > 0; ++k) {
        const QDateTime c = wall.addSecs(k * step);
        if (!offer(QDateTime(c.date(), c.time()))) break;
      }
    } else {
      for (QDate d = start.date(); d <= limit.date(); d = d.addDays(1)) {
        // Comparing the day number skips months that lack it: with a first action on the 31st, no
        // day of April matches.
        const bool chosen = kind == skMonthly ? (s.Monthly >> (d.month() - 1) & 1) && d.day() == start.date().day()
                                              : (s.Weekday >> (d.dayOfWeek() - 1) & 1);
        if (chosen && !offer(QDateTime(d, start.time()))) break;
      }
    }
    // offer adds a candidate before it looks at the maximum, so with a maximum of 0 one may have
    // slipped in.
    if (maxCount == 0) expected.clear();
    const TEventList list = s.Expand(maxCount, from, to, now);
    ASSERT_EQ(Starts(list), expected) << "round " << round << " kind " << int(kind);
    const qint64 duration = start.msecsTo(s.ActionEndTime);
    for (const auto& e : list) {
      if (duration > 0)
        EXPECT_EQ(e->Start.msecsTo(e->End), duration);
      else
        EXPECT_FALSE(e->End.isValid());
    }
  }
}

TEST(Schedules, ListsShareTheirEvents) {
  TSchedule a = Daily(At(2090, 6, 10, 10));
  TSchedule b = Daily(At(2090, 6, 10, 11));
  b.IdHwSchedule = 43;
  TEventList all;
  {
    // The window closes on 11 June at 10:30: a gives two events at 10:00, b just the one of 10
    // June at 11:00, which becomes the third of the gathered list.
    const TEventList la = a.Expand(-1, At(2090, 6, 10), At(2090, 6, 11, 10, 30), kEarlyClock);
    const TEventList lb = b.Expand(-1, At(2090, 6, 10), At(2090, 6, 11, 10, 30), kEarlyClock);
    all.AddList(la);
    all.AddList(lb);
    ASSERT_EQ(all.Count(), 3);
    EXPECT_EQ(EventListItem(all, 0), la[0]) << "the same objects, no copies";
    EXPECT_EQ(all.GetItem(2), lb[0]);
  }
  // The gathered list keeps its events after the expansions are gone.
  EXPECT_EQ(EventListItem(all, 2)->IdHwSchedule, 43);
  EXPECT_EQ(all[1]->Start, At(2090, 6, 11, 10));

  TScheduleList schedules;
  schedules.Add(std::make_shared<TSchedule>(a));
  EXPECT_EQ(EventListItem(schedules, 0)->IdHwSchedule, 42);
}

// Stored times as the programs show them: the ISO texts a book holds, with
// or without milliseconds, a date-time value, and nothing for a null or
// unreadable value.
TEST(Schedules, StoredTimesAsDateTimeTexts) {
  // The text is trimmed and milliseconds are dropped. Two kinds of null are tried: a QVariant
  // without a type and a null of type QString.
  const struct {
    QVariant stored;
    const char* shown;
  } cases[] = {
      {QStringLiteral("2026-12-16T08:05:09.000"), "16/12/2026 08:05:09"},
      {QStringLiteral("2026-12-16T23:59:00"), "16/12/2026 23:59:00"},
      {QStringLiteral(" 2027-01-02T03:04:05 "), "02/01/2027 03:04:05"},
      {At(2025, 3, 4, 5, 6, 7), "04/03/2025 05:06:07"},
      {QVariant(), ""},
      {QVariant(QMetaType(QMetaType::QString)), ""},
      {QStringLiteral("next week"), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StoredDateTimeText(c.stored), QString::fromLatin1(c.shown)) << c.stored.toString().toStdString();
  EXPECT_EQ(DateTimeText(QDateTime()), QString());
}

TEST(Schedules, SmallHelpers) {
  EXPECT_EQ(ScheduleModeText(0), QStringLiteral("Normal"));
  EXPECT_EQ(ScheduleModeText(1), QStringLiteral("Cancel"));
  EXPECT_EQ(ScheduleModeText(2), QStringLiteral("Overwrite"));
  EXPECT_EQ(ScheduleModeText(3), QString());
  EXPECT_EQ(ScheduleModeText(-1), QString());

  EXPECT_EQ(DaysToSeconds(2), 172800);
  // 8640000000 does not fit in 32 bits, so the product has to be formed in 64.
  EXPECT_EQ(DaysToSeconds(100000), 8640000000LL);
  // 1 * 3600 + 2 * 60 + 3 = 3723; the date and the 999 ms are left out.
  EXPECT_EQ(TimeOfDaySeconds(At(2024, 5, 6, 1, 2, 3, 999)), 3723);
  EXPECT_EQ(TimeOfDaySeconds(QDateTime()), 0);

  EXPECT_EQ(KindFromTimerType(1), skInterval);
  EXPECT_EQ(KindFromTimerType(2), skMonthly);
  EXPECT_EQ(KindFromTimerType(3), skWeekdays);
  EXPECT_EQ(KindFromTimerType(0), skInterval);
  EXPECT_EQ(KindFromTimerType(4), skInterval);

  const TSchedule fresh;
  EXPECT_EQ(fresh.Kind, skInterval);
  EXPECT_EQ(fresh.IdHwSchedule, 0);
  EXPECT_FALSE(fresh.ActionStartTime.isValid());
  EXPECT_TRUE(fresh.Expand(-1, At(2090, 1, 1), At(2091, 1, 1)).IsEmpty());
}

TEST(Schedules, DatesOutsideTheBookRange) {
  TSchedule s = Daily(At(2090, 6, 10, 10));
  EXPECT_EQ(s.Expand(-1, At(2090, 6, 10), At(2090, 6, 12), QDateTime::fromMSecsSinceEpoch(0)).Count(), 2);
  EXPECT_TRUE(s.Expand(-1, At(20000, 1, 1), At(30000, 1, 1), kEarlyClock).IsEmpty());
  s.ValidEndTime = At(250000, 1, 1);
  // ValidEndTime and the window both reach past year 9999 here, so the end of that year is what
  // cuts the list: two events although three were allowed.
  const TEventList tail = s.Expand(3, At(9999, 12, 30), At(250000, 1, 1), kEarlyClock);
  ASSERT_EQ(tail.Count(), 2) << "nothing after the last day of year 9999";
  EXPECT_EQ(tail[1]->Start, At(9999, 12, 31, 10));
  // A first action time before year 1 is taken as 1 January of year 1, 00:00.
  TSchedule ancient = Daily(At(-50, 1, 1, 10));
  // With the first action time moved to midnight the daily events fall at 00:00 instead of 10:00,
  // and both ends of the window are hit.
  EXPECT_EQ(Starts(ancient.Expand(-1, At(2090, 6, 10), At(2090, 6, 11), kEarlyClock)),
            (std::vector<QDateTime>{At(2090, 6, 10), At(2090, 6, 11)}));
}

TEST(Schedules, SummerTimeKeepsTheWallClock) {
  // Summer time begins on Sunday 26 March 2090 at 02:00 in this zone.
  TimeZoneScope zone("Europe/Berlin");
  // The zone is set before this first At, since At reads its fields as local time.
  TSchedule s = Daily(At(2090, 3, 24, 10));
  s.ActionEndTime = At(2090, 3, 24, 11);
  const TEventList list = s.Expand(-1, At(2090, 3, 24), At(2090, 3, 28, 23), kEarlyClock);
  ASSERT_EQ(list.Count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list[i]->Start.date(), QDate(2090, 3, 24 + i));
    EXPECT_EQ(list[i]->Start.time(), QTime(10, 0)) << "the wall clock stays";
    EXPECT_EQ(list[i]->Start, At(2090, 3, 24 + i, 10)) << "the same moment as local time";
    EXPECT_EQ(list[i]->Start.offsetFromUtc(), i < 2 ? 3600 : 7200);
    EXPECT_EQ(list[i]->Start.secsTo(list[i]->End), 3600);
  }

  // An occurrence in the hour that the change skips still comes out, on its day.
  TSchedule night = Daily(At(2090, 3, 25, 2, 30));
  const TEventList nights = night.Expand(-1, At(2090, 3, 25), At(2090, 3, 27, 23), kEarlyClock);
  ASSERT_EQ(nights.Count(), 3);
  EXPECT_TRUE(nights[1]->Start.isValid());
  // 02:30 does not exist on this day, so no time is asserted, just a valid moment on the right
  // date.
  EXPECT_EQ(nights[1]->Start.date(), QDate(2090, 3, 26));
  EXPECT_EQ(nights[2]->Start.time(), QTime(2, 30));
}

TEST(Schedules, BothChangesOfSummerTimeThroughSharedDays) {
  // Summer time runs from Sunday 26 March to Sunday 29 October 2090 in this
  // zone; each change happens at night, so a night-time series meets both.
  TimeZoneScope zone("Europe/Berlin");
  TSchedule night = Daily(At(2090, 3, 20, 2, 30));
  night.ActionEndTime = At(2090, 3, 20, 3, 30);
  TSchedule noon = Daily(At(2090, 3, 20, 12));
  noon.IdHwSchedule = 43;
  const QDateTime from = At(2090, 3, 20), to = At(2090, 11, 5, 23);
  // Two expansions sharing the days' offsets answer as each alone does.
  TLocalDays days;
  // The night series fills the shared days first. On the day of a change an offset that held at
  // 02:30 may be wrong at noon, and the noon series must not take it over.
  const TEventList nights = night.Expand(-1, from, to, kEarlyClock, days);
  const TEventList noons = noon.Expand(-1, from, to, kEarlyClock, days);
  EXPECT_EQ(Starts(nights), Starts(night.Expand(-1, from, to, kEarlyClock)));
  EXPECT_EQ(Starts(noons), Starts(noon.Expand(-1, from, to, kEarlyClock)));
  // 20 March to 5 November, both included: 12 + 30 + 31 + 30 + 31 + 31 + 30 + 31 + 5 = 231 days.
  ASSERT_EQ(nights.Count(), 231);
  ASSERT_EQ(noons.Count(), 231);

  struct Case {
    QDate day;
    // Seconds ahead of UTC at noon. Both changes happen before noon, so 26 March already has 7200
    // and 29 October already 3600.
    int noonOffset;
  };
  const Case cases[] = {
      {QDate(2090, 3, 25), 3600},  {QDate(2090, 3, 26), 7200},  {QDate(2090, 3, 27), 7200},  {QDate(2090, 7, 1), 7200},
      {QDate(2090, 10, 28), 7200}, {QDate(2090, 10, 29), 3600}, {QDate(2090, 10, 30), 3600}, {QDate(2090, 11, 5), 3600},
  };
  for (const Case& c : cases) {
    // One event a day makes the index the distance in days: 26 March is 6, 29 October 223.
    const int i = static_cast<int>(QDate(2090, 3, 20).daysTo(c.day));
    const TEvent& n = *nights[i];
    const TEvent& d = *noons[i];
    EXPECT_EQ(d.Start.date(), c.day);
    EXPECT_EQ(d.Start.time(), QTime(12, 0)) << "the wall clock stays";
    EXPECT_EQ(d.Start.offsetFromUtc(), c.noonOffset) << c.day.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(d.Start, QDateTime(c.day, QTime(12, 0))) << "the same moment as local time";
    // At night the occurrence is the moment local time gives those fields;
    // on the days of the changes, whose 02:30 is skipped or comes twice,
    // it still comes out on its day.
    ASSERT_TRUE(n.Start.isValid());
    EXPECT_EQ(n.Start.date(), c.day);
    const bool change = c.day == QDate(2090, 3, 26) || c.day == QDate(2090, 10, 29);
    if (!change) {
      EXPECT_EQ(n.Start, QDateTime(c.day, QTime(2, 30))) << c.day.toString(Qt::ISODate).toStdString();
    }
    // End follows the wall clock too: 03:30 is expected even on the days of the changes, where the
    // span since Start need not be an hour.
    EXPECT_EQ(n.End, QDateTime(c.day, QTime(3, 30))) << c.day.toString(Qt::ISODate).toStdString();
  }
  // Away from the changes an hour's occurrence lasts an hour.
  EXPECT_EQ(nights[0]->Start.secsTo(nights[0]->End), 3600);
  // Index 130 is 28 July, well inside summer time.
  EXPECT_EQ(nights[130]->Start.secsTo(nights[130]->End), 3600);
}
