/*
 * Builds the medium vertical VU frame by handing a constant style and layout to TVuVerticalFrame,
 * which takes the line, text, offset and demo flag; only the object name is added here.
 */
#include "control/views/ufrVerticalMediumVU.h"

namespace talmaro {

namespace {

const TVuFrameStyle kStyle{20, 12, 103, vpMedPrecision, true, QSize(12, 207), 24, 48};
const TVuVerticalLayout kLayout{70, 276, 28, 22};

}  // namespace

TfrVerticalPrecisionVUMedium::TfrVerticalPrecisionVUMedium(TVuMeterLogicLine& line, const QString& text, int offset,
                                                           bool demo, QWidget* parent)
    : TVuVerticalFrame(line, text, offset, demo, kStyle, kLayout, true, parent) {
  setObjectName(QStringLiteral("frVerticalPrecisionVUMedium"));
}

}  // namespace talmaro
