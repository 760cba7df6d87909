// The salvo conflict window on a small conflict table: the grid it draws
// (headers, preview colours, marks), the detail panel of a clicked
// crosspoint with the texts of its conflict type (unknown ones too), and
// the only two ways out.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "control/views/uLVCConflictXY.h"
#include "platform/DialogService.h"
#include "support/ModalGuard.h"
#include "support/ScriptedDialogs.h"

using namespace talmaro;
using talmaro::test::Script;

namespace {

constexpr int kUser = 4;

TSalvoConflictRow Row(int in, const char* inName, int out, const char* outName, int type) {
  TSalvoConflictRow r;
  r.Name = QStringLiteral("Morning");
  r.InputLine = in;
  r.InputName = QString::fromLatin1(inName);
  r.OutputLine = out;
  r.OutputName = QString::fromLatin1(outName);
  r.ConflictType = type;
  return r;
}

// Mic (1) to Air (10) and Rec (11), CD (2) to Air; Tape (3) off Rec.
struct ConflictTable : ::testing::Test {
  TMemTable<TSalvoConflictRow> table;

  void SetUp() override {
    table.Open();
    TSalvoConflictRow a = Row(1, "Mic", 10, "Air", sctConnectProtected);
    a.SalvoConnected = true;
    a.SalvoConnectPri = 3;
    a.SalvoProtectAction = 1;
    a.SalvoProtectPri = 5;
    a.CurrentProtectPri = 7;
    TSalvoConflictRow b = Row(1, "Mic", 11, "Rec", sctNone);
    b.SalvoConnected = true;
    b.SalvoConnectPri = 2;
    b.SalvoProtectAction = 2;
    b.SalvoProtectPri = -2;
    b.CurrentProtectPri = 6;  // left as it is: the cell keeps it
    TSalvoConflictRow c = Row(2, "CD", 10, "Air", 4);
    c.SalvoConnected = false;
    c.SalvoProtectAction = 0;
    c.SalvoProtectPri = -1;
    c.CurrentConnected = true;
    c.CurrentConnectPri = 9;
    c.CurrentProtectPri = 2;
    TSalvoConflictRow d = Row(3, "Tape", 11, "Rec", 42);  // a type the window does not know
    d.SalvoProtectAction = 2;
    table.Rows = {a, b, c, d};
  }
};

}  // namespace

TEST_F(ConflictTable, HeadersAreTheDistinctLinesInTheOrderOfTheirFirstRow) {
  TConflictXYLogic logic(table, kUser);
  EXPECT_EQ(logic.Title(), "SALVO: Morning");
  using L = std::vector<TConflictXYLogic::TLine>;
  EXPECT_EQ(logic.Inputs(), (L{{1, "Mic"}, {2, "CD"}, {3, "Tape"}}));
  EXPECT_EQ(logic.Outputs(), (L{{10, "Air"}, {11, "Rec"}}));

  // Two crosspoints of one input to two outputs: one row, two columns.
  TMemTable<TSalvoConflictRow> two;
  two.Rows = {table.Rows[0], table.Rows[1]};
  TConflictXYLogic small(two, kUser);
  TzolXY grid;
  small.Fill(grid);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.ColCount(), 3);
  EXPECT_EQ(grid.GetCell(0, 1).Caption(), "Mic");
  EXPECT_EQ(grid.GetCell(2, 0).LineId(), 11);
}

TEST_F(ConflictTable, CellsCarryTheSalvoInPreview) {
  TConflictXYLogic logic(table, kUser);
  TzolXY grid;
  logic.Fill(grid);
  EXPECT_TRUE(grid.PreviewConnections());
  struct Case {
    int in, out;
    bool conflict, connected, selected;
    int protect;
  };
  const Case cases[] = {
      {1, 10, true, true, true, 5},    // protects with its own priority
      {1, 11, false, true, true, 6},   // leaves the current protection
      {2, 10, true, false, true, -1},  // type 4 is a conflict too; unprotects
      {3, 11, true, false, true, -1},  // unknown type
      {2, 11, false, false, false, -1}, {3, 10, false, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << ">" << c.out);
    const TCellStatus cell = grid.GetCellByLines(qint16(c.in), qint16(c.out));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell.Conflict(), c.conflict);
    EXPECT_EQ(cell.Connected(), c.connected);
    EXPECT_EQ(cell.Selected(), c.selected);
    EXPECT_EQ(cell.ProtectPriority(), c.protect);
  }
  // Selected on the cells only: a take from this grid would find nothing.
  EXPECT_EQ(grid.SelectedCount(), 0);
}

