#pragma once
// The filter editor's picture: a stylised high-pass and low-pass response
// on the logarithmic scale, with the corners' markers and labels. The
// shapes are plain functions of the plot, so that tests see the corners
// placed without a window.

#include "dsp/uLogScale.h"

namespace talmaro {

// Draws the arc of the ellipse inscribed in Box counter-clockwise, from
// where the ray from its centre through From meets it to where the ray
// through To does.
void DrawEllipseArc(QPainter& canvas, const TPlotRect& box, QPoint from, QPoint to);

// The high-pass slope for the corner H (Hz): the straight foot from LineFrom
// to LineTo and the arc in Box from the ray through ArcFrom to the ray
// through ArcTo.
struct THighPassShape {
  QPoint LineFrom, LineTo;
  TPlotRect Box;
  QPoint ArcFrom, ArcTo;
};
THighPassShape HighPassShape(const TPlotRect& plot, int highHz);

// The low-pass slope for the corner L (Hz): the arc in Box from the ray
// through ArcFrom to the ray through ArcTo, and the tail from R to T when
// TailShown. R and T are held inside the plot's right edge.
struct TLowPassShape {
  QPoint R, T;
  TPlotRect Box;
  QPoint ArcFrom, ArcTo;
  bool TailShown = false;
};
TLowPassShape LowPassShape(const TPlotRect& plot, int lowHz);

class TzolFilter : public TLogScale {
 public:
  explicit TzolFilter(QWidget* parent = nullptr);

  bool ViewHighPass() const { return viewHigh_; }
  int HighFreq() const { return highFreq_; }
  bool ViewLowPass() const { return viewLow_; }
  int LowFreq() const { return lowFreq_; }
  QColor LineColor() const { return lineColor_; }
  QColor FreqColor() const { return freqColor_; }

  void SetViewHighPass(bool view);
  void SetHighFreq(int hz);  // clamped to 20..1000
  void SetViewLowPass(bool view);
  void SetLowFreq(int hz);  // raised to at least 1000
  void SetLineColor(const QColor& color);
  // Kept and redrawn; the picture does not use it.
  void SetFreqColor(const QColor& color);

  // The label texts of the corners.
  static QString HighLabel(int hz);
  static QString LowLabel(int hz);

 protected:
  void Redraw(QPainter& canvas) override;

 private:
  void DrawLabel(QPainter& canvas, QPoint topLeft, const QString& text, const QColor& color);

  bool viewHigh_ = false;
  int highFreq_ = 20;
  bool viewLow_ = false;
  int lowFreq_ = 1000;
  QColor lineColor_ = Qt::black;
  QColor freqColor_ = Qt::black;
};

}  // namespace talmaro
