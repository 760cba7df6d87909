// The command channel against the simulated controller over loopback TCP:
// hello, initial synchronisation, the senders' field layouts, reconnection.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QThread>
#include <atomic>

#include "common/HexCodec.h"
#include "control/core/MulticastListener.h"
#include "support/HexFields.h"
#include "support/live/LinkTestSupport.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

// Runs a TdmNetwork against the simulated controller and checks the lines that arrive there: their
// words, fields, order and ending. Most tests start the simulator, write the settings, make the
// link and wait for it with OpenAndWait, in that order, because the link needs both the port and
// the settings. Then they send, wait for the last expected word and read what the simulator
// recorded. The later tests break the connection or refuse it and count the attempts to come back.
// A few use a closed port, to see what the link does with no controller.
class CommandChannel : public ::testing::Test, public LinkFixtureBase {};

// The fields of the first line of WORD the simulator received, or a marker.
QByteArray FirstFields(const sim::TFrameSimulator& sim, const char* word) {
  // The marker cannot be mistaken for hex fields, so a missing line fails the comparison with a
  // readable text instead of reading from an empty list.
  const QList<sim::TSimLine> lines = sim.ReceivedWord(word);
  return lines.isEmpty() ? QByteArray("<none>") : lines.first().Fields;
}

}  // namespace

TEST_F(CommandChannel, HelloIsTheFirstLine) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  ASSERT_TRUE(OpenAndWait(link));
  ASSERT_FALSE(sim_->Received().isEmpty());
  const sim::TSimLine& first = sim_->Received().first();
  // Stations are numbered by connection, so the first one is 0 and a reconnection becomes 1. Lines
  // on the clock port carry -1.
  EXPECT_EQ(first.Station, 0);
  EXPECT_EQ(first.Plain, H("CLIENT") + "0000");
  EXPECT_FALSE(first.EndedWithZero);
  EXPECT_EQ(sim_->StationHello(0), "CLIENT");
}

TEST_F(CommandChannel, InitialSynchronisationInOrder) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  int vuCleared = 0;
  link.ClearActiveVuMeters = [&] { ++vuCleared; };
  ASSERT_TRUE(OpenAndWait(link));
  // Gives the list something to lose, so that the count of 0 at the end proves it was emptied.
  link.Tasks().Add(std::make_unique<TTask>(4));
  EXPECT_TRUE(link.SendUser(7));
  EXPECT_TRUE(link.RequestInitialState());
  // REALMONLIST is the last request, so once it is there the whole sequence can be compared.
  ASSERT_TRUE(WaitForWord("REALMONLIST"));
  const QList<QByteArray> expected = {"CLIENT",     "USER",       "GETMATRIX",    "CRINFO",     "INFOMUTES",
                                      "INFOGPIS",   "INFOGPOS",   "TPBUTTONS",    "GETCONNMX",  "GETPROTMX",
                                      "GETMXGAINS", "GETCRGAINS", "GETALARMS",    "GETTCPU",    "GETVUMTR",
                                      "GETTASKS",   "GETMPXCHG",  "GETPROCESSES", "REALMONLIST"};
  EXPECT_EQ(sim_->ReceivedWords(0), expected);
  EXPECT_EQ(sim_->StationUser(0), 7);
  // The requests differ in their tails: GETMATRIX carries four zeros, GETTCPU two, GETTASKS 0101
  // and GETPROCESSES nothing.
  EXPECT_EQ(sim_->ReceivedWord("GETMATRIX")[0].Plain, H("GETMATRIX") + "0000");
  EXPECT_EQ(sim_->ReceivedWord("GETTCPU")[0].Plain, H("GETTCPU") + "00");
  EXPECT_EQ(sim_->ReceivedWord("GETTASKS")[0].Fields, "0101");
  EXPECT_EQ(sim_->ReceivedWord("GETPROCESSES")[0].Fields, "");
  // The other requests without fields carry one zero word after the word.
  for (const char* word : {"CRINFO", "INFOMUTES", "INFOGPIS", "INFOGPOS", "TPBUTTONS", "GETCONNMX", "GETPROTMX",
                           "GETMXGAINS", "GETCRGAINS", "GETALARMS", "GETVUMTR", "GETMPXCHG", "REALMONLIST"})
    EXPECT_EQ(FirstFields(*sim_, word), "00") << word;
  EXPECT_EQ(vuCleared, 1);
  EXPECT_EQ(link.Tasks().Count(), 0) << "the task list is emptied before GETTASKS";
}

