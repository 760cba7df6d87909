// The replies that carry the state of the matrix and of the controller into
// the live model, one reply word at a time: crosspoints and priorities,
// DSP loads and processes, VU meters, card changes, tasks, GPIO, real
// monitors, touch-panel buttons and the broadcast relay. Offline through
// the receive procedure, and over TCP with the simulated controller where
// the station answers.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>

#include "common/GainDspTexts.h"
#include "control/core/LiveModelTestSupport.h"
#include "control/core/LiveStationTestSupport.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

// Feeds reply texts straight into the link, so the tests can check the model on the next line
// without waiting.
class LiveReplies : public LiveStation {
 protected:
  void SetUp() override {
    LiveStation::SetUp();
    Offline();
  }
};

// Works over TCP with the simulator. Replies arrive through the event loop, so results are read
// after Sync or WaitUntil.
class LiveRepliesOnline : public LiveStation {
 protected:
  void SetUp() override {
    LiveStation::SetUp();
    Online();
  }
};

}  // namespace

// --- crosspoints and priorities -------------------------------------------------------

TEST_F(LiveRepliesOnline, CrosspointRecordsOfOneLogicPairAreEchoedOnce) {
  // Both layers of the stereo pair, then a record of lines no logic line
  // uses: one MXCONN with the user's priority for the pair.
  sim->SendReply("CROSSPOINT",
                 "000B001501"
                 "000C001601");
  sim->SendReply("CROSSPOINT",
                 "01F401F401"
                 "0010003301");
  ASSERT_TRUE(Sync());
  // Every echo went out before this request.
  const int before = static_cast<int>(sim->ReceivedWord("GETDATETIME").size());
  // The request serves as a marker: lines of one TCP connection keep their order, so once it has
  // arrived no echo can still be under way and the exact comparison below is complete.
  link->RequestDateTime();
  ASSERT_TRUE(WaitUntil([&] { return sim->ReceivedWord("GETDATETIME").size() > before; }));
  EXPECT_EQ(Sent("MXCONN"), QList<QByteArray>{"0009000A04"});
  const TCrossPoint* cp = model->CrossPoints().Find(9, 10);
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->LayerCount, 2);
  // The controller's answer sets the connect priority.
  ASSERT_TRUE(WaitUntil([&] { return cp->ConnectPriority == 4; }));
  // A disconnection is echoed with priority 0.
  sim->ClearReceived();
  // Only the first layer is released, 11 -> 21; the echo for the pair already carries 00.
  sim->SendReply("CROSSPOINT", "000B001500");
  ASSERT_TRUE(WaitUntil([&] { return !sim->ReceivedWord("MXCONN").isEmpty(); }));
  EXPECT_EQ(Sent("MXCONN"), QList<QByteArray>{"0009000A00"});
}

TEST_F(LiveRepliesOnline, InitialStateFillsTheModel) {
  sim::TSimMatrixState& st = sim->State;
  // Crosspoints and gains are keyed by TDM position, priorities by logic line. In this rack 10 ->
  // 20 belongs to logic 1 -> 2 and 11 -> 21 to 9 -> 10, so the priorities below land on the
  // crosspoint that 10 -> 20 creates.
  st.Crosspoints = {{10, 20}, {11, 21}};
  st.ConnectPriorities[{1, 2}] = 3;
  st.ProtectPriorities[{1, 2}] = 5;
  st.InputGains[10] = 12;
  st.OutputGains[20] = 13;
  st.CrosspointGains[{10, 20}] = 140;
  // Bits count from 0 and the GPI numbers from 1: 0x41 has bits 0 and 6, which become GPI 1 and 7.
  // 0x08 is bit 3 and becomes GPO 4. Index 0 is card 1.
  st.GpiBits[0] = 0x41;
  st.GpoBits[0] = 0x08;
  st.MuteBits[2] = {0, 1};
  st.TouchButtons = {4, 6};
  st.Alarms = {{5, 1}, {6, 0}};
  // Card 1 with load 0x1E = 30, then card 2 with 0x32 = 50, both in role 2. The average is
  // reported after each record: 30, then 80 / 2 = 40.
  st.CpuRecords = {"01001E02", "02003202"};
  st.ActiveVu[10] = 1;
  st.Tasks[3] = sim::TSimTask{3, 7, "010118000000", "020118000000", 0, 1, 2, 0, "00"};
  st.Processes = {QByteArray("000A01") + QByteArray(138, '0')};
  st.RealMonitors = {
      "02030011"
      "01"};
  QList<int> averages;
  QObject::connect(&model->Events(), &TLiveEvents::DspLoad, [&](int role, int average, const std::vector<int>&) {
    if (role == 2) averages << average;
  });
  QStringList processes;
  model->GetLogicItem(1, true)->OnDspChanged = [&](int id, bool on) {
    processes << QStringLiteral("%1 %2").arg(id).arg(on);
  };

  ASSERT_TRUE(link->RequestInitialState());
  ASSERT_TRUE(WaitUntil([&] { return link->RealMonitors() != nullptr; }));
  ASSERT_TRUE(Sync());
  TdmLVCStatus& m = *model;
  const TCrossPoint* cp = m.CrossPoints().Find(1, 2);
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->ConnectPriority, 3);
  EXPECT_EQ(cp->ProtectPriority, 5);
  EXPECT_NE(m.CrossPoints().Find(9, 10), nullptr);
  EXPECT_EQ(m.Gains().GetInputGain(10), 12);
  EXPECT_EQ(m.Gains().GetOutputGain(20), 13);
  EXPECT_EQ(m.Gains().GetCrosspointGain(10, 20), 140);
  EXPECT_EQ(link->GpiList().Find(1, 1)->State, 1);
  EXPECT_EQ(link->GpiList().Find(1, 7)->State, 1);
  EXPECT_EQ(link->GpoList().Find(1, 4)->State, 1);
  EXPECT_TRUE(link->MuteList().FindByLogicLine(1)->AnyActive());
  EXPECT_EQ(m.TouchButtons(), (std::vector<int>{4, 6}));
  EXPECT_EQ(m.ActiveAlarmCount, 1);
  EXPECT_EQ(averages, (QList<int>{30, 40}));
  EXPECT_TRUE(m.IsVuMeterActive(10, 1));
  ASSERT_NE(link->Tasks().FindById(3), nullptr);
  EXPECT_EQ(link->Tasks().FindById(3)->EndText, "020124000000");
  EXPECT_TRUE(m.GetPhysicItem(10)->ProcessActive);
  EXPECT_EQ(processes, QStringList{"1 0"});
  EXPECT_EQ(link->RealMonitors()->Count(), 1);
  ExpectConsistent();
}

