// The simulated frame controller as the other tests and the demo use it:
// state answers, relays to every station, the clock port, keep-alive and
// silence, datagrams, and the VU hand-off into the level module.

#include <gtest/gtest.h>
#include <signal.h>

#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include "common/HexCodec.h"
#include "common/SettingsKeys.h"
#include "control/core/KeepAliveThread.h"
#include "control/core/MulticastListener.h"
#include "control/views/udmVuMeters.h"
#include "framesim/FrameFtp.h"
#include "support/FramesimProgram.h"
#include "support/ProcessResources.h"
#include "support/live/LinkTestSupport.h"
#include "transfer/udmFTP.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

// The link tests run a simulated controller and a TdmNetwork station in one process, put values
// into sim_->State or send commands through the station, and compare the recorded replies as hex
// text. A test starts the simulator first, writes the settings, makes the link and attaches the
// recorder before opening it, so no early reply is missed. Waits end on the last reply expected,
// and the checks after them read the log without waiting again. The FTP and program tests instead
// look at child processes and folders, to see what is left once the server's owner has gone.
class FrameSim : public ::testing::Test, public LinkFixtureBase {
 protected:
  static void Record(TdmNetwork& link, TReplyLog& into) { RecordReplies(link, into); }
  // The fields of the first reply of a word.
  static QByteArray Of(const TReplyLog& list, int word) {
    for (const auto& p : list)
      if (p.first == word) return p.second;
    // The marker tells a word that never came from a reply with empty fields, so waits and checks
    // for silence can both compare against it.
    return "<none>";
  }
};

}  // namespace

TEST_F(FrameSim, StateFile) {
  // Numbers in the file are decimal, unlike the hex text on the wire: "inputgain 1 32" is read as
  // 32, which would be sent as 20. The text also covers a comment line of its own and one behind
  // the values.
  const QString path = dir_.write("state.txt",
                                  "# a small frame\n"
                                  "crosspoint 1 2\n"
                                  "connect 3 4 5   # priority 5\n"
                                  "protect 3 4 6\n"
                                  "inputgain 1 32\n"
                                  "gpi 0 5\n"
                                  "mute 1 2 3\n"
                                  "button 7\n"
                                  "alarm 9 1\n"
                                  "cpu 0 500 1\n"
                                  "rvln 4\n"
                                  "macro 100 1 3 2 4\n");
  sim::TSimMatrixState s;
  QString error;
  ASSERT_TRUE(s.LoadFromFile(path, &error)) << error.toStdString();
  EXPECT_TRUE(s.Crosspoints.contains({1, 2}));
  EXPECT_EQ(s.ConnectPriorities.value({3, 4}), 5);
  EXPECT_EQ(s.ProtectPriorities.value({3, 4}), 6);
  EXPECT_EQ(s.InputGains.value(1), 32);
  EXPECT_EQ(s.GpiBits.value(0), 5);
  EXPECT_EQ(s.MuteBits.value(1), qMakePair(2, 3));
  EXPECT_TRUE(s.TouchButtons.contains(7));
  // CPU records are kept ready for sending: 0 becomes 00, 500 becomes 01F4 and 1 becomes 01.
  EXPECT_EQ(s.CpuRecords, (QList<QByteArray>{"0001F401"}));
  EXPECT_EQ(s.RvlnOutputs, 4);
  // The first number is the macro's key and the rest are read in pairs: 1 3 becomes 0001 0003 and
  // 2 4 becomes 0002 0004. The 01 behind each pair is added by the loader, as the file gives none.
  EXPECT_EQ(s.Macros.value(100),
            "0001000301"
            "0002000401");
  sim::TSimMatrixState bad;
  // A crosspoint needs two numbers. The load fails as a whole and the error names the line,
  // counted from 1.
  EXPECT_FALSE(bad.LoadFromFile(dir_.write("bad.txt", "crosspoint 1\n"), &error));
  EXPECT_TRUE(error.contains("line 1"));
}

