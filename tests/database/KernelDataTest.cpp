// The kernel module's data sets, display texts and small lookups.

#include <QSqlRecord>

#include "database/SqlHelpers.h"
#include "support/db/KernelTestSupport.h"

namespace talmaro::test {
namespace {

// Checks what the kernel module's data sets show and what its small queries answer, against the
// database the KernelTest fixture supplies. Tests put rows in through the kernel's own calls or
// through plain SQL, then read them back through data sets or lookup methods. Shown reads a cell
// as the user sees it, while RowOf searches by stored value, so a test can find a row by its id
// and then check its formatted text. Data sets keep what they last read: rows written by plain SQL
// need an open or a Refresh before they appear.
class KernelData : public KernelTest {
 protected:
  // The display text of a column of a data set's row.
  QString Shown(TKernelDataSet* ds, int row, const char* column) {
    // Without a role argument data() answers for Qt::DisplayRole, so this gives the formatted
    // text. The stored value needs Qt::EditRole, as RowOf uses.
    return ds->data(ds->index(row, ds->record().indexOf(QString::fromLatin1(column)))).toString();
  }
  // The row of a data set whose column holds the value.
  int RowOf(TKernelDataSet* ds, const char* column, const QVariant& value) {
    const int c = ds->record().indexOf(QString::fromLatin1(column));
    // The first matching row wins. The comparison is on the stored value, so a Codec is looked up
    // as 0 and not as "PCM".
    for (int r = 0; r < ds->rowCount(); ++r)
      if (ds->data(ds->index(r, c), Qt::EditRole) == value) return r;
    // No row holds the value. The tests here search for ids they have just added or for a known
    // model, so they expect a real row.
    return -1;
  }
};

// Both functions are static and work on plain numbers, so this test adds no frame or board.
TEST_F(KernelData, SlotNames) {
  // Slots up to 21 keep their number behind "R". From 22 on the text is "F" with the slot less 20:
  // 22 gives "F - 2" and 44 gives "F - 24". The pairs 21/22 and 41/42 sit on either side of a
  // possible boundary.
  for (auto [slot, name] : {std::pair{1, "R - 1"}, std::pair{21, "R - 21"}, std::pair{22, "F - 2"},
                            std::pair{41, "F - 21"}, std::pair{42, "F - 22"}, std::pair{44, "F - 24"}})
    EXPECT_EQ(TdmKernel::SlotName(slot), QString::fromLatin1(name)) << slot;
  // Code 3 has no text of its own and falls back to "PCM", the text of code 0.
  for (auto [codec, text] : {std::pair{0, "PCM"}, std::pair{1, "G.711"}, std::pair{2, "G.722"}, std::pair{3, "PCM"}})
    EXPECT_EQ(TdmKernel::VoipCodecText(codec), QString::fromLatin1(text)) << codec;
}

TEST_F(KernelData, DataSetsOpenCloseAndShowTheirTexts) {
  const int rack = AddRack(QStringLiteral("Main"));
  // A link row that names the same frame twice makes that frame its own master.
  LinkRack(rack, rack);
  const int controller = kernel().AddBoard(rack, 42, 30);
  const int dsp = kernel().AddBoard(rack, 22, 20);
  const int mic = kernel().AddBoard(rack, 3, 3);
  // Written before the sets are opened, so that qryVoIP reads both rows on opening. One codec is
  // nonzero and one is 0, to tell a formatted text from a stored number.
  Exec(QStringLiteral("INSERT INTO VOIP (Slot, Channel, Codec) VALUES (4, 1, 1), (4, 2, 0)"));
  // The sets that the one switch opens and closes together. The same list is walked again after
  // closing, so a set added here is checked both ways.
  const char* opened[] = {"tblRacks",
                          "tblRack",
                          "tblDSPFunctions",
                          "tblSystemEvents",
                          "tblIOResources",
                          "tblBoard",
                          "tblVCCU",
                          "tblMonCircuit",
                          "tbVoIp",
                          "qryVoIP",
                          "qryKernelPhysicalLines",
                          "tblExternalResources",
                          "qryBoard",
                          "tblBooks"};
  EXPECT_FALSE(kernel().KernelTablesActive());
  kernel().SetKernelTablesActive(true);
  EXPECT_TRUE(kernel().KernelTablesActive());
  for (const char* name : opened) EXPECT_TRUE(kernel().DataSet(QString::fromLatin1(name))->Active()) << name;
  // An unknown name gives a null pointer, so a misspelt name in a caller shows up as null and not
  // as an empty set.
  EXPECT_EQ(kernel().DataSet(QStringLiteral("nothing")), nullptr);
  EXPECT_FALSE(kernel().DataSet(QStringLiteral("tblQX401"))->Active()) << "opened on demand";

  // Slots by their name; GPIO hardware ids with slot 22 for the controller.
  TKernelDataSet* boards = kernel().DataSet(QStringLiteral("tblBoard"));
  // The board sits in slot 22, which reads as "F - 2" by the rule that SlotNames checks.
  EXPECT_EQ(Shown(boards, RowOf(boards, "IdBoard", dsp), "RACKSLOT"), QStringLiteral("F - 2"));
  EXPECT_EQ(Shown(boards, RowOf(boards, "IdBoard", mic), "RACKSLOT"), QStringLiteral("R - 3"));
  EXPECT_EQ(Shown(boards, RowOf(boards, "IdBoard", mic), "BoardModelDescription"),
            QStringLiteral("4 Microphone/Line Input/Output Module."));
  TKernelDataSet* io = kernel().DataSet(QStringLiteral("tblIOResources"));
  // All eleven rows exist before the test inserts any itself. Their hardware id is (frame, slot,
  // number), with numbers 1 to 11, and the controller in slot 42 appears as 42 - 20 = 22.
  ASSERT_EQ(io->rowCount(), 11);
  EXPECT_EQ(Shown(io, 0, "HardwareId"), QStringLiteral("(%1,22,1)").arg(rack));
  EXPECT_EQ(Shown(io, 10, "HardwareId"), QStringLiteral("(%1,22,11)").arg(rack));
  EXPECT_EQ(Shown(io, 7, "DescIOTYPE"), QStringLiteral("Output"));
  // Kernel lines with their hardware id, board text and microphone flag.
  TKernelDataSet* lines = kernel().DataSet(QStringLiteral("qryKernelPhysicalLines"));
  // Only the microphone board brings lines here, 4 inputs and 4 outputs. The boards of models 30
  // and 20 have none.
  ASSERT_EQ(lines->rowCount(), 8);
  EXPECT_EQ(Shown(lines, 5, "HardwareID"), QStringLiteral("(%1,3,6)").arg(rack));
  EXPECT_EQ(Shown(lines, 5, "BoardModel"), QStringLiteral("QX403 4 Microphone/Line Input/Output Module."));
  EXPECT_EQ(Shown(lines, 5, "IOTypeDesc"), QStringLiteral("Output"));
  EXPECT_EQ(Shown(lines, 0, "LineStyleDesc"), QStringLiteral("Microphone Audio"));
  // Flags are stored as -1 for true, and this column shows the number itself.
  EXPECT_EQ(Shown(lines, 0, "IsMIC"), QStringLiteral("-1"));
  TKernelDataSet* models = kernel().DataSet(QStringLiteral("qryBoard"));
  EXPECT_EQ(Shown(models, RowOf(models, "IdBoardModel", 9), "BoardModelFullDesc"),
            QStringLiteral("QX409 - 8 Analogue Lines Input/Output Module."));
  TKernelDataSet* voip = kernel().DataSet(QStringLiteral("qryVoIP"));
  EXPECT_EQ(Shown(voip, 0, "Codec"), QStringLiteral("G.711"));
  EXPECT_EQ(Shown(voip, 1, "Codec"), QStringLiteral("PCM"));
  // The same cell that shows "PCM" still gives 0 for editing. Only the display is translated, so
  // code that reads or writes the codec must use the edit role.
  EXPECT_EQ(voip->data(voip->index(1, voip->record().indexOf(QStringLiteral("Codec"))), Qt::EditRole).toInt(), 0);

  // A new board's lines show once the lines query is read again, which
  // adding a board does.
  kernel().AddBoard(rack, 4, 9);
  // The model 9 board brings 8 inputs and 8 outputs: 8 + 16 = 24 rows.
  EXPECT_EQ(lines->rowCount(), 24);
  kernel().InsertIOResource(mic, 1, 1);
  EXPECT_EQ(io->rowCount(), 12);
  kernel().DeleteBoardData(mic);
  // Deleting the microphone board takes its 8 lines out of the open set as well, 24 - 8 = 16,
  // without a Refresh by the caller.
  EXPECT_EQ(lines->rowCount(), 16);

  kernel().SetKernelTablesActive(false);
  EXPECT_FALSE(kernel().KernelTablesActive());
  for (const char* name : opened) EXPECT_FALSE(kernel().DataSet(QString::fromLatin1(name))->Active()) << name;
  // A closed set has no rows, though the pointer from before can still be asked.
  EXPECT_EQ(lines->rowCount(), 0);
  kernel().ReopenKernelTables();
  EXPECT_EQ(kernel().DataSet(QStringLiteral("qryKernelPhysicalLines"))->rowCount(), 16);
  (void)controller;
}

// Open data sets hold no statement on the kernel: the book connection, which
// reaches the kernel attached to it, can write at once.
TEST_F(KernelData, OpenDataSetsLeaveTheKernelWritable) {
  const int rack = AddRack(QStringLiteral("Main"));
  // 21 boards with 256 lines each give 5376 rows. With few rows a statement might be read to its
  // end by chance, and the test would then pass without showing anything.
  for (int slot = 1; slot <= 21; ++slot) kernel().AddBoard(rack, slot, 226);  // many rows to read
  inst.AddBook();
  kernel().SetKernelTablesActive(true);
  ASSERT_EQ(kernel().DataSet(QStringLiteral("qryKernelPhysicalLines"))->rowCount(), 21 * 256);
  // With no waiting time, a lock held by an open SELECT makes the UPDATE fail at once instead of
  // after a delay.
  ExecSql(inst.Engine().ConnBook(), QStringLiteral("PRAGMA busy_timeout = 0"));
  EXPECT_NO_THROW(ExecSql(inst.Engine().ConnBook(), QStringLiteral("UPDATE Kernel.Rack SET NAME = 'Renamed'")));
  EXPECT_EQ(Value(QStringLiteral("SELECT NAME FROM Rack")).toString(), QStringLiteral("Renamed"));
}

TEST_F(KernelData, QueriesWithParameters) {
  const int rack = AddRack(QStringLiteral("Main"));
  // The slots 3, 1 and 2 run against the order of creation, so a list sorted by id would differ
  // from one sorted by slot, which is e2, e3, e1.
  const int e1 = kernel().AddBoard(rack, 3, 16);
  const int e2 = kernel().AddBoard(rack, 1, 16);
  const int e3 = kernel().AddBoard(rack, 2, 16);
  const int mux1 = kernel().AddBoard(rack, 4, 15);
  const int mux2 = kernel().AddBoard(rack, 5, 15);
  Exec(QStringLiteral("UPDATE QX415 SET QX416Link = ? WHERE IdBoard = ?"), {e1, mux1});
  Exec(QStringLiteral("UPDATE QX415 SET QX416Link = ? WHERE IdBoard = ?"), {e2, mux2});
  // Joins the first column, the board id, in row order, so that one comparison covers both the
  // content and the sorting.
  const auto ids = [](TKernelDataSet* ds) {
    QStringList list;
    for (int r = 0; r < ds->rowCount(); ++r) list << ds->data(ds->index(r, 0)).toString();
    return list.join(QLatin1Char(','));
  };
  // The first multiplexer card may keep its own Ethernet card (e1) and take
  // the free one (e3), not that of the second (e2); in slot order.
  EXPECT_EQ(ids(kernel().OpenQX416Free(e1)), QStringLiteral("%1,%2").arg(e3).arg(e1));
  // With 0 there is no card of one's own to keep, so e1 drops out and only the unlinked e3 is
  // left.
  EXPECT_EQ(ids(kernel().OpenQX416Free(0)), QString::number(e3));
  // Reading again keeps the parameters.
  Exec(QStringLiteral("UPDATE QX415 SET QX416Link = 0 WHERE IdBoard = ?"), {mux2});
  // The last parameter was 0. Card e2 has just been released and e1 is still linked to mux1, so
  // the list becomes e2 (slot 1), e3 (slot 2). Falling back to the earlier parameter e1 would add
  // e1.
  kernel().DataSet(QStringLiteral("qryQX416Free"))->Refresh();
  EXPECT_EQ(ids(kernel().DataSet(QStringLiteral("qryQX416Free"))), QStringLiteral("%1,%2").arg(e2).arg(e3));
  // The second argument is a board to leave out: e3 is missing here, and 0 in the next call leaves
  // out none.
  EXPECT_EQ(ids(kernel().OpenBoardsSlot(16, e3)), QStringLiteral("%1,%2").arg(e2).arg(e1));
  EXPECT_EQ(ids(kernel().OpenBoardsSlot(15, 0)), QStringLiteral("%1,%2").arg(mux1).arg(mux2));

  EXPECT_EQ(kernel().NextBookHWId(), 1);
  // The next number is the highest one plus 1. The NULL is ignored, so 4 leads to 5, and the empty
  // table above gave 1.
  Exec(QStringLiteral("INSERT INTO BOOKS (NAME, BookHWId) VALUES ('a', NULL), ('b', 4)"));
  EXPECT_EQ(kernel().NextBookHWId(), 5);
}

TEST_F(KernelData, Lookups) {
  EXPECT_FALSE(kernel().IsExternalResourceActive(77)) << "no such row";
  EXPECT_FALSE(kernel().OptimizedCodecsActive());
  EXPECT_FALSE(kernel().DspCardRoutingActive());
  // Row 1 is left alone, so the check below shows that the lookup goes by id and not by any active
  // row.
  Exec(QStringLiteral("UPDATE ExternalResources SET Active = -1 WHERE IdExternalResource IN (2, 3)"));
  EXPECT_TRUE(kernel().OptimizedCodecsActive());
  EXPECT_TRUE(kernel().DspCardRoutingActive());
  EXPECT_FALSE(kernel().IsExternalResourceActive(1));

  EXPECT_FALSE(kernel().HasAudioMonCircuits());
  // A circuit whose AUDIO is 0 does not count, even with SUMBUS set. Only the second insert turns
  // the answer.
  Exec(QStringLiteral("INSERT INTO MonCircuits (Name, AUDIO, SUMBUS) VALUES ('a', 0, -1)"));
  EXPECT_FALSE(kernel().HasAudioMonCircuits());
  Exec(QStringLiteral("INSERT INTO MonCircuits (Name, AUDIO, SUMBUS) VALUES ('b', -1, 0)"));
  EXPECT_TRUE(kernel().HasAudioMonCircuits());

  const int rack = AddRack(QStringLiteral("Main"), QStringLiteral("10.0.0.1"), QStringLiteral("10.9.9.9"));
  const int other = AddRack(QStringLiteral("Other"), QStringLiteral("10.0.0.2"));
  // The second argument is the frame being edited, whose own address is no conflict. The same
  // address is therefore in use for the other frame and free for its owner.
  EXPECT_TRUE(kernel().CountClusterIPUses(QStringLiteral("10.9.9.9"), other));
  EXPECT_FALSE(kernel().CountClusterIPUses(QStringLiteral("10.9.9.9"), rack)) << "its own address";
  // The quoted text is compared as a plain value and matches no address. Read as SQL, its OR part
  // would hold for every row.
  EXPECT_FALSE(kernel().CountClusterIPUses(QStringLiteral("10.9.9.9' OR ''='"), other));

  EXPECT_EQ(kernel().SumQX417Messages(), 0);
  const int cu1 = kernel().AddBoard(rack, 1, 17);
  const int cu2 = kernel().AddBoard(rack, 2, 17);
  Exec(QStringLiteral("UPDATE QX417 SET Messages = 3 WHERE IdBoard = ?"), {cu1});
  Exec(QStringLiteral("UPDATE QX417 SET Messages = 5 WHERE IdBoard = ?"), {cu2});
  EXPECT_EQ(kernel().SumQX417Messages(), 8);

  EXPECT_FALSE(kernel().CountQXRVLNInterfaces(0, 0));
  const int router = kernel().AddBoard(rack, 3, 113);
  Exec(QStringLiteral("INSERT INTO QXRVLN VALUES (?, 2, 16)"), {router});
  // Zeros for board and interface ask whether the table has a row at all; with real numbers both
  // must match, so interface 1 of the same router is not found.
  EXPECT_TRUE(kernel().CountQXRVLNInterfaces(0, 0)) << "any row at all";
  EXPECT_TRUE(kernel().CountQXRVLNInterfaces(router, 2));
  EXPECT_FALSE(kernel().CountQXRVLNInterfaces(router, 1));
  EXPECT_TRUE(kernel().HasRVLNRouter());

  EXPECT_FALSE(kernel().CountLocalPanelBoards());
  kernel().AddBoard(rack, 44, 50);
  EXPECT_TRUE(kernel().CountLocalPanelBoards());

  // The -1 start values differ from every expected count, so a call that leaves them untouched is
  // noticed.
  int in = -1, out = -1;
  kernel().GetModelLineCounts(9, in, out);
  EXPECT_EQ((std::array{in, out}), (std::array{8, 8}));
  kernel().GetModelLineCounts(243, in, out);
  EXPECT_EQ((std::array{in, out}), (std::array{4, 0}));
  // An unknown model must write zeros. The variables still hold 4 and 0 from the call before, so a
  // lookup that just returns would fail here.
  kernel().GetModelLineCounts(77, in, out);
  EXPECT_EQ((std::array{in, out}), (std::array{0, 0}));
}

TEST_F(KernelData, VoipChannels) {
  EXPECT_FALSE(kernel().HasVoipChannels());
  Exec(QStringLiteral("INSERT INTO VOIP (Slot, Channel, Codec) VALUES (4, 1, 1), (4, 2, 2), (5, 1, 0)"));
  EXPECT_TRUE(kernel().HasVoipChannels());
  EXPECT_TRUE(kernel().FindVoipChannel(4, 2));
  EXPECT_FALSE(kernel().FindVoipChannel(4, 3));
  // Slot and channel together name a row: (4, 1) and (5, 1) must survive this, and only
  // DeleteVoipSlot clears the rest of slot 4.
  kernel().DeleteVoipChannel(4, 2);
  EXPECT_FALSE(kernel().FindVoipChannel(4, 2));
  EXPECT_TRUE(kernel().FindVoipChannel(4, 1));
  kernel().DeleteVoipSlot(4);
  EXPECT_EQ(Rows(QStringLiteral("SELECT Slot, Channel FROM VOIP")), QStringLiteral("5,1"));
  // Through the book connection, which reaches the attached kernel.
  inst.AddBook();
  kernel().DeleteVoipSlot(5, inst.Engine().ConnBook());
  EXPECT_FALSE(kernel().HasVoipChannels());
}

}  // namespace
}  // namespace talmaro::test
