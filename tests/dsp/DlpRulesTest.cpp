// The DLP curve without a window: blocks and parameter texts both ways,
// the nearest-entry lookups, editing with its clamps and enabling rules,
// dragging through the pixel map, and the texts of tables, axis and region
// captions; blocks no editor would write open as a defined curve.

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>

#include "common/GainDspTexts.h"
#include "dsp/DspDlpRules.h"

namespace talmaro::test {
namespace {

class DlpRules : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void TearDown() override { QLocale::setDefault(saved_); }

  // Points 1..count as "input/output".
  static std::vector<std::pair<double, double>> Points(const TDlpCurve& c) {
    std::vector<std::pair<double, double>> out;
    for (int i = 1; i <= c.Count(); ++i) out.emplace_back(c.Input(i), c.Output(i));
    return out;
  }
  using TPoints = std::vector<std::pair<double, double>>;

  // A block: bytes at the positions given.
  static TDspBlockBytes Block(std::initializer_list<std::pair<int, int>> bytes) {
    TDspBlockBytes b{};
    for (auto [pos, v] : bytes) SetBlockByte(b, pos, v);
    return b;
  }

  // Four points (0, -15), (-10, -20), (-30, -40), (-40, -60) at operation
  // index 12 (14 dB): spans of 2:1, 1:1 and an expansion of 2; points 1
  // and 2 with attack 20 / release 18, points 3 and 4 with 2 / 3, so the
  // transition point is 3.
  static TDspBlockBytes FourPoints() {
    return Block({{3, 1},  {4, 20},  {5, 2},   {6, 3},   {7, 53}, {8, 12},     // point 4
                  {45, 1}, {46, 30}, {47, 2},  {48, 3},  {49, 0}, {50, 12},    // point 3
                  {51, 1}, {52, 50}, {53, 20}, {54, 18}, {55, 5}, {56, 12},    // point 2
                  {57, 1}, {58, 60}, {59, 20}, {60, 18}, {61, 0}, {62, 12}});  // point 1
  }

