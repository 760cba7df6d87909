// Fuzzes the receive path of the controller link down to the live model:
// the bytes of a TCP stream are split into lines, unscrambled and dispatched
// to the real reply handlers, which update a live model built from a small
// book (in memory) with plain, stereo, data, multiplexer and internal lines,
// GPIO cards and alarms. The same bytes are also taken as a plain message
// and sent through a valid frame, so that every reply word and its handler
// is reached, and as VU and protection datagrams. After each input the
// model's invariants are checked; a broken one aborts.

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/HexCodec.h"
#include "control/core/LineFraming.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "database/SqliteDriver.h"
#include "platform/ProgramPaths.h"

using namespace talmaro;

namespace {

TdmNetwork* gLink = nullptr;
TdmLVCStatus* gModel = nullptr;
unsigned long long sink = 0;

void ReadAll(int, QByteArrayView fields) {
  // What a handler does: read fields from the front until none is left.
  while (!fields.isEmpty()) {
    sink += static_cast<unsigned>(TakeHexWord(fields));
    sink += static_cast<unsigned>(TakeHexByte(fields));
    sink += static_cast<unsigned>(HexToBytes(fields).size());
  }
}

// The tables the live model reads, and a few lines, cards and alarms.
const char* const kBook[] = {
    "CREATE TABLE SignalTypes (IdSignalType INTEGER PRIMARY KEY, Name TEXT, DoAudioProcess BIT)",
    "CREATE TABLE KernelPhysicalLine (IdKernelPhysicalLine INTEGER PRIMARY KEY, IdBoard INTEGER, LineNumber INTEGER, "
    "LineStyle INTEGER, IOType INTEGER)",
    "CREATE TABLE PhysicLines (IdPhysicLine INTEGER PRIMARY KEY, IdSignalType INTEGER, IdKernelLine INTEGER, Name "
    "TEXT, "
    "Alias TEXT, Blocked BIT, IOType INTEGER, Frequency INTEGER, BitRate INTEGER, Codec INTEGER)",
    "CREATE TABLE LogicLines (IdLogicLine INTEGER PRIMARY KEY, IdAccessProfile INTEGER, IdLogicLineType INTEGER, "
    "Alias TEXT, Name TEXT, IdRoutingMode INTEGER, AllowMixing BIT, IdHwLogicLine INTEGER, IdHwLogicIO INTEGER)",
    "CREATE TABLE PLLayers (IdLogicLine INTEGER, CrossLayer INTEGER, IdPhysicLine INTEGER, TdmPos INTEGER, "
    "TdmInPos INTEGER)",
    "CREATE TABLE BoardModel (IdBoardModel INTEGER PRIMARY KEY, Model TEXT, Description TEXT, NumGPI INTEGER, "
    "NumGPO INTEGER)",
    "CREATE TABLE Board (IdBoard INTEGER PRIMARY KEY, IdRack INTEGER, RackSlot INTEGER, BoardModel INTEGER)",
    "CREATE TABLE QX415 (IdBoard INTEGER, Link INTEGER, QX416Link INTEGER, MaxBitRate INTEGER)",
    "CREATE TABLE QX416 (IdBoard INTEGER, MaxBitRate INTEGER)",
    "CREATE TABLE QX420 (IdBoard INTEGER, WorkMode INTEGER)",
    "CREATE TABLE SystemEvents (IdSystemEvent INTEGER PRIMARY KEY, Name TEXT, Description TEXT, EventType INTEGER)",
    "CREATE TABLE SystemEventsType (EventType INTEGER PRIMARY KEY, Description TEXT)",
    "CREATE TABLE Macros (IdMacro INTEGER PRIMARY KEY, Name TEXT)",
    "CREATE TABLE AlarmFunctions (IdAlarmFunction INTEGER PRIMARY KEY, IdEventSourceType INTEGER, IdAccessProfile "
    "INTEGER, Name TEXT, Alias TEXT, idMacroON INTEGER, idMacroOFF INTEGER, InitDelay INTEGER, EndDelay INTEGER, "
    "EventData TEXT, IdHwEvent INTEGER)",
    "CREATE TABLE Users (IdUser INTEGER PRIMARY KEY, UserName TEXT, DESTEMAIL TEXT, HOST TEXT, EUSER TEXT, EPWD TEXT)",
    "CREATE TABLE StatusConnections (IdConnection INTEGER PRIMARY KEY AUTOINCREMENT, InputLine INTEGER, OutputLine "
    "INTEGER, Connected BIT DEFAULT 0, ConnectPriority INTEGER DEFAULT -1, ProtectPriority INTEGER DEFAULT -1, "
    "IdColor INTEGER, IdUser INTEGER, IdConnType INTEGER, DatetimeInfo DATETIME, Comment VARCHAR(255))",
    "INSERT INTO SignalTypes VALUES (1, 'Audio', -1)",
    "INSERT INTO BoardModel VALUES (1, 'QX401', 'Analogue', 0, 0), (15, 'QX415', 'Multiplexer', 0, 0), "
    "(30, 'QX430', 'Controller', 4, 4)",
    "INSERT INTO Board VALUES (1, 1, 3, 1), (2, 1, 1, 30), (3, 1, 5, 15)",
    "INSERT INTO QX415 VALUES (3, 0, 0, 2048)",
    "INSERT INTO KernelPhysicalLine VALUES (1, 1, 1, 1, 1), (2, 1, 2, 1, 1), (3, 1, 5, 1, 2), (4, 1, 6, 1, 2), "
    "(5, 3, 1, 6, 1), (6, 3, 2, 5, 2)",
    "INSERT INTO PhysicLines VALUES (1, 1, 1, 'In1', '', 0, 1, 0, 0, 0), (2, 1, 2, 'In2', '', 0, 1, 0, 0, 0), "
    "(3, 1, 3, 'Out1', '', 0, 2, 0, 0, 0), (4, 1, 4, 'Out2', '', 0, 2, 0, 0, 0), "
    "(5, 1, 5, 'Data', '', 0, 1, 0, 384, 1), (6, 1, 6, 'Mpx', '', 0, 2, 2, 3, 5), (7, 1, 1, 'Bi', '', 0, 1, 0, 0, 0)",
    "INSERT INTO LogicLines VALUES (1, 0, 1, 'a', 'Mono', 2, 0, 1, NULL), (2, 0, 1, 'b', 'Stereo', 1, 0, 2, NULL), "
    "(3, 0, 2, 'c', 'Out', 1, -1, 1, NULL), (4, 0, 2, 'd', 'StOut', 3, 0, 2, NULL), "
    "(5, 0, 1, 'e', 'Data', 1, 0, 3, NULL), (6, 0, 2, 'f', 'Mpx', 1, 0, 3, NULL), "
    "(7, 0, 1, 'g', 'Internal', 1, 0, 4, NULL), (8, 0, 3, 'h', 'Bi', 1, 0, 5, 6), "
    "(9, 0, 4, 'i', 'Conf', 3, 0, 7, 8)",
    "INSERT INTO PLLayers VALUES (1, 0, 1, 1, 1), (2, 0, 1, 1, 1), (2, 1, 2, 2, 2), (3, 0, 3, 3, 3), (4, 0, 3, 3, 3), "
    "(4, 1, 4, 4, 4), (5, 0, 5, 30, 30), (6, 0, 6, 40, 40), (7, 0, NULL, 9, 9), (8, 0, 7, 12, 12), "
    "(9, 0, 2, 2, 2), (9, 1, 4, 4, 4)",
    "INSERT INTO SystemEvents VALUES (1, 'CARDFAIL', 'Card Failure', 1)",
    "INSERT INTO SystemEventsType VALUES (1, 'Alarm')",
    "INSERT INTO AlarmFunctions VALUES (1, 1, 0, 'Card', 'c', NULL, NULL, 0, 0, '01030109', 1), "
    "(2, 11, 0, 'Silence', 's', NULL, NULL, 0, 0, '0400010063', 2), (3, 1, 99, 'Secret', 's', NULL, NULL, 0, 0, '', 3)",
    // No alarm address: the fuzzer sends no mail.
    "INSERT INTO Users VALUES (1, 'Admin', '', '', '', '')",
};

bool MakeModel() {
  QSqlDatabase db = QSqlDatabase::addDatabase(SqliteDriverName(), QStringLiteral("fuzz_book"));
  db.setDatabaseName(QStringLiteral(":memory:"));
  if (!db.open()) return false;
  for (const char* sql : kBook)
    if (!QSqlQuery(db).exec(QString::fromLatin1(sql))) return false;
  gModel = new TdmLVCStatus(db);
  gModel->GetUserPriority = [] { return 3; };
  gModel->GetUserId = [] { return 1; };
  gModel->CanOperate = [](int profile) { return profile != 99; };
  if (!gModel->DataModuleCreate()) return false;
  gModel->ActiveProcessesOpen = true;
  // Listeners of the model's announcements run on every input, as windows do.
  QObject::connect(&gModel->Events(), &TLiveEvents::LogicDspChanged,
                   [](int id, bool on) { sink += static_cast<unsigned>(id) + on; });
  QObject::connect(&gModel->Events(), &TLiveEvents::CrosspointChanged,
                   [](int input, int state, int output) { sink += static_cast<unsigned>(input + state + output); });
  return true;
}

// The invariants of the model that no input may break.
void CheckModel() {
  TdmLVCStatus& m = *gModel;
  for (bool input : {true, false}) {
    for (int hw = 0; hw < (input ? m.InputLogicCount() : m.OutputLogicCount()); ++hw)
      if (const TLVCLogicItem* l = m.GetLogicItem(hw, input))
        for (int i = 0; i < l->CurrentLayers.Count(); ++i) {
          const TLVCPhysicItem* p = l->CurrentLayers.GetPhysicItem(i);
          if (!p || p->Users.IndexOf(l->HardwareId) < 0) std::abort();
        }
    for (int tdm = 0; tdm < (input ? m.InputPhysicCount() : m.OutputPhysicCount()); ++tdm)
      if (const TLVCPhysicItem* p = m.WorkingItem(tdm, input))
        for (int u = 0; u < p->Users.Count(); ++u)
          if (p->Users.GetItem(u)->CurrentLayers.LayerOfTdm(tdm) < 0) std::abort();
  }
  int on = 0;
  for (const TAlarmRow& r : m.memAlarms.Rows) on += r.AlarmON ? 1 : 0;
  if (on != m.ActiveAlarmCount) std::abort();
  int in = 0, out = 0;
  for (const TActiveVuRow& r : m.memActiveVu.Rows) ++(r.Type == 1 ? in : out);
  if (in != m.ActiveInputVuCount || out != m.ActiveOutputVuCount) std::abort();
  const TDspLoadTables& load = m.DspLoad();
  for (int r = 0; r < TDspLoadTables::RoleCount; ++r) {
    const auto& role = load.Roles[static_cast<size_t>(r)];
    if (role.Count != static_cast<int>(role.Cards.size()) || role.Sum < 0) std::abort();
    for (int card : role.Cards)
      if (load.Cards[static_cast<size_t>(card)].Role != r) std::abort();
  }
}

// What grows with every input without bound is emptied between inputs.
void ResetGrowingState() {
  gModel->Gains().InputGains.Clear();
  gModel->Gains().OutputGains.Clear();
  gModel->Gains().CrosspointGains.Clear();
  gModel->ClearCardChanges();
  gModel->TouchButtons().clear();
  gLink->ClearTasks();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QTemporaryDir folder;
  qputenv("XDG_CONFIG_HOME", QDir(folder.path()).filePath("config").toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  SetProgramFilePath(QDir(folder.path()).filePath("TalmaroLVC"));
  static QCoreApplication app(*argc, *argv);
  if (!MakeModel()) std::abort();
  gLink = new TdmNetwork(QString(), "CLIENT", 0);
  gLink->ClockSetter = [](const QDateTime&) { return true; };
  gLink->SetStatusModel(gModel);
  gModel->SetNetwork(gLink);
  for (int i = 0; i < rwReplyWordCount; ++i) gLink->SetReplyHook(i, ReadAll);
  gLink->SetVuLevelsHook([](QByteArrayView t) { sink += static_cast<unsigned long long>(t.size()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  // As a TCP stream from the controller, read in one piece; a line end
  // closes a last line without one.
  gLink->ReceiveChunk(bytes);
  gLink->ReceiveChunk("\n");

  // As the plain text of a message that passed its checksum.
  const QByteArray framed = "Q" + ScrambleLineWithKey(bytes, static_cast<int>(size % 255) + 1);
  gLink->ipwIPPortDataIn(framed);
  if (UnscrambleLine(QByteArrayView(framed).sliced(1)).size() != ((bytes.size() + 1) / 2) * 2) std::abort();

  // The configuration windows closing (nothing goes out: no controller).
  if (size > 0 && data[0] == 'M') {
    gModel->CopyPhysicItemsForEdit();
    gModel->SendMpxChanges();
    gModel->ApplyMpxChanges();
  }

  // As datagrams.
  gLink->ipwMCastDataIn(bytes.toByteArray(), QString());
  gLink->ipwDEMODataIn(QByteArray("MXPROT") + bytes.toByteArray());

  CheckModel();
  ResetGrowingState();
  return 0;
}
