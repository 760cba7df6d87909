// The book module on a large book: 1024 input and 1024 output logic lines
// with four layers each, 600 macros and 400 salvos. The layer pairing of
// one logical crosspoint by routing mode (views for modes 1 and 2, pairing
// in code for mode 3, by hardware id for the operator program), salvo
// expansion, and the reference checks of a deletion that are all run before
// the last one refuses.

#include <benchmark/benchmark.h>

#include <QSqlDatabase>

#include "BenchSupport.h"
#include "common/ResourceIds.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"

namespace {

using namespace talmaro;

constexpr int kLines = 1024;
constexpr int kLayers = 4;
constexpr int kMacros = 600;
constexpr int kSalvos = 400;

// The open book's module, set once the installation is made.
TdmBook* openBook = nullptr;

struct Installation : talmaro::bench::BenchInstallation {
  bool Make() {
    if (!MakeKernelWithBooks()) return false;
    kernel->AddBook();
    openBook = Book();
    return openBook != nullptr;
  }

  // Inputs 1..1024 (routing mode 1, 2 or 3 by thirds), outputs 2001..3024,
  // each with four layers on physical lines of their own.
  void Fill() {
    QSqlDatabase b = engine->ConnBook();
    ExecSql(b, QStringLiteral("BEGIN"));
    int phys = 1;
    for (int side = 0; side < 2; ++side)
      for (int i = 1; i <= kLines; ++i) {
        const int id = side == 0 ? i : 2000 + i;
        const QVariant mode = side == 0 ? QVariant(1 + i % 3) : QVariant();
        ExecSql(
            b,
            QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdRoutingMode, AllowMixing, "
                           "IdHwLogicLine) VALUES (?, ?, ?, ?, ?, ?)"),
            {id, side == 0 ? 1 : 2, QStringLiteral("L%1").arg(id), mode, i % 2 ? -1 : 0, id});
        for (int layer = 1; layer <= kLayers; ++layer, ++phys) {
          ExecSql(
              b,
              QStringLiteral("INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, IdKernelLine, Name, IOType) VALUES "
                             "(?, 0, ?, 'p', ?)"),
              {phys, phys, side + 1});
          ExecSql(
              b,
              QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, TdmPos, TdmInPos) VALUES "
                             "(?, ?, ?, ?, 0)"),
              {id, layer, phys, phys});
        }
      }
    for (int m = 1; m <= kMacros; ++m) {
      ExecSql(b, QStringLiteral("INSERT INTO Macros (IdMacro, Name, IdHwAction) VALUES (?, ?, ?)"),
              {m, QStringLiteral("M%1").arg(m), m});
      for (int s = 0; s < 6; ++s) {
        const int in = 1 + (m * 7 + s) % kLines;
        const int out = 2001 + (m * 13 + s) % kLines;
        ExecSql(
            b,
            QStringLiteral(
                "INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData, [Order]) VALUES (?, 1, ?, ?)"),
            {m, QStringLiteral("CR%1%201").arg(in, 4, 16, QLatin1Char('0')).arg(out, 4, 16, QLatin1Char('0')).toUpper(),
             s});
      }
      if (m > 1)
        ExecSql(b,
                QStringLiteral(
                    "INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData, [Order]) VALUES (?, 3, ?, 7)"),
                {m, MakeMacroResourceId(m - 1)});
      ExecSql(b,
              QStringLiteral(
                  "INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData, [Order]) VALUES (?, 4, ?, 8)"),
              {m, MakeSalvoResourceId(1 + m % kSalvos, true)});
    }
    for (int s = 1; s <= kSalvos; ++s) {
      ExecSql(b, QStringLiteral("INSERT INTO Salvos (IdSalvo, Name) VALUES (?, ?)"), {s, QStringLiteral("S%1").arg(s)});
      for (int r = 0; r < 8; ++r)
        ExecSql(b,
                QStringLiteral("INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine, Connect, Protect, [Order]) "
                               "VALUES (?, ?, ?, 0, 0, ?)"),
                {s, 1 + (s * 5 + r) % kLines, 2001 + (s * 11 + r) % kLines, r});
    }
    // The checked items: line 500 and macro 599 are referenced only by what
    // the last check reads, so every check runs.
    ExecSql(b, QStringLiteral("INSERT INTO VCU (Idtb_fb) VALUES (500)"));
    ExecSql(b, QStringLiteral("INSERT INTO TouchPanel (IDTouchPanel, PanelName) VALUES (1, 'T')"));
    ExecSql(b, QStringLiteral(
                   "INSERT INTO TouchPanelButtons (IDTouchPanel, OnDownActionType, OnDownAction) VALUES (1, 0, 599), "
                   "(1, 1, 399)"));
    ExecSql(b, QStringLiteral("DELETE FROM MacroActions WHERE IdMacroActionType = 3 AND ActionData = ?"),
            {MakeMacroResourceId(599)});
    ExecSql(b, QStringLiteral("DELETE FROM MacroActions WHERE IdMacroActionType = 4 AND ActionData LIKE 'MXSV018F%'"));
    ExecSql(b, QStringLiteral("COMMIT"));
  }
};

void PairLookup(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  int n = 0;
  for (auto _ : state) {
    // Line i has routing mode 1 + i % 3.
    int in = 3 * (n % 340) + 3;
    while (1 + in % 3 != mode) ++in;
    const int out = 2001 + (n * 37) % kLines;
    auto list = openBook->GetCrossLayers(in, out, 1, true);
    benchmark::DoNotOptimize(list.get());
    ++n;
  }
}

void PairLookupByHwId(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    int in = 3 * (n % 340) + 3;
    while (1 + in % 3 != 1) ++in;
    auto list = openBook->GetCrossLayersByHwId(in, 2001 + (n * 37) % kLines, 0, true);
    benchmark::DoNotOptimize(list.get());
    ++n;
  }
}

void SalvoExpansion(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    auto list = openBook->LoadSalvoContent(1 + n++ % kSalvos);
    benchmark::DoNotOptimize(list.get());
  }
}

template <typename F>
void Refused(benchmark::State& state, F&& f) {
  for (auto _ : state) {
    try {
      f();
      state.SkipWithError("not refused");
      break;
    } catch (const EBookError&) {
    }
  }
}

void DeleteLogicLineChecks(benchmark::State& state) {
  Refused(state, [] { openBook->DeleteLogicLine(500); });
}
void DeleteMacroChecks(benchmark::State& state) {
  Refused(state, [] { openBook->DeleteMacro(599); });
}
void DeleteSalvoChecks(benchmark::State& state) {
  Refused(state, [] { openBook->DeleteSalvo(399); });
}

void NestedMacroWalk(benchmark::State& state) {
  // Macro 598 reaches down the chain to macro 1 through 597 nested steps.
  for (auto _ : state) benchmark::DoNotOptimize(openBook->MacroReaches(1, 598));
}

BENCHMARK(PairLookup)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(PairLookupByHwId)->Unit(benchmark::kMicrosecond);
BENCHMARK(SalvoExpansion)->Unit(benchmark::kMicrosecond);
BENCHMARK(DeleteLogicLineChecks)->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteMacroChecks)->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteSalvoChecks)->Unit(benchmark::kMillisecond);
BENCHMARK(NestedMacroWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Installation inst;
  return talmaro::bench::RunBenchmarks(argc, argv, [&] {
    if (!inst.Make()) return false;
    inst.Fill();
    return true;
  });
}
