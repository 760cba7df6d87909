// The setup program's form of the controller link against the simulated
// controller over loopback TCP: its role words, each command's bytes as the
// controller decodes them, the four replies it acts upon, its pace after a
// drop, and the simulator's side of these words.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <functional>

#include "common/HexCodec.h"
#include "support/HexFields.h"
#include "support/live/LinkTestSupport.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

// Gives each test a running simulator and written settings. A typical test opens a link with Open,
// sends through it, and then compares what the simulator recorded for that station. The simulator,
// the temporary directory and the list of clock settings come from the base class.
class SetupLink : public ::testing::Test, public LinkFixtureBase {
 protected:
  void SetUp() override {
    StartSim();
    WriteSettings();
  }

  // A setup link to the simulator with Connected bound (so that the
  // connected flag is kept) and opened; waits for the role word.
  std::unique_ptr<TdmNetwork> Open(const QByteArray& role = "CONFIG") {
    // The count of stations so far is the index the next one will get: 0 before the first link, 1
    // after it, even if the first has dropped since. It has to be read before the link opens.
    const int station = sim_->StationsEverConnected();
    auto link = std::make_unique<TdmNetwork>(TSetupForm{}, "127.0.0.1", role, sim_->CommandPort());
    // Stands in for setting the computer's clock: the times are only collected, so a test can
    // check that none was set. The lambda keeps a pointer to the fixture, so the link must not
    // outlive the test.
    link->ClockSetter = [this](const QDateTime& t) {
      clockSets_ << t;
      return true;
    };
    QObject::connect(link.get(), &TdmNetwork::Connected, [] {});
    link->SetConnected(true);
    EXPECT_TRUE(link->IsOpen()) << "opening waits for the connection";
    // The connection being up does not mean the simulator has read the role word yet. Waiting here
    // lets callers count on it being the station's first line.
    EXPECT_TRUE(WaitUntil([&] { return !sim_->StationHello(station).isEmpty(); }));
    return link;
  }

  // The plain texts the station sent after its role word.
  QList<QByteArray> CommandsOf(int station) const {
    QList<QByteArray> plain;
    // The first valid line is taken to be the role word and dropped; invalid lines are passed over
    // without using up that place. A station that sent CONFIG and HARDWARE yields only HARDWARE.
    bool first = true;
    for (const sim::TSimLine& l : sim_->Received())
      if (l.Station == station && l.Valid) {
        if (!first) plain << l.Plain;
        first = false;
      }
    return plain;
  }
};

TEST_F(SetupLink, EachCommandAsTheControllerDecodesIt) {
  struct Case {
    const char* name;
    std::function<bool(TdmNetwork&)> send;
    QList<QByteArray> plain;
    bool endsWithZero = false;
  };
  // The flag of the activate and cancel calls decides whether NOSCAN goes first. With false,
  // activation sends NOSCAN 0000 and cancellation NOSCAN 0001, each ahead of its own command; with
  // true only that command is sent.
  const QList<Case> cases = {
      {"hardware", [](TdmNetwork& l) { return l.RequestHardware(); }, {H("HARDWARE") + "0000"}},
      {"active config on", [](TdmNetwork& l) { return l.SendActiveConfig(true); }, {H("ACTIVECFG") + "0001"}},
      {"active config off", [](TdmNetwork& l) { return l.SendActiveConfig(false); }, {H("ACTIVECFG") + "0000"}},
      {"update broadcast",
       [](TdmNetwork& l) { return l.SendUpdateDBBroadcast(); },
       {H("BXALL1") + "00" + H("UPDATEDB")}},
      {"activate",
       [](TdmNetwork& l) { return l.SendActivateNewConfig(false); },
       {H("NOSCAN") + "0000", H("ACTIVENEWCFG") + "0000"}},
      {"activate without NOSCAN",
       [](TdmNetwork& l) { return l.SendActivateNewConfig(true); },
       {H("ACTIVENEWCFG") + "0000"}},
      {"cancel",
       [](TdmNetwork& l) { return l.SendCancelNewConfig(false); },
       {H("NOSCAN") + "0001", H("CANCELNEWCFG") + "0000"}},
      {"cancel without NOSCAN",
       [](TdmNetwork& l) { return l.SendCancelNewConfig(true); },
       {H("CANCELNEWCFG") + "0000"}},
      {"reload skips -1",
       [](TdmNetwork& l) {
         // Entries of -1 are left out, so the five values shrink to the two bytes 02 and 04 behind
         // the leading 00. It is also the one case whose line must end with a zero.
         return l.SendReload({-1, 2, -1, 4, -1});
       },
       {H("RELOAD") + "00" + "0204"},
       true},
  };
  for (const Case& c : cases) {
    // Each case has its own link and station, and clearing the record first makes the last
    // received line below belong to this case.
    sim_->ClearReceived();
    const int station = sim_->StationsEverConnected();
    auto link = Open();
    EXPECT_TRUE(c.send(*link)) << c.name;
    // Waits for the number of commands only; the comparison that follows checks their order and
    // content.
    ASSERT_TRUE(WaitUntil([&] { return CommandsOf(station).size() >= c.plain.size(); })) << c.name;
    EXPECT_EQ(CommandsOf(station), c.plain) << c.name;
    EXPECT_EQ(sim_->Received().last().EndedWithZero, c.endsWithZero) << c.name;
  }
}

