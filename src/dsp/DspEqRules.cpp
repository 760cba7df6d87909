/*
 * Maps the equaliser's and the filter's block bytes to clamped control values and back, and
 * derives what labels and graphs show. FromBlock and LoadText fill the controls, DiffersFrom
 * compares them with a block and WriteTo puts them back. On its way in, an equaliser gain loses an
 * offset of 36 and becomes a slider position in half decibels. Labels are formatted from the same
 * functions that give the graph values, so the two agree. The filter's switches share one flag
 * byte, whose change affects the send mode and not DiffersFrom.
 */
#include "dsp/DspEqRules.h"

#include "common/GainDspTexts.h"

namespace talmaro {

namespace {

constexpr int kEqOn = 29, kEqFirstBand = 30;
constexpr int kEqGainOffset = 36;
constexpr int kFilterFlags = 42, kFilterLow = 43, kFilterHigh = 44;

// The low band's top entry (650 Hz) is shown and drawn as 640 Hz.
constexpr int kLowBandTopIndex = 20;
constexpr int kLowBandTopHz = 640;

// Each band takes three bytes in the order frequency, gain, Q: band 2, field 1 is 30 + 6 + 1 = 37.
// The tags order a band as frequency, Q, gain instead, so a tag's remainder is no field number
// here.
int BandByte(int band, int field) { return kEqFirstBand + band * 3 + field; }

TEqBand ClampBand(int band, int freq, int gain, int q) {
  // Expects the gain as a slider position, with the offset already removed. The frequency limits
  // depend on the band: index 0 stays 0 in the low band but becomes 1 in a mid band.
  return {EqFreqRange(band).Clamp(freq), kEqGainRange.Clamp(gain), kEqQRange.Clamp(q)};
}

}  // namespace

TControlRange EqFreqRange(int band) {
  switch (band) {
    case kEqLow:
      return {0, kLowBandTopIndex};
    case kEqHigh:
      return {27, 55};
    default:
      return {1, 55};
  }
}

TEqItem EqItemOfTag(int tag) {
  static constexpr TEqItemKind kinds[] = {TEqItemKind::Freq, TEqItemKind::Q, TEqItemKind::Gain};
  // A tag outside 1..12 falls back to 0, the low frequency. Tag 5 gives i = 4, so 4 / 3 is band 1
  // and 4 % 3 picks Q.
  const int i = tag < kEqFirstTag || tag > kEqLastTag ? 0 : tag - kEqFirstTag;
  return {i / 3, kinds[i % 3]};
}

int EqTagOf(int band, TEqItemKind kind) {
  // Must follow the order of the kinds array in EqItemOfTag, whose inverse this is for bands 0 to
  // 3. Mid 1's Q gives 1 + 3 + 1 = 5.
  const int k = kind == TEqItemKind::Freq ? 0 : kind == TEqItemKind::Q ? 1 : 2;
  return kEqFirstTag + band * 3 + k;
}

TEqControls TEqControls::FromBlock(const TDspBlockBytes& block) {
  TEqControls c;
  // A gain byte of 23 becomes position -13, shown as -6.5 dB; a byte of 100 becomes 64 and is
  // clamped to 36.
  for (int b = 0; b < 4; ++b)
    c.Bands[static_cast<size_t>(b)] =
        ClampBand(b, BlockByte(block, BandByte(b, 0)), BlockByte(block, BandByte(b, 1)) - kEqGainOffset,
                  BlockByte(block, BandByte(b, 2)));
  c.On = BlockByte(block, kEqOn) != 0;
  return c;
}

void TEqControls::LoadText(QByteArrayView hex) {
  const TEqBands read = EqParamsFromHex(hex);
  for (int b = 0; b < 4; ++b) {
    const TEqBand& r = read[static_cast<size_t>(b)];
    // The decoded gain still carries the stored offset, so it comes off before clamping. On is not
    // touched.
    Bands[static_cast<size_t>(b)] = ClampBand(b, r.Freq, r.Gain - kEqGainOffset, r.Q);
  }
}

QByteArray TEqControls::Text() const { return EqParamsToHex(Bands); }

bool TEqControls::DiffersFrom(const TDspBlockBytes& block) const {
  for (int b = 0; b < 4; ++b) {
    const TEqBand& band = Bands[static_cast<size_t>(b)];
    if (BlockByte(block, BandByte(b, 0)) != band.Freq ||
        BlockByte(block, BandByte(b, 1)) != EqGainToStored(band.Gain) || BlockByte(block, BandByte(b, 2)) != band.Q)
      return true;
  }
  return false;
}

void TEqControls::WriteTo(TDspBlockBytes& block) const {
  for (int b = 0; b < 4; ++b) {
    const TEqBand& band = Bands[static_cast<size_t>(b)];
    SetBlockByte(block, BandByte(b, 0), band.Freq);
    SetBlockByte(block, BandByte(b, 1), EqGainToStored(band.Gain));
    SetBlockByte(block, BandByte(b, 2), band.Q);
  }
  SetBlockByte(block, kEqOn, On ? 1 : 0);
}

int EqGraphFreq(int band, int index) {
  // The band is checked too, since the mid bands can also reach index 20 and keep its table value.
  if (band == kEqLow && index == kLowBandTopIndex) return kLowBandTopHz;
  return static_cast<int>(TableValue(FrequencyTable(), index));
}

double EqGraphGain(int position) { return position / 2.0; }

double EqGraphQ(int index) { return TableValue(EqQTable(), index); }

QString EqFreqText(int band, int index) { return FormatThousands(EqGraphFreq(band, index)); }

QString EqGainText(int position) { return FormatDbFloat(EqGraphGain(position)); }

QString EqQText(int index) { return FormatFixed(EqGraphQ(index), 1); }

// --- filter ---------------------------------------------------------------------

TFilterControls TFilterControls::FromBlock(const TDspBlockBytes& block) {
  TFilterControls c;
  // Bits other than 0 and 1 are ignored on reading, and WriteTo stores them as zero.
  const int flags = BlockByte(block, kFilterFlags);
  c.HighOn = (flags & 2) != 0;
  c.LowOn = (flags & 1) != 0;
  c.HighIndex = kHighPassRange.Clamp(BlockByte(block, kFilterHigh));
  c.LowIndex = kLowPassRange.Clamp(BlockByte(block, kFilterLow));
  return c;
}

// The shared stored layout names the high-pass "low" (it works on the low
// frequencies) and the low-pass "high".
void TFilterControls::LoadText(QByteArrayView hex) {
  const TFilterParams p = FilterParamsFromHex(hex);
  HighIndex = kHighPassRange.Clamp(p.LowFreq);
  HighOn = p.LowOn;
  LowIndex = kLowPassRange.Clamp(p.HighFreq);
  LowOn = p.HighOn;
}

QByteArray TFilterControls::PresetText() const { return FilterParamsToHex(HighOn, LowOn, HighIndex, LowIndex); }

bool TFilterControls::DiffersFrom(const TDspBlockBytes& block) const {
  return BlockByte(block, kFilterLow) != LowIndex || BlockByte(block, kFilterHigh) != HighIndex;
}

void TFilterControls::WriteTo(TDspBlockBytes& block) const {
  SetBlockByte(block, kFilterFlags, Flags());
  SetBlockByte(block, kFilterLow, LowIndex);
  SetBlockByte(block, kFilterHigh, HighIndex);
}

QByteArray FilterLiveText(const TDspBlockBytes& block) {
  // Flags, low-pass index, high-pass index.
  return ThreeBytesToHex(BlockByte(block, kFilterFlags), BlockByte(block, kFilterHigh), BlockByte(block, kFilterLow));
}

int FilterSendMode(int baseMode, const TDspBlockBytes& block, const TFilterControls& controls) {
  // The whole byte is compared: a stored 7 reads as both filters on, yet Flags() gives 3, so the
  // mode becomes 1 even if no switch was moved.
  return controls.Flags() != BlockByte(block, kFilterFlags) ? 1 : baseMode;
}

int HighPassHz(int index) { return static_cast<int>(TableValue(LowFilterTable(), index)); }

int LowPassHz(int index) { return static_cast<int>(TableValue(HighFilterTable(), index)); }

QString HighPassText(int index) { return FormatHz(HighPassHz(index)); }

QString LowPassText(int index) { return FormatHz(LowPassHz(index)); }

}  // namespace talmaro
