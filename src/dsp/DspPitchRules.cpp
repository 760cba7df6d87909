/*
 * Maps the pitch editor's four block bytes to controls and back. The factor's allowed range
 * depends on the direction, so reading and changing settle Down before they touch Factor.
 */
#include "dsp/DspPitchRules.h"

#include "common/DspParamTexts.h"
#include "common/GainDspTexts.h"

namespace talmaro {

namespace {
constexpr int kOn = 25, kDirection = 26, kFactor = 27, kMix = 28;
}

TPitchControls TPitchControls::FromBlock(const TDspBlockBytes& block) {
  TPitchControls c;
  // A non-zero byte means down, but WriteTo stores 1: a byte of 2 reads as down and DiffersFrom
  // still reports a change.
  c.Down = BlockByte(block, kDirection) != 0;
  c.Factor = PitchFactorRange(c.Down).Clamp(BlockByte(block, kFactor));
  c.Mix = kPitchMixRange.Clamp(BlockByte(block, kMix));
  c.On = BlockByte(block, kOn) != 0;
  return c;
}

void TPitchControls::LoadText(QByteArrayView hex) {
  const TPitchParams p = DecodePitchParams(hex);
  // Has to come before the factor, whose range is taken from it.
  Down = p.Down;
  Factor = PitchFactorRange(Down).Clamp(p.Factor);
  Mix = kPitchMixRange.Clamp(p.Mix);
}

// Direction, factor, mix.
QByteArray TPitchControls::Text() const { return ThreeBytesToHex(Down ? 0 : 1, Mix, Factor); }

void TPitchControls::SetDown(bool down) {
  // Setting the same direction again keeps the factor; a real change restarts it at the new
  // range's lowest index, as the old index may lie outside that range.
  if (down == Down) return;
  Down = down;
  Factor = PitchFactorRange(Down).Min;
}

bool TPitchControls::DiffersFrom(const TDspBlockBytes& block) const {
  return BlockByte(block, kDirection) != (Down ? 1 : 0) || BlockByte(block, kFactor) != Factor ||
         BlockByte(block, kMix) != Mix;
}

void TPitchControls::WriteTo(TDspBlockBytes& block) const {
  SetBlockByte(block, kDirection, Down ? 1 : 0);
  SetBlockByte(block, kFactor, Factor);
  SetBlockByte(block, kMix, Mix);
  SetBlockByte(block, kOn, On ? 1 : 0);
}

QString PitchFactorText(int index) { return FormatFixed(TableValue(PitchTable(), index), 2); }

}  // namespace talmaro
