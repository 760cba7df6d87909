// The logical crosspoint window in the main window on the demo data: it
// opens from its menu entry, takes its lines from the customization, takes
// a crosspoint pressed on the grid and shows what the model reports back,
// runs the bars' salvos and macros through the main window, keeps its lines
// when writing them fails, and comes back with a saved view; with the
// controller's link lost, a take or a release on the grid goes nowhere and
// says so.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "control/core/LogicTake.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCLogicalXY.h"
#include "control/views/uLVCPhysicalXY.h"
#include "control/views/uLVCPickers.h"
#include "control/views/uLVCVUFly.h"
#include "control/views/udmLVCDatabase.h"
#include "support/ModalGuard.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

class LogicalXYWindow : public MainLVCTest {
 public:
  void SetUp() override {
    MainLVCTest::SetUp();
    if (online) {
      // Against the simulated controller, synchronised.
      ASSERT_NO_FATAL_FAILURE(StartFtp());
      StartSim();
      ASSERT_TRUE(StartOnline());
      ASSERT_TRUE(WaitConnected()) << window->LinkState();
    } else {
      ASSERT_TRUE(Start());
    }
    ASSERT_TRUE(window->Started);
    QSqlQuery q = OpenSql(window->SQLEngine()->ConnBook(),
                          QStringLiteral("SELECT IdLogicLine, IdLogicLineType FROM LogicLines "
                                         "WHERE IdLogicLineType IN (1, 2) ORDER BY IdLogicLine"));
    while (q.next()) {
      const int id = q.value(0).toInt();
      if (!window->LVCStatus()->FindLogicLine(id, q.value(1).toInt() == 1)) continue;
      (q.value(1).toInt() == 1 ? inputs : outputs) << TXYLine{id, {}, {}, 0};
    }
    ASSERT_GE(inputs.size(), 2);
    ASSERT_GE(outputs.size(), 2);
  }

  // A new window whose customization answers with two inputs and two
  // outputs of the demo data.
  TfmLVCLogicalXY* OpenWithLines() {
    auto* xy = qobject_cast<TfmLVCLogicalXY*>(window->OpenLogicalXYView());
    if (!xy) return nullptr;
    xy->ShowCustomize = [this](QList<TXYLine>& in, QList<TXYLine>& out) {
      in = inputs.mid(0, 2);
      out = outputs.mid(0, 2);
      return true;
    };
    xy->Customize1Click();
    return xy;
  }
  // The same, shown, its grid scrolled to the first crosspoint.
  TfmLVCLogicalXY* OpenShown() {
    TfmLVCLogicalXY* xy = OpenWithLines();
    if (!xy || !WaitUntil([xy] { return xy->isVisible(); })) return nullptr;
    xy->zolXY1->SetLeftCol(1);
    xy->zolXY1->SetTopRow(1);
    return xy;
  }
  int Rows(const QString& sql) { return SqlValue(window->SQLEngine()->ConnBook(), sql).toInt(); }

  QList<TXYLine> inputs, outputs;
  bool online = false;
};

class LogicalXYWindowOnline : public LogicalXYWindow {
 public:
  LogicalXYWindowOnline() { online = true; }
};

}  // namespace

TEST_F(LogicalXYWindow, OpensNumberedAndCustomizedLinesFillTheGrid) {
  TfmLVCLogicalXY* xy = OpenWithLines();
  ASSERT_TRUE(xy);
  EXPECT_EQ(xy->windowTitle(), QStringLiteral("Logical Lines XY View %1").arg(xy->FormId()));
  EXPECT_EQ(xy->zolXY1->RowCount(), 3);
  EXPECT_EQ(xy->zolXY1->ColCount(), 3);
  EXPECT_EQ(xy->zolXY1->GetCell(0, 1).LineRef(), inputs[0].IdLogicLine);
  EXPECT_EQ(xy->zolXY1->GetCell(2, 0).LineRef(), outputs[1].IdLogicLine);
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM XYSource WHERE IdForm = %1").arg(xy->FormId())), 2);
  EXPECT_FALSE(xy->btTake->isEnabled());
}

