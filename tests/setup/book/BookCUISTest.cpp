// The international-sound sets, the talkover pairs and the CU password of
// a real book and kernel.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <deque>

#include "setup/book/uBookCUIS.h"
#include "setup/book/uBookISTalkover.h"
#include "setup/book/uCUPassword.h"
#include "support/LayoutFindings.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/KernelTestSupport.h"

namespace talmaro::test {
namespace {

// Drives the rule function with plain values, without a dialog or a database. A line id of 0 means
// no line, so a set with one gap gets the same refusal as a set with none filled.
TEST(ISSetRules, ModeISNeedsASlotAndFourLines) {
  struct Case {
    const char* what;
    TISSet set;
    QString refusal;
  };
  const std::vector<Case> cases{
      {"without IS mode nothing is checked", {-1, false, 0, 1, 1, {0, 0, 0, 0}}, ""},
      {"no slot", {-1, true, 0, 1, 1, {1, 2, 3, 4}}, "Empty Slot!"},
      {"three lines", {-1, true, 4, 1, 1, {1, 2, 3, 0}}, "Empty Lines!"},
      {"no lines", {-1, true, 4, 1, 1, {0, 0, 0, 0}}, "Empty Lines!"},
      {"complete", {-1, true, 4, 1, 8, {1, 2, 3, 4}}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ISSetRefusal(c.set), c.refusal) << c.what;
}

// A book with lines of the types 1, 2, 8 (two) and 4, and QX417 cards in
// slots 7 and 4.
class CUISTest : public BookModuleTest {
 protected:
  // The base SetUp has to run first, because it provides the book and kernel used here. The rack
  // row exists before the boards that name rack 1. Slot 7 is filled before slot 4 on purpose, so a
  // sorted slot list can be told from one in insertion order.
  void SetUp() override {
    BookModuleTest::SetUp();
    ExecK("INSERT INTO Rack (IdRack, Name) VALUES (1, 'Main')");
    inst.Kernel().AddBoard(1, 7, 17);
    inst.Kernel().AddBoard(1, 4, 17);
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, Name, DisplayText, IdLogicLineType) VALUES (1, 'Mic', 'MIC', 1), "
        "(2, 'Out', 'OUT', 2), (3, 'Sum A', 'SA', 8), (4, 'Sum B', 'SB', 8), (5, 'Other', 'OT', 4)");
  }
  // Answers the pickers from a queue (-1 once it is empty).
  int NextPick() {
    // The check also guards front() and pop_front(), which are undefined on an empty deque. No
    // line in the book has the id -1.
    if (picks.empty()) return -1;
    const int id = picks.front();
    picks.pop_front();
    return id;
  }
  // Gives the whole table as one string, fields parted by commas and rows by semicolons. Ordering
  // by id keeps the comparison stable. For example "1,0,0,3,1,0,0,0,0" is set 1 with IS mode off,
  // slot 0, IDL 3, IDR 1 and four empty lines.
  QString Sets() {
    return QueryRows(Book(),
                     "Select IdISIDs, ModeIS, Slot, IDL, IDR, LeftLine, RightLine, LeftIOLine, RightIOLine "
                     "From ISIDs Order By IdISIDs");
  }
  std::deque<int> picks;
};

TEST_F(CUISTest, AddsChecksAndEditsSets) {
  TfmBookCUIS dialog(*book, false);
  std::vector<std::vector<int>> asked;
  // Stands in for the line picker, so no second window has to be operated, and records the line
  // types the dialog asks for.
  dialog.PickLine = [&](const std::vector<int>& types) {
    asked.push_back(types);
    return NextPick();
  };
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "International Sound IDs ");
  QStringList slots;
  for (int i = 0; i < dialog.cbSlot->count(); ++i) slots << dialog.cbSlot->itemText(i);
  // The slots come out ascending although the card in slot 7 was added first, and "None" precedes
  // them.
  EXPECT_EQ(slots, QStringList({"None", "Slot 4", "Slot 7"}));

  // A set without IS mode is saved without slot and lines.
  QTest::mouseClick(dialog.btAdd, Qt::LeftButton);
  ASSERT_EQ(dialog.pages->currentIndex(), 1);
  // IDR is left alone, so the 1 after the 3 in the expected row is its default.
  dialog.edIDL->setValue(3);
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(dialog.pages->currentIndex(), 0);
  EXPECT_EQ(Sets(), "1,0,0,3,1,0,0,0,0");

