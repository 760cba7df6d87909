#pragma once
// The noise gate and compressor/limiter editors' rules outside their
// windows: block bytes 9..14 and 3..8 to wheel positions and back, their
// texts, value labels and the compressor graph's values; and the ratio text
// of the DLP editor.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "dsp/DspEditorRules.h"

namespace talmaro {

inline constexpr TControlRange kGateThresholdRange{-72, 0};  // dB
inline constexpr TControlRange kGateAttackRange{0, 46};
inline constexpr TControlRange kGateReleaseRange{0, 46};
inline constexpr TControlRange kGateHoldRange{0, 74};
inline constexpr TControlRange kGateRangeRange{0, 55};

inline constexpr TControlRange kCompThresholdRange{-42, 22};  // dB
inline constexpr TControlRange kCompAttackRange{0, 37};
inline constexpr TControlRange kCompReleaseRange{0, 36};
inline constexpr TControlRange kCompRatioRange{0, 47};
inline constexpr TControlRange kCompGainRange{0, 25};

struct TNoiseGateControls {
  bool On = false;
  int Threshold = kGateThresholdRange.Min;  // dB
  int Attack = 0, Release = 0, Hold = 0, Range = 0;

  static TNoiseGateControls FromBlock(const TDspBlockBytes& block);
  void LoadText(QByteArrayView hex);
  QByteArray Text() const;
  // The five parameter bytes; the switch is not compared.
  bool DiffersFrom(const TDspBlockBytes& block) const;
  void WriteTo(TDspBlockBytes& block) const;
};

struct TCompressorControls {
  bool On = false;
  int Threshold = kCompThresholdRange.Min;  // dB
  int Attack = 0, Release = 0, Ratio = 0, Gain = 0;

  static TCompressorControls FromBlock(const TDspBlockBytes& block);
  void LoadText(QByteArrayView hex);
  QByteArray Text() const;
  bool DiffersFrom(const TDspBlockBytes& block) const;
  void WriteTo(TDspBlockBytes& block) const;
};

// Value labels of the noise gate's wheels.
QString GateThresholdText(int db);   // "-72 db"
QString GateAttackText(int index);   // "0.1 ms"
QString GateReleaseText(int index);  // "900.0 ms", "1.0 s"
QString GateHoldText(int index);     // "950.0 ms", "1.0 s"
QString GateRangeText(int index);    // "22 db"

// Value labels of the compressor's wheels.
QString CompThresholdText(int db);   // "-42 db"
QString CompAttackText(int index);   // "00.5 ms"
QString CompReleaseText(int index);  // "900 ms", "1 sec", "1.5 sec"
QString CompRatioText(int index);    // "1:1.0"
QString CompGainText(int index);     // "12dB"

// What the compressor graph is given: threshold in dB, ratio 1:x and
// make-up gain in dB.
double CompGraphRatio(int index);
double CompGraphGain(int index);

// The DLP editor's ratio column: A and B rounded (halves to even) and times
// ten, reduced by their greatest common divisor when both are positive;
// "c:d". 10 and 40 give "1:4", 0 and 20 give "0:200".
void RatioToText(double a, double b, QString& text);

}  // namespace talmaro
