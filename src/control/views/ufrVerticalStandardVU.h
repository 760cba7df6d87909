#pragma once
// The "Standard" frame of the VU meters and status view (see VuVerticalFrame.h).

#include "control/views/VuVerticalFrame.h"

namespace talmaro {

class TfrVerticalStandardVU : public TVuVerticalFrame {
  Q_OBJECT
 public:
  TfrVerticalStandardVU(TVuMeterLogicLine& line, const QString& text, int offset, bool demo, QWidget* parent = nullptr);
};

}  // namespace talmaro