TEST_F(LogicalXYWindow, PressAndTakeShowsTheCrosspointTheModelReports) {
  TfmLVCLogicalXY* xy = OpenShown();
  ASSERT_TRUE(xy);
  TzolXY* grid = xy->zolXY1;
  const QRect r = grid->CellRect(1, 1);
  ASSERT_FALSE(r.isEmpty());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_TRUE(grid->GetCell(1, 1).Selected());
  EXPECT_TRUE(xy->btTake->isEnabled());
  QTest::mouseClick(xy->btTake, Qt::LeftButton);
  const int in = grid->GetRowLineId(1), out = grid->GetColLineId(1);
  // Offline the model applies the records at once and the main window
  // hands the change back.
  EXPECT_TRUE(window->LVCStatus()->CrossPoints().Find(in, out));
  EXPECT_TRUE(grid->GetCell(1, 1).Connected());
  EXPECT_FALSE(xy->btTake->isEnabled());
  // Another window opened now loads the crosspoint.
  TfmLVCLogicalXY* second = OpenWithLines();
  ASSERT_TRUE(second);
  EXPECT_TRUE(WaitUntil([&] { return second->isVisible(); }));
  EXPECT_TRUE(second->zolXY1->GetCell(1, 1).Connected());
}

TEST_F(LogicalXYWindow, FailedWritingKeepsTheLinesAndSaysSo) {
  TfmLVCLogicalXY* xy = OpenWithLines();
  ASSERT_TRUE(xy);
  Book(
      {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON XYDestination WHEN NEW.Id = 2 "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")});
  xy->ShowCustomize = [this](QList<TXYLine>& in, QList<TXYLine>& out) {
    in = inputs.mid(1, 1);
    out = outputs.mid(0, 2);
    return true;
  };
  Script().Reset();
  xy->Customize1Click();
  EXPECT_TRUE(Script().Texts().contains(QStringLiteral("The lines of the view were not saved.")));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM XYSource WHERE IdForm = %1").arg(xy->FormId())), 2);
  EXPECT_EQ(xy->zolXY1->RowCount(), 3);
}

TEST_F(LogicalXYWindow, CustomizeNotOfferedWhenTheEntryIsDisabled) {
  QAction* entry = nullptr;
  for (QAction* a : window->findChildren<QAction*>())
    if (a->objectName() == QStringLiteral("miNewLogicalXY")) entry = a;
  ASSERT_TRUE(entry);
  entry->setEnabled(false);
  auto* xy = qobject_cast<TfmLVCLogicalXY*>(window->OpenLogicalXYView());
  ASSERT_TRUE(xy);
  EXPECT_FALSE(xy->Customize1->isEnabled());
  bool asked = false;
  xy->ShowCustomize = [&](QList<TXYLine>&, QList<TXYLine>&) { return asked = true; };
  xy->Customize1Click();
  EXPECT_FALSE(asked);
}

TEST_F(LogicalXYWindow, BarsRunSalvosAndMacrosThroughTheMainWindow) {
  TfmLVCLogicalXY* xy = OpenWithLines();
  ASSERT_TRUE(xy);
  QList<QList<int>> salvos;
  QList<QList<int>> macros;
  xy->Services.ExecuteSalvo = [&](int action, bool release, bool override) {
    EXPECT_FALSE(xy->sbSalvoConnect->isEnabled());  // disabled while it runs
    salvos << QList<int>{action, release, override};
    return true;
  };
  xy->Services.ExecuteMacro = [&](int action, bool override) {
    macros << QList<int>{action, override};
    throw std::runtime_error("the macro failed");
    return true;
  };
  if (xy->cbSalvo->count() > 0) {
    const TSalvoAction salvo = xy->cbSalvo->currentData().value<TSalvoAction>();
    ASSERT_TRUE(xy->sbSalvoConnect->isEnabled());
    xy->ckOverrideSalvo->setChecked(true);
    QTest::mouseClick(xy->sbSalvoConnect, Qt::LeftButton);
    QTest::mouseClick(xy->sbSalvoDisConnect, Qt::LeftButton);
    EXPECT_EQ(salvos, (QList<QList<int>>{{salvo.TakeId, 0, 1}, {salvo.ReleaseId, 1, 1}}));
    EXPECT_TRUE(xy->sbSalvoConnect->isEnabled());
  }
  if (xy->cbMacro->count() > 0) {
    QTest::mouseClick(xy->sbMacroExecute, Qt::LeftButton);
    ASSERT_EQ(macros.size(), 1);
    EXPECT_TRUE(xy->sbMacroExecute->isEnabled());  // restored after the failure
  }
  EXPECT_GT(xy->cbSalvo->count() + xy->cbMacro->count(), 0) << "the demo data has neither salvos nor macros";
}

