#pragma once
// The frequency-response background of the DSP editors' graphs: a plot with
// a logarithmic frequency axis from 10 Hz to 20 kHz and a linear level axis
// from +24 dB to -24 dB, its grid and its labels. The coordinate maps are
// plain functions of the plot rectangle, so that the equaliser's graph
// (which has a fixed plot) and tests use them without a window.

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include "common/Rounding.h"

class QPainter;

namespace talmaro {

// A plot rectangle in whole pixels of its control; W and H its size.
struct TPlotRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int W() const { return Right - Left; }
  int H() const { return Bottom - Top; }
};

// The plot of a control of Size with Side pixels left and right of it and
// Band pixels above and below it.
TPlotRect PlotInside(QSize size, int side, int band);

// log10(20000): the upper bound of the frequency axis.
double LogFreqTop();

// The frequency f (Hz) and the level d (dB, clamped to -24..+24) on the
// plot; GridY the row of a dB label (+24, +18, .. -24; any other value the
// middle row).
int LogFreqToX(const TPlotRect& plot, double f);
int LogDbToY(const TPlotRect& plot, double d);
int LogGridY(const TPlotRect& plot, int d);

// How a logarithmic scale looks: its colours, its label bands and which
// labels it writes.
struct TLogScaleLook {
  QColor BackGround = Qt::black;
  QColor Grid = Qt::white;
  int Side = 0;  // the dB labels' band, left and right
  int Band = 0;  // the frequency labels' band, above and below
  bool XScale = false;
  bool YScale = false;
};

// A label as drawn: its box on the canvas and its text.
struct TGraphLabel {
  QRect Box;
  QString Text;
};

// The labels of one axis: one that would run into a label drawn before it
// (a graph too narrow or too low for all of them) is left out, so that
// every text shown stays readable; labels come in their order of
// importance.
class TAxisLabels {
 public:
  static constexpr int kGap = 4;  // pixels kept free between two labels
  TAxisLabels(QPainter& canvas, const QColor& color, const QColor& background)
      : canvas_(canvas), color_(color), background_(background) {}
  // False when the label was left out.
  bool Text(QPoint topLeft, const QString& text);
  bool TextCentred(int centreX, int top, const QString& text);
  const QList<TGraphLabel>& Shown() const { return shown_; }

 private:
  QPainter& canvas_;
  QColor color_;
  QColor background_;
  QList<TGraphLabel> shown_;
};

// Fills the control, frames the plot, draws the level and frequency grids
// and the labels the look asks for; answers the labels drawn. The decades
// of the frequency axis come first, then the steps between them where
// there is room.
QList<TGraphLabel> DrawLogScale(QPainter& canvas, QSize size, const TLogScaleLook& look);

// A dotted line in Color (the background shows between the dots) and a
// solid one.
void DottedLine(QPainter& canvas, const QColor& color, int x1, int y1, int x2, int y2);
void SolidLine(QPainter& canvas, const QColor& color, int x1, int y1, int x2, int y2);

// A corner or knee marker: a circle of radius 5 in the painter's pen and a
// red plus of five pixels at its centre, in the pen's width.
void DrawMarker(QPainter& canvas, QPoint centre);

// A text with its top-left corner at TopLeft (or centred on CentreX), in
// Color on Background (an invalid Background leaves the canvas showing).
void GraphText(QPainter& canvas, QPoint topLeft, const QString& text, const QColor& color,
               const QColor& background = QColor());
void GraphTextCentred(QPainter& canvas, int centreX, int top, const QString& text, const QColor& color,
                      const QColor& background = QColor());

// The text of a frequency label: the thousands followed by "K" from 1000 on.
QString FreqLabelText(int hz);

class TLogScale : public QWidget {
 public:
  explicit TLogScale(QWidget* parent = nullptr);

  bool Active() const { return active_; }
  QColor BackGroundColor() const { return look_.BackGround; }
  QColor GridColor() const { return look_.Grid; }
  int AnchoEtiquetasDB() const { return look_.Side; }
  int AnchoEtiquetasFREQ() const { return look_.Band; }
  bool PaintXScale() const { return look_.XScale; }
  bool PaintYScale() const { return look_.YScale; }

  // Each setter stores its value and redraws; Active redraws only when it
  // becomes true.
  void SetActive(bool active);
  void SetBackGroundColor(const QColor& color);
  void SetGridColor(const QColor& color);
  void SetAnchoEtiquetasDB(int pixels);
  void SetAnchoEtiquetasFREQ(int pixels);
  void SetPaintXScale(bool paint);
  void SetPaintYScale(bool paint);

  // The filter editor's size of the graph.
  QSize sizeHint() const override { return {750, 410}; }

  // The plot and the maps of the control at its present size.
  TPlotRect Plot() const;
  int FreqToX(double f) const { return LogFreqToX(Plot(), f); }
  int DbToY(double d) const { return LogDbToY(Plot(), d); }
  int GridY(int d) const { return LogGridY(Plot(), d); }

 protected:
  // Paint: draws the whole control through Redraw.
  void paintEvent(QPaintEvent* event) override;
  // Draws the scale; a derived graph adds its picture.
  virtual void Redraw(QPainter& canvas);
  // Asks for a redraw of the whole control.
  void Changed();

 private:
  bool active_ = false;
  TLogScaleLook look_;
};

}  // namespace talmaro
