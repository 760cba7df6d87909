// The level-meter control: what its picture lights for a level and a peak
// (bar, one-level peak mark, gain, inversion, levels beyond full scale and
// below zero), the peak and value rules with their dBu captions, the idle
// reset through the one UI-thread timer, and the legends' text positions.

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "control/views/VuIdleReset.h"
#include "control/views/dsVUPrecisionScale.h"
#include "control/views/dsVUScale.h"
#include "control/views/dsVuMeter.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

const QColor kLit(0, 200, 0);

// A meter of full scale 43 on a 45-pixel lit picture: every level is one
// row (or column), y(v) = x(v) = 44 - v.
std::unique_ptr<TdsVuMeter> MeterOf(TVuKind kind, bool inverted = false) {
  auto meter = std::make_unique<TdsVuMeter>();
  QImage base(kind == vuVertical ? QSize(6, 45) : QSize(45, 6), QImage::Format_RGB32);
  base.fill(kLit);
  meter->SetBaseBitmap(base);
  meter->SetMaxValue(43);
  meter->SetKind(kind);
  meter->SetInverted(inverted);
  return meter;
}

// The picture along the meter's axis: '#' lit, '.' black (from the top of a
// vertical meter, from the left of a horizontal one).
QString Profile(const QImage& picture, TVuKind kind) {
  QString s;
  const int n = kind == vuVertical ? picture.height() : picture.width();
  for (int i = 0; i < n; ++i) {
    const QColor c = kind == vuVertical ? picture.pixelColor(2, i) : picture.pixelColor(i, 2);
    s += c == kLit ? QLatin1Char('#') : c == QColor(Qt::black) ? QLatin1Char('.') : QLatin1Char('?');
  }
  return s;
}

// The profile lit on the given [from, to) ranges.
QString LitOn(std::initializer_list<std::pair<int, int>> ranges, int length = 45) {
  QString s(length, QLatin1Char('.'));
  for (auto [from, to] : ranges)
    for (int i = from; i < to; ++i) s[i] = QLatin1Char('#');
  return s;
}

TEST(VuMeterGeometry, LevelPositionsRoundHalvesToEven) {
  struct Case {
    int v, max, size, expected;
  };
  const Case cases[] = {
      {0, 43, 45, 44},
      {43, 43, 45, 1},
      {50, 43, 45, -6},
      {-3, 43, 45, 47},
      // (4 - 1) / 4 x 2 = 1.5 rounds to 2; (4 - 3) / 4 x 2 = 0.5 rounds to 0.
      {1, 4, 4, 3},
      {3, 4, 4, 1},
      {0, 0, 10, 9},  // a full scale of 0 draws as 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VuLevelY(c.v, c.max, c.size), c.expected) << c.v << "/" << c.max;
    EXPECT_EQ(VuLevelX(c.v, c.max, c.size), c.expected) << c.v << "/" << c.max;
  }
}

TEST(VuMeterRender, BarPeakMarkGainAndLimits) {
  struct Case {
    const char* what;
    TVuKind kind;
    bool inverted;
    int value, peak, gain;
    QString expected;
  };
  const Case cases[] = {
      // Vertical: lit from y(V) down, mark from y(P) to y(P - 1).
      {"equal peak: no mark", vuVertical, false, 10, 10, 0, LitOn({{34, 45}})},
      {"peak 20: one-level mark", vuVertical, false, 10, 20, 0, LitOn({{24, 25}, {34, 45}})},
      {"inverted vertical draws alike", vuVertical, true, 10, 20, 0, LitOn({{24, 25}, {34, 45}})},
      {"gain shifts bar and mark", vuVertical, false, 10, 20, 5, LitOn({{19, 20}, {29, 45}})},
      {"full scale leaves the first row", vuVertical, false, 43, 43, 0, LitOn({{1, 45}})},
      {"beyond full scale lights all", vuVertical, false, 60, 60, 0, LitOn({{0, 45}})},
      {"zero lights the last row", vuVertical, false, 0, 0, 0, LitOn({{44, 45}})},
      {"below zero as zero", vuVertical, false, 0, 0, -4, LitOn({{44, 45}})},
      {"peak below zero: no mark", vuVertical, false, -3, 0, -1, LitOn({{44, 45}})},
      // Horizontal grows from the left: bar to W - x(V), mark W - x(Q) to W - x(P).
      {"horizontal bar and mark", vuHorizontal, false, 10, 20, 0, LitOn({{0, 11}, {20, 21}})},
      {"horizontal zero", vuHorizontal, false, 0, 0, 0, LitOn({{0, 1}})},
      {"horizontal below zero", vuHorizontal, false, 2, 2, -5, LitOn({{0, 1}})},
      {"horizontal beyond full scale", vuHorizontal, false, 50, 50, 0, LitOn({{0, 45}})},
      // Inverted horizontal grows from the right: bar from x(V).
      {"inverted bar and mark", vuHorizontal, true, 10, 20, 0, LitOn({{24, 25}, {34, 45}})},
      {"inverted zero", vuHorizontal, true, 0, 0, 0, LitOn({{44, 45}})},
      {"inverted below zero", vuHorizontal, true, -7, -7, 0, LitOn({{44, 45}})},
  };
  for (const Case& c : cases) {
    auto meter = MeterOf(c.kind, c.inverted);
    meter->SetGain(c.gain);
    meter->SetLevels(c.value, c.peak);
    EXPECT_EQ(Profile(meter->Picture(), c.kind), c.expected) << c.what;
  }
}

