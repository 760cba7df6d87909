// Boards of the kernel: the model list, the slot rules, adding a board with
// its lines, GPIO resources and settings rows, deletion, backup boards and
// MAC filters.

#include <QSqlQuery>

#include "common/CardModels.h"
#include "database/SqlHelpers.h"
#include "support/db/KernelTestSupport.h"

namespace talmaro::test {
namespace {

// Exercises the kernel's board operations on a real SQLite database and checks the rows they leave
// behind. Each test starts from one empty rack, adds boards by slot and model number, runs the
// operation under test and compares compact text renderings of the tables with literals. Where an
// operation must change nothing, or must undo itself, a Dump taken beforehand is compared with one
// taken afterwards, so a stray row in a table that no test names can show up too. Tests that need
// a model of their own insert it as number 99 before adding a board of it.
class KernelBoards : public KernelTest {
 protected:
  int rack = 0;
  // The base set-up has to come first, because adding the rack already works on the kernel. Until
  // then rack is 0 and names no rack.
  void SetUp() override {
    KernelTest::SetUp();
    rack = AddRack(QStringLiteral("Main"));
    LinkRack(rack, rack);
  }
  // The table name is pasted into the text because SQL cannot bind an identifier; the board id is
  // bound. SQLite ignores case in column names, so this also serves tables that spell the column
  // idBoard.
  int Count(const QString& table, int idBoard) {
    return Value(QStringLiteral("SELECT count(*) FROM %1 WHERE IdBoard = ?").arg(table), {idBoard}).toInt();
  }
};

// Every model the programs know has its BoardModel row once the kernel is
// upgraded, and adding a board of it lays out what its row and family ask.
TEST_F(KernelBoards, EveryKnownModelCanBeAdded) {
  // All of these tables are counted for every model, so a row written to another card's table
  // fails the test as much as a missing one.
  const QStringList perCardTables = {QStringLiteral("QXMADI"), QStringLiteral("QX413"), QStringLiteral("QX414"),
                                     QStringLiteral("QX415"),  QStringLiteral("QX416"), QStringLiteral("QX417"),
                                     QStringLiteral("QX418"),  QStringLiteral("QX419"), QStringLiteral("QX420"),
                                     QStringLiteral("QXRVLN")};
  int slot = 0;
  // Each model takes the next slot number, whatever its width in slots.
  for (const TCardModel& m : CardModels()) {
    SCOPED_TRACE(m.Model);
    QSqlQuery q = OpenSql(K(),
                          QStringLiteral("SELECT NumInputs, NumOutputs, NumGPI, NumGPO, IdLineStyle FROM BoardModel "
                                         "WHERE IdBoardModel = ?"),
                          {m.Model});
    // Stops the test here, since the values read below would be meaningless without a row.
    ASSERT_TRUE(q.next()) << "no BoardModel row";
    const int in = q.value(0).toInt(), out = q.value(1).toInt(), gpi = q.value(2).toInt(), gpo = q.value(3).toInt();
    // Ends the SELECT so that no read statement is still open on the connection while AddBoard
    // writes.
    q.finish();
    const int board = kernel().AddBoard(rack, ++slot, m.Model);
    ASSERT_GT(board, 0);
    // The Ethernet card gets its data pair for the default 64 kbit/s.
    const int dataLines = m.Model == 16 ? 2 : 0;
    // Line rows follow the model row: the microphone card, model 3, has 4 inputs and 4 outputs, so
    // 4 + 4 + 0 = 8 rows are expected.
    EXPECT_EQ(Count(QStringLiteral("KernelPhysicalLine"), board), in + out + dataLines);
    EXPECT_EQ(Count(QStringLiteral("IOResources"), board), gpi + gpo);
    const QString table = QString::fromLatin1(m.SettingsTable);
    // Per-line settings may cover one direction only. The intercom card, for instance, gets rows
    // for its 8 outputs and none for its inputs. With neither flag set there is nothing to count
    // per line.
    if (m.PerLineInputs || m.PerLineOutputs) {
      EXPECT_EQ(Count(table, board), (m.PerLineInputs ? in : 0) + (m.PerLineOutputs ? out : 0));
    }
    for (const QString& t : perCardTables)
      EXPECT_EQ(Count(t, board), m.RowOnAdd && t == table ? 1 : 0) << t.toStdString();
  }
}

TEST_F(KernelBoards, MicrophoneCardLinesAndSettings) {
  const int board = kernel().AddBoard(rack, 3, 3);
  // Line numbers run through the whole card, inputs first: 1 to 4 are the inputs and 5 to 8 the
  // outputs.
  EXPECT_EQ(Lines(board), QStringLiteral("1-4:I3 5-8:O3"));
  // Rows joins columns with commas and records with semicolons and writes NULL as null. Inputs
  // start with gain 0 and a microphone type of 0; outputs start with gain 12 and no microphone
  // type at all.
  EXPECT_EQ(Rows(QStringLiteral("SELECT LineNumber, Gain, MicType, Phantom FROM QX403 WHERE IdBoard = ? ORDER BY 1"),
                 {board}),
            QStringLiteral("1,0,0,0;2,0,0,0;3,0,0,0;4,0,0,0;5,12,null,0;6,12,null,0;7,12,null,0;8,12,null,0"));
  // The input version has rows for its inputs only.
  const int inputs = kernel().AddBoard(rack, 4, 243);
  EXPECT_EQ(Lines(inputs), QStringLiteral("1-4:I3"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT LineNumber, Gain FROM QX403 WHERE IdBoard = ? ORDER BY 1"), {inputs}),
            QStringLiteral("1,0;2,0;3,0;4,0"));
}

TEST_F(KernelBoards, LineCardSettingsRows) {
  const int digital = kernel().AddBoard(rack, 1, 2);
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT group_concat(LineNumber || '=' || COALESCE(Frequency, 'n') || '/' || Phase, ' ') "
                          "FROM (SELECT * FROM QX402 WHERE idBoard = ? ORDER BY LineNumber)"),
           {digital}),
      QStringLiteral("1=n/0 2=n/0 3=n/0 4=n/0 5=n/0 6=n/0 7=n/0 8=n/0 9=0/0 10=0/0 11=0/0 12=0/0 13=0/0 14=0/0 "
                     "15=0/0 16=0/0"));
  // The output card runs every line at the first rate.
  const int output = kernel().AddBoard(rack, 2, 7);
  EXPECT_EQ(Lines(output), QStringLiteral("1-8:O2"));
  // A NULL frequency does not satisfy Frequency = 0, so a count of 8 shows that every one of the 8
  // lines has a rate set.
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM QX402 WHERE idBoard = ? AND Frequency = 0"), {output}).toInt(),
            8);
  const int analogue = kernel().AddBoard(rack, 3, 5);
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT min(LineNumber), max(LineNumber), count(*), max(Gain) FROM QX401 WHERE IdBoard = ?"),
           {analogue}),
      QStringLiteral("1,8,8,0"));
  // The intercom card has settings rows for its outputs only.
  const int intercom = kernel().AddBoard(rack, 4, 10);
  // Settings rows keep the line numbers of the card, so the first output row is 9 and not 1.
  EXPECT_EQ(Rows(QStringLiteral("SELECT min(LineNumber), max(LineNumber) FROM QX401 WHERE IdBoard = ?"), {intercom}),
            QStringLiteral("9,16"));
}

