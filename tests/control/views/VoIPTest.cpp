// The VoIP monitor against the simulated controller over real TCP: the
// channel table of a real kernel, the layers of logic lines of a real book
// read by the worker, the VOIPMONITOR and VOIPINSERT requests the controller
// receives and its answers connecting and disconnecting the audio channels.
// The audio client is the module's seam to the audio server: a recording
// client stands in for it.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "common/HexCodec.h"
#include "control/audio/AudioMessages.h"
#include "control/audio/AudioSimProcess.h"
#include "control/audio/SharePeerProcess.h"
#include "control/audio/uAudioClient.h"
#include "control/core/uNetwork.h"
#include "control/views/VoIPTestSupport.h"
#include "control/views/udmVoIP.h"
#include "database/SqlHelpers.h"
#include "support/ProcessResources.h"

namespace talmaro::test {
namespace {

class VoIPMonitor : public VoIPMonitorTest {};

TEST_F(VoIPMonitor, ChannelTableAndLocalInterface) {
  TdmVoIP& v = Make();
  EXPECT_EQ(v.LocalInterface(), "127.0.0.1");
  EXPECT_EQ(localGiven, "127.0.0.1");
  // Only the channels of VoIP cards, in slot and channel order; the monitor
  // circuits are served first, then the VCCUs.
  const QList<TVoipChannel>& c = v.VoipChannels();
  ASSERT_EQ(c.size(), 3);
  QStringList rows;
  for (const TVoipChannel& r : c)
    rows << QStringLiteral("%1 %2/%3 type %4 in %5 out %6 port %7 codec %8 '%9' order %10 tdm %11")
                .arg(r.idBoard)
                .arg(r.RackSlot)
                .arg(r.Channel)
                .arg(r.ChannelType)
                .arg(r.TDMIn)
                .arg(r.TDMOut)
                .arg(r.Localport)
                .arg(r.Codec)
                .arg(r.Name)
                .arg(r.ChannelOrder)
                .arg(r.Tdm);
  EXPECT_EQ(rows, QStringList({"9 12/1 type 0 in 11 out 12 port 6001 codec 3 'Channel 1' order 1 tdm -1",
                               "9 12/2 type 1 in 21 out 22 port 6002 codec 3 'Channel 2' order 2 tdm -1",
                               "8 13/1 type 2 in 31 out 32 port 6100 codec 1 'Channel 3' order 3 tdm -1"}));
}

TEST_F(VoIPMonitor, MadeAtStartUpOnlyForAKernelWithVoipChannels) {
  const QSqlDatabase k = inst.Engine().ConnKernel();
  ExecSql(k, "DELETE FROM VOIP");
  EXPECT_EQ(CreateVoIPWhenNeeded(inst.Engine(), inst.Kernel(), link.get()), nullptr);
  ExecSql(k, "INSERT INTO VOIP (Slot, Channel) VALUES (12, 1)");
  const std::unique_ptr<TdmVoIP> made = CreateVoIPWhenNeeded(inst.Engine(), inst.Kernel(), link.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->VoipChannels().size(), 1);
}

TEST_F(VoIPMonitor, ChannelsAreRequestedOneAfterAnother) {
  Make(true, false);
  ASSERT_TRUE(WaitUntil([&] { return client->Requested() == 1; }));
  EXPECT_EQ(log, QStringList({"hello", "add 0 '':32000 0"})) << "greeted first, then LEFT alone";
  QTest::qWait(600);
  EXPECT_EQ(client->Requested(), 1) << "the next slot waits for the server";
  client->Create(0);
  ASSERT_TRUE(WaitUntil([&] { return client->Requested() == 2; }));
  client->Create(1);
  ASSERT_TRUE(WaitUntil([&] { return client->Requested() == 3; }));
  client->Create(2);
  EXPECT_TRUE(AllChannels());
  QTest::qWait(600);
  EXPECT_EQ(client->Requested(), 3);
  EXPECT_EQ(voip->Slot(vsMicro).Item->LocalPort, 5002);
  EXPECT_EQ(voip->Slot(vsMicro).TdmPos, -1);
  EXPECT_EQ(voip->Slot(vsMicro).Direction, 2);
}

TEST_F(VoIPMonitor, MonitorALineAndStopIt) {
  Make();
  ASSERT_TRUE(AllChannels());
  voip->RequestMonitor(1, true);
  ASSERT_TRUE(WaitUntil([&] { return log.contains("connect 100 rtp:127.0.0.1:5000"); }));
  // TDM position, input, start, this PC's address and LEFT's port, G.722.
  EXPECT_EQ(Requests("VOIPMONITOR"), QStringList({"010101017F000001138803"}));
  EXPECT_EQ(selections, QStringList({"monitor 0"}));
  EXPECT_EQ(voip->CurrentMonitorSlot(), vsLeft);
  EXPECT_EQ(voip->Slot(vsLeft).TdmPos, 0x101);
  EXPECT_EQ(voip->Slot(vsLeft).Direction, 1);
  EXPECT_EQ(voip->Slot(vsLeft).Active, 1);
  EXPECT_EQ(voip->Slot(vsLeft).Item->TdmPos, 0x101);

  voip->RequestMonitor(1, false);
  ASSERT_TRUE(WaitUntil([&] { return log.contains("disconnect 100"); }));
  EXPECT_EQ(Requests("VOIPMONITOR").value(1), "010101007F000001138803");
  EXPECT_EQ(selections, QStringList({"monitor 0", "monitor 1"}));
  EXPECT_TRUE(Requests("VOIPINSERT").isEmpty());
}

TEST_F(VoIPMonitor, OnlyTheFirstTwoLayersAreMonitored) {
  Make();
  ASSERT_TRUE(AllChannels());
  voip->RequestMonitor(2, true);
  voip->RequestMonitor(3, true);  // a line without layers starts nothing
  voip->RequestMonitor(1, true);
  ASSERT_TRUE(WaitUntil([&] { return Requests("VOIPMONITOR").size() == 3; }));
  // Layers in cross-layer order: the first on LEFT, the second on RIGHT;
  // an output layer goes as direction 0.
  EXPECT_EQ(Requests("VOIPMONITOR"),
            QStringList({"020101017F000001138803", "020200017F000001138903", "010101017F000001138803"}));
  ASSERT_TRUE(WaitUntil([&] { return log.filter("connect").size() == 3; }));
}

TEST_F(VoIPMonitor, EachAnswerOfAStereoLineConnectsTheSlotOfItsPosition) {
  Make();
  ASSERT_TRUE(AllChannels());
  voip->RequestMonitor(2, true);
  // Both starts precede both answers; LEFT serves 0x201 and RIGHT 0x202.
  ASSERT_TRUE(WaitUntil([&] { return log.filter("connect").size() == 2; }));
  EXPECT_EQ(log.filter("connect"), QStringList({"connect 100 rtp:127.0.0.1:5000", "connect 101 rtp:127.0.0.1:5001"}));
  EXPECT_EQ(voip->Slot(vsLeft).TdmPos, 0x201);
  EXPECT_EQ(voip->Slot(vsRight).TdmPos, 0x202);
}

// The whole road: the real audio client and the stand-in server in a child
// process, the simulated controller over TCP.
TEST_F(VoIPMonitor, MonitorReachesTheStandInServer) {
  PrivateRuntimeFolder runtime;
  QProcess server;
  QStringList got;
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QObject::connect(&server, &QProcess::readyReadStandardOutput, [&] {
    while (server.canReadLine()) got << QString::fromUtf8(server.readLine()).trimmed();
  });
  server.start(QString::fromLocal8Bit(qgetenv("TALMARO_BINARY_DIR")) + QStringLiteral("/bin/audiosim"), {});
  ASSERT_TRUE(WaitUntil([&] { return !got.filter(QStringLiteral("ready")).isEmpty(); }));
  TAudioClient* real = nullptr;
  voip = std::make_unique<TdmVoIP>(
      &inst.Engine(), link.get(),
      [&](const QString& local) {
        auto c = std::make_unique<TAudioClient>(local);
        real = c.get();
        return c;
      },
      0);
  voip->EnableMonitorSelection = [this](bool on) { selections << QStringLiteral("monitor %1").arg(on); };
  ASSERT_TRUE(AllChannels());
  EXPECT_EQ(got.filter(QStringLiteral("got 3")).size(), 3);
  const TChannelItem* left = voip->Slot(vsLeft).Item;
  voip->RequestMonitor(1, true);
  ASSERT_TRUE(WaitUntil([&] { return left->Connected; }));
  // The controller's side as its answer gave it: this PC's address and the
  // channel's local port, echoed by the simulator.
  EXPECT_TRUE(got.filter(QStringLiteral("got 5"))
                  .value(0)
                  .endsWith(QStringLiteral("RemotePeer = rtp:127.0.0.1:%1; Direction = 2").arg(left->LocalPort)))
      << got.join(QLatin1Char('|')).toStdString();
  voip->RequestMonitor(1, false);
  ASSERT_TRUE(WaitUntil([&] { return !left->Connected; }));
  EXPECT_EQ(selections, QStringList({"monitor 0", "monitor 1"}));
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->Channels().size(), 3);

