#pragma once
// The equaliser editor's response graph: a bell per band (low, mid 1,
// mid 2, high) on the logarithmic scale, and the sum of the four in red.
// The plot is fixed 40 pixels in from the sides and 20 from top and
// bottom. The band response and the maps are plain functions.

#include <array>
#include <vector>

#include <QColor>
#include <QWidget>

#include "dsp/uLogScale.h"

namespace talmaro {

// One band's level (dB) at the frequency whose logarithm is LogF, for its
// centre Fc (Hz), gain G (dB) and quality Q: a bell on the logarithmic
// axis, G at Fc, 7.5/16 of G one bandwidth away and 0 from four bandwidths
// on, never of the other sign than G. Nothing when Fc < 1 or Q = 0.
double EqBandLevel(double logF, double fc, double gain, double q);

// The bandwidth in decades of a band of quality Q (Q > 0).
double EqBandwidth(double q);

// The plot of the equaliser's graph for a control of Size.
TPlotRect EqPlot(QSize size);

// The logarithms of the frequencies the curves are evaluated at, one per
// plot column, from 10 Hz on.
std::vector<double> EqCurveSteps(const TPlotRect& plot);

class TzolEQ : public QWidget {
 public:
  enum { bLow, bMid1, bMid2, bHigh };
  struct TBand {
    double Q = 1.0;
    int Freq = 0;     // Hz
    double Gain = 0;  // dB
    QColor Color;
    bool View = false;
  };

  explicit TzolEQ(QWidget* parent = nullptr);

  bool Active() const { return active_; }
  QColor BackGroundColor() const { return backGround_; }
  QColor GridColor() const { return grid_; }
  QColor EQColor() const { return eqColor_; }
  // Band 0 low, 1 mid 1, 2 mid 2, 3 high; other numbers the nearest band.
  const TBand& Band(int band) const { return bands_[Index(band)]; }

  // Each setter stores its value and redraws; Active redraws only when it
  // becomes true.
  void SetActive(bool active);
  void SetBackGroundColor(const QColor& color);
  void SetGridColor(const QColor& color);
  // Kept and redrawn; the sum is red whatever it holds.
  void SetEQColor(const QColor& color);
  void SetBandQ(int band, double q);
  void SetBandFreq(int band, int hz);
  void SetBandGain(int band, double db);
  void SetBandColor(int band, const QColor& color);
  void SetBandView(int band, bool view);

  double LowQ() const { return Band(bLow).Q; }
  int LowFreq() const { return Band(bLow).Freq; }
  double LowGain() const { return Band(bLow).Gain; }
  QColor LowColor() const { return Band(bLow).Color; }
  bool ViewLow() const { return Band(bLow).View; }
  double Mid1Q() const { return Band(bMid1).Q; }
  int Mid1Freq() const { return Band(bMid1).Freq; }
  double Mid1Gain() const { return Band(bMid1).Gain; }
  QColor Mid1Color() const { return Band(bMid1).Color; }
  bool ViewMid1() const { return Band(bMid1).View; }
  double Mid2Q() const { return Band(bMid2).Q; }
  int Mid2Freq() const { return Band(bMid2).Freq; }
  double Mid2Gain() const { return Band(bMid2).Gain; }
  QColor Mid2Color() const { return Band(bMid2).Color; }
  bool ViewMid2() const { return Band(bMid2).View; }
  double HighQ() const { return Band(bHigh).Q; }
  int HighFreq() const { return Band(bHigh).Freq; }
  double HighGain() const { return Band(bHigh).Gain; }
  QColor HighColor() const { return Band(bHigh).Color; }
  bool ViewHigh() const { return Band(bHigh).View; }

  // The equaliser editor's size of the graph.
  QSize sizeHint() const override { return {749, 408}; }

  TPlotRect Plot() const { return EqPlot(size()); }
  int FreqToX(double f) const { return LogFreqToX(Plot(), f); }
  int DbToY(double d) const { return LogDbToY(Plot(), d); }

  // How many redraws were asked for while Active: the curves drawn. A
  // batch of changes made while inactive and ended by activating counts
  // one.
  int CurveDraws() const { return curveDraws_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Draws the scale and, when Active, the curves.
  void Recalculate(QPainter& canvas);

 private:
  static size_t Index(int band) { return static_cast<size_t>(band < 0 ? 0 : band > 3 ? 3 : band); }
  void Changed();
  void DrawCurve(QPainter& canvas, const std::vector<int>& columns, const std::vector<double>& levels,
                 const QColor& color, int width);

  bool active_ = false;
  QColor backGround_ = Qt::black;
  QColor grid_ = Qt::white;
  QColor eqColor_ = Qt::red;
  std::array<TBand, 4> bands_;
  int curveDraws_ = 0;
};

}  // namespace talmaro
