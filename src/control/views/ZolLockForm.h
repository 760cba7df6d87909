#pragma once
// Keeps its owner window from being moved while LockedForm is set, and
// gives a window that is locked when it is first shown a fixed size and no
// border icons. Placed on operator windows; the lock of a view follows the
// user's right to move it. The owner may also be the frame of a window on
// the main window's desktop (QMdiSubWindow); a minimised or maximised
// owner is placed by the desktop and not held.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <stdexcept>

namespace talmaro {

// The owner of a lock is not a window.
class EInvalidCast : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TZolLockForm : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool LockedForm READ LockedForm WRITE SetLockedForm)

 public:
  // Owner must be a top-level window (a form or dialog) or a desktop
  // frame; anything else raises EInvalidCast. The lock is a child of the owner and goes with it.
  explicit TZolLockForm(QObject* owner);
  // Stops watching the owner.
  ~TZolLockForm() override;

  bool LockedForm() const { return locked_; }
  // Locking keeps the owner where it is now.
  void SetLockedForm(bool locked);
  // The owner's creation is over: the once-only step of its first showing
  // is taken now (nothing when unlocked) instead of then. For a window that
  // is made, given its lock and only then shown.
  void FormCreated();

  QWidget* Form() const { return form_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The owner's first showing: a locked window loses its border icons and
  // gets a fixed size; afterwards nothing more is done there.
  void FirstShow();

  QPointer<QWidget> form_;
  bool locked_ = false;
  bool shown_ = false;
  bool restoring_ = false;
  bool placed_ = true;  // position_ holds the place to keep
  QPoint position_;
};

}  // namespace talmaro
