#pragma once
// The graphs of the DSP editors as the editors see them: the values set on
// them (threshold, ratio and gain of the compressor's transfer curve; the
// four equaliser bands; the filter's corners and views). Each setter stores
// its value, as the drawing will read it, and asks for a redraw; a redraw
// with Active set draws the curves, and CurveDraws counts those, so that a
// caller can see one redraw for a whole batch of changes.

#include <QColor>
#include <QWidget>

namespace talmaro {

class TDspGraph : public QWidget {
 public:
  explicit TDspGraph(QWidget* parent = nullptr);

  bool Active() const { return active_; }
  // Setting it redraws only when it becomes true.
  void SetActive(bool active);
  int CurveDraws() const { return curveDraws_; }

 protected:
  // Stores nothing: counts a curve drawing when Active and schedules the
  // paint.
  void Redraw();

 private:
  bool active_ = false;
  int curveDraws_ = 0;
};

// The compressor/limiter's transfer curve.
class TzolCompressor : public TDspGraph {
 public:
  explicit TzolCompressor(QWidget* parent = nullptr);
  int Threshold() const { return threshold_; }
  double Ratio() const { return ratio_; }
  double Gain() const { return gain_; }
  void SetThreshold(int db);    // clamped to -42..22
  void SetRatio(double ratio);  // clamped to 1..50
  void SetGain(double db);      // clamped to 0..40

 private:
  int threshold_ = 0;
  double ratio_ = 1.0;
  double gain_ = 0;
};

// The four-band equaliser's response.
class TzolEQ : public TDspGraph {
 public:
  struct TBand {
    double Q = 1.0;
    int Freq = 0;     // Hz
    double Gain = 0;  // dB
  };
  explicit TzolEQ(QWidget* parent = nullptr);
  // Band 0 low, 1 mid 1, 2 mid 2, 3 high.
  const TBand& Band(int band) const { return bands_[Index(band)]; }
  void SetBandFreq(int band, int hz);
  void SetBandGain(int band, double db);
  void SetBandQ(int band, double q);

 private:
  static size_t Index(int band) { return static_cast<size_t>(band < 0 ? 0 : band > 3 ? 3 : band); }
  TBand bands_[4] = {{1.0, 325, 0}, {1.0, 20, 0}, {1.0, 100, 0}, {1.0, 1000, 0}};
};

// The high- and low-pass picture on a logarithmic scale.
class TzolFilter : public TDspGraph {
 public:
  explicit TzolFilter(QWidget* parent = nullptr);
  bool ViewHighPass() const { return viewHigh_; }
  bool ViewLowPass() const { return viewLow_; }
  int HighFreq() const { return highFreq_; }
  int LowFreq() const { return lowFreq_; }
  void SetViewHighPass(bool view);
  void SetViewLowPass(bool view);
  void SetHighFreq(int hz);  // clamped to 20..1000
  void SetLowFreq(int hz);   // raised to at least 1000

  // Scale settings of the form.
  int AnchoEtiquetasFREQ = 0;
  bool PaintXScale = false;
  bool PaintYScale = false;

 private:
  bool viewHigh_ = false;
  bool viewLow_ = false;
  int highFreq_ = 20;
  int lowFreq_ = 1000;
};

}  // namespace talmaro
