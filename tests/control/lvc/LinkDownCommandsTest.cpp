// Every command of TalmaroLVC that sends to the controller, tried while the
// link to the simulated controller is down: each sends nothing, changes
// nothing here, asks nothing, and says why in the main window's status bar
// (and in its own window's message line where it has one); a toggle touch
// button goes back up. The grid keeps the operator's choice through the
// reconnection attempts, and what was said about the link clears when the
// link is back.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "control/core/LogicTake.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCActiveVumeters.h"
#include "control/views/uLVCAlarm.h"
#include "control/views/uLVCConnection.h"
#include "control/views/uLVCLogicalXY.h"
#include "control/views/uLVCPanelConnections.h"
#include "control/views/uLVCPanic.h"
#include "control/views/uLVCScheduleView.h"
#include "control/views/uLVCVuMeter.h"
#include "control/views/uTouchPanel.h"
#include "control/views/udmLVCDatabase.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "ui/zolXY.h"

namespace talmaro::test {
namespace {

const QString kNotConnected = QStringLiteral("The controller is not connected: nothing was sent.");

template <class W>
W* ViewOf(TfmMainLVC& main) {
  for (QWidget* w : main.ViewForms())
    if (auto* found = qobject_cast<W*>(w)) return found;
  return nullptr;
}

class LinkDownCommands : public MainLVCConnectedTest {
 public:
  void SetUp() override {
    MainLVCConnectedTest::SetUp();
    // The programmable keys are read by the key hook, as at the desk.
    settings["KEY HOOK/Active"] = QStringLiteral("1");
  }

  // The operator's desk: a view with a programmable button of the demo
  // macro (Ctrl+F6), then a connection panel, a grid of two inputs and two
  // outputs, a connections list, the alarm view, a VU meter window and the
  // touch panel.
  void OpenDesk() {
    TViewButton button;
    button.IdMacro =
        SqlValue(window->SQLEngine()->ConnBook(), QStringLiteral("SELECT IdMacro FROM Macros WHERE Name = ?"),
                 {QString::fromLatin1(demo::MacroName)})
            .toInt();
    button.Shortcut = QStringLiteral("Ctrl+F6");
    button.Caption = QStringLiteral("GO");
    TMainWindowView bars;
    bars.ProgButtons = true;
    const int view = window->Session().LvcDatabase->SaveWholeView(QStringLiteral("Desk"), bars, window->UserId,
                                                                  {window->UserId}, false, {button}, 0);
    ASSERT_TRUE(window->RestoreView(view));
    ASSERT_EQ(window->tbButtons->actions().size(), 1);

    panel = qobject_cast<TfmLVCConnectionPanel*>(window->OpenConnectionPanel());
    ASSERT_TRUE(panel);
    TPanelDefinition d;
    d.Append({1, 0, 50, 4, 0, {}});
    d.Append({2, 0, 125, 2, 0, {}});
    d.Append({3, 1, 1, 0, 0, QStringLiteral("Sources")});
    d.Append({4, 1, 1, LineId(QStringLiteral("Mic Guest")), 2, QStringLiteral("Mic Guest")});
    d.Append({5, 2, 1, 0, 0, QStringLiteral("Studio")});
    d.Append({6, 2, 1, LineId(QStringLiteral("Studio Monitor")), 2, QStringLiteral("Studio Monitor")});
    ASSERT_TRUE(panel->LoadView(d.Stream()));

    xy = qobject_cast<TfmLVCLogicalXY*>(window->OpenLogicalXYView());
    ASSERT_TRUE(xy);
    xy->ShowCustomize = [this](QList<TXYLine>& in, QList<TXYLine>& out) {
      for (const char* name : {"CD Player", "Mic Guest"}) in << TXYLine{LineId(QString::fromLatin1(name)), {}, {}, 0};
      for (const char* name : {"Studio Monitor", "Studio Out"})
        out << TXYLine{LineId(QString::fromLatin1(name)), {}, {}, 0};
      return true;
    };
    xy->Customize1Click();
    ASSERT_TRUE(WaitUntil([&] { return xy->isVisible(); }));
    xy->zolXY1->SetLeftCol(1);
    xy->zolXY1->SetTopRow(1);

    window->OpenConnectionList();
    list = ViewOf<TfmLVCConnection>(*window);
    ASSERT_TRUE(list);
    window->Entry(QStringLiteral("miNewAlarm"))->trigger();
    alarms = ViewOf<TfmLVCAlarm>(*window);
    ASSERT_TRUE(alarms);
    vu = qobject_cast<TfmLVCVuMeter*>(window->OpenVuMeterView());
    ASSERT_TRUE(vu);
    // One meter runs at the controller, in the list of active meters.
    const int guest = SqlValue(window->SQLEngine()->ConnBook(),
                               QStringLiteral("SELECT p.TdmPos FROM PLLayers p INNER JOIN LogicLines l ON "
                                              "l.IdLogicLine = p.IdLogicLine WHERE l.Name = ? ORDER BY p.CrossLayer"),
                               {QStringLiteral("Mic Guest")})
                          .toInt();
    sim->State.ActiveVu = {{guest, 1}};
    window->Entry(QStringLiteral("mnActiveVU"))->trigger();
    activeVu = ViewOf<TfmActiveVuMeters>(*window);
    ASSERT_TRUE(activeVu);
    ASSERT_TRUE(WaitUntil([&] { return activeVu->List.Count() == 1; }));
    window->Entry(QStringLiteral("mnScheduleLVC"))->trigger();
    schedule = ViewOf<TfmLVCScheduleView>(*window);
    ASSERT_TRUE(schedule);
    ASSERT_EQ(window->mnTouchPanels->actions().size(), 1);
    window->mnTouchPanels->actions().first()->trigger();
    ASSERT_TRUE(window->TouchPanelWindow());
  }