TEST_F(LiveReplies, LinesReadTogetherShareOneStatusTransaction) {
  // Another connection to the book sees the status rows only once the
  // piece of the stream they came in has been handled whole.
  const QString name = QStringLiteral("status-reader");
  {
    // SQLite shows other connections committed rows only, which makes this second connection a
    // probe for the transaction.
    QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    reader.setDatabaseName(inst.Engine().BookFile);
    ASSERT_TRUE(reader.open());
    const auto rows = [&] {
      return SqlValue(reader, QStringLiteral("SELECT COUNT(*) FROM StatusConnections")).toInt();
    };
    int seenMidway = -1;
    // The first line begins with 000A and is passed over. At the second one the first has been
    // handled, but the count is still 0 because the commit waits for the end of the chunk.
    link->SetReplyHook(rwCrosspoints, [&](int, QByteArrayView fields) {
      if (fields.startsWith("000B")) seenMidway = rows();
    });
    link->ReceiveChunk(QByteArray(ReplyLine("CROSSPOINTS", "000A001401") + ReplyLine("CROSSPOINTS", "000B001501")));
    EXPECT_EQ(seenMidway, 0) << "the first line's row is not committed before the chunk ends";
    EXPECT_EQ(rows(), 2);
    EXPECT_NE(model->CrossPoints().Find(1, 2), nullptr);
    EXPECT_NE(model->CrossPoints().Find(9, 10), nullptr);
    // A line cut by the end of a piece waits for the next piece.
    const QByteArray line = ReplyLine("CROSSPOINTS", "000B001500");
    // Nine characters hold no line end, so the pair stays. The remaining characters complete the
    // line, 11 -> 21 is released and one of the two rows goes.
    link->ReceiveChunk(QByteArrayView(line).first(9));
    EXPECT_NE(model->CrossPoints().Find(9, 10), nullptr);
    link->ReceiveChunk(QByteArrayView(line).sliced(9));
    EXPECT_EQ(model->CrossPoints().Find(9, 10), nullptr);
    EXPECT_EQ(rows(), 1);
  }
  QSqlDatabase::removeDatabase(name);
}

TEST_F(LiveReplies, LinesEndedWithCarriageReturnOrZeroAreTaken) {
  // The word-and-hex sender puts a 0 before its line feed; other writers a
  // CR. Neither is part of the checked text.
  const std::vector<std::pair<const char*, QByteArray>> endings = {{"LF", QByteArray("\n")},
                                                                   {"CR LF", QByteArray("\r\n")},
                                                                   {"0 LF", QByteArray("\0\n", 2)},
                                                                   {"CR 0 LF", QByteArray("\r\0\n", 3)}};
  for (const auto& [name, ending] : endings) {
    // chopped(1) takes off the newline that ReplyLine wrote, so the ending under test is the only
    // one. The release after it makes the next ending start without the crosspoint.
    link->ReceiveChunk(QByteArray(ReplyLine("CROSSPOINTS", "000A001401").chopped(1) + ending));
    EXPECT_NE(model->CrossPoints().Find(1, 2), nullptr) << name;
    link->ReceiveChunk(QByteArray(ReplyLine("CROSSPOINTS", "000A001400").chopped(1) + ending));
    EXPECT_EQ(model->CrossPoints().Find(1, 2), nullptr) << name;
  }
}

TEST_F(LiveReplies, CrosspointCommentIsStoredUpToTheColumnLength) {
  Feed("CROSSPOINT", "000A001401");
  // 300 characters whose letter changes at places 255 and 256, so a cut one character early or
  // late gives a different text.
  const QByteArray comment = QByteArray(254, 'a') + "bc" + QByteArray(44, 'd');
  const QByteArray info =
      "000A0014"
      "00000005"
      "0007"
      "1F0C18173B3B"
      "02";
  Feed("CRINFO", info + StrToHex(QByteArrayView(comment)) + "00");
  EXPECT_EQ(SqlValue(Book(), QStringLiteral("SELECT Comment FROM StatusConnections WHERE InputLine = 1 AND "
                                            "OutputLine = 2"))
                .toString(),
            QString::fromLatin1(comment.first(TStatusConnections::kCommentLength)));
}