TEST_F(FrameSim, AnswersTheInitialSynchronisationFromItsState) {
  StartSim();
  sim::TSimMatrixState& s = sim_->State;
  s.Crosspoints = {{1, 2}};
  s.ConnectPriorities[{3, 4}] = 5;
  s.ProtectPriorities[{3, 4}] = 6;
  s.InputGains[1] = 0x20;
  s.OutputGains[2] = 0x21;
  s.CrosspointGains[{1, 2}] = 0x85;
  s.GpiBits[0] = 5;
  s.GpoBits[1] = 2;
  s.MuteBits[0] = {1, 2};
  s.TouchButtons = {7};
  s.Alarms = {{9, 1}};
  s.CpuRecords = {"0001F401"};
  s.ActiveVu[0x10] = 1;
  // The start time is six hex bytes: 1F 0C 18 17 3B 3B is 31, 12, 24, 23, 59, 59, that is 31
  // December 2024, 23:59:59.
  s.Tasks[3] = sim::TSimTask{3, 2, "1F0C18173B3B", "000000000000", 0, 1, 5, 0, "01AB"};
  s.RealMonitors = {"0102000301"};
  WriteSettings();
  TdmNetwork& link = MakeLink();
  TReplyLog got;
  Record(link, got);
  // The CPU reply is counted by its signal, while the other replies are looked up in the log.
  QSignalSpy cpu(&link, &TdmNetwork::CpuStatus);
  ASSERT_TRUE(OpenAndWait(link));
  link.RequestInitialState();
  // The monitor list is taken as the end of the synchronisation. The checks below do not wait, so
  // a reply sent after it could be missed here.
  ASSERT_TRUE(WaitUntil([&] { return Of(got, rwRealMonList) != "<none>"; }));
  EXPECT_EQ(Of(got, rwFullMatrix), "00010002");
  // Matrix numbers take four hex digits and priorities two, so {3, 4} with priority 5 reads 0003
  // 0004 05.
  EXPECT_EQ(Of(got, rwFullConnMx), "0003000405");
  EXPECT_EQ(Of(got, rwFullProtMx), "0003000406");
  EXPECT_EQ(Of(got, rwInputGain), "000120");
  EXPECT_EQ(Of(got, rwOutputGain), "000221");
  EXPECT_EQ(Of(got, rwCrossGain), "0001000285");
  // GPI groups are sent with two digits, not four: group 0 with bits 5 is 00 05.
  EXPECT_EQ(Of(got, rwInfoGpis), "0005");
  EXPECT_EQ(Of(got, rwInfoGpos), "0102");
  EXPECT_EQ(Of(got, rwInfoMutes), "000102");
  EXPECT_EQ(Of(got, rwTpButtons), "0007");
  EXPECT_EQ(Of(got, rwAlarm), "000901");
  EXPECT_EQ(Of(got, rwVuMeters), "001001");
  EXPECT_EQ(Of(got, rwTasks),
            "0003"
            "0002"
            "1F0C18173B3B"
            "000000000000"
            "00"
            "01"
            "05"
            "0000"
            "01AB");
  EXPECT_EQ(Of(got, rwMpxChg), "<none>") << "an empty MPXCHG reaches no handler";
  EXPECT_EQ(Of(got, rwRealMonList), "0102000301");
  EXPECT_EQ(cpu.count(), 1);
}

TEST_F(FrameSim, RouterStateAndTheClock) {
  StartSim();
  sim_->State.Crosspoints = {{5, 1}};
  sim_->State.RvlnOutputs = 3;
  sim_->SetFixedTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
  WriteSettings();
  TdmNetwork& link = MakeLink();
  link.RvlnMode = true;
  TReplyLog got;
  Record(link, got);
  QSignalSpy date(&link, &TdmNetwork::DateTimeReceived);
  ASSERT_TRUE(OpenAndWait(link));
  link.RequestInitialState();
  link.RequestDateTime();
  // The router state is requested before the date and checked with no wait of its own, so its
  // reply has to be there by the time the date arrives.
  ASSERT_TRUE(WaitForSignals(date));
  // One four-digit field for each of the three outputs, counted from 0. Output 1 carries input 5
  // with the top bit set, 8000 + 5 = 8005, and the unconnected outputs 0 and 2 read 0000.
  EXPECT_EQ(Of(got, rwFullRvln),
            "0000"
            "8005"
            "0000");
  EXPECT_EQ(date[0][0].toDateTime().date(), QDate(2024, 12, 31));
}

