/*
 * Fills a kernel and a book database with a known installation, partly through the data modules'
 * own editing calls and partly with direct SQL. The constructor starts the kernel; StartFrame then
 * inserts the frame, opens the book and sets idRack and book, which the board and line helpers
 * depend on. Boards come first, because a physical line is tied to a kernel line of its board, and
 * logic lines then refer to physical lines by id. BuildStandard and BuildLines both begin with
 * StartFrame, so neither needs it called beforehand.
 */
#include "support/db/ConfigFixture.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "common/ResourceIds.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmBookTables.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {

namespace {

// The table must already be in an edit state, which the callers get from EditPhysicLine or
// EditLogicLine just before. Fields are set in list order and posted once, as one row.
void PostRow(TBookTable& table, const std::vector<std::pair<QString, QVariant>>& values) {
  for (const auto& [column, value] : values) table.SetFieldValue(column, value);
  table.Post();
}

}  // namespace

ConfigFixture::ConfigFixture() {
  inst.StartWithKernel();
  inst.RegisterBookModule();
}

ConfigFixture::~ConfigFixture() = default;

// The second argument of ExecSQL picks the database: false is the kernel here, true the book in
// ExecB. A statement sent through the wrong one would not find its table.
void ConfigFixture::ExecK(const QString& sql, const QVariantList& values) { inst.Engine().ExecSQL(sql, false, values); }

void ConfigFixture::ExecB(const QString& sql, const QVariantList& values) { inst.Engine().ExecSQL(sql, true, values); }

QVariant ConfigFixture::ValueB(const QString& sql, const QVariantList& values) {
  return SqlValue(inst.Engine().ConnBook(), sql, values);
}

QString ConfigFixture::DumpAll() { return DataDump(inst.Engine().ConnKernel()) + DataDump(inst.Engine().ConnBook()); }

void ConfigFixture::StartFrame() {
  ExecK(
      QStringLiteral("INSERT INTO Rack (NAME, ALIAS, IP1, IP2, ClusterIP, Gateway, McIP, IPMask, Port1, Portvu1) "
                     "VALUES ('Fixture', 'Fixture', '127.0.0.1', '0.0.0.0', '0.0.0.0', '0.0.0.0', '0.0.0.0', "
                     "'255.255.0.0', 2000, 2004)"));
  // The insert leaves IDRACK to the database, so the new id is read back as the highest one.
  idRack = SqlValue(inst.Engine().ConnKernel(), QStringLiteral("SELECT MAX(IDRACK) FROM Rack")).toInt();
  ExecK(QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {idRack, idRack});
  // Pointing IDHWFrame at the row's own id makes the frame its own master. The id is known only
  // after the insert, hence a second statement.
  ExecK(QStringLiteral("UPDATE Rack SET IDHWFrame = IDRACK WHERE IDRACK = ?"), {idRack});
  inst.AddBook();
  book = inst.Book();
  // A fatal assertion returns from the function it stands in, which is possible because StartFrame
  // returns void. The steps below need an open book.
  ASSERT_NE(book, nullptr);
  // AddPhysicLine and BuildLines write signal type 1 into their lines, so this row comes before
  // them.
  ExecB(QStringLiteral("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES (1, 'Audio', -1)"));
  // Every frame routes its outputs on a DSP card.
  AddBoard(kRoutingDspSlot, 20);
}

// The check is not fatal: a bad id is reported with its model and still stored. The map is keyed
// by slot, so a second board in a slot replaces the first one's entry.
int ConfigFixture::AddBoard(int slot, int model) {
  const int id = inst.Kernel().AddBoard(idRack, slot, model);
  EXPECT_GT(id, 0) << "model " << model;
  boards[slot] = id;
  return id;
}

int ConfigFixture::AddPhysicLine(int idBoard, int ioType, int nth, const QString& name, int gain) {
  // nth counts from 1 and OFFSET from 0: nth 3 skips two rows and takes the third line by
  // LineNumber. The board's kernel lines must exist by now.
  const QVariant kernelLine =
      SqlValue(inst.Engine().ConnKernel(),
               QStringLiteral("SELECT IdKernelPhysicalLine FROM KernelPhysicalLine WHERE "
                              "IdBoard = ? AND IOType = ? ORDER BY LineNumber LIMIT 1 OFFSET ?"),
               {idBoard, ioType, nth - 1});
  EXPECT_TRUE(kernelLine.isValid()) << "board " << idBoard << " has no line " << nth;
  // Ids come from the fixture's counter, shared with BuildLines, and start at 1. In BuildStandard
  // "ANA IN 1" gets 1 and "DIG OUT 4" gets 6.
  const int id = ++nextPhysicLine_;
  book->EditPhysicLine(-1, false);
  PostRow(*book->Table(QStringLiteral("tbPhysicLines")), {{QStringLiteral("IdPhysicLine"), id},
                                                          {QStringLiteral("IdSignalType"), 1},
                                                          {QStringLiteral("IdKernelLine"), kernelLine},
                                                          {QStringLiteral("Name"), name},
                                                          {QStringLiteral("Alias"), name},
                                                          {QStringLiteral("IOType"), ioType},
                                                          {QStringLiteral("Gain"), gain}});
  return id;
}

