// Connecting an up-to-date kernel and book (every upgrade probe runs and
// finds nothing to change, and the book's quick integrity check reads its
// pages) beside a bare open of the same two files (the connections, the
// kernel attached to the book and the schemas read), for an empty book and
// for a book of 1024 input and 1024 output lines with two layers each. The
// connect aims at no more than 5 times the bare open.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/ProgramPaths.h"

namespace {

using namespace talmaro;

// A data folder with a kernel and one book, both already upgraded.
constexpr int kLines = 1024;

struct Installation : talmaro::bench::BenchInstallation {
  int bookId = 0;     // empty
  int bigBookId = 0;  // kLines lines a side

  bool Make() {
    if (!MakeKernel()) return false;
    bigBookId = kernel->AddBook();
    FillOpenBook();
    bookId = kernel->AddBook();
    engine->OpenBook(-1);
    engine->SetKernelFile(QString());
    return true;
  }

  // Inputs 1..kLines and outputs 2001.., two layers each on lines of their
  // own.
  void FillOpenBook() {
    QSqlDatabase b = engine->ConnBook();
    ExecSql(b, QStringLiteral("BEGIN"));
    int phys = 1;
    for (int side = 0; side < 2; ++side)
      for (int i = 1; i <= kLines; ++i) {
        const int id = side == 0 ? i : 2000 + i;
        ExecSql(b,
                QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdRoutingMode, "
                               "IdHwLogicLine) VALUES (?, ?, ?, 1, ?)"),
                {id, side == 0 ? 1 : 2, QStringLiteral("L%1").arg(id), id});
        for (int layer = 1; layer <= 2; ++layer, ++phys) {
          ExecSql(b,
                  QStringLiteral("INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, IdKernelLine, Name, IOType) "
                                 "VALUES (?, 0, ?, 'p', ?)"),
                  {phys, phys, side + 1});
          ExecSql(b,
                  QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, TdmPos, TdmInPos) "
                                 "VALUES (?, ?, ?, ?, 0)"),
                  {id, layer, phys, phys});
        }
      }
    ExecSql(b, QStringLiteral("COMMIT"));
  }

  int Book(const benchmark::State& state) const { return state.range(0) == 0 ? bookId : bigBookId; }
};

Installation* install = nullptr;

void ConnectUpToDate(benchmark::State& state) {
  TdmSQLEngine& e = *install->engine;
  const int id = install->Book(state);
  for (auto _ : state) {
    e.OpenKernel();
    e.OpenBook(id);
    benchmark::DoNotOptimize(e.BookConnected());
    e.OpenBook(-1);
    e.SetKernelFile(QString());
  }
}

void BareOpen(benchmark::State& state) {
  const QString kernelFile = install->DataDir() + QStringLiteral("Kernel.zdb");
  const QString bookFile = install->DataDir() + QStringLiteral("Book%1.zdb").arg(install->Book(state));
  {
    QSqlDatabase k = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare.kernel"));
    QSqlDatabase b = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare.book"));
    k.setDatabaseName(kernelFile);
    b.setDatabaseName(bookFile);
    for (auto _ : state) {
      k.open();
      b.open();
      {
        QSqlQuery qk(k), qb(b);
        qk.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        qb.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        qb.prepare(QStringLiteral("ATTACH DATABASE ? AS Kernel"));
        qb.addBindValue(kernelFile);
        qb.exec();
        qb.exec(QStringLiteral("SELECT count(*) FROM Kernel.sqlite_master"));
        benchmark::DoNotOptimize(qb.next());
      }
      b.close();
      k.close();
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bare.book"));
  QSqlDatabase::removeDatabase(QStringLiteral("bare.kernel"));
}

BENCHMARK(ConnectUpToDate)->Arg(0)->Arg(kLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BareOpen)->Arg(0)->Arg(kLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Installation inst;
  install = &inst;
  return talmaro::bench::RunBenchmarks(argc, argv, [&] { return inst.Make(); });
}
