// The local panel's macro keys and the book's working groups and signal
// types, on a real book.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "database/udmXYPanel.h"
#include "setup/book/uBookLocalPanel.h"
#include "setup/book/uModBookData.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/KernelTestSupport.h"

namespace talmaro::test {
namespace {

// A local panel and three macros; the user may not set up those of
// profile 9.
class LocalPanelTest : public BookModuleTest {
 protected:
  // Replaces the program-wide permission hook BookSetupTest for the length of one test. The base
  // SetUp runs first, because the inserts below need the book it opens.
  void SetUp() override {
    BookModuleTest::SetUp();
    // The hook has to be kept before the next line overwrites it, or TearDown would have nothing
    // to put back and later tests would run with this one's rule.
    saved_ = BookSetupTest;
    BookSetupTest = [](int profile) { return profile != 9; };
    Exec("INSERT INTO LocalPanel (IdLocalPanel, Name) VALUES (1, 'Local Panel1')");
    // Ids and names run in different orders: Alpha has id 2 and Zeta id 1. A test can therefore
    // tell a list sorted by name from one sorted by id, and an id stored from a row number.
    Exec(
        "INSERT INTO Macros (IdMacro, Name, IdAccessProfile) VALUES (1, 'Zeta', 0), (2, 'Alpha', 0), "
        "(3, 'Hidden', 9)");
  }
  void TearDown() override {
    BookSetupTest = saved_;
    BookModuleTest::TearDown();
  }
  // Gives the stored keys as comma-separated fields in IdLine order, with a column that was not
  // filled read as "null". A key on panel 1 with macro 2, conflict action 1 and no profile reads
  // "1,K,2,1,null".
  QString Keys() {
    return QueryRows(Book(),
                     "Select IdLocalPanel, Name, IdAction, ConflictAction, IdAccessProfile From "
                     "LPanelMacros Order By IdLine");
  }
  std::function<bool(int)> saved_;
};

TEST_F(LocalPanelTest, NewKeyStartsWithTheFirstPermittedMacroAndNormal) {
  TfmBookLocalPanel dialog(*book, 1, -1, false);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Local Panel");
  QStringList macros;
  for (int i = 0; i < dialog.cbMacro->count(); ++i) macros << dialog.cbMacro->itemText(i);
  // "Hidden" is missing because the hook refuses its profile 9.
  EXPECT_EQ(macros, QStringList({"Alpha", "Zeta"}));
  EXPECT_EQ(dialog.cbMacro->currentText(), "Alpha");
  EXPECT_TRUE(dialog.rbNormal->isChecked());

  // The name is needed; "#" cannot be typed.
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList{"Empty Name"});
  EXPECT_TRUE(dialog.isVisible());
  QTest::keyClicks(dialog.edName, "Key#1");
  EXPECT_EQ(dialog.edName->text(), "Key1");
  dialog.rbOverwrite->setChecked(true);
  // Row 1 is Zeta, whose id is 1, so the stored row "1,Key1,1,2,12" holds the macro's id 1, then 2
  // for overwrite and 12 for the access profile set below.
  dialog.cbMacro->setCurrentIndex(1);
  dialog.SetAccessProfile(12);
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Keys(), "1,Key1,1,2,12");
}

TEST_F(LocalPanelTest, EditingAKeyWhoseMacroIsNotPermittedStoresTheFirstPermitted) {
  // Key 5 points at macro 3, which the hook hides, so the combo box has no entry for it and falls
  // back to its first one.
  Exec("INSERT INTO LPanelMacros (IdLocalPanel, IdLine, Name, IdAction, ConflictAction) VALUES (1, 5, 'K', 3, 1)");
  TfmBookLocalPanel dialog(*book, 1, 5, false);
  dialog.show();
  EXPECT_EQ(dialog.edName->text(), "K");
  EXPECT_EQ(dialog.cbMacro->currentText(), "Alpha");
  EXPECT_TRUE(dialog.rbCancel->isChecked());
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  // Nothing was changed by hand, yet OK moves the key from macro 3 to macro 2, the one the combo
  // box shows. The conflict action 1 (cancel) stays as stored.
  EXPECT_EQ(Keys(), "1,K,2,1,null");

  // Cancel writes nothing; without the right nothing can be written.
  TfmBookLocalPanel other(*book, 1, 5, false);
  other.show();
  other.edName->setText("Changed");
  QTest::mouseClick(other.btCancel, Qt::LeftButton);
  EXPECT_EQ(Keys(), "1,K,2,1,null");
  TfmBookLocalPanel viewer(*book, 1, 5, true);
  EXPECT_FALSE(viewer.btOK->isEnabled());
  EXPECT_FALSE(viewer.btAccessProfile->isEnabled());

  // A key that is gone says so instead of opening.
  EXPECT_FALSE(ShowLocalPanelMacro(*book, {}, 1, 77, false));
  EXPECT_EQ(Script().Texts(), QStringList{"The local panel macro no longer exists."});
}

