#pragma once
// How a window opens: at its size, in its place, once.
//
// Every top-level window of both programs (FitWindowsAsTheyOpen) is sized
// and placed the moment before the window system first shows it, after its
// own code has filled it (its show handling included):
//   - its size is its layout's (the size Qt gives a window it was not told
//     the size of, reckoned anew from what the window now holds), or the
//     size its code gave it; widened for its title as the title bar shows
//     it (platform/TitleBar.h); bounded to the screen;
//   - its frame is centred where it opens (TOpensAt: over its owner by
//     default), inside the screen and clear of the main window's menu bar.
//     The frame is reckoned from the one the main window wears, as the
//     window manager draws a new window's only as it shows it.
// Once the window manager has framed it (its first exposure), its frame is
// moved inside the screen and clear of the menu bar, at most once, if the
// reckoned frame missed; then the window says it is placed
// (TWindowOpening::Placed), which is what a check of a window waits for.
// A window is not sized or placed again when its contents change later.
//
// Also the fitting a window asks for itself: to its title (WidenToTitle,
// SizeForTitle), or within its screen (FitInsideScreen).

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <optional>

class QApplication;
class QSize;
class QString;
class QWidget;
class QWindow;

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
// window without one, the window that was active as it opened), centred on
// the screen, raised by its own height from over its owner (the floating
// VU window), or where its own code puts it (kept inside the screen only).
enum class TOpensAt { Owner, Screen, AboveOwner, Anywhere };

// Has Window open where At says. A window opens over its owner unless it
// is told otherwise, or its own code moves it before it is shown (it then
// opens Anywhere).
void SetOpensAt(QWidget& window, TOpensAt at);

// The main window's title while a child window is maximised. Qt writes
// "Main - [Child]" into the main window's title, which the frame then
// follows with the program's name, the main title twice: the child's
// title leads and the main title, the program's name, ends it once. Any
// other title is returned as it is.
QString TitleWithMaximisedChild(const QString& title, const QString& mainTitle);

// Size bounded to the available area of Window's screen, its frame (its
// title bar and its sides) included.
QSize SizeInsideScreen(const QWidget& window, const QSize& size);

// Keeps a top-level window within the available area of its screen: never
// wider or taller than its frame lets it be there (SizeInsideScreen), and
// its frame moved back onto it when it is off. A maximised window stays as
// it is.
void FitInsideScreen(QWidget& window);

// Makes Window at least as wide as its title needs beside the title bar's
// icon and buttons (a title may hold a name of the user's).
void WidenToTitle(QWidget& window);

// The opening of one top-level window, a child object of the window made
// as it is first shown: it sizes and places the window, moves the frame
// once the window manager has drawn it, and says when the window is placed.
class TWindowOpening final : public QObject {
  Q_OBJECT

 public:
  // Window's opening; null for a window not shown under the fitting (yet).
  static TWindowOpening* Of(const QWidget& window);

  // Whether the window, shown, stands where it opens (each time it is
  // shown: once its frame is known).
  bool IsPlaced() const { return placed_; }

 Q_SIGNALS:
  // The window is framed and in its place: what the screen shows of it now
  // stays so until the window's own code or its user changes it.
  void Placed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TWindowFitting;
  explicit TWindowOpening(QWidget& window);
  // The window is about to be shown on the screen in Handle.
  void Showing(QWindow& handle);
  // Moves the frame inside the screen where it is not; placed then.
  void KeepInsideScreen();
  void SetPlaced();

  QWidget& window_;
  QPointer<QWindow> handle_;
  // The window it opened over as it was last shown.
  QPointer<const QWidget> owner_;
  // Where its inside was placed as it opened, until the frame is judged.
  std::optional<QPoint> openedAt_;
  bool shownBefore_ = false;
  bool awaitingExposure_ = false;
  bool awaitingMove_ = false;  // the move inside the screen

  bool placed_ = false;
};

// Waits (in the event loop, at most LimitMs) until the shown Window is
// placed (TWindowOpening::Placed); true at once for a window that is not
// a top-level one of its own (a part of a window, an MDI child, a popup)
// or not under the fitting.
bool WaitUntilPlaced(const QWidget& window, int limitMs);

// Has every top-level window the application shows (dialogs, message and
// input boxes, tool windows and main windows) open as this header says.
// Deleting the returned object (owned by App) stops it.
QObject* FitWindowsAsTheyOpen(QApplication& app);

}  // namespace talmaro
