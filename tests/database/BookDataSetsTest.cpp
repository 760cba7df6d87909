// The data sets of the book module and its small operations: line and
// logic line queries with their computed columns, grid ids, working-group
// lists, the group combos with the operate test, and the operator
// program's look-ups; the module's life with the open book.

#include <QComboBox>

#include "common/CodecTable.h"
#include "common/GainDspTexts.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmXYPanelCombos.h"
#include "support/db/BookTestSupport.h"

namespace talmaro::test {
namespace {

// A small installation in which each row stands for one case of the computed columns; the tests
// count on these ids, names and groups.
class BookDataSets : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    // Rack 1 and slot 5 of board 1, with line number 12 below, make up the text (01,05,012) that
    // the first test expects.
    ExecK("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, 1, 5, 3), (2, 1, 6, 15)");
    ExecK(
        "INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, LineStyle, IOType) VALUES "
        "(1, 1, 12, 1, 2), (2, 2, 1, 6, 1), (3, 2, 2, 5, 1)");
    Exec("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES (1, 'Audio', -1)");
    // In turn: a line without gain, one with a bit rate alone, one with frequency, rate and codec,
    // and one with no kernel line.
    Exec(
        "INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, IdKernelLine, Name, IOType, Gain, BitRate, Frequency, "
        "Codec) "
        "VALUES (1, 1, 1, 'a mic', 2, NULL, NULL, NULL, NULL), (2, 1, 2, 'b data', 1, 24, 64, NULL, NULL), "
        "(3, 1, 3, 'c mpx', 1, 24, 1, 0, 1), (4, 1, NULL, 'd loose', 1, 24, NULL, NULL, NULL)");
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdRoutingMode, AllowMixing, IdHwLogicLine, "
        "IdHwLogicIO, "
        "IdAccessProfile, DisplayText) VALUES (1, 1, 'In', 1, -1, 11, NULL, 0, 'IN'), (2, 2, 'Out', NULL, 0, 12, NULL, "
        "0, 'OUT'), "
        "(3, 3, 'IO', 1, 0, 13, 23, 0, 'IO'), (4, 8, 'Bus', 2, 0, 14, 24, 0, 'BUS')");
    Exec(
        "INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (1, 1, 2), (1, 2, NULL), (4, 1, NULL), "
        "(4, 2, NULL)");
    Exec("INSERT INTO LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active) VALUES (1, 1, 6, 1, -1)");
    Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (1, 'Studio'), (2, 'News'), (3, 'Empty')");
    // The columns are line, then group: Studio holds In and Out, News holds IO and Bus, and Empty
    // has no line.
    Exec("INSERT INTO LogicLinesWG VALUES (1, 1), (2, 1), (3, 2), (4, 2)");
  }
};

TEST_F(BookDataSets, PhysicalLinesShowTheirKernelLine) {
  TBookDataSet* ds = book->Open("qryPhysicLines");
  ASSERT_EQ(ds->RecordCount(), 4);
  // Rack and slot are padded to two digits, the line number to three.
  EXPECT_EQ(ds->Value(0, "Line").toString(), "(01,05,012)");
  // Yes/no columns hold -1 for true and 0 for false, so they must not be compared with 1.
  EXPECT_EQ(ds->Value(0, "HasLine").toInt(), -1);
  EXPECT_EQ(ds->Value(0, "IsMIC").toInt(), -1);
  // Text gives the formatted form of a field. The gain is null in the table and is shown as zero.
  EXPECT_EQ(ds->Text(0, "Gain"), "0.0 db");
  EXPECT_EQ(ds->Value(0, "SignalTypeName").toString(), "Audio");
  EXPECT_EQ(ds->Value(0, "IOTypeDesc").toString(), "Output");
  // With frequency and codec null, the bit rate alone makes the text; row 2 has all three and
  // takes the codec's name.
  EXPECT_EQ(ds->Value(1, "CodecInfo").toString(), "64 kbs");
  EXPECT_EQ(ds->Value(1, "IsMIC").toInt(), 0);
  EXPECT_EQ(ds->Text(1, "Gain"), PhysicalLineGainText(24, false));
  EXPECT_EQ(ds->Value(2, "CodecInfo").toString(), CodecName(0, 1, 1));
  // The hook gets frequency, bit rate and codec in this order and replaces the built-in name. The
  // rows are read again before the new text is checked.
  book->CodecNameHook = [](int f, int b, int c) { return QStringLiteral("codec %1/%2/%3").arg(f).arg(b).arg(c); };
  ds->Refresh();
  EXPECT_EQ(ds->Value(2, "CodecInfo").toString(), "codec 0/1/1");
  EXPECT_EQ(ds->Value(3, "HasLine").toInt(), 0);
  EXPECT_EQ(ds->Value(3, "Line").toString(), "");
  // The argument is a grid row counted from 0, so row 1 is the second line.
  EXPECT_EQ(book->CurrentPhysicLineId(1), 2);
  book->FilterPhysicLines("IOType = 1");
  EXPECT_EQ(ds->RecordCount(), 3);
  book->FilterPhysicLines("");
  EXPECT_EQ(ds->RecordCount(), 4);
}

