#include "platform/CloseSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

#include "platform/DialogService.h"
#include "platform/PlatformLog.h"

namespace talmaro {

namespace {

// What the handler may touch: the first signal and the pipe that carries
// it to the event loop.
volatile sig_atomic_t gReceived = 0;
int gPipe[2] = {-1, -1};

void OnCloseSignal(int number) {
  const int savedErrno = errno;
  if (gReceived == 0) {
    gReceived = number;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
  }
  errno = savedErrno;
}

// The service a box still open belongs to: kept until the program ends.
std::unique_ptr<DialogService>& AskingService() {
  static std::unique_ptr<DialogService> service;
  return service;
}

}  // namespace

TCloseSignals::TCloseSignals(std::initializer_list<int> signals, QObject* parent) : QObject(parent) {
  if (gPipe[0] >= 0) {
    qCWarning(lcPlatform) << "the close signals are taken already; this program's close waits for the other";
    return;
  }
  if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    qCWarning(lcPlatform) << "the close signals are left to their default (no pipe):" << std::strerror(errno);
    gPipe[0] = gPipe[1] = -1;
    return;
  }
  gReceived = 0;
  notifier_ = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &TCloseSignals::ReadPipe);
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : signals) {
    TSaved saved{number, {}};
    if (::sigaction(number, nullptr, &saved.Action) != 0) continue;
    // Ignored by whoever started the program: the program is not to hear it.
    if (saved.Action.sa_handler == SIG_IGN) {
      qCInfo(lcPlatform) << SignalName(number) << "stays ignored, as the program was started with it";
      continue;
    }
    if (::sigaction(number, &action, nullptr) != 0) {
      qCWarning(lcPlatform) << SignalName(number) << "is left to its default:" << std::strerror(errno);
      continue;
    }
    saved_.push_back(saved);
  }
}

TCloseSignals::~TCloseSignals() {
  if (!notifier_) return;
  for (const TSaved& saved : saved_) ::sigaction(saved.Signal, &saved.Action, nullptr);
  notifier_.reset();
  ::close(gPipe[0]);
  ::close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
  gReceived = 0;
}

void TCloseSignals::ReadPipe() {
  char byte = 0;
  while (::read(gPipe[0], &byte, 1) == 1) {
    if (received_ != 0) continue;
    received_ = static_cast<unsigned char>(byte);
    qCInfo(lcPlatform) << SignalName(received_) << "received: the program closes without questions";
    Q_EMIT CloseRequested(received_);
  }
}

bool CloseSignalReceived() { return gReceived != 0; }

QString SignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return QStringLiteral("SIGTERM");
    case SIGHUP:
      return QStringLiteral("SIGHUP");
    case SIGINT:
      return QStringLiteral("SIGINT");
    default:
      return QStringLiteral("signal %1").arg(signal);
  }
}

void AnswerWithoutAsking() {
  if (dynamic_cast<TUnattendedDialogs*>(&Dialogs())) return;
  std::unique_ptr<DialogService> asking = SetDialogService(std::make_unique<TUnattendedDialogs>());
  if (!AskingService()) AskingService() = std::move(asking);
}

void CloseModalWindows() {
  QPointer<QWidget> last;
  while (QWidget* window = QApplication::activeModalWidget()) {
    // One that does not close (it asks first, and its question was
    // answered No) is ended with its event loop.
    if (window == last) break;
    last = window;
    // Escape as a person presses it: a question takes the answer of its
    // Escape (No, or Cancel), which reject() alone would leave unclicked.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QApplication::sendEvent(window, &release);
    if (QApplication::activeModalWidget() != window) continue;
    // A box without an answer for Escape, or a window that ignores it.
    if (auto* dialog = qobject_cast<QDialog*>(window))
      dialog->reject();
    else
      window->close();
  }
}

void EndWithoutQuestions() {
  AnswerWithoutAsking();
  CloseModalWindows();
  QCoreApplication::exit(0);
}

}  // namespace talmaro
