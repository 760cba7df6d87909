// The control unit editor and the VCU list: the signal table, the working
// copies written on OK only and in one transaction, the OK checks in their
// order, VCU propagation, and both dialogs driven offscreen.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "common/GainDspTexts.h"
#include "setup/book/uBookCU.h"
#include "setup/book/uBookVCU.h"
#include "setup/book/uSelectLogicLine.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// The first 21 signals fall into three pages of seven feedbacks, and the table samples both ends
// of each block. Signal 15 gives (15 - 1) / 7 = 2 whole blocks before it, hence Commentary 3, and
// remainder 0, hence FEEDBACK 1.
TEST(CUSignals, PagesLabelsAndLineTypes) {
  struct Case {
    int signal;
    QString page;
    QString label;
    std::vector<int> types;
  };
  // AUX 3 (signal 24) differs from its neighbours by taking line type 2 in place of type 1.
  // Signals 0 and 25 lie just outside the range and must answer blank texts and an empty type
  // list.
  const std::vector<Case> cases{
      {1, "Commentary 1", "FEEDBACK 1", {1, 3, 8}},
      {7, "Commentary 1", "FEEDBACK 7", {1, 3, 8}},
      {8, "Commentary 2", "FEEDBACK 1", {1, 3, 8}},
      {14, "Commentary 2", "FEEDBACK 7", {1, 3, 8}},
      {15, "Commentary 3", "FEEDBACK 1", {1, 3, 8}},
      {21, "Commentary 3", "FEEDBACK 7", {1, 3, 8}},
      {22, "Aux", "AUX 1", {1, 3, 8}},
      {23, "Aux", "AUX 2", {1, 3, 8}},
      {24, "Aux", "AUX 3", {2, 3, 8}},
      {25, "", "", {}},
      {0, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    const TCUSignalInfo info = CUSignalInfo(c.signal);
    EXPECT_EQ(info.Page, c.page);
    EXPECT_EQ(info.Label, c.label);
    EXPECT_EQ(info.LineTypes, c.types);
  }
}

// Each box owns one bit, in the order 1, 2, 4, so boxes one and three give 1 + 4 = 5. Every row is
// checked in both directions, because the mask is what the KRW column stores and the boxes are
// what the editor works with.
TEST(CUSignals, KRWBitsOfTheThreeCommentaries) {
  struct Case {
    std::array<bool, 3> boxes;
    int mask;
  };
  for (const Case& c : std::vector<Case>{{{false, false, false}, 0},
                                         {{true, false, false}, 1},
                                         {{false, true, false}, 2},
                                         {{false, false, true}, 4},
                                         {{true, false, true}, 5},
                                         {{true, true, true}, 7}}) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(KRWMask(c.boxes), c.mask);
    EXPECT_EQ(KRWBoxes(c.mask), c.boxes);
  }
  // Bits above the third are not boxes.
  EXPECT_EQ(KRWBoxes(8 | 2), (std::array<bool, 3>{false, true, false}));
}

