#pragma once
// The VoIP monitor: the operator listens on headphones to any logic line and
// talks into a line from the PC's microphone, over the frame's VoIP card.
// Three audio channels of the audio server serve it: LEFT and RIGHT for the
// headphones, MICRO for the microphone. A request names a logic line; a
// worker thread looks up the line's layers in the book and has the main
// thread ask the controller to stream the line to this PC (VOIPMONITOR) or
// to take this PC's stream into the line (VOIPINSERT); the controller's
// answer carries the RTP address and port of its side, to which the audio
// channel is then connected.
//
// Everything but the book look-up runs on the main thread. Without an audio
// client no channel is ever created, so every start is ignored; the link's
// answers are still handled.

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "common/cdsIni.h"
#include "control/views/AudioChannels.h"

class QTimer;

namespace talmaro {

class TdmKernel;
class TdmNetwork;
class TdmSQLEngine;
class TdmVoIP;

enum TVoipSlotIndex : int { vsLeft = 0, vsRight = 1, vsMicro = 2 };

// One of the three audio slots.
struct TVoipSlot {
  TChannelItem* Item = nullptr;  // the slot's channel once the server made it (owned by the client)
  int TdmPos = -1;
  int Direction = 2;  // 1 input line, 0 output line, 2 reset
  int Active = 0;     // 1 the last request switched on
  bool Requested = false;
  // Back to its reset state; the item stays.
  void Reset() {
    TdmPos = -1;
    Direction = 2;
    Active = 0;
    Requested = false;
  }
};

// One record of the channel table: a VoIP channel of the kernel.
struct TVoipChannel {
  int idBoard = 0;
  int RackSlot = 0;
  int Channel = 0;
  int ChannelType = 0;  // 0 monitor circuit, 1 VCCU, 2 other
  int TDMIn = 0;
  int TDMOut = 0;
  QString Name;
  int ChannelOrder = 0;
  int Localport = 0;
  int Codec = 0;
  int Tdm = -1;
  int Direction = 0;
  int IdLogicLine = 0;
};

// A request of the operator: monitor (kind 0) or insert (kind 1) a line.
struct tVoipConnection {
  int IdLogicLine = 0;
  int Active = 0;
  int Kind = 0;
};

// One layer of a logic line as the worker reads it.
struct TVoipLayer {
  int TdmPos = 0;
  bool Input = false;
};

// Codec code of a codec name in the VOIPMONITOR and VOIPINSERT requests.
int VoipCodecCode(const QString& codecName);

// The worker: takes the requests in order, reads the line's layers from the
// book through its own connection and hands each start to the module on
// the main thread, waiting for it.
class TVoIPMonThread : public QThread {
 public:
  TVoIPMonThread(TdmVoIP& module, QString bookFile);
  ~TVoIPMonThread() override;

  void Append(const tVoipConnection& request);
  // Ends the loop (also while a start waits for the main thread) and waits
  // for the thread.
  void Stop();

 protected:
  void run() override;

 private:
  QList<TVoipLayer> ReadLayers(int idLogicLine);
  void Serve(const tVoipConnection& request);
  // Runs Job on the main thread and waits until it ran or the thread stops.
  void OnMainThread(std::function<void()> job);

  TdmVoIP& module_;
  QString bookFile_;
  QString connectionName_;
  QMutex mutex_;
  QWaitCondition wake_;
  QList<tVoipConnection> requests_;
  std::atomic<bool> running_{true};
};

class TdmVoIP : public QObject {
 public:
  using TAudioClientFactory = std::function<std::unique_ptr<TVoipAudioClient>(const QString& localInterface)>;

  // Chooses the local interface for the controller address of the engine,
  // creates the audio client (when a factory is given) and greets it after
  // HelloDelayMs, loads the channel table from the kernel, binds the link's
  // VOIPMONITOR and VOIPINSERT answers (none without a link) and starts
  // the worker.
  explicit TdmVoIP(TdmSQLEngine* engine, TdmNetwork* link, TAudioClientFactory audioClient = {},
                   int helloDelayMs = 1000, QObject* parent = nullptr);
  // Disconnects and deletes the channels, closes the audio client and stops
  // the worker.
  ~TdmVoIP() override;

  // Operator requests, handled by the worker in order.
  void RequestMonitor(int idLogicLine, bool active);
  void RequestInsert(int idLogicLine, bool active);
  // The link's refusal of an operator's request while it is down (see
  // TdmNetwork::RefusesCommand).
  bool RefusesCommand(const char* what) const;

  // Starts of the worker, on the main thread: monitoring a TDM position on
  // a headphone slot, talking into one through MICRO.
  void StartMonitor(int tdmPos, int slot, int active, bool input);
  void StartTalk(int tdmPos, bool input, int active);

  // Answers of the controller (tdm position, direction, state 0 stopped /
  // 1 running / 2 refused, the controller's RTP port and address, second byte).
  void VoipMonitorEvent(int tdmPos, int direction, int state, int port, const QString& address, int second);
  void VoipInsertEvent(int tdmPos, int direction, int state, int port, const QString& address, int second);

  // The main window's VoIP indication: the monitor and microphone line
  // selections, enabled while nothing runs.
  std::function<void(bool enabled)> EnableMonitorSelection;
  std::function<void(bool enabled)> EnableMicSelection;
  // Status (tdm position, direction, slot, code): 1 the controller refused,
  // 2 a channel connected, 3 a channel disconnected, 4 an event for a
  // channel no slot holds.
  std::function<void(int tdmPos, int direction, int slot, int code)> OnStatus;
  // A slot changed: its channel was made, connected or disconnected, or a
  // start or an answer changed what it serves.
  std::function<void()> OnSlotsChanged;

  const QString& LocalInterface() const { return localInterface_; }
  const TVoipSlot& Slot(int index) const { return slots_[static_cast<size_t>(index)]; }
  int CurrentMonitorSlot() const { return monitorSlot_; }
  const QList<TVoipChannel>& VoipChannels() const { return channels_; }
  // The worker runs until the module goes.
  bool WorkerRunning() const { return worker_ && worker_->isRunning(); }
  TVoipAudioClient* AudioClient() const { return audio_.get(); }

  TdsIni Ini;

 private:
  void LoadVoipChannels();
  void BindLink();
  void BindAudioClient();
  // tiAudioClient: requests the slots' channels one after the other.
  void AudioClientTick();
  void ChannelCreated(TChannelItem* item);
  void ChannelEvent(TChannelItem* item, int code);
  // Answer state 0 and 1 of a slot.
  void AnswerSlot(int slot, int state, int port, const QString& address);
  void SlotsChanged() {
    if (OnSlotsChanged) OnSlotsChanged();
  }
  TdmSQLEngine& Engine() const;

  TdmSQLEngine* engine_;
  QPointer<TdmNetwork> link_;  // the link may go first at shutdown
  QString localInterface_;
  std::unique_ptr<TVoipAudioClient> audio_;
  std::array<TVoipSlot, 3> slots_;
  int monitorSlot_ = vsLeft;
  QList<TVoipChannel> channels_;
  QTimer* tiAudioClient_;
  std::unique_ptr<TVoIPMonThread> worker_;
};

// Start-up: a VoIP monitor on the engine and the link when the kernel holds
// VoIP channels; none when it holds none.
std::unique_ptr<TdmVoIP> CreateVoIPWhenNeeded(TdmSQLEngine& engine, TdmKernel& kernel, TdmNetwork* link,
                                              TdmVoIP::TAudioClientFactory audioClient = {});

}  // namespace talmaro
