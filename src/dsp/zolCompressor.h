#pragma once
// The compressor/limiter editor's transfer graph: input level across,
// output level up, both from -50 dB to +30 dB, with the characteristic of
// threshold, ratio and make-up gain. The maps and the placing of the
// characteristic's points are plain functions, so that tests see them
// without a window.

#include <QColor>
#include <QPoint>
#include <QWidget>

#include "dsp/uLogScale.h"

namespace talmaro {

// The plot of a control of Size with Ancho pixels on every side, and its
// 0 dB point.
struct TCompressorPlot {
  TPlotRect Plot;
  int X0 = 0, Y0 = 0;
};
TCompressorPlot CompressorPlot(QSize size, int ancho);

// Input and output levels (dB) on the plot: both scaled from the plot's
// height, 30 dB filling 3/7 of it above 0 dB and 50 dB 4/7 below.
int CompInToX(const TCompressorPlot& plot, double v);
int CompOutToY(const TCompressorPlot& plot, double v);

// The characteristic's points: P0 at -42 dB in, P1 the threshold's knee,
// P2 at +30 dB in, held inside the plot. Upper tells whether P1 to P2 is
// drawn, MarkP2 whether P2 gets a marker.
struct TCompressorCurve {
  QPoint P0, P1, P2;
  bool Upper = false;
  bool MarkP2 = false;
};
TCompressorCurve CompressorCurve(const TCompressorPlot& plot, int threshold, double ratio, double gain);

class TzolCompressor : public QWidget {
 public:
  explicit TzolCompressor(QWidget* parent = nullptr);

  bool Active() const { return active_; }
  QColor BackGroundColor() const { return backGround_; }
  QColor GridColor() const { return grid_; }
  int AnchoEtiquetas() const { return ancho_; }
  bool PaintXScale() const { return paintX_; }
  bool PaintYScale() const { return paintY_; }
  int Threshold() const { return threshold_; }
  double Ratio() const { return ratio_; }
  double Gain() const { return gain_; }
  QColor LineColor() const { return lineColor_; }
  bool ShowReferenceLine() const { return showReference_; }

  // Each setter stores its (clamped) value and redraws; Active redraws only
  // when it becomes true.
  void SetActive(bool active);
  void SetBackGroundColor(const QColor& color);
  void SetGridColor(const QColor& color);
  void SetAnchoEtiquetas(int pixels);
  void SetPaintXScale(bool paint);
  void SetPaintYScale(bool paint);
  void SetThreshold(int db);    // clamped to -42..22
  void SetRatio(double ratio);  // clamped to 1..50
  void SetGain(double db);      // clamped to 0..40
  void SetLineColor(const QColor& color);
  void SetShowReferenceLine(bool show);

  // The compressor editor's size of the graph: a square plot.
  QSize sizeHint() const override { return {460, 460}; }

  TCompressorPlot Plot() const { return CompressorPlot(size(), ancho_); }
  int InToX(double v) const { return CompInToX(Plot(), v); }
  int OutToY(double v) const { return CompOutToY(Plot(), v); }

  // The threshold label's text.
  static QString ThresholdLabel(int db);
  // The scale labels of the last painting (those left out for want of room
  // are not among them).
  const QList<TGraphLabel>& Labels() const { return labels_; }

 protected:
  // Paint: draws the whole control through Redraw.
  void paintEvent(QPaintEvent* event) override;
  // Draws nothing at all while not Active.
  virtual void Redraw(QPainter& canvas);

 private:
  void Changed() { update(); }

  bool active_ = false;
  QColor backGround_ = Qt::black;
  QColor grid_ = Qt::white;
  int ancho_ = 0;
  bool paintX_ = false;
  bool paintY_ = false;
  int threshold_ = 0;
  double ratio_ = 1.0;
  double gain_ = 0;
  QColor lineColor_ = Qt::black;
  bool showReference_ = false;
  QList<TGraphLabel> labels_;
};

}  // namespace talmaro
