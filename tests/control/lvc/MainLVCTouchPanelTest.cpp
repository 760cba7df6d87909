// The main window's touch panels against the simulated controller: the
// "Touch Panels" menu of the demo user, the panel shown docked and closed
// again, presses that reach the controller as EXEC and one TPBUTTON, and
// toggles that follow the button states the controller reports.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "common/HexCodec.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uTouchPanel.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "demodata/DemoData.h"

namespace talmaro::test {
namespace {

class MainLVCTouchPanel : public MainLVCConnectedTest {
 protected:
  // The button of the shown panel with that caption.
  QToolButton* Button(const QString& caption) {
    TfmTouchPanel* panel = window->TouchPanelWindow();
    if (!panel) return nullptr;
    for (const auto& b : panel->Buttons())
      if (b->ButtonName == caption) return panel->FrameOf(b->IdButton)->bt;
    return nullptr;
  }
  int ButtonId(const QString& caption) {
    return SqlValue(window->SQLEngine()->ConnBook(),
                    QStringLiteral("SELECT IDButton FROM TouchPanelButtons WHERE ButtonName = ?"), {caption})
        .toInt();
  }
};

TEST_F(MainLVCTouchPanel, TheDemoPanelRunsItsButtonsThroughTheController) {
  StartConnected();
  QMenu* menu = window->mnTouchPanels;
  ASSERT_TRUE(menu->menuAction()->isVisible());
  ASSERT_EQ(menu->actions().size(), 1);
  QAction* entry = menu->actions().first();
  EXPECT_EQ(entry->text(), QString::fromLatin1(demo::TouchPanelName));
  entry->trigger();
  TfmTouchPanel* panel = window->TouchPanelWindow();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(entry->isChecked());
  ASSERT_NE(panel->Dock(), nullptr);
  EXPECT_EQ(window->dockWidgetArea(panel->Dock()), Qt::BottomDockWidgetArea);
  // Docked at the bottom, it sits above the status bar, not below it.
  const auto statusTop = [&] { return window->StatusBar->mapTo(window, QPoint(0, 0)).y(); };
  ASSERT_TRUE(WaitUntil([&] {
    return panel->Dock()->isVisible() && panel->Dock()->height() > 0 &&
           panel->Dock()->geometry().bottom() < statusTop();
  })) << panel->Dock()->geometry().bottom()
      << " " << statusTop();
  EXPECT_LT(window->MDIArea->mapTo(window, QPoint(0, 0)).y(), panel->Dock()->geometry().top());

  const int show = ButtonId("Morning Show"), hold = ButtonId("Show Start / Off");
  sim->ClearReceived();
  QTest::mouseClick(Button("Morning Show"), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return Received("TPBUTTON").size() == 1; }));
  EXPECT_EQ(Received("EXEC").size(), 1);
  EXPECT_TRUE(Received("EXEC").first().startsWith("0001")) << "the salvo's take";
  EXPECT_EQ(Received("TPBUTTON").first(), HexText(show, 4) + "01");

  // The other toggle of the group releases the first: its release runs,
  // and both states go in one message.
  QTest::mouseClick(Button("Show Start / Off"), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return Received("TPBUTTON").size() == 2; }));
  QList<QByteArray> execs;
  for (const QByteArray& e : Received("EXEC")) execs << e.left(4);
  EXPECT_EQ(execs, QList<QByteArray>({"0001", "0003", "0002"}));
  EXPECT_EQ(Received("TPBUTTON").last(), HexText(hold, 4) + "01" + HexText(show, 4) + "00");
  // The controller echoes each message to every station: the echo of the
  // first may still come in and press the first toggle again until the
  // second's arrives.
  EXPECT_TRUE(WaitUntil([&] { return !Button("Morning Show")->isChecked(); }));

  // The controller's report of the states moves the toggles.
  sim->SendReply("TPBUTTON", HexText(hold, 4) + "00" + HexText(show, 4) + "01");
  ASSERT_TRUE(WaitUntil([&] { return Button("Morning Show")->isChecked(); }));
  EXPECT_FALSE(Button("Show Start / Off")->isChecked());

  // The ticked entry closes the panel again.
  entry->trigger();
  EXPECT_FALSE(entry->isChecked());
  EXPECT_EQ(window->TouchPanelWindow(), nullptr);
  EXPECT_EQ(window->TouchPanelId(), -1);
  EXPECT_TRUE(window->findChildren<QDockWidget*>().isEmpty());
}