TEST_F(LocalPanelTest, WithoutAPermittedMacroOkAsksForOne) {
  // With every macro on profile 9 the combo box stays empty. The name is filled in below so that
  // OK gets past the name check and reaches the one for the macro.
  Exec("UPDATE Macros SET IdAccessProfile = 9");
  TfmBookLocalPanel dialog(*book, 1, -1, false);
  dialog.show();
  EXPECT_EQ(dialog.cbMacro->count(), 0);
  dialog.edName->setText("Key");
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(Script().Texts(), QStringList{"Macro Needed."});
  EXPECT_EQ(Count("Select count(*) From LPanelMacros"), 0);
}

TEST_F(LocalPanelTest, WorkingGroupsAndSignalTypes) {
  struct Refusal {
    int page;
    TBookDataEntry entry;
    QString text;
  };
  // The entry checks are tried without a dialog. A name of one blank counts as empty, and a signal
  // type passes without an alias where a working group does not. An empty text means the entry is
  // accepted.
  for (const Refusal& r : std::vector<Refusal>{
           {bdpWorkingGroup, {-1, " ", "A", false}, "Error: Must indicate Working Group Name."},
           {bdpWorkingGroup, {-1, "Studio", "", false}, "Error: Must indicate Working Group Alias"},
           {bdpWorkingGroup, {-1, "Studio", "S", false}, ""},
           {bdpSignalType, {-1, "", "", true}, "Error: Must indicate Signal Type Name."},
           {bdpSignalType, {-1, "Audio", "", false}, ""},
       })
    EXPECT_EQ(BookDataRefusal(r.page, r.entry), r.text) << r.page << " " << r.entry.Name.toStdString();

  // Compared after the refused OK below, to show that a refusal leaves the book's contents
  // untouched.
  const QString before = Dump();
  {
    TfmModBookData dialog(*book, bdpWorkingGroup, -1);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "New Working Group");
    QTest::keyClicks(dialog.edGroupName, "Studio");
    QTest::mouseClick(dialog.btOK, Qt::LeftButton);
    EXPECT_EQ(Script().Texts(), QStringList{"Error: Must indicate Working Group Alias"});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Dump(), before);
    QTest::keyClicks(dialog.edGroupAlias, "Studios");
    QTest::mouseClick(dialog.btOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // The book gave the new group its id on saving, so it is looked up by name before the same row
  // is opened for editing.
  const int group = SqlValue(Book(), "Select IdWorkingGroup From WorkingGroup Where Name = 'Studio'").toInt();
  {
    TfmModBookData dialog(*book, bdpWorkingGroup, group);
    EXPECT_EQ(dialog.windowTitle(), "Update Working Group Studio");
    EXPECT_EQ(dialog.edGroupAlias->text(), "Studios");
    dialog.edGroupAlias->setText("Rooms");
    dialog.show();
    QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  }
  EXPECT_EQ(QueryRows(Book(), "Select Name, Alias From WorkingGroup Where IdWorkingGroup = ?", {group}),
            "Studio,Rooms");

  // A new signal type saved without touching the check box is not processed.
  {
    TfmModBookData dialog(*book, bdpSignalType, -1);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "New Signal Type");
    QTest::keyClicks(dialog.edSignalName, "Audio");
    QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  }
  const int type = SqlValue(Book(), "Select IdSignalType From SignalTypes Where Name = 'Audio'").toInt();
  // The flag is stored as 0 for off and -1 for on, so the ticked box further down is expected as
  // "-1" and not "1".
  EXPECT_EQ(QueryRows(Book(), "Select DoAudioProcess From SignalTypes Where IdSignalType = ?", {type}), "0");
  {
    TfmModBookData dialog(*book, bdpSignalType, type);
    EXPECT_EQ(dialog.windowTitle(), "Update Signal Type Audio");
    dialog.cbAudioProcess->setChecked(true);
    dialog.show();
    QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  }
  EXPECT_EQ(QueryRows(Book(), "Select DoAudioProcess From SignalTypes Where IdSignalType = ?", {type}), "-1");
}

}  // namespace
}  // namespace talmaro::test