int ConfigFixture::AddLogicLine(const QString& name, int type, const std::vector<int>& physicLines,
                                const QString& displayText) {
  // The value is used as the new line's id just as it is returned, with no 1 added.
  const int id = book->MaxLogicLineId();
  book->EditLogicLine(-1, false);
  // Only a null display text falls back to the name; an empty one that is not null is kept.
  // "Playout Long" gives "PLAYOUT" and the short text "PLAY".
  PostRow(*book->Table(QStringLiteral("tbLogicLines")),
          {{QStringLiteral("IdLogicLine"), id},
           {QStringLiteral("IdAccessProfile"), 0},
           {QStringLiteral("IdLogicLineType"), type},
           {QStringLiteral("Name"), name},
           {QStringLiteral("Alias"), name},
           {QStringLiteral("DisplayText"), displayText.isNull() ? name.left(7).toUpper() : displayText},
           {QStringLiteral("ShortDisplayText"), name.left(4).toUpper()},
           {QStringLiteral("IdRoutingMode"), 2},
           {QStringLiteral("AllowMixing"), SqlBool(false)},
           {QStringLiteral("VuMeters"), SqlBool(false)}});
  for (size_t i = 0; i < physicLines.size(); ++i)
    ExecB(QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (?, ?, ?)"),
          {id, static_cast<int>(i) + 1, physicLines[i]});
  return id;
}

void ConfigFixture::AddEmptyLayer(int idLogicLine, int crossLayer) {
  ExecB(QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (?, ?, NULL)"),
        {idLogicLine, crossLayer});
}

// Ids are handed on from block to block: boards to physical lines, those to logic lines, and the
// logic lines to the crosspoint, salvo and macro rows. Salvo 1 and macro 1 are fixed ids;
// BuildActionFrame goes on from 2.
void ConfigFixture::BuildStandard() {
  StartFrame();
  const int ana = AddBoard(1, 1);
  const int dig = AddBoard(2, 2);
  AddBoard(3, 20);

  const int anaIn1 = AddPhysicLine(ana, 1, 1, QStringLiteral("ANA IN 1"));
  const int anaIn2 = AddPhysicLine(ana, 1, 2, QStringLiteral("ANA IN 2"), 30);
  const int digIn1 = AddPhysicLine(dig, 1, 1, QStringLiteral("Mic#1"));
  const int anaOut1 = AddPhysicLine(ana, 2, 1, QStringLiteral("ANA OUT 1"));
  // These are the card's third and fourth outputs, despite the variable names. Output 1 stays free
  // for AddControlUnits, which puts "DIG OUT 1" on it.
  const int digOut1 = AddPhysicLine(dig, 2, 3, QStringLiteral("DIG OUT 3"));
  const int digOut2 = AddPhysicLine(dig, 2, 4, QStringLiteral("DIG OUT 4"), 0);

  cdPlayer = AddLogicLine(QStringLiteral("CD Player"), 1, {anaIn1, anaIn2});
  playout = AddLogicLine(QStringLiteral("Playout Long"), 1, {digIn1}, QString());
  monitor = AddLogicLine(QStringLiteral("Studio Monitor"), 2, {anaOut1});
  transmitter = AddLogicLine(QStringLiteral("Transmitter"), 2, {digOut1, digOut2});
  // Metered, faded (a fade-in of 0 is written 1) and with a test-generator
  // preset on its first layer.
  ExecB(QStringLiteral("UPDATE LogicLines SET VuMeters = -1, ActiveFade = -1, FadeIn = 0, FadeOut = 300 "
                       "WHERE IdLogicLine = ?"),
        {cdPlayer});
  ExecB(QStringLiteral("INSERT INTO LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active) "
                       "VALUES (?, 1, 14, 1, -1)"),
        {cdPlayer});

  ExecB(QStringLiteral("INSERT INTO CrossPointsCheck (InputLine, OutputLine, ConnectValue, ProtectValue, Gain, "
                       "InvertPhase, Name, Alias) VALUES (?, ?, 1, 0, 51, 0, 'Start', 'Start')"),
        {cdPlayer, monitor});
  ExecB(
      QStringLiteral("INSERT INTO Salvos (IdSalvo, IdAccessProfile, Name, Alias, AskConfirmation) "
                     "VALUES (1, 0, 'Morning', 'Morning', 0)"));
  ExecB(QStringLiteral("INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine, Connect, Protect, [Order]) "
                       "VALUES (1, ?, ?, 0, 0, 1)"),
        {playout, transmitter});
  ExecB(
      QStringLiteral("INSERT INTO Macros (IdMacro, IdAccessProfile, Name, Alias, AskConfirmation) "
                     "VALUES (1, 0, 'Start', 'Start', 0)"));
  ExecB(QStringLiteral("INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData, [Order]) "
                       "VALUES (1, 1, ?, 1)"),
        {MakeCrosspointResourceId(cdPlayer, monitor, 1)});
  book->SaveSystemLog(true, {QStringLiteral("CARDFAIL")}, 0);
  ExecK(QStringLiteral("INSERT INTO Maindata (CUPassword) VALUES ('1234')"));
  // The profile comes first because the user and the group both take its id; the membership needs
  // both of them.
  const int profile = AddProfile(inst.Engine().ConnKernel());
  const int user = AddUser(inst.Engine().ConnKernel(), QStringLiteral("oper"), QStringLiteral("pw"), profile);
  const int group = AddGroup(inst.Engine().ConnKernel(), QStringLiteral("Studio"), profile);
  AddMember(inst.Engine().ConnKernel(), group, user);
}

