#include "control/views/ViewFrame.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QResizeEvent>
#include <QWidget>
#include <algorithm>

#include "control/views/ViewFormKind.h"
#include "control/views/ZolLockForm.h"
#include "database_ui/udmSecurityWidgets.h"

namespace talmaro {

TViewFrame::TViewFrame() : lock_(new TZolLockForm(this)) {
  // The rights are given after the frame is made; its first showing takes
  // no step of its own.
  lock_->FormCreated();
}

QObjectList TViewFrame::ViewCloseButtons() { return ViewCloseControls(widget()); }

void TViewFrame::SetViewLocked(bool locked) { lock_->SetLockedForm(locked); }

void TViewFrame::SetViewSizeable(bool sizeable) {
  sizeable_ = sizeable;
  // The size of a minimised or maximised frame is taken when it is back.
  size_ = PlacedByDesktop() ? QSize() : size();
  // A maximised window is a resized one; the box comes back only with the
  // system menu the closing right leaves.
  setWindowFlag(Qt::WindowMaximizeButtonHint, sizeable && (windowFlags() & Qt::WindowSystemMenuHint));
}

bool TViewFrame::event(QEvent* event) {
  if (event->type() == QEvent::Resize && !PlacedByDesktop()) {
    if (sizeable_ || !size_.isValid()) {
      size_ = size();
    } else if (!restoring_ && size() != size_) {
      // The frame goes back to its size; the resize is not passed on.
      restoring_ = true;
      resize(size_);
      restoring_ = false;
      return true;
    }
  }
  return QMdiSubWindow::event(event);
}

void TViewFrame::PlaceByDesk(const QRect& geometry) {
  const bool locked = lock_->LockedForm();
  if (locked) lock_->SetLockedForm(false);
  if (!sizeable_) size_ = geometry.size();
  setGeometry(geometry);
  if (locked) lock_->SetLockedForm(true);
}

bool TViewFrame::PlacedByDesktop() const {
  return windowState().testAnyFlags(Qt::WindowMinimized | Qt::WindowMaximized);
}

QWidget* TFloatingViewRights::View() { return dynamic_cast<QWidget*>(this); }

QObjectList TFloatingViewRights::ViewCloseButtons() { return ViewCloseControls(View()); }

void TFloatingViewRights::SetViewLocked(bool locked) {
  QWidget* view = View();
  if (!view) return;
  if (!lock_) {
    // A lock holds only a window; a view in a frame is held by the frame.
    if (!view->isWindow()) return;
    lock_ = new TZolLockForm(view);
    lock_->FormCreated();
  }
  lock_->SetLockedForm(locked && view->isWindow());
}

void TFloatingViewRights::SetViewSizeable(bool sizeable) {
  QWidget* view = View();
  if (!view) return;
  if (!sizeable && !fixed_) {
    minimum_ = view->minimumSize();
    maximum_ = view->maximumSize();
    fixed_ = true;
    view->setFixedSize(view->size());
  } else if (sizeable && fixed_) {
    fixed_ = false;
    view->setMinimumSize(minimum_);
    view->setMaximumSize(maximum_);
  }
}

void TFloatingViewRights::ReleaseViewHolds() {
  if (lock_) lock_->SetLockedForm(false);
  SetViewSizeable(true);
  closeRefused_ = false;
}

bool TFloatingViewRights::RefusesWindowClose(const QCloseEvent* event) const {
  return closeRefused_ && event && event->spontaneous();
}

namespace {
const char* const kFloatingProperty = "talmaroFloatingView";
const char* const kDecorationProperty = "talmaroFrameDecoration";
}  // namespace

bool ViewFloats(const QWidget* view) { return view && view->isWindow() && view->property(kFloatingProperty).toBool(); }

QSize FloatingFrameDecoration(const QWidget* view) {
  return view ? view->property(kDecorationProperty).toSize() : QSize();
}

QMdiArea* FloatView(QWidget* view, Qt::WindowType type) {
  auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  QMdiArea* desk = frame ? frame->mdiArea() : nullptr;
  QWidget* owner = frame ? frame->window() : view->parentWidget();
  // A maximised view floats at its frame's own place and size, not over
  // the whole desk (and the main window's status bar); and the desk, its
  // maximised frame gone, does not maximise the next child.
  if (frame && frame->windowState().testAnyFlags(Qt::WindowMinimized | Qt::WindowMaximized)) frame->showNormal();
  const QSize size = view->size();
  if (frame) view->setProperty(kDecorationProperty, frame->size() - size);
  // It comes up where its frame was on the desk, and as a tool window of
  // the main window it stays above it when the operator works there.
  const QPoint at = (frame ? static_cast<QWidget*>(frame) : view)->mapToGlobal(QPoint(0, 0));
  if (frame) {
    // The frame lets the view go (it would still count it as its own and
    // refuse it back), and the emptied frame leaves the desk and its
    // Window menu: docking makes a new one.
    frame->setWidget(nullptr);
    if (desk) desk->removeSubWindow(frame);
    frame->deleteLater();
  }
  view->setParent(owner, type);
  view->setProperty(kFloatingProperty, true);
  view->resize(size);
  view->move(at);
  return desk;
}

QMdiSubWindow* DockView(QWidget* view, QMdiArea* desk) {
  if (!desk) return nullptr;
  // Back where it floated, as far as the desk holds it.
  const QPoint at = desk->viewport()->mapFromGlobal(view->isWindow() ? view->pos() : view->mapToGlobal(QPoint(0, 0)));
  const QSize size = view->size();
  view->setProperty(kFloatingProperty, QVariant());
  auto* frame = new TViewFrame;
  frame->setWidget(view);
  desk->addSubWindow(frame);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  frame->move(at);
  frame->show();
  view->show();
  FitFrameInto(frame, size, desk->viewport()->rect());
  desk->setActiveSubWindow(frame);
  return frame;
}

void CloseView(QWidget* view) {
  if (!view) return;
  if (auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget()); frame && frame->widget() == view)
    frame->close();
  else
    view->close();
}

