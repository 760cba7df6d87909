#pragma once
// What the process settings window and the codecs window show for a set of
// counts and the kernel's DSP cards: the gauges, the totals, the cards the
// load asks for and whether the panel that reports an overload appears.
// Plain functions, so that the rules are checked without a window.

#include <QString>
#include <array>

#include "common/Rounding.h"

namespace talmaro {

// The processes of a book, by the tag of their button in the process
// window (and the order of TdmBook::CountPresetsByDspType).
enum TProcessKind : int {
  pkEQ = 0,
  pkFilter = 1,
  pkCompressor = 2,
  pkNoiseGate = 3,
  pkDelay = 4,
  pkReverb = 5,
  pkTest = 6,
  pkDLP = 7,
};
constexpr int ProcessKindCount = 8;
using TProcessCounts = std::array<int, ProcessKindCount>;

// The percent of one card a process of that kind takes; test generators
// take nothing when the kernel has VU-meter cards (they run there).
double ProcessKindWeight(int kind, bool vuCards);
// The book DSP type of a kind (the editors' and preset tables' number).
int ProcessKindDspType(int kind);
// The preset table of a kind (EQPRESET ... DLPPreset).
QString ProcessKindPresetTable(int kind);

// Window heights with and without the overload panel.
constexpr int ProcessWindowHeight = 572;
constexpr int ProcessWindowOverloadHeight = 648;
constexpr int CodecWindowHeight = 450;
constexpr int CodecWindowOverloadHeight = 535;

// A load in percent of one card, the cards it asks for and what the window
// shows for it.
struct TDspCardNeed {
  double Load = 0.0;
  int NeededCards = 0;
  // Cards missing (0 when the kernel's cards suffice).
  int MoreCards = 0;
  bool Overload = false;
  // The window's height: taller with the overload panel.
  int Height = 0;
};

struct TProcessFigures : TDspCardNeed {
  // Whether the gauges are set at all: only with processing cards.
  bool GaugesSet = false;
  // Per kind, percent of each processing card.
  TProcessCounts Gauge{};
  // The total gauge: its maximum (100 per processing card) and position.
  int TotalMax = 0;
  int TotalPosition = 0;
  // Processes counted (test generators only without VU-meter cards).
  int TotalProcesses = 0;
};

// ProcessCards: cards in processing mode; VuCards: cards in VU-meter mode.
TProcessFigures ProcessFigures(const TProcessCounts& counts, int maxConcurrent, int processCards, int vuCards);

// The coded lines by class, in the order of the codecs window.
enum TCodecKind : int { ckPCM = 0, ckZol35 = 1, ckG722 = 2, ckLD = 3 };
constexpr int CodecKindCount = 4;
using TCodecLines = std::array<int, CodecKindCount>;

double CodecKindWeight(int kind);

struct TCodecFigures : TDspCardNeed {
  // Whether the gauges are set at all: only with codec cards.
  bool GaugesSet = false;
  TCodecLines Gauge{};
  // The total gauge: the load shared by the codec cards.
  int Total = 0;
  // The coded lines of the four classes.
  int Lines = 0;
};

// ConcurrentLines: the lines coded at one time; CodecCards: cards in codec
// mode.
TCodecFigures CodecFigures(const TCodecLines& lines, int concurrentLines, int codecCards);

// What "Load Multiplexor Lines" puts in the codecs window: the multiplexer
// lines by class and their total (TdmBook::OpenMultiplexerLineSettings),
// the control units' message lines coded as G.722 on top.
struct TCodecSettings {
  TCodecLines Lines{};
  int Concurrent = 0;
};
TCodecSettings MultiplexerCodecSettings(const std::array<int, 5>& multiplexerCounts, int messageLines);

}  // namespace talmaro
