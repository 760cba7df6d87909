#pragma once
// A real SMTP server for the tests: Debian's aiosmtpd, started with
// /usr/bin/python3 on a free loopback port. It keeps every message it
// accepts (envelope, raw data and the headers and body as a mail reader
// decodes them) in a private folder, and can require AUTH with one account;
// AUTH is then offered on the plain connection, as a station's own mail
// relay on the studio network may do.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "support/TestUtil.h"
#include "support/servers/ScriptServer.h"

namespace talmaro::test {

class SmtpServer {
 public:
  struct Options {
    // A non-empty user makes the server require AUTH (PLAIN or LOGIN) with
    // this user and password before it takes a message.
    QString user;
    QString password;
    QString address = QStringLiteral("127.0.0.1");
  };

  // One accepted message.
  struct Message {
    QString MailFrom;                // envelope sender
    QStringList Recipients;          // envelope recipients
    QByteArray Data;                 // the message as received
    QMap<QString, QString> Headers;  // decoded values by lower-case name (the first of each)
    QStringList HeaderNames;         // every header name in order
    QString Body;                    // the decoded text of a plain-text message
    QString Login;                   // the user that logged in, empty without AUTH
  };

  SmtpServer() = default;
  SmtpServer(const SmtpServer&) = delete;
  SmtpServer& operator=(const SmtpServer&) = delete;

  // Starts the server and waits until it listens; false (with the reason in
  // Error()) when it does not come up.
  bool Start(const Options& options);
  bool Start() { return Start(Options()); }
  // Ends the server; its port stays the test's until the next start or the
  // end of the object (connections to it are refused, and nobody else can
  // take it meanwhile).
  void Stop() { server_.Stop(); }
  bool Running() const { return server_.Running(); }
  // The port it listens on, after a stop the one it keeps.
  quint16 Port() const { return server_.Port(); }
  QString Error() const { return server_.Error(); }

  // The messages accepted so far, in the order received.
  QList<Message> Messages() const;
  // Every AUTH attempt as "MECHANISM login ok" or "MECHANISM login failed"
  // (never the password).
  QStringList AuthAttempts() const;
  // Everything the server wrote to its error output (warnings, tracebacks).
  QString ErrorOutput() const;

 private:
  TempDir work_;
  ScriptServer server_;
};

}  // namespace talmaro::test
