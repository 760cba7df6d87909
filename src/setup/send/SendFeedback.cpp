/*
 * Carries the unattended send's progress out as numbered records and puts its questions to the
 * dialog service. The event methods only format their text; Send adds the job prefix and passes
 * the record to Sink or, without one, to the copy-data channel.
 */
#include "setup/send/SendFeedback.h"

#include <QCoreApplication>

#include "platform/CopyDataChannel.h"
#include "setup/send/uNewConfigToFrame.h"

namespace talmaro {

TSendFeedback::~TSendFeedback() = default;

bool TSendFeedback::Ask(const QString& text, MsgDlgButtons buttons) {
  // Only Yes counts as consent; No and Cancel both give false.
  return MessageDlg(text, MsgDlgType::Warning, buttons, mbNo) == mrYes;
}

void TSendFeedback::Inform(const QString& text, MsgDlgType type) { MessageDlg(text, type, mbOK); }

TUnattendedSendFeedback::TUnattendedSendFeedback(const QString& job) : Job(job) {}

void TUnattendedSendFeedback::Send(int code, const QString& text) {
  // Job "7" and progress 40 give "7#40". Characters outside Latin-1 are lost here.
  const QByteArray record = (Job + QLatin1Char('#') + text).toLatin1();
  if (Sink) {
    Sink(code, record);
    return;
  }
  // Created at the first record sent without a Sink, then shared by all instances.
  static TCopyDataChannel channel;
  channel.Send(static_cast<quint32>(QCoreApplication::applicationPid()), static_cast<quint32>(code), record);
}

void TUnattendedSendFeedback::RunNewConfig(TNewConfigToFrame& task) { task.Start(); }

void TUnattendedSendFeedback::SendStarted() { Send(4, QString::number(QCoreApplication::applicationPid())); }

void TUnattendedSendFeedback::RowPosted(const TCheckRow& row) {
  // The status goes out as its number. The fields are put in at once: a
  // subject that holds "%3" (a name of the book) stays as it is.
  Send(1, QStringLiteral("%1#%2#%3#%4#")
              .arg(QString::number(row.ID), row.Subject, QString::number(static_cast<int>(row.Status)), row.fdate));
}

void TUnattendedSendFeedback::OverallProgress(int value) { Send(3, QString::number(value)); }

void TUnattendedSendFeedback::ConfigurationSent(const QDateTime& time) {
  // The time must precede record 5, which marks the end.
  Send(6, time.toString(QStringLiteral("yyyyMMddhhmmss")));
  Send(5, QString::number(QCoreApplication::applicationPid()));
}

void TUnattendedSendFeedback::GenerationEnded() { Send(5, QString::number(QCoreApplication::applicationPid())); }

}  // namespace talmaro
