// The designer's mover: selection, moving, resizing and handles.

#include "setup/book/mover.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace talmaro {

namespace {
// Turns mouse events on registered controls into selecting, moving and resizing them. Events
// arrive through eventFilter, which sorts them by target: a handle resizes the surrounded control,
// the container drops the selection, and another registered control goes through press, move and
// release in turn. A press records the start state that the moves and the release depend on, so
// without it they do nothing. TMoverGeometry computes the rectangles and TMover applies them,
// placing the handles again after each step. The first control added must be the container,
// because the handles become its children and share its coordinates.
constexpr int kGrid = 8;
// An odd size gives the handle a middle pixel, which the minus 2 in HandlePlace puts on the
// control's edge.
constexpr int kHandleSize = 5;
constexpr int kMinResize = 20;

// With offset 4, 30 becomes 26 / 8 * 8 + 4 = 28, so a place moves back to the grid line before it
// and not to the nearest one. A place of -3 gives 4.
int SnapAxis(int v, int offset) {
  // Truncating division, as for a place left of the first grid line.
  return std::max(offset, (v - offset) / kGrid * kGrid + offset);
}
}  // namespace

QPoint TMoverGeometry::Snap(QPoint p) { return {SnapAxis(p.x(), 4), SnapAxis(p.y(), 3)}; }

// Handles run clockwise from the top left corner, and DragHandle and HandleCursor rely on the same
// numbering. For a control at (10, 20) of 100 x 40, handle 4 marks the bottom right (110, 60) and
// stands at (108, 58). Handle must be 0 to 7, as it indexes the tables unchecked.
QPoint TMoverGeometry::HandlePlace(int handle, const QRect& c) {
  const int l = c.x(), t = c.y(), w = c.width(), h = c.height();
  static const int kX[] = {0, 1, 2, 2, 2, 1, 0, 0};  // 0 left, 1 middle, 2 right
  static const int kY[] = {0, 0, 0, 1, 2, 2, 2, 1};
  const int x = l + (kX[handle] == 0 ? 0 : kX[handle] == 1 ? w / 2 : w);
  const int y = t + (kY[handle] == 0 ? 0 : kY[handle] == 1 ? h / 2 : h);
  return {x - 2, y - 2};
}