TEST(VuMeterRender, TheShownWidgetPaintsThePicture) {
  auto meter = MeterOf(vuVertical);
  EXPECT_EQ(meter->size(), QSize(6, 45)) << "the control takes the size of its picture";
  meter->SetLevels(10, 20);
  const QImage grabbed = meter->grab().toImage();
  EXPECT_EQ(Profile(grabbed, vuVertical), LitOn({{24, 25}, {34, 45}}));
  // Gain and full scale repaint the current picture; they show at the next
  // render.
  meter->SetGain(5);
  EXPECT_EQ(Profile(meter->grab().toImage(), vuVertical), LitOn({{24, 25}, {34, 45}}));
  meter->ResetLevels();
  EXPECT_EQ(Profile(meter->grab().toImage(), vuVertical), LitOn({{39, 45}}));

  // Without a base bitmap the picture is black and stays so.
  meter->SetBaseBitmap(QImage());
  meter->SetLevels(30, 30);
  EXPECT_EQ(Profile(meter->Picture(), vuVertical), LitOn({}));
}

TEST(VuMeterRender, LockedSkipsTheRender) {
  auto meter = MeterOf(vuVertical);
  meter->SetLevels(10, 10);
  EXPECT_EQ(Profile(meter->Picture(), vuVertical), LitOn({{34, 45}}));
  meter->SetLocked(true);
  meter->SetLevels(20, 20);
  EXPECT_EQ(Profile(meter->Picture(), vuVertical), LitOn({{34, 45}}));
  meter->SetLocked(false);
  EXPECT_EQ(Profile(meter->Picture(), vuVertical), LitOn({{24, 45}}));
}

TEST(VuMeterLevels, PeakAndValueRules) {
  struct Step {
    int value, peak;
    int expectValue, expectPeak;
  };
  auto meter = MeterOf(vuVertical);
  const Step steps[] = {
      {10, 10, 10, 10}, {10, 20, 10, 20}, {30, 20, 30, 30},  // the peak is raised to the value
      {5, 0, 5, 5},     {0, 0, 0, 0},
  };
  for (const Step& s : steps) {
    meter->SetLevels(s.value, s.peak);
    EXPECT_EQ(meter->Value(), s.expectValue) << s.value << "," << s.peak;
    EXPECT_EQ(meter->Peak(), s.expectPeak) << s.value << "," << s.peak;
  }
  // A lower peak pulls the value down; a higher value pushes the peak up.
  meter->SetValue(30);
  meter->SetPeak(12);
  EXPECT_EQ(meter->Value(), 12);
  meter->SetValueNO(40);
  EXPECT_EQ(meter->Peak(), 40);
}

