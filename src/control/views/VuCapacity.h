#pragma once
// The capacity test of the active VU window: the controller runs only as
// many meters as its DSP boards working as VU processors allow, so a logic
// line is added only when its meters fit, unless every one of them runs
// already (then it costs nothing).

#include <functional>

namespace talmaro {

class TVuMeterLogicLine;

class TVuCapacity {
 public:
  // BoardCount boards of maxOutputs output meters and maxTotal meters in
  // all each; the controller runs activeOutputs output meters and
  // activeTotal meters in all.
  TVuCapacity(int boardCount, int maxOutputs, int maxTotal, int activeOutputs, int activeTotal)
      : OutputCapacity(boardCount * maxOutputs),
        TotalCapacity(boardCount * maxTotal),
        ActiveOutputs(activeOutputs),
        ActiveTotal(activeTotal) {}

  // Whether the meter of a TDM position and IO type (1 input) runs.
  using IsActive = std::function<bool(int tdmPos, int ioType)>;

  // Accepts the line when all its meters run already, or when its outputs
  // and all its meters fit; an accepted line that was not all active is
  // counted in.
  bool Accept(const TVuMeterLogicLine& line, const IsActive& isActive);

  int OutputCapacity;
  int TotalCapacity;
  int ActiveOutputs;
  int ActiveTotal;
};

}  // namespace talmaro
