#include "ui/FieldWidth.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>

namespace talmaro {

int FieldWidth(const QLineEdit& edit, int characters) {
  if (characters <= 0) characters = edit.maxLength();
  // The edit box keeps two pixels clear at each end of its text.
  constexpr int kTextPadding = 4;
  const QMargins margins = edit.textMargins();
  const int frame = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit) : 0;
  return characters * edit.fontMetrics().horizontalAdvance(QLatin1Char('0')) + margins.left() + margins.right() +
         2 * frame + kTextPadding;
}

void GiveFieldWidth(QLineEdit& edit, int characters) {
  edit.setMinimumWidth(std::max(edit.minimumWidth(), FieldWidth(edit, characters)));
}

}  // namespace talmaro
