#pragma once
// The slider frame of one crosspoint gain: the crosspoint table's index
// 0..63 (0 off, 51 0 dB) and the phase flag, which this frame shows but
// does not offer ("Invert Phase" is hidden).

#include "dsp/GainFrame.h"

namespace talmaro {

class TfrCrossPointGain : public TGainFrame {
 public:
  // Width 570; InitGain -1; polling starts.
  TfrCrossPointGain(QWidget* owner, int initialIndex, int shortDelay = 50, int longDelay = 500);

  // The index shown; SetGain takes the phase from the check box and, when
  // the index changes, shows it and fires OnGainChange with its value.
  int Gain() const { return gain_; }
  void SetGain(int index);
  // A value as the gain register holds it (ReadCrosspointGain): moves the
  // slider, sets the phase and the label; fires nothing.
  void SetGainNOLaunch(int value);
  bool PhaseInverted() const;
  void SetPhaseInverted(bool inverted);
  // Gain with the phase flag, as applied and sent.
  int Value() const { return CrosspointGainValue(gain_, PhaseInverted()); }

  int InputLine = -1;
  int InputTdmPos = -1;
  int OutputLine = -1;
  int OutputTdmPos = -1;
  bool InIsInput = false;
  bool OutIsInput = false;
  // The index before editing; -1 until set. InitPhase goes with it.
  int InitGain = -1;
  bool InitPhase = false;
  TOnGainChange OnGainChange;

 protected:
  void PollSlider() override;

 private:
  void ShowIndex(int index);

  int gain_ = -1;
};

}  // namespace talmaro
