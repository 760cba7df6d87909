#pragma once
// One plain-text mail through an SMTP server, as the alarm notices of the
// operator program go out. Used from the reply handling of the controller
// link, so every step is bounded in time: a server that does not answer
// costs a few seconds, never a hung operator program.

#include <QString>

namespace talmaro {

struct TSmtpAccount {
  QString Host;
  int Port = 25;
  // Logs in with AUTH only when User is not empty.
  QString User;
  QString Password;
};

// Sends Body (UTF-8 text) with Subject from FromAddress to ToAddress; both
// headers carry the address as the name too. True once the server accepted
// the message. On a failure *ErrorStage (when given) tells where it broke:
// "connect" (host unknown or unreachable, no greeting, log-in refused) or
// "send" (sender, recipient or message refused, or the session broke off
// while sending). The end of the session after an accepted message loses
// nothing, so it is not reported ("disconnect" is never set). Line breaks
// and other control characters in the subject and the addresses are dropped,
// so that no value can add headers or commands of its own. The password is
// never logged.
bool SendSmtpMail(const TSmtpAccount& account, const QString& fromAddress, const QString& toAddress,
                  const QString& subject, const QString& body, QString* errorStage);

}  // namespace talmaro
