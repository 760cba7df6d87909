#pragma once
// The desktop's title bar: the title as the window frame shows it and the
// room the frame needs to show it whole. Both come from the title bar's
// font, so a window opens wide enough for its title whatever face the
// desktop's fonts resolve to.

#include <QString>

class QFont;

namespace talmaro {

// Title as the frame draws it: the program's name follows a window's own
// title unless the title already ends with it.
QString FramedTitle(const QString& title);

// The height of a title bar whose text is drawn in Font (made bold).
int TitleBarHeight(const QFont& font);

// The width a frame needs to show Title whole as FramedTitle draws it in
// Font (made bold), with the frame's icon and its minimise, maximise and
// close buttons beside it.
int TitleBarWidth(const QFont& font, const QString& title);

}  // namespace talmaro