// Ties each field to its page, its row caption and the line types it may take. The sums and the
// talkback accept type 8 alone, while the GO rows take type 2 where the feedback and IS rows take
// type 1.
TEST(VCUFields, RowsAndLineTypes) {
  struct Case {
    TVCUField field;
    QString page;
    QString row;
    std::vector<int> types;
  };
  // The double && is how Qt writes one visible ampersand in tab and button texts, where a single &
  // would mark a shortcut letter.
  const std::vector<Case> cases{
      {vfPrgGo, "Program", "GO", {2, 3, 8}},
      {vfPrgFb, "Program", "FEEDBACK", {1, 3, 8}},
      {vfPrgSum, "Program", "SUM GO", {8}},
      {vfCcGo, "Coordination", "GO", {2, 3, 8}},
      {vfCcFb, "Coordination", "FEEDBACK", {1, 3, 8}},
      {vfCcSum, "Coordination", "SUM GO", {8}},
      {vfTalkback, "Talkback && International Sound", "TALKBACK", {8}},
      {vfIsLine1, "Talkback && International Sound", "IS LINE 1", {1, 3, 8}},
      {vfIsLine2, "Talkback && International Sound", "IS LINE 2", {1, 3, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.toStdString());
    const TVCUFieldInfo info = VCUFieldInfo(c.field);
    EXPECT_EQ(info.Page, c.page);
    EXPECT_EQ(info.Row, c.row);
    EXPECT_EQ(info.LineTypes, c.types);
  }
  // Gain code 0 has a text of its own, a minus sign followed by the infinity sign. The sampled
  // codes up to the top value 63 share the crosspoint gain texts.
  EXPECT_EQ(ISGainText(0), QString(QChar(0x2212)) + QChar(0x221E));
  for (int code : {1, 51, 63}) EXPECT_EQ(ISGainText(code), CrosspointGainText(code, true));
}

// A kernel with QX417 cards in slots 5 and 3 (and another card in 4), input
// lines 1 and 2, output 3, type 3 line 4, sum 5; VCUs 1 and 2; CU 1 on slot
// 3 interface 1 using VCU 1 with two signals.
class BookCU : public BookModuleTest {
 protected:
  // The base SetUp must run first, since the inserts need its databases. Boards go to the kernel
  // through ExecK, everything else to the book through Exec. The tests below rely on these ids and
  // values literally.
  void SetUp() override {
    BookModuleTest::SetUp();
    // Slot 5 is inserted before slot 3, so a slot list in ascending order shows that it was sorted
    // and not just read in insertion order.
    ExecK(
        "INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, 1, 5, 17), (2, 1, 3, 17), (3, 1, 4, 1)");
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, DisplayText) VALUES "
        "(1, 1, 'Mic A', 'MICA'), (2, 1, 'Mic B', 'MICB'), (3, 2, 'Out A', 'OUTA'), (4, 3, 'Both', 'BOTH'), "
        "(5, 8, 'Sum', 'SUM')");
    // VCU 1 holds different lines in Idprg_go and Idprg_rgo (5 and 3), so mixing up the two
    // columns shows in a test. Its two talkback columns hold the same line, as the editor writes
    // them. VCU 2 has names but no lines.
    Exec(
        "INSERT INTO VCU (IdVCU, Idprg_go, Idprg_rgo, Idprg_fb, Prg_name, Idcc_go, Idcc_rgo, Idcc_fb, CC_name, "
        "Idtb_go, Idtb_fb, Idis, Idis2, is_gain) VALUES "
        "(1, 5, 3, 1, 'Prg one', 5, 3, 2, 'Cc one', 5, 5, 1, 2, 40), (2, 0, 0, 0, 'Prg two', 0, 0, 0, 'Cc two', "
        "0, 0, 0, 0, 0)");
    // True flags are stored as -1. KRW 6 is 2 + 4, the second and third box. CUNumber and
    // CUPassword are filled here so that a test can see them survive a save.
    Exec(
        "INSERT INTO CU (IdCU, RackSlot, Interface, Name, CUNumber, VCU1, VCU2, VCU3, VCUI, ActiveGuest, IsLine, "
        "CUPassword, CUPosition, KRW) VALUES (1, 3, 1, 'Desk', 9, 1, 1, 0, 1, -1, -1, '1234', 12, 6)");
    Exec("INSERT INTO CUDATA (IdCU, IdSignal, IdPhysicLine) VALUES (1, 1, 1), (1, 24, 3)");
  }
  // Gives the signals of one CU as "signal:line" texts in signal order, so a test can compare the
  // whole set at once and notice surplus rows as well as missing ones.
  QStringList CUData(int idCU) {
    QStringList out;
    QSqlQuery q = OpenSql(Book(), "SELECT IdSignal, IdPhysicLine FROM CUDATA WHERE IdCU = ? ORDER BY IdSignal", {idCU});
    while (q.next()) out << QString("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
    return out;
  }
  // Joins the thirteen columns into one text in the order of the SELECT. The loop bound has to
  // follow the column list if that changes.
  QString CURow(int idCU) {
    QSqlQuery q = OpenSql(Book(),
                          "SELECT RackSlot, Interface, Name, CUNumber, VCU1, VCU2, VCU3, VCUI, ActiveGuest, IsLine, "
                          "CUPassword, CUPosition, KRW FROM CU WHERE IdCU = ?",
                          {idCU});
    if (!q.next()) return "none";
    QStringList values;
    // NULL is spelled out because toString() would turn it into an empty text, and the tests need
    // to tell a column that was not written from one holding 0 or "".
    for (int i = 0; i < 13; ++i) values << (q.value(i).isNull() ? "null" : q.value(i).toString());
    return values.join(' ');
  }
};

// Id -1 starts a CU that is not in the book yet. The test fills commentary 1, copies it to the
// other two and follows the result into the CU and CUDATA rows.
TEST_F(BookCU, NewCUWithSameTalkbacksWritesTwentyOneSignals) {
  TBookCUEdit edit(*book, -1);
  EXPECT_EQ(edit.Interface, 1);
  EXPECT_EQ(edit.CUPosition, 1);
  EXPECT_FALSE(edit.IsLine);
  for (int n = 1; n <= 7; ++n) edit.SetSignal(n, n % 2 ? 1 : 2);
  edit.SetSignal(24, 3);
  // Signal n of 1 to 7 is copied to n + 7 and n + 14, so this has to come after the feedbacks are
  // set.
  edit.SameTalkbacks();
  edit.Name = "Booth";
  edit.RackSlot = 5;
  edit.KRW = {true, false, true};
  EXPECT_EQ(Count("SELECT count(*) FROM CU"), 1);  // nothing before OK
  ASSERT_EQ(edit.Validate(), "");
  QString error;
  ASSERT_TRUE(edit.Save(error)) << error.toStdString();
  // After saving, the working copy answers the id its new row received, here the one following CU
  // 1.
  EXPECT_EQ(edit.IdCU(), 2);
  // CUNumber and CUPassword stay NULL for a new CU, the flags left unset are written as 0, and
  // boxes one and three give the final 5.
  EXPECT_EQ(CURow(2), "5 1 Booth null 0 0 0 0 0 0 null 1 5");
  const QStringList rows = CUData(2);
  // Three commentaries of seven feedbacks plus signal 24 make 22 rows. Up to signal 21 the list
  // index is the signal number less one; signal 24 follows directly at index 21.
  ASSERT_EQ(rows.size(), 22);
  EXPECT_EQ(rows[0], "1:1");
  EXPECT_EQ(rows[7], "8:1");    // feedback 1 of commentary 2
  EXPECT_EQ(rows[15], "16:2");  // feedback 2 of commentary 3
  EXPECT_EQ(rows[21], "24:3");
  // The other CU's rows are untouched.
  EXPECT_EQ(CUData(1), (QStringList{"1:1", "24:3"}));
}

