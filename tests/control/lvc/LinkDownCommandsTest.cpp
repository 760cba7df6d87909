// Every command of TalmaroLVC that sends to the controller, tried while the
// link to the simulated controller is down: each sends nothing, changes
// nothing here, asks nothing, and says why in the main window's status bar
// (and in its own window's message line where it has one; the gain window,
// which lets nothing be tried, says it from its opening and closes on OK);
// a toggle touch button goes back up. The grid keeps the operator's choice
// through the reconnection attempts, and what was said about the link
// clears when the link is back; then nothing kept from the outage goes out,
// and the same commands reach the controller.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <map>

#include "common/HexCodec.h"
#include "control/audio/AudioSimProcess.h"
#include "control/audio/SharePeerProcess.h"
#include "control/core/DSPStream.h"
#include "control/core/LogicTake.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/ScheduleFill.h"
#include "control/views/uLVCActiveProcesses.h"
#include "control/views/uLVCActiveVumeters.h"
#include "control/views/uLVCAlarm.h"
#include "control/views/uLVCCardChanges.h"
#include "control/views/uLVCConnDisc.h"
#include "control/views/uLVCConnection.h"
#include "control/views/uLVCLogicalXY.h"
#include "control/views/uLVCPanelConnections.h"
#include "control/views/uLVCPanic.h"
#include "control/views/uLVCPhysicLayerCfg.h"
#include "control/views/uLVCScheduleView.h"
#include "control/views/uLVCTask.h"
#include "control/views/uLVCVUFly.h"
#include "control/views/uLVCVUsStatus.h"
#include "control/views/uLVCVuMeter.h"
#include "control/views/uTouchPanel.h"
#include "control/views/udmLVCDatabase.h"
#include "control/views/udmVoIP.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "dsp/LinkDownNotice.h"
#include "dsp/uCrossPointGain.h"
#include "dsp/uDSPNoiseGate.h"
#include "dsp/uInOutGain.h"
#include "dsp/uLVCGain.h"
#include "support/HexFields.h"
#include "support/ModalDriver.h"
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

// The 69-byte parameter block of a line with these on bytes set.
QByteArray ProcessBlock(std::initializer_list<int> onBytes) {
  QByteArray block(138, '0');
  for (int byte : onBytes) block.replace(byte * 2, 2, "01");
  return block;
}

// A moment as the controller sends it: six bytes of decimal values.
QByteArray SimStamp(const QDateTime& t) {
  return HexText(t.date().day(), 2) + HexText(t.date().month(), 2) + HexText(t.date().year() - 2000, 2) +
         HexText(t.time().hour(), 2) + HexText(t.time().minute(), 2) + HexText(t.time().second(), 2);
}

// The operator's own task the controller holds, an hour ahead.
constexpr int kTaskNumber = 7;

class LinkDownCommands : public MainLVCConnectedTest {
 public:
  void SetUp() override {
    MainLVCConnectedTest::SetUp();
    // The programmable keys are read by the key hook, as at the desk.
    settings["KEY HOOK/Active"] = QStringLiteral("1");
    // A VoIP card of two channels, and the stand-in audio server its
    // monitor talks to.
    Kernel({QStringLiteral("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) "
                           "SELECT 90, IdRack, 18, 19 FROM Rack LIMIT 1"),
            QStringLiteral("INSERT INTO QX419 (IdBoard, CHANNELS) VALUES (90, 2)"),
            QStringLiteral("INSERT INTO VOIP (Slot, Channel, Codec, LocalPort, TdmIn, TdmOut) VALUES "
                           "(18, 1, 3, 6001, 11, 12), (18, 2, 3, 6002, 21, 22)")});
    server = std::make_unique<AudioSimProcess>();
    ASSERT_TRUE(server->Ready()) << "the stand-in audio server did not start";
  }
  void TearDown() override {
    MainLVCConnectedTest::TearDown();
    server.reset();
  }