TEST_F(KernelBoards, GpioNumbersFormOneRange) {
  // A model with both kinds of GPIO, and no audio lines, makes the numbering visible. Its row must
  // exist before AddBoard, which refuses a model it cannot find.
  Exec(QStringLiteral(
      "INSERT INTO BoardModel (IdBoardModel, IdLineStyle, Model, Description, NumGPI, NumGPO, NumInputs, "
      "NumOutputs, NumSlots) VALUES (99, 1, 'QX499', 'Test card.', 2, 3, 0, 0, 1)"));
  const int board = kernel().AddBoard(rack, 1, 99);
  // IOType 1 is a GPI and 2 a GPO. The 2 GPIs take numbers 1 and 2, and the 3 GPOs carry on with 3
  // to 5 instead of starting again at 1.
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT IOType, IONumber FROM IOResources WHERE IdBoard = ? ORDER BY IONumber"), {board}),
      QStringLiteral("1,1;1,2;2,3;2,4;2,5"));
  // The controller card has at least 7 GPIs after the upgrade.
  const int controller = kernel().AddBoard(rack, 42, 30);
  EXPECT_EQ(Rows(QStringLiteral("SELECT IOType, min(IONumber), max(IONumber) FROM IOResources WHERE IdBoard = ? "
                                "GROUP BY IOType ORDER BY 1"),
                 {controller}),
            QStringLiteral("1,1,7;2,8,11"));
}

