// The salvo editor: the add checks in their order, moves, the working copy
// written in one transaction, and the dialog itself.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "common/cdsIni.h"
#include "database/udmXYPanel.h"
#include "setup/book/uBookSalvo.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// Seeds a book with seven lines, two working groups and stored salvo 4, then drives the salvo
// editor at three levels: the working copy TBookSalvoEdit directly, the dialog TfmBookSalvo
// without a modal loop, and ShowBookSalvo with a handler queued before the call. Results are read
// back from the tables, so the tests can tell an edit in memory from one that was saved.
class BookSalvo : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    settings.SaveInRegistry = false;
    // Inputs 1, 2 (and 3, which is both); outputs 3 (type 3 sums), 4 (plain),
    // 5 (plain with mixing), 6 (summing bus), 7 hidden by access.
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, AllowMixing, IdAccessProfile) VALUES "
        "(1, 1, 'In A', 0, NULL), (2, 1, 'In B', 0, NULL), (3, 3, 'Both', 0, NULL), (4, 2, 'Out A', 0, NULL), "
        "(5, 2, 'Out Mix', -1, NULL), (6, 8, 'Sum', 0, NULL), (7, 2, 'Out Secret', 0, 77)");
    Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (1, 'News'), (2, 'Sport')");
    Exec(
        "INSERT INTO Salvos (IdSalvo, Name, Alias, IdAccessProfile, AskConfirmation) VALUES (4, 'Morning', 'am', 9, "
        "0)");
    Exec("INSERT INTO SalvosWG (IdSalvo, IdWorkingGroup) VALUES (4, 1)");
    // Order values 3 and 7 leave gaps on purpose, so a save that renumbered the rows would show.
    // In Connect, -1 is what the dialog shows as Disconnect and 0 as Connect.
    Exec(
        "INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine, Connect, Protect, [Order]) VALUES "
        "(4, 1, 4, -1, 1, 3), (4, 2, 6, 0, 2, 7)");
    savedTest = BookSetupTest;
    // BookSetupTest is a global that outlives the test, so TearDown puts the saved one back. This
    // one refuses only profile 77, the profile of 'Out Secret'.
    BookSetupTest = [](int profile) { return profile != 77; };
  }
  void TearDown() override { BookSetupTest = savedTest; }
  // Gives each stored row as "input>output cConnect pProtect oOrder", sorted by Order, so one list
  // comparison checks values and sequence together.
  QStringList Content(int salvo) {
    QStringList out;
    QSqlQuery q =
        OpenSql(Book(),
                "SELECT InputLine, OutputLine, Connect, Protect, [Order] FROM SalvosContent WHERE IdSalvo = ? "
                "ORDER BY [Order]",
                {salvo});
    while (q.next())
      out << QString("%1>%2 c%3 p%4 o%5")
                 .arg(q.value(0).toInt())
                 .arg(q.value(1).toInt())
                 .arg(q.value(2).toInt())
                 .arg(q.value(3).toInt())
                 .arg(q.value(4).toInt());
    return out;
  }
  TdsIni settings;
  std::function<bool(int)> savedTest;
};

TEST_F(BookSalvo, SummingOutputs) {
  struct Case {
    int type;
    bool mixing;
    bool sums;
  };
  // Types 3 and 8 sum without mixing; type 5 sums here because its mixing flag is set.
  for (const Case& c : std::vector<Case>{{2, false, false},
                                         {3, false, true},
                                         {8, false, true},
                                         {5, true, true},
                                         {7, false, false},
                                         {1, false, false}})
    EXPECT_EQ(IsSummingOutput(c.type, c.mixing), c.sums) << c.type;
}

TEST_F(BookSalvo, AddChecksInTheirOrder) {
  TBookSalvoEdit edit(*book, 4);
  struct Case {
    const char* what;
    int input, output;
    bool sums;
    QString refusal;
  };
  // An existing pair is reported before a taken output: 1>4 breaks both rules and gets "CrossPoint
  // configured!". A missing input is likewise reported before a missing output.
  const std::vector<Case> cases{
      {"pair already there, whatever its values", 1, 4, false, "CrossPoint configured!"},
      {"pair already there on a summing output", 2, 6, true, "CrossPoint configured!"},
      {"output taken, not summing", 2, 4, false, "Not sumbus!"},
      {"output taken, summing", 1, 6, true, ""},
      {"free output", 1, 5, false, ""},
      {"no input", -1, 5, false, "At least one Input is required!"},
      {"no output", 1, -1, false, "At least one Output is required!"},
      {"neither", -1, -1, false, "At least one Input is required!"},
  };
  for (const Case& c : cases) EXPECT_EQ(edit.CrossRefusal(c.input, c.output, c.sums), c.refusal) << c.what;
  edit.Name.clear();
  // The empty name comes before every other refusal, even for a pair already there. AddCross
  // applies the same check: 1>5 was acceptable above and now fails.
  EXPECT_EQ(edit.CrossRefusal(1, 4, false), "Empty Salvo Name");
  EXPECT_FALSE(edit.AddCross(1, 5, false, true, 1));
}