  // The operator's desk: a view with a programmable button of the demo
  // macro (Ctrl+F6), then a connection panel, a grid of two inputs and two
  // outputs (one of them a multiplexer line), a connections list, the alarm
  // view, a VU meter window, the active VU meters, the schedule view with
  // the operator's task, the touch panel, a status view with a GPO and a
  // failed GPI, the active processes with the guest's delay, the card
  // changes, and the VoIP panel with its channels.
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
    d.Append({5, 1, 1, LineId(QStringLiteral("CD Player")), 2, QStringLiteral("CD Player")});
    d.Append({6, 2, 1, 0, 0, QStringLiteral("Studio")});
    d.Append({7, 2, 1, LineId(QStringLiteral("Studio Monitor")), 2, QStringLiteral("Studio Monitor")});
    ASSERT_TRUE(panel->LoadView(d.Stream()));

    xy = qobject_cast<TfmLVCLogicalXY*>(window->OpenLogicalXYView());
    ASSERT_TRUE(xy);
    xy->ShowCustomize = [this](QList<TXYLine>& in, QList<TXYLine>& out) {
      for (const char* name : {"CD Player", "Mic Guest"}) in << TXYLine{LineId(QString::fromLatin1(name)), {}, {}, 0};
      for (const char* name : {"Studio Monitor", "Codec Send"})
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
    // The operator's task an hour ahead, which the schedule view lists.
    sim::TSimTask task;
    task.Number = kTaskNumber;
    task.Start = SimStamp(sim->Now().addSecs(3600));
    task.Status = 1;
    task.Priority = 1;
    task.Action = static_cast<std::uint16_t>(SqlValue(window->SQLEngine()->ConnBook(),
                                                      QStringLiteral("SELECT IdHwAction FROM Macros WHERE Name = ?"),
                                                      {QString::fromLatin1(demo::MacroName)})
                                                 .toInt());
    sim->State.Tasks[kTaskNumber] = task;
    sim->State.NextTaskNumber = kTaskNumber + 1;
    window->Entry(QStringLiteral("mnScheduleLVC"))->trigger();
    schedule = ViewOf<TfmLVCScheduleView>(*window);
    ASSERT_TRUE(schedule);
    ASSERT_TRUE(WaitUntil([&] { return TaskRow() >= 0; }, kOnlineWaitMs))
        << "the schedule view lists the operator's task";
    ASSERT_EQ(window->mnTouchPanels->actions().size(), 1);
    window->mnTouchPanels->actions().first()->trigger();
    ASSERT_TRUE(window->TouchPanelWindow());

    // A status view with a GPO and a failed GPI of the controller's cards.
    status = qobject_cast<TfmLVCVUsStatus*>(window->OpenVuStatusView());
    ASSERT_TRUE(status);
    ASSERT_GT(window->Network()->GpoList().Count(), 0);
    ASSERT_GT(window->Network()->GpiList().Count(), 0);
    const TGPXItem* gpo = window->Network()->GpoList().Items(0);
    const TGPXItem* gpi = window->Network()->GpiList().Items(0);
    sim->State.GpiBits[gpi->Card - 1] = 0;
    const auto item = [](int row, int type, const TGPXItem* x) {
      return TVuViewRow{row, 1, type, x->Card, x->Number, 0, QStringLiteral("Item %1").arg(row), {}, {}, 0};
    };
    status->SetRows({TVuViewRow{1, 16, 14, 1, 0, 0x3E3E3E, QStringLiteral("Arial"), QStringLiteral("Arial"), {}, 1},
                     TVuViewRow{2, 1, 0, 0, 1, 0, QStringLiteral("PANEL"), {}, {}, 0}, item(3, 1, gpo),
                     item(4, 2, gpi)});
    gpoItem = status->Panels().at(0)->Items.at(0);
    gpiItem = status->Panels().at(0)->Items.at(1);
    sim->SendReply("INFOGPI", B(gpi->Card - 1) + B(0));
    ASSERT_TRUE(WaitUntil([&] { return gpiItem->pnlbtn->text() == QStringLiteral("FAIL"); }));
    ASSERT_FALSE(gpiItem->sbSound->isHidden());

    // The guest's microphone runs a delay, in the list of active processes.
    const int guestTdm = Tdm(QStringLiteral("Mic Guest"));
    sim->State.Processes = {W(guestTdm) + B(1) + ProcessBlock({15})};
    sim->SendReply("PROCESSES", sim->State.Processes.first());
    window->Entry(QStringLiteral("mnActiveProcesses"))->trigger();
    processes = ViewOf<TfmActiveProcesses>(*window);
    ASSERT_TRUE(processes);
    ASSERT_TRUE(WaitUntil([&] { return processes->List.Count() == 1; }));
    window->Entry(QStringLiteral("mnCardChanges"))->trigger();
    cardChanges = ViewOf<TfmCardChangesView>(*window);
    ASSERT_TRUE(cardChanges);

    // The VoIP panel's channels at the stand-in.
    TdmVoIP* voip = window->Session().VoIP.get();
    ASSERT_TRUE(voip);
    ASSERT_TRUE(WaitUntil([&] {
      return voip->Slot(vsLeft).Item && voip->Slot(vsRight).Item && voip->Slot(vsMicro).Item;
    })) << "the stand-in gave the VoIP channels";
  }

