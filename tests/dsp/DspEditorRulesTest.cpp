// The DSP editors' rules without their windows: block bytes to controls and
// back, clamping of bytes and texts from outside, parameter texts, value
// labels at every table boundary, and each editor's own rule (the test
// generator's kind, the delay's range switch, the reverb's kept type, the
// pitch direction, the filter's flags and its two text forms).

#include <gtest/gtest.h>

#include <QLocale>
#include <functional>

#include "common/DspParamTexts.h"
#include "common/GainDspTexts.h"
#include "dsp/DspDelayRules.h"
#include "dsp/DspDynamicsRules.h"
#include "dsp/DspEqRules.h"
#include "dsp/DspPitchRules.h"
#include "dsp/DspReverbRules.h"
#include "dsp/DspTestRules.h"

namespace talmaro::test {
namespace {

// The literals are read as UTF-8, so a Qt text and an expected C string compare as QString on both
// sides.
QString S(const char* s) { return QString::fromUtf8(s); }

// A block with the given bytes from First on, zeros elsewhere.
TDspBlockBytes Block(int first, std::initializer_list<int> bytes) {
  // The braces zero the whole block, so a test names only the bytes it is about and can later
  // compare whole blocks.
  TDspBlockBytes b{};
  int at = first;
  // The cast keeps the low eight bits, so values must lie in 0..255, and First plus the number of
  // values must stay within the block. Block(20, {1, 1, 3, 10, 15}) fills bytes 20 to 24.
  for (int v : bytes) b[static_cast<size_t>(at++)] = static_cast<std::uint8_t>(v);
  return b;
}

// The bytes First..First+Count-1 of a block.
std::vector<int> Range(const TDspBlockBytes& b, int first, int count) {
  // The bytes are widened to int so that the result compares directly with the vector<int> lists
  // in the expectations.
  std::vector<int> out;
  for (int i = first; i < first + count; ++i) out.push_back(b[static_cast<size_t>(i)]);
  return out;
}

// Texts that presets and book rows may hold besides good ones.
const char* const kBadTexts[] = {"",
                                 "0",
                                 "01",
                                 "0G1Z",
                                 "zz",
                                 "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                                 "01020304050607080910111213141516171819202122"};

// Pins the default locale for the length of one test. The expected texts use a comma between
// thousands and a point before decimals, so a label formatted through the default locale would
// otherwise depend on the machine.
class DspEditorRules : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void TearDown() override { QLocale::setDefault(saved_); }

 private:
  // A default-constructed QLocale takes the default of that moment. The fixture is constructed
  // before SetUp runs, so this holds the locale from before the test, which TearDown puts back.
  QLocale saved_;
};

// --- value labels ------------------------------------------------------------------

TEST_F(DspEditorRules, ValueLabelsAtEveryTableBoundary) {
  // Rows sit in pairs on both sides of a change of step, where a shifted table shows first: delay
  // index 10 is 10 ms and 11 is 20 ms, 19 is 100 ms and 20 is 150 ms. Index 50 falls back to 100
  // ms because the long range starts there.
  struct Case {
    // A std::function lets plain label functions share the column with lambdas that fix the
    // equaliser band.
    std::function<QString(int)> label;
    // Mostly a table index from 0, but thresholds and the equaliser gain pass their signed control
    // value. Gain counts half decibels, so -13 reads "-6.5dB".
    int index;
    const char* text;
  } cases[] = {
      {TestFreqText, 0, "10"},
      {TestFreqText, 27, "1000"},
      {TestFreqText, 55, "20000"},
      {ToneLevelText, 0, "-60.00"},
      {ToneLevelText, 160, "20.00"},
      {NoiseLevelText, 120, "0.00"},
      {DelayTimeText, 0, "0 ms"},
      {DelayTimeText, 10, "10 ms"},
      {DelayTimeText, 11, "20 ms"},
      {DelayTimeText, 19, "100 ms"},
      {DelayTimeText, 20, "150 ms"},
      {DelayTimeText, 49, "1600 ms"},
      {DelayTimeText, 50, "100 ms"},
      {DelayTimeText, 79, "3000 ms"},
      {ReverbTimeText, 25, "25 s"},
      {PitchFactorText, 0, "0.50"},
      {PitchFactorText, 9, "0.95"},
      {PitchFactorText, 10, "1.00"},
      {PitchFactorText, 11, "1.10"},
      {PitchFactorText, 20, "2.00"},
      {GateThresholdText, -72, "-72 db"},
      {GateThresholdText, 0, "0 db"},
      {GateAttackText, 0, "0.1 ms"},
      {GateAttackText, 19, "1.0 ms"},
      {GateAttackText, 20, "2.0 ms"},
      {GateAttackText, 28, "10.0 ms"},
      {GateAttackText, 29, "15.0 ms"},
      {GateAttackText, 46, "100.0 ms"},
      {GateReleaseText, 0, "0.5 ms"},
      {GateReleaseText, 19, "10.0 ms"},
      {GateReleaseText, 20, "20.0 ms"},
      {GateReleaseText, 28, "100.0 ms"},
      {GateReleaseText, 29, "200.0 ms"},
      {GateReleaseText, 36, "900.0 ms"},
      {GateReleaseText, 37, "1.0 s"},
      {GateReleaseText, 46, "10.0 s"},
      {GateHoldText, 0, "0.1 ms"},
      {GateHoldText, 19, "1.0 ms"},
      {GateHoldText, 20, "2.0 ms"},
      {GateHoldText, 28, "10.0 ms"},
      {GateHoldText, 29, "15.0 ms"},
      {GateHoldText, 46, "100.0 ms"},
      {GateHoldText, 47, "150.0 ms"},
      {GateHoldText, 63, "950.0 ms"},
      {GateHoldText, 64, "1.0 s"},
      {GateHoldText, 74, "2.0 s"},
      {GateRangeText, 0, "0 db"},
      {GateRangeText, 20, "20 db"},
      {GateRangeText, 21, "22 db"},
      {GateRangeText, 55, "90 db"},
      {CompThresholdText, -42, "-42 db"},
      {CompThresholdText, 22, "22 db"},
      {CompAttackText, 0, "00.5 ms"},
      {CompAttackText, 19, "10.0 ms"},
      {CompAttackText, 20, "15.0 ms"},
      {CompAttackText, 37, "100.0 ms"},
      {CompReleaseText, 0, "10 ms"},
      {CompReleaseText, 9, "100 ms"},
      {CompReleaseText, 10, "200 ms"},
      {CompReleaseText, 17, "900 ms"},
      {CompReleaseText, 18, "1 sec"},
      {CompReleaseText, 19, "1.5 sec"},
      {CompReleaseText, 36, "10 sec"},
      {CompRatioText, 0, "1:1.0"},
      {CompRatioText, 1, "1:1.2"},
      {CompRatioText, 15, "1:4.0"},
      {CompRatioText, 16, "1:4.5"},
      {CompRatioText, 27, "1:10.0"},
      {CompRatioText, 28, "1:12.0"},
      {CompRatioText, 47, "1:50.0"},
      {CompGainText, 0, "0dB"},
      {CompGainText, 10, "10dB"},
      {CompGainText, 11, "12dB"},
      {CompGainText, 25, "40dB"},
      {[](int i) { return EqFreqText(kEqLow, i); }, 0, "10"},
      {[](int i) { return EqFreqText(kEqLow, i); }, 9, "100"},
      {[](int i) { return EqFreqText(kEqLow, i); }, 10, "150"},
      {[](int i) { return EqFreqText(kEqLow, i); }, 20, "640"},
      {[](int i) { return EqFreqText(kEqMid1, i); }, 20, "650"},
      {[](int i) { return EqFreqText(kEqMid2, i); }, 27, "1,000"},
      {[](int i) { return EqFreqText(kEqMid2, i); }, 28, "1,500"},
      {[](int i) { return EqFreqText(kEqHigh, i); }, 45, "10,000"},
      {[](int i) { return EqFreqText(kEqHigh, i); }, 46, "11,000"},
      {[](int i) { return EqFreqText(kEqHigh, i); }, 55, "20,000"},
      {EqGainText, -36, "-18.0dB"},
      {EqGainText, -13, "-6.5dB"},
      {EqGainText, 0, "0.0dB"},
      {EqGainText, 36, "18.0dB"},
      {EqQText, 0, "0.1"},
      {EqQText, 9, "1.0"},
      {EqQText, 10, "1.5"},
      {EqQText, 27, "10.0"},
      {EqQText, 28, "11.0"},
      {EqQText, 37, "20.0"},
      {HighPassText, 0, "20Hz"},
      {HighPassText, 16, "100Hz"},
      {HighPassText, 17, "150Hz"},
      {HighPassText, 34, "1,000Hz"},
      {LowPassText, 0, "1,000Hz"},
      {LowPassText, 38, "20,000Hz"},
      // Indexes beyond a table read its value as 0.
      {GateReleaseText, 200, "0.0 s"},
      {CompRatioText, -1, "1:0.0"},
      {[](int i) { return EqFreqText(kEqHigh, i); }, 56, "0"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the expected text
  // identifies the failing row.
  for (const Case& c : cases) EXPECT_EQ(c.label(c.index), S(c.text)) << c.text;
}

// The graphs take numbers where the labels take texts, so both must agree for the same index:
// ratio index 16 is 4.5 here and "1:4.5" as a label.
TEST_F(DspEditorRules, GraphValues) {
  // The low band's 650 Hz is drawn at 640 Hz but stays index 20.
  EXPECT_EQ(EqGraphFreq(kEqLow, 20), 640);
  // The same index in the first mid band gives the plain table value, so the 640 Hz exception must
  // stay limited to the low band.
  EXPECT_EQ(EqGraphFreq(kEqMid1, 20), 650);
  EXPECT_DOUBLE_EQ(EqGraphGain(-13), -6.5);
  EXPECT_DOUBLE_EQ(EqGraphQ(10), 1.5);
  EXPECT_DOUBLE_EQ(CompGraphRatio(16), 4.5);
  // Gain index and decibels part after 10: index 11 already stands for 12 dB.
  EXPECT_DOUBLE_EQ(CompGraphGain(11), 12);
  EXPECT_EQ(HighPassHz(17), 150);
  EXPECT_EQ(LowPassHz(1), 1500);
}

// Pairs of positive values are rounded to whole numbers and reduced, so 30 and 45 give "2:3", and
// 3.5 and 3.5 become 4:4 and then "1:1". With a first value of zero or below, the rows expect both
// numbers times ten and no reduction: -2 and 4 give "-20:40".
TEST_F(DspEditorRules, RatioToTextExamples) {
  struct Case {
    double a, b;
    const char* text;
  } cases[] = {
      {10, 40, "1:4"},   {30, 45, "2:3"},   {0, 20, "0:200"}, {2.5, 5, "2:5"},  // 2.5 rounds to 2, not 3
      {3.5, 3.5, "1:1"}, {-2, 4, "-20:40"}, {7, 7, "1:1"},
  };
  for (const Case& c : cases) {
    QString text;
    RatioToText(c.a, c.b, text);
    EXPECT_EQ(text, S(c.text)) << c.a << " " << c.b;
  }
}

// --- test generator ------------------------------------------------------------------

TEST_F(DspEditorRules, TestGeneratorOpensOnThePageOfItsKind) {
  // Kinds 1 and 4 share the tone page. Kind 0 and the numbers above 4 open no page at all.
  struct Case {
    int kind, page;
  } cases[] = {{0, kTestNoPage},   {1, kTestTonePage}, {2, kTestPinkPage}, {3, kTestWhitePage},
               {4, kTestTonePage}, {5, kTestNoPage},   {255, kTestNoPage}};
  for (const Case& c : cases) {
    // The level byte feeds the level controls of all three pages at once, so 130 stays 130 for the
    // tone and becomes 120 for both noises.
    const TTestControls t = TTestControls::FromBlock(Block(0, {c.kind, 130, 27}));
    EXPECT_EQ(t.Page, c.page) << c.kind;
    // The switch does not follow the kind: it is on even for kind 0.
    EXPECT_TRUE(t.On);
    EXPECT_EQ(t.ToneLevel, 130);
    EXPECT_EQ(t.PinkLevel, 120) << "clamped to the noise wheels' range";
    EXPECT_EQ(t.WhiteLevel, 120);
    EXPECT_EQ(t.ToneFreq, 27);
  }
  // Both bytes lie beyond their wheels and end at the wheels' tops, 160 and 55.
  const TTestControls wild = TTestControls::FromBlock(Block(0, {1, 250, 200}));
  EXPECT_EQ(wild.ToneLevel, 160);
  EXPECT_EQ(wild.ToneFreq, 55);
}

TEST_F(DspEditorRules, TestGeneratorKindRule) {
  // Opened on a block of the kind, nothing touched: changed only when the
  // kind is not the kept page's (a discontinuous tone always is), and then
  // a parameters send becomes a switch-on.
  struct Case {
    int kind, keptPage;
    bool changed;
    // The mode that must come out when 2, a parameters send, goes in.
    int modeFor2;
  } cases[] = {{1, kTestTonePage, false, 2},
               {4, kTestTonePage, true, 1},
               {2, kTestPinkPage, false, 2},
               {3, kTestWhitePage, false, 2},
               {0, kTestNoPage, false, 2}};
  for (const Case& c : cases) {
    const TDspBlockBytes block = Block(0, {c.kind, 100, 12});
    const TTestControls t = TTestControls::FromBlock(block);
    EXPECT_EQ(t.DiffersFrom(block, c.keptPage), c.changed) << c.kind;
    EXPECT_EQ(TestSendMode(2, block, c.keptPage), c.modeFor2) << c.kind;
    // Only mode 2 may be turned into a switch-on. The other modes pass through, also for kind 4,
    // whose controls differ from the block.
    for (int mode : {-1, 0, 1}) EXPECT_EQ(TestSendMode(mode, block, c.keptPage), mode);
  }
  // The level of the kept page is compared and written; the kind stays.
  TDspBlockBytes block = Block(0, {2, 100, 12});
  // All level controls start at 100 here. Moving the tone level must go unnoticed while the pink
  // page is kept, whereas the pink level counts, because only the kept page's level stands for the
  // block's level byte.
  TTestControls t = TTestControls::FromBlock(block);
  t.ToneLevel = 5;
  EXPECT_FALSE(t.DiffersFrom(block, kTestPinkPage));
  t.PinkLevel = 90;
  EXPECT_TRUE(t.DiffersFrom(block, kTestPinkPage));
  // Only the level byte changes, 100 to 90. The kind 2 and the frequency 12 stay as they were,
  // which is why the live text still ends in "0C" (12) although the setup text of a noise ends in
  // "00".
  t.WriteTo(block, kTestPinkPage);
  EXPECT_EQ(Range(block, 0, 3), (std::vector<int>{2, 90, 12}));
  EXPECT_EQ(TestLiveText(block), QByteArray("025A0C"));
}

TEST_F(DspEditorRules, TestGeneratorTexts) {
  // A text has three two-digit hex fields: kind, level and frequency. "01FFFF" asks for 255 twice
  // and comes back as "01A037", that is 160 and 55. "03FF00" is held at the noise limit 120, hex
  // 78.
  struct Case {
    const char* load;
    const char* setupText;
  } cases[] = {
      {"01640C", "01640C"}, {"04A037", "04A037"}, {"02320C", "023200"},  // noise texts end in "00"
      {"037800", "037800"}, {"03FF00", "037800"},                        // a level beyond the wheel is clamped
      {"01FFFF", "01A037"},
  };
  for (const Case& c : cases) {
    TTestControls t;
    t.LoadText(c.load);
    EXPECT_EQ(t.SetupText(), QByteArray(c.setupText)) << c.load;
  }
  // Without a page there is no kind to write, so the text is all zeros.
  TTestControls none;
  none.Page = kTestNoPage;
  EXPECT_EQ(none.SetupText(), QByteArray("000000"));
  // Bad texts leave defined controls within their ranges.
  for (const char* bad : kBadTexts) {
    TTestControls t;
    t.LoadText(bad);
    EXPECT_GE(t.Page, kTestNoPage) << bad;
    EXPECT_LE(t.ToneLevel, 160);
    EXPECT_LE(t.PinkLevel, 120);
    EXPECT_LE(t.ToneFreq, 55);
    // Even after an empty or overlong text the result keeps its full three fields, so a reader can
    // rely on fixed positions.
    EXPECT_EQ(t.SetupText().size(), 6) << bad;
  }
}

// --- delay ----------------------------------------------------------------------------

TEST_F(DspEditorRules, DelayRangeFollowsTheLength) {
  struct Case {
    std::vector<int> block;  // bytes 15..19
    // Any byte other than 0 counts as set, so the last row's 5 and 7 read as on and long.
    bool on, isLong;
    int time, regen, mix;
  } cases[] = {
      {{1, 0, 12, 5, 20}, true, false, 12, 5, 20},    {{1, 1, 60, 0, 3}, true, true, 60, 0, 3},
      {{0, 1, 12, 0, 0}, false, true, 50, 0, 0},       // long: time kept within 50..79
      {{0, 0, 70, 99, 99}, false, false, 49, 20, 20},  // short: within 0..49, sliders 0..20
      {{5, 7, 255, 0, 0}, true, true, 79, 0, 0},
  };
  // The length flag has to be read before the time can be clamped, since it picks the range: 12 is
  // valid when short but becomes 50 when long, and 70 is cut to 49 when short.
  for (const Case& c : cases) {
    TDspBlockBytes block{};
    for (size_t i = 0; i < c.block.size(); ++i) block[15 + i] = static_cast<std::uint8_t>(c.block[i]);
    const TDelayControls d = TDelayControls::FromBlock(block);
    EXPECT_EQ(d.On, c.on);
    EXPECT_EQ(d.Long, c.isLong);
    EXPECT_EQ(d.Time, c.time);
    EXPECT_EQ(d.Regeneration, c.regen);
    EXPECT_EQ(d.Mix, c.mix);
    // A block whose bytes were all within range is unchanged; a clamped
    // one differs and is written clean.
    const bool clean = c.block[1] <= 1 && c.block[2] == c.time && c.block[3] == c.regen && c.block[4] == c.mix;
    // Clamping on reading must show up as a difference, or an untouched OK would leave
    // out-of-range bytes in the block. The on byte is left out of this reckoning.
    EXPECT_EQ(d.DiffersFrom(block), !clean) << c.block[2];
    TDspBlockBytes written = block;
    d.WriteTo(written);
    // The flags are written back as plain 0 or 1 whatever nonzero byte was read: 5, 7, 255, 0, 0
    // becomes 1, 1, 79, 0, 0.
    EXPECT_EQ(Range(written, 15, 5), (std::vector<int>{c.on, c.isLong, c.time, c.regen, c.mix}));
  }
}

// A change of length puts the time at the bottom of the new range instead of converting it, and
// the old time is not remembered: 30 goes to 50, and later 70 goes to 0, not back to 30.
TEST_F(DspEditorRules, DelaySwitchingLengthMovesToTheNewMinimum) {
  TDelayControls d = TDelayControls::FromBlock(Block(15, {1, 0, 30, 4, 4}));
  d.SetLong(true);
  EXPECT_EQ(d.Time, 50);
  EXPECT_EQ(DelayTimeText(d.Time), S("100 ms"));
  d.Time = 70;
  d.SetLong(true);  // the same length again changes nothing
  EXPECT_EQ(d.Time, 70);
  d.SetLong(false);
  EXPECT_EQ(d.Time, 0);
  // The two ranges overlap in milliseconds (short ends at 1600 ms, long begins at 100 ms), so the
  // index and not the time tells them apart.
  EXPECT_EQ(DelayTimeText(DelayTimeRange(false).Max), S("1600 ms"));
  EXPECT_EQ(DelayTimeText(DelayTimeRange(true).Max), S("3000 ms"));
}

TEST_F(DspEditorRules, DelayTexts) {
  // The fields are length flag, time, regeneration and mix; the on switch is not part of the text.
  // "010A0302" is long with time 10, raised to 50 (hex 32), and "00400302" is short with 64, cut
  // to 49 (hex 31).
  struct Case {
    const char* load;
    const char* text;
  } cases[] = {
      {"010A0302", "01320302"},                            // long with a short index: kept within 50..79
      {"01400302", "01400302"}, {"00400302", "00310302"},  // short with a long index: within 0..49
      {"000C0514", "000C0514"}, {"05FFFFFF", "014F1414"},
  };
  for (const Case& c : cases) {
    TDelayControls d;
    d.LoadText(c.load);
    EXPECT_EQ(d.Text(), QByteArray(c.text)) << c.load;
  }
  for (const char* bad : kBadTexts) {
    TDelayControls d;
    d.LoadText(bad);
    // The bad text itself may set the length flag, so the limits are taken from the loaded
    // controls rather than fixed.
    EXPECT_GE(d.Time, DelayTimeRange(d.Long).Min) << bad;
    EXPECT_LE(d.Time, DelayTimeRange(d.Long).Max) << bad;
    EXPECT_LE(d.Mix, 20);
  }
}

// --- reverb -------------------------------------------------------------------------------

TEST_F(DspEditorRules, ReverbKeepsItsTypeThroughALoad) {
  // Bytes 20 to 24 are the switch, type, time, damping and level. Two types are held: the pressed
  // one goes into the text, the kept one is compared with the block and written to it. Reading a
  // block makes them equal.
  const TDspBlockBytes block = Block(20, {1, 1, 3, 10, 15});
  TReverbControls r = TReverbControls::FromBlock(block);
  EXPECT_EQ(r.KeptType, 1);
  EXPECT_EQ(r.PressedType, 1);
  EXPECT_FALSE(r.DiffersFrom(block));

  // A Plate preset presses Plate and sends it, but the block keeps Room.
  r.LoadText(ReverbParamsToHex(2, 3, 10, 15));
  EXPECT_EQ(r.PressedType, 2);
  EXPECT_EQ(r.KeptType, 1);
  EXPECT_EQ(r.Text(), QByteArray("02030A0F"));
  // The preset's other values equal the block's and the kept type is still 1, so the pressed Plate
  // alone does not count as a change.
  EXPECT_FALSE(r.DiffersFrom(block));
  TDspBlockBytes written = block;
  r.WriteTo(written);
  EXPECT_EQ(Range(written, 20, 5), (std::vector<int>{1, 1, 3, 10, 15}));

  // A click changes the kept type.
  r.ClickType(3);
  EXPECT_TRUE(r.DiffersFrom(block));
  r.WriteTo(written);
  EXPECT_EQ(written[21], 3);
}

// Each byte is over its limit, so each control must end at its maximum and the block must then
// count as different.
TEST_F(DspEditorRules, ReverbClampsBytesAndTexts) {
  const TDspBlockBytes wild = Block(20, {9, 7, 40, 11, 21});
  const TReverbControls r = TReverbControls::FromBlock(wild);
  EXPECT_TRUE(r.On);
  EXPECT_EQ(r.KeptType, 3);
  EXPECT_EQ(r.Time, 25);
  EXPECT_EQ(r.Damping, 10);
  EXPECT_EQ(r.Level, 20);
  EXPECT_TRUE(r.DiffersFrom(wild));
  for (const char* bad : kBadTexts) {
    TReverbControls t;
    t.LoadText(bad);
    EXPECT_LE(t.PressedType, 3) << bad;
    EXPECT_LE(t.Time, 25) << bad;
    // Four fields of two hex digits: type, time, damping and level.
    EXPECT_EQ(t.Text().size(), 8);
  }
}

// --- pitch --------------------------------------------------------------------------------

// The block's byte 26 is 1 for down, the text's first field 1 for up; down
// uses the factors 0..9 (0.50..0.95), up 10..20 (1.0..2.0).
TEST_F(DspEditorRules, PitchDirectionHasOneMeaningEverywhere) {
  // The two directions have separate factor ranges, so the direction decides how a factor is
  // clamped: 15 with down becomes 9, and 3 with up becomes 10. A mix of 4 is shown as 20%, five
  // percent a step.
  struct Case {
    std::vector<int> block;  // bytes 25..28
    bool down;
    int factor;
    const char* text;
    const char* summary;
  } cases[] = {
      {{1, 1, 5, 4}, true, 5, "000504", "Down  Pitch: 0.75 Mix: 20%"},
      {{1, 0, 15, 0}, false, 15, "010F00", "Up  Pitch: 1.50 Mix: 0%"},
      {{1, 1, 15, 0}, true, 9, "000900", "Down  Pitch: 0.95 Mix: 0%"},  // clamped into down's range
      {{0, 0, 3, 0}, false, 10, "010A00", "Up  Pitch: 1.00 Mix: 0%"},   // clamped into up's range
  };
  for (const Case& c : cases) {
    TDspBlockBytes block{};
    for (size_t i = 0; i < c.block.size(); ++i) block[25 + i] = static_cast<std::uint8_t>(c.block[i]);
    const TPitchControls p = TPitchControls::FromBlock(block);
    EXPECT_EQ(p.Down, c.down);
    EXPECT_EQ(p.Factor, c.factor);
    EXPECT_EQ(p.Text(), QByteArray(c.text));
    // This summary reads the text form, where a first field of 1 is up, while DescribeDspProcess
    // below gets the block's bytes, where 1 is down. Both must name the same direction, so
    // inverting the flag in just one of them breaks this test.
    EXPECT_EQ(DspSummaryText(5, p.Text()), S(c.summary));
    // The live summary of the written block reads the same.
    TDspBlockBytes written{};
    p.WriteTo(written);
    EXPECT_EQ(written[26], c.down ? 1 : 0);
    QByteArray live;
    // Builds the live form from the three bytes after the switch, two hex digits each. The padding
    // matters: without it a factor of 5 would take one digit and shift the fields behind it.
    for (int i = 26; i <= 28; ++i)
      live += QByteArray::number(written[static_cast<size_t>(i)], 16).rightJustified(2, '0');
    EXPECT_EQ(DescribeDspProcess(5, live), S(c.summary));
    // Loading the text gives the same controls back.
    TPitchControls loaded;
    loaded.LoadText(c.text);
    EXPECT_EQ(loaded.Down, c.down);
    EXPECT_EQ(loaded.Factor, c.factor);
    // The comparison is with the written block, since the source block may still hold a factor
    // that was clamped, such as 15 where the controls have 9.
    EXPECT_FALSE(loaded.DiffersFrom(written));
  }
}

// New controls start at up with factor 10, which is 1.00. Only a real change of direction moves
// the factor to the new range's bottom; choosing the current direction again keeps 6.
TEST_F(DspEditorRules, PitchChoosingADirectionMovesToItsRange) {
  TPitchControls p;
  EXPECT_FALSE(p.Down);
  EXPECT_EQ(p.Factor, 10);
  p.Factor = 17;
  p.SetDown(true);
  EXPECT_EQ(p.Factor, 0);
  EXPECT_EQ(PitchFactorText(PitchFactorRange(true).Max), S("0.95"));
  p.Factor = 6;
  p.SetDown(true);
  EXPECT_EQ(p.Factor, 6);
  p.SetDown(false);
  EXPECT_EQ(p.Factor, 10);
  EXPECT_EQ(PitchFactorText(PitchFactorRange(false).Max), S("2.00"));
  for (const char* bad : kBadTexts) {
    TPitchControls t;
    t.LoadText(bad);
    const TControlRange r = PitchFactorRange(t.Down);
    EXPECT_GE(t.Factor, r.Min) << bad;
    EXPECT_LE(t.Factor, r.Max) << bad;
    EXPECT_LE(t.Mix, 20);
  }
}

// --- noise gate and compressor ----------------------------------------------------------

TEST_F(DspEditorRules, NoiseGateThresholdOffsetAndClamping) {
  // The threshold is stored as the decibel value plus 72, which keeps the byte positive: -72 is 0,
  // -30 is 42 and 0 is 72. The last row puts each parameter past its end, most by just one, to
  // catch a limit that is off by one.
  struct Case {
    std::vector<int> block;  // bytes 9..14
    int threshold, attack, release, hold, range;
    bool changed;
  } cases[] = {
      {{1, 0, 0, 0, 0, 0}, -72, 0, 0, 0, 0, false},
      {{1, 72, 46, 46, 74, 55}, 0, 46, 46, 74, 55, false},
      {{0, 42, 3, 36, 63, 21}, -30, 3, 36, 63, 21, false},
      {{1, 200, 47, 99, 75, 56}, 0, 46, 46, 74, 55, true},
  };
  for (const Case& c : cases) {
    TDspBlockBytes block{};
    for (size_t i = 0; i < c.block.size(); ++i) block[9 + i] = static_cast<std::uint8_t>(c.block[i]);
    TNoiseGateControls g = TNoiseGateControls::FromBlock(block);
    EXPECT_EQ(g.Threshold, c.threshold);
    EXPECT_EQ(g.Attack, c.attack);
    EXPECT_EQ(g.Release, c.release);
    EXPECT_EQ(g.Hold, c.hold);
    EXPECT_EQ(g.Range, c.range);
    EXPECT_EQ(g.DiffersFrom(block), c.changed);
    // The switch is not compared.
    g.On = !g.On;
    EXPECT_EQ(g.DiffersFrom(block), c.changed);
    TNoiseGateControls loaded;
    // The texts are compared instead of the blocks, because a text carries the five parameters
    // without the switch.
    loaded.LoadText(g.Text());
    EXPECT_EQ(loaded.Text(), g.Text());
  }
  TNoiseGateControls g;
  g.Threshold = -30;
  g.Attack = 3;
  TDspBlockBytes block{};
  g.On = true;
  g.WriteTo(block);
  // The block starts with the switch and then the threshold byte, -30 + 72 = 42. The text begins
  // at the threshold, so 42 appears there as "2A" in its first field.
  EXPECT_EQ(Range(block, 9, 6), (std::vector<int>{1, 42, 3, 0, 0, 0}));
  EXPECT_EQ(g.Text(), QByteArray("2A03000000"));
}

TEST_F(DspEditorRules, CompressorThresholdOffsetAndClamping) {
  // The compressor's offset is 42, so byte 0 is -42 dB and byte 64 is 22 dB. The other four bytes
  // sit exactly on their maximums and must pass unclamped, hence no difference.
  TDspBlockBytes block = Block(3, {1, 0, 37, 36, 47, 25});
  TCompressorControls c = TCompressorControls::FromBlock(block);
  EXPECT_EQ(c.Threshold, -42);
  EXPECT_FALSE(c.DiffersFrom(block));
  block = Block(3, {1, 64, 0, 0, 0, 0});
  EXPECT_EQ(TCompressorControls::FromBlock(block).Threshold, 22);
  // Now the same four bytes are one past their maximums and the threshold is far past 64. All five
  // must fall back to their ends.
  block = Block(3, {1, 99, 38, 37, 48, 26});
  c = TCompressorControls::FromBlock(block);
  EXPECT_EQ(c.Threshold, 22);
  EXPECT_EQ(c.Attack, 37);
  EXPECT_EQ(c.Release, 36);
  EXPECT_EQ(c.Ratio, 47);
  EXPECT_EQ(c.Gain, 25);
  EXPECT_TRUE(c.DiffersFrom(block));
  // -20 is stored as -20 + 42 = 22, hex 16. That 22 is a byte value, not the 22 dB that the
  // threshold held just before.
  c.Threshold = -20;
  c.On = false;
  c.WriteTo(block);
  EXPECT_EQ(Range(block, 3, 6), (std::vector<int>{0, 22, 37, 36, 47, 25}));
  EXPECT_EQ(c.Text(), QByteArray("1625242F19"));
  for (const char* bad : kBadTexts) {
    TCompressorControls t;
    t.LoadText(bad);
    EXPECT_GE(t.Threshold, -42) << bad;
    EXPECT_LE(t.Threshold, 22) << bad;
    EXPECT_LE(t.Ratio, 47) << bad;
    TNoiseGateControls g;
    g.LoadText(bad);
    EXPECT_GE(g.Threshold, -72) << bad;
    EXPECT_LE(g.Threshold, 0) << bad;
    EXPECT_LE(g.Hold, 74) << bad;
  }
}

// --- equaliser -----------------------------------------------------------------------------

TEST_F(DspEditorRules, EqualiserBlockAndText) {
  // Low 100 Hz +3 dB Q 1.0, mid 1 600 Hz -6.5 dB, mid 2 2500 Hz 0 dB, high
  // 20 kHz +18 dB.
  const TDspBlockBytes block = Block(29, {1, 9, 42, 9, 19, 23, 0, 30, 36, 11, 55, 72, 37});
  const TEqControls e = TEqControls::FromBlock(block);
  EXPECT_TRUE(e.On);
  // Gain bytes carry an offset of 36 and count half decibels: 42 gives 6 steps, or 3 dB, and 23
  // gives -13 steps, or -6.5 dB.
  EXPECT_EQ(e.Bands[0].Gain, 6);
  EXPECT_EQ(e.Bands[1].Gain, -13);
  EXPECT_EQ(e.Bands[3].Gain, 36);
  EXPECT_FALSE(e.DiffersFrom(block));
  // Each band gives three fields in the order frequency, gain, Q, with the gain still offset. The
  // low band's 9, 42, 9 is therefore "092A09".
  EXPECT_EQ(e.Text(), QByteArray("092A091317001E240B374825"));
  TEqControls loaded;
  loaded.LoadText(e.Text());
  EXPECT_FALSE(loaded.DiffersFrom(block));
  TDspBlockBytes written{};
  loaded.On = true;
  loaded.WriteTo(written);
  // Whole blocks can be compared because both are zero outside the equaliser's bytes. The switch
  // had to be set by hand, as the text does not carry it.
  EXPECT_EQ(written, block);
}

TEST_F(DspEditorRules, EqualiserClampsEachBandToItsRange) {
  // Low band above 650 Hz, mid frequencies 0, high band below 1.5 kHz,
  // gains and Qs beyond their ends.
  const TDspBlockBytes block = Block(29, {1, 30, 99, 40, 0, 0, 0, 0, 73, 0, 5, 200, 38});
  // The frequency limits differ by band: the low band ends at index 20, the mid bands begin at 1
  // and the high band begins at 27. Gains are clamped after the offset is taken off, so byte 99 is
  // 63 steps and becomes 36.
  const TEqControls e = TEqControls::FromBlock(block);
  EXPECT_EQ(e.Bands[0].Freq, 20);
  EXPECT_EQ(e.Bands[0].Gain, 36);
  EXPECT_EQ(e.Bands[0].Q, 37);
  EXPECT_EQ(e.Bands[1].Freq, 1);
  EXPECT_EQ(e.Bands[1].Gain, -36);
  EXPECT_EQ(e.Bands[2].Gain, 36);
  EXPECT_EQ(e.Bands[3].Freq, 27);
  EXPECT_TRUE(e.DiffersFrom(block));
  for (const char* bad : kBadTexts) {
    TEqControls t;
    t.LoadText(bad);
    for (int b = 0; b < 4; ++b) {
      const TEqBand& band = t.Bands[static_cast<size_t>(b)];
      // Clamping a value that is already in range returns it unchanged, so equality here proves
      // that the loaded value lies within its band's limits.
      EXPECT_EQ(EqFreqRange(b).Clamp(band.Freq), band.Freq) << bad;
      EXPECT_EQ(kEqGainRange.Clamp(band.Gain), band.Gain) << bad;
      EXPECT_EQ(kEqQRange.Clamp(band.Q), band.Q) << bad;
    }
    EXPECT_EQ(t.Text().size(), 24) << bad;
  }
}

// Tags run from 1 in groups of three per band, in the order frequency, Q, gain. That is not the
// order of the block and text, where gain comes before Q, so a tag cannot serve as a field
// position.
TEST_F(DspEditorRules, EqualiserTagsNameTheirItems) {
  struct Case {
    int tag, band;
    TEqItemKind kind;
  } cases[] = {{1, kEqLow, TEqItemKind::Freq},   {2, kEqLow, TEqItemKind::Q},     {3, kEqLow, TEqItemKind::Gain},
               {4, kEqMid1, TEqItemKind::Freq},  {6, kEqMid1, TEqItemKind::Gain}, {8, kEqMid2, TEqItemKind::Q},
               {10, kEqHigh, TEqItemKind::Freq}, {11, kEqHigh, TEqItemKind::Q},   {12, kEqHigh, TEqItemKind::Gain}};
  for (const Case& c : cases) {
    const TEqItem item = EqItemOfTag(c.tag);
    EXPECT_EQ(item.Band, c.band) << c.tag;
    EXPECT_EQ(item.Kind, c.kind) << c.tag;
    EXPECT_EQ(EqTagOf(c.band, c.kind), c.tag);
  }
}

// --- filter ---------------------------------------------------------------------------------

TEST_F(DspEditorRules, FilterFlagsAndItsTwoTextForms) {
  // Bit 0 is the low-pass and bit 1 the high-pass. Higher bits are ignored, so 7 reads like 3.
  struct Case {
    int flags;
    bool high, low;
  } cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}, {7, true, true}};
  for (const Case& c : cases) {
    const TFilterControls f = TFilterControls::FromBlock(Block(42, {c.flags, 4, 16}));
    EXPECT_EQ(f.HighOn, c.high) << c.flags;
    EXPECT_EQ(f.LowOn, c.low) << c.flags;
    EXPECT_EQ(f.LowIndex, 4);
    EXPECT_EQ(f.HighIndex, 16);
  }
  // High-pass on at 100 Hz (16), low-pass off at 3 kHz (4).
  TFilterControls f = TFilterControls::FromBlock(Block(42, {2, 4, 16}));
  // The preset form has four fields: high-pass index, high-pass on, low-pass index, low-pass on.
  // The live form below has three, with the flags first and then the low-pass index before the
  // high-pass one. Here 16 is "10", in second-last place in neither but first in one and last in
  // the other.
  EXPECT_EQ(f.PresetText(), QByteArray("10010400"));
  TDspBlockBytes block = Block(42, {2, 4, 16});
  EXPECT_EQ(FilterLiveText(block), QByteArray("020410"));
  TFilterControls loaded;
  loaded.LoadText("10010400");
  EXPECT_EQ(loaded.PresetText(), f.PresetText());
  EXPECT_FALSE(loaded.DiffersFrom(block));
  EXPECT_EQ(DspSummaryText(1, f.PresetText()), S(" Low On 100Hz High Off 3,000Hz"));

  f.LowOn = true;
  // Switching the low-pass on as well adds bit 0 to the flags, 2 to 3, and leaves both indexes
  // alone.
  f.WriteTo(block);
  EXPECT_EQ(FilterLiveText(block), QByteArray("030410"));
  for (const char* bad : kBadTexts) {
    TFilterControls t;
    t.LoadText(bad);
    EXPECT_LE(t.HighIndex, 34) << bad;
    EXPECT_LE(t.LowIndex, 38) << bad;
  }
}

TEST_F(DspEditorRules, FilterSendModeFollowsTheFlags) {
  // Base mode (from the switches and byte 42) and the result.
  struct Case {
    // A changed set of flags turns a base mode of 0 or 2 into 1, while -1 stays -1 when the filter
    // was off and remains off. With the flags unchanged the base mode is kept.
    int flagsBefore;
    bool high, low;
    int lowIndex, baseMode, mode;
  } cases[] = {
      {3, false, false, 4, 0, 1},    // both off on a filter that was on: the flags changed
      {2, true, true, 4, 2, 1},      // low-pass added to a running high-pass
      {2, true, false, 9, 2, 2},     // only a frequency changed
      {0, false, false, 4, -1, -1},  // off and off
      {0, true, false, 4, 1, 1},
  };
  for (const Case& c : cases) {
    const TDspBlockBytes block = Block(42, {c.flagsBefore, 4, 16});
    TFilterControls f = TFilterControls::FromBlock(block);
    f.HighOn = c.high;
    f.LowOn = c.low;
    f.LowIndex = c.lowIndex;
    EXPECT_EQ(FilterSendMode(c.baseMode, block, f), c.mode) << c.flagsBefore << c.high << c.low;
    // The flags do not count as a difference here, only the moved index does. A change of switches
    // is noticed by FilterSendMode alone, so the two results have to be used together.
    EXPECT_EQ(f.DiffersFrom(block), c.lowIndex != 4);
  }
}

}  // namespace
}  // namespace talmaro::test
