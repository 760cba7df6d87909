// The operator's connection windows on a 1024 x 1024 book:
//   - the CROSSPOINT reply that connects every output, applied by the live
//     model while a connection panel of 1024 input and 1024 output tiles
//     and a connections list are open (Arg 3), beside the same reply with
//     no window (Arg 0) and with one of them (1 the panel, 2 the list); the
//     goal: under 50 ms with both windows, and within 3x of the reply with
//     no window (the list measures only the rows in sight). The
//     list's part is its one refresh once the reply is applied whole (and
//     the follow-up refresh, were its timer left running after the reply);
//   - the connections list's refresh over 10,000 connection rows, the
//     current row kept, beside the bare query that reads the same rows;
//     the goal: within 2x;
//   - a picker kept as wide as its longest name, filled item by item with
//     a book's 1024 line names (as the main window fills its line pickers),
//     beside the same fill of a plain picker; the goal: under 20 ms (each
//     name is measured once, whatever the fill before it).
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
// Figures (RelWithDebInfo, pinned to one core of 8 shared with other builds
// at a load of about 20; CPU time, means of three, two rounds in turn):
//   the full reply with no window / the panel / the list / both:
//     6.6 / 10.2 / 15.8 / 19.7 ms: both 2.95x and 3.03x of no window (a
//     quieter run: 5.5 / 8.2 / 13.7 / 16.2 ms, 2.94x). While the list read
//     the table at the reply's first crosspoint and again in the follow-up
//     300 ms later, and prepared its statement at each reading: 6.8 / 10.4 /
//     18.2 / 21.8 ms, 3.26x and 3.18x. What the list still costs is one
//     reading of the 1024 rows: about 4.5 ms the view's joins and the
//     driver, 2 ms making the rows, 1 ms the grid's reset, and its painting;
//   the list's refresh over 10,000 rows 58.4 ms, the bare query 47.0 ms
//     (1.24x).

#include <QApplication>
#include <QComboBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <memory>

#include "BenchSupport.h"
#include "control/core/LogicTake.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/LvcSession.h"
#include "control/views/uLVCConnection.h"
#include "control/views/uLVCPanelConnections.h"
#include "database/SqlHelpers.h"
#include "ui/BoundedStyle.h"

using namespace talmaro;

