// The frame probe on loopback: the ICMP echo where the system allows it, the
// steps after a refused one down to a TCP connection to the command port,
// and the replaceable probe.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QTcpServer>

#include "platform/IcmpProbe.h"
#include "support/ScriptedProbe.h"
#include "support/TestUtil.h"

namespace talmaro {
namespace {

// Whether this system lets this process open an ICMP socket of the type
// (datagram: net.ipv4.ping_group_range; raw: the right to raw sockets).
bool SocketAllowed(int type) {
  const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

TEST(IcmpProbe, LoopbackAnswersWhereTheSystemAllowsEchoSockets) {
  int idles = 0;
  const bool answered = IcmpEcho("127.0.0.1", {}, [&] { ++idles; });
  // Where the system refuses the socket, the echo cannot be tried.
  EXPECT_EQ(answered, SocketAllowed(SOCK_DGRAM));
  EXPECT_EQ(DatagramEcho("127.0.0.1"), SocketAllowed(SOCK_DGRAM) ? TEchoResult::Answered : TEchoResult::Unavailable);
  EXPECT_EQ(RawEcho("127.0.0.1"), SocketAllowed(SOCK_RAW) ? TEchoResult::Answered : TEchoResult::Unavailable);
  if (answered) {
    EXPECT_GE(idles, 1);
  }
}

TEST(IcmpProbe, AddressesThatCannotAnswer) {
  for (const char* address : {"", "   ", "not a host name.invalid", "999.1.1.1"}) {
    EXPECT_FALSE(IcmpEcho(address)) << address;
    EXPECT_FALSE(ProbeHost(address, 2000)) << address;
  }
}

// With the ICMP steps refused, the probe asks the command port: a listening
// controller is there, a closed port is not. Each step is taken only when
// the one before is refused.
TEST(IcmpProbe, WithIcmpRefusedTheCommandPortAnswers) {
  QTcpServer controller;
  ASSERT_TRUE(controller.listen(QHostAddress::LocalHost, 0)) << controller.errorString().toStdString();
  const int open = controller.serverPort();
  const test::ClosedTcpPort held;
  const int closed = held.port();

  TProbeSteps tcpOnly;
  tcpOnly.DatagramIcmp = false;
  tcpOnly.RawIcmp = false;
  tcpOnly.Echo.timeoutMs = 1000;
  TProbeStep used = TProbeStep::None;
  int idles = 0;
  EXPECT_TRUE(ProbeHost(
      "127.0.0.1", open, tcpOnly, [&] { ++idles; }, &used));
  EXPECT_EQ(used, TProbeStep::Tcp);
  EXPECT_FALSE(ProbeHost("127.0.0.1", closed, tcpOnly, {}, &used));
  EXPECT_EQ(used, TProbeStep::Tcp);

  // Nothing left to ask: absent, and no step answered.
  TProbeSteps none = tcpOnly;
  none.Tcp = false;
  EXPECT_FALSE(ProbeHost("127.0.0.1", open, none, {}, &used));
  EXPECT_EQ(used, TProbeStep::None);

  // The real order on this system: the first step it allows answers.
  const TProbeStep first = SocketAllowed(SOCK_DGRAM) ? TProbeStep::DatagramIcmp
                           : SocketAllowed(SOCK_RAW) ? TProbeStep::RawIcmp
                                                     : TProbeStep::Tcp;
  EXPECT_TRUE(ProbeHost("127.0.0.1", open, {}, {}, &used));
  EXPECT_EQ(used, first);

  // The installed probe with the ICMP steps switched off does the same.
  auto previous = SetHostProbe(std::make_unique<StepProbe>(tcpOnly));
  EXPECT_TRUE(Probe().Echo("127.0.0.1", open, {}));
  EXPECT_FALSE(Probe().Echo("127.0.0.1", closed, {}));
  SetHostProbe(std::move(previous));
}

TEST(IcmpProbe, TheProbeIsReplaceable) {
  {
    test::ScopedProbe probe;
    probe->answering << QStringLiteral("10.0.0.1");
    EXPECT_TRUE(Probe().Echo("10.0.0.1", 2000, {}));
    EXPECT_FALSE(Probe().Echo("10.0.0.2", 2001, {}));
    EXPECT_EQ(probe->ports, (QList<int>{2000, 2001}));
  }
  EXPECT_NE(dynamic_cast<StepProbe*>(&Probe()), nullptr) << "the real probe is back";
}

}  // namespace
}  // namespace talmaro
