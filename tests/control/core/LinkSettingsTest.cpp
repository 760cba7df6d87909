// The link's settings, its choice of the local address and its datagram
// listeners (unicast on loopback: the loopback interface has no multicast).

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include "control/core/MulticastListener.h"
#include "support/live/LinkTestSupport.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

class LinkSettings : public ::testing::Test, public LinkFixtureBase {};

}  // namespace

TEST(LocalAddress, FirstAddressSharingTheFirstTwoNumbers) {
  struct Case {
    QString host;
    QStringList addresses;
    QString dotted;
    QString hex;
  };
  const std::vector<Case> cases = {
      {"10.1.2.3", {"192.168.0.5", "10.1.40.7"}, "10.1.40.7", "0A012807"},
      {"10.1.2.3", {"10.2.40.7", "fe80::1", "10.1", "10.1.9.9", "10.1.40.7"}, "10.1.9.9", "0A010909"},
      {"10.1.2.3", {"192.168.0.5"}, "10.1.2.3", "0A010203"},  // none: the controller's own
      {"10.1.2.3", {}, "10.1.2.3", "0A010203"},
      {"", {"10.1.40.7"}, "", ""},
      {"frame.local", {"10.1.40.7"}, "", ""},
      {"10.1.x.3", {"192.168.0.5"}, "10.1.x.3", "0A010003"},  // not a number: 0
  };
  for (const Case& c : cases) {
    const TLocalAddress a = PickLocalAddress(c.host, c.addresses);
    EXPECT_EQ(a.Dotted, c.dotted) << c.host.toStdString();
    EXPECT_EQ(a.Hex, c.hex) << c.host.toStdString();
  }
}

TEST_F(LinkSettings, VuPacketSizeClockTimerAndClusterGroup) {
  struct Case {
    QMap<QString, QString> settings;
    QString group;
    int packet;
    bool timer;
    int interval;
    bool cluster;
  };
  const std::vector<Case> cases = {
      {{}, "", 1024, false, 0, false},
      {{{"VUMETER/BufferSize", "20000"}}, "   ", 16384, false, 0, false},
      {{{"VUMETER/BufferSize", "16384"}}, "0.0.0.0", 16384, false, 0, false},
      {{{"TIME/SET", "1"}, {"TIME/INTERVALHOUR", "0"}}, "239.1.2.3", 1024, false, 0, true},
      {{{"TIME/SET", "1"}}, "", 1024, true, 2 * 3600000, false},
      {{{"TIME/SET", "0"}, {"TIME/INTERVALHOUR", "5"}}, "", 1024, false, 0, false},
  };
  for (const Case& c : cases) {
    // The file must be written first, because the link takes these settings while it is
    // constructed.
    WriteSettings(c.settings);
    const QString group = c.group;
    TdmNetwork link("10.1.2.3", "CLIENT", 2000, nullptr, [&](const QString& host) {
      EXPECT_EQ(host, "10.1.2.3");
      return TClusterGroup{group, 3000};
    });
    EXPECT_EQ(link.VuListener().MaxPacketSize, c.packet);
    EXPECT_EQ(link.ClockTimer().isActive(), c.timer);
    if (c.timer) {
      EXPECT_EQ(link.ClockTimer().interval(), c.interval);
    }
    EXPECT_EQ(link.HasClusterGroup(), c.cluster) << "group '" << c.group.toStdString() << "'";
    if (c.cluster) {
      EXPECT_EQ(link.ClusterListener().MulticastGroup, "239.1.2.3");
      EXPECT_EQ(link.ClusterListener().LocalPort, 3000);
    }
  }
}

TEST_F(LinkSettings, TheClockTimerAsksForTheControllerClock) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  ASSERT_TRUE(OpenAndWait(link));
  // Starts the timer by hand: the settings written here do not switch it on, and 10 ms keeps the
  // wait short.
  link.ClockTimer().start(10);
  ASSERT_TRUE(WaitForWord("GETDATETIME"));
  EXPECT_EQ(sim_->ReceivedWord("GETDATETIME")[0].Fields, "");
}

