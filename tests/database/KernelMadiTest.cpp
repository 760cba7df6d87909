// The MADI master-line table (which slave TDM position each master MADI line
// carries) and the control program's check of gain changes.

#include <QSqlRecord>

#include "database/SqlHelpers.h"
#include "support/db/KernelTestSupport.h"

namespace talmaro::test {
namespace {

// A master frame whose two-interface MADI card links its interface 2 to the
// one-interface MADI card in slot 1 of a slave frame. The slave frame holds,
// after that card, an 8/8 analogue card, a microphone card (4/4), an input
// card (8/0) and an output card (0/8): TDM positions 1-8, 9-12, 13-20 and
// 21-28 (the far end of a link takes no position).
class KernelMadi : public KernelTest {
 protected:
  int master = 0, slave = 0;
  int masterCard = 0, farCard = 0, analogue = 0, mic = 0, inputs = 0, outputs = 0;
  void SetUp() override {
    KernelTest::SetUp();
    master = AddRack(QStringLiteral("Main"));
    slave = AddRack(QStringLiteral("Satellite"), QStringLiteral("10.0.0.2"));
    LinkRack(master, master);
    LinkRack(master, slave);
    masterCard = kernel().AddBoard(master, 1, 12);
    farCard = kernel().AddBoard(slave, 1, 11);
    analogue = kernel().AddBoard(slave, 2, 9);
    mic = kernel().AddBoard(slave, 3, 3);
    inputs = kernel().AddBoard(slave, 4, 4);
    outputs = kernel().AddBoard(slave, 5, 5);
    kernel().SetMadiSatellite(masterCard, farCard, 1, false);
  }
  // The rows of one master card as "line:slave board/model/tdm/mic".
  QString Row(int line) {
    return Rows(
        QStringLiteral("SELECT IdRackSlave, IdBoardSlave, IdBoardSlaveModel, IdBoardSlaveTDM, IsBoardSlaveMIC "
                       "FROM MasterMADINumLineIsMIC WHERE IdBoardMADIMaster = ? AND IdLineNumberMADIMasterSlave = ?"),
        {masterCard, line});
  }
};

TEST_F(KernelMadi, MasterLinesCarrySlavePositions) {
  kernel().RebuildMadiMicTable();
  const QString s = QString::number(slave);
  struct Case {
    int line;
    QString row;
  };
  const Case cases[] = {
      // Interface 2 inputs from 65 carry positions 1, 2, ...
      {65, s + QStringLiteral(",%1,9,1,0").arg(analogue)},
      {72, s + QStringLiteral(",%1,9,8,0").arg(analogue)},
      {73, s + QStringLiteral(",%1,3,9,-1").arg(mic)},
      {76, s + QStringLiteral(",%1,3,12,-1").arg(mic)},
      {77, s + QStringLiteral(",%1,4,13,0").arg(inputs)},
      {85, QString()},  // the output card has no inputs
      // Outputs 128 above their inputs.
      {193, s + QStringLiteral(",%1,9,1,0").arg(analogue)},
      {201, s + QStringLiteral(",%1,3,9,-1").arg(mic)},
      {205, QString()},  // the input card has no outputs
      {213, s + QStringLiteral(",%1,5,21,0").arg(outputs)},
      {220, s + QStringLiteral(",%1,5,28,0").arg(outputs)},
      // Nothing past the slave's positions, nothing on interface 1.
      {93, QString()},
      {221, QString()},
      {1, QString()},
      {129, QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(Row(c.line), c.row) << c.line;
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM MasterMADINumLineIsMIC")).toInt(), 20 + 20);

  EXPECT_EQ(kernel().GetMadiSlaveBoardModel(masterCard, 73), 3);
  EXPECT_EQ(kernel().GetMadiSlaveTdm(masterCard, 73), 9);
  EXPECT_EQ(kernel().GetMadiSlaveBoardModel(masterCard, 85), -1);
  EXPECT_EQ(kernel().GetMadiSlaveTdm(masterCard, 85), -1);
  EXPECT_TRUE(kernel().IsLineMic(masterCard, 12, 73));
  EXPECT_TRUE(kernel().IsLineMic(masterCard, 12, 201));
  EXPECT_FALSE(kernel().IsLineMic(masterCard, 12, 65));
  EXPECT_FALSE(kernel().IsLineMic(masterCard, 12, 1));
  // Other models answer by their model without the table.
  EXPECT_TRUE(kernel().IsLineMic(mic, 3, 999));
  EXPECT_TRUE(kernel().IsLineMic(12345, 243, 1));
  EXPECT_FALSE(kernel().IsLineMic(analogue, 9, 1));

  // The kernel line query marks the master's microphone lines.
  kernel().SetKernelTablesActive(true);
  TKernelDataSet* lines = kernel().DataSet(QStringLiteral("qryKernelPhysicalLines"));
  const int board = lines->record().indexOf(QStringLiteral("IdBoard"));
  const int number = lines->record().indexOf(QStringLiteral("LineNumber"));
  const int isMic = lines->record().indexOf(QStringLiteral("IsMIC"));
  QStringList micLines;
  for (int r = 0; r < lines->rowCount(); ++r)
    if (lines->data(lines->index(r, isMic)).toInt() != 0 && lines->data(lines->index(r, board)).toInt() == masterCard)
      micLines << lines->data(lines->index(r, number)).toString();
  EXPECT_EQ(micLines.join(QLatin1Char(',')), QStringLiteral("73,74,75,76,201,202,203,204"));
}

// Master lines follow the master card's kernel line numbers in the 56-channel
// mode too: interface 2 inputs from 65, outputs 128 above.
TEST_F(KernelMadi, FiftySixChannelMaster) {
  kernel().UpdateQXMADILines(masterCard, 12, true, true, true, true, false, true);
  Exec(QStringLiteral("UPDATE QXMADI SET is64 = 0 WHERE IdBoard = ?"), {masterCard});
  kernel().RebuildMadiMicTable();
  EXPECT_EQ(kernel().GetMadiSlaveTdm(masterCard, 65), 1);
  EXPECT_EQ(kernel().GetMadiSlaveTdm(masterCard, 193), 1);
  EXPECT_EQ(kernel().GetMadiSlaveTdm(masterCard, 73), 9);
  EXPECT_TRUE(kernel().IsLineMic(masterCard, 12, 201));
  // Every row names a line the card has.
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM MasterMADINumLineIsMIC m WHERE NOT EXISTS (SELECT 1 FROM "
                                 "KernelPhysicalLine k WHERE k.IdBoard = m.IdBoardMADIMaster AND "
                                 "k.LineNumber = m.IdLineNumberMADIMasterSlave)"))
                .toInt(),
            0);
}

// A one-interface master card on its interface 1; the slave's far card
// comes after its first board, and a second link from the slave runs on
// with the positions.
TEST_F(KernelMadi, PositionsRunOnOverTheLinksOfAFrame) {
  kernel().SetMadiSatellite(masterCard, -1, 0, false);
  const int second = kernel().AddBoard(master, 2, 11);
  const int third = kernel().AddBoard(master, 3, 11);
  kernel().SetMadiSatellite(second, farCard, 1, true);
  // A second far card in the slave frame, linked from the third master card
  // with 4 channels.
  const int farCard2 = kernel().AddBoard(slave, 6, 11);
  kernel().SetMadiSatellite(third, farCard2, 1, true);
  kernel().UpdateQXMADILines(third, 11, true, false, false, false, true, false);
  kernel().SetMadiChannelCount(third, 4, 1);
  kernel().RebuildMadiMicTable();
  EXPECT_EQ(kernel().GetMadiSlaveTdm(second, 1), 1);
  EXPECT_EQ(kernel().GetMadiSlaveTdm(second, 65), 1) << "outputs 64 above on a one-interface card";
  EXPECT_EQ(kernel().GetMadiSlaveTdm(second, 9), 9);
  EXPECT_EQ(kernel().GetMadiSlaveTdm(second, 64), -1) << "positions run out at 28";
  // The second link carries positions 65 onwards of the slave frame (the
  // first link took 64 channels).
  EXPECT_EQ(kernel().GetMadiSlaveTdm(third, 1), -1);
  EXPECT_EQ(
      Value(QStringLiteral("SELECT count(*) FROM MasterMADINumLineIsMIC WHERE IdBoardMADIMaster = ?"), {third}).toInt(),
      0);
  EXPECT_EQ(
      Value(QStringLiteral("SELECT count(*) FROM MasterMADINumLineIsMIC WHERE IdBoardMADIMaster = ?"), {masterCard})
          .toInt(),
      0);
}

// The slave frame's first board is a far-end card: the analogue card after
// it starts at TDM position 1; a MADI card that is not a far end takes its
// channels.
TEST_F(KernelMadi, SlaveTdmTable) {
  TSlaveTdmTable table;
  kernel().FillSlaveTdmTable(slave, table);
  ASSERT_EQ(table.size(), 28u);
  EXPECT_EQ(table.at({slave, 1}).IdBoardSlave, analogue);
  EXPECT_EQ(table.at({slave, 9}).IdBoardSlave, mic);
  EXPECT_TRUE(table.at({slave, 9}).IsBoardSlaveMIC);
  EXPECT_EQ(table.at({slave, 28}).IdBoardSlave, outputs);
  // Unlinked, the slave's MADI card takes 64 positions first.
  kernel().SetMadiSatellite(masterCard, -1, 0, false);
  TSlaveTdmTable unlinked;
  kernel().FillSlaveTdmTable(slave, unlinked);
  EXPECT_EQ(unlinked.size(), 92u);
  EXPECT_EQ(unlinked.at({slave, 64}).IdBoardSlave, farCard);
  EXPECT_EQ(unlinked.at({slave, 65}).IdBoardSlave, analogue);

  int link = 0, model = 0;
  bool is64 = false;
  EXPECT_EQ(kernel().FindMadiMaster(farCard, 1, link, is64, model), -1);
  EXPECT_EQ(link, 0) << "outs untouched";
  kernel().SetMadiSatellite(masterCard, farCard, 1, false);
  EXPECT_EQ(kernel().FindMadiMaster(farCard, 1, link, is64, model), masterCard);
  EXPECT_EQ(link, 2);
  EXPECT_TRUE(is64);
  EXPECT_EQ(model, 12);
  EXPECT_EQ(kernel().FindMadiMaster(farCard, 2, link, is64, model), -1);

  const auto boards = kernel().OpenFrameBoards(slave);
  ASSERT_TRUE(boards.has_value());
  ASSERT_EQ(boards->size(), 5u);
  EXPECT_EQ((*boards)[0].MaxInputsOutputs, 64);
  EXPECT_TRUE((*boards)[0].Is64);
  EXPECT_EQ((*boards)[3].MaxInputsOutputs, 8);
  EXPECT_FALSE((*boards)[3].Is64);
  const auto madis = kernel().OpenFrameMadiBoards(master);
  ASSERT_TRUE(madis.has_value());
  ASSERT_EQ(madis->size(), 1u);
  EXPECT_EQ((*madis)[0].IdSatBoard2, farCard);
  EXPECT_EQ((*madis)[0].SatRack2, slave);
  EXPECT_EQ((*madis)[0].IdSatBoard1, -1);
  EXPECT_EQ((*madis)[0].SatRack1, -1);
  EXPECT_EQ(kernel().OpenSlaveRacks(master), std::optional<std::vector<int>>(std::vector<int>{slave}));
}

TEST_F(KernelMadi, RebuildReplacesTheTable) {
  kernel().RebuildMadiMicTable();
  EXPECT_EQ(kernel().GetMadiSlaveTdm(masterCard, 65), 1);
  // Without a single master frame the table is emptied.
  const int another = AddRack(QStringLiteral("Another"));
  LinkRack(another, another);
  kernel().RebuildMadiMicTable();
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM MasterMADINumLineIsMIC")).toInt(), 0);
  EXPECT_EQ(kernel().GetMadiSlaveTdm(masterCard, 65), -1);
  // Rows written one by one are read as written.
  kernel().InsertMadiMicRow(masterCard, 5, slave, mic, 3, 7, true);
  EXPECT_TRUE(kernel().IsLineMic(masterCard, 226, 5));
  EXPECT_EQ(Value(QStringLiteral("SELECT IsBoardSlaveMIC FROM MasterMADINumLineIsMIC")).toInt(), -1);
  kernel().ClearMadiMicTable();
  EXPECT_FALSE(kernel().IsLineMic(masterCard, 226, 5));
}

TEST_F(KernelMadi, ARebuildThatFailsKeepsTheOldTable) {
  kernel().RebuildMadiMicTable();
  const QString before = Dump();
  Exec(
      QStringLiteral("CREATE TRIGGER fail_row BEFORE INSERT ON MasterMADINumLineIsMIC WHEN NEW.IdBoardSlaveTDM = 20 "
                     "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END"));
  EXPECT_THROW(kernel().RebuildMadiMicTable(), EDatabaseError);
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(kernel().GetMadiSlaveTdm(masterCard, 65), 1);
}

// The gain check: which lines may change their gain, and with which scale.
TEST_F(KernelMadi, GainCheck) {
  const int lineCard = kernel().AddBoard(master, 2, 9);
  const int micCard = kernel().AddBoard(master, 3, 3);
  const int standalone = kernel().AddBoard(master, 4, 11);
  const int intercom = kernel().AddBoard(master, 5, 10);
  const int link = kernel().AddBoard(master, 6, 13);
  kernel().ResizeQX413Lines(link, 1);
  const int mux = kernel().AddBoard(master, 7, 15);
  kernel().ResizeQX415Lines(mux, 1, 1, 0);
  const int dsp = kernel().AddBoard(master, 22, 20);
  kernel().InsertKernelLine(dsp, 1, 0, 1);
  const auto line = [&](int board, int number) {
    return Value(QStringLiteral(
                     "SELECT IdKernelPhysicalLine FROM KernelPhysicalLine WHERE IdBoard = ? AND LineNumber = ?"),
                 {board, number})
        .toInt();
  };
  const QString madiRefused = QString::fromUtf8("Can\u00B4t change digital gain on a MADI board");
  const QString headphone = QString::fromUtf8("Can\u00B4t change digital gain on headphone board");
  const QString satHeadphone =
      QString::fromUtf8("Can\u00B4t change digital gain on headphone board (on satellite frame)");
  struct Case {
    const char* name;
    int idKernelLine;
    int result;
    QString reason;
  };
  const Case cases[] = {
      {"unknown line", 999999, 0, QStringLiteral("Line not found. Check your configuration.")},
      {"style 0", line(dsp, 1), 0, QStringLiteral("No inputs/outputs")},
      {"analogue input", line(lineCard, 1), 1, QString()},
      {"analogue output", line(lineCard, 9), 1, QString()},
      {"link card (style 8)", line(link, 1), 1, QString()},
      {"microphone input", line(micCard, 1), 2, QString()},
      {"microphone output", line(micCard, 5), 0, headphone},
      {"MADI without links", line(standalone, 1), 0, madiRefused},
      // Through the link to the slave frame: line L is index L - 1 over
      // the slave frame's boards (the far card first, 64 positions).
      {"satellite analogue input", line(masterCard, 65), 1, QString()},
      {"satellite microphone input", line(masterCard, 73), 2, QString()},
      {"satellite analogue output", line(masterCard, 129), 1, QString()},
      {"satellite microphone output", line(masterCard, 137), 0, satHeadphone},
      {"intercom (style 7)", line(intercom, 1), 0, QString::fromUtf8("Can\u00B4t change digital gain.")},
      {"multiplexer (style 5)", line(mux, 1), 0,
       QString::fromUtf8("Can\u00B4t change digital gain. Unknown line style")},
  };
  for (const Case& c : cases) {
    QString reason;
    EXPECT_EQ(kernel().CheckGainChange(c.idKernelLine, reason), c.result) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
  // A line past the slave frame's boards.
  QString reason;
  EXPECT_THROW(kernel().CheckGainChange(line(masterCard, 128), reason), EKernelError);

  EXPECT_EQ(kernel().MadiOutputBase(farCard), 64);
  EXPECT_EQ(kernel().MadiOutputBase(masterCard), 128);
  EXPECT_EQ(kernel().MadiOutputBase(lineCard), 0);
  EXPECT_EQ(kernel().GetSatelliteBoardModel(farCard, 0, false), 11);
  EXPECT_EQ(kernel().GetSatelliteBoardModel(farCard, 75, false), 3);
  EXPECT_EQ(kernel().GetSatelliteBoardModel(farCard, 64 + 76, true), 4);
  EXPECT_EQ(kernel().GetSatelliteBoardModel(farCard, 92, false), -1);
}

TEST_F(KernelMadi, GainReasonsAreTranslated) {
  InstallMarkedDictionary({QStringLiteral("Line not found. Check your configuration.")});
  QString reason;
  EXPECT_EQ(kernel().CheckGainChange(999999, reason), 0);
  EXPECT_EQ(reason, QStringLiteral("T:Line not found. Check your configuration."));
}

}  // namespace
}  // namespace talmaro::test
