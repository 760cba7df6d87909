/*
 * Translates the settings of the audio processes to and from hexadecimal texts, two digits per
 * field in a fixed order. The writers pass their fields through Bytes, the readers take them off
 * the front of the text with TakeBytes, so a field moved on one side must move on the other.
 * Thresholds are stored with an offset added, because a byte has no room for a sign.
 */
#include "common/DspParamTexts.h"

#include <initializer_list>

#include "common/HexCodec.h"

namespace talmaro {

namespace {

// A gate threshold of -20 is stored as 52, and one of -72 as 0; anything lower would wrap round in
// the byte.
constexpr int kGateThresholdOffset = 72;
constexpr int kCompThresholdOffset = 42;
constexpr int kEqGainOffset = 36;

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  out.reserve(static_cast<qsizetype>(values.size()) * 2);
  // Only the low eight bits are kept, so the text stays two digits per field: 256 would be written
  // as 0 and -1 as 255.
  for (int v : values) AppendHexTo(out, v & 0xFF, 2);
  return out;
}

void AppendSegment(QByteArray& out, const TDlpSegment& s) {
  out.append(Bytes({s.Threshold + kCompThresholdOffset, s.Attack, s.Release, s.Ratio, s.Gain}));
}

// The next N fields of the text.
template <size_t N>
std::array<int, N> TakeBytes(QByteArrayView& hex) {
  // The view is passed by reference, so each call goes on where the last one stopped; this is what
  // lets segments and bands be read in a row.
  std::array<int, N> b;
  for (int& v : b) v = TakeHexByte(hex);
  return b;
}

TDlpSegment TakeSegment(QByteArrayView& hex) {
  const auto b = TakeBytes<5>(hex);
  return {b[0] - kCompThresholdOffset, b[1], b[2], b[3], b[4]};
}

}  // namespace

QByteArray FilterParamsToHex(bool lowOn, bool highOn, int lowFreq, int highFreq) {
  return Bytes({lowFreq, lowOn ? 1 : 0, highFreq, highOn ? 1 : 0});
}

QByteArray NoiseGateParamsToHex(int thresholdDb, int attack, int release, int hold, int range) {
  return Bytes({thresholdDb + kGateThresholdOffset, attack, release, hold, range});
}

QByteArray ReverbParamsToHex(int type, int time, int mix, int level) { return Bytes({type, time, mix, level}); }

QByteArray DelayParamsToHex(bool isLong, int time, int regeneration, int mix) {
  return Bytes({isLong ? 1 : 0, time, regeneration, mix});
}

// The third argument is written before the second: 1, 2, 3 gives the bytes 1, 3, 2.
QByteArray ThreeBytesToHex(int a, int b, int c) { return Bytes({a, c, b}); }

// Shifts the gain so that -36 half decibels is stored as 0 and 0 as 36.
int EqGainToStored(int halfDecibels) { return halfDecibels + kEqGainOffset; }

QByteArray EqParamsToHex(const TEqBands& bands) {
  QByteArray out;
  for (const TEqBand& b : bands) out.append(Bytes({b.Freq, EqGainToStored(b.Gain), b.Q}));
  return out;
}

// The same five bytes as one DLP segment, which is why CompressorParamsFromHex can read them with
// TakeSegment.
QByteArray CompressorParamsToHex(int thresholdDb, int attack, int release, int ratio, int gain) {
  return Bytes({thresholdDb + kCompThresholdOffset, attack, release, ratio, gain});
}

QByteArray DlpParamsToHex(const TDlpParams& params) {
  // Segment 2 is always written: the readers take the text's second five
  // bytes as segment 2, so leaving it out would move segment 3 into its
  // place.
  QByteArray out;
  AppendSegment(out, params.Segments[0]);
  AppendSegment(out, params.Segments[1]);
  for (int s = 2; s < 5; ++s)
    if (params.Present[static_cast<size_t>(s)] != 0) AppendSegment(out, params.Segments[static_cast<size_t>(s)]);
  return out;
}

// A negative frequency is written as 0; without this, -1 would be masked to 255.
QByteArray TestParamsToHex(int kind, int level, int freq) { return Bytes({kind, level, freq < 0 ? 0 : freq}); }

TFilterParams FilterParamsFromHex(QByteArrayView hex) {
  const auto b = TakeBytes<4>(hex);
  // Only a stored 1 means on; any other value reads as off.
  return {b[0], b[1] == 1, b[2], b[3] == 1};
}

TNoiseGateParams NoiseGateParamsFromHex(QByteArrayView hex) {
  const auto b = TakeBytes<5>(hex);
  return {b[0] - kGateThresholdOffset, b[1], b[2], b[3], b[4]};
}

TReverbParams ReverbParamsFromHex(QByteArrayView hex) {
  const auto b = TakeBytes<4>(hex);
  return {b[0], b[1], b[2], b[3]};
}

TDelayParams DelayParamsFromHex(QByteArrayView hex) {
  const auto b = TakeBytes<4>(hex);
  return {b[0] == 0, b[1], b[2], b[3]};
}

TEqBands EqParamsFromHex(QByteArrayView hex) {
  TEqBands bands;
  for (TEqBand& band : bands) {
    const auto b = TakeBytes<3>(hex);
    band = {b[0], b[1], b[2]};
  }
  return bands;
}

TCompressorParams CompressorParamsFromHex(QByteArrayView hex) { return TakeSegment(hex); }

TDlpParams DlpParamsFromHex(QByteArrayView hex) {
  TDlpParams p;
  p.Segments[0] = TakeSegment(hex);
  p.Segments[1] = TakeSegment(hex);
  for (int s = 2; s < 5; ++s) {
    // The text's length tells how many segments follow: after ten bytes it is used up, and the
    // remaining segments and their Present marks keep their initial values.
    if (hex.isEmpty()) break;
    p.Segments[static_cast<size_t>(s)] = TakeSegment(hex);
    p.Present[static_cast<size_t>(s)] = s == 2 ? 2 : 1;
  }
  return p;
}

TPitchParams DecodePitchParams(QByteArrayView hex) {
  const auto b = TakeBytes<3>(hex);
  return {b[0] == 0, b[1], b[2]};
}

}  // namespace talmaro
