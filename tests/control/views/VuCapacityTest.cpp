// The capacity test of the active VU window: which logic lines fit the
// controller's VU processors, and what an accepted line adds to the counts.

#include <gtest/gtest.h>

#include <QSet>
#include <memory>

#include "control/views/VuCapacity.h"
#include "control/views/udmVuMeters.h"

namespace talmaro::test {
namespace {

// A line of `inputs` input and `outputs` output meters at positions 1, 2, ...
std::unique_ptr<TVuMeterLogicLine> LineOf(int inputs, int outputs) {
  auto line = std::make_unique<TVuMeterLogicLine>(1, QStringLiteral("L"), QString(), QString());
  int pos = 1;
  for (int i = 0; i < inputs; ++i) line->PhysicLines.Add(std::make_unique<TVuMeterPhysicLine>(pos++, 1));
  for (int i = 0; i < outputs; ++i) line->PhysicLines.Add(std::make_unique<TVuMeterPhysicLine>(pos++, 2));
  return line;
}

TEST(VuCapacity, LinesThatFitAndLinesThatRunAlready) {
  struct Case {
    const char* what;
    int boards, activeOutputs, activeTotal;
    int inputs, outputs;
    QSet<int> running;  // positions whose meter runs (with the line's IO type)
    bool accepted;
    int outputsAfter, totalAfter;
  };
  // One board of 128 meters, 64 of them outputs, unless said otherwise.
  const Case cases[] = {
      {"stereo output fits 60 + 2 <= 64", 1, 60, 70, 0, 2, {}, true, 62, 72},
      {"five outputs do not fit 60 + 5 > 64", 1, 60, 70, 0, 5, {}, false, 60, 70},
      {"exactly full", 1, 62, 70, 0, 2, {}, true, 64, 72},
      {"inputs count against the total only", 1, 64, 120, 8, 0, {}, true, 64, 128},
      {"one input too many", 1, 64, 120, 9, 0, {}, false, 64, 120},
      {"all running: added over the limit, not counted", 1, 64, 128, 1, 2, {1, 2, 3}, true, 64, 128},
      {"some running: counted whole", 1, 60, 70, 1, 2, {1}, true, 62, 73},
      {"no board: nothing fits", 0, 0, 0, 0, 1, {}, false, 0, 0},
      {"two boards double the room", 2, 100, 200, 0, 20, {}, true, 120, 220},
      {"a line without meters is never all running", 1, 0, 0, 0, 0, {}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TVuCapacity capacity(c.boards, 64, 128, c.activeOutputs, c.activeTotal);
    auto line = LineOf(c.inputs, c.outputs);
    const QSet<int> running = c.running;
    const int inputs = c.inputs;
    const bool accepted = capacity.Accept(*line, [&running, inputs](int pos, int ioType) {
      return running.contains(pos) && (ioType == 1) == (pos <= inputs);
    });
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(capacity.ActiveOutputs, c.outputsAfter);
    EXPECT_EQ(capacity.ActiveTotal, c.totalAfter);
  }
}

TEST(VuCapacity, AMeterRunningAsTheOtherKindIsNotThisOne) {
  TVuCapacity capacity(1, 64, 128, 64, 128);
  auto line = LineOf(0, 1);
  // Position 1 runs as an input meter only.
  EXPECT_FALSE(capacity.Accept(*line, [](int pos, int ioType) { return pos == 1 && ioType == 1; }));
}

}  // namespace
}  // namespace talmaro::test
