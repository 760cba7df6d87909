/*
 * Shows the reverb settings as type buttons, a decay wheel and two sliders, and moves them to and
 * from a block or a text. Both directions go through one TReverbControls value: ShowControls puts
 * it on the widgets and Controls reads it back. LoadFromBlock and Apply need a bound block, while
 * the text methods do without one.
 */
#include "dsp/uDSPReverb.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/GainDspTexts.h"
#include "common/udmResources.h"
#include "control/core/DSPStream.h"
#include "dsp/DspEditorWidgets.h"
#include "dsp/DspProcesses.h"

namespace talmaro {

namespace {
// Bounds of the block range Apply stores. The byte at kFirst is also the old on/off state given to
// GetSendMode.
constexpr int kFirst = 20, kLast = 24;
}

TfmDSPReverb::TfmDSPReverb(TdmBookSettings* bookSettings, QWidget* parent)
    : TfmDSPSetting(dspReverb, bookSettings, parent) {
  SetTitle(Translate(QStringLiteral("Reverb")));
  setWindowTitle(Translate(QStringLiteral("DSP Reverb")));
  auto* box = new QVBoxLayout(pacont);
  auto* top = new QHBoxLayout;
  ReverbOn = AddSwitch(pacont, "ReverbOn", &MMSt);
  top->addWidget(ReverbOn);
  top->addWidget(MMSt);
  top->addStretch();
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  QPushButton** buttons[] = {&btHall, &btRoom, &btPlate, &btVocal};
  const char* names[] = {"btHall", "btRoom", "btPlate", "btVocal"};
  for (int type = 0; type < 4; ++type) {
    auto* b = new QPushButton(Translate(TableText(ReverbTypeTexts(), type)), pacont);
    b->setObjectName(QLatin1String(names[type]));
    b->setCheckable(true);
    // The loop index becomes the button's id, so the arrays and TypeButton must keep the same
    // order: id 2 is btPlate, which Controls also reports as 2.
    group->addButton(b, type);
    top->addWidget(b);
    *buttons[type] = b;
  }
  btHall->setChecked(true);
  // OnTypeChange: a click keeps the clicked type.
  QObject::connect(group, &QButtonGroup::idClicked, this, [this](int type) { keptType_ = type; });
  box->addLayout(top);

  auto* grid = new QGridLayout;
  fTh = AddWheel(grid, 0, "fTh", Translate(QStringLiteral("DECAY TIME")), kReverbTimeRange, ReverbTimeText);
  mMix = AddSlider(grid, 1, "mMix", Translate(QStringLiteral("High Freq Damping")), kReverbDampingRange);
  mLev = AddSlider(grid, 2, "mLev", Translate(QStringLiteral("Level")), kReverbLevelRange);
  box->addLayout(grid);
}

void TfmDSPReverb::showEvent(QShowEvent* event) {
  // Checked here and not in the constructor, because stored mode is set only after the editor is
  // made.
  ReverbOn->setVisible(!StoredMode());
  MMSt->setVisible(!StoredMode());
  TfmDSPSetting::showEvent(event);
}

QPushButton* TfmDSPReverb::TypeButton(int type) const {
  switch (type) {
    case 0:
      return btHall;
    case 1:
      return btRoom;
    case 2:
      return btPlate;
    default:
      return btVocal;
  }
}

TReverbControls TfmDSPReverb::Controls() const {
  TReverbControls c;
  c.On = ReverbOn->isChecked();
  c.KeptType = keptType_;
  c.PressedType = btHall->isChecked() ? 0 : btRoom->isChecked() ? 1 : btPlate->isChecked() ? 2 : 3;
  c.Time = fTh->value();
  c.Damping = mMix->value();
  c.Level = mLev->value();
  return c;
}

void TfmDSPReverb::ShowControls(const TReverbControls& c) {
  // Set directly, since setChecked below does not emit idClicked; the kept type may thus differ
  // from the pressed one until a click.
  keptType_ = c.KeptType;
  TypeButton(c.PressedType)->setChecked(true);
  fTh->setValue(c.Time);
  mMix->setValue(c.Damping);
  mLev->setValue(c.Level);
  ReverbOn->setChecked(c.On);
}

void TfmDSPReverb::LoadFromBlock() { ShowControls(TReverbControls::FromBlock(Block()->Bytes())); }

void TfmDSPReverb::GetSettingsText(QString& text) { text = QString::fromLatin1(Controls().Text()); }

void TfmDSPReverb::LoadSettingsText(const QString& text) {
  TReverbControls c = Controls();
  c.LoadText(text.toLatin1());
  ShowControls(c);
}

bool TfmDSPReverb::IsChanged() { return Block() && Controls().DiffersFrom(Block()->Bytes()); }

void TfmDSPReverb::Apply(int processType) {
  TDspBlockBytes bytes = Block()->Bytes();
  const TReverbControls c = Controls();
  // The mode comes first: GetSendMode may call IsChanged, which compares the controls with the
  // block. After StoreBlockRange that comparison could no longer show what the user changed.
  SetSendMode(GetSendMode(c.On, bytes[kFirst]));
  c.WriteTo(bytes);
  StoreBlockRange(*Block(), bytes, kFirst, kLast);
  TfmDSPSetting::Apply(processType);
}

}  // namespace talmaro
