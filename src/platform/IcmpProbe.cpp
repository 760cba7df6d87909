#include "platform/IcmpProbe.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/PlatformLog.h"

namespace talmaro {

namespace {

// The IPv4 address of a numeric address or host name.
bool ResolveIPv4(const QString& address, in_addr& out) {
  const QByteArray name = address.trimmed().toUtf8();
  if (name.isEmpty()) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found) return false;
  out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  return true;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

class IcmpHostProbe final : public HostProbe {
 public:
  bool Echo(const QString& address, const std::function<void()>& idle) override {
    return IcmpEcho(address, TIcmpEchoOptions(), idle);
  }
};

std::unique_ptr<HostProbe>& Installed() {
  static std::unique_ptr<HostProbe> probe = std::make_unique<IcmpHostProbe>();
  return probe;
}

}  // namespace

bool IcmpEcho(const QString& address, const TIcmpEchoOptions& options, const std::function<void()>& idle) {
  in_addr target{};
  if (!ResolveIPv4(address, target)) return false;
  // The kernel fills in the identifier and the checksum of a datagram
  // socket's echo, and hands back only the replies to this socket.
  FileDescriptor fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
  if (fd.get() < 0) {
    // Once: without the socket (the system may not let this user send
    // echoes) every host reads as silent.
    static std::atomic_flag told = ATOMIC_FLAG_INIT;
    if (!told.test_and_set())
      qCWarning(lcPlatform) << "No ICMP echo socket, hosts read as silent:" << std::strerror(errno);
    return false;
  }
  const int ttl = options.ttl;
  ::setsockopt(fd.get(), IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);

  const auto sequence = static_cast<quint16>(QRandomGenerator::global()->bounded(1, 0xffff));
  std::vector<unsigned char> packet(sizeof(icmphdr) + static_cast<size_t>(std::max(0, options.payloadBytes)));
  icmphdr header{};
  header.type = ICMP_ECHO;
  header.code = 0;
  header.un.echo.sequence = htons(sequence);
  std::memcpy(packet.data(), &header, sizeof header);
  for (size_t i = sizeof header; i < packet.size(); ++i) packet[i] = static_cast<unsigned char>(i);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = target;
  if (::sendto(fd.get(), packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
    qCWarning(lcPlatform) << "ICMP echo to" << address << "not sent:" << std::strerror(errno);
    return false;
  }

  const QDeadlineTimer deadline(options.timeoutMs);
  std::vector<unsigned char> reply(packet.size() + 512);
  while (!deadline.hasExpired()) {
    const int slice = idle ? 20 : static_cast<int>(deadline.remainingTime());
    pollfd p{fd.get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, std::max(0, std::min<int>(slice, static_cast<int>(deadline.remainingTime()))));
    if (idle) idle();
    if (ready <= 0) continue;
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n =
        ::recvfrom(fd.get(), reply.data(), reply.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < static_cast<ssize_t>(sizeof(icmphdr))) continue;
    icmphdr got{};
    std::memcpy(&got, reply.data(), sizeof got);
    if (got.type == ICMP_ECHOREPLY && ntohs(got.un.echo.sequence) == sequence && from.sin_addr.s_addr == target.s_addr)
      return true;
  }
  return false;
}

HostProbe& Probe() { return *Installed(); }

std::unique_ptr<HostProbe> SetHostProbe(std::unique_ptr<HostProbe> probe) {
  std::unique_ptr<HostProbe> previous = std::move(Installed());
  Installed() = probe ? std::move(probe) : std::make_unique<IcmpHostProbe>();
  return previous;
}

}  // namespace talmaro
