// The live crosspoint register on square matrices of 256, 512 and 1024
// lines: finding a crosspoint by input and output, and applying a reply
// that connects every output, each new crosspoint mirrored into the book's
// status table with the writes of the reply in one transaction. Both should
// grow linearly with the matrix size; the full 1024 reply aims at < 50 ms.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

#include "CrossPointList.h"
#include "StatusConnections.h"

using namespace talmaro;

namespace {

void Fill(TCrossPointList& list, int size) {
  for (int out = 0; out < size; ++out)
    list.AddPhysicalConnection((out * 7) % size, out, out, (out * 7) % size, 0, 0, 10000 + out, (out * 7) % size);
}

void BM_FindCrosspoint(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  TCrossPointList list;
  Fill(list, size);
  int out = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.Find((out * 7) % size, out));
    out = (out + 1) % size;
  }
}
BENCHMARK(BM_FindCrosspoint)->Arg(256)->Arg(512)->Arg(1024);

void BM_ApplyFullReplyWithStatusTable(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_live"));
    db.setDatabaseName(dir.filePath(QStringLiteral("book.zdb")));
    db.open();
    QSqlQuery(db).exec(QStringLiteral(
        "CREATE TABLE StatusConnections (IdConnection INTEGER PRIMARY KEY AUTOINCREMENT, InputLine INTEGER, "
        "OutputLine INTEGER, Connected BIT DEFAULT 0, ConnectPriority INTEGER DEFAULT -1, "
        "ProtectPriority INTEGER DEFAULT -1, IdColor INTEGER, IdUser INTEGER, IdConnType INTEGER, "
        "DatetimeInfo DATETIME, Comment VARCHAR(255))"));
    QSqlQuery(db).exec(
        QStringLiteral("CREATE INDEX IX_StatusConnections_Lines ON StatusConnections (InputLine, OutputLine)"));
    TStatusConnections status(db);
    for (auto _ : state) {
      state.PauseTiming();
      TCrossPointList list;
      QSqlQuery(db).exec(QStringLiteral("DELETE FROM StatusConnections"));
      list.OnConnect = [&](const void*, TCrossPoint* cp) {
        status.SetStatusConnected(cp->InputLine, cp->OutputLine, true);
      };
      state.ResumeTiming();
      status.BeginBatch();
      Fill(list, size);
      status.EndBatch();
      state.PauseTiming();
      list.OnConnect = nullptr;
      list.OnRemove = nullptr;
      list.Clear();
      state.ResumeTiming();
    }
    status.SetDatabase(QSqlDatabase());
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bench_live"));
  state.SetComplexityN(size);
}
BENCHMARK(BM_ApplyFullReplyWithStatusTable)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