TEST_F(KernelBoards, PerCardDefaultRows) {
  const int madi1 = kernel().AddBoard(rack, 1, 11);
  const int madi2 = kernel().AddBoard(rack, 2, 226);
  // One query serves both MADI models, so their defaults can be compared column by column: only
  // InterMadi2 differs, 0 for model 11 and -1 for model 226.
  const QString madi = QStringLiteral(
      "SELECT InterMadi1, InterMadi2, is64, SynchPriority, is32_48, Fiber1, Fiber2, BackupMode, TransportMode, "
      "SendReturn, "
      "SatelliteMode, idSatBoard1 FROM QXMADI WHERE IdBoard = ?");
  EXPECT_EQ(Rows(madi, {madi1}), QStringLiteral("-1,0,-1,0,-1,-1,-1,0,0,0,0,null"));
  EXPECT_EQ(Rows(madi, {madi2}), QStringLiteral("-1,-1,-1,0,-1,-1,-1,0,0,0,0,null"));
  EXPECT_EQ(Lines(madi2), QStringLiteral("1-128:I4 129-256:O4"));

  const int mux = kernel().AddBoard(rack, 3, 15);
  EXPECT_EQ(Rows(QStringLiteral(
                     "SELECT InChannels, OutChannels, Link, SynchPriority, Fibre, Impedance, CRC4, Framing, Cable, "
                     "Distance, Threshold, QX416Link, MaxBitRate FROM QX415 WHERE IdBoard = ?"),
                 {mux}),
            QStringLiteral("0,0,0,0,0,0,-1,-1,-1,0,2,0,0"));
  // This card starts with 0 channels in each direction and accordingly has no lines yet.
  EXPECT_EQ(Lines(mux), QString());

  const int ethernet = kernel().AddBoard(rack, 4, 16);
  // Mac and Mchash come out as nothing between the commas, which means empty strings; a NULL would
  // read null.
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT MaxBitRate, Promiscue, Mcfilter, Broadcast, Peth, Emw, Ipv6, Arp, Ipv4, Ieee, Mac, "
                          "msb, lsb, Mchash, SpeedDuplex FROM QX416 WHERE IdBoard = ?"),
           {ethernet}),
      QStringLiteral("64,-1,0,0,0,0,0,-1,-1,0,,0,0,,2"));
  // The data pair is one input and one output line, which go with the MaxBitRate of 64 above.
  EXPECT_EQ(Lines(ethernet), QStringLiteral("1:I6 2:O6"));

  const int cu = kernel().AddBoard(rack, 5, 17);
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT CU1Enabled, CU2Enabled, CU1Power, CU2Power, Messages FROM QX417 WHERE IdBoard = ?"),
           {cu}),
      QStringLiteral("0,0,0,0,0"));
  EXPECT_EQ(Lines(cu), QString());

  const int link = kernel().AddBoard(rack, 6, 13);
  EXPECT_EQ(Rows(QStringLiteral("SELECT Channels, SynchPriority, TransportMode FROM QX413 WHERE IdBoard = ?"), {link}),
            QStringLiteral("0,0,0"));
  const int aoip = kernel().AddBoard(rack, 7, 24);
  EXPECT_EQ(Rows(QStringLiteral("SELECT Channels, SynchPriority, TransportMode FROM QX414 WHERE IdBoard = ?"), {aoip}),
            QStringLiteral("0,0,0"));
  const int ip = kernel().AddBoard(rack, 8, 18);
  // A lone comma stands for two empty strings, so neither column is NULL.
  EXPECT_EQ(Rows(QStringLiteral("SELECT IP, Mac FROM QX418 WHERE IdBoard = ?"), {ip}), QStringLiteral(","));
  const int voip = kernel().AddBoard(rack, 9, 19);
  EXPECT_EQ(Rows(QStringLiteral("SELECT IP, Mask, Gateway, Mac, Speed, LogIP FROM QX419 WHERE IdBoard = ?"), {voip}),
            QStringLiteral(",,,,0,null"));

  const int dsp = kernel().AddBoard(rack, 22, 20);
  EXPECT_EQ(Rows(QStringLiteral("SELECT WorkMode FROM QX420 WHERE IdBoard = ?"), {dsp}), QStringLiteral("-1"));
  // A DSP card keeps the row it has, without an error.
  Exec(QStringLiteral("UPDATE QX420 SET WorkMode = 1 WHERE IdBoard = ?"), {dsp});
  // AddBoard has already created the row, so this is a second request for the same board. WorkMode
  // was moved from its default -1 to 1 first, because a row that had been replaced would otherwise
  // look the same as one that was kept.
  EXPECT_NO_THROW(kernel().AddQX420Row(dsp));
  EXPECT_EQ(Rows(QStringLiteral("SELECT WorkMode FROM QX420 WHERE IdBoard = ?"), {dsp}), QStringLiteral("1"));
}