TEST_F(SetupLink, NothingGoesOutWithoutConnectionOrTags) {
  // Never told to connect, so each send must report failure.
  TdmNetwork closed(TSetupForm{}, "127.0.0.1", "CLIENT", sim_->CommandPort());
  EXPECT_FALSE(closed.SendActivateNewConfig(false));
  EXPECT_FALSE(closed.SendCancelNewConfig(false));
  EXPECT_FALSE(closed.RequestHardware());
  EXPECT_FALSE(closed.SendReload({2}));

  auto link = Open();
  EXPECT_FALSE(link->SendReload({-1, -1, -1}));
  EXPECT_TRUE(link->RequestHardware());
  // HARDWARE was sent after the refused reload on the same connection. Once it has arrived, a
  // RELOAD sent before it would have arrived too, so its absence can be checked without a delay.
  ASSERT_TRUE(WaitForWord("HARDWARE"));
  EXPECT_TRUE(sim_->ReceivedWord("RELOAD").isEmpty());
  EXPECT_EQ(sim_->StationCount(), 1) << "creating a link opens nothing";
}

TEST_F(SetupLink, RoleWordOncePerConnection) {
  auto link = Open("CONFIG");
  EXPECT_EQ(sim_->StationHello(0), "CONFIG");
  EXPECT_EQ(sim_->Received().first().Plain, H("CONFIG") + "0000");
  // Already open: the stored word changes, nothing is sent.
  EXPECT_TRUE(link->OpenConfigSession());
  EXPECT_EQ(link->HelloWord(), "CLCONFIG");
  EXPECT_TRUE(link->RequestHardware());
  ASSERT_TRUE(WaitForWord("HARDWARE"));
  // HARDWARE serves as a marker: had the second opening sent CLCONFIG, that word would stand
  // between these two.
  EXPECT_EQ(sim_->ReceivedWords(0), (QList<QByteArray>{"CONFIG", "HARDWARE"}));
  EXPECT_EQ(sim_->StationsEverConnected(), 1);

  // A fresh session says its own word.
  TdmNetwork upgrade(TSetupForm{}, "127.0.0.1", "CONFIG", sim_->CommandPort());
  // The session call replaces the CONFIG given to the constructor before the link connects, so the
  // simulator hears FIUPGRADE from this station, its second.
  EXPECT_TRUE(upgrade.OpenUpgradeSession());
  ASSERT_TRUE(WaitUntil([&] { return sim_->StationHello(1) == "FIUPGRADE"; }));
  TdmNetwork config(TSetupForm{}, "127.0.0.1", "CONFIG", sim_->CommandPort());
  EXPECT_TRUE(config.OpenConfigSession());
  ASSERT_TRUE(WaitUntil([&] { return sim_->StationHello(2) == "CLCONFIG"; }));
}

TEST_F(SetupLink, ReconnectKeepsTheRoleWord) {
  auto link = Open("CLIENT");
  // A second simulator on a port of its own shows where the link went; its station numbers start
  // at 0 again.
  sim::TFrameSimulator other;
  ASSERT_TRUE(other.Start(QHostAddress::LocalHost, 0, 0)) << other.ListenError().toStdString();
  EXPECT_TRUE(link->Reconnect("127.0.0.1", other.CommandPort()));
  ASSERT_TRUE(WaitUntil([&] { return other.StationHello(0) == "CLIENT"; }));
  EXPECT_TRUE(WaitUntil([&] { return sim_->StationCount() == 0; })) << "the first connection is closed";
  EXPECT_EQ(link->Port(), other.CommandPort());
}

