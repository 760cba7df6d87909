// The frame printout of full frames: every slot filled, every line named,
// printed to a PDF file. The goal is under 1 s per 100 pages; the counter
// s_per_100_pages gives the figure.
//
// Two frames: one of 21 double MADI cards (four pages of 64 lines each) and
// one of 21 digital line cards (one page each): 105 pages.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlQuery>

#include "BenchSupport.h"
#include "setup/shell/uPrintRACK.h"

namespace talmaro::bench {
namespace {

// Set by MakeFullFrames, because a registered benchmark function receives nothing but its state.
// It doesn't own the installation: the object lives in main and has to outlast the benchmark run.
BenchInstallation* install = nullptr;

// Fills the kernel first, with two frames of 21 boards each, then gives every kernel line one
// physical and one logic line in the new book. The kernel lines are read only after the last board
// is added, so the book covers both frames.
bool MakeFullFrames(BenchInstallation& inst) {
  install = &inst;
  if (!inst.MakeKernel()) return false;
  QSqlDatabase k = inst.engine->ConnKernel();
  inst.kernel->AddBook();
  QSqlDatabase b = inst.engine->ConnBook();
  ExecSql(b, QStringLiteral("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES (1, 'Audio', -1)"));
  int idLine = 0;
  for (const auto& [name, model] : std::vector<std::pair<QString, int>>{{"MADI", 12}, {"Lines", 2}}) {
    ExecSql(k,
            QStringLiteral("INSERT INTO Rack (NAME, ALIAS, IP1, IP2, ClusterIP) VALUES (?, ?, '10.0.0.1', "
                           "'10.0.0.2', '10.0.0.3')"),
            {name, name});
    // The insert doesn't hand back its key, so the highest id is taken as that of the frame just
    // added.
    const int idRack = SqlValue(k, QStringLiteral("SELECT MAX(IDRACK) FROM Rack")).toInt();
    ExecSql(k, QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {idRack, idRack});
    for (int slot = 1; slot <= 21; ++slot) inst.kernel->AddBoard(idRack, slot, model);
  }
  // One transaction spans all the line inserts; otherwise each would be committed on its own,
  // which is far slower.
  ExecSql(b, QStringLiteral("BEGIN"));
  QSqlQuery lines = OpenSql(k, QStringLiteral("SELECT IdKernelPhysicalLine, IOType FROM KernelPhysicalLine"));
  QSqlQuery phys(b), logic(b), layer(b);
  phys.prepare(
      QStringLiteral("INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, IdKernelLine, Name, Alias, IOType, "
                     "Blocked, IsMIC) VALUES (?, 1, ?, ?, ?, ?, 0, 0)"));
  logic.prepare(
      QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdAccessProfile, IdLogicLineType, Name, Alias, "
                     "DisplayText, LevelGain, IdRoutingMode, AllowMixing, VuMeters) "
                     "VALUES (?, 0, ?, ?, ?, ?, 0, 2, 0, 0)"));
  layer.prepare(QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (?, 1, ?)"));
  while (lines.next()) {
    ++idLine;
    const QString name = QStringLiteral("Line %1").arg(idLine);
    // Values bind by position, so this order has to match the column list of the prepared
    // statement.
    for (const QVariant& v : {QVariant(idLine), lines.value(0), QVariant(name), QVariant(name), lines.value(1)})
      phys.addBindValue(v);
    if (!phys.exec()) return false;
    for (const QVariant& v :
         {QVariant(idLine), lines.value(1), QVariant(QStringLiteral("Studio source %1").arg(idLine)), QVariant(name),
          QVariant(QStringLiteral("S%1").arg(idLine % 100000))})
      logic.addBindValue(v);
    if (!logic.exec()) return false;
    // The same number is bound twice: logic line n gets physical line n on cross layer 1.
    layer.addBindValue(idLine);
    layer.addBindValue(idLine);
    if (!layer.exec()) return false;
  }
  ExecSql(b, QStringLiteral("COMMIT"));
  return true;
}

void BM_PrintFullFrames(benchmark::State& state) {
  const QString file = install->dir.path() + QStringLiteral("/frames.pdf");
  int pages = 0;
  double seconds = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    // Built after the timer starts, so the cost of constructing the report counts in the figure as
    // well.
    TfmPrintRACK report(*install->engine);
    report.PrintFrameHeader = true;
    if (!report.PrintToPdf(file)) {
      state.SkipWithError("the printout failed");
      return;
    }
    seconds += timer.nsecsElapsed() / 1e9;
    pages = report.PageCount();
  }
  state.counters["pages"] = pages;
  // Mean seconds per run, scaled to 100 pages: 2 runs taking 2.1 s in total at 105 pages give 1.05
  // * 100 / 105 = 1.0. The test avoids dividing by zero.
  if (pages > 0 && state.iterations() > 0)
    state.counters["s_per_100_pages"] = seconds / double(state.iterations()) * 100.0 / pages;
}
BENCHMARK(BM_PrintFullFrames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talmaro::bench

int main(int argc, char** argv) {
  // Fonts and the PDF writer need the GUI side of Qt, on no screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt picks its platform while this object is constructed, so the variable must be set before it.
  QGuiApplication app(argc, argv);
  talmaro::SetDialogService(std::make_unique<talmaro::bench::SilentDialogs>());
  // Declared after the application object, and therefore destroyed before it.
  talmaro::bench::BenchInstallation inst;
  if (!talmaro::bench::MakeFullFrames(inst)) {
    std::fprintf(stderr, "cannot set up the databases (templates not built?)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
