// Schedules, panels, control units and the system log of the book; line,
// DSP preset, process-count and link-capacity questions.

#include "common/GainDspTexts.h"
#include "common/Tasks.h"
#include "support/db/BookTestSupport.h"

#include <QSqlQuery>

namespace talmaro::test {
namespace {

// Adds nothing to the base fixture and only gives these tests their own suite name. Each test
// fills the tables it needs and then compares what the book module returns with texts and rows
// written out by hand.
class BookSchedules : public BookModuleTest {};

TEST_F(BookSchedules, TaskActionTexts) {
  // The doubled quotes store the name as Mic 'A', so the action texts are also checked with an
  // apostrophe in a line name.
  Exec("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (1, 1, 'Mic ''A'''), (2, 2, 'Out')");
  Exec("INSERT INTO Salvos (IdSalvo, Name) VALUES (3, 'Morning')");
  Exec("INSERT INTO Macros (IdMacro, Name) VALUES (4, 'Lights')");
  Exec("INSERT INTO LogicIOResources (IdLogicIOResource, Name) VALUES (5, 'Door')");
  Exec(
      "INSERT INTO ScheduleObject (IdObject, InputLine, OutputLine, Connected, Protect, IdSalvo, IdMacro, "
      "IdIOResource) "
      "VALUES (1, 1, 2, 1, 0, NULL, NULL, NULL), (2, 1, 2, 2, 2, NULL, NULL, NULL), (3, NULL, NULL, 0, NULL, 3, NULL, "
      "NULL), "
      "(4, NULL, NULL, NULL, NULL, NULL, 4, NULL), (5, NULL, NULL, NULL, NULL, NULL, NULL, 5), "
      "(6, NULL, NULL, 1, NULL, 3, NULL, NULL), (7, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  // ObjectType selects how the object is read: 1 is a crosspoint, 2 a salvo, 3 a macro, 4 an I/O
  // resource, and 9 matches none of them. Event 8 belongs to a schedule and must not be listed, so
  // eight rows give seven tasks.
  Exec(
      "INSERT INTO ScheduleStatus (IdEvent, IdSchedule, Name, ObjectType, IdObject, ConflictAction, IdHwScStatus) "
      "VALUES "
      "(1, NULL, 't1', 1, 1, 0, 0), (2, NULL, 't2', 1, 2, 1, 0), (3, NULL, 't3', 2, 3, 2, 0), (4, NULL, 't4', 3, 4, 0, "
      "0), "
      "(5, NULL, 't5', 4, 5, 0, 0), (6, NULL, 't6', 2, 6, 0, 0), (7, NULL, 't7', 9, 7, 0, 0), (8, 1, 'scheduled', 1, "
      "1, 0, 0)");
  const std::vector<TSchedulerTask> tasks = book->SchedulerTasks();
  QStringList actions;
  for (const TSchedulerTask& t : tasks) actions << t.Action;
  // Object 1 has Connected 1 and Protect 0, which gives Conn Unprot. Object 2 has 2 in both
  // columns, and neither adds a word. For salvos, Connected 0 reads RELEASE and 1 reads TAKE. The
  // unmatched type 9 gives an empty text but still counts as a task.
  EXPECT_EQ(actions, (QStringList{"Mic 'A' -> Out Conn Unprot", "Mic 'A' -> Out", "RELEASE Morning", "Lights", "Door",
                                  "TAKE Morning", ""}));
  // An assertion that stops the test, because the lines below index into the vector.
  ASSERT_EQ(tasks.size(), 7u);
  EXPECT_EQ(tasks[0].OnConflict, TaskModeText(0));
  EXPECT_EQ(tasks[2].OnConflict, TaskModeText(2));
  EXPECT_EQ(tasks[0].Status, TaskStateText(0));
  EXPECT_EQ(book->CrossDescription(1, 99, 1, 0), " Rel Prot");
  // The task grid's data set computes the same texts.
  TBookDataSet* grid = book->Open("qrySchedulerTasks");
  QStringList gridActions;
  for (int r = 0; r < grid->RecordCount(); ++r) gridActions << grid->Value(r, "Action").toString();
  // Both lists are sorted because only the set of texts has to agree here. The order of
  // SchedulerTasks was already checked above, before actions is sorted.
  gridActions.sort();
  actions.sort();
  EXPECT_EQ(gridActions, actions);
  EXPECT_EQ(grid->FieldIndex("Status") >= 0, true);
}

TEST_F(BookSchedules, LocalPanelsControlUnitsAndSystemLog) {
  for (int i = 0; i < 3; ++i) book->AddLocalPanel();
  // The fourth panel gets id 4 and the name Local Panel4, so the number in the name keeps step
  // with the id.
  book->AddLocalPanel();
  EXPECT_EQ(SqlValue(Book(), "SELECT Name FROM LocalPanel WHERE IdLocalPanel = 4").toString(), "Local Panel4");
  Exec("INSERT INTO CU (IdCU, RackSlot, Interface, VCU1, VCU2, VCU3, VCUI) VALUES (1, 1, 1, 2, NULL, NULL, 7)");
  // Despite its name the method answers yes or no. VCU 2 is found in VCU1 and VCU 7 in VCUI, so
  // both kinds of column are searched, and the NULL columns match nothing.
  EXPECT_TRUE(book->CountCUsUsingVCU(2));
  EXPECT_TRUE(book->CountCUsUsingVCU(7));
  EXPECT_FALSE(book->CountCUsUsingVCU(3));

  std::unique_ptr<QStringList> lines;
  // Without a saved row the result is false and the pointer stays null.
  EXPECT_FALSE(book->LoadSystemLog(lines));
  EXPECT_EQ(lines, nullptr);
  book->SaveSystemLog(true, {"Alarms", "Logons"}, 1);
  ASSERT_TRUE(book->LoadSystemLog(lines));
  ASSERT_NE(lines, nullptr);
  // The last line comes from the third argument of SaveSystemLog, not from the list passed in: 1
  // gives USB Device Log and 0 gives Ram Log.
  EXPECT_EQ(*lines, (QStringList{"Alarms", "Logons", "USB Device Log"}));
  book->SaveSystemLog(false, {"Alarms"}, 0);
  // The result is the flag that was saved, so false here does not mean that nothing was found. The
  // list is still filled, and a caller has to look at the pointer to tell the two cases apart.
  EXPECT_FALSE(book->LoadSystemLog(lines));
  EXPECT_EQ(*lines, (QStringList{"Alarms", "Ram Log"}));
  // The second save replaced the first one instead of adding a row.
  EXPECT_EQ(Count("SELECT count(*) FROM SystemLog"), 1);
}

// A kernel with boards and lines, and book lines on them.
class BookLines : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    // Board 1: microphone card (model 3); board 2: plain card; board 3 and 4:
    // link cards; board 5: MADI card (model 11).
    ExecK(
        "INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, 1, 2, 3), (2, 1, 3, 1), (3, 1, 4, 15), "
        "(4, 1, 5, 15), (5, 1, 6, 11)");
    ExecK(
        "INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, LineStyle, IOType) VALUES "
        "(1, 1, 1, 1, 2), (2, 2, 1, 1, 2), (3, 2, 2, 1, 1), (4, 3, 40, 6, 1), (5, 5, 7, 1, 2), (6, 5, 8, 1, 2)");
    Exec(
        "INSERT INTO PhysicLines (IdPhysicLine, IdKernelLine, Name, IOType) VALUES (1, 1, 'mic', 2), (2, 2, 'plain', "
        "2), "
        "(3, 3, 'in', 1), (4, 4, 'data', 1), (5, 5, 'madi7', 2), (6, 6, 'madi8', 2)");
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (1, 1, 'L1'), (2, 1, 'L2'), (3, 1, 'L3'), "
        "(4, 1, 'L4'), (5, 1, 'L5')");
    Exec(
        "INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (1, 1, 2), (1, 2, 1), (2, 1, 2), (3, 1, "
        "3), "
        "(4, 1, 5), (5, 1, 6)");
  }
  // A link card's multiplexed lines: Count lines of Frequency/BitRate.
  void MpxLines(int board, int count, int frequency, int bitRate, int ioType = 1, int blocked = 0, int codec = 1) {
    QSqlDatabase k = Kernel();
    QSqlDatabase b = Book();
    // Kernel and book are separate connections, so each needs its own transaction. Grouping the
    // inserts avoids one commit for each row.
    ExecSql(k, "BEGIN");
    ExecSql(b, "BEGIN");
    for (int i = 0; i < count; ++i) {
      // The same id serves the kernel line and the physical line that points to it.
      const int id = next_++;
      ExecSql(k,
              "INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, LineStyle, IOType) VALUES "
              "(?, ?, ?, 5, ?)",
              {id, board, i + 1, ioType});
      ExecSql(b,
              "INSERT INTO PhysicLines (IdPhysicLine, IdKernelLine, Name, IOType, Blocked, Codec, Frequency, BitRate) "
              "VALUES (?, ?, 'mpx', ?, ?, ?, ?, ?)",
              {id, id, ioType, blocked, codec, frequency, bitRate});
    }
    ExecSql(b, "COMMIT");
    ExecSql(k, "COMMIT");
  }
  void Link(int board, int link) {
    // Every other required column of the card's row is 0.
    QStringList columns{"IdBoard", "Link"};
    QStringList values{QString::number(board), QString::number(link)};
    // Each row of table_info describes one column: field 1 is its name and field 3 is non-zero
    // when it is declared NOT NULL.
    QSqlQuery q = OpenSql(Kernel(), "PRAGMA table_info(QX415)");
    while (q.next()) {
      const QString name = q.value(1).toString();
      // The two columns already given must not be listed twice. The comparison ignores case
      // because SQLite column names do.
      if (q.value(3).toInt() != 0 && !columns.contains(name, Qt::CaseInsensitive)) {
        columns << name;
        values << "0";
      }
    }
    // A link type the card table does not know is written all the same.
    const QString keys = SqlValue(Kernel(), "PRAGMA foreign_keys").toString();
    ExecK("PRAGMA foreign_keys = OFF");
    ExecK(QStringLiteral("INSERT INTO QX415 (%1) VALUES (%2)").arg(columns.join(','), values.join(',')));
    ExecK("PRAGMA foreign_keys = " + keys);
  }
  // Starts well above the fixed ids 1 to 6. LineQuestions relies on the first generated line being
  // 100.
  int next_ = 100;
};