TEST_F(BookDataSets, LogicLinesCountTheirLayersAndPresets) {
  TBookDataSet* ds = book->Open("qryLogicLines");
  ASSERT_EQ(ds->RecordCount(), 4);
  // Ordered by name: Bus, IO, In, Out.
  EXPECT_EQ(ds->Value(0, "Name").toString(), "Bus");
  EXPECT_EQ(ds->Value(0, "HasPhysicLines").toInt(), 2);  // summing bus: every layer
  // Upper-case O sorts before lower-case n, so IO stands ahead of In; the row numbers here depend
  // on that case-sensitive order.
  EXPECT_EQ(ds->Value(2, "Name").toString(), "In");
  EXPECT_EQ(ds->Value(2, "HasPhysicLines").toInt(), 1);  // only layers on a physical line
  EXPECT_EQ(ds->Value(2, "LineType").toString(), "Input");
  EXPECT_TRUE(ds->Value(2, "Preset").toBool());
  EXPECT_FALSE(ds->Value(0, "Preset").toBool());
  EXPECT_EQ(book->CurrentLogicLineId(2), 1);
  // A row past the end gives -1, which no stored line has here.
  EXPECT_EQ(book->CurrentLogicLineId(9), -1);
}

TEST_F(BookDataSets, EmptyGridsGiveNoId) {
  book->Open("qryMacros");
  book->Open("qrySalvos");
  // Open but empty data sets have no current row, and the id is then -1.
  EXPECT_EQ(book->CurrentMacroId(), -1);
  EXPECT_EQ(book->CurrentSalvoId(), -1);
  EXPECT_EQ(book->CurrentAlarmFunctionId(), -1);  // not open
  Exec("INSERT INTO Macros (IdMacro, Name) VALUES (3, 'M')");
  // Opening again reads the table afresh, so the macro inserted in between is now the current one.
  book->Open("qryMacros");
  EXPECT_EQ(book->CurrentMacroId(), 3);
  EXPECT_THROW(book->DataSet("qryNoSuchThing"), EDatabaseError);
}

TEST_F(BookDataSets, EveryDataSetOpensOnTheCurrentSchema) {
  for (const QString& name : book->DataSetNames()) {
    TBookDataSet* ds = book->DataSet(name);
    // All data sets get the same six parameters, whichever their query uses, so SetParam has to
    // accept names that a query does not contain.
    ds->SetParam("IdWorkingGroup", 1);
    ds->SetParam("Board", 1);
    ds->SetParam("pIDLogicLIne", 1);
    ds->SetParam("pIdMacro", 1);
    ds->SetParam("pIdHwActionTake", 1);
    ds->SetParam("pIdHwActionRelease", 1);
    // The name is printed on failure and the loop goes on, so one run lists every query that no
    // longer fits the schema.
    EXPECT_NO_THROW(ds->Open(Book())) << name.toStdString();
  }
  book->CloseAllDataSets();
  for (const QString& name : book->DataSetNames()) EXPECT_FALSE(book->DataSet(name)->Active());
}

TEST_F(BookDataSets, WorkingGroupLists) {
  Exec("INSERT INTO MacrosWG VALUES (1, 3)");
  Exec("INSERT INTO SalvosWG VALUES (1, 2)");
  // Each Open...Groups call fills the same data set, qryWorkingGroup, so the names are read before
  // the next call replaces them.
  auto names = [&] {
    QStringList out;
    TBookDataSet* ds = book->DataSet("qryWorkingGroup");
    for (int r = 0; r < ds->RecordCount(); ++r) out << ds->Value(r, "Name").toString();
    return out;
  };
  book->OpenAllGroups();
  EXPECT_EQ(names(), (QStringList{"Empty", "News", "Studio"}));
  // Studio appears through In, News through IO and Bus. Empty has no line and is left out.
  book->OpenInputLineGroups();
  EXPECT_EQ(names(), (QStringList{"News", "Studio"}));
  Exec("DELETE FROM LogicLinesWG WHERE IdLogicLine = 1");
  // Studio still holds Out, but an output does not make it an input group. The output list below
  // therefore still shows it.
  book->OpenInputLineGroups();
  EXPECT_EQ(names(), (QStringList{"News"}));
  book->OpenOutputLineGroups();
  EXPECT_EQ(names(), (QStringList{"News", "Studio"}));
  // Neither macro 1 nor salvo 1 was inserted: the link rows in MacrosWG and SalvosWG are enough to
  // list a group.
  book->OpenMacroGroups();
  EXPECT_EQ(names(), (QStringList{"Empty"}));
  book->OpenSalvoGroups();
  EXPECT_EQ(names(), (QStringList{"News"}));
}