namespace {

// What a frame adds around its view: the title bar and the borders.
QSize FrameDecoration(const QMdiSubWindow* frame) {
  QMargins m = frame->contentsMargins();
  if (const QLayout* layout = frame->layout()) m += layout->contentsMargins();
  return {m.left() + m.right(), m.top() + m.bottom()};
}

// Watches a desk's free area and brings the frames back in when it
// shrinks.
class TDeskKeeper : public QObject {
 public:
  explicit TDeskKeeper(QMdiArea* desk) : QObject(desk->viewport()), desk_(desk) {
    desk->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == desk_->viewport() && event->type() == QEvent::Resize) {
      const auto* resize = static_cast<QResizeEvent*>(event);
      const QSize now = resize->size();
      const QSize before = resize->oldSize();
      if (before.isValid() && (now.width() < before.width() || now.height() < before.height())) {
        const QRect area(QPoint(0, 0), now);
        for (QMdiSubWindow* frame : desk_->subWindowList())
          if (frame->widget() && !frame->isHidden() && !area.contains(frame->geometry()))
            FitFrameInto(frame, frame->widget()->size(), area);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QMdiArea* desk_;
};

}  // namespace

QSize WantedViewSize(const QWidget* view) {
  const QSize asked = view->testAttribute(Qt::WA_Resized) ? view->size() : view->sizeHint();
  return asked.expandedTo(view->minimumSize()).expandedTo(view->minimumSizeHint());
}

void FitFrameInto(QMdiSubWindow* frame, QSize viewSize, const QRect& area) {
  if (!frame || !frame->widget() || frame->windowState().testAnyFlags(Qt::WindowMinimized | Qt::WindowMaximized))
    return;
  // A desk not shown yet has no size of its own to keep to.
  if (!frame->parentWidget() || !frame->parentWidget()->isVisible()) return;
  const QWidget* view = frame->widget();
  const QSize decoration = FrameDecoration(frame);
  const QSize least = (view->minimumSize().expandedTo(view->minimumSizeHint()) + decoration)
                          .expandedTo(frame->minimumSizeHint())
                          .expandedTo(frame->minimumSize());
  const QSize size = (viewSize + decoration).boundedTo(area.size()).expandedTo(least);
  // Inside the area; a frame larger than the area keeps its top left corner
  // in it, where its title bar can be reached.
  const QPoint at(std::max(area.left(), std::min(frame->x(), area.right() + 1 - size.width())),
                  std::max(area.top(), std::min(frame->y(), area.bottom() + 1 - size.height())));
  if (auto* own = dynamic_cast<TViewFrame*>(frame))
    own->PlaceByDesk(QRect(at, size));
  else
    frame->setGeometry(QRect(at, size));
}

void KeepFramesInside(QMdiArea* desk) {
  if (desk) new TDeskKeeper(desk);
}

void ApplyViewRights(TdmSecurity* security, QWidget* view) {
  if (!security || !ViewTakesRights(view)) return;
  QWidget* holder = view;
  auto* floating = dynamic_cast<TFloatingViewRights*>(view);
  if (auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget()); frame && frame->widget() == view) {
    if (floating) floating->ReleaseViewHolds();
    holder = frame;
  } else if (!view->isWindow()) {
    return;
  } else if (floating) {
    floating->SetViewCloseRefused(security->ViewActionRefused(7));
  }
  // Closing 7, resizing 9, moving 8.
  for (int kind : {7, 9, 8}) ApplyViewActionRights(*security, holder, kind);
}

}  // namespace talmaro