TEST_F(BookLines, LineQuestions) {
  EXPECT_EQ(book->GetLayerPhysicLineName(1, 2), "mic");
  EXPECT_EQ(book->GetLayerPhysicLineName(1, 9), "");
  // The highest id in use is 5, so the result is one past it.
  EXPECT_EQ(book->MaxLogicLineId(), 6);
  EXPECT_TRUE(book->ListUsedKernelLines());
  Exec("INSERT INTO PhysicLines (IdPhysicLine, IdKernelLine, Name) VALUES (50, NULL, 'loose')");
  EXPECT_FALSE(book->ListUsedKernelLines());
  // The two ways to fail are tried on the same row: first no kernel line at all, then number 999,
  // which the kernel does not have.
  Exec("UPDATE PhysicLines SET IdKernelLine = 999 WHERE IdPhysicLine = 50");
  EXPECT_FALSE(book->ListUsedKernelLines());
  EXPECT_TRUE(book->GetKernelLineStyle(4));
  EXPECT_FALSE(book->GetKernelLineStyle(1));
  EXPECT_TRUE(book->GetPhysicLineStyle(4));
  EXPECT_EQ(book->GetPhysicLineStyleValue(2), 1);
  EXPECT_EQ(book->GetPhysicLineStyleValue(50), -1);
  EXPECT_EQ(book->GetPhysicLineBoardAndStyle(4), 0);
  MpxLines(3, 1, 0, 1);
  EXPECT_EQ(book->GetPhysicLineBoardAndStyle(100), 3);
  EXPECT_EQ(book->GetKernelLineBoardAndStyle(100), 3);
  EXPECT_EQ(book->GetKernelLineBoardAndStyle(4), 0);
}