TEST_F(FrameSim, CrosspointsAndInformationAreRelayedToEveryStation) {
  StartSim();
  WriteSettings();
  TdmNetwork& a = MakeLink();
  TReplyLog gotA, gotB;
  Record(a, gotA);
  ASSERT_TRUE(OpenAndWait(a));
  TdmNetwork b("127.0.0.1", "CLIENT", sim_->CommandPort());
  Record(b, gotB);
  QObject::connect(&b, &TdmNetwork::Connected, [] {});
  b.Open();
  // The second station must be known to the simulator and have said hello before anything is sent,
  // or the relays could go to the first station alone. Station numbers start at 0, so 1 is the
  // second.
  ASSERT_TRUE(WaitUntil([&] { return sim_->StationCount() == 2 && !sim_->StationHello(1).isEmpty(); }));

  a.SendCrosspoints({"0001000201"});
  a.SendConnectPriorities("0001000203");
  a.SendProtections("0001000204");
  TCrosspointInfo info;
  info.Comment = "X";
  a.SendCrosspointInfo(1, 2, info);
  a.SendAlarmSoundAck(4, 1, 2, 3);
  // The alarm acknowledgement was sent last. Once its relay has reached both stations, the relays
  // of the earlier commands are expected in both logs.
  ASSERT_TRUE(WaitUntil([&] { return Of(gotB, rwBxIn) != "<none>" && Of(gotA, rwBxIn) != "<none>"; }));
  // The sender is checked as well as the other station: it gets its own commands back.
  for (const auto* got : {&gotA, &gotB}) {
    EXPECT_EQ(Of(*got, rwCrosspoint), "0001000201");
    EXPECT_EQ(Of(*got, rwMxConn), "0001000203");
    EXPECT_EQ(Of(*got, rwMxPr), "0001000204");
    // The relay holds the name ALSOUND in hex, a 0000, and then the arguments 4, 1, 2, 3 in call
    // order with four digits each.
    EXPECT_EQ(Of(*got, rwBxIn), StrToHex(QByteArrayView("ALSOUND")) +
                                    "0000"
                                    "0004"
                                    "0001"
                                    "0002"
                                    "0003");
    const QByteArray crinfo = Of(*got, rwCrInfo);
    EXPECT_EQ(crinfo.left(8 + 8 + 4),
              "0001"
              "0002"
              "00000000"
              "0000");
    // The comment "X" is sent as its character code 58, closed by 00.
    EXPECT_TRUE(
        crinfo.endsWith("00"
                        "5800"))
        << crinfo.constData();
  }
  // Relayed commands also change the simulator's own state, so a station that synchronises later
  // would be told of them.
  EXPECT_TRUE(sim_->State.Crosspoints.contains({1, 2}));
  EXPECT_EQ(sim_->State.ProtectPriorities.value({1, 2}), 4);
}

TEST_F(FrameSim, TasksGainsAndTheOtherCommands) {
  StartSim();
  sim_->State.Macros[100] = "0007000801";
  WriteSettings();
  TdmNetwork& link = MakeLink();
  TReplyLog got;
  Record(link, got);
  ASSERT_TRUE(OpenAndWait(link));
  // The task goes out with id 0, and the simulator assigns the first free number, seen as 0001 in
  // the reply.
  TTask t(0);
  t.StartText = "311224235959";
  t.Status = tsPending;
  t.Priority = 3;
  link.SendTaskAdd(t);
  ASSERT_TRUE(WaitUntil([&] { return Of(got, rwTaskAdd) != "<none>"; }));
  EXPECT_EQ(Of(got, rwTaskAdd),
            "0001"
            "0000"
            "1F0C18173B3B"
            "000000000000"
            "00"
            "01"
            "03"
            "0000");
  // The station's copy still has id 0. It takes the assigned id here, so that the status and
  // delete commands below address the stored task.
  t.SetId(1);
  t.Status = tsPaused;
  link.SendTaskStatus(t);
  link.SendTaskDelete(t);
  link.SendInputGain(5, 0x22);
  link.SendGpo(1, 3, true);
  link.SendExec(100, 1, false);
  link.SendVoipMonitor(0x11, 1, 1, 8080, 3);
  // The monitor command was sent last, so its reply closes the wait for the whole batch above.
  ASSERT_TRUE(WaitUntil([&] { return Of(got, rwVoipMonitor) != "<none>"; }));
  EXPECT_EQ(Of(got, rwTaskStatus),
            "0001"
            "0000"
            "1F0C18173B3B"
            "00");
  EXPECT_EQ(Of(got, rwTaskDel), "0001");
  EXPECT_EQ(Of(got, rwInputGain), "000522");
  // The call counts from 1 and the reply from 0: group 1 becomes 00, and contact 3 becomes the
  // third bit, 04.
  EXPECT_EQ(Of(got, rwInfoGpo), "0004");
  EXPECT_EQ(Of(got, rwCrosspoint), "0007000801") << "EXEC ran the macro's crosspoints";
  EXPECT_EQ(Of(got, rwVoipMonitor),
            "0011"
            "01"
            "03"
            "7F000001"
            "1F90"
            "01");
  // The delete took effect in the state too, not just in the relay.
  EXPECT_TRUE(sim_->State.Tasks.isEmpty());
}

