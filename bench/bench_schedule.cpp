// Expansion of schedules: a year of one-minute occurrences (525,600 events),
// the same series looked at through a one-day window from a start a year
// back, and the next occurrence of a weekday schedule that began long ago.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "common/Schedules.h"

namespace {

using talmaro::TSchedule;

const QDateTime kStart(QDate(2090, 1, 1), QTime(0, 0));
// The clock lies decades before each window in these benchmarks, so it cuts no occurrence off.
const QDateTime kClock(QDate(2000, 1, 1), QTime(0, 0));

TSchedule EveryMinute(const QDateTime& start) {
  TSchedule s;
  s.Kind = talmaro::skInterval;
  s.ActionStartTime = start;
  s.ActionEndTime = start.addSecs(30);
  s.ValidEndTime = QDateTime(QDate(2200, 1, 1), QTime(0, 0));
  // The interval is a time of day on 30 December 1899, the zero day of OLE dates: 0:01 there means
  // one minute.
  s.IntervalHour = QDateTime(QDate(1899, 12, 30), QTime(0, 1));
  return s;
}

void YearOfMinutes(benchmark::State& state) {
  const TSchedule s = EveryMinute(kStart);
  // One second short of midnight, so the occurrence starting the next year stays out: 365 days of
  // 1,440 minutes make 525,600.
  const QDateTime to = kStart.addDays(365).addSecs(-1);
  for (auto _ : state) {
    const talmaro::TEventList list = s.Expand(-1, kStart, to, kClock);
    if (list.Count() != 525600) state.SkipWithError("wrong number of occurrences");
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * 525600);
}

void DayWindowAfterAYearOfMinutes(benchmark::State& state) {
  const TSchedule s = EveryMinute(kStart);
  // The whole first year, 525,600 occurrences, lies before this window, so the time shows what
  // getting past them costs.
  const QDateTime from = kStart.addDays(365);
  for (auto _ : state) {
    const talmaro::TEventList list = s.Expand(-1, from, from.addDays(1).addSecs(-1), kClock);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * 1440);
}

void NextWeekdayOccurrence(benchmark::State& state) {
  TSchedule s;
  s.Kind = talmaro::skWeekdays;
  s.Weekday = 1 << 2;  // Wednesdays
  s.ActionStartTime = QDateTime(QDate(1990, 5, 30), QTime(6, 0));
  s.ValidEndTime = QDateTime(QDate(2200, 1, 1), QTime(0, 0));
  // 1 March 2090 is itself a Wednesday, so the occurrence at 6:00 lies six hours into the window,
  // a century after the start.
  const QDateTime from(QDate(2090, 3, 1), QTime(0, 0));
  for (auto _ : state) {
    // The limit of 1 asks for the next occurrence alone; the -1 used above sets no limit.
    const talmaro::TEventList list = s.Expand(1, from, from.addDays(30), kClock);
    benchmark::DoNotOptimize(list.Count());
  }
}

}  // namespace

BENCHMARK(YearOfMinutes)->Unit(benchmark::kMillisecond);
BENCHMARK(DayWindowAfterAYearOfMinutes)->Unit(benchmark::kMicrosecond);
BENCHMARK(NextWeekdayOccurrence)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