TEST(VuMeterLevels, CaptionsShowDbuWithHysteresis) {
  QLabel peakLabel, gainLabel;
  auto meter = MeterOf(vuVertical);
  meter->Precission = true;
  meter->SetPeakCaption(&peakLabel);
  meter->SetGainCaption(&gainLabel);
  struct Step {
    int value, peak;
    const char* peakText;
    const char* gainText;
    const char* why;
  };
  const Step steps[] = {
      {10, 20, "-70", "-75", "the first peak and value are shown"},
      {11, 15, "-70", "-75", "a lower peak and a value within one level leave the texts"},
      {21, 23, "-68.5", "-69.5", "a higher peak more than one level from the value is shown"},
      {23, 23, "-68.5", "-68.5", "a peak equal to the highest shown leaves the text"},
      {24, 24, "-68.5", "-68.5", "a higher peak within one level of the value leaves the text"},
      {160, 205, "22.5", "0", "the Part's levels"},
  };
  for (const Step& s : steps) {
    meter->SetLevels(s.value, s.peak);
    EXPECT_EQ(peakLabel.text(), s.peakText) << s.why;
    EXPECT_EQ(gainLabel.text(), s.gainText) << s.why;
  }
  EXPECT_EQ(meter->HighestPeakShown(), 205);
  // The NO writes skip the distance rule and the repaint.
  meter->SetValueNO(161);
  EXPECT_EQ(gainLabel.text(), "0.5");
  meter->SetPeakNO(206);
  EXPECT_EQ(peakLabel.text(), "23");
}

TEST(VuMeterLevels, LevelToDb) {
  struct Case {
    int level;
    bool precission;
    const char* text;
  };
  const Case cases[] = {{76, true, "-42"},   {160, true, "0"}, {205, true, "22.5"},
                        {77, true, "-41.5"}, {0, true, "-80"}, {187, true, "13.5"}};
  for (const Case& c : cases) EXPECT_EQ(LevelToDbText(c.level, c.precission), c.text) << c.level;
  // The standard formula's two pieces meet at 5.55 and rise 0.6 and 1.2 a
  // level.
  EXPECT_FLOAT_EQ(LevelToDb(0, false), -12.45f);
  EXPECT_FLOAT_EQ(LevelToDb(30, false), 5.55f);
  EXPECT_FLOAT_EQ(LevelToDb(31, false), 6.75f);
  EXPECT_FLOAT_EQ(LevelToDb(40, false), 17.55f);
}

// The one idle timer, its tick shortened for the test.
class VuMeterIdle : public ::testing::Test {
 protected:
  void SetUp() override {
    step_ = TVuIdleReset::Instance().Step();
    TVuIdleReset::Instance().SetStep(10);
  }
  void TearDown() override { TVuIdleReset::Instance().SetStep(step_); }
  int step_ = 1000;
};

TEST_F(VuMeterIdle, LevelsThatStopFallToZero) {
  auto meter = MeterOf(vuVertical);
  meter->SetActivePaintZero(true);
  meter->TimeDelay = 60;
  QElapsedTimer clock;
  clock.start();
  meter->SetLevels(20, 30);
  EXPECT_TRUE(meter->IdleArmed());
  EXPECT_TRUE(TVuIdleReset::Instance().Running());
  ASSERT_TRUE(WaitUntil([&] { return meter->Peak() == 0; }));
  EXPECT_GE(clock.elapsed(), 60) << "not before TimeDelay";
  EXPECT_EQ(meter->Value(), 0);
  EXPECT_EQ(Profile(meter->Picture(), vuVertical), LitOn({{44, 45}}));
  EXPECT_FALSE(meter->IdleArmed());
  EXPECT_FALSE(TVuIdleReset::Instance().Running()) << "the timer stops with no meter armed";
}

TEST_F(VuMeterIdle, RepeatedLevelsHoldTheMeterUp) {
  auto held = MeterOf(vuVertical);
  auto left = MeterOf(vuVertical);
  for (TdsVuMeter* m : {held.get(), left.get()}) {
    m->SetActivePaintZero(true);
    m->TimeDelay = 80;
    m->SetLevels(20, 20);
  }
  // The held meter gets the same level again and again while the other
  // falls.
  ASSERT_TRUE(WaitUntil([&] {
    held->SetLevels(20, 20);
    return left->Peak() == 0;
  }));
  EXPECT_EQ(held->Peak(), 20);
}

