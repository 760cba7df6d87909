#pragma once
// The hourglass while a long step runs: set by the constructor, taken back
// by the destructor however the step ends.

#include <QApplication>

namespace talmaro {

class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace talmaro
