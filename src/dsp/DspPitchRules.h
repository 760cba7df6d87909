#pragma once
// The pitch editor's rules outside its window: block bytes 25..28 (on,
// direction, factor index, mix) and its text.
//
// One meaning of the direction throughout: the block's byte 26 is 1 for
// down and 0 for up (the controller's layout); the text's first field is 1
// for up and 0 for down (presets, summaries). Down scales by the factors
// below 1 (indexes 0..9, 0.50..0.95), up by those from 1 (10..20,
// 1.0..2.0). Opening, loading and choosing a direction all keep the factor
// within its direction's range.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "dsp/DspEditorRules.h"

namespace talmaro {

inline constexpr TControlRange kPitchDownRange{0, 9};
inline constexpr TControlRange kPitchUpRange{10, 20};
inline constexpr TControlRange kPitchMixRange{0, 20};

inline TControlRange PitchFactorRange(bool down) { return down ? kPitchDownRange : kPitchUpRange; }

struct TPitchControls {
  bool On = false;
  bool Down = false;
  int Factor = kPitchUpRange.Min;
  int Mix = 0;

  static TPitchControls FromBlock(const TDspBlockBytes& block);
  void LoadText(QByteArrayView hex);
  QByteArray Text() const;
  // Choosing a direction: a change moves the factor to the new range's
  // first entry.
  void SetDown(bool down);
  bool DiffersFrom(const TDspBlockBytes& block) const;
  void WriteTo(TDspBlockBytes& block) const;
};

// The factor label, "0.00".
QString PitchFactorText(int index);

}  // namespace talmaro
