/*
 * Draws a stylised high-pass and low-pass response from straight lines and elliptical arcs.
 * HighPassShape and LowPassShape turn a corner frequency into points on the plot, and
 * DrawEllipseArc draws the rounded part. Redraw lets the base class paint first, then adds the
 * slopes, the flat line between them and finally the markers and labels, so later parts lie over
 * earlier ones.
 */
#include "dsp/zolFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPolygonF>

#include "common/GainDspTexts.h"

namespace talmaro {

void DrawEllipseArc(QPainter& canvas, const TPlotRect& box, QPoint from, QPoint to) {
  const double a = (box.Right - box.Left) / 2.0, b = (box.Bottom - box.Top) / 2.0;
  // The angles below divide by both half-axes, so a box without width or height draws nothing.
  if (a <= 0 || b <= 0) return;
  const double cx = box.Left + a, cy = box.Top + b;
  // Angles counter-clockwise on the screen, in the ellipse's own measure.
  const auto angle = [&](QPoint p) { return std::atan2(-(p.y() - cy) / b, (p.x() - cx) / a); };
  const double start = angle(from);
  double end = angle(to);
  // atan2 answers within -pi to pi, so an end that is not past the start gets a full turn to keep
  // the arc counter-clockwise. Equal angles therefore draw the whole ellipse.
  if (end <= start) end += 2 * std::numbers::pi;
  // About one step for every two pixels of arc: a quarter turn with a longer half-axis of 200
  // gives 157.
  const int steps = std::clamp(static_cast<int>((end - start) * std::max(a, b) / 2), 8, 4000);
  QPolygonF arc;
  arc.reserve(steps + 1);
  for (int i = 0; i <= steps; ++i) {
    const double t = start + (end - start) * i / steps;
    arc << QPointF(cx + a * std::cos(t), cy - b * std::sin(t));
  }
  canvas.drawPolyline(arc);
}

THighPassShape HighPassShape(const TPlotRect& plot, int highHz) {
  const double h = highHz;
  const auto x = [&](double f) { return LogFreqToX(plot, f); };
  const auto y = [&](double d) { return LogDbToY(plot, d); };
  THighPassShape s;
  s.LineFrom = {x(h / 2), y(-24)};
  s.LineTo = {x(0.8 * h), y(-6)};
  // For a 100 Hz corner the box runs from about 71 to 500 Hz. Its middle on the logarithmic axis
  // is near 188 Hz, so the arc, starting towards 200 Hz at 0 dB, begins almost at its top, where
  // the flat line ends.
  s.Box = {x(h - h / 3.4), y(0), x(5 * h), y(-24)};
  s.ArcFrom = {x(2 * h), y(0)};
  s.ArcTo = {x(h - h / 3.4), y(-6)};
  return s;
}

TLowPassShape LowPassShape(const TPlotRect& plot, int lowHz) {
  const double l = lowHz;
  const auto x = [&](double f) { return LogFreqToX(plot, f); };
  const auto y = [&](double d) { return LogDbToY(plot, d); };
  TLowPassShape s;
  s.R = {x(l + l / 3.7), y(-6)};
  s.T = {x(2 * l), y(-24)};
  s.Box = {x(l / 5), y(0), x(l + l / 2.2), y(-24)};
  const int r = plot.Right;
  // T is handled before R because its slope needs R where it was first placed.
  if (s.T.x() > r) {
    // Along the tail to the right edge; an upright tail keeps its foot.
    const int dx = s.R.x() - s.T.x();
    // Whole-number division: with R at (680, 110), T at (720, 200) and the edge at 700, -90 / -40
    // gives 2, and T becomes (700, 150).
    const int k = dx != 0 ? (y(-6) - y(-24)) / dx : 0;
    s.T = {r, dx != 0 ? k * r + y(-6) - k * s.R.x() : s.T.y()};
  }
  if (s.R.x() > r) {
    const QPoint m(s.Box.Left + (s.Box.Right - s.Box.Left) / 2, y(0) + (y(0) - y(-24)) / 2);
    const int dx = m.x() - s.R.x();
    const int k = dx != 0 ? (m.y() - s.R.y()) / dx : 0;
    s.R = {r, s.R.y() + k * (r - s.R.x()) - 3};
  }
  // Taken from R after it has been held at the edge, so that the arc starts by the point finally
  // used.
  s.ArcFrom = {s.R.x() - 3, s.R.y()};
  s.ArcTo = {x(l / 2), y(0)};
  // R lies at about 1.27 times the corner, so the tail is shown for corners up to about 15.7 kHz.
  s.TailShown = s.R.x() < x(20000);
  return s;
}

TzolFilter::TzolFilter(QWidget* parent) : TLogScale(parent) {}

void TzolFilter::SetViewHighPass(bool view) {
  viewHigh_ = view;
  Changed();
}

void TzolFilter::SetHighFreq(int hz) {
  // The high-pass corner ends at 1000 Hz, where the range of SetLowFreq begins, so the two corners
  // can meet but not cross.
  highFreq_ = std::clamp(hz, 20, 1000);
  Changed();
}

void TzolFilter::SetViewLowPass(bool view) {
  viewLow_ = view;
  Changed();
}

void TzolFilter::SetLowFreq(int hz) {
  lowFreq_ = std::max(hz, 1000);
  Changed();
}

void TzolFilter::SetLineColor(const QColor& color) {
  lineColor_ = color;
  Changed();
}

void TzolFilter::SetFreqColor(const QColor& color) {
  freqColor_ = color;
  Changed();
}

QString TzolFilter::HighLabel(int hz) { return QStringLiteral("HI: %1Hz ").arg(hz); }

QString TzolFilter::LowLabel(int hz) { return QStringLiteral("LO: ") + FormatThousands(hz) + QStringLiteral("Hz "); }

void TzolFilter::DrawLabel(QPainter& canvas, QPoint topLeft, const QString& text, const QColor& color) {
  const QFontMetrics fm = canvas.fontMetrics();
  const QRect box(topLeft, QSize(fm.horizontalAdvance(text), fm.height()));
  // Blanks out the curve under the label before the frame and the text are drawn.
  canvas.fillRect(box, BackGroundColor());
  canvas.setPen(QPen(lineColor_, 3));
  canvas.setBrush(Qt::NoBrush);
  canvas.drawRect(box.adjusted(0, 0, -1, -1));
  GraphText(canvas, topLeft, text, color);
  // Puts the curve's pen back, so that Redraw goes on drawing with it.
  canvas.setPen(QPen(lineColor_, 3));
}

void TzolFilter::Redraw(QPainter& canvas) {
  TLogScale::Redraw(canvas);
  if (!Active()) return;
  const TPlotRect plot = Plot();
  const double h = highFreq_, l = lowFreq_;
  const int y0 = DbToY(0);
  canvas.setPen(QPen(lineColor_, 3));
  canvas.setBrush(Qt::NoBrush);
  QColor font = GridColor();

  if (viewHigh_) {
    const THighPassShape s = HighPassShape(plot, highFreq_);
    canvas.drawLine(s.LineFrom, s.LineTo);
    DrawEllipseArc(canvas, s.Box, s.ArcFrom, s.ArcTo);
  }
  const int xa = viewHigh_ ? FreqToX(2 * h) : FreqToX(10);
  const int xb = viewLow_ ? FreqToX(l / 2) : FreqToX(20000);
  // With corners close together the slopes leave no flat part: 800 and 2000 Hz give 1600 to 1000
  // Hz, and the line is left out.
  if (xa <= xb) canvas.drawLine(xa, y0, xb, y0);
  if (viewLow_) {
    const TLowPassShape s = LowPassShape(plot, lowFreq_);
    DrawEllipseArc(canvas, s.Box, s.ArcFrom, s.ArcTo);
    // Applies to both labels, as they are drawn after this: once the low-pass is shown, the
    // high-pass label takes the line colour too.
    font = lineColor_;
    if (s.TailShown) canvas.drawLine(s.R, s.T);
  }
  if (viewHigh_) {
    DrawMarker(canvas, {FreqToX(h), y0});
    DrawLabel(canvas, {FreqToX(h), DbToY(2)}, HighLabel(highFreq_), font);
  }
  if (viewLow_) {
    const int x = FreqToX(l);
    DrawMarker(canvas, {x, y0});
    const QString text = LowLabel(lowFreq_);
    // From 10000 Hz on the label ends at the marker instead of starting there, which keeps it away
    // from the right edge.
    const int left = lowFreq_ < 10000 ? x : x - canvas.fontMetrics().horizontalAdvance(text);
    DrawLabel(canvas, {left, DbToY(4)}, text, font);
  }
  canvas.setPen(QPen(lineColor_, 1));
}

}  // namespace talmaro