TEST_F(BookSalvo, StoredSalvoReplacedWithGapsKept) {
  TBookSalvoEdit edit(*book, 4);
  ASSERT_EQ(edit.Crosspoints().size(), 2u);
  // MoveCross returns the row where the crosspoint ends up. Up from the first row and down from
  // the last change nothing; only the third call swaps the two rows.
  EXPECT_EQ(edit.MoveCross(0, true), 0);
  EXPECT_EQ(edit.MoveCross(1, false), 1);
  EXPECT_EQ(edit.MoveCross(1, true), 0);
  // The fourth argument true is stored as Connect 0 and false as -1; the fifth goes into Protect
  // as it is.
  EXPECT_TRUE(edit.AddCross(1, 5, false, true, 0));
  EXPECT_TRUE(edit.AddCross(3, 6, true, false, 2));
  EXPECT_FALSE(edit.AddCross(3, 6, true, true, 1));
  EXPECT_FALSE(edit.AddGroup(1));
  EXPECT_TRUE(edit.AddGroup(2));
  QString error;
  ASSERT_TRUE(edit.Save(error)) << error.toStdString();
  // The order numbers stay with the positions, not with the pairs: after the swap 2>6 takes 3 and
  // 1>4 takes 7. Added rows go on from the highest number, giving 8 and 9.
  EXPECT_EQ(Content(4), (QStringList{"2>6 c0 p2 o3", "1>4 c-1 p1 o7", "1>5 c0 p0 o8", "3>6 c-1 p2 o9"}));
  EXPECT_EQ(SqlValue(Book(), "SELECT count(*) FROM SalvosWG WHERE IdSalvo = 4").toInt(), 2);
  // The editor is never given a profile here, so saving must carry over the stored one.
  EXPECT_EQ(SqlValue(Book(), "SELECT IdAccessProfile FROM Salvos WHERE IdSalvo = 4").toInt(), 9);
}

TEST_F(BookSalvo, NewSalvoValidatedAndWrittenUnderTheNextId) {
  // An id of -1 starts a new salvo, which gets its real id only on saving: the highest stored id 4
  // plus 1.
  TBookSalvoEdit edit(*book, -1);
  EXPECT_EQ(edit.Validate(), "Empty Salvo Name");
  edit.Name = "Night";
  EXPECT_EQ(edit.Validate(), "Empty Working Group!");
  edit.AddGroup(2);
  EXPECT_EQ(edit.Validate(), "Empty Cross Point!");
  // Output 4 is already used in salvo 4, yet it is free here: the checks look only at the salvo
  // being edited.
  ASSERT_TRUE(edit.AddCross(2, 4, false, false, 2));
  EXPECT_EQ(edit.Validate(), "");
  QString error;
  ASSERT_TRUE(edit.Save(error)) << error.toStdString();
  EXPECT_EQ(edit.IdSalvo(), 5);
  EXPECT_EQ(Content(5), QStringList{"2>4 c-1 p2 o1"});
  EXPECT_EQ(Content(4).size(), 2);
}

TEST_F(BookSalvo, FailedWriteLeavesTheBookAsItWas) {
  const QString before = Dump();
  // RAISE(ABORT) undoes just the failing insert in SQLite, so the renamed salvo and the removed
  // old rows go back only if Save rolls back its whole transaction.
  Exec("CREATE TRIGGER NoContent BEFORE INSERT ON SalvosContent BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  TBookSalvoEdit edit(*book, 4);
  edit.Name = "Renamed";
  QString error;
  EXPECT_FALSE(edit.Save(error));
  EXPECT_TRUE(error.contains("disk full"));
  Exec("DROP TRIGGER NoContent");
  EXPECT_EQ(Dump(), before);
  EXPECT_THROW(TBookSalvoEdit(*book, 99), EBookError);
}

QStringList Names(const QTableView* grid) {
  QStringList out;
  for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, 0).data().toString();
  return out;
}

// Without a matching row the cursor stays where it was, so a mistyped name shows up only in later
// expectations.
void Current(QTableView* grid, const QString& name) {
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    if (grid->model()->index(r, 0).data().toString() == name) grid->setCurrentIndex(grid->model()->index(r, 0));
}

TEST_F(BookSalvo, DialogListsAndFollowsTheCursor) {
  TfmBookSalvo dialog(*book, settings, 4);
  // Types 3 and 8 stand in both lists, and both lists are sorted by name. 'Out Secret' is left out
  // of the outputs because the access hook refuses its profile.
  EXPECT_EQ(Names(dialog.grInputs), (QStringList{"Both", "In A", "In B", "Sum"}));
  EXPECT_EQ(Names(dialog.grOutputs), (QStringList{"Both", "Out A", "Out Mix", "Sum"}));
  // The first stored crosspoint disconnects.
  EXPECT_EQ(dialog.cbConnection->currentText(), "Disconnect");
  // On opening, the protection box shows "No change" although row 0 is stored with Protect 1; it
  // shows "Protect" once the cursor has left the row and come back.
  EXPECT_EQ(dialog.cbProtection->currentText(), "No change");
  EXPECT_EQ(dialog.grCross->item(0, 0)->text(), "In A");
  dialog.grCross->setCurrentCell(1, 0);
  EXPECT_EQ(dialog.cbConnection->currentText(), "Connect");
  dialog.grCross->setCurrentCell(0, 0);
  EXPECT_EQ(dialog.cbProtection->currentText(), "Protect");
}