TEST_F(FrameSim, KeepAliveSilenceAndInjection) {
  StartSim();
  WriteSettings();
  TdmNetwork& link = MakeLink();
  TReplyLog got;
  Record(link, got);
  ASSERT_TRUE(OpenAndWait(link));
  // KALIVE reaches no handler and lights no lamp; it only stamps the watcher.
  int lamps = 0;
  // Connected only after the link is open, so activity from the connection's own start is not
  // counted.
  QObject::connect(&link, &TdmNetwork::RxActivity, [&] { ++lamps; });
  sim_->SetKeepAliveInterval(20);
  // The thread pointer may still be null at first, so it is tested before Armed is asked.
  ASSERT_TRUE(WaitUntil([&] { return link.KeepAliveThread() && link.KeepAliveThread()->Armed(); }));
  EXPECT_EQ(lamps, 0);
  EXPECT_TRUE(got.isEmpty());
  sim_->SetSilent(true);
  link.RequestDateTime();
  // Waiting until the request has reached the simulator shows that a missing answer comes from the
  // silence and not from a request still under way.
  ASSERT_TRUE(WaitForWord("GETDATETIME"));
  sim_->SendReply("ALARM", "000101");  // injected lines still go out
  ASSERT_TRUE(WaitUntil([&] { return Of(got, rwAlarm) != "<none>"; }));
  EXPECT_EQ(Of(got, rwDateTime), "<none>") << "a silent controller answers nothing";
  // Every decoded line is kept, with the marks of its sender.
  const sim::TSimLine l = sim_->ReceivedWord("GETDATETIME").first();
  EXPECT_TRUE(l.Valid);
  // A line without fields is the word in hex followed by a closing 00.
  EXPECT_EQ(l.Plain, StrToHex(QByteArrayView("GETDATETIME")) + "00");
}

