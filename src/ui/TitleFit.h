#pragma once
// The width a window opens with for its title: the desktop's title bar
// shows the title, the program's name after it and the frame's icon and
// buttons, and cuts what does not fit. Every window of both programs is
// fitted so when it is first shown (FitWindowsToTheirTitles), and stays
// inside the screen. Also the fitting a window asks for itself: to its
// title (FitTitle), or within its screen (FitOnScreen). And where a new
// window opens: over its owner (PlaceAsItOpens).

#include <QRect>

class QApplication;
class QObject;
class QPoint;
class QSize;
class QString;
class QWidget;

namespace talmaro {

// The width Window's title bar needs to show Title whole: the title bar's
// bold font beside the frame's icon and buttons, at most the width of the
// screen the window is on.
int TitleBarWidth(const QWidget& window, const QString& title);

// The size Dialog opens with: its layout's, widened where the title bar
// needs more for the title and the program's name (at most a screen's
// width, whatever the length of a name in the title).
QSize SizeForTitle(const QWidget& dialog);

// The top left corner that puts Frame (a window's outer rectangle, title
// bar included) inside Screen, the available area of its screen; a frame
// larger than the screen keeps its top left corner on it. A frame that
// would cover Menu (the main window's menu bar; a null rectangle: nothing
// to keep clear) goes below it, where the screen holds it there.
QPoint InsideScreen(const QRect& frame, const QRect& screen, const QRect& menu = QRect());

// Widens Window to its title's width and moves its frame inside the
// screen.
void FitToTitleAndScreen(QWidget& window);

// Where a window opens: over its owner (the window of its parent; for a
// window without one, the window that was active when it was first
// placed), centred on the screen, raised by its own height from over its
// owner (the floating VU window), or where its own code puts it (kept
// inside the screen only).
enum class TOpensAt { Owner, Screen, AboveOwner, Anywhere };

// Has Window open where At says. A window opens over its owner unless it
// is told otherwise, or its own code moves it before it is shown (it then
// opens Anywhere).
void SetOpensAt(QWidget& window, TOpensAt at);

// Places Window where it opens (SetOpensAt): its frame centred there,
// inside the screen and clear of the main window's menu bar, unless its
// owner, another window, covers the menu bar itself. Every window is
// placed so when it is first shown (FitWindowsToTheirTitles) and again
// when it is first exposed, at its final size; a window that grows as it
// opens is placed again. A window's frame is its own once the window
// manager has drawn it, until then the one the main window has (or a
// title bar above it).
void PlaceAsItOpens(QWidget& window);

// Whether Window still stands where it was last placed (PlaceAsItOpens),
// not moved by its user since: a window that grows is placed again then,
// and otherwise stays where its user put it.
bool StandsWherePlaced(const QWidget& window);

// The main window's title while a child window is maximised. Qt writes
// "Main - [Child]" into the main window's title, which the frame then
// follows with the program's name, the main title twice: the child's
// title leads and the main title, the program's name, ends it once. Any
// other title is returned as it is.
QString TitleWithMaximisedChild(const QString& title, const QString& mainTitle);

// Size bounded to the available area of Window's screen, its frame (its
// title bar and its sides) included.
QSize SizeInsideScreen(const QWidget& window, const QSize& size);

// Moves Window's frame inside the available area of its screen.
void KeepInsideScreen(QWidget& window);

// Keeps a top-level window within the available area of its screen: never
// wider or taller, moved back onto it when it is off.
void FitOnScreen(QWidget& window);

// Makes Window at least as wide as its title needs beside the title bar's
// icon and buttons (a title may hold a name of the user's).
void FitTitle(QWidget* window);

// Moves Window's frame, as the window manager drew it, to To, or to the
// nearest place inside the available area of its screen.
void MoveFrameInsideScreen(QWidget& window, const QPoint& to);

// Moves Window's frame, as the window manager drew it, inside the
// available area of its screen; nothing when the window has no frame.
void KeepFrameInsideScreen(QWidget& window);

// Makes every window the application shows fitted by FitToTitleAndScreen
// when it is first shown, message boxes and input boxes included, and
// placed where it opens (PlaceAsItOpens), then again when it is first
// exposed; a window its own code placed has its frame kept inside the
// screen then (KeepFrameInsideScreen). Deleting the returned object (owned
// by App) stops it.
QObject* FitWindowsToTheirTitles(QApplication& app);

}  // namespace talmaro
