/*
 * Builds an operator station around two databases and lets a test push controller replies into it
 * and inspect the result. SetUp stops once the book is filled, so a test can still add rows before
 * it builds the model through MakeModel, Offline or Online. Replies then reach the link directly
 * with Feed, or over TCP from the simulator, with Sync marking the point where they have been
 * handled. The link and the model hold raw pointers to one another, which fixes the order of
 * teardown. State turns model and link into comparable text, and ExpectConsistent checks
 * cross-references and counters that have to hold after whatever reply was fed.
 */
#pragma once
// An operator station as the tests of the reply handlers need it: a real
// kernel and book made from the templates (the kernel attached to the
// book), the live model built from them, and a controller link bound to the
// model, either offline (lines handed to its receive procedure) or connected
// to the simulated controller over loopback TCP.
//
// The book: frame 1 (master) with an analogue card in slot 3, the controller
// card in slot 1 (GPI and GPO) and a multiplexer card in slot 5.
//   inputs  hw 1 "Mic"      TDM 10 (layer 0)
//           hw 9 "Stereo"   TDM 11 and 12 (layers 0, 1)
//           hw 6 "Data"     TDM 30, a data line of the multiplexer card
//           hw 8 "Internal" TDM 2, no physical line
//   outputs hw 2 "Spk"      TDM 20, mixing
//           hw 10 "StOut"   TDM 21 and 22 (layers 0, 1)
//           hw 7 "Mpx"      TDM 40, an audio line of the multiplexer card
// Alarms (hardware event: name): 5 "CardFail" (the analogue card, macros
// "On" and "Off"), 6 "Silence" (audio presence of Mic and of an unknown
// line, threshold code 4), 7 "Secret" (access profile 99).

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSignalSpy>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

#include "common/HexCodec.h"
#include "control/core/LineFraming.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "database/SqlHelpers.h"
#include "framesim/FrameSimulator.h"
#include "support/TestUtil.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {

// A kernel and a book made from the templates, with helpers that add rows.
class LiveBook : public ::testing::Test {
 protected:
  // The kernel has to run before the book is added. Both steps belong to the shared installation,
  // which later supplies the connections used by the SQL helpers below.
  void SetUp() override {
    inst.StartWithKernel();
    ASSERT_GT(inst.AddBook(), 0);
  }

  QSqlDatabase Book() { return inst.Engine().ConnBook(); }
  QSqlDatabase Kernel() { return inst.Engine().ConnKernel(); }
  // K runs a statement on the kernel connection and B on the book connection. Rack, board and
  // kernel line rows go through K; physical lines, logic lines, layers, macros and alarms go
  // through B.
  void K(const QString& sql, const QVariantList& values = {}) { ExecSql(Kernel(), sql, values); }
  void B(const QString& sql, const QVariantList& values = {}) { ExecSql(Book(), sql, values); }

