/*
 * Keeps line and crosspoint gains in keyed lists, creating entries on first write; a crosspoint is
 * found by input, then by output, with its phase flag held apart from its gain.
 */
#include "control/core/MatrixGainStatus.h"

#include <memory>

namespace talmaro {

int TGainList::GetGain(int line) const {
  const TGainItem* item = Find(line);
  return item ? item->Gain : -1;
}

int TGainList::GetFlag(int line) const {
  const TGainItem* item = Find(line);
  return item ? item->Flag : 0;
}

// The data counts only on creation; an entry already there is returned unchanged.
TGainItem* TGainList::Ensure(int line, int data) {
  if (TGainItem* item = Find(line)) return item;
  return Item(Add(std::make_unique<TGainItem>(line, data)));
}

void TGainList::SetGain(int line, int gain, int data) { Ensure(line, data)->Gain = gain; }

void TGainList::SetFlag(int line, std::uint8_t flag, int data) { Ensure(line, data)->Flag = flag; }

void TGainListList::SetGain(int input, int output, std::uint8_t flag, int gain) {
  TLineListItem* item = Find(input);
  if (!item) item = Item(Add(std::make_unique<TLineListItem>(input)));
  item->Gains.SetGain(output, gain);
  item->Gains.SetFlag(output, flag);
}

int TMatrixGainStatus::GetCrosspointGain(int input, int output) const {
  const TLineListItem* item = CrosspointGains.Find(input);
  if (!item) return -1;
  const int gain = item->Gains.GetGain(output);
  // A stored negative gain reads as -1 too, whatever its flag.
  if (gain < 0) return -1;
  return item->Gains.GetFlag(output) ? gain + 128 : gain;
}

void TMatrixGainStatus::SetCrosspointGain(int input, int output, int value) {
  // 140 is stored as gain 12 with flag 1 and reads back as 140; 128 stays gain 128 with flag 0.
  if (value > 128)
    CrosspointGains.SetGain(input, output, 1, value - 128);
  else
    CrosspointGains.SetGain(input, output, 0, value);
}

}  // namespace talmaro
