// The rules of the VoIP panel without its window: Monitor and Mic presses
// reach the simulated controller as VOIPMONITOR and VOIPINSERT, whose
// answers lock and free the selections; the audio server's problem is said
// once; the slot table follows the channels.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "control/lvc/VoipPanelModel.h"
#include "control/views/VoIPTestSupport.h"

namespace talmaro::test {
namespace {

class VoipPanel : public VoIPMonitorTest {
 protected:
  // The module with its channels made, the panel bound to it.
  void Bound() {
    Make();
    ASSERT_TRUE(AllChannels());
    model.Bind(voip.get());
    QObject::connect(&model, &TVoipPanelModel::MonitorSelectionChanged,
                     [this](bool on) { selections << QStringLiteral("monitor %1").arg(on); });
    QObject::connect(&model, &TVoipPanelModel::MicSelectionChanged,
                     [this](bool on) { selections << QStringLiteral("mic %1").arg(on); });
  }
  QString Cell(int row, int column) const { return model.index(row, column).data().toString(); }

  TVoipPanelModel model;
};

TEST_F(VoipPanel, PressesStartAndStopAndTheAnswersLockTheSelection) {
  Bound();
  struct Case {
    bool mic;
    QByteArray word;
    QString start, stop;  // the request's fields: TDM position, input, active, address, port, codec
  };
  const Case cases[] = {
      {false, "VOIPMONITOR", "010101017F000001138803", "010101007F000001138803"},
      {true, "VOIPINSERT", "010101017F000001138A03", "010101007F000001138A03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word.toStdString());
    const auto press = [&](int line) { return c.mic ? model.MicPressed(line) : model.MonitorPressed(line); };
    const auto enabled = [&] { return c.mic ? model.MicSelectionEnabled() : model.MonitorSelectionEnabled(); };
    const QString name = c.mic ? QStringLiteral("mic") : QStringLiteral("monitor");
    selections.clear();
    EXPECT_TRUE(enabled());
    EXPECT_FALSE(press(0)) << "no line selected: nothing to start";
    // Line 1 starts; the controller's answer (running) locks the selection.
    EXPECT_TRUE(press(1));
    ASSERT_TRUE(WaitUntil([&] { return !enabled(); }));
    EXPECT_EQ(Requests(c.word), QStringList({c.start}));
    // The next press stops the line that runs, whatever is selected now;
    // the answer (stopped) frees the selection.
    EXPECT_TRUE(press(2));
    ASSERT_TRUE(WaitUntil([&] { return enabled(); }));
    EXPECT_EQ(Requests(c.word), QStringList({c.start, c.stop}));
    EXPECT_EQ(selections, QStringList({name + " 0", name + " 1"}));
  }
}

TEST_F(VoipPanel, WithoutAModuleNothingIsRequested) {
  EXPECT_FALSE(model.MonitorPressed(1));
  EXPECT_FALSE(model.MicPressed(1));
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.index(0, TVoipPanelModel::vcState).data(), QVariant());
}

TEST_F(VoipPanel, TheServersProblemIsSaidOnce) {
  Make();
  client->ProblemText = QStringLiteral("The audio server /opt/x/LRMAudioServer.exe is missing.");
  QSignalSpy said(&model, &TVoipPanelModel::ProblemChanged);
  model.Bind(voip.get());
  EXPECT_EQ(model.Problem(),
            "VoIP monitoring is not available: The audio server /opt/x/LRMAudioServer.exe is missing.");
  EXPECT_EQ(said.size(), 1);
  model.MonitorPressed(1);
  model.MicPressed(1);
  model.Bind(voip.get());
  EXPECT_EQ(said.size(), 1) << "the same problem is not said again";
  model.Bind(nullptr);
  EXPECT_TRUE(model.Problem().isEmpty());
  EXPECT_EQ(said.size(), 2);
}

TEST_F(VoipPanel, TheSlotTableFollowsTheChannels) {
  Make(true, false);
  model.Bind(voip.get());
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  using C = TVoipPanelModel;
  EXPECT_EQ(Cell(0, C::vcSlot), "Left headphone");
  EXPECT_EQ(Cell(2, C::vcSlot), "Microphone");
  EXPECT_EQ(Cell(0, C::vcState), "Waiting for the audio server");
  EXPECT_TRUE(Cell(0, C::vcChannel).isEmpty());
  ASSERT_TRUE(WaitUntil([&] { return client->Requested() == 1; }));
  client->Create(0);
  EXPECT_GE(changed.size(), 1);
  EXPECT_EQ(QStringList({Cell(0, C::vcChannel), Cell(0, C::vcLocalPort), Cell(0, C::vcState)}),
            QStringList({"100", "5000", "Ready"}));
  EXPECT_EQ(Cell(1, C::vcState), "Waiting for the audio server");
  ASSERT_TRUE(WaitUntil([&] { return client->Requested() == 2; }));
  client->Create(1);
  ASSERT_TRUE(WaitUntil([&] { return client->Requested() == 3; }));
  client->Create(2);

  // A monitored line: the position it serves and, once connected, the
  // controller's side.
  client->ConfirmConnections = true;
  model.MonitorPressed(1);
  ASSERT_TRUE(WaitUntil([&] { return Cell(0, C::vcState) == "Connected"; }));
  EXPECT_EQ(Cell(0, C::vcTdmPos), QString::number(0x101));
  EXPECT_EQ(Cell(0, C::vcPeer), "rtp:127.0.0.1:5000");
  EXPECT_EQ(Cell(1, C::vcState), "Ready");
  model.MonitorPressed(1);
  ASSERT_TRUE(WaitUntil([&] { return Cell(0, C::vcState) == "Ready"; }));
  EXPECT_TRUE(Cell(0, C::vcPeer).isEmpty());
  EXPECT_EQ(model.headerData(C::vcTdmPos, Qt::Horizontal).toString(), "TDM position");
}

}  // namespace
}  // namespace talmaro::test
