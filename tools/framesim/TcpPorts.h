#pragma once
// TCP ports as the simulated frame and the tests' servers hold them: a
// socket bound here and handed to whoever listens on it (a server program
// among them), and a port kept while nobody listens on it, so that a
// connection is refused and no other program takes the port in between.
// Every socket is made close-on-exec: a child program gets one only when
// it is handed over on purpose.

#include <QHostAddress>
#include <QString>
#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace talmaro::sim {

// "What: the system's reason", for the error number Code.
inline QString SocketError(int code, const QString& what) {
  return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
}

// A TCP socket bound to Address and Port (0: one the system picks); -1 with
// why in Error when it cannot be. ReuseAddress sets SO_REUSEADDR, as
// servers bind: the connections an earlier server on the port left
// waiting to close then do not hold it, while a socket bound or listening
// on it still does. QHostAddress::Any binds IPv6 and IPv4 together.
inline int BindTcpSocket(const QHostAddress& address, quint16 port, bool reuseAddress, QString& error) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  if (address.protocol() == QAbstractSocket::IPv4Protocol) {
    auto* in = reinterpret_cast<sockaddr_in*>(&storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    in->sin_addr.s_addr = htonl(address.toIPv4Address());
    length = sizeof(sockaddr_in);
  } else if (address.protocol() == QAbstractSocket::IPv6Protocol ||
             address.protocol() == QAbstractSocket::AnyIPProtocol) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    std::memcpy(&in6->sin6_addr, &bytes, sizeof bytes);
    length = sizeof(sockaddr_in6);
  } else {
    error = QStringLiteral("not an address to bind: \"%1\"").arg(address.toString());
    return -1;
  }
  const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = SocketError(errno, QStringLiteral("a socket"));
    return -1;
  }
  const int on = 1, off = 0;
  const bool bound = (!reuseAddress || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0) &&
                     (address.protocol() != QAbstractSocket::AnyIPProtocol ||
                      ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) == 0) &&
                     ::bind(fd, reinterpret_cast<const sockaddr*>(&storage), length) == 0;
  if (!bound) {
    const int code = errno;
    error = SocketError(code, QStringLiteral("binding %1 port %2").arg(address.toString()).arg(port));
    ::close(fd);
    return -1;
  }
  return fd;
}

// A TCP socket listening on Address and Port (0: one the system picks),
// bound as servers bind (SO_REUSEADDR) and made fit for KeepPort: it takes
// SO_REUSEPORT once bound, so that the bind itself still fails while
// anybody holds the port in any way, and every connection it accepts
// inherits it, so that none stands in KeepPort's way. -1 with why in Error
// when it cannot listen.
inline int ListeningTcpSocket(const QHostAddress& address, quint16 port, QString& error) {
  const int fd = BindTcpSocket(address, port, true, error);
  if (fd < 0) return -1;
  const int on = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    const int code = errno;
    error = SocketError(code, QStringLiteral("listening on %1 port %2").arg(address.toString()).arg(port));
    ::close(fd);
    return -1;
  }
  return fd;
}

// The port a socket is bound to; 0 when it is not.
inline quint16 BoundPort(int fd) {
  sockaddr_storage storage{};
  socklen_t length = sizeof storage;
  if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return 0;
  if (storage.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
  if (storage.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
  return 0;
}

// A socket bound to the address and port Listener listens on, not
// listening itself, so that the port stays taken once every copy of
// Listener is closed: connections are refused, and listen() on it serves
// the port again. It shares the port with Listener and the connections
// Listener accepted by SO_REUSEPORT (see ListeningTcpSocket), which only
// sockets of the same user that ask for it when they bind may; no socket
// of the tree binds with it but these, and nothing else can bind the port
// while the kept socket lives. -1 with why in Error when it cannot be made.
inline int KeepPort(int listener, QString& error) {
  const int on = 1;
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::setsockopt(listener, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = SocketError(errno, QStringLiteral("the listening socket"));
    return -1;
  }
  const int holder = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (holder < 0) {
    error = SocketError(errno, QStringLiteral("a socket to keep the port"));
    return -1;
  }
  int v6only = 0;
  socklen_t v6length = sizeof v6only;
  const bool bound = ::setsockopt(holder, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) == 0 &&
                     (address.ss_family != AF_INET6 ||
                      (::getsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, &v6length) == 0 &&
                       ::setsockopt(holder, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only) == 0)) &&
                     ::bind(holder, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  if (!bound) {
    const int code = errno;
    error = SocketError(code, QStringLiteral("keeping port %1").arg(BoundPort(listener)));
    ::close(holder);
    return -1;
  }
  return holder;
}

}  // namespace talmaro::sim
