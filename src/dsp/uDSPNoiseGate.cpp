/*
 * Moves the noise gate's switch and five wheel values between the widgets, the block bytes and the
 * settings text, with TNoiseGateControls as the form in between. Nothing is cached: Controls()
 * reads the widgets afresh whenever a text, a comparison or an apply needs them.
 */
#include "dsp/uDSPNoiseGate.h"

#include <QCheckBox>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/core/DSPStream.h"
#include "dsp/DspEditorWidgets.h"
#include "dsp/DspProcesses.h"

namespace talmaro {

namespace {
// The block positions Apply stores. The delay editor's range starts at 15, so writing past kLast
// would touch its values.
constexpr int kFirst = 9, kLast = 14;
}

TfmDSPNoiseGate::TfmDSPNoiseGate(TdmBookSettings* bookSettings, QWidget* parent)
    : TfmDSPSetting(dspNoiseGate, bookSettings, parent) {
  SetTitle(Translate(QStringLiteral("Noise Gate")));
  auto* box = new QVBoxLayout(pacont);
  auto* top = new QHBoxLayout;
  NGOn = AddSwitch(pacont, "NGOn", &MMSt);
  top->addWidget(NGOn);
  top->addWidget(MMSt);
  top->addStretch();
  box->addLayout(top);
  auto* grid = new QGridLayout;
  fTh = AddWheel(grid, 0, "fTh", Translate(QStringLiteral("Threshold")), kGateThresholdRange, GateThresholdText);
  fAtt = AddWheel(grid, 1, "fAtt", Translate(QStringLiteral("Attack")), kGateAttackRange, GateAttackText);
  fRel = AddWheel(grid, 2, "fRel", Translate(QStringLiteral("Release")), kGateReleaseRange, GateReleaseText);
  fHold = AddWheel(grid, 3, "fHold", Translate(QStringLiteral("Hold")), kGateHoldRange, GateHoldText);
  fRange = AddWheel(grid, 4, "fRange", Translate(QStringLiteral("Range")), kGateRangeRange, GateRangeText);
  box->addLayout(grid);
}

// The switch and its label are hidden in stored mode; this is decided anew at each showing.
void TfmDSPNoiseGate::showEvent(QShowEvent* event) {
  NGOn->setVisible(!StoredMode());
  MMSt->setVisible(!StoredMode());
  TfmDSPSetting::showEvent(event);
}

TNoiseGateControls TfmDSPNoiseGate::Controls() const {
  TNoiseGateControls c;
  c.On = NGOn->isChecked();
  c.Threshold = fTh->value();
  c.Attack = fAtt->value();
  c.Release = fRel->value();
  c.Hold = fHold->value();
  c.Range = fRange->value();
  return c;
}

// The wheels are independent with fixed ranges, so the order of these calls is free.
void TfmDSPNoiseGate::ShowControls(const TNoiseGateControls& c) {
  fTh->setValue(c.Threshold);
  fAtt->setValue(c.Attack);
  fRel->setValue(c.Release);
  fHold->setValue(c.Hold);
  fRange->setValue(c.Range);
  NGOn->setChecked(c.On);
}

void TfmDSPNoiseGate::LoadFromBlock() { ShowControls(TNoiseGateControls::FromBlock(Block()->Bytes())); }

void TfmDSPNoiseGate::GetSettingsText(QString& text) { text = QString::fromLatin1(Controls().Text()); }

void TfmDSPNoiseGate::LoadSettingsText(const QString& text) {
  TNoiseGateControls c = Controls();
  c.LoadText(text.toLatin1());
  ShowControls(c);
}

// Without a bound block there is nothing to compare with, and the answer is false.
bool TfmDSPNoiseGate::IsChanged() { return Block() && Controls().DiffersFrom(Block()->Bytes()); }

// Needs a bound block. bytes[kFirst] must be read for the send mode before WriteTo replaces the
// old values.
void TfmDSPNoiseGate::Apply(int processType) {
  TDspBlockBytes bytes = Block()->Bytes();
  const TNoiseGateControls c = Controls();
  SetSendMode(GetSendMode(c.On, bytes[kFirst]));
  c.WriteTo(bytes);
  StoreBlockRange(*Block(), bytes, kFirst, kLast);
  TfmDSPSetting::Apply(processType);
}

}  // namespace talmaro