TEST_F(CommandChannel, RouterModeAsksForTheRouterState) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  // Set before the state is requested, since it decides which requests are sent: GETRVLN takes the
  // place of GETMATRIX.
  link.RvlnMode = true;
  ASSERT_TRUE(OpenAndWait(link));
  EXPECT_TRUE(link.RequestInitialState());
  ASSERT_TRUE(WaitForWord("REALMONLIST"));
  const QList<QByteArray> words = sim_->ReceivedWords(0);
  // Guards the two index reads below.
  ASSERT_GE(words.size(), 3);
  EXPECT_EQ(words[1], "GETRVLN");
  EXPECT_EQ(words[2], "GETCONNMX");
  EXPECT_EQ(FirstFields(*sim_, "GETRVLN"), "00");
  EXPECT_FALSE(words.contains("GETMATRIX"));
}

TEST_F(CommandChannel, NoSynchronisationWithoutTheConnectedFlag) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  // Nobody listens to Connected: the flag stays clear.
  link.Open();
  // The hello goes out even though the connected flag is clear.
  ASSERT_TRUE(WaitUntil([&] { return !sim_->StationHello(0).isEmpty(); }));
  EXPECT_TRUE(link.IsOpen());
  EXPECT_FALSE(link.IsConnected());
  EXPECT_FALSE(link.RequestInitialState());
  EXPECT_FALSE(link.RequestRealMonitorList());
  // SendUser needs just an open connection, while the two requests above also need the connected
  // flag.
  EXPECT_TRUE(link.SendUser(1));
  ASSERT_TRUE(WaitForWord("USER"));
  // USER was sent after the refused requests, so its arrival shows that they left nothing on the
  // wire.
  EXPECT_EQ(sim_->ReceivedWords(0), (QList<QByteArray>{"CLIENT", "USER"}));
}

TEST_F(CommandChannel, ClosedConnectionSendsNothing) {
  const ClosedTcpPort closed;
  // This link is never opened, so the senders have to refuse by themselves and report no activity.
  TdmNetwork link("127.0.0.1", "CLIENT", closed.port());
  QSignalSpy tx(&link, &TdmNetwork::TxActivity);
  EXPECT_FALSE(link.SendUser(1));
  EXPECT_FALSE(link.SendWordHex("MXPR", "0001000203"));
  EXPECT_FALSE(link.SendCrosspoints({"0001000201"}));
  EXPECT_EQ(tx.count(), 0);
}