// Copying skips a feedback without a line instead of clearing its counterparts, so lines chosen
// separately for commentaries 2 and 3 survive.
TEST_F(BookCU, SameTalkbacksCopiesOnlyFeedbacksThatHaveALine) {
  TBookCUEdit edit(*book, 1);
  edit.SetSignal(9, 4);  // feedback 2 of commentary 2 keeps its own line
  edit.SetSignal(3, 2);
  edit.ClearSignal(1);  // cleared: not copied
  edit.SameTalkbacks();
  EXPECT_EQ(edit.SignalLine(8), 0);
  EXPECT_EQ(edit.SignalLine(15), 0);
  EXPECT_EQ(edit.SignalLine(9), 4);
  EXPECT_EQ(edit.SignalLine(10), 2);
  EXPECT_EQ(edit.SignalLine(17), 2);
  EXPECT_EQ(edit.Signals().count(8), 0u);
}

// One save has to do three different things to CUDATA: delete the row of a cleared signal, change
// the row of an existing one and insert a row for a new one.
TEST_F(BookCU, StoredCUIsUpdatedAppendedAndClearedSignalsDeleted) {
  TBookCUEdit edit(*book, 1);
  EXPECT_EQ(edit.Name, "Desk");
  EXPECT_EQ(edit.RackSlot, 3);
  EXPECT_EQ(edit.CUPosition, 12);
  EXPECT_TRUE(edit.ActiveGuest);
  EXPECT_TRUE(edit.IsLine);
  // The stored KRW value 6 has bits 2 and 4 set, so the first box is off and the other two are on.
  EXPECT_EQ(edit.KRW, (std::array<bool, 3>{false, true, true}));
  EXPECT_EQ(edit.VCU(cpCommentary2), 1);
  EXPECT_EQ(edit.VCU(cpCommentary3), 0);
  EXPECT_EQ(edit.SignalLine(24), 3);
  edit.ClearSignal(1);
  edit.SetSignal(24, 4);
  edit.SetSignal(22, 2);
  edit.ClearSignal(23);  // no row: nothing to delete
  edit.IsLine = false;
  edit.Interface = 2;
  QString error;
  ASSERT_TRUE(edit.Save(error)) << error.toStdString();
  EXPECT_EQ(CUData(1), (QStringList{"22:2", "24:4"}));
  // CUNumber and CUPassword are left as they were.
  EXPECT_EQ(CURow(1), "3 2 Desk 9 1 1 0 1 -1 0 1234 12 6");
}

