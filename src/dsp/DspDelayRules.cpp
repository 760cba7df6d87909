/*
 * Converts the delay controls between the live parameter block, the parameter text and plain
 * fields. Both loading paths settle the length first, because it decides which range of table
 * indexes the time is clamped to. The on switch travels with the block but not with the text.
 */
#include "dsp/DspDelayRules.h"

#include "common/DspParamTexts.h"
#include "common/GainDspTexts.h"

namespace talmaro {

namespace {
constexpr int kOn = 15, kLong = 16, kTime = 17, kRegeneration = 18, kMix = 19;
}

TDelayControls TDelayControls::FromBlock(const TDspBlockBytes& block) {
  TDelayControls c;
  c.Long = BlockByte(block, kLong) != 0;
  // With the long flag set, a time byte of 20 becomes 50, the first long index.
  c.Time = DelayTimeRange(c.Long).Clamp(BlockByte(block, kTime));
  c.Regeneration = kDelayPercentRange.Clamp(BlockByte(block, kRegeneration));
  c.Mix = kDelayPercentRange.Clamp(BlockByte(block, kMix));
  c.On = BlockByte(block, kOn) != 0;
  return c;
}

void TDelayControls::LoadText(QByteArrayView hex) {
  const TDelayParams p = DelayParamsFromHex(hex);
  Long = !p.Short;
  Time = DelayTimeRange(Long).Clamp(p.Time);
  Regeneration = kDelayPercentRange.Clamp(p.Regeneration);
  Mix = kDelayPercentRange.Clamp(p.Mix);
}

QByteArray TDelayControls::Text() const { return DelayParamsToHex(Long, Time, Regeneration, Mix); }

void TDelayControls::SetLong(bool isLong) {
  // Choosing the length already set must not throw away the time.
  if (isLong == Long) return;
  Long = isLong;
  Time = DelayTimeRange(Long).Min;
}

bool TDelayControls::DiffersFrom(const TDspBlockBytes& block) const {
  // The raw bytes are compared and On is left out. A block that held a clamped value therefore
  // differs straight after loading: short with time byte 60 loads as 49.
  return BlockByte(block, kLong) != (Long ? 1 : 0) || BlockByte(block, kTime) != Time ||
         BlockByte(block, kRegeneration) != Regeneration || BlockByte(block, kMix) != Mix;
}

void TDelayControls::WriteTo(TDspBlockBytes& block) const {
  SetBlockByte(block, kLong, Long ? 1 : 0);
  SetBlockByte(block, kTime, Time);
  SetBlockByte(block, kRegeneration, Regeneration);
  SetBlockByte(block, kMix, Mix);
  SetBlockByte(block, kOn, On ? 1 : 0);
}

QString DelayTimeText(int index) {
  return QString::number(static_cast<int>(DelayTableValue(index))) + QStringLiteral(" ms");
}

}  // namespace talmaro
