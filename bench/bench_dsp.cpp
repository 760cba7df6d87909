// Copying a logic line's DSP settings (every process type the window adds,
// on each of four layers: 28 rows) to 1,024 other logic lines of four
// layers, with a progress bar advanced after each line as the DSP settings
// window shows it, beside bare inserts of the same rows (each line's rows
// in a transaction of its own). The goal: within 3x.
//
// One slider step of the equaliser editor: the band recomputed and the
// whole response graph (four bands and their sum over every plot column)
// painted into an image, at the editor's own graph size and 1,920 pixels
// wide, beside painting the scale alone. The goal: well under 16 ms.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QAbstractSlider>
#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QProgressBar>
#include <QSqlQuery>

#include "BenchSupport.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "dsp/uDSPEQ.h"
#include "dsp/zolEQ.h"
#include "setup/book/uLogicLinesPresets.h"

using namespace talmaro;

namespace {

constexpr int kTargets = 1024;
constexpr int kLayers = 4;
constexpr int kSource = 1;
// Every type the window adds (the DLP excludes the compressor/limiter).
constexpr int kTypes[] = {1, 2, 3, 4, 6, 11, 14};

struct Installation : talmaro::bench::BenchInstallation {
  bool Make() {
    if (!MakeKernelWithBooks()) return false;
    // Lines 1..1025 are inputs of four layers each.
    const QSqlDatabase b = LinesBook(kTargets + 1, kLayers);
    if (!Book()) return false;
    TSqlChange change(b);
    for (int layer = 0; layer < kLayers; ++layer)
      for (int type : kTypes)
        ExecSql(b,
                QStringLiteral("INSERT INTO LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active) "
                               "VALUES (?, ?, ?, 1, -1)"),
                {kSource, layer, type});
    change.Commit();
    return true;
  }
};

Installation* install = nullptr;

std::vector<int> Targets() {
  std::vector<int> lines;
  for (int n = 0; n < kTargets; ++n) lines.push_back(kSource + 1 + n);
  return lines;
}

int StoredRows() {
  return SqlValue(install->engine->ConnBook(),
                  QStringLiteral("SELECT count(*) FROM LogicLinePreset WHERE IdLogicLine <> ?"), {kSource})
      .toInt();
}

void BM_CopyToLogicLines(benchmark::State& state) {
  TLogicLinesPresets presets(*install->Book(), kSource);
  presets.LoadPresets();
  const std::vector<int> lines = Targets();
  QProgressBar bar;
  bar.setRange(0, kTargets);
  for (auto _ : state) {
    presets.CopyToLines(lines, [&](int done) {
      bar.setValue(done);
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
  }
  if (bar.value() != kTargets) state.SkipWithError("progress not shown to the end");
  state.counters["rows"] = double(StoredRows());
}
BENCHMARK(BM_CopyToLogicLines)->Unit(benchmark::kMillisecond);

void BM_BareInserts(benchmark::State& state) {
  const QSqlDatabase b = install->engine->ConnBook();
  const std::vector<int> lines = Targets();
  for (auto _ : state) {
    QSqlQuery clear(b), insert(b);
    clear.prepare(QStringLiteral("DELETE FROM LogicLinePreset WHERE IdLogicLine = ?"));
    insert.prepare(
        QStringLiteral("INSERT INTO LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active) "
                       "VALUES (?, ?, ?, 1, -1)"));
    for (int line : lines) {
      TSqlChange change(b);
      clear.addBindValue(line);
      clear.exec();
      for (int layer = 0; layer < kLayers; ++layer)
        for (int type : kTypes) {
          insert.addBindValue(line);
          insert.addBindValue(layer);
          insert.addBindValue(type);
          insert.exec();
        }
      change.Commit();
    }
  }
  state.counters["rows"] = double(StoredRows());
}
BENCHMARK(BM_BareInserts)->Unit(benchmark::kMillisecond);

// Lays the editor out at its own size (Width 0) or Width x Width / 2.
void LayOut(QWidget& editor, int width) {
  if (width > 0)
    editor.resize(width, width / 2);
  else
    editor.adjustSize();
  editor.layout()->activate();
}

// Every band lifted or cut, each one's own curve shown, as a loaded preset.
void DemoBands(TfmDSPEQ& editor) {
  const int gains[] = {12, -8, 6, -20};
  for (size_t b = 0; b < 4; ++b) {
    editor.Freq[b]->setValue((editor.Freq[b]->minimum() + editor.Freq[b]->maximum()) / 2);
    editor.Gain[b]->setValue(gains[b]);
  }
}

void BM_EqualizerSliderStep(benchmark::State& state) {
  TfmDSPEQ editor;
  DemoBands(editor);
  TzolEQ& graph = *editor.Graph;
  LayOut(editor, int(state.range(0)));
  QImage image(graph.size(), QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  for (auto _ : state) {
    editor.Gain[0]->setValue(++step % 2 ? 14 : 12);
    graph.render(&image);
  }
  if (graph.CurveDraws() < int(state.iterations())) state.SkipWithError("the slider did not redraw the graph");
  state.counters["width"] = graph.width();
  state.counters["height"] = graph.height();
}
BENCHMARK(BM_EqualizerSliderStep)->Arg(0)->Arg(1920)->Unit(benchmark::kMillisecond);

void BM_EqualizerScaleAlone(benchmark::State& state) {
  TfmDSPEQ editor;
  TzolEQ& graph = *editor.Graph;
  LayOut(editor, int(state.range(0)));
  graph.SetActive(false);
  QImage image(graph.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) graph.render(&image);
  state.counters["width"] = graph.width();
  state.counters["height"] = graph.height();
}
BENCHMARK(BM_EqualizerScaleAlone)->Arg(0)->Arg(1920)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Installation inst;
  install = &inst;
  return talmaro::bench::RunBenchmarks<QApplication>(argc, argv, [&] { return inst.Make(); });
}