  // Finds the generated id of a kernel line from its card and its number on that card. The card
  // must have been added first, because its id is part of the search.
  int KernelLine(int idBoard, int lineNumber) {
    return SqlValue(Kernel(),
                    QStringLiteral("SELECT IdKernelPhysicalLine FROM KernelPhysicalLine WHERE IdBoard = ? AND "
                                   "LineNumber = ?"),
                    {idBoard, lineNumber})
        .toInt();
  }
  // A physical line of the book on a kernel line; Blocked false.
  int PhysicLine(const QString& name, const QVariant& kernelLine, int ioType, int frequency = 0, int bitRate = 0,
                 int codec = 0) {
    // Signal type 1 is fixed here and matches the row that AddFrameWithCards inserts. Name and
    // alias differ, so a test can tell which of the two a piece of code shows. The explicit
    // QString makes the concatenation a real string even where the plus operator yields a string
    // builder expression, which a QVariant cannot take. The returned id is the one the database
    // generated, as Layer needs it.
    QSqlQuery q =
        OpenSql(Book(),
                QStringLiteral("INSERT INTO PhysicLines (IdSignalType, IdKernelLine, Name, Alias, Blocked, "
                               "IOType, IsMIC, Frequency, BitRate, Codec) VALUES (1, ?, ?, ?, 0, ?, 0, ?, ?, ?)"),
                {kernelLine, name, QString(name + QStringLiteral("-alias")), ioType, frequency, bitRate, codec});
    return q.lastInsertId().toInt();
  }
  void LogicLine(int id, int type, int mode, bool mixing, int hwLine, const QVariant& hwIO, const QString& name) {
    // True is stored as -1 and false as 0, the same form DoAudioProcess gets below. Access profile
    // 1 is fixed, which the CanOperate callback of LiveStation accepts. The caller picks
    // IdLogicLine itself, and it is a different number from IdHwLogicLine.
    B(QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdAccessProfile, IdLogicLineType, Alias, Name, "
                     "IdRoutingMode, AllowMixing, IdHwLogicLine, IdHwLogicIO) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?)"),
      {id, type, QString(name + QStringLiteral("-a")), name, mode, mixing ? -1 : 0, hwLine, hwIO});
  }
  // Ties one layer of a logic line to a physical line and a TDM position. Both idPhysicLine and
  // tdm are variants so that a caller can store NULL, for instance for a line without a physical
  // one. The first argument is IdLogicLine, not the hardware number.
  void Layer(int idLogicLine, int layer, const QVariant& idPhysicLine, const QVariant& tdm, int tdmIn) {
    B(QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, TdmPos, TdmInPos) "
                     "VALUES (?, ?, ?, ?, ?)"),
      {idLogicLine, layer, idPhysicLine, tdm, tdmIn});
  }

  // Frame 1, master of itself, with an analogue card in slot 3, the
  // controller card (GPI and GPO) in slot 1 and a multiplexer card in slot
  // 5 with a data input (line 1) and an audio output (line 2); the signal
  // type 1 "Audio".
  void AddFrameWithCards() {
    // The rack row comes first, then the row that makes frame 1 its own master, then the boards
    // that sit in frame 1.
    K(QStringLiteral("INSERT INTO Rack (IDRACK, NAME, IP1, Port1) VALUES (1, 'F1', '10.0.0.1', 2000)"));
    K(QStringLiteral("INSERT INTO RACKS (IdMasterRack, IdSlaveRack) VALUES (1, 1)"));
    analogue = inst.Kernel().AddBoard(1, 3, 1);
    controller = inst.Kernel().AddBoard(1, 1, 30);
    mpx = inst.Kernel().AddBoard(1, 5, 15);
    // The ids are checked before they are used as IdBoard below and in the lookups of BuildBook,
    // so a failed insert shows up here and not as a missing line later.
    ASSERT_GT(analogue, 0);
    ASSERT_GT(controller, 0);
    ASSERT_GT(mpx, 0);
    K(QStringLiteral("INSERT INTO KernelPhysicalLine (IdBoard, LineNumber, LineStyle, IOType) VALUES (?, 1, 6, 1), "
                     "(?, 2, 5, 2)"),
      {mpx, mpx});
    B(QStringLiteral("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES (1, 'Audio', -1)"));
  }

  // As a member of the base class it is destroyed after the members of LiveStation. The model
  // depends on that, since it is given a pointer to this kernel and a connection to this book.
  Installation inst;
  // Board ids, 0 until AddFrameWithCards has run.
  int analogue = 0, controller = 0, mpx = 0;
};

// Adds the filled book, the model, the link and the simulator to the base fixture. After SetUp the
// three pointers are still null: Offline needs no simulator, and both Offline and Online build a
// model if the test has not made one.
class LiveStation : public LiveBook {
 protected:
  void SetUp() override {
    // The base part must come first, because BuildBook writes to the kernel and the book that it
    // opens.
    LiveBook::SetUp();
    BuildBook();
  }
  void TearDown() override {
    // The model lets go of the link before the link is destroyed, so it is not left with a
    // dangling pointer. The link goes before the model because it holds a raw pointer to it, and
    // the simulator goes last so that the link closes while its peer still exists. The check
    // covers tests that built no model.
    if (model) model->SetNetwork(nullptr);
    link.reset();
    model.reset();
    sim.reset();
  }