TEST_F(BookDataSets, LinesOfAGroupByHardwareId) {
  TBookDataSet* in = book->DataSet("qryInputLogicLines");
  // The group has to be set before Open, which runs the query with it.
  in->SetParam("IdWorkingGroup", 2);
  in->Open(Book());
  ASSERT_EQ(in->RecordCount(), 2);
  EXPECT_EQ(in->Value(0, "Name").toString(), "Bus");
  EXPECT_EQ(in->Value(0, "IdHwLogicLine").toInt(), 24);  // IdHwLogicIO for type 8
  EXPECT_EQ(in->Value(1, "IdHwLogicLine").toInt(), 23);
  TBookDataSet* out = book->DataSet("qryOutputLogicLines");
  out->SetParam("IdWorkingGroup", 1);
  out->Open(Book());
  // In belongs to the same group but is an input, so Out remains, under its IdHwLogicLine.
  ASSERT_EQ(out->RecordCount(), 1);
  EXPECT_EQ(out->Value(0, "IdHwLogicLine").toInt(), 12);
}

TEST_F(BookDataSets, GroupCombosOfferWhatTheProfileMayOperate) {
  Exec(
      "INSERT INTO Macros (IdMacro, Name, IdAccessProfile, IdHwAction) VALUES (1, 'Alpha', 5, 101), (2, 'Beta', 6, "
      "102), "
      "(3, 'Gamma', 5, 103)");
  // Alpha and Beta are in Studio, Gamma in News.
  Exec("INSERT INTO MacrosWG VALUES (1, 1), (2, 1), (3, 2)");
  // BookOperateTest is global. The destructor puts the old test back even when an ASSERT leaves
  // the function early, so later tests do not run with this one.
  struct Restore {
    std::function<bool(int)> saved = BookOperateTest;
    ~Restore() { BookOperateTest = saved; }
  } restore;
  BookOperateTest = [](int profile) { return profile == 5; };
  QComboBox groups;
  // Each entry carries its group id in a TObjectID; the combo is filled for the group of the
  // current entry.
  groups.addItem("Studio", QVariant::fromValue(TObjectID::Create(1, 0)));
  groups.addItem("News", QVariant::fromValue(TObjectID::Create(2, 0)));
  groups.setCurrentIndex(0);
  QComboBox combo;
  // Studio has Alpha with profile 5 and Beta with profile 6. The test accepts 5, so Alpha alone is
  // offered.
  FillComboByGroup(book->Book(), &groups, combo, *book->DataSet("qryMacrosLVC"));
  ASSERT_EQ(combo.count(), 1);
  EXPECT_EQ(combo.itemText(0), "Alpha");
  // The entry carries IdHwAction, 101, and not the key IdMacro, 1.
  EXPECT_EQ(combo.itemData(0).value<TObjectID>().Id, 101);
  EXPECT_EQ(combo.currentIndex(), 0);
  // Other queries are not filtered by the operate test.
  TBookDataSet* lines = book->DataSet("qryOutputLogicLines");
  // Out has profile 0, which the test would refuse, and is offered all the same. The count stays 1
  // because filling replaces the earlier entries.
  FillComboByGroup(book->Book(), &groups, combo, *lines);
  EXPECT_EQ(combo.count(), 1);
  // With no test set nothing is held back: News gives Gamma, and Studio now gives Alpha and Beta.
  BookOperateTest = nullptr;
  groups.setCurrentIndex(1);
  EXPECT_EQ(ComboEntriesByGroup(book->Book(), *book->DataSet("qryMacrosLVC"), 2).size(), 1u);
  EXPECT_EQ(ComboEntriesByGroup(book->Book(), *book->DataSet("qryMacrosLVC"), 1).size(), 2u);
}