TEST_F(SetupLink, ActsOnTheFourRepliesOnly) {
  auto link = Open();
  QSignalSpy hardware(link.get(), &TdmNetwork::Hardware);
  QSignalSpy hwInfo(link.get(), &TdmNetwork::HardwareInformation);
  QSignalSpy fiStatus(link.get(), &TdmNetwork::FiStatusText);
  QSignalSpy dateTime(link.get(), &TdmNetwork::DateTimeReceived);
  QSignalSpy book(link.get(), &TdmNetwork::BookResult);

  // Each group is a slot byte, its values and a closing FF. 01 07 01 FF gives slot 1 with "7,1,",
  // and 03 05 FF gives slot 3 with "5,", so one reply raises two signals.
  sim_->SendReply("HARDWARE", "010701FF0305FF");
  // The last group lacks its FF; an FF where a slot is due is skipped.
  sim_->SendReply("HARDWARE", "FF0209FF0407");
  sim_->SendReply("HWINFO", "01");
  sim_->SendReply("HWINFO", "02");
  sim_->SendReply("FISTATUS", "0030ABCD");
  // The first three bytes are day, month and year in hex: 0F, 0C and 1A are 15, 12 and 26, hence
  // 15 December 2026.
  sim_->SendReply("DATETIME", "0F0C1A0A1E00");
  sim_->SendReply("NOSUCHWORD", "01");
  sim_->InjectRaw("HARDWARE\n");
  sim_->SendReply("KALIVE", "");
  // Replies arrive in order, so a valid controller time means that the HARDWARE, HWINFO and
  // FISTATUS replies sent before it have been handled.
  ASSERT_TRUE(WaitUntil([&] { return link->ControllerTime().isValid(); }));

  // Two groups from the first reply and one from the second; the unclosed group 04 07 raises
  // nothing.
  ASSERT_EQ(hardware.size(), 3);
  EXPECT_EQ(hardware[0], (QList<QVariant>{1, QString("7,1,")}));
  EXPECT_EQ(hardware[1], (QList<QVariant>{3, QString("5,")}));
  EXPECT_EQ(hardware[2], (QList<QVariant>{2, QString("9,")}));
  ASSERT_EQ(hwInfo.size(), 2);
  EXPECT_TRUE(hwInfo[0][0].toBool());
  EXPECT_FALSE(hwInfo[1][0].toBool()) << "only the byte 1 means support";
  // The stored flag follows the latest reply, here the 02.
  EXPECT_FALSE(link->HardwareInfo());
  ASSERT_EQ(fiStatus.size(), 1);
  EXPECT_EQ(fiStatus[0][0].toByteArray(), "0030ABCD");
  EXPECT_EQ(link->ControllerTime().date(), QDate(2026, 12, 15));
  EXPECT_TRUE(book.isEmpty());
  EXPECT_TRUE(clockSets_.isEmpty()) << "the computer's clock is left alone without [TIME] SET";
}

TEST_F(SetupLink, NoKeepAliveClockLinkOrRequestsOfItsOwn) {
  // Written before the link opens, and asking for clock setting on purpose: even then a setup link
  // must start no timer, thread or second connection for it.
  WriteSettings({{"TIME/SET", "1"}, {"TIME/INTERVALHOUR", "1"}});
  auto link = Open("CLIENT");
  EXPECT_FALSE(link->ClockTimer().isActive());
  EXPECT_EQ(link->KeepAliveThread(), nullptr);
  EXPECT_EQ(link->TimeLink(), nullptr);
  EXPECT_EQ(sim_->ClockConnections(), 0);
  EXPECT_TRUE(link->RequestHardware());
  ASSERT_TRUE(WaitForWord("HARDWARE"));
  EXPECT_EQ(sim_->ReceivedWords(), (QList<QByteArray>{"CLIENT", "HARDWARE"}));
}

