/*
 * Delivers each progress record over a fresh connection to a Unix stream socket in the user's
 * private runtime folder. Send keeps a fixed order: find the folder, connect without blocking,
 * check the peer's account, and only then write the bytes that Record lays out. When a receiver is
 * there but does not take a record, Drop counts the loss and sets behind_, which takes the waiting
 * time from later sends until one goes out whole. The other flags keep a repeated failure from
 * filling the log.
 */
#include "platform/CopyDataChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <cstring>

#include "platform/PlatformLog.h"
#include "platform/SharedObjects.h"

namespace talmaro {

namespace {

void AppendLE(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

// Closes the socket when it goes out of scope.
struct TSocketFd {
  int fd = -1;
  ~TSocketFd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

TCopyDataChannel::TCopyDataChannel(const QString& name, int waitMs) : name_(name), waitMs_(waitMs) {}

QByteArray TCopyDataChannel::Record(quint32 handle, quint32 code, const QByteArray& text) {
  QByteArray out;
  AppendLE(out, handle);
  AppendLE(out, code);
  // The length counts the closing zero byte: the text "abc" gives 4, and the whole record is 12 +
  // 4 = 16 bytes. An empty text still gives 1.
  AppendLE(out, static_cast<quint32>(text.size() + 1));
  out.append(text);
  out.append('\0');
  return out;
}

QString TCopyDataChannel::SocketPath() const {
  const QString folder = UserRuntimeFolder();
  return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name_;
}

// The first loss after a record that went through is a warning, the ones that follow are debug
// lines; so behind_ is tested before it is set.
void TCopyDataChannel::Drop(quint32 code, const char* why) {
  ++lost_;
  if (!behind_)
    qCWarning(lcPlatform) << "the progress receiver" << name_ << "did not take record" << code << "(" << why
                          << "); records are dropped until it takes one again";
  else
    qCDebug(lcPlatform) << "progress record" << code << "dropped:" << why;
  behind_ = true;
}

bool TCopyDataChannel::Send(quint32 handle, quint32 code, const QByteArray& text) {
  QString why;
  const QString folder = UserRuntimeFolder(&why);
  if (folder.isEmpty()) {
    // Without a private folder no receiver can be told from a stranger.
    if (!folderRefused_) qCWarning(lcPlatform) << "no progress records are sent:" << why;
    folderRefused_ = true;
    return false;
  }
  const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name_);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equal is refused too, because the path needs a zero byte after it. The copy below brings none;
  // it comes from the zeroed address.
  if (static_cast<size_t>(path.size()) >= sizeof(address.sun_path)) {
    if (!folderRefused_) qCWarning(lcPlatform) << "no progress records are sent: the socket path is too long:" << path;
    folderRefused_ = true;
    return false;
  }
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));

  TSocketFd socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
  if (socket.fd < 0) {
    qCWarning(lcPlatform) << "progress record" << code << "not sent:" << std::strerror(errno);
    return false;
  }
  int rc = 0;
  do {
    rc = ::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    if (errno == EAGAIN) {
      // A receiver listens but does not accept: its queue is full.
      Drop(code, "it accepts no connection");
    } else {
      // Nobody watches: the normal case of a send started by hand. Said
      // once, not for every record, so that it buries no other message.
      if (!absentTold_)
        qCInfo(lcPlatform) << "no receiver" << name_ << "(" << std::strerror(errno)
                           << "): progress records are not sent while none listens";
      absentTold_ = true;
    }
    return false;
  }
  ucred peer{};
  socklen_t length = sizeof(peer);
  if (::getsockopt(socket.fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
    if (!peerRefused_)
      qCWarning(lcPlatform) << "the progress receiver" << name_ << "runs under another account (uid" << peer.uid
                            << "): it gets no records";
    peerRefused_ = true;
    return false;
  }

  const QByteArray record = Record(handle, code, text);
  // One deadline covers the whole record, not each partial send. With 0 the record still goes out
  // if the socket buffer takes it at once, but the first EAGAIN ends the loop.
  const QDeadlineTimer deadline(behind_ ? 0 : waitMs_);
  qsizetype sent = 0;
  const char* failure = "it does not read";
  while (sent < record.size()) {
    // Without MSG_NOSIGNAL a receiver that closed its end would raise SIGPIPE, which by default
    // ends the program; this way it is an error that drops one record.
    const ssize_t n = ::send(socket.fd, record.constData() + sent, static_cast<size_t>(record.size() - sent),
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const qint64 left = deadline.remainingTime();
      if (left <= 0) break;
      pollfd ready{socket.fd, POLLOUT, 0};
      if (::poll(&ready, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
      continue;
    }
    failure = "it closed the connection";
    break;
  }
  if (sent < record.size()) {
    // What went out is cut short: the length at its head tells the receiver.
    Drop(code, failure);
    return false;
  }
  if (behind_) qCInfo(lcPlatform) << "the progress receiver" << name_ << "takes records again;" << lost_ << "lost";
  // Only a whole record gives the next one its full waiting time back. lost_ is not reset, so it
  // stays the total of this channel.
  behind_ = false;
  absentTold_ = false;
  return true;
}

}  // namespace talmaro