// A button whose salvo the book lost, or holds without a hardware action
// (not generated yet), runs nothing: the status bar says why, the toggle
// stays up, and the other buttons still run.
TEST_F(MainLVCTouchPanel, AButtonWhoseSalvoIsGoneOrNotGeneratedSaysWhyAndRunsNothing) {
  StartConnected();
  QAction* entry = window->mnTouchPanels->actions().first();
  const QSqlDatabase book = window->SQLEngine()->ConnBook();
  const int salvo = SqlValue(book, QStringLiteral("SELECT OnDownAction FROM TouchPanelButtons WHERE ButtonName = ?"),
                             {QStringLiteral("Morning Show")})
                        .toInt();
  struct Case {
    const char* what;
    QStringList sql;  // on top of the cases before
    QString said;
  };
  const Case cases[] = {
      {"salvo deleted",
       {QStringLiteral("UPDATE TouchPanelButtons SET OnDownAction = 9999 WHERE ButtonName = 'Morning Show'")},
       QStringLiteral("The macro or salvo of the touch button \"Morning Show\" no longer exists in the book or has no "
                      "hardware action yet (the configuration was not generated); nothing was run.")},
      {"salvo not generated",
       {QStringLiteral("UPDATE TouchPanelButtons SET OnDownAction = %1 WHERE ButtonName = 'Morning Show'").arg(salvo),
        QStringLiteral("UPDATE Salvos SET IdHwActionTake = NULL WHERE IdSalvo = %1").arg(salvo)},
       QStringLiteral("The macro or salvo of the touch button \"Morning Show\" no longer exists in the book or has no "
                      "hardware action yet (the configuration was not generated); nothing was run.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& sql : c.sql) ExecSql(book, sql);
    // The panel reads its buttons when it is shown.
    entry->trigger();
    ASSERT_NE(window->TouchPanelWindow(), nullptr);
    sim->ClearReceived();
    QTest::mouseClick(Button("Morning Show"), Qt::LeftButton);
    EXPECT_EQ(window->StatusBarModel().Message().toStdString(), c.said.toStdString());
    EXPECT_FALSE(Button("Morning Show")->isChecked()) << "the toggle did not go on";
    // The next button still runs, and is the only thing sent: the link
    // keeps the order, so anything the refused press sent came first.
    QTest::mouseClick(Button("Show Start"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !Received("EXEC").isEmpty(); }));
    EXPECT_EQ(Received("EXEC").size(), 1);
    EXPECT_TRUE(Received("TPBUTTON").isEmpty());
    entry->trigger();
    ASSERT_EQ(window->TouchPanelWindow(), nullptr);
  }
}

// The panel docked at the bottom takes its room from the desk: a window
// that reached down to the desk's bottom moves up, whole, above the
// panel, and one taller than the desk left is made as tall as it, its
// title bar in sight; windows that fit stay where they are.
TEST_F(MainLVCTouchPanel, ThePanelLeavesTheDesksWindowsInSight) {
  StartConnected();
  window->miCloseAll1Click();
  QWidget* viewport = window->MDIArea->viewport();
  const QRect before = viewport->rect();
  QMdiSubWindow* low = qobject_cast<QMdiSubWindow*>(window->OpenConnectionList()->parentWidget());
  QMdiSubWindow* tall = qobject_cast<QMdiSubWindow*>(window->OpenScheduleView()->parentWidget());
  QMdiSubWindow* top = qobject_cast<QMdiSubWindow*>(window->OpenAlarmView()->parentWidget());
  ASSERT_TRUE(low && tall && top);
  low->setGeometry(40, before.height() - 300, 500, 300);
  tall->setGeometry(600, 0, 300, before.height());
  top->setGeometry(0, 0, 300, 150);
  ASSERT_TRUE(before.contains(low->geometry()));

  window->mnTouchPanels->actions().first()->trigger();
  ASSERT_NE(window->TouchPanelWindow(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return viewport->height() < before.height(); }));
  const QRect desk = viewport->rect();
  for (QMdiSubWindow* frame : {low, tall, top})
    EXPECT_TRUE(desk.contains(frame->geometry())) << frame->widget()->windowTitle().toStdString();
  EXPECT_EQ(low->geometry(), QRect(40, desk.height() - 300, 500, 300)) << "moved up, its size kept";
  EXPECT_EQ(tall->geometry(), QRect(600, 0, 300, desk.height()));
  EXPECT_EQ(top->geometry(), QRect(0, 0, 300, 150));
}

// With the controller link lost a press runs nothing, through the main
// window's own refusal: the pressed toggle goes back up, the group's other
// toggle stays down, and the status bar says why.
TEST_F(MainLVCTouchPanel, WithTheLinkDownAPressRunsNothingAndTheGroupStaysAsItWas) {
  StartConnected();
  window->mnTouchPanels->actions().first()->trigger();
  ASSERT_NE(window->TouchPanelWindow(), nullptr);
  const int show = ButtonId("Morning Show"), hold = ButtonId("Show Start / Off");
  sim->SendReply("TPBUTTON", HexText(hold, 4) + "00" + HexText(show, 4) + "01");
  ASSERT_TRUE(WaitUntil([&] { return Button("Morning Show")->isChecked(); }));

  sim->Stop();
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsNotConnected; }));
  QTest::mouseClick(Button("Show Start / Off"), Qt::LeftButton);
  EXPECT_FALSE(Button("Show Start / Off")->isChecked());
  EXPECT_TRUE(Button("Morning Show")->isChecked()) << "the group's other toggle stays down";
  EXPECT_EQ(window->StatusBarModel().Message(), QStringLiteral("The controller is not connected: nothing was sent."));
}

TEST_F(MainLVCTouchPanel, APanelGoneFromTheBookIsReportedAndNothingIsShown) {
  StartConnected();
  EXPECT_THROW(window->ShowTouchPanel(99), std::exception);
  EXPECT_EQ(window->TouchPanelWindow(), nullptr);
  EXPECT_EQ(window->TouchPanelId(), -1);
}

}  // namespace
}  // namespace talmaro::test
