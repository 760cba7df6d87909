// The audio client against the stand-in audio server (tools/audiosim) in a
// child process: starting the server, hello and lists, the settings'
// corrections, channel creation, connection, disconnection and deletion,
// errors, and the settings written back.

#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QSettings>

#include "control/audio/AudioSimProcess.h"
#include "control/audio/PBShare.h"
#include "control/audio/SharePeerProcess.h"
#include "control/audio/uAudioClient.h"
#include "platform/ShareWindow.h"
#include "support/LogCapture.h"
#include "support/TestUtil.h"

namespace talmaro {
namespace {

using test::WaitUntil;

QString BinaryDir() { return test::AudioSimProcess::BinaryDir(); }

using AudioSim = test::AudioSimProcess;

// Gives each test its own program folder for the settings file and a private runtime folder.
// Members are destroyed in reverse order, so the runtime folder outlasts the other two.
class AudioClient : public ::testing::Test {
 protected:
  // The settings mirror outlives a test; each starts without one.
  void SetUp() override {
    QFile::remove(test::MirrorFolder() + QStringLiteral("TalmaroLVC.INI"));
    program_ = std::make_unique<test::ProgramPathScope>(dir_.path(), QStringLiteral("TalmaroLVC"));
  }
  void TearDown() override {
    // Ends the path scope by hand while dir_ still exists, before the mirror file is removed.
    program_.reset();
    QFile::remove(test::MirrorFolder() + QStringLiteral("TalmaroLVC.INI"));
  }
  void WriteIni(const QString& text) { dir_.write(QStringLiteral("TalmaroLVC.INI"), text.toUtf8()); }
  // Takes the section and the name joined by a slash, as in AUDIO CONFIG/PacketTime. A missing key
  // gives an empty string.
  QString Ini(const QString& key) {
    QSettings ini(dir_.file(QStringLiteral("TalmaroLVC.INI")), QSettings::IniFormat);
    return ini.value(key).toString();
  }
  // A client greeted by the server, with the four lists received.
  std::unique_ptr<TAudioClient> Greeted(const QString& localInterface) {
    auto client = std::make_unique<TAudioClient>(localInterface);
    client->SendHello();
    // An ASSERT macro needs a function returning void, so this is an EXPECT: after a timeout the
    // test is marked as failed but still gets its client.
    EXPECT_TRUE(WaitUntil([&] { return !client->OutputDevices().isEmpty(); }));
    return client;
  }

