// The connection panel as the operator meets it in the main window on the
// demo data, offline: every page of both sides shows its tiles with the
// line names, in the demo's default view, in a view restored from the
// book and in a panel built fresh through its customisation.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCConnDisc.h"
#include "control/views/uLVCConnPanCustom.h"
#include "control/views/uLVCPanelConnections.h"
#include "control/views/udmLVCDatabase.h"
#include "support/ModalDriver.h"
#include "support/WindowPlaces.h"

namespace talmaro::test {
namespace {

// The pages of one side as their tile captions, page by page.
using TPanelSideNames = QList<QStringList>;

class ConnectionPanelWindow : public MainLVCTest {
 public:
  void SetUp() override {
    MainLVCTest::SetUp();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(window->Started);
  }
  QList<TfmLVCConnectionPanel*> Panels() const {
    QList<TfmLVCConnectionPanel*> out;
    for (QWidget* w : window->ViewForms())
      if (auto* panel = qobject_cast<TfmLVCConnectionPanel*>(w)) out << panel;
    return out;
  }

  // Whether white text shows inside the name area of the tile as its page
  // is drawn on the screen (a tile that is not shown leaves its page's
  // background there).
  static bool NameShown(TPanelTileWidget& tile) {
    QWidget* page = tile.parentWidget();
    const QImage image = page->grab().toImage();
    const QRect name = tile.geometry().adjusted(3, 3, -3, tile.IsOutput() ? -tile.height() / 2 : -3);
    for (int y = name.top(); y <= name.bottom(); ++y)
      for (int x = name.left(); x <= name.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 230 && c.green() > 230 && c.blue() > 230) return true;
      }
    return false;
  }

  // Each page of the side chosen on its tab as a person would, the first
  // one as the panel opens on it and again after the others: its tiles are
  // visible, in their page, with their line names.
  static void ExpectSideShowsItsTiles(TfmLVCConnectionPanel& panel, bool output, const TPanelSideNames& expected) {
    SCOPED_TRACE(output ? "outputs" : "inputs");
    QTabWidget* tabs = output ? panel.PgCntrlOutput : panel.PgCntrlInput;
    const QList<TPanelPage>& pages = output ? panel.Panel.OutputPages : panel.Panel.InputPages;
    const QList<TPanelTileWidget*>& tiles = output ? panel.OutputTiles : panel.InputTiles;
    ASSERT_EQ(tabs->count(), expected.size());
    ASSERT_EQ(pages.size(), expected.size());
    ASSERT_EQ(tabs->currentIndex(), 0);
    QList<int> order;
    for (int page = 0; page < tabs->count(); ++page) order << page;
    if (tabs->count() > 1) order << 0;
    for (const int page : order) {
      SCOPED_TRACE(testing::Message() << "page " << page);
      if (tabs->currentIndex() != page)
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
      ASSERT_EQ(tabs->currentIndex(), page);
      QStringList names;
      for (const int index : pages[page].Tiles) {
        TPanelTileWidget* tile = tiles[index];
        names << (output ? panel.Panel.Outputs : panel.Panel.Inputs)[static_cast<size_t>(index)].Caption;
        SCOPED_TRACE(names.back().toStdString());
        EXPECT_EQ(tile->parentWidget(), tabs->widget(page));
        EXPECT_TRUE(tile->isVisible());
        EXPECT_TRUE(NameShown(*tile)) << "page " << tile->parentWidget()->width() << " x "
                                      << tile->parentWidget()->height() << ", tile at " << tile->x() << ", "
                                      << tile->y();
      }
      EXPECT_EQ(names, expected[page]);
    }
  }
  static void ExpectPanelShowsItsTiles(TfmLVCConnectionPanel& panel, const TPanelSideNames& inputs,
                                       const TPanelSideNames& outputs) {
    ExpectSideShowsItsTiles(panel, false, inputs);
    ExpectSideShowsItsTiles(panel, true, outputs);
  }