// While the controller refuses stations, and while it is gone until it
// starts again, its ports stay its own, with stations connected when it
// stops: a connection is refused as by a closed port, no other server can
// listen on a port meanwhile, and listening again takes the same ports,
// round after round. A port it cannot have is refused with the server's
// reason.
TEST_F(FrameSim, ThePortsItStopsListeningOnStayItsOwn) {
  StartSim();
  // Both ports are read once, before the first stop, and every later round is compared with these
  // values.
  const quint16 port = sim_->CommandPort(), timePort = sim_->TimePort();
  struct Way {
    const char* what;
    std::function<void()> stop;
    std::function<bool()> listenAgain;
    QList<quint16> refused;  // the ports refused meanwhile
  };
  // Refusing stations closes the command port alone, so only that one is tried meanwhile. Going
  // away closes both, and the restart names the old ports explicitly, since port 0 would let the
  // system pick others.
  const Way ways[] = {
      {"refuses stations", [&] { sim_->StopListening(); }, [&] { return sim_->ResumeListening(); }, {port}},
      {"goes away",
       [&] { sim_->Stop(); },
       [&] { return sim_->Start(QHostAddress::LocalHost, port, timePort); },
       {port, timePort}},
  };
  // A station and a clock link more, which stay connected.
  std::vector<std::unique_ptr<QTcpSocket>> connected;
  int stations = 0, clocks = 0;
  // Opens one station and one clock link and keeps the sockets in the vector, so each stop meets
  // open connections from the rounds before.
  const auto connectBoth = [&] {
    for (const quint16 to : {port, timePort}) {
      auto& socket = connected.emplace_back(std::make_unique<QTcpSocket>());
      socket->connectToHost(QHostAddress::LocalHost, to);
      // ASSERT_TRUE returns from the lambda only. The failure is recorded, but the test body goes
      // on after the call.
      ASSERT_TRUE(socket->waitForConnected(3000)) << to << ": " << socket->errorString().toStdString();
    }
    // A client counts as connected as soon as the system has queued it, so the simulator's own
    // counts are awaited too. They are running totals that must survive a stop and restart: each
    // call expects exactly one more than the total last read.
    EXPECT_TRUE(WaitUntil([&] { return sim_->StationsEverConnected() == stations + 1; }));
    EXPECT_TRUE(WaitUntil([&] { return sim_->ClockConnections() == clocks + 1; }));
    stations = sim_->StationsEverConnected();
    clocks = sim_->ClockConnections();
  };
  connectBoth();
  // The second round shows that listening again leaves the simulator able to hold its ports once
  // more.
  for (const Way& way : ways)
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(testing::Message() << way.what << ", round " << round);
      way.stop();
      EXPECT_TRUE(sim_->ListenError().isEmpty()) << sim_->ListenError().toStdString();
      for (const quint16 held : way.refused) {
        QTcpSocket refused;
        refused.connectToHost(QHostAddress::LocalHost, held);
        EXPECT_FALSE(refused.waitForConnected(3000));
        // The error must be a refusal. A connection that merely timed out would also fail the
        // check above.
        EXPECT_EQ(refused.error(), QAbstractSocket::ConnectionRefusedError) << refused.errorString().toStdString();
        QTcpServer other;
        // A free port refuses connections just as well. Only the failed listen shows that the
        // simulator still holds it.
        EXPECT_FALSE(other.listen(QHostAddress::LocalHost, held)) << "another server took port " << held;
      }
      ASSERT_TRUE(way.listenAgain()) << sim_->ListenError().toStdString();
      EXPECT_EQ(sim_->CommandPort(), port);
      EXPECT_EQ(sim_->TimePort(), timePort);
      connectBoth();
    }
  sim::TFrameSimulator second;
  // The clock port is 0, so the system picks a free one and the failure can come from the command
  // port alone.
  EXPECT_FALSE(second.Start(QHostAddress::LocalHost, port, 0));
  EXPECT_TRUE(second.ListenError().startsWith(QStringLiteral("command port: "))) << second.ListenError().toStdString();
  // The text must be longer than its prefix, which shows that the server's reason follows it.
  EXPECT_GT(second.ListenError().size(), QStringLiteral("command port: ").size());
}

TEST_F(FrameSim, RecordsBadLinesFromStations) {
  StartSim();
  // A plain socket is used because the lines below have to be malformed on purpose.
  QTcpSocket raw;
  raw.connectToHost(QHostAddress::LocalHost, sim_->CommandPort());
  ASSERT_TRUE(raw.waitForConnected(3000));
  raw.write(FrameLine(QByteArray(StrToHex(QByteArrayView("CLIENT")) + "0000")));
  QByteArray bad = FrameLine(QByteArray(StrToHex(QByteArrayView("USER")) + "000007"));
  // Swaps one character for a different one: a 1 becomes 2 and everything else becomes 1, so the
  // line is damaged whatever stood there.
  bad[4] = bad[4] == '1' ? '2' : '1';
  raw.write(bad);
  raw.write("plain text\n");
  // Built by hand to get a lower-case word and a zero byte before the line end. The zero is made
  // with QByteArray(1, '\0') because a string literal would be cut off at it.
  raw.write(QByteArray("Q" + ScrambleLine(QByteArray(StrToHex(QByteArrayView("user")) + "000009")) +
                       QByteArray(1, '\0') + "\n"));
  // Bad lines are recorded as well, so all four are awaited, and their order in the list is the
  // order of sending.
  ASSERT_TRUE(WaitUntil([&] { return sim_->Received().size() == 4; }));
  const QList<sim::TSimLine>& r = sim_->Received();
  EXPECT_TRUE(r[0].Valid);
  EXPECT_FALSE(r[1].Valid);
  EXPECT_FALSE(r[2].Valid);
  EXPECT_TRUE(r[3].Valid);
  EXPECT_TRUE(r[3].EndedWithZero);
  EXPECT_EQ(r[3].Word, "user");
  EXPECT_EQ(sim_->StationUser(0), 9) << "commands are read without regard to letter case";
}

