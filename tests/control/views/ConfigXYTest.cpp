// The XY view customization: adding through the picker under the type,
// profile and duplicate rules, deleting, moving, "All Lines", the line
// limit, and the dialog's preview and buttons.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "control/core/LiveModelTestSupport.h"
#include "control/views/LvcSession.h"
#include "control/views/uLVCConfigXY.h"
#include "support/ScriptedDialogs.h"

using namespace talmaro;

namespace {

// Logic lines (id, profile, type, alias, name, display text): inputs In-B
// (1) and In-A (2), a multiplexer line (3, type 5), a secret input (4,
// profile 99), outputs Out (5) and a type 7 line (6), a bidirectional line
// Both (7, type 3).
struct ConfigXYFixture : talmaro::test::LiveModelBook {
  void SetUp() override {
    LiveModelBook::SetUp();
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdAccessProfile, IdLogicLineType, Alias, Name, DisplayText) VALUES "
        "(1, 1, 1, 'alias b', 'In-B', 'shown b'), (2, 1, 1, 'alias a', 'In-A', 'shown a'), "
        "(3, 1, 5, '', 'Mpx', ''), (4, 99, 1, '', 'Secret', ''), (5, 1, 2, 'alias o', 'Out', 'shown o'), "
        "(6, 1, 7, '', 'Seven', ''), (7, 1, 3, 'alias both', 'Both', 'shown both')");
    lists = std::make_unique<TXYLineLists>(db);
    lists->ProfileAllowed = [](int profile) { return profile != 99; };
  }
  void TearDown() override {
    lists.reset();
    LiveModelBook::TearDown();
  }
  static QList<int> Ids(const TXYLineList& l) {
    QList<int> out;
    for (const TXYLine& line : l.Rows) out << line.IdLogicLine;
    return out;
  }
  std::unique_ptr<TXYLineLists> lists;
};

}  // namespace

TEST_F(ConfigXYFixture, AddingKeepsOnlyAllowedLinesAfterTheCurrentRow) {
  // Type 5 is offered by the picker but not taken; 4 is of another
  // profile; 77 is gone; 2 comes twice.
  ASSERT_TRUE(lists->Add(true, {3, 2, 4, 77, 1, 2}));
  EXPECT_EQ(Ids(lists->Inputs), (QList<int>{2, 1}));
  EXPECT_EQ(lists->Inputs.Rows[0].Name, "In-A");
  EXPECT_EQ(lists->Inputs.Rows[0].Alias, "shown a");  // the display text
  EXPECT_EQ(lists->Inputs.Current, 1);
  // After the current row, not at the end.
  lists->Inputs.Current = 0;
  ASSERT_TRUE(lists->Add(true, {7}));
  EXPECT_EQ(Ids(lists->Inputs), (QList<int>{2, 7, 1}));
  // Outputs: type 7 offered but not taken.
  ASSERT_TRUE(lists->Add(false, {6, 5, 7}));
  EXPECT_EQ(Ids(lists->Outputs), (QList<int>{5, 7}));
  EXPECT_EQ(TXYLineLists::PickerTypes(true), (QList<int>{1, 3, 4, 5, 8, 9}));
  EXPECT_EQ(TXYLineLists::PickerTypes(false), (QList<int>{2, 3, 4, 5, 7, 8}));
  // Duplicates when allowed.
  lists->AllowDuplicate = true;
  ASSERT_TRUE(lists->Add(false, {5}));
  EXPECT_EQ(Ids(lists->Outputs), (QList<int>{5, 7, 5}));
}

