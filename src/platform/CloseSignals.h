#pragma once
// The signals by which the system asks a program to end: SIGTERM (logout,
// shutdown, a service manager), SIGHUP (its terminal went away) and SIGINT
// (Ctrl+C). Left to their default they end the program at once, its
// databases open, a transaction's journal and its locks left behind.
// TCloseSignals turns each of them into an event of the program's event
// loop, so that the program ends as by a close without questions: its body
// calls EndWithoutQuestions and then closes its main window without asking.
// A signal that was ignored when the program started (nohup, a script's
// background job) stays ignored; signals after the first change nothing,
// the close being under way.

#include <QObject>
#include <QString>
#include <csignal>
#include <initializer_list>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace talmaro {

class TCloseSignals : public QObject {
  Q_OBJECT
 public:
  // Takes these signals for the process, one object at a time.
  explicit TCloseSignals(std::initializer_list<int> signals = {SIGTERM, SIGHUP, SIGINT}, QObject* parent = nullptr);
  // Gives the signals back their handlers of before.
  ~TCloseSignals() override;
  TCloseSignals(const TCloseSignals&) = delete;
  TCloseSignals& operator=(const TCloseSignals&) = delete;

  // The first signal the event loop heard of, 0 while none.
  int Received() const { return received_; }

 Q_SIGNALS:
  // Once, on the first of the signals.
  void CloseRequested(int signal);

 private:
  void ReadPipe();

  struct TSaved {
    int Signal;
    struct sigaction Action;
  };
  std::vector<TSaved> saved_;
  std::unique_ptr<QSocketNotifier> notifier_;
  int received_ = 0;
};

// True once one of the signals reached the process, even before its event
// loop ran again: work that runs long between two visits to the event loop
// (a send) asks at its progress points and stops.
bool CloseSignalReceived();

// "SIGTERM", "SIGHUP", "SIGINT", else "signal N".
QString SignalName(int signal);

// The start of a close at the system's request: from now on no box is
// shown and every question gets its harmless answer (TUnattendedDialogs,
// each one logged); the modal windows open are closed as by Escape, the
// innermost first; and every event loop returns, none starts again
// (QCoreApplication::exit). The program's body then closes its main window
// without questions.
void EndWithoutQuestions();

// The first two steps of EndWithoutQuestions: the service that answers
// without asking (the service it replaces is kept, a box of it may still
// be on the way out), and the modal windows closed.
void AnswerWithoutAsking();
void CloseModalWindows();

}  // namespace talmaro