TEST_F(SetupLink, ADropIsFollowedByAPacedReconnect) {
  auto link = Open("CLIENT");
  // Long enough to see the link disconnected before it returns, and the lower bound for the
  // elapsed time below.
  link->ReconnectPaceMs = 300;
  QSignalSpy disconnected(link.get(), &TdmNetwork::Disconnected);
  QElapsedTimer sinceDrop;
  // Started before the drop, so the measured time cannot come out shorter than the pace the link
  // really waited.
  sinceDrop.start();
  sim_->DropStations();
  ASSERT_TRUE(WaitForSignals(disconnected));
  EXPECT_FALSE(link->IsConnected());
  ASSERT_TRUE(WaitUntil([&] { return sim_->StationsEverConnected() == 2; }));
  EXPECT_GE(sinceDrop.elapsed(), 300) << "the link waits the pace before it comes back";
  ASSERT_TRUE(WaitUntil([&] { return sim_->StationHello(1) == "CLIENT"; }));
}

TEST_F(SetupLink, NoReconnectOnceClosedOrDestroyed) {
  auto link = Open("CLIENT");
  // With so short a pace, an unwanted reconnect would show up quickly as an extra connection
  // attempt.
  link->ReconnectPaceMs = 10;
  link->SetConnected(false);
  ASSERT_TRUE(WaitUntil([&] { return sim_->StationCount() == 0; }));
  link.reset();
  // A fresh link after both proves the loop is idle and sees one attempt.
  auto second = Open("CLIENT");
  // One attempt for each call of Open; a reconnect by the closed link would make it three.
  EXPECT_EQ(sim_->ConnectionAttempts(), 2);
}

// An owner may let its link go from inside the wait for the connection (a
// setup task done at the controller's first answer releases its link
// there): the link is freed once that wait is over, and opening returns
// without touching it again.
TEST_F(SetupLink, ALinkReleasedWhileItConnectsIsLeftAlone) {
  // A plain pointer, because the link deletes itself through deleteLater; an owning pointer would
  // free it a second time.
  auto* link = new TdmNetwork(TSetupForm{}, "127.0.0.1", "CONFIG", sim_->CommandPort());
  const QPointer<TdmNetwork> watch(link);
  QObject::connect(link, &TdmNetwork::Connected, link, [link] {
    link->SetConnected(false);
    link->deleteLater();
  });
  link->SetConnected(true);
  // The deferred deletion needs a running event loop, which the wait provides; the guarded pointer
  // turns null once the link is gone.
  EXPECT_TRUE(WaitUntil([&] { return watch.isNull(); }));
  EXPECT_EQ(sim_->ConnectionAttempts(), 1);
}

// --- the simulator's side ---------------------------------------------------------

TEST_F(SetupLink, SimulatorAnswersHardwareFromItsStateFile) {
  const QString file = dir_.write("state.txt", "card 0 7\ncard 3 113 # router\nhwinfo 1\nfistatus 3 5 11 12 9\n");
  QString error;
  ASSERT_TRUE(sim_->State.LoadFromFile(file, &error)) << error.toStdString();
  auto link = Open("CONFIG");
  QSignalSpy hardware(link.get(), &TdmNetwork::Hardware);
  EXPECT_TRUE(link->RequestHardware());
  ASSERT_TRUE(WaitForSignals(hardware));
  // All cards come in one group numbered 0, as pairs of card number and value: 0,7 and 3,113. The
  // text after # in the state file is ignored.
  EXPECT_EQ(hardware[0], (QList<QVariant>{0, QString("0,7,3,113,")}));

  // HWINFO follows the activation and the cancellation.
  QSignalSpy hwInfo(link.get(), &TdmNetwork::HardwareInformation);
  EXPECT_TRUE(link->SendCancelNewConfig(false));
  ASSERT_TRUE(WaitForSignals(hwInfo));
  EXPECT_TRUE(hwInfo[0][0].toBool());

  // FISTATUS greets an upgrade session.
  TdmNetwork upgrade(TSetupForm{}, "127.0.0.1", "CONFIG", sim_->CommandPort());
  // The spy is in place before the session opens, since the greeting may arrive while the opening
  // is still waiting.
  QSignalSpy fi(&upgrade, &TdmNetwork::FiStatusText);
  upgrade.OpenUpgradeSession();
  ASSERT_TRUE(WaitForSignals(fi));
  // The firmware record: a byte, the kind 30 (hex 1E), 28 characters, then
  // the version's decimal pairs.
  EXPECT_EQ(fi[0][0].toByteArray(), "001E" + QByteArray(28, '0') + "0305111209");

  // A major of -1 goes out as the pair "-1": no version.
  sim::TSimMatrixState none;
  ASSERT_TRUE(none.LoadFromFile(dir_.write("none.txt", "fistatus -1 0 0 0 0\n"), &error)) << error.toStdString();
  // "-1" fills the two places that "03" took above, so the record keeps its length.
  EXPECT_EQ(none.FiStatus, "001E" + QByteArray(28, '0') + "-100000000");
}

