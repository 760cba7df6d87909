// Alarm mail through libcurl's SMTP to a real aiosmtpd server on loopback:
// what arrives, log-in with and without an account, where a failure is
// reported, bounded waits and no password in any log line.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpServer>

#include "control/core/AlarmMailer.h"
#include "support/servers/SmtpServer.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

// Sends real mail with SendSmtpMail and compares two sides: the returned bool and stage text on
// the client, and the messages and log-in attempts recorded by the server. The tests expect
// "connect" for failures up to and including log-in, "send" for a refusal after that, and a stage
// left alone on success. Account() builds the loopback account for most sends, while LogCapture
// collects log lines for the password test. Sends block until they finish, so the server's records
// are read straight afterwards.
const QString kFrom = QStringLiteral("alarms@studio.test");
const QString kTo = QStringLiteral("engineer@studio.test");

// Every qDebug/qWarning line while it lives.
class LogCapture {
 public:
  // Qt takes a plain function as handler, with no object attached. That is why Handle and lines_
  // are static, and why one capture should live at a time.
  LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::Handle); }
  // The old handler goes back first, so no later message lands in the cleared list. Lines() must
  // be read while the capture lives.
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    lines_.clear();
  }
  static const QStringList& Lines() { return lines_; }

 private:
  // The text is kept and not passed on to previous_, so captured messages do not show in the test
  // output.
  static void Handle(QtMsgType, const QMessageLogContext&, const QString& text) { lines_ << text; }
  static inline QStringList lines_;
  QtMessageHandler previous_ = nullptr;
};

// Leaving out user and password gives the account that must not try to log in.
TSmtpAccount Account(quint16 port, const QString& user = {}, const QString& password = {}) {
  return TSmtpAccount{QStringLiteral("127.0.0.1"), port, user, password};
}

}  // namespace

TEST(AlarmMailer, MessageArrivesWithHeadersAndBody) {
  SmtpServer server;
  ASSERT_TRUE(server.Start()) << server.Error().toStdString();
  const QString subject = QStringLiteral("Talmaro Message: Alarm Señal estudio 2 ON");
  // A line holding a lone dot ends the message in SMTP, so the sender has to escape it. Unescaped,
  // the body would stop after "Micrófono 1".
  const QString body = QStringLiteral("Audio below -45 db\r\nLine Micrófono 1\r\n.\r\nLine not Found: 77\r\n");
  // A marker instead of an empty string shows that success does not write to stage at all.
  QString stage = QStringLiteral("untouched");
  // The Date header has whole seconds: a mail sent at 10:00:00.700 is dated 10:00:00, which would
  // lie before an unadjusted start time.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  ASSERT_TRUE(SendSmtpMail(Account(server.Port()), kFrom, kTo, subject, body, &stage));
  EXPECT_EQ(stage, "untouched");

  const auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1);
  const auto& m = messages[0];
  EXPECT_EQ(m.MailFrom, kFrom);
  EXPECT_EQ(m.Recipients, QStringList{kTo});
  EXPECT_EQ(m.Headers.value("from"), "\"alarms@studio.test\" <alarms@studio.test>");
  EXPECT_EQ(m.Headers.value("to"), "\"engineer@studio.test\" <engineer@studio.test>");
  EXPECT_EQ(m.Headers.value("subject"), subject);
  EXPECT_TRUE(m.Headers.value("content-type").startsWith("text/plain"));
  EXPECT_TRUE(m.Headers.value("content-type").contains("utf-8", Qt::CaseInsensitive));
  const QDateTime date = QDateTime::fromString(m.Headers.value("date"), Qt::RFC2822Date);
  ASSERT_TRUE(date.isValid()) << m.Headers.value("date").toStdString();
  EXPECT_GE(date, before);
  EXPECT_LE(date, QDateTime::currentDateTime().addSecs(1));
  // The body as a mail reader shows it (line ends as sent, the lone dot kept).
  EXPECT_EQ(m.Body, QString(body).replace("\r\n", "\n"));
  EXPECT_TRUE(m.Login.isEmpty());
  EXPECT_TRUE(server.AuthAttempts().isEmpty());
}

TEST(AlarmMailer, LineBreaksCannotAddHeadersOrRecipients) {
  SmtpServer server;
  ASSERT_TRUE(server.Start()) << server.Error().toStdString();
  // In the subject the line breaks go and the rest stays one header.
  ASSERT_TRUE(SendSmtpMail(Account(server.Port()), kFrom, kTo, "Alarm\r\nBcc: thief@outside.test\r\n\r\nfake body",
                           "real body", nullptr));
  auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1);
  for (const QString& name : messages[0].HeaderNames) EXPECT_NE(name.toLower(), "bcc");
  // These are the envelope recipients, which decide delivery whatever the headers say.
  EXPECT_EQ(messages[0].Recipients, QStringList{kTo});
  // The six CR and LF characters are removed and nothing takes their place, so the words on either
  // side join up.
  EXPECT_EQ(messages[0].Headers.value("subject"), "AlarmBcc: thief@outside.testfake body");
  EXPECT_EQ(messages[0].Body, "real body");
  // In an address they leave no valid address: the server refuses it, and
  // no second recipient or command slips through.
  QString stage;
  EXPECT_FALSE(SendSmtpMail(Account(server.Port()), kFrom + "\r\nRCPT TO:<thief@outside.test>", kTo, "s", "b", &stage));
  EXPECT_EQ(stage, "send");
  stage.clear();
  // Here a bare LF is used, without CR, and in the recipient instead of the sender.
  EXPECT_FALSE(SendSmtpMail(Account(server.Port()), kFrom, kTo + "\nCc: thief@outside.test", "s", "b", &stage));
  EXPECT_EQ(stage, "send");
  // Still the one message from the first send.
  EXPECT_EQ(server.Messages().size(), 1);
}

