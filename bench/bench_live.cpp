// The live status model over books of 256, 512 and 1024 lines a side, made
// from the templates (the kernel attached to the book): finding a
// crosspoint by input and output; applying a CROSSPOINT reply that connects
// every output, with the echo for the controller and each new crosspoint
// mirrored into the book's status table (one transaction for the reply);
// and building the model from a book whose lines have four layers each.
// All should grow linearly with the size; the 1024 reply aims at < 50 ms,
// the build of the 1024 book at < 1 s. The 1024 reply again with ten
// windows watching the model aims at < 1.2 times the reply with none.

#include <QSqlQuery>
#include <map>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "common/HexCodec.h"
#include "control/core/CrossPointList.h"
#include "control/core/udmLVCStatus.h"
#include "database/SqlHelpers.h"

using namespace talmaro;

namespace {

talmaro::bench::BenchInstallation* install = nullptr;

QSqlDatabase Book(int size, int layers) { return install->LinesBook(size, layers); }

QByteArray FullReply(int size, bool on) { return talmaro::bench::FullCrosspointReply(size, on); }

void BM_FindCrosspoint(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  TCrossPointList list;
  for (int out = 0; out < size; ++out)
    list.AddPhysicalConnection((out * 7) % size, out, out, (out * 7) % size, 0, 0, 10000 + out, (out * 7) % size);
  int out = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.Find((out * 7) % size, out));
    out = (out + 1) % size;
  }
}
BENCHMARK(BM_FindCrosspoint)->Arg(256)->Arg(512)->Arg(1024);

// Each iteration applies the reply that connects every output (timed) and
// the one that releases them again (untimed); Watch subscribes listeners
// to the built model first.
template <class Watch>
void TimeFullReply(benchmark::State& state, int size, Watch watch) {
  TdmLVCStatus model(Book(size, 1));
  model.GetUserPriority = [] { return 3; };
  if (!model.DataModuleCreate()) state.SkipWithError("the model was not built");
  ExecSql(install->engine->ConnBook(), QStringLiteral("DELETE FROM StatusConnections"));
  [[maybe_unused]] const auto listeners = watch(model);
  const QByteArray connect = FullReply(size, true), release = FullReply(size, false);
  for (auto _ : state) {
    QByteArray echo;
    model.ApplyCrosspointRecords(connect, &echo);
    state.PauseTiming();
    if (model.CrossPoints().Count() != size || echo.size() != 10 * size) state.SkipWithError("not every output");
    model.ApplyCrosspointRecords(release);
    state.ResumeTiming();
  }
}

void BM_ApplyFullReplyWithStatusTable(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  TimeFullReply(state, size, [](TdmLVCStatus&) { return 0; });
  state.SetComplexityN(size);
}
BENCHMARK(BM_ApplyFullReplyWithStatusTable)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Complexity();

// The same 1024 reply with 0 or 10 windows watching the model (each
// counting the changes it hears): the listeners should add at most a fifth.
void BM_FullReplyListeners(benchmark::State& state) {
  const int listenerCount = static_cast<int>(state.range(0));
  long long heard = 0;
  TimeFullReply(state, 1024, [&](TdmLVCStatus& model) {
    std::vector<std::unique_ptr<QObject>> listeners;
    for (int k = 0; k < listenerCount; ++k) {
      listeners.push_back(std::make_unique<QObject>());
      QObject::connect(&model.Events(), &TLiveEvents::CrosspointChanged, listeners.back().get(),
                       [&heard](int, int state, int) { heard += state; });
      QObject::connect(&model.Events(), &TLiveEvents::ProtectChanged, listeners.back().get(), [&heard] { ++heard; });
    }
    return listeners;
  });
  benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_FullReplyListeners)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_BuildModel(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  QSqlDatabase book = Book(size, 4);
  for (auto _ : state) {
    TdmLVCStatus model(book);
    if (!model.DataModuleCreate()) state.SkipWithError("the model was not built");
  }
  state.SetComplexityN(size);
}
BENCHMARK(BM_BuildModel)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) {
  talmaro::bench::BenchInstallation inst;
  install = &inst;
  return talmaro::bench::RunBenchmarks(argc, argv, [&] { return inst.MakeKernel(); });
}