TEST_F(LogicalXYWindow, SavedViewBringsBackLinesAndBars) {
  TfmLVCLogicalXY* xy = OpenWithLines();
  ASSERT_TRUE(xy);
  xy->SetBarsVisible(false, true);
  EXPECT_FALSE(xy->ToolBarVisible());
  EXPECT_FALSE(xy->PaToolbar->isVisibleTo(xy));
  EXPECT_TRUE(xy->SalvoBarVisible());
  const int id =
      window->Session().LvcDatabase->SaveView(QStringLiteral("XY desk"), window->CurrentView(), window->UserId);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(window->RestoreView(id));
  TfmLVCLogicalXY* back = nullptr;
  for (QWidget* w : window->ViewForms())
    if (auto* x = qobject_cast<TfmLVCLogicalXY*>(w)) back = x;
  ASSERT_TRUE(back);
  EXPECT_NE(back->FormId(), 0);
  EXPECT_FALSE(back->ToolBarVisible());
  EXPECT_FALSE(back->PaToolbar->isVisibleTo(back));
  EXPECT_TRUE(back->SalvoBarVisible());
  EXPECT_EQ(back->zolXY1->RowCount(), 3);
  EXPECT_EQ(back->zolXY1->GetCell(1, 0).LineRef(), outputs[0].IdLogicLine);
}

// A saved view brings an XY view back with the cells it was saved with:
// its frame's place, size and state, and so the grid's column widths and
// row heights as the view fitted them, whether it was shown normal or
// maximised.
TEST_F(LogicalXYWindow, ASavedViewBringsBackItsCellSizes) {
  window->resize(1400, 1000);
  const struct {
    const char* what;
    QSize frame;
    bool maximised;
  } cases[] = {{"normal", {900, 560}, false}, {"wide", {1200, 760}, false}, {"maximised", {900, 560}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window->miCloseAll1Click();
    auto* xy = qobject_cast<TfmLVCLogicalXY*>(window->OpenLogicalXYView());
    ASSERT_TRUE(xy);
    xy->ShowCustomize = [this](QList<TXYLine>& in, QList<TXYLine>& out) {
      in = inputs;
      out = outputs;
      return true;
    };
    xy->Customize1Click();
    auto* frame = qobject_cast<QMdiSubWindow*>(xy->parentWidget());
    ASSERT_TRUE(frame);
    frame->resize(c.frame);
    if (c.maximised) frame->showMaximized();
    QApplication::processEvents();
    const int width = xy->zolXY1->DefaultColWidth(), height = xy->zolXY1->DefaultRowHeight();
    const QSize grid = xy->zolXY1->size();
    ASSERT_GT(width, xy->zolXY1->MinColSize()) << "fitted to the window, above the least width";
    const int id =
        window->Session().LvcDatabase->SaveView(QStringLiteral("XY cells"), window->CurrentView(), window->UserId);
    ASSERT_GT(id, 0);

    ASSERT_TRUE(window->RestoreView(id));
    QApplication::processEvents();
    TfmLVCLogicalXY* back = nullptr;
    for (QWidget* w : window->ViewForms())
      if (auto* x = qobject_cast<TfmLVCLogicalXY*>(w)) back = x;
    ASSERT_TRUE(back);
    EXPECT_EQ(back->zolXY1->size(), grid);
    EXPECT_EQ(back->zolXY1->DefaultColWidth(), width);
    EXPECT_EQ(back->zolXY1->DefaultRowHeight(), height);
  }
}

}  // namespace talmaro::test

