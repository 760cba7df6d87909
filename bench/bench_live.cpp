// The live crosspoint register on square matrices of 256, 512 and 1024
// lines: finding a crosspoint by input and output, and applying a reply
// that connects every output, each new crosspoint mirrored into the book's
// status table with the writes of the reply in one transaction. Both should
// grow linearly with the matrix size; the full 1024 reply aims at < 50 ms.
// Building the live model from a book of that size aims at < 1 s.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

#include "CrossPointList.h"
#include "StatusConnections.h"
#include "udmLVCStatus.h"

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

// A book of Size input and Size output lines with four layers each, every
// layer on its own physical line; the model is built from it.
void BM_BuildModel(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_model"));
    db.setDatabaseName(dir.filePath(QStringLiteral("book.zdb")));
    db.open();
    for (const char* sql :
         {"CREATE TABLE KernelPhysicalLine (IdKernelPhysicalLine INTEGER PRIMARY KEY, IdBoard INTEGER, "
          "LineNumber INTEGER, LineStyle INTEGER, IOType INTEGER)",
          "CREATE TABLE SignalTypes (IdSignalType INTEGER PRIMARY KEY, Name TEXT, DoAudioProcess BIT)",
          "CREATE TABLE PhysicLines (IdPhysicLine INTEGER PRIMARY KEY, IdSignalType INTEGER, IdKernelLine INTEGER, "
          "Name TEXT, Alias TEXT, Blocked BIT, IOType INTEGER, Frequency INTEGER, BitRate INTEGER, Codec INTEGER)",
          "CREATE TABLE LogicLines (IdLogicLine INTEGER PRIMARY KEY, IdAccessProfile INTEGER, IdLogicLineType "
          "INTEGER, Alias TEXT, Name TEXT, IdRoutingMode INTEGER, AllowMixing BIT, IdHwLogicLine INTEGER, "
          "IdHwLogicIO INTEGER)",
          "CREATE TABLE PLLayers (IdLogicLine INTEGER, CrossLayer INTEGER, IdPhysicLine INTEGER, TdmPos INTEGER, "
          "TdmInPos INTEGER, PRIMARY KEY (IdLogicLine, CrossLayer))",
          "CREATE TABLE BoardModel (IdBoardModel INTEGER PRIMARY KEY, Model TEXT, Description TEXT)",
          "CREATE TABLE Board (IdBoard INTEGER PRIMARY KEY, RackSlot INTEGER, BoardModel INTEGER)",
          "CREATE TABLE QX415 (IdBoard INTEGER, Link INTEGER, QX416Link INTEGER, MaxBitRate INTEGER)",
          "CREATE TABLE QX416 (IdBoard INTEGER, MaxBitRate INTEGER)"})
      QSqlQuery(db).exec(QString::fromLatin1(sql));
    db.transaction();
    QSqlQuery phys(db), logic(db), layer(db);
    phys.prepare(QStringLiteral("INSERT INTO PhysicLines VALUES (?, 1, NULL, 'P', '', 0, ?, 0, 0, 0)"));
    logic.prepare(QStringLiteral("INSERT INTO LogicLines VALUES (?, 1, ?, '', 'L', 1, 1, ?, NULL)"));
    layer.prepare(QStringLiteral("INSERT INTO PLLayers VALUES (?, ?, ?, ?, ?)"));
    int idPhys = 0;
    for (int side = 0; side < 2; ++side)
      for (int n = 0; n < size; ++n) {
        const int idLogic = side * size + n + 1;
        logic.addBindValue(idLogic);
        logic.addBindValue(side + 1);
        logic.addBindValue(n);
        logic.exec();
        for (int l = 0; l < 4; ++l) {
          phys.addBindValue(++idPhys);
          phys.addBindValue(side + 1);
          phys.exec();
          const int tdm = n * 4 + l;
          for (const QVariant& v : {QVariant(idLogic), QVariant(l), QVariant(idPhys), QVariant(tdm), QVariant(tdm)})
            layer.addBindValue(v);
          layer.exec();
        }
      }
    db.commit();
    for (auto _ : state) {
      TdmLVCStatus model(db);
      benchmark::DoNotOptimize(model.DataModuleCreate());
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bench_model"));
  state.SetComplexityN(size);
}
BENCHMARK(BM_BuildModel)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