// For 300 lines a side, (300 + 127) / 128 gives 3 cards in slots 1 to 3 and one more DSP card in
// slot 4. All these cards must fit below slot 20, which StartFrame has filled: 1600 a side just
// fits, with slots 1 to 13 and 14 to 19.
void ConfigFixture::BuildLines(int perSide) {
  StartFrame();
  // Double MADI cards, 128 lines a side each, from slot 1.
  const int cards = (perSide + 127) / 128;
  QSqlDatabase db = inst.Engine().ConnBook();
  // One transaction holds all the book inserts, three for each line, instead of a commit for each.
  ExecB(QStringLiteral("BEGIN"));
  // Logic ids start at 1 on their own counter, so the book must have no logic lines yet.
  int made = 0;
  for (int c = 0; c < cards; ++c) {
    const int idBoard = AddBoard(c + 1, 12);
    for (int io : {1, 2}) {
      QSqlQuery k = OpenSql(inst.Engine().ConnKernel(),
                            QStringLiteral("SELECT IdKernelPhysicalLine FROM KernelPhysicalLine WHERE IdBoard = ? AND "
                                           "IOType = ? ORDER BY LineNumber"),
                            {idBoard, io});
      // Restarts for each direction, so inputs and outputs carry the same numbers: the second card
      // begins with "IN 128" and "OUT 128".
      int n = c * 128;
      std::vector<int> kernelLines;
      while (k.next()) kernelLines.push_back(k.value(0).toInt());
      for (int kernelLine : kernelLines) {
        // Ends the last card early: with 300 a side the third card uses numbers 256 to 299, 44 of
        // its lines in each direction.
        if (n >= perSide) break;
        const int physic = ++nextPhysicLine_;
        const QString name = QStringLiteral("%1 %2").arg(io == 1 ? QStringLiteral("IN") : QStringLiteral("OUT")).arg(n);
        ExecB(QStringLiteral("INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, IdKernelLine, Name, Alias, IOType, "
                             "Gain, IsMIC, Blocked) VALUES (?, 1, ?, ?, ?, ?, 24, 0, 0)"),
              {physic, kernelLine, name, name, io});
        const int logic = ++made;
        ExecB(QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdAccessProfile, IdLogicLineType, Name, Alias, "
                             "DisplayText, IdRoutingMode, AllowMixing, VuMeters) VALUES (?, 0, ?, ?, ?, ?, 2, 0, 0)"),
              {logic, io, name, name, name.left(7)});
        ExecB(QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (?, 1, ?)"),
              {logic, physic});
        ++n;
      }
    }
  }
  // The loop below starts at 1 because StartFrame has already placed the first routing card: 240
  // lines a side add none, 241 add one.
  ExecB(QStringLiteral("COMMIT"));
  (void)db;
  // A routing DSP card for every 240 outputs (the least a card routes).
  for (int c = 1; c < (perSide + 239) / 240; ++c) AddBoard(cards + c, 20);
}

}  // namespace talmaro::test
