#pragma once
// The reverb editor's rules outside its window: block bytes 20..24 (on,
// type, decay time, high-frequency damping, level) and its text.
//
// The operator program keeps the type the block had (KeptType) and writes
// that one back; only a click on a type button changes it. Loading a preset
// presses the preset's type button without changing the kept type.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "dsp/DspEditorRules.h"

namespace talmaro {

inline constexpr TControlRange kReverbTypeRange{0, 3};   // Hall, Room, Plate, Vocal
inline constexpr TControlRange kReverbTimeRange{0, 25};  // seconds
inline constexpr TControlRange kReverbDampingRange{0, 10};
inline constexpr TControlRange kReverbLevelRange{0, 20};

struct TReverbControls {
  bool On = false;
  int KeptType = 0;
  int PressedType = 0;  // the type button shown pressed
  int Time = 0;
  int Damping = 0;
  int Level = 0;

  static TReverbControls FromBlock(const TDspBlockBytes& block);
  void LoadText(QByteArrayView hex);
  // A type button clicked.
  void ClickType(int type);
  // Of the pressed button's type.
  QByteArray Text() const;
  bool DiffersFrom(const TDspBlockBytes& block) const;
  void WriteTo(TDspBlockBytes& block) const;
};

// The decay time label: "N s".
QString ReverbTimeText(int seconds);

}  // namespace talmaro
