// The main window's VoIP panel on the demo data with a VoIP card in the
// kernel: the stand-in audio server in a child process, the simulated
// controller over TCP. Monitor and Mic reach the controller, whose answers
// connect the slots' channels at the stand-in and lock or free the
// selections; a missing server is said on the panel; closing the window
// stops the VoIP monitor's worker and closes its channel.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "common/HexCodec.h"
#include "control/audio/AudioMessages.h"
#include "control/audio/AudioSimProcess.h"
#include "control/audio/SharePeerProcess.h"
#include "control/audio/uAudioClient.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/lvc/VoipPanelModel.h"
#include "control/views/udmVoIP.h"
#include "support/ProcessResources.h"

namespace talmaro::test {
namespace {

const QString kWorker = QStringLiteral("VoIPMonitor");

class MainLVCVoIP : public MainLVCTest {
 public:
  void SetUp() override {
    MainLVCTest::SetUp();
    // A VoIP card of two channels.
    Kernel({QStringLiteral("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) "
                           "SELECT 90, IdRack, 18, 19 FROM Rack LIMIT 1"),
            QStringLiteral("INSERT INTO QX419 (IdBoard, CHANNELS) VALUES (90, 2)"),
            QStringLiteral("INSERT INTO VOIP (Slot, Channel, Codec, LocalPort, TdmIn, TdmOut) VALUES "
                           "(18, 1, 3, 6001, 11, 12), (18, 2, 3, 6002, 21, 22)")});
  }
  void TearDown() override {
    MainLVCTest::TearDown();
    server.reset();
  }
  void StartServer() {
    server = std::make_unique<AudioSimProcess>();
    ASSERT_TRUE(server->Ready());
  }
  TdmVoIP* VoIP() const { return window->Session().VoIP.get(); }
  // What the program does with the stand-in and the controller: each step
  // crosses other processes, and the channels come at the program's own
  // pace (the server greeted a second after the start, then one channel a
  // quarter second after the one before), so such a wait takes the online
  // limit; a sanitized build on a busy machine spends more than the
  // in-process steps' 5 s on the channels alone.
  static bool WaitOnline(const std::function<bool()>& pred) { return WaitUntil(pred, kOnlineWaitMs); }
  bool AllChannels() const {
    return WaitOnline([&] {
      return VoIP() && VoIP()->Slot(vsLeft).Item && VoIP()->Slot(vsRight).Item && VoIP()->Slot(vsMicro).Item;
    });
  }
  bool PanelShown() const { return window->pcConnection->isTabVisible(window->pcConnection->indexOf(window->paVoIP)); }
  static void Select(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
  }
  // The TDM positions of a demo line's layers, as 4 hex digits each.
  QStringList Layers(const QString& line) {
    QStringList out;
    const QString rows = QueryRows(window->SQLEngine()->ConnBook(),
                                   QStringLiteral("SELECT pl.TdmPos FROM PLLayers pl INNER JOIN LogicLines l "
                                                  "ON l.IdLogicLine = pl.IdLogicLine WHERE l.Name = ? "
                                                  "ORDER BY pl.CrossLayer"),
                                   {line});
    for (const QString& pos : rows.split(QLatin1Char(';'), Qt::SkipEmptyParts))
      out << QString::fromLatin1(HexText(pos.toInt(), 4));
    return out;
  }
  // The requests of a word: TDM position, direction, active and codec.
  QStringList Requests(const QByteArray& word) const {
    QStringList out;
    for (const QByteArray& f : Received(word))
      out << QString::fromLatin1(f.left(4) + ' ' + f.mid(4, 2) + ' ' + f.mid(6, 2) + ' ' + f.right(2));
    return out;
  }

