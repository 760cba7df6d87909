/*
 * Builds four bands of frequency, gain and Q controls and keeps the response graph and value
 * labels in step with them. A moved control calls EQChange with its tag, which redraws that one
 * item through ShowItem; loading a whole set mutes those calls and ends with UpdateAll.
 * TEqControls carries the values between widgets, block bytes and settings text.
 */
#include "dsp/uDSPEQ.h"

#include <QCheckBox>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/core/DSPStream.h"
#include "dsp/DspEditorWidgets.h"
#include "dsp/DspProcesses.h"
#include "dsp/zolEQ.h"

namespace talmaro {

namespace {

// The block positions Apply stores. The value at kFirst is also compared with the switch to choose
// the send mode.
constexpr int kFirst = 29, kLast = 41;

// A band's caption and the object names of its three controls; the value labels add "Value", as in
// "mLowFValue".
struct TBandNames {
  const char *caption, *freq, *gain, *q;
};
constexpr TBandNames kNames[4] = {{"Low", "mLowF", "mLowGain", "mLowQ"},
                                  {"Mid 1", "fMid1F", "fMid1G", "fMid1Q"},
                                  {"Mid 2", "fMid2F", "fMid2G", "fMid2Q"},
                                  {"High", "fHighF", "fHighG", "fHighQ"}};

QLabel* ValueLabel(QGridLayout* grid, int row, int col, const QString& name) {
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  grid->addWidget(label, row, col);
  return label;
}

}  // namespace

TfmDSPEQ::TfmDSPEQ(TdmBookSettings* bookSettings, QWidget* parent) : TfmDSPSetting(dspEqualizer, bookSettings, parent) {
  SetTitle(Translate(QStringLiteral("4 Band Parametric Equalizer")));
  setWindowTitle(Translate(QStringLiteral("DSP Equalizer")));
  auto* box = new QVBoxLayout(pacont);
  auto* top = new QHBoxLayout;
  EQOn = AddSwitch(pacont, "EQOn", &MMSt, QStringLiteral("ON "));
  top->addWidget(EQOn);
  top->addWidget(MMSt);
  top->addStretch();
  box->addLayout(top);
  Graph = new TzolEQ(pacont);
  Graph->setObjectName(QStringLiteral("Graph"));
  // Every band's own curve beside the sum.
  for (int b = 0; b < 4; ++b) Graph->SetBandView(b, true);
  box->addWidget(Graph, 1);

  auto* grid = new QGridLayout;
  const TEqControls defaults;
  for (int b = 0; b < 4; ++b) {
    const TBandNames& n = kNames[b];
    // Three grid columns to a band: band 2 takes columns 6, 7 and 8, with its caption spanning
    // them in row 0.
    const int col = b * 3;
    auto* caption = new QLabel(Translate(QLatin1String(n.caption)));
    caption->setAlignment(Qt::AlignCenter);
    grid->addWidget(caption, 0, col, 1, 3);
    auto* freq = new QDial;
    freq->setObjectName(QLatin1String(n.freq));
    const TControlRange fr = EqFreqRange(b);
    freq->setRange(fr.Min, fr.Max);
    freq->setFixedSize(56, 56);
    auto* gain = new QSlider(Qt::Vertical);
    gain->setObjectName(QLatin1String(n.gain));
    gain->setRange(kEqGainRange.Min, kEqGainRange.Max);
    auto* q = new QDial;
    q->setObjectName(QLatin1String(n.q));
    q->setRange(kEqQRange.Min, kEqQRange.Max);
    q->setFixedSize(56, 56);
    grid->addWidget(freq, 1, col);
    grid->addWidget(gain, 1, col + 1);
    grid->addWidget(q, 1, col + 2);
    FreqLabel[static_cast<size_t>(b)] = ValueLabel(grid, 2, col, QLatin1String(n.freq) + QStringLiteral("Value"));
    GainLabel[static_cast<size_t>(b)] = ValueLabel(grid, 2, col + 1, QLatin1String(n.gain) + QStringLiteral("Value"));
    QLabel_[static_cast<size_t>(b)] = ValueLabel(grid, 2, col + 2, QLatin1String(n.q) + QStringLiteral("Value"));
    Freq[static_cast<size_t>(b)] = freq;
    Gain[static_cast<size_t>(b)] = gain;
    Q[static_cast<size_t>(b)] = q;
    // Set before the signal is connected, so EQChange does not run while later bands still have
    // null pointers.
    freq->setValue(defaults.Bands[static_cast<size_t>(b)].Freq);
    for (auto [control, kind] : {std::pair<QAbstractSlider*, TEqItemKind>{freq, TEqItemKind::Freq},
                                 {gain, TEqItemKind::Gain},
                                 {q, TEqItemKind::Q}}) {
      // The tag is captured by value and identifies band and kind together, so one handler serves
      // the twelve controls.
      const int tag = EqTagOf(b, kind);
      control->setProperty("Tag", tag);
      QObject::connect(control, &QAbstractSlider::valueChanged, this, [this, tag] { EQChange(tag); });
    }
  }
  box->addLayout(grid);
  // No change signal was connected while the values were set, so the labels and the graph are
  // filled here.
  UpdateAll();
}

void TfmDSPEQ::showEvent(QShowEvent* event) {
  EQOn->setVisible(!StoredMode());
  MMSt->setVisible(!StoredMode());
  TfmDSPSetting::showEvent(event);
}

// Passes one control's raw position to the graph and to its label, each through its own
// conversion. Frequency conversion also needs the band, because the wheels' ranges differ by band.
void TfmDSPEQ::ShowItem(int band, TEqItemKind kind) {
  const auto b = static_cast<size_t>(band);
  switch (kind) {
    case TEqItemKind::Gain:
      Graph->SetBandGain(band, EqGraphGain(Gain[b]->value()));
      GainLabel[b]->setText(EqGainText(Gain[b]->value()));
      break;
    case TEqItemKind::Freq:
      Graph->SetBandFreq(band, EqGraphFreq(band, Freq[b]->value()));
      FreqLabel[b]->setText(EqFreqText(band, Freq[b]->value()));
      break;
    case TEqItemKind::Q:
      Graph->SetBandQ(band, EqGraphQ(Q[b]->value()));
      QLabel_[b]->setText(EqQText(Q[b]->value()));
      break;
  }
}

// The graph is inactive while items are handed over and active again afterwards, so a full update
// of twelve items is treated as one change. During loading it returns at once, before touching the
// graph.
void TfmDSPEQ::EQChange(int tag) {
  if (loading_) return;
  Graph->SetActive(false);
  // Band by band: gain, frequency, Q.
  for (int b = 0; b < 4; ++b)
    for (TEqItemKind kind : {TEqItemKind::Gain, TEqItemKind::Freq, TEqItemKind::Q})
      if (updateAll_ || EqTagOf(b, kind) == tag) ShowItem(b, kind);
  Graph->SetActive(true);
}

// The tag 0 belongs to no control; updateAll_ is what makes EQChange show every item.
void TfmDSPEQ::UpdateAll() {
  updateAll_ = true;
  EQChange(0);
  updateAll_ = false;
}

TEqControls TfmDSPEQ::Controls() const {
  TEqControls c;
  c.On = EQOn->isChecked();
  // Filled by position, so the order here must stay that of the band structure's fields:
  // frequency, gain, Q.
  for (size_t b = 0; b < 4; ++b) c.Bands[b] = {Freq[b]->value(), Gain[b]->value(), Q[b]->value()};
  return c;
}

// Mutes EQChange while the controls are set, then refreshes once. The closing UpdateAll must come
// after loading_ is cleared, or EQChange would return without showing anything.
void TfmDSPEQ::ShowControls(const TEqControls& c) {
  loading_ = true;
  for (size_t b = 0; b < 4; ++b) {
    Freq[b]->setValue(c.Bands[b].Freq);
    Gain[b]->setValue(c.Bands[b].Gain);
    Q[b]->setValue(c.Bands[b].Q);
  }
  EQOn->setChecked(c.On);
  loading_ = false;
  UpdateAll();
}

void TfmDSPEQ::LoadFromBlock() { ShowControls(TEqControls::FromBlock(Block()->Bytes())); }

void TfmDSPEQ::GetSettingsText(QString& text) { text = QString::fromLatin1(Controls().Text()); }

// Starts from the shown values, so a field that LoadText leaves alone keeps its current setting.
void TfmDSPEQ::LoadSettingsText(const QString& text) {
  TEqControls c = Controls();
  c.LoadText(text.toLatin1());
  ShowControls(c);
}

bool TfmDSPEQ::IsChanged() { return Block() && Controls().DiffersFrom(Block()->Bytes()); }

// Needs a bound block. Works on a local copy of the bytes: the send mode is chosen from the old
// switch byte, then WriteTo puts in the new values and the range is stored before the base class
// continues.
void TfmDSPEQ::Apply(int processType) {
  TDspBlockBytes bytes = Block()->Bytes();
  const TEqControls c = Controls();
  SetSendMode(GetSendMode(c.On, bytes[kFirst]));
  c.WriteTo(bytes);
  StoreBlockRange(*Block(), bytes, kFirst, kLast);
  TfmDSPSetting::Apply(processType);
}

}  // namespace talmaro
