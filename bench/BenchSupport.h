#pragma once
// What the database benchmarks share: a private data folder made from the
// templates beside the programs, a dialog service that prints instead of
// asking, and a main that runs the benchmarks inside a Qt application.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "common/HexCodec.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "platform/ProcessHeap.h"
#include "platform/ProgramPaths.h"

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
  // The book module of the engine's open book; null while none is open.
  TdmBook* Book() const { return qobject_cast<TdmBook*>(engine->BookModule()); }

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
  // MakeKernel, every book the engine opens getting a module linked to the
  // kernel module.
  bool MakeKernelWithBooks() {
    return MakeKernel([this](TdmSQLEngine& e) { TdmBook::RegisterWithEngine(e, *kernel); });
  }

  // A frame with a name and an address; answers its id.
  int AddRack() {
    QSqlQuery q =
        OpenSql(engine->ConnKernel(), QStringLiteral("INSERT INTO Rack (NAME, IP1) VALUES ('Frame', '10.0.0.1')"));
    return q.lastInsertId().toInt();
  }

  // A full system in the (empty) kernel: a master frame of 10 two-interface
  // MADI cards whose 20 interfaces each carry a full slave frame of 20
  // analogue cards. Answers the number of rows its MADI master-line table
  // gets.
  int MakeFullSystem() {
    const QSqlDatabase k = engine->ConnKernel();
    TSqlChange change(k);
    const int master = AddRack();
    ExecSql(k, QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {master, master});
    for (int card = 0; card < 10; ++card) {
      const int masterCard = kernel->AddBoard(master, card + 1, 12);
      for (int iface = 1; iface <= 2; ++iface) {
        const int slave = AddRack();
        ExecSql(k, QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {master, slave});
        const int far = kernel->AddBoard(slave, 1, 11);
        kernel->SetMadiSatellite(masterCard, far, 1, iface == 1);
        for (int slot = 2; slot <= 21; ++slot) kernel->AddBoard(slave, slot, 9);
      }
    }
    change.Commit();
    return 20 * 64 * 2;
  }

  // The open book of Size input and Size output lines (hardware ids
  // 0..Size-1 on each side), each line with Layers layers on physical lines
  // of their own at TDM positions n x Layers + layer; made once per shape.
  QSqlDatabase LinesBook(int size, int layers) {
    auto& id = linesBooks_[{size, layers}];
    if (id != 0) {
      engine->OpenBookFile(engine->BookFileName(id));
      return engine->ConnBook();
    }
    id = kernel->AddBook();
    QSqlDatabase b = engine->ConnBook();
    ExecSql(b, QStringLiteral("BEGIN"));
    QSqlQuery logic(b), phys(b), layer(b);
    logic.prepare(
        QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdRoutingMode, "
                       "AllowMixing, IdHwLogicLine) VALUES (?, ?, 'L', 1, -1, ?)"));
    phys.prepare(
        QStringLiteral("INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, Name, Blocked, IOType) "
                       "VALUES (?, 1, 'P', 0, ?)"));
    layer.prepare(
        QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, TdmPos, TdmInPos) "
                       "VALUES (?, ?, ?, ?, ?)"));
    int idPhys = 0;
    for (int side = 0; side < 2; ++side)
      for (int n = 0; n < size; ++n) {
        const int idLogic = side * size + n + 1;
        for (const QVariant& v : {QVariant(idLogic), QVariant(side + 1), QVariant(n)}) logic.addBindValue(v);
        logic.exec();
        for (int l = 0; l < layers; ++l) {
          phys.addBindValue(++idPhys);
          phys.addBindValue(side + 1);
          phys.exec();
          const int tdm = n * layers + l;
          for (const QVariant& v : {QVariant(idLogic), QVariant(l), QVariant(idPhys), QVariant(tdm), QVariant(tdm)})
            layer.addBindValue(v);
          layer.exec();
        }
      }
    ExecSql(b, QStringLiteral("COMMIT"));
    return b;
  }

 private:
  std::map<std::pair<int, int>, int> linesBooks_;
};

// Fills the open book B with PerSide logic inputs and as many outputs
// ("L1", "L2", ...), each on a physical line of its own, on the kernel
// lines of Boards in order (signal type 1, "Audio").
inline void FillLinesOnBoards(const QSqlDatabase& k, const QSqlDatabase& b, const std::vector<int>& boards,
                              int perSide) {
  ExecSql(b, QStringLiteral("BEGIN"));
  ExecSql(b, QStringLiteral("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES (1, 'Audio', -1)"));
  int id = 0;
  for (int io : {1, 2}) {
    int n = 0;
    for (int board : boards) {
      QSqlQuery q = OpenSql(k,
                            QStringLiteral("SELECT IdKernelPhysicalLine FROM KernelPhysicalLine WHERE IdBoard = ? "
                                           "AND IOType = ? ORDER BY LineNumber"),
                            {board, io});
      while (q.next() && n < perSide) {
        ++id;
        ++n;
        const QString name = QStringLiteral("L%1").arg(id);
        ExecSql(b,
                QStringLiteral("INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, IdKernelLine, Name, IOType, "
                               "Gain) VALUES (?, 1, ?, ?, ?, 24)"),
                {id, q.value(0), name, io});
        ExecSql(b,
                QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, DisplayText, "
                               "IdRoutingMode, AllowMixing, VuMeters) VALUES (?, ?, ?, ?, 2, 0, 0)"),
                {id, io, name, name});
        ExecSql(b, QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (?, 1, ?)"),
                {id, id});
      }
    }
  }
  ExecSql(b, QStringLiteral("COMMIT"));
}

// Runs the registered benchmarks after setup() has prepared their data;
// answers 1 without running them when it could not. App is the program's
// Qt application: QGuiApplication for code that sets cursors, QApplication
// for benchmarks with windows; those run offscreen unless told otherwise.
// Teardown, when given, runs last (after the benchmarks, or after a failed
// setup) while the application still exists.
template <class App = QCoreApplication>
int RunBenchmarks(int argc, char** argv, const std::function<bool()>& setup,
                  const std::function<void()>& teardown = {}) {
  // The heap as the programs set it up: what a benchmark frees stays for its next iteration.
  KeepFreedHeap();
  if (!std::is_same_v<App, QCoreApplication> && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  App app(argc, argv);
  SetDialogService(std::make_unique<SilentDialogs>());
  if (!setup()) {
    std::fprintf(stderr, "cannot set up the databases (templates not built?)\n");
    if (teardown) teardown();
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (teardown) teardown();
  return 0;
}

// A CROSSPOINT reply's records for every output o of a Size x Size matrix,
// fed by input (7 o) mod Size, on or off.
inline QByteArray FullCrosspointReply(int size, bool on) {
  QByteArray records;
  for (int out = 0; out < size; ++out) {
    AppendHexTo(records, (out * 7) % size, 4);
    AppendHexTo(records, out, 4);
    records += on ? "01" : "00";
  }
  return records;
}

}  // namespace talmaro::bench
