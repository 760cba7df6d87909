#pragma once
// Whether a frame controller is there at an address, as the control program
// asks when it looks for its frame. The probe goes in steps: an ICMP echo
// through an unprivileged ICMP datagram socket; where the system refuses
// that socket, an echo through a raw ICMP socket, where the process may open
// one; where neither may be opened (a container whose ping group range is
// empty, an unprivileged user), a TCP connection to the controller's
// command port. A step that may be used gives the answer; only a step the
// system refuses passes the question on. Like the dialog service, the probe
// is one replaceable service: the programs use the real one, tests install
// one that answers from a script or one with steps switched off.

#include <QString>
#include <functional>
#include <memory>

namespace talmaro {

struct TIcmpEchoOptions {
  int payloadBytes = 56;
  int ttl = 64;
  int timeoutMs = 2000;
};

// What one echo found.
enum class TEchoResult {
  Answered,     // the reply came back in time
  Silent,       // no reply (or the address cannot be reached)
  Unavailable,  // the system refused the socket: the echo could not be tried
};

// One echo request to Address (an IPv4 address or a host name) and the wait
// for its reply. Idle, when given, runs between short waits (to keep a
// window painted). The datagram echo needs the system's leave for ICMP
// datagram sockets; the raw echo needs the right to open raw sockets.
TEchoResult DatagramEcho(const QString& address, const TIcmpEchoOptions& options = {},
                         const std::function<void()>& idle = {});
TEchoResult RawEcho(const QString& address, const TIcmpEchoOptions& options = {},
                    const std::function<void()>& idle = {});
// The datagram echo; true when it was answered.
bool IcmpEcho(const QString& address, const TIcmpEchoOptions& options = {}, const std::function<void()>& idle = {});
// Whether a TCP connection to Address and Port is accepted within the time.
bool TcpAnswers(const QString& address, int port, int timeoutMs = 2000, const std::function<void()>& idle = {});

// The steps of the real probe; each can be switched off (a test that must
// see a later step at work switches the earlier ones off).
struct TProbeSteps {
  bool DatagramIcmp = true;
  bool RawIcmp = true;
  bool Tcp = true;
  TIcmpEchoOptions Echo;
};

// Which step gave the answer.
enum class TProbeStep { None, DatagramIcmp, RawIcmp, Tcp };

// The steps in order at Address, the TCP step on CommandPort; true when the
// step that gave the answer found the host there. Used, when given, tells
// which step answered (None: every step was refused or switched off).
bool ProbeHost(const QString& address, int commandPort, const TProbeSteps& steps = {},
               const std::function<void()>& idle = {}, TProbeStep* used = nullptr);

class HostProbe {
 public:
  virtual ~HostProbe() = default;
  // Whether the controller is there at Address (its command channel on
  // CommandPort).
  virtual bool Echo(const QString& address, int commandPort, const std::function<void()>& idle) = 0;
};

// The real probe, with its steps.
class StepProbe final : public HostProbe {
 public:
  explicit StepProbe(TProbeSteps steps = {}) : steps_(steps) {}
  bool Echo(const QString& address, int commandPort, const std::function<void()>& idle) override {
    return ProbeHost(address, commandPort, steps_, idle, &LastStep);
  }
  TProbeStep LastStep = TProbeStep::None;

 private:
  TProbeSteps steps_;
};

// The installed probe (the real one unless replaced).
HostProbe& Probe();
// Installs a probe and returns the previous one to the caller.
std::unique_ptr<HostProbe> SetHostProbe(std::unique_ptr<HostProbe> probe);

}  // namespace talmaro