TEST_F(CommandChannel, SendersWriteTheirFieldLayouts) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  ASSERT_TRUE(OpenAndWait(link));
  QSignalSpy tx(&link, &TdmNetwork::TxActivity);

  // The same task feeds four senders. ADDTASK starts with the schedule number 3, because the
  // controller has yet to give the task a number; the other three start with the task's own number
  // 9.
  TTask task(9);
  task.IdSchedule = 3;
  // Day, month, year and time as decimal pairs. On the wire each pair becomes a hex byte: 31 12 24
  // 23 59 59 turns into 1F 0C 18 17 3B 3B.
  task.StartText = "311224235959";
  task.Conflict = 1;
  // Goes out as 04 in UPDTASK and STATUSTASK; ADDTASK does not carry it.
  task.Status = tsNextPending;
  task.Priority = 5;
  task.Action = 0x22;
  task.ActionText = "01AB";

  struct Case {
    std::function<bool()> send;
    QByteArray word;
    QByteArray fields;
    bool zeroEnd;
  };
  const std::vector<Case> cases = {
      {[&] { return link.SendUser(-1); }, "USER", "FFFFFFFF", false},
      {[&] { return link.RequestCardChanges(); }, "CARDCHANGES", "00", false},
      {[&] { return link.SendAlarmStatus(0x1234, 2); }, "SETALARMSTATUS", "123402", false},
      {[&] { return link.SendProcessState(5, true); }, "PROCESS", "000501", false},
      {[&] { return link.SendDspParameters(2, 0x10, 1, "AABB"); }, "COMPRESSOR", "001001AABB", false},
      {[&] { return link.SendDspParameters(9, 0x11, 0, "CC"); }, "DLP", "001100CC", false},
      {[&] { return link.SendCrosspointGain(1, 2, 0x30); }, "SETCRGAIN", "0001000230", false},
      {[&] { return link.SendInputGain(3, 0x20); }, "SETINPGAIN", "000320", false},
      {[&] { return link.SendOutputGain(4, 0x21); }, "SETOUTGAIN", "000421", false},
      {[&] { return link.SendVuMeter(0x0A, true, false); }, "ACTVUMTR", "000A0100", false},
      {[&] { return link.SendTaskAdd(task); }, "ADDTASK",
       "0003"
       "1F0C18173B3B"
       "000000000000"
       "01"
       "01"
       "05"
       "0022"
       "01AB",
       false},
      {[&] { return link.SendTaskUpdate(task); }, "UPDTASK",
       "0009"
       "1F0C18173B3B"
       "01"
       "04"
       "05"
       "0022"
       "01AB",
       false},
      {[&] { return link.SendTaskStatus(task); }, "STATUSTASK", "000904", false},
      {[&] { return link.SendTaskDelete(task); }, "DELTASK", "0009", false},
      {[&] { return link.SendRealMonitor(3, 2, 0x44, 1, 2); }, "REALMONITOR",
       "0202004401"
       "02",
       false},
      {[&] { return link.SendExec(0x55, 3, true); }, "EXEC", "00550301", true},
      {[&] { return link.SendGpo(2, 3, true); }, "SETGPO", "010201", true},
      {[&] { return link.SendProtections("0001000203"); }, "MXPR", "0001000203", true},
      {[&] { return link.SendConnectPriorities("0001000204"); }, "MXCONN", "0001000204", true},
      {[&] { return link.SendTouchPanelButtons("000701"); }, "TPBUTTON", "000701", true},
      {[&] { return link.SendAlarmSoundAck(7, 1, 2, 3); }, "BXALL",
       H("ALSOUND") + "0000"
                      "0007"
                      "0001"
                      "0002"
                      "0003",
       false},
      {[&] { return link.SendVoipMonitor(0x11, 1, 1, 8080, 3); }, "VOIPMONITOR",
       "00110101"
       "7F000001"
       "1F90"
       "03",
       true},
      {[&] { return link.SendVoipInsert(0x12, 0, 0, 8081, 4); }, "VOIPINSERT",
       "00120000"
       "7F000001"
       "1F91"
       "04",
       true},
      {[&] { return link.RequestDateTime(); }, "GETDATETIME", "", false},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.send()) << c.word.constData();
  // The last row's word: when it has arrived, so have the lines before it.
  ASSERT_TRUE(WaitForWord("GETDATETIME"));
  QList<sim::TSimLine> lines = sim_->Received();
  // Drops the clock link's lines and the hello, so that line i belongs to row i.
  lines.removeIf([](const sim::TSimLine& l) { return l.Station != 0 || l.Word == "CLIENT"; });
  // The counts must agree before the loop indexes both lists.
  ASSERT_EQ(lines.size(), static_cast<qsizetype>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].word.constData());
    EXPECT_TRUE(lines[i].Valid);
    EXPECT_EQ(lines[i].Word, cases[i].word);
    EXPECT_EQ(lines[i].Fields, cases[i].fields);
    EXPECT_EQ(lines[i].EndedWithZero, cases[i].zeroEnd);
  }
  // One signal per line sent; the hello went out before the spy was made.
  EXPECT_EQ(tx.count(), static_cast<int>(cases.size()));
  // The three gain senders also note when they last sent, and these values start to count once a
  // gain has gone out.
  EXPECT_GT(link.LastInputGainSend(), 0);
  EXPECT_GT(link.LastOutputGainSend(), 0);
  EXPECT_GT(link.LastCrossGainSend(), 0);
}