// Only the edges the handle touches follow the cursor, and the opposite ones stay. Handle 0 of a
// control at (10, 20) of 100 x 40, dragged to (30, 25), gives (30, 25) with 80 x 35. Right and
// bottom are kept as left plus width and top plus height, since QRect's own right() and bottom()
// are one less.
QRect TMoverGeometry::DragHandle(int handle, const QRect& c, QPoint cursor) {
  int left = c.x(), top = c.y(), right = c.x() + c.width(), bottom = c.y() + c.height();
  const bool moveTop = handle == 0 || handle == 1 || handle == 2;
  const bool moveRight = handle == 2 || handle == 3 || handle == 4;
  const bool moveBottom = handle == 4 || handle == 5 || handle == 6;
  const bool moveLeft = handle == 6 || handle == 7 || handle == 0;
  if (moveTop) top = cursor.y();
  if (moveRight) right = cursor.x();
  if (moveBottom) bottom = cursor.y();
  if (moveLeft) left = cursor.x();
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// The axes are judged apart: a cursor at (50, 15) sets the width to 50 and leaves the height
// alone. The bound is strict, so 21 is the smallest size set here.
QRect TMoverGeometry::Resize(const QRect& c, QPoint cursor) {
  QRect r = c;
  if (cursor.x() > kMinResize) r.setWidth(cursor.x());
  if (cursor.y() > kMinResize) r.setHeight(cursor.y());
  return r;
}

// The spare 8 pixels are added only to a side that is too short, and no side shrinks. A 200 x 100
// container with a control at (150, 40) of 60 x 30 becomes 218 x 100.
QSize TMoverGeometry::Fit(QSize container, const QRect& c) {
  QSize s = container;
  if (s.height() < c.y() + c.height()) s.setHeight(c.y() + c.height() + 8);
  if (s.width() < c.x() + c.width()) s.setWidth(c.x() + c.width() + 8);
  return s;
}

Qt::CursorShape TMoverGeometry::HandleCursor(int handle) {
  static const Qt::CursorShape kCursors[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                             Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor};
  return kCursors[handle];
}

TMover::TMover(QObject* owner) : QObject(owner) {}

TMover::~TMover() {
  for (QWidget* h : handles_) delete h;
}

// A control that has been destroyed no longer matches, as its QPointer has turned null.
bool TMover::Registered(QObject* o) const {
  return std::any_of(controls_.begin(), controls_.end(), [o](const QPointer<QWidget>& c) { return c == o; });
}

void TMover::AddControl(QWidget* control) {
  if (!control || Registered(control)) return;
  controls_ << control;
  // This holds once in the mover's life, because RemoveControl leaves the container in the list
  // and a later control makes the count at least 2.
  if (controls_.size() == 1) {
    // The handles live in the container.
    for (int i = 0; i < 8; ++i) {
      auto* h = new QWidget(control);
      h->setObjectName(QStringLiteral("Node%1").arg(i));
      h->resize(kHandleSize, kHandleSize);
      h->setAutoFillBackground(true);
      QPalette p = h->palette();
      p.setColor(QPalette::Window, Qt::black);
      h->setPalette(p);
      h->setCursor(TMoverGeometry::HandleCursor(i));
      h->hide();
      // The handles keep the filter even while the mover is disabled; eventFilter checks enabled_
      // for them.
      h->installEventFilter(this);
      handles_ << h;
    }
  }
  if (enabled_) control->installEventFilter(this);
}

void TMover::RemoveControl(int idButton) {
  // Going backwards keeps the indexes still to visit valid after removeAt, and stopping at 1
  // spares the container.
  for (int i = controls_.size() - 1; i >= 1; --i) {
    QWidget* c = controls_[i];
    if (c && c->property("Tag").toInt() == idButton) {
      c->removeEventFilter(this);
      selected_.remove(c);
      controls_.removeAt(i);
    }
  }
  surrounded_ = nullptr;
  for (QWidget* h : handles_) h->hide();
}

void TMover::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  for (const QPointer<QWidget>& c : controls_) {
    if (!c) continue;
    if (enabled)
      c->installEventFilter(this);
    else
      c->removeEventFilter(this);
  }
}

void TMover::PlaceHandles(QWidget* control) {
  surrounded_ = control;
  if (!control) return;
  for (int i = 0; i < handles_.size(); ++i) {
    handles_[i]->move(TMoverGeometry::HandlePlace(i, control->geometry()));
    handles_[i]->show();
    // Handles are siblings of the buttons, so they must be raised or a button could cover them.
    handles_[i]->raise();
  }
}

void TMover::FitContainer(QWidget* control) {
  QWidget* container = Container();
  if (!container || !control) return;
  const QSize s = TMoverGeometry::Fit(container->size(), control->geometry());
  if (s != container->size()) {
    // Raising the minimum too keeps a later resize from making the container smaller than its
    // contents need.
    container->setMinimumSize(s);
    container->resize(s);
  }
}

// A right press neither selects nor starts a drag. Other buttons select the control, and without
// Ctrl the earlier selection goes first. The mouse is grabbed so that moves and the release still
// arrive when the cursor leaves the control.
void TMover::ControlMouseDown(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint global) {
  if (button == Qt::RightButton) {
    if (OnRightButton && sender->property("Tag").isValid()) OnRightButton(sender, global);
    return;
  }
  if (!(modifiers & Qt::ControlModifier)) selected_.clear();
  selected_.insert(sender);
  dragging_ = true;
  sender->grabMouse();
  lastCursor_ = global;
  dragStart_ = sender->pos();
  PlaceHandles(sender);
}

