// The delete question of the setup lists and reopening a list on the row
// the user stood on.

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include "database/udmBook.h"
#include "setup/book/DataSetTools.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"

namespace talmaro::test {
namespace {

TEST(ConfirmDelete, EmptyListWarnsOtherwiseAsksWhenTold) {
  QStandardItemModel empty;
  QStandardItemModel one(1, 1);
  struct Case {
    const QAbstractItemModel* list;
    bool ask;
    std::vector<int> answers;
    bool result;
    QStringList texts;
  };
  const QString question = "Are you sure to delete the selected item?";
  const std::vector<Case> cases{
      {&empty, true, {}, false, {QString("Don") + QChar(0x60) + "t exist data"}},
      {&empty, false, {}, false, {QString("Don") + QChar(0x60) + "t exist data"}},
      {&one, false, {}, true, {}},
      {&one, true, {mrYes}, true, {question}},
      {&one, true, {mrNo}, false, {question}},
  };
  for (const Case& c : cases) {
    Script().Reset();
    Script().answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(ConfirmDelete(*c.list, c.ask), c.result) << c.texts.join('|').toStdString();
    EXPECT_EQ(Script().Texts(), c.texts);
    for (const ShownDialog& shown : Script().shown) EXPECT_EQ(shown.type, MsgDlgType::Warning);
  }
}

class RefreshDataSetTest : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (10, 'A'), (20, 'B'), (30, 'C')");
    set.Open(Book());
    view.setModel(&set);
  }
  int CurrentId() { return view.currentIndex().siblingAtColumn(0).data().toInt(); }
  TBookDataSet set{"groups", "SELECT IdWorkingGroup, Name FROM WorkingGroup ORDER BY IdWorkingGroup"};
  QTableView view;
};

TEST_F(RefreshDataSetTest, KeepsTheRowByKeyOrByNumber) {
  struct Case {
    const char* change;  // run between the refreshes
    bool keepByKey;
    int startRow;
    int currentId;  // -1: no current row
    int column;
  };
  const std::vector<Case> cases{
      // A row inserted before it: found again by its key; by number the
      // view stays on the same row number, now another item.
      {"INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (5, 'Z')", true, 1, 20, 1},
      {"INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (6, 'Y')", false, 1, 10, 1},
      // Its row deleted: the same row number while there is one ...
      {"DELETE FROM WorkingGroup WHERE IdWorkingGroup = 20", true, 2, 30, 0},
      // ... and none when the list got shorter.
      {"DELETE FROM WorkingGroup WHERE IdWorkingGroup = 30", true, 2, -1, 0},
  };
  for (const Case& c : cases) {
    Exec("DELETE FROM WorkingGroup");
    Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (10, 'A'), (20, 'B'), (30, 'C')");
    set.Refresh();
    view.setCurrentIndex(set.index(c.startRow, c.column));
    Exec(c.change);
    RefreshDataSet(set, view, c.keepByKey);
    SCOPED_TRACE(c.change);
    if (c.currentId < 0) {
      EXPECT_FALSE(view.currentIndex().isValid());
      continue;
    }
    EXPECT_EQ(CurrentId(), c.currentId);
    EXPECT_EQ(view.currentIndex().column(), c.column);
  }
}

TEST_F(RefreshDataSetTest, AFailedReopenPassesOnAndRestoresTheCursor) {
  view.setCurrentIndex(set.index(0, 0));
  EXPECT_THROW(RefreshDataSet(
                   view, [] { throw EDatabaseError("gone"); }, true),
               EDatabaseError);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace talmaro::test
