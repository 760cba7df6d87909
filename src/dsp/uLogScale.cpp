/*
 * Draws a graph background with a logarithmic frequency axis from 10 Hz to 20 kHz and a level axis
 * of -24 to +24 dB. The mapping functions turn Hz and dB into pixels inside the plot, and
 * DrawLogScale uses them for the frame, the grid and the labels, dropping labels that would
 * collide. TLogScale is the widget around it: its setters change the look and ask for a repaint,
 * and paintEvent draws everything anew.
 */
#include "dsp/uLogScale.h"

#include <algorithm>
#include <cmath>

#include <QPaintEvent>
#include <QPainter>

namespace talmaro {

namespace {

// 0 dB is missing because it is drawn as a solid line, and +24 and -24 because they fall on the
// frame.
constexpr int kGridDb[] = {18, 12, 6, -6, -12, -18};
// Ordered from top to bottom: the index selects the text in kLabelDbText and is also the number of
// eighths from the top in LogGridY, so the three must change together.
constexpr int kLabelDb[] = {24, 18, 12, 6, 0, -6, -12, -18, -24};
const char* const kLabelDbText[] = {"+24 db", "+18 db", "+12 db", " +6 db", "  0 db",
                                    " -6 db", "-12 db", "-18 db", "-24 db"};
// The frequency labels by importance: the decades and the top first.
constexpr int kLabelHz[] = {100, 1000, 10000, 20000, 20, 50, 200, 30, 40, 60, 70, 300, 400};

}  // namespace

TPlotRect PlotInside(QSize size, int side, int band) { return {side, band, size.width() - side, size.height() - band}; }

double LogFreqTop() {
  static const double top = std::log10(20000.0);
  return top;
}

// 10 Hz falls on the left edge and 20 kHz on the right. In a plot 330 wide, 100 Hz gives 1 * 330 /
// 3.301, so 100 pixels from the left. The frequency must be above 0 for the logarithm.
int LogFreqToX(const TPlotRect& plot, double f) {
  return RoundHalfEven((std::log10(f) - 1) * plot.W() / (LogFreqTop() - 1)) + plot.Left;
}

// Levels outside the range are held at the edge. In a plot 240 high, +6 dB gives 120 - 6 * 240 /
// 48 = 90 pixels below the top.
int LogDbToY(const TPlotRect& plot, double d) {
  d = std::clamp(d, -24.0, 24.0);
  const double h = plot.H();
  return RoundHalfEven(h / 2 - d * h / 48) + plot.Top;
}

// Places a label row by eighths of the height: with 240, +12 dB is row 2 and lies 60 below the
// top. A level that is not in kLabelDb takes row 4, that of 0 dB.
int LogGridY(const TPlotRect& plot, int d) {
  int k = 4;
  for (int i = 0; i < 9; ++i)
    if (kLabelDb[i] == d) k = i;
  return (plot.H() / 8) * k + plot.Top;
}

// The division drops the remainder, so only whole thousands read correctly, such as 20000 as
// "20K".
QString FreqLabelText(int hz) {
  return hz >= 1000 ? QString::number(hz / 1000) + QLatin1Char('K') : QString::number(hz);
}

void GraphText(QPainter& canvas, QPoint topLeft, const QString& text, const QColor& color, const QColor& background) {
  const QFontMetrics fm = canvas.fontMetrics();
  const QRect box(topLeft, QSize(fm.horizontalAdvance(text), fm.height()));
  if (background.isValid()) canvas.fillRect(box, background);
  canvas.setPen(color);
  canvas.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

void GraphTextCentred(QPainter& canvas, int centreX, int top, const QString& text, const QColor& color,
                      const QColor& background) {
  GraphText(canvas, QPoint(centreX - canvas.fontMetrics().horizontalAdvance(text) / 2, top), text, color, background);
}

// First come, first served: a text that would touch an earlier one, or come within kGap beside it,
// is not drawn and false is returned. Only the bare box is stored, so the gap counts once per
// pair.
bool TAxisLabels::Text(QPoint topLeft, const QString& text) {
  const QFontMetrics fm = canvas_.fontMetrics();
  const QRect box(topLeft, QSize(fm.horizontalAdvance(text), fm.height()));
  const QRect room = box.adjusted(-kGap, 0, kGap, 0);
  for (const TGraphLabel& shown : shown_)
    if (room.intersects(shown.Box)) return false;
  GraphText(canvas_, topLeft, text, color_, background_);
  shown_.push_back({box, text});
  return true;
}

bool TAxisLabels::TextCentred(int centreX, int top, const QString& text) {
  return Text(QPoint(centreX - canvas_.fontMetrics().horizontalAdvance(text) / 2, top), text);
}

void DottedLine(QPainter& canvas, const QColor& color, int x1, int y1, int x2, int y2) {
  QPen pen(color, 1);
  pen.setDashPattern({1, 1});
  canvas.setPen(pen);
  canvas.drawLine(x1, y1, x2, y2);
}

void SolidLine(QPainter& canvas, const QColor& color, int x1, int y1, int x2, int y2) {
  canvas.setPen(QPen(color, 1));
  canvas.drawLine(x1, y1, x2, y2);
}

// The ring takes the pen the caller has set and the cross is red. The pen is put back at the end,
// so a caller can go on drawing in its own colour.
void DrawMarker(QPainter& canvas, QPoint centre) {
  canvas.setBrush(Qt::NoBrush);
  canvas.drawEllipse(centre, 5, 5);
  const QPen line = canvas.pen();
  QPen red = line;
  red.setColor(Qt::red);
  canvas.setPen(red);
  canvas.drawLine(centre.x() - 2, centre.y(), centre.x() + 2, centre.y());
  canvas.drawLine(centre.x(), centre.y() - 2, centre.x(), centre.y() + 2);
  canvas.setPen(line);
}

QList<TGraphLabel> DrawLogScale(QPainter& canvas, QSize size, const TLogScaleLook& look) {
  const TPlotRect plot = PlotInside(size, look.Side, look.Band);
  canvas.fillRect(QRect(QPoint(0, 0), size), look.BackGround);
  canvas.setBrush(Qt::NoBrush);
  canvas.setPen(QPen(look.Grid, 1));
  // An outline drawn with a 1 pixel pen covers one pixel more than the given size, hence the - 1
  // that keeps it inside the plot.
  canvas.drawRect(plot.Left, plot.Top, plot.W() - 1, plot.H() - 1);

  for (int db : kGridDb) {
    const int y = LogDbToY(plot, db);
    DottedLine(canvas, look.Grid, plot.Left, y, plot.Right - 1, y);
  }
  const int y0 = LogDbToY(plot, 0);
  SolidLine(canvas, look.Grid, plot.Left, y0, plot.Right - 1, y0);

  const auto vertical = [&](double hz, bool solid) {
    const int x = LogFreqToX(plot, hz);
    if (solid)
      SolidLine(canvas, look.Grid, x, plot.Top, x, plot.Bottom - 1);
    else
      DottedLine(canvas, look.Grid, x, plot.Top, x, plot.Bottom - 1);
  };
  // Gives 20 to 100, 200 to 1000 and 2000 to 10000 Hz, where n == 10 makes the decade lines solid.
  // The stretch above 10 kHz is not a full decade, so its lines are added separately.
  for (int decade = 10; decade <= 1000; decade *= 10)
    for (int n = 2; n <= 10; ++n) vertical(n * decade, n == 10);
  vertical(19000, false);
  vertical(20000, true);

  // One set for both axes: the level labels at the plot's foot stay clear
  // of the frequency labels too. The frequencies come first.
  const QFontMetrics fm = canvas.fontMetrics();
  TAxisLabels labels(canvas, look.Grid, look.BackGround);
  if (look.XScale) {
    const int y = size.height() - look.Band + 3;
    labels.TextCentred(plot.Left, y, QStringLiteral("10"));
    for (int hz : kLabelHz) labels.TextCentred(LogFreqToX(plot, hz), y, FreqLabelText(hz));
  }
  if (look.YScale)
    for (int i = 0; i < 9; ++i)
      labels.Text(QPoint(5, LogGridY(plot, kLabelDb[i]) - fm.height() / 2), QLatin1String(kLabelDbText[i]));
  return labels.Shown();
}

TLogScale::TLogScale(QWidget* parent) : QWidget(parent) { setMinimumSize(240, 140); }

// Only switching on asks for a repaint; switching off just stores the flag.
void TLogScale::SetActive(bool active) {
  active_ = active;
  if (active) Changed();
}

void TLogScale::SetBackGroundColor(const QColor& color) {
  look_.BackGround = color;
  Changed();
}

void TLogScale::SetGridColor(const QColor& color) {
  look_.Grid = color;
  Changed();
}

void TLogScale::SetAnchoEtiquetasDB(int pixels) {
  look_.Side = pixels;
  Changed();
}

void TLogScale::SetAnchoEtiquetasFREQ(int pixels) {
  look_.Band = pixels;
  Changed();
}

void TLogScale::SetPaintXScale(bool paint) {
  look_.XScale = paint;
  Changed();
}

void TLogScale::SetPaintYScale(bool paint) {
  look_.YScale = paint;
  Changed();
}

TPlotRect TLogScale::Plot() const { return PlotInside(size(), look_.Side, look_.Band); }

// update() only schedules a paint, so several setters called in a row lead to one redraw.
void TLogScale::Changed() { update(); }

void TLogScale::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  Redraw(canvas);
}

void TLogScale::Redraw(QPainter& canvas) { DrawLogScale(canvas, size(), look_); }

}  // namespace talmaro
