#pragma once
// The painted legends beside the VU meters: TdsVUScale for the standard
// meters, TdsVUPrecisionScale (dsVUPrecisionScale.h) for the precision
// meters. Each fills its box and writes fixed dB texts (leading blanks
// included) at positions computed from its size; the positions are plain
// functions so that they can be checked without painting.

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "control/views/dsVuMeter.h"

namespace talmaro {

// One text of a legend and its top-left corner.
struct TVuScaleText {
  QPoint At;
  QString Text;
  bool operator==(const TVuScaleText&) const = default;
};

// The texts of the standard legend: vertical ones at x = Margin, horizontal
// ones at y = Margin.
QList<TVuScaleText> VuScaleTexts(TVuKind kind, int width, int height, int margin);

// Writes the texts in the widget's font on its window colour.
void PaintVuScale(QWidget& box, const QList<TVuScaleText>& texts);

class TdsVUScale : public QWidget {
  Q_OBJECT
 public:
  explicit TdsVUScale(QWidget* parent = nullptr);

  TVuKind Kind() const { return kind_; }
  void SetKind(TVuKind kind);
  int Margin() const { return margin_; }
  void SetMargin(int margin);
  // Stored and repainted; the legend is the same either way.
  bool Inverted() const { return inverted_; }
  void SetInverted(bool inverted);

  QList<TVuScaleText> Texts() const { return VuScaleTexts(kind_, width(), height(), margin_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TVuKind kind_ = vuVertical;
  int margin_ = 0;
  bool inverted_ = false;
};

}  // namespace talmaro