TEST_F(LiveReplies, StatusRowStaysWhileItHoldsAProtection) {
  const auto row = [&] { return StatusRow(Book(), 1, 2); };
  Feed("CROSSPOINT", "000A001401");
  Feed("MXPR", "0001000203");
  // The row reads Connected/ConnectPriority/ProtectPriority. Connected is stored as -1 when on,
  // and -1 as a priority means none.
  EXPECT_EQ(row(), "-1/-1/3");
  Feed("CROSSPOINT", "000A001400");
  EXPECT_EQ(row(), "0/-1/3") << "released, the protection stays in the table";
  ASSERT_NE(model->CrossPoints().Find(1, 2), nullptr);
  // FF lifts the protection. With the connection already released and no priority left, both the
  // row and the crosspoint object go, so a pointer to the object must not be kept across such a
  // step.
  Feed("MXPR", "00010002FF");
  EXPECT_EQ(row(), "none") << "holding nothing, the row goes";
  EXPECT_EQ(model->CrossPoints().Find(1, 2), nullptr);
}

TEST_F(LiveReplies, AShortLastRecordReadsItsMissingFieldsAsZero) {
  // Each case starts from crosspoint 1 -> 2 connected, with connect
  // priority 6 and protection 3, and ends with a short record of the pair.
  struct Case {
    const char* word;
    QByteArray fields;
    bool connected;  // the pair's physical connection afterwards
    int connect;     // its connect priority
    int protect;     // its protection
  };
  // In the first case the ten digits 000B001501 form a whole record and 000A0014 is left with
  // eight, so its on byte counts as 0 and 10 -> 20 is released. A release also takes the connect
  // priority from 6 to -1 and leaves protection 3, which keeps the crosspoint in the model. A
  // missing priority is read as 0 and becomes -1, none.
  const QList<Case> cases = {
      {"CROSSPOINT", "000B001501000A0014", false, -1, 3},  // no on byte: a release
      {"CROSSPOINT", "000A00140", false, -1, 3},           // half an on byte: 0
      {"CROSSPOINTS", "000A0014", false, -1, 3},
      {"MXPR", "00010002", true, 6, -1},  // no priority: the protection is lifted
      {"MXCONN", "000100020", true, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " " + c.fields.toStdString());
    Feed("CROSSPOINT", "000A001401");
    Feed("MXCONN", "0001000206");
    Feed("MXPR", "0001000203");
    Feed(c.word, c.fields);
    const TCrossPoint* cp = model->CrossPoints().Find(1, 2);
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->HasPhysicalConnection(), c.connected);
    EXPECT_EQ(cp->ConnectPriority, c.connect);
    EXPECT_EQ(cp->ProtectPriority, c.protect);
    // Back to nothing for the next case.
    Feed("MXPR", "00010002FF");
    Feed("CROSSPOINTS", "000A001400");
    // The first case also connects 11 -> 21, which the two lines above do not release; Clear drops
    // that crosspoint from the model.
    model->CrossPoints().Clear();
  }
}

TEST_F(LiveReplies, GainRepliesAreAnnouncedRecordByRecord) {
  QSignalSpy inputs(&model->Events(), &TLiveEvents::InputGainChanged);
  QSignalSpy outputs(&model->Events(), &TLiveEvents::OutputGainChanged);
  QSignalSpy crosspoints(&model->Events(), &TLiveEvents::CrosspointGainChanged);
  // A listener reading the model when told sees the new value.
  QList<int> seen;
  QObject listener;
  QObject::connect(&model->Events(), &TLiveEvents::InputGainChanged, &listener,
                   [&](int tdm, int) { seen << model->Gains().GetInputGain(tdm); });
  Feed("INPUTGAIN",
       "000A0C"
       "000B0D");
  Feed("OUTPUTGAIN", "001407");
  Feed("CROSSGAIN", "000A00148C");
  ASSERT_EQ(inputs.count(), 2);
  EXPECT_EQ(inputs[0], (QList<QVariant>{10, 12}));
  EXPECT_EQ(inputs[1], (QList<QVariant>{11, 13}));
  ASSERT_EQ(outputs.count(), 1);
  EXPECT_EQ(outputs[0], (QList<QVariant>{20, 7}));
  ASSERT_EQ(crosspoints.count(), 1);
  EXPECT_EQ(crosspoints[0], (QList<QVariant>{10, 20, 140}));
  EXPECT_EQ(seen, (QList<int>{12, 13}));
}

TEST_F(LiveReplies, FullRvlnWordsByOutputPosition) {
  QByteArray words;
  // The place of a word gives the output, so 23 words cover outputs 0 to 22. Word 20 is 800A: bit
  // 15 says connected and the rest is input 10. Word 21 is 000B, input 11 without the bit.
  for (int out = 0; out < 23; ++out) words += out == 20 ? "800A" : out == 21 ? "000B" : "0000";
  Feed("FULLRVLN", words);
  EXPECT_NE(model->CrossPoints().Find(1, 2), nullptr) << "8000 + 10 connects input 10 to output 20";
  EXPECT_EQ(model->CrossPoints().Find(9, 10), nullptr) << "a word without bit 15 changes nothing";
  EXPECT_EQ(model->CrossPoints().Count(), 1);
  // Nothing is ever disconnected by a full state.
  Feed("FULLRVLN", "0000");
  // FULLMATRIX lists pairs instead: input 000B = 11, output 0015 = 21. It adds 9 -> 10 while 1 ->
  // 2 stays, which makes two.
  Feed("FULLMATRIX", "000B0015");
  EXPECT_EQ(model->CrossPoints().Count(), 2);
}