TEST_F(ConfigXYFixture, MovingAndDeleting) {
  struct Case {
    const char* name;
    QList<int> rows;
    int current;
    bool up;
    QList<int> expect;
    int expectCurrent;
  };
  const Case cases[] = {
      {"empty list", {}, -1, true, {}, -1},
      {"first row up", {1, 2, 7}, 0, true, {1, 2, 7}, 0},
      {"last row down", {1, 2, 7}, 2, false, {1, 2, 7}, 2},
      {"middle row up", {1, 2, 7}, 1, true, {2, 1, 7}, 0},
      {"first row down", {1, 2, 7}, 0, false, {2, 1, 7}, 1},
  };
  for (const Case& c : cases) {
    lists->Inputs = {};
    for (int id : c.rows) lists->Inputs.Rows << TXYLine{id, {}, {}, 1};
    lists->Inputs.Current = c.current;
    lists->Move(true, c.up);
    EXPECT_EQ(Ids(lists->Inputs), c.expect) << c.name;
    EXPECT_EQ(lists->Inputs.Current, c.expectCurrent) << c.name;
  }
  lists->Inputs.Current = 2;
  lists->Delete(true);
  EXPECT_EQ(Ids(lists->Inputs), (QList<int>{2, 1}));
  EXPECT_EQ(lists->Inputs.Current, 1);
  lists->Inputs = {};
  lists->Delete(true);  // nothing to delete
  EXPECT_TRUE(lists->Inputs.Rows.isEmpty());
}

TEST_F(ConfigXYFixture, AllLinesListsTheUsersLinesByName) {
  lists->Inputs.Rows << TXYLine{5, {}, {}, 1};
  ASSERT_TRUE(lists->AllLines());
  EXPECT_EQ(Ids(lists->Inputs), (QList<int>{7, 2, 1}));   // Both, In-A, In-B; not Secret
  EXPECT_EQ(Ids(lists->Outputs), (QList<int>{7, 3, 5}));  // Both, Mpx, Out; not type 7
  EXPECT_EQ(lists->Inputs.Rows[1].Alias, "alias a");      // the alias, not the display text
  EXPECT_EQ(lists->Inputs.Current, 0);
}

TEST_F(ConfigXYFixture, LineLimit) {
  struct Case {
    int inputs, outputs, max;
    bool ok;
  };
  const Case cases[] = {{1024, 1023, 1024, true}, {1024, 1024, 1024, false}, {3, 3, 3, false}, {0, 5, 1, true}};
  for (const Case& c : cases) {
    lists->Inputs.Rows = QList<TXYLine>(c.inputs);
    lists->Outputs.Rows = QList<TXYLine>(c.outputs);
    lists->MaxLines = c.max;
    EXPECT_EQ(lists->Acceptable(), c.ok) << c.inputs << "x" << c.outputs << " of " << c.max;
  }
}

TEST_F(ConfigXYFixture, BadBookAddsNothing) {
  Exec("DROP TABLE LogicLines");
  EXPECT_FALSE(lists->Add(true, {1}));
  EXPECT_FALSE(lists->AllLines());
  EXPECT_TRUE(lists->Inputs.Rows.isEmpty());
}

TEST_F(ConfigXYFixture, DialogPreviewsAndRefusesTooManyLines) {
  TLvcSession session;
  TfmLVCConfigXY dialog(session);
  dialog.Lists = TXYLineLists(db);
  dialog.Lists.MaxLines = 2;
  QList<QList<int>> asked;
  dialog.PickLines = [&](QWidget*, const QList<int>& types) {
    asked << types;
    return QList<int>{1, 2};
  };
  dialog.sbAddClick(true);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], TXYLineLists::PickerTypes(true));
  dialog.Lists.Add(false, {5});
  dialog.RefreshPreview();
  EXPECT_EQ(dialog.zolXY1->RowCount(), 3);
  EXPECT_EQ(dialog.zolXY1->ColCount(), 2);
  EXPECT_EQ(dialog.zolXY1->GetCell(0, 2).Caption(), "In-A");
  EXPECT_EQ(dialog.zolXY1->GetCell(1, 0).Caption(), "Out");
  EXPECT_EQ(dialog.DBGrid2->rowCount(), 2);
  EXPECT_EQ(dialog.DBGrid2->item(1, 1)->text(), "shown a");
  EXPECT_EQ(dialog.zolXY1->FirstRowSize(), 140);
  // 2 x 2 is not below 2 squared.
  dialog.Lists.Add(false, {7});
  dialog.show();
  talmaro::test::Script().Reset();
  QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
  EXPECT_EQ(talmaro::test::Script().Texts(), QStringList{"Too many Lines!"});
  EXPECT_TRUE(dialog.isVisible());
  dialog.Lists.MaxLines = 3;
  QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
