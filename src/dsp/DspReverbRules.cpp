/*
 * Carries the reverb settings between the parameter block, the editor's controls and the preset
 * text. Values are clamped on the way in, from either source, and go out as they stand. The type
 * travels in two fields: the block side compares and writes KeptType, while Text uses PressedType.
 */
#include "dsp/DspReverbRules.h"

#include "common/DspParamTexts.h"

namespace talmaro {

namespace {
constexpr int kOn = 20, kType = 21, kTime = 22, kDamping = 23, kLevel = 24;
}

TReverbControls TReverbControls::FromBlock(const TDspBlockBytes& block) {
  TReverbControls c;
  c.KeptType = c.PressedType = kReverbTypeRange.Clamp(BlockByte(block, kType));
  c.Time = kReverbTimeRange.Clamp(BlockByte(block, kTime));
  c.Damping = kReverbDampingRange.Clamp(BlockByte(block, kDamping));
  c.Level = kReverbLevelRange.Clamp(BlockByte(block, kLevel));
  c.On = BlockByte(block, kOn) != 0;
  return c;
}

void TReverbControls::LoadText(QByteArrayView hex) {
  const TReverbParams p = ReverbParamsFromHex(hex);
  // On and KeptType stay untouched, so a following WriteTo still writes the old type with the new
  // time, damping and level.
  PressedType = kReverbTypeRange.Clamp(p.Type);
  Time = kReverbTimeRange.Clamp(p.Time);
  Damping = kReverbDampingRange.Clamp(p.Mix);
  Level = kReverbLevelRange.Clamp(p.Level);
}

void TReverbControls::ClickType(int type) { KeptType = PressedType = kReverbTypeRange.Clamp(type); }

QByteArray TReverbControls::Text() const { return ReverbParamsToHex(PressedType, Time, Damping, Level); }

// The on byte is not compared. A byte that FromBlock had to clamp counts as a difference straight
// after opening.
bool TReverbControls::DiffersFrom(const TDspBlockBytes& block) const {
  return BlockByte(block, kType) != KeptType || BlockByte(block, kTime) != Time ||
         BlockByte(block, kDamping) != Damping || BlockByte(block, kLevel) != Level;
}

void TReverbControls::WriteTo(TDspBlockBytes& block) const {
  SetBlockByte(block, kType, KeptType);
  SetBlockByte(block, kTime, Time);
  SetBlockByte(block, kDamping, Damping);
  SetBlockByte(block, kLevel, Level);
  SetBlockByte(block, kOn, On ? 1 : 0);
}

QString ReverbTimeText(int seconds) { return QString::number(seconds) + QStringLiteral(" s"); }

}  // namespace talmaro