TEST_F(KernelBoards, UnknownModelAddsNothing) {
  // An ordinary board is added first, so that the comparison also covers existing board rows.
  kernel().AddBoard(rack, 1, 9);
  const QString before = Dump();
  // An unknown model is reported by the return value -1, not by an exception.
  EXPECT_EQ(kernel().AddBoard(rack, 2, 77), -1);
  EXPECT_EQ(Dump(), before);
}

// A failure half-way through adding a board leaves no part of it.
TEST_F(KernelBoards, AddBoardIsOneChange) {
  kernel().AddBoard(rack, 1, 9);
  const QString before = Dump();
  // The controller card numbers its resources 1 to 11, so the trigger lets some of them through
  // and refuses number 9, a GPO. The trigger exists only between the two dumps, so both see the
  // same schema.
  Exec(
      QStringLiteral("CREATE TRIGGER fail_gpo BEFORE INSERT ON IOResources WHEN NEW.IONumber = 9 "
                     "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END"));
  EXPECT_THROW(kernel().AddBoard(rack, 42, 30), EDatabaseError);
  Exec(QStringLiteral("DROP TRIGGER fail_gpo"));
  EXPECT_EQ(Dump(), before);
}

TEST_F(KernelBoards, ModelList) {
  std::vector<TBoardModelItem> items;
  // An entry already in the list shows whether loading clears it. It stays at index 0, which is
  // why the loop below starts at 1.
  items.push_back({QStringLiteral("kept"), TBoardInfo(0, QString(), QString())});
  kernel().LoadBoardModels(items);
  ASSERT_GT(items.size(), 1u);
  EXPECT_EQ(items[0].Text, QStringLiteral("kept")) << "the list is appended to";
  QStringList models;
  std::vector<int> ids;
  for (size_t i = 1; i < items.size(); ++i) {
    models << items[i].Info.Model;
    ids.push_back(items[i].Info.IdBoardModel);
  }
  // Sorting a copy and comparing it with the original proves the order by model name without
  // fixing which models exist.
  QStringList sorted = models;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(models, sorted);
  // These three models are left out by default; 17 comes back once the setting further down is
  // written.
  for (int hidden : {31, 18, 17}) EXPECT_EQ(std::count(ids.begin(), ids.end(), hidden), 0) << hidden;
  const auto router =
      std::find_if(items.begin(), items.end(), [](const auto& it) { return it.Info.IdBoardModel == 113; });
  // Must hold before the iterator is dereferenced.
  ASSERT_NE(router, items.end());
  EXPECT_EQ(router->Text, QStringLiteral("QXRVLN High Speed Digital Audio Router. 21 Slot(s)."));
  EXPECT_EQ(router->Info.NumSlots, 21);
  const auto mic = std::find_if(items.begin(), items.end(), [](const auto& it) { return it.Info.IdBoardModel == 3; });
  ASSERT_NE(mic, items.end());
  EXPECT_EQ((std::array{mic->Info.NumInputs, mic->Info.NumOutputs, mic->Info.NumGPI, mic->Info.NumGPO}),
            (std::array{4, 4, 0, 0}));

  // With the control units shown, their card is offered too.
  inst.WriteSetting(QStringLiteral("SHOW"), QStringLiteral("CU"), QStringLiteral("1"));
  // A fresh list is used because loading appends.
  std::vector<TBoardModelItem> withCU;
  kernel().LoadBoardModels(withCU);
  // The sizes agree for two reasons that cancel out: items holds the kept entry plus n models,
  // while withCU has no such entry but holds n models plus card 17. Both come to n + 1.
  EXPECT_EQ(withCU.size(), items.size());
  EXPECT_TRUE(std::any_of(withCU.begin(), withCU.end(), [](const auto& it) { return it.Info.IdBoardModel == 17; }));

  std::vector<TBoardModelItem> dsp;
  kernel().LoadQX420Models(dsp);
  ASSERT_EQ(dsp.size(), 1u);
  EXPECT_EQ(dsp[0].Text, QStringLiteral("QX420/QX421 DSP Card. 1 Slot(s)."));
  EXPECT_TRUE(IsKind20To23Board(dsp[0].Info));
}

