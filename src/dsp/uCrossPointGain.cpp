/*
 * Keeps one index, gain_, in step with a slider, a text label and a hidden phase check box.
 * PollSlider goes through SetGain, which reports a changed index through OnGainChange, while the
 * constructor and SetGainNOLaunch go straight to ShowIndex and so report nothing.
 */
#include "dsp/uCrossPointGain.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <algorithm>

#include "common/GainDspTexts.h"

namespace talmaro {

namespace {

QStringList CrosspointCaptions() {
  // Minus infinity for the off index.
  return {QStringLiteral("-\u221E"), QStringLiteral("-50"), QStringLiteral("-40"), QStringLiteral("-30"),
          QStringLiteral("-24"),     QStringLiteral("-18"), QStringLiteral("-12"), QStringLiteral("-6"),
          QStringLiteral("0"),       QStringLiteral("6"),   QStringLiteral("12")};
}

}  // namespace

TfrCrossPointGain::TfrCrossPointGain(QWidget* owner, int initialIndex, int shortDelay, int longDelay)
    : TGainFrame(owner, 570, kCrosspointMaxIndex, CrosspointCaptions(), shortDelay, longDelay) {
  setObjectName(QStringLiteral("frCrossPointGain"));
  ckPhase->hide();
  ShowIndex(std::clamp(initialIndex, 0, kCrosspointMaxIndex));
}

void TfrCrossPointGain::ShowIndex(int index) {
  // Stored together with the slider position, so that a poll reading the same index back finds no
  // change in SetGain.
  gain_ = index;
  ShowPosition(index);
  ShowGainText(CrosspointGainText(index, false));
}

void TfrCrossPointGain::SetGain(int index) {
  index = std::clamp(index, 0, kCrosspointMaxIndex);
  // Compared after the clamp: with 63 shown, a request for 70 is no change and fires nothing.
  if (index == gain_) return;
  ShowIndex(index);
  if (OnGainChange) OnGainChange(this, InputLine, OutputLine, Value());
}

void TfrCrossPointGain::SetGainNOLaunch(int value) {
  const TCrosspointGainReading r = ReadCrosspointGain(value);
  ckPhase->setChecked(r.Phase);
  ShowIndex(r.Index);
}

bool TfrCrossPointGain::PhaseInverted() const { return ckPhase->isChecked(); }

void TfrCrossPointGain::SetPhaseInverted(bool inverted) { ckPhase->setChecked(inverted); }

void TfrCrossPointGain::PollSlider() {
  const int position = tbGain->value();
  SetLastPosition(position);
  SetGain(position);
}

}  // namespace talmaro
