#pragma once
// The equaliser and high/low-pass filter editors' rules outside their
// windows: block bytes 29..41 and 42..44 to controls and back, their texts,
// value labels and the values their graphs are given.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

#include "common/DspParamTexts.h"
#include "dsp/DspEditorRules.h"

namespace talmaro {

// --- equaliser ------------------------------------------------------------------

enum : int { kEqLow = 0, kEqMid1 = 1, kEqMid2 = 2, kEqHigh = 3 };

inline constexpr TControlRange kEqGainRange{-36, 36};  // half decibels
inline constexpr TControlRange kEqQRange{0, 37};
// The frequency wheel of a band: 10..650 Hz, then 20 Hz..20 kHz twice, and
// 1.5..20 kHz.
TControlRange EqFreqRange(int band);

// The control behind a Tag of the change handler: 1 low frequency, 2 low Q,
// 3 low gain, 4 mid 1 frequency ... 12 high gain.
enum class TEqItemKind { Freq, Q, Gain };
struct TEqItem {
  int Band = 0;
  TEqItemKind Kind = TEqItemKind::Freq;
};
inline constexpr int kEqFirstTag = 1;
inline constexpr int kEqLastTag = 12;
TEqItem EqItemOfTag(int tag);
int EqTagOf(int band, TEqItemKind kind);

struct TEqControls {
  bool On = false;
  // Gains are slider positions in half decibels.
  TEqBands Bands{TEqBand{0, 0, 0}, TEqBand{1, 0, 0}, TEqBand{1, 0, 0}, TEqBand{28, 0, 0}};

  static TEqControls FromBlock(const TDspBlockBytes& block);
  void LoadText(QByteArrayView hex);
  QByteArray Text() const;
  // Bytes 30..41 (gains compared as position + 36).
  bool DiffersFrom(const TDspBlockBytes& block) const;
  void WriteTo(TDspBlockBytes& block) const;
};

// What a band's graph is given and its labels show: the centre frequency in
// Hz (the low band's top entry, 650, counts as 640), the gain in dB and the
// Q.
int EqGraphFreq(int band, int index);
double EqGraphGain(int position);
double EqGraphQ(int index);
QString EqFreqText(int band, int index);  // "1,000"
QString EqGainText(int position);         // "-6.5dB"
QString EqQText(int index);               // "1.5"

// --- high/low-pass filter ---------------------------------------------------------

inline constexpr TControlRange kHighPassRange{0, 34};  // 20 .. 1000 Hz
inline constexpr TControlRange kLowPassRange{0, 38};   // 1000 .. 20000 Hz

struct TFilterControls {
  bool HighOn = false;
  bool LowOn = false;
  int HighIndex = 0;  // high-pass frequency (byte 44)
  int LowIndex = 0;   // low-pass frequency (byte 43)

  // Byte 42: bit 1 high-pass on, bit 0 low-pass on.
  int Flags() const { return (HighOn ? 2 : 0) | (LowOn ? 1 : 0); }
  static TFilterControls FromBlock(const TDspBlockBytes& block);
  // The four-field text: high-pass index, high-pass on, low-pass index,
  // low-pass on.
  void LoadText(QByteArrayView hex);
  QByteArray PresetText() const;
  // Bytes 43 and 44; the flags count through the send mode.
  bool DiffersFrom(const TDspBlockBytes& block) const;
  void WriteTo(TDspBlockBytes& block) const;
};

// The three-field text sent to the controller: block bytes 42, 43, 44.
QByteArray FilterLiveText(const TDspBlockBytes& block);
// A change of the on flags is sent as a switch-on (1): the controller takes
// the new flags only so.
int FilterSendMode(int baseMode, const TDspBlockBytes& block, const TFilterControls& controls);

// Corner frequencies in Hz as the graph takes them, and their labels
// ("1,000Hz").
int HighPassHz(int index);
int LowPassHz(int index);
QString HighPassText(int index);
QString LowPassText(int index);

}  // namespace talmaro