TEST_F(FrameSim, VuLevelsReachTheLevelModule) {
  // A meter that records the (scaled) levels it is given.
  struct Meter : TVuLevelMeter {
    TVuPrecission TypePrecission() const override { return vpBigPrecision; }
    void SetLevels(int value, int peak) override { levels << qMakePair(value, peak); }
    void SetHint(const QString&) override {}
    QList<QPair<int, int>> levels;
  } in, out;
  StartSim();
  // Keeps the UDP port reserved until the link's listener has it, so that no other process can
  // take it in between.
  HeldUdpPort held;
  const quint16 vuPort = held.port();
  ASSERT_NE(vuPort, 0);
  WriteSettings({{"CONTROLLER/VUport", QString::number(vuPort)}});
  TdmNetwork& link = MakeLink();
  TdmVuMeters meters;
  TVuMeterPhysicLineList lines;
  lines.Add(std::make_unique<TVuMeterPhysicLine>(0x10, 1))->Meter = &in;
  lines.Add(std::make_unique<TVuMeterPhysicLine>(0x11, 2))->Meter = &out;
  meters.RegisterPhysicLines(lines);
  RouteVuLevelsToMeters(link, [&meters] { return &meters; });
  ASSERT_TRUE(OpenAndWait(link));
  link.RestartVuListeners();
  ASSERT_EQ(link.VuListener().BoundPort(), vuPort);
  // Released only after the listener is seen to be bound to the port, so it is never without an
  // owner.
  held.HandOver();
  link.SendVuMeterList({{0x10, 1}, {0x11, 2}}, true);
  // The list must have arrived before the ticks start, since they are sent for the active meters.
  ASSERT_TRUE(WaitUntil([&] { return sim_->State.ActiveVu.size() == 2; }));
  sim_->SetDatagramTarget(QHostAddress::LocalHost, vuPort, 0);
  sim_->SetVuInterval(20);
  ASSERT_TRUE(WaitUntil([&] { return in.levels.size() >= 2 && out.levels.size() >= 2; }));
  // The ticks stop first, so none of them can keep replacing the level injected below as the last
  // one.
  sim_->SetVuInterval(0);
  // The ticks carry levels of 130 to 199 with a peak at or above the level.
  for (const auto& l : in.levels + out.levels) EXPECT_TRUE(l.first >= 130 && l.first < 200 && l.second >= l.first);
  const qsizetype before = in.levels.size();
  sim_->SendVuLevels("001001A0B4");
  // The growing count rules out an old entry that happens to hold the same pair.
  ASSERT_TRUE(WaitUntil([&] { return in.levels.size() > before && in.levels.last() == qMakePair(160, 180); }));
  // Done while the lines still exist: they are declared after the meters and so are destroyed
  // before them.
  meters.UnregisterPhysicLines(lines);
}

