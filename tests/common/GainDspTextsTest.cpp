/*
 * Pins the texts shown for gains, levels and DSP settings, and the tables of values behind them.
 * Expected texts are written out in full, and where a table follows a formula the test computes
 * that too, so a slip in one entry shows. DspSummaryText takes the stored hex layout, often built
 * here with the writers from DspParamTexts, while DescribeDspProcess takes the live one. The two
 * layouts differ for the filter and the pitch, and a live DLP text is converted with
 * DlpLiveTextToStored before it is summarised. Number formatting depends on the default QLocale,
 * which the fixture sets before each test and restores afterwards.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "common/DspParamTexts.h"
#include "common/GainDspTexts.h"

using namespace talmaro;

namespace {

// Texts are written with the locale's separators: these tests pin the
// locale to one that writes "." and ",".
class GainDspTexts : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void TearDown() override { QLocale::setDefault(saved_); }

 private:
  // A default-constructed QLocale copies the default locale of that moment. The fixture is
  // constructed before SetUp runs, so this holds the locale from before the test changed it.
  QLocale saved_;
};

QString S(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TEST_F(GainDspTexts, LineGainCodeTable) {
  // Position, its code, and what the code reads back as: a code that two
  // positions share reads as the first of them.
  struct Row {
    int position, code;
    const char* text;
  } rows[] = {
      {0, 8, "-12.0 "},   {1, 9, "-11.5 "},   {2, 9, "-11.5 "},   {3, 10, "-10.5 "},  {4, 10, "-10.5 "},
      {5, 11, "-9.5 "},   {6, 11, "-9.5 "},   {7, 12, "-8.5 "},   {8, 13, "-8.0 "},   {9, 13, "-8.0 "},
      {10, 14, "-7.0 "},  {11, 15, "-6.5 "},  {12, 16, "-6.0 "},  {13, 17, "-5.5 "},  {14, 18, "-5.0 "},
      {15, 19, "-4.5 "},  {16, 20, "-4.0 "},  {17, 21, "-3.5 "},  {18, 23, "-3.0 "},  {19, 24, "-2.5 "},
      {20, 25, "-2.0 "},  {21, 27, "-1.5 "},  {22, 29, "-1.0 "},  {23, 30, "-0.5 "},  {24, 32, "0.0 "},
      {25, 34, "0.5 "},   {26, 36, "1.0 "},   {27, 38, "1.5 "},   {28, 40, "2.0 "},   {29, 43, "2.5 "},
      {30, 45, "3.0 "},   {31, 48, "3.5 "},   {32, 51, "4.0 "},   {33, 54, "4.5 "},   {34, 57, "5.0 "},
      {35, 60, "5.5 "},   {36, 64, "6.0 "},   {37, 68, "6.5 "},   {38, 72, "7.0 "},   {39, 76, "7.5 "},
      {40, 80, "8.0 "},   {41, 85, "8.5 "},   {42, 90, "9.0 "},   {43, 96, "9.5 "},   {44, 101, "10.0 "},
      {45, 107, "10.5 "}, {46, 114, "11.0 "}, {47, 120, "11.5 "}, {48, 127, "12.0 "},
  };
  // Stops the test on a wrong size, since the loop below indexes the table by position.
  ASSERT_EQ(GainCodeTable().size(), std::size(rows));
  for (const Row& r : rows) {
    EXPECT_EQ(GainCodeTable()[static_cast<size_t>(r.position)], r.code) << r.position;
    EXPECT_EQ(FormatTableGain(r.code), S(r.text)) << r.code;
    // For example, 32 and 32 + 128 = 160 both read as 0.0.
    EXPECT_EQ(FormatTableGain(r.code | 128), S(r.text)) << "bit 7 is the phase: " << r.code;
    EXPECT_EQ(FormatGainText(r.code, false), S(r.text)) << r.code;
    // Every code but the last is 32 x 10^(dB / 20), rounded.
    if (r.position < 48) {
      // Position 36 is 36 / 2 - 12 = 6 dB, and 32 x 1.995 rounds to 64. Positions 1 and 2 give
      // about 8.51 and 9.02, which both round to 9, and that is how two positions come to share a
      // code.
      EXPECT_EQ(r.code, std::lround(32 * std::pow(10.0, (r.position / 2.0 - 12) / 20))) << r.position;
    }
  }
  // Positions 1 and 2 share code 9, and the lower one is returned.
  EXPECT_EQ(GainCodePosition(9), 1);
  // Bit 7 is ignored in the search, and a code that is not in the table gives -1.
  EXPECT_EQ(GainCodePosition(32 + 128), 24);
  EXPECT_EQ(GainCodePosition(7), -1);

  // Codes that fall between table entries, such as 22 between 21 and 23, read as 0.0. Although -1
  // and 255 have the same low eight bits, 255 is code 127 with the phase bit and reads 12.0, while
  // -1 must not be masked into the same result.
  struct Odd {
    int code;
    const char* text;
  } odd[] = {{-1, "0.0 "}, {0, "0.0 "}, {7, "0.0 "}, {22, "0.0 "}, {126, "0.0 "}, {-2, "0.0 "}, {255, "12.0 "}};
  for (const Odd& o : odd) EXPECT_EQ(FormatTableGain(o.code), S(o.text)) << o.code;
}

TEST_F(GainDspTexts, WholeDecibelGainCodes) {
  // Cards with whole-decibel gains: code c (1..65) is c - 41 dB.
  for (int c = 1; c <= 65; ++c) {
    const QString expected = QString::number(c - 41) + QStringLiteral(".0 ");
    EXPECT_EQ(FormatGainText(c, true), expected) << c;
  }
  EXPECT_EQ(FormatGainText(41, true), S("0.0 "));
  // Code 0 lies below the documented range but is still computed as 0 - 41. It does not fall back
  // to 0.0 as an unknown line gain code does.
  EXPECT_EQ(FormatGainText(0, true), S("-41.0 "));
}

TEST_F(GainDspTexts, PhysicalLineGains) {
  // With the flag set, the index counts whole decibels from -40 up to 24.
  for (int i = 0; i <= 64; ++i)
    EXPECT_EQ(PhysicalLineGainText(i, true), QString::number(i - 40) + QStringLiteral(".0 db")) << i;
  // Without the flag, the index counts half decibels from -12 up to 12, so 24 is 0 dB.
  for (int i = 0; i <= 48; ++i)
    EXPECT_EQ(PhysicalLineGainText(i, false), QString::number(i / 2.0 - 12, 'f', 1) + QStringLiteral(" db")) << i;

  // Each setting of the flag has its own upper limit: 49 is already outside without it, while 52
  // still gives 12.0 with it.
  struct Case {
    int index;
    bool mic;
    const char* text;
  } cases[] = {
      {24, false, "0.0 db"},
      {0, true, "-40.0 db"},
      {52, true, "12.0 db"},
      {1, false, "-11.5 db"},
      // Outside the tables: 0 dB.
      {49, false, "0.0 db"},
      {65, true, "0.0 db"},
      {-1, true, "0.0 db"},
      {1000, false, "0.0 db"},
  };
  for (const Case& c : cases) EXPECT_EQ(PhysicalLineGainText(c.index, c.mic), S(c.text)) << c.index;
}

TEST_F(GainDspTexts, CrosspointGains) {
  const QStringList table =
      S("-60.0, -50.0, -48.6, -47.1, -45.7, -44.3, -42.9, -41.4, -40.0, -38.6, -37.1, -35.7, -34.3, -32.9, -31.4, "
        "-30.0, -29.1, -28.3, -27.4, -26.6, -25.7, -24.9, -24.0, -23.1, -22.3, -21.4, -20.6, -19.7, -18.9, -18.0, "
        "-17.1, -16.3, -15.4, -14.6, -13.7, -12.9, -12.0, -11.1, -10.3, -9.4, -8.6, -7.7, -6.9, -6.0, -5.1, -4.3, "
        "-3.4, -2.6, -1.7, -0.9, 0.0, 0.9, 1.7, 2.6, 3.4, 4.3, 5.1, 6.0, 7.2, 8.4, 9.6, 10.8, 12.0")
          .split(S(", "));
  // Index 0 is not a table entry, so gain index i is found at table[i - 1] in this list.
  ASSERT_EQ(table.size(), 63);
  for (int i = 1; i <= 63; ++i) {
    EXPECT_EQ(CrosspointGainText(i, false), table[i - 1] + QLatin1Char(' ')) << i;
    EXPECT_EQ(CrosspointGainText(i, true), table[i - 1] + S(" db")) << i;
    // The table follows three straight lines, rounded to 0.1 dB.
    const double db = i == 1    ? -60
                      : i <= 16 ? -50 + (i - 2) * 10.0 / 7
                      : i <= 58 ? -30 + (i - 16) * 6.0 / 7
                                : 6 + (i - 58) * 1.2;
    // The function returns the value already rounded to 0.1 dB, so the tolerance only absorbs
    // floating-point noise. Index 3 is -50 + 10 / 7 = -48.57, which must come back as -48.6, and
    // index 51 is -30 + 35 x 6 / 7 = 0.
    EXPECT_NEAR(CrosspointGainDb(i), std::round(db * 10) / 10, 1e-9) << i;
  }
  // Indexes outside 1 to 63 give a zero without the space that table entries have: "0.0db" against
  // "0.0 db" for index 51, and "0.0" without a trailing space. 179 is 51 + 128, so bit 7 is not
  // stripped here as it is for line gain codes.
  struct Case {
    int index;
    bool unit;
    const char* text;
  } cases[] = {
      {0, true, "0.0db"},  {51, true, "0.0 db"}, {1, false, "-60.0 "}, {0, false, "0.0"},
      {-1, true, "0.0db"}, {-1, false, "0.0"},   {64, true, "0.0db"},  {179, false, "0.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(CrosspointGainText(c.index, c.unit), S(c.text)) << c.index;
}

TEST_F(GainDspTexts, StepsAndLevels) {
  // The upper stop is 48 without the flag and 64 with it, matching the last indexes of the two
  // physical gain scales. Stepping down needs no flag, because both scales start at 0.
  EXPECT_EQ(GainStepUp(48, false), 48);
  EXPECT_EQ(GainStepUp(47, false), 48);
  EXPECT_EQ(GainStepUp(63, true), 64);
  EXPECT_EQ(GainStepUp(64, true), 64);
  EXPECT_EQ(GainStepUp(48, true), 49);
  EXPECT_EQ(GainStepDown(0), 0);
  EXPECT_EQ(GainStepDown(5), 4);

  // The level is v / 2 - 60 dB: 121 gives 0.50 and 255 gives 67.50. Values above 160 are not cut
  // off.
  struct Case {
    int v;
    const char* text;
  } cases[] = {{0, "-60.00"}, {1, "-59.50"}, {120, "0.00"}, {121, "0.50"}, {160, "20.00"}, {255, "67.50"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ToneLevelText(c.v), S(c.text)) << c.v;
    EXPECT_EQ(NoiseLevelText(c.v), S(c.text)) << c.v;
  }
}

TEST_F(GainDspTexts, NumberFormats) {
  EXPECT_EQ(FormatHz(80), S("80Hz"));
  EXPECT_EQ(FormatHz(20000), S("20,000Hz"));
  EXPECT_EQ(FormatHz(999.5), S("1,000Hz")) << "halves go away from zero";
  EXPECT_EQ(FormatThousands(1234567), S("1,234,567"));
  EXPECT_EQ(FormatThousands(-1234), S("-1,234"));
  EXPECT_EQ(FormatThousands(999), S("999"));
  EXPECT_EQ(FormatDbInt(-3), S("-3dB"));
  EXPECT_EQ(FormatDbInt(12), S("12dB"));
  // -0.25 is a half at one decimal and goes away from zero, to -0.3.
  EXPECT_EQ(FormatDbFloat(-0.25), S("-0.3dB"));
  // The nearest double to 0.15 is slightly below it, so rounding the binary value directly would
  // give 0.1.
  EXPECT_EQ(FormatDbFloat(0.15), S("0.2dB")) << "0.15 is a half in its decimal form";
  // Rounding -0.04 gives a negative zero, whose sign must not reach the text.
  EXPECT_EQ(FormatDbFloat(-0.04), S("0.0dB")) << "no minus before a zero";
  EXPECT_EQ(FormatDbFloat(6), S("6.0dB"));
}

TEST_F(GainDspTexts, SeparatorsFollowTheLocale) {
  // Replaces the locale that SetUp has just set. TearDown still restores the saved one, even if a
  // check fails.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(PhysicalLineGainText(25, false), S("0,5 db"));
  EXPECT_EQ(CrosspointGainText(3, true), S("-48,6 db"));
  EXPECT_EQ(FormatHz(2000), S("2.000Hz"));
  EXPECT_EQ(ToneLevelText(121), S("0,50"));
  EXPECT_EQ(DspSummaryText(1, FilterParamsToHex(true, false, 12, 2)), S(" Low On 80Hz High Off 2.000Hz"));
  // 2A is 42, and (42 - 36) / 2 is 3.0 dB. The decimal comma also appears in the quoted Q with its
  // six decimals.
  EXPECT_TRUE(DspSummaryText(6, "092A09").startsWith(S("Low(100Hz 3,0dB \"1,000000\") ")));
}

TEST_F(GainDspTexts, ValueTables) {
  struct Case {
    const char* name;
    TValueTable table;
    size_t count;
    std::vector<std::pair<int, double>> samples;  // index, value
    int seconds = 0;                              // first index in seconds, 0 for none
  } cases[] = {
      {"compressor attack", CompressorAttackTable(), 38, {{0, 0.5}, {19, 10}, {20, 15}, {37, 100}}},
      {"compressor release",
       CompressorReleaseTable(),
       37,
       {{0, 10}, {9, 100}, {10, 200}, {17, 900}, {18, 1}, {19, 1.5}, {36, 10}},
       18},
      {"compressor ratio",
       CompressorRatioTable(),
       48,
       {{0, 1}, {5, 2}, {15, 4}, {16, 4.5}, {27, 10}, {28, 12}, {47, 50}}},
      {"compressor gain", CompressorGainTable(), 26, {{0, 0}, {10, 10}, {11, 12}, {25, 40}}},
      {"gate attack", GateAttackTable(), 47, {{0, 0.05}, {19, 1}, {20, 2}, {28, 10}, {29, 15}, {46, 100}}},
      {"gate release",
       GateReleaseTable(),
       47,
       {{0, 0.5}, {19, 10}, {20, 20}, {28, 100}, {29, 200}, {36, 900}, {37, 1}, {46, 10}},
       37},
      {"gate hold", GateHoldTable(), 75, {{0, 0.05}, {28, 10}, {46, 100}, {47, 150}, {63, 950}, {64, 1}, {74, 2}}, 64},
      {"gate range", GateRangeTable(), 56, {{0, 0}, {20, 20}, {21, 22}, {55, 90}}},
      {"short delay", ShortDelayTable(), 50, {{0, 0}, {10, 10}, {11, 20}, {19, 100}, {20, 150}, {49, 1600}}},
      {"long delay", LongDelayTable(), 30, {{0, 100}, {29, 3000}}},
      {"pitch", PitchTable(), 21, {{0, 0.5}, {9, 0.95}, {10, 1}, {11, 1.1}, {20, 2}}},
      {"frequency",
       FrequencyTable(),
       56,
       {{0, 10}, {9, 100}, {10, 150}, {27, 1000}, {28, 1500}, {45, 10000}, {46, 11000}, {55, 20000}}},
      {"eq Q", EqQTable(), 38, {{0, 0.1}, {9, 1}, {10, 1.5}, {27, 10}, {28, 11}, {37, 20}}},
      {"low filter", LowFilterTable(), 35, {{0, 20}, {12, 80}, {16, 100}, {17, 150}, {34, 1000}}},
      {"high filter", HighFilterTable(), 39, {{0, 1000}, {2, 2000}, {38, 20000}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table.size(), c.count) << c.name;
    for (auto [index, value] : c.samples) EXPECT_DOUBLE_EQ(TableValue(c.table, index), value) << c.name << " " << index;
    // Entries must rise strictly, which catches swapped or repeated values between the samples.
    // The step where a table changes from milliseconds to seconds is left out: gate release goes
    // from 900 at index 36 to 1 at index 37.
    for (size_t i = 1; i < c.table.size(); ++i) {
      if (static_cast<int>(i) != c.seconds) {
        EXPECT_LT(c.table[i - 1], c.table[i]) << c.name << " " << i;
      }
    }
    // An index on either side of the table gives 0. Some tables also hold a real 0, such as the
    // compressor gain at index 0, so a caller cannot tell a bad index from the value alone.
    EXPECT_EQ(TableValue(c.table, -1), 0) << c.name;
    EXPECT_EQ(TableValue(c.table, static_cast<int>(c.count)), 0) << c.name;
  }
}

TEST_F(GainDspTexts, TextTables) {
  EXPECT_EQ(TableText(ChannelModeTexts(), 1), S("Stereo"));
  EXPECT_EQ(TableText(InputKindTexts(), 2), S("AES/EBU"));
  EXPECT_EQ(TableText(DelayLengthTexts(), 0), S("Short"));
  EXPECT_EQ(TableText(ReverbTypeTexts(), 3), S("Vocal"));
  EXPECT_EQ(TableText(PitchDirectionTexts(), 1), S("UP"));
  EXPECT_EQ(TableText(PanModeTexts(), 1), S("Bal"));
  EXPECT_EQ(TableText(ChannelTexts(), 2), S("LRSum"));
  EXPECT_EQ(TableText(TapPointTexts(), 0), S("Pre"));
  EXPECT_EQ(TableText(ControlTexts(), 2), S("Select K."));
  // One past the last entry, like a negative index, gives an empty text.
  EXPECT_EQ(TableText(ControlTexts(), 3), QString());
  EXPECT_EQ(TableText(ChannelModeTexts(), -1), QString());
}

TEST_F(GainDspTexts, Summaries) {
  // Some fields are table indexes and others are scaled directly. Reverb and delay percentages are
  // five times the byte, so 10 is 50% and 15 is 75%. Long delay times start at index 50, the first
  // entry of their own table. The equaliser byte for -13 is 23, shown as (23 - 36) / 2 = -6.5 dB.
  // The test signal shows its frequency for kinds 1 and 4 but not for 0, 2 or 3, and a type
  // without a summary gives an empty text.
  struct Case {
    int type;
    QByteArray hex;
    const char* text;
  } cases[] = {
      // Filter: low on at 80 Hz, high off at 2000 Hz.
      {1, FilterParamsToHex(true, false, 12, 2), " Low On 80Hz High Off 2,000Hz"},
      {1, "0C020201", " Low Off 80Hz High On 2,000Hz"},  // on means exactly 1
      // Noise gate: milliseconds up to 900, seconds from the first second-valued index.
      {2, NoiseGateParamsToHex(-30, 3, 36, 63, 21),
       "Th: -30dB Atck: 0.20 ms Rels: 900.00ms Hold: 950.00ms Range: 22 dB"},
      {2, NoiseGateParamsToHex(0, 46, 37, 64, 55), "Th: 0dB Atck: 100.00 ms Rels: 1.00s Hold: 1.00s Range: 90 dB"},
      {2, NoiseGateParamsToHex(-72, 0, 46, 74, 0), "Th: -72dB Atck: 0.05 ms Rels: 10.00s Hold: 2.00s Range: 0 dB"},
      {3, ReverbParamsToHex(1, 3, 10, 15), "Room  Th: 3 s  Mix: 50%  Level: 75 %"},
      {3, ReverbParamsToHex(0, 25, 0, 20), "Hall  Th: 25 s  Mix: 0%  Level: 100 %"},
      {3, ReverbParamsToHex(7, 3, 10, 15), " Th: 3 s  Mix: 50%  Level: 75 %"},
      // Delay: the short times at 0..49, the long ones at 50..79.
      {4, DelayParamsToHex(false, 12, 5, 20), "Short Delay: 30 ms Regen: 25% Mix: 100%"},
      {4, DelayParamsToHex(false, 49, 0, 0), "Short Delay: 1600 ms Regen: 0% Mix: 0%"},
      {4, DelayParamsToHex(true, 50, 1, 2), "Long Delay: 100 ms Regen: 5% Mix: 10%"},
      {4, DelayParamsToHex(true, 79, 1, 2), "Long Delay: 3000 ms Regen: 5% Mix: 10%"},
      {5, "010A04", "Up  Pitch: 1.00 Mix: 20%"},
      {5, "001400", "Down  Pitch: 2.00 Mix: 0%"},
      {6, EqParamsToHex({TEqBand{9, 6, 9}, TEqBand{19, -13, 0}, TEqBand{30, 0, 11}, TEqBand{55, 24, 37}}),
       "Low(100Hz 3.0dB \"1.000000\") Mid1(600Hz -6.5dB \"0.100000\") Mid2(2500Hz 0.0dB \"2.000000\") "
       "High(20000Hz 12.0dB \"20.000000\") "},
      // Compressor: release 17 is 900 ms, 18 is 1 s; ratios shown whole.
      {11, CompressorParamsToHex(-20, 0, 17, 5, 3), "Th: -20dB Att: 0.50ms Rel: 900 ms Rat: 1:2 Gain: 3dB"},
      {11, CompressorParamsToHex(22, 37, 18, 47, 25), "Th: 22dB Att: 100.00ms Rel: 1 sec Rat: 1:50 Gain: 40dB"},
      {11, CompressorParamsToHex(-42, 1, 36, 1, 11), "Th: -42dB Att: 1.00ms Rel: 10 sec Rat: 1:1 Gain: 12dB"},
      {14, TestParamsToHex(1, 100, 27), "Test: Tone [Level -10.00dB] [Frequency 1000Hz]"},
      {14, TestParamsToHex(2, 0, 27), "Test: Pink Noise  [Level -60.00dB] "},
      {14, TestParamsToHex(3, 120, -1), "Test: White Noise [Level 0.00dB] "},
      {14, TestParamsToHex(4, 160, 55), "Test: Discontinuous Tone [Level 20.00dB] [Frequency 20000Hz]"},
      {14, TestParamsToHex(0, 121, 5), "Test: [Level 0.50dB] "},
      {7, "0102030405", ""},
      {0, "01", ""},
      {12, "01", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DspSummaryText(c.type, c.hex), S(c.text)) << c.type << " " << c.hex.constData();
    // Types 1 and 5 have a different live layout, so their live summaries are checked in the two
    // tests that follow.
    if (c.type != 1 && c.type != 5) {
      EXPECT_EQ(DescribeDspProcess(c.type, c.hex), S(c.text)) << c.type;
    }
  }
}

TEST_F(GainDspTexts, LivePitchSummaryReadsTheBlockDirection) {
  // The live block holds 1 for down where the stored text holds 1 for up:
  // the same pitch reads the same either way.
  struct Case {
    // Only the first byte differs between the two forms. In 000500 the factor index 5 is 0.75, and
    // a mix of 0 is 0%.
    const char *stored, *live, *text;
  } cases[] = {
      {"010A04", "000A04", "Up  Pitch: 1.00 Mix: 20%"},
      {"000500", "010500", "Down  Pitch: 0.75 Mix: 0%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DspSummaryText(5, c.stored), S(c.text)) << c.stored;
    EXPECT_EQ(DescribeDspProcess(5, c.live), S(c.text)) << c.live;
  }
}

TEST_F(GainDspTexts, LiveFilterSummary) {
  // The operator program reads the live block's two filter indexes in the
  // block's order: the low-pass corner (1 to 20 kHz), then the high-pass
  // corner (20 to 1000 Hz), shown as "High" and "Low"; an index of 0 is a
  // filter that is off.
  struct Case {
    // In 020C the first byte, 2, is the third high entry, 2,000 Hz, and 0C is index 12 of the low
    // table, 80 Hz. There are no separate on bytes as in the stored text. A filter that is off
    // still shows the first frequency of its table, and missing bytes read as index 0.
    const char* live;
    const char* text;
  };
  const Case cases[] = {
      {"020C", " Low On 80Hz High On 2,000Hz"},
      {"2622", " Low On 1,000Hz High On 20,000Hz"},  // both tables' last entries
      {"0500", " Low Off 20Hz High On 3,500Hz"},
      {"0000", " Low Off 20Hz High Off 1,000Hz"},
      {"", " Low Off 20Hz High Off 1,000Hz"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeDspProcess(1, c.live), S(c.text)) << c.live;
}

TEST_F(GainDspTexts, DlpSummaries) {
  // Points are printed from the top segment down. In the first case the thresholds are 22 - 42 =
  // -20 and 32 - 42 = -10, and the gain of 3 shifts both to -17 and -7. The lowest output is -42 +
  // 3 = -39. Ratio index 5 means 2, so the 10 dB up to the next threshold add 5 and give -34. With
  // three points each stretch uses the ratio of the segment below it: 10 / 2 leads to -37 and 10 /
  // 4 to -34.5.
  struct Case {
    const char* name;
    QByteArray hex;
    const char* text;
  } cases[] = {
      {"two points",
       "1600000503"
       "2000000000",
       "Points(-7.00|-34.00) (-17.00|-39.00) Oper.Lev.3  Trans.Lev.-39 "},
      {"three points, the top segment with its own attack",
       "0C01010500"
       "1601010F00"
       "2002010000",
       "Points(-10.00|-34.50) (-20.00|-37.00) (-30.00|-42.00) Oper.Lev.0  Trans.Lev.-37 "},
      {"a half rounds to the even neighbour",
       "1600002000"
       "1900000000",
       "Points(-17.00|-41.80) (-20.00|-42.00) Oper.Lev.0  Trans.Lev.-42 "},
      {"an expander ratio",
       "1600003500"
       "1A00000000",
       "Points(-16.00|-34.00) (-20.00|-42.00) Oper.Lev.0  Trans.Lev.-42 "},
      {"a ratio beyond both tables gives 0",
       "160000C800"
       "1A00000000",
       "Points(-16.00|18.00) (-20.00|-42.00) Oper.Lev.0  Trans.Lev.-42 "},
      {"an empty text", "", "Points(-42.00|-42.00) (-42.00|-42.00) Oper.Lev.0  Trans.Lev.-42 "},
  };
  for (const Case& c : cases) EXPECT_EQ(DspSummaryText(9, c.hex), S(c.text)) << c.name;

  // Four and five points.
  const QByteArray seg = "1600000000";
  // Each point opens one bracket and no other part of the text does, so counting brackets counts
  // points.
  EXPECT_EQ(DspSummaryText(9, seg.repeated(4)).count(QLatin1Char('(')), 4);
  EXPECT_EQ(DspSummaryText(9, seg.repeated(5)).count(QLatin1Char('(')), 5);
}

TEST_F(GainDspTexts, LiveDlpTextToStoredLayout) {
  // Segment 1, then four segments with their enabled byte in front.
  const QByteArray live =
      "0102030405"
      "01"
      "1112131415"
      "00"
      "2122232425"
      "01"
      "3132333435"
      "00"
      "4142434445";
  // Segment 3 is off, so segment 4 moves up into its place. The stored text has no enabled bytes
  // and keeps no gap for a segment that was left out.
  EXPECT_EQ(DlpLiveTextToStored(live), QByteArray("0102030405"
                                                  "1112131415"
                                                  "3132333435"));

  // The last enabled byte is 02, so a segment is not required to have exactly 1 there to be kept.
  const QByteArray allOn =
      "0102030405"
      "01"
      "1112131415"
      "01"
      "2122232425"
      "01"
      "3132333435"
      "02"
      "4142434445";
  QByteArray expected = allOn;
  // Removes from the back to the front, so that each removal leaves the earlier offsets valid. The
  // offsets count from 1, hence the minus 1.
  for (int at : {47, 35, 23, 11}) expected.remove(at - 1, 2);  // characters 11-12, 23-24, 35-36, 47-48
  EXPECT_EQ(DlpLiveTextToStored(allOn), expected);

  // Segment 2 stays even when not enabled: every stored text has it.
  const QByteArray onlyFirst =
      "0102030405"
      "00"
      "0000000000"
      "00"
      "0000000000"
      "00"
      "0000000000"
      "00"
      "0000000000";
  EXPECT_EQ(DlpLiveTextToStored(onlyFirst), QByteArray("0102030405"
                                                       "0000000000"));
  // Two points is the least a DLP summary shows, which fits the two segments kept here.
  EXPECT_EQ(DspSummaryText(9, DlpLiveTextToStored(onlyFirst)).count(QLatin1Char('(')), 2);

  // A text shorter than one segment has no enabled byte yet and passes through unchanged.
  EXPECT_EQ(DlpLiveTextToStored("01020304"), QByteArray("01020304"));
  // A segment that is cut short keeps the digits it has. It is neither dropped nor filled up with
  // zeros.
  EXPECT_EQ(DlpLiveTextToStored("0102030405"
                                "01"
                                "111213"),
            QByteArray("0102030405"
                       "111213"));
  EXPECT_EQ(DlpLiveTextToStored(""), QByteArray());
}

TEST_F(GainDspTexts, DamagedTextsGiveDefinedSummaries) {
  for (int type : {1, 2, 3, 4, 5, 6, 9, 11, 14}) {
    // Bad digits read 0, like missing ones (a DLP counts its segments by
    // the length of the text).
    if (type != 9) {
      EXPECT_EQ(DspSummaryText(type, "not hex at all, not at all!"), DspSummaryText(type, "")) << type;
    }
    // One zero byte must read the same as no byte. This holds for the DLP too, as two digits do
    // not reach a third segment.
    EXPECT_EQ(DspSummaryText(type, "00"), DspSummaryText(type, "")) << type;
    // Indexes beyond every table read 0.
    EXPECT_FALSE(DspSummaryText(type, QByteArray(60, 'F')).isEmpty()) << type;
    // Three digits end in half a byte, so this also covers a text of odd length.
    EXPECT_FALSE(DescribeDspProcess(type, QByteArray(3, 'F')).isEmpty()) << type;
  }
  // Thresholds are computed and not looked up, so FF still gives 255 - 42 = 213 here and 255 - 72
  // = 183 for the gate. The other fields are indexes past their tables and read 0. The release
  // also shows seconds, because 255 lies beyond the index where that unit starts.
  EXPECT_EQ(DspSummaryText(11, "FFFFFFFFFF"), S("Th: 213dB Att: 0.00ms Rel: 0 sec Rat: 1:0 Gain: 0dB"));
  EXPECT_EQ(DspSummaryText(2, "FFFFFFFFFF"), S("Th: 183dB Atck: 0.00 ms Rels: 0.00s Hold: 0.00s Range: 0 dB"));
  // Index 255 lies past the long times, which end at 79, so the delay is 0 ms.
  EXPECT_EQ(DspSummaryText(4, "01FF0000"), S("Long Delay: 0 ms Regen: 0% Mix: 0%"));
  EXPECT_TRUE(DspSummaryText(9, QByteArray(50, 'F')).startsWith(S("Points(")));
  // Even a text too short for one segment gives two points.
  EXPECT_EQ(DspSummaryText(9, "zz").count(QLatin1Char('(')), 2);
  // Forty characters fill four segments, and the one left over counts as the fifth.
  EXPECT_EQ(DspSummaryText(9, QByteArray(41, 'z')).count(QLatin1Char('(')), 5);
}

TEST_F(GainDspTexts, OtherRoutines) {
  // Starts with a text that cannot match the pattern, so a call that leaves its argument alone
  // would fail.
  QString version = S("unchanged");
  GetFileVersionText(version);
  EXPECT_TRUE(QRegularExpression(S("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch()) << version.toStdString();
  EXPECT_TRUE(version.startsWith(S(TALMARO_VERSION_STRING))) << version.toStdString();

  QChar hash(QLatin1Char('#'));
  // The key is changed in place: "#" becomes the null character and the letter below stays as it
  // is.
  RejectHashKey(hash);
  EXPECT_TRUE(hash.isNull());
  QChar letter(QLatin1Char('a'));
  RejectHashKey(letter);
  EXPECT_EQ(letter, QLatin1Char('a'));

  // Nothing is checked after this call. It shows only that logging returns normally.
  WriteLog(S("log"), S("text"));

  // The cases are the ends of three ranges. 0 to 20 map to B with n + 1, 21 to 40 to F with n -
  // 19, and 41 to 60 to C with n - 40. F therefore begins at 02, and -1 follows the first rule to
  // B00.
  struct Slot {
    int n;
    const char* text;
  } slots[] = {{0, "B01"}, {20, "B21"}, {21, "F02"}, {40, "F21"}, {41, "C01"}, {60, "C20"}, {-1, "B00"}};
  for (const Slot& s : slots) EXPECT_EQ(SlotCodeText(s.n), S(s.text)) << s.n;
}
