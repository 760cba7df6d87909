#include "demodata/DemoData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <map>
#include <tuple>
#include <vector>

#include "common/HexCodec.h"
#include "common/ResourceIds.h"
#include "common/udmResources.h"
#include "control/views/PanelDefinition.h"
#include "control/views/udmLVCDatabase.h"
#include "database/SecurityObjects.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/SqliteDriver.h"
#include "database/udmAccessProfile.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database/udmTouchPanel.h"
#include "database/udmXYPanel.h"
#include "platform/DialogService.h"
#include "platform/PrivateFiles.h"
#include "platform/ProgramPaths.h"
#include "setup/book/XYPanelSetup.h"
#include "setup/book/uBookMacro.h"

namespace talmaro {

namespace {

// The cards of the demo frame, one of each family, in slot order.
struct TDemoCard {
  int Slot;
  int Model;
  const char* Label;
};
constexpr TDemoCard kCards[] = {
    {1, 1, "ANA"},    // analogue lines
    {2, 2, "DIG"},    // digital lines
    {3, 3, "MIC"},    // microphone/line inputs
    {4, 11, "MADI"},  // MADI link
    {5, 20, "DSP"},   // DSP card
    {7, 15, "MPX"},   // E1 multiplexer link
    // Two DSP cards the configuration build gives their roles (the outputs'
    // routing and the multiplexer channels' codecs).
    {8, 20, "DSP"},
    {9, 20, "DSP"},
};
// The controller card has its own place in the frame.
constexpr TDemoCard kController = {42, 30, "CPU"};
constexpr int kDspSlot = 5;
// The multiplexer card carries two audio channels each way and one data
// block of 192 kbit/s (its data input and output follow the audio lines).
constexpr int kMpxSlot = 7, kMpxChannels = 2, kMpxDataRate = 192;
// The codec of its audio channels: PCM of 15 kHz band (32 kHz, 16 bits).
constexpr int kMpxCodec = 1, kMpxFrequency = 3, kMpxBitRate = 2;
constexpr int kMultiplexStyle = 5, kDataStyle = 6;

constexpr unsigned kStudio = 1, kMaster = 2;

// The sub frame: a satellite of the demo frame through the MADI cards, with
// one card of each family the demo frame does not hold, but for the
// high-speed router card: a kernel with one puts the operator program in
// router mode, which the demo does not show.
constexpr char kSubFrameName[] = "Sub";
constexpr char kSubFrameAddress[] = "127.0.0.2";
constexpr TDemoCard kSubCards[] = {
    {1, 11, "MADI"},  // the satellite's end of the MADI link
    {2, 13, "LINK"},  // high-speed audio link
    {3, 14, "AOIP"},  // AoIP 32 channels
    {4, 16, "ETH"},   // Ethernet card
    {5, 17, "CU"},    // commentary control units
    {6, 18, "IP"},    // IP audio
    {7, 19, "VOIP"},  // VoIP card without channels
};
constexpr int kMadiSlot = 4;

// A logic line: its card, the card's n-th input or output for each layer
// (two layers make a stereo line) and its working groups. A conference line
// joins the card's n-th input (first layer) and its n-th output (second).
constexpr int kInputLine = 1, kOutputLine = 2, kConferenceLine = 4, kTestLine = 9;
struct TDemoLine {
  const char* Name;
  bool Input;
  int Slot;
  std::vector<int> Channels;
  unsigned Groups;
  int Type = 0;  // 0: an input or output line by Input
};

const std::vector<TDemoLine>& DemoLines() {
  static const std::vector<TDemoLine> lines = {
      {"CD Player", true, 1, {1, 2}, kStudio},
      {"Phone Hybrid", true, 1, {3}, kStudio},
      {"Playout 1", true, 2, {1, 2}, kStudio | kMaster},
      {"Playout 2", true, 2, {3, 4}, kStudio | kMaster},
      {"Mic Presenter", true, 3, {1}, kStudio},
      {"Mic Guest", true, 3, {2}, kStudio},
      {"Remote Studio", true, 4, {1, 2}, kStudio | kMaster},
      {"Codec Link", true, kMpxSlot, {1, 2}, kStudio | kMaster},
      {"Data In", true, kMpxSlot, {kMpxChannels + 1}, kMaster},
      // The test generator's line (an input only).
      {"Test Tone", true, 1, {4}, kStudio | kMaster, kTestLine},
      {"Studio Monitor", false, 1, {1, 2}, kStudio},
      {"Phone Send", false, 1, {3}, kStudio},
      {"Transmitter", false, 2, {1, 2}, kStudio | kMaster},
      {"Recorder", false, 2, {3, 4}, kStudio | kMaster},
      {"Remote Return", false, 4, {1, 2}, kStudio | kMaster},
      {"Codec Send", false, kMpxSlot, {1, 2}, kStudio | kMaster},
      {"Data Out", false, kMpxSlot, {kMpxChannels + 1}, kMaster},
      // Two conference lines, so that a conference take can join them.
      {"Studio Phone", true, 2, {5, 5}, kStudio, kConferenceLine},
      {"Commentary", true, 2, {6, 6}, kStudio | kMaster, kConferenceLine},
  };
  return lines;
}

// The salvo's crosspoints (input, output by name), taken together.
const std::vector<std::pair<const char*, const char*>>& SalvoCrosspoints() {
  static const std::vector<std::pair<const char*, const char*>> points = {
      {"CD Player", "Studio Monitor"}, {"Playout 1", "Transmitter"}, {"Remote Studio", "Recorder"}};
  return points;
}

// The action numbers a configuration build gives the salvo (take, release)
// and the macro that takes it.
constexpr int kSalvoTakeAction = 1, kSalvoReleaseAction = 2, kMacroAction = 3;
// The take of the weekly crosspoint schedule (its release is the next number).
constexpr int kCrosspointTakeAction = 10;
// The highest operate priority the profile editor offers.
constexpr int kDemoPriority = 31;

QString Tr(const char* text) { return Translate(QString::fromUtf8(text)); }

void CopyOrThrow(const QString& from, const QString& to) {
  if (!QFileInfo(from).isFile())
    throw EDatabaseError(Tr("The database template %1 is missing.").arg(QDir::toNativeSeparators(from)));
  QFile::remove(to);
  if (!QFile::copy(from, to))
    throw EDatabaseError(Tr("Cannot copy %1 to %2.").arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
  // A new database of the folder is the user's alone, whatever the
  // template's mode (a read-only one too: the copy is a working database).
  SetNewFileMode(to, QString());
}

// Sets the fields of the edit table's new row and posts it.
void PostRow(TBookTable& table, const std::vector<std::pair<QString, QVariant>>& values) {
  for (const auto& [column, value] : values) table.SetFieldValue(column, value);
  table.Post();
}

// The build of one folder: every step on the modules of one engine.
class TDemoFill {
 public:
  TDemoFill(const QString& folder, std::function<void(const QString&)> progress)
      : folder_(folder), progress_(std::move(progress)) {}

  // A VoIP card as well (for the VoIP monitor).
  bool WithVoip = false;
  // Names as long as their columns hold, times of every digit.
  bool LongNames = false;

  void Run(const QString& templates) {
    progress_(Tr("Copying the database templates"));
    MakePrivateFolder(folder_ + QStringLiteral("/Empty"));
    for (const char* name : {"EmptyKernel.zdb", "EmptyBook.zdb"})
      CopyOrThrow(templates + QString::fromLatin1(name),
                  folder_ + QStringLiteral("/Empty/") + QString::fromLatin1(name));
    CopyOrThrow(folder_ + QStringLiteral("/Empty/EmptyKernel.zdb"), folder_ + QStringLiteral("/Kernel.zdb"));

    TdmSQLEngine engine;
    engine.DataDir = folder_ + QLatin1Char('/');
    TdmKernel kernel(&engine);
    TdmBook::RegisterWithEngine(engine, kernel);
    engine_ = &engine;
    kernel_ = &kernel;
    progress_(Tr("Opening the kernel"));
    engine.OpenKernel();
    AddFrame();
    if (WithVoip) AddVoipCard();
    AddSubFrame();
    AddBook();
    AddUser();
    if (LongNames) Lengthen();
    progress_(Tr("Closing the databases"));
    engine.SetBookFile(QString());
    engine.SetKernelFile(QString());
    engine_ = nullptr;
    kernel_ = nullptr;
  }

 private:
  void Exec(bool onBook, const QString& sql, const QVariantList& values = {}) { engine_->ExecSQL(sql, onBook, values); }
  QVariant KernelValue(const QString& sql, const QVariantList& values) {
    return SqlValue(engine_->ConnKernel(), sql, values);
  }

  void AddFrame() {
    progress_(Tr("Kernel: frame \"%1\" at %2")
                  .arg(QString::fromLatin1(demo::FrameName), QString::fromLatin1(demo::FrameAddress)));
    // As the frame dialog stores a new frame: its data and VU ports, the
    // mask 255.255.0.0 and the blank addresses as 0.0.0.0.
    Exec(false,
         QStringLiteral("INSERT INTO Rack (NAME, ALIAS, IP1, IP2, ClusterIP, Gateway, McIP, IPMask, Port1, Portvu1) "
                        "VALUES (?, ?, ?, '0.0.0.0', '0.0.0.0', '0.0.0.0', '0.0.0.0', '255.255.0.0', ?, 2004)"),
         {QString::fromLatin1(demo::FrameName), QString::fromLatin1(demo::FrameName),
          QString::fromLatin1(demo::FrameAddress), demo::FramePort});
    idRack_ = KernelValue(QStringLiteral("SELECT max(IDRACK) FROM Rack"), {}).toInt();
    // The first frame of a kernel becomes its master.
    const int master = kernel_->GetMasterRackId();
    Exec(false, QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {master == -1 ? idRack_ : master, idRack_});
    Exec(false, QStringLiteral("UPDATE Rack SET IDHWFrame = IDRACK WHERE IDRACK = ?"), {idRack_});

    for (const TDemoCard& card : kCards) {
      const QString model =
          KernelValue(QStringLiteral("SELECT Model FROM BoardModel WHERE IdBoardModel = ?"), {card.Model}).toString();
      progress_(Tr("Kernel: card %1 in slot %2").arg(model).arg(card.Slot));
      kernel_->ValidateRackSlot(idRack_, card.Slot, 1, true);
      boards_[card.Slot] = AddBoard(card);
      labels_[card.Slot] = QString::fromLatin1(card.Label);
    }
    progress_(Tr("Kernel: controller card"));
    controller_ = AddBoard(kController);
    SetUpMultiplexer();
    // The DSP card works as the VU meter processor, as the card's editor
    // stores it (a new card is not set up).
    progress_(Tr("Kernel: the DSP card works as VU meter processor"));
    Exec(false, QStringLiteral("UPDATE QX420 SET WorkMode = 0 WHERE IdBoard = ?"), {boards_.at(kDspSlot)});
  }

  // The multiplexer card's channels and data block, as its editor stores
  // them and lays out their lines.
  void SetUpMultiplexer() {
    progress_(Tr("Kernel: the multiplexer card carries %1 channels and %2 kbit/s of data")
                  .arg(kMpxChannels)
                  .arg(kMpxDataRate));
    const int idBoard = boards_.at(kMpxSlot);
    Exec(false, QStringLiteral("UPDATE QX415 SET InChannels = ?, OutChannels = ?, MaxBitRate = ? WHERE IdBoard = ?"),
         {kMpxChannels, kMpxChannels, kMpxDataRate, idBoard});
    kernel_->ResizeQX415Lines(idBoard, kMpxChannels, kMpxChannels, kMpxDataRate);
  }

  // The sub frame, its cards and its MADI link from the demo frame's MADI
  // card (link 1 to the sub frame card's interface 1). The demo frame stays
  // the master.
  void AddSubFrame() {
    progress_(Tr("Kernel: frame \"%1\" at %2")
                  .arg(QString::fromLatin1(kSubFrameName), QString::fromLatin1(kSubFrameAddress)));
    Exec(false,
         QStringLiteral("INSERT INTO Rack (NAME, ALIAS, IP1, IP2, ClusterIP, Gateway, McIP, IPMask, Port1, Portvu1) "
                        "VALUES (?, ?, ?, '0.0.0.0', '0.0.0.0', '0.0.0.0', '0.0.0.0', '255.255.0.0', ?, 2004)"),
         {QString::fromLatin1(kSubFrameName), QString::fromLatin1(kSubFrameName), QString::fromLatin1(kSubFrameAddress),
          demo::FramePort});
    const int sub = KernelValue(QStringLiteral("SELECT max(IDRACK) FROM Rack"), {}).toInt();
    Exec(false, QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {idRack_, sub});
    Exec(false, QStringLiteral("UPDATE Rack SET IDHWFrame = IDRACK WHERE IDRACK = ?"), {sub});
    std::map<int, int> boards;
    for (const TDemoCard& card : kSubCards) {
      const QString model =
          KernelValue(QStringLiteral("SELECT Model FROM BoardModel WHERE IdBoardModel = ?"), {card.Model}).toString();
      progress_(Tr("Kernel: card %1 in slot %2 of frame \"%3\"")
                    .arg(model)
                    .arg(card.Slot)
                    .arg(QString::fromLatin1(kSubFrameName)));
      const int numSlots =
          KernelValue(QStringLiteral("SELECT NumSlots FROM BoardModel WHERE IdBoardModel = ?"), {card.Model}).toInt();
      const bool rear = card.Slot <= 21;
      kernel_->ValidateRackSlot(sub, rear ? card.Slot : card.Slot - 20, numSlots, rear);
      const int idBoard = kernel_->AddBoard(sub, card.Slot, card.Model);
      if (idBoard < 0) throw EDatabaseError(Tr("The kernel does not know the card model %1.").arg(card.Model));
      boards[card.Slot] = idBoard;
    }
    progress_(Tr("Kernel: MADI link from the demo frame to frame \"%1\"").arg(QString::fromLatin1(kSubFrameName)));
    kernel_->SetMadiSatellite(boards_.at(kMadiSlot), boards.at(1), 1, true);
    // The satellite routes nothing itself.
    kernel_->SetFrameTransportMode(sub);
  }

  // A VoIP card of two channels.
  void AddVoipCard() {
    constexpr TDemoCard card = {6, 19, "VOIP"};
    progress_(Tr("Kernel: VoIP card in slot %1").arg(card.Slot));
    kernel_->ValidateRackSlot(idRack_, card.Slot, 1, true);
    const int idBoard = AddBoard(card);
    Exec(false, QStringLiteral("UPDATE QX419 SET CHANNELS = 2 WHERE IdBoard = ?"), {idBoard});
    Exec(false,
         QStringLiteral("INSERT INTO VOIP (Slot, Channel, Codec, LocalPort, TdmIn, TdmOut) "
                        "VALUES (?, 1, 3, 6001, 0, 0), (?, 2, 3, 6002, 0, 0)"),
         {card.Slot, card.Slot});
  }

  int AddBoard(const TDemoCard& card) {
    const int idBoard = kernel_->AddBoard(idRack_, card.Slot, card.Model);
    if (idBoard < 0) throw EDatabaseError(Tr("The kernel does not know the card model %1.").arg(card.Model));
    return idBoard;
  }

  void AddBook() {
    progress_(Tr("Book: \"%1\"").arg(QString::fromLatin1(demo::BookName)));
    idBook_ = kernel_->AddBook();
    Exec(false, QStringLiteral("UPDATE BOOKS SET NAME = ?, ALIAS = ?, IsActive = -1 WHERE IDBOOK = ?"),
         {QString::fromLatin1(demo::BookName), QString::fromLatin1(demo::BookName), idBook_});
    kernel_->SetActiveBook(idBook_);
    book_ = qobject_cast<TdmBook*>(engine_->BookModule());
    if (!book_) throw EDatabaseError(Tr("The book module did not open."));

    Exec(true, QStringLiteral("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES (1, 'Audio', -1)"));
    Exec(true, QStringLiteral("INSERT INTO WorkingGroup (IdWorkingGroup, Name, Alias) VALUES (?, ?, ?), (?, ?, ?)"),
         {kStudio, QString::fromLatin1(demo::StudioGroup), QString::fromLatin1(demo::StudioGroup), kMaster,
          QString::fromLatin1(demo::MasterGroup), QString::fromLatin1(demo::MasterGroup)});
    progress_(Tr("Book: physical and logic lines"));
    for (const TDemoLine& line : DemoLines()) AddLogicLine(line);
    AddSalvo();
    AddMacro();
    AddConnectionTypes();
    AddGpioResources();
    AddAlarms();
    AddPanicFunction();
    AddVCU();
    AddSchedule();
    SetCodecFigures();
    SetProcessFigures();
    AddDspPresets();
    WriteHardwareNumbers();
  }

  // The book's codec DSP figures (PCM, Zol 3.5 kHz, G.722 and LD Extended
  // lines, then the lines at one time) allow the multiplexer card's PCM
  // channels both ways, as the DSP resources editor stores them.
  void SetCodecFigures() {
    progress_(Tr("Book: codec DSP figures"));
    const int pcm = 2 * kMpxChannels;
    const int figures[5] = {pcm, 0, 0, 0, pcm};
    for (int line = 1; line <= 5; ++line)
      Exec(true, QStringLiteral("UPDATE DSPData SET Ndata = ? WHERE IdDSP = 5 AND Line = ?"),
           {figures[line - 1], line});
  }

  // The book's DSP processes at one time: test tone generators only. They
  // run on the VU meter card, so the book asks for no processing card.
  void SetProcessFigures() {
    progress_(Tr("Book: DSP process figures"));
    constexpr int testGenerators = 4;
    Exec(true, QStringLiteral("UPDATE HwConfig SET NumPitch = ?, MaxConcurrent = ?"), {testGenerators, testGenerators});
  }

  // A preset in the libraries of the noise gate, the equaliser and the
  // compressor, so that the editors' preset lists show one.
  void AddDspPresets() {
    progress_(Tr("Book: DSP presets"));
    const std::tuple<const char*, const char*, const char*> presets[] = {
        {"NGPRESET", "Voice", "2A03243F15"},
        {"EQPRESET", "Speech", "092A091317001E240B374825"},
        {"COMPLIMIPRESET", "Broadcast", "1625242F19"},
    };
    for (const auto& [table, name, config] : presets)
      Exec(true, QStringLiteral("INSERT INTO %1 (Name, DSPConfig) VALUES (?, ?)").arg(QString::fromLatin1(table)),
           {QString::fromLatin1(name), QString::fromLatin1(config)});
  }

  // The physical line of the card's n-th input or output.
  int AddPhysicLine(const TDemoLine& line, bool input, int channel, const QString& alias) {
    const int idBoard = boards_.at(line.Slot);
    const int ioType = input ? 1 : 2;
    QSqlQuery q =
        OpenSql(engine_->ConnKernel(),
                QStringLiteral("SELECT k.IdKernelPhysicalLine, k.LineNumber, b.BoardModel, k.LineStyle "
                               "FROM KernelPhysicalLine k "
                               "INNER JOIN Board b ON b.IdBoard = k.IdBoard WHERE k.IdBoard = ? AND k.IOType = ? "
                               "ORDER BY k.LineNumber LIMIT 1 OFFSET ?"),
                {idBoard, ioType, channel - 1});
    if (!q.next())
      throw EDatabaseError(Tr("The card in slot %1 has no line %2 for \"%3\".")
                               .arg(line.Slot)
                               .arg(channel)
                               .arg(QString::fromLatin1(line.Name)));
    const int idKernelLine = q.value(0).toInt();
    const bool mic = kernel_->IsLineMic(idBoard, q.value(2).toInt(), q.value(1).toInt());
    const int style = q.value(3).toInt();
    q.finish();
    // A multiplexer channel carries its codec; a data line its band width.
    const bool multiplex = style == kMultiplexStyle, data = style == kDataStyle;
    const QString& label = labels_.at(line.Slot);
    const int id = ++physicLines_;
    book_->EditPhysicLine(-1, false);
    PostRow(*book_->Table(QStringLiteral("tbPhysicLines")),
            {{QStringLiteral("IdPhysicLine"), id},
             {QStringLiteral("IdSignalType"), 1},
             {QStringLiteral("IdKernelLine"), idKernelLine},
             {QStringLiteral("Name"),
              QStringLiteral("%1 %2 %3").arg(label, input ? QStringLiteral("IN") : QStringLiteral("OUT")).arg(channel)},
             {QStringLiteral("Alias"), alias},
             {QStringLiteral("IOType"), ioType},
             {QStringLiteral("IsMIC"), SqlBool(mic)},
             // The gain codes the lines wizard gives: microphone inputs 40,
             // microphone outputs 52, every other line 24.
             {QStringLiteral("Gain"), mic ? (input ? 40 : 52) : 24},
             {QStringLiteral("Codec"), multiplex ? kMpxCodec : 0},
             {QStringLiteral("Frequency"), multiplex ? kMpxFrequency : 0},
             {QStringLiteral("BitRate"), multiplex ? kMpxBitRate
                                         : data    ? kMpxDataRate
                                                   : 0}});
    return id;
  }

  void AddLogicLine(const TDemoLine& line) {
    const QString name = QString::fromLatin1(line.Name);
    std::vector<int> layers;
    const bool conference = line.Type == kConferenceLine;
    for (size_t i = 0; i < line.Channels.size(); ++i) {
      const QString side = conference                  ? (i == 0 ? QStringLiteral(" In") : QStringLiteral(" Out"))
                           : line.Channels.size() == 2 ? (i == 0 ? QStringLiteral(" L") : QStringLiteral(" R"))
                                                       : QString();
      layers.push_back(AddPhysicLine(line, conference ? i == 0 : line.Input, line.Channels[i], name + side));
    }
    // The next free id (one above the highest).
    const int id = book_->MaxLogicLineId();
    book_->EditLogicLine(-1, false);
    PostRow(*book_->Table(QStringLiteral("tbLogicLines")),
            {{QStringLiteral("IdLogicLine"), id},
             {QStringLiteral("IdAccessProfile"), 0},
             {QStringLiteral("IdLogicLineType"), line.Type    ? line.Type
                                                 : line.Input ? kInputLine
                                                              : kOutputLine},
             {QStringLiteral("Name"), name},
             {QStringLiteral("Alias"), name},
             {QStringLiteral("DisplayText"), name.left(7).toUpper()},
             {QStringLiteral("ShortDisplayText"), name.left(4).toUpper()},
             // The line editor fixes a conference line's routing to 3.
             {QStringLiteral("IdRoutingMode"), conference ? 3 : 2},
             {QStringLiteral("AllowMixing"), SqlBool(false)},
             {QStringLiteral("VuMeters"), SqlBool(false)},
             // As the line editor stores it: no fade.
             {QStringLiteral("ActiveFade"), SqlBool(false)}});
    for (size_t i = 0; i < layers.size(); ++i)
      Exec(true, QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (?, ?, ?)"),
           {id, static_cast<int>(i) + 1, layers[i]});
    AddToGroups(QStringLiteral("LogicLinesWG (IdLogicLine, IdWorkingGroup)"), id, line.Groups);
    lineIds_[name] = id;
  }

  void AddToGroups(const QString& table, int id, unsigned groups) {
    for (unsigned group : {kStudio, kMaster})
      if (groups & group)
        Exec(true, QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (?, ?)"), {id, group});
  }

  // Posts the new row of an edit table (its key given by the module) with
  // Name and Alias, no profile and no confirmation; answers the key.
  int PostNamedItem(const QString& table, const QString& key, const char* name,
                    std::vector<std::pair<QString, QVariant>> fields = {}) {
    TBookTable& t = *book_->Table(table);
    const int id = t.FieldValue(key).toInt();
    fields.insert(fields.end(), {{QStringLiteral("Name"), QString::fromLatin1(name)},
                                 {QStringLiteral("Alias"), QString::fromLatin1(name)},
                                 {QStringLiteral("IdAccessProfile"), 0},
                                 {QStringLiteral("AskConfirmation"), SqlBool(false)}});
    PostRow(t, fields);
    return id;
  }

  void AddSalvo() {
    progress_(Tr("Book: salvo \"%1\"").arg(QString::fromLatin1(demo::SalvoName)));
    book_->EditSalvo(-1, false);
    idSalvo_ = PostNamedItem(QStringLiteral("tbSalvos"), QStringLiteral("IdSalvo"), demo::SalvoName);
    int order = 0;
    for (const auto& [input, output] : SalvoCrosspoints())
      // Connect 0 takes the crosspoint, Protect 0 leaves it unprotected.
      Exec(true,
           QStringLiteral("INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine, Connect, Protect, [Order]) "
                          "VALUES (?, ?, ?, 0, 0, ?)"),
           {idSalvo_, lineIds_.at(QString::fromLatin1(input)), lineIds_.at(QString::fromLatin1(output)), ++order});
    AddToGroups(QStringLiteral("SalvosWG (IdSalvo, IdWorkingGroup)"), idSalvo_, kStudio | kMaster);
  }

  void AddMacro() {
    progress_(Tr("Book: macro \"%1\"").arg(QString::fromLatin1(demo::MacroName)));
    book_->EditMacro(-1, false);
    idMacro_ = PostNamedItem(QStringLiteral("tbMacros"), QStringLiteral("IdMacro"), demo::MacroName,
                             {{QStringLiteral("ShortDisplayText"), QStringLiteral("SHOW")}});
    // One step: take the salvo.
    const QString step = MakeSalvoResourceId(idSalvo_, true);
    Exec(true,
         QStringLiteral(
             "INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData, [Order]) VALUES (?, 4, ?, 1)"),
         {idMacro_, step});
    AddToGroups(QStringLiteral("MacrosWG (IdMacro, IdWorkingGroup)"), idMacro_, kStudio | kMaster);
  }

  // The kinds of connection the operator tags a take with, beside the
  // "Normal" every book has.
  void AddConnectionTypes() {
    progress_(Tr("Book: connection types"));
    TBookTable& t = *book_->Table(QStringLiteral("tbConnTypes"));
    if (!t.Active()) t.Open();
    for (const char* name : {"Live", "Recording"}) {
      t.Append({});
      PostRow(t, {{QStringLiteral("Name"), QString::fromLatin1(name)}});
    }
  }

  // The controller card's first GPI fires the macro; its first two GPOs
  // light the studio's on-air lamp (level) and ring its bell (pulse).
  void AddGpioResources() {
    progress_(Tr("Book: GPIO resources"));
    auto resource = [&](int ioType, int number) {
      return KernelValue(QStringLiteral("SELECT IdIOResource FROM IOResources WHERE IdBoard = ? AND IOType = ? "
                                        "ORDER BY IONumber LIMIT 1 OFFSET ?"),
                         {controller_, ioType, number - 1});
    };
    struct TResource {
      const char* Name;
      int IoType, Number, ActivationMode, Duration;
      bool FiresMacro;
    };
    const TResource resources[] = {
        {"Studio Door", 1, 1, 1, 0, true},
        {"On Air Lamp", 2, 1, 1, 0, false},
        {"Studio Bell", 2, 2, 2, 500, false},
    };
    for (const TResource& r : resources) {
      book_->EditLogicIOResource(-1, false);
      PostRow(*book_->Table(QStringLiteral("tbIOResources")),
              {{QStringLiteral("Name"), QString::fromLatin1(r.Name)},
               {QStringLiteral("Alias"), QString::fromLatin1(r.Name)},
               {QStringLiteral("IdAccessProfile"), 0},
               {QStringLiteral("IdIOResource"), resource(r.IoType, r.Number)},
               {QStringLiteral("IdMacroToFire"), r.FiresMacro ? QVariant(idMacro_) : QVariant()},
               {QStringLiteral("ActivationMode"), r.ActivationMode},
               {QStringLiteral("Duration"), r.Duration},
               {QStringLiteral("State"), 1},
               {QStringLiteral("Priority"), 1}});
      if (r.IoType == 2)
        gpos_.push_back(
            SqlValue(engine_->ConnBook(), QStringLiteral("SELECT MAX(IdLogicIOResource) FROM LogicIOResources"))
                .toInt());
    }
  }

  // A card failure of the DSP card (frame and slot) that runs the macro,
  // and silence on the transmitter's line (threshold code 4: -40 dB).
  void AddAlarms() {
    progress_(Tr("Book: alarm functions"));
    const QString cardFail = QString::fromLatin1(HexText(idRack_, 2) + HexText(kDspSlot, 2));
    const QString silence = QString::fromLatin1(HexText(4, 2) + HexText(lineIds_.at(QStringLiteral("Transmitter")), 4));
    struct TAlarm {
      const char* Name;
      int SourceType;
      QString EventData;
      QVariant MacroOn;
    };
    const TAlarm alarms[] = {
        {"DSP Card Failure", 1, cardFail, idMacro_},
        {"Transmitter Silence", 11, silence, QVariant()},
    };
    for (const TAlarm& a : alarms) {
      book_->EditAlarmFunction(-1, false);
      PostRow(*book_->Table(QStringLiteral("tbAlarms")), {{QStringLiteral("Name"), QString::fromLatin1(a.Name)},
                                                          {QStringLiteral("Alias"), QString::fromLatin1(a.Name)},
                                                          {QStringLiteral("IdAccessProfile"), 0},
                                                          {QStringLiteral("IdEventSourceType"), a.SourceType},
                                                          {QStringLiteral("EventData"), a.EventData},
                                                          {QStringLiteral("idMacroON"), a.MacroOn},
                                                          {QStringLiteral("InitDelay"), 0},
                                                          {QStringLiteral("EndDelay"), 0}});
    }
  }

  // The panic button runs the macro.
  void AddPanicFunction() {
    progress_(Tr("Book: panic function \"%1\"").arg(QString::fromLatin1(demo::PanicName)));
    book_->EditPanicFunction(-1, false);
    PostRow(*book_->Table(QStringLiteral("tbPanic")), {{QStringLiteral("Name"), QString::fromLatin1(demo::PanicName)},
                                                       {QStringLiteral("Alias"), QString::fromLatin1(demo::PanicName)},
                                                       {QStringLiteral("IdAccessProfile"), 0},
                                                       {QStringLiteral("IdMacroToFire"), idMacro_}});
    const int id =
        SqlValue(engine_->ConnBook(), QStringLiteral("SELECT MAX(IdPanicFunction) FROM PanicFunctions")).toInt();
    AddToGroups(QStringLiteral("PanicFunctionsWG (IdPanicFunction, IdWorkingGroup)"), id, kStudio | kMaster);
  }

  // A virtual control unit for the commentary positions: the transmitter
  // and the phone as program and coordination lines, the remote studio as
  // international sound at 0 dB (gain code 51).
  void AddVCU() {
    progress_(Tr("Book: VCU"));
    Exec(
        true,
        QStringLiteral("INSERT INTO VCU (Idprg_go, Idprg_rgo, Idprg_fb, Prg_name, Idcc_go, Idcc_rgo, Idcc_fb, CC_name, "
                       "Idtb_go, Idtb_fb, Idis, Idis2, is_gain) VALUES (0, ?, ?, 'Programme', 0, ?, ?, "
                       "'Coordination', 0, 0, ?, 0, 51)"),
        {lineIds_.at(QStringLiteral("Transmitter")), lineIds_.at(QStringLiteral("Playout 1")),
         lineIds_.at(QStringLiteral("Phone Send")), lineIds_.at(QStringLiteral("Phone Hybrid")),
         lineIds_.at(QStringLiteral("Remote Studio"))});
  }

  // The most characters Column of Table holds: the length its type
  // declares ("TEXT(30)"), 0 when it declares none.
  int ColumnLength(bool onBook, const QString& table, const QString& column) {
    QSqlQuery q = OpenSql(onBook ? engine_->ConnBook() : engine_->ConnKernel(),
                          QStringLiteral("PRAGMA table_info(%1)").arg(table));
    static const QRegularExpression length(QStringLiteral("\\((\\d+)\\)"));
    while (q.next())
      if (q.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
        return length.match(q.value(2).toString()).captured(1).toInt();
    return 0;
  }

  // Every name the windows show made as long as its column holds: the name
  // followed by words, so that names stay apart and read as names; the
  // short display texts filled with the widest capital. The user names stay
  // (the programs log on with them), and so does what other rows refer to
  // by value. The schedules run at 23:58:58 to 23:59:59.
  void Lengthen() {
    progress_(Tr("Book and kernel: names as long as they may be"));
    struct TColumn {
      bool OnBook;
      const char* Table;
      const char* Column;
      bool Capitals;  // a short display text
    };
    const TColumn columns[] = {
        {true, "LogicLines", "Name", false},
        {true, "LogicLines", "Alias", false},
        {true, "LogicLines", "DisplayText", true},
        {true, "LogicLines", "ShortDisplayText", true},
        {true, "PhysicLines", "Name", false},
        {true, "PhysicLines", "Alias", false},
        {true, "WorkingGroup", "Name", false},
        {true, "WorkingGroup", "Alias", false},
        {true, "Macros", "Name", false},
        {true, "Macros", "Alias", false},
        {true, "Macros", "ShortDisplayText", true},
        {true, "Salvos", "Name", false},
        {true, "Salvos", "Alias", false},
        {true, "LogicIOResources", "Name", false},
        {true, "LogicIOResources", "Alias", false},
        {true, "AlarmFunctions", "Name", false},
        {true, "AlarmFunctions", "Alias", false},
        {true, "PanicFunctions", "Name", false},
        {true, "PanicFunctions", "Alias", false},
        {true, "Schedule", "Name", false},
        {true, "Schedule", "Alias", false},
        {true, "XYPanel", "Alias", false},
        {true, "TouchPanel", "PanelName", false},
        {true, "TouchPanelButtons", "ButtonName", false},
        {true, "Views", "Name", false},
        {false, "Rack", "NAME", false},
        {false, "Rack", "ALIAS", false},
        {false, "Users", "Description", false},
        {false, "Groups", "Name", false},
        {false, "XYPANELS", "Name", false},
        {false, "BOOKS", "NAME", false},
        {false, "BOOKS", "ALIAS", false},
    };
    const QString words = QStringLiteral(" Main Studio Programme Feed Line For Broadcast Wide Names");
    for (const TColumn& c : columns) {
      const QString table = QString::fromLatin1(c.Table), column = QString::fromLatin1(c.Column);
      const int length = ColumnLength(c.OnBook, table, column);
      if (length <= 0) throw EDatabaseError(Tr("The column %1 of %2 declares no length.").arg(column, table));
      QSqlQuery rows = OpenSql(c.OnBook ? engine_->ConnBook() : engine_->ConnKernel(),
                               QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %1 IS NOT NULL").arg(column, table));
      std::vector<std::pair<qlonglong, QString>> names;
      while (rows.next()) names.emplace_back(rows.value(0).toLongLong(), rows.value(1).toString().trimmed());
      rows.finish();
      for (auto& [rowid, name] : names) {
        if (c.Capitals) {
          name = name.leftJustified(length, QLatin1Char('W'), true);
        } else {
          while (name.size() < length) name += words;
          name = name.left(length);
          // A name never ends in a blank (the programs trim it).
          if (name.endsWith(QLatin1Char(' '))) name[name.size() - 1] = QLatin1Char('W');
        }
        Exec(c.OnBook, QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table, column), {name, rowid});
      }
    }
    WidenTouchButtons();
    QSqlQuery times =
        OpenSql(engine_->ConnBook(), QStringLiteral("SELECT IdSchedule, ActionStartTime, ActionEndTime FROM Schedule"));
    std::vector<std::tuple<int, QDate, QDate>> schedules;
    while (times.next())
      schedules.emplace_back(times.value(0).toInt(), times.value(1).toDateTime().date(),
                             times.value(2).toDateTime().date());
    times.finish();
    for (const auto& [id, start, end] : schedules)
      Exec(true, QStringLiteral("UPDATE Schedule SET ActionStartTime = ?, ActionEndTime = ? WHERE IdSchedule = ?"),
           {QDateTime(start, QTime(23, 58, 58)), QDateTime(end, QTime(23, 59, 59)), id});
  }

  // The touch buttons as wide as their editor lets a name of their
  // field's length be (the name's width and 20 pixels; ten pixels a
  // character hold any name of the demo's 10 points), side by side as
  // before, and the panel around them.
  void WidenTouchButtons() {
    const int width = 10 * ColumnLength(true, QStringLiteral("TouchPanelButtons"), QStringLiteral("ButtonName")) + 20;
    QSqlQuery rows = OpenSql(engine_->ConnBook(), QStringLiteral("SELECT IdButton, IdTouchPanel FROM TouchPanelButtons "
                                                                 "ORDER BY IdTouchPanel, YPos, XPos"));
    std::vector<std::pair<int, int>> buttons;
    while (rows.next()) buttons.emplace_back(rows.value(0).toInt(), rows.value(1).toInt());
    rows.finish();
    std::map<int, int> right;  // by panel
    for (const auto& [button, panel] : buttons) {
      const int left = right.count(panel) ? right[panel] + 8 : 4;
      Exec(true, QStringLiteral("UPDATE TouchPanelButtons SET XPos = ?, ButtonWidth = ? WHERE IdButton = ?"),
           {left, width, button});
      right[panel] = left + width;
    }
    for (const auto& [panel, edge] : right)
      Exec(true, QStringLiteral("UPDATE TouchPanel SET PanelWidth = ?, ButtonWidth = ? WHERE IdTouchPanel = ?"),
           {edge + 8, width, panel});
  }

  // One schedule of the year 2026 for an object made just before it;
  // Monthly and Weekday are masks, IdHwSchedule the number a build gives.
  struct TDemoSchedule {
    QString Name;
    int ObjectType, TimerType, IntervalDay, Monthly, Weekday, HwSchedule;
    QTime Start, End;
  };
  void AddScheduleRow(const TDemoSchedule& s) {
    progress_(Tr("Book: schedule \"%1\"").arg(s.Name));
    const int idObject =
        SqlValue(engine_->ConnBook(), QStringLiteral("SELECT MAX(IdObject) FROM ScheduleObject")).toInt();
    const QDate first(2026, 1, 1);
    TBookTable& t = *book_->Table(QStringLiteral("tbSchedules"));
    if (!t.Active()) t.Open();
    t.Append({});
    // 0 Normal on conflict.
    PostRow(t, {{QStringLiteral("Name"), s.Name},
                {QStringLiteral("Alias"), s.Name},
                {QStringLiteral("ValidStartTime"), QDateTime(first, QTime(0, 0))},
                {QStringLiteral("ValidEndTime"), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))},
                {QStringLiteral("ActionStartTime"), QDateTime(first, s.Start)},
                {QStringLiteral("ActionEndTime"), QDateTime(first, s.End)},
                {QStringLiteral("ConflictAction"), 0},
                {QStringLiteral("TimerType"), s.TimerType},
                {QStringLiteral("IntervalDay"), s.IntervalDay},
                {QStringLiteral("IntervalHour"), QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
                {QStringLiteral("Monthly"), s.Monthly},
                {QStringLiteral("Weekday"), s.Weekday},
                {QStringLiteral("ObjectType"), s.ObjectType},
                {QStringLiteral("IdAccessProfile"), 0},
                {QStringLiteral("IdObject"), idObject},
                {QStringLiteral("IdHwSchedule"), s.HwSchedule},
                {QStringLiteral("isAlarm"), SqlBool(false)}});
  }

  // One schedule of each timer type: the salvo taken every weekday at 6:00
  // (Monday to Friday, bits 0 to 4), the macro run every day at 7:30, the
  // on-air lamp lit on the first of every month from 9:00 to 10:00, and the
  // CD player put on the studio monitor every week for an hour.
  void AddSchedule() {
    Exec(true, QStringLiteral("INSERT INTO ScheduleObject (IdSalvoGroup, IdSalvo, Connected) VALUES (?, ?, 1)"),
         {kStudio, idSalvo_});
    AddScheduleRow({QString::fromLatin1(demo::ScheduleName), 2, 3, 0, 0, 0x1F, 1, QTime(6, 0), QTime(6, 0)});
    Exec(true, QStringLiteral("INSERT INTO ScheduleObject (IdMacroGroup, IdMacro) VALUES (?, ?)"), {kStudio, idMacro_});
    AddScheduleRow({QString::fromLatin1(demo::DailyScheduleName), 3, 1, 1, 0, 0, 2, QTime(7, 30), QTime(7, 30)});
    Exec(true, QStringLiteral("INSERT INTO ScheduleObject (IdIOResource) VALUES (?)"), {gpos_.at(0)});
    AddScheduleRow({QString::fromLatin1(demo::MonthlyScheduleName), 4, 2, 0, 0xFFF, 0, 3, QTime(9, 0), QTime(10, 0)});
    Exec(true,
         QStringLiteral("INSERT INTO ScheduleObject (InputGroup, InputLine, OutputGroup, OutputLine, Connected, "
                        "Protect, IdActionTake, IdActionRelease) VALUES (?, ?, ?, ?, 1, 2, ?, ?)"),
         {kStudio, lineIds_.at(QStringLiteral("CD Player")), kStudio, lineIds_.at(QStringLiteral("Studio Monitor")),
          kCrosspointTakeAction, kCrosspointTakeAction + 1});
    AddScheduleRow({QString::fromLatin1(demo::WeeklyScheduleName), 1, 1, 7, 0, 0, 4, QTime(18, 0), QTime(19, 0)});
  }

  // The numbers a configuration build writes back into the book, so that
  // the operator program can address the lines before any build has run:
  // logic inputs and outputs by their position in the input and output
  // lists (line id order, from 0; a conference line, in both lists, keeps
  // its output position in IdHwLogicLine and its input position in
  // IdHwLogicIO), layers by the position of their physical line among the
  // book's inputs or outputs (kernel line order, from 0), and the salvo's
  // and macro's action numbers.
  void WriteHardwareNumbers() {
    progress_(Tr("Book: hardware numbers"));
    // Each id of the list, by its position in it.
    auto positions = [&](const QString& select, const QVariantList& values) {
      QSqlQuery q = OpenSql(engine_->ConnBook(), select, values);
      std::vector<int> ids;
      while (q.next()) ids.push_back(q.value(0).toInt());
      q.finish();
      return ids;
    };
    const std::vector<int> inputs = positions(
        QStringLiteral(
            "SELECT IdLogicLine FROM LogicLines WHERE IdLogicLineType IN (1, 3, 4, 8, 9) ORDER BY IdLogicLine"),
        {});
    const std::vector<int> outputs = positions(
        QStringLiteral(
            "SELECT IdLogicLine FROM LogicLines WHERE IdLogicLineType IN (2, 3, 4, 5, 8) ORDER BY IdLogicLine"),
        {});
    for (size_t i = 0; i < inputs.size(); ++i)
      Exec(true, QStringLiteral("UPDATE LogicLines SET IdHwLogicLine = ?, IdHwLogicIO = NULL WHERE IdLogicLine = ?"),
           {static_cast<int>(i), inputs[i]});
    for (size_t i = 0; i < outputs.size(); ++i) {
      const bool both = std::find(inputs.begin(), inputs.end(), outputs[i]) != inputs.end();
      Exec(true,
           both ? QStringLiteral(
                      "UPDATE LogicLines SET IdHwLogicIO = IdHwLogicLine, IdHwLogicLine = ? WHERE IdLogicLine = ?")
                : QStringLiteral("UPDATE LogicLines SET IdHwLogicLine = ? WHERE IdLogicLine = ?"),
           {static_cast<int>(i), outputs[i]});
    }
    for (int ioType : {1, 2}) {
      const std::vector<int> lines = positions(
          QStringLiteral("SELECT IdKernelLine FROM PhysicLines WHERE IOType = ? ORDER BY IdKernelLine"), {ioType});
      for (size_t i = 0; i < lines.size(); ++i)
        Exec(true,
             QStringLiteral("UPDATE PLLayers SET TdmPos = ?, TdmInPos = 0 WHERE IdPhysicLine IN "
                            "(SELECT IdPhysicLine FROM PhysicLines WHERE IdKernelLine = ?)"),
             {static_cast<int>(i), lines[i]});
    }
    // A test line is addressed by its input position.
    Exec(true,
         QStringLiteral("UPDATE PLLayers SET TdmInPos = TdmPos WHERE IdLogicLine IN "
                        "(SELECT IdLogicLine FROM LogicLines WHERE IdLogicLineType = ?)"),
         {kTestLine});
    // Alarms raise the event of their own number; GPO resources are
    // numbered from 0 in id order.
    Exec(true, QStringLiteral("UPDATE AlarmFunctions SET IdHwEvent = IdAlarmFunction"));
    for (size_t i = 0; i < gpos_.size(); ++i)
      Exec(true, QStringLiteral("UPDATE LogicIOResources SET IdHwGPO = ? WHERE IdLogicIOResource = ?"),
           {static_cast<int>(i), gpos_[i]});
    Exec(true, QStringLiteral("UPDATE Salvos SET IdHwActionTake = ?, IdHwActionRelease = ? WHERE IdSalvo = ?"),
         {kSalvoTakeAction, kSalvoReleaseAction, idSalvo_});
    Exec(true, QStringLiteral("UPDATE Macros SET IdHwAction = ? WHERE IdMacro = ?"), {kMacroAction, idMacro_});
    // The macro as its editor stores it, with the hardware text of its steps
    // over the positions just given; the GPIO resources and alarms with the
    // conflict action their editors show ("Normal").
    TBookMacroEdit macro(*book_, idMacro_);
    QString error;
    if (!macro.Save(error)) throw EDatabaseError(Tr("The demo macro was not stored: %1").arg(error));
    Exec(true, QStringLiteral("UPDATE LogicIOResources SET ConflictAction = 0 WHERE ConflictAction IS NULL"));
    Exec(true, QStringLiteral("UPDATE AlarmFunctions SET ConflictAction = 0 WHERE ConflictAction IS NULL"));
  }

  void AddUser() {
    progress_(Tr("Kernel: user \"%1\"").arg(QString::fromLatin1(demo::UserName)));
    TdmSecurity security(TSecurityProgram::Setup, engine_);
    // A profile without operate masks: every object may be operated; the
    // highest priority, so that no take is refused for its priority.
    TAccessProfile profile;
    profile.Active = true;
    profile.OperatePriority = kDemoPriority;
    if (!security.AccessProfiles().SaveAccessProfile(profile, QList<int>{}, false))
      throw EDatabaseError(Tr("Cannot write the access profile of the demo user."));
    security.OpenTables();
    QSqlTableModel& users = *security.tblUsers();
    const int row = users.rowCount();
    users.insertRow(row);
    const std::pair<const char*, QVariant> fields[] = {
        {"UserName", QString::fromLatin1(demo::UserName)},
        // An empty password is stored as a single blank.
        {"Password", QStringLiteral(" ")},
        {"IdLanguage", 1},
        {"IdAccessProfile", profile.Id},
        {"Description", QStringLiteral("Demo operator")},
    };
    for (const auto& [column, value] : fields)
      users.setData(users.index(row, users.fieldIndex(QString::fromLatin1(column))), value);
    if (!users.submitAll()) throw EDatabaseError(users.lastError().text());
    security.CloseTables();
    AddDefaultView(security.GetUserId(QString::fromLatin1(demo::UserName)));
    AddTouchPanel(security.GetUserId(QString::fromLatin1(demo::UserName)));
    AddXYPanel(security.GetUserId(QString::fromLatin1(demo::UserName)));
  }

  // A hardware XY panel in the kernel, set up in the book for the demo
  // operator: the salvo, the macro, an input and an output on its keys.
  void AddXYPanel(int idUser) {
    progress_(Tr("Kernel and book: XY panel \"%1\"").arg(QString::fromLatin1(demo::XYPanelName)));
    Exec(false,
         QStringLiteral("INSERT INTO XYPANELS (IP, MASK, Gateway, Name, PanelModel) VALUES ('10.0.0.60', "
                        "'255.0.0.0', '0.0.0.0', ?, 'KTB-740')"),
         {QString::fromLatin1(demo::XYPanelName)});
    const int idK = KernelValue(QStringLiteral("SELECT IDKXYPANEL FROM XYPANELS WHERE Name = ?"),
                                {QString::fromLatin1(demo::XYPanelName)})
                        .toInt();
    TdmXYPanel module(engine_);
    if (!module.OpenPanel(idK)) throw EDatabaseError(Tr("Cannot set up the demo XY panel."));
    module.Panel().Alias = QStringLiteral("Studio desk");
    module.PostPanel();
    const QSqlDatabase book = engine_->ConnBook();
    TXYPanelSetup::AddUser(book, module.CurrentPanelId(), idUser);
    TXYPanelSetup setup(book, module.CurrentPanelId());
    setup.SetUser(idUser);
    const int input =
        SqlValue(book, QStringLiteral("SELECT min(IdLogicLine) FROM LogicLines WHERE IdLogicLineType = 1")).toInt();
    const int output =
        SqlValue(book, QStringLiteral("SELECT min(IdLogicLine) FROM LogicLines WHERE IdLogicLineType = 2")).toInt();
    const struct {
      int PageType, Key, KeyType, Action;
    } keys[] = {
        {xptSalvos, 0, xktSalvo, idSalvo_}, {xptMacros, 0, xktMacro, idMacro_}, {xptInputs, 0, xktInput, input},
        {xptOutputs, 0, xktOutput, output}, {xptIdle, 0, xktSalvo, idSalvo_},   {xptUser, 0, xktUser, idUser},
    };
    for (const auto& k : keys) {
      if (k.Action <= 0) continue;
      setup.LoadKeys(k.PageType);
      setup.AssignKey(k.Key, k.KeyType, k.Action);
    }
  }

  // A touch panel for the demo operator, docked at the bottom: a click
  // button, two toggles of one group and a push-to-talk button.
  void AddTouchPanel(int idUser) {
    progress_(Tr("Book: touch panel \"%1\"").arg(QString::fromLatin1(demo::TouchPanelName)));
    TdmTouchPanel panels(engine_);
    panels.NewPanel();
    struct TDemoButton {
      const char* Name;
      int Mode, DownType, Down, UpType, Up, Group, Colour;
    } const buttons[] = {
        {"Show Start", twmClick, tatExecMacro, idMacro_, tatExecMacro, 0, 0, 0xC0FFC0},
        {"Morning Show", twmToggle, tatTakeSalvo, idSalvo_, tatReleaseSalvo, idSalvo_, 1, 0xFFE0C0},
        {"Show Start / Off", twmToggle, tatExecMacro, idMacro_, tatReleaseSalvo, idSalvo_, 1, 0xFFE0C0},
        {"Talkback", twmPtt, tatExecMacro, idMacro_, tatReleaseSalvo, idSalvo_, 0, 0xC0C0FF},
    };
    int left = 4;
    for (const TDemoButton& b : buttons) {
      TTouchButtonRow row;
      row.ButtonName = QString::fromLatin1(b.Name);
      row.WorkMode = b.Mode;
      row.OnDownActionType = b.DownType;
      row.OnDownAction = b.Down;
      row.OnUpActionType = b.UpType;
      row.OnUpAction = b.Up;
      row.IdGroup = b.Group;
      row.ButonColor = b.Colour;
      row.XPos = left;
      row.YPos = 3;
      left += row.ButtonWidth + 8;
      panels.AddButton(row);
    }
    const TTouchExtent extent = panels.SaveButtons();
    TTouchPanelRow& panel = panels.Panel();
    panel.PanelName = QString::fromLatin1(demo::TouchPanelName);
    panel.Position = tppBottom;
    panel.PanelWidth = extent.MaxRight + 8;
    panel.PanelHeight = extent.MaxBottom + 8;
    panel.ButtonWidth = panels.LastButton.Width;
    panel.ButtonHeight = panels.LastButton.Height;
    panels.PostPanel();
    panels.AddUser(idUser);
  }

  // The demo operator's default view: the tool bar and the connection
  // panel shown, so that the program opens ready to take a connection.
  void AddDefaultView(int idUser) {
    progress_(Tr("Book: the default view of \"%1\"").arg(QString::fromLatin1(demo::UserName)));
    TdmLVCDatabase views(engine_);
    TMainWindowView desk;
    desk.ToolBar = true;
    desk.ConnectionPanel = true;
    const int idView = views.SaveView(QString::fromLatin1(demo::ViewName), desk, idUser);
    if (views.SaveViewForm(idView, DemoConnectionPanel(), true) == 0)
      throw EDatabaseError(Tr("Cannot write the connection panel of the default view."));
    views.SaveViewUsers(idView, {idUser}, true);
  }

  // A connection panel window of the default view: two pages of sources
  // and two of destinations.
  TViewForm DemoConnectionPanel() const {
    const std::pair<const char*, std::vector<const char*>> inputs[] = {
        {"Studio", {"CD Player", "Mic Presenter", "Mic Guest", "Phone Hybrid"}},
        {"Playout", {"Playout 1", "Playout 2", "Remote Studio", "Codec Link"}}};
    const std::pair<const char*, std::vector<const char*>> outputs[] = {
        {"Studio", {"Studio Monitor", "Phone Send"}}, {"On Air", {"Transmitter", "Recorder", "Remote Return"}}};
    TPanelDefinition definition;
    // Tile height 50, four tiles a row; tile width 125, two rows.
    definition.Append({1, 0, 50, 4, 0, {}});
    definition.Append({2, 0, 125, 2, 0, {}});
    int row = 3;
    const auto add = [&](int kind, const auto& pages) {
      int layer = 1;
      for (const auto& [page, lines] : pages) {
        definition.Append({row++, kind, layer++, 0, 0, QString::fromLatin1(page)});
        for (const char* line : lines) {
          const QString name = QString::fromLatin1(line);
          definition.Append({row++, kind, layer - 1, lineIds_.at(name), TPanelDefinition::kLineRow, name});
        }
      }
    };
    add(1, inputs);
    add(2, outputs);
    TViewForm form;
    form.IdFormStyle = vfsConnectionPanel;
    form.Name = QStringLiteral("Connection Panel View 1");
    form.Left = 10;
    form.Top = 10;
    // Room for the buttons and for both rows of tiles on each side.
    form.Width = 600;
    form.Height = 480;
    form.FieldDefs = definition.Stream();
    return form;
  }

  QString folder_;
  std::function<void(const QString&)> progress_;
  TdmSQLEngine* engine_ = nullptr;
  TdmKernel* kernel_ = nullptr;
  TdmBook* book_ = nullptr;
  int idRack_ = 0;
  int idBook_ = 0;
  int idSalvo_ = 0;
  int idMacro_ = 0;
  int controller_ = 0;
  std::vector<int> gpos_;  // the GPO resources, in id order
  int physicLines_ = 0;
  // Board and physical-line name prefix by slot.
  std::map<int, int> boards_;
  std::map<int, QString> labels_;
  std::map<QString, int> lineIds_;
};

// The frame's logs of one demo day, in the controller's formats: the event
// log of that day in the station's log folder (beside the data folder) and
// the GPIO change log in the data folder, so that the offline demo shows
// the log windows. The same bytes every time.
void WriteDemoLogs(const QString& dataFolder, const QString& logFolder) {
  const auto word = [](int v) { return QByteArray().append(char(v >> 8)).append(char(v & 0xFF)); };
  const auto record = [&](int hour, int minute, int second, int user, int type, const QByteArray& data) {
    QByteArray r;
    r.append(char(hour)).append(char(minute)).append(char(second));
    r.append(word(user)).append(word(0x0A05)).append(word(static_cast<int>(data.size()))).append(char(type));
    r.append(data).append(char(0xFF));
    return r;
  };
  QByteArray events("\xFF\x01", 2);
  events += record(6, 0, 0, 0, 10, QByteArray(1, 1));  // new configuration
  events += record(6, 0, 1, 0, 11, QByteArray(1, 1));  // scheduler reloaded
  events += record(7, 58, 0, 1, 0, word(0) + word(0) + QByteArray(1, 1) + word(1) + word(1) + QByteArray(1, 1));
  events += record(7, 58, 0, 1, 1, word(0) + QByteArray(1, 36));  // input gain +2 dB
  events += record(8, 0, 0, 0, 7, word(kSalvoTakeAction));        // the salvo taken
  events += record(8, 0, 0, 0, 9, word(2) + word(2) + QByteArray(1, 1));
  events += record(8, 0, 5, 0, 8, QByteArray(1, 1) + QByteArray(1, 0) + QByteArray(1, 0) + word(0) + QByteArray(1, 1));
  events += record(9, 15, 0, 0, 4, QByteArray(1, 0) + word(2) + QByteArray(1, 1));   // silence alarm on
  events += record(9, 15, 40, 0, 4, QByteArray(1, 0) + word(2) + QByteArray(1, 0));  // and off
  events += record(9, 30, 0, 1, 5, word(1) + word(2) + QByteArray(1, 5));            // protection
  events += record(10, 0, 0, 0, 7, word(kMacroAction));                              // the macro
  QByteArray gpios;
  const int changes[][10] = {{14, 12, 26, 8, 0, 0, 0, 0, 0, 1},  {14, 12, 26, 8, 0, 1, 0, 0, 1, 1},
                             {14, 12, 26, 8, 30, 0, 0, 0, 0, 0}, {14, 12, 26, 8, 30, 0, 0, 0, 1, 0},
                             {14, 12, 26, 9, 0, 0, 0, 1, 1, 1},  {14, 12, 26, 9, 0, 1, 0, 1, 1, 0}};
  for (const auto& change : changes)
    for (int v : change) gpios.append(char(v));
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      throw EDatabaseError(Tr("Cannot write %1.").arg(QDir::toNativeSeparators(path)));
  };
  write(dataFolder + QStringLiteral("/log_gpios.dat"), gpios);
  write(logFolder + QStringLiteral("/261214.log"), events);
}
}  // namespace

TDemoDataBuilder::TDemoDataBuilder(TDemoDataOptions options) : options_(std::move(options)) {}

void TDemoDataBuilder::Progress(const QString& text) const {
  if (OnProgress) OnProgress(text);
}

bool TDemoDataBuilder::CheckTarget(bool& replacing) {
  replacing = false;
  const QString target = options_.Folder;
  const QFileInfo info(target);
  if (!info.exists()) return true;
  if (!info.isDir()) {
    error_ = Tr("%1 exists and is not a folder.").arg(QDir::toNativeSeparators(target));
    return false;
  }
  if (QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) return true;
  if (!options_.Replace) {
    error_ = Tr("The folder %1 already exists; give --replace to build the demo data in its place.")
                 .arg(QDir::toNativeSeparators(target));
    return false;
  }
  if (!QFileInfo(target + QStringLiteral("/Kernel.zdb")).isFile()) {
    error_ = Tr("The folder %1 is not a data folder (it holds no Kernel.zdb) and is left alone.")
                 .arg(QDir::toNativeSeparators(target));
    return false;
  }
  replacing = true;
  return true;
}

bool TDemoDataBuilder::PutInPlace(const QString& stage, bool replacing) {
  const QString target = options_.Folder;
  // A folder that takes the place of one keeps the mode its owner gave it
  // (a new one stays the user's alone), and so does each database that
  // replaces one.
  if (QFileInfo::exists(target)) {
    SetNewFileMode(stage, target);
    for (const QString& name : QDir(stage).entryList({QStringLiteral("*.zdb")}, QDir::Files))
      if (QFileInfo::exists(target + QLatin1Char('/') + name))
        SetNewFileMode(stage + QLatin1Char('/') + name, target + QLatin1Char('/') + name);
  }
  QDir dir;
  if (!replacing) {
    // An empty folder gives way to the new one.
    if (QFileInfo::exists(target) && !dir.rmdir(target)) {
      error_ = Tr("Cannot replace the empty folder %1.").arg(QDir::toNativeSeparators(target));
      return false;
    }
    if (dir.rename(stage, target)) return true;
    error_ = Tr("Cannot move the demo data into %1.").arg(QDir::toNativeSeparators(target));
    return false;
  }
  const QString old = stage + QStringLiteral(".old");
  if (!dir.rename(target, old)) {
    error_ = Tr("Cannot move the old folder %1 aside.").arg(QDir::toNativeSeparators(target));
    return false;
  }
  if (!dir.rename(stage, target)) {
    dir.rename(old, target);
    error_ = Tr("Cannot move the demo data into %1.").arg(QDir::toNativeSeparators(target));
    return false;
  }
  QDir(old).removeRecursively();
  return true;
}

namespace {

// A text of Characters characters: Start followed by words.
QString Overlong(const QString& start, qsizetype characters) {
  static const QString words = QStringLiteral(" Main Studio Programme Feed Line For Broadcast Wide Names");
  QString text = start;
  text.reserve(characters);
  while (text.size() < characters) text += words;
  text.truncate(characters);
  return text;
}

}  // namespace

QStringList MakeNamesOverlong(const QString& folder, qsizetype characters) {
  static const QRegularExpression nameColumn(QStringLiteral("(name|alias|description|desc|caption|displaytext)$"),
                                             QRegularExpression::CaseInsensitiveOption);
  // Looked up by their texts: the window classes of saved views, the fields
  // of views, the input and output types; the users get one of their own.
  static const QStringList kept = {QStringLiteral("viewforms.name"), QStringLiteral("viewfields.name"),
                                   QStringLiteral("iotypes.description"), QStringLiteral("users.username")};
  QStringList filled;
  QStringList files = QDir(folder).entryList({QStringLiteral("Book*.zdb")}, QDir::Files, QDir::Name);
  files.prepend(QStringLiteral("Kernel.zdb"));
  static std::atomic<int> counter{0};
  for (const QString& file : files) {
    const QString connection = QStringLiteral("demodata.overlong#") + QString::number(++counter);
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(SqliteDriverName(), connection);
      db.setDatabaseName(QDir(folder).filePath(file));
      if (!db.open()) throw EDatabaseError(file + QStringLiteral(": ") + db.lastError().text());
      TSqlChange change(db);
      QStringList tables;
      QSqlQuery list = OpenSql(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                                  "LIKE 'sqlite%' ORDER BY name"));
      while (list.next()) tables << list.value(0).toString();
      list.finish();
      for (const QString& table : tables) {
        QStringList columns;
        QSqlQuery info = OpenSql(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        while (info.next()) {
          const QString column = info.value(1).toString();
          if (DeclaredTextLength(info.value(2).toString().toUtf8().constData()) > 0 &&
              nameColumn.match(column).hasMatch() && !kept.contains((table + QLatin1Char('.') + column).toLower()))
            columns << column;
        }
        info.finish();
        for (const QString& column : columns) {
          const QString where =
              QStringLiteral("rowid = (SELECT min(rowid) FROM \"%1\" WHERE \"%2\" IS NOT NULL)").arg(table, column);
          const QVariant start =
              SqlValue(db, QStringLiteral("SELECT \"%2\" || '' FROM \"%1\" WHERE %3").arg(table, column, where));
          if (!start.isValid()) continue;  // no name to lengthen
          ExecSql(db, QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE %3").arg(table, column, where),
                  {Overlong(start.toString(), characters)});
          filled << QStringLiteral("%1: %2.%3").arg(file, table, column);
        }
      }
      if (file == QStringLiteral("Kernel.zdb")) {
        ExecSql(db, QStringLiteral("INSERT INTO Users (UserName, Password, Description) VALUES (?, '', ?)"),
                {Overlong(QStringLiteral("Guest"), characters), Overlong(QStringLiteral("A guest"), characters)});
        filled << QStringLiteral("Kernel.zdb: Users.UserName");
      }
      change.Commit();
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
  }
  return filled;
}

bool TDemoDataBuilder::Build() {
  error_.clear();
  if (options_.Folder.trimmed().isEmpty()) {
    error_ = Tr("No folder was given.");
    return false;
  }
  options_.Folder = QDir::cleanPath(QFileInfo(options_.Folder).absoluteFilePath());
  QString templates =
      options_.TemplateFolder.isEmpty() ? ProgramFolder() + QStringLiteral("matrix/Empty/") : options_.TemplateFolder;
  if (!templates.endsWith(QLatin1Char('/'))) templates += QLatin1Char('/');

  bool replacing = false;
  if (!CheckTarget(replacing)) return false;
  const QString parent = QFileInfo(options_.Folder).absolutePath();
  if (!QDir().mkpath(parent)) {
    error_ = Tr("Cannot create the folder %1.").arg(QDir::toNativeSeparators(parent));
    return false;
  }
  // Built beside its place, on the same file system, and moved there whole.
  QTemporaryDir stage(parent + QStringLiteral("/.demodata-XXXXXX"));
  if (!stage.isValid()) {
    error_ = Tr("Cannot create a folder in %1.").arg(QDir::toNativeSeparators(parent));
    return false;
  }
  Progress(Tr("Building the demo data for %1").arg(QDir::toNativeSeparators(options_.Folder)));
  try {
    TDemoFill fill(
        stage.path(), OnProgress ? OnProgress : [](const QString&) {});
    fill.WithVoip = options_.VoIP;
    fill.LongNames = options_.LongNames;
    fill.Run(templates);
    WriteDemoLogs(stage.path(), parent + QStringLiteral("/log"));
  } catch (const EDatabaseError& e) {
    error_ = e.Message();
    return false;
  } catch (const std::exception& e) {
    error_ = ExceptionText(e);
    return false;
  }
  if (!PutInPlace(stage.path(), replacing)) return false;
  stage.setAutoRemove(false);
  Progress(Tr("Demo data ready in %1 (user \"%2\", empty password)")
               .arg(QDir::toNativeSeparators(options_.Folder), QString::fromLatin1(demo::UserName)));
  return true;
}

}  // namespace talmaro
