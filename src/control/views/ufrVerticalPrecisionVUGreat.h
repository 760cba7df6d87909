#pragma once
// The "Big" frame of the VU meters and status view (see VuVerticalFrame.h).

#include "control/views/VuVerticalFrame.h"

namespace talmaro {

class TfrVerticalPrecisionVUGreat : public TVuVerticalFrame {
  Q_OBJECT
 public:
  TfrVerticalPrecisionVUGreat(TVuMeterLogicLine& line, const QString& text, int offset, bool demo,
                              QWidget* parent = nullptr);
};

}  // namespace talmaro
