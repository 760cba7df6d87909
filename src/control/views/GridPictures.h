#pragma once
// The small pictures of the connection grids, drawn once: the padlock of a
// protected crosspoint, the connected and not-connected marks, the DSP mark
// of a processed line and the swatch of a connection colour.

#include <QColor>
#include <QPixmap>

class QPainter;
class QRect;

namespace talmaro {

// A padlock filling Box.
void DrawPadlock(QPainter& painter, const QRect& box);

const QPixmap& PadlockPicture();
const QPixmap& ConnectedPicture(bool connected);
const QPixmap& ProcessedPicture();
QPixmap ColourBox(const QColor& colour);

}  // namespace talmaro