TEST_F(LinkSettings, VuDatagramsReachTheHandOff) {
  StartSim();
  HeldUdpPort heldVu, heldFirst;
  const quint16 vuPort = heldVu.port();
  ASSERT_NE(vuPort, 0);
  ASSERT_NE(heldFirst.port(), 0);
  WriteSettings({{"CONTROLLER/VUport", QString::number(vuPort)}});
  TdmNetwork& link = MakeLink();
  QList<QByteArray> levels;
  link.SetVuLevelsHook([&](QByteArrayView t) { levels << t.toByteArray(); });
  // Puts the listener on another port for the first opening. The test gives vuPort to the link
  // through the VUport setting alone, so finding it bound after RestartVuListeners shows that the
  // restart goes back to the setting.
  link.VuListener().LocalPort = heldFirst.port();
  ASSERT_TRUE(OpenAndWait(link));
  EXPECT_TRUE(link.VuListener().IsActive());
  heldFirst.HandOver();
  link.RestartVuListeners();
  ASSERT_EQ(link.VuListener().BoundPort(), vuPort);
  heldVu.HandOver();
  sim_->SetDatagramTarget(QHostAddress::LocalHost, vuPort, 0);
  ASSERT_TRUE(sim_->SendVuLevels("001001A0B4"));
  ASSERT_TRUE(sim_->SendVuLevels(""));
  // An empty level text counts as a datagram too, so two entries are expected.
  ASSERT_TRUE(WaitUntil([&] { return levels.size() == 2; }));
  EXPECT_EQ(levels, (QList<QByteArray>{"001001A0B4", ""}));
  // Other senders and texts without the lead Q are dropped.
  link.ipwMCastDataIn("Q001001A0B4\n", "10.9.9.9");
  link.ipwMCastDataIn("X001001A0B4\n", "127.0.0.1");
  link.ipwMCastDataIn("", "127.0.0.1");
  // A lone Q has the lead and an empty text, so it is handed on. It is the only one of the four
  // calls that counts, which takes the list from 2 to 3.
  link.ipwMCastDataIn("Q", "127.0.0.1");
  EXPECT_EQ(levels.size(), 3);
  EXPECT_EQ(levels.last(), "");
}

// A rack with a cluster group: the cluster listener, on the group's port,
// is the VU listener (before and after the restart of a connection), and
// the controller's datagrams reach the hand-off through it.
TEST_F(LinkSettings, ClusterVuDatagramsReachTheHandOff) {
  StartSim();
  WriteSettings();
  HeldUdpPort heldCluster;
  const quint16 clusterPort = heldCluster.port();
  ASSERT_NE(clusterPort, 0);
  link_ = std::make_unique<TdmNetwork>("127.0.0.1", "CLIENT", sim_->CommandPort(), nullptr, [&](const QString& host) {
    EXPECT_EQ(host, "127.0.0.1");
    return TClusterGroup{QStringLiteral(" 239.1.2.3 "), clusterPort};
  });
  TdmNetwork& link = *link_;
  link.ClockSetter = [](const QDateTime&) { return true; };
  QList<QByteArray> levels;
  link.SetVuLevelsHook([&](QByteArrayView t) { levels << t.toByteArray(); });
  ASSERT_TRUE(OpenAndWait(link));
  EXPECT_TRUE(link.ClusterListener().IsActive());
  EXPECT_FALSE(link.VuListener().IsActive());
  link.RestartVuListeners();
  EXPECT_TRUE(link.ClusterListener().IsActive());
  EXPECT_FALSE(link.VuListener().IsActive());
  ASSERT_EQ(link.ClusterListener().BoundPort(), clusterPort);
  heldCluster.HandOver();
  sim_->SetDatagramTarget(QHostAddress::LocalHost, clusterPort, 0);
  ASSERT_TRUE(sim_->SendVuLevels("002001A0B4"));
  ASSERT_TRUE(WaitUntil([&] { return levels.size() == 1; }));
  EXPECT_EQ(levels, QList<QByteArray>{"002001A0B4"});
  // Only the controller is heard on the group too.
  link.ipwMCastDataIn("Q002001A0B4\n", "10.9.9.9");
  EXPECT_EQ(levels.size(), 1);
}

TEST_F(LinkSettings, OfflineProtectionDatagrams) {
  StartSim();
  WriteSettings({{"CONTROLLER/Connect", "0"}});
  TdmNetwork& link = MakeLink();
  QList<QByteArray> records;
  link.SetReplyHook(rwMxPr, [&](int word, QByteArrayView f) {
    EXPECT_EQ(word, rwMxPr);
    records << f.toByteArray();
  });
  HeldUdpPort held;
  const quint16 port = held.port();
  ASSERT_NE(port, 0);
  link.DemoListener().LocalPort = port;
  link.Open();
  EXPECT_FALSE(link.Online());
  EXPECT_TRUE(link.DemoListener().IsActive());
  held.HandOver();
  EXPECT_FALSE(link.VuListener().IsActive());
  EXPECT_EQ(sim_->StationCount(), 0) << "no TCP connection offline";
  // The second argument is the VU port and the third the protection port. Pointing both at the
  // demo listener further down lets a VU text reach it, which must add no record.
  sim_->SetDatagramTarget(QHostAddress::LocalHost, 0, port);
  ASSERT_TRUE(sim_->SendProtections("0001000203"));
  sim_->SetDatagramTarget(QHostAddress::LocalHost, port, port);
  ASSERT_TRUE(sim_->SendVuLevels("0001000203"));  // not MXPROT: ignored
  // Sent after the VU text, so by the time this empty record is in, the VU text has had its turn.
  ASSERT_TRUE(sim_->SendProtections(""));
  ASSERT_TRUE(WaitUntil([&] { return records.size() == 2; }));
  EXPECT_EQ(records, (QList<QByteArray>{"0001000203", ""}));
  link.Close();
  EXPECT_FALSE(link.DemoListener().IsActive());
}