TEST_F(BookLines, MicrophoneLines) {
  ExecK(
      "INSERT INTO MasterMADINumLineIsMIC (IdBoardMADIMaster, IdLineNumberMADIMasterSlave, IsBoardSlaveMIC) VALUES "
      "(5, 7, -1), (5, 8, 0)");
  EXPECT_TRUE(book->LogicLineIsMic(1));   // one layer on the microphone card
  EXPECT_FALSE(book->LogicLineIsMic(2));  // plain card
  EXPECT_FALSE(book->LogicLineIsMic(3));  // input kernel line only
  EXPECT_TRUE(book->LogicLineIsMic(4));   // MADI line marked as microphone
  EXPECT_FALSE(book->LogicLineIsMic(5));
  EXPECT_FALSE(book->LogicLineIsMic(99));
}

TEST_F(BookLines, DataLineBitRate) {
  book->ListBoardKernelLines(3, 128);
  EXPECT_EQ(Count("SELECT count(*) FROM PhysicLines WHERE BitRate IS NOT NULL"), 0);
  book->ListBoardKernelLines(3, 192);
  EXPECT_EQ(Count("SELECT BitRate FROM PhysicLines WHERE IdPhysicLine = 4"), 192);
  EXPECT_EQ(Count("SELECT count(*) FROM PhysicLines WHERE BitRate IS NOT NULL"), 1);
}