  // In IS mode: a slot, then all four lines.
  QTest::mouseClick(dialog.btAdd, Qt::LeftButton);
  dialog.cbModeIS->setChecked(true);
  // Slot and lines are both missing here, yet this click adds just "Empty Slot!" to the script:
  // the slot is checked first and the check stops there.
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  dialog.cbSlot->setCurrentIndex(dialog.cbSlot->findText("Slot 7"));
  // Three of four lines are picked, so the next OK gets past the slot check and fails on the
  // lines.
  picks = {1, 2, 3};
  for (int i = 0; i < 3; ++i) QTest::mouseClick(dialog.lines[static_cast<size_t>(i)].Pick, Qt::LeftButton);
  EXPECT_EQ(dialog.lines[1].Display->text(), "OUT");
  EXPECT_EQ(dialog.lines[1].Name->text(), "Out");
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  // The script has not been reset in between, so it holds the messages of both refused clicks in
  // order.
  EXPECT_EQ(Script().Texts(), QStringList({"Empty Slot!", "Empty Lines!"}));
  EXPECT_EQ(dialog.pages->currentIndex(), 1);
  // Neither refused OK has written a row; the one counted is the first set.
  EXPECT_EQ(Count("Select count(*) From ISIDs"), 1);
  picks = {4};
  QTest::mouseClick(dialog.lines[3].Pick, Qt::LeftButton);
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(Sets(), "1,0,0,3,1,0,0,0,0;2,-1,7,1,1,1,2,3,4");
  // Type 4 is not in the list, so the fixture's line "Other" is not of a type the dialog asks for.
  EXPECT_EQ(asked.front(), (std::vector<int>{1, 2, 3, 8, 9}));

  // The second set shows its own slot; a cleared line is stored as none and
  // Cancel writes nothing.
  dialog.grid->setCurrentIndex(dialog.grid->model()->index(1, 0));
  QTest::mouseClick(dialog.btEdit, Qt::LeftButton);
  EXPECT_EQ(dialog.cbSlot->currentText(), "Slot 7");
  EXPECT_TRUE(dialog.cbModeIS->isChecked());
  QTest::mouseClick(dialog.lines[0].Clear, Qt::LeftButton);
  EXPECT_EQ(dialog.lines[0].Name->text(), "");
  QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
  EXPECT_EQ(Sets(), "1,0,0,3,1,0,0,0,0;2,-1,7,1,1,1,2,3,4");
  dialog.grid->setCurrentIndex(dialog.grid->model()->index(1, 0));
  QTest::mouseClick(dialog.btEdit, Qt::LeftButton);
  // With the mode off the missing line is accepted. The slot and the other three lines are still
  // stored, so switching the mode off does not wipe them: the row becomes 2,0,7,1,1,0,2,3,4.
  dialog.cbModeIS->setChecked(false);
  QTest::mouseClick(dialog.lines[0].Clear, Qt::LeftButton);
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(Sets(), "1,0,0,3,1,0,0,0,0;2,0,7,1,1,0,2,3,4");
  dialog.grid->setCurrentIndex(dialog.grid->model()->index(0, 0));
  QTest::mouseClick(dialog.btEdit, Qt::LeftButton);
  // Set 1 has slot 0, so the box must not keep the "Slot 7" of the set edited before it.
  EXPECT_EQ(dialog.cbSlot->currentText(), "None");
  QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
  // The last edit was cancelled, but the earlier saves still count as a change.
  EXPECT_TRUE(dialog.Changed());
}

