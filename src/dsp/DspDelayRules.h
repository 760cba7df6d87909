#pragma once
// The delay editor's rules outside its window: block bytes 15..19 (on, long
// flag, time index, regeneration, mix), its text and its range switch.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "dsp/DspEditorRules.h"

namespace talmaro {

inline constexpr TControlRange kShortDelayRange{0, 49};    // 0 .. 1600 ms
inline constexpr TControlRange kLongDelayRange{50, 79};    // 100 .. 3000 ms
inline constexpr TControlRange kDelayPercentRange{0, 20};  // regeneration and mix, 5 % steps

inline TControlRange DelayTimeRange(bool isLong) { return isLong ? kLongDelayRange : kShortDelayRange; }

struct TDelayControls {
  bool On = false;
  bool Long = false;
  int Time = 0;
  int Regeneration = 0;
  int Mix = 0;

  static TDelayControls FromBlock(const TDspBlockBytes& block);
  // A first field of 0 is short, any other long; the time is kept within
  // the chosen length's range.
  void LoadText(QByteArrayView hex);
  QByteArray Text() const;
  // Choosing Short or Long: a change of length moves the time to the new
  // range's first entry.
  void SetLong(bool isLong);
  bool DiffersFrom(const TDspBlockBytes& block) const;
  void WriteTo(TDspBlockBytes& block) const;
};

// The time at a delay table index: "0 ms" .. "3000 ms".
QString DelayTimeText(int index);

}  // namespace talmaro
