// The schedule view's fill: 200 daily schedules over the widest window (366
// days back and ahead) merged with 1,000 controller tasks, beside expanding
// the same schedules alone (goal: within 3x); and the main thread's part of
// a refresh, handing those rows to the grid (goal: under 16 ms).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include "control/views/ScheduleFill.h"
#include "control/views/uLVCScheduleView.h"

namespace {

using namespace talmaro;

const QDateTime kNow(QDate(2030, 6, 1), QTime(12, 0));
constexpr int kSchedules = 200;
constexpr int kTasks = 1000;

TScheduleFillInput WidestFill() {
  TScheduleFillInput in;
  auto list = std::make_shared<TScheduleList>();
  for (int i = 0; i < kSchedules; ++i) {
    auto s = std::make_shared<TSchedule>();
    s->Kind = skInterval;
    s->IntervalDay = 1;
    s->ActionStartTime = QDateTime(kNow.date().addDays(-400), QTime(0, 0).addSecs(i * 60));
    s->ActionEndTime = s->ActionStartTime.addSecs(1800);
    s->ValidEndTime = kNow.addDays(800);
    s->IdHwSchedule = i + 1;
    list->Add(std::move(s));
  }
  in.Schedules = list;
  in.From = kNow.addDays(-366);
  in.To = kNow.addDays(366);
  // The expansion keeps occurrences from the controller's time on; the
  // clock of the fill is the window's start, so both halves are listed.
  in.ControllerTime = in.From;
  in.MaxEventsBySchedule = -1;
  for (int i = 0; i < kTasks; ++i) {
    TTask t(i + 1);
    t.IdSchedule = static_cast<std::uint16_t>(i % kSchedules + 1);
    const QDateTime at = QDateTime(kNow.date().addDays(i / kSchedules), QTime(0, 0).addSecs((i % kSchedules) * 60));
    t.SetStart(at);
    t.SetEnd(at);
    t.Status = tsPending;
    in.Tasks.push_back(t);
  }
  return in;
}

void ExpandAlone(benchmark::State& state) {
  const TScheduleFillInput in = WidestFill();
  for (auto _ : state) {
    size_t events = 0;
    for (const auto& s : *in.Schedules)
      events += static_cast<size_t>(s->Expand(in.MaxEventsBySchedule, in.From, in.To, in.ControllerTime).Count());
    benchmark::DoNotOptimize(events);
  }
}

void FillWithTasks(benchmark::State& state) {
  const TScheduleFillInput in = WidestFill();
  for (auto _ : state) {
    const TScheduleRows rows = FillScheduleRows(in);
    benchmark::DoNotOptimize(rows.size());
  }
}

void HandRowsToTheGrid(benchmark::State& state) {
  const TScheduleRows filled = FillScheduleRows(WidestFill());
  TScheduleViewLogic view(TScheduleViewContext{});
  view.Clock = [] { return kNow; };
  view.Tick();
  for (auto _ : state) {
    state.PauseTiming();
    TScheduleRows rows = filled;
    state.ResumeTiming();
    view.CopyToGrid(rows);
    // The view frees the former rows off the main thread.
    state.PauseTiming();
    rows.clear();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(filled.size());
}

BENCHMARK(ExpandAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(FillWithTasks)->Unit(benchmark::kMillisecond);
BENCHMARK(HandRowsToTheGrid)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
