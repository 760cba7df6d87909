// Connecting an up-to-date kernel and book (every upgrade probe runs and
// finds nothing to change) beside a bare open of the same two files (the
// connections, the kernel attached to the book and the schemas read).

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
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/ProgramPaths.h"

namespace {

using namespace talmaro;

// A data folder with a kernel and one book, both already upgraded.
struct Installation : talmaro::bench::BenchInstallation {
  int bookId = 0;

  bool Make() {
    if (!MakeKernel()) return false;
    bookId = kernel->AddBook();
    engine->OpenBook(-1);
    engine->SetKernelFile(QString());
    return true;
  }
};

Installation* install = nullptr;

void ConnectUpToDate(benchmark::State& state) {
  TdmSQLEngine& e = *install->engine;
  for (auto _ : state) {
    e.OpenKernel();
    e.OpenBook(install->bookId);
    benchmark::DoNotOptimize(e.BookConnected());
    e.OpenBook(-1);
    e.SetKernelFile(QString());
  }
}

void BareOpen(benchmark::State& state) {
  const QString kernelFile = install->DataDir() + QStringLiteral("Kernel.zdb");
  const QString bookFile = install->DataDir() + QStringLiteral("Book%1.zdb").arg(install->bookId);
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

BENCHMARK(ConnectUpToDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BareOpen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Installation inst;
  install = &inst;
  return talmaro::bench::RunBenchmarks(argc, argv, [&] { return inst.Make(); });
}