namespace talmaro::test {

TEST_F(LogicalXYWindow, ContextMenuFollowsTheHoveredCell) {
  TfmLVCLogicalXY* xy = OpenWithLines();
  ASSERT_TRUE(xy);
  EXPECT_TRUE(WaitUntil([&] { return xy->isVisible(); }));
  TzolXY* grid = xy->zolXY1;
  // An input row header of an ordinary line: layers and DSP items, never
  // pitch.
  QTest::mouseMove(grid->viewport(), grid->CellRect(0, 1).center());
  ASSERT_EQ(grid->OverRow(), 1);
  ASSERT_EQ(grid->OverCol(), 0);
  xy->PreparePopup();
  EXPECT_TRUE(xy->mnName->isVisible());
  EXPECT_EQ(xy->mnName->text(), QStringLiteral("Line: ") + grid->GetCell(0, 1).Caption());
  EXPECT_TRUE(xy->mnLayerProcesses->menuAction()->isVisible());
  EXPECT_GE(xy->mnLayerProcesses->actions().size(), 2);  // "&All Layers" and a layer
  EXPECT_FALSE(xy->mnDsp[6]->isVisible());
  EXPECT_TRUE(xy->mnDsp[3]->isVisible());
  EXPECT_FALSE(xy->mnPhysicXY->isEnabled());
  // An inner cell.
  QTest::mouseMove(grid->viewport(), grid->CellRect(1, 1).center());
  xy->PreparePopup();
  EXPECT_FALSE(xy->mnName->isVisible());
  EXPECT_TRUE(xy->mnPhysicXY->isEnabled());
  EXPECT_FALSE(xy->mnLayerProcesses->menuAction()->isVisible());
  for (int tag = 1; tag <= 9; ++tag) EXPECT_FALSE(xy->mnDsp[tag]->isVisible()) << tag;
  // Gain on the unconnected crosspoint stops with its message.
  Script().Reset();
  xy->GainControl1Click();
  EXPECT_EQ(Script().Texts(), QStringList{QStringLiteral("The crosspoint is not connected")});
  // A label edited for this window only.
  Script().inputs.push_back({true, QStringLiteral("Renamed")});
  xy->EditLabel(false);
  EXPECT_EQ(grid->GetCell(1, 0).Caption(), QStringLiteral("Renamed"));
}

// The main window binds the cell menu's "View Physic XY Layer..." to the
// physical crosspoint window of the hovered pair.
TEST_F(LogicalXYWindow, CellMenuOpensThePhysicalCrosspointWindow) {
  TfmLVCLogicalXY* xy = OpenWithLines();
  ASSERT_TRUE(xy);
  EXPECT_TRUE(WaitUntil([&] { return xy->isVisible(); }));
  TzolXY* grid = xy->zolXY1;
  // From a header to the inner cell: a move to where the pointer already
  // is would not be seen.
  QTest::mouseMove(grid->viewport(), grid->CellRect(0, 1).center());
  QTest::mouseMove(grid->viewport(), grid->CellRect(1, 1).center());
  ASSERT_EQ(grid->OverCol(), 1);
  xy->PreparePopup();
  ASSERT_TRUE(xy->mnPhysicXY->isEnabled());
  bool opened = false;
  QString input;
  ExpectModal<TfmPhysicalXY>();
  QTimer::singleShot(0, [&] {
    if (auto* physical = qobject_cast<TfmPhysicalXY*>(QApplication::activeModalWidget())) {
      opened = true;
      input = physical->lbLogicIn->text();
      physical->reject();
    }
  });
  xy->mnPhysicXY->trigger();
  EXPECT_TRUE(opened);
  EXPECT_FALSE(input.isEmpty());
}

}  // namespace talmaro::test

namespace talmaro::test {
namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

}  // namespace

