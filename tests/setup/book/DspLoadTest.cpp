// The DSP load formulas of the book: the order in which kinds use up the
// budget of concurrent units, and how a load turns into a number of cards
// (the process rule rounds any remainder up, the codec rule rounds
// load / 100 + 0.5 to the nearest, halves to even).

#include <gtest/gtest.h>

#include "setup/book/uBookDSP.h"
#include "setup/book/uProcess.h"

namespace talmaro {
namespace {

struct ProcessCase {
  const char* what;
  int reverb, delay, test, eq, compressor, dlp, noiseGate, filter, maxConcurrent;
  bool vuCards;
  double load;
};

TEST(ProcessDSPLoadTest, KindsUseUpTheConcurrentBudgetInOrder) {
  const ProcessCase cases[] = {
      {"three reverbs, ten delays, ten equalisers in twenty", 3, 10, 0, 10, 0, 0, 0, 0, 20, false, 173.38},
      {"three reverbs in a budget of two", 3, 0, 0, 0, 0, 0, 0, 0, 2, false, 50.0},
      {"compressors and DLPs share one step and leave nothing after", 0, 0, 0, 0, 5, 5, 4, 4, 6, false, 18.75},
      {"one of each kind within the budget", 1, 1, 1, 1, 1, 1, 1, 1, 100, false, 53.205},
      {"test generators cost their weight without VU cards", 0, 0, 4, 3, 0, 0, 0, 0, 5, false, 24.54},
      {"test generators cost nothing with VU cards but take budget", 0, 0, 4, 3, 0, 0, 0, 0, 5, true, 4.54},
      {"no budget", 4, 4, 4, 4, 4, 4, 4, 4, 0, false, 0.0},
      {"filters last", 0, 0, 0, 0, 0, 0, 0, 10, 10, false, 26.3},
  };
  for (const ProcessCase& c : cases)
    EXPECT_NEAR(ProcessDSPLoad(c.reverb, c.delay, c.test, c.eq, c.compressor, c.dlp, c.noiseGate, c.filter,
                               c.maxConcurrent, c.vuCards),
                c.load, 1e-9)
        << c.what;
}

struct CodecCase {
  const char* what;
  int pcm, zol35, g722, ld, total;
  double load;
};

TEST(CodecDSPLoadTest, ClassesUseUpTheConcurrentLinesFromTheDearest) {
  const CodecCase cases[] = {
      {"ten PCM lines", 10, 0, 0, 0, 10, 31.3},
      {"one of each class", 1, 1, 1, 1, 10, 7.57 + 4.54 + 4.34 + 3.13},
      {"LD, then G.722, then Zol up to seven lines", 5, 4, 3, 2, 7, 2 * 7.57 + 3 * 4.54 + 2 * 4.34},
      {"the budget ends inside LD", 9, 9, 9, 9, 3, 3 * 7.57},
      {"no concurrent lines", 5, 5, 5, 5, 0, 0.0},
  };
  for (const CodecCase& c : cases)
    EXPECT_NEAR(CodecDSPLoad(c.pcm, c.zol35, c.g722, c.ld, c.total), c.load, 1e-9) << c.what;
}

TEST(DspCardsTest, ProcessAndCodecLoadsRoundToCardsEachByItsRule) {
  struct Case {
    double load;
    int processCards;
    int codecCards;
  };
  const Case cases[] = {
      {0.0, 0, 0},     // 0.5 goes to the even 0
      {0.6, 1, 1},     // just above half a percent asks for a codec card
      {50.0, 1, 1},    //
      {100.0, 1, 2},   // 1.5 goes to the even 2
      {150.0, 2, 2},   //
      {173.38, 2, 2},  //
      {200.0, 2, 2},   // 2.5 goes to the even 2
      {200.01, 3, 3},  //
      {250.0, 3, 3},   //
      {300.0, 3, 4},   // 3.5 goes to the even 4
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProcessDSPCards(c.load), c.processCards) << c.load;
    EXPECT_EQ(CodecDSPCards(c.load), c.codecCards) << c.load;
  }
}

}  // namespace
}  // namespace talmaro
