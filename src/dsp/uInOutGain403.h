#pragma once
// The line gain frame of QX403 cards: 65 positions of -40..+24 dB in 1 dB
// steps, code = position + 1 (41 is 0 dB).

#include "dsp/uInOutGain.h"

namespace talmaro {

class TfrInOutGain403 : public TfrInOutGain {
 public:
  // SetGain(InitialCode) (41 is 0 dB), slider at 40.
  TfrInOutGain403(QWidget* owner, int initialCode, int shortDelay = 50, int longDelay = 500);

  int CodeToPosition(int code) const override;
  void SetGain(int code) override;
  void SetGainNoLaunch(int code) override;
  void CheckSlider() override;
};

}  // namespace talmaro