TEST_F(CommandChannel, VuMeterListThenAskForTheActiveList) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  ASSERT_TRUE(OpenAndWait(link));
  // Both meters share one line, with eight digits each: {5, 1} becomes 0005 01 01 and {6, 2}
  // becomes 0006 01 00.
  EXPECT_TRUE(link.SendVuMeterList({{5, 1}, {6, 2}}, true));
  // An empty list sends no ACTVUMTR but still asks for the active list, hence two GETVUMTR lines
  // and one ACTVUMTR.
  EXPECT_TRUE(link.SendVuMeterList({}, true));
  ASSERT_TRUE(WaitForWord("GETVUMTR", 2));
  EXPECT_EQ(sim_->ReceivedWords(0), (QList<QByteArray>{"CLIENT", "ACTVUMTR", "GETVUMTR", "GETVUMTR"}));
  EXPECT_EQ(sim_->ReceivedWord("ACTVUMTR")[0].Fields,
            "00050101"
            "00060100");
}

TEST_F(CommandChannel, MultiplexerChangesThenOneMessagePerBoard) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  ASSERT_TRUE(OpenAndWait(link));
  EXPECT_TRUE(link.SendMpxChanges("AA", {"B1", "B2"}));
  ASSERT_TRUE(WaitForWord("MULTIPLEXER", 2));
  EXPECT_EQ(sim_->ReceivedWords(0), (QList<QByteArray>{"CLIENT", "SETMPXCHG", "MULTIPLEXER", "MULTIPLEXER"}));
  EXPECT_EQ(sim_->ReceivedWord("MULTIPLEXER")[1].Fields, "B2");
}

TEST_F(CommandChannel, CrosspointListsGoOutInChunks) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  ASSERT_TRUE(OpenAndWait(link));
  struct Case {
    int entries;
    QList<int> records;
  };
  // A line takes up to 201 records. 402 fills two lines with no empty third, 403 leaves one record
  // over, and 5 fits in a single line.
  for (const Case& c : {Case{402, {201, 201}}, Case{403, {201, 201, 1}}, Case{5, {5}}}) {
    // The rounds share one connection, so the lines of the previous round must go before counting.
    sim_->ClearReceived();
    QList<QByteArray> entries;
    // Ten digits per record: entry 0 is 0000, 03E8 and 01. The size check below divides by this
    // length.
    for (int i = 0; i < c.entries; ++i) entries << HexText(i, 4) + HexText(i + 1000, 4) + "01";
    EXPECT_TRUE(link.SendCrosspoints(entries));
    ASSERT_TRUE(WaitForWord("CROSSPOINT", static_cast<int>(c.records.size())));
    const QList<sim::TSimLine> lines = sim_->ReceivedWord("CROSSPOINT", 0);
    QList<int> records;
    QByteArray joined;
    for (const sim::TSimLine& l : lines) {
      records << static_cast<int>(l.Fields.size() / 10);
      EXPECT_TRUE(l.EndedWithZero);
      joined += l.Fields;
    }
    EXPECT_EQ(records, c.records) << c.entries << " entries";
    // Splitting neither loses nor reorders records.
    EXPECT_EQ(joined, entries.join());
    // Without an info argument no crosspoint information is sent.
    EXPECT_TRUE(sim_->ReceivedWord("SETCRINFO").isEmpty());
  }
  // The rounds reuse the same pairs, so the largest round sets the total: 403, not 810.
  EXPECT_EQ(sim_->State.Crosspoints.size(), 403) << "the controller applied every record";
}