TEST_F(VuMeterIdle, OnlyMetersThatAskAreReset) {
  auto quiet = MeterOf(vuVertical);
  quiet->TimeDelay = 0;
  quiet->SetLevels(20, 20);
  EXPECT_FALSE(quiet->IdleArmed()) << "ActivePaintZero off";
  {
    auto gone = MeterOf(vuVertical);
    gone->SetActivePaintZero(true);
    gone->SetLevels(20, 20);
    EXPECT_EQ(TVuIdleReset::Instance().ArmedCount(), 1);
  }
  EXPECT_EQ(TVuIdleReset::Instance().ArmedCount(), 0) << "a destroyed meter leaves the timer";
  EXPECT_EQ(quiet->Peak(), 20);
}

TEST(VuScales, StandardTextPositions) {
  // Vertical: y = round((35 - L) / 35 x 35) + 1 = 36 - L on a 37-high box.
  const QList<TVuScaleText> vertical = VuScaleTexts(vuVertical, 20, 37, 1);
  ASSERT_EQ(vertical.size(), 8);
  EXPECT_EQ(vertical.first(), (TVuScaleText{QPoint(1, 34), "-12"}));
  EXPECT_EQ(vertical[4], (TVuScaleText{QPoint(1, 15), " 0"}));
  EXPECT_EQ(vertical.last(), (TVuScaleText{QPoint(1, 1), "12"}));
  // Horizontal: x = round(L / 35 x 70) + 1 = 2 L + 1 on a 72-wide box.
  const QList<TVuScaleText> horizontal = VuScaleTexts(vuHorizontal, 72, 10, 2);
  ASSERT_EQ(horizontal.size(), 8);
  EXPECT_EQ(horizontal.first(), (TVuScaleText{QPoint(1, 2), "-12"}));
  EXPECT_EQ(horizontal[3], (TVuScaleText{QPoint(27, 2), "-3"}));
  EXPECT_EQ(horizontal.last(), (TVuScaleText{QPoint(66, 2), "12"}));
  // Halves go to even: L = 32.5 on a 37-wide box is round(32.5) + 1 = 33.
  EXPECT_EQ(VuScaleTexts(vuHorizontal, 37, 5, 0).last().At, QPoint(33, 0));
}

TEST(VuScales, PrecisionTextPositionsBySize) {
  struct Case {
    TVUSize size;
    TVuKind kind;
    int count;
    TVuScaleText first, last;
  };
  // On a 212-pixel box each level is one pixel: position = L + 1.
  const Case cases[] = {
      {siHigh, vuVertical, 18, {QPoint(1, 3), " 22"}, {QPoint(1, 203), "-80"}},
      {siHigh, vuHorizontal, 18, {QPoint(1, 1), "-80"}, {QPoint(201, 1), " 22"}},
      {siMedium, vuVertical, 9, {QPoint(1, 3), " 12"}, {QPoint(1, 95), "-36"}},
      {siMedium, vuHorizontal, 9, {QPoint(1, 1), "-36"}, {QPoint(97, 1), " 12"}},
      {SiSmall, vuVertical, 8, {QPoint(1, 3), " 12"}, {QPoint(1, 36), "-12"}},
      {SiSmall, vuHorizontal, 8, {QPoint(1, 1), "-12"}, {QPoint(33, 1), "12"}},  // 32.5 rounds to 32
      {static_cast<TVUSize>(7), vuVertical, 18, {QPoint(1, 3), " 22"}, {QPoint(1, 203), "-80"}},
  };
  for (const Case& c : cases) {
    const QList<TVuScaleText> texts = VuPrecisionScaleTexts(c.size, c.kind, 212, 212, 1);
    ASSERT_EQ(texts.size(), c.count) << c.size << c.kind;
    EXPECT_EQ(texts.first(), c.first) << c.size << c.kind;
    EXPECT_EQ(texts.last(), c.last) << c.size << c.kind;
  }
}

TEST(VuScales, PaintedLegendShowsItsTexts) {
  TdsVUPrecisionScale scale;
  scale.resize(30, 212);
  scale.SetMargin(1);
  scale.SetVUSize(siMedium);
  QPalette pal = scale.palette();
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::white);
  scale.setPalette(pal);
  const QImage picture = scale.grab().toImage();
  // Something white is written near the first text (y 3) and nothing below
  // the last one (y 95) plus a line.
  auto whiteIn = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (picture.pixelColor(x, y).lightness() > 128) return true;
    return false;
  };
  EXPECT_TRUE(whiteIn(3, 20));
  EXPECT_FALSE(whiteIn(95 + scale.fontMetrics().height() + 2, 212));
}

}  // namespace
}  // namespace talmaro::test
