#pragma once
// Progress records for an outside program that watches an unattended send:
// each record goes to the local server of that name (looked up again for
// every record, so a receiver started later gets the records from then on)
// over a connection of its own. A record is three 32-bit little-endian
// integers (the sender's handle, the code and the byte count of the text
// that follows, its zero byte included), then the single-byte text and a
// zero byte. Without a receiver nothing is sent; a receiver that does not
// take the record within the time-out is given up on (logged), so the send
// never waits for it for ever.

#include <QByteArray>
#include <QString>

namespace talmaro {

class TCopyDataChannel {
 public:
  explicit TCopyDataChannel(const QString& serverName = QStringLiteral("TfmSendConfigs"), int timeoutMs = 3000);

  // The record as it goes out.
  static QByteArray Record(quint32 handle, quint32 code, const QByteArray& text);
  // Sends one record; true when a receiver took it whole.
  bool Send(quint32 handle, quint32 code, const QByteArray& text) const;

  QString ServerName() const { return serverName_; }
  int TimeoutMs() const { return timeoutMs_; }

 private:
  QString serverName_;
  int timeoutMs_;
};

}  // namespace talmaro