TEST_F(LiveReplies, ProtectPrioritiesZeroAndFFClear) {
  Feed("CROSSPOINT", "000A001401");
  // The pointer is kept through all steps. That works because 10 -> 20 stays connected; without a
  // connection, lifting the protection would remove the object it points to.
  const TCrossPoint* cp = model->CrossPoints().Find(1, 2);
  ASSERT_NE(cp, nullptr);
  // 03 is set again between 00 and FF, so each clearing value starts from a priority that is there
  // to clear.
  const std::vector<std::pair<const char*, int>> steps = {{"03", 3}, {"00", -1}, {"03", 3}, {"FF", -1}, {"07", 7}};
  for (const auto& [priority, expected] : steps) {
    Feed("MXPR", QByteArray("00010002") + priority);
    EXPECT_EQ(cp->ProtectPriority, expected) << priority;
  }
  // Offline, the protection datagrams go through the same handler.
  link->ipwDEMODataIn(
      "MXPROT"
      "0001000200");
  EXPECT_EQ(cp->ProtectPriority, -1);
  link->ipwDEMODataIn(
      "MXPROT"
      "0001000209");
  EXPECT_EQ(cp->ProtectPriority, 9);
  EXPECT_EQ(StatusRow(Book(), 1, 2), "-1/-1/9");
  // A connect priority of 0 is none.
  Feed("MXCONN", "0001000206");
  EXPECT_EQ(cp->ConnectPriority, 6);
  Feed("FULLCONNMX", "0001000200");
  EXPECT_EQ(cp->ConnectPriority, -1);
}

TEST_F(LiveReplies, ConnectionInformationAndOverloads) {
  Feed("CROSSPOINT", "000A001401");
  // A comment counts its characters only up to its ending 00; a record of
  // positions only is skipped.
  Feed("CRINFO",
       "000A0014"
       "00000003"
       "0002"
       "0102180C0D0E"
       "01"
       "4142");
  // The comment bytes 4142 come without an ending 00, and only the 41 is stored.
  EXPECT_EQ(SqlValue(Book(), QStringLiteral("SELECT Comment FROM StatusConnections")).toString(), "A");
  EXPECT_EQ(SqlValue(Book(), QStringLiteral("SELECT IdColor FROM StatusConnections")).toInt(), 3);
  Feed("CRINFO", "000A0014");
  EXPECT_EQ(SqlValue(Book(), QStringLiteral("SELECT Comment FROM StatusConnections")).toString(), "A");
  QStringList overloads;
  QObject::connect(&model->Events(), &TLiveEvents::CrosspointChanged,
                   [&](int i, int s, int o) { overloads << QStringLiteral("%1 %2 %3").arg(i).arg(s).arg(o); });
  Feed("CROSSOVERLOAD",
       "000A001400"
       "000B001500");
  EXPECT_EQ(overloads, (QStringList{"1 0 2", "9 0 10"}));
  EXPECT_NE(model->CrossPoints().Find(1, 2), nullptr) << "an overload changes no crosspoint";
}

// --- DSP loads and processes ----------------------------------------------------------------

TEST_F(LiveReplies, DspLoadsAreAveragedByRole) {
  QStringList reports;
  QObject::connect(&model->Events(), &TLiveEvents::DspLoad, [&](int role, int average, const std::vector<int>& cards) {
    QString c;
    for (int card : cards) c += QString::number(card);
    reports << QStringLiteral("%1:%2:%3").arg(role).arg(average).arg(c);
  });
  Feed("TCPU", "01001E02");  // card 1, load 30, role 2
  Feed("TCPU", "02003202");  // card 2, load 50, role 2
  Feed("TCPU", "02000002");  // card 2 reports 0: leaves its role
  Feed("TCPU", "02003202");  // and counts again
  Feed("TCPU", "01001E04");  // card 1 changes role
  Feed("TCPU", "3D001E02");  // card 61: ignored
  Feed("TCPU", "01001E06");  // role 6: ignored
  // Five replies are accepted but six reports come, because the role change of card 1 reports both
  // roles: role 2 keeps card 2 at 50 and role 4 gets card 1 at 30.
  EXPECT_EQ(reports, (QStringList{"2:30:1", "2:40:12", "2:30:1", "2:40:12", "2:50:2", "4:30:1"}));
  ExpectConsistent();
}

TEST_F(LiveReplies, ACpuStatusReceiverThatFailsIsDetached) {
  int calls = 0;
  QObject::connect(link.get(), &TdmNetwork::CpuStatus, [&](int, int, int) {
    ++calls;
    throw std::runtime_error("gauge gone");
  });
  Feed("TCPU", "01001E02");
  Feed("TCPU", "01002802");
  EXPECT_EQ(calls, 1);
  // An exception in one CpuStatus receiver ends the model's updates as well: the second reply
  // carried 0x28 = 40, and the stored load stays at the 30 of the first.
  EXPECT_EQ(model->DspLoad().Cards[1].Load, 30) << "the model is detached with it";
}