// Validate answers the first refusal it meets, or an empty text when the CU may be saved. Several
// cases break more than one rule or sit right at a limit, to pin down which message wins.
TEST_F(BookCU, OkChecksInTheirOrder) {
  // CU 2 takes slot 5, interface 2, so interface 1 of the same slot stays free for the name cases.
  Exec("INSERT INTO CU (IdCU, RackSlot, Interface, Name) VALUES (2, 5, 2, 'Other')");
  struct Case {
    const char* what;
    int idCU;
    QString name;
    int slot;
    int interface;
    QString refusal;
  };
  // The first case has a blank name and no slot, and the name is reported. Blank includes a name
  // of spaces. Slot 4 does hold a card, but of another model, and counts as empty. A stored CU is
  // not compared with itself, or CU 1 could never be saved on its own slot. Sixteen characters
  // pass and seventeen do not.
  const std::vector<Case> cases{
      {"blank name first", -1, "  ", 0, 1, "Name required!"},
      {"no slot", -1, "A", 0, 1, "Empty Slot!"},
      {"slot without a QX417 card", -1, "A", 4, 1, "Empty Slot!"},
      {"slot and interface of CU 1", -1, "A", 3, 1, "Slot & Interface duplicated!"},
      {"other interface of the same slot", -1, "A", 3, 2, ""},
      {"CU 1 keeps its own slot", 1, "A", 3, 1, ""},
      {"CU 1 onto CU 2's slot and interface", 1, "A", 5, 2, "Slot & Interface duplicated!"},
      {"too long a name", -1, "12345678901234567", 5, 1, "A CU name has at most 16 characters."},
      {"a name with #", -1, "A#B", 5, 1, "A CU name cannot hold \"#\"."},
      {"sixteen characters", -1, "1234567890123456", 5, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBookCUEdit edit(*book, c.idCU);
    edit.Name = c.name;
    edit.RackSlot = c.slot;
    edit.Interface = c.interface;
    EXPECT_EQ(edit.Validate(), c.refusal);
  }
  // Without any QX417 card every slot is refused.
  ExecK("DELETE FROM Board WHERE BoardModel = 17");
  // CU 1 still has its valid name and its stored slot 3, so the refusal can come from the missing
  // card alone.
  TBookCUEdit edit(*book, 1);
  EXPECT_TRUE(QX417Slots(*book).empty());
  EXPECT_EQ(edit.Validate(), "Empty Slot!");
}

// Choosing a VCU for commentary 1 also fills the other three positions, but only where nothing is
// chosen yet.
TEST_F(BookCU, CommentaryOnesVCUFillsOnlyEmptyPositions) {
  TBookCUEdit fresh(*book, -1);
  fresh.SetVCU(cpCommentary1, 2);
  EXPECT_EQ(fresh.VCU(cpCommentary2), 2);
  EXPECT_EQ(fresh.VCU(cpCommentary3), 2);
  EXPECT_EQ(fresh.VCU(cpGuest), 2);

  TBookCUEdit second(*book, -1);
  // Commentary 2 is chosen before commentary 1 and therefore keeps VCU 1, while the still empty
  // commentary 3 receives VCU 2.
  second.SetVCU(cpCommentary2, 1);
  second.SetVCU(cpCommentary1, 2);
  EXPECT_EQ(second.VCU(cpCommentary2), 1);
  EXPECT_EQ(second.VCU(cpCommentary3), 2);
  // Another position does not spread; clearing empties only that one.
  second.SetVCU(cpGuest, 1);
  // Commentary 1 still holds a VCU at this point; clearing another position must not make it
  // spread again.
  second.ClearVCU(cpCommentary3);
  EXPECT_EQ(second.VCU(cpCommentary1), 2);
  EXPECT_EQ(second.VCU(cpCommentary3), 0);
  EXPECT_EQ(second.VCU(cpGuest), 1);
}

// The trigger makes each insert into CUDATA fail, which stands for an error in the middle of a
// save. The change to the CU row has to be rolled back with it.
TEST_F(BookCU, CUAndSignalsAreWrittenTogetherOrNotAtAll) {
  const QString before = Dump();
  Exec("CREATE TRIGGER NoData BEFORE INSERT ON CUDATA BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  TBookCUEdit fresh(*book, -1);
  fresh.Name = "New";
  fresh.RackSlot = 5;
  // A signal is needed here: without one no CUDATA row would be inserted and the trigger would not
  // fire.
  fresh.SetSignal(2, 1);
  QString error;
  EXPECT_FALSE(fresh.Save(error));
  EXPECT_TRUE(error.contains("disk full")) << error.toStdString();
  TBookCUEdit stored(*book, 1);
  stored.Name = "Renamed";
  // Signal 5 is new to CU 1, so saving it needs an insert, which the trigger catches. Changing a
  // signal already stored could be done by an update, which it does not watch.
  stored.SetSignal(5, 2);
  EXPECT_FALSE(stored.Save(error));
  // The trigger goes before the second dump, so that the book is compared in the state it had at
  // the first one.
  Exec("DROP TRIGGER NoData");
  EXPECT_EQ(Dump(), before);
}

TEST_F(BookCU, LinesAndVCUsNoLongerInTheBook) {
  // Stored references to a deleted line and a deleted VCU are dropped on
  // loading, and OK removes them.
  Exec("INSERT INTO CUDATA (IdCU, IdSignal, IdPhysicLine) VALUES (1, 2, 99)");
  Exec("UPDATE CU SET VCU3 = 42 WHERE IdCU = 1");
  TBookCUEdit edit(*book, 1);
  EXPECT_EQ(edit.DroppedReferences(), 2);
  EXPECT_EQ(edit.SignalLine(2), 0);
  EXPECT_EQ(edit.VCU(cpCommentary3), 0);
  QString error;
  ASSERT_TRUE(edit.Save(error)) << error.toStdString();
  EXPECT_EQ(CUData(1), (QStringList{"1:1", "24:3"}));
  EXPECT_EQ(SqlValue(Book(), "SELECT VCU3 FROM CU WHERE IdCU = 1").toInt(), 0);

  // A line or VCU deleted while the dialog was open refuses the OK.
  TBookCUEdit late(*book, 1);
  late.SetSignal(3, 2);
  Exec("DELETE FROM LogicLines WHERE IdLogicLine = 2");
  EXPECT_FALSE(late.Save(error));
  EXPECT_TRUE(error.contains("logic line 2")) << error.toStdString();
  TBookCUEdit lateVcu(*book, 1);
  lateVcu.SetVCU(cpCommentary3, 2);
  Exec("DELETE FROM VCU WHERE IdVCU = 2");
  EXPECT_FALSE(lateVcu.Save(error));
  EXPECT_TRUE(error.contains("VCU 2")) << error.toStdString();

  // A CU deleted meanwhile is not written back as a new one.
  TBookCUEdit gone(*book, 1);
  // The working copy was loaded while the CU existed. Its save must fail instead of inserting the
  // row again, and opening a CU that is already gone throws.
  Exec("DELETE FROM CU WHERE IdCU = 1");
  EXPECT_FALSE(gone.Save(error));
  EXPECT_EQ(Count("SELECT count(*) FROM CU"), 0);
  EXPECT_THROW(TBookCUEdit(*book, 1), EBookError);
}

// Covers a new and a stored VCU without the dialog: the limits of the gain, the single talkback
// field kept in two columns, and the checks of the names.
TEST_F(BookCU, VCUWorkingCopyGainAndTalkback) {
  TBookVCUEdit fresh(*book, -1);
  for (int f = 0; f < vfFieldCount; ++f) EXPECT_EQ(fresh.Line(static_cast<TVCUField>(f)), 0);
  EXPECT_EQ(fresh.Gain(), 0);
  fresh.GainDown();
  EXPECT_EQ(fresh.Gain(), 0);
  // Seventy steps up from 0 would pass the top, so the gain stops at 63. The single step down
  // further on makes it 62, the value expected in the row.
  for (int i = 0; i < 70; ++i) fresh.GainUp();
  EXPECT_EQ(fresh.Gain(), 63);
  fresh.GainDown();
  // The talkback is one field in the editor but is written to both Idtb_go and Idtb_fb, which is
  // why both columns are read back as 5.
  fresh.SetLine(vfTalkback, 5);
  fresh.SetLine(vfIsLine2, 4);
  fresh.PrgName = "P";
  QString error;
  ASSERT_TRUE(fresh.Save(error)) << error.toStdString();
  EXPECT_EQ(fresh.IdVCU(), 3);
  QSqlQuery row = OpenSql(Book(),
                          "SELECT Idtb_go, Idtb_fb, Idis2, Idprg_go, Prg_name, CC_name, is_gain FROM VCU "
                          "WHERE IdVCU = 3");
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toInt(), 5);
  EXPECT_EQ(row.value(1).toInt(), 5);
  EXPECT_EQ(row.value(2).toInt(), 4);
  EXPECT_EQ(row.value(3).toInt(), 0);
  EXPECT_EQ(row.value(4).toString(), "P");
  EXPECT_EQ(row.value(5).toString(), "");
  EXPECT_EQ(row.value(6).toInt(), 62);

  TBookVCUEdit stored(*book, 1);
  // The columns are crossed compared with the field names: GO reads Idprg_rgo (3), and SUM GO
  // reads Idprg_go (5).
  EXPECT_EQ(stored.Line(vfPrgGo), 3);  // Idprg_rgo
  EXPECT_EQ(stored.Line(vfPrgSum), 5);
  EXPECT_EQ(stored.Line(vfCcFb), 2);
  EXPECT_EQ(stored.Gain(), 40);
  stored.SetLine(vfTalkback, 0);
  // Seventeen characters are one too many, and "#" is refused here as in a CU name. A refused save
  // leaves the working copy usable, so the third name can still be written.
  stored.CCName = "12345678901234567";
  EXPECT_FALSE(stored.Save(error));
  stored.CCName = "Cc#";
  EXPECT_FALSE(stored.Save(error));
  stored.CCName = "Cc new";
  ASSERT_TRUE(stored.Save(error)) << error.toStdString();
  // Line ids are not negative, so a sum of 0 shows that clearing the talkback emptied both
  // columns.
  EXPECT_EQ(SqlValue(Book(), "SELECT Idtb_go + Idtb_fb FROM VCU WHERE IdVCU = 1").toInt(), 0);
  EXPECT_EQ(SqlValue(Book(), "SELECT CC_name FROM VCU WHERE IdVCU = 1").toString(), "Cc new");
}

// A CU can refer to a VCU from four columns, and a reference in any one of them has to block the
// removal. RemoveVCU answers the refusal text, or an empty text once the row is deleted.
TEST_F(BookCU, VCUIsRemovedOnlyWhenNoCUSelectsIt) {
  const char* const positions[] = {"VCU1", "VCU2", "VCU3", "VCUI"};
  for (const char* column : positions) {
    SCOPED_TRACE(column);
    // All four columns are emptied in each round, so that the one set next is the sole reference
    // to VCU 2.
    Exec("UPDATE CU SET VCU1 = 0, VCU2 = 0, VCU3 = 0, VCUI = 0");
    Exec(QString("UPDATE CU SET %1 = 2").arg(column));
    EXPECT_EQ(RemoveVCU(*book, 2), "This VCU is selected by another CU.");
    EXPECT_EQ(Count("SELECT count(*) FROM VCU WHERE IdVCU = 2"), 1);
  }
  Exec("UPDATE CU SET VCU1 = 0, VCU2 = 0, VCU3 = 0, VCUI = 0");
  EXPECT_EQ(RemoveVCU(*book, 2), "");
  EXPECT_EQ(Count("SELECT count(*) FROM VCU"), 1);
}

// ---- The dialogs -------------------------------------------------------------

// Chooses the row of the picker whose name is Name and presses OK.
void PickLine(QWidget* w, const QString& name, std::vector<int>* offeredTypes = nullptr) {
  // The cast gives null for any other kind of window. The ASSERT then leaves this helper only, not
  // the test that called it, and the picker is not touched.
  auto* picker = qobject_cast<TfmSelectLogicLine*>(w);
  ASSERT_NE(picker, nullptr);
  EXPECT_FALSE(picker->paFilter->isVisible());
  if (offeredTypes) *offeredTypes = picker->List().LineTypes();
  const auto& rows = picker->List().Rows();
  // The index in Rows() is used as the row of the grid's model, which holds as long as the grid
  // shows the rows in that same order. If no row has the name, the selection stays as it was.
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].Name == name) picker->grid->setCurrentIndex(picker->grid->model()->index(static_cast<int>(r), 0));
  picker->btOK->click();
}

