// The test suite's own harness: waits whose failure fails the test, the
// guard of the test main against modal windows that a test did not expect,
// and the processes a test starts, which end with the test process however
// it ends.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QVariant>
#include <cstdio>
#include <functional>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/ModalGuard.h"
#include "support/ProcessResources.h"
#include "support/SourceFiles.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

// Qt's QTRY_ waits record a timeout in Qt's own test log and return, so
// inside a GoogleTest test a wait that never comes true passes. Every wait
// of the suite is a WaitUntil whose answer the test checks.
TEST(TestHarness, NoTestWaitsWithQtTestsMacros) {
  const QStringList files = SourceFiles({QStringLiteral("tests")});
  ASSERT_FALSE(files.isEmpty()) << "no test sources below " << SourceTree().toStdString();
  // Spelled in two halves so that this file does not name itself.
  const QRegularExpression macro(QStringLiteral("\\bQTRY") + QStringLiteral("_[A-Z_]+"));
  QStringList found;
  for (const QString& name : files) {
    QFile file(SourceTree() + '/' + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
      const auto match = macro.match(lines[i]);
      if (match.hasMatch()) found << QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(match.captured());
    }
  }
  EXPECT_TRUE(found.isEmpty()) << "waits that cannot fail a test (use EXPECT_TRUE(WaitUntil(...))):\n"
                               << found.join('\n').toStdString();
}

// A failed comparison of Qt's values says what it saw: texts and bytes as
// quoted text (a text beyond ASCII once more as it reads), lists element by
// element, a variant with its type.
TEST(TestHarness, AFailedComparisonOfQtValuesPrintsThem) {
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("Fader"), QStringLiteral("Fade")), "Which is: \"Fader\"");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QString::fromUtf8("Gr\u00fcn"), QStringLiteral("Green")), "As Text: \"Gr\u00fcn\"");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QByteArray("a\tb"), QByteArray("ab")), "Which is: \"a\\tb\"");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringList({"on", "off"}), QStringList({"on"})), "{ \"on\", \"off\" }");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QVariant(5), QVariant(QStringLiteral("5x"))), "QVariant(QString, \"5x\")");
}

// A server of a test that cannot listen says why: every assertion that one
// listens (a socket server's listen, the simulated controller's Start, an
// FTP or SMTP server's Start) streams the server's own error into its
// failure, so that a port someone else holds is told from a fault.
TEST(TestHarness, EveryServerThatCannotListenSaysWhy) {
  const QStringList files = SourceFiles({QStringLiteral("tests")});
  ASSERT_FALSE(files.isEmpty()) << "no test sources below " << SourceTree().toStdString();
  const QRegularExpression assertion(QStringLiteral("\\b(ASSERT|EXPECT)_(TRUE|EQ|NE|GE|GT)\\("));
  const QRegularExpression serverStarts(QStringLiteral(
      "\\blisten\\(|\\bStart\\(QHostAddress|\\b\\w*(ftp|Ftp|smtp|Smtp|server|Server)\\w*(\\.|->)Start\\("));
  QStringList silent;
  for (const QString& name : files) {
    QFile file(SourceTree() + '/' + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    for (auto it = assertion.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      // The condition, to the assertion's closing parenthesis, and what
      // the statement streams into the failure after it.
      qsizetype end = m.capturedEnd();
      for (int depth = 1; end < text.size() && depth > 0; ++end)
        depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
      const qsizetype statementEnd = text.indexOf(';', end);
      const QString condition = text.mid(m.capturedEnd(), end - m.capturedEnd());
      if (!serverStarts.match(condition).hasMatch() || text.mid(end, statementEnd - end).contains(QStringLiteral("<<")))
        continue;
      silent << QStringLiteral("%1:%2: %3")
                    .arg(name)
                    .arg(text.left(m.capturedStart()).count('\n') + 1)
                    .arg(text.mid(m.capturedStart(), statementEnd - m.capturedStart()).simplified());
    }
  }
  EXPECT_TRUE(silent.isEmpty()) << "servers that do not say why they could not listen:\n"
                                << silent.join('\n').toStdString();
}

// Opens a dialog modally, as a program's command does; the timer stands in
// for a person who never answers (it ends the dialog after 30 s).
int OpenModally(QDialog& dialog, const std::function<void()>& whileOpen = {}) {
  dialog.setWindowTitle(QStringLiteral("Line Settings"));
  if (whileOpen) QTimer::singleShot(0, &dialog, whileOpen);
  QTimer::singleShot(30000, &dialog, [&] { dialog.done(99); });
  return dialog.exec();
}

// A modal window nobody answers, as a command that wrongly opens an editor
// leaves it: the test fails, the window is named and closed, and the test
// goes on; one that the test answers at once is left to it.
TEST(TestHarness, AModalWindowNobodyAnswersFailsTheTestAndCloses) {
  qputenv("TALMARO_MODAL_ANSWER_MS", "200");
  QDialog dialog;
  int result = -1;
  EXPECT_NONFATAL_FAILURE(result = OpenModally(dialog), "QDialog \"Line Settings\"");
  EXPECT_EQ(result, QDialog::Rejected) << "closed, not left waiting";
  QDialog answered;
  EXPECT_EQ(OpenModally(answered, [&] { answered.accept(); }), QDialog::Accepted);
  qunsetenv("TALMARO_MODAL_ANSWER_MS");
}

TEST(TestHarness, AModalWindowTheTestExpectsIsLeftToIt) {
  ExpectModal<QDialog>();
  QDialog dialog;
  EXPECT_EQ(OpenModally(dialog, [&] { dialog.accept(); }), QDialog::Accepted);
}

// What a process's state says: true while it runs (a process that ended
// but was not yet collected by its parent has ended).
bool ProcessRuns(qint64 pid) {
  const QByteArrayList fields = ProcessStat(pid);
  return !fields.isEmpty() && fields[0] != "Z";
}

// Run by the next test in a test process of its own: starts a child and a
// detached one (its own session, as the audio client starts its server),
// says their process ids and waits to be killed.
TEST(TestHarness, DISABLED_StartsProcessesAndWaits) {
  QProcess child;
  child.start(QStringLiteral("sleep"), {QStringLiteral("600")});
  ASSERT_TRUE(child.waitForStarted(10000));
  qint64 detached = 0;
  ASSERT_TRUE(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("601")}, {}, &detached));
  std::printf("processes %lld %lld\n", static_cast<long long>(child.processId()), static_cast<long long>(detached));
  std::fflush(stdout);
  WaitUntil([] { return false; }, 600000);
}

