#include "control/views/ViewFrame.h"

#include <QCloseEvent>
#include <QEvent>
#include <QWidget>

#include "control/views/ViewFormKind.h"
#include "control/views/ZolLockForm.h"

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

QMdiSubWindow* FloatView(QWidget* view) {
  auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  QWidget* owner = frame ? frame->window() : view->parentWidget();
  const QSize size = view->size();
  view->setParent(owner, Qt::Window);
  if (frame) frame->hide();
  view->resize(size);
  return frame;
}

void DockView(QWidget* view, QMdiSubWindow* frame) {
  if (!frame) return;
  view->setParent(frame, Qt::Widget);
  frame->setWidget(view);
  frame->show();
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
  for (int kind : {7, 9, 8}) security->ApplyViewActionRights(holder, kind);
}

}  // namespace talmaro
