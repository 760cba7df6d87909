/*
 * Finds out whether a host answers, by an ICMP echo or by opening a TCP connection. ProbeHost
 * takes the enabled steps in the order datagram ICMP, raw ICMP, TCP, and leaves an ICMP step for
 * the next only when the system gave no socket for it; silence is already a result. Both ICMP
 * kinds share EchoOn, which resolves the name and opens the socket, and Echo, which sends and
 * waits. WaitFor does the waiting for ICMP and TCP alike and calls idle meanwhile. The installed
 * HostProbe is kept here too, a StepProbe by default.
 */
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
  // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid. Of several
  // addresses the first is taken.
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found) return false;
  out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  return true;
}

// Owns one socket and closes it on every way out of a function. It cannot be copied, since two
// owners would close the same number twice.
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

std::unique_ptr<HostProbe>& Installed() {
  static std::unique_ptr<HostProbe> probe = std::make_unique<StepProbe>();
  return probe;
}

// The Internet checksum of an ICMP message.
quint16 Checksum(const unsigned char* data, size_t size) {
  // Adds 16-bit words, high byte first, and folds the carries back in: a sum of 0x1F7FF becomes
  // 0xF7FF + 1 = 0xF800, and its complement 0x07FF is the result.
  quint32 sum = 0;
  for (size_t i = 0; i + 1 < size; i += 2) sum += static_cast<quint32>(data[i] << 8 | data[i + 1]);
  // An odd last byte counts as the high half of a word whose low half is zero.
  if (size % 2) sum += static_cast<quint32>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return static_cast<quint16>(~sum);
}

// Waits for a readable or writable socket in short slices while Idle runs;
// the poll result of the last slice (0 when the time ran out).
int WaitFor(int fd, short events, const QDeadlineTimer& deadline, const std::function<void()>& idle) {
  while (!deadline.hasExpired()) {
    // With idle the wait is cut into slices of at most 20 ms, so that idle gets its turn; 50 ms
    // are waited as about 20, 20 and 10. Without it one poll covers all the time left.
    const int slice = idle ? 20 : static_cast<int>(deadline.remainingTime());
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, std::max(0, std::min<int>(slice, static_cast<int>(deadline.remainingTime()))));
    if (idle) idle();
    if (ready != 0) return ready;
  }
  return 0;
}

// Tells once that a step is refused by the system.
void TellRefused(std::atomic_flag& told, const char* what) {
  // The first caller finds the flag clear and logs. errno must still be that of the failed socket
  // call, so nothing that changes it may come in between.
  if (!told.test_and_set()) qCInfo(lcPlatform) << what << std::strerror(errno);
}

// Sends one echo on an ICMP socket and waits for its reply. Raw: the
// identifier and the checksum are ours and replies carry their IP header;
// a datagram socket's kernel fills both in and strips the header.
TEchoResult Echo(int fd, bool raw, const in_addr& target, const QString& address, const TIcmpEchoOptions& options,
                 const std::function<void()>& idle) {
  const int ttl = options.ttl;
  ::setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);

  // Drawn anew for each echo, so that a late reply to an earlier one is unlikely to be taken for
  // this one's. The upper bound is exclusive: 1 to 65534.
  const auto sequence = static_cast<quint16>(QRandomGenerator::global()->bounded(1, 0xffff));
  const auto identifier = static_cast<quint16>(QRandomGenerator::global()->bounded(1, 0xffff));
  // A negative payload size counts as 0; cast to size_t as it is, it would ask for an enormous
  // buffer.
  std::vector<unsigned char> packet(sizeof(icmphdr) + static_cast<size_t>(std::max(0, options.payloadBytes)));
  icmphdr header{};
  header.type = ICMP_ECHO;
  header.code = 0;
  header.un.echo.sequence = htons(sequence);
  if (raw) header.un.echo.id = htons(identifier);
  std::memcpy(packet.data(), &header, sizeof header);
  for (size_t i = sizeof header; i < packet.size(); ++i) packet[i] = static_cast<unsigned char>(i);
  if (raw) {
    // Comes after the payload is filled in and while the checksum field is still zero, since the
    // sum covers the whole message. The bytes are stored high first, as Checksum read them.
    const quint16 sum = Checksum(packet.data(), packet.size());
    packet[2] = static_cast<unsigned char>(sum >> 8);
    packet[3] = static_cast<unsigned char>(sum & 0xff);
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = target;
  if (::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
    qCWarning(lcPlatform) << "ICMP echo to" << address << "not sent:" << std::strerror(errno);
    return TEchoResult::Silent;
  }

  // The time limit starts after the send; resolving the name does not count towards it.
  const QDeadlineTimer deadline(options.timeoutMs);
  std::vector<unsigned char> reply(packet.size() + 512);
  while (WaitFor(fd, POLLIN, deadline, idle) > 0) {
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n =
        ::recvfrom(fd, reply.data(), reply.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n <= 0) continue;
    size_t offset = 0;
    // The low half of the first byte is the IP header's length in 32-bit words: 0x45 gives 5 * 4 =
    // 20 bytes to skip.
    if (raw) offset = static_cast<size_t>(reply[0] & 0x0f) * 4;
    if (static_cast<size_t>(n) < offset + sizeof(icmphdr)) continue;
    icmphdr got{};
    std::memcpy(&got, reply.data() + offset, sizeof got);
    // A raw socket also sees ICMP messages meant for other programs. One that does not match is
    // passed over and the wait goes on within the same deadline.
    if (got.type != ICMP_ECHOREPLY || ntohs(got.un.echo.sequence) != sequence || from.sin_addr.s_addr != target.s_addr)
      continue;
    // Compared on a raw socket only: on a datagram socket the kernel replaced the identifier with
    // its own.
    if (raw && ntohs(got.un.echo.id) != identifier) continue;
    return TEchoResult::Answered;
  }
  return TEchoResult::Silent;
}