TEST_F(CUISTest, RemovesOnYesAndShowsOnlyWithoutTheRight) {
  Exec(
      "INSERT INTO ISIDs (ModeIS, Slot, IDL, IDR, LeftLine, RightLine, LeftIOLine, RightIOLine) VALUES "
      "(-1, 4, 1, 2, 1, 2, 99, 4), (0, 9, 1, 1, 0, 0, 0, 0)");
  {
    TfmBookCUIS viewer(*book, true);
    EXPECT_EQ(viewer.grid->model()->rowCount(), 2);
    for (QPushButton* b : {viewer.btAdd, viewer.btEdit, viewer.btRemove}) EXPECT_FALSE(b->isEnabled());
  }
  TfmBookCUIS dialog(*book, false);
  dialog.show();
  // A set naming a deleted line shows it empty and is refused in IS mode;
  // a slot without its card shows "None".
  QTest::mouseClick(dialog.btEdit, Qt::LeftButton);
  // Index 2 is LeftIOLine, the field holding 99. No row was selected before Edit, so the dialog
  // opens with the first set current.
  EXPECT_EQ(dialog.lines[2].Name->text(), "");
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList{"Empty Lines!"});
  QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
  dialog.grid->setCurrentIndex(dialog.grid->model()->index(1, 0));
  QTest::mouseClick(dialog.btEdit, Qt::LeftButton);
  EXPECT_EQ(dialog.cbSlot->currentText(), "None");
  QTest::mouseClick(dialog.btCancel, Qt::LeftButton);

  Script().Reset();
  // The answers are used in order, No for the first click and Yes for the second.
  Script().answers = {mrNo, mrYes};
  dialog.grid->setCurrentIndex(dialog.grid->model()->index(1, 0));
  QTest::mouseClick(dialog.btRemove, Qt::LeftButton);
  EXPECT_EQ(Count("Select count(*) From ISIDs"), 2);
  // The row is still selected after the No, so the second click asks about the same set.
  QTest::mouseClick(dialog.btRemove, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList(2, "Really delete it?"));
  // The set left is the one in slot 4, which shows that the selected second row went and not the
  // first.
  EXPECT_EQ(QueryRows(Book(), "Select Slot From ISIDs"), "4");
}

TEST_F(CUISTest, TalkoverPairs) {
  Exec("INSERT INTO ISTalkover (Idprg_go, Idprog_sgo) VALUES (3, 4), (77, 4)");
  TfmBookISTalkover dialog(*book, false);
  int pickCount = 0;
  dialog.PickLine = [&] {
    ++pickCount;
    return NextPick();
  };
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "International Sound Mixer (Talk over)");
  // The pair whose line is gone is not listed, though its row stays.
  ASSERT_EQ(dialog.Pairs().size(), 1u);
  EXPECT_EQ(dialog.Pairs()[0].NameGo, "Sum A");
  EXPECT_EQ(dialog.Pairs()[0].NameSGo, "Sum B");

  // A new pair needs both lines; one whose go line another pair has is
  // refused by the book and the page stays.
  QTest::mouseClick(dialog.btAdd, Qt::LeftButton);
  picks = {4};
  QTest::mouseClick(dialog.lineGo.Pick, Qt::LeftButton);
  EXPECT_EQ(dialog.lineGo.Name->text(), "Sum B");
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList{"Empty Lines!"});
  // The close button is refused while a pair is being edited.
  dialog.reject();
  EXPECT_TRUE(dialog.isVisible());
  picks = {3};
  QTest::mouseClick(dialog.lineSGo.Pick, Qt::LeftButton);
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(dialog.pages->currentIndex(), 0);
  // The pair 4,3 is accepted although 3,4 exists, so the reverse of a pair is no duplicate. The
  // row with 77 is untouched by the save.
  EXPECT_EQ(QueryRows(Book(), "Select Idprg_go, Idprog_sgo From ISTalkover Order By 1"), "3,4;4,3;77,4");
  EXPECT_EQ(dialog.Pairs().size(), 2u);

  QTest::mouseClick(dialog.btAdd, Qt::LeftButton);
  picks = {3, 4};
  QTest::mouseClick(dialog.lineGo.Pick, Qt::LeftButton);
  QTest::mouseClick(dialog.lineSGo.Pick, Qt::LeftButton);
  // Drops the earlier "Empty Lines!", so the count below covers this refusal alone.
  Script().Reset();
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(Script().shown.size(), 1u);
  EXPECT_EQ(dialog.pages->currentIndex(), 1);
  QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
  EXPECT_EQ(QueryRows(Book(), "Select Idprg_go, Idprog_sgo From ISTalkover Order By 1"), "3,4;4,3;77,4");

  // Edit rewrites the pair of the selected row, Remove deletes it.
  dialog.grid->setCurrentIndex(dialog.grid->model()->index(1, 0));
  QTest::mouseClick(dialog.btEdit, Qt::LeftButton);
  EXPECT_EQ(dialog.lineGo.Name->text(), "Sum B");
  picks = {4};
  QTest::mouseClick(dialog.lineSGo.Pick, Qt::LeftButton);
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(QueryRows(Book(), "Select Idprg_go, Idprog_sgo From ISTalkover Order By 1"), "3,4;4,4;77,4");
  Script().answers = {mrYes};
  dialog.grid->setCurrentIndex(dialog.grid->model()->index(0, 0));
  QTest::mouseClick(dialog.btRemove, Qt::LeftButton);
  EXPECT_EQ(QueryRows(Book(), "Select Idprg_go, Idprog_sgo From ISTalkover Order By 1"), "4,4;77,4");
  // One pick for the first go line, one for its partner, two for the refused pair and one for the
  // edit make five, so each button press asked once.
  EXPECT_EQ(pickCount, 5);
  QTest::mouseClick(dialog.btClose, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(dialog.Changed());

  TfmBookISTalkover viewer(*book, true);
  for (QPushButton* b : {viewer.btAdd, viewer.btEdit, viewer.btRemove}) EXPECT_FALSE(b->isEnabled());
}

