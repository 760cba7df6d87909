// The hardware system editor on a full-size kernel: a master frame of 10
// double MADI cards carrying 20 slave frames with every slot filled (about
// 12,000 kernel lines). Changing the frame (the frames, frame links, boards
// and the first board's lines read again), changing the board (its lines and
// the master frame), and opening "Physical Lines" after the lines changed,
// each beside the same queries run alone; with argument 1 the window is
// also painted after each step. The goal: within 3x of the queries, and
// under 100 ms.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QSqlQuery>
#include <QTableView>
#include <vector>

#include "BenchSupport.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uTalmaroSystem.h"

using namespace talmaro;

namespace {

struct Bench {
  talmaro::bench::BenchInstallation inst;
  TSetupSession session;
  std::unique_ptr<TfmTalmaroSystem> editor;
  std::vector<int> frames;

  bool Make() {
    if (!inst.MakeKernel()) return false;
    inst.MakeFullSystem();
    session.Engine = std::move(inst.engine);
    session.Kernel = std::move(inst.kernel);
    QSqlQuery q = OpenSql(session.Engine->ConnKernel(), QStringLiteral("SELECT IdRack FROM Rack ORDER BY IdRack"));
    while (q.next()) frames.push_back(q.value(0).toInt());
    editor = std::make_unique<TfmTalmaroSystem>(session);
    editor->resize(1280, 800);
    editor->show();
    return frames.size() > 2;
  }
  QSqlDatabase Db() const { return session.Engine->ConnKernel(); }
};

Bench* hw = nullptr;

// Reads every row of a statement.
int ReadAll(const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q = OpenSql(hw->Db(), sql, values);
  int rows = 0;
  while (q.next()) ++rows;
  return rows;
}

const QString kFrames = QStringLiteral(
    "SELECT COALESCE(Name, '') || ' [' || CASE WHEN COALESCE(IdHWFrame, 0) >= 0 THEN ' ' ELSE '' END || "
    "COALESCE(IdHWFrame, 0) || ' ]' || '   Cluster IP= ' || COALESCE(ClusterIP, '') || '   IP1=' || "
    "COALESCE(IP1, '') || '   IP2=' || COALESCE(IP2, '') || ' Gateway=' || COALESCE(Gateway, '') || ' Mask=' || "
    "COALESCE(IPMask, '') AS RackDesc, IdRack, Name, ClusterIP FROM Rack ORDER BY Name");
const QString kRacks = QStringLiteral("SELECT IdMasterRack, IdSlaveRack FROM Racks ORDER BY IdMasterRack, IdSlaveRack");
const QString kBoards = QStringLiteral(
    "SELECT B.IdBoard, B.IdRack, B.RackSlot, B.BoardModel, B.Backup, B.BackupSlot, M.Model, M.Description, "
    "Q.WorkMode FROM Board B LEFT JOIN BoardModel M ON M.IdBoardModel = B.BoardModel "
    "LEFT JOIN QX420 Q ON Q.IdBoard = B.IdBoard WHERE B.IdRack = ? ORDER BY B.RackSlot");
const QString kLines = QStringLiteral(
    "SELECT '(' || B.IdRack || ',' || B.RackSlot || ',' || K.LineNumber || ')', LS.Description, IOT.Description "
    "FROM KernelPhysicalLine K INNER JOIN Board B ON B.IdBoard = K.IdBoard "
    "LEFT JOIN LineStyles LS ON LS.IdLineStyle = K.LineStyle LEFT JOIN IOTypes IOT ON IOT.IOType = K.IOType "
    "WHERE K.IdBoard = ? ORDER BY K.LineNumber");

int FirstBoard(int idRack) {
  return SqlValue(hw->Db(), QStringLiteral("SELECT IdBoard FROM Board WHERE IdRack = ? ORDER BY RackSlot LIMIT 1"),
                  {idRack})
      .toInt();
}

// Arg 1: the window repainted after each change, as on the screen.
void BM_ChangeFrame(benchmark::State& state) {
  size_t n = 0;
  for (auto _ : state) {
    hw->editor->SelectFrame(hw->frames[n++ % hw->frames.size()]);
    if (state.range(0)) QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ChangeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChangeFrameQueriesAlone(benchmark::State& state) {
  size_t n = 0;
  for (auto _ : state) {
    const int id = hw->frames[n++ % hw->frames.size()];
    ReadAll(kFrames);
    ReadAll(kRacks);
    ReadAll(kBoards, {id});
    ReadAll(kLines, {FirstBoard(id)});
    benchmark::DoNotOptimize(hw->session.Kernel->GetMasterRackId());
  }
}
BENCHMARK(BM_ChangeFrameQueriesAlone)->Unit(benchmark::kMillisecond);

void BM_ChangeBoard(benchmark::State& state) {
  hw->editor->SelectFrame(hw->frames.front());
  int slot = 0;
  for (auto _ : state) {
    hw->editor->SelectBoard(slot++ % 10 + 1);
    if (state.range(0)) QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ChangeBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChangeBoardQueriesAlone(benchmark::State& state) {
  std::vector<int> boards;
  QSqlQuery q = OpenSql(hw->Db(), QStringLiteral("SELECT IdBoard FROM Board WHERE IdRack = ? ORDER BY RackSlot"),
                        {hw->frames.front()});
  while (q.next()) boards.push_back(q.value(0).toInt());
  size_t n = 0;
  for (auto _ : state) {
    ReadAll(kLines, {boards[n++ % boards.size()]});
    benchmark::DoNotOptimize(hw->session.Kernel->GetMasterRackId());
  }
}
BENCHMARK(BM_ChangeBoardQueriesAlone)->Unit(benchmark::kMillisecond);

// The kernel lines read again (as after a card was added) and the page
// shown with them.
void BM_OpenPhysicalLines(benchmark::State& state) {
  for (auto _ : state) {
    hw->editor->ShowPage(QStringLiteral("Matrices"));
    hw->session.Kernel->RefreshKernelLines();
    hw->editor->ShowPage(QStringLiteral("Physical Lines"));
    hw->editor->grPhysicalLines->repaint();
    QCoreApplication::processEvents();
  }
  state.counters["lines"] = hw->editor->grPhysicalLines->model()->rowCount();
}
BENCHMARK(BM_OpenPhysicalLines)->Unit(benchmark::kMillisecond);

void BM_PhysicalLinesQueryAlone(benchmark::State& state) {
  const QString sql = hw->session.Kernel->DataSet(QStringLiteral("qryKernelPhysicalLines"))->Sql();
  int rows = 0;
  for (auto _ : state) rows = ReadAll(sql);
  state.counters["lines"] = rows;
}
BENCHMARK(BM_PhysicalLinesQueryAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The editor's windows must go before the application does.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetDialogService(std::make_unique<talmaro::bench::SilentDialogs>());
  Bench b;
  hw = &b;
  if (!b.Make()) {
    std::fprintf(stderr, "cannot set up the kernel (templates not built?)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  b.editor.reset();
  return 0;
}
