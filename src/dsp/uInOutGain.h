#pragma once
// The slider frame of the input or output gain of a line on a standard
// card: 49 positions of -12..+12 dB in 0.5 dB steps, each with its linear
// code; bit 7 of a code is "Invert Phase". TfrInOutGain403 is the same
// frame on the scale of QX403 cards.

#include "dsp/GainFrame.h"

namespace talmaro {

class TfrInOutGain : public TGainFrame {
 public:
  // Width 353; the code to restore -1; SetGain(InitialCode) (32 is 0 dB);
  // polling starts.
  TfrInOutGain(QWidget* owner, int initialCode, int shortDelay = 50, int longDelay = 500);

  // The first position of Code AND 0x7F; 0 dB for a code not in the table.
  virtual int CodeToPosition(int code) const;
  // When Code differs from the current code: the current code becomes the
  // table code of its position (bit 7 kept), the label and the check box
  // show it, and OnGainChange fires.
  virtual void SetGain(int code);
  // -1 shows 0 dB without phase; otherwise the current code becomes Code,
  // shown on the slider, the check box and the label. Fires nothing.
  virtual void SetGainNoLaunch(int code);
  // A slider position that differs from the remembered one: SetGain with
  // its code, with the phase as checked; the position is remembered.
  virtual void CheckSlider();

  // The current code, bit 7 = phase inverted.
  int Gain() const { return gain_; }
  // Where the code goes when applied.
  TLineGainTarget Target() const;

  int InputLine = -1;
  int OutputLine = -1;
  int InputTdmPos = -1;
  int OutputTdmPos = -1;
  // The code to restore on cancel; -1 until set.
  int InitGain = -1;
  bool InputPossible = false;
  bool OutputNotPossible = false;
  TOnGainChange OnGainChange;

 protected:
  // For derived scales: the frame without its first SetGain, which the
  // derived constructor makes once its own operations are in place.
  TfrInOutGain(QWidget* owner, const TLineGainTable& table, const QStringList& captions, int shortDelay, int longDelay);
  // The operations on a scale, shared by the derived frames.
  int PositionOn(const TLineGainTable& table, int code) const { return table.Position(code); }
  void SetGainOn(const TLineGainTable& table, int code);
  void SetGainNoLaunchOn(const TLineGainTable& table, int code);
  void CheckSliderOn(const TLineGainTable& table);
  // The first SetGain and the slider at its position.
  void Start(int initialCode);
  void PollSlider() override { CheckSlider(); }

 private:
  void PhaseClicked(bool checked);

  int gain_ = -1;
};

}  // namespace talmaro