void TMover::ControlMouseMove(QWidget* sender, Qt::KeyboardModifiers modifiers, QPoint global) {
  if (!dragging_) return;
  if (modifiers & Qt::ShiftModifier) {
    sender->setCursor(Qt::SizeFDiagCursor);
    sender->setGeometry(TMoverGeometry::Resize(sender->geometry(), sender->mapFromGlobal(global)));
  } else {
    sender->setCursor(Qt::SizeAllCursor);
    // The step is taken in global coordinates, because positions within the control shift as the
    // control itself moves.
    sender->move(sender->pos() + (global - lastCursor_));
  }
  // Updated after a resize as well, so that letting go of Shift in mid-drag doesn't make the
  // control jump.
  lastCursor_ = global;
  PlaceHandles(sender);
}

// Only the sender followed the cursor; the rest of the selection catches up here by the same
// distance, and then each control snaps by itself. A sender dragged from (12, 11) to (33, 20)
// moves the others by (21, 9) and lands on (28, 19).
void TMover::ControlMouseUp(QWidget* sender) {
  if (!dragging_) return;
  sender->unsetCursor();
  sender->releaseMouse();
  dragging_ = false;
  if (!sender->property("Tag").isValid()) return;
  // Taken before the loop, since snapping the sender would change the distance for controls
  // handled after it.
  const QPoint moved = sender->pos() - dragStart_;
  for (const QPointer<QWidget>& c : controls_) {
    if (!c || !selected_.contains(c.data()) || c == Container()) continue;
    if (c != sender) c->move(c->pos() + moved);
    c->move(TMoverGeometry::Snap(c->pos()));
    FitContainer(c);
  }
  PlaceHandles(sender);
}

bool TMover::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return QObject::eventFilter(watched, event);
  // The cast is valid only because the types let through above are all mouse events.
  auto* me = static_cast<QMouseEvent*>(event);
  // The cast pointer is only compared here, so a watched object that is no handle gives -1.
  const int handle = handles_.indexOf(static_cast<QWidget*>(watched));
  if (handle >= 0) {
    if (!enabled_) return false;
    if (type == QEvent::MouseButtonPress && me->button() != Qt::RightButton) {
      nodeDragging_ = handle;
      handles_[handle]->grabMouse();
    } else if (type == QEvent::MouseMove && nodeDragging_ == handle && surrounded_) {
      const QPoint inParent = surrounded_->parentWidget()->mapFromGlobal(me->globalPosition().toPoint());
      // The cursor is mapped to the control's parent because geometry() is in those coordinates. A
      // handle drag applies the size as it comes, without grid or container growth.
      surrounded_->setGeometry(TMoverGeometry::DragHandle(handle, surrounded_->geometry(), inParent));
      PlaceHandles(surrounded_);
    } else if (type == QEvent::MouseButtonRelease && nodeDragging_ == handle) {
      handles_[handle]->releaseMouse();
      nodeDragging_ = -1;
    }
    return true;
  }
  if (!enabled_ || !Registered(watched) || !watched->isWidgetType()) return QObject::eventFilter(watched, event);
  auto* w = static_cast<QWidget*>(watched);
  if (w == Container()) {
    // A press on the empty container drops the selection; the container
    // itself stays where it is and keeps its menu.
    if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
      selected_.clear();
      surrounded_ = nullptr;
      for (QWidget* h : handles_) h->hide();
    }
    return false;
  }
  const QPoint global = me->globalPosition().toPoint();
  switch (type) {
    case QEvent::MouseButtonPress:
      ControlMouseDown(w, me->button(), me->modifiers(), global);
      break;
    case QEvent::MouseMove:
      ControlMouseMove(w, me->modifiers(), global);
      break;
    case QEvent::MouseButtonRelease:
      ControlMouseUp(w);
      break;
    default:
      break;
  }
  // Mouse events of a registered button end here, so it can't be clicked while being designed. A
  // double click starts no drag, and the release after it finds dragging_ false.
  return true;
}

}  // namespace talmaro