 private:
  QLocale saved_;
};

TEST_F(DlpRules, FreshCurveAndItsText) {
  TDlpCurve c;
  EXPECT_EQ(Points(c), (TPoints{{0, 0}, {-60, -60}}));
  EXPECT_EQ(c.Input(3), -60);
  EXPECT_EQ(c.Output(3), -60);
  EXPECT_EQ(c.Selected(), 1);
  EXPECT_EQ(c.Transition(), 1);
  EXPECT_EQ(c.OperationIndex(), 0);
  EXPECT_FALSE(c.On);
  EXPECT_EQ(c.PointInputText(1), "18.0");
  EXPECT_EQ(c.PointOutputText(1), "18.0");
  EXPECT_EQ(c.PointInputText(2), "-42.0");
  EXPECT_EQ(c.PointOutputText(2), "-42.0");
  EXPECT_EQ(c.PointName(3), "");
  EXPECT_EQ(c.PointInputText(3), "");
  EXPECT_EQ(c.RatioText(1), "1:1");
  EXPECT_EQ(c.RatioText(2), "");
  EXPECT_TRUE(c.CanAdd());
  EXPECT_FALSE(c.CanDelete());

  EXPECT_EQ(c.SettingsText(), "00000000003C00000000");
  TDlpCurve loaded;
  loaded.AddPoint();
  loaded.LoadSettingsText("00000000003C00000000");
  EXPECT_EQ(Points(loaded), (TPoints{{0, 0}, {-60, -60}}));
  EXPECT_FALSE(loaded.On) << "the text carries no on byte";
  // An empty text leaves the curve as it was.
  loaded.AddPoint();
  loaded.LoadSettingsText("");
  EXPECT_EQ(loaded.Count(), 3);
}

TEST_F(DlpRules, RatioCodesAndNearestEntries) {
  struct Ratio {
    double in, out;
    int code;
  } ratios[] = {
      {20, 10, 5},                 // 2.0
      {10, 20, 53},                // expansion 2.0
      {0, 0, 0},                   // both spans count as 1
      {60, 60, 0},  {10, 0, 27},   // 10:1
      {0, 10, 75},  {45, 10, 16},  // 4.5
      {500, 1, 0},                 // no entry within 99
  };
  for (const Ratio& r : ratios) EXPECT_EQ(RatioIndex(r.in, r.out), r.code) << r.in << " " << r.out;

  struct Lookup {
    int (*lookup)(double);
    double value;
    int index;
  } lookups[] = {
      {NearestReleaseIndex, 950, 18},  // 1 s wins the tie with 900 ms
      {NearestReleaseIndex, 10, 0},    {NearestReleaseIndex, 10000, 36}, {NearestReleaseIndex, 1500, 19},
      {NearestReleaseIndex, 30000, 0},  // nothing within 10 s
      {NearestAttackIndex, 12.5, 20},   // 15 ms wins the tie with 10 ms
      {NearestAttackIndex, 0.5, 0},    {NearestAttackIndex, 100, 37},    {NearestAttackIndex, 0.74, 0},
      {NearestAttackIndex, 0.76, 1},   {NearestGainIndex, 11, 11},       {NearestGainIndex, 40, 25},
      {NearestGainIndex, 500, 0},
  };
  for (const Lookup& l : lookups) EXPECT_EQ(l.lookup(l.value), l.index) << l.value;

  EXPECT_EQ(ReleaseTimeMs(17), 900);
  EXPECT_EQ(ReleaseTimeMs(18), 1000);
  EXPECT_EQ(ReleaseTimeMs(19), 1500);
  EXPECT_EQ(ReleaseTimeMs(36), 10000);
  EXPECT_EQ(ReleaseTimeMs(37), 0);
}

TEST_F(DlpRules, BlockWithOnlyTheOnByteIsOnePointAtTheThreshold) {
  // A compressor/limiter at threshold 0 dB (byte 42): no DLP segment.
  TDlpCurve c;
  c.LoadFromStream(Block({{3, 1}, {4, 42}, {5, 4}, {6, 5}, {8, 3}}));
  EXPECT_EQ(Points(c), (TPoints{{-18, -60}}));
  EXPECT_EQ(c.PointInputText(1), "3.0") << "threshold 0 dB at operation level 3 dB";
  EXPECT_TRUE(c.On);
  EXPECT_EQ(c.Transition(), 1);
  EXPECT_FALSE(c.CanAdd()) << "no room above the end point";
  EXPECT_FALSE(c.CanDelete());
  EXPECT_EQ(c.RatioText(1), "");

  // Nothing enabled at all: the reset curve; operation level, times and
  // switch as they were.
  c.SetOperationIndex(7);
  c.LoadFromStream(Block({{4, 30}, {8, 2}}));
  EXPECT_EQ(Points(c), (TPoints{{0, 0}, {-60, -60}}));
  EXPECT_EQ(c.OperationIndex(), 7);
  EXPECT_TRUE(c.On);
}

TEST_F(DlpRules, FourPointsReadWrittenAndShown) {
  TDlpCurve c;
  const TDspBlockBytes block = FourPoints();
  c.LoadFromStream(block);
  EXPECT_EQ(Points(c), (TPoints{{0, -15}, {-10, -20}, {-30, -40}, {-40, -60}}));
  EXPECT_EQ(c.OperationIndex(), 12);
  EXPECT_EQ(c.OperationDb(), 14);
  EXPECT_EQ(c.Transition(), 3);
  EXPECT_EQ(c.UpperAttackIndex, 20);
  EXPECT_EQ(c.UpperReleaseIndex, 18);
  EXPECT_EQ(c.LowerAttackIndex, 2);
  EXPECT_EQ(c.LowerReleaseIndex, 3);
  c.ShowTimes();
  EXPECT_EQ(c.UpperAttackMs, 15);
  EXPECT_EQ(c.UpperReleaseMs, 1000);
  EXPECT_EQ(c.LowerAttackMs, 1.5);
  EXPECT_EQ(c.LowerReleaseMs, ReleaseTimeMs(3));

  // Written back: the same bytes, the on byte not touched.
  TDspBlockBytes out{};
  c.WriteStream(out);
  TDspBlockBytes expected = block;
  SetBlockByte(expected, 3, 0);
  EXPECT_EQ(out, expected);

  // Through the parameter text and back.
  const QByteArray text = c.SettingsText();
  EXPECT_EQ(text,
            "140203350C"
            "1E0203000C"
            "321412050C"
            "3C1412000C");
  TDlpCurve again;
  again.LoadSettingsText(text);
  EXPECT_EQ(Points(again), Points(c));
  EXPECT_EQ(again.Transition(), 3);
  EXPECT_FALSE(again.On);
  // The times written are the edits', which show what was read.
  EXPECT_NE(again.SettingsText(), text);
  again.ShowTimes();
  EXPECT_EQ(again.SettingsText(), text);

  // The tables and the captions at 14 dB: displayed = relative + 32.
  EXPECT_EQ(c.PointInputText(1), "32.0");
  EXPECT_EQ(c.PointOutputText(1), "17.0");
  EXPECT_EQ(c.PointOutputText(4), "-28.0");
  const char* ratios[] = {"1:2", "1:1", "2:1", "", ""};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(c.RatioText(r), ratios[r - 1]) << r;
  EXPECT_EQ(c.UpperRegionCaption(), "Upper region [17.0 to -8.0]");
  EXPECT_EQ(c.LowerRegionCaption(), "Lower region [-8.0 to -28.0]");
  EXPECT_EQ(c.TransitionText(), "-8");
  const char* scale[] = {"+32", "+22", "+12", "+2", "-8", "-18", "-28"};
  for (int k = 0; k <= 6; ++k) EXPECT_EQ(c.ScaleLabel(k), scale[k]) << k;
}

TEST_F(DlpRules, TimesDecideTheTransitionPoint) {
  // Writing with the transition at each point, reading gives it back; the
  // upper times only where a point lies above it.
  for (int transition = 1; transition <= 4; ++transition) {
    SCOPED_TRACE(transition);
    TDlpCurve c;
    c.LoadFromStream(FourPoints());
    c.SetTransition(transition);
    c.UpperAttackMs = 50;
    c.UpperReleaseMs = 2000;
    c.LowerAttackMs = 3;
    c.LowerReleaseMs = 100;
    TDspBlockBytes b{};
    c.WriteStream(b);
    TDlpCurve read;
    read.LoadFromStream(b);
    EXPECT_EQ(read.Transition(), transition);
    read.ShowTimes();
    EXPECT_EQ(read.LowerAttackMs, 3);
    EXPECT_EQ(read.UpperAttackMs, transition == 1 ? 3 : 50);
    EXPECT_EQ(read.UpperReleaseMs, transition == 1 ? 100 : 2000);
  }
  // The same times above and below: no upper region.
  TDlpCurve same;
  same.LoadFromStream(FourPoints());
  same.SetTransition(4);
  TDspBlockBytes b{};
  same.WriteStream(b);
  TDlpCurve read;
  read.LoadFromStream(b);
  EXPECT_EQ(read.Transition(), 1);
}

TEST_F(DlpRules, WritingClearsTheSegmentsBeyondTheCount) {
  TDlpCurve c;
  TDspBlockBytes b = FourPoints();
  c.WriteStream(b);
  EXPECT_EQ(BlockByte(b, 45), 1);
  for (int enabled : {51, 57, 63}) EXPECT_EQ(BlockByte(b, enabled), 0) << enabled;
  // The bottom point's level byte never below 0.
  EXPECT_EQ(BlockByte(b, 4), 0);
  EXPECT_EQ(BlockByte(b, 46), 60);
}

TEST_F(DlpRules, ForeignBlocksOpenAsADefinedCurve) {
  struct Case {
    const char* name;
    TDspBlockBytes block;
    TPoints points;
  } cases[] = {
      {"level bytes above 60 are the top", Block({{45, 1}, {4, 30}, {7, 1}, {46, 255}}), {{0, -35}, {-30, -60}}},
      {"ratio codes above 95 are 1:1", Block({{45, 1}, {4, 30}, {7, 200}, {46, 60}}), {{0, -30}, {-30, -60}}},
      {"an expansion", Block({{45, 1}, {4, 50}, {7, 49}, {46, 60}}), {{0, -48}, {-10, -60}}},
      {"five segments of nonsense",
       Block({{63, 9}, {4, 99}, {7, 99}, {46, 99}, {49, 99}, {52, 99}, {55, 99}, {58, 99}, {61, 99}, {64, 99}}),
       {{0, -60}, {0, -60}, {0, -60}, {0, -60}, {0, -60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDlpCurve curve;
    curve.LoadFromStream(c.block);
    EXPECT_EQ(Points(curve), c.points);
    // Every text and edit of the curve can be made.
    for (int r = 1; r <= 5; ++r) (void)curve.RatioText(r);
    (void)curve.SettingsText();
    (void)curve.AltKey(Qt::Key_Insert);
  }
  // An operation index and times beyond their tables.
  TDlpCurve c;
  c.LoadFromStream(Block({{45, 1}, {46, 60}, {5, 200}, {6, 200}, {8, 200}}));
  EXPECT_EQ(c.OperationIndex(), 0);
  c.ShowTimes();
  EXPECT_EQ(c.LowerAttackMs, kDlpAttackMin);
  EXPECT_EQ(c.LowerReleaseMs, kDlpReleaseMin);

  // An output that cannot be computed is 0.
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(DlpSegmentOutput(-60, inf, 0), 0);
  EXPECT_EQ(DlpSegmentOutput(-60, std::nan(""), 60), 0);
  EXPECT_EQ(DlpSegmentOutput(-60, 30, -1), -30);
  EXPECT_DOUBLE_EQ(DlpSegmentOutput(-60, 10, 1), -51.7) << "10 / 1.2, to one decimal";
}

TEST_F(DlpRules, NewAndDeleteWithTheirEnablingRules) {
  TDlpCurve c;
  // New below the selected point, which the new one becomes.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(c.AddPoint());
  EXPECT_EQ(Points(c), (TPoints{{0, 0}, {-1, -1}, {-2, -2}, {-60, -60}}));
  EXPECT_EQ(c.Selected(), 3);
  // Five points: New disabled wherever the selection is.
  EXPECT_TRUE(c.AddPoint());
  EXPECT_EQ(Points(c), (TPoints{{0, 0}, {-1, -1}, {-2, -2}, {-3, -3}, {-60, -60}}));
  for (int i = 1; i <= 5; ++i) {
    c.SelectPoint(i);
    EXPECT_FALSE(c.CanAdd()) << i;
    EXPECT_FALSE(c.AddPoint());
  }
  // Delete: later points move up, the point above is selected.
  c.SetTransition(5);
  c.SelectPoint(2);
  EXPECT_TRUE(c.DeletePoint());
  EXPECT_EQ(Points(c), (TPoints{{0, 0}, {-2, -2}, {-3, -3}, {-60, -60}}));
  EXPECT_EQ(c.Input(5), -60);
  EXPECT_EQ(c.Selected(), 1);
  EXPECT_EQ(c.Transition(), 4) << "kept within the points";
  EXPECT_FALSE(c.CanDelete());
  EXPECT_FALSE(c.DeletePoint());
  // Points 1 and 2 are 2 dB apart: room for one between them; points 2
  // and 3 only 1 dB.
  EXPECT_TRUE(c.CanAdd());
  c.SelectPoint(2);
  EXPECT_FALSE(c.CanAdd());
  // The end slot moves down with the points after the new one.
  c.SelectPoint(3);
  EXPECT_TRUE(c.AddPoint());
  EXPECT_EQ(Points(c), (TPoints{{0, 0}, {-2, -2}, {-3, -3}, {-4, -4}, {-60, -60}}));
  EXPECT_EQ(c.Input(6), -60);

  // After a reset the last point leaves no room to the end point.
  c.ResetCurve();
  EXPECT_EQ(Points(c), (TPoints{{0, 0}, {-60, -60}}));
  EXPECT_EQ(c.Transition(), 2) << "the transition point kept where it fits";
  c.SelectPoint(2);
  EXPECT_FALSE(c.CanAdd());
  EXPECT_TRUE(c.CanDelete());
  EXPECT_FALSE(c.SelectPoint(3));
  EXPECT_FALSE(c.SelectPoint(0));
}

TEST_F(DlpRules, ClampsKeepPointsBetweenTheirNeighbours) {
  TDlpCurve c;
  c.AddPoint();
  c.AddPoint();
  ASSERT_TRUE(c.SetPoint(3, -40, -30, 1.0));
  ASSERT_TRUE(c.SetPoint(2, -20, -10, 1.0));
  ASSERT_EQ(Points(c), (TPoints{{0, 0}, {-20, -10}, {-40, -30}, {-60, -60}}));
  struct Case {
    int k;
    double value, input, output, fine;  // ClampInput, ClampOutput step 1, step 0.1
  } cases[] = {
      {1, 5, 0, 0, 0},           {1, -20, -19, -9, -9.9}, {1, -5, -5, -5, -5},       {2, 0, -1, -1, -0.1},
      {2, -40, -39, -29, -29.9}, {2, -25, -25, -25, -25}, {3, -60, -59, -59, -59.9}, {3, -10, -21, -11, -10.1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.k << " " << t.value);
    EXPECT_EQ(c.ClampInput(t.k, t.value), t.input);
    EXPECT_EQ(c.ClampOutput(t.k, 1.0, t.value), t.output);
    EXPECT_NEAR(c.ClampOutput(t.k, 0.1, t.value), t.fine, 1e-9);
  }
  // Neighbours 2 dB apart leave one place, from either side.
  TDlpCurve tight;
  tight.AddPoint();
  tight.AddPoint();
  tight.SelectPoint(2);
  EXPECT_EQ(tight.ClampInput(2, 5), -1);
  EXPECT_EQ(tight.ClampInput(2, -9), -1);
}

TEST_F(DlpRules, NudgingStopsAtTheNeighbours) {
  TDlpCurve c;
  c.AddPoint();
  c.SetPoint(2, -20, -10, 1.0);
  int raised = 0;
  while (c.RaiseSelectedPoint()) ++raised;
  EXPECT_EQ(raised, 99);
  EXPECT_EQ(c.Output(2), DlpRoundTenth(-0.1));
  int lowered = 0;
  while (c.LowerSelectedPoint()) ++lowered;
  EXPECT_EQ(lowered, 598);
  EXPECT_EQ(c.Output(2), DlpRoundTenth(-59.9));
  int right = 0;
  while (c.MovePointRight()) ++right;
  EXPECT_EQ(right, 19);
  EXPECT_EQ(c.Input(2), -1);
  int left = 0;
  while (c.MovePointLeft()) ++left;
  EXPECT_EQ(left, 58);
  EXPECT_EQ(c.Input(2), -59);
  // Point 1 never goes right of 0.
  c.SelectPoint(1);
  EXPECT_FALSE(c.MovePointRight());
  EXPECT_FALSE(c.RaiseSelectedPoint());
  EXPECT_TRUE(c.MovePointLeft());
  EXPECT_EQ(c.Input(1), -1);
}

TEST_F(DlpRules, AltKeysSelectEditAndNudge) {
  TDlpCurve c;
  EXPECT_FALSE(c.AltKey(Qt::Key_Delete)) << "point 1 cannot be deleted";
  EXPECT_TRUE(c.AltKey(Qt::Key_Insert));
  EXPECT_EQ(c.Count(), 3);
  EXPECT_TRUE(c.AltKey(Qt::Key_1));
  EXPECT_EQ(c.Selected(), 1);
  EXPECT_FALSE(c.AltKey(Qt::Key_4)) << "beyond the count";
  EXPECT_FALSE(c.AltKey(Qt::Key_0));
  EXPECT_TRUE(c.AltKey(Qt::Key_2));
  EXPECT_TRUE(c.AltKey(Qt::Key_Down));
  EXPECT_DOUBLE_EQ(c.Output(2), DlpRoundTenth(-1.1));
  EXPECT_TRUE(c.AltKey(Qt::Key_Left));
  EXPECT_EQ(c.Input(2), -2);
  EXPECT_TRUE(c.AltKey(Qt::Key_Right));
  EXPECT_TRUE(c.AltKey(Qt::Key_Up));
  EXPECT_EQ(c.Output(2), -1);
  EXPECT_TRUE(c.AltKey(Qt::Key_Delete));
  EXPECT_EQ(c.Count(), 2);
  EXPECT_FALSE(c.AltKey(Qt::Key_A));
}

TEST_F(DlpRules, PixelMapAndPicking) {
  struct Pixel {
    double level;
    int x, y;
  } pixels[] = {{0, 407, 3}, {-60, 47, 183}, {-18, 299, 57}, {-0.9, 407, 3}, {-10.5, 347, 33}};
  const double nan = std::nan("");
  EXPECT_EQ(DLPInputToPixel(nan), 407);
  EXPECT_EQ(DLPOutputToPixel(1e300), 3 - 3000000);
  for (const Pixel& p : pixels) {
    EXPECT_EQ(DLPInputToPixel(p.level), p.x) << p.level;
    EXPECT_EQ(DLPOutputToPixel(p.level), p.y) << p.level;
  }
  struct Back {
    int pixel, input, output;
  } backs[] = {{407, 0, -135},  {47, -60, -15}, {3, -67, 0},  {183, -37, -60}, {404, 0, -134},
               {401, -1, -133}, {4, -67, 0},    {5, -67, -1}, {0, -68, 1}};
  for (const Back& b : backs) {
    EXPECT_EQ(DLPPixelToInput(b.pixel), b.input) << b.pixel;
    EXPECT_EQ(DLPPixelToOutput(b.pixel), b.output) << b.pixel;
  }

  TDlpCurve c;
  c.AddPoint();
  c.SetPoint(2, -20, -10, 1.0);
  // Point 2 at (287, 33); point 3, the last, cannot be picked.
  EXPECT_EQ(c.PointAt(290, 30), 2);
  EXPECT_EQ(c.PointAt(291, 33), 0);
  EXPECT_EQ(c.PointAt(287, 37), 0);
  EXPECT_EQ(c.PointAt(404, 6), 1);
  EXPECT_EQ(c.PointAt(47, 183), 0);
}

TEST_F(DlpRules, DraggingPinsPointOneToTheBorder) {
  TDlpCurve c;
  c.AddPoint();
  c.SetPoint(2, -30, -30, 1.0);
  struct Case {
    const char* name;
    int k;
    double in, out;  // where the pointer is
    bool accepted;
    double x, y;  // where the point goes
  } cases[] = {
      {"point 1 above the diagonal", 1, -10, -5, true, -10, 0},
      {"point 1 below the diagonal", 1, -5, -10, true, 0, -10},
      {"point 1 on the diagonal", 1, -7, -7, true, -7, 0},
      {"point 1 beyond point 2", 1, -40, -50, false, 0, -29},
      {"point 2 inside", 2, -20, -25, true, -20, -25},
      {"point 2 above point 1", 2, 0, 5, false, -1, -1},
      {"point 2 below the end", 2, -60, -60, false, -59, -59},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    c.SetPoint(1, 0, 0, 1.0);
    c.SetPoint(2, -30, -30, 1.0);
    EXPECT_EQ(c.DragTo(t.k, DLPInputToPixel(t.in), DLPOutputToPixel(t.out)), t.accepted);
    EXPECT_EQ(c.Input(t.k), t.x);
    EXPECT_EQ(c.Output(t.k), t.y);
  }
}

TEST_F(DlpRules, OperationLevelTransitionAndTheirTexts) {
  TDlpCurve c;
  const char* scale[] = {"+18", "+8", "-2", "-12", "-22", "-32", "-42"};
  for (int k = 0; k <= 6; ++k) EXPECT_EQ(c.ScaleLabel(k), scale[k]) << k;
  EXPECT_EQ(c.TransitionText(), "18");
  EXPECT_EQ(c.UpperRegionCaption(), "Upper region [18.0 to 18.0]");
  EXPECT_EQ(c.LowerRegionCaption(), "Lower region [18.0 to -42.0]");

  c.SetOperationIndex(99);
  EXPECT_EQ(c.OperationIndex(), 25);
  EXPECT_EQ(c.OperationDb(), 40);
  c.SetOperationIndex(-1);
  EXPECT_EQ(c.OperationIndex(), 0);
  c.SetOperationLevel(13);
  EXPECT_EQ(c.OperationIndex(), 12) << "14 dB wins the tie with 12 dB";

  c.SetOperationIndex(0);
  EXPECT_TRUE(c.TransitionDown());
  EXPECT_EQ(c.Transition(), 2);
  EXPECT_FALSE(c.TransitionDown()) << "at the last point";
  EXPECT_EQ(c.TransitionText(), "-42");
  EXPECT_EQ(c.UpperRegionCaption(), "Upper region [18.0 to -42.0]");
  EXPECT_TRUE(c.TransitionUp());
  EXPECT_FALSE(c.TransitionUp());

  // Nudged outputs show one decimal.
  c.SelectPoint(1);
  c.LowerSelectedPoint();
  EXPECT_EQ(c.TransitionText(), "17.9");
  EXPECT_EQ(c.PointOutputText(1), "17.9");

  EXPECT_EQ(DLPScaleLabel(-18), "0");
  EXPECT_EQ(DLPScaleLabel(-17.5), "+0.5");
  EXPECT_EQ(DlpRatioText(20, 10), "1:2");
  EXPECT_EQ(DlpRatioText(0, 20), "200:0");
  EXPECT_EQ(DlpRatioText(35, 14), "2:5");
}

}  // namespace
}  // namespace talmaro::test