  voip.reset();  // the channels are deleted and the server told the client left
  EXPECT_TRUE(WaitUntil([&] { return got.filter(QStringLiteral("got 4")).size() >= 3; }));
  EXPECT_TRUE(WaitUntil([&] { return !got.filter(QRegularExpression(QStringLiteral("^remote \\d+ 12$"))).isEmpty(); }));
  server.write("quit\n");
  EXPECT_TRUE(WaitUntil([&] { return server.state() == QProcess::NotRunning; }));
}

// Freeing the module stops and joins its worker, also with requests queued
// and a start waiting for the main thread, and closes the audio channel:
// none of its threads or sockets is left, and nothing still queued reaches
// the controller.
TEST_F(VoIPMonitor, FreeingTheModuleLeavesNoThreadOrSocket) {
  PrivateRuntimeFolder runtime;
  AudioSimProcess server;
  ASSERT_TRUE(server.Ready());
  const int sockets = OpenSockets();
  voip = std::make_unique<TdmVoIP>(
      &inst.Engine(), link.get(), [](const QString& local) { return std::make_unique<TAudioClient>(local); }, 0);
  ASSERT_TRUE(AllChannels());
  EXPECT_TRUE(ThreadNames().contains(QStringLiteral("VoIPMonitor")));
  EXPECT_GT(OpenSockets(), sockets);
  const qint32 client = static_cast<TAudioClient*>(voip->AudioClient())->Module().ClientId();
  for (int i = 0; i < 20; ++i) voip->RequestMonitor(2, i % 2 == 0);
  // The worker hands its first start to this thread, which is busy.
  QThread::msleep(100);
  voip.reset();
  EXPECT_FALSE(ThreadNames().contains(QStringLiteral("VoIPMonitor")));
  EXPECT_TRUE(WaitUntil([&] { return OpenSockets() <= sockets; }))
      << OpenSockets() << " sockets, " << sockets << " before";
  EXPECT_TRUE(WaitUntil([&] { return server.Has(QStringLiteral("remote %1 %2").arg(client).arg(akClose)); }));
  QTest::qWait(200);
  EXPECT_TRUE(Requests("VOIPMONITOR").isEmpty());
}

TEST_F(VoIPMonitor, TalkUsesG722WhateverTheHeadphoneCodec) {
  inst.WriteSetting(QStringLiteral("VO_IP"), QStringLiteral("HP_CODEC"), QStringLiteral("Linear-16-Mono-16kHz"));
  Make();
  ASSERT_TRUE(AllChannels());
  voip->RequestInsert(2, true);
  ASSERT_TRUE(WaitUntil([&] { return log.contains("connect 102 rtp:127.0.0.1:5002"); }));
  EXPECT_EQ(Requests("VOIPINSERT"), QStringList({"020101017F000001138A03"}));
  EXPECT_EQ(selections, QStringList({"mic 0"}));
  voip->RequestMonitor(1, true);
  ASSERT_TRUE(WaitUntil([&] { return Requests("VOIPMONITOR").size() == 1; }));
  EXPECT_EQ(Requests("VOIPMONITOR")[0], "010101017F000001138801");
  voip->RequestInsert(2, false);
  ASSERT_TRUE(WaitUntil([&] { return log.contains("disconnect 102"); }));
  EXPECT_EQ(selections.last(), "mic 1");
  EXPECT_EQ(VoipCodecCode(QStringLiteral("G.722-64k")), 3);
  EXPECT_EQ(VoipCodecCode(QStringLiteral("PCMU")), 0);
}

TEST_F(VoIPMonitor, RefusalsAndChannelEventsRaiseTheStatus) {
  Make();
  ASSERT_TRUE(AllChannels());
  // State 2: refused; nothing is connected and the selections stay.
  sim.SendReply("VOIPMONITOR",
                "0101"
                "01"
                "03"
                "0A000001"
                "1388"
                "02");
  sim.SendReply("VOIPINSERT",
                "0102"
                "00"
                "03"
                "0A000001"
                "1388"
                "02");
  ASSERT_TRUE(WaitUntil([&] { return status.size() == 2; }));
  EXPECT_EQ(status, QStringList({"101 1 0 1", "102 0 2 1"}));
  EXPECT_TRUE(selections.isEmpty());
  EXPECT_TRUE(log.filter("connect").isEmpty());

  // An answer that starts a stream carries the controller's own address.
  sim.SendReply("VOIPMONITOR",
                "0101"
                "01"
                "03"
                "0A000001"
                "2329"
                "01");
  ASSERT_TRUE(WaitUntil([&] { return log.contains("connect 100 rtp:10.0.0.1:9001"); }));

  voip->StartMonitor(0x55, vsRight, 1, false);
  ASSERT_TRUE(WaitUntil([&] { return log.contains("connect 101 rtp:127.0.0.1:5001"); }));
  client->OnChannelConnected(voip->Slot(vsRight).Item);
  client->OnChannelDisconnected(voip->Slot(vsRight).Item);
  TChannelItem stray;
  stray.Channel = 7;
  client->OnChannelConnected(&stray);
  EXPECT_EQ(status.mid(2), QStringList({"55 0 1 2", "55 0 1 3", "0 2 -1 4"}));
  // An answer without fields is no answer.
  const qsizetype before = selections.size();
  sim.SendReply("VOIPMONITOR", "");
  sim.SendReply("VOIPINSERT",
                "0101"
                "01"
                "03"
                "0A000001"
                "2329"
                "00");
  ASSERT_TRUE(WaitUntil([&] { return log.contains("disconnect 102"); }));
  EXPECT_EQ(selections.mid(before), QStringList({"mic 1"}));
}

TEST_F(VoIPMonitor, StartsWithoutChannelsOrLinkAreIgnored) {
  // Without an audio client no channel exists: starts are ignored, answers
  // still switch the selections.
  Make(false);
  voip->RequestMonitor(1, true);
  voip->RequestInsert(1, true);
  sim.SendReply("VOIPMONITOR",
                "0101"
                "01"
                "03"
                "0A000001"
                "2329"
                "01");
  ASSERT_TRUE(WaitUntil([&] { return selections.size() == 1; }));
  EXPECT_EQ(selections, QStringList({"monitor 0"}));
  QTest::qWait(300);
  EXPECT_TRUE(Requests("VOIPMONITOR").isEmpty() && Requests("VOIPINSERT").isEmpty());
  EXPECT_EQ(voip->Slot(vsLeft).TdmPos, -1);
  voip.reset();

  // A link without a local address sends nothing: the monitor slot is
  // reset, a talk start stays recorded.
  TdmNetwork offline(QString(), "CLIENT", 1);
  voip = std::make_unique<TdmVoIP>(
      &inst.Engine(), &offline,
      [this](const QString&) {
        auto c = std::make_unique<RecordingAudioClient>(log, true);
        client = c.get();
        return c;
      },
      0);
  ASSERT_TRUE(AllChannels());
  voip->StartMonitor(0x101, vsLeft, 1, true);
  EXPECT_EQ(voip->Slot(vsLeft).TdmPos, -1);
  EXPECT_EQ(voip->Slot(vsLeft).Direction, 2);
  voip->StartTalk(0x101, true, 1);
  EXPECT_EQ(voip->Slot(vsMicro).TdmPos, 0x101);
  voip.reset();
}

TEST_F(VoIPMonitor, DestructionReleasesTheChannelsAndTheLink) {
  Make();
  ASSERT_TRUE(AllChannels());
  // A request still queued when the module goes is dropped with it.
  voip->RequestMonitor(2, true);
  log.clear();
  voip.reset();
  EXPECT_EQ(log, QStringList({"disconnect 101", "disconnect 100", "disconnect 102", "delete all", "close", "freed"}));

  // The link's answers no longer reach the module.
  bool after = false;
  link->SetReplyHook(rwCrInfo, [&](int, QByteArrayView) { after = true; });
  sim.SendReply("VOIPMONITOR",
                "0101"
                "01"
                "03"
                "0A000001"
                "2329"
                "01");
  sim.SendReply("CRINFO", "00010002");
  ASSERT_TRUE(WaitUntil([&] { return after; }));
  EXPECT_TRUE(selections.isEmpty() || selections == QStringList({"monitor 0"}));
}

}  // namespace
}  // namespace talmaro::test
