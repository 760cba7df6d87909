/*
 * Converts the test generator's settings between block bytes, controls and parameter texts. A kind
 * selects a page through TestPageOfKind, and the page selects which level wheel is read or set.
 * SetupText follows the page shown, whereas comparing and writing use the page the caller kept
 * from opening. TestLiveText reads the block alone, so control changes appear in it only after
 * WriteTo.
 */
#include "dsp/DspTestRules.h"

#include "common/DspParamTexts.h"
#include "common/GainDspTexts.h"
#include "common/HexCodec.h"

namespace talmaro {

namespace {
constexpr int kKind = 0, kLevel = 1, kFreq = 2;
}

int TestPageOfKind(int kind) {
  switch (kind) {
    case kTestTone:
    case kTestDiscontinuous:
      return kTestTonePage;
    case kTestPink:
      return kTestPinkPage;
    case kTestWhite:
      return kTestWhitePage;
    default:
      return kTestNoPage;
  }
}

TTestControls TTestControls::FromBlock(const TDspBlockBytes& block) {
  TTestControls c;
  // The block has one level byte, but tone reaches 160 and noise only 120, so each wheel clamps it
  // to its own range.
  const int level = BlockByte(block, kLevel);
  c.ToneLevel = kToneLevelRange.Clamp(level);
  c.PinkLevel = kNoiseLevelRange.Clamp(level);
  c.WhiteLevel = kNoiseLevelRange.Clamp(level);
  c.ToneFreq = kTestFreqRange.Clamp(BlockByte(block, kFreq));
  c.On = true;
  c.Page = TestPageOfKind(BlockByte(block, kKind));
  c.Discontinuous = BlockByte(block, kKind) == kTestDiscontinuous;
  return c;
}

void TTestControls::LoadText(QByteArrayView hex) {
  if (hex.isEmpty()) return;
  // The calls consume the text from the front, so their order is the field order: kind, level,
  // frequency.
  const int kind = TakeHexByte(hex);
  const int level = TakeHexByte(hex);
  const int freq = TakeHexByte(hex);
  On = true;
  switch (TestPageOfKind(kind)) {
    case kTestTonePage:
      Page = kTestTonePage;
      ToneLevel = kToneLevelRange.Clamp(level);
      ToneFreq = kTestFreqRange.Clamp(freq);
      Discontinuous = kind == kTestDiscontinuous;
      break;
    case kTestPinkPage:
      Page = kTestPinkPage;
      PinkLevel = kNoiseLevelRange.Clamp(level);
      break;
    case kTestWhitePage:
      Page = kTestWhitePage;
      WhiteLevel = kNoiseLevelRange.Clamp(level);
      break;
    default:
      // A kind without a page, such as 0, leaves page and wheels as they were, though On is
      // already set.
      break;
  }
}

int TTestControls::LevelOfPage(int page) const {
  switch (page) {
    case kTestPinkPage:
      return PinkLevel;
    case kTestWhitePage:
      return WhiteLevel;
    default:
      return ToneLevel;
  }
}

QByteArray TTestControls::SetupText() const {
  switch (Page) {
    case kTestTonePage:
      return TestParamsToHex(Discontinuous ? kTestDiscontinuous : kTestTone, ToneLevel, ToneFreq);
    case kTestPinkPage:
      return TestParamsToHex(kTestPink, PinkLevel, 0);
    case kTestWhitePage:
      return TestParamsToHex(kTestWhite, WhiteLevel, 0);
    default:
      return TestParamsToHex(kTestOff, 0, 0);
  }
}

bool TTestControls::DiffersFrom(const TDspBlockBytes& block, int keptPage) const {
  // Page numbers lie one below their kinds: tone page 0 is kind 1, white page 2 is kind 3. A
  // discontinuous tone, kind 4 on page 0, therefore always differs, since 4 is not 0 + 1.
  return BlockByte(block, kFreq) != ToneFreq || BlockByte(block, kLevel) != LevelOfPage(keptPage) ||
         BlockByte(block, kKind) != keptPage + 1;
}

void TTestControls::WriteTo(TDspBlockBytes& block, int keptPage) const {
  SetBlockByte(block, kFreq, ToneFreq);
  SetBlockByte(block, kLevel, LevelOfPage(keptPage));
}

int TestSendMode(int baseMode, const TDspBlockBytes& block, int keptPage) {
  return baseMode == 2 && BlockByte(block, kKind) != keptPage + 1 ? 1 : baseMode;
}

QByteArray TestLiveText(const TDspBlockBytes& block) {
  return TestParamsToHex(BlockByte(block, kKind), BlockByte(block, kLevel), BlockByte(block, kFreq));
}

QString TestFreqText(int index) {
  // The clamp keeps the index within 0..55 before the table is read; the cast drops any fraction
  // of a hertz.
  return QString::number(static_cast<int>(TableValue(FrequencyTable(), kTestFreqRange.Clamp(index))));
}

}  // namespace talmaro
