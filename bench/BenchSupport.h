#pragma once
// What the database benchmarks share: a private data folder made from the
// templates beside the programs, a dialog service that prints instead of
// asking, and a main that runs the benchmarks inside a Qt application.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "DialogService.h"
#include "ProgramPaths.h"
#include "udmKernel.h"
#include "udmSQLEngine.h"

namespace talmaro::bench {

// No message is expected; any would end up here instead of on a screen.
class SilentDialogs final : public DialogService {
 public:
  int MessageDlg(const QString& text, MsgDlgType, MsgDlgButtons) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
    return mrNo;
  }
  void ShowMessage(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
};

// A data folder with the templates and a fresh kernel, opened by an engine.
struct BenchInstallation {
  QTemporaryDir dir;
  std::unique_ptr<TdmSQLEngine> engine;
  std::unique_ptr<TdmKernel> kernel;

  QString DataDir() const { return dir.path() + QStringLiteral("/matrix/"); }

  // beforeOpen runs once the engine exists, before the kernel is opened.
  bool MakeKernel(const std::function<void(TdmSQLEngine&)>& beforeOpen = {}) {
    const QString templates = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/matrix/Empty/");
    QDir().mkpath(DataDir() + QStringLiteral("Empty"));
    for (const char* name : {"EmptyKernel.zdb", "EmptyBook.zdb"})
      if (!QFile::copy(templates + QString::fromLatin1(name),
                       DataDir() + QStringLiteral("Empty/") + QString::fromLatin1(name)))
        return false;
    if (!QFile::copy(templates + QStringLiteral("EmptyKernel.zdb"), DataDir() + QStringLiteral("Kernel.zdb")))
      return false;
    SetProgramFilePath(dir.path() + QStringLiteral("/TalmaroSetup"));
    engine = std::make_unique<TdmSQLEngine>();
    kernel = std::make_unique<TdmKernel>(engine.get());
    if (beforeOpen) beforeOpen(*engine);
    engine->OpenKernel();
    return true;
  }
};

// Runs the registered benchmarks after setup() has prepared their data;
// answers 1 without running them when it could not.
inline int RunBenchmarks(int argc, char** argv, const std::function<bool()>& setup) {
  QCoreApplication app(argc, argv);
  SetDialogService(std::make_unique<SilentDialogs>());
  if (!setup()) {
    std::fprintf(stderr, "cannot set up the databases (templates not built?)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace talmaro::bench
