/*
 * Runs the inherited frame logic on the QX403 scale by handing its table to each shared operation.
 * Without these overrides, polls and phase clicks would go through the standard table.
 */
#include "dsp/uInOutGain403.h"

namespace talmaro {

TfrInOutGain403::TfrInOutGain403(QWidget* owner, int initialCode, int shortDelay, int longDelay)
    : TfrInOutGain(owner, Qx403GainTable(),
                   {QStringLiteral("-40"), QStringLiteral("-36"), QStringLiteral("-24"), QStringLiteral("-12"),
                    QStringLiteral("0"), QStringLiteral("12"), QStringLiteral("24")},
                   shortDelay, longDelay) {
  setObjectName(QStringLiteral("frInOutGain403"));
  // Called here and not in the base constructor, so that SetGain already resolves to the QX403
  // version.
  Start(initialCode);
}

int TfrInOutGain403::CodeToPosition(int code) const { return PositionOn(Qx403GainTable(), code); }

void TfrInOutGain403::SetGain(int code) { SetGainOn(Qx403GainTable(), code); }

void TfrInOutGain403::SetGainNoLaunch(int code) { SetGainNoLaunchOn(Qx403GainTable(), code); }

void TfrInOutGain403::CheckSlider() { CheckSliderOn(Qx403GainTable()); }

}  // namespace talmaro
