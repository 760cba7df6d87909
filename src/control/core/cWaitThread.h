#pragma once
// Waiting without freezing the windows: a procedure runs on a worker thread
// while the caller, on the main thread, keeps handling events until it ends.

#include <QThread>
#include <functional>

namespace talmaro {

class TapWaitThread : public QThread {
  Q_OBJECT
 public:
  using Proc = std::function<void(int)>;
  // Stores Value and Proc; the thread starts at once unless Suspended.
  TapWaitThread(bool suspended, int value, Proc proc);
  // Waits for the end of the thread before the object goes.
  ~TapWaitThread() override;

  // Called on the worker thread with the value after Proc.
  Proc OnFinished;

  // Starts the thread if it has not started, then waits for its end; with
  // WithMessages (on the main thread) the event loop keeps running meanwhile.
  // Answers true when the thread has ended.
  bool Wait(bool withMessages);

 protected:
  void run() override;

 private:
  int value_;
  Proc proc_;
};

// Runs Proc(Value) on a worker thread and waits for it with messages.
void RunAndWait(const TapWaitThread::Proc& proc, int value);
// Waits Ms milliseconds; on the main thread the event loop keeps running,
// on any other thread the thread just sleeps.
void WaitMilliseconds(int ms);

}  // namespace talmaro
