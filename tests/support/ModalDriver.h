#pragma once
// Driving a window that a test opens modally: the test's action runs while
// the window is the active modal one, and must end it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

#include "support/ModalGuard.h"

namespace talmaro::test {

// Runs Open, which shows a Dialog modally; Act sees it once it is the
// active modal window (and ends it). False when none came up.
template <class Dialog>
bool WhileModal(const std::function<void()>& open, const std::function<void(Dialog&)>& act) {
  ExpectModal<Dialog>();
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

// Runs Job on the next modal dialog of class T once it is the active one
// (within five seconds; the test fails when none comes). Armed before the
// action that opens it, it also reaches a dialog that another dialog opens.
template <class T>
void WhenModal(std::function<void(T*)> job) {
  ExpectModal<T>();
  auto* timer = new QTimer;
  auto ticks = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, job = std::move(job)] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog && ++*ticks < 1000) return;
    timer->stop();
    timer->deleteLater();
    ASSERT_NE(dialog, nullptr) << "no " << T::staticMetaObject.className();
    job(dialog);
  });
  timer->start(5);
}

}  // namespace talmaro::test
