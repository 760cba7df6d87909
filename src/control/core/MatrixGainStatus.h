#pragma once
// The gain register of the running matrix: input, output and crosspoint
// gains as last reported by the controller or set by an operator. Entries
// are updated in place and never removed.

#include <cstdint>

#include "common/SortList.h"

namespace talmaro {

// Key: the line's TDM position; Value: the data given when it was created.
class TGainItem : public TSortItem {
 public:
  TGainItem(int line, int data) : TSortItem(line, data) {}
  std::int32_t Gain = 0;
  std::uint8_t Flag = 0;  // crosspoint gains: inverted phase
};

class TGainList : public TSortListOf<TGainItem> {
 public:
  int GetGain(int line) const;  // -1 when absent
  int GetFlag(int line) const;  // 0 when absent
  void SetGain(int line, int gain, int data = -1);
  void SetFlag(int line, std::uint8_t flag, int data = -1);

 private:
  TGainItem* Ensure(int line, int data);
};

// Key: the input's TDM position; owns the gains of its outputs.
class TLineListItem : public TSortItem {
 public:
  explicit TLineListItem(int input) : TSortItem(input, -1) {}
  TGainList Gains;
};

class TGainListList : public TSortListOf<TLineListItem> {
 public:
  void SetGain(int input, int output, std::uint8_t flag, int gain);
};

class TMatrixGainStatus {
 public:
  int GetInputGain(int line) const { return InputGains.GetGain(line); }
  int GetOutputGain(int line) const { return OutputGains.GetGain(line); }
  // The output's gain plus 128 when its phase is inverted; -1 when unknown.
  int GetCrosspointGain(int input, int output) const;
  void SetInputGain(int line, int gain, int data) { InputGains.SetGain(line, gain, data); }
  void SetOutputGain(int line, int gain, int data) { OutputGains.SetGain(line, gain, data); }
  // A value above 128 is gain (value - 128) with the phase inverted.
  void SetCrosspointGain(int input, int output, int value);

  TGainList InputGains;
  TGainList OutputGains;
  TGainListList CrosspointGains;
};

}  // namespace talmaro