// Bringing a logical window to the front repaints its whole grid, even
// when no part of it was covered.
TEST_F(LogicalXYWindow, ActivationRepaintsTheGrid) {
  TfmLVCLogicalXY* xy = OpenWithLines();
  TfmLVCLogicalXY* other = OpenWithLines();
  ASSERT_TRUE(xy && other);
  auto* frame = qobject_cast<QMdiSubWindow*>(xy->parentWidget());
  auto* otherFrame = qobject_cast<QMdiSubWindow*>(other->parentWidget());
  ASSERT_TRUE(frame && otherFrame);
  // Room for both grids side by side, each showing its first cells.
  window->resize(1600, 1200);
  QApplication::processEvents();
  window->MDIArea->tileSubWindows();
  ASSERT_FALSE(frame->geometry().intersects(otherFrame->geometry()));
  window->MDIArea->setActiveSubWindow(otherFrame);
  EXPECT_TRUE(WaitUntil([&] { return bool(otherFrame->windowState() & Qt::WindowActive); }));
  QApplication::processEvents();
  // The path of a cell hovered while the window was behind: the repaint on
  // activation draws the whole grid, leaving only that cell highlighted.
  TzolXY* grid = xy->zolXY1;
  QTest::mouseMove(grid->viewport(), grid->CellRect(0, 1).center());
  QTest::mouseMove(grid->viewport(), grid->CellRect(2, 1).center());
  ASSERT_TRUE(grid->GetCell(0, 1).Highlighted());
  PaintCounter paints(grid->viewport());
  window->MDIArea->setActiveSubWindow(frame);
  EXPECT_TRUE(WaitUntil([&] { return paints.count > 0; }));
  EXPECT_TRUE(grid->GetCell(2, 1).Highlighted());
  EXPECT_FALSE(grid->GetCell(0, 1).Highlighted());
  EXPECT_FALSE(grid->GetCell(2, 0).Highlighted());
}

// "Custom..." opens its menu over the button, 5 pixels in from its left
// edge; a layer chosen in the cell menu shows that menu again where it was,
// with the chosen layer kept.
TEST_F(LogicalXYWindow, MenusOpenWhereTheyBelong) {
  TfmLVCLogicalXY* xy = OpenWithLines();
  ASSERT_TRUE(xy);
  EXPECT_TRUE(WaitUntil([&] { return xy->isVisible(); }));
  QTest::mouseClick(xy->btCustom, Qt::LeftButton);
  EXPECT_TRUE(WaitUntil([&] { return xy->popCustom->isVisible(); }));
  EXPECT_EQ(xy->popCustom->pos(), xy->btCustom->mapToGlobal(QPoint(5, 0)));
  xy->popCustom->hide();

  TzolXY* grid = xy->zolXY1;
  const QPoint header = grid->CellRect(0, 1).center();
  QTest::mouseMove(grid->viewport(), header);
  QTest::mousePress(grid->viewport(), Qt::RightButton, {}, header);
  EXPECT_TRUE(WaitUntil([&] { return xy->popXY->isVisible(); }));
  const QPoint shownAt = xy->popXY->pos();
  const QList<QAction*> layers = xy->mnLayerProcesses->actions();
  ASSERT_GE(layers.size(), 2);
  QAction* layer = layers[1];
  xy->popXY->hide();
  layer->trigger();
  EXPECT_TRUE(WaitUntil([&] { return xy->popXY->isVisible(); }));
  EXPECT_EQ(xy->popXY->pos(), shownAt);
  EXPECT_TRUE(layer->isChecked());
  EXPECT_FALSE(xy->mnAllLayers->isChecked());
  EXPECT_TRUE(xy->mnLayerProcesses->title().contains(layer->text()));
  xy->popXY->hide();
}

}  // namespace talmaro::test

