#pragma once
// The "Medium" frame of the VU meters and status view (see VuVerticalFrame.h).

#include "control/views/VuVerticalFrame.h"

namespace talmaro {

class TfrVerticalPrecisionVUMedium : public TVuVerticalFrame {
  Q_OBJECT
 public:
  TfrVerticalPrecisionVUMedium(TVuMeterLogicLine& line, const QString& text, int offset, bool demo,
                               QWidget* parent = nullptr);
};

}  // namespace talmaro
