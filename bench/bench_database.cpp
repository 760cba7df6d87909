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

#include "DialogService.h"
#include "ProgramPaths.h"
#include "udmKernel.h"
#include "udmSQLEngine.h"

namespace {

using namespace talmaro;

// No message is expected; any would end up here instead of on a screen.
class SilentDialogs final : public DialogService {
 public:
  int MessageDlg(const QString& text, MsgDlgType, MsgDlgButtons) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
    return mrOk;
  }
  void ShowMessage(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
};

// A data folder with a kernel and one book, both already upgraded.
struct Installation {
  QTemporaryDir dir;
  int bookId = 0;
  std::unique_ptr<TdmSQLEngine> engine;
  std::unique_ptr<TdmKernel> kernel;

  QString DataDir() const { return dir.path() + QStringLiteral("/matrix/"); }

  bool Make() {
    const QString templates = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/matrix/Empty/");
    QDir().mkpath(DataDir() + QStringLiteral("Empty"));
    for (const char* name : {"EmptyKernel.zdb", "EmptyBook.zdb"})
      if (!QFile::copy(templates + QString::fromLatin1(name), DataDir() + QStringLiteral("Empty/") + QString::fromLatin1(name)))
        return false;
    if (!QFile::copy(templates + QStringLiteral("EmptyKernel.zdb"), DataDir() + QStringLiteral("Kernel.zdb"))) return false;
    SetProgramFilePath(dir.path() + QStringLiteral("/TalmaroSetup"));
    engine = std::make_unique<TdmSQLEngine>();
    kernel = std::make_unique<TdmKernel>(engine.get());
    engine->OpenKernel();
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
  QCoreApplication app(argc, argv);
  SetDialogService(std::make_unique<SilentDialogs>());
  Installation inst;
  if (!inst.Make()) {
    std::fprintf(stderr, "cannot set up the databases (templates not built?)\n");
    return 1;
  }
  install = &inst;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  install = nullptr;
  return 0;
}