namespace talmaro::test {

// The status bar names the hovered lines; "Rename View..." takes a
// non-blank answer as typed; "View VU´s" on a header opens the line's
// floating VU window.
TEST_F(LogicalXYWindow, StatusBarRenameAndVuWindow) {
  TfmLVCLogicalXY* xy = OpenWithLines();
  ASSERT_TRUE(xy);
  EXPECT_TRUE(WaitUntil([&] { return xy->isVisible(); }));
  TzolXY* grid = xy->zolXY1;
  QTest::mouseMove(grid->viewport(), grid->CellRect(0, 1).center());
  QTest::mouseMove(grid->viewport(), grid->CellRect(2, 1).center());
  EXPECT_EQ(xy->hdInput->text(), QStringLiteral("INPUT: ") + grid->GetCell(0, 1).Caption());
  EXPECT_EQ(xy->hdOutput->text(), QStringLiteral("OUTPUT: ") + grid->GetCell(2, 0).Caption());
  EXPECT_FALSE(grid->GetCell(0, 1).Caption().isEmpty());

  const QString title = xy->windowTitle();
  Script().inputs.push_back({true, QStringLiteral("   ")});
  xy->RenameView1Click();
  EXPECT_EQ(xy->windowTitle(), title);
  Script().inputs.push_back({true, QStringLiteral(" Desk A ")});
  xy->RenameView1Click();
  EXPECT_EQ(xy->windowTitle(), QStringLiteral(" Desk A "));

  QTest::mouseMove(grid->viewport(), grid->CellRect(0, 1).center());
  xy->PreparePopup();
  // The entry's accent as written: one character, not "Â´".
  EXPECT_EQ(xy->ViewVUs1->text(), QString::fromUtf8("View VU\u00B4s"));
  ASSERT_TRUE(xy->ViewVUs1->isEnabled());
  xy->ViewVUs1->trigger();
  TfmLVCVUFly* vu = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* fly = qobject_cast<TfmLVCVUFly*>(w)) vu = fly;
  ASSERT_TRUE(vu);
  EXPECT_TRUE(vu->isVisible());
  QPointer<TfmLVCVUFly> closing(vu);
  vu->close();  // frees itself
  EXPECT_TRUE(WaitUntilFreed(closing));
}

// With the touch panel docked at the bottom of the main window the grid's
// status line stays whole inside the desk, the window opened normal or
// maximised.
TEST_F(LogicalXYWindow, TheStatusLineStaysInSightWithTheTouchPanelDocked) {
  window->resize(window->sizeHint().expandedTo(QSize(1024, 768)));
  QApplication::processEvents();
  ASSERT_EQ(window->mnTouchPanels->actions().size(), 1);
  window->mnTouchPanels->actions().first()->trigger();
  ASSERT_TRUE(window->TouchPanelWindow());
  QApplication::processEvents();
  for (const bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "normal");
    TfmLVCLogicalXY* xy = OpenShown();
    ASSERT_TRUE(xy);
    auto* frame = qobject_cast<QMdiSubWindow*>(xy->parentWidget());
    ASSERT_TRUE(frame);
    if (maximised) frame->showMaximized();
    QApplication::processEvents();
    const QRect desk(window->MDIArea->viewport()->mapToGlobal(QPoint(0, 0)), window->MDIArea->viewport()->size());
    const QRect line(xy->hd->mapToGlobal(QPoint(0, 0)), xy->hd->size());
    EXPECT_TRUE(xy->hd->isVisible());
    EXPECT_GE(xy->hd->height(), xy->hd->sizeHint().height()) << "not squeezed";
    EXPECT_TRUE(desk.contains(line)) << "inside the desk, above the touch panel";
    frame->close();
    QApplication::processEvents();
  }
}

