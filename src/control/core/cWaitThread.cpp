/*
 * Runs a procedure on a worker thread while its caller waits; on the main thread a nested event
 * loop serves windows and timers meanwhile, so other handlers may run before RunAndWait or
 * WaitMilliseconds returns.
 */
#include "control/core/cWaitThread.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace talmaro {

namespace {
bool OnMainThread() {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
}  // namespace

TapWaitThread::TapWaitThread(bool suspended, int value, Proc proc) : value_(value), proc_(std::move(proc)) {
  if (!suspended) start();
}

TapWaitThread::~TapWaitThread() { wait(); }

void TapWaitThread::run() {
  if (proc_) proc_(value_);
  if (OnFinished) OnFinished(value_);
}

bool TapWaitThread::Wait(bool withMessages) {
  if (!isRunning() && !isFinished()) start();
  if (withMessages && OnMainThread()) {
    QEventLoop loop;
    // The quit is posted as an event, so a thread that ends between the check below and exec still
    // stops the loop instead of being missed.
    connect(this, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // The thread may have ended before the connection was made.
    if (!isFinished()) loop.exec();
  }
  return wait();
}

void RunAndWait(const TapWaitThread::Proc& proc, int value) {
  TapWaitThread thread(false, value, proc);
  thread.Wait(true);
}

void WaitMilliseconds(int ms) {
  if (ms <= 0) return;
  if (!OnMainThread()) {
    QThread::msleep(static_cast<unsigned long>(ms));
    return;
  }
  RunAndWait([](int v) { QThread::msleep(static_cast<unsigned long>(v)); }, ms);
}

}  // namespace talmaro
