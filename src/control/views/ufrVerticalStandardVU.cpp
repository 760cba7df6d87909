/*
 * Builds the standard vertical VU frame by passing constants to TVuVerticalFrame; unlike the
 * medium and big frames, it passes false just before the parent argument.
 */
#include "control/views/ufrVerticalStandardVU.h"

namespace talmaro {

namespace {

const TVuFrameStyle kStyle{16, 11, 43, vpLowPrecision, false, QSize(11, 145), 22, 0};
const TVuVerticalLayout kLayout{93, 178, 24, 18};

}  // namespace

TfrVerticalStandardVU::TfrVerticalStandardVU(TVuMeterLogicLine& line, const QString& text, int offset, bool demo,
                                             QWidget* parent)
    : TVuVerticalFrame(line, text, offset, demo, kStyle, kLayout, false, parent) {
  setObjectName(QStringLiteral("frVerticalStandardVU"));
}

}  // namespace talmaro
