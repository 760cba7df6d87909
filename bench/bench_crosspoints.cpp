// The startup crosspoints window on a book of 1,024 input lines and 1,023
// output lines of one frame (each on a physical line of the frame), with
// 20,000 stored startup crosspoints:
//   - opening the window (lines, header states, the grid built and the
//     stored rows loaded, the window shown); the goal: under 1 s;
//   - OK over 2,000 selected free cells, beside bare inserts of the same
//     rows in one transaction; the goal: within 3x. OK runs with the
//     protection priority ticked, and with the connection priority ticked
//     (each connected cell then also releases the other inputs of its
//     output).
// Figures (Release, medians of three, machine loaded): OK with protection
// 89 -> 55 ms, with connection 103 -> 67 ms, bare inserts 12-13 ms: 7.3x
// and 8.4x -> 4.2x and 5.2x (goal 3x: missed) since the reload after OK
// skips the cells with nothing to clear and reads only the shown columns.
// Then, before and after side by side (two runs): OK with protection
// 62 / 51 -> 27 / 22 ms, with connection 90 / 77 -> 54 / 39 ms, bare
// inserts 15 / 12 -> 13 / 9 ms: 4.2x and 6.3x -> 2.3x and 4.4x, since OK
// shows again only the pairs it changed instead of every stored row, reads
// the pairs' rows by input, whether outputs mix in one query, and writes
// the releases in batches. With connection the goal is still missed: that
// OK also releases the ~5,000 stored connected rows of the outputs it
// connects, so it writes 7,000 rows to the bare inserts' 2,000.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QSqlQuery>

#include "BenchSupport.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "setup/book/uCrossPoints.h"

using namespace talmaro;

namespace {

constexpr int kInputs = 1024;
constexpr int kOutputs = 1023;
constexpr int kStored = 20000;
constexpr int kSelected = 2000;
constexpr int kStoredPhase = 0, kSelectedPhase = 26, kPhases = 52;

struct Installation : talmaro::bench::BenchInstallation {
  bool Make() {
    if (!MakeKernelWithBooks()) return false;
    const int rack = AddRack();
    kernel->AddBook();
    if (!Book()) return false;
    Fill(rack);
    return true;
  }

  // Input n is line n, output n is line kInputs + n; every line has one
  // physical line on one board of the frame. The stored pairs are those
  // whose (input + output) falls on one phase of 52, every fourth of them
  // connected; the selected cells fall on another phase.
  void Fill(int rack) {
    const QSqlDatabase k = engine->ConnKernel();
    ExecSql(k, QStringLiteral("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, ?, 1, 12)"),
            {rack});
    ExecSql(k, QStringLiteral("BEGIN"));
    QSqlQuery kline(k);
    kline.prepare(
        QStringLiteral("INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, "
                       "LineStyle, IOType) VALUES (?, 1, ?, 1, ?)"));
    for (int n = 1; n <= kInputs + kOutputs; ++n) {
      for (const QVariant& v : {QVariant(n), QVariant(n), QVariant(n <= kInputs ? 1 : 2)}) kline.addBindValue(v);
      kline.exec();
    }
    ExecSql(k, QStringLiteral("COMMIT"));

    QSqlDatabase b = engine->ConnBook();
    ExecSql(b, QStringLiteral("BEGIN"));
    QSqlQuery line(b), physic(b), layer(b);
    line.prepare(
        QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, Alias, AllowMixing) "
                       "VALUES (?, ?, ?, ?, 0)"));
    physic.prepare(
        QStringLiteral("INSERT INTO PhysicLines (IdPhysicLine, IdKernelLine, Name, IOType, Blocked) "
                       "VALUES (?, ?, ?, ?, 0)"));
    layer.prepare(QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (?, 1, ?)"));
    for (int n = 1; n <= kInputs + kOutputs; ++n) {
      const bool input = n <= kInputs;
      const QString name = input ? QStringLiteral("IN %1").arg(n, 4, 10, QLatin1Char('0'))
                                 : QStringLiteral("OUT %1").arg(n - kInputs, 4, 10, QLatin1Char('0'));
      for (const QVariant& v : {QVariant(n), QVariant(input ? 1 : 2), QVariant(name), QVariant(name)})
        line.addBindValue(v);
      line.exec();
      for (const QVariant& v : {QVariant(n), QVariant(n), QVariant(name), QVariant(input ? 1 : 2)})
        physic.addBindValue(v);
      physic.exec();
      layer.addBindValue(n);
      layer.addBindValue(n);
      layer.exec();
    }
    QSqlQuery stored(b);
    stored.prepare(
        QStringLiteral("INSERT INTO CrossPointsCheck (IdCrossPointCheck, InputLine, OutputLine, "
                       "ConnectValue, ProtectValue, Gain, InvertPhase) VALUES (?, ?, ?, ?, 0, 51, 0)"));
    int id = 0;
    for (int in = 1; in <= kInputs && id < kStored; ++in)
      for (int out = 1; out <= kOutputs && id < kStored; ++out)
        if ((in + out) % kPhases == kStoredPhase) {
          ++id;
          for (const QVariant& v : {QVariant(id), QVariant(in), QVariant(kInputs + out), QVariant(id % 4 == 1 ? 1 : 0)})
            stored.addBindValue(v);
          stored.exec();
        }
    ExecSql(b, QStringLiteral("COMMIT"));
  }
};