TEST_F(CommandChannel, CrosspointInfoForEachConnectingRecord) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  ASSERT_TRUE(OpenAndWait(link));
  TCrosspointInfo info;
  info.Colour = 0x00FF00;
  info.UserId = 5;
  info.ConnectionType = 2;
  info.Comment = "AB";
  // Three of these four records connect. The second ends in 00 and gets no information, while the
  // last entry holds two records that each get their own.
  EXPECT_TRUE(link.SendCrosspoints({"0001000201", "0003000400",
                                    "0005000601"
                                    "0007000801"},
                                   &info));
  // Without a comment, the closing zero byte after it is left out too.
  info.Comment.clear();
  EXPECT_TRUE(link.SendCrosspoints({"0009000A01"}, &info));
  // A disconnecting record again, so the total stays at three from the first call and one from the
  // second.
  EXPECT_TRUE(link.SendCrosspoints({"0009000A00"}, &info));
  // The third call sends no SETCRINFO, so when its CROSSPOINT arrives the four information lines
  // are already there.
  ASSERT_TRUE(WaitForWord("CROSSPOINT", 3));
  const QList<sim::TSimLine> infos = sim_->ReceivedWord("SETCRINFO");
  ASSERT_EQ(infos.size(), 4);
  // Both crosspoint numbers, the colour in eight digits, the user, the type, then "AB" as 4142 and
  // its closing zero byte.
  EXPECT_EQ(infos[0].Fields,
            "0001"
            "0002"
            "0000FF00"
            "0005"
            "02"
            "4142"
            "00");
  EXPECT_EQ(infos[1].Fields.left(8), "00050006");
  EXPECT_EQ(infos[2].Fields.left(8), "00070008");
  EXPECT_EQ(infos[3].Fields,
            "0009"
            "000A"
            "0000FF00"
            "0005"
            "02")
      << "no comment: ends with the type";
  EXPECT_TRUE(infos[0].EndedWithZero);
  // The controller keeps the information and relays it with its date.
  EXPECT_TRUE(sim_->State.CrosspointInfo.contains({1, 2}));
}

TEST_F(CommandChannel, OfflineTasksStayLocal) {
  WriteSettings({{"CONTROLLER/Connect", "0"}});
  const ClosedTcpPort closed;
  TdmNetwork link("127.0.0.1", "CLIENT", closed.port());
  HeldUdpPort held;
  link.DemoListener().LocalPort = held.port();
  link.Open();
  held.HandOver();
  EXPECT_FALSE(link.Online());
  QSignalSpy added(&link, &TdmNetwork::TaskAdded);
  QSignalSpy changed(&link, &TdmNetwork::TaskChanged);
  // Both start without a number. Offline there is no controller to give one, so the link counts up
  // itself and writes 1 and 2 back into the caller's tasks.
  TTask a(0), b(0);
  a.StartText = "010125101010";
  EXPECT_TRUE(link.SendTaskAdd(a));
  EXPECT_TRUE(link.SendTaskAdd(b));
  EXPECT_EQ(a.Id, 1);
  EXPECT_EQ(b.Id, 2);
  EXPECT_EQ(a.Origin, toUserDefined);
  ASSERT_EQ(link.Tasks().Count(), 2);
  EXPECT_EQ(link.Tasks().FindById(1)->StartText, "010125101010");
  EXPECT_NE(link.Tasks().FindById(1), &a) << "the list holds a copy";
  EXPECT_EQ(added.count(), 2);
  EXPECT_TRUE(link.SendTaskUpdate(a));
  EXPECT_TRUE(link.SendTaskDelete(a));
  EXPECT_TRUE(link.SendTaskStatus(a));
  // One signal each for the update, the delete and the status.
  EXPECT_EQ(changed.count(), 3);
  EXPECT_FALSE(link.SendExec(1, 1, false)) << "EXEC only online";
  EXPECT_FALSE(link.SendTouchPanelButtons("000101"));
}

TEST_F(CommandChannel, VoipNeedsALocalAddress) {
  const ClosedTcpPort closed;
  // With no host the link finds no local address, and a Voip line has to carry one.
  TdmNetwork link("", "CLIENT", closed.port());
  EXPECT_TRUE(link.LocalAddress().Hex.isEmpty());
  EXPECT_FALSE(link.SendVoipMonitor(1, 1, 1, 1000, 1));
}

