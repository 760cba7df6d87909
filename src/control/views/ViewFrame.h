#pragma once
// Where the user's rights of views (closing, moving, resizing) live on the
// operator's desktop, and how they are given again after a view changes
// its frame.
//
// The rights apply to the views marked for them (MarkViewTakesRights);
// any other window is left as it is. A view on the main window's desktop
// sits in a TViewFrame: the frame is what the operator closes, moves and
// resizes, so the rights go to it. A view that can leave the desktop
// (float as a window of its own) derives from TFloatingViewRights, so that
// the rights go to the view itself while it floats. Whatever re-frames a
// view (docks, floats, hides or shows its borders) calls ApplyViewRights
// afterwards: a frame made or re-flagged comes with every box, whatever the
// user may do.
//
// The desktop sizes and places the frames itself: a new view's frame at
// the size the view asked for, every frame inside the desk's free area
// (FitFrameInto, KeepFramesInside); the rights hold the operator, not it.

#include <QMdiSubWindow>
#include <QObjectList>
#include <QRect>
#include <QSize>

#include "database/udmSecurity.h"
#include "database_ui/udmSecurityWidgets.h"

class QCloseEvent;
class QMdiArea;

namespace talmaro {

class TZolLockForm;

// The frame of a view on the desktop. Its lock keeps it in place; a frame
// that may not be resized keeps its size and has no maximise box. A
// minimised or maximised frame is placed and sized by the desktop, and
// comes back to its place and size.
class TViewFrame : public QMdiSubWindow, public IViewActionRights {
 public:
  TViewFrame();
  QObjectList ViewCloseButtons() override;
  void SetViewLocked(bool locked) override;
  void SetViewSizeable(bool sizeable) override;
  // Puts the frame at Geometry as the desktop decides it (kept inside the
  // free area), past the holds of the user's rights: those keep the
  // operator from moving and resizing it, not the desktop.
  void PlaceByDesk(const QRect& geometry);

 protected:
  bool event(QEvent* event) override;

 private:
  bool PlacedByDesktop() const;

  TZolLockForm* lock_;
  bool sizeable_ = true;
  bool restoring_ = false;
  QSize size_;
};

// The rights of a view while it floats as a window of its own: its title
// bar's boxes, its own close controls, its place and its size. Back on the
// desktop the view gives up its own holds; its frame holds it then.
class TFloatingViewRights : public IViewActionRights {
 public:
  QObjectList ViewCloseButtons() override;
  void SetViewLocked(bool locked) override;
  void SetViewSizeable(bool sizeable) override;
  // Back in a frame: no lock and the view's own size limits again.
  void ReleaseViewHolds();
  // Whether the user may close the view while it floats.
  void SetViewCloseRefused(bool refused) { closeRefused_ = refused; }
  // The view's close event comes from the window system (the window
  // manager's close button or keys) while closing is refused: the view
  // ignores it and stays. The program's own closes pass.
  bool RefusesWindowClose(const QCloseEvent* event) const;

 private:
  QWidget* View();

  TZolLockForm* lock_ = nullptr;
  bool closeRefused_ = false;
  bool fixed_ = false;
  QSize minimum_;
  QSize maximum_;
};

// Takes View out of its desktop frame into a window of its own at the
// frame's place and at its size (a maximised or minimised frame first
// goes back to its own place and size): by default a tool window of the
// main window, which stays above the main window. The emptied frame leaves
// the desk (and so the Window menu). Answers the desk the view left (null
// when the view was in no frame of one).
QMdiArea* FloatView(QWidget* view, Qt::WindowType type = Qt::Tool);
// Whether View floats now, taken out of its frame by FloatView.
bool ViewFloats(const QWidget* view);
// What the desk frame a floating View left added around it (its title bar
// and borders): the size of the frame View would have on the desk is its
// own size and this. Empty for a view that never had a frame.
QSize FloatingFrameDecoration(const QWidget* view);
// Puts a floating View back on Desk in a new frame, where it floated as
// far as the desk holds it, and shows it whole. Answers the frame (null
// without a desk).
QMdiSubWindow* DockView(QWidget* view, QMdiArea* desk);

// Closes View as the close box of its frame does: the desk's frame, which
// closes the view and goes with it, or the view itself while it is a
// window of its own. Every close control of a view goes this way, so that
// no empty frame is left on the desk.
void CloseView(QWidget* view);

// The size a view asked for before it was framed: its own size when it
// set one (in its constructor), else its size hint; never below its
// minimum size.
QSize WantedViewSize(const QWidget* view);
// Sizes a desktop Frame so that its view shows at ViewSize (never below
// the view's minimum, no larger than Area where that minimum allows) and
// moves it inside Area, the free part of the desktop (its viewport). A
// minimised or maximised frame is left to the desktop, and so is every
// frame while the desktop is not shown.
void FitFrameInto(QMdiSubWindow* frame, QSize viewSize, const QRect& area);
// From now on keeps the frames of Desk inside its free area: whenever the
// area shrinks (a touch panel docked, a bar shown, the main window made
// smaller) a frame that sticks out is moved back in, and made smaller
// when it is larger than the area.
void KeepFramesInside(QMdiArea* desk);

// Gives View's present holder the logged-on user's rights of views:
// closing, then resizing (which decides about the maximise box closing has
// just given back), then moving. The holder is the view's desktop frame,
// or the view itself while it is a window of its own. Nothing without a
// security module, nor for a view not marked for the rights.
void ApplyViewRights(TdmSecurity* security, QWidget* view);

}  // namespace talmaro
