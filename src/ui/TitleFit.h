#pragma once
// The width a dialog opens with for its title: the desktop's title bar
// shows the title, the program's name after it and the frame's icon and
// buttons, and cuts what does not fit.

class QSize;
class QString;
class QWidget;

namespace talmaro {

// The width Window's title bar needs to show Title whole: the title bar's
// bold font beside the frame's icon and buttons.
int TitleBarWidth(const QWidget& window, const QString& title);

// The size Dialog opens with: its layout's, widened where the title bar
// needs more for the title and the program's name (at most a screen's
// width, whatever the length of a name in the title).
QSize SizeForTitle(const QWidget& dialog);

}  // namespace talmaro
