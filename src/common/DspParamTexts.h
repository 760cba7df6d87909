#pragma once
// The parameter text of one DSP process as the book, the presets and the
// DSP editors keep it: each field one byte as two hex digits, in a fixed
// order per process type. Types are the database numbers (IdDSPType):
// 1 filter, 2 noise gate, 3 reverb, 4 delay, 5 pitch, 6 equaliser, 9 DLP,
// 11 compressor/limiter, 14 test generator. "Index" means an index into the
// value tables of GainDspTexts.h.
//
// The live parameter block of a line (TDSPStream) is a different layout: it
// holds an on byte per process, codes the filter's on flags in one byte and
// the pitch direction the other way round, and puts an enabled byte before
// each DLP segment after the first.
//
// Writers write every value as one byte (its low 8 bits). Readers take the
// fields from the front of the text and never check its length: missing
// fields and fields that are not hex read 0, text beyond the layout is left
// unread.

#include <QByteArray>
#include <QByteArrayView>
#include <array>

namespace talmaro {

struct TFilterParams {
  int LowFreq = 0;  // low filter frequency index
  bool LowOn = false;
  int HighFreq = 0;  // high filter frequency index
  bool HighOn = false;
};

struct TNoiseGateParams {
  int Threshold = 0;  // dB (stored + 72)
  int Attack = 0, Release = 0, Hold = 0, Range = 0;
};

struct TReverbParams {
  int Type = 0;            // 0 Hall, 1 Room, 2 Plate, 3 Vocal
  int Time = 0;            // seconds
  int Mix = 0, Level = 0;  // steps of 5 %
};

struct TDelayParams {
  bool Short = true;
  int Time = 0;                   // delay table index
  int Regeneration = 0, Mix = 0;  // steps of 5 %
};

struct TPitchParams {
  bool Down = false;
  int Factor = 0;  // pitch table index
  int Mix = 0;     // steps of 5 %
};

struct TEqBand {
  int Freq = 0;  // frequency index
  int Gain = 0;  // see EqParamsToHex and EqParamsFromHex
  int Q = 0;     // Q index
};
// Low, mid 1, mid 2 and high band.
using TEqBands = std::array<TEqBand, 4>;

struct TCompressorParams {
  int Threshold = 0;  // dB (stored + 42)
  int Attack = 0, Release = 0, Ratio = 0, Gain = 0;
};

// A DLP segment has the fields of a compressor.
using TDlpSegment = TCompressorParams;

struct TDlpParams {
  std::array<TDlpSegment, 5> Segments{};
  // Presence of segments 3, 4 and 5 (Present[2..4]); segments 1 and 2 are
  // always part of the text. The reader sets 2 for segment 3 and 1 for
  // segments 4 and 5; the writer takes any non-zero value.
  std::array<int, 5> Present{};
};

QByteArray FilterParamsToHex(bool lowOn, bool highOn, int lowFreq, int highFreq);
QByteArray NoiseGateParamsToHex(int thresholdDb, int attack, int release, int hold, int range);
QByteArray ReverbParamsToHex(int type, int time, int mix, int level);
QByteArray DelayParamsToHex(bool isLong, int time, int regeneration, int mix);
// A, then C, then B (the order the pitch and filter editors need).
QByteArray ThreeBytesToHex(int a, int b, int c);
// An equaliser gain in half-decibels as stored: + 36.
int EqGainToStored(int halfDecibels);
// The gains are given in half-decibels.
QByteArray EqParamsToHex(const TEqBands& bands);
QByteArray CompressorParamsToHex(int thresholdDb, int attack, int release, int ratio, int gain);
// Segments 1 and 2, then each of segments 3 to 5 that is present; the
// thresholds are given in dB.
QByteArray DlpParamsToHex(const TDlpParams& params);
// A negative frequency index is written as 0.
QByteArray TestParamsToHex(int kind, int level, int freq);

TFilterParams FilterParamsFromHex(QByteArrayView hex);
TNoiseGateParams NoiseGateParamsFromHex(QByteArrayView hex);
TReverbParams ReverbParamsFromHex(QByteArrayView hex);
TDelayParams DelayParamsFromHex(QByteArrayView hex);
// The gains are the stored bytes (half-decibels + 36).
TEqBands EqParamsFromHex(QByteArrayView hex);
TCompressorParams CompressorParamsFromHex(QByteArrayView hex);
// Segments 1 and 2 always; each of segments 3, 4 and 5 while text remains,
// else its flag cleared and its fields 0.
TDlpParams DlpParamsFromHex(QByteArrayView hex);
// The stored pitch text: a first byte of 0 is down.
TPitchParams DecodePitchParams(QByteArrayView hex);

}  // namespace talmaro