TEST_F(LiveReplies, DspProcessRepliesWriteTheirBlockOnly) {
  TLVCPhysicItem* mic = model->GetPhysicItem(10);
  ASSERT_NE(mic, nullptr);
  QStringList changes;
  model->GetLogicItem(1, true)->OnDspChanged = [&](int id, bool on) {
    changes << QStringLiteral("%1:%2").arg(id).arg(on);
  };
  // A test generator switched on with level 0x60 and frequency 9.
  Feed("TEST",
       "000A"
       "01"
       "02"
       "60"
       "09");
  ASSERT_NE(mic->DSPStream, nullptr);
  EXPECT_EQ(mic->DSPStream->GetByte(0), 2);
  EXPECT_EQ(mic->DSPStream->GetByte(1), 0x60);
  EXPECT_EQ(mic->DSPStream->GetByte(2), 9);
  EXPECT_EQ(changes.size(), 3) << "announced after the on byte and after each further byte";
  // A DLP of 6 + 10 bytes: the compressor block and two segments.
  Feed("DLP",
       "000A"
       "01"
       "11"
       "12"
       "13"
       "14"
       "15"
       "21"
       "22"
       "23"
       "24"
       "25"
       "31"
       "32"
       "33"
       "34"
       "35");
  // The on byte 01 goes to byte 3 and 11 to 15 fill bytes 4 to 8. Each segment gets an on byte of
  // its own that the reply does not carry: 45 before 21 to 25 in bytes 46 to 50, and 51 before 31
  // to 35 in bytes 52 to 56. Byte 57, the next after them, stays 0.
  const auto& b = mic->DSPStream->Bytes();
  EXPECT_EQ(b[3], 1);
  EXPECT_EQ(b[8], 0x15);
  EXPECT_EQ(b[45], 1);
  EXPECT_EQ(b[46], 0x21);
  EXPECT_EQ(b[50], 0x25);
  EXPECT_EQ(b[51], 1);
  EXPECT_EQ(b[56], 0x35);
  EXPECT_EQ(b[57], 0);
  // A reply longer than its block leaves the next process alone.
  Feed("PITCHSCALING",
       "000A"
       "01"
       "01"
       "02"
       "03"
       "44"
       "45"
       "46");
  // The pitch block is bytes 25 to 28: on byte 01, then 01, 02, 03. 44, 45 and 46 would fall on
  // byte 29 and beyond, where the next process has its on byte, and are dropped.
  EXPECT_EQ(b[28], 3);
  EXPECT_EQ(b[29], 0);
  EXPECT_EQ(b[30], 0);
  // Positions without a working input are ignored; no stream appears.
  Feed("COMPRESSOR",
       "0063"
       "01");
  Feed("PROCESSES",
       "0014"
       "01"
       "00");
  // 0x63 = 99 has no item at all, and 0x14 = 20 is an output. Neither may get a stream, and the
  // reply for position 99 must not have created an item.
  EXPECT_EQ(model->WorkingItem(20, false)->DSPStream, nullptr);
  EXPECT_EQ(model->GetPhysicItem(99), nullptr);
}

TEST_F(LiveReplies, ProcessChangesReachTheLinesAndTheActiveProcesses) {
  QStringList changes;
  model->GetLogicItem(1, true)->OnDspChanged = [&](int id, bool on) {
    changes << QStringLiteral("%1:%2").arg(id).arg(on);
  };
  int refreshed = 0;
  QObject::connect(&model->Events(), &TLiveEvents::ActiveProcessesUpdated, [&] { ++refreshed; });
  // 138 hex digits are 69 bytes, and a byte's digits start at twice its number: 6, 90 and 30 are
  // bytes 3, 45 and 15.
  QByteArray block(138, '0');
  block.replace(6, 2, "01");   // compressor on
  block.replace(90, 2, "01");  // DLP segment 2 on: a DLP
  block.replace(30, 2, "01");  // delay on
  Feed("PROCESSES", "000A01" + block);
  EXPECT_EQ(changes, QStringList{"1:1"});
  EXPECT_EQ(refreshed, 0) << "the active-processes window is closed";
  model->ActiveProcessesOpen = true;
  Feed("PROCESS", "000A01");
  EXPECT_EQ(refreshed, 1);
  // The compressor and the DLP segment together make one row of type 9, so three on bytes give two
  // rows; the delay follows as type 4.
  ASSERT_EQ(model->memActiveProcesses.RecordCount(), 2);
  const TActiveProcessRow dlp = model->memActiveProcesses.Rows[0];
  EXPECT_EQ(dlp.ProcessType, 9);
  EXPECT_EQ(dlp.ProcessFormatType, 9);
  EXPECT_EQ(dlp.LogicLineName, "Mic");
  EXPECT_EQ(dlp.PhysicLineName, "MicP");
  EXPECT_EQ(model->memActiveProcesses.Rows[1].ProcessType, 4);
  EXPECT_EQ(model->memActiveProcesses.Rows[1].ProcessFormatType, 4);
  EXPECT_FALSE(model->memActiveProcessesCalcFields(model->memActiveProcesses.Rows[1]).isEmpty());
  EXPECT_FALSE(model->memActiveProcessesCalcFields(dlp).isEmpty());
  // Processing switched off: the line is told, the list empties.
  Feed("PROCESS", "000A00");
  EXPECT_EQ(changes.last(), "1:0");
  EXPECT_EQ(model->memActiveProcesses.RecordCount(), 0);
  // A lost link resets every bound indication by hardware id.
  changes.clear();
  model->ResetDspIndications();
  EXPECT_EQ(changes, QStringList{"1:0"});
}

// Each process of the stream is listed with its database type, and its text
// is described from that process's own parameters.
TEST_F(LiveReplies, ActiveProcessesByDatabaseTypeAndTheirParameters) {
  const int onBytes[] = {0, 3, 9, 15, 20, 25, 29, 42};
  struct Case {
    int process, databaseType;
  } cases[] = {{1, 14}, {2, 11}, {3, 2}, {4, 4}, {5, 3}, {6, 5}, {7, 6}, {8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.process);
    // Every byte carries its own value; the on bytes of the other processes
    // and the DLP segment byte are 0.
    QByteArray block;
    for (int i = 0; i < TDSPStream::BlockSize; ++i) {
      const bool otherOn =
          std::find(std::begin(onBytes), std::end(onBytes), i) != std::end(onBytes) && i != onBytes[c.process - 1];
      // Byte i holds i + 1, so the on byte of the chosen process is not 0 and a text read from the
      // wrong place differs. For process 3 that is byte 9 with 0A. Byte 45 stays 0, because a
      // compressor with a DLP segment would be listed as type 9.
      block += otherOn || i == 45 ? QByteArray("00") : QByteArray::number(i + 1, 16).rightJustified(2, '0');
    }
    Feed("PROCESSES", "000A01" + block);
    model->RefreshActiveProcesses();
    ASSERT_EQ(model->memActiveProcesses.RecordCount(), 1);
    const TActiveProcessRow row = model->memActiveProcesses.Rows[0];
    EXPECT_EQ(row.ProcessType, c.process);
    EXPECT_EQ(row.ProcessFormatType, c.databaseType);
    const TLVCPhysicItem* item = model->WorkingItem(10, true);
    ASSERT_TRUE(item && item->DSPStream);
    EXPECT_EQ(model->memActiveProcessesCalcFields(row),
              DescribeDspProcess(c.databaseType, item->DSPStream->ProcessText(c.process)));
  }
}