  // The TDM position of a demo line's first layer.
  int Tdm(const QString& line) {
    return SqlValue(window->SQLEngine()->ConnBook(),
                    QStringLiteral("SELECT p.TdmPos FROM PLLayers p INNER JOIN LogicLines l ON "
                                   "l.IdLogicLine = p.IdLogicLine WHERE l.Name = ? ORDER BY p.CrossLayer"),
                    {line})
        .toInt();
  }
  // The schedule view's row of the operator's task; -1 while not listed.
  int TaskRow() {
    const TScheduleRows& rows = schedule->Logic().Model().Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].IDTask == kTaskNumber) return static_cast<int>(i);
    return -1;
  }
  // The lines of these words the controller received.
  int ReceivedCount(const std::vector<const char*>& words) const {
    int n = 0;
    for (const char* word : words) n += static_cast<int>(sim->ReceivedWord(word).size());
    return n;
  }
  // The grid's context menu as it opens over a cell.
  void MenuOver(int col, int row) {
    TzolXY* grid = xy->zolXY1;
    GridOnTop();
    QTest::mouseMove(grid->viewport(), grid->CellRect(col, row).center());
    ASSERT_EQ(grid->OverCol(), col);
    ASSERT_EQ(grid->OverRow(), row);
    xy->PreparePopup();
  }

  // The shown touch panel's button with that caption.
  QToolButton* TouchButton(const QString& caption) {
    for (const auto& b : window->TouchPanelWindow()->Buttons())
      if (b->ButtonName == caption) return window->TouchPanelWindow()->FrameOf(b->IdButton)->bt;
    return nullptr;
  }
  // The grid's window in front of the desk's other windows, where the
  // pointer reaches it.
  void GridOnTop() {
    for (QWidget* w = xy; w; w = w->parentWidget())
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) window->MDIArea->setActiveSubWindow(frame);
  }
  // A press on a cell of the grid.
  void Press(int col, int row) {
    GridOnTop();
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
  TfmLVCVUsStatus* status = nullptr;
  TfrStatusitem* gpoItem = nullptr;
  TfrStatusitem* gpiItem = nullptr;
  TfmActiveProcesses* processes = nullptr;
  TfmCardChangesView* cardChanges = nullptr;
  PrivateRuntimeFolder runtime;
  std::unique_ptr<AudioSimProcess> server;
};