TEST_F(ConflictTable, DetailPanelOfEachCrosspoint) {
  TConflictXYLogic logic(table, kUser);
  struct Case {
    int in, out;
    bool conflict;
    bool salvoConnect;
    const char* salvoConnectCaption;
    bool protectVisible, protectEnabled;
    const char* protectCaption;
    bool statusConnect;
    const char* statusConnectCaption;
    bool statusProtect;
    const char* statusProtectCaption;
    const char* problem;
  };
  const Case cases[] = {
      {1, 10, true, true, "[3]", true, true, "[5]", false, "", true, "[7]", "Can't Connect Protected Crosspoint"},
      // Protection left as it is: no protect button.
      {1, 11, false, true, "[2]", false, false, "[4]", false, "", true, "[6]", ""},
      // Disconnects and unprotects: the user's priority on disabled buttons;
      // type 4 is a conflict with no text.
      {2, 10, true, false, "[4]", true, false, "[4]", true, "[9]", true, "[2]", ""},
      {3, 11, true, false, "[4]", false, false, "[4]", false, "", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << ">" << c.out);
    const TConflictDetail d = logic.Detail(c.in, c.out);
    EXPECT_TRUE(d.Found);
    EXPECT_EQ(d.Conflict, c.conflict);
    EXPECT_EQ(d.SalvoConnectEnabled, c.salvoConnect);
    EXPECT_EQ(d.SalvoConnectCaption, c.salvoConnectCaption);
    EXPECT_EQ(d.SalvoProtectVisible, c.protectVisible);
    if (c.protectVisible) {
      EXPECT_EQ(d.SalvoProtectEnabled, c.protectEnabled);
      EXPECT_EQ(d.SalvoProtectCaption, c.protectCaption);
    }
    EXPECT_EQ(d.StatusConnectEnabled, c.statusConnect);
    EXPECT_EQ(d.StatusConnectCaption, c.statusConnectCaption);
    EXPECT_EQ(d.StatusProtectEnabled, c.statusProtect);
    EXPECT_EQ(d.StatusProtectCaption, c.statusProtectCaption);
    EXPECT_EQ(d.ProblemDesc, c.problem);
  }
  // A pair outside the salvo: hidden, names emptied; the description stays
  // that of the last crosspoint found.
  logic.Detail(1, 10);
  const TConflictDetail none = logic.Detail(2, 11);
  EXPECT_FALSE(none.Found);
  EXPECT_TRUE(none.InputName.isEmpty());
  EXPECT_TRUE(none.OutputName.isEmpty());
  EXPECT_EQ(none.ProblemDesc, "Can't Connect Protected Crosspoint");
}

// ------------------------------------------------------------------ window

namespace {

struct ConflictWindow : ConflictTable {
  std::unique_ptr<TfmConflictXY> window;