// Presses and takes the grid refuses say why in the window's message line,
// without a box: a column whose one source is protected, a connection made
// with a higher priority, a protected crosspoint taken without override.
TEST_F(LogicalXYWindow, RefusedPressesAndTakesSayWhy) {
  TfmLVCLogicalXY* xy = OpenShown();
  ASSERT_TRUE(xy);
  TzolXY* grid = xy->zolXY1;
  const int p = window->GetUserPriority();
  const int in1 = grid->GetRowLineId(1), in2 = grid->GetRowLineId(2), out1 = grid->GetColLineId(1);
  const int out2 = grid->GetColLineId(2);
  const QString name1 = grid->GetCell(0, 1).Caption(), name2 = grid->GetCell(0, 2).Caption();
  const QString output1 = grid->GetCell(1, 0).Caption(), output2 = grid->GetCell(2, 0).Caption();
  ASSERT_FALSE(grid->GetCell(1, 0).MixAllowed());
  // Input 1 on output 1, protected with the user's priority; input 2 on
  // output 2 from a user above this one (as the controller reports).
  TdmLVCStatus* live = window->LVCStatus();
  ASSERT_EQ(window->Session().Take->Take(in1, out1, p, {}, {}), TTakeResult::Sent);
  live->SetProtectPriority(in1, out1, p);
  ASSERT_EQ(window->Session().Take->Take(in2, out2, p, {}, {}), TTakeResult::Sent);
  live->SetConnectPriority(in2, out2, p + 1);
  EXPECT_TRUE(WaitUntil(
      [&] { return grid->GetCell(1, 1).ProtectPriority() == p && grid->GetCell(2, 2).ConnectPriority() == p + 1; }));
  const size_t boxes = Script().shown.size();
  const auto press = [&](int col, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
  };

  const struct {
    const char* what;
    int col, row;
    QString said;
  } refused[] = {
      {"the protected source's column", 1, 2,
       output1 + QStringLiteral(" takes one source only, and its source ") + name1 + QStringLiteral(" is protected.")},
      {"a connection above the user", 2, 2,
       output2 + QStringLiteral(" takes one source only, and its source ") + name2 +
           QStringLiteral(" has a higher priority.")},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    press(c.col, c.row);
    EXPECT_FALSE(grid->GetCell(c.col, c.row).Selected());
    EXPECT_EQ(xy->hd->currentMessage(), c.said);
    // A press that stands (the protected source itself, by a user who
    // reaches its protection) clears the line.
    press(1, 1);
    EXPECT_TRUE(grid->GetCell(1, 1).Selected());
    EXPECT_TRUE(xy->hd->currentMessage().isEmpty());
    press(1, 1);
  }

  // The protected crosspoint itself can be chosen, but the take leaves it.
  press(1, 1);
  ASSERT_TRUE(grid->GetCell(1, 1).Selected());
  QTest::mouseClick(xy->btTake, Qt::LeftButton);
  EXPECT_EQ(xy->hd->currentMessage(), QStringLiteral("The connection of ") + name1 + QStringLiteral(" to ") + output1 +
                                          QStringLiteral(" is protected."));
  EXPECT_TRUE(live->CrossPoints().Find(in1, out1)->HasPhysicalConnection());
  EXPECT_EQ(Script().shown.size(), boxes) << "no box in the operator's way";
}

// The controller's link lost: a release (a connected crosspoint pressed)
// and a take on the grid send nothing, the cells show again what the model
// holds, and the window says why without a box.
TEST_F(LogicalXYWindowOnline, WithTheLinkLostTakesAndReleasesSayWhy) {
  TfmLVCLogicalXY* xy = OpenShown();
  ASSERT_TRUE(xy);
  TzolXY* grid = xy->zolXY1;
  const auto press = [&](int col, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
  };
  const auto connected = [&](int col, int row) {
    const TCrossPoint* c = window->LVCStatus()->CrossPoints().Find(grid->GetRowLineId(row), grid->GetColLineId(col));
    return c && c->HasPhysicalConnection();
  };
  // Input 1 on output 1, as the controller answers the take.
  press(1, 1);
  QTest::mouseClick(xy->btTake, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return connected(1, 1) && grid->GetCell(1, 1).Connected(); }));
  ASSERT_FALSE(connected(2, 2));

  sim->Stop();
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsNotConnected; }));
  const size_t boxes = Script().shown.size();
  const struct {
    const char* what;
    int col, row;
    bool wasConnected;
  } commands[] = {{"release", 1, 1, true}, {"take", 2, 2, false}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.what);
    xy->hd->clearMessage();
    press(c.col, c.row);
    ASSERT_TRUE(grid->GetCell(c.col, c.row).Selected());
    QTest::mouseClick(xy->btTake, Qt::LeftButton);
    EXPECT_EQ(xy->hd->currentMessage(), QStringLiteral("The controller is not connected: nothing was sent."));
    EXPECT_EQ(grid->GetCell(c.col, c.row).Connected(), c.wasConnected);
    EXPECT_EQ(connected(c.col, c.row), c.wasConnected);
  }
  EXPECT_EQ(Script().shown.size(), boxes) << "no box in the operator's way";
}

}  // namespace talmaro::test
