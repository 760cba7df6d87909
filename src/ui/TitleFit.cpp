#include "ui/TitleFit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QSize>
#include <QWidget>
#include <algorithm>

namespace talmaro {

namespace {

// The frame's icon and buttons beside the title.
constexpr int kFrameButtons = 80;
// A dialog never opens wider than a small screen for its title.
constexpr int kWidest = 1200;

}  // namespace

int TitleBarWidth(const QWidget& window, const QString& title) {
  QFont font = window.font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + kFrameButtons;
}

QSize SizeForTitle(const QWidget& dialog) {
  QString title = dialog.windowTitle();
  const QString program = QGuiApplication::applicationDisplayName();
  if (!program.isEmpty() && program != title) title += QStringLiteral(" \u2014 ") + program;
  const int needed = std::min(TitleBarWidth(dialog, title), kWidest);
  const QSize hint = dialog.sizeHint();
  return {std::max(hint.width(), needed), hint.height()};
}

}  // namespace talmaro
