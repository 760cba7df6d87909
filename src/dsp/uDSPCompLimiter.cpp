/*
 * Edits the compressor settings of one block through a switch and five wheels. TCompressorControls
 * carries the values both ways: ShowControls puts a set on the widgets and Controls reads one
 * back, and loading, settings text, the change test and Apply all use that pair. The threshold,
 * ratio and gain wheels also feed the drawn curve from the callbacks that make their labels.
 */
#include "dsp/uDSPCompLimiter.h"

#include <QCheckBox>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/core/DSPStream.h"
#include "dsp/DspEditorWidgets.h"
#include "dsp/DspProcesses.h"
#include "dsp/zolCompressor.h"

namespace talmaro {

namespace {
// The block bytes that Apply stores; the first is also the old value it passes to GetSendMode
// beside the switch.
constexpr int kFirst = 3, kLast = 8;
}

TfmDSPCompLimiter::TfmDSPCompLimiter(TdmBookSettings* bookSettings, QWidget* parent)
    : TfmDSPSetting(dspCompLimiter, bookSettings, parent) {
  SetTitle(Translate(QStringLiteral("Compressor / Limiter")));
  setWindowTitle(Translate(QStringLiteral("DSP Compressor / Limiter")));
  auto* box = new QVBoxLayout(pacont);
  auto* top = new QHBoxLayout;
  CompLimiON = AddSwitch(pacont, "CompLimiON", &MMSt, QStringLiteral("ON "));
  top->addWidget(CompLimiON);
  top->addWidget(MMSt);
  top->addStretch();
  box->addLayout(top);

  // Created before the wheels, because three of their callbacks use Graph.
  Graph = new TzolCompressor(pacont);
  Graph->setObjectName(QStringLiteral("Graph"));
  Graph->SetActive(true);
  Graph->SetBackGroundColor(Qt::black);
  Graph->SetAnchoEtiquetas(50);
  Graph->SetPaintXScale(true);
  Graph->SetPaintYScale(true);
  Graph->SetThreshold(-42);
  Graph->SetRatio(1.0);
  Graph->SetLineColor(Qt::yellow);
  Graph->SetShowReferenceLine(false);
  box->addWidget(Graph, 1);

  // Each wheel's label; threshold, ratio and gain also set the graph.
  auto* grid = new QGridLayout;
  fTh = AddWheel(grid, 0, "fTh", Translate(QStringLiteral("Threshold")), kCompThresholdRange, [this](int db) {
    Graph->SetThreshold(db);
    return CompThresholdText(db);
  });
  fAtt = AddWheel(grid, 1, "fAtt", Translate(QStringLiteral("Attack")), kCompAttackRange, CompAttackText);
  fRel = AddWheel(grid, 2, "fRel", Translate(QStringLiteral("Release")), kCompReleaseRange, CompReleaseText);
  fRat = AddWheel(grid, 3, "fRat", Translate(QStringLiteral("Ratio")), kCompRatioRange, [this](int i) {
    Graph->SetRatio(CompGraphRatio(i));
    return CompRatioText(i);
  });
  fGain = AddWheel(grid, 4, "fGain", Translate(QStringLiteral("Gain")), kCompGainRange, [this](int i) {
    Graph->SetGain(CompGraphGain(i));
    return CompGainText(i);
  });
  box->addLayout(grid);
}

void TfmDSPCompLimiter::showEvent(QShowEvent* event) {
  // Read at each show, so a mode set after construction still counts.
  CompLimiON->setVisible(!StoredMode());
  MMSt->setVisible(!StoredMode());
  TfmDSPSetting::showEvent(event);
}

TCompressorControls TfmDSPCompLimiter::Controls() const {
  TCompressorControls c;
  c.On = CompLimiON->isChecked();
  c.Threshold = fTh->value();
  c.Attack = fAtt->value();
  c.Release = fRel->value();
  c.Ratio = fRat->value();
  c.Gain = fGain->value();
  return c;
}

void TfmDSPCompLimiter::ShowControls(const TCompressorControls& c) {
  fTh->setValue(c.Threshold);
  fAtt->setValue(c.Attack);
  fRel->setValue(c.Release);
  fRat->setValue(c.Ratio);
  fGain->setValue(c.Gain);
  CompLimiON->setChecked(c.On);
}

void TfmDSPCompLimiter::LoadFromBlock() { ShowControls(TCompressorControls::FromBlock(Block()->Bytes())); }

void TfmDSPCompLimiter::GetSettingsText(QString& text) { text = QString::fromLatin1(Controls().Text()); }

void TfmDSPCompLimiter::LoadSettingsText(const QString& text) {
  // Starts from the values now on the widgets, so whatever LoadText does not set keeps its present
  // value.
  TCompressorControls c = Controls();
  c.LoadText(text.toLatin1());
  ShowControls(c);
}

// Without a block there is nothing to compare with, and the answer is false.
bool TfmDSPCompLimiter::IsChanged() { return Block() && Controls().DiffersFrom(Block()->Bytes()); }

void TfmDSPCompLimiter::Apply(int processType) {
  TDspBlockBytes bytes = Block()->Bytes();
  const TCompressorControls c = Controls();
  // Taken while bytes still holds the stored values; after WriteTo the old byte 3 could already be
  // the new switch state.
  SetSendMode(GetSendMode(c.On, bytes[kFirst]));
  c.WriteTo(bytes);
  StoreBlockRange(*Block(), bytes, kFirst, kLast);
  // The base runs last, when the block and the send mode are both up to date.
  TfmDSPSetting::Apply(processType);
}

}  // namespace talmaro