// --- VU meters, card changes, touch buttons, GPIO and monitors -----------------------------

TEST_F(LiveReplies, ActiveVuMeters) {
  int loaded = 0, listed = 0;
  QObject::connect(&model->Events(), &TLiveEvents::VuMetersLoaded, [&] { ++loaded; });
  QObject::connect(&model->Events(), &TLiveEvents::ActiveVuMetersUpdated, [&] { ++listed; });
  // VuMetersLoaded answers a pending request and is fired once for it, while ActiveVuMetersUpdated
  // comes with both replies, the empty one too.
  model->VuRequestPending = true;
  Feed("VUMETERS",
       "000A01"
       "000A01"
       "001402"
       "006301"
       "000B00");
  // 000A01 comes twice and is listed once, as an input; 001402 is position 20 as an output. The
  // input and output counts follow the listed rows, not the records.
  ASSERT_EQ(model->memActiveVu.RecordCount(), 2) << "a position without an item is not listed; 000B is an output";
  EXPECT_EQ(model->memActiveVu.Rows[0].Name, "MicP");
  EXPECT_EQ(model->memActiveVu.Rows[0].LogicLine, "Mic");
  EXPECT_EQ(model->memActiveVu.Rows[0].TypeDesc, "Input");
  EXPECT_EQ(model->memActiveVu.Rows[1].TypeDesc, "Output");
  EXPECT_EQ(model->ActiveInputVuCount, 1);
  EXPECT_EQ(model->ActiveOutputVuCount, 1);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(listed, 1);
  Feed("VUMETERS", "");
  EXPECT_EQ(loaded, 1) << "fired once for a pending request";
  EXPECT_EQ(listed, 2);
  // The request empties the table and its counts first.
  link->RequestVuMeters();
  EXPECT_EQ(model->memActiveVu.RecordCount(), 0);
  EXPECT_EQ(model->ActiveInputVuCount + model->ActiveOutputVuCount, 0);
  EXPECT_FALSE(model->IsVuMeterActive(10, 1));
}

TEST_F(LiveReplies, DspCardsWorkingAsVuMeterProcessors) {
  EXPECT_EQ(model->CountDspVuCards(), 0);
  const int first = inst.Kernel().AddBoard(1, 7, 20);
  const int second = inst.Kernel().AddBoard(1, 8, 20);
  inst.Kernel().AddBoard(1, 9, 20);
  // Only the first two boards are set to WorkMode 0. The third was added in the same way, apart
  // from its slot, and is not counted, so the count goes by mode.
  K(QStringLiteral("UPDATE QX420 SET WorkMode = 0 WHERE IdBoard IN (?, ?)"), {first, second});
  EXPECT_EQ(model->CountDspVuCards(), 2);
}

TEST_F(LiveReplies, CardChanges) {
  int refreshed = 0;
  QObject::connect(&model->Events(), &TLiveEvents::CardChangesUpdated, [&] { ++refreshed; });
  Feed("CARDCHANGES",
       "0204"
       "0204"
       "0709");
  ASSERT_EQ(model->memCardChanges.RecordCount(), 2) << "a change is listed once";
  // Slots come counted from 0 and are stored from 1: 0204 gives 3 and 5. The reference points into
  // the list and is good only until the next CARDCHANGES reply rebuilds it.
  const TCardChangeRow& known = model->memCardChanges.Rows[0];
  EXPECT_EQ(known.IdRack, 1);
  EXPECT_EQ(known.SourceSlot, 3);
  EXPECT_EQ(known.TargetSlot, 5);
  // Slots 25 and 5 both show the number 5; the letter tells them apart. A row without a model
  // gives an empty text.
  EXPECT_EQ(TdmLVCStatus::memCardChangesSlotGetText(known, 25), "F - 5");
  EXPECT_EQ(TdmLVCStatus::memCardChangesSlotGetText(known, known.TargetSlot), "R - 5");
  const TCardChangeRow& unknown = model->memCardChanges.Rows[1];
  EXPECT_TRUE(unknown.Model.isEmpty());
  EXPECT_TRUE(TdmLVCStatus::memCardChangesSlotGetText(unknown, 8).isEmpty());
  EXPECT_EQ(refreshed, 1);
  Feed("CARDCHANGES", "");
  EXPECT_EQ(model->memCardChanges.RecordCount(), 0);
  EXPECT_EQ(refreshed, 2);
}

