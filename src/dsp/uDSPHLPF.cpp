/*
 * Runs a high-pass and a low-pass filter with a switch and a corner wheel for each, and mirrors
 * them on a graph. The wheels' text callbacks and the switches' toggled handlers update the graph,
 * so ShowControls only has to set the widgets. The settings text has two sources: the block for
 * live use and the controls for presets or when no block is bound.
 */
#include "dsp/uDSPHLPF.h"

#include <QCheckBox>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/core/DSPStream.h"
#include "dsp/DspEditorWidgets.h"
#include "dsp/DspProcesses.h"
#include "dsp/zolFilter.h"

namespace talmaro {

namespace {

// The block positions Apply stores; the value at kFirst also goes to GetSendMode as the previous
// state.
constexpr int kFirst = 42, kLast = 44;

// Returns the check box and hands its state label back through state. The label starts as "OFF" to
// match an unchecked box, since toggled fires only on a change.
QCheckBox* FilterSwitch(QWidget* parent, const char* name, const QString& caption, QLabel** state,
                        const char* stateName) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  auto* label = new QLabel(QStringLiteral("OFF"), parent);
  label->setObjectName(QLatin1String(stateName));
  *state = label;
  return box;
}

}  // namespace

TfmDSPHLPF::TfmDSPHLPF(TdmBookSettings* bookSettings, QWidget* parent)
    : TfmDSPSetting(dspFilter, bookSettings, parent) {
  SetTitle(Translate(QStringLiteral("High/Low Pass Filter")));
  setWindowTitle(Translate(QStringLiteral("DSP High/Low Pass Filter")));
  auto* box = new QVBoxLayout(pacont);
  FilterOn = AddSwitch(pacont, "FilterOn", &MMSt);
  // Nothing reads this switch: whether the process is on follows from the two filter switches.
  FilterOn->hide();
  MMSt->hide();

  Graph = new TzolFilter(pacont);
  Graph->setObjectName(QStringLiteral("Graph"));
  // The graph stays inactive, without scales, until showEvent turns it on.
  Graph->SetActive(false);
  Graph->SetAnchoEtiquetasDB(50);
  Graph->SetAnchoEtiquetasFREQ(0);
  Graph->SetPaintXScale(false);
  Graph->SetPaintYScale(false);
  Graph->SetLineColor(Qt::yellow);
  Graph->SetFreqColor(Qt::black);
  Graph->SetHighFreq(20);
  Graph->SetLowFreq(1000);
  Graph->SetViewHighPass(false);
  Graph->SetViewLowPass(false);
  box->addWidget(Graph, 1);

  auto* grid = new QGridLayout;
  bthigh = FilterSwitch(pacont, "bthigh", Translate(QStringLiteral("HIGH PASS")), &LbHigh, "LbHigh");
  btlow = FilterSwitch(pacont, "btlow", Translate(QStringLiteral("LOW PASS")), &lbLow, "lbLow");
  // The callback does two jobs: it moves the graph's corner and returns the wheel's text. It uses
  // Graph, which therefore has to be created before the wheels.
  mmHigh = AddWheel(grid, 0, "mmHigh", Translate(QStringLiteral("HIGH PASS")), kHighPassRange, [this](int i) {
    Graph->SetHighFreq(HighPassHz(i));
    return HighPassText(i);
  });
  mmLow = AddWheel(grid, 1, "mmLow", Translate(QStringLiteral("LOW PASS")), kLowPassRange, [this](int i) {
    Graph->SetLowFreq(LowPassHz(i));
    return LowPassText(i);
  });
  grid->addWidget(bthigh, 3, 0);
  grid->addWidget(LbHigh, 4, 0);
  grid->addWidget(btlow, 3, 1);
  grid->addWidget(lbLow, 4, 1);
  box->addLayout(grid);

  QObject::connect(bthigh, &QCheckBox::toggled, this, [this](bool on) {
    LbHigh->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    Graph->SetViewHighPass(on);
  });
  QObject::connect(btlow, &QCheckBox::toggled, this, [this](bool on) {
    lbLow->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    Graph->SetViewLowPass(on);
  });
}

// Runs at each showing; the repeated calls set the same values again.
void TfmDSPHLPF::showEvent(QShowEvent* event) {
  Graph->SetActive(true);
  Graph->SetAnchoEtiquetasFREQ(20);
  Graph->SetPaintXScale(true);
  Graph->SetPaintYScale(true);
  TfmDSPSetting::showEvent(event);
}

TFilterControls TfmDSPHLPF::Controls() const {
  TFilterControls c;
  c.HighOn = bthigh->isChecked();
  c.LowOn = btlow->isChecked();
  c.HighIndex = mmHigh->value();
  c.LowIndex = mmLow->value();
  return c;
}

// Needs no guard against signals, because the handlers only refresh labels and the graph and never
// write back to a control.
void TfmDSPHLPF::ShowControls(const TFilterControls& c) {
  bthigh->setChecked(c.HighOn);
  btlow->setChecked(c.LowOn);
  mmHigh->setValue(c.HighIndex);
  mmLow->setValue(c.LowIndex);
}

void TfmDSPHLPF::LoadFromBlock() { ShowControls(TFilterControls::FromBlock(Block()->Bytes())); }

void TfmDSPHLPF::GetSettingsText(QString& text) {
  // The operator program sends the flags and corners Apply has just
  // written; presets and books keep the four fields.
  if (Block() && !PresetSaving())
    text = QString::fromLatin1(FilterLiveText(Block()->Bytes()));
  else
    text = QString::fromLatin1(Controls().PresetText());
}

void TfmDSPHLPF::LoadSettingsText(const QString& text) {
  TFilterControls c = Controls();
  c.LoadText(text.toLatin1());
  ShowControls(c);
}

bool TfmDSPHLPF::IsChanged() { return Block() && Controls().DiffersFrom(Block()->Bytes()); }

// Needs a bound block. The process counts as on when either filter is: high off and low on still
// passes true. FilterSendMode then gets that mode with the old bytes and the new controls, so both
// calls must come before WriteTo.
void TfmDSPHLPF::Apply(int processType) {
  TDspBlockBytes bytes = Block()->Bytes();
  const TFilterControls c = Controls();
  SetSendMode(FilterSendMode(GetSendMode(c.HighOn || c.LowOn, bytes[kFirst]), bytes, c));
  c.WriteTo(bytes);
  StoreBlockRange(*Block(), bytes, kFirst, kLast);
  TfmDSPSetting::Apply(processType);
}

}  // namespace talmaro