namespace {

constexpr int kSize = 1024;
constexpr int kConnectionRows = 10'000;

talmaro::bench::BenchInstallation* install = nullptr;

// A panel of Size input tiles and Size output tiles, 256 tiles (16 x 16)
// to a page; logic line ids as BenchInstallation::LinesBook gives them.
TPanelDefinition FullPanel() {
  constexpr int kPerRow = 16, kRows = 16;
  TPanelDefinition d;
  d.Append({1, 0, 40, kPerRow, 0, {}});
  d.Append({2, 0, 90, kRows, 0, {}});
  int n = 3;
  for (int side = 0; side < 2; ++side)
    for (int line = 0; line < kSize; ++line) {
      if (line % (kPerRow * kRows) == 0)
        d.Append({n++, side + 1, 0, 0, 0, QStringLiteral("Page %1").arg(line / (kPerRow * kRows) + 1)});
      d.Append(
          {n++, side + 1, 0, side * kSize + line + 1, TPanelDefinition::kLineRow, QStringLiteral("L%1").arg(line)});
    }
  return d;
}

// The live model of the open book, with the take the panel decides with.
struct Session {
  TLvcSession session;
  explicit Session(const QSqlDatabase& book) {
    session.Live = std::make_unique<TdmLVCStatus>(book);
    session.Live->GetUserPriority = [] { return 3; };
    session.Take = std::make_unique<TLogicTake>(*session.Live);
  }
  ~Session() { session.Free(); }
  bool Create() { return session.Live->DataModuleCreate(); }
};

void BM_FullReplyWithPanelAndList(benchmark::State& state) {
  const bool withPanel = (state.range(0) & 1) != 0, withList = (state.range(0) & 2) != 0;
  QSqlDatabase book = install->LinesBook(kSize, 1);
  Session s(book);
  if (!s.Create()) {
    state.SkipWithError("the model was not built");
    return;
  }
  ExecSql(book, QStringLiteral("DELETE FROM StatusConnections"));
  std::unique_ptr<TfmLVCConnectionPanel> panel;
  std::unique_ptr<TfmLVCConnection> list;
  if (withPanel) {
    panel = std::make_unique<TfmLVCConnectionPanel>(s.session);
    panel->Definition = FullPanel();
    panel->Rebuild();
    panel->show();
    if (panel->Panel.Outputs.size() != size_t(kSize) || panel->Panel.Inputs.size() != size_t(kSize)) {
      state.SkipWithError("the panel lacks tiles");
      return;
    }
  }
  if (withList) {
    list = std::make_unique<TfmLVCConnection>(s.session, book);
    list->show();
  }
  QApplication::processEvents();
  const QByteArray connect = talmaro::bench::FullCrosspointReply(kSize, true);
  const QByteArray release = talmaro::bench::FullCrosspointReply(kSize, false);
  // What the list's follow-up timer does once the reply has passed.
  auto followUp = [&] {
    if (list && list->List.tiAuto.isActive()) list->List.tiAutoTimer();
  };
  for (auto _ : state) {
    // Replies come more than the list's interval apart.
    if (list) list->List.LastRefresh = list->List.Clock() - list->List.Interval - 1;
    s.session.Live->ApplyCrosspointRecords(connect);
    followUp();
    QApplication::processEvents();
    state.PauseTiming();
    if (s.session.Live->CrossPoints().Count() != kSize) state.SkipWithError("not every output");
    if (panel && panel->Panel.Outputs.back().InputsText().isEmpty()) state.SkipWithError("a tile missed its input");
    if (list && list->List.Rows.size() != size_t(kSize)) state.SkipWithError("the list missed rows");
    s.session.Live->ApplyCrosspointRecords(release);
    followUp();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
// Arg: 0 no window, 1 the panel, 2 the list, 3 both.
BENCHMARK(BM_FullReplyWithPanelAndList)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The book's StatusConnections with 10,000 connected pairs: each of the
// first 1,000 outputs mixes ten inputs.
void FillConnections(const QSqlDatabase& book) {
  ExecSql(book, QStringLiteral("DELETE FROM StatusConnections"));
  ExecSql(book, QStringLiteral("BEGIN"));
  QSqlQuery q(book);
  q.prepare(QStringLiteral(
      "INSERT INTO StatusConnections (InputLine, OutputLine, Connected, ConnectPriority) VALUES (?, ?, -1, 2)"));
  for (int i = 0; i < kConnectionRows; ++i) {
    const int out = i % 1000;
    q.addBindValue(((i / 1000) * 101 + out) % kSize);
    q.addBindValue(out);
    q.exec();
  }
  ExecSql(book, QStringLiteral("COMMIT"));
}

void BM_ConnectionsBareQuery(benchmark::State& state) {
  QSqlDatabase book = install->LinesBook(kSize, 1);
  FillConnections(book);
  long long rows = 0;
  for (auto _ : state) {
    QSqlQuery q(book);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT c.*, u.UserName AS Users, t.Name AS Type FROM vBook_Connections c "
                       "LEFT JOIN Users u ON u.IdUser = c.IdUser "
                       "LEFT JOIN ConnTypes t ON t.IdConnType = c.IdConnType "
                       "WHERE COALESCE(c.ConnectPriority, -1) <= ?"));
    q.addBindValue(3);
    if (!q.exec()) state.SkipWithError("the query failed");
    const int columns = q.record().count();
    rows = 0;
    while (q.next()) {
      for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
      ++rows;
    }
  }
  if (rows != kConnectionRows) state.SkipWithError("not every row");
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ConnectionsBareQuery)->Unit(benchmark::kMillisecond);

void BM_ConnectionListRefresh(benchmark::State& state) {
  QSqlDatabase book = install->LinesBook(kSize, 1);
  Session s(book);
  if (!s.Create()) {
    state.SkipWithError("the model was not built");
    return;
  }
  FillConnections(book);
  TfmLVCConnection list(s.session, book);
  list.show();
  QApplication::processEvents();
  if (list.List.Rows.size() != size_t(kConnectionRows)) {
    state.SkipWithError("not every row");
    return;
  }
  // The operator stands on a row in the middle.
  const int at = kConnectionRows / 2 + 7;
  list.cxgConnView->setCurrentIndex(list.cxgConnView->model()->index(at, 2));
  list.List.Current = at;
  const TConnectionRow kept = list.List.Rows[size_t(at)];
  for (auto _ : state) {
    list.List.RefreshConnections();
    QApplication::processEvents();
  }
  const TConnectionRow& now = list.List.Rows[size_t(list.List.Current)];
  if (now.InputLine != kept.InputLine || now.OutputLine != kept.OutputLine ||
      list.cxgConnView->currentIndex().row() != list.List.Current)
    state.SkipWithError("the current row was lost");
}
BENCHMARK(BM_ConnectionListRefresh)->Unit(benchmark::kMillisecond);

// Arg 1: the picker kept whole; 0: a plain one.
void BM_PickerFilledWith1024Names(benchmark::State& state) {
  QStringList names;
  for (int i = 1; i <= 1024; ++i) names << QStringLiteral("Line %1 Main Studio Programme").arg(i);
  for (auto _ : state) {
    QComboBox picker;
    if (state.range(0) == 1) KeepLongestItemWhole(picker);
    for (int i = 0; i < names.size(); ++i) picker.addItem(names[i], i + 1);
    benchmark::DoNotOptimize(picker.minimumWidth());
  }
}
BENCHMARK(BM_PickerFilledWith1024Names)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  talmaro::bench::BenchInstallation inst;
  install = &inst;
  return talmaro::bench::RunBenchmarks<QApplication>(argc, argv, [&] { return inst.MakeKernel(); });
}
