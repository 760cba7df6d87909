// TalmaroLVC's desktop under a full matrix reply: the CROSSPOINT reply that
// connects every output of a 1024 x 1024 book, applied by the live model
// while 10 child windows (stand-ins) are open in an MDI desktop, beside the
// same reply with none. Each stand-in watches the model as the operator
// windows do: it counts the changes it hears and asks for a repaint, which
// Qt folds into one. The goal: the desktop adds at most half (< 1.5x).

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "control/core/udmLVCStatus.h"
#include "database/SqlHelpers.h"

using namespace talmaro;

namespace {

talmaro::bench::BenchInstallation* install = nullptr;

QByteArray FullReply(int size, bool on) { return talmaro::bench::FullCrosspointReply(size, on); }

// A child window standing in for a connection view.
class TStandInView : public QLabel {
 public:
  TStandInView(TdmLVCStatus& model, long long& heard) : QLabel(QStringLiteral("stand-in")) {
    connect(&model.Events(), &TLiveEvents::CrosspointChanged, this, [this, &heard](int, int state, int) {
      heard += state;
      update();
    });
    connect(&model.Events(), &TLiveEvents::ProtectChanged, this, [this] { update(); });
  }
};

void BM_FullReplyWithChildWindows(benchmark::State& state) {
  constexpr int kSize = 1024;
  const int windows = static_cast<int>(state.range(0));
  TdmLVCStatus model(install->LinesBook(kSize, 1));
  model.GetUserPriority = [] { return 3; };
  if (!model.DataModuleCreate()) state.SkipWithError("the model was not built");
  ExecSql(install->engine->ConnBook(), QStringLiteral("DELETE FROM StatusConnections"));
  long long heard = 0;
  QMdiArea desktop;
  desktop.resize(1024, 700);
  for (int k = 0; k < windows; ++k) desktop.addSubWindow(new TStandInView(model, heard))->show();
  desktop.show();
  QApplication::processEvents();
  const QByteArray connect = FullReply(kSize, true), release = FullReply(kSize, false);
  for (auto _ : state) {
    QByteArray echo;
    model.ApplyCrosspointRecords(connect, &echo);
    // The repaints the windows asked for.
    QApplication::processEvents();
    state.PauseTiming();
    if (model.CrossPoints().Count() != kSize) state.SkipWithError("not every output");
    model.ApplyCrosspointRecords(release);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_FullReplyWithChildWindows)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  talmaro::bench::BenchInstallation inst;
  install = &inst;
  return talmaro::bench::RunBenchmarks<QApplication>(argc, argv, [&] { return inst.MakeKernel(); });
}
