#pragma once
// The drop-down of the eight DSP editors that the connections list and the
// physical connections window offer for a line: which items carry a check
// mark (the processes active in a processed line's parameter block) and
// which the line's kind offers at all.

#include <QString>
#include <array>
#include <functional>

class QMenu;
class QWidget;

namespace talmaro {

class TDSPStream;

// The eight DSP menu items in tag order (1..8): checked and visible.
struct TDspMenuState {
  std::array<bool, 8> Checked{};
  std::array<bool, 8> Visible{};
};

// Marks the items whose process switch is set in Block.
void CheckDspMenu(TDspMenuState& state, const TDSPStream& block);
// The test tone only on a test line; compressor, noise gate, delay, reverb,
// equaliser and filter only on a line that is neither a test, a
// multiplexer nor a data line; the pitch never.
void ShowDspMenuFor(TDspMenuState& state, bool testLine, bool multiplexLine, bool dataLine);

// The drop-down ("&Test Tone..." .. "Low/High Pass &Filter..."), each item
// checkable with its tag as data; OnClick receives the tag.
QMenu* MakeDspMenu(QWidget* parent, std::function<void(int tag)> onClick);
void ApplyDspMenu(QMenu* menu, const TDspMenuState& state);

}  // namespace talmaro