  // The demo's panel: two pages a side.
  const TPanelSideNames demoInputs{{"CD Player", "Mic Presenter", "Mic Guest", "Phone Hybrid"},
                                   {"Playout 1", "Playout 2", "Remote Studio", "Codec Link"}};
  const TPanelSideNames demoOutputs{{"Studio Monitor", "Phone Send"}, {"Transmitter", "Recorder", "Remote Return"}};
};

TEST_F(ConnectionPanelWindow, EveryPageShowsItsTilesInTheDefaultAndARestoredView) {
  // The demo's default view, restored at start-up.
  QList<TfmLVCConnectionPanel*> panels = Panels();
  ASSERT_EQ(panels.size(), 1);
  ExpectPanelShowsItsTiles(*panels.front(), demoInputs, demoOutputs);

  // Saved, closed and restored as a view of the book.
  const int id =
      window->Session().LvcDatabase->SaveView(QStringLiteral("Panels"), window->CurrentView(), window->UserId);
  ASSERT_GT(id, 0);
  window->miCloseAll1Click();
  ASSERT_TRUE(Panels().isEmpty());
  ASSERT_TRUE(window->RestoreView(id));
  panels = Panels();
  ASSERT_EQ(panels.size(), 1);
  ExpectPanelShowsItsTiles(*panels.front(), demoInputs, demoOutputs);
}

TEST_F(ConnectionPanelWindow, EveryPageShowsItsTilesInAPanelBuiltThroughCustomize) {
  auto* panel = qobject_cast<TfmLVCConnectionPanel*>(window->OpenConnectionPanel());
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->PgCntrlInput->count(), 0);
  // The customisation as its OK leaves it: one input page, one output page.
  panel->ShowCustomize = [this](TPanelDefinition& definition) {
    TConnPanCustom custom;
    custom.LoadDefinition(definition);
    const int in = custom.AddLayer(true);
    const int out = custom.AddLayer(false);
    for (const char* name : {"Mic Guest", "CD Player"})
      custom.AddLine(true, in, LineId(QString::fromLatin1(name)), QString::fromLatin1(name));
    custom.AddLine(false, out, LineId(QStringLiteral("Recorder")), QStringLiteral("Recorder"));
    custom.SaveDefinition(definition);
    return true;
  };
  QAction* customize = panel->findChild<QAction*>(QStringLiteral("Customize1"));
  ASSERT_TRUE(customize);
  customize->trigger();
  ExpectPanelShowsItsTiles(*panel, {{"Mic Guest", "CD Player"}}, {{"Recorder"}});

  // Customised again: the rebuilt pages show theirs too.
  customize->trigger();
  ExpectPanelShowsItsTiles(*panel, {{"Mic Guest", "CD Player"}, {"Mic Guest", "CD Player"}},
                           {{"Recorder"}, {"Recorder"}});
}

// "Disconnect Lines" opens centred on its owner, the connection panel, not
// on the main window that holds the desk: here a panel in the desk's top
// left corner. Under a window manager (the ".x11" run) the dialog's frame
// is the one the manager draws.
TEST_F(ConnectionPanelWindow, DisconnectLinesOpensCentredOnThePanel) {
  QList<TfmLVCConnectionPanel*> panels = Panels();
  ASSERT_EQ(panels.size(), 1);
  TfmLVCConnectionPanel& panel = *panels.front();
  auto* frame = qobject_cast<QMdiSubWindow*>(panel.parentWidget());
  ASSERT_TRUE(frame);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QSize desk = window->MDIArea->viewport()->size();
  frame->setGeometry(0, 0, std::max(desk.width() / 2, frame->minimumSizeHint().width()),
                     std::max(desk.height() / 2, frame->minimumSizeHint().height()));
  QApplication::processEvents();
  // An output fed by an input: taken on the panel itself.
  QTest::mouseClick(panel.InputTiles[0], Qt::LeftButton);
  QTest::mouseClick(panel.OutputTiles[0], Qt::LeftButton);
  panel.sbLogicLineConnect->click();
  ASSERT_FALSE(panel.Panel.Outputs[0].Entries.isEmpty());
  QTest::mouseClick(panel.OutputTiles[0], Qt::LeftButton);

  const QRect owner(panel.mapToGlobal(QPoint(0, 0)), panel.size());
  const QRect main = window->frameGeometry();
  QRect opened;
  const bool shown = WhileModal<TfmLVCConnDisc>([&] { panel.sbDisconnect->click(); },
                                                [&](TfmLVCConnDisc& dialog) {
                                                  EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
                                                  opened = SettledFrame(dialog, owner.center(), 8);
                                                  dialog.BitBtn2->click();
                                                });
  ASSERT_TRUE(shown);
  // As far as a title bar's half (the frame the manager draws) from the
  // panel's centre, and away from the main window's.
  const QPoint off = opened.center() - owner.center();
  EXPECT_LE(std::abs(off.x()), 8) << RectText(opened) << " over the panel at " << RectText(owner);
  EXPECT_LE(std::abs(off.y()), 8) << RectText(opened) << " over the panel at " << RectText(owner);
  EXPECT_GT((opened.center() - main.center()).manhattanLength(), 100) << "over the main window " << RectText(main);
}

}  // namespace
}  // namespace talmaro::test
