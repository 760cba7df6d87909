#pragma once
// Whether an address answers an ICMP echo, as the control program asks when
// it looks for its frame controller. The echo goes through an unprivileged
// ICMP datagram socket; where the system refuses one (or the address cannot
// be reached), the address counts as not answering. Like the dialog
// service, the probe is one replaceable service: the programs use the real
// echo, tests install one that answers from a script.

#include <QString>
#include <functional>
#include <memory>

namespace talmaro {

struct TIcmpEchoOptions {
  int payloadBytes = 56;
  int ttl = 64;
  int timeoutMs = 2000;
};

// Sends one echo request to Address (an IPv4 address or a host name) and
// waits for its reply; true when the reply came back in time. Idle, when
// given, runs between short waits (to keep a window painted).
bool IcmpEcho(const QString& address, const TIcmpEchoOptions& options = {}, const std::function<void()>& idle = {});

class HostProbe {
 public:
  virtual ~HostProbe() = default;
  // One echo with the standard options: 56 bytes, TTL 64, 2000 ms.
  virtual bool Echo(const QString& address, const std::function<void()>& idle) = 0;
};

// The installed probe (the real echo unless replaced).
HostProbe& Probe();
// Installs a probe and returns the previous one to the caller.
std::unique_ptr<HostProbe> SetHostProbe(std::unique_ptr<HostProbe> probe);

}  // namespace talmaro