TEST_F(LiveReplies, TouchButtons) {
  std::vector<int> told;
  QObject::connect(&model->Events(), &TLiveEvents::TouchButtons, [&](const std::vector<int>& b) { told = b; });
  Feed("TPBUTTON",
       "000701"
       "000501"
       "000701"
       "000500"
       "000300");
  // Each record is a button and its state, and the last state counts: 7 is named twice but listed
  // once, 5 is switched off again, and 3 was never on.
  EXPECT_EQ(told, std::vector<int>{7});
  Feed("TPBUTTONS",
       "0001"
       "0002");
  EXPECT_EQ(told, (std::vector<int>{1, 2}));
  QByteArray text = "old";
  TdmLVCStatus::AppendButtonRecord(0x12, true, text, "0001");
  EXPECT_EQ(text, "0001001201");
  // Offline, no action or button goes out.
  EXPECT_FALSE(model->SendExec(3, false));
  EXPECT_FALSE(model->SendTouchPanelButton("000101"));
}

TEST_F(LiveReplies, GpioModulationAndRealMonitors) {
  int panels = 0;
  QObject::connect(&model->Events(), &TLiveEvents::RefreshStatusPanels, [&] { ++panels; });
  Feed("INFOGPI", "0005");
  QString states;
  for (int i = 1; i <= 7; ++i) states += QString::number(link->GpiList().Find(1, i)->State);
  // Byte 00 is card 1 and 05 is binary 101, so GPI 1 and 3 are on. The digits are read from GPI 1
  // upwards.
  EXPECT_EQ(states, "1010000");
  Feed("INFOGPI", "0702");  // a card without GPIs: nothing to set
  EXPECT_EQ(panels, 2);
  Feed("INFOMUTE",
       "02"
       "01"
       "00");  // the output bit of card 3: no line watches it
  EXPECT_FALSE(link->MuteList().FindByLogicLine(1)->AnyActive());
  Feed("INFOMUTE",
       "02"
       "00"
       "01");
  EXPECT_TRUE(link->MuteList().FindByLogicLine(1)->AnyActive());

  int changes = 0;
  QObject::connect(link.get(), &TdmNetwork::RealMonitorChanged, [&] { ++changes; });
  Feed("REALMONITOR",
       "0203001101"
       "01");
  EXPECT_EQ(link->RealMonitors(), nullptr) << "no list before REALMONLIST";
  Feed("REALMONLIST",
       "0203001100"
       "0204001201");
  ASSERT_EQ(link->RealMonitors()->Count(), 2);
  Feed("REALMONITOR",
       "0209001101"
       "00");  // not listed, off
  EXPECT_EQ(link->RealMonitors()->Count(), 2);
  Feed("REALMONITOR",
       "0203003300"
       "01");  // listed: updated
  // The fields are 02 and 03 as the key, 0033 as the position, 00, which gives IOType 2, and 01
  // for on. The listed monitor takes the new values.
  EXPECT_EQ(link->RealMonitors()->Find(2, 3)->TdmPos, 0x33);
  EXPECT_EQ(link->RealMonitors()->Find(2, 3)->IOType, 2);
  Feed("REALMONITOR",
       "0204001201"
       "00");  // listed, off: removed
  EXPECT_EQ(link->RealMonitors()->Find(2, 4), nullptr);
  EXPECT_EQ(changes, 4);
}

// --- tasks and the broadcast relay -----------------------------------------------------------

TEST_F(LiveReplies, TasksKeepTheirObjects) {
  QList<TTask*> added, updated, changed;
  QObject::connect(link.get(), &TdmNetwork::TaskAdded, [&](TTask* t) { added << t; });
  QObject::connect(link.get(), &TdmNetwork::TaskUpdated, [&](TTask* t) { updated << t; });
  QObject::connect(link.get(), &TdmNetwork::TaskChanged, [&](TTask* t) { changed << t; });
  // In the body 0002 is IdSchedule, then come two times of six bytes, two further bytes, priority
  // 07, action 0009 and the action text. In the second time 64 01 18 1E 00 00 becomes 100 01 24 30
  // 00 00, which makes 13 digits instead of 12.
  const QByteArray body =
      "0002"
      "1F0C09173B00"
      "6401181E0000"
      "01"
      "04"
      "07"
      "0009"
      "0102";
  Feed("TASKADD", "0005" + body);
  ASSERT_EQ(added.size(), 1);
  TTask* task = added[0];
  EXPECT_EQ(task->Key, 5);
  EXPECT_EQ(task->StartText, "311209235900");
  EXPECT_EQ(task->EndText, "1000124300000") << "a byte of 100 gives three digits";
  EXPECT_EQ(task->Priority, 7);
  EXPECT_EQ(task->Action, 9);
  EXPECT_EQ(task->ActionText, "0102");
  // The same number again updates the listed task in place.
  Feed("TASKS",
       "0005"
       "0003" +
           body.mid(4));
  EXPECT_EQ(added.size(), 1);
  EXPECT_EQ(updated, QList<TTask*>{task});
  EXPECT_EQ(task->IdSchedule, 3);
  // Unknown numbers change nothing and call no event.
  Feed("TASKDEL", "0063");
  Feed("TASKUPD",
       "0063"
       "010118000000"
       "00"
       "00"
       "00"
       "0000");
  EXPECT_EQ(updated.size(), 1);
  EXPECT_TRUE(changed.isEmpty());
  Feed("TASKSTATUS",
       "0005"
       "0002"
       "1F0C09173B00"
       "02");
  EXPECT_EQ(changed, QList<TTask*>{task});
  EXPECT_EQ(task->Status, 2);
  Feed("TASKDEL", "0005");
  // A deletion is announced through TaskChanged as well. The pointers are not read any more, as
  // the task has left the list.
  EXPECT_EQ(changed.size(), 2);
  EXPECT_EQ(link->Tasks().Count(), 0);
}