TEST_F(KernelBoards, SlotRules) {
  const QString range1 = QStringLiteral("The rack slot range is 1 to 21!");
  const QString range2 = QStringLiteral("The rack slot range is 2 to 21!");
  const QString used = QStringLiteral("This rack slot is used!");
  // Two slots wide, to test boards that reach into the next position.
  Exec(QStringLiteral(
      "INSERT INTO BoardModel (IdBoardModel, IdLineStyle, Model, Description, NumGPI, NumGPO, NumInputs, "
      "NumOutputs, NumSlots) VALUES (99, 1, 'QX499', 'Double card.', 0, 0, 0, 0, 2)"));
  kernel().AddBoard(rack, 5, 9);    // one slot
  kernel().AddBoard(rack, 10, 99);  // a 2-slot board: takes 10 and 11 (model 99 below)
  kernel().AddBoard(rack, 24, 20);  // front position 4
  const int other = AddRack(QStringLiteral("Other"));
  kernel().AddBoard(other, 1, 113);  // the router card: 21 slots, in another frame
  // An empty refusal means the position must be accepted; otherwise it is the exact message
  // expected.
  struct Case {
    int frame, position, slots;
    bool rear;
    QString refusal;
  };
  // Rear positions are the slots 1 to 21 themselves, while a front position is the slot number
  // less 20, so front 2 to 24 are slots 22 to 44. The last slot a board needs is position + slots
  // - 1: at the front, 23 with 2 slots ends at 24 and fits, while 24 with 2 slots ends at 25 and
  // is refused.
  const Case cases[] = {
      {rack, 1, 1, true, QString()},   {rack, 21, 1, true, QString()},
      {rack, 0, 1, true, range1},      {rack, 22, 1, true, range1},
      {rack, 21, 2, true, range1},  // 21 + 2 - 1 > 21
      {rack, 20, 2, true, QString()},  {rack, 5, 1, true, used},
      {rack, 4, 2, true, used},                                    // would reach into 5
      {rack, 6, 1, true, QString()},   {rack, 11, 1, true, used},  // second slot of the 2-slot board
      {rack, 12, 1, true, QString()},  {rack, 9, 2, true, used},
      {rack, 2, 1, false, QString()},                              // front position 2 is slot 22
      {rack, 1, 1, false, range2},     {rack, 4, 1, false, used},  // front position 4 is slot 24
      {rack, 24, 1, false, QString()},                             // slot 44
      {rack, 25, 1, false, range2},    {rack, 23, 2, false, QString()},
      {rack, 24, 2, false, range2},    {other, 2, 1, true, used},  // only the router's second slot counts as taken
      {other, 5, 1, true, QString()},  {other, 1, 1, true, used},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("frame %1 position %2 slots %3 %4")
                     .arg(c.frame)
                     .arg(c.position)
                     .arg(c.slots)
                     .arg(c.rear ? "rear" : "front")
                     .toStdString());
    const QString before = Dump();
    // Stays empty unless the call throws, so one comparison below covers both accepted and refused
    // cases.
    QString refusal;
    try {
      EXPECT_TRUE(kernel().ValidateRackSlot(c.frame, c.position, c.slots, c.rear));
    } catch (const EKernelError& e) {
      refusal = e.Message();
    }
    EXPECT_EQ(refusal, c.refusal);
    // Validation only answers; it must not write, whether it accepts or refuses.
    EXPECT_EQ(Dump(), before);
  }
}