TEST_F(CommandChannel, LossReconnectsAtOnce) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  // With a pace of a minute, a quick reconnection cannot be a paced one.
  link.ReconnectPaceMs = 60000;
  // A connection shorter than this counts as one closed at once and would be paced. The 200 ms
  // wait below takes this one past the limit.
  link.ShortConnectionMs = 100;
  ASSERT_TRUE(OpenAndWait(link));
  // The connection served longer than a controller that closes at once.
  WaitUntil([] { return false; }, 200);
  QSignalSpy lost(&link, &TdmNetwork::Disconnected);
  QSignalSpy connected(&link, &TdmNetwork::Connected);
  // Starts true, so the check fails both when the handler never runs and when the flag is cleared
  // after the signal.
  bool flagAtLoss = true;
  QObject::connect(&link, &TdmNetwork::Disconnected, [&] { flagAtLoss = link.IsConnected(); });
  sim_->DropStations();
  ASSERT_TRUE(WaitForSignals(lost));
  EXPECT_FALSE(flagAtLoss);
  // Station 1 is the second connection; its hello shows that the link is really served again.
  ASSERT_TRUE(WaitUntil([&] { return sim_->StationCount() == 1 && !sim_->StationHello(1).isEmpty(); }, kOnlineWaitMs))
      << "the first attempt after a loss does not wait for the pace";
  ASSERT_TRUE(WaitForSignals(connected));
  EXPECT_TRUE(link.IsConnected());
}

TEST_F(CommandChannel, ARefusingControllerIsTriedAtAPace) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  link.ReconnectPaceMs = 250;
  ASSERT_TRUE(OpenAndWait(link));
  QSignalSpy errors(&link, &TdmNetwork::ErrorOccurred);
  // Must come before the drop, or the immediate attempt would still be accepted.
  sim_->StopListening();
  sim_->DropStations();
  QElapsedTimer clock;
  clock.start();
  // One refusal per attempt: the immediate one and then one per pace. It
  // keeps trying, however long a busy machine takes to come to the third;
  // and never faster than the pace, however long one watches.
  ASSERT_TRUE(WaitUntil([&] { return errors.count() >= 3; }, kOnlineWaitMs)) << "it keeps trying";
  WaitUntil([] { return false; }, 1000);
  const qint64 ms = clock.elapsed();
  // The allowance grows with the time measured: after 1000 ms it is 3 + 4 + 1 = 8 errors, and a
  // slow machine gets more.
  EXPECT_LE(errors.count(), 3 + ms / 250 + 1);
  ASSERT_TRUE(sim_->ResumeListening()) << sim_->ListenError().toStdString();
  EXPECT_TRUE(WaitUntil([&] { return link.IsConnected(); }, kOnlineWaitMs))
      << "it comes back once the controller accepts";
}

// A controller that accepts each connection and closes it, at once or
// right after the hello, is tried at the pace like one that refuses: the
// command channel and the clock link it opens see one connection per pace,
// and the process waits instead of spinning.
TEST_F(CommandChannel, AControllerThatClosesAtOnceIsTriedAtThePace) {
  for (const sim::TCloseMode mode : {sim::TCloseMode::AtOnce, sim::TCloseMode::AfterHello}) {
    SCOPED_TRACE(static_cast<int>(mode));
    StartSim();
    WriteSettings();
    sim_->SetCloseMode(mode);
    TdmNetwork& link = MakeLink();
    link.ReconnectPaceMs = 250;
    // An empty receiver is enough: with nobody listening to Connected, the flag would stay clear
    // and the final check could not pass.
    QObject::connect(&link, &TdmNetwork::Connected, [] {});
    // Plain Open, because this connection is closed again too soon to wait for it to be up.
    link.Open();
    ASSERT_TRUE(WaitUntil([&] { return sim_->ConnectionAttempts() >= 2; }));
    // Counted from the second attempt on, so the first connection and its follow-up do not use up
    // the allowance.
    const int commandBefore = sim_->ConnectionAttempts();
    const int clockBefore = sim_->ClockConnections();
    const double busy = BusyShareWhileWaiting(1500);
    // 1.5 s at one attempt per 250 ms: 6, and a margin for a slow machine.
    EXPECT_LE(sim_->ConnectionAttempts() - commandBefore, 8);
    EXPECT_GE(sim_->ConnectionAttempts() - commandBefore, 2) << "it keeps trying";
    EXPECT_LE(sim_->ClockConnections() - clockBefore, 8);
    // A loop that spins while it waits would use nearly the whole time.
    EXPECT_LT(busy, 0.5);
    // Served again, the link comes up.
    sim_->SetCloseMode(sim::TCloseMode::Serve);
    EXPECT_TRUE(WaitUntil([&] { return link.IsConnected() && sim_->StationCount() == 1; }, kOnlineWaitMs));
    // The link goes before the next round starts its own simulator, so it does not keep trying
    // during that round.
    link_.reset();
  }
}

