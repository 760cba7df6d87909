#include "control/views/ZolLockForm.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>
#include <QWindow>

namespace talmaro {

namespace {

QWidget* CheckedForm(QObject* owner) {
  auto* form = qobject_cast<QWidget*>(owner);
  if (!form || !(form->isWindow() || qobject_cast<QMdiSubWindow*>(form))) throw EInvalidCast("Invalid class typecast");
  return form;
}

// A minimised or maximised window is placed by its desktop.
bool PlacedByDesktop(const QWidget* form) {
  return form->windowState().testAnyFlags(Qt::WindowMinimized | Qt::WindowMaximized);
}

}  // namespace

TZolLockForm::TZolLockForm(QObject* owner) : QObject(CheckedForm(owner)), form_(static_cast<QWidget*>(owner)) {
  position_ = form_->pos();
  // A window already on screen has had its first showing.
  shown_ = form_->isVisible();
  form_->installEventFilter(this);
}

TZolLockForm::~TZolLockForm() {
  if (form_) form_->removeEventFilter(this);
}

void TZolLockForm::SetLockedForm(bool locked) {
  locked_ = locked;
  if (!locked || !form_) return;
  // The place of a minimised or maximised window is taken when it is back.
  placed_ = !PlacedByDesktop(form_);
  if (placed_) position_ = form_->pos();
}

void TZolLockForm::FormCreated() {
  if (shown_ || !form_) return;
  shown_ = true;
  FirstShow();
}

void TZolLockForm::FirstShow() {
  if (!locked_) return;
  form_->setFixedSize(form_->size());
  Qt::WindowFlags flags = form_->windowFlags();
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  flags &= ~(Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
             Qt::WindowContextHelpButtonHint);
  // The flags go to the window in place, so that it is not made again
  // while it is being shown.
  form_->overrideWindowFlags(flags);
  if (QWindow* window = form_->windowHandle()) window->setFlags(flags);
}

bool TZolLockForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != form_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Show:
      if (!shown_) {
        shown_ = true;
        position_ = form_->pos();
        FirstShow();
      }
      break;
    case QEvent::Move:
      if (PlacedByDesktop(form_)) break;
      if (!locked_ || !placed_) {
        position_ = form_->pos();
        placed_ = true;
      } else if (!restoring_ && form_->pos() != position_) {
        // The window goes back where it was; the move is not passed on.
        restoring_ = true;
        form_->move(position_);
        restoring_ = false;
        return true;
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace talmaro
