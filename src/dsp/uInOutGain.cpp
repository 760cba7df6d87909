/*
 * Keeps a line gain code in step with a slider, a phase box and a label, and reports changes
 * through OnGainChange. Slider polls and phase clicks both go through the virtual SetGain, so a
 * derived scale supplies its own table while the shared methods ending in On do the work.
 * SetGainNoLaunch is the silent path and also moves the slider.
 */
#include "dsp/uInOutGain.h"

#include <QCheckBox>
#include <QSlider>

namespace talmaro {

TfrInOutGain::TfrInOutGain(QWidget* owner, int initialCode, int shortDelay, int longDelay)
    : TfrInOutGain(owner, StandardGainTable(),
                   {QStringLiteral("-12"), QStringLiteral("-8"), QStringLiteral("-4"), QStringLiteral("0"),
                    QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("12")},
                   shortDelay, longDelay) {
  setObjectName(QStringLiteral("frInOutGain"));
  Start(initialCode);
}

TfrInOutGain::TfrInOutGain(QWidget* owner, const TLineGainTable& table, const QStringList& captions, int shortDelay,
                           int longDelay)
    : TGainFrame(owner, 353, table.Positions - 1, captions, shortDelay, longDelay) {
  connect(ckPhase, &QCheckBox::clicked, this, [this](bool checked) { PhaseClicked(checked); });
}

// Must run in the constructor of the class whose scale is used, because virtual calls made while a
// base is being constructed stay in that base.
void TfrInOutGain::Start(int initialCode) {
  SetGain(initialCode);
  ShowPosition(CodeToPosition(initialCode));
}

int TfrInOutGain::CodeToPosition(int code) const { return PositionOn(StandardGainTable(), code); }

void TfrInOutGain::SetGain(int code) { SetGainOn(StandardGainTable(), code); }

void TfrInOutGain::SetGainNoLaunch(int code) { SetGainNoLaunchOn(StandardGainTable(), code); }

void TfrInOutGain::CheckSlider() { CheckSliderOn(StandardGainTable()); }

TLineGainTarget TfrInOutGain::Target() const {
  return {Mode(), InputTdmPos, OutputTdmPos, InputPossible, OutputNotPossible};
}

// The code goes to its table position and back, with bit 7 carried over: 160 is 32 (0 dB on the
// standard scale) plus phase 0x80. setChecked does not emit clicked, so PhaseClicked is not
// entered again.
void TfrInOutGain::SetGainOn(const TLineGainTable& table, int code) {
  if (code == gain_) return;
  const int phase = code >= 0 ? code & 0x80 : 0;
  gain_ = table.Code(table.Position(code)) | phase;
  ShowGainText(table.Text(gain_));
  ckPhase->setChecked(phase != 0);
  if (OnGainChange) OnGainChange(this, InputLine, OutputLine, gain_);
}

void TfrInOutGain::SetGainNoLaunchOn(const TLineGainTable& table, int code) {
  // An unknown gain (-1) shows 0 dB; a known one is kept as the register
  // holds it, so that restoring it gives back exactly that code.
  gain_ = code < 0 ? table.Code(table.ZeroPosition) : code;
  ckPhase->setChecked((gain_ & 0x80) != 0);
  ShowPosition(table.Position(gain_));
  ShowGainText(table.Text(gain_));
}

void TfrInOutGain::CheckSliderOn(const TLineGainTable& table) {
  const int position = tbGain->value();
  if (position == LastPosition()) return;
  // Stored before SetGain, so a poll that runs inside OnGainChange finds no new movement.
  SetLastPosition(position);
  SetGain(table.Code(position) | (ckPhase->isChecked() ? 0x80 : 0));
}

void TfrInOutGain::PhaseClicked(bool checked) { SetGain(checked ? gain_ | 0x80 : gain_ & 0x7F); }

}  // namespace talmaro
