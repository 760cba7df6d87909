#pragma once
// The mouse handling of the touch panel designer: a set of registered
// controls, of which the first is the container of the others, that the
// mouse selects (Ctrl adds to the selection), moves, resizes (Shift) and
// drags by eight handles; a dropped button snaps to the grid and the
// container grows to hold it.
//
// The geometry lives in TMoverGeometry, plain functions over rectangles
// that the tests drive without widgets; TMover applies them to controls.

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QWidget>
#include <functional>

namespace talmaro {

struct TMoverGeometry {
  // Multiples of 8 plus 4 across and plus 3 down, never left of 4 or
  // above 3.
  static QPoint Snap(QPoint p);
  // Where handle 0..7 stands around a control (its point minus 2).
  static QPoint HandlePlace(int handle, const QRect& control);
  // The control's bounds when handle Handle is dragged to Cursor (in the
  // control's parent).
  static QRect DragHandle(int handle, const QRect& control, QPoint cursor);
  // Shift-drag: width and height become the cursor's place within the
  // control, each only when above 20.
  static QRect Resize(const QRect& control, QPoint cursorInControl);
  // The container's size grown to hold Control with 8 pixels to spare.
  static QSize Fit(QSize container, const QRect& control);
  // The cursor shape of a handle.
  static Qt::CursorShape HandleCursor(int handle);
};

class TMover : public QObject {
  Q_OBJECT
 public:
  explicit TMover(QObject* owner = nullptr);
  ~TMover() override;

  // The first control registered is the container.
  void AddControl(QWidget* control);
  // Unregisters the control whose id ("Tag" property) is IdButton and hides
  // the handles.
  void RemoveControl(int idButton);
  // Takes over the registered controls' mouse (true) or gives it back.
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  // Surrounds the control with the handles and shows them.
  void PlaceHandles(QWidget* control);
  // Grows the container to hold the control.
  void FitContainer(QWidget* control);
  // The control the handles surround; null when hidden.
  QWidget* Surrounded() const { return surrounded_; }
  bool Selected(QWidget* control) const { return selected_.contains(control); }
  QWidget* Handle(int index) const { return handles_.value(index); }
  QWidget* Container() const { return controls_.isEmpty() ? nullptr : controls_.first().data(); }

  // A right-button press on a designer button (one with an id).
  std::function<void(QWidget* button, QPoint globalPos)> OnRightButton;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ControlMouseDown(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint global);
  void ControlMouseMove(QWidget* sender, Qt::KeyboardModifiers modifiers, QPoint global);
  void ControlMouseUp(QWidget* sender);
  bool Registered(QObject* o) const;

  bool enabled_ = false;
  bool dragging_ = false;
  int nodeDragging_ = -1;
  QList<QPointer<QWidget>> controls_;
  QList<QWidget*> handles_;
  QPointer<QWidget> surrounded_;
  QSet<QWidget*> selected_;
  QPoint lastCursor_;
  QPoint dragStart_;  // the sender's left and top when the drag began
};

}  // namespace talmaro
