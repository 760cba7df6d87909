#include "platform/CopyDataChannel.h"

#include <QLocalSocket>
#include <QtEndian>

#include "platform/PlatformLog.h"

namespace talmaro {

namespace {

void AppendLE(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

}  // namespace

TCopyDataChannel::TCopyDataChannel(const QString& serverName, int timeoutMs)
    : serverName_(serverName), timeoutMs_(timeoutMs) {}

QByteArray TCopyDataChannel::Record(quint32 handle, quint32 code, const QByteArray& text) {
  QByteArray out;
  AppendLE(out, handle);
  AppendLE(out, code);
  AppendLE(out, static_cast<quint32>(text.size() + 1));
  out.append(text);
  out.append('\0');
  return out;
}

bool TCopyDataChannel::Send(quint32 handle, quint32 code, const QByteArray& text) const {
  QLocalSocket socket;
  socket.connectToServer(serverName_, QIODevice::WriteOnly);
  if (!socket.waitForConnected(timeoutMs_)) {
    // Nobody watches: the normal case of a send started by hand.
    qCDebug(lcPlatform) << "no receiver" << serverName_ << "for record" << code << ":" << socket.errorString();
    return false;
  }
  const QByteArray record = Record(handle, code, text);
  socket.write(record);
  bool ok = true;
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(timeoutMs_)) {
      qCWarning(lcPlatform) << "the receiver" << serverName_ << "did not take record" << code << "within" << timeoutMs_
                            << "ms:" << socket.errorString();
      ok = false;
      break;
    }
  }
  if (ok) {
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState && !socket.waitForDisconnected(timeoutMs_))
      qCWarning(lcPlatform) << "the receiver" << serverName_ << "kept the connection of record" << code;
  }
  socket.abort();
  return ok;
}

}  // namespace talmaro
