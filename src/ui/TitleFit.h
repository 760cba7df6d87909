#pragma once
// The width a window opens with for its title: the desktop's title bar
// shows the title, the program's name after it and the frame's icon and
// buttons, and cuts what does not fit. Every window of both programs is
// fitted so when it is first shown (FitWindowsToTheirTitles), and stays
// inside the screen. Also the fitting a window asks for itself: to its
// title (WidenToTitle), or within its screen (FitInsideScreen). And where a
// new window opens: over its owner (PlaceWhereItOpens).
//
// One word for each kind of work on "inside the screen":
//   ...InsideScreen        (TopLeftInsideScreen, SizeInsideScreen) reckons a
//                          corner or a size; nothing moves;
//   MoveInsideScreen       moves a window, its frame reckoned from its title
//                          bar, as before the window manager has drawn one;
//   MoveFrameInsideScreen  moves the frame the window manager drew;
//   FitInsideScreen        bounds a window's size, then moves its frame;
// and where a window opens (TOpensAt, SetOpensAt) is where
// PlaceWhereItOpens puts it.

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
QPoint TopLeftInsideScreen(const QRect& frame, const QRect& screen, const QRect& menu = QRect());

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
void PlaceWhereItOpens(QWidget& window);

// Whether Window still stands where it was last placed (PlaceWhereItOpens),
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

// Moves Window inside the available area of its screen, its frame taken to
// start at its position and to be a title bar taller than the window (as
// before the window manager has drawn one).
void MoveInsideScreen(QWidget& window);

// Moves Window's frame, as the window manager drew it, to the nearest place
// inside the available area of its screen; nothing when the window has no
// frame (no window manager).
void MoveFrameInsideScreen(QWidget& window);

// Keeps a top-level window within the available area of its screen: never
// wider or taller than its frame lets it be there (SizeInsideScreen), and
// its frame moved back onto it when it is off, the frame reckoned as
// PlaceWhereItOpens reckons it. A maximised window stays as it is.
void FitInsideScreen(QWidget& window);

// Makes Window at least as wide as its title needs beside the title bar's
// icon and buttons (a title may hold a name of the user's).
void WidenToTitle(QWidget& window);

// Makes every window the application shows as wide as its title needs
// when it is first shown, message boxes and input boxes included, moved
// inside the screen (MoveInsideScreen) and placed where it opens
// (PlaceWhereItOpens), then again when it is first exposed; a window its
// own code placed has its frame moved inside the screen then
// (MoveFrameInsideScreen). Deleting the returned object (owned by App)
// stops it.
QObject* FitWindowsToTheirTitles(QApplication& app);

}  // namespace talmaro