TEST_F(KernelBoards, SlotRefusalsAreTranslated) {
  // The dictionary holds the range message with its %d placeholder, so the kernel must translate
  // the pattern first and put in the number afterwards. Text already containing the 2 would not be
  // found here and would come back without the T: mark.
  InstallMarkedDictionary(
      {QStringLiteral("The rack slot range is %d to 21!"), QStringLiteral("This rack slot is used!")});
  kernel().AddBoard(rack, 5, 9);
  try {
    kernel().ValidateRackSlot(rack, 1, 1, false);
    // Without this, a call that does not throw would skip the check in the handler and the test
    // would pass.
    ADD_FAILURE() << "not refused";
  } catch (const EKernelError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("T:The rack slot range is 2 to 21!"));
  }
  try {
    kernel().ValidateRackSlot(rack, 5, 1, true);
    ADD_FAILURE() << "not refused";
  } catch (const EKernelError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("T:This rack slot is used!"));
  }
}

// Adds nothing to the fixture; it only gives the deletion tests a suite name of their own.
class KernelBoardDeletion : public KernelBoards {};

// Deleting a board takes everything of it, through the cascading card
// tables as well, cuts the links of other MADI cards to it and leaves
// every other row as it was.
TEST_F(KernelBoardDeletion, RemovesEverythingOfTheBoardAndNothingElse) {
  const int master = kernel().AddBoard(rack, 1, 12);
  const int analogue = kernel().AddBoard(rack, 2, 3);
  const int ethernet = kernel().AddBoard(rack, 3, 16);
  // Every pass has to return to this state, so the three boards above serve as bystanders and the
  // passes do not affect each other.
  const QString before = Dump();
  for (int model : {226, 2, 13, 15, 16, 17, 19, 20, 24, 113}) {
    SCOPED_TRACE(model);
    // Slot 10 can be reused because each pass deletes its board again. The DSP card goes to slot
    // 25, which is front position 5.
    const int board = kernel().AddBoard(rack, model == 20 ? 25 : 10, model);
    // Rows that other operations give the board.
    if (model == 113) Exec(QStringLiteral("INSERT INTO QXRVLN VALUES (?, 1, 8)"), {board});
    if (model == 16) kernel().AddMacEntry(board, QStringLiteral("00A0B0C0D0E0"), true);
    if (model == 226) {
      // Links the board to both satellite positions of the master, so the deletion has two
      // references to clear, one in each column.
      kernel().SetMadiSatellite(master, board, 2, true);
      kernel().SetMadiSatellite(master, board, 1, false);
    }
    kernel().DeleteBoardData(board);
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM Board WHERE IdBoard = ?"), {board}).toInt(), 0);
    // The satellite link to it is cut (the far interface numbers stay).
    if (model == 226) {
      EXPECT_EQ(Rows(QStringLiteral("SELECT idSatBoard1, idSatBoard2 FROM QXMADI WHERE IdBoard = ?"), {master}),
                QStringLiteral("null,null"));
      // Deletion leaves these two columns filled in, so the test clears them itself; otherwise the
      // master's row would differ from the first dump.
      Exec(QStringLiteral("UPDATE QXMADI SET idInterSatBoard1 = NULL, idInterSatBoard2 = NULL WHERE IdBoard = ?"),
           {master});
    }
    EXPECT_EQ(Dump(), before);
  }
  (void)analogue;
  (void)ethernet;
}