TEST_F(BookSalvo, ShiftAddOnTheLastRowsStaysThere) {
  TfmBookSalvo dialog(*book, settings, 4);
  Current(dialog.grInputs, "In B");
  Current(dialog.grOutputs, "Out Mix");
  // With true, a successful add also moves both lists one row down, here from In B and Out Mix to
  // Sum and Sum.
  dialog.AddCrossClick(true);
  EXPECT_EQ(dialog.grInputs->currentIndex().data().toString(), "Sum");
  EXPECT_EQ(dialog.grOutputs->currentIndex().data().toString(), "Sum");
  // On the last rows of both lists: added (the summing bus takes a second
  // input), and the lists stay.
  dialog.AddCrossClick(true);
  EXPECT_EQ(dialog.grInputs->currentIndex().data().toString(), "Sum");
  EXPECT_EQ(dialog.grOutputs->currentIndex().data().toString(), "Sum");
  // Two stored crosspoints plus In B>Out Mix and Sum>Sum.
  EXPECT_EQ(dialog.grCross->rowCount(), 4);
  EXPECT_TRUE(Script().Texts().isEmpty());
  dialog.AddCrossClick(true);
  EXPECT_EQ(Script().Texts(), QStringList{"CrossPoint configured!"});
  Current(dialog.grInputs, "Both");
  Current(dialog.grOutputs, "Out A");
  dialog.AddCrossClick(false);
  EXPECT_EQ(Script().Texts().last(), "Not sumbus!");
}

TEST_F(BookSalvo, NewSalvoWrittenOnOkOnly) {
  // The handler must be queued first, because ShowBookSalvo returns only after the dialog has
  // closed.
  OnNextModal([this](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookSalvo*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->btAddCross->click();
    dialog->btAddGroup->click();
    EXPECT_EQ(Script().Texts(), (QStringList{"Empty Salvo Name", "Empty Salvo Name"}));
    // The name field drops the '#', so "Night" is what gets stored.
    QTest::keyClicks(dialog->edName, "Ni#ght");
    dialog->cbGroup->setCurrentIndex(dialog->cbGroup->findText("Sport"));
    dialog->btAddGroup->click();
    Current(dialog->grInputs, "In A");
    Current(dialog->grOutputs, "Out A");
    dialog->cbConnection->setCurrentIndex(1);
    dialog->cbProtection->setCurrentIndex(0);
    dialog->btAddCross->click();
    // The group and crosspoint added so far live in the working copy; the book still holds only
    // salvo 4.
    EXPECT_EQ(Count("SELECT count(*) FROM Salvos"), 1);
    QTest::keyClick(dialog->edName, Qt::Key_Return);
  });
  EXPECT_TRUE(ShowBookSalvo(*book, settings, -1));
  EXPECT_EQ(SqlValue(Book(), "SELECT Name FROM Salvos WHERE IdSalvo = 5").toString(), "Night");
  EXPECT_EQ(Content(5), QStringList{"1>4 c-1 p1 o1"});
  // The chosen group, Sport with id 2, is remembered in the settings. The default of 1 makes a
  // missing entry fail.
  EXPECT_EQ(settings.ReadInteger("TMP", "WKGRP_SV", 1), 2);
}

TEST_F(BookSalvo, OkChecksCancelAndEscapeChangeNothing) {
  const QString before = Dump();
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookSalvo*>(w);
    dialog->btOK->click();
    dialog->edName->setText("X");
    // In Qt, setText does not emit textEdited, so the signal is sent by hand, as typing would.
    Q_EMIT dialog->edName->textEdited("X");
    dialog->btOK->click();
    dialog->btAddGroup->click();
    dialog->btOK->click();
    EXPECT_TRUE(dialog->isVisible());
    dialog->btCancel->click();
  });
  EXPECT_FALSE(ShowBookSalvo(*book, settings, -1));
  EXPECT_EQ(Script().Texts(), (QStringList{"Empty Salvo Name", "Empty Working Group!", "Empty Cross Point!"}));
  EXPECT_EQ(Dump(), before);
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookSalvo*>(w);
    dialog->grCross->setCurrentCell(0, 0);
    // Deleting from a stored salvo also touches only the working copy, so Escape leaves the rows
    // in the book.
    dialog->btDeleteCross->click();
    dialog->btDeleteGroup->click();
    QTest::keyClick(w, Qt::Key_Escape);
  });
  EXPECT_FALSE(ShowBookSalvo(*book, settings, 4));
  EXPECT_EQ(Dump(), before);
}

}  // namespace
}  // namespace talmaro::test