TEST_F(BookDataSets, ConnectionTypeKeysFillTheFirstGap) {
  // Clears the types that a new book brings along, so that the numbering starts from an empty
  // table.
  Exec("DELETE FROM ConnTypes");
  EXPECT_EQ(book->NextConnTypeId(), 1);
  Exec("INSERT INTO ConnTypes (IdConnType, Name) VALUES (1, 'a'), (2, 'b'), (4, 'd')");
  EXPECT_EQ(book->NextConnTypeId(), 3);
  TBookTable* types = book->Table("tbConnTypes");
  types->Open();
  // No key is given. Post fills in the next free one, 3, the gap between 2 and 4.
  types->Append({{"Name", "c"}});
  types->Post();
  EXPECT_EQ(SqlValue(Book(), "SELECT Name FROM ConnTypes WHERE IdConnType = 3").toString(), "c");
}

TEST_F(BookDataSets, OperatorLookups) {
  book->LoadLogicLineTypeNames();
  ASSERT_GE(book->LogicLineTypeNames().size(), 8);
  // The list counts from 0 and the types from 1, so type 4 is found at index 3.
  EXPECT_EQ(book->LogicLineTypeNames()[3], "Conference");
  EXPECT_TRUE(book->AllowsMixing(1));
  EXPECT_FALSE(book->AllowsMixing(2));
  EXPECT_FALSE(book->AllowsMixing(99));
  QString name, text;
  book->GetLogicLineTexts(2, name, text);
  EXPECT_EQ(name, "Out");
  EXPECT_EQ(text, "OUT");
  // An unknown line clears both texts; otherwise Out and OUT from the call before would still be
  // there.
  book->GetLogicLineTexts(99, name, text);
  EXPECT_TRUE(name.isEmpty() && text.isEmpty());
  Exec("INSERT INTO XYSource VALUES (1, 1, 1)");
  // The table name is matched without regard to case. LogicLines is not among the tables that may
  // be cleared, so the next call throws and deletes nothing.
  book->ClearTable("XYSOURCE");
  EXPECT_EQ(Count("SELECT count(*) FROM XYSource"), 0);
  EXPECT_THROW(book->ClearTable("LogicLines"), EBookError);
  EXPECT_EQ(Count("SELECT count(*) FROM LogicLines"), 4);
  EXPECT_FALSE(book->TouchPanelExists(1));
  Exec("INSERT INTO TouchPanel (IDTouchPanel, PanelName) VALUES (1, 'T')");
  EXPECT_TRUE(book->TouchPanelExists(1));
  ExecK("INSERT INTO Rack (IDRACK, NAME, ClusterIP, McIP, McPort) VALUES (1, 'F', '10.0.0.9', '239.1.1.1', 2001)");
  QString mcIp;
  int mcPort = -1;
  book->GetMulticastForCluster("10.0.0.9", mcIp, mcPort);
  EXPECT_EQ(mcIp, "239.1.1.1");
  EXPECT_EQ(mcPort, 2001);
  // The text is compared as it stands, quotes included, and matches no cluster. Address and port
  // are then reset to empty and 0 instead of keeping the last result.
  book->GetMulticastForCluster("10.0.0.1' OR '1'='1", mcIp, mcPort);
  EXPECT_EQ(mcIp, "");
  EXPECT_EQ(mcPort, 0);
}

