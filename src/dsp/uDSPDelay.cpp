/*
 * Carries the delay values between the widgets, the bound block's bytes and the settings text.
 * TDelayControls is the common form: Controls() reads the widgets into one and ShowControls() puts
 * one back, and loading, comparing and applying go through that pair. Short and Long give the time
 * wheel different ranges, so the range is set before the value.
 */
#include "dsp/uDSPDelay.h"

#include <QCheckBox>
#include <QDial>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/core/DSPStream.h"
#include "dsp/DspEditorWidgets.h"
#include "dsp/DspProcesses.h"

namespace talmaro {

namespace {
// The block positions Apply stores; the one at kFirst also tells GetSendMode the previous switch
// state.
constexpr int kFirst = 15, kLast = 19;
}

TfmDSPDelay::TfmDSPDelay(TdmBookSettings* bookSettings, QWidget* parent)
    : TfmDSPSetting(dspDelay, bookSettings, parent) {
  SetTitle(Translate(QStringLiteral("Delay")));
  auto* box = new QVBoxLayout(pacont);
  auto* top = new QHBoxLayout;
  DelayOn = AddSwitch(pacont, "DelayOn", &MMSt);
  rbShort = new QRadioButton(Translate(QStringLiteral("Short")), pacont);
  rbShort->setObjectName(QStringLiteral("rbShort"));
  rbLong = new QRadioButton(Translate(QStringLiteral("Long")), pacont);
  rbLong->setObjectName(QStringLiteral("rbLong"));
  rbShort->setChecked(true);
  top->addWidget(DelayOn);
  top->addWidget(MMSt);
  top->addStretch();
  top->addWidget(rbShort);
  top->addWidget(rbLong);
  box->addLayout(top);

  auto* grid = new QGridLayout;
  fTh = AddWheel(grid, 0, "fTh", Translate(QStringLiteral("Delay")), kShortDelayRange, DelayTimeText);
  lbDelaymin = new QLabel(DelayTimeText(kShortDelayRange.Min), pacont);
  lbDelaymin->setObjectName(QStringLiteral("lbDelaymin"));
  lbDelayMax = new QLabel(DelayTimeText(kShortDelayRange.Max), pacont);
  lbDelayMax->setObjectName(QStringLiteral("lbDelayMax"));
  // The range's ends side by side under the wheel: the column is as wide
  // as both texts, which never overlap.
  auto* range = new QHBoxLayout;
  range->addWidget(lbDelaymin);
  range->addStretch(1);
  range->addWidget(lbDelayMax);
  grid->addLayout(range, 3, 0);
  mRe = AddSlider(grid, 1, "mRe", Translate(QStringLiteral("Regen")), kDelayPercentRange);
  mMix = AddSlider(grid, 2, "mMix", Translate(QStringLiteral("Mix With Source")), kDelayPercentRange);
  box->addLayout(grid);

  // The two buttons share a parent and exclude each other, so rbLong alone reports a switch either
  // way.
  QObject::connect(rbLong, &QRadioButton::toggled, this, [this](bool isLong) {
    if (!setting_) rbShortClick(isLong);
  });
}

void TfmDSPDelay::showEvent(QShowEvent* event) {
  DelayOn->setVisible(!StoredMode());
  MMSt->setVisible(!StoredMode());
  TfmDSPSetting::showEvent(event);
}

void TfmDSPDelay::ApplyRange(bool isLong) {
  const TControlRange r = DelayTimeRange(isLong);
  fTh->setRange(r.Min, r.Max);
  lbDelaymin->setText(DelayTimeText(r.Min));
  lbDelayMax->setText(DelayTimeText(r.Max));
}

// When toggled fires, rbLong already has the new state but fTh still has the old range and time.
// Long is therefore turned back first, so that SetLong sees a real change: choosing Long gives
// Long = false, then SetLong(true).
void TfmDSPDelay::rbShortClick(bool isLong) {
  TDelayControls c = Controls();
  c.Long = !isLong;
  c.SetLong(isLong);
  ShowControls(c);
}

TDelayControls TfmDSPDelay::Controls() const {
  TDelayControls c;
  c.On = DelayOn->isChecked();
  c.Long = rbLong->isChecked();
  c.Time = fTh->value();
  c.Regeneration = mRe->value();
  c.Mix = mMix->value();
  return c;
}

void TfmDSPDelay::ShowControls(const TDelayControls& c) {
  setting_ = true;
  // Qt ignores unchecking the checked button of an exclusive pair, so going back to Short takes
  // effect only through rbShort's setChecked(true).
  rbLong->setChecked(c.Long);
  rbShort->setChecked(!c.Long);
  ApplyRange(c.Long);
  // Must follow ApplyRange: a dial clamps to its current range, and a long time would be cut to
  // the short maximum.
  fTh->setValue(c.Time);
  mRe->setValue(c.Regeneration);
  mMix->setValue(c.Mix);
  DelayOn->setChecked(c.On);
  setting_ = false;
}

void TfmDSPDelay::LoadFromBlock() { ShowControls(TDelayControls::FromBlock(Block()->Bytes())); }

void TfmDSPDelay::GetSettingsText(QString& text) { text = QString::fromLatin1(Controls().Text()); }

void TfmDSPDelay::LoadSettingsText(const QString& text) {
  TDelayControls c = Controls();
  c.LoadText(text.toLatin1());
  ShowControls(c);
}

bool TfmDSPDelay::IsChanged() { return Block() && Controls().DiffersFrom(Block()->Bytes()); }

// Needs a bound block. The send mode is worked out from the old byte, so it comes before WriteTo,
// and the base class runs last, once the block holds the new values.
void TfmDSPDelay::Apply(int processType) {
  TDspBlockBytes bytes = Block()->Bytes();
  const TDelayControls c = Controls();
  SetSendMode(GetSendMode(c.On, bytes[kFirst]));
  c.WriteTo(bytes);
  StoreBlockRange(*Block(), bytes, kFirst, kLast);
  TfmDSPSetting::Apply(processType);
}

}  // namespace talmaro