TEST_F(LinkDownCommands, EveryCommandSaysWhyAndSendsNothingUntilTheLinkIsBack) {
  StartConnected();
  OpenDesk();
  TdmLVCStatus* live = window->LVCStatus();
  const int cd = LineHwId(QStringLiteral("CD Player")), monitor = LineHwId(QStringLiteral("Studio Monitor"));
  // One connection for the list to show, and for the grid and the panel.
  ASSERT_EQ(window->Session().Take->Take(cd, monitor, window->GetUserPriority(), {}, {}), TTakeResult::Sent);
  ASSERT_TRUE(WaitUntil([&] { return !list->List.Rows.empty(); }, kOnlineWaitMs));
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
  // The schedule view's clock stands at the controller's last time, and
  // says so.
  EXPECT_TRUE(WaitUntil([&] { return schedule->lbTime->text().startsWith(QStringLiteral("LINK DOWN")); }))
      << schedule->lbTime->text().toStdString();
  const int boxes = DialogsShown();
  QString panicSaid, panicOpenedWith;
  int panicChosen = -1;
  const auto panic = [&] {
    ExpectModal<TfmLVCPanic>();
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TfmLVCPanic*>(QApplication::activeModalWidget());
      if (!d) return;
      // It opens with no function chosen, saying that the controller
      // cannot be reached; the operator chooses the first.
      panicChosen = d->DBLookupComboBox1->currentIndex();
      panicOpenedWith = d->lbMessage->text();
      d->lbMessage->clear();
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
  // The gain windows of the list's connection: the first frame's slider
  // dragged to its other end, then OK; what the register held before and
  // after the drag. With the link down the window says so from the start,
  // its slider cannot be dragged, and OK closes it (every change went as
  // it was made).
  int gainBefore = 0, gainAfter = 0;
  QString dialogOpenedWith, dialogOkSaid;
  bool dialogStayedOpen = false;
  const auto dragGain = [&](int which) {
    chooseRow();
    dialogOpenedWith.clear();
    dialogOkSaid.clear();
    dialogStayedOpen = false;
    const bool shown = WhileModal<TfmLVCGain>(
        [&] { list->Gain(which); },
        [&](TfmLVCGain& w) {
          w.ckAll->setChecked(false);
          const auto drag = [&](auto* frame, const std::function<int()>& held) {
            ASSERT_TRUE(frame);
            gainBefore = held();
            const int start = frame->Gain();
            QSlider* slider = frame->tbGain;
            if (w.lbLinkDown->LinkDown()) {
              dialogOpenedWith = w.lbLinkDown->isVisible() ? w.lbLinkDown->text() : QString();
              EXPECT_FALSE(slider->isEnabledTo(&w)) << "no value that cannot be sent";
              EXPECT_EQ(frame->Gain(), start);
              gainAfter = held();
              return;
            }
            slider->setValue(slider->value() == slider->minimum() ? slider->maximum() : slider->minimum());
            EXPECT_TRUE(WaitUntil([&] { return frame->Gain() != start; })) << "the slider's position was taken";
            gainAfter = held();
          };
          if (which == 1) {
            auto* frame = w.findChild<TfrCrossPointGain*>(QStringLiteral("frCross0"));
            drag(frame, [&] { return live->Gains().GetCrosspointGain(frame->InputTdmPos, frame->OutputTdmPos); });
          } else {
            auto* frame = w.findChild<TfrInOutGain*>(QStringLiteral("frInOut0"));
            drag(frame, [&] { return live->Gains().GetInputGain(frame->Target().InputTdmPos); });
          }
          w.btOK->click();
          if (w.isVisible()) {
            dialogStayedOpen = true;
            dialogOkSaid = w.lbLinkDown->text();
            w.bbCancel->click();
          }
        });
    EXPECT_TRUE(shown) << "the gain window opened";
  };
  // The noise gate of CD Player's first layer, from the grid's row header:
  // switched on, then OK.
  const int cdLayer = Tdm(QStringLiteral("CD Player"));
  // With the link down the editor says so from the start; OK keeps it
  // open with the operator's settings and says that nothing went.
  const auto editNoiseGate = [&] {
    MenuOver(0, 1);
    const QList<QAction*> layers = xy->mnLayerProcesses->actions();
    ASSERT_GE(layers.size(), 2);
    layers[1]->trigger();
    xy->popXY->hide();
    ASSERT_TRUE(xy->mnDsp[3]->isVisible());
    dialogOpenedWith.clear();
    dialogOkSaid.clear();
    dialogStayedOpen = false;
    EXPECT_TRUE(WhileModal<TfmDSPNoiseGate>([&] { xy->mnDsp[3]->trigger(); },
                                            [&](TfmDSPNoiseGate& d) {
                                              ASSERT_TRUE(d.lbLinkDown);
                                              if (d.lbLinkDown->isVisible()) dialogOpenedWith = d.lbLinkDown->text();
                                              d.NGOn->setChecked(true);
                                              d.BitBtn1->click();
                                              if (!d.isVisible()) return;
                                              dialogStayedOpen = true;
                                              dialogOkSaid = d.lbLinkDown->text();
                                              EXPECT_TRUE(d.NGOn->isChecked()) << "the settings stay";
                                              d.BitBtn2->click();
                                            }));
  };
  const auto dialogSaidLinkDown = [&] {
    return dialogOpenedWith == TLinkDownNotice::DownText() && dialogStayedOpen &&
           dialogOkSaid == TLinkDownNotice::RefusedText();
  };
  const auto gainSaidLinkDownAndClosed = [&] {
    return dialogOpenedWith == TLinkDownNotice::DownText() && !dialogStayedOpen;
  };
  const auto cdLayerProcessing = [&] {
    const TLVCPhysicItem* item = live->GetPhysicItem(cdLayer);
    return item && item->DSPStream && item->DSPStream->HasActiveProcess();
  };
  // The multiplexer output's layer: its codec disabled, then the window
  // closed.
  const auto disableCodec = [&] {
    MenuOver(2, 0);
    ASSERT_TRUE(xy->mnPhysicLayerCfg->isVisible());
    EXPECT_TRUE(WhileModal<TfmPhysicLayerCfg>([&] { xy->mnPhysicLayerCfg->trigger(); },
                                              [](TfmPhysicLayerCfg& d) {
                                                d.btEdit->click();
                                                d.cbAudioMode->setCurrentIndex(0);  // "Disabled"
                                                d.btSave->click();
                                                EXPECT_TRUE(d.Cfg.Changed);
                                                d.reject();
                                              }));
  };
  // The panel's " Disconnect" on the monitor's tile; its dialog, when it
  // opens, releases the first input listed.
  bool disconnectAsked = false;
  const auto panelDisconnect = [&] {
    if (panel->Panel.SelectedOutput != 0) panel->Panel.ClickOutput(0);
    disconnectAsked = WhileModal<TfmLVCConnDisc>([&] { panel->sbDisconnect->click(); },
                                                 [](TfmLVCConnDisc& d) {
                                                   d.cxGrid1DBTableView1->selectRow(0);
                                                   d.BitBtn1->click();
                                                 });
  };
  // The schedule view's command on the operator's task; the task editor,
  // when it opens, is left with OK.
  const auto onTask = [&](QAction* command) {
    const int row = TaskRow();
    ASSERT_GE(row, 0) << "the task is listed";
    schedule->grid->selectRow(row);
    ASSERT_TRUE(command->isEnabled());
    WhileModal<TfmLVCTask>([&] { command->trigger(); },
                           [](TfmLVCTask& d) {
                             d.bbOk->click();
                             if (d.isVisible()) d.reject();
                           });
  };
  // The floating VU window of CD Player, opened from the grid's row header
  // and closed.
  const auto flyOpenAndClose = [&] {
    MenuOver(0, 1);
    xy->ViewVUs1->trigger();
    TfmLVCVUFly* fly = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<TfmLVCVUFly*>(w); found && found->isVisible()) fly = found;
    ASSERT_TRUE(fly) << "the floating VU window opened";
    fly->close();
  };
  const auto meterStops = [&] {
    int n = 0;
    for (const sim::TSimLine& line : sim->ReceivedWord("ACTVUMTR"))
      if (line.Fields.mid(4, 2) == "00") ++n;
    return n;
  };
  const auto voipChoose = [&](QComboBox* group, QComboBox* line, const char* name) {
    group->setCurrentIndex(group->findText(QString::fromLatin1(demo::StudioGroup)));
    line->setCurrentIndex(line->findText(QString::fromLatin1(name)));
    ASSERT_GE(line->currentIndex(), 0) << name;
  };
  const auto words = [this](std::initializer_list<const char*> list) {
    return [this, list = std::vector<const char*>(list)] { return ReceivedCount(list); };
  };

  struct TCommand {
    const char* what;
    std::function<void()> act;
    // The window's own message line, where it has one.
    std::function<QString()> ownLine;
    // What the command would have changed here, still as it was.
    std::function<bool()> unchanged;
    // What the controller received of this command so far; the command is
    // tried again once the link is back and must add to it.
    std::function<int()> sent = nullptr;
    // The link asks for it itself as it comes up.
    bool askedAtConnection = false;
    // The command reaches the link, which refuses it and says so in the
    // status bar (a window that lets nothing be tried says so itself).
    bool triesTheLink = true;
  };
  const auto cdStillOnMonitor = [&] {
    const TCrossPoint* c = live->CrossPoints().Find(cd, monitor);
    return c && c->HasPhysicalConnection() && c->ProtectPriority < 0;
  };
  // What the operator typed for a connection in the main window.
  const auto typeConnection = [&] {
    window->cbColor->setCurrentIndex(window->cbColor->findText(QStringLiteral("Red")));
    window->meComment->setPlainText(QStringLiteral("kept note"));
    window->cbConnType->setCurrentIndex(window->cbConnType->count() - 1);
  };
  const auto connectionTyped = [&] {
    return window->cbColor->currentText() == QStringLiteral("Red") &&
           window->meComment->toPlainText() == QStringLiteral("kept note") &&
           window->cbConnType->currentIndex() == window->cbConnType->count() - 1;
  };
  const std::vector<TCommand> commands = {
      {"main window: take",
       [&] {
         typeConnection();
         window->btTake->click();
       },
       nullptr, nullptr},
      {"main window: release",
       [&] {
         typeConnection();
         window->btRelease->click();
       },
       nullptr, nullptr},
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
      {"active VU meters: refresh", [&] { activeVu->actRefresh->trigger(); }, nullptr,
       [&] { return activeVu->List.Count() == 1; }, words({"GETVUMTR"}), true},
      {"card changes: refresh", [&] { cardChanges->actRefresh->trigger(); }, nullptr, nullptr, words({"CARDCHANGES"})},
      {"status view: GPO", [&] { gpoItem->btnGPO->click(); }, nullptr,
       [&, shown = gpoItem->btnGPO->text()] { return gpoItem->btnGPO->text() == shown; }, words({"SETGPO"})},
      {"status view: alarm acknowledgement", [&] { gpiItem->sbSound->click(); }, nullptr,
       [&] { return !gpiItem->sbSound->isHidden(); }, words({"BXALL"})},
      {"active processes: deactivate",
       [&] {
         processes->Grid->selectRow(0);
         processes->actDeactivate->trigger();
       },
       nullptr, [&] { return processes->List.Count() == 1; }, words({"DELAY"})},
      {"active processes: deactivate all", [&] { processes->actDeactivateAll->trigger(); }, nullptr,
       [&] { return processes->List.Count() == 1; }, words({"DELAY"})},
      {"grid: physical layers", disableCodec, nullptr, nullptr, words({"SETMPXCHG"})},
      {"gain window: input gain", [&] { dragGain(0); }, nullptr,
       [&] { return gainAfter == gainBefore && gainSaidLinkDownAndClosed(); }, words({"SETINPGAIN"}), false, false},
      {"gain window: crosspoint gain", [&] { dragGain(1); }, nullptr,
       [&] { return gainAfter == gainBefore && gainSaidLinkDownAndClosed(); }, words({"SETCRGAIN"}), false, false},
      {"grid: DSP process of a layer", editNoiseGate, nullptr,
       [&] { return !cdLayerProcessing() && dialogSaidLinkDown(); }, words({"NOISEGATE"})},
      {"VoIP panel: monitor",
       [&] {
         voipChoose(window->cbLineGroup, window->cbLogicLine, "CD Player");
         window->btMonitor->click();
       },
       nullptr, [&] { return window->cbLogicLine->isEnabled(); }, words({"VOIPMONITOR"})},
      {"VoIP panel: microphone",
       [&] {
         voipChoose(window->cbMicGroup, window->cbMicLine, "Phone Send");
         window->btMic->click();
       },
       nullptr, [&] { return window->cbMicLine->isEnabled(); }, words({"VOIPINSERT"})},
      {"schedule view: edit task", [&] { onTask(schedule->acEditTask); }, nullptr, nullptr,
       words({"ADDTASK", "UPDTASK"})},
      {"schedule view: pause task", [&] { onTask(schedule->acPause); }, nullptr, nullptr,
       words({"ADDTASK", "STATUSTASK"})},
      {"schedule view: delete task", [&] { onTask(schedule->acDeleteTask); }, nullptr, nullptr,
       words({"ADDTASK", "DELTASK"})},
      {"floating VU window: stop on close", flyOpenAndClose, nullptr, nullptr, meterStops},
      {"connection panel: disconnect", panelDisconnect, [&] { return panel->lbMessage->text(); },
       [&] { return !disconnectAsked && cdStillOnMonitor(); }, words({"CROSSPOINT"})},
  };
  // What the operator chose or typed for each command, still chosen after
  // its refusal, for the next try.
  const auto rowChosen = [](QTableView* grid, int row) {
    return grid->selectionModel() && grid->selectionModel()->isRowSelected(row, QModelIndex());
  };
  const std::map<std::string, std::function<bool()>> choiceKept = {
      {"main window: take", connectionTyped},
      {"main window: release", connectionTyped},
      {"main window: salvo take", [&] { return window->cbSalvo->currentIndex() == 0; }},
      {"main window: macro", [&] { return window->cbMacro->currentIndex() == 0; }},
      {"connection panel: take", [&] { return panel->Panel.SelectedInput == 0 && panel->Panel.SelectedOutput == 0; }},
      {"grid: take", [&] { return xy->zolXY1->GetCell(1, 2).Selected(); }},
      {"grid: protect", [&] { return xy->zolXY1->GetCell(1, 1).Selected(); }},
      {"grid: salvo take", [&] { return xy->cbSalvo->currentIndex() == 0; }},
      {"grid: macro", [&] { return xy->cbMacro->currentIndex() == 0; }},
      {"connections list: disconnect", [&] { return rowChosen(list->cxgConnView, 0); }},
      {"connections list: protect", [&] { return rowChosen(list->cxgConnView, 0); }},
      {"active processes: deactivate", [&] { return rowChosen(processes->Grid, 0); }},
      {"VoIP panel: monitor", [&] { return window->cbLogicLine->currentText() == QStringLiteral("CD Player"); }},
      {"VoIP panel: microphone", [&] { return window->cbMicLine->currentText() == QStringLiteral("Phone Send"); }},
      {"schedule view: pause task", [&] { return rowChosen(schedule->grid, TaskRow()); }},
  };
  for (auto entry = choiceKept.cbegin(); entry != choiceKept.cend(); ++entry) {
    const auto& what = entry->first;
    EXPECT_TRUE(std::any_of(commands.cbegin(), commands.cend(), [&](const TCommand& c) { return c.what == what; }))
        << what << " names a command of the table";
  }
  for (const TCommand& c : commands) {
    SCOPED_TRACE(c.what);
    window->StatusBarModel().ShowMessage(QString());
    c.act();
    if (c.triesTheLink) {
      EXPECT_TRUE(WaitUntil([&] { return window->StatusBarModel().Message() == kNotConnected; }))
          << window->StatusBarModel().Message().toStdString();
    }
    if (c.ownLine) {
      EXPECT_EQ(c.ownLine(), kNotConnected);
    }
    if (c.unchanged) {
      EXPECT_TRUE(c.unchanged());
    }
    EXPECT_EQ(DialogsShown(), boxes) << "nothing asked, no box: " << Script().Texts().join('\n').toStdString();
    if (const auto kept = choiceKept.find(c.what); kept != choiceKept.end()) {
      EXPECT_TRUE(kept->second()) << "the operator's choice and typing survive the refusal";
    }
  }
  EXPECT_EQ(panicChosen, -1);
  EXPECT_EQ(panicOpenedWith, kNotConnected);

  // The grid keeps its choice through the reconnection attempts, and its
  // take says why nothing went.
  xy->zolXY1->DeselectAll();
  chooseCell();
  QSignalSpy attempts(window->Network(), &TdmNetwork::ErrorOccurred);
  ASSERT_TRUE(WaitUntil([&] { return attempts.count() >= 2; }, kOnlineWaitMs));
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
  ASSERT_TRUE(sim->Start(QHostAddress(kFrameHost), port, timePort)) << sim->ListenError().toStdString();
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }, kOnlineWaitMs));
  EXPECT_TRUE(window->StatusBarModel().Message().isEmpty());
  EXPECT_TRUE(panel->lbMessage->text().isEmpty());
  EXPECT_TRUE(xy->hd->currentMessage().isEmpty());
  EXPECT_TRUE(WaitUntil([&] { return !schedule->lbTime->text().startsWith(QStringLiteral("LINK DOWN")); }));
  EXPECT_FALSE(xy->zolXY1->GetCell(1, 2).Selected());
  EXPECT_TRUE(sim->ReceivedWord("EXEC").isEmpty()) << "nothing was kept to go out later";
  EXPECT_TRUE(sim->ReceivedWord("SETALARMSTATUS").isEmpty());
  EXPECT_TRUE(sim->ReceivedWord("TPBUTTON").isEmpty());

  for (const TCommand& c : commands)
    if (c.sent && !c.askedAtConnection) {
      EXPECT_EQ(c.sent(), 0) << c.what << ": nothing was kept to go out later";
    }

  // A salvo that goes leaves the status bar clear.
  window->btSalvoTake->click();
  ASSERT_TRUE(WaitForWord("EXEC"));
  EXPECT_TRUE(window->StatusBarModel().Message().isEmpty());
  EXPECT_EQ(DialogsShown(), boxes);

  // The controller's state is back in the windows; each command now
  // reaches the controller (its questions answered Yes).
  ASSERT_TRUE(WaitUntil(
      [&] {
        return cdStillOnMonitor() && processes->List.Count() == 1 && TaskRow() >= 0 &&
               !panel->Panel.Outputs[0].Entries.isEmpty();
      },
      kOnlineWaitMs));
  for (const TCommand& c : commands) {
    if (!c.sent) continue;
    SCOPED_TRACE(c.what);
    const int before = c.sent();
    c.act();
    EXPECT_TRUE(WaitUntil([&] { return c.sent() > before; })) << "the command went out";
    EXPECT_NE(window->StatusBarModel().Message(), kNotConnected);
  }
}

}  // namespace
}  // namespace talmaro::test