TEST_F(BookDataSets, EditOperations) {
  // A new logic line: LevelGain 24, and the physical lines unfiltered.
  book->FilterPhysicLines("IOType = 1");
  // An id of -1 asks for a new record, here and in the other Edit calls.
  book->EditLogicLine(-1, false);
  TBookTable* ll = book->Table("tbLogicLines");
  EXPECT_EQ(ll->State(), TBookTable::dsInsert);
  EXPECT_EQ(ll->FieldValue("LevelGain").toInt(), 24);
  EXPECT_EQ(book->DataSet("qryPhysicLines")->Filter(), "");
  // Unlike macros and salvos below, a new logic line is given its key here by hand before Post.
  ll->SetFieldValue("IdLogicLine", 9);
  ll->SetFieldValue("Name", "New");
  ll->Post();
  EXPECT_EQ(Count("SELECT LevelGain FROM LogicLines WHERE IdLogicLine = 9"), 24);
  // An existing line: filtered and in edit mode.
  book->EditLogicLine(2, false);
  EXPECT_EQ(ll->rowCount(), 1);
  EXPECT_EQ(ll->State(), TBookTable::dsEdit);
  // A salvo that does not exist: filtered to nothing, no edit mode.
  book->EditSalvo(5, false);
  TBookTable* salvos = book->Table("tbSalvos");
  EXPECT_EQ(salvos->rowCount(), 0);
  EXPECT_EQ(salvos->State(), TBookTable::dsBrowse);
  // New salvos and macros get the next keys; a pending new macro is dropped
  // before the next is appended.
  Exec("INSERT INTO Macros (IdMacro, Name) VALUES (1, 'a'), (2, 'b'), (7, 'c')");
  book->EditMacro(-1, false);
  book->EditMacro(-1, false);
  TBookTable* macros = book->Table("tbMacros");
  // The next key is the highest plus one, 7 + 1 = 8; the gap from 3 to 6 is not filled, as it
  // would be for connection types.
  EXPECT_EQ(macros->FieldValue("IdMacro").toInt(), 8);
  macros->Post();
  // Three old macros and one new one. Had the first pending record been posted instead of dropped,
  // there would be five.
  EXPECT_EQ(Count("SELECT count(*) FROM Macros"), 4);
  book->EditSalvo(-1, false);
  // In an empty table the first key is 1.
  EXPECT_EQ(salvos->FieldValue("IdSalvo").toInt(), 1);
  salvos->Cancel();
  // A new physical line is not blocked and has gain 24.
  book->EditPhysicLine(-1, false);
  TBookTable* pl = book->Table("tbPhysicLines");
  EXPECT_EQ(pl->FieldValue("Gain").toInt(), 24);
  EXPECT_EQ(pl->FieldValue("Blocked").toInt(), 0);
  pl->Cancel();
  book->EditPhysicLine(3, false);
  EXPECT_EQ(pl->State(), TBookTable::dsEdit);
  EXPECT_EQ(pl->FieldValue("Name").toString(), "c mpx");
  EXPECT_TRUE(book->EditLocalPanelMacro(-1, false));
  EXPECT_FALSE(book->EditLocalPanelMacro(3, true));
  Exec("INSERT INTO Schedule (IdSchedule, Name) VALUES (4, 'S')");
  book->EditSchedule(4);
  EXPECT_EQ(book->Table("tbSchedules")->State(), TBookTable::dsEdit);
  book->RefreshLineQueries();
  book->CloseAllDataSets();
  // Closing the data sets closes the edit tables as well, so a table must be opened again before
  // further use.
  EXPECT_FALSE(ll->Active());
}

// Lines, resources and salvos written behind the module's back show after
// the line queries are read again, in the data sets and the lines' table.
TEST_F(BookDataSets, LineQueriesReadAgain) {
  TBookDataSet* lines = book->Open("qryLogicLines");
  TBookDataSet* salvos = book->Open("qrySalvos");
  // The counts are taken beforehand and compared as differences, so rows already in the book do
  // not matter.
  const int lineRows = lines->RecordCount(), salvoRows = salvos->RecordCount();
  Exec("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (40, 2, 'Added')");
  Exec("INSERT INTO Salvos (IdSalvo, Name) VALUES (40, 'Added')");
  book->RefreshLineQueries();
  EXPECT_EQ(lines->RecordCount(), lineRows + 1);
  EXPECT_EQ(salvos->RecordCount(), salvoRows + 1);
  // The test never opened this table itself; the refresh leaves it open with the new line in it.
  TBookTable* table = book->Table("tbLogicLines");
  EXPECT_TRUE(table->Active());
  EXPECT_EQ(table->rowCount(), Count("SELECT count(*) FROM LogicLines"));
  // Locate returns the row found, counted from 0, so a result of 0 or more means that the line is
  // there.
  EXPECT_GE(table->Locate("IdLogicLine", 40), 0);
}

TEST(BookModuleLife, MadeWithTheBookAndFreedWithIt) {
  Installation inst;
  inst.StartWithKernel();
  // As the setup program's session does: every book makes its XY panel
  // module.
  TdmBook::RegisterWithEngine(inst.Engine(), [](TdmBook& book) { book.MakeXYPanelModule(); });
  EXPECT_EQ(inst.Book(), nullptr);
  // AddBook also opens the new book, which is when the module is made and the registered callback
  // runs.
  const int id = inst.AddBook();
  ASSERT_NE(inst.Book(), nullptr);
  EXPECT_NE(inst.Book()->XYPanelModule(), nullptr);
  // A data set is left open on purpose, so the module is freed while a query on the book is still
  // active.
  inst.Book()->Open("qryLogicLines");
  // OpenBook with -1 closes the current book. The module goes with it, so pointers taken from
  // inst.Book() must not be kept across this call.
  inst.Engine().OpenBook(-1);
  EXPECT_EQ(inst.Book(), nullptr);
  // This registration takes the place of the one above and makes no XY panel module, so reopening
  // the same book gives a module without one.
  inst.RegisterBookModule();
  inst.Engine().OpenBook(id);
  ASSERT_NE(inst.Book(), nullptr);
  EXPECT_EQ(inst.Book()->XYPanelModule(), nullptr);
}

}  // namespace
}  // namespace talmaro::test