// Sending from another thread: each line reaches the controller whole and
// in the order that thread sent it, among the main thread's own lines.
TEST_F(CommandChannel, SendingFromAnotherThreadKeepsLinesWholeAndInOrder) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  ASSERT_TRUE(OpenAndWait(link));
  // Removes the hello, so the total below is exactly the lines of the two threads.
  sim_->ClearReceived();
  constexpr int kLines = 300;
  std::atomic<int> accepted{0};
  std::unique_ptr<QThread> worker(QThread::create([&] {
    for (int i = 0; i < kLines; ++i)
      if (link.SendFields({"SETINPGAIN", false, i, HexValue(static_cast<std::uint8_t>(i & 0xFF))})) ++accepted;
  }));
  worker->start();
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(link.SendFields({"SETOUTGAIN", false, i, HexValue(std::uint8_t{1})}));
  // The main thread blocks here without handling events, so a sender that waited for it would run
  // into the ten seconds.
  ASSERT_TRUE(worker->wait(10000));
  EXPECT_EQ(accepted.load(), kLines);
  ASSERT_TRUE(WaitUntil([&] { return sim_->Received().size() >= kLines + 50; }));
  QList<QByteArray> fromWorker;
  for (const sim::TSimLine& line : sim_->Received()) {
    // Two lines mixed together would fail this check.
    EXPECT_TRUE(line.Valid) << line.Raw.toStdString();
    if (line.Word == "SETINPGAIN") fromWorker << line.Fields;
  }
  ASSERT_EQ(fromWorker.size(), kLines);
  // The second field is the low byte of i: 255 gives 00FF FF and 256 gives 0100 00, so a lost or
  // swapped line shows at its index.
  for (int i = 0; i < kLines; ++i) EXPECT_EQ(fromWorker[i], HexText(i, 4) + HexText(i & 0xFF, 2)) << i;
  EXPECT_EQ(sim_->ReceivedWord("SETOUTGAIN").size(), 50);
}

TEST_F(CommandChannel, ClosingByHandIsNotUndone) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  link.ReconnectPaceMs = 50;
  ASSERT_TRUE(OpenAndWait(link));
  QSignalSpy lost(&link, &TdmNetwork::Disconnected);
  link.SetConnected(false);
  ASSERT_TRUE(WaitForSignals(lost));
  // Six times the pace, enough for an automatic attempt to show if one were made.
  WaitUntil([] { return false; }, 300);
  EXPECT_EQ(sim_->StationsEverConnected(), 1);
  // Asking for it by hand still works after a close by hand.
  EXPECT_TRUE(link.Reconnect());
  EXPECT_TRUE(WaitUntil([&] { return sim_->StationCount() == 1; }));
  EXPECT_EQ(sim_->StationsEverConnected(), 2);
}

TEST_F(CommandChannel, ReconnectToNobodyFails) {
  WriteSettings();
  const ClosedTcpPort closed;
  TdmNetwork link("127.0.0.1", "CLIENT", closed.port());
  link.ReconnectPaceMs = 60000;
  QElapsedTimer clock;
  clock.start();
  // Returns false by itself once the connection is refused, and the time limit below shows that it
  // does not wait for the pace.
  EXPECT_FALSE(link.Reconnect());
  EXPECT_LT(clock.elapsed(), 2500);
}

TEST_F(CommandChannel, TcpKeepAliveIsOnForEveryConnection) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  const auto keepAlive = [&] {
    // Looked up afresh on each call, so the check reads the socket in use at that moment.
    QTcpSocket* socket = link.findChild<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly);
    return socket && socket->state() == QAbstractSocket::ConnectedState &&
           socket->socketOption(QAbstractSocket::KeepAliveOption).toInt() == 1;
  };
  ASSERT_TRUE(OpenAndWait(link));
  EXPECT_TRUE(keepAlive());
  // A new connection is a new socket of the system: set again.
  link.SetConnected(false);
  ASSERT_TRUE(link.Reconnect());
  ASSERT_TRUE(WaitUntil([&] { return link.IsConnected(); }));
  EXPECT_TRUE(keepAlive());
}
