// The crosspoint grid control on a matrix of 1024 inputs (rows) by 1023
// outputs (columns), in a window of full-screen size (1920 x 1080):
//   - repainting the shown region, beside painting an empty widget of the
//     same size and beside a table view on a model of the same cells;
//   - applying a reply that sets every output: each column releases its old
//     source and connects a new one with its priority, the counters and
//     headers follow, then the shown region is repainted;
//   - the memory of the cells, as bytes allocated by the grid over its inner
//     cells (reported as counters of BM_GridMemoryPerCell).
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "ui/zolXY.h"

// ------------------------------------------------ counting allocations

namespace {
std::atomic<long long> gAllocated{0};
}

void* operator new(std::size_t size) {
  void* p = std::malloc(size + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  gAllocated += static_cast<long long>(size);
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - 16;
  gAllocated -= static_cast<long long>(*reinterpret_cast<std::size_t*>(base));
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace talmaro::bench {
namespace {

constexpr int kInputs = 1024;
constexpr int kOutputs = 1023;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A grid as the logical window fills it: headers with names and ids, every
// output connected, some cells protected, a few selected.
std::unique_ptr<TzolXY> MakeGrid(int cellSize) {
  auto grid = std::make_unique<TzolXY>();
  grid->SetColCount(kOutputs + 1);
  grid->SetRowCount(kInputs + 1);
  grid->SetDefaultColWidth(cellSize);
  grid->SetDefaultRowHeight(cellSize);
  grid->SetFirstColSize(120);
  grid->SetFirstRowSize(120);
  for (int c = 1; c <= kOutputs; ++c) {
    TCellStatus h = grid->GetCell(c, 0);
    h.SetCaption(QStringLiteral("OUT %1").arg(c));
    h.SetLineId(qint16(2000 + c));
    h.SetLineRef(c);
  }
  for (int r = 1; r <= kInputs; ++r) {
    TCellStatus h = grid->GetCell(0, r);
    h.SetCaption(QStringLiteral("IN %1").arg(r));
    h.SetLineId(qint16(r));
    h.SetLineRef(r);
    if (r % 10 == 0) h.SetLineStyle(TzolXY::lsMultiplexer);
  }
  grid->BuildLineIndex();
  for (int c = 1; c <= kOutputs; ++c) {
    const int r = 1 + (c * 7) % kInputs;
    grid->SetCellConnected(c, r, false, true);
    grid->SetCellConnectPriority(c, r, c % 3);
    if (c % 5 == 0) grid->SetCellProtect(c, r, 1);
  }
  for (int i = 1; i < 40; i += 3) grid->Select(grid->GetCell(i, i + 1), false);
  grid->resize(kWidth, kHeight);
  grid->show();
  QApplication::processEvents();
  return grid;
}

void BM_GridRepaintVisible(benchmark::State& state) {
  auto grid = MakeGrid(int(state.range(0)));
  for (auto _ : state) {
    grid->Repaint();
    grid->viewport()->repaint();
  }
  state.counters["cells_shown"] =
      double((grid->viewport()->width() / (state.range(0) + 1)) * (grid->viewport()->height() / (state.range(0) + 1)));
}
BENCHMARK(BM_GridRepaintVisible)->Arg(20)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_EmptyWidgetRepaint(benchmark::State& state) {
  QWidget w;
  w.resize(kWidth, kHeight);
  w.show();
  QApplication::processEvents();
  for (auto _ : state) w.repaint();
}
BENCHMARK(BM_EmptyWidgetRepaint)->Unit(benchmark::kMillisecond);

// The alternative: a table model over the same kind of byte array, shown by
// a table view with uniform sizes; one background role per cell.
class CellModel : public QAbstractTableModel {
 public:
  CellModel() : cells_(size_t(kInputs) * kOutputs, 0) {
    for (int c = 0; c < kOutputs; ++c) cells_[size_t((c * 7) % kInputs) * kOutputs + size_t(c)] = 1;
  }
  int rowCount(const QModelIndex&) const override { return kInputs; }
  int columnCount(const QModelIndex&) const override { return kOutputs; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::BackgroundRole) return {};
    return cells_[size_t(index.row()) * kOutputs + size_t(index.column())] ? QColor(0, 0, 128) : QColor(230, 230, 230);
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return o == Qt::Horizontal ? QStringLiteral("OUT %1").arg(section + 1) : QStringLiteral("IN %1").arg(section + 1);
  }

 private:
  std::vector<quint8> cells_;
};

void BM_TableViewRepaint(benchmark::State& state) {
  CellModel model;
  QTableView view;
  view.setModel(&model);
  view.horizontalHeader()->setDefaultSectionSize(int(state.range(0)));
  view.verticalHeader()->setDefaultSectionSize(int(state.range(0)));
  view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view.resize(kWidth, kHeight);
  view.show();
  QApplication::processEvents();
  for (auto _ : state) view.viewport()->repaint();
}
BENCHMARK(BM_TableViewRepaint)->Arg(20)->Arg(12)->Unit(benchmark::kMillisecond);

// A reply that sets every output: each column moves to a new source.
void BM_ApplyReplyAllOutputs(benchmark::State& state) {
  auto grid = MakeGrid(20);
  std::vector<int> source(kOutputs + 1);
  for (int c = 1; c <= kOutputs; ++c) source[size_t(c)] = 1 + (c * 7) % kInputs;
  int shift = 1;
  for (auto _ : state) {
    grid->SetNoPaint(true);
    for (int c = 1; c <= kOutputs; ++c) {
      const qint16 out = qint16(2000 + c);
      const int next = 1 + (source[size_t(c)] - 1 + shift) % kInputs;
      grid->SetConnectionByLines(qint16(source[size_t(c)]), out, true, false);
      grid->SetConnectionByLines(qint16(next), out, true, true);
      grid->SetConnectPriorityByLines(qint16(next), out, c % 4);
      source[size_t(c)] = next;
    }
    grid->SetNoPaint(false);
    grid->RepaintVisible();
    grid->viewport()->repaint();
    ++shift;
  }
}
BENCHMARK(BM_ApplyReplyAllOutputs)->Unit(benchmark::kMillisecond);

// What the grid allocates for a full matrix, over its inner cells.
void BM_GridMemoryPerCell(benchmark::State& state) {
  double perCell = 0, heldPerCell = 0;
  for (auto _ : state) {
    const long long before = gAllocated.load();
    auto grid = std::make_unique<TzolXY>();
    grid->SetColCount(kOutputs + 1);
    grid->SetRowCount(kInputs + 1);
    for (int c = 1; c <= kOutputs; ++c) grid->GetCell(c, 0).SetCaption(QStringLiteral("OUT %1").arg(c));
    for (int r = 1; r <= kInputs; ++r) grid->GetCell(0, r).SetCaption(QStringLiteral("IN %1").arg(r));
    grid->BuildLineIndex();
    const long long after = gAllocated.load();
    const double cells = double(kInputs) * kOutputs;
    perCell = double(after - before) / cells;
    heldPerCell = double(grid->CellMemory()) / cells;
  }
  state.counters["alloc_bytes_per_cell"] = perCell;
  state.counters["cell_storage_bytes_per_cell"] = heldPerCell;
}
BENCHMARK(BM_GridMemoryPerCell)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talmaro::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
