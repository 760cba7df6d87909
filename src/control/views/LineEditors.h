#pragma once
// The gain and DSP editors the operator windows open for a line: one small
// interface, so that a window's rules can be driven without the editors. The
// window holds its own binding (LineEditorsOf, the live editors); an unbound
// editor is logged and nothing opens. A test binds recorders.

#include <functional>

class QWidget;

namespace talmaro {

class TLvcSession;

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

// The live editors of the session, modal over Parent: they edit the live
// model's lines and send their changes to the controller themselves. Without
// a live model (no configuration read) nothing opens and the call is logged.
TLineEditors LineEditorsOf(TLvcSession& session, QWidget* parent);

}  // namespace talmaro