// The label arrays count from 0 while signals count from 1: lbDisplay[0] belongs to signal 1 and
// lbName[23] to signal 24. The VCU labels are indexed by position instead.
TEST_F(BookCU, DialogShowsAStoredCU) {
  TfmBookCU dialog(*book, 1);
  EXPECT_EQ(dialog.windowTitle(), "Book CU");
  // Slot 4 is missing because its card is of another model, and the slots appear in ascending
  // order after "None".
  EXPECT_EQ(ComboItems(dialog.cbSlot), (QStringList{"None", "Slot 3", "Slot 5"}));
  EXPECT_EQ(dialog.cbSlot->currentText(), "Slot 3");
  EXPECT_EQ(dialog.lbNumber->text(), "1");
  EXPECT_EQ(dialog.edPosition->value(), 12);
  EXPECT_TRUE(dialog.rbLine->isChecked());
  EXPECT_TRUE(dialog.ckActiveGuest->isChecked());
  EXPECT_FALSE(dialog.ckKRW[0]->isChecked());
  EXPECT_TRUE(dialog.ckKRW[2]->isChecked());
  EXPECT_EQ(dialog.lbDisplay[0]->text(), "MICA");
  EXPECT_EQ(dialog.lbName[23]->text(), "Out A");
  EXPECT_EQ(dialog.lbVCU[cpCommentary2]->text(), "1");
  EXPECT_EQ(dialog.lbPrgName[cpGuest]->text(), "Prg one");
  EXPECT_EQ(dialog.lbCCName[cpGuest]->text(), "Cc one");
  EXPECT_EQ(dialog.lbVCU[cpCommentary3]->text(), "");
  EXPECT_EQ(dialog.btSameTalkbacks->text(), "Same     Talkbacks");
  QStringList tabs;
  for (int i = 0; i < dialog.tabs->count(); ++i) tabs << dialog.tabs->tabText(i);
  EXPECT_EQ(tabs, (QStringList{"Commentary 1", "Commentary 2", "Commentary 3", "Aux", "VCU"}));

  // A new CU starts on "None", interface 1, position 1, "Micro".
  TfmBookCU fresh(*book, -1);
  EXPECT_EQ(fresh.cbSlot->currentText(), "None");
  EXPECT_EQ(fresh.edInterface->value(), 1);
  EXPECT_EQ(fresh.edPosition->value(), 1);
  EXPECT_TRUE(fresh.rbMicro->isChecked());
  EXPECT_EQ(fresh.lbNumber->text(), "");
}

