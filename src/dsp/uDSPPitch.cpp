/*
 * Edits pitch scaling: a direction, a factor whose range depends on that direction, and a mix.
 * TPitchControls carries the values between widgets, block bytes and settings text. A change of
 * direction by hand goes through ckUpClick, which converts the set and shows it again; setting_
 * stops that second showing from calling it once more.
 */
#include "dsp/uDSPPitch.h"

#include <QCheckBox>
#include <QDial>
#include <QGridLayout>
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
// The block positions Apply stores; kFirst is also where the previous switch state is read.
constexpr int kFirst = 25, kLast = 28;
}

TfmDSPPitch::TfmDSPPitch(TdmBookSettings* bookSettings, QWidget* parent)
    : TfmDSPSetting(dspPitch, bookSettings, parent) {
  SetTitle(Translate(QStringLiteral("Pitch Scaling")));
  setWindowTitle(Translate(QStringLiteral("Pitch scaling")));
  auto* box = new QVBoxLayout(pacont);
  auto* top = new QHBoxLayout;
  PitchOn = AddSwitch(pacont, "PitchOn", &MMSt);
  ckUp = new QRadioButton(Translate(QStringLiteral("Up")), pacont);
  ckUp->setObjectName(QStringLiteral("ckUp"));
  ckDown = new QRadioButton(Translate(QStringLiteral("Down")), pacont);
  ckDown->setObjectName(QStringLiteral("ckDown"));
  top->addWidget(PitchOn);
  top->addWidget(MMSt);
  top->addStretch();
  top->addWidget(ckUp);
  top->addWidget(ckDown);
  box->addLayout(top);

  auto* grid = new QGridLayout;
  fTh = AddWheel(grid, 0, "fTh", Translate(QStringLiteral("PITCH")), kPitchUpRange, PitchFactorText);
  lbMin = new QLabel(pacont);
  lbMin->setObjectName(QStringLiteral("lbMin"));
  lbMax = new QLabel(pacont);
  lbMax->setObjectName(QStringLiteral("lbMax"));
  grid->addWidget(lbMin, 3, 0, Qt::AlignLeft);
  grid->addWidget(lbMax, 3, 0, Qt::AlignRight);
  mMix = AddSlider(grid, 1, "mMix", Translate(QStringLiteral("Mix With Source")), kPitchMixRange);
  box->addLayout(grid);

  // Neither radio button is checked and the end labels are empty until this call. It comes before
  // the connection, so ckUpClick does not run.
  ShowControls(TPitchControls{});
  QObject::connect(ckDown, &QRadioButton::toggled, this, [this](bool down) {
    if (!setting_) ckUpClick(down);
  });
}

void TfmDSPPitch::ApplyRange(bool down) {
  const TControlRange r = PitchFactorRange(down);
  fTh->setRange(r.Min, r.Max);
  lbMin->setText(PitchFactorText(r.Min));
  lbMax->setText(PitchFactorText(r.Max));
}

// ckDown has already changed when this runs, so Down is set back to the old direction and SetDown
// then makes the real change, with the factor still as it was in the old range.
void TfmDSPPitch::ckUpClick(bool down) {
  TPitchControls c = Controls();
  c.Down = !down;
  c.SetDown(down);
  ShowControls(c);
}

TPitchControls TfmDSPPitch::Controls() const {
  TPitchControls c;
  c.On = PitchOn->isChecked();
  c.Down = ckDown->isChecked();
  c.Factor = fTh->value();
  c.Mix = mMix->value();
  return c;
}

void TfmDSPPitch::ShowControls(const TPitchControls& c) {
  setting_ = true;
  ckDown->setChecked(c.Down);
  // Needed as well as the line before: Qt will not uncheck the checked button of an exclusive
  // pair, so checking ckUp is what releases ckDown.
  ckUp->setChecked(!c.Down);
  // The range comes before the factor, which the dial would otherwise clamp to the old direction's
  // limits.
  ApplyRange(c.Down);
  fTh->setValue(c.Factor);
  mMix->setValue(c.Mix);
  PitchOn->setChecked(c.On);
  setting_ = false;
}

void TfmDSPPitch::LoadFromBlock() { ShowControls(TPitchControls::FromBlock(Block()->Bytes())); }

void TfmDSPPitch::GetSettingsText(QString& text) { text = QString::fromLatin1(Controls().Text()); }

void TfmDSPPitch::LoadSettingsText(const QString& text) {
  TPitchControls c = Controls();
  c.LoadText(text.toLatin1());
  ShowControls(c);
}

bool TfmDSPPitch::IsChanged() { return Block() && Controls().DiffersFrom(Block()->Bytes()); }

// Needs a bound block; the old switch byte is used before WriteTo, and the base class runs after
// the block is stored.
void TfmDSPPitch::Apply(int processType) {
  TDspBlockBytes bytes = Block()->Bytes();
  const TPitchControls c = Controls();
  SetSendMode(GetSendMode(c.On, bytes[kFirst]));
  c.WriteTo(bytes);
  StoreBlockRange(*Block(), bytes, kFirst, kLast);
  TfmDSPSetting::Apply(processType);
}

}  // namespace talmaro
