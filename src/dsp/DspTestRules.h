#pragma once
// The test generator editor's rules outside its window: block bytes 0..2
// (kind, level, tone frequency index) to controls and back, its parameter
// texts and its kind rule.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "dsp/DspEditorRules.h"

namespace talmaro {

// Kinds in byte 0 and the first text field.
enum : int { kTestOff = 0, kTestTone = 1, kTestPink = 2, kTestWhite = 3, kTestDiscontinuous = 4 };
// Pages of the editor.
enum : int { kTestNoPage = -1, kTestTonePage = 0, kTestPinkPage = 1, kTestWhitePage = 2 };

inline constexpr TControlRange kTestFreqRange{0, 55};
inline constexpr TControlRange kToneLevelRange{0, 160};   // -60 .. +20 dB
inline constexpr TControlRange kNoiseLevelRange{0, 120};  // -60 .. 0 dB

// The page that shows a kind: tone for 1 and 4, pink for 2, white for 3,
// none for any other.
int TestPageOfKind(int kind);

struct TTestControls {
  bool On = true;
  int Page = kTestTonePage;
  bool Discontinuous = false;
  int ToneFreq = 1;
  int ToneLevel = 1;
  int PinkLevel = 1;
  int WhiteLevel = 1;

  // Opening from a block: every level wheel takes byte 1, the frequency
  // byte 2, the page follows the kind in byte 0; the switch is on.
  static TTestControls FromBlock(const TDspBlockBytes& block);
  // A preset or book text: nothing for an empty text; otherwise the
  // switch on and, by the kind, the page with its level (and frequency).
  void LoadText(QByteArrayView hex);
  // The level wheel of a page; the tone wheel for no page.
  int LevelOfPage(int page) const;
  // The stored text, by the page shown: 4 or 1 with level and frequency
  // for the tone, 2 or 3 with level and 0 for noise, all 0 for no page.
  QByteArray SetupText() const;

  // The operator program keeps the page it opened with (KeptPage): the
  // kind cannot change there.
  bool DiffersFrom(const TDspBlockBytes& block, int keptPage) const;
  // Bytes 1 and 2; byte 0 (the kind) is left as it is.
  void WriteTo(TDspBlockBytes& block, int keptPage) const;
};

// The send mode of an apply: a changed-parameters send (2) becomes a
// switch-on (1) when the block's kind is not the kept page's, so that the
// controller starts the kind anew (a discontinuous tone always does).
int TestSendMode(int baseMode, const TDspBlockBytes& block, int keptPage);
// The live text: block bytes 0, 1 and 2.
QByteArray TestLiveText(const TDspBlockBytes& block);

// Value labels: the tone frequency in Hz as an integer; levels as
// (v - 120) / 2 dB.
QString TestFreqText(int index);

}  // namespace talmaro