  void SetUp() override {
    ConflictTable::SetUp();
    // The window is modal, as the salvo's take shows it.
    test::ExpectModal<TfmConflictXY>();
    window = std::make_unique<TfmConflictXY>(nullptr, table, kUser);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void Click(int in, int out) {
    TzolXY* grid = window->zolXY;
    const TCellStatus cell = grid->GetCellByLines(qint16(in), qint16(out));
    ASSERT_TRUE(cell);
    grid->SetLeftCol(1);
    grid->SetTopRow(1);
    const QPoint at = grid->CellRect(cell.Col(), cell.Row()).center();
    ASSERT_FALSE(grid->CellRect(cell.Col(), cell.Row()).isEmpty());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  QColor ColourAt(int in, int out) {
    TzolXY* grid = window->zolXY;
    const TCellStatus cell = grid->GetCellByLines(qint16(in), qint16(out));
    const QRect r = grid->CellRect(cell.Col(), cell.Row());
    return grid->viewport()->grab().toImage().pixelColor(r.topLeft() + QPoint(2, 2));
  }
};

}  // namespace

TEST_F(ConflictWindow, OpensWithTheSalvoInPreviewColours) {
  EXPECT_EQ(window->windowTitle(), "Conflict Resolution XY View");
  EXPECT_EQ(window->panTitle->text(), "SALVO: Morning");
  EXPECT_FALSE(window->panResolution->isVisible());
  EXPECT_FALSE(window->sbExecIgnoreConflict->isVisible());
  EXPECT_TRUE(window->zolXY->ReadOnly());
  EXPECT_EQ(window->zolXY->DefaultColWidth(), 33);
  const TXYColors& c = window->zolXY->Colors;
  EXPECT_EQ(ColourAt(1, 11), c.SelectedColor) << "connects: green";
  EXPECT_EQ(ColourAt(2, 10), c.DisconnectedColor) << "disconnects: red";
  EXPECT_EQ(ColourAt(2, 11), c.Color) << "not in the salvo: plain";
}

TEST_F(ConflictWindow, ClickingExplainsSalvoCrosspointsAndKeepsTheirColour) {
  Click(1, 11);
  EXPECT_TRUE(window->panResolution->isVisible());
  EXPECT_EQ(window->lbInput->text(), "Mic");
  EXPECT_EQ(window->lbOutput->text(), "Rec");
  EXPECT_TRUE(window->lbCorrect->isVisible());
  EXPECT_FALSE(window->lbConflict->isVisible());
  EXPECT_FALSE(window->sbSalvoProtect->isVisible()) << "protection left unchanged";
  EXPECT_TRUE(window->zolXY->GetCellByLines(1, 11).Selected()) << "the read-only press is undone";

  Click(1, 10);
  EXPECT_TRUE(window->lbConflict->isVisible());
  EXPECT_TRUE(window->sbSalvoProtect->isVisible());
  EXPECT_TRUE(window->sbSalvoProtect->isEnabled());
  EXPECT_EQ(window->sbSalvoProtect->text(), "[5]");
  EXPECT_EQ(window->lbProblemDesc->text(), "Can't Connect Protected Crosspoint");

  // ConflictType 4: "Conflict" with an empty description.
  Click(2, 10);
  EXPECT_TRUE(window->lbConflict->isVisible());
  EXPECT_TRUE(window->lbProblemDesc->text().isEmpty());

  // A cell outside the salvo: the panel goes, the cell stays plain.
  Click(3, 10);
  EXPECT_FALSE(window->panResolution->isVisible());
  EXPECT_FALSE(window->zolXY->GetCellByLines(3, 10).Selected());
  EXPECT_EQ(ColourAt(3, 10), window->zolXY->Colors.Color) << "plain, though hovered";
}

TEST_F(ConflictWindow, OnlyExecuteConfirmedOrCancelCloseIt) {
  // The close box and Escape do nothing.
  window->close();
  EXPECT_TRUE(window->isVisible());
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->result(), mrNone);

  // "Execute" answered No leaves it open; Yes ends it with OK.
  Script().answers = {mrNo};
  window->sbExecute->click();
  EXPECT_TRUE(window->isVisible());
  Script().answers = {mrYes};
  window->sbExecute->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), mrOk);
  EXPECT_EQ(Script().Texts(), (QStringList{"Execute?", "Execute?"}));

  TfmConflictXY other(nullptr, table, kUser);
  other.show();
  other.sbCancelSalvo->click();
  EXPECT_FALSE(other.isVisible());
  EXPECT_EQ(other.result(), mrAbort);
}
