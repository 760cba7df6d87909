#pragma once
// The frame check of the gallery on an X server with a window manager: a
// window as the desktop shows it, in the frame the window manager draws
// around it. Finds a title that the title bar cuts (the title as the frame
// shows it, the program's name included) and a frame that reaches past the
// screen; and, for the programs' sweep, a window that opened over the main
// window's menu bar or away from its owner. Offscreen, where no window has a
// frame, it finds nothing.

#include <QList>
#include <QRect>
#include <QString>

#include "ui/TitleFit.h"

class QWidget;

namespace talmaro {

struct TFrameFinding {
  enum class TKind { CutTitle, OffScreen, OverMenu, AwayFromPlace };
  TKind Kind = TKind::CutTitle;
  // The title as the frame shows it; for a frame past the screen, the
  // frame's rectangle and the screen's; for a frame over the menu bar or
  // away from its place, the frame's rectangle and what it should keep to.
  QString Text;
  // For a title: the pixels the title needs and those its title bar gives.
  int Needed = 0;
  int Given = 0;

  // One line for the gallery's report.
  QString Describe() const;
};

// True when the program shows its windows on an X server, where a window
// manager frames them.
bool FramesCanBeChecked();

// Checks the title and the place of the shown top-level Window as the
// window manager framed it, once the window said it is placed
// (ui/TitleFit.h, WaitUntilPlaced). The title bar's font is the window
// manager's, named by the environment variable TALMARO_WM_TITLE_FONT
// ("family,points[,bold]", as scripts/x11-session.sh sets it); without it,
// the window's own font in bold.
QList<TFrameFinding> CheckFrame(const QWidget& window);

// The rectangle of Window's frame on the screen, null when it has none (not
// framed, or offscreen).
QRect FrameGeometry(const QWidget& window);

// Whether the shown top-level Window's frame lies in front of every other
// window the window manager shows over it, as a picture of the screen needs
// it. True where frames cannot be checked.
bool InFront(const QWidget& window);

// Under a window manager, a window that opens without the focus may be
// stacked behind the active one until the manager brings it forward; a
// picture of the screen then shows the other window. Raises the shown
// top-level Window where it is not in front, as a person brings it
// forward, and waits until the window system has exposed it there (a
// window uncovered is exposed again); false when it is not in front within
// LimitMs.
bool BringToFront(QWidget& window, int limitMs);

// Where the shown top-level Window opened, its frame as the window manager
// drew it (once placed, as for CheckFrame): inside the screen; clear of the
// menu bar of Main (the program's main window) unless Owner, another
// window, covers that menu bar itself, or the window is too tall for the
// room below it; and centred where it opens (At: on Owner's frame, or on
// the screen for a window without an owner), or as near there as the
// screen's edges and the menu bar let it. Nothing on a frame that is not
// drawn.
QList<TFrameFinding> CheckPlacement(const QWidget& window, const QWidget* owner, TOpensAt at, const QWidget* main);

}  // namespace talmaro
