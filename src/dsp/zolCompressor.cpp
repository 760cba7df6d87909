/*
 * Draws a compressor's input-to-output characteristic as two straight segments over a dB grid. The
 * setters store their values and ask for a repaint; paintEvent then runs Redraw, which works out
 * the whole picture again from the fields and the widget's present size. CompressorPlot gives the
 * geometry, and CompressorCurve places the points on it, so grid, labels and curve share one map
 * from dB to pixels. Nothing is painted until SetActive(true).
 */
#include "dsp/zolCompressor.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "dsp/DspLog.h"

namespace talmaro {

namespace {

// 0 dB is in neither grid list because Redraw draws it as a solid axis line.
constexpr int kGridOut[] = {20, 10, -10, -20, -30, -40, -42};
constexpr int kGridIn[] = {-42, -40, -30, -20, -10, 10, 20};
constexpr int kScaleOut[] = {30, 20, 10, 0, -10, -20, -30, -40};
// Paired with kScaleOut by index: the loop in Redraw runs over the numbers, so both arrays must
// keep the same length and order.
const char* const kScaleOutText[] = {"+30 db", "+20 db", "+10 db", "  0 db", "-10 db", "-20 db", "-30 db", "-40 db"};
constexpr int kScaleIn[] = {-40, -30, -20, -10, 0, 10, 20, 30};
const char* const kScaleInText[] = {"-40 db", "-30 db", "-20 db", "-10 db", "0 db", "10 db", "20 db", "30 db"};

// The offset of v dB from 0 dB on either axis.
int Offset(const TCompressorPlot& plot, double v) {
  // The two sides of 0 dB have different scales: on a plot 420 pixels high, +10 dB is 60 pixels
  // and -10 dB is 48. The result is signed; CompOutToY subtracts it because y grows downwards.
  const double h = plot.Plot.H();
  if (v > 0) return RoundHalfEven(v * h * 3 / 7 / 30);
  if (v < 0) return RoundHalfEven(v * h * 4 / 7 / 50);
  return 0;
}

}  // namespace

// X0 is taken from the width while Offset scales both axes by the height, so only a square plot is
// filled from side to side; in a wider one the input scale ends short of both edges.
TCompressorPlot CompressorPlot(QSize size, int ancho) {
  TCompressorPlot p;
  p.Plot = PlotInside(size, ancho, ancho);
  p.X0 = RoundHalfEven(p.Plot.W() * 4.0 / 7) + ancho;
  p.Y0 = RoundHalfEven(p.Plot.H() * 3.0 / 7) + ancho;
  return p;
}

int CompInToX(const TCompressorPlot& plot, double v) { return plot.X0 + Offset(plot, v); }

int CompOutToY(const TCompressorPlot& plot, double v) { return plot.Y0 - Offset(plot, v); }

TCompressorCurve CompressorCurve(const TCompressorPlot& plot, int threshold, double ratio, double gain) {
  const double t = threshold, r = ratio, g = gain;
  const TPlotRect& box = plot.Plot;
  const auto x = [&](double v) { return CompInToX(plot, v); };
  const auto y = [&](double v) { return CompOutToY(plot, v); };
  TCompressorCurve c;
  c.P0 = {x(-42), y(g - 42)};
  c.P1 = {x(t), y(t + g)};
  // The upper segment ends at 30 / R + G, counted from 0 dB and not from the threshold: R = 4 and
  // G = 0 give 7.5 dB out at 30 dB in.
  c.P2 = {x(30), r != 0 ? y(30 / r + g) : box.Top};

  for (QPoint* p : {&c.P0, &c.P1}) {
    if (p->y() > box.Bottom) *p = {x(-42 - g), box.Bottom};
    if (p->x() < box.Left) *p = {box.Left, y(g - 42)};
  }
  // A knee above the plot slides down at 45 degrees, as many pixels left as down. With T = 0, G =
  // 40 and a plot 420 pixels high it lies 60 pixels too high, so it moves 60 to the left.
  if (c.P1.y() < box.Top) c.P1 = {c.P1.x() - (box.Top - c.P1.y()), box.Top};

  // The slope of the upper segment, from (T, T + G) to (30, 30 / R + G);
  // flat where it cannot be worked out.
  const double denominator = t * r - 30 * r;
  // T = -20 and R = 4 give (-80 - 30) / (-80 - 120) = 0.55 dB out per dB in. The denominator is 0
  // for T = 30 or R = 0, which the setters exclude but a direct caller can pass.
  const double k = denominator != 0 ? (t * r - 30) / denominator : 0;
  // The end moves along the segment to where it reaches 30 dB out: T = -20, R = 1 and G = 10 give
  // k = 1 and an end at 20 dB in. k is 0 when T * R = 30, as for 15 and 2.
  if (c.P2.y() < box.Top) {
    // A flat segment above the plot never meets its top: it stays where it
    // is, on the top edge.
    c.P2 = {k != 0 ? x((30 - (t + g - k * t)) / k) : c.P2.x(), box.Top};
  }
  if (c.P2.x() > box.Right) c.P2 = {box.Right, y(30 * k + t + g - k * t)};

  // Upper is settled before P2 is lifted to the knee's height, MarkP2 after it. With T = 20, R = 4
  // and G = 0 the end (7.5 dB) lies below the knee (20 dB), so a level segment is drawn without an
  // end marker.
  c.Upper = c.P1.y() != c.P2.y();
  if (c.Upper) c.P2.setY(std::min(c.P2.y(), c.P1.y()));
  c.MarkP2 = c.P1.y() != c.P2.y();
  return c;
}

TzolCompressor::TzolCompressor(QWidget* parent) : QWidget(parent) { setMinimumSize(240, 240); }

void TzolCompressor::SetActive(bool active) {
  active_ = active;
  if (active) Changed();
}

void TzolCompressor::SetBackGroundColor(const QColor& color) {
  backGround_ = color;
  Changed();
}

void TzolCompressor::SetGridColor(const QColor& color) {
  grid_ = color;
  Changed();
}

void TzolCompressor::SetAnchoEtiquetas(int pixels) {
  ancho_ = pixels;
  Changed();
}

void TzolCompressor::SetPaintXScale(bool paint) {
  paintX_ = paint;
  Changed();
}

void TzolCompressor::SetPaintYScale(bool paint) {
  paintY_ = paint;
  Changed();
}

void TzolCompressor::SetThreshold(int db) {
  threshold_ = std::clamp(db, -42, 22);
  Changed();
}

void TzolCompressor::SetRatio(double ratio) {
  // A value that is no number at all is taken as no compression.
  if (std::isnan(ratio)) qCWarning(lcDsp) << "compressor graph: the ratio is no number; drawn as 1:1";
  // The test for NaN has to come first, because std::clamp hands a NaN through unchanged. An
  // infinite ratio is simply clamped to 50.
  ratio_ = std::isnan(ratio) ? 1.0 : std::clamp(ratio, 1.0, 50.0);
  Changed();
}

void TzolCompressor::SetGain(double db) {
  if (std::isnan(db)) qCWarning(lcDsp) << "compressor graph: the gain is no number; drawn as 0 dB";
  gain_ = std::isnan(db) ? 0.0 : std::clamp(db, 0.0, 40.0);
  Changed();
}

void TzolCompressor::SetLineColor(const QColor& color) {
  lineColor_ = color;
  Changed();
}

void TzolCompressor::SetShowReferenceLine(bool show) {
  showReference_ = show;
  Changed();
}

QString TzolCompressor::ThresholdLabel(int db) { return QStringLiteral(" Th: %1 ").arg(db); }

void TzolCompressor::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  Redraw(canvas);
}