// The frame's FTP server of the demo: the database folder, prepared with the
// data folder's databases, served to the account the operator program uses
// with its default password; gone with the object.
TEST_F(FrameSim, ServesTheFrameFolderOverFtp) {
  TempDir data, root;
  data.write("Kernel.zdb", "kernel");
  data.write("Book1.zdb", "book");
  data.write("notes.txt", "not a database");
  // Taken before the server starts, so that children the test process already has are not mistaken
  // for it.
  const QList<ProcessStamp> before = ChildProcesses(::getpid());
  // Declared outside the block, because the server's process is looked up again after the FTP
  // object is gone.
  QList<ProcessStamp> servers;
  {
    sim::TFrameFtp ftp;
    ASSERT_TRUE(ftp.Start("127.0.0.1", 0, root.path(), QString::fromLatin1(ini::FtpPassword.def), data.path()))
        << ftp.Error().toStdString();
    const quint16 port = ftp.Port();
    ASSERT_NE(port, 0);
    for (const ProcessStamp& p : ChildProcesses(::getpid()))
      if (std::none_of(before.cbegin(), before.cend(), [&](const ProcessStamp& b) { return b.Pid == p.Pid; }))
        servers << p;
    ASSERT_EQ(servers.size(), 1) << "the server runs as a process of its own";
    EXPECT_TRUE(root.exists("home/config/matrix/Kernel.zdb"));
    EXPECT_FALSE(root.exists("home/config/matrix/notes.txt"));

    TdmFTP client("127.0.0.1", port);
    client.SetConnected(true);
    ASSERT_TRUE(client.Connected()) << client.LastError().toStdString();
    EXPECT_TRUE(client.RemoteFileExists("Kernel.zdb"));
    EXPECT_TRUE(client.RemoteFileExists("Book1.zdb"));
    // An empty upload must still create the file, which is then looked for on disk and not through
    // the server.
    EXPECT_TRUE(client.UploadStream(QByteArray(), "station.LVC")) << client.LastError().toStdString();
    EXPECT_TRUE(root.exists("home/config/matrix/station.LVC"));
    client.SetConnected(false);
  }
  EXPECT_FALSE(ProcessRuns(servers[0])) << "the server ends with the object";
}

// The simulator program ended by a signal takes its FTP server with it: a
// server left behind would hold the frame's port for the next start.
TEST(FrameSimProgram, ItsFtpServerEndsWithItOnASignal) {
  TempDir root;
  FramesimProgram program;
  ASSERT_TRUE(program.Start({"--listen", "127.0.0.1", "--port", "0", "--timeport", "0", "--ftp", "--ftp-port", "0",
                             "--ftp-root", root.path()}));
  // Read while the program still runs: once it has ended, its children belong to another parent
  // and could no longer be found this way.
  const QList<ProcessStamp> servers = ChildProcesses(program.Pid());
  ASSERT_EQ(servers.size(), 1) << "the FTP server runs as a process of the simulator's";
  program.Process().terminate();
  ASSERT_TRUE(program.Process().waitForFinished(30000));
  // Here the server gets time to end after the program does. The next test allows no such delay.
  EXPECT_TRUE(WaitUntil([&] { return !ProcessRuns(servers[0]); }, 30000)) << "the FTP server runs on";
}

// Every signal that ends the simulator program ends it in order: its FTP
// server ends with it and its temporary folder goes, also when it was
// started as a script starts a background job (SIGINT ignored).
TEST(FrameSimProgram, EverySignalEndsItsFtpServerAndRemovesItsFolder) {
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(number);
    FramesimProgram program;
    // No --ftp-root is given, so the program makes a folder of its own, which it must also remove.
    // An ignored signal stays ignored when a program is started, so the SIGINT round works only if
    // the program sets its own handling.
    ASSERT_TRUE(program.Start({"--listen", "127.0.0.1", "--port", "0", "--timeport", "0", "--ftp", "--ftp-port", "0"},
                              [] { ::signal(SIGINT, SIG_IGN); }));
    const QString folder = program.FtpRoot();
    // Checked first, so that its absence later means it was removed and not that it never existed.
    ASSERT_TRUE(QFileInfo::exists(folder));
    const QList<ProcessStamp> servers = ChildProcesses(program.Pid());
    ASSERT_EQ(servers.size(), 1) << "the FTP server runs as a process of the simulator's";

    ::kill(static_cast<pid_t>(program.Pid()), number);
    ASSERT_TRUE(program.Process().waitForFinished(10000)) << "the signal did not end it";
    // Qt reports a process killed by a signal as CrashExit. A normal exit shows that the program
    // caught the signal and ended by itself.
    EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    // Checked without waiting: the server must already be gone when the program has finished.
    EXPECT_FALSE(ProcessRuns(servers[0])) << "the FTP server runs on";
  }
}
