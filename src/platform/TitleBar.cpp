#include "platform/TitleBar.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

namespace talmaro {

namespace {

QFont Bold(QFont font) {
  font.setBold(true);
  return font;
}

// The frame's icon and three buttons, each a square of the bar's height,
// and the margins at both ends of the bar.
constexpr int kSquares = 4;

}  // namespace

QString FramedTitle(const QString& title) {
  const QString program = QGuiApplication::applicationDisplayName();
  if (program.isEmpty() || title.endsWith(program)) return title.isEmpty() ? program : title;
  return title.isEmpty() ? program : title + QStringLiteral(" \u2014 ") + program;
}

int TitleBarHeight(const QFont& font) {
  const int line = QFontMetrics(Bold(font)).height();
  return line + line / 2;
}

int TitleBarWidth(const QFont& font, const QString& title) {
  const int bar = TitleBarHeight(font);
  return QFontMetrics(Bold(font)).horizontalAdvance(FramedTitle(title)) + kSquares * bar + bar;
}

}  // namespace talmaro
