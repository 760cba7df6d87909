#include "control/core/MulticastListener.h"

#include <QNetworkInterface>
#include <QUdpSocket>

namespace talmaro {

TMulticastListener::TMulticastListener(QObject* parent) : QObject(parent) {}

TMulticastListener::~TMulticastListener() { SetActive(false); }

bool TMulticastListener::IsActive() const { return socket_ && socket_->state() == QAbstractSocket::BoundState; }

quint16 TMulticastListener::BoundPort() const { return IsActive() ? socket_->localPort() : 0; }

bool TMulticastListener::SetActive(bool active) {
  if (!active) {
    if (socket_) {
      socket_->disconnect(this);
      socket_->close();
      socket_->deleteLater();
      socket_ = nullptr;
    }
    joined_ = false;
    return false;
  }
  if (IsActive()) return true;
  SetActive(false);
  socket_ = new QUdpSocket(this);
  // Several programs of a station may listen on the same port.
  if (!socket_->bind(QHostAddress::AnyIPv4, LocalPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
    socket_->deleteLater();
    socket_ = nullptr;
    return false;
  }
  if (InBufferSize > 0) socket_->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, InBufferSize);
  const QHostAddress group(MulticastGroup.trimmed());
  if (!group.isNull() && group.isMulticast()) {
    QNetworkInterface iface;
    const QHostAddress local(InterfaceAddress.trimmed());
    if (!local.isNull()) {
      for (const QNetworkInterface& candidate : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& entry : candidate.addressEntries())
          if (entry.ip() == local) iface = candidate;
    }
    joined_ = iface.isValid() ? socket_->joinMulticastGroup(group, iface) : socket_->joinMulticastGroup(group);
  }
  connect(socket_, &QUdpSocket::readyRead, this, &TMulticastListener::ReadPending);
  return true;
}

void TMulticastListener::ReadPending() {
  // The socket may be replaced by a handler of DataIn; read from the one
  // that signalled.
  QUdpSocket* socket = socket_;
  while (socket && socket == socket_ && socket->hasPendingDatagrams()) {
    const qint64 size = socket->pendingDatagramSize();
    const qint64 limit = MaxPacketSize > 0 ? MaxPacketSize : 16384;
    buffer_.resize(std::max<qint64>(1, std::min(size < 0 ? limit : size, limit)));
    QHostAddress sender;
    const qint64 n = socket->readDatagram(buffer_.data(), buffer_.size(), &sender);
    if (n < 0) break;
    // A datagram from an IPv4 sender on a dual-stack socket reads as
    // ::ffff:a.b.c.d; the source check compares plain dotted addresses.
    bool ok = false;
    const quint32 v4 = sender.toIPv4Address(&ok);
    const QString source = ok ? QHostAddress(v4).toString() : sender.toString();
    Q_EMIT DataIn(QByteArray(buffer_.constData(), n), source);
  }
}

}  // namespace talmaro
