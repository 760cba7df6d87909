/*
 * Builds the big vertical VU frame from a constant style and layout passed to TVuVerticalFrame;
 * vpBigPrecision goes with the scale of 213, on which meters show raw levels directly.
 */
#include "control/views/ufrVerticalPrecisionVUGreat.h"

namespace talmaro {

namespace {

const TVuFrameStyle kStyle{20, 27, 213, vpBigPrecision, true, QSize(27, 450), 54, 32};
const TVuVerticalLayout kLayout{100, 518, 28, 22};

}  // namespace

TfrVerticalPrecisionVUGreat::TfrVerticalPrecisionVUGreat(TVuMeterLogicLine& line, const QString& text, int offset,
                                                         bool demo, QWidget* parent)
    : TVuVerticalFrame(line, text, offset, demo, kStyle, kLayout, true, parent) {
  setObjectName(QStringLiteral("frVerticalPrecisionVUGreat"));
}

}  // namespace talmaro