  // A line of one layer per given position (TdmPos and TdmInPos alike).
  void Layer(int idLogicLine, int layer, const QVariant& idPhysicLine, int tdm) {
    // The qualified name is needed: the Layer declared here hides the one of the base class, which
    // takes separate positions for TdmPos and TdmInPos.
    LiveBook::Layer(idLogicLine, layer, idPhysicLine, tdm, tdm);
  }
  void LogicLine(int id, int type, bool mixing, int hw, const QString& name) {
    // Fixes routing mode 1 and a NULL IdHwLogicIO, which the lines of this book have in common. A
    // test that needs other values calls the base version by its qualified name.
    LiveBook::LogicLine(id, type, 1, mixing, hw, QVariant(), name);
  }

  void BuildBook() {
    // The rows are made in order of dependence: cards, then physical lines on their kernel lines,
    // then logic lines, then the layers that join the two. Each step uses ids from the steps
    // before.
    AddFrameWithCards();
    const int mic = PhysicLine(QStringLiteral("MicP"), KernelLine(analogue, 1), 1);
    const int left = PhysicLine(QStringLiteral("LeftP"), KernelLine(analogue, 2), 1);
    const int right = PhysicLine(QStringLiteral("RightP"), KernelLine(analogue, 3), 1);
    const int spk = PhysicLine(QStringLiteral("SpkP"), KernelLine(analogue, 5), 2);
    const int outL = PhysicLine(QStringLiteral("OutLP"), KernelLine(analogue, 6), 2);
    const int outR = PhysicLine(QStringLiteral("OutRP"), KernelLine(analogue, 7), 2);
    // The id is generated on insert, so it is kept for SampleReplies, which has to write it into
    // the rwMpxChg reply.
    physOutR = outR;
    // The last three values are frequency, bit rate and codec. They are given just for the two
    // multiplexer lines; the analogue lines keep the default 0.
    const int data = PhysicLine(QStringLiteral("DataP"), KernelLine(mpx, 1), 1, 0, 384, 1);
    const int mux = PhysicLine(QStringLiteral("MpxP"), KernelLine(mpx, 2), 2, 2, 3, 5);
    LogicLine(1, 1, false, 1, QStringLiteral("Mic"));
    LogicLine(2, 2, true, 2, QStringLiteral("Spk"));
    LogicLine(3, 1, false, 9, QStringLiteral("Stereo"));
    LogicLine(4, 2, false, 10, QStringLiteral("StOut"));
    LogicLine(5, 1, false, 6, QStringLiteral("Data"));
    LogicLine(6, 2, false, 7, QStringLiteral("Mpx"));
    LogicLine(7, 1, false, 8, QStringLiteral("Internal"));
    Layer(1, 0, mic, 10);
    Layer(2, 0, spk, 20);
    Layer(3, 0, left, 11);
    Layer(3, 1, right, 12);
    Layer(4, 0, outL, 21);
    Layer(4, 1, outR, 22);
    Layer(5, 0, data, 30);
    Layer(6, 0, mux, 40);
    // A NULL physical line with a TDM position gives the model an input that exists on the bus but
    // has no card line behind it.
    Layer(7, 0, QVariant(), 2);
    // The macros precede the alarms because CardFail refers to them by the ids 1 and 2.
    B(QStringLiteral("INSERT INTO Macros (IdMacro, Name) VALUES (1, 'On'), (2, 'Off')"));
    B(
        QStringLiteral("INSERT INTO AlarmFunctions (IdEventSourceType, IdAccessProfile, Name, Alias, idMacroON, "
                       "idMacroOFF, InitDelay, EndDelay, EventData, IdHwEvent) VALUES "
                       "(1, 0, 'CardFail', 'cf', 1, 2, 500, 100, '01030109', 5), "
                       "(11, NULL, 'Silence', 'si', NULL, NULL, 0, 0, '0400010063', 6), "
                       "(1, 99, 'Secret', 'se', NULL, NULL, 0, 0, '', 7), "
                       "(1, 0, 'NoEvent', 'ne', NULL, NULL, 0, 0, '', NULL)"));
  }