TEST_F(KernelBoardDeletion, AFailureLeavesTheBoardWhole) {
  const int board = kernel().AddBoard(rack, 1, 3);
  const QString before = Dump();
  // Refuses the removal of the Board row itself. Anything already deleted from the dependent
  // tables must then come back, which the dump and the line list check.
  Exec(QStringLiteral("CREATE TRIGGER keep_board BEFORE DELETE ON Board BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  EXPECT_THROW(kernel().DeleteBoardData(board), EDatabaseError);
  Exec(QStringLiteral("DROP TRIGGER keep_board"));
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(Lines(board), QStringLiteral("1-4:I3 5-8:O3"));
}

// The hardware synchronisation deletes through the book connection, which
// reaches the kernel attached to it.
TEST_F(KernelBoardDeletion, ThroughTheBookConnection) {
  const int board = kernel().AddBoard(rack, 1, 3);
  const int kept = kernel().AddBoard(rack, 2, 9);
  // The book has to be open before its connection is passed on below.
  inst.AddBook();
  kernel().DeleteBoardData(board, inst.Engine().ConnBook());
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM Board WHERE IdBoard = ?"), {board}).toInt(), 0);
  EXPECT_EQ(Count(QStringLiteral("QX403"), board), 0);
  EXPECT_EQ(Count(QStringLiteral("KernelPhysicalLine"), board), 0);
  // A neighbour in the same rack keeps its 16 lines, so the deletion was limited to the one board.
  EXPECT_EQ(Lines(kept), QStringLiteral("1-8:I1 9-16:O1"));
}

TEST_F(KernelBoards, BackupBoards) {
  const int board = kernel().AddBoard(rack, 4, 9);
  const int partner = kernel().AddBoard(rack, 5, 9);
  // A backup board has no lines or GPIO resources of its own.
  EXPECT_EQ(kernel().SetBoardBackup(rack, 4, board, 9, 22, false), board);
  // The 22 passed as backup slot is not stored as such: it turns the board itself into a backup,
  // kept as Backup -1 with BackupSlot 0.
  EXPECT_EQ(Rows(QStringLiteral("SELECT Backup, BackupSlot FROM Board WHERE IdBoard = ?"), {board}),
            QStringLiteral("-1,0"));
  EXPECT_EQ(Lines(board), QString());
  EXPECT_EQ(Count(QStringLiteral("QX401"), board), 16) << "its settings stay";
  // Saying it again changes nothing.
  EXPECT_EQ(kernel().SetBoardBackup(rack, 4, board, 9, 22, true), board);
  // Back to a normal board protected by the board in slot 5: built anew.
  const int rebuilt = kernel().SetBoardBackup(rack, 4, board, 9, 5, true);
  // Rebuilding gives the board a new id and removes the old one, so a caller must go on with the
  // returned id.
  EXPECT_NE(rebuilt, board);
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM Board WHERE IdBoard = ?"), {board}).toInt(), 0);
  EXPECT_EQ(Rows(QStringLiteral("SELECT IdRack, RackSlot, BoardModel, Backup, BackupSlot FROM Board WHERE IdBoard = ?"),
                 {rebuilt}),
            QStringLiteral("%1,4,9,0,5").arg(rack));
  // The 16 lines that were dropped when the board became a backup are laid out again.
  EXPECT_EQ(Lines(rebuilt), QStringLiteral("1-8:I1 9-16:O1"));
  EXPECT_EQ(Count(QStringLiteral("QX401"), rebuilt), 16);
  // A normal board changes only its backup slot.
  EXPECT_EQ(kernel().SetBoardBackup(rack, 5, partner, 9, 0, false), partner);
  // Backup slot 0 means that no board protects this one. It was a normal board before and after,
  // so it keeps its id and its lines.
  EXPECT_EQ(Rows(QStringLiteral("SELECT Backup, BackupSlot FROM Board WHERE IdBoard = ?"), {partner}),
            QStringLiteral("0,0"));
  EXPECT_EQ(Lines(partner), QStringLiteral("1-8:I1 9-16:O1"));

  kernel().SetBoardBackupGroup(partner, 3);
  EXPECT_EQ(Value(QStringLiteral("SELECT BackupGroup FROM Board WHERE IdBoard = ?"), {partner}).toInt(), 3);
  // Group 0 means no group and is stored as NULL, not as 0.
  kernel().SetBoardBackupGroup(partner, 0);
  EXPECT_TRUE(Value(QStringLiteral("SELECT BackupGroup FROM Board WHERE IdBoard = ?"), {partner}).isNull());
}

TEST_F(KernelBoards, NewBackupBoardLosesItsGpio) {
  Exec(QStringLiteral(
      "INSERT INTO BoardModel (IdBoardModel, IdLineStyle, Model, Description, NumGPI, NumGPO, NumInputs, "
      "NumOutputs, NumSlots) VALUES (99, 1, 'QX499', 'Test card.', 2, 3, 4, 4, 1)"));
  const int board = kernel().AddBoard(rack, 1, 99);
  // A second board of the same model shows that only the rows of the first are removed.
  const int other = kernel().AddBoard(rack, 2, 99);
  // 2 GPIs and 3 GPOs make 5. Checking this first keeps the later 0 from being true from the
  // start.
  ASSERT_EQ(Count(QStringLiteral("IOResources"), board), 5);
  EXPECT_EQ(kernel().SetBoardBackup(rack, 1, board, 99, 22, false), board);
  EXPECT_EQ(Count(QStringLiteral("IOResources"), board), 0);
  EXPECT_EQ(Count(QStringLiteral("KernelPhysicalLine"), board), 0);
  EXPECT_EQ(Count(QStringLiteral("IOResources"), other), 5) << "the other board keeps its own";
}

// A backup board whose model the kernel does not describe cannot be rebuilt
// as a normal board: it is refused and the board stays exactly as it was.
TEST_F(KernelBoards, ABackupBoardOfAnUnknownModelStays) {
  const int board = kernel().AddBoard(rack, 4, 9);
  // The board must really be a backup, because only the way back to a normal board needs a rebuild
  // from the model row.
  ASSERT_EQ(kernel().SetBoardBackup(rack, 4, board, 9, 22, false), board);
  // Its model row is gone (an older kernel, or a model this one lacks).
  Exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
  Exec(QStringLiteral("DELETE FROM BoardModel WHERE IdBoardModel = 9"));
  Exec(QStringLiteral("PRAGMA foreign_keys = ON"));
  const QString before = Dump();
  // Refusal is the return value -1. A rebuild replaces the old board, so the missing model has to
  // be noticed without losing that board.
  EXPECT_EQ(kernel().SetBoardBackup(rack, 4, board, 9, 5, true), -1);
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(Count(QStringLiteral("QX401"), board), 16) << "its settings stay";
}

TEST_F(KernelBoards, MacFilters) {
  const int board = kernel().AddBoard(rack, 1, 16);
  // The addresses differ in their last digit, 0 to 7, and fill the 8 places for sources.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(kernel().AddMacEntry(board, QStringLiteral("00000000000%1").arg(i), true));
  EXPECT_FALSE(kernel().AddMacEntry(board, QStringLiteral("0000000000FF"), true)) << "a ninth source filter";
  EXPECT_TRUE(kernel().AddMacFilter(board, QStringLiteral("0000000000AA"), false)) << "targets count apart";
  // All eight sources carry IdNumber 1 and the target carries 9, so here the number tells the side
  // and not the place within it.
  EXPECT_EQ(Rows(QStringLiteral("SELECT IdNumber, count(*) FROM MAC WHERE IdBoard = ? GROUP BY IdNumber ORDER BY 1"),
                 {board}),
            QStringLiteral("1,8;9,1"));
  EXPECT_EQ(Value(QStringLiteral("SELECT MacDir FROM MAC WHERE IdNumber = 9")).toString(),
            QStringLiteral("0000000000AA"));
}

// Sources are numbers 1-8 and targets 9-16: each side counts only its own
// rows, whichever side filled up first.
TEST_F(KernelBoards, MacFiltersCountOnlyTheirSide) {
  for (bool sourcesFirst : {true, false}) {
    SCOPED_TRACE(sourcesFirst);
    // Each pass uses a board of its own, so the filters of the first order cannot count in the
    // second.
    const int board = kernel().AddBoard(rack, sourcesFirst ? 2 : 3, 16);
    // Numbers 0 and 17 lie just outside the two ranges. If either were counted, that side would
    // already hold one row and refuse its eighth filter.
    Exec(QStringLiteral("INSERT INTO MAC (IdBoard, IdNumber, MacDir) VALUES (?, 0, 'A'), (?, 17, 'B')"),
         {board, board});
    // Fills one side completely and then the other. By then the board has 8 filters of the first
    // side, so a count over the whole board would refuse the very first one of the second.
    for (bool source : {sourcesFirst, !sourcesFirst}) {
      for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(kernel().AddMacEntry(board, QStringLiteral("00000000000%1").arg(i), source)) << source << i;
      EXPECT_FALSE(kernel().AddMacEntry(board, QStringLiteral("0000000000FF"), source)) << source;
    }
  }
}

}  // namespace
}  // namespace talmaro::test
