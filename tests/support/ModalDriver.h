#pragma once
// Driving a window that a test opens modally: the test's action runs while
// the window is the active modal one, and must end it.

#include <QApplication>
#include <QTimer>
#include <functional>

namespace talmaro::test {

// Runs Open, which shows a Dialog modally; Act sees it once it is the
// active modal window (and ends it). False when none came up.
template <class Dialog>
bool WhileModal(const std::function<void()>& open, const std::function<void(Dialog&)>& act) {
  bool shown = false;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer.stop();
    shown = true;
    act(*dialog);
  });
  timer.start();
  open();
  return shown;
}

}  // namespace talmaro::test
