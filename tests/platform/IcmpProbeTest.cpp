// The ICMP echo of the probe layer on loopback, and the replaceable probe.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/IcmpProbe.h"
#include "support/ScriptedProbe.h"

namespace talmaro {
namespace {

// Whether this system lets an unprivileged process open an ICMP datagram
// socket (net.ipv4.ping_group_range).
bool EchoSocketsAllowed() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

TEST(IcmpProbe, LoopbackAnswersWhereTheSystemAllowsEchoSockets) {
  int idles = 0;
  const bool answered = IcmpEcho("127.0.0.1", {}, [&] { ++idles; });
  // Where the system refuses the socket, the address counts as not
  // answering.
  EXPECT_EQ(answered, EchoSocketsAllowed());
  EXPECT_EQ(Probe().Echo("127.0.0.1", {}), EchoSocketsAllowed());
  if (answered) {
    EXPECT_GE(idles, 1);
  }
}

TEST(IcmpProbe, AddressesThatCannotAnswer) {
  for (const char* address : {"", "   ", "not a host name.invalid", "999.1.1.1"})
    EXPECT_FALSE(IcmpEcho(address)) << address;
}

TEST(IcmpProbe, TheProbeIsReplaceable) {
  {
    test::ScopedProbe probe;
    probe->answering << QStringLiteral("10.0.0.1");
    EXPECT_TRUE(Probe().Echo("10.0.0.1", {}));
    EXPECT_FALSE(Probe().Echo("10.0.0.2", {}));
  }
  EXPECT_EQ(Probe().Echo("127.0.0.1", {}), EchoSocketsAllowed());
}

}  // namespace
}  // namespace talmaro
