// Laying out hardware in the kernel beside bare SQLite inserts of the same
// rows on the same kind of file:
//   - a full frame: 21 two-interface MADI cards, each with its 256 lines and
//     its settings row (as one change, and with a commit per board: then the
//     commits, not the inserts, take the time);
//   - numbering the lines of a full frame of link cards (21 x 512 channels,
//     1024 lines each);
//   - the MADI master-line table of a full system: a master frame of 10
//     two-interface MADI cards whose 20 interfaces each carry a full slave
//     frame of 20 analogue cards.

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
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/ProgramPaths.h"

namespace {

using namespace talmaro;

// A data folder with an upgraded kernel, the engine and the kernel module.
struct Installation : talmaro::bench::BenchInstallation {
  QSqlDatabase K() const { return engine->ConnKernel(); }

  // Removes every frame, board, line and settings row.
  void Clear() {
    // Rows that carry an IdBoard go before Board, and Board before the rack tables, so no delete
    // leaves a row pointing at a parent already gone.
    for (const char* table : {"MasterMADINumLineIsMIC", "KernelPhysicalLine", "IOResources", "QXMADI", "QX413", "QX401",
                              "Board", "RACKS", "Rack"})
      ExecSql(K(), QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
  }
};

// Benchmark functions receive only their State, so they reach the installation through this
// pointer. main sets it before any of them runs, and the object it points at outlives them.
Installation* install = nullptr;

// Slots are numbered from 1, so the loops run 1 to 21 inclusive. The line counters derive from it:
// 21 * 256 = 5376 and 21 * 1024 = 21504.
constexpr int kSlots = 21;

// Each iteration empties the tables and adds a new rack with the clock stopped, so every timed
// pass fills an empty frame. The argument decides whether one change spans all the boards.
void AddFullFrame(benchmark::State& state) {
  Installation& inst = *install;
  const bool oneChange = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    inst.Clear();
    const int rack = inst.AddRack();
    state.ResumeTiming();
    std::unique_ptr<TSqlChange> change;
    // Made after the clock resumes, so opening the change is timed along with its commit. With
    // argument 0 the pointer stays null and each AddBoard call stands on its own.
    if (oneChange) change = std::make_unique<TSqlChange>(inst.K());
    for (int slot = 1; slot <= kSlots; ++slot) benchmark::DoNotOptimize(inst.kernel->AddBoard(rack, slot, 226));
    if (change) change->Commit();
  }
  state.counters["lines"] = kSlots * 256;
}

// The inserts are the same for both arguments; only the places where transactions end differ.
// Clearing and the new rack stay outside the timing, as in AddFullFrame, so the two can be set
// side by side.
void BareFullFrame(benchmark::State& state) {
  Installation& inst = *install;
  const QSqlDatabase db = inst.K();
  const bool oneTransaction = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    inst.Clear();
    const int rack = inst.AddRack();
    state.ResumeTiming();
    // Both variants start inside a transaction. Without it SQLite would commit after every single
    // insert, and those commits would swamp the 5376 line inserts.
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
    QSqlQuery board(db), line(db), madi(db);
    // The three statements are prepared once per iteration and then only rebound, so SQL parsing
    // is timed but not repeated for each row.
    board.prepare(QStringLiteral("INSERT INTO Board (IdRack, RackSlot, BoardModel) VALUES (?, ?, 226)"));
    line.prepare(
        QStringLiteral("INSERT INTO KernelPhysicalLine (IdBoard, LineNumber, LineStyle, IOType) VALUES (?, ?, 4, ?)"));
    madi.prepare(
        QStringLiteral("INSERT INTO QXMADI (IdBoard, InterMadi1, InterMadi2, is64, SynchPriority, is32_48, Fiber1, "
                       "Fiber2, BackupMode, TransportMode, SendReturn, SatelliteMode) "
                       "VALUES (?, -1, -1, -1, 0, -1, -1, -1, 0, 0, 0, 0)"));
    for (int slot = 1; slot <= kSlots; ++slot) {
      // Slot 1 uses the transaction already open. Slots 2 to 21 first commit the board before
      // them, which makes 20 commits here, and the COMMIT after the loop ends the last board: 21
      // in all, one per board.
      if (!oneTransaction && slot > 1) {
        QSqlQuery(db).exec(QStringLiteral("COMMIT"));
        QSqlQuery(db).exec(QStringLiteral("BEGIN"));
      }
      board.bindValue(0, rack);
      board.bindValue(1, slot);
      board.exec();
      // The new board's key ties its 256 lines and its settings row to it, so the Board insert has
      // to come first.
      const int id = board.lastInsertId().toInt();
      for (int n = 1; n <= 256; ++n) {
        line.bindValue(0, id);
        line.bindValue(1, n);
        line.bindValue(2, n <= 128 ? 1 : 2);
        line.exec();
      }
      madi.bindValue(0, id);
      madi.exec();
    }
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
  }
  state.counters["lines"] = kSlots * 256;
}

