/*
 * Draws the response of a four-band equaliser as one bell per band and their sum in dB. The
 * setters change a band and call Changed, and the repaint that follows runs Recalculate. That
 * samples every band at the frequencies from EqCurveSteps through TBandShape, adds the levels up
 * and hands the columns to DrawCurve. Band values are stored as given; unusable ones are sorted
 * out only when the shape is built.
 */
#include "dsp/zolEQ.h"

#include <cmath>

#include <QPainter>
#include <QToolTip>

#include "dsp/DspLog.h"

namespace talmaro {

namespace {

// A band with its centre's logarithm and bandwidth worked out once per
// drawing.
struct TBandShape {
  // Stays true for values no bell can be made from. Level then answers 0, so one NaN cannot spread
  // into the sum of all bands.
  bool Silent = true;
  double LogFc = 0, Bw = 1, Gain = 0;

  TBandShape(double fc, double gain, double q) {
    if (fc < 1 || q == 0 || !std::isfinite(fc) || !std::isfinite(gain) || !std::isfinite(q)) return;
    Silent = false;
    LogFc = std::log10(fc);
    Bw = EqBandwidth(q);
    Gain = gain;
  }

  double Level(double logF) const {
    if (Silent) return 0;
    const double u = (logF - LogFc) / Bw;
    // Scaled so that the centre gives exactly the gain: u = 0 makes (17 - 1) / 16 = 1. A gain of
    // 12 dB gives 1.8 dB two bandwidths away, as 17 / 5 - 1 = 2.4 and 12 * 2.4 / 16 = 1.8.
    const double level = Gain * (17 / (1 + u * u) - 1) / 16;
    // Past four bandwidths the bell would change sign: it stops at 0.
    if (Gain > 0 && level < 0) return 0;
    if (Gain < 0 && level > 0) return 0;
    return level;
  }
};

}  // namespace

double EqBandwidth(double q) {
  const double s = std::sqrt(q * q + 0.25);
  // Q = 1 gives s = 1.118 and log10(1.618 / 0.618), about 0.418 decades. Q = 0 would divide by
  // zero, which is why TBandShape turns it away first.
  return std::log10((s + 0.5) / (s - 0.5));
}

double EqBandLevel(double logF, double fc, double gain, double q) { return TBandShape(fc, gain, q).Level(logF); }

TPlotRect EqPlot(QSize size) { return PlotInside(size, 40, 20); }

std::vector<double> EqCurveSteps(const TPlotRect& plot) {
  std::vector<double> steps;
  // Without this a negative width would give a negative step, and the loop below would never end.
  if (plot.W() <= 0) return steps;
  // One more than the width, as the rounding in the repeated addition can let an extra step in.
  steps.reserve(static_cast<size_t>(plot.W()) + 1);
  const double step = (LogFreqTop() - 1) / plot.W();
  for (double l = 1; l < LogFreqTop(); l += step) steps.push_back(l);
  return steps;
}

TzolEQ::TzolEQ(QWidget* parent) : QWidget(parent) {
  setMinimumSize(240, 140);
  bands_[bLow] = {1.0, 325, 0, Qt::yellow, false};
  bands_[bMid1] = {1.0, 20, 0, Qt::green, false};
  bands_[bMid2] = {1.0, 100, 0, Qt::cyan, false};
  bands_[bHigh] = {1.0, 1000, 0, QToolTip::palette().color(QPalette::ToolTipBase), false};
}

void TzolEQ::Changed() {
  // Counts requests, not paintings: Qt may merge several update() calls into one paint event.
  // SetActive sets active_ before calling here, so the activation itself is counted.
  if (active_) ++curveDraws_;
  update();
}

void TzolEQ::SetActive(bool active) {
  active_ = active;
  if (active) Changed();
}

void TzolEQ::SetBackGroundColor(const QColor& color) {
  backGround_ = color;
  Changed();
}

void TzolEQ::SetGridColor(const QColor& color) {
  grid_ = color;
  Changed();
}

void TzolEQ::SetEQColor(const QColor& color) {
  eqColor_ = color;
  Changed();
}

void TzolEQ::SetBandQ(int band, double q) {
  if (!std::isfinite(q)) qCWarning(lcDsp) << "equaliser graph: band" << band << "Q is no number; the band adds nothing";
  bands_[Index(band)].Q = q;
  Changed();
}

void TzolEQ::SetBandFreq(int band, int hz) {
  bands_[Index(band)].Freq = hz;
  Changed();
}

void TzolEQ::SetBandGain(int band, double db) {
  if (!std::isfinite(db))
    qCWarning(lcDsp) << "equaliser graph: band" << band << "gain is no number; the band adds nothing";
  bands_[Index(band)].Gain = db;
  Changed();
}

void TzolEQ::SetBandColor(int band, const QColor& color) {
  bands_[Index(band)].Color = color;
  Changed();
}

void TzolEQ::SetBandView(int band, bool view) {
  bands_[Index(band)].View = view;
  Changed();
}

void TzolEQ::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  Recalculate(canvas);
}

void TzolEQ::DrawCurve(QPainter& canvas, const std::vector<int>& columns, const std::vector<double>& levels,
                       const QColor& color, int width) {
  // The caller passes an empty list when the plot has no width, and front() must not be called on
  // it.
  if (levels.empty()) return;
  const QPen line(color, width);
  const QPen dot(color, 1);
  const TPlotRect plot = Plot();
  int previous = LogDbToY(plot, levels.front());
  for (size_t i = 0; i < levels.size(); ++i) {
    const int y = LogDbToY(plot, levels[i]);
    canvas.setPen(line);
    // An upright stroke from the last column's height to this one's keeps steep flanks free of
    // gaps. In the first column both heights are equal.
    canvas.drawLine(columns[i], previous, columns[i], y);
    canvas.setPen(dot);
    canvas.drawPoint(columns[i], y);
    previous = y;
  }
}

void TzolEQ::Recalculate(QPainter& canvas) {
  TLogScaleLook look;
  look.BackGround = backGround_;
  look.Grid = grid_;
  // Side and Band must equal the margins in EqPlot, or the curves would not lie on the scale.
  look.Side = 40;
  look.Band = 20;
  look.XScale = look.YScale = true;
  DrawLogScale(canvas, size(), look);
  if (!active_) return;

  const TPlotRect plot = Plot();
  const std::vector<double> steps = EqCurveSteps(plot);
  std::vector<int> columns;
  columns.reserve(steps.size());
  for (double l : steps) columns.push_back(RoundHalfEven((l - 1) * plot.W() / (LogFreqTop() - 1)) + plot.Left);

  std::vector<double> sum(steps.size(), 0.0), levels(steps.size());
  for (const TBand& band : bands_) {
    const TBandShape shape(band.Freq, band.Gain, band.Q);
    for (size_t i = 0; i < steps.size(); ++i) {
      levels[i] = shape.Level(steps[i]);
      // The sum takes in every band, including those whose own curve is hidden by View. The levels
      // buffer is overwritten for each band, so it has to be added and drawn within the same
      // round.
      sum[i] += levels[i];
    }
    if (band.View) DrawCurve(canvas, columns, levels, band.Color, 1);
  }
  DrawCurve(canvas, columns, sum, Qt::red, 3);
  const int y0 = LogDbToY(plot, 0);
  SolidLine(canvas, grid_, plot.Left, y0, plot.Right - 1, y0);
}

}  // namespace talmaro