TEST_F(LiveReplies, BroadcastRelay) {
  QList<QList<int>> events;
  QObject::connect(&model->Events(), &TLiveEvents::StatusEvent, [&](int a, int b, int c) {
    events << QList<int>{a, b, c};
  });
  QSignalSpy changed(link.get(), &TdmNetwork::ConfigurationChanged);
  // The first 00 ends the sub-word; another 00 stands before the user number.
  const QByteArray sound = StrToHex(QByteArrayView("ALSOUND")) +
                           "00"
                           "00";
  Feed("BXIN", sound +
                   "0001"
                   "0003"
                   "0004"
                   "0005");
  Feed("BXIN", sound +
                   "0002"
                   "0006"
                   "0007"
                   "0008");  // another user's
  EXPECT_EQ(events, (QList<QList<int>>{{3, 4, 5}}));
  Feed("BXIN", StrToHex(QByteArrayView("updatedb")) + "00");  // sub-words keep their case
  Feed("BXIN", StrToHex(QByteArrayView("OTHER")) + "00");
  // Neither lower-case updatedb nor the unknown OTHER counts, although reply words themselves are
  // found in either case.
  EXPECT_EQ(changed.count(), 0);
  Feed("BXIN", StrToHex(QByteArrayView("UPDATEDB")) + "00");
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(LiveRepliesOnline, AlarmSoundAcknowledgementGoesRoundTheStations) {
  QList<QList<int>> events;
  QObject::connect(&model->Events(), &TLiveEvents::StatusEvent, [&](int a, int b, int c) {
    events << QList<int>{a, b, c};
  });
  ASSERT_TRUE(model->SendAlarmSoundAck(3, 2, 1));
  ASSERT_TRUE(WaitUntil([&] { return !events.isEmpty(); }));
  EXPECT_EQ(events, (QList<QList<int>>{{3, 2, 1}}));
  EXPECT_EQ(Sent("BXALL"), QList<QByteArray>{StrToHex(QByteArrayView("ALSOUND")) + "0000"
                                                                                   "0001"
                                                                                   "0003"
                                                                                   "0002"
                                                                                   "0001"});
}

TEST_F(LiveRepliesOnline, VoipAnswersAndActions) {
  QList<QList<QVariant>> monitors;
  QObject::connect(link.get(), &TdmNetwork::VoipMonitor,
                   [&](int id, int first, int last, int port, const QString& a, int second) {
                     monitors << QList<QVariant>{id, first, last, port, a, second};
                   });
  ASSERT_TRUE(link->SendVoipMonitor(0x21, 1, 1, 5004, 3));
  ASSERT_TRUE(WaitUntil([&] { return !monitors.isEmpty(); }));
  EXPECT_EQ(monitors[0].mid(0, 4), (QList<QVariant>{0x21, 1, 1, 5004}));
  EXPECT_EQ(monitors[0][5], 3);
  // Actions and touch-panel buttons go out online; a profile without an
  // operate priority acts with priority 1.
  ASSERT_TRUE(model->SendExec(0x30, true));
  model->GetUserPriority = [] { return 0; };
  ASSERT_TRUE(model->SendExec(0x31, false));
  ASSERT_TRUE(model->SendTouchPanelButton("000701"));
  ASSERT_TRUE(model->SendGpo(0, 2, true));
  // SETGPO is the last request sent, and the connection keeps the order, so the EXEC and TPBUTTON
  // lines have arrived once it is there.
  ASSERT_TRUE(WaitUntil([&] { return !sim->ReceivedWord("SETGPO").isEmpty(); }));
  // Action 0030 goes out with priority 04 and 01 for on. For 0031 the profile gives 0, which is
  // sent as 01, and 00 stands for off.
  EXPECT_EQ(Sent("EXEC"), (QList<QByteArray>{"00300401", "00310100"}));
  EXPECT_EQ(Sent("TPBUTTON"), QList<QByteArray>{"000701"});
  // Card 0 and GPO 2 on the wire are card 1 and GPO 3 in the list.
  EXPECT_EQ(Sent("SETGPO"), QList<QByteArray>{"000201"});
  // The controller's answers come back as replies.
  ASSERT_TRUE(WaitUntil([&] { return link->GpoList().Find(1, 3)->State == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return model->TouchButtons() == std::vector<int>{7}; }));
}

// --- reconnection ---------------------------------------------------------------------

TEST_F(LiveRepliesOnline, ReconnectionForgetsWhatTheControllerNoLongerReports) {
  // As the program does: every connection asks for the full state.
  QObject::connect(link.get(), &TdmNetwork::Connected, [&] { link->RequestInitialState(); });
  sim->State.Crosspoints = {{10, 20}};
  // The fixture connected before the handler above was attached, so the first full state has to be
  // asked for by hand.
  ASSERT_TRUE(link->RequestInitialState());
  ASSERT_TRUE(WaitUntil([&] { return model->CrossPoints().Find(1, 2) != nullptr; }));
  EXPECT_EQ(StatusRow(Book(), 1, 2), "-1/-1/-1");

  // Dropped while the link was down; the link comes back by itself.
  sim->State.Crosspoints.clear();
  // State was changed without sending a reply, so the link can learn of the release only by
  // reconnecting.
  sim->DropStations();
  ASSERT_TRUE(WaitUntil([&] { return sim->ReceivedWord("REALMONLIST").size() == 2; }))
      << "the full state is asked for again";
  ASSERT_TRUE(Sync());
  // Full-state replies do not release crosspoints, so the pair can only vanish because the model
  // forgets its connections around the reconnection.
  EXPECT_EQ(model->CrossPoints().Find(1, 2), nullptr);
  EXPECT_EQ(StatusRow(Book(), 1, 2), "none");
}
