// TalmaroLVC's start-up on the demo data folder, offline, logged on from the
// command line: from nothing to a main window that is ready to take a
// connection (modules, logon, active book, live model, link, selectors,
// default view), beside the opening of the kernel and the active book
// alone. The start-up aims at < 1 s and at most five times the bare opens.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "control/lvc/uMainLVC.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "demodata/DemoData.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"

using namespace talmaro;

namespace {

QTemporaryDir* program = nullptr;

bool MakeProgramFolder() {
  program = new QTemporaryDir;
  SetProgramFilePath(program->path() + QStringLiteral("/TalmaroLVC"));
  TDemoDataOptions options;
  options.Folder = program->path() + QStringLiteral("/matrix");
  options.TemplateFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/matrix/Empty/");
  TDemoDataBuilder builder(options);
  if (!builder.Build()) {
    std::fprintf(stderr, "demo data: %s\n", qPrintable(builder.ErrorText()));
    return false;
  }
  IniFile ini(program->path() + QStringLiteral("/TalmaroLVC.INI"));
  ini.SetValue(QStringLiteral("REGISTRY"), QStringLiteral("UPDATED"), QStringLiteral("1"));
  ini.SetValue(QStringLiteral("CONTROLLER"), QStringLiteral("Connect"), QStringLiteral("0"));
  ini.Save();
  return true;
}

// The kernel and the active book opened and closed again by a new engine.
void BM_OpenDatabases(benchmark::State& state) {
  for (auto _ : state) {
    TdmSQLEngine engine;
    TdmKernel kernel(&engine);
    TdmBook::RegisterWithEngine(engine, kernel);
    engine.OpenKernel();
    engine.OpenBook(kernel.GetActiveBookId());
    benchmark::DoNotOptimize(engine.BookConnected());
    engine.OpenBook(-1);
    engine.SetKernelFile(QString());
  }
}
BENCHMARK(BM_OpenDatabases)->Unit(benchmark::kMillisecond);

// The main window from its creation to ready, then freed.
void BM_StartupToReadyWindow(benchmark::State& state) {
  for (auto _ : state) {
    TMainLVCOptions options;
    options.Arguments = {QStringLiteral("TalmaroLVC"), QString::fromLatin1(demo::UserName), QString()};
    options.RequestTerminate = [] { std::fprintf(stderr, "start-up ended the program\n"); };
    auto* window = new TfmMainLVC(options);
    window->show();
    window->FormActivate();
    if (!window->Started) state.SkipWithError("the main window did not start");
    state.PauseTiming();
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupToReadyWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
  QApplication app(argc, argv);
  SetDialogService(std::make_unique<bench::SilentDialogs>());
  if (!MakeProgramFolder()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete program;
  return 0;
}