TEST_F(CUISTest, CUPasswordTakesDigitsOneToEight) {
  struct Case {
    const char* typed;
    const char* text;
  };
  // In "1290a8" the 9, 0 and a are dropped and typing goes on, which leaves "128". The twelve
  // digits are cut after the tenth. An empty password can be saved too.
  for (const Case& c : std::vector<Case>{{"1290a8", "128"}, {"123456781234", "1234567812"}, {"", ""}}) {
    TfmCUPassword dialog(*book, false);
    dialog.show();
    // From the second pass on the kernel already holds a password, so the field is emptied to
    // compare the typed text alone.
    dialog.edPassword->clear();
    QTest::keyClicks(dialog.edPassword, c.typed);
    EXPECT_EQ(dialog.edPassword->text(), c.text) << c.typed;
    QTest::mouseClick(dialog.btOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ReadCUPassword(Kernel()), c.text);
  }
  // Three saves leave one row, so an existing row is updated and not added to.
  EXPECT_EQ(Count("Select count(*) From Maindata"), 1);
  EXPECT_EQ(TfmCUPassword(*book, false).edPassword->echoMode(), QLineEdit::Password);

  // Cancel writes nothing; a kernel without the row gets one; without the
  // right nothing can be written.
  ExecK("DELETE FROM Maindata");
  {
    TfmCUPassword dialog(*book, false);
    dialog.show();
    QTest::keyClicks(dialog.edPassword, "55");
    QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
    EXPECT_EQ(Count("Select count(*) From Maindata"), 0);
    // The same dialog is shown again after Cancel and still holds the typed 55, so OK saves it
    // without new input.
    dialog.show();
    QTest::mouseClick(dialog.btOK, Qt::LeftButton);
    EXPECT_EQ(ReadCUPassword(Kernel()), "55");
  }
  TfmCUPassword viewer(*book, true);
  EXPECT_FALSE(viewer.btOK->isEnabled());
  EXPECT_TRUE(viewer.edPassword->isReadOnly());
  // Read only, it takes no focus and looks so.
  viewer.show();
  EXPECT_EQ(LayoutFindings(viewer), "");
  QTest::mouseClick(viewer.edPassword, Qt::LeftButton);
  EXPECT_FALSE(viewer.edPassword->hasFocus());

  // A stored text the edit would not take is not written back.
  ExecK("UPDATE Maindata SET CUPassword = '19'");
  TfmCUPassword dialog(*book, false);
  dialog.show();
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(Script().Texts().size(), 1);
  EXPECT_EQ(ReadCUPassword(Kernel()), "19");
  // These are the limits of the rule: empty is valid and ten digits is the longest text accepted.
  for (const QString& text : QStringList{"", "12345678", "1234567812"})
    EXPECT_TRUE(ValidCUPassword(text)) << text.toStdString();
  // 0 and 9 lie just outside the digit range, the fourth text has eleven digits, and a leading
  // space is refused, not trimmed.
  for (const QString& text : QStringList{"0", "9", "a", "12345678123", " 1"})
    EXPECT_FALSE(ValidCUPassword(text)) << text.toStdString();
}

}  // namespace
}  // namespace talmaro::test