TEST_F(BookLines, LinkCapacity) {
  struct Case {
    const char* name;
    int link;
    int lines, frequency, bitRate;  // counted lines
    // Used twice, once for blocked lines and once for lines with codec 0, so a value of 5 adds ten
    // lines that must not count.
    int blocked;                    // lines that do not count (blocked or without codec)
    int dataRate;                   // the board's data line, -1 for none
    int total;
    bool fits;
  };
  // Rates are counted in steps of 64, and a data line is rounded up: 1500 becomes 24 steps or
  // 1536, and 1537 becomes 25 steps or 1600. A line of 48 kHz and 24 bit takes 1152, so two of
  // them plus a data line of 64 give 2368. The unknown link type still has a total, but nothing
  // fits on it.
  const Case cases[] = {
      {"31 lines of 64 fill link 0", 0, 31, 0, 1, 0, -1, 1984, true},
      {"32 lines of 64 overflow link 0", 0, 32, 0, 1, 0, -1, 2048, false},
      {"data line of 1500 rounds to 1536 on link 1", 1, 0, 0, 0, 0, 1500, 1536, true},
      {"1537 rounds up past link 2", 2, 0, 0, 0, 0, 1537, 1600, false},
      {"blocked lines do not count", 1, 2, 4, 3, 5, 64, 2368, false},
      {"48 kHz 24 bit", 0, 1, 4, 3, 3, 0, 1152, true},
      {"unknown link type", 3, 1, 0, 0, 0, -1, 64, false},
  };
  int board = 10;
  for (const Case& c : cases) {
    // Each case gets a new board, starting at 11, so its total holds no lines from earlier cases
    // or from the set-up.
    ++board;
    ExecK(
        QStringLiteral("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (%1, 1, %1, 15)").arg(board));
    Link(board, c.link);
    MpxLines(board, c.lines, c.frequency, c.bitRate);
    MpxLines(board, c.blocked, 0, 3, 1, -1);
    MpxLines(board, c.blocked, 0, 3, 1, 0, 0);
    MpxLines(board, 3, 0, 3, 2);  // the other direction
    // A rate of 0 still creates the data line, which then must add nothing. Only -1 leaves it out.
    if (c.dataRate >= 0) {
      const int id = next_++;
      ExecSql(Kernel(),
              "INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, LineStyle, IOType) "
              "VALUES (?, ?, 99, 6, 1)",
              {id, board});
      ExecSql(Book(),
              "INSERT INTO PhysicLines (IdPhysicLine, IdKernelLine, Name, IOType, BitRate) VALUES (?, ?, 'd', 1, ?)",
              {id, id, c.dataRate});
    }
    EXPECT_EQ(book->BoardBitRate(board, 1), c.total) << c.name;
    EXPECT_EQ(book->SumBoardBitRate(board, 1), c.fits) << c.name;
  }
  // A board without link card row.
  EXPECT_FALSE(book->SumBoardBitRate(2, 1));
}

