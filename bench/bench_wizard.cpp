// The lines wizard over every line card of a full frame (21 double MADI
// cards of 128 inputs and 128 outputs: 5,376 physical lines, every other
// card in stereo, every third card named), beside bare inserts of the same
// rows (physical lines, logic lines, their working groups and layers) in
// one transaction with prepared statements. The goal: within 3x. The
// wizard's progress is counted (one step per card and the end).

#include <QSqlQuery>

#include "BenchSupport.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "setup/book/uWizardLines.h"

using namespace talmaro;

namespace {

constexpr int kSlots = 21;
constexpr int kModel = 12;

// Both benchmarks work from what Make leaves here: the wizard is given the boards, the bare
// inserts replay the plan. Both come from the same cards with the same names and stereo flags, so
// the two sides can be compared.
struct Installation : talmaro::bench::BenchInstallation {
  std::vector<TWizardBoard> boards;
  TWizardPlan plan;

  bool Make() {
    if (!MakeKernelWithBooks()) return false;
    const int rack = AddRack();
    ExecSql(engine->ConnKernel(), QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {rack, rack});
    for (int slot = 1; slot <= kSlots; ++slot) kernel->AddBoard(rack, slot, kModel);
    kernel->AddBook();
    if (!Book()) return false;
    const QSqlDatabase b = engine->ConnBook();
    ExecSql(b, QStringLiteral("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES (1, 'Audio', 0)"));
    // The bare inserts write a logic line's type as its working group id, so these ids have to
    // agree with the types in the plan.
    ExecSql(b, QStringLiteral("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (1, 'In'), (2, 'Out')"));
    boards = WizardBoards(b);
    std::vector<TWizardCard> cards;
    for (size_t i = 0; i < boards.size(); ++i) {
      // Counting from 0, cards 1, 3, ... 19 are stereo (10 of 21) and cards 0, 3, ... 18 get a
      // name (7 of 21), so card 3 is both and card 2 neither.
      boards[i].Stereo = i % 2 == 1;
      if (i % 3 == 0) boards[i].LineName = QStringLiteral("Studio %1").arg(i);
      std::vector<TWizardKernelLine> lines;
      QSqlQuery q = OpenSql(b,
                            QStringLiteral("Select IdKernelPhysicalLine, IOType, LineStyle From KernelPhysicalLine "
                                           "Where IdBoard = ? Order By LineNumber, IOType"),
                            {boards[i].IdBoard});
      while (q.next()) lines.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), false});
      cards.push_back({boards[i].LineName, boards[i].Stereo, lines});
    }
    // Planned once, outside any timed loop, so the bare inserts measure database work alone.
    plan = PlanWizardLines(cards);
    return boards.size() == size_t(kSlots);
  }

  // Tables that hold line ids are emptied before the lines they point to. A table name cannot be a
  // bound value, hence the joined text.
  void ClearLines() {
    const QSqlDatabase b = engine->ConnBook();
    for (const char* table : {"PLLayers", "LogicLinesWG", "LogicLines", "PhysicLines"})
      ExecSql(b, QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
  }
};

Installation* install = nullptr;

void BM_WizardFullFrame(benchmark::State& state) {
  int steps = 0;
  for (auto _ : state) {
    // Each pass must start from empty tables, or rows would pile up from pass to pass. The deletes
    // stay out of the measured time.
    state.PauseTiming();
    install->ClearLines();
    state.ResumeTiming();
    TWizardRun run(*install->Book(), {1, 1, 2});
    run.Progress = [&](int, int) { ++steps; };
    QString error;
    if (!run.Run(install->boards, error)) state.SkipWithError(qPrintable(error));
  }
  const QSqlDatabase b = install->engine->ConnBook();
  // Nothing clears the tables after the last pass, so these counts show what one wizard run wrote.
  state.counters["physic"] = SqlValue(b, QStringLiteral("Select count(*) From PhysicLines")).toDouble();
  state.counters["logic"] = SqlValue(b, QStringLiteral("Select count(*) From LogicLines")).toDouble();
  // The steps add up over all passes: 66 calls in 3 passes are reported as 22.
  state.counters["progress_steps"] = double(steps) / double(state.iterations());
}
BENCHMARK(BM_WizardFullFrame)->Unit(benchmark::kMillisecond);

void BM_BareInsertsSameRows(benchmark::State& state) {
  const TWizardPlan& plan = install->plan;
  const QSqlDatabase b = install->engine->ConnBook();
  for (auto _ : state) {
    state.PauseTiming();
    install->ClearLines();
    state.ResumeTiming();
    // One transaction spans all four tables, so the commit is paid once per pass. Preparing the
    // statements and committing are both timed.
    ExecSql(b, QStringLiteral("BEGIN"));
    QSqlQuery phys(b), logic(b), group(b), layer(b);
    phys.prepare(
        QStringLiteral("Insert Into PhysicLines (IdSignalType, IdKernelLine, Name, Blocked, IOType, Gain) Values (1, "
                       "?, ?, 0, ?, ?)"));
    logic.prepare(
        QStringLiteral("Insert Into LogicLines (IdLogicLine, IdLogicLineType, Name, LevelGain, IdRoutingMode, "
                       "AllowMixing) Values (?, ?, ?, 24, 2, 0)"));
    group.prepare(QStringLiteral("Insert Into LogicLinesWG (IdLogicLine, IdWorkingGroup) Values (?, ?)"));
    layer.prepare(QStringLiteral("Insert Into PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) Values (?, ?, ?)"));
    std::vector<int> ids;
    ids.reserve(plan.Physic.size());
    for (const TWizardPhysic& p : plan.Physic) {
      phys.addBindValue(p.IdKernelLine);
      phys.addBindValue(p.Name);
      phys.addBindValue(p.IOType);
      phys.addBindValue(p.Gain);
      phys.exec();
      // The layers name a physical line by its position in the plan, so ids[k] must stay the
      // database id of plan.Physic[k].
      ids.push_back(phys.lastInsertId().toInt());
    }
    // Logic line ids are given out here from 1, which relies on ClearLines having emptied the
    // table.
    int id = 0;
    for (const TWizardLogic& l : plan.Logic) {
      ++id;
      logic.addBindValue(id);
      logic.addBindValue(l.Type);
      logic.addBindValue(l.Name);
      logic.exec();
      group.addBindValue(id);
      group.addBindValue(l.Type);
      group.exec();
      for (const auto& [crossLayer, index] : {std::pair{1, l.Layer1}, std::pair{2, l.Layer2}}) {
        // A negative index means the layer has no physical line. With Layer1 = 4 and Layer2 = -1,
        // only the row (id, 1, ids[4]) is written.
        if (index < 0) continue;
        layer.addBindValue(id);
        layer.addBindValue(crossLayer);
        layer.addBindValue(ids[size_t(index)]);
        layer.exec();
      }
    }
    ExecSql(b, QStringLiteral("COMMIT"));
  }
  state.counters["physic"] = double(plan.Physic.size());
  state.counters["logic"] = double(plan.Logic.size());
}
BENCHMARK(BM_BareInsertsSameRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Installation inst;
  // Set before the run, because the benchmark functions reach the installation only through this
  // pointer.
  install = &inst;
  return talmaro::bench::RunBenchmarks<QCoreApplication>(argc, argv, [&] { return inst.Make(); });
}
