/*
 * Keeps a TCP connection on which scrambled text lines travel both ways and turns the replies
 * about time, data and status into signals. Bytes pass from ReadLines through the line buffer to
 * ipwIPPortDataIn, which decodes a line and branches on its first word. Requests go out through
 * SendRecord, which refuses while the socket is not connected. The connected_ flag pairs the
 * signals: a connection that came up is reported lost once.
 */
#include "control/core/uDMNET.h"

#include <QTcpSocket>

#include "control/core/ReplyWords.h"

namespace talmaro {

TdmNET::TdmNET(const QString& host, const QByteArray& helloText, quint16 port, QObject* parent)
    : QObject(parent), host_(host), helloText_(helloText), port_(port), socket_(new QTcpSocket(this)) {
  socket_->setReadBufferSize(lines_.MaxLineLength());
  connect(socket_, &QTcpSocket::connected, this, &TdmNET::ipwIPPortConnected);
  connect(socket_, &QTcpSocket::disconnected, this, &TdmNET::ipwIPPortDisconnected);
  connect(socket_, &QTcpSocket::readyRead, this, &TdmNET::ReadLines);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
    Q_EMIT Error(static_cast<int>(e), socket_->errorString());
    // A connection that never came up ends here without a disconnection.
    if (!connected_ && socket_->state() == QAbstractSocket::UnconnectedState)
      Q_EMIT Disconnected(static_cast<int>(e), socket_->errorString());
  });
}

TdmNET::~TdmNET() {
  // Cut off first, so that the signals of the abort do not reach an object that is being
  // destroyed.
  socket_->disconnect(this);
  socket_->abort();
}

void TdmNET::SetConnected(bool active) {
  if (active) {
    if (socket_->state() == QAbstractSocket::UnconnectedState) {
      // A half line left from the previous connection would otherwise be joined to the first bytes
      // of the new one.
      lines_.Clear();
      socket_->connectToHost(host_, port_);
    }
  } else {
    socket_->abort();
    // The abort may already have run this handler through the socket's signal; connected_ is then
    // false and no second Disconnected goes out.
    if (connected_) ipwIPPortDisconnected();
  }
}

bool TdmNET::SendRecord(std::initializer_list<HexValue> values) {
  if (socket_->state() != QAbstractSocket::ConnectedState) return false;
  socket_->write(FrameLine(ValuesToHex(values)));
  return true;
}

void TdmNET::RequestTimes(bool flag) {
  SendRecord({"GET_SYSTEM_TIME", false, flag});
  SendRecord({"GET_READ_TIME", false, flag});
}

void TdmNET::ipwIPPortConnected() {
  connected_ = true;
  // The hello: the hello text and the integer 0.
  SendRecord({helloText_, 0});
  Q_EMIT Connected();
}

void TdmNET::ipwIPPortDisconnected() {
  if (!connected_) return;
  connected_ = false;
  Q_EMIT Disconnected(0, QString());
}

void TdmNET::ReadLines() {
  char chunk[16384];
  while (socket_->bytesAvailable() > 0) {
    const qint64 n = socket_->read(chunk, sizeof chunk);
    if (n <= 0) break;
    lines_.Append(QByteArrayView(chunk, n));
    while (lines_.NextLine(line_)) ipwIPPortDataIn(line_);
  }
}

// Lines without the leading Q are dropped. After unscrambling, each Take call removes its digits
// from the front of fields, so the order of the calls is the order on the wire: 16, 9, 24 is the
// 16th of September under DATETIME, while the other clock words send 24, 9, 16.
void TdmNET::ipwIPPortDataIn(QByteArrayView line) {
  line = WithoutLineEndExtra(line);
  if (line.isEmpty() || line[0] != 'Q') return;
  UnscrambleLineTo(line.sliced(1), plain_);
  QByteArrayView fields(plain_);
  char word[32];
  const int length = TakeReplyWord(fields, word, sizeof word);
  const int index = length > 0 ? IndexOfClockWord(QByteArrayView(word, length)) : -1;
  switch (index) {
    case cwDateTime: {
      // Day first on this word.
      const int day = TakeHexByte(fields), month = TakeHexByte(fields), year = TakeHexByte(fields);
      const int hour = TakeHexByte(fields), minute = TakeHexByte(fields), second = TakeHexByte(fields);
      const QDateTime time = ProtocolDateTime(year, month, day, hour, minute, second);
      if (time.isValid() && ClockSetter) ClockSetter(time);
      break;
    }
    case cwSysTime:
    case cwTime: {
      // Year first on these.
      const int year = TakeHexByte(fields), month = TakeHexByte(fields), day = TakeHexByte(fields);
      const int hour = TakeHexByte(fields), minute = TakeHexByte(fields), second = TakeHexByte(fields);
      const QDateTime time = ProtocolDateTime(year, month, day, hour, minute, second);
      if (time.isValid()) Q_EMIT TimeReceived(index == cwSysTime ? 1 : 2, time);
      break;
    }
    case cwData:
      Q_EMIT DataReceived(fields.toByteArray());
      break;
    case cwTsyncStatus:
      Q_EMIT StatusReceived(TakeHexByte(fields));
      break;
    default:
      break;
  }
}

}  // namespace talmaro