// Runs the whole editor as a user would. A modal window blocks the call that opens it, so the
// handler that will operate it has to be registered before the click or call that opens it.
TEST_F(BookCU, NewCUPickedAndWrittenOnOk) {
  std::vector<int> feedbackTypes, aux3Types;
  OnNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookCU*>(w);
    ASSERT_NE(dialog, nullptr);
    OnNextModal([&](QWidget* picker) { PickLine(picker, "Mic B", &feedbackTypes); });
    // Button 1 belongs to signal 2. "Same Talkbacks" then copies its line to signals 9 and 16,
    // which are the labels 8 and 15 checked below.
    dialog->btPick[1]->click();
    EXPECT_EQ(dialog->lbDisplay[1]->text(), "MICB");
    OnNextModal([&](QWidget* picker) { PickLine(picker, "Out A", &aux3Types); });
    dialog->btPick[23]->click();
    dialog->btSameTalkbacks->click();
    EXPECT_EQ(dialog->lbName[8]->text(), "Mic B");
    EXPECT_EQ(dialog->lbName[15]->text(), "Mic B");
    // The VCU list in choosing mode: VCU 2 for commentary 1.
    OnNextModal([](QWidget* vcu) {
      auto* list = qobject_cast<TfmBookVCU*>(vcu);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->grid->rowCount(), 2);
      // Row 1 is the second VCU in the list, VCU 2. Choosing it for commentary 1 spreads it to the
      // other empty positions, as the guest label shows afterwards.
      list->grid->setCurrentCell(1, 0);
      list->btSelect->click();
    });
    dialog->btVCU[cpCommentary1]->click();
    EXPECT_EQ(dialog->lbPrgName[cpGuest]->text(), "Prg two");
    dialog->btClearVCU[cpCommentary3]->click();
    dialog->ckKRW[0]->setChecked(true);
    dialog->ckKRW[2]->setChecked(true);
    // The name field does not take the "#", so the typed text ends up as "Booth" in the row.
    QTest::keyClicks(dialog->edName, "Boo#th");
    dialog->cbSlot->setCurrentIndex(dialog->cbSlot->findText("Slot 5"));
    dialog->rbLine->setChecked(true);
    EXPECT_EQ(Count("SELECT count(*) FROM CU"), 1);
    dialog->btOK->click();
  });
  EXPECT_TRUE(ShowBookCU(*book, -1));
  EXPECT_EQ(feedbackTypes, (std::vector<int>{1, 3, 8}));
  EXPECT_EQ(aux3Types, (std::vector<int>{2, 3, 8}));
  // The VCU columns read 2 2 0 2 because commentary 3 was cleared after the spreading. "Line" is
  // stored as -1, and KRW 5 is boxes one and three.
  EXPECT_EQ(CURow(2), "5 1 Booth null 2 2 0 2 0 -1 null 1 5");
  EXPECT_EQ(CUData(2), (QStringList{"2:2", "9:2", "16:2", "24:3"}));
}