  test::PrivateRuntimeFolder runtime_;
  test::TempDir dir_;
  std::unique_ptr<test::ProgramPathScope> program_;
};

// Goes through three situations in turn: no server and no program to start, a server already
// running, and a program in the folder that the client has to start itself. The order matters,
// because the program is copied in only for the last one.
TEST_F(AudioClient, ServerIsStartedOnlyWhenNoneRuns) {
  const QString cls = QString::fromLatin1(kAudioServerClass);
  {
    TdmAudioClient missing;  // no server and none to start
    EXPECT_TRUE(missing.Problem().contains(QLatin1String("missing"))) << missing.Problem().toStdString();
  }
  {
    AudioSim sim;
    ASSERT_TRUE(sim.Ready());
    TdmAudioClient client;
    EXPECT_TRUE(client.Problem().isEmpty());
    // Still one window, so the client used the running server and did not start a second one.
    EXPECT_EQ(TShareWindow::EnumWindows(cls).size(), 1);
  }
  ASSERT_TRUE(
      QFile::copy(BinaryDir() + QStringLiteral("/audiosim"), dir_.file(QString::fromLatin1(kAudioServerProgram))));
  // The file needs the execute right, or the client could not start it.
  QFile::setPermissions(dir_.file(QString::fromLatin1(kAudioServerProgram)),
                        QFileDevice::ExeOwner | QFileDevice::ReadOwner);
  {
    TdmAudioClient client;
    EXPECT_TRUE(client.Problem().isEmpty()) << client.Problem().toStdString();
    // The handle also leads to the server's process, which the client started and the test holds
    // no object for. Dividing by 64 gives the process id: handles 64000 to 64063 all belong to
    // process 1000.
    const QList<TWindowEntry> servers = TShareWindow::EnumWindows(cls);
    ASSERT_EQ(servers.size(), 1);
    // The hello waits until two entries are in the share, so that the new server process has
    // joined before it is sent.
    ASSERT_TRUE(WaitUntil([&] { return client.Share().ShareList().size() == 2; }));
    client.SendHello();
    EXPECT_TRUE(WaitUntil([&] { return client.ServerId() != 0; }));
    ::kill(servers[0].Handle / 64, SIGTERM);
  }
  // The signal returns at once while the process ends in its own time, so its window has to be
  // waited for.
  EXPECT_TRUE(WaitUntil([&] { return TShareWindow::EnumWindows(cls).isEmpty(); }));
}

TEST_F(AudioClient, HelloAsksForTheListsInOrderAndCorrectsTheSettings) {
  WriteIni(QStringLiteral("[AUDIO CONFIG]\nCodec=Opus-48k\nAudioInput=Mic 7\nAudioOutput=default\n"));
  struct Case {
    QString interfaces;
    QString local;
    QString expected;
  };
  const Case cases[] = {
      {QStringLiteral("192.168.0.2,10.20.7.9"), QStringLiteral("10.20.1.5"), QStringLiteral("10.20.1.5")},
      {QStringLiteral("192.168.0.2"), QStringLiteral("10.20.1.5"), QStringLiteral("127.0.0.1")},
      {QStringLiteral("192.168.0.2"), QStringLiteral("10"), QStringLiteral("127.0.0.1")},
  };
  for (const Case& c : cases) {
    // A new server for each case, set up through environment variables. It is declared before the
    // client, so the client leaves while the server is still there.
    AudioSim sim({QStringLiteral("AUDIOSIM_INTERFACES=") + c.interfaces,
                  QStringLiteral("AUDIOSIM_CODECS=Linear-16-Mono-16kHz"),
                  QStringLiteral("AUDIOSIM_OUTPUTS=Default,Speakers")});
    ASSERT_TRUE(sim.Ready());
    auto client = Greeted(c.local);
    EXPECT_EQ(client->LocalInterface(), c.expected) << c.interfaces.toStdString();
    // The server notes each request with the sender's id and the message number. Comparing the
    // whole list checks the order too: hello, which is 11, then the requests 16 to 19.
    const QStringList remote = sim.Lines(QStringLiteral("remote"));
    ASSERT_EQ(remote.size(), 5);
    const QString id = QString::number(client->Module().ClientId());
    EXPECT_EQ(remote, (QStringList{QStringLiteral("remote ") + id + QStringLiteral(" 11"),
                                   QStringLiteral("remote ") + id + QStringLiteral(" 16"),
                                   QStringLiteral("remote ") + id + QStringLiteral(" 17"),
                                   QStringLiteral("remote ") + id + QStringLiteral(" 18"),
                                   QStringLiteral("remote ") + id + QStringLiteral(" 19")}));
    // A codec the server lacks falls back to G.722 even when the server
    // does not list it; devices not listed fall back to Default, letter
    // case aside.
    EXPECT_EQ(client->Normal().Codec, QStringLiteral("G.722-64k"));
    EXPECT_EQ(client->Normal().AudioInput, QStringLiteral("Default"));
    // The setting already matches the listed Default, so it keeps its own lower-case spelling,
    // while the unlisted Mic 7 was replaced.
    EXPECT_EQ(client->Normal().AudioOutput, QStringLiteral("default"));
  }
}

TEST_F(AudioClient, ChannelsAreCreatedConnectedDisconnectedAndDeletedAtTheServer) {
  WriteIni(QStringLiteral("[AUDIO HQ CONFIG]\nAudioOutput=Studio\n"));
  AudioSim sim;
  ASSERT_TRUE(sim.Ready());
  auto client = Greeted(QStringLiteral("127.0.0.1"));
  // The answers arrive through these callbacks some time after each call, so the test collects
  // them and waits on the lists.
  QList<TChannelItem*> created, connected, disconnected;
  QList<int> deleted;
  client->OnChannelCreated = [&](TChannelItem* item) { created << item; };
  client->OnChannelConnected = [&](TChannelItem* item) { connected << item; };
  client->OnChannelDisconnected = [&](TChannelItem* item) { disconnected << item; };
  // Keeps the number and not the item, because the list is compared after the channels have been
  // removed.
  client->OnChannelDeleted = [&](TChannelItem* item) { deleted << item->Channel; };

  struct Case {
    int slot;
    bool hq;
    QString device;
    QString codec;
  };
  // Slot 0 adds LS to the device name, slot 1 adds RS and slot 2 adds nothing. With hq set, slot 0
  // uses Studio from the HQ section, but slot 2 stays on Default, and only its codec follows the
  // hq flag.
  const Case cases[] = {
      {0, false, QStringLiteral("Default LS"), QStringLiteral("G.722-64k")},
      {1, false, QStringLiteral("Default RS"), QStringLiteral("G.722-64k")},
      {2, false, QStringLiteral("Default"), QStringLiteral("G.722-64k")},
      {0, true, QStringLiteral("Studio LS"), QStringLiteral("Linear-16-Mono-16kHz")},
      {2, true, QStringLiteral("Default"), QStringLiteral("Linear-16-Mono-16kHz")},
  };
  for (const Case& c : cases) {
    const int index = client->AddChannel(QStringLiteral("10.0.0.9"), 5004, c.hq, c.slot);
    // Waiting for each answer before the next request keeps the server's numbering in step with
    // the index: index 0 becomes channel 1 with port 41002, index 4 becomes channel 5 with port
    // 41010.
    ASSERT_TRUE(WaitUntil([&] { return created.size() == index + 1; })) << index;
    EXPECT_EQ(created.last(), client->Channels()[index]);
    EXPECT_EQ(created.last()->Channel, index + 1);
    EXPECT_EQ(created.last()->LocalPort, 41000 + 2 * (index + 1));
    const QString got = sim.Lines(QStringLiteral("got 3")).value(index);
    // The closing semicolon belongs to the check: without it, a search for Default would also
    // accept Default LS.
    EXPECT_TRUE(got.contains(QStringLiteral("SoundDeviceOUT = ") + c.device + QLatin1Char(';'))) << got.toStdString();
    EXPECT_TRUE(got.contains(QStringLiteral("Codec = ") + c.codec + QLatin1Char(';'))) << got.toStdString();
    EXPECT_TRUE(got.contains(QStringLiteral("ChannelIndex = %1").arg(index))) << got.toStdString();
  }

  // A number no channel has is refused in the return value, with no answer to wait for.
  EXPECT_FALSE(client->ConnectChannel(99));
  // Direction by slot: 2 for the headphones, 1 for the microphone.
  for (const auto& [slot, direction] : {std::pair{1, 2}, {3, 1}}) {
    // The first value of each pair is used as a channel number, not as the slot given to
    // AddChannel: channel 1 was added with slot 0 and channel 3 with slot 2.
    const int channel = slot;  // the clang of this system captures no structured binding
    ASSERT_TRUE(client->ConnectChannel(channel));
    // A true result above does not yet mean connected; that shows only when the callback has run.
    ASSERT_TRUE(WaitUntil([&] { return !connected.isEmpty() && connected.last()->Channel == channel; }));
    EXPECT_TRUE(client->ChannelByNumber(channel)->Connected);
    EXPECT_TRUE(sim.Lines(QStringLiteral("got 5"))
                    .last()
                    .endsWith(QStringLiteral("RemotePeer = rtp:10.0.0.9:5004; Direction = %1").arg(direction)));
  }
  EXPECT_TRUE(client->DisconnectChannel(1));
  ASSERT_TRUE(WaitUntil([&] { return disconnected.size() == 1; }));
  EXPECT_FALSE(disconnected[0]->Connected);

  sim.Send(QStringLiteral("error 5 7 device busy"));
  sim.Wait(QStringLiteral("ok"));
  int code = 0;
  QString text;
  TChannelItem* failed = nullptr;
  client->OnError = [&](int c, const QString& t, TChannelItem* item) {
    code = c;
    text = t;
    failed = item;
  };
  // The result is ignored because the failure comes later, through OnError.
  client->ConnectChannel(2);
  ASSERT_TRUE(WaitUntil([&] { return code != 0; }));
  EXPECT_EQ(code, 7);
  EXPECT_EQ(text, QStringLiteral("device busy"));
  EXPECT_EQ(failed, client->ChannelByNumber(2));
  EXPECT_FALSE(failed->Connected);

  client->DeleteAllChannels();  // from the last to the first
  ASSERT_TRUE(WaitUntil([&] { return client->Channels().isEmpty(); }));
  EXPECT_EQ(deleted, (QList<int>{5, 4, 3, 2, 1}));
}

TEST_F(AudioClient, SettingsAreWrittenBackWithTheServersVolume) {
  WriteIni(QStringLiteral("[AUDIO CONFIG]\nSoftwareMode=0\nPacketTime=30\n"));
  AudioSim sim;
  ASSERT_TRUE(sim.Ready());
  {
    // The block ends the client's life before the settings are checked. The server is declared
    // outside it and so can still receive what the client sends on leaving.
    auto client = Greeted(QStringLiteral("127.0.0.1"));
    QList<TChannelItem*> created;
    client->OnChannelCreated = [&](TChannelItem* item) { created << item; };
    // With no remote address the device is Default L, where slot 0 with an address gave Default
    // LS.
    client->AddChannel(QString(), 32000, false, 0);
    ASSERT_TRUE(WaitUntil([&] { return created.size() == 1; }));
    EXPECT_TRUE(sim.Lines(QStringLiteral("got 3")).value(0).contains(QLatin1String("SoundDeviceOUT = Default L;")));
    // The server reports a volume for the device, and the client takes it into its normal
    // settings, which later end up in the file.
    sim.Send(QStringLiteral("volume Default 1234"));
    ASSERT_TRUE(WaitUntil([&] { return client->Normal().OutputVolume == 1234; }));
  }
  EXPECT_EQ(Ini(QStringLiteral("AUDIO CONFIG/OutputVolume")), QStringLiteral("1234"));
  // 30 came from the file and must survive, while the codec below was not in the file and is
  // written with its default.
  EXPECT_EQ(Ini(QStringLiteral("AUDIO CONFIG/PacketTime")), QStringLiteral("30"));
  EXPECT_EQ(Ini(QStringLiteral("AUDIO CONFIG/Codec")), QStringLiteral("G.722-64k"));
  // The deletions went out as the client left.
  EXPECT_TRUE(WaitUntil([&] { return sim.Has(QStringLiteral("got 4")); }));
}

// No server program exists here; the test plays the server through share peers, so it can send
// damaged bytes.
TEST_F(AudioClient, AHalfMessageIsDroppedAndAnotherHelloTakesOver) {
  test::LogCapture log;
  TdmAudioClient client;
  int deleted = 0;
  client.OnChannelDeleted = [&](qint32, int) { ++deleted; };
  test::SharePeerProcess first(QString::fromLatin1(kAudioShareName));
  ASSERT_TRUE(first.Do(QStringLiteral("open")).startsWith(QLatin1String("opened 0")));
  EXPECT_EQ(first.Do(QStringLiteral("write 11 hello")), QStringLiteral("ok"));
  ASSERT_TRUE(WaitUntil([&] { return client.ServerId() == first.Handle(); }));
  // A deletion answer cut inside its body.
  EXPECT_EQ(first.Do(QStringLiteral("write 4 ") + QString::fromLatin1(QByteArray::fromHex("0200020002000200060004"))),
            QStringLiteral("ok"));
  EXPECT_TRUE(WaitUntil([&] {
    for (const QString& w : test::LogCapture::Warnings("talmaro.audio"))
      if (w.contains(QLatin1String("dropped"))) return true;
    return false;
  }));
  // Checked after the warning was seen, which shows the message had been handled. Before that, a
  // count of zero would prove nothing.
  EXPECT_EQ(deleted, 0);

  test::SharePeerProcess second(QString::fromLatin1(kAudioShareName));
  ASSERT_TRUE(second.Do(QStringLiteral("open")).startsWith(QLatin1String("opened 0")));
  EXPECT_EQ(second.Do(QStringLiteral("write 11 hello")), QStringLiteral("ok"));
  // The first peer is still open and has not signed off; the newer hello alone moves the server
  // id.
  EXPECT_TRUE(WaitUntil([&] { return client.ServerId() == second.Handle(); }));
  // 255 is accepted besides the client's own id, but the handle of another peer is not.
  EXPECT_TRUE(client.IsForMe(255));
  EXPECT_TRUE(client.IsForMe(client.ClientId()));
  EXPECT_FALSE(client.IsForMe(first.Handle()));
}

TEST(AudioMask, StarAndQuestionMark) {
  EXPECT_TRUE(AudioMaskContains(QStringLiteral("10.20.7.9"), QStringLiteral("10.20")));
  EXPECT_FALSE(AudioMaskContains(QStringLiteral("192.168.0.2"), QStringLiteral("10.20")));
  // The question mark takes the 0 and the star takes the rest, 0.7.9. The mask above has no
  // wildcard and needs only to occur within the address.
  EXPECT_TRUE(AudioMaskContains(QStringLiteral("10.20.7.9"), QStringLiteral("1?.2*")));
}

}  // namespace
}  // namespace talmaro
