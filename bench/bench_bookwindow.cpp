// The book window opened on a full-size book: a kernel of a full system
// (a master frame of ten MADI cards carrying twenty full slave frames) and
// a book of 1,024 input and 1,024 output lines of two layers each (4,096
// physical lines), with 500 macros and 500 salvos. Measured: building the
// window (MADI microphone table rebuilt, first page's lines read and shown)
// and showing it; the goal: under 500 ms.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QSqlQuery>
#include <QTableView>

#include "BenchSupport.h"
#include "common/cdsIni.h"
#include "database/udmBook.h"
#include "setup/book/uTalmaroBook.h"

using namespace talmaro;

namespace {

constexpr int kLines = 1024;
constexpr int kItems = 500;

struct Installation : talmaro::bench::BenchInstallation {
  bool Make() {
    if (!MakeKernelWithBooks()) return false;
    MakeFullSystem();
    QSqlDatabase b = LinesBook(kLines, 2);
    if (!Book()) return false;
    ExecSql(b, QStringLiteral("BEGIN"));
    QSqlQuery macro(b), salvo(b);
    macro.prepare(QStringLiteral("INSERT INTO Macros (IdMacro, Name, Alias) VALUES (?, ?, 'macro')"));
    salvo.prepare(QStringLiteral("INSERT INTO Salvos (IdSalvo, Name, Alias) VALUES (?, ?, 'salvo')"));
    for (int n = 1; n <= kItems; ++n) {
      macro.addBindValue(n);
      macro.addBindValue(QStringLiteral("Macro %1").arg(n));
      macro.exec();
      salvo.addBindValue(n);
      salvo.addBindValue(QStringLiteral("Salvo %1").arg(n));
      salvo.exec();
    }
    ExecSql(b, QStringLiteral("COMMIT"));
    return true;
  }
  TdsIni settings;
};

Installation* install = nullptr;

void BM_OpenBookWindow(benchmark::State& state) {
  TTalmaroBookOptions options;
  options.Book = install->Book();
  options.Kernel = install->kernel.get();
  options.Engine = install->engine.get();
  options.Settings = &install->settings;
  options.IdBook = install->engine->OpenBookId;
  int rows = 0;
  for (auto _ : state) {
    TfmTalmaroBook window(options);
    window.show();
    QApplication::processEvents();
    rows = window.Grid(bptPhysicLines)->model()->rowCount();
  }
  if (rows != 4 * kLines) state.SkipWithError("the physical lines were not all shown");
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_OpenBookWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Installation inst;
  install = &inst;
  return talmaro::bench::RunBenchmarks<QApplication>(argc, argv, [&] { return inst.Make(); });
}