TEST_F(BookCU, DialogOkChecksAndCancelWriteNothing) {
  // CU 2 sits on slot 5, interface 1. A new CU starts on interface 1, so picking slot 5 alone is
  // enough to cause the clash.
  Exec("INSERT INTO CU (IdCU, RackSlot, Interface, Name) VALUES (2, 5, 1, 'Other')");
  const QString before = Dump();
  // Each OK meets the next obstacle once the one before is put right: first the name, then the
  // slot, then the clash. The dialog must stay open after each message.
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookCU*>(w);
    dialog->btOK->click();
    dialog->edName->setText("New");
    dialog->btOK->click();
    dialog->cbSlot->setCurrentIndex(dialog->cbSlot->findText("Slot 5"));
    dialog->btOK->click();
    EXPECT_TRUE(dialog->isVisible());
    dialog->btCancel->click();
  });
  EXPECT_FALSE(ShowBookCU(*book, -1));
  EXPECT_EQ(Script().Texts(), (QStringList{"Name required!", "Empty Slot!", "Slot & Interface duplicated!"}));
  EXPECT_EQ(Dump(), before);

  // Clearing a signal and leaving with Escape keeps its row.
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookCU*>(w);
    dialog->btClear[0]->click();
    EXPECT_EQ(dialog->lbDisplay[0]->text(), "");
    QTest::keyClick(w, Qt::Key_Escape);
  });
  EXPECT_FALSE(ShowBookCU(*book, 1));
  EXPECT_EQ(Dump(), before);

  // A CU that is gone says so and opens nothing.
  Script().Reset();
  // No CU has id 42. The message replaces the dialog, and the answer is false as after Cancel.
  EXPECT_FALSE(ShowBookCU(*book, 42));
  EXPECT_EQ(Script().Texts(), QStringList{"The CU is no longer in the book."});
}

// Signal 1 points to a line that does not exist. Opening the CU gives exactly one warning, and OK
// without any further change removes the row.
TEST_F(BookCU, StaleReferencesAreSaidOnOpening) {
  Exec("UPDATE CUDATA SET IdPhysicLine = 99 WHERE IdSignal = 1");
  OnNextModal([](QWidget* w) { qobject_cast<TfmBookCU*>(w)->btOK->click(); });
  EXPECT_TRUE(ShowBookCU(*book, 1));
  ASSERT_EQ(Script().shown.size(), 1u);
  EXPECT_EQ(Script().shown[0].type, MsgDlgType::Warning);
  EXPECT_EQ(CUData(1), QStringList{"24:3"});
}

TEST_F(BookCU, VCUListAddEditAndRemove) {
  // After these two updates VCU 2 is in use through VCU3 alone and VCU 1 is free, which the
  // removals at the end depend on.
  Exec("UPDATE CU SET VCU1 = 0, VCU2 = 0, VCUI = 0");
  Exec("UPDATE CU SET VCU3 = 2");
  TfmBookVCU dialog(*book);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Book VCU");
  EXPECT_EQ(dialog.grid->item(0, 1)->text(), "Prg one");
  EXPECT_EQ(dialog.grid->item(1, 2)->text(), "Cc two");

  // Add: the data page, a talkback line (only type 8 offered), the gain.
  dialog.btAdd->click();
  EXPECT_EQ(dialog.pages->currentIndex(), 1);
  EXPECT_EQ(dialog.lbGain->text(), ISGainText(0));
  // The step down at gain 0 has no effect, so the two steps up end at 2 and not at 1.
  dialog.btGainDown->click();
  dialog.btGainUp->click();
  dialog.btGainUp->click();
  EXPECT_EQ(dialog.lbGain->text(), ISGainText(2));
  std::vector<int> types;
  OnNextModal([&](QWidget* picker) { PickLine(picker, "Sum", &types); });
  dialog.btPick[vfTalkback]->click();
  EXPECT_EQ(types, std::vector<int>{8});
  EXPECT_EQ(dialog.lbDisplay[vfTalkback]->text(), "SUM");
  QTest::keyClicks(dialog.edPrgName, "Prg three");
  dialog.btOK->click();
  EXPECT_EQ(dialog.pages->currentIndex(), 0);
  EXPECT_EQ(dialog.grid->rowCount(), 3);
  // After OK the new VCU is the current one in the list, and the window is back on the list page,
  // index 0.
  EXPECT_EQ(dialog.CurrentId(), 3);
  EXPECT_EQ(SqlValue(Book(), "SELECT Idtb_fb FROM VCU WHERE IdVCU = 3").toInt(), 5);
  EXPECT_EQ(SqlValue(Book(), "SELECT is_gain FROM VCU WHERE IdVCU = 3").toInt(), 2);

  // Edit VCU 1: its lines shown; Cancel keeps the row.
  dialog.grid->setCurrentCell(0, 0);
  dialog.btEdit->click();
  EXPECT_EQ(dialog.edPrgName->text(), "Prg one");
  EXPECT_EQ(dialog.lbName[vfIsLine2]->text(), "Mic B");
  EXPECT_EQ(dialog.lbGain->text(), ISGainText(40));
  dialog.btClear[vfIsLine2]->click();
  dialog.btCancel->click();
  EXPECT_EQ(SqlValue(Book(), "SELECT Idis2 FROM VCU WHERE IdVCU = 1").toInt(), 2);

  // Remove: No keeps it; Yes on a VCU in use is refused; Yes deletes.
  Script().answers = {mrNo, mrYes, mrOk, mrYes};
  dialog.grid->setCurrentCell(1, 0);
  // The first click is answered No. The second is answered Yes and then Ok for the refusal, since
  // VCU 2 is in use. The last Yes of the script is left for VCU 1.
  dialog.btRemove->click();
  dialog.btRemove->click();
  EXPECT_EQ(Count("SELECT count(*) FROM VCU WHERE IdVCU = 2"), 1);
  dialog.grid->setCurrentCell(0, 0);
  dialog.btRemove->click();
  EXPECT_EQ(Count("SELECT count(*) FROM VCU WHERE IdVCU = 1"), 0);
  EXPECT_EQ(Script().Texts(), (QStringList{"Really delete VCU?", "Really delete VCU?",
                                           "This VCU is selected by another CU.", "Really delete VCU?"}));
  EXPECT_EQ(dialog.grid->rowCount(), 2);
}

