// The signals by which the system asks a program to end (SIGTERM, SIGHUP,
// SIGINT) reach its event loop once, as a request to close, and are known
// at once to work that runs between two visits of the event loop; a second
// signal during the close changes nothing, a signal ignored when the
// program started stays ignored, and the handlers of before come back with
// the object. The modal windows open at such a close are closed as by
// Escape, the innermost first. The signals are raised in this process.

#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

#include "platform/CloseSignals.h"
#include "platform/DialogService.h"
#include "support/ModalGuard.h"
#include "support/TestUtil.h"
#include "ui/WindowDialogs.h"

namespace talmaro {
namespace {

TEST(CloseSignals, EachSignalReachesTheEventLoopOnceUnlessIgnoredAtTheStart) {
  struct Case {
    int number;
    // Ignored by whoever started the program (nohup, a script's background
    // job); else at its default, as a terminal starts a program.
    bool ignoredAtStart;
  };
  for (const Case& c :
       {Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGINT, false}, Case{SIGHUP, true}, Case{SIGINT, true}}) {
    SCOPED_TRACE(testing::Message() << SignalName(c.number).toStdString() << (c.ignoredAtStart ? ", ignored" : ""));
    struct sigaction atStart {
    }, saved{};
    atStart.sa_handler = c.ignoredAtStart ? SIG_IGN : SIG_DFL;
    sigemptyset(&atStart.sa_mask);
    ASSERT_EQ(::sigaction(c.number, &atStart, &saved), 0);
    {
      TCloseSignals signals;
      QSignalSpy requested(&signals, &TCloseSignals::CloseRequested);
      EXPECT_FALSE(CloseSignalReceived());
      ASSERT_EQ(::raise(c.number), 0);
      if (c.ignoredAtStart) {
        EXPECT_FALSE(CloseSignalReceived());
        EXPECT_FALSE(test::WaitForSignals(requested, 1, 200));
      } else {
        EXPECT_TRUE(CloseSignalReceived()) << "known before the event loop runs";
        EXPECT_EQ(signals.Received(), 0);
        EXPECT_TRUE(test::WaitForSignals(requested));
        EXPECT_EQ(requested.value(0).value(0).toInt(), c.number);
        EXPECT_EQ(signals.Received(), c.number);
        // The close is under way: another signal is no second request.
        EXPECT_EQ(::raise(SIGTERM), 0);
        EXPECT_FALSE(test::WaitForSignals(requested, 2, 200));
        EXPECT_EQ(signals.Received(), c.number);
      }
    }
    EXPECT_FALSE(CloseSignalReceived());
    struct sigaction after {};
    ASSERT_EQ(::sigaction(c.number, &saved, &after), 0);
    EXPECT_EQ(after.sa_handler, atStart.sa_handler) << "the handler of before is back";
  }
}

TEST(CloseSignals, OpenModalWindowsCloseAsByEscapeTheInnermostFirst) {
  test::ExpectModal<QDialog>();
  QDialog outer;
  QDialog inner(&outer);
  QStringList closed;
  QObject::connect(&inner, &QDialog::rejected, [&] { closed << QStringLiteral("inner"); });
  QObject::connect(&outer, &QDialog::rejected, [&] { closed << QStringLiteral("outer"); });
  int innerResult = -1;
  QTimer::singleShot(0, &outer, [&] {
    QTimer::singleShot(0, &inner, [] { CloseModalWindows(); });
    innerResult = inner.exec();
  });
  // Only against a hang when the windows stay open.
  QTimer::singleShot(30000, &outer, [&] {
    inner.done(99);
    outer.done(99);
  });
  const int outerResult = outer.exec();
  EXPECT_EQ(innerResult, QDialog::Rejected);
  EXPECT_EQ(outerResult, QDialog::Rejected);
  EXPECT_EQ(closed, (QStringList{QStringLiteral("inner"), QStringLiteral("outer")}));
}

// A close at the system's request while a window asks a question with the
// program's own box: the question takes its harmless answer (No), the
// window closes as by Escape, and a question asked after that is answered
// No without a box.
TEST(CloseSignals, EndingWithoutQuestionsAnswersTheOpenQuestionAndClosesTheWindows) {
  test::ExpectModal<QDialog>();  // the window, and the program's own question box
  std::unique_ptr<DialogService> scripted = SetDialogService(std::make_unique<TWindowDialogs>());
  QDialog window;
  QSignalSpy rejected(&window, &QDialog::rejected);
  int open = -1, later = -1;
  bool boxSeen = false;
  QTimer signal;
  signal.setInterval(5);
  QObject::connect(&signal, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    signal.stop();
    boxSeen = box->text() == QStringLiteral("Delete the line?");
    // As the handler of a close signal calls it.
    EndWithoutQuestions();
  });
  QTimer::singleShot(0, &window, [&] {
    signal.start();
    open = MessageDlg(QStringLiteral("Delete the line?"), MsgDlgType::Confirmation, mbYes | mbNo);
    later = MessageDlg(QStringLiteral("Stop the send?"), MsgDlgType::Confirmation, mbYes | mbNo);
  });
  // Only against a hang when the windows stay open.
  QTimer::singleShot(30000, &window, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->done(99);
    window.done(99);
  });
  const int result = window.exec();
  EXPECT_TRUE(boxSeen);
  EXPECT_EQ(open, mrNo) << "the open question's harmless answer";
  EXPECT_EQ(later, mrNo) << "answered without a box";
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(rejected.count(), 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // The test's process goes on: its scripted service back, and event
  // loops that run again (an application's exec() ends the close).
  SetDialogService(std::move(scripted));
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QApplication::exec();
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  EXPECT_TRUE(test::WaitUntil([&] { return ran; }, 2000)) << "event loops run again";
}

}  // namespace
}  // namespace talmaro