  // The model on the book; the user is 1 (the kernel's Admin), priority 4,
  // who may operate everything but access profile 99.
  void MakeModel() {
    model = std::make_unique<TdmLVCStatus>(Book(), &inst.Kernel());
    // The callbacks are set before DataModuleCreate, so they are in place for whatever it loads.
    // GetUserId reads the member at the time of the call, so a test can change userId after the
    // model is built; the priority is a constant.
    model->GetUserPriority = [] { return 4; };
    model->GetUserId = [this] { return userId; };
    model->CanOperate = [](int profile) { return profile != 99; };
    ASSERT_TRUE(model->DataModuleCreate());
  }

  // A link without a controller, bound to the model: lines are handed to
  // its receive procedure.
  void Offline() {
    // A model the test made earlier is kept, along with changes made to it.
    if (!model) MakeModel();
    link = std::make_unique<TdmNetwork>(QString(), "CLIENT", 0);
    // Stands in for setting the clock of the machine, so a DATETIME reply in a test leaves the
    // real time alone and still counts as a success.
    link->ClockSetter = [](const QDateTime&) { return true; };
    // Both directions are bound: the link hands replies to the model, and the model gets the link.
    // TearDown undoes the second binding first.
    link->SetStatusModel(model.get());
    model->SetNetwork(link.get());
  }

  // A link connected to the simulated controller, bound to the model.
  void Online() {
    if (!model) MakeModel();
    sim = std::make_unique<sim::TFrameSimulator>();
    // Port 0 asks the system for a free port, so tests can run side by side. The real numbers are
    // known only after Start, which is why the TIMEPORT setting and the link are made afterwards.
    ASSERT_TRUE(sim->Start(QHostAddress::LocalHost, 0, 0)) << sim->ListenError().toStdString();
    inst.WriteSetting(QStringLiteral("CONTROLLER"), QStringLiteral("Connect"), QStringLiteral("1"));
    inst.WriteSetting(QStringLiteral("CONTROLLER"), QStringLiteral("TIMEPORT"), QString::number(sim->TimePort()));
    link = std::make_unique<TdmNetwork>(QStringLiteral("127.0.0.1"), "CLIENT", sim->CommandPort());
    link->ClockSetter = [](const QDateTime&) { return true; };
    link->SetStatusModel(model.get());
    model->SetNetwork(link.get());
    QObject::connect(link.get(), &TdmNetwork::Connected, [] {});
    link->Open();
    // Both ends have to be ready: the simulator must have counted the station and received its
    // hello, and the link must report itself connected. A reply sent earlier could find no station
    // to go to.
    ASSERT_TRUE(
        WaitUntil([&] { return sim->StationCount() > 0 && !sim->StationHello(0).isEmpty() && link->IsConnected(); }));
  }

  // The line of one reply as the stream carries it, its end included.
  static QByteArray ReplyLine(const char* word, const QByteArray& fieldsHex) {
    // The word is written as hex and closed by a 00 byte, then the fields follow, already in hex.
    // A word AB with fields 0005 gives 4142, 00, 0005 before framing.
    return FrameLine(QByteArray(StrToHex(QByteArrayView(word)) + "00" + fieldsHex));
  }
  // One reply through the receive procedure, as its line arrives.
  void Feed(const char* word, const QByteArray& fieldsHex) {
    // The last character, the line end, is cut off, because the receive procedure gets lines
    // without it. The view points into a temporary that lives until the call returns.
    link->ipwIPPortDataIn(QByteArrayView(ReplyLine(word, fieldsHex)).chopped(1));
  }