// Guards the link between the selected row and the VCU acted on, through editing, a refused
// removal and removals that shift the rows.
TEST_F(BookCU, VCUListActsOnTheSelectedRow) {
  Exec("UPDATE CU SET VCU1 = 0, VCU2 = 0, VCU3 = 0, VCUI = 0");
  Exec("INSERT INTO VCU (IdVCU, Prg_name, CC_name) VALUES (3, 'Prg three', 'Cc three'), (4, 'Prg four', 'Cc four')");
  TfmBookVCU dialog(*book);
  dialog.show();
  const char* const names[] = {"Prg one", "Prg two", "Prg three", "Prg four"};
  for (int row : {0, 1, 3}) {
    SCOPED_TRACE(row);
    // The ids run from 1 to 4 without a gap and are listed in that order, so the row number plus
    // one is the id. This no longer holds once the removals below begin.
    const int id = row + 1;
    // Edit opens the selected VCU; Cancel comes back to it.
    dialog.grid->setCurrentCell(row, 0);
    dialog.btEdit->click();
    EXPECT_EQ(dialog.edPrgName->text(), names[row]);
    dialog.btCancel->click();
    EXPECT_EQ(dialog.CurrentId(), id);
    // A VCU in use is refused and stays selected.
    Exec(QString("UPDATE CU SET VCU3 = %1").arg(id));
    Script().Reset();
    Script().answers = {mrYes, mrOk};
    dialog.btRemove->click();
    EXPECT_EQ(Script().Texts(), QStringList({"Really delete VCU?", "This VCU is selected by another CU."}));
    EXPECT_EQ(dialog.CurrentId(), id);
  }
  // Removed from the middle, the end and the start: the selected VCU goes
  // and the next one (the last one at the end) takes its place.
  Exec("UPDATE CU SET VCU3 = 0");
  // From 1, 2, 3, 4, removing row 1 leaves 1, 3, 4 with VCU 3 in its place. Removing row 2 takes
  // VCU 4 and leaves 1, 3 with the last row current. Removing row 0 leaves VCU 3 alone.
  const std::pair<int, int> removals[] = {{1, 3}, {2, 3}, {0, 3}};  // row, VCU current afterwards
  for (const auto& [row, then] : removals) {
    SCOPED_TRACE(row);
    dialog.grid->setCurrentCell(row, 0);
    // The id is read before the removal, because afterwards the same row shows a different VCU.
    const int id = dialog.CurrentId();
    Script().answers = {mrYes};
    dialog.btRemove->click();
    EXPECT_EQ(Count(QString("SELECT count(*) FROM VCU WHERE IdVCU = %1").arg(id)), 0);
    EXPECT_EQ(dialog.CurrentId(), then);
  }
  EXPECT_EQ(Count("SELECT count(*) FROM VCU"), 1);
  // "&Select" answers the selected VCU.
  dialog.btSelect->click();
  EXPECT_EQ(dialog.Result(), 3);
}

// -1 stands for no choice, whether the list is left with Escape or there is nothing in it to
// select.
TEST_F(BookCU, SelectVCUAnswersMinusOneUnlessSelected) {
  OnNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(SelectVCU(*book), -1);
  Exec("DELETE FROM VCU");
  Exec("UPDATE CU SET VCU1 = 0, VCU2 = 0, VCU3 = 0, VCUI = 0");
  OnNextModal([](QWidget* w) {
    auto* list = qobject_cast<TfmBookVCU*>(w);
    // With no row to select, neither button may do anything: the list stays open on its first
    // page, so the handler has to close it itself.
    list->btSelect->click();  // an empty table selects nothing
    list->btEdit->click();
    EXPECT_EQ(list->pages->currentIndex(), 0);
    list->reject();
  });
  EXPECT_EQ(SelectVCU(*book), -1);
}

}  // namespace
}  // namespace talmaro::test
