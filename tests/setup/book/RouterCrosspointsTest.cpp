// The transport router crosspoints: sources and destinations by card model
// and transport router option, OK storing and deleting pairs, a change of
// frame, a save that fails, and the window driven offscreen.

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "setup/book/uRouterCrosspoints.h"
#include "support/ScriptedDialogs.h"
#include "support/db/ConfigFixture.h"

namespace talmaro::test {
namespace {

// The frame: an analogue card (slot 1) with "ANA IN 1" and "ANA OUT 1"; a
// QX413 card (slot 6) with the transport router on ("Link In 1", "Link
// Out 1"); a QX413 card (slot 7) with it off ("Off In 1", "Off Out 1"); a
// MADI card (slot 8) with it on ("Madi Tx"). A second frame "Far" with an
// analogue card ("FAR IN") and a QX413 card with the router on ("Far Link").
class RouterCrosspoints : public ::testing::Test {
 protected:
  void SetUp() override {
    f.StartFrame();
    const int ana = f.AddBoard(1, 1);
    anaIn = f.AddPhysicLine(ana, 1, 1, "ANA IN 1");
    anaOut = f.AddPhysicLine(ana, 2, 1, "ANA OUT 1");
    const int router = f.AddTransportCard(6, 4);
    f.ExecK("UPDATE QX413 SET TransportRouter = -1 WHERE IdBoard = ?", {router});
    linkIn = f.PhysicLineNamed("Link In 1");
    linkOut = f.PhysicLineNamed("Link Out 1");
    const int off = f.AddBoard(7, 13);
    f.inst.Kernel().ResizeQX413Lines(off, 4);
    f.ExecK("UPDATE QX413 SET TransportRouter = 0 WHERE IdBoard = ?", {off});
    f.AddPhysicLine(off, 1, 1, "Off In 1");
    const int madi = f.AddBoard(8, 11);
    f.ExecK("UPDATE QXMADI SET TransportRouter = -1 WHERE IdBoard = ?", {madi});
    madiTx = f.AddPhysicLine(madi, 2, 1, "Madi Tx");

    f.ExecK("INSERT INTO Rack (NAME, IP1, ClusterIP) VALUES ('Far', '10.0.0.9', '0.0.0.0')");
    farRack = SqlValue(f.inst.Engine().ConnKernel(), "SELECT MAX(IDRACK) FROM Rack").toInt();
    const int farAna = f.inst.Kernel().AddBoard(farRack, 1, 1);
    farIn = f.AddPhysicLine(farAna, 1, 1, "FAR IN");
    const int farRouter = f.inst.Kernel().AddBoard(farRack, 6, 13);
    f.inst.Kernel().ResizeQX413Lines(farRouter, 4);
    f.ExecK("UPDATE QX413 SET TransportRouter = -1 WHERE IdBoard = ?", {farRouter});
    farLink = f.AddPhysicLine(farRouter, 2, 1, "Far Link");
  }

  QSqlDatabase Book() { return f.inst.Engine().ConnBook(); }
  std::vector<TTransportPair> Pairs() {
    std::vector<TTransportPair> out;
    QSqlQuery q = OpenSql(Book(), "SELECT NormalLine, TransLine FROM TransportCrosspoints ORDER BY IdTransCross");
    while (q.next()) out.push_back({q.value(0).toInt(), q.value(1).toInt()});
    return out;
  }
  void Select(int normal, int trans) {
    TCellStatus c = grid.GetCellByLines(qint16(normal), qint16(trans));
    ASSERT_TRUE(c) << normal << ">" << trans;
    grid.Select(c, false);
  }
  std::vector<std::pair<int, int>> ConnectedPairs() {
    std::vector<std::pair<int, int>> out;
    for (int c = 1; c < grid.ColCount(); ++c)
      for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.GetCell(c, r).Connected()) out.emplace_back(grid.GetRowLineId(r), grid.GetColLineId(c));
    std::sort(out.begin(), out.end());
    return out;
  }