  PrivateRuntimeFolder runtime;
  std::unique_ptr<AudioSimProcess> server;
};

TEST_F(MainLVCVoIP, WithoutVoipChannelsThereIsNoPanel) {
  Kernel({QStringLiteral("DELETE FROM VOIP")});
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);
  EXPECT_EQ(VoIP(), nullptr);
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(window->VoipPanel().MonitorPressed(1));
}

TEST_F(MainLVCVoIP, MonitorAndMicReachTheControllerAndTheStandIn) {
  settings["VO_IP/HP_CODEC"] = QStringLiteral("Linear-16-Mono-16kHz");
  StartServer();
  StartFtp();
  StartSim();
  ASSERT_TRUE(StartOnline());
  ASSERT_TRUE(WaitConnected()) << window->LinkState();
  ASSERT_TRUE(PanelShown());
  EXPECT_TRUE(window->lbVoipProblem->isHidden());
  ASSERT_TRUE(AllChannels());
  // The stand-in made the three channels; the table lists them.
  EXPECT_EQ(server->Lines(QStringLiteral("got 3")).size(), 3);
  QAbstractItemModel* table = window->grVoipChannels->model();
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(table->index(row, TVoipPanelModel::vcChannel).data().toInt(), VoIP()->Slot(row).Item->Channel);
  // All three in sight, whatever the window's width.
  const QTableView* grid = window->grVoipChannels;
  EXPECT_GE(grid->viewport()->height(), 3 * grid->rowHeight(0));

  // Monitor a stereo line: both layers, LEFT and RIGHT, with the headphone
  // codec of the settings; the answers connect both channels at the
  // stand-in and lock the selection.
  Select(window->cbLineGroup, QString::fromLatin1(demo::StudioGroup));
  Select(window->cbLogicLine, QStringLiteral("CD Player"));
  const QStringList stereo = Layers(QStringLiteral("CD Player"));
  ASSERT_EQ(stereo.size(), 2);
  window->btMonitor->click();
  ASSERT_TRUE(WaitOnline([&] { return !window->cbLogicLine->isEnabled(); }));
  EXPECT_FALSE(window->cbLineGroup->isEnabled());
  EXPECT_TRUE(window->cbMicLine->isEnabled());
  // The selection locks on the first request; the second may still be on
  // its way to the controller.
  ASSERT_TRUE(WaitOnline([&] { return Requests("VOIPMONITOR").size() >= 2; }));
  EXPECT_EQ(Requests("VOIPMONITOR"), QStringList({stereo[0] + " 01 01 01", stereo[1] + " 01 01 01"}));
  ASSERT_TRUE(
      WaitOnline([&] { return VoIP()->Slot(vsLeft).Item->Connected && VoIP()->Slot(vsRight).Item->Connected; }));
  EXPECT_EQ(server->Lines(QStringLiteral("got 5")).size(), 2);
  EXPECT_EQ(table->index(vsLeft, TVoipPanelModel::vcState).data().toString(), "Connected");

  // Again: both layers stop, the answers disconnect and free the selection.
  window->btMonitor->click();
  ASSERT_TRUE(WaitOnline([&] { return window->cbLogicLine->isEnabled(); }));
  ASSERT_TRUE(WaitOnline([&] { return Requests("VOIPMONITOR").size() >= 4; }));
  EXPECT_EQ(Requests("VOIPMONITOR").mid(2), QStringList({stereo[0] + " 01 00 01", stereo[1] + " 01 00 01"}));
  ASSERT_TRUE(WaitOnline([&] { return server->Lines(QStringLiteral("got 6")).size() >= 1; }));

  // Talk into an output line: G.722 whatever the headphone codec.
  Select(window->cbMicGroup, QString::fromLatin1(demo::StudioGroup));
  Select(window->cbMicLine, QStringLiteral("Phone Send"));
  const QStringList mono = Layers(QStringLiteral("Phone Send"));
  ASSERT_EQ(mono.size(), 1);
  window->btMic->click();
  ASSERT_TRUE(WaitOnline([&] { return !window->cbMicLine->isEnabled(); }));
  ASSERT_TRUE(WaitOnline([&] { return Requests("VOIPINSERT").size() >= 1; }));
  EXPECT_EQ(Requests("VOIPINSERT"), QStringList({mono[0] + " 00 01 03"}));
  ASSERT_TRUE(WaitOnline([&] { return VoIP()->Slot(vsMicro).Item->Connected; }));
  window->btMic->click();
  ASSERT_TRUE(WaitOnline([&] { return window->cbMicLine->isEnabled(); }));
  ASSERT_TRUE(WaitOnline([&] { return Requests("VOIPINSERT").size() >= 2; }));
  EXPECT_EQ(Requests("VOIPINSERT").value(1), mono[0] + " 00 00 03");
  EXPECT_TRUE(Messages().empty()) << Script().Texts().join('\n').toStdString();
}

TEST_F(MainLVCVoIP, AMissingServerIsSaidOnceOnThePanel) {
  // No server runs and none is beside the program.
  ASSERT_TRUE(Start());
  ASSERT_TRUE(PanelShown());
  const QString said = window->lbVoipProblem->text();
  EXPECT_TRUE(said.startsWith(QStringLiteral("VoIP monitoring is not available:"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("missing"))) << said.toStdString();
  EXPECT_FALSE(window->lbVoipProblem->isHidden());
  // The presses say nothing more: no channel, so every start is ignored.
  Select(window->cbLineGroup, QString::fromLatin1(demo::StudioGroup));
  for (int i = 0; i < 2; ++i) {
    window->btMonitor->click();
    window->btMic->click();
  }
  WaitUntil([] { return false; }, 200);
  EXPECT_EQ(window->lbVoipProblem->text(), said);
  EXPECT_TRUE(Messages().empty()) << Script().Texts().join('\n').toStdString();
  EXPECT_TRUE(window->cbLogicLine->isEnabled());
}

TEST_F(MainLVCVoIP, ClosingTheWindowStopsTheWorkerAndClosesTheChannel) {
  StartServer();
  const int sockets = OpenSockets();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(AllChannels());
  EXPECT_TRUE(ThreadNames().contains(kWorker));
  EXPECT_GT(OpenSockets(), sockets);
  const qint32 client =
      VoIP()->AudioClient() ? static_cast<TAudioClient*>(VoIP()->AudioClient())->Module().ClientId() : 0;
  // Requests still queued when the window closes.
  Select(window->cbLineGroup, QString::fromLatin1(demo::StudioGroup));
  for (int i = 0; i < 10; ++i) window->btMonitor->click();
  window->close();
  EXPECT_EQ(window->Session().VoIP, nullptr);
  EXPECT_FALSE(ThreadNames().contains(kWorker)) << "the worker is joined";
  // The stand-in heard the client leave.
  EXPECT_TRUE(WaitOnline([&] { return server->Has(QStringLiteral("remote %1 %2").arg(client).arg(akClose)); }))
      << server->AllLines().join('|').toStdString();
  Close();
  EXPECT_TRUE(WaitUntil([&] { return OpenSockets() <= sockets; }))
      << OpenSockets() << " sockets, " << sockets << " before";
}

}  // namespace
}  // namespace talmaro::test