  // Online: waits until every reply the simulator sent before has been
  // handled (a KALIVE sentinel is answered by nothing, so a GETDATETIME
  // round trip stands in: its DATETIME comes after them).
  bool Sync() {
    // The spy is made before the reply is sent so that the signal cannot be missed. The simulator
    // sends DATETIME without being asked; TCP keeps the order, so its arrival shows that the
    // earlier lines were read. The count is checked too, because wait reports just signals that
    // come while it is waiting.
    QSignalSpy time(link.get(), &TdmNetwork::DateTimeReceived);
    sim->SendReply("DATETIME", "0101180C0000");
    return time.wait(5000) || time.count() > 0;
  }

  // Gives the fields, without the word, of the lines the simulator got from the station with this
  // word. It needs Online, since the simulator is null otherwise.
  QList<QByteArray> Sent(const QByteArray& word) {
    QList<QByteArray> out;
    for (const auto& line : sim->ReceivedWord(word)) out << line.Fields;
    return out;
  }

  // One well-formed reply for every word of the table, for the book above,
  // in table order.
  QList<QPair<int, QByteArray>> SampleReplies() const {
    // After the three leading bytes come 69 more, zero except for byte 3 (01) and byte 4 (2A),
    // counted from 0.
    QByteArray processes = "000A01";
    for (int i = 0; i < 69; ++i) processes += i == 3 ? "01" : i == 4 ? "2A" : "00";
    QByteArray rvln;
    // One two-byte entry per output position: twenty zero entries for 0 to 19, then 800A for
    // position 20, the TDM position of Spk. Its low byte 0A is 10, the position of Mic.
    for (int out = 0; out < 20; ++out) rvln += "0000";
    rvln += "800A";
    // One task record, used by both rwTasks and rwTaskAdd behind a different two-byte prefix.
    const QByteArray task =
        "0002"
        "1F0C09173B00"
        "000000000000"
        "00"
        "01"
        "05"
        "0000"
        "AB12";
    // The id is known only at run time, so it is formatted as four hex digits here. This is why
    // the method needs a built book.
    const QByteArray outR = HexText(physOutR, 4);
    // Positions are hex: 000A and 0014 are TDM 10 and 20 (Mic and Spk), 000B and 0015 are 11 and
    // 21 (first layers of Stereo and StOut), and 0028 is 40 (Mpx). Changing a position in
    // BuildBook means changing these rows as well.
    return {{rwCrosspoint, "000A001401"},
            {rwCrosspoints, "000B001501"},
            {rwMxConn, "0001000203"},
            {rwMxPr, "0001000203"},
            {rwInputGain, "000A07"},
            {rwOutputGain, "001408"},
            {rwCrossGain, "000A001485"},
            {rwHardware, "020B0CFF03FF"},
            {rwFullMatrix, "000A0014"},
            {rwFullConnMx, "0001000205"},
            {rwFullProtMx, "0001000206"},
            {rwBookOk, ""},
            {rwBookErr, ""},
            {rwTcpu, "0201F403"},
            {rwDateTime, "1F0C18173B3B"},
            {rwVuMeters,
             "000A01"
             "001402"},
            {rwAlarm, "000501"},
            {rwBxIn, StrToHex(QByteArrayView("UPDATEDB")) + "00"},
            {rwTasks, "0001" + task},
            {rwTaskAdd, "0002" + task},
            {rwTaskUpd,
             "0001"
             "010118000000"
             "01"
             "00"
             "03"
             "0004"
             "CD"},
            {rwTaskDel, "0002"},
            {rwTaskStatus,
             "0063"
             "0002"
             "1F0C09173B00"
             "03"},
            {rwKAlive, ""},
            {rwGetProcesses, ""},
            {rwProcesses, processes},
            {rwProcess, "000A01"},
            {rwTest,
             "000A"
             "00"
             "01"
             "50"
             "10"},
            {rwCompressor,
             "000A"
             "01"
             "20"
             "01"
             "02"
             "03"
             "04"},
            {rwNoiseGate,
             "000A"
             "01"
             "30"
             "01"
             "02"
             "03"
             "04"},
            {rwDelay,
             "000A"
             "01"
             "00"
             "05"
             "02"
             "03"},
            {rwReverb,
             "000A"
             "01"
             "01"
             "02"
             "03"
             "04"},
            {rwPitchScaling,
             "000A"
             "01"
             "00"
             "03"
             "04"},
            {rwEqualizer,
             "000A"
             "01"
             "0A"
             "30"
             "05"
             "0B"
             "31"
             "06"
             "0C"
             "32"
             "07"
             "0D"
             "33"
             "08"},
            {rwFilter,
             "000A"
             "01"
             "03"
             "05"
             "06"},
            {rwSetAlarmStatus, ""},
            {rwHwInfo, "01"},
            {rwSetMpxChg, ""},
            {rwGetMpxChg, ""},
            {rwMpxChg,
             "02"
             "0004"
             "02"
             "01" +
                 outR +
                 "00"
                 "000000"
                 "01"},
            {rwCrossOverload, "000A001400"},
            {rwMultiplexer,
             "04"
             "01"
             "0028"
             "07"
             "23"},
            {rwCardChanges, "0204"},
            {rwVoipPlay,
             "0011"
             "0A000001"
             "1F40"
             "02"},
            {rwVoipRec,
             "0012"
             "0A000002"
             "1F41"
             "03"},
            {rwVoipMonitor,
             "0011"
             "01"
             "02"
             "0A000001"
             "1F40"
             "01"},
            {rwVoipMonList,
             "0011"
             "01"
             "02"
             "0A000001"
             "1F40"},
            {rwVoipInsert,
             "0013"
             "00"
             "04"
             "0A000003"
             "1F42"
             "00"},
            {rwVoipInsList,
             "0013"
             "00"
             "04"
             "0A000003"
             "1F42"},
            {rwFullRvln, rvln},
            {rwRealMonList,
             "02"
             "03"
             "0011"
             "00"},
            {rwRealMonitor,
             "02"
             "04"
             "0012"
             "01"
             "01"},
            {rwCrInfo,
             "000A0014"
             "00000005"
             "0007"
             "1F0C18173B3B"
             "02"
             "414200"},
            {rwInfoGpi, "0005"},
            {rwInfoGpo, "0003"},
            {rwInfoMute,
             "02"
             "00"
             "01"},
            {rwInfoGpis, "0006"},
            {rwInfoGpos, "0001"},
            {rwInfoMutes,
             "02"
             "00"
             "00"},
            {rwFiStatus, "0A0B"},
            {rwDlp,
             "000A"
             "01"
             "20"
             "01"
             "02"
             "03"
             "04"
             "21"
             "01"
             "02"
             "03"
             "04"},
            {rwTpButton, "000701"},
            {rwTpButtons, "00080009"}};
  }

