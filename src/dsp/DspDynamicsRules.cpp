/*
 * Turns the gate's and the compressor's bytes of a DSP block into wheel positions and back, and
 * formats the wheel labels. FromBlock and LoadText fill a set of controls and clamp each wheel
 * value, so Text, DiffersFrom and WriteTo do no range check of their own. Thresholds are held in
 * decibels and stored in the block with an offset; the other wheels are held as table indexes,
 * just as stored. The label functions look those indexes up in shared tables. RatioToText stands
 * apart and uses only TimesTen.
 */
#include "dsp/DspDynamicsRules.h"

#include <cmath>
#include <numeric>

#include "common/DspParamTexts.h"
#include "common/GainDspTexts.h"

namespace talmaro {

namespace {

// Positions in the 69-byte block. FromBlock, DiffersFrom and WriteTo share them, so a position
// changed here moves reading, comparing and writing together.
constexpr int kGateOn = 9, kGateThreshold = 10, kGateAttack = 11, kGateRelease = 12, kGateHold = 13, kGateRange = 14;
constexpr int kCompOn = 3, kCompThreshold = 4, kCompAttack = 5, kCompRelease = 6, kCompRatio = 7, kCompGain = 8;
// Added to a threshold in dB to make its unsigned byte: the gate's -72..0 becomes 0..72, the
// compressor's -42..22 becomes 0..64.
constexpr int kGateOffset = 72, kCompOffset = 42;

// The first indexes whose values are in seconds.
constexpr int kGateReleaseSeconds = 37;
constexpr int kGateHoldSeconds = 64;
constexpr int kCompReleaseSeconds = 18;

// Rounded to a whole number, halves to the even neighbour, times ten; kept
// well inside the integer range.
long long TimesTen(double v) {
  // Infinity and NaN have no whole-number value, and the cast below would be undefined for them.
  if (!std::isfinite(v)) return 0;
  // fmod keeps the sign and leaves a remainder below 1e12, so the result is at most 1e13 in size.
  // 2.5 becomes 2 and then 20, 7.5 becomes 8 and then 80.
  const double r = std::nearbyint(std::fmod(v, 1e12));
  return static_cast<long long>(r) * 10;
}

}  // namespace

TNoiseGateControls TNoiseGateControls::FromBlock(const TDspBlockBytes& block) {
  TNoiseGateControls c;
  // The offset comes off before clamping. A byte of 80 gives 8 and is clamped to 0 dB; WriteTo
  // would then store 72, so DiffersFrom reports true for the byte that was read.
  c.Threshold = kGateThresholdRange.Clamp(BlockByte(block, kGateThreshold) - kGateOffset);
  c.Attack = kGateAttackRange.Clamp(BlockByte(block, kGateAttack));
  c.Release = kGateReleaseRange.Clamp(BlockByte(block, kGateRelease));
  c.Hold = kGateHoldRange.Clamp(BlockByte(block, kGateHold));
  c.Range = kGateRangeRange.Clamp(BlockByte(block, kGateRange));
  c.On = BlockByte(block, kGateOn) != 0;
  return c;
}

// Leaves On as it was, because the text is built from the five wheel values only.
void TNoiseGateControls::LoadText(QByteArrayView hex) {
  const TNoiseGateParams p = NoiseGateParamsFromHex(hex);
  Threshold = kGateThresholdRange.Clamp(p.Threshold);
  Attack = kGateAttackRange.Clamp(p.Attack);
  Release = kGateReleaseRange.Clamp(p.Release);
  Hold = kGateHoldRange.Clamp(p.Hold);
  Range = kGateRangeRange.Clamp(p.Range);
}

QByteArray TNoiseGateControls::Text() const { return NoiseGateParamsToHex(Threshold, Attack, Release, Hold, Range); }

bool TNoiseGateControls::DiffersFrom(const TDspBlockBytes& block) const {
  return BlockByte(block, kGateThreshold) != Threshold + kGateOffset || BlockByte(block, kGateAttack) != Attack ||
         BlockByte(block, kGateRelease) != Release || BlockByte(block, kGateHold) != Hold ||
         BlockByte(block, kGateRange) != Range;
}

void TNoiseGateControls::WriteTo(TDspBlockBytes& block) const {
  SetBlockByte(block, kGateThreshold, Threshold + kGateOffset);
  SetBlockByte(block, kGateAttack, Attack);
  SetBlockByte(block, kGateRelease, Release);
  SetBlockByte(block, kGateHold, Hold);
  SetBlockByte(block, kGateRange, Range);
  SetBlockByte(block, kGateOn, On ? 1 : 0);
}

TCompressorControls TCompressorControls::FromBlock(const TDspBlockBytes& block) {
  TCompressorControls c;
  c.Threshold = kCompThresholdRange.Clamp(BlockByte(block, kCompThreshold) - kCompOffset);
  c.Attack = kCompAttackRange.Clamp(BlockByte(block, kCompAttack));
  c.Release = kCompReleaseRange.Clamp(BlockByte(block, kCompRelease));
  c.Ratio = kCompRatioRange.Clamp(BlockByte(block, kCompRatio));
  c.Gain = kCompGainRange.Clamp(BlockByte(block, kCompGain));
  c.On = BlockByte(block, kCompOn) != 0;
  return c;
}

void TCompressorControls::LoadText(QByteArrayView hex) {
  const TCompressorParams p = CompressorParamsFromHex(hex);
  Threshold = kCompThresholdRange.Clamp(p.Threshold);
  Attack = kCompAttackRange.Clamp(p.Attack);
  Release = kCompReleaseRange.Clamp(p.Release);
  Ratio = kCompRatioRange.Clamp(p.Ratio);
  Gain = kCompGainRange.Clamp(p.Gain);
}

QByteArray TCompressorControls::Text() const { return CompressorParamsToHex(Threshold, Attack, Release, Ratio, Gain); }

bool TCompressorControls::DiffersFrom(const TDspBlockBytes& block) const {
  // On is left out here as well, so a flipped switch alone returns false.
  return BlockByte(block, kCompThreshold) != Threshold + kCompOffset || BlockByte(block, kCompAttack) != Attack ||
         BlockByte(block, kCompRelease) != Release || BlockByte(block, kCompRatio) != Ratio ||
         BlockByte(block, kCompGain) != Gain;
}

void TCompressorControls::WriteTo(TDspBlockBytes& block) const {
  SetBlockByte(block, kCompThreshold, Threshold + kCompOffset);
  SetBlockByte(block, kCompAttack, Attack);
  SetBlockByte(block, kCompRelease, Release);
  SetBlockByte(block, kCompRatio, Ratio);
  SetBlockByte(block, kCompGain, Gain);
  SetBlockByte(block, kCompOn, On ? 1 : 0);
}

QString GateThresholdText(int db) { return QString::number(db) + QStringLiteral(" db"); }

QString GateAttackText(int index) {
  return FormatFixed(TableValue(GateAttackTable(), index), 1) + QStringLiteral(" ms");
}

QString GateReleaseText(int index) {
  // The table gives a bare number, so the unit is chosen by index: 36 still reads ms, 37 is the
  // first in s. Reordering or extending the table means moving kGateReleaseSeconds too.
  return FormatFixed(TableValue(GateReleaseTable(), index), 1) +
         (index < kGateReleaseSeconds ? QStringLiteral(" ms") : QStringLiteral(" s"));
}

QString GateHoldText(int index) {
  return FormatFixed(TableValue(GateHoldTable(), index), 1) +
         (index < kGateHoldSeconds ? QStringLiteral(" ms") : QStringLiteral(" s"));
}

QString GateRangeText(int index) {
  return QString::number(static_cast<int>(TableValue(GateRangeTable(), index))) + QStringLiteral(" db");
}

QString CompThresholdText(int db) { return QString::number(db) + QStringLiteral(" db"); }

QString CompAttackText(int index) {
  return FormatTwoDigitsOneDecimal(TableValue(CompressorAttackTable(), index)) + QStringLiteral(" ms");
}

QString CompReleaseText(int index) {
  return FormatUpToTwoDecimals(TableValue(CompressorReleaseTable(), index)) +
         (index < kCompReleaseSeconds ? QStringLiteral(" ms") : QStringLiteral(" sec"));
}

QString CompRatioText(int index) { return QStringLiteral("1:") + FormatFixed(CompGraphRatio(index), 1); }

// The cast drops any fraction toward zero, while the graph gets the gain as the table has it.
QString CompGainText(int index) { return FormatDbInt(static_cast<int>(CompGraphGain(index))); }

double CompGraphRatio(int index) { return TableValue(CompressorRatioTable(), index); }

double CompGraphGain(int index) { return TableValue(CompressorGainTable(), index); }

void RatioToText(double a, double b, QString& text) {
  long long c = TimesTen(a);
  long long d = TimesTen(b);
  // A zero or negative side leaves the pair unreduced, which also rules out a divisor of zero. For
  // 2.5 and 7.5 the pair is 20 and 80, the divisor 20 and the text 1:4.
  if (c > 0 && d > 0) {
    const long long g = std::gcd(c, d);
    c /= g;
    d /= g;
  }
  text = QString::number(c) + QLatin1Char(':') + QString::number(d);
}

}  // namespace talmaro