// A test process killed as the test run's time limit kills it: the
// processes it started end with it.
TEST(TestHarness, TheProcessesATestStartsEndWithItHoweverItEnds) {
  QProcess test;
  test.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  test.start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_also_run_disabled_tests"),
              QStringLiteral("--gtest_filter=TestHarness.DISABLED_StartsProcessesAndWaits")});
  ASSERT_TRUE(test.waitForStarted(10000));
  QByteArray said;
  const QRegularExpression processes(QStringLiteral("processes (\\d+) (\\d+)\n"));
  QRegularExpressionMatch m;
  ASSERT_TRUE(WaitUntil(
      [&] {
        said += test.readAllStandardOutput();
        m = processes.match(QString::fromLatin1(said));
        return m.hasMatch() || test.state() == QProcess::NotRunning;
      },
      60000));
  ASSERT_TRUE(m.hasMatch()) << said.toStdString();
  const qint64 child = m.captured(1).toLongLong(), detached = m.captured(2).toLongLong();
  ASSERT_TRUE(ProcessRuns(child));
  ASSERT_TRUE(ProcessRuns(detached));
  ::kill(static_cast<pid_t>(test.processId()), SIGKILL);
  ASSERT_TRUE(test.waitForFinished(10000));
  EXPECT_TRUE(WaitUntil([&] { return !ProcessRuns(child); }, 10000)) << "the child " << child << " runs on";
  EXPECT_TRUE(WaitUntil([&] { return !ProcessRuns(detached); }, 10000)) << "the detached " << detached << " runs on";
  // Not left behind by a harness that failed.
  for (const qint64 pid : {child, detached})
    if (ProcessRuns(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// A port held closed refuses a connection at once (a refusal, not a wait
// that runs out), on each loopback address, and nobody can bind it while it
// is held: no server as Qt binds one (SO_REUSEADDR), on one address or on
// all, nor a socket that asks to share the port (SO_REUSEPORT).
TEST(TestHarness, AClosedPortRefusesAtOnceAndNobodyElseCanTakeIt) {
  const ClosedTcpPort closed;
  const quint16 port = closed.port();
  ASSERT_NE(port, 0);
  for (const char* address : {"127.0.0.1", "127.0.0.2"}) {
    SCOPED_TRACE(address);
    QTcpSocket socket;
    socket.connectToHost(QString::fromLatin1(address), port);
    EXPECT_FALSE(socket.waitForConnected(kOnlineWaitMs));
    EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError) << socket.errorString().toStdString();
  }
  // Binds 127.0.0.1 with one socket option set; true when it could.
  const auto bindWith = [port](int option) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bound = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, option, &on, sizeof on) == 0 &&
                       ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return bound;
  };
  const auto listenOn = [port](const QHostAddress& address) {
    QTcpServer server;
    return server.listen(address, port);
  };
  const std::pair<const char*, std::function<bool()>> others[] = {
      {"a server on 127.0.0.1", [&] { return listenOn(QHostAddress::LocalHost); }},
      {"a server on another loopback address", [&] { return listenOn(QHostAddress(QStringLiteral("127.0.0.2"))); }},
      {"a server on every IPv4 address", [&] { return listenOn(QHostAddress::AnyIPv4); }},
      {"a server on every address", [&] { return listenOn(QHostAddress::Any); }},
      {"a socket with SO_REUSEADDR", [&] { return bindWith(SO_REUSEADDR); }},
      {"a socket with SO_REUSEPORT", [&] { return bindWith(SO_REUSEPORT); }},
  };
  for (const auto& [what, bind] : others) EXPECT_FALSE(bind()) << what << " took port " << port;
}

}  // namespace
}  // namespace talmaro::test