  // What the model and the link hold, as text: equal texts, equal state.
  QString State() const {
    QStringList out;
    // A non-const reference can be taken in this const method because a const unique_ptr does not
    // make its target const. Entries are written in the order the model holds them, without
    // sorting, so a different order gives a different text.
    TdmLVCStatus& m = *model;
    for (int i = 0; i < m.CrossPoints().Count(); ++i) {
      const TCrossPoint* cp = m.CrossPoints().Items(i);
      out << QStringLiteral("cp %1>%2 c%3 p%4 l%5")
                 .arg(cp->InputLine)
                 .arg(cp->OutputLine)
                 .arg(cp->ConnectPriority)
                 .arg(cp->ProtectPriority)
                 .arg(cp->LayerCount);
    }
    for (int i = 0; i < m.Gains().InputGains.Count(); ++i)
      out << QStringLiteral("ig %1=%2").arg(m.Gains().InputGains.Item(i)->Key).arg(m.Gains().InputGains.Item(i)->Gain);
    for (int i = 0; i < m.Gains().OutputGains.Count(); ++i)
      out << QStringLiteral("og %1=%2")
                 .arg(m.Gains().OutputGains.Item(i)->Key)
                 .arg(m.Gains().OutputGains.Item(i)->Gain);
    out << QStringLiteral("xg %1").arg(m.Gains().CrosspointGains.Count());
    for (const TAlarmRow& r : m.memAlarms.Rows)
      out << QStringLiteral("alarm %1 on%2 c%3 e%4")
                 .arg(r.IdHwEvent)
                 .arg(r.AlarmON)
                 .arg(r.AlarmCondition)
                 .arg(r.IsEnabled);
    out << QStringLiteral("alarms %1").arg(m.ActiveAlarmCount);
    for (const TActiveVuRow& r : m.memActiveVu.Rows) out << QStringLiteral("vu %1/%2").arg(r.TdmPos).arg(r.Type);
    out << QStringLiteral("vus %1/%2").arg(m.ActiveInputVuCount).arg(m.ActiveOutputVuCount);
    for (const TCardChangeRow& r : m.memCardChanges.Rows)
      out << QStringLiteral("card %1 %2>%3").arg(r.IdRack).arg(r.SourceSlot).arg(r.TargetSlot);
    for (int b : m.TouchButtons()) out << QStringLiteral("button %1").arg(b);
    for (int r = 0; r < TDspLoadTables::RoleCount; ++r) {
      const auto& role = m.DspLoad().Roles[static_cast<size_t>(r)];
      out << QStringLiteral("role %1: %2 %3 %4").arg(r).arg(role.Count).arg(role.Sum).arg(role.Cards.size());
    }
    // Inputs are written first, then outputs. Hardware numbers without a logic line give null and
    // are skipped.
    for (bool input : {true, false})
      for (int hw = 0; hw < (input ? m.InputLogicCount() : m.OutputLogicCount()); ++hw)
        if (const TLVCLogicItem* l = m.GetLogicItem(hw, input))
          for (int i = 0; i < l->CurrentLayers.Count(); ++i)
            out << QStringLiteral("layer %1%2 %3@%4")
                       .arg(input ? "i" : "o")
                       .arg(hw)
                       .arg(l->CurrentLayers.GetItem(i)->Layer)
                       .arg(l->CurrentLayers.GetPhysicItem(i)->TdmPos);
    for (bool input : {true, false})
      for (int tdm = 0; tdm < (input ? m.InputPhysicCount() : m.OutputPhysicCount()); ++tdm)
        if (const TLVCPhysicItem* p = m.WorkingItem(tdm, input)) {
          QString line = QStringLiteral("item %1%2 f%3 b%4 c%5 e%6 a%7")
                             .arg(input ? "i" : "o")
                             .arg(tdm)
                             .arg(p->Frequency)
                             .arg(p->BitRate)
                             .arg(p->Codec)
                             .arg(p->Enabled)
                             .arg(p->ProcessActive);
          // The comma keeps unpadded hex bytes apart: 01 12 becomes 1,12, and 11 02 becomes 11,2,
          // where both would read 112 without it.
          if (p->DSPStream)
            for (std::uint8_t b : p->DSPStream->Bytes()) line += QString::number(b, 16) + QLatin1Char(',');
          out << line;
        }
    for (int slot = 1; slot <= 41; ++slot)
      if (const TLVCBoardMPXItem* b = m.FindBoardMpxItemBySlot(slot, true))
        out << QStringLiteral("board ") + b->GetHexText();
    for (int i = 0; i < link->Tasks().Count(); ++i)
      out << QStringLiteral("task %1 s%2").arg(link->Tasks().Item(i)->Id).arg(link->Tasks().Item(i)->Status);
    // Both lists get the same prefix and are told apart by their order, GPI before GPO.
    for (TGPXList* l : {&link->GpiList(), &link->GpoList()}) {
      QString bits;
      for (int i = 0; i < l->Count(); ++i) bits += QString::number(l->Items(i)->State);
      out << QStringLiteral("gpx ") + bits;
    }
    for (int i = 0; i < link->MuteList().Count(); ++i)
      out << QStringLiteral("mute %1").arg(link->MuteList().Items(i)->AnyActive());
    // The list of monitors may be null, in which case it adds nothing to the text.
    if (const TRealMonitorList* r = link->RealMonitors())
      for (int i = 0; i < r->Count(); ++i)
        out << QStringLiteral("rm %1/%2 %3")
                   .arg(r->Items(i)->MonitorCard)
                   .arg(r->Items(i)->MonitorLine)
                   .arg(r->Items(i)->TdmPos);
    return out.join(QLatin1Char('\n'));
  }