  ConfigFixture f;
  TzolXY grid;
  int anaIn = 0, anaOut = 0, linkIn = 0, linkOut = 0, madiTx = 0, farRack = 0, farIn = 0, farLink = 0;
};

QStringList Names(const std::vector<TRouterLine>& lines) {
  QStringList out;
  for (const TRouterLine& l : lines) out << l.Name;
  return out;
}

TEST_F(RouterCrosspoints, SourcesAndDestinationsByCardAndFrame) {
  // MADI and QX413 lines are never sources; a transport card with the
  // router off gives no column; other frames stay off.
  EXPECT_EQ(Names(RouterLines(Book(), f.idRack, false)), QStringList({"ANA IN 1", "ANA OUT 1"}));
  EXPECT_EQ(Names(RouterLines(Book(), f.idRack, true)), QStringList({"Link In 1", "Link Out 1", "Madi Tx"}));
  EXPECT_EQ(Names(RouterLines(Book(), farRack, false)), QStringList({"FAR IN"}));
  EXPECT_EQ(Names(RouterLines(Book(), farRack, true)), QStringList({"Far Link"}));

  TRouterCrosspointsLogic logic(*f.book, grid);
  logic.Open();
  EXPECT_EQ(logic.IdRack(), f.idRack);
  ASSERT_EQ(grid.ColCount(), 4);
  ASSERT_EQ(grid.RowCount(), 3);
  for (int c = 1; c < grid.ColCount(); ++c) EXPECT_TRUE(grid.GetCell(c, 0).MixAllowed());
  for (int r = 1; r < grid.RowCount(); ++r) EXPECT_FALSE(grid.GetCell(0, r).MixAllowed());
  EXPECT_EQ(grid.GetCell(0, 1).LineStyle(), TzolXY::lsNone);
  EXPECT_TRUE(grid.GetCell(0, 1).Enabled());
}

TEST_F(RouterCrosspoints, OkStoresFreeCellsAndDeletesStoredOnes) {
  // Stored: one pair on the grid, one of the far frame, and a row that
  // carries a logic line whose numbers match a pair of the grid.
  f.AddTransportCrosspoint(linkOut, anaIn, false);
  f.AddTransportCrosspoint(farLink, farIn, false);
  f.AddTransportCrosspoint(madiTx, anaOut, true);
  TRouterCrosspointsLogic logic(*f.book, grid);
  logic.Open();
  EXPECT_EQ(ConnectedPairs(), (std::vector<std::pair<int, int>>{{anaIn, linkOut}}));

  // Two normal lines on one transport line; a stored pair deleted.
  Select(anaOut, linkOut);
  Select(anaIn, linkOut);
  Select(anaOut, madiTx);
  QString error;
  ASSERT_TRUE(logic.Ok(error)) << error.toStdString();
  EXPECT_EQ(Pairs(),
            (std::vector<TTransportPair>{{farIn, farLink}, {anaOut, madiTx}, {anaOut, linkOut}, {anaOut, madiTx}}));
  EXPECT_EQ(SqlValue(Book(),
                     "SELECT count(*) FROM TransportCrosspoints WHERE NormalLine = ? AND TransLine = ? AND "
                     "IO <> 0",
                     {anaOut, madiTx})
                .toInt(),
            1);
  EXPECT_EQ(ConnectedPairs(), (std::vector<std::pair<int, int>>{{anaOut, linkOut}, {anaOut, madiTx}}));
  EXPECT_EQ(grid.SelectedCount(), 0);

  // Selecting the stored cell again deletes it; OK with nothing selected
  // changes nothing.
  Select(anaOut, madiTx);
  ASSERT_TRUE(logic.Ok(error));
  EXPECT_EQ(Pairs(), (std::vector<TTransportPair>{{farIn, farLink}, {anaOut, madiTx}, {anaOut, linkOut}}));
  EXPECT_EQ(ConnectedPairs(), (std::vector<std::pair<int, int>>{{anaOut, linkOut}}));
  ASSERT_TRUE(logic.Ok(error));
  EXPECT_EQ(ConnectedPairs(), (std::vector<std::pair<int, int>>{{anaOut, linkOut}}));
}

TEST_F(RouterCrosspoints, ChangingTheFrameDropsTheSelection) {
  f.AddTransportCrosspoint(farLink, farIn, false);
  TRouterCrosspointsLogic logic(*f.book, grid);
  logic.Open();
  Select(anaIn, linkOut);
  const QString before = f.DumpAll();
  logic.SetFrame(farRack);
  EXPECT_EQ(f.DumpAll(), before);
  EXPECT_EQ(grid.SelectedCount(), 0);
  EXPECT_EQ(ConnectedPairs(), (std::vector<std::pair<int, int>>{{farIn, farLink}}));
  logic.SetFrame(f.idRack);
  EXPECT_TRUE(ConnectedPairs().empty());
}

TEST_F(RouterCrosspoints, AFailedSaveChangesNothingAndShowsWhatIsStored) {
  f.AddTransportCrosspoint(linkOut, anaIn, false);
  f.ExecB(QString("CREATE TRIGGER refuse BEFORE INSERT ON TransportCrosspoints WHEN NEW.TransLine = %1 BEGIN "
                  "SELECT RAISE(ABORT, 'refused by the book'); END")
              .arg(madiTx));
  const QString before = f.DumpAll();
  TRouterCrosspointsLogic logic(*f.book, grid);
  logic.Open();
  Select(anaIn, linkOut);
  Select(anaOut, linkIn);
  Select(anaOut, madiTx);
  QString error;
  EXPECT_FALSE(logic.Ok(error));
  EXPECT_TRUE(error.contains("refused by the book"));
  EXPECT_EQ(f.DumpAll(), before);
  EXPECT_EQ(ConnectedPairs(), (std::vector<std::pair<int, int>>{{anaIn, linkOut}}));
}

TEST_F(RouterCrosspoints, Window) {
  Script().Reset();
  TfmRouterCrosspoints w(*f.book);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle(), "Transport Router Crosspoints");
  // The rows are the sources: the corner's row caption says so.
  EXPECT_EQ(w.zolXY->HCaption(), "SOURCE");
  EXPECT_EQ(w.zolXY->VCaption(), "DESTINATION");
  ASSERT_EQ(w.cbFrame->count(), 2);
  // A frame with one controller by the address it is reached at.
  EXPECT_EQ(w.cbFrame->itemText(0), "Fixture (127.0.0.1)");
  EXPECT_TRUE(w.btOK->isEnabled());
  const TCellStatus c = w.zolXY->GetCellByLines(qint16(anaOut), qint16(madiTx));
  ASSERT_TRUE(c);
  EXPECT_EQ(w.zolXY->GetRowLineId(c.Row()), anaOut);
  QTest::mouseClick(w.zolXY->viewport(), Qt::LeftButton, Qt::NoModifier, w.zolXY->CellRect(c.Col(), c.Row()).center());
  ASSERT_EQ(w.zolXY->SelectedCount(), 1);
  w.btEditData->click();
  EXPECT_TRUE(w.Editing());
  EXPECT_FALSE(w.btClear->isEnabled());
  w.btCancel->click();
  EXPECT_FALSE(w.Editing());
  EXPECT_EQ(w.zolXY->SelectedCount(), 1);
  // OK works without "Edit Data".
  w.btOK->click();
  EXPECT_TRUE(w.Saved());
  EXPECT_EQ(Pairs(), (std::vector<TTransportPair>{{anaOut, madiTx}}));
  EXPECT_TRUE(Script().shown.empty());

  // Another frame: the grid shows that frame's lines.
  w.cbFrame->setCurrentIndex(1);
  w.FrameChanged();
  EXPECT_EQ(w.Logic().IdRack(), farRack);
  EXPECT_EQ(w.zolXY->ColCount(), 2);
}

}  // namespace
}  // namespace talmaro::test