  // The shown touch panel's button with that caption.
  QToolButton* TouchButton(const QString& caption) {
    for (const auto& b : window->TouchPanelWindow()->Buttons())
      if (b->ButtonName == caption) return window->TouchPanelWindow()->FrameOf(b->IdButton)->bt;
    return nullptr;
  }
  // A press on a cell of the grid.
  void Press(int col, int row) {
    TzolXY* grid = xy->zolXY1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
  }
  int DialogsShown() const { return static_cast<int>(Script().shown.size()); }

  TfmLVCConnectionPanel* panel = nullptr;
  TfmLVCLogicalXY* xy = nullptr;
  TfmLVCConnection* list = nullptr;
  TfmLVCAlarm* alarms = nullptr;
  TfmLVCVuMeter* vu = nullptr;
  TfmLVCScheduleView* schedule = nullptr;
  TfmActiveVuMeters* activeVu = nullptr;
};

TEST_F(LinkDownCommands, EveryCommandSaysWhyAndSendsNothingUntilTheLinkIsBack) {
  StartConnected();
  OpenDesk();
  TdmLVCStatus* live = window->LVCStatus();
  const int cd = LineHwId(QStringLiteral("CD Player")), monitor = LineHwId(QStringLiteral("Studio Monitor"));
  // One connection for the list to show, and for the grid and the panel.
  ASSERT_EQ(window->Session().Take->Take(cd, monitor, window->GetUserPriority(), {}, {}), TTakeResult::Sent);
  ASSERT_TRUE(WaitUntil([&] { return !list->List.Rows.empty(); }, 8000));
  ASSERT_TRUE(WaitUntil([&] { return xy->zolXY1->GetCell(1, 1).Connected(); }));
  const int alarmRow = 0;
  alarms->SetCurrentRow(alarmRow);
  ASSERT_TRUE(alarms->List.Row(alarmRow)->IsEnabled);
  ASSERT_GT(window->cbSalvo->count(), 0);
  ASSERT_GT(window->cbMacro->count(), 0);
  window->cbSalvo->setCurrentIndex(0);
  window->cbMacro->setCurrentIndex(0);
  ASSERT_GT(xy->cbSalvo->count(), 0);
  ASSERT_GT(xy->cbMacro->count(), 0);
  xy->cbSalvo->setCurrentIndex(0);
  xy->cbMacro->setCurrentIndex(0);

  // The controller goes away.
  const quint16 port = sim->CommandPort(), timePort = sim->TimePort();
  sim->Stop();
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsNotConnected; }));
  const int boxes = DialogsShown();
  QString panicSaid, panicUnchosen;
  const auto panic = [&] {
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TfmLVCPanic*>(QApplication::activeModalWidget());
      if (!d) return;
      d->sbMacroExecute->click();
      panicUnchosen = d->lbMessage->text();
      d->DBLookupComboBox1->setCurrentIndex(0);
      d->sbMacroExecute->click();
      panicSaid = d->lbMessage->text();
      d->sbClose->click();
    });
    window->Entry(QStringLiteral("tbPanic"))->trigger();
  };
  const auto chord = [&] {
    QLineEdit other;
    other.show();
    QTest::keyPress(&other, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(&other, Qt::Key_F6, Qt::ControlModifier);
    WaitUntil([&] { return !window->StatusBarModel().Message().isEmpty(); });
    QTest::keyRelease(&other, Qt::Key_F6, Qt::ControlModifier);
    QTest::keyRelease(&other, Qt::Key_Control);
  };
  const auto chooseCell = [&] {
    Press(1, 2);
    EXPECT_TRUE(xy->zolXY1->GetCell(1, 2).Selected());
  };
  const auto chooseRow = [&] { list->cxgConnView->selectRow(0); };

  struct TCommand {
    const char* what;
    std::function<void()> act;
    // The window's own message line, where it has one.
    std::function<QString()> ownLine;
    // What the command would have changed here, still as it was.
    std::function<bool()> unchanged;
  };
  const auto cdStillOnMonitor = [&] {
    const TCrossPoint* c = live->CrossPoints().Find(cd, monitor);
    return c && c->HasPhysicalConnection() && c->ProtectPriority < 0;
  };
  const std::vector<TCommand> commands = {
      {"main window: take", [&] { window->btTake->click(); }, nullptr, nullptr},
      {"main window: release", [&] { window->btRelease->click(); }, nullptr, nullptr},
      {"main window: salvo take", [&] { window->btSalvoTake->click(); }, nullptr, nullptr},
      {"main window: salvo release", [&] { window->btSalvoRelease->click(); }, nullptr, nullptr},
      {"main window: macro", [&] { window->sbMacroExecute->click(); }, nullptr, nullptr},
      {"programmable button", [&] { window->tbButtons->actions().first()->trigger(); }, nullptr, nullptr},
      {"programmable key", chord, nullptr, nullptr},
      {"panic", panic, [&] { return panicSaid; }, nullptr},
      {"touch toggle", [&] { QTest::mouseClick(TouchButton(QStringLiteral("Morning Show")), Qt::LeftButton); }, nullptr,
       [&] { return !TouchButton(QStringLiteral("Morning Show"))->isChecked(); }},
      {"connection panel: take",
       [&] {
         panel->Panel.ClickInput(0);
         panel->Panel.ClickOutput(0);
         panel->sbLogicLineConnect->click();
       },
       [&] { return panel->lbMessage->text(); }, cdStillOnMonitor},
      {"grid: take",
       [&] {
         chooseCell();
         xy->btTake->click();
       },
       [&] { return xy->hd->currentMessage(); }, cdStillOnMonitor},
      {"grid: protect",
       [&] {
         xy->zolXY1->DeselectAll();
         Press(1, 1);
         xy->btProtect->click();
       },
       [&] { return xy->hd->currentMessage(); }, cdStillOnMonitor},
      {"grid: salvo take", [&] { xy->sbSalvoConnect->click(); }, [&] { return xy->hd->currentMessage(); }, nullptr},
      {"grid: salvo release", [&] { xy->sbSalvoDisConnect->click(); }, [&] { return xy->hd->currentMessage(); },
       nullptr},
      {"grid: macro", [&] { xy->sbMacroExecute->click(); }, [&] { return xy->hd->currentMessage(); }, nullptr},
      {"connections list: disconnect",
       [&] {
         chooseRow();
         list->miClearClick();
       },
       nullptr, cdStillOnMonitor},
      {"connections list: protect",
       [&] {
         chooseRow();
         list->miProtectClick();
       },
       nullptr, cdStillOnMonitor},
      {"alarm view: disable", [&] { alarms->btDisable->trigger(); }, nullptr,
       [&] { return alarms->List.Row(alarmRow)->IsEnabled; }},
      {"VU meters: stop all others", [&] { vu->STOPALLVUmeters1Click(); }, nullptr, nullptr},
      {"VU meters: delete and stop", [&] { vu->btDelAndStopClick(); }, nullptr, nullptr},
      {"schedule view: new task", [&] { schedule->Logic().NewTask(); }, nullptr, nullptr},
      {"active VU meters: deactivate", [&] { activeVu->List.Deactivate(0); }, nullptr,
       [&] { return activeVu->List.Count() == 1; }},
      {"active VU meters: deactivate all", [&] { activeVu->List.DeactivateAll(); }, nullptr,
       [&] { return activeVu->List.Count() == 1; }},
  };
  for (const TCommand& c : commands) {
    SCOPED_TRACE(c.what);
    window->StatusBarModel().ShowMessage(QString());
    c.act();
    EXPECT_TRUE(WaitUntil([&] { return window->StatusBarModel().Message() == kNotConnected; }))
        << window->StatusBarModel().Message().toStdString();
    if (c.ownLine) {
      EXPECT_EQ(c.ownLine(), kNotConnected);
    }
    if (c.unchanged) {
      EXPECT_TRUE(c.unchanged());
    }
    EXPECT_EQ(DialogsShown(), boxes) << "nothing asked, no box: " << Script().Texts().join('\n').toStdString();
  }
  EXPECT_EQ(panicUnchosen, QStringLiteral("Choose a panic function first: nothing was run."));

  // The grid keeps its choice through the reconnection attempts, and its
  // take says why nothing went.
  xy->zolXY1->DeselectAll();
  chooseCell();
  QSignalSpy attempts(window->Network(), &TdmNetwork::ErrorOccurred);
  ASSERT_TRUE(WaitUntil([&] { return attempts.count() >= 2; }, 10000));
  EXPECT_TRUE(xy->zolXY1->GetCell(1, 2).Selected());
  EXPECT_TRUE(xy->btTake->isEnabled());
  xy->hd->clearMessage();
  xy->btTake->click();
  EXPECT_EQ(xy->hd->currentMessage(), kNotConnected);
  EXPECT_EQ(panel->lbMessage->text(), kNotConnected);
  EXPECT_EQ(window->StatusBarModel().Message(), kNotConnected);

  // The controller is back: nothing said about the link stays, and the
  // grid drops its choice before the controller's state fills it.
  sim->ClearReceived();
  ASSERT_TRUE(sim->Start(QHostAddress(kFrameHost), port, timePort));
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }, 8000));
  EXPECT_TRUE(window->StatusBarModel().Message().isEmpty());
  EXPECT_TRUE(panel->lbMessage->text().isEmpty());
  EXPECT_TRUE(xy->hd->currentMessage().isEmpty());
  EXPECT_FALSE(xy->zolXY1->GetCell(1, 2).Selected());
  EXPECT_TRUE(sim->ReceivedWord("EXEC").isEmpty()) << "nothing was kept to go out later";
  EXPECT_TRUE(sim->ReceivedWord("SETALARMSTATUS").isEmpty());
  EXPECT_TRUE(sim->ReceivedWord("TPBUTTON").isEmpty());

  // A salvo that goes leaves the status bar clear.
  window->btSalvoTake->click();
  ASSERT_TRUE(WaitForWord("EXEC"));
  EXPECT_TRUE(window->StatusBarModel().Message().isEmpty());
  EXPECT_EQ(DialogsShown(), boxes);
}

}  // namespace
}  // namespace talmaro::test
