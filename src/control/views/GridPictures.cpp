/*
 * Draws 16 by 16 pictures through Picture, which hands a drawing function an antialiasing painter
 * over a transparent pixmap. The fixed pictures are function statics, drawn at the first call and
 * returned by reference afterwards, so that call must come after the GUI application exists.
 * ColourBox draws anew each time because its colour varies.
 */
#include "control/views/GridPictures.h"

#include <QPainter>

namespace talmaro {

namespace {

constexpr int kSize = 16;

template <class Draw>
QPixmap Picture(Draw draw) {
  QPixmap p(kSize, kSize);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return p;
}

}  // namespace

void DrawPadlock(QPainter& painter, const QRect& box) {
  // The painter may belong to a caller, so its pen and brush are put back at the end.
  painter.save();
  painter.setBrush(QColor(255, 200, 0));
  painter.setPen(Qt::black);
  painter.drawRect(box.adjusted(2, 7, -2, -1));
  painter.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, so 180 * 16 from 0 is the upper half of the
  // ellipse, the shackle above the body.
  painter.drawArc(box.adjusted(4, 1, -4, -6), 0, 180 * 16);
  painter.restore();
}

const QPixmap& PadlockPicture() {
  static const QPixmap p = Picture([](QPainter& painter) { DrawPadlock(painter, QRect(0, 0, kSize, kSize)); });
  return p;
}

const QPixmap& ConnectedPicture(bool connected) {
  // A green link for a connected crosspoint, a grey open one otherwise.
  static const QPixmap on = Picture([](QPainter& painter) {
    painter.setPen(QPen(QColor(0, 140, 0), 3));
    painter.drawLine(2, 8, 14, 8);
  });
  static const QPixmap off = Picture([](QPainter& painter) {
    painter.setPen(QPen(Qt::gray, 3));
    painter.drawLine(2, 8, 6, 8);
    painter.drawLine(10, 8, 14, 8);
  });
  return connected ? on : off;
}

const QPixmap& ProcessedPicture() {
  static const QPixmap p = Picture([](QPainter& painter) {
    painter.setBrush(QColor(0, 90, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(2, 2, 12, 12));
    painter.setPen(Qt::white);
    painter.drawLine(5, 8, 11, 8);
  });
  return p;
}

QPixmap ColourBox(const QColor& colour) {
  return Picture([&](QPainter& painter) {
    painter.setPen(Qt::black);
    painter.setBrush(colour);
    painter.drawRect(QRect(1, 2, 13, 11));
  });
}

}  // namespace talmaro