TEST_F(BookLines, LayerPresetsAndProcessCounts) {
  Exec("INSERT INTO EQPRESET (IDEQPRESET, Name, DSPConfig) VALUES (1, 'Voice', '')");
  // Equaliser preset 1 on every layer of line 1 (two layers).
  book->InsertLogicLinePreset(1, -1, 6, 1, true);
  EXPECT_EQ(Count("SELECT count(*) FROM LogicLinePreset WHERE IdLogicLine = 1 AND IdDSPType = 6 AND Active = -1"), 2);
  // Replacing it on one layer.
  book->DeleteLayerPresets(1, 2, false, 1, 6);
  // Layer 2 now holds the preset as inactive, while layer 1 keeps its active one.
  EXPECT_EQ(Count("SELECT count(*) FROM LogicLinePreset WHERE IdLogicLine = 1 AND Active = 0"), 1);
  // A line without layers gets nothing.
  Exec("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (9, 1, 'L9')");
  book->InsertLogicLinePreset(9, -1, 6, 1, true);
  EXPECT_EQ(Count("SELECT count(*) FROM LogicLinePreset WHERE IdLogicLine = 9"), 0);
  // Layers and lines that do not exist get nothing.
  book->InsertLogicLinePreset(1, 7, 6, 1, true);
  book->InsertLogicLinePreset(99, 1, 6, 1, true);
  book->SetLayerProcessActive(99, 1, true);
  EXPECT_EQ(Count("SELECT count(*) FROM LogicLinePreset WHERE IdLogicLine = 99 OR CrossLayer = 7"), 0);
  // One filter preset on one layer of a two-layer line counts once.
  book->InsertLogicLinePreset(1, 1, 1, 3, true);
  book->InsertLogicLinePreset(2, 1, 14, 1, true);
  std::array<int, 9> counts{};
  book->CountPresetsByDspType(counts);
  // The equaliser counts twice although one of its rows is inactive, so the Active flag does not
  // matter here. The last element is the total: two equalisers, one filter and one test generator
  // make 4.
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[6], 1);
  EXPECT_EQ(counts[8], 4);
  // A DSP card in work mode 0: no test generators.
  ExecK("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (20, 1, 9, 20)");
  ExecK("INSERT INTO QX420 (IdBoard, WorkMode) VALUES (20, 0)");
  EXPECT_EQ(book->CountQX420InMode(0), 1);
  // The same array is passed again without clearing it. The total comes out as 3 and not 7, so the
  // method does not add to old values.
  book->CountPresetsByDspType(counts);
  EXPECT_EQ(counts[6], 0);
  EXPECT_EQ(counts[8], 3);

  EXPECT_EQ(book->PresetName(6, 1), "Voice");
  // Id 1 exists as an equaliser preset, but the name is looked up by type as well, so type 14
  // finds nothing.
  EXPECT_EQ(book->PresetName(14, 1), "");
  TBookDataSet* ds = book->DataSet("qryLogicLinesPreset");
  ds->SetParam("pIDLogicLIne", 1);
  ds->Open(Book());
  ASSERT_EQ(ds->RecordCount(), 3);
  EXPECT_EQ(ds->Value(0, "IdDSPType").toInt(), 1);
  EXPECT_EQ(ds->Value(1, "PresetName").toString(), "Voice");
  EXPECT_EQ(ds->Value(1, "DSPParams").toString(), DspSummaryText(6, QByteArrayView()));

  book->SetLayerProcessActive(1, -1, true);
  EXPECT_EQ(Count("SELECT count(*) FROM PLLayers WHERE IdLogicLine = 1 AND ProcessActive = -1"), 2);
  // Switching off one layer leaves the other as it was, so the count of active layers falls from 2
  // to 1.
  book->SetLayerProcessActive(1, 2, false);
  EXPECT_EQ(Count("SELECT count(*) FROM PLLayers WHERE IdLogicLine = 1 AND ProcessActive = -1"), 1);
  book->DeleteLogicLinePresets(1);
  EXPECT_EQ(Count("SELECT count(*) FROM LogicLinePreset WHERE IdLogicLine = 1"), 0);
}

TEST_F(BookLines, MultiplexerChannelsByCodecClass) {
  MpxLines(3, 2, 0, 1, 1, 0, 1);
  MpxLines(3, 1, 4, 3, 1, 0, 2);
  book->CountCodecChannelHook = [](std::array<int, 5>& counts, int, int, int codec) {
    ++counts[static_cast<size_t>(codec)];
  };
  std::array<int, 5> counts{};
  book->OpenMultiplexerLineSettings(counts);
  // Two lines of codec 1 and one of codec 2 fill elements 1 and 2 through the hook. The hook never
  // touches element 4 here, so the 3 in it is the total added by the method itself. The six lines
  // from the set-up do not count, as none of them has style 5.
  EXPECT_EQ(counts, (std::array<int, 5>{0, 2, 1, 0, 3}));
}

}  // namespace
}  // namespace talmaro::test