// Adding the boards is set-up here and is not timed; only the resize calls are. The vector lives
// outside the loop to keep its storage, so it must be cleared before each refill or ids of deleted
// boards would be resized too.
void NumberFullFrame(benchmark::State& state) {
  Installation& inst = *install;
  std::vector<int> boards;
  for (auto _ : state) {
    state.PauseTiming();
    inst.Clear();
    const int rack = inst.AddRack();
    boards.clear();
    for (int slot = 1; slot <= kSlots; ++slot) boards.push_back(inst.kernel->AddBoard(rack, slot, 13));
    state.ResumeTiming();
    for (int board : boards) inst.kernel->ResizeQX413Lines(board, 512);
  }
  state.counters["lines"] = kSlots * 1024;
}

void BareNumberFullFrame(benchmark::State& state) {
  Installation& inst = *install;
  const QSqlDatabase db = inst.K();
  std::vector<int> boards;
  for (auto _ : state) {
    state.PauseTiming();
    inst.Clear();
    const int rack = inst.AddRack();
    boards.clear();
    for (int slot = 1; slot <= kSlots; ++slot) boards.push_back(inst.kernel->AddBoard(rack, slot, 13));
    state.ResumeTiming();
    // One transaction per card, as each resize is one change.
    for (int board : boards) {
      QSqlQuery(db).exec(QStringLiteral("BEGIN"));
      QSqlQuery line(db);
      // Prepared anew for each card, inside its transaction, so the cost of preparing is paid 21
      // times per iteration.
      line.prepare(QStringLiteral(
          "INSERT INTO KernelPhysicalLine (IdBoard, LineNumber, LineStyle, IOType) VALUES (?, ?, 8, ?)"));
      for (int n = 1; n <= 512; ++n) {
        for (int io = 1; io <= 2; ++io) {
          line.bindValue(0, board);
          // IOType 1 takes line numbers 1 to 512 and IOType 2 takes 1025 to 1536. The fixed offset
          // of 1024 leaves 513 to 1024 unused at 512 channels.
          line.bindValue(1, io == 1 ? n : n + 1024);
          line.bindValue(2, io);
          line.exec();
        }
      }
      QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    }
  }
  state.counters["lines"] = kSlots * 1024;
}

// The system is built once, before timing. Every iteration rebuilds the table from the same
// hardware, so from the second one on it starts with the previous result in place.
void RebuildMasterLines(benchmark::State& state) {
  Installation& inst = *install;
  inst.Clear();
  const int rows = inst.MakeFullSystem();
  for (auto _ : state) inst.kernel->RebuildMadiMicTable();
  // Checked once after the loop, so the query costs no measured time. It compares the last rebuild
  // with the row count MakeFullSystem announced and marks the benchmark as failed if they differ.
  if (SqlValue(inst.K(), QStringLiteral("SELECT count(*) FROM MasterMADINumLineIsMIC")).toInt() != rows)
    state.SkipWithError("unexpected number of rows");
  state.counters["rows"] = rows;
}

void BareMasterLines(benchmark::State& state) {
  Installation& inst = *install;
  inst.Clear();
  const int rows = inst.MakeFullSystem();
  const QSqlDatabase db = inst.K();
  for (auto _ : state) {
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
    // Deleting in the same transaction as the inserts lets each iteration write the full set again
    // without adding to the rows of the one before.
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM MasterMADINumLineIsMIC"));
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT INTO MasterMADINumLineIsMIC (IdBoardMADIMaster, IdLineNumberMADIMasterSlave, "
                       "IdRackSlave, IdBoardSlave, IdBoardSlaveModel, IdBoardSlaveTDM, IsBoardSlaveMIC) "
                       "VALUES (?, ?, ?, ?, 9, ?, 0)"));
    for (int link = 0; link < 20; ++link)
      for (int line = 1; line <= 64; ++line)
        for (int out = 0; out < 2; ++out) {
          // Two consecutive links share a board id: links 0 and 1 give 1000, links 18 and 19 give
          // 1009. The ids are made up for the insert, not read from Board.
          insert.bindValue(0, 1000 + link / 2);
          insert.bindValue(1, (link % 2) * 64 + line + out * 128);
          insert.bindValue(2, link);
          insert.bindValue(3, line);
          insert.bindValue(4, line);
          insert.exec();
        }
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
  }
  state.counters["rows"] = rows;
}

BENCHMARK(AddFullFrame)->Arg(1)->ArgName("oneChange")->Unit(benchmark::kMillisecond);
BENCHMARK(AddFullFrame)->Arg(0)->ArgName("oneChange")->Unit(benchmark::kMillisecond);
BENCHMARK(BareFullFrame)->Arg(1)->ArgName("oneChange")->Unit(benchmark::kMillisecond);
BENCHMARK(BareFullFrame)->Arg(0)->ArgName("oneChange")->Unit(benchmark::kMillisecond);
BENCHMARK(NumberFullFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BareNumberFullFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildMasterLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BareMasterLines)->Unit(benchmark::kMillisecond);

}  // namespace

// The pointer is set before RunBenchmarks is called, since the kernel is made only in the callback
// and the benchmarks then use it through install.
int main(int argc, char** argv) {
  Installation inst;
  install = &inst;
  return talmaro::bench::RunBenchmarks(argc, argv, [&] { return inst.MakeKernel(); });
}