TEchoResult EchoOn(int type, const QString& address, const TIcmpEchoOptions& options,
                   const std::function<void()>& idle) {
  in_addr target{};
  // A name that does not resolve is Silent, not Unavailable, so ProbeHost ends there instead of
  // trying its next step.
  if (!ResolveIPv4(address, target)) return TEchoResult::Silent;
  const bool raw = type == SOCK_RAW;
  FileDescriptor fd(::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP));
  if (fd.get() < 0) {
    // One flag for each socket kind, so that a refused datagram socket does not hide the message
    // about a raw one.
    static std::atomic_flag toldDatagram = ATOMIC_FLAG_INIT;
    static std::atomic_flag toldRaw = ATOMIC_FLAG_INIT;
    if (raw)
      TellRefused(toldRaw, "No raw ICMP socket for the frame probe:");
    else
      TellRefused(toldDatagram, "No ICMP echo socket for the frame probe:");
    return TEchoResult::Unavailable;
  }
  return Echo(fd.get(), raw, target, address, options, idle);
}

}  // namespace

TEchoResult DatagramEcho(const QString& address, const TIcmpEchoOptions& options, const std::function<void()>& idle) {
  return EchoOn(SOCK_DGRAM, address, options, idle);
}

TEchoResult RawEcho(const QString& address, const TIcmpEchoOptions& options, const std::function<void()>& idle) {
  return EchoOn(SOCK_RAW, address, options, idle);
}

// Unavailable gives false as well; a caller that must tell a refused socket from a silent host
// needs DatagramEcho.
bool IcmpEcho(const QString& address, const TIcmpEchoOptions& options, const std::function<void()>& idle) {
  return DatagramEcho(address, options, idle) == TEchoResult::Answered;
}

bool TcpAnswers(const QString& address, int port, int timeoutMs, const std::function<void()>& idle) {
  in_addr target{};
  if (port <= 0 || port > 65535 || !ResolveIPv4(address, target)) return false;
  FileDescriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) {
    qCWarning(lcPlatform) << "No TCP socket for the frame probe:" << std::strerror(errno);
    return false;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = target;
  to.sin_port = htons(static_cast<quint16>(port));
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return true;
  if (errno != EINPROGRESS) return false;
  if (WaitFor(fd.get(), POLLOUT, QDeadlineTimer(timeoutMs), idle) <= 0) return false;
  // Writable only means that the attempt is over. SO_ERROR tells how: 0 for a connection, an error
  // such as ECONNREFUSED for a failure, which counts as no answer.
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool ProbeHost(const QString& address, int commandPort, const TProbeSteps& steps, const std::function<void()>& idle,
               TProbeStep* used) {
  // Stays None when no step gave a result, for instance when both ICMP sockets are refused and Tcp
  // is off.
  if (used) *used = TProbeStep::None;
  const auto answer = [used](TProbeStep step, bool present) {
    if (used) *used = step;
    return present;
  };
  if (steps.DatagramIcmp) {
    const TEchoResult r = DatagramEcho(address, steps.Echo, idle);
    if (r != TEchoResult::Unavailable) return answer(TProbeStep::DatagramIcmp, r == TEchoResult::Answered);
  }
  if (steps.RawIcmp) {
    const TEchoResult r = RawEcho(address, steps.Echo, idle);
    if (r != TEchoResult::Unavailable) return answer(TProbeStep::RawIcmp, r == TEchoResult::Answered);
  }
  // The last step has no fallback, so its result stands either way. It borrows the echo's time
  // limit.
  if (steps.Tcp) return answer(TProbeStep::Tcp, TcpAnswers(address, commandPort, steps.Echo.timeoutMs, idle));
  return false;
}

HostProbe& Probe() { return *Installed(); }

std::unique_ptr<HostProbe> SetHostProbe(std::unique_ptr<HostProbe> probe) {
  std::unique_ptr<HostProbe> previous = std::move(Installed());
  // Probe() dereferences the pointer without a test, so the emptied place is filled again at once,
  // with a StepProbe when null was passed.
  Installed() = probe ? std::move(probe) : std::make_unique<StepProbe>();
  return previous;
}

}  // namespace talmaro
