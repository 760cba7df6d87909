#pragma once
// The VoIP monitor against the simulated controller over real TCP, with
// the channel table of a real kernel and logic lines of a real book: the
// fixture, and a recording audio client standing in for the audio server.

#include <gtest/gtest.h>

#include <QTimer>

#include "control/core/uNetwork.h"
#include "control/views/udmVoIP.h"
#include "database/SqlHelpers.h"
#include "framesim/FrameSimulator.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {

// Records every call; makes the channel of a slot (number 100 + slot, local
// port 5000 + slot) when told to, or at once when AutoCreate is set.
class RecordingAudioClient : public QObject, public TVoipAudioClient {
 public:
  RecordingAudioClient(QStringList& log, bool autoCreate) : log_(log), autoCreate_(autoCreate) {}
  ~RecordingAudioClient() override { log_ << QStringLiteral("freed"); }

  void SendHello() override { log_ << QStringLiteral("hello"); }
  int AddChannel(const QString& address, int port, bool highQuality, int slotType) override {
    log_ << QStringLiteral("add %1 '%2':%3 %4").arg(slotType).arg(address).arg(port).arg(highQuality ? 1 : 0);
    auto item = std::make_unique<TChannelItem>();
    item->SlotType = slotType;
    item->RemoteAddress = address;
    item->RemotePort = port;
    items_.push_back(std::move(item));
    const int index = static_cast<int>(items_.size()) - 1;
    if (autoCreate_) QTimer::singleShot(0, this, [this, index] { Create(index); });
    return index;
  }
  bool ConnectChannel(int channel) override {
    TChannelItem* item = Find(channel);
    if (!item) return false;
    log_ << QStringLiteral("connect %1 rtp:%2:%3").arg(channel).arg(item->RemoteAddress).arg(item->RemotePort);
    if (ConfirmConnections) Confirm(item, true);
    return true;
  }
  bool DisconnectChannel(int channel) override {
    log_ << QStringLiteral("disconnect %1").arg(channel);
    if (TChannelItem* item = Find(channel); item && ConfirmConnections) Confirm(item, false);
    return true;
  }
  QString Problem() const override { return ProblemText; }
  void DeleteAllChannels() override { log_ << QStringLiteral("delete all"); }
  void Close() override { log_ << QStringLiteral("close"); }

  // The server confirms the channel requested at that index.
  void Create(int index) {
    TChannelItem* item = items_[static_cast<size_t>(index)].get();
    item->Channel = 100 + item->SlotType;
    item->LocalPort = 5000 + item->SlotType;
    if (OnChannelCreated) OnChannelCreated(item);
  }
  void Confirm(TChannelItem* item, bool connected) {
    item->Connected = connected;
    const auto& event = connected ? OnChannelConnected : OnChannelDisconnected;
    if (event) event(item);
  }
  TChannelItem* Find(int channel) {
    for (auto& i : items_)
      if (i->Channel == channel) return i.get();
    return nullptr;
  }
  int Requested() const { return static_cast<int>(items_.size()); }

  // What the client says of the server.
  QString ProblemText;
  // The server confirms every connection and disconnection at once.
  bool ConfirmConnections = false;

 private:
  QStringList& log_;
  bool autoCreate_;
  std::vector<std::unique_ptr<TChannelItem>> items_;
};

class VoIPMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start(QHostAddress::LocalHost, 0, 0)) << sim.ListenError().toStdString();
    inst.WriteSetting(QStringLiteral("CONTROLLER"), QStringLiteral("Connect"), QStringLiteral("1"));
    inst.WriteSetting(QStringLiteral("CONTROLLER"), QStringLiteral("TIMEPORT"), QString::number(sim.TimePort()));
    HeldUdpPort heldVu;  // until the link's meters listen on it
    inst.WriteSetting(QStringLiteral("CONTROLLER"), QStringLiteral("VUport"), QString::number(heldVu.port()));
    inst.StartWithKernel();
    inst.AddBook();
    inst.Engine().ControllerHost = QStringLiteral("127.0.0.1");

    const QSqlDatabase k = inst.Engine().ConnKernel();
    ExecSql(k, "INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (9, 1, 12, 19), (8, 1, 13, 19)");
    ExecSql(k, "INSERT INTO QX419 (IdBoard, CHANNELS) VALUES (9, 2), (8, 1)");
    ExecSql(k,
            "INSERT INTO VOIP (Slot, Channel, Codec, LocalPort, TdmIn, TdmOut) VALUES "
            "(13, 1, 1, 6100, 31, 32), (12, 2, 3, 6002, 21, 22), (12, 1, 3, 6001, 11, 12), (14, 1, 0, 0, 0, 0)");
    ExecSql(k, "INSERT INTO MonCircuits (IdCircuit, Name) VALUES (1, 'Monitor')");
    ExecSql(k, "INSERT INTO VCCU (IdVCCU, Name) VALUES (1, 'VCCU')");

    const QSqlDatabase b = inst.Engine().ConnBook();
    ExecSql(b,
            "INSERT INTO PhysicLines (IdPhysicLine, IdKernelLine, Name, IOType) VALUES "
            "(1, NULL, 'in', 1), (2, NULL, 'out', 2), (3, NULL, 'in2', 1), (4, NULL, 'x', 2)");
    ExecSql(b,
            "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES "
            "(1, 1, 'Mono'), (2, 3, 'Three'), (3, 1, 'None')");
    ExecSql(b,
            "INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, TdmPos, TdmInPos) VALUES "
            "(1, 1, 1, 0x101, 0), (2, 3, 4, 0x203, 0), (2, 1, 3, 0x201, 0), (2, 2, 2, 0x202, 0)");

    link = std::make_unique<TdmNetwork>(QStringLiteral("127.0.0.1"), "CLIENT", sim.CommandPort());
    QObject::connect(link.get(), &TdmNetwork::Connected, [] {});
    link->Open();
    heldVu.HandOver();
    // The simulator answers only stations whose hello it has read.
    ASSERT_TRUE(
        WaitUntil([&] { return sim.StationCount() > 0 && !sim.StationHello(0).isEmpty() && link->IsConnected(); },
                  kOnlineWaitMs));
  }
  void TearDown() override {
    voip.reset();
    link.reset();
  }

  // The module with a recording audio client (or none).
  TdmVoIP& Make(bool withClient = true, bool autoCreate = true) {
    TdmVoIP::TAudioClientFactory factory;
    if (withClient)
      factory = [this, autoCreate](const QString& local) {
        localGiven = local;
        auto c = std::make_unique<RecordingAudioClient>(log, autoCreate);
        client = c.get();
        return c;
      };
    voip = std::make_unique<TdmVoIP>(&inst.Engine(), link.get(), factory, 0);
    voip->EnableMonitorSelection = [this](bool on) { selections << QStringLiteral("monitor %1").arg(on); };
    voip->EnableMicSelection = [this](bool on) { selections << QStringLiteral("mic %1").arg(on); };
    voip->OnStatus = [this](int pos, int dir, int slot, int code) {
      status << QStringLiteral("%1 %2 %3 %4").arg(pos, 0, 16).arg(dir).arg(slot).arg(code);
    };
    return *voip;
  }
  // The three channels, one a quarter second after the one before: against
  // the stand-in server three exchanges with another process at the
  // module's pace, which a busy machine stretches past the 5 s of an
  // in-process step, so the wait takes the online limit.
  bool AllChannels() {
    return WaitUntil([&] { return voip->Slot(vsLeft).Item && voip->Slot(vsRight).Item && voip->Slot(vsMicro).Item; },
                     kOnlineWaitMs);
  }
  // The fields of the requests of a word the simulator received.
  QStringList Requests(const QByteArray& word) {
    QStringList out;
    for (const sim::TSimLine& l : sim.ReceivedWord(word)) out << QString::fromLatin1(l.Fields);
    return out;
  }

  sim::TFrameSimulator sim;
  Installation inst;
  std::unique_ptr<TdmNetwork> link;
  std::unique_ptr<TdmVoIP> voip;
  RecordingAudioClient* client = nullptr;
  QString localGiven;
  QStringList log, selections, status;
};

}  // namespace talmaro::test
