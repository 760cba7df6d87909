#pragma once
// Progress records for an outside program that watches an unattended send:
// each record goes to the local socket of that name in the user's private
// runtime folder ($XDG_RUNTIME_DIR, the user's own and closed to everybody
// else), looked up again for every record, so that a receiver started later
// gets the records from then on, over a connection of its own. A receiver
// that runs under another account is refused before anything is written.
// A record is three 32-bit little-endian integers (the sender's handle, the
// code and the byte count of the text that follows, its zero byte
// included), then the single-byte text and a zero byte. Without a receiver
// nothing is sent.
//
// The receiver never slows the send: connecting never waits, and a record
// the receiver does not take within a short limit is dropped (logged); once
// a record was dropped, later ones are not waited for at all until one goes
// through whole again. A receiver that does not read loses records, the
// send goes on.

#include <QByteArray>
#include <QString>

namespace talmaro {

class TCopyDataChannel {
 public:
  static constexpr int kDefaultWaitMs = 200;

  explicit TCopyDataChannel(const QString& name = QStringLiteral("TfmSendConfigs"), int waitMs = kDefaultWaitMs);

  // The record as it goes out.
  static QByteArray Record(quint32 handle, quint32 code, const QByteArray& text);
  // Sends one record; true when the receiver took it whole.
  bool Send(quint32 handle, quint32 code, const QByteArray& text);

  QString Name() const { return name_; }
  // The socket's path: the runtime folder and the name; empty when the
  // runtime folder is missing or not private.
  QString SocketPath() const;
  int WaitMs() const { return waitMs_; }
  // Records a receiver was there for but did not get.
  int Lost() const { return lost_; }

 private:
  void Drop(quint32 code, const char* why);

  QString name_;
  int waitMs_;
  int lost_ = 0;
  bool behind_ = false;      // the last record was dropped: do not wait for the next
  bool absentTold_ = false;  // the missing receiver was logged; told again after one took a record
  bool folderRefused_ = false;
  bool peerRefused_ = false;
};

}  // namespace talmaro