// Log-in with and without an account, against servers with and without AUTH.
TEST(AlarmMailer, LogInOnlyWithAnAccount) {
  struct Case {
    const char* name;
    QString serverUser, serverPassword;
    QString user, password;
    bool sent;
    const char* stage;
    const char* login;
  };
  // An empty serverUser means the server asks for no log-in. The second row then sends with an
  // account and still ends with an empty Login.
  const Case cases[] = {
      {"open relay, no account", "", "", "", "", true, "", ""},
      {"open relay, account not asked for", "", "", "alarm", "secret", true, "", ""},
      {"AUTH required, right account", "alarm", "s3cr3t-pw", "alarm", "s3cr3t-pw", true, "", "alarm"},
      {"AUTH required, wrong password", "alarm", "s3cr3t-pw", "alarm", "wrong-pw", false, "connect", ""},
      {"AUTH required, unknown user", "alarm", "s3cr3t-pw", "other", "s3cr3t-pw", false, "connect", ""},
      {"AUTH required, no account", "alarm", "s3cr3t-pw", "", "", false, "send", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmtpServer server;
    // A new server for each row, so message and log-in counts start from zero.
    ASSERT_TRUE(server.Start({c.serverUser, c.serverPassword})) << server.Error().toStdString();
    QString stage;
    EXPECT_EQ(SendSmtpMail(Account(server.Port(), c.user, c.password), kFrom, kTo, "s", "b", &stage), c.sent);
    EXPECT_EQ(stage, QString::fromLatin1(c.stage));
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), c.sent ? 1 : 0);
    if (c.sent) {
      EXPECT_EQ(messages[0].Login, QString::fromLatin1(c.login));
    }
    // No AUTH is tried without an account.
    if (c.user.isEmpty()) {
      EXPECT_TRUE(server.AuthAttempts().isEmpty());
    }
    if (!c.serverUser.isEmpty() && !c.user.isEmpty()) {
      // Exactly one attempt: a refused log-in is not repeated.
      ASSERT_EQ(server.AuthAttempts().size(), 1);
      EXPECT_TRUE(server.AuthAttempts()[0].contains(c.user));
    }
  }
}

TEST(AlarmMailer, UnreachableServerFailsAtConnectAtOnce) {
  const ClosedTcpPort closed;
  const quint16 port = closed.port();
  QString stage;
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(SendSmtpMail(Account(port), kFrom, kTo, "s", "b", &stage));
  EXPECT_EQ(stage, "connect");
  EXPECT_LT(timer.elapsed(), 4000);  // refused, not waited out

  stage.clear();
  EXPECT_FALSE(SendSmtpMail(TSmtpAccount{QString(), 25, {}, {}}, kFrom, kTo, "s", "b", &stage));
  EXPECT_EQ(stage, "connect");
  stage.clear();
  // A space and a slash cannot be part of a host name. The failure is reported as "connect", like
  // the empty host above.
  EXPECT_FALSE(SendSmtpMail(TSmtpAccount{QStringLiteral("bad host/name"), 25, {}, {}}, kFrom, kTo, "s", "b", &stage));
  EXPECT_EQ(stage, "connect");
}

TEST(AlarmMailer, SilentServerIsGivenUpWithinSeconds) {
  // Accepts the connection (the system's backlog does) but never greets.
  QTcpServer silent;
  // Port 0 lets the system pick a free port, which serverPort() gives back below.
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0)) << silent.errorString().toStdString();
  QString stage;
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(SendSmtpMail(Account(silent.serverPort()), kFrom, kTo, "s", "b", &stage));
  EXPECT_EQ(stage, "connect");
  EXPECT_LT(timer.elapsed(), 15000);
}

TEST(AlarmMailer, PasswordNeverLogged) {
  const QString password = QStringLiteral("Pw-never-shown-42");
  SmtpServer server;
  ASSERT_TRUE(server.Start({QStringLiteral("alarm"), password})) << server.Error().toStdString();
  // Installed after the server has started, so the start-up lines are not among those checked.
  LogCapture log;
  EXPECT_TRUE(SendSmtpMail(Account(server.Port(), "alarm", password), kFrom, kTo, "s", "b", nullptr));
  // The wrong password contains the right one, so the search below finds either of them in a log
  // line.
  EXPECT_FALSE(SendSmtpMail(Account(server.Port(), "alarm", password + "x"), kFrom, kTo, "s", "b", nullptr));
  const ClosedTcpPort closed;
  EXPECT_FALSE(SendSmtpMail(Account(closed.port(), "alarm", password), kFrom, kTo, "s", "b", nullptr));
  // With no lines at all the loop below would pass without checking anything.
  ASSERT_FALSE(LogCapture::Lines().isEmpty());  // the failures were logged
  for (const QString& line : LogCapture::Lines()) EXPECT_FALSE(line.contains(password)) << line.toStdString();
}