TEST_F(SetupLink, SimulatorStateFileRejectsBadSetupLines) {
  // In turn: a missing value, a value that is no number, an empty setting, and three numbers where
  // five are due. The error has to name the line.
  for (const char* text : {"card 1\n", "card x 7\n", "hwinfo\n", "fistatus 1 2 3\n"}) {
    sim::TSimMatrixState state;
    QString error;
    EXPECT_FALSE(state.LoadFromFile(dir_.write("bad.txt", text), &error)) << text;
    EXPECT_TRUE(error.contains("line 1")) << text;
  }
}

TEST_F(SetupLink, SimulatorDropsOnActivationWhenAsked) {
  struct Case {
    const char* name;
    // A pointer to member, so that one loop can switch on a different option of the simulator for
    // each case.
    bool sim::TFrameSimulator::*option;
    std::function<bool(TdmNetwork&)> send;
  };
  const QList<Case> cases = {
      {"ACTIVENEWCFG", &sim::TFrameSimulator::DropOnActivateNewConfig,
       [](TdmNetwork& l) { return l.SendActivateNewConfig(true); }},
      {"ACTIVECFG", &sim::TFrameSimulator::DropOnActiveConfig, [](TdmNetwork& l) { return l.SendActiveConfig(true); }},
  };
  for (const Case& c : cases) {
    // Both options are cleared first, so a drop can only come from the command under test.
    sim_->DropOnActivateNewConfig = sim_->DropOnActiveConfig = false;
    (*sim_).*c.option = true;
    auto link = Open("CLIENT");
    // A minute's pace keeps the link from reconnecting while the case is being checked.
    link->ReconnectPaceMs = 60000;
    QSignalSpy disconnected(link.get(), &TdmNetwork::Disconnected);
    QSignalSpy errors(link.get(), &TdmNetwork::ErrorOccurred);
    EXPECT_TRUE(c.send(*link)) << c.name;
    ASSERT_TRUE(WaitForSignals(disconnected)) << c.name;
    EXPECT_TRUE(errors.isEmpty()) << c.name << ": a controller's close is no error";
  }
}

TEST_F(SetupLink, SimulatorSwapsTheNewConfiguration) {
  const QString root = dir_.path() + "/ftp";
  QDir().mkpath(root + "/home/config/matrix.new");
  QDir().mkpath(root + "/home/config/matrix");
  // The leftover backup holds a directory that the current configuration lacks. Its absence after
  // the swap shows that the old backup is replaced, not merged into.
  QDir().mkpath(root + "/home/config/matrix.old/cfiles");
  dir_.write("ftp/home/config/matrix.new/system.cfg", "new");
  dir_.write("ftp/home/config/matrix/system.cfg", "old");
  sim_->SwapRoot = root;
  auto link = Open("CLIENT");
  // Cancelling swaps nothing.
  EXPECT_TRUE(link->SendCancelNewConfig(true));
  EXPECT_TRUE(link->SendActivateNewConfig(false));
  ASSERT_TRUE(WaitForWord("ACTIVENEWCFG"));
  // A single swap after both commands also shows that the cancellation before it caused none.
  EXPECT_EQ(sim_->ConfigSwaps(), 1);
  EXPECT_EQ(dir_.read("ftp/home/config/matrix/system.cfg"), "new");
  EXPECT_EQ(dir_.read("ftp/home/config/matrix.old/system.cfg"), "old");
  EXPECT_FALSE(QDir(root + "/home/config/matrix.new").exists());
  EXPECT_FALSE(QDir(root + "/home/config/matrix.old/cfiles").exists());
  // Without a new configuration a second activation leaves things as they are.
  EXPECT_TRUE(link->SendActivateNewConfig(true));
  // The first ACTIVENEWCFG is still on record, so the wait has to ask for two.
  ASSERT_TRUE(WaitForWord("ACTIVENEWCFG", 2));
  EXPECT_EQ(sim_->ConfigSwaps(), 1);
  EXPECT_EQ(dir_.read("ftp/home/config/matrix/system.cfg"), "new");
}

}  // namespace
