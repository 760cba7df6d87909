#pragma once
// A datagram listener on one UDP port: it joins a multicast group where the
// network allows it and, on the same port, receives datagrams sent straight
// to the computer (unicast or broadcast), so that a controller reached over
// a link without multicast is heard all the same.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QUdpSocket;

namespace talmaro {

class TMulticastListener : public QObject {
  Q_OBJECT
 public:
  explicit TMulticastListener(QObject* parent = nullptr);
  ~TMulticastListener() override;

  // Settings, taken when the listener is activated.
  quint16 LocalPort = 0;
  QString MulticastGroup;    // empty: no group is joined
  QString InterfaceAddress;  // dotted address of the interface to receive on; empty: any
  QString RemoteHost;        // kept for the owner; a listener sends nothing
  quint16 RemotePort = 0;
  int InBufferSize = 16384;   // socket receive buffer
  int MaxPacketSize = 16384;  // longer datagrams are cut to this size

  // Binds (and joins the group) or closes; answers whether the listener is
  // active afterwards. A group that cannot be joined leaves the listener
  // receiving datagrams sent to the port directly.
  bool SetActive(bool active);
  bool IsActive() const;
  // Whether the group was joined at the last activation.
  bool JoinedGroup() const { return joined_; }
  // The port actually bound (LocalPort, or the system's choice for 0).
  quint16 BoundPort() const;

 Q_SIGNALS:
  // One datagram and the dotted address of its sender; main thread.
  void DataIn(const QByteArray& datagram, const QString& source);

 private:
  void ReadPending();

  QUdpSocket* socket_ = nullptr;
  bool joined_ = false;
  QByteArray buffer_;
};

}  // namespace talmaro