void TzolCompressor::Redraw(QPainter& canvas) {
  if (!active_) return;
  const TCompressorPlot plot = Plot();
  const TPlotRect& box = plot.Plot;
  canvas.fillRect(rect(), backGround_);
  canvas.setBrush(Qt::NoBrush);
  canvas.setPen(QPen(grid_, 1));
  // One less each way, because a one-pixel outline covers one pixel more than the width and height
  // given.
  canvas.drawRect(box.Left, box.Top, box.W() - 1, box.H() - 1);

  for (int v : kGridOut) {
    const int y = OutToY(v);
    DottedLine(canvas, grid_, box.Left, y, box.Right - 1, y);
  }
  SolidLine(canvas, grid_, box.Left, plot.Y0, box.Right - 1, plot.Y0);
  for (int v : kGridIn) {
    const int x = InToX(v);
    DottedLine(canvas, grid_, x, box.Top, x, box.Bottom - 1);
  }
  SolidLine(canvas, grid_, plot.X0, box.Top, plot.X0, box.Bottom - 1);

  const QFontMetrics fm = canvas.fontMetrics();
  // Emptied at each active painting, so a scale switched off leaves no labels behind. A painting
  // while inactive returns earlier and keeps the old list.
  labels_.clear();
  if (paintY_) {
    TAxisLabels levels(canvas, grid_, backGround_);
    for (size_t i = 0; i < std::size(kScaleOut); ++i)
      levels.Text(QPoint(13, OutToY(kScaleOut[i]) - fm.height() / 2), QLatin1String(kScaleOutText[i]));
    labels_ += levels.Shown();
  }
  if (paintX_) {
    // 0 dB and the ends first, the steps between them where there is room.
    TAxisLabels inputs(canvas, grid_, backGround_);
    for (size_t i : {size_t(4), size_t(0), size_t(7), size_t(2), size_t(6), size_t(1), size_t(3), size_t(5)})
      inputs.TextCentred(InToX(kScaleIn[i]), height() - ancho_ + 6, QLatin1String(kScaleInText[i]));
    labels_ += inputs.Shown();
  }

  if (showReference_) DottedLine(canvas, Qt::cyan, InToX(-50), OutToY(-50), InToX(30), OutToY(30));

  const TCompressorCurve c = CompressorCurve(plot, threshold_, ratio_, gain_);
  canvas.setPen(QPen(lineColor_, 3));
  canvas.drawLine(c.P0, c.P1);
  if (c.Upper) canvas.drawLine(c.P1, c.P2);

  canvas.setPen(QPen(lineColor_, 1));
  DrawMarker(canvas, c.P0);
  DrawMarker(canvas, c.P1);
  if (c.MarkP2) DrawMarker(canvas, c.P2);

  const QString label = ThresholdLabel(threshold_);
  const QPoint at = c.P1 + QPoint(5, 5);
  // QRect includes its second corner, so this box is 3 pixels wider and higher than the text and
  // shows round it as a border.
  canvas.fillRect(QRect(c.P1 + QPoint(4, 4), c.P1 + QPoint(6 + fm.horizontalAdvance(label), 6 + fm.height())),
                  lineColor_);
  GraphText(canvas, at, label, grid_, backGround_);
}

}  // namespace talmaro
