/*
 * Pins the hex texts in which DSP settings are stored, two digits to a field, in both directions.
 * The writers are checked against literal texts, the readers against literal values, and the round
 * trips feed one into the other at the ends of the ranges. Signed values are shifted by a fixed
 * offset to fit an unsigned byte, and the readers take the offset off again, except for equaliser
 * gains. A DLP text has no count of its segments, so its length alone tells the reader which are
 * there.
 */
#include <gtest/gtest.h>

#include "common/DspParamTexts.h"

using namespace talmaro;

namespace {

TDlpSegment Segment(int threshold, int attack, int release, int ratio, int gain) {
  return TDlpSegment{threshold, attack, release, ratio, gain};
}

}  // namespace

TEST(DspParamTexts, Writers) {
  // Thresholds are shifted to become unsigned: -30 + 72 is 42, hex 2A, for the gate, and -20 + 42
  // is 22, hex 16, for the compressor. A result outside 0 to 255 keeps its low eight bits, so -50
  // + 42 = -8 gives F8 and 300 gives 2C. A test frequency of -1 leaves its byte out, which makes
  // that text four digits long instead of six.
  struct Case {
    const char* name;
    QByteArray text, expected;
  } cases[] = {
      {"filter", FilterParamsToHex(true, false, 12, 2), "0C010200"},
      {"noise gate: threshold + 72", NoiseGateParamsToHex(-30, 3, 36, 63, 21), "2A03243F15"},
      {"reverb", ReverbParamsToHex(1, 3, 10, 15), "01030A0F"},
      {"long delay", DelayParamsToHex(true, 79, 5, 20), "014F0514"},
      {"short delay", DelayParamsToHex(false, 0, 0, 0), "00000000"},
      {"three bytes: A, C, B", ThreeBytesToHex(1, 2, 3), "010302"},
      {"equaliser: gain + 36",
       EqParamsToHex({TEqBand{9, 6, 9}, TEqBand{19, -13, 0}, TEqBand{30, 0, 11}, TEqBand{55, 24, 37}}),
       "092A09"
       "131700"
       "1E240B"
       "373C25"},
      {"compressor: threshold + 42", CompressorParamsToHex(-20, 0, 17, 5, 3), "1600110503"},
      {"compressor at -42 dB", CompressorParamsToHex(-42, 0, 0, 0, 0), "0000000000"},
      {"test with no frequency", TestParamsToHex(1, 100, -1), "016400"},
      {"test", TestParamsToHex(2, 0, 27), "02001B"},
      // Every value is one byte.
      {"threshold below the byte range", CompressorParamsToHex(-50, 0, 0, 0, 0), "F800000000"},
      {"value above a byte", ReverbParamsToHex(300, -1, 0, 0), "2CFF0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
  // -13 + 36 is 23, hex 17, as in the second equaliser band above.
  EXPECT_EQ(EqGainToStored(-13), 23);
}

TEST(DspParamTexts, DlpWriter) {
  TDlpParams p;
  p.Segments[0] = Segment(-20, 1, 2, 3, 4);
  p.Segments[1] = Segment(-10, 5, 6, 7, 8);
  p.Segments[2] = Segment(-5, 9, 10, 11, 12);
  p.Segments[3] = Segment(0, 13, 14, 15, 16);
  p.Segments[4] = Segment(5, 17, 18, 19, 20);
  // Segments 3 to 5 are filled in but not marked present, so they are left out. Segments 1 and 2
  // are written without a mark.
  EXPECT_EQ(DlpParamsToHex(p), QByteArray("1601020304"
                                          "2005060708"));
  // The mark counts as set when it is 2, as here, and also when it is 1, as below. The threshold
  // of -5 becomes 37, hex 25.
  p.Present[2] = 2;
  EXPECT_EQ(DlpParamsToHex(p), QByteArray("1601020304"
                                          "2005060708"
                                          "25090A0B0C"));
  p.Present[3] = 1;
  p.Present[4] = 1;
  EXPECT_EQ(DlpParamsToHex(p), QByteArray("1601020304"
                                          "2005060708"
                                          "25090A0B0C"
                                          "2A0D0E0F10"
                                          "2F11121314"));
  // Segment 2 has its place in every text, so segment 3 is never read as
  // segment 2.
  TDlpParams single;
  single.Segments[0] = Segment(-20, 1, 2, 3, 4);
  single.Segments[2] = Segment(-5, 9, 10, 11, 12);
  single.Present[2] = 1;
  const TDlpParams back = DlpParamsFromHex(DlpParamsToHex(single));
  EXPECT_EQ(back.Segments[1].Attack, 0);
  EXPECT_EQ(back.Segments[2].Attack, 9);
  EXPECT_EQ(back.Segments[2].Threshold, -5);
}

TEST(DspParamTexts, Readers) {
  const TFilterParams f = FilterParamsFromHex("0C010201");
  EXPECT_EQ(f.LowFreq, 12);
  EXPECT_TRUE(f.LowOn);
  EXPECT_EQ(f.HighFreq, 2);
  EXPECT_TRUE(f.HighOn);
  EXPECT_FALSE(FilterParamsFromHex("0C020200").LowOn) << "on is exactly 1";

  const TNoiseGateParams g = NoiseGateParamsFromHex("2A03243F15");
  EXPECT_EQ(g.Threshold, -30);
  EXPECT_EQ(g.Attack, 3);
  EXPECT_EQ(g.Release, 36);
  EXPECT_EQ(g.Hold, 63);
  EXPECT_EQ(g.Range, 21);

  // Lower-case hex digits are read like upper-case ones.
  const TReverbParams r = ReverbParamsFromHex("01030a0f");
  EXPECT_EQ(r.Type, 1);
  EXPECT_EQ(r.Time, 3);
  EXPECT_EQ(r.Mix, 10);
  EXPECT_EQ(r.Level, 15);

  EXPECT_TRUE(DelayParamsFromHex("00010203").Short);
  EXPECT_FALSE(DelayParamsFromHex("02010203").Short) << "short only for 0";
  const TDelayParams d = DelayParamsFromHex("014F0514");
  EXPECT_EQ(d.Time, 79);
  EXPECT_EQ(d.Regeneration, 5);
  EXPECT_EQ(d.Mix, 20);

  const TEqBands eq = EqParamsFromHex(
      "092A09"
      "131700"
      "1E240B"
      "373C25");
  EXPECT_EQ(eq[1].Freq, 19);
  // The writer adds 36 but the reader does not take it off, so a gain of -13 comes back as 23.
  EXPECT_EQ(eq[1].Gain, 23) << "the stored byte";
  EXPECT_EQ(eq[3].Q, 37);

  const TCompressorParams c = CompressorParamsFromHex("1600110503");
  EXPECT_EQ(c.Threshold, -20);
  EXPECT_EQ(c.Release, 17);
  EXPECT_EQ(c.Gain, 3);
  // A stored 0 is the lowest threshold, since 0 - 42 is -42.
  EXPECT_EQ(CompressorParamsFromHex("00").Threshold, -42);

  const TPitchParams down = DecodePitchParams("000A04");
  EXPECT_TRUE(down.Down);
  EXPECT_EQ(down.Factor, 10);
  EXPECT_EQ(down.Mix, 4);
  EXPECT_FALSE(DecodePitchParams("01").Down);
}

TEST(DspParamTexts, DlpReaderPresence) {
  // Hex 2A is 42, so a segment that is in the text reads back as 0 dB.
  const QByteArray seg = "2A01020304";
  struct Case {
    int segments;
    std::array<int, 5> present;
  } cases[] = {
      {1, {0, 0, 0, 0, 0}}, {2, {0, 0, 0, 0, 0}}, {3, {0, 0, 2, 0, 0}}, {4, {0, 0, 2, 1, 0}}, {5, {0, 0, 2, 1, 1}},
  };
  for (const Case& c : cases) {
    QByteArray text;
    for (int i = 0; i < c.segments; ++i) text += seg;
    const TDlpParams p = DlpParamsFromHex(text);
    // The reader marks segment 3 with 2 but segments 4 and 5 with 1. It leaves the marks of
    // segments 1 and 2 at 0, although it reads them.
    EXPECT_EQ(p.Present, c.present) << c.segments;
    for (int s = 0; s < 5; ++s) {
      const bool read = s < 2 || p.Present[static_cast<size_t>(s)] != 0;
      // There are three outcomes. A segment in the text gives 0 dB. Segment 1 or 2, when missing,
      // is still decoded, and its absent byte gives 0 - 42 = -42. A missing segment 3, 4 or 5 is
      // not decoded and keeps its initial 0.
      const int threshold = s < c.segments ? 0 : read ? -42 : 0;
      EXPECT_EQ(p.Segments[static_cast<size_t>(s)].Threshold, threshold) << c.segments << " segment " << s + 1;
    }
  }
  // Text that remains after segment 2, however little, counts as segment 3.
  const TDlpParams stray = DlpParamsFromHex(QByteArray(seg.repeated(2) + "1"));
  EXPECT_EQ(stray.Present[2], 2);
  // A single digit at the end is read as its own value, here 1, and not as the high half of a
  // byte, which would be 16.
  EXPECT_EQ(stray.Segments[2].Threshold, 1 - 42);
}

TEST(DspParamTexts, RoundTrips) {
  const TFilterParams f = FilterParamsFromHex(FilterParamsToHex(false, true, 34, 38));
  EXPECT_EQ(f.LowFreq, 34);
  EXPECT_FALSE(f.LowOn);
  EXPECT_EQ(f.HighFreq, 38);
  EXPECT_TRUE(f.HighOn);
  // The lowest gate threshold is stored as 00. The compressor's 22 in the next line is stored as
  // 64, hex 40.
  EXPECT_EQ(NoiseGateParamsFromHex(NoiseGateParamsToHex(-72, 46, 46, 74, 55)).Threshold, -72);
  EXPECT_EQ(CompressorParamsFromHex(CompressorParamsToHex(22, 37, 36, 47, 25)).Threshold, 22);
  const TEqBands eq = EqParamsFromHex(EqParamsToHex({TEqBand{1, -36, 2}, TEqBand{}, TEqBand{}, TEqBand{55, 36, 37}}));
  // Gains come back as stored bytes: -36 + 36 is 0 and 36 + 36 is 72.
  EXPECT_EQ(eq[0].Gain, 0);
  EXPECT_EQ(eq[3].Gain, 72);

  TDlpParams p;
  for (int s = 0; s < 5; ++s) p.Segments[static_cast<size_t>(s)] = Segment(-40 + s * 10, s, s + 1, s + 2, s + 3);
  // Without these marks the writer would drop segments 3 to 5, and the comparison below would meet
  // default values.
  p.Present = {0, 0, 1, 1, 1};
  const TDlpParams back = DlpParamsFromHex(DlpParamsToHex(p));
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(back.Segments[static_cast<size_t>(s)].Threshold, -40 + s * 10) << s;
    EXPECT_EQ(back.Segments[static_cast<size_t>(s)].Gain, s + 3) << s;
  }
}

TEST(DspParamTexts, DamagedTexts) {
  // Fields that are not hex read 0; a missing field reads 0; text beyond
  // the layout is left unread.
  const TCompressorParams c = CompressorParamsFromHex("zz10G5");
  // The field "zz" reads 0, which the offset turns into -42. "10" is hex and gives 16. One bad
  // digit spoils its whole field, so "G5" gives 0 and not 5.
  EXPECT_EQ(c.Threshold, -42);
  EXPECT_EQ(c.Attack, 16);
  EXPECT_EQ(c.Release, 0);
  EXPECT_EQ(c.Ratio, 0);

  const TNoiseGateParams g = NoiseGateParamsFromHex("");
  EXPECT_EQ(g.Threshold, -72);
  EXPECT_EQ(g.Range, 0);

  const TReverbParams r = ReverbParamsFromHex("0102030405060708");
  // The fourth byte is the last one of this layout, and the four bytes after it are ignored.
  EXPECT_EQ(r.Level, 4);

  const TDlpParams dlp = DlpParamsFromHex("garbage that is not hex at all, garbage!!");
  EXPECT_EQ(dlp.Segments[0].Threshold, -42);
  // The text has 41 characters: four segments of ten, and one more character that is enough to
  // mark the fifth.
  EXPECT_EQ(dlp.Present[4], 1) << "text remained";
  EXPECT_EQ(dlp.Segments[4].Attack, 0);
}
