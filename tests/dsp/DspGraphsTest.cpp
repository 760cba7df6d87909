// The DSP editors' graphs: the coordinate maps and the equaliser's band
// response against worked figures, the placing of the compressor's
// characteristic and of the filter's low-pass corner, the property clamps,
// and the painting, checked pixel by pixel on images rendered offscreen.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QImage>
#include <QLocale>
#include <QPainter>

#include "dsp/uDSPCompLimiter.h"
#include "dsp/uDSPHLPF.h"
#include "dsp/uLogScale.h"
#include "dsp/zolCompressor.h"
#include "dsp/zolEQ.h"
#include "dsp/zolFilter.h"

namespace talmaro::test {
namespace {

// A pixel still in this colour after Render was never painted. ScaleGrid therefore demands none of
// them, while the inactive compressor demands that all 600 * 600 are left.
const QColor kUnpainted(255, 0, 255);

// The control drawn on an image filled with a colour no graph uses, without
// the window background Qt would add.
QImage Render(QWidget& w) {
  // RGB32 carries no transparency, so pixelColor gives back opaque colours that compare equal to
  // the plain Qt colours the tests look for.
  QImage image(w.size(), QImage::Format_RGB32);
  image.fill(kUnpainted);
  w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The match is exact, so a pixel blended at the edge of a line or letter counts as neither colour.
// Tests on text therefore use lower bounds instead of exact counts.
bool Is(const QImage& image, int x, int y, const QColor& c) { return image.pixelColor(x, y) == c; }

// The area is cut to the image first, so callers may pass rectangles that run past an edge, as the
// label checks do with a width of 750 from the middle. An area wholly outside counts 0.
int Count(const QImage& image, const QColor& c, QRect area) {
  area &= image.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += Is(image, x, y, c);
  return n;
}

int Count(const QImage& image, const QColor& c) { return Count(image, c, image.rect()); }

// The topmost row holding colour C, at the middle of its pixels of that
// colour; (-1, -1) when there is none.
QPoint Topmost(const QImage& image, const QColor& c) {
  // Only the first and last match of the row count, so gaps between them are ignored: a flat peak
  // over columns 400 to 403 gives 401, and two separate peaks of equal height would give the point
  // between them.
  for (int y = 0; y < image.height(); ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
      if (Is(image, x, y, c)) {
        if (first < 0) first = x;
        last = x;
      }
    if (first >= 0) return {(first + last) / 2, y};
  }
  return {-1, -1};
}

// --- maps -------------------------------------------------------------------------------------

TEST(DspGraphMaps, RoundsHalvesToEven) {
  // Rounding halves away from zero would turn 0.5 into 1, 2.5 into 3, -0.5 into -1 and 284.5 into
  // 285, so these rows tell the two rules apart. 1.5 and 213.5 come out the same either way.
  const struct {
    double v;
    int expected;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {213.5, 214}, {284.5, 284}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.v), c.expected) << c.v;
  // Converting a NaN to int is undefined in C++, so the function has to catch it before the cast.
  // The agreed result is 0.
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(DspGraphMaps, LogScaleOfTheFilterEditorsSize) {
  // The plot spans columns 50 to 700 and rows 0 to 410. For 1000 Hz, (3 - 1) / (log10(20000) - 1)
  // = 0.606 of 650 columns gives 393.8, so column 444. One dB is 410 / 48 = 8.54 rows, so 6 dB
  // lies 51.25 above 205, at 153.75, rounded to 154.
  const TPlotRect plot = PlotInside(QSize(750, 410), 50, 0);
  EXPECT_EQ(LogFreqToX(plot, 10), 50);
  EXPECT_EQ(LogFreqToX(plot, 20000), 700);
  EXPECT_EQ(LogFreqToX(plot, 1000), 444);
  EXPECT_EQ(LogDbToY(plot, 0), 205);
  EXPECT_EQ(LogDbToY(plot, 24), 0);
  EXPECT_EQ(LogDbToY(plot, -24), 410);
  EXPECT_EQ(LogDbToY(plot, 6), 154);
  // Levels beyond the axis stay on its ends.
  EXPECT_EQ(LogDbToY(plot, 40), 0);
  EXPECT_EQ(LogDbToY(plot, -100), 410);
  // Label rows: an eighth of the height apart; an unknown level the middle.
  const struct {
    int db, y;
  } rows[] = {{24, 0}, {18, 51}, {6, 153}, {0, 204}, {-6, 255}, {-24, 408}, {7, 204}, {100, 204}};
  // The step is a whole number of rows, 410 / 8 cut to 51, so the label rows drift from the exact
  // map: 0 dB is labelled at 4 * 51 = 204 while LogDbToY gives 205, and -24 dB at 408 instead of
  // 410.
  for (const auto& r : rows) EXPECT_EQ(LogGridY(plot, r.db), r.y) << r.db;
}

TEST(DspGraphMaps, EqualiserPlotIsFixedInsideTheControl) {
  // The margins are 40 columns at each side and 20 rows at top and bottom. That leaves rows 20 to
  // 388, whose middle, 204, is the 0 dB row the painting tests look at.
  const TPlotRect plot = EqPlot(QSize(749, 408));
  EXPECT_EQ(plot.Left, 40);
  EXPECT_EQ(plot.Right, 709);
  EXPECT_EQ(plot.Top, 20);
  EXPECT_EQ(plot.Bottom, 388);
  EXPECT_EQ(LogDbToY(plot, 0), 204);
  EXPECT_EQ(LogFreqToX(plot, 10), 40);
  EXPECT_EQ(LogFreqToX(plot, 20000), 709);
  // The control's own maps must agree with the free functions on EqPlot, since the painting tests
  // find their pixels through the control.
  TzolEQ eq;
  eq.resize(749, 408);
  EXPECT_EQ(eq.DbToY(0), 204);
  EXPECT_EQ(eq.FreqToX(20000), 709);
  // One evaluation per plot column, from 10 Hz on.
  const std::vector<double> steps = EqCurveSteps(plot);
  ASSERT_FALSE(steps.empty());
  EXPECT_DOUBLE_EQ(steps.front(), 1.0);
  EXPECT_NEAR(double(steps.size()), plot.W(), 1);
  EXPECT_LT(steps.back(), std::log10(20000.0));
}

TEST(DspGraphMaps, CompressorAxesOfASquarePlot) {
  const TCompressorPlot plot = CompressorPlot(QSize(600, 600), 50);
  EXPECT_EQ(plot.X0, 336);
  EXPECT_EQ(plot.Y0, 264);
  // In this plot each side of zero has a scale of its own: 286 pixels for the 50 dB below and 214
  // for the 30 dB above. So -10 dB lies 57 columns left of 336, at 279, but +10 dB lies 71 right,
  // at 407.
  const struct {
    double v;
    int x, y;
  } cases[] = {{0, 336, 264}, {30, 550, 50}, {-50, 50, 550}, {10, 407, 193}, {-42, 96, 504}, {-10, 279, 321}};
  for (const auto& c : cases) {
    EXPECT_EQ(CompInToX(plot, c.v), c.x) << c.v;
    EXPECT_EQ(CompOutToY(plot, c.v), c.y) << c.v;
  }
}

// --- equaliser band -------------------------------------------------------------------------

TEST(DspGraphEqBand, BellOfQOneAtOneKilohertz) {
  // The bandwidth is in decades. 2.618034 is the ratio r of the band's edges for which sqrt(r) - 1
  // / sqrt(r) equals 1 / Q, here 1.618034 squared.
  EXPECT_NEAR(EqBandwidth(1.0), std::log10(2.618034), 1e-6);
  EXPECT_NEAR(EqBandwidth(1.0), 0.41798, 1e-5);
  const double bw = EqBandwidth(1.0);
  // One bandwidth from the centre the level is (1/2 - 1/17) / (1 - 1/17) = 15/32 of the gain, so
  // 12 dB gives 5.625. The bell ends four bandwidths out, 1.672 decades from 1000 Hz, which is
  // about 46980 Hz above and 21.29 Hz below. 47000 and 21.2 lie just outside, and a cut mirrors a
  // boost.
  const struct {
    double logF, gain, expected;
  } cases[] = {
      {3, 12, 12},
      {3 + bw, 12, 5.625},
      {3 - bw, 12, 5.625},
      {3, -12, -12},
      {3 + bw, -12, -5.625},
      {std::log10(47000.0), 12, 0},
      {std::log10(90000.0), 12, 0},
      {std::log10(21.2), 12, 0},
      {1, 12, 0},
      {std::log10(47000.0), -12, 0},
      {std::log10(21.2), -12, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(EqBandLevel(c.logF, 1000, c.gain, 1.0), c.expected, 1e-9) << c.logF;
  // Just inside the four bandwidths the bell still lifts.
  EXPECT_GT(EqBandLevel(std::log10(46000.0), 1000, 12, 1.0), 0);
  EXPECT_GT(EqBandLevel(std::log10(21.4), 1000, 12, 1.0), 0);
}

TEST(DspGraphEqBand, AgreesWithTheStoredConstants) {
  // t0 is the raw bell at the centre, 1 / 1.65685425, and t16 the raw bell four bandwidths out, t0
  // / 17. Subtracting t16 brings the bell to 0 at that distance, and dividing by t0 - t16 makes
  // the centre reach the full gain.
  const double t0 = 0.60355339040836, t16 = 0.035503140612256;
  // The distances u, in bandwidths, stop at 3.9 because the plain formula turns negative beyond 4,
  // where EqBandLevel gives 0 instead.
  for (double q : {0.1, 0.7, 1.0, 4.5, 20.0})
    for (double u : {0.0, 0.3, 1.0, 2.2, 3.9}) {
      const double logF = 2.5 + u * EqBandwidth(q);
      const double t = 1 / ((1 + u * u) * 1.65685425);
      EXPECT_NEAR(EqBandLevel(logF, std::pow(10.0, 2.5), 9, q), 9 * (t - t16) / (t0 - t16), 1e-6) << q << " " << u;
    }
}

TEST(DspGraphEqBand, BandsThatAddNothingAndOddValues) {
  // The result must be exactly 0, not merely small, so that such a band leaves the sum of the
  // others untouched. A Q of 0 has no 1 / Q and a frequency of 0 no finite logarithm, so both need
  // catching before the formula.
  const struct {
    const char* name;
    double fc, gain, q;
  } silent[] = {{"Q 0", 1000, 12, 0},
                {"frequency 0", 0, 12, 1},
                {"frequency below 1", 0.5, 12, 1},
                {"gain 0", 1000, 0, 1},
                {"no number", std::nan(""), 12, 1}};
  for (const auto& s : silent)
    for (double logF : {1.0, 3.0, 4.3}) EXPECT_EQ(EqBandLevel(logF, s.fc, s.gain, s.q), 0) << s.name;
  // Odd values from a block stay finite: a Q just above 0 lifts everything,
  // a negative Q acts as its size.
  EXPECT_TRUE(std::isfinite(EqBandLevel(3, 1000, 12, 1e-12)));
  EXPECT_DOUBLE_EQ(EqBandLevel(3.2, 1000, 12, -2), EqBandLevel(3.2, 1000, 12, 2));
}

// --- compressor characteristic ----------------------------------------------------------------

TEST(DspGraphCompressor, PlacesTheCharacteristicsPoints) {
  const TCompressorPlot square = CompressorPlot(QSize(600, 600), 50);
  // P0 is the start at -42 dB in, P1 the knee at T in and T + G out, and P2 the end at +30 dB in
  // and 30 / R + G out. For T 0, R 4 the end is at 7.5 dB, 53.5 rows above 264, which is 210.5 and
  // rounds to the even 210. Where 30 / R does not exceed T, P2 takes the knee's row.
  const struct {
    const char* name;
    int t;
    double r, g;
    QPoint p0, p1, p2;
    bool upper, markP2;
  } cases[] = {
      // The unity line from -42 through the knee to +30.
      {"R 1, G 0", 0, 1, 0, {96, 504}, {336, 264}, {550, 50}, true, true},
      {"R 1, G 0, T -42", -42, 1, 0, {96, 504}, {96, 504}, {550, 50}, true, true},
      // 30 / R = 15 lies below the threshold's 20: the upper segment is flat.
      {"T 20, R 2", 20, 2, 0, {96, 504}, {479, 121}, {550, 121}, true, false},
      {"T 0, R 4", 0, 4, 0, {96, 504}, {336, 264}, {550, 210}, true, true},
      // Make-up gain lifts the knee above the top: it moves down to the top
      // edge and left as far; P2 meets the top along the slope.
      {"T 22, R 1, G 40", 22, 1, 40, {96, 275}, {264, 50}, {279, 50}, false, false},
      // T x R = 30: the upper segment is flat and above the top, so it stays
      // on the top edge where it is.
      {"T 15, R 2, G 20", 15, 2, 20, {96, 390}, {407, 50}, {550, 50}, false, false},
  };
  // For T 15, R 2, G 20 the knee is at 15 dB in and 35 out, column 443 and row 14. That is 36 rows
  // above the top edge at 50, so it moves down 36 and left 36, to column 407. For T 22, R 1, G 40
  // the line would end at 70 dB out; following slope 1 back to 30 dB out gives -10 dB in, column
  // 279.
  for (const auto& c : cases) {
    const TCompressorCurve curve = CompressorCurve(square, c.t, c.r, c.g);
    EXPECT_EQ(curve.P0, c.p0) << c.name;
    EXPECT_EQ(curve.P1, c.p1) << c.name;
    EXPECT_EQ(curve.P2, c.p2) << c.name;
    EXPECT_EQ(curve.Upper, c.upper) << c.name;
    EXPECT_EQ(curve.MarkP2, c.markP2) << c.name;
  }
}

TEST(DspGraphCompressor, HoldsThePointsInsideANarrowPlot) {
  // 200 wide, 500 high: -42 dB in lies left of the plot and +30 dB right.
  const TCompressorPlot narrow = CompressorPlot(QSize(300, 600), 50);
  // These two guard the test itself: if the scale ever made both points fit, the checks below
  // would pass without any clamping taking place.
  ASSERT_LT(CompInToX(narrow, -42), 50);
  ASSERT_GT(CompInToX(narrow, 30), 250);
  // With the threshold at -42 the knee coincides with the start, so both are held at the left
  // edge. Only the columns move; the rows stay those of the unclamped levels.
  const TCompressorCurve curve = CompressorCurve(narrow, -42, 1, 0);
  EXPECT_EQ(curve.P0, QPoint(50, CompOutToY(narrow, -42)));
  EXPECT_EQ(curve.P1, QPoint(50, CompOutToY(narrow, -42)));
  EXPECT_EQ(curve.P2, QPoint(250, CompOutToY(narrow, 30)));

  // A gain below the range (only through the plain function) puts P0 below
  // the bottom: it moves to the bottom edge.
  const TCompressorPlot square = CompressorPlot(QSize(600, 600), 50);
  EXPECT_EQ(CompressorCurve(square, 0, 1, -20).P0, QPoint(CompInToX(square, -22), 550));
}

TEST(DspGraphCompressor, DegenerateSlopesStayFinite) {
  const TCompressorPlot square = CompressorPlot(QSize(600, 600), 50);
  // T = 30 makes the slope's denominator 0, R = 0 the top value infinite.
  for (const auto& [t, r] : {std::pair{30, 2.0}, {30, 1.0}, {0, 0.0}, {22, 1e-9}}) {
    const TCompressorCurve c = CompressorCurve(square, t, r, 0);
    for (QPoint p : {c.P0, c.P1, c.P2}) {
      EXPECT_LT(std::abs(p.x()), 1'000'000'000) << t << " " << r;
      EXPECT_LT(std::abs(p.y()), 1'000'000'000) << t << " " << r;
    }
  }
}

// --- filter shapes ----------------------------------------------------------------------------

TEST(DspGraphFilter, HoldsTheLowPassInsideThePlot) {
  const TPlotRect plot = PlotInside(QSize(750, 410), 50, 0);
  // T lies at twice the corner on the -24 dB row: 2000 Hz is column 503. For 12000 Hz it would be
  // column 716, so the tail is cut at 700. Its slope of 154 rows over 39 columns is taken as a
  // whole 3, and 23 columns on from R that gives 256 + 69 = 325. At 9999 Hz the end, 19998 Hz,
  // still rounds to column 700, so nothing is cut.
  const struct {
    int hz;
    QPoint r, t;
    bool tail;
  } cases[] = {
      {1000, {464, 256}, {503, 410}, true},
      // The tail's end beyond the right edge: along the tail to the edge.
      {12000, {677, 256}, {700, 325}, true},
      {9999, {661, 256}, {700, 410}, true},
      // The start beyond the edge too: no tail.
      {20000, {700, 213}, {700, 196}, false},
      {30000, {700, 143}, {700, 91}, false},
  };
  for (const auto& c : cases) {
    const TLowPassShape s = LowPassShape(plot, c.hz);
    EXPECT_EQ(s.R, c.r) << c.hz;
    EXPECT_EQ(s.T, c.t) << c.hz;
    EXPECT_EQ(s.TailShown, c.tail) << c.hz;
    // The arc's start is tied to R as it stands after being held inside the plot, so the offset of
    // 3 must also be right in the rows where R was moved.
    EXPECT_EQ(s.ArcFrom, s.R - QPoint(3, 0)) << c.hz;
  }
  // A plot two pixels wide: the slopes' runs are 0, nothing divides by them.
  const TLowPassShape tiny = LowPassShape(PlotInside(QSize(100, 410), 49, 0), 12000);
  EXPECT_LE(tiny.T.x(), 51);
  // The high-pass slope rises from the bottom row at half the corner, 50 Hz here, and its arc
  // starts on the 0 dB row at twice the corner, 200 Hz. The painting test below measures the slope
  // and the pass band between these same frequencies.
  const THighPassShape high = HighPassShape(plot, 100);
  EXPECT_EQ(high.LineFrom, QPoint(LogFreqToX(plot, 50), 410));
  EXPECT_EQ(high.ArcFrom, QPoint(LogFreqToX(plot, 200), 205));
}

// --- properties -----------------------------------------------------------------------------

TEST(DspGraphProperties, ConstructionValues) {
  TzolFilter filter;
  EXPECT_FALSE(filter.Active());
  EXPECT_EQ(filter.BackGroundColor(), QColor(Qt::black));
  EXPECT_EQ(filter.GridColor(), QColor(Qt::white));
  EXPECT_EQ(filter.AnchoEtiquetasDB(), 0);
  EXPECT_EQ(filter.AnchoEtiquetasFREQ(), 0);
  EXPECT_FALSE(filter.PaintXScale());
  EXPECT_FALSE(filter.PaintYScale());

  TzolEQ eq;
  EXPECT_FALSE(eq.Active());
  EXPECT_EQ(eq.EQColor(), QColor(Qt::red));
  // The bands do not start in ascending order: low begins at 325 Hz, above both mids. Code must
  // not take the band numbers as sorted by frequency.
  EXPECT_EQ(eq.LowFreq(), 325);
  EXPECT_EQ(eq.Mid1Freq(), 20);
  EXPECT_EQ(eq.Mid2Freq(), 100);
  EXPECT_EQ(eq.HighFreq(), 1000);
  EXPECT_DOUBLE_EQ(eq.Mid2Q(), 1.0);
  EXPECT_EQ(eq.LowColor(), QColor(Qt::yellow));
  EXPECT_EQ(eq.Mid1Color(), QColor(0, 255, 0));
  EXPECT_EQ(eq.Mid2Color(), QColor(0, 255, 255));
  EXPECT_FALSE(eq.ViewLow() || eq.ViewMid1() || eq.ViewMid2() || eq.ViewHigh());

  // Threshold 0, ratio 1 and gain 0 together describe the unity line, so a new compressor graph
  // shows no compression until it is set.
  TzolCompressor comp;
  EXPECT_FALSE(comp.Active());
  EXPECT_EQ(comp.AnchoEtiquetas(), 0);
  EXPECT_EQ(comp.Threshold(), 0);
  EXPECT_DOUBLE_EQ(comp.Ratio(), 1.0);
  EXPECT_DOUBLE_EQ(comp.Gain(), 0);
  EXPECT_EQ(comp.LineColor(), QColor(Qt::black));
  EXPECT_FALSE(comp.ShowReferenceLine());
}

TEST(DspGraphProperties, SettersClamp) {
  TzolCompressor comp;
  // The lower limit is the level where the characteristic starts. The upper one keeps T away from
  // 30, where the slope's denominator becomes 0.
  const struct { int set, stored; } thresholds[] = {{30, 22}, {-60, -42}, {22, 22}, {-42, -42}, {5, 5}};
  for (const auto& c : thresholds) {
    comp.SetThreshold(c.set);
    EXPECT_EQ(comp.Threshold(), c.stored) << c.set;
  }
  // A NaN fails every comparison and would pass through std::clamp unchanged, so the ratio setter
  // needs a check of its own to store 1.
  const struct {
    double set, stored;
  } ratios[] = {{0.5, 1}, {80, 50}, {4.5, 4.5}, {std::nan(""), 1}}, gains[] = {{-3, 0}, {50, 40}, {12, 12}};
  for (const auto& c : ratios) {
    comp.SetRatio(c.set);
    EXPECT_DOUBLE_EQ(comp.Ratio(), c.stored) << c.set;
  }
  for (const auto& c : gains) {
    comp.SetGain(c.set);
    EXPECT_DOUBLE_EQ(comp.Gain(), c.stored) << c.set;
  }

  TzolFilter filter;
  // Each value goes to both setters. The high-pass corner is kept within 20 to 1000 Hz and the
  // low-pass corner at 1000 Hz or above, with 30000 stored as given although it lies beyond the 20
  // kHz axis. The two corners can meet at 1000 but not cross.
  const struct {
    int set, high, low;
  } corners[] = {{5, 20, 1000}, {2000, 1000, 2000}, {500, 500, 1000}, {30000, 1000, 30000}, {150, 150, 1000}};
  for (const auto& c : corners) {
    filter.SetHighFreq(c.set);
    filter.SetLowFreq(c.set);
    EXPECT_EQ(filter.HighFreq(), c.high) << c.set;
    EXPECT_EQ(filter.LowFreq(), c.low) << c.set;
  }
}

TEST(DspGraphProperties, EqualiserCountsOneCurveDrawingPerBatch) {
  TzolEQ eq;
  // Setting a band while inactive stores the value and draws no curve; switching active draws it
  // once with all that was stored.
  eq.SetBandGain(TzolEQ::bLow, 6);
  EXPECT_EQ(eq.CurveDraws(), 0) << "inactive";
  eq.SetActive(true);
  EXPECT_EQ(eq.CurveDraws(), 1);
  // This is the pattern for changing several bands cheaply: switch off, set, switch on. The four Q
  // changes cost one drawing, so the count goes from 1 to 2.
  eq.SetActive(false);
  for (int b = 0; b < 4; ++b) eq.SetBandQ(b, 2);
  eq.SetActive(true);
  EXPECT_EQ(eq.CurveDraws(), 2);
  // Band numbers out of range name the nearest band.
  eq.SetBandFreq(7, 5000);
  EXPECT_EQ(eq.HighFreq(), 5000);
}

// --- painting -------------------------------------------------------------------------------

class DspGraphPainting : public ::testing::Test {
 protected:
  // The filter editor's graph at 750 x 410.
  static void FilterLook(TzolFilter& f) {
    // This mirrors what the last test expects of the filter editor's graph. A yellow line differs
    // from the white grid and the red markers, so counting yellow isolates the curve and its
    // labels.
    f.resize(750, 410);
    f.SetAnchoEtiquetasDB(50);
    f.SetAnchoEtiquetasFREQ(0);
    f.SetLineColor(Qt::yellow);
  }
};

TEST_F(DspGraphPainting, ScaleGrid) {
  TLogScale scale;
  scale.resize(750, 410);
  scale.SetAnchoEtiquetasDB(50);
  const QImage image = Render(scale);
  EXPECT_TRUE(Is(image, 10, 10, Qt::black)) << "background";
  EXPECT_TRUE(Is(image, 50, 100, Qt::white)) << "frame";
  // The right frame line is at 699, one short of the plot's Right of 700, so the interior is
  // columns 51 to 698. These are the 648 pixels rowWhite covers.
  EXPECT_TRUE(Is(image, 699, 100, Qt::white)) << "frame";
  const auto rowWhite = [&](int y) { return Count(image, Qt::white, QRect(51, y, 648, 1)); };
  const auto columnWhite = [&](int x) { return Count(image, Qt::white, QRect(x, 1, 1, 408)); };
  EXPECT_EQ(rowWhite(205), 648) << "0 dB solid";
  // The bounds only tell a dotted line from a solid or a missing one, without fixing the dash
  // pattern. Crossing vertical grid lines add white pixels of their own to the row.
  for (int db : {6, -18}) {
    const int y = scale.DbToY(db);
    EXPECT_GT(rowWhite(y), 150) << db;
    EXPECT_LT(rowWhite(y), 500) << db << " dotted";
  }
  for (int hz : {100, 1000, 10000}) EXPECT_GE(columnWhite(scale.FreqToX(hz)), 407) << hz << " Hz solid";
  for (int hz : {30, 700, 5000, 19000}) {
    EXPECT_GT(columnWhite(scale.FreqToX(hz)), 100) << hz;
    EXPECT_LT(columnWhite(scale.FreqToX(hz)), 350) << hz << " Hz dotted";
  }
  EXPECT_EQ(Count(image, kUnpainted), 0);

  // Labels write into their bands only when asked.
  scale.SetAnchoEtiquetasFREQ(20);
  // The area stops at column 44, short of the frame at 50, so the frame is not taken for text. The
  // count with labels off is the baseline the labels must exceed.
  const int labelsOff = Count(Render(scale), Qt::white, QRect(0, 0, 45, 410));
  scale.SetPaintYScale(true);
  EXPECT_GT(Count(Render(scale), Qt::white, QRect(0, 0, 45, 410)), labelsOff + 50);
  scale.SetPaintXScale(true);
  // (the steps that would run into each other are left out)
  EXPECT_GT(Count(Render(scale), Qt::white, QRect(0, 392, 750, 18)), 30);
}

TEST_F(DspGraphPainting, FilterPassBandAlone) {
  TzolFilter filter;
  FilterLook(filter);
  EXPECT_EQ(Count(Render(filter), Qt::yellow), 0) << "inactive: the scale alone";
  filter.SetActive(true);
  const QImage image = Render(filter);
  // Unlike the grid row, the pass band includes both ends, columns 50 to 700, which makes 651
  // pixels.
  EXPECT_EQ(Count(image, Qt::yellow, QRect(50, 205, 651, 1)), 651) << "pass band from 10 Hz to 20 kHz";
  EXPECT_EQ(Count(image, Qt::yellow) - Count(image, Qt::yellow, QRect(0, 203, 750, 5)), 0) << "nothing else";
}

TEST_F(DspGraphPainting, FilterCornersAndLabels) {
  TzolFilter filter;
  FilterLook(filter);
  filter.SetActive(true);
  filter.SetViewHighPass(true);
  filter.SetHighFreq(100);
  QImage image = Render(filter);
  const int xh = filter.FreqToX(100);
  EXPECT_TRUE(Is(image, xh, 205, Qt::red)) << "high-pass marker's plus";
  EXPECT_GT(Count(image, Qt::yellow, QRect(filter.FreqToX(200), 204, 300, 3)), 250) << "pass band from 2 H";
  // The area ends at 30 Hz, well before the slope's foot at 50 Hz, so any yellow in it could only
  // come from a pass band drawn too far left.
  EXPECT_EQ(Count(image, Qt::yellow, QRect(50, 204, filter.FreqToX(30) - 50, 3)), 0) << "no pass band below";
  EXPECT_GT(Count(image, Qt::yellow, QRect(filter.FreqToX(50), 300, filter.FreqToX(80) - filter.FreqToX(50), 110)), 10)
      << "the slope";

  const int textHeight = QFontMetrics(filter.font()).height();
  // Half a text height below the 4 dB row the scan passes through the letters whatever the font's
  // size, and stays above the pass band on the 0 dB row.
  const int labelRow = filter.DbToY(4) + textHeight / 2;
  filter.SetViewHighPass(false);
  filter.SetViewLowPass(true);
  // The two corners lie on either side of 10000 Hz, where the label changes sides. At 12000 Hz the
  // marker is at column 656, with only 44 columns left before the plot's edge, so the text goes to
  // its left.
  for (int hz : {12000, 9999}) {
    filter.SetLowFreq(hz);
    image = Render(filter);
    const int x = filter.FreqToX(hz);
    EXPECT_TRUE(Is(image, x, 205, Qt::red)) << hz;
    const int left = Count(image, Qt::yellow, QRect(0, labelRow, x - 6, 1));
    const int right = Count(image, Qt::yellow, QRect(x + 4, labelRow, 750, 1));
    if (hz >= 10000) {
      EXPECT_GT(left, 0) << hz << ": the label ends at the marker";
      EXPECT_EQ(right, 0) << hz;
    } else {
      EXPECT_EQ(left, 0) << hz << ": the label starts at the marker";
      EXPECT_GT(right, 0) << hz;
    }
  }
  // The thousands separator follows the default locale, so it is fixed for these two lines and put
  // back for later tests. The checks are EXPECT, which continue after a failure, so the locale is
  // restored even then.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(TzolFilter::LowLabel(12000), QStringLiteral("LO: 12,000Hz "));
  EXPECT_EQ(TzolFilter::HighLabel(150), QStringLiteral("HI: 150Hz "));
  QLocale::setDefault(saved);
}

TEST_F(DspGraphPainting, EqualiserScaleAloneWhileInactive) {
  TzolEQ eq;
  eq.resize(749, 408);
  // Gain and view are set so that there is a curve to show; only the inactive state keeps it away.
  eq.SetBandGain(TzolEQ::bLow, 12);
  eq.SetBandView(TzolEQ::bLow, true);
  const QImage image = Render(eq);
  EXPECT_EQ(Count(image, Qt::red), 0);
  EXPECT_EQ(Count(image, Qt::yellow), 0);
  EXPECT_EQ(Count(image, Qt::white, QRect(41, 204, 667, 1)), 667) << "0 dB solid";
  EXPECT_TRUE(Is(image, 2, 2, Qt::black));
}

TEST_F(DspGraphPainting, EqualiserSumPeaksAtTheBandsCentre) {
  TzolEQ eq;
  eq.resize(749, 408);
  eq.SetBandFreq(TzolEQ::bHigh, 1000);
  eq.SetBandGain(TzolEQ::bHigh, 12);
  eq.SetActive(true);
  const QImage image = Render(eq);
  const QPoint top = Topmost(image, Qt::red);
  EXPECT_NEAR(top.x(), eq.FreqToX(1000), 2);
  EXPECT_NEAR(top.y(), eq.DbToY(12), 2);
  EXPECT_TRUE(Is(image, eq.FreqToX(10000), 204, Qt::white)) << "0 dB line over the curve";
}

TEST_F(DspGraphPainting, EqualiserBandsByTheirViewFlags) {
  TzolEQ eq;
  eq.resize(749, 408);
  eq.SetBandFreq(TzolEQ::bLow, 100);
  eq.SetBandGain(TzolEQ::bLow, 12);
  eq.SetBandView(TzolEQ::bLow, true);
  eq.SetBandFreq(TzolEQ::bMid1, 300);
  eq.SetBandGain(TzolEQ::bMid1, 12);
  eq.SetActive(true);
  QImage image = Render(eq);
  const QPoint low = Topmost(image, Qt::yellow);
  EXPECT_NEAR(low.x(), eq.FreqToX(100), 2);
  EXPECT_NEAR(low.y(), eq.DbToY(12), 1);
  EXPECT_EQ(Count(image, QColor(0, 255, 0)), 0) << "mid 1 not shown on its own";
  // The sum must rise clearly above either band alone. If both had Q 1, each would add about 4.8
  // dB at the other's centre, for roughly 16.8 dB in all. A smaller y is a higher level.
  EXPECT_LT(Topmost(image, Qt::red).y(), eq.DbToY(14)) << "the sum over both";

  // Bands that add nothing: no Q, no frequency.
  eq.SetBandQ(TzolEQ::bLow, 0);
  eq.SetBandFreq(TzolEQ::bMid1, 0);
  image = Render(eq);
  // Topmost gives -1 when there is no red, so this also demands that the flat sum is still drawn.
  // Row 202 leaves two rows above the 0 dB line for the pen's width.
  EXPECT_GE(Topmost(image, Qt::red).y(), 202);
  EXPECT_EQ(Count(image, Qt::yellow, QRect(0, 0, 749, 202)), 0);
}

TEST_F(DspGraphPainting, CompressorDrawsNothingWhileInactive) {
  TzolCompressor comp;
  comp.resize(600, 600);
  comp.SetAnchoEtiquetas(50);
  comp.SetLineColor(Qt::yellow);
  // The other two graphs still paint their scale while inactive; this one leaves even its
  // background untouched, so whatever lies beneath shows through.
  EXPECT_EQ(Count(Render(comp), kUnpainted), 600 * 600);
}

TEST_F(DspGraphPainting, CompressorCharacteristic) {
  TzolCompressor comp;
  comp.resize(600, 600);
  comp.SetAnchoEtiquetas(50);
  comp.SetPaintXScale(true);
  comp.SetPaintYScale(true);
  comp.SetLineColor(Qt::yellow);
  comp.SetActive(true);
  QImage image = Render(comp);
  EXPECT_TRUE(Is(image, 3, 3, Qt::black));
  // The span covers columns 60 to 319, which keeps it clear of the frame at 50 and of the red knee
  // marker at 336. The column check below likewise stops at row 250, before the knee at 264.
  EXPECT_EQ(Count(image, Qt::white, QRect(60, 264, 260, 1)), 260) << "0 dB out solid";
  EXPECT_EQ(Count(image, Qt::white, QRect(336, 51, 1, 200)), 200) << "0 dB in solid";
  // The unity line, its three markers and no reference line.
  for (int v : {-30, -20, 10, 20}) EXPECT_TRUE(Is(image, comp.InToX(v), comp.OutToY(v), Qt::yellow)) << v;
  for (QPoint p : {QPoint(96, 504), QPoint(336, 264), QPoint(550, 50)}) EXPECT_TRUE(Is(image, p.x(), p.y(), Qt::red));
  EXPECT_EQ(Count(image, Qt::cyan), 0);
  // The threshold label's box below right of the knee.
  EXPECT_TRUE(Is(image, 336 + 4, 264 + 8, Qt::yellow));

  // The reference line shows beside a compressing characteristic.
  comp.SetRatio(4);
  comp.SetShowReferenceLine(true);
  EXPECT_GT(Count(Render(comp), Qt::cyan), 100);
  comp.SetShowReferenceLine(false);

  // T 20, R 2: flat from the knee on, no marker at its end.
  comp.SetThreshold(20);
  comp.SetRatio(2);
  image = Render(comp);
  const TCompressorCurve c = CompressorCurve(comp.Plot(), 20, 2, 0);
  // The scan starts 8 columns past the knee to clear its marker and ends before column 550. With
  // the knee at 479 that is 71 - 10 = 61 pixels, all of which must be yellow.
  EXPECT_EQ(Count(image, Qt::yellow, QRect(c.P1.x() + 8, c.P1.y(), c.P2.x() - c.P1.x() - 10, 1)),
            c.P2.x() - c.P1.x() - 10);
  EXPECT_TRUE(Is(image, c.P1.x(), c.P1.y(), Qt::red));
  EXPECT_FALSE(Is(image, c.P2.x(), c.P2.y(), Qt::red));
}

// Labels that would run into each other are left out, the most telling
// kept: the graphs at their smallest, at a middle width and wide.
TEST_F(DspGraphPainting, AxisLabelsNeverRunIntoEachOther) {
  // Returns the texts of the first pair whose boxes overlap, so a failure names the labels
  // concerned; an empty string means no pair does.
  const auto apart = [](const QList<TGraphLabel>& labels) {
    for (qsizetype i = 0; i < labels.size(); ++i)
      for (qsizetype j = i + 1; j < labels.size(); ++j)
        if (labels[i].Box.intersects(labels[j].Box))
          return QString(labels[i].Text + QStringLiteral(" meets ") + labels[j].Text).toStdString();
    return std::string();
  };
  const auto texts = [](const QList<TGraphLabel>& labels) {
    QStringList out;
    for (const TGraphLabel& l : labels) out << l.Text;
    return out;
  };
  TLogScaleLook look;  // as the equaliser draws its scale
  look.Side = 40;
  look.Band = 20;
  look.XScale = look.YScale = true;
  for (const QSize size : {QSize(240, 140), QSize(400, 200), QSize(1400, 600)}) {
    SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
    QImage image(size, QImage::Format_RGB32);
    // The image is never filled, because only the returned label list is examined and no pixel is
    // read.
    QPainter canvas(&image);
    const QList<TGraphLabel> labels = DrawLogScale(canvas, size, look);
    EXPECT_EQ(apart(labels), "");
    const QStringList shown = texts(labels);
    for (const char* kept : {"10", "100", "1K", "10K", "  0 db", "+24 db"})
      EXPECT_TRUE(shown.contains(QString::fromLatin1(kept))) << kept;
    // The levels from +24 to -24 in steps of 6 make nine, of which eight remain; the other 14 are
    // frequencies.
    if (size.width() >= 1400) {
      // Room for all but "-24 db", which meets "10" in the corner.
      EXPECT_EQ(shown.size(), 8 + 14);
    }
  }
  for (const int side : {300, 600}) {
    SCOPED_TRACE(side);
    TzolCompressor comp;
    comp.resize(side, side);
    comp.SetAnchoEtiquetas(50);
    comp.SetPaintXScale(true);
    comp.SetPaintYScale(true);
    comp.SetActive(true);
    // The image is discarded: this call is here to run the painting, after which Labels() is read.
    Render(comp);
    EXPECT_EQ(apart(comp.Labels()), "");
    const QStringList shown = texts(comp.Labels());
    for (const char* kept : {"-40 db", "0 db", "30 db", "+30 db", "-40 db"})
      EXPECT_TRUE(shown.contains(QString::fromLatin1(kept))) << kept;
    if (side >= 600) {
      EXPECT_EQ(shown.size(), 16) << "room for all";
    }
  }
}

TEST_F(DspGraphPainting, OddValuesPaintWithoutFault) {
  // Values an editor may take from a controller's block, and sizes smaller
  // than the label bands.
  for (QSize size : {QSize(750, 410), QSize(60, 30), QSize(1, 1)}) {
    TzolFilter filter;
    filter.resize(size);
    filter.SetAnchoEtiquetasDB(50);
    filter.SetAnchoEtiquetasFREQ(20);
    filter.SetActive(true);
    filter.SetViewHighPass(true);
    filter.SetViewLowPass(true);
    // The tail ends at twice the corner, and twice this value no longer fits in an int.
    filter.SetLowFreq(std::numeric_limits<int>::max());
    EXPECT_FALSE(Render(filter).isNull());

    TzolEQ eq;
    eq.resize(size);
    eq.SetBandQ(TzolEQ::bLow, 1e-12);
    // With so small a Q the bell is practically flat, so this gain lifts the whole width by about
    // 1e9 dB, far beyond any row of the control.
    eq.SetBandGain(TzolEQ::bLow, 1e9);
    eq.SetBandFreq(TzolEQ::bMid1, -5);
    eq.SetBandGain(TzolEQ::bMid2, std::nan(""));
    eq.SetBandQ(TzolEQ::bHigh, -3);
    for (int b = 0; b < 4; ++b) eq.SetBandView(b, true);
    eq.SetActive(true);
    EXPECT_FALSE(Render(eq).isNull());

    TzolCompressor comp;
    comp.resize(size);
    comp.SetAnchoEtiquetas(50);
    // All three values are the setters' upper limits. Together they put the knee at 62 dB out, far
    // above the 30 dB top, so the path that moves it back to the edge is painted too.
    comp.SetThreshold(22);
    comp.SetRatio(50);
    comp.SetGain(40);
    comp.SetActive(true);
    // The image is valid for any size that is not empty, so the real check in this test is that
    // each painting comes to its end.
    EXPECT_FALSE(Render(comp).isNull());
  }
}

// --- the editors' graphs ------------------------------------------------------------------

TEST(DspGraphEditors, FilterAndCompressorEditorsSetTheirGraphs) {
  TfmDSPHLPF filter;
  const TzolFilter& f = *filter.Graph;
  EXPECT_FALSE(f.Active());
  EXPECT_EQ(f.AnchoEtiquetasDB(), 50);
  EXPECT_EQ(f.AnchoEtiquetasFREQ(), 0);
  EXPECT_FALSE(f.PaintXScale() || f.PaintYScale() || f.ViewHighPass() || f.ViewLowPass());
  EXPECT_EQ(f.LineColor(), QColor(Qt::yellow));
  EXPECT_EQ(f.FreqColor(), QColor(Qt::black));
  // Both corners start at the lower limit of their setters, and the filter graph stays inactive
  // with neither pass shown, whereas the compressor's graph below is active from the start.
  EXPECT_EQ(f.HighFreq(), 20);
  EXPECT_EQ(f.LowFreq(), 1000);

  TfmDSPCompLimiter comp;
  const TzolCompressor& g = *comp.Graph;
  EXPECT_TRUE(g.Active());
  EXPECT_EQ(g.BackGroundColor(), QColor(Qt::black));
  EXPECT_EQ(g.AnchoEtiquetas(), 50);
  EXPECT_TRUE(g.PaintXScale() && g.PaintYScale());
  EXPECT_EQ(g.LineColor(), QColor(Qt::yellow));
  EXPECT_FALSE(g.ShowReferenceLine());
}

}  // namespace
}  // namespace talmaro::test