  // The invariants of the model that no reply may break.
  void ExpectConsistent() const {
    const TdmLVCStatus& m = *model;
    for (bool input : {true, false}) {
      for (int hw = 0; hw < (input ? m.InputLogicCount() : m.OutputLogicCount()); ++hw) {
        const TLVCLogicItem* l = m.GetLogicItem(hw, input);
        if (!l) continue;
        for (int i = 0; i < l->CurrentLayers.Count(); ++i) {
          const TLVCPhysicItem* p = l->CurrentLayers.GetPhysicItem(i);
          // An ASSERT, unlike the checks around it, because the next line dereferences the item.
          ASSERT_NE(p, nullptr);
          EXPECT_GE(p->Users.IndexOf(l->HardwareId), 0) << "a layer's item lists its logic line";
        }
      }
      // The same relation from the other side. The first pass requires that the items on TDM 11
      // and 12 list Stereo as a user; this one requires that each user listed on TDM 12 has a
      // layer there, which catches users left behind after a layer was removed.
      for (int tdm = 0; tdm < (input ? m.InputPhysicCount() : m.OutputPhysicCount()); ++tdm) {
        const TLVCPhysicItem* p = m.WorkingItem(tdm, input);
        if (!p) continue;
        for (int u = 0; u < p->Users.Count(); ++u) {
          EXPECT_GE(p->Users.GetItem(u)->CurrentLayers.LayerOfTdm(tdm), 0) << "a user of an item has a layer on it";
        }
      }
    }
    int on = 0;
    for (const TAlarmRow& r : m.memAlarms.Rows) {
      on += r.AlarmON ? 1 : 0;
      // A disabled alarm must have condition -1.
      EXPECT_TRUE(r.IsEnabled || r.AlarmCondition == -1);
    }
    EXPECT_EQ(m.ActiveAlarmCount, on);
    int in = 0, outs = 0;
    // The conditional yields the counter itself, so the increment hits one of the two: type 1
    // counts as input, other types as output.
    for (const TActiveVuRow& r : m.memActiveVu.Rows) ++(r.Type == 1 ? in : outs);
    EXPECT_EQ(m.ActiveInputVuCount, in);
    EXPECT_EQ(m.ActiveOutputVuCount, outs);
    // The checks run on a copy of the tables. The const_cast is there to call DspLoad from a const
    // method.
    TDspLoadTables load = const_cast<TdmLVCStatus&>(m).DspLoad();
    for (int r = 0; r < TDspLoadTables::RoleCount; ++r) {
      const auto& role = load.Roles[static_cast<size_t>(r)];
      EXPECT_EQ(role.Count, static_cast<int>(role.Cards.size()));
      EXPECT_GE(role.Sum, 0);
      // Every card in a role's list must name that role as its own. As a card holds a single role,
      // one that appears under two roles fails here.
      for (int card : role.Cards) EXPECT_EQ(load.Cards[static_cast<size_t>(card)].Role, r);
    }
    std::vector<int> buttons = const_cast<TdmLVCStatus&>(m).TouchButtons();
    // Sorting puts equal numbers side by side, so adjacent_find reaches the end only if no button
    // is listed twice: 7, 3, 7 becomes 3, 7, 7 and is caught. The sort works on a copy and leaves
    // the model's order alone.
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(std::adjacent_find(buttons.begin(), buttons.end()), buttons.end());
  }

  int physOutR = 0;
  int userId = 1;
  // Members are destroyed in reverse order of declaration, so link, model and simulator go in the
  // same order as in TearDown. Keep them declared this way.
  std::unique_ptr<sim::TFrameSimulator> sim;
  std::unique_ptr<TdmLVCStatus> model;
  std::unique_ptr<TdmNetwork> link;
};

}  // namespace talmaro::test
