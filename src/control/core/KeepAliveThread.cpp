/*
 * Measures the silence since the last stamp in a thread of its own and passes a report to the
 * context's thread when it exceeds the limit. A report needs the watcher armed, not idle and not
 * held, and the loop stays blocked until it has run or Stop is called.
 */
#include "control/core/KeepAliveThread.h"

#include <chrono>

#include "control/core/ComputerClock.h"

namespace talmaro {

TKeepAliveThread::TKeepAliveThread(QObject* context, std::function<void()> report, std::uint32_t limitMs, int periodMs)
    : context_(context),
      shared_(std::make_shared<Shared>()),
      limit_(limitMs),
      periodMs_(periodMs > 0 ? periodMs : 1000),
      stamp_(TickCount()) {
  shared_->report = std::move(report);
  start();
}

TKeepAliveThread::~TKeepAliveThread() {
  Stop();
  wait();
}

void TKeepAliveThread::Stop() {
  {
    // Setting the flag under the mutex keeps the wake from falling between a waiter's test of stop
    // and its sleep.
    std::lock_guard<std::mutex> lock(shared_->mutex);
    stop_.store(true);
    shared_->stop = true;
  }
  shared_->wake.notify_all();
}

void TKeepAliveThread::Stamp(std::uint32_t tick) {
  // Stored before arming, so that Check does not judge an older stamp.
  stamp_.store(tick);
  armed_.store(true);
}

void TKeepAliveThread::Check() {
  if (hold_.load()) {
    stamp_.store(TickCount());
    return;
  }
  if (idle_.load() || !armed_.load()) return;
  // Unsigned arithmetic: the difference is taken modulo 2^32.
  const std::uint32_t silent = TickCount() - stamp_.load();
  // Across the wrap, a stamp of 0xFFFFFFF0 and a tick of 0x10 give 32.
  if (silent <= limit_) return;
  // Changed before the report runs, so that a report which clears idle or stamps anew is not
  // overwritten afterwards.
  idle_.store(true);
  armed_.store(false);
  ReportSilence();
  stamp_.store(TickCount());
}

void TKeepAliveThread::ReportSilence() {
  std::shared_ptr<Shared> shared = shared_;
  {
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->reported = false;
  }
  // The report runs on the main thread. When the context goes first Qt drops
  // the call, and Stop() ends the wait below.
  QMetaObject::invokeMethod(
      context_,
      [shared] {
        std::function<void()> report;
        {
          std::lock_guard<std::mutex> lock(shared->mutex);
          if (!shared->stop) report = shared->report;
        }
        if (report) report();
        {
          std::lock_guard<std::mutex> lock(shared->mutex);
          shared->reported = true;
        }
        shared->wake.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(shared->mutex);
  shared->wake.wait(lock, [&] { return shared->reported || shared->stop; });
}

void TKeepAliveThread::run() {
  while (!stop_.load()) {
    Check();
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->wake.wait_for(lock, std::chrono::milliseconds(periodMs_), [this] { return shared_->stop; });
  }
}

}  // namespace talmaro
