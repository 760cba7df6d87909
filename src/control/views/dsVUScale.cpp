/*
 * Computes where the dB texts of the standard legend stand and paints a list of such texts into a
 * box. The painting takes ready-made texts, so the precision legend uses it too. The widget's
 * setters store a value and ask for a repaint; positions are worked out at each paint.
 */
#include "control/views/dsVUScale.h"

#include <QPainter>
#include <cmath>

namespace talmaro {

namespace {

struct Mark {
  double Level;
  const char* Text;
};

constexpr Mark kVertical[] = {{2, "-12"}, {6, "-9"},  {11, "-6"}, {16, "-3"},
                              {21, " 0"}, {26, " 3"}, {31, " 6"}, {35, "12"}};
constexpr Mark kHorizontal[] = {{0, "-12"}, {4, "-9"},  {8, "-6"},  {13, "-3"},
                                {19, " 0"}, {24, " 3"}, {29, " 6"}, {32.5, "12"}};

int RoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

}  // namespace

QList<TVuScaleText> VuScaleTexts(TVuKind kind, int width, int height, int margin) {
  QList<TVuScaleText> texts;
  if (kind == vuVertical) {
    // Vertical levels count up from the bottom, hence 35 - Level: at height 37 mark 35 gets y 1
    // and mark 2 gets y 34.
    for (const Mark& m : kVertical)
      texts.append({QPoint(margin, RoundEven((35 - m.Level) / 35 * (height - 2)) + 1), QString::fromLatin1(m.Text)});
  } else {
    // At width 37 mark 32.5 rounds to the even 32 and gets x 33.
    for (const Mark& m : kHorizontal)
      texts.append({QPoint(RoundEven(m.Level / 35 * (width - 2)) + 1, margin), QString::fromLatin1(m.Text)});
  }
  return texts;
}

void PaintVuScale(QWidget& box, const QList<TVuScaleText>& texts) {
  QPainter painter(&box);
  painter.fillRect(box.rect(), box.palette().color(box.backgroundRole()));
  painter.setFont(box.font());
  painter.setPen(box.palette().color(box.foregroundRole()));
  // drawText places the baseline, while At is the top-left corner.
  const int ascent = painter.fontMetrics().ascent();
  for (const TVuScaleText& t : texts) painter.drawText(t.At + QPoint(0, ascent), t.Text);
}

TdsVUScale::TdsVUScale(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

void TdsVUScale::SetKind(TVuKind kind) {
  kind_ = kind;
  update();
}

void TdsVUScale::SetMargin(int margin) {
  margin_ = margin;
  update();
}

void TdsVUScale::SetInverted(bool inverted) {
  inverted_ = inverted;
  update();
}

void TdsVUScale::paintEvent(QPaintEvent*) { PaintVuScale(*this, Texts()); }

}  // namespace talmaro
