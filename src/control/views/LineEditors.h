#pragma once
// The gain and DSP editors the operator windows open for a line: one small
// interface, so that a window does not depend on which editor is built. The
// window holds its own binding; an unbound editor is logged and nothing
// opens. A test binds recorders.

#include <functional>

namespace talmaro {

// The DSP editor of a menu item's tag: 1 test tone, 2 compressor/limiter,
// 3 noise gate, 4 delay, 5 reverb, 6 pitch, 7 equaliser, 8 high- and
// low-pass filter.
enum TDspEditor { deTest = 1, deCompLimiter, deNoiseGate, deDelay, deReverb, dePitch, deEQ, deHLPF };

struct TLineEditors {
  // ShowGainControl (input, output): (input, -1) the input gain, (-1,
  // output) the output gain, both the crosspoint gain; hardware ids.
  std::function<void(int input, int output)> ShowGainControl;
  // The DSP editor of that kind for an input logic line (hardware id) and
  // one of its physical lines (TDM position), or all of them with -1.
  std::function<void(int editor, int logicLine, int tdm)> EditDsp;
};

}  // namespace talmaro