Installation* install = nullptr;

// The selected cells: (input, output line) pairs on the free phase.
std::vector<std::pair<int, int>> SelectedPairs() {
  std::vector<std::pair<int, int>> pairs;
  for (int in = 1; in <= kInputs && int(pairs.size()) < kSelected; in += 3)
    for (int out = 1; out <= kOutputs && int(pairs.size()) < kSelected; ++out)
      if ((in + out) % kPhases == kSelectedPhase) pairs.emplace_back(in, kInputs + out);
  return pairs;
}

// The rows an OK added removed and the stored connections put back.
void RestoreStored(const QSqlDatabase& b) {
  ExecSql(b, QStringLiteral("DELETE FROM CrossPointsCheck WHERE IdCrossPointCheck > ?"), {kStored});
  ExecSql(b, QStringLiteral("UPDATE CrossPointsCheck SET ConnectValue = CASE WHEN IdCrossPointCheck % 4 = 1 "
                            "THEN 1 ELSE 0 END"));
}

void BM_OpenStartupCrosspoints(benchmark::State& state) {
  int rows = 0, cols = 0, connected = 0;
  for (auto _ : state) {
    TfmCrossPoints window(*install->Book());
    window.show();
    QApplication::processEvents();
    state.PauseTiming();
    rows = window.zolXY->RowCount() - 1;
    cols = window.zolXY->ColCount() - 1;
    connected = 0;
    for (int c = 1; c <= cols; ++c)
      if (window.zolXY->GetCell(c, 0).Connected()) ++connected;
    state.ResumeTiming();
  }
  if (rows != kInputs || cols != kOutputs) state.SkipWithError("wrong grid");
  state.counters["inputs"] = rows;
  state.counters["outputs"] = cols;
  state.counters["outputs_connected"] = connected;
}
BENCHMARK(BM_OpenStartupCrosspoints)->Unit(benchmark::kMillisecond);

void StartupCrosspointsOk(benchmark::State& state, const TCrossPanel& panel) {
  const QSqlDatabase b = install->engine->ConnBook();
  TzolXY grid;
  TCrossPointsLogic logic(*install->Book(), grid);
  logic.Open();
  const std::vector<std::pair<int, int>> pairs = SelectedPairs();
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& [in, out] : pairs) grid.Select(grid.GetCellByLines(qint16(in), qint16(out)), false);
    state.ResumeTiming();
    QString error;
    if (!logic.Ok(panel, error)) state.SkipWithError(qPrintable(error));
    state.PauseTiming();
    added = SqlValue(b, QStringLiteral("SELECT count(*) FROM CrossPointsCheck")).toInt() - kStored;
    RestoreStored(b);
    grid.ClearConnections();
    logic.LoadStartupCrosspoints();
    state.ResumeTiming();
  }
  if (added != kSelected) state.SkipWithError("wrong rows");
  state.counters["rows_added"] = added;
}

void BM_StartupCrosspointsOkProtect(benchmark::State& state) {
  TCrossPanel panel;
  panel.ProtectTicked = true;
  panel.ProtectPriority = 3;
  StartupCrosspointsOk(state, panel);
}
BENCHMARK(BM_StartupCrosspointsOkProtect)->Unit(benchmark::kMillisecond);

void BM_StartupCrosspointsOkConnect(benchmark::State& state) {
  TCrossPanel panel;
  panel.ConnectTicked = true;
  panel.ConnectPriority = 3;
  StartupCrosspointsOk(state, panel);
}
BENCHMARK(BM_StartupCrosspointsOkConnect)->Unit(benchmark::kMillisecond);

// The same rows inserted with one prepared statement in one transaction.
void BM_StartupCrosspointsBareInserts(benchmark::State& state) {
  QSqlDatabase b = install->engine->ConnBook();
  const std::vector<std::pair<int, int>> pairs = SelectedPairs();
  for (auto _ : state) {
    b.transaction();
    QSqlQuery insert(b);
    insert.prepare(
        QStringLiteral("INSERT INTO CrossPointsCheck (InputLine, OutputLine, ConnectValue, ProtectValue, "
                       "InvertPhase, Gain, idMacroOnConn, idMacroOnDisc) VALUES (?, ?, 0, 3, 0, 51, NULL, "
                       "NULL)"));
    for (const auto& [in, out] : pairs) {
      insert.addBindValue(in);
      insert.addBindValue(out);
      insert.exec();
    }
    b.commit();
    state.PauseTiming();
    RestoreStored(b);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupCrosspointsBareInserts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Installation inst;
  install = &inst;
  return talmaro::bench::RunBenchmarks<QApplication>(argc, argv, [&] { return inst.Make(); });
}
