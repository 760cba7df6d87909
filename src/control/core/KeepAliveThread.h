#pragma once
// The silence watcher of the command channel: a worker thread that reports
// the link lost when no line has arrived for longer than a limit. Long work
// of the main thread holds it so that the silence it causes is not taken for
// a lost link.

#include <QObject>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace talmaro {

class TKeepAliveThread : public QThread {
  Q_OBJECT
 public:
  // Report runs on the thread of Context (the main thread) each time the
  // silence is judged too long; the watcher waits for it. Starts at once,
  // idle and not armed. PeriodMs is the pause between two checks.
  TKeepAliveThread(QObject* context, std::function<void()> report, std::uint32_t limitMs, int periodMs = 1000);
  // Stops the thread and waits for its end.
  ~TKeepAliveThread() override;

  // Time of the last line received; arms the watcher.
  void Stamp(std::uint32_t tick);
  // Idle: silence is not judged (set after a report, cleared by every new
  // TCP connection).
  void SetIdle(bool idle) { idle_.store(idle); }
  void SetHold(bool hold) { hold_.store(hold); }
  bool Hold() const { return hold_.load(); }
  bool Idle() const { return idle_.load(); }
  bool Armed() const { return armed_.load(); }
  std::uint32_t Limit() const { return limit_; }
  // Asks the thread to end; it leaves its pause at once.
  void Stop();
  bool Stopping() const { return stop_.load(); }

 protected:
  void run() override;

 private:
  // One turn of the watcher's loop (without the pause).
  void Check();
  // Runs the report on the context's thread and waits for it (or for Stop).
  void ReportSilence();

  // What the queued report shares with the thread: it may run after the
  // watcher is gone, and then does nothing.
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    bool reported = false;
    bool stop = false;
    std::function<void()> report;
  };

  QObject* context_;
  std::shared_ptr<Shared> shared_;
  const std::uint32_t limit_;
  const int periodMs_;
  std::atomic<std::uint32_t> stamp_;
  std::atomic<bool> idle_{true};
  std::atomic<bool> armed_{false};
  std::atomic<bool> hold_{false};
  std::atomic<bool> stop_{false};
};

}  // namespace talmaro
