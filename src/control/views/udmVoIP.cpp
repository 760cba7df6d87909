#include "control/views/udmVoIP.h"

#include <QAtomicInteger>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "common/SettingsKeys.h"
#include "control/core/uNetwork.h"
#include "control/views/ViewsLog.h"
#include "database/SqlHelpers.h"
#include "database/SqliteDriver.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"

namespace talmaro {

namespace {

// Talk always goes out as G.722 at 64 kbit/s.
constexpr int kTalkCodec = 3;
// The port the channels are created with, before the controller names its own.
constexpr int kInitialRemotePort = 32000;

}  // namespace

int VoipCodecCode(const QString& codecName) {
  if (codecName == QLatin1String("G.722-64k")) return 3;
  if (codecName == QLatin1String("Linear-16-Mono-16kHz")) return 1;
  return 0;
}

// --- worker -------------------------------------------------------------------------

TVoIPMonThread::TVoIPMonThread(TdmVoIP& module, QString bookFile) : module_(module), bookFile_(std::move(bookFile)) {
  static QAtomicInteger<int> serial;
  connectionName_ = QStringLiteral("VoIPMonitor%1").arg(serial.fetchAndAddRelaxed(1));
  // The thread's name as the system lists it.
  setObjectName(QStringLiteral("VoIPMonitor"));
}

TVoIPMonThread::~TVoIPMonThread() { Stop(); }

void TVoIPMonThread::Append(const tVoipConnection& request) {
  QMutexLocker lock(&mutex_);
  requests_ << request;
  wake_.wakeAll();
}

void TVoIPMonThread::Stop() {
  {
    QMutexLocker lock(&mutex_);
    running_ = false;
    wake_.wakeAll();
  }
  wait();
}

void TVoIPMonThread::run() {
  while (running_) {
    tVoipConnection request;
    {
      QMutexLocker lock(&mutex_);
      if (requests_.isEmpty()) {
        wake_.wait(&mutex_, 100);
        continue;
      }
      request = requests_.first();
    }
    Serve(request);
    QMutexLocker lock(&mutex_);
    if (!requests_.isEmpty()) requests_.removeFirst();
  }
  if (QSqlDatabase::contains(connectionName_)) QSqlDatabase::removeDatabase(connectionName_);
}

QList<TVoipLayer> TVoIPMonThread::ReadLayers(int idLogicLine) {
  QList<TVoipLayer> layers;
  // A connection of this thread only: the main thread's book connection
  // cannot be used here.
  {
    QSqlDatabase db = QSqlDatabase::contains(connectionName_)
                          ? QSqlDatabase::database(connectionName_, false)
                          : QSqlDatabase::addDatabase(SqliteDriverName(), connectionName_);
    if (!db.isOpen()) {
      db.setDatabaseName(bookFile_);
      db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
      if (!db.open()) {
        qCWarning(lcViews) << "VoIP monitor: book" << bookFile_ << "not opened:" << db.lastError().text();
        return layers;
      }
    }
    try {
      QSqlQuery q =
          OpenSql(db,
                  QStringLiteral("SELECT l.IdLogicLineType, pl.TdmPos, pl.TdmInPos, p.IOType "
                                 "FROM LogicLines AS l INNER JOIN (PhysicLines AS p INNER JOIN PLLayers AS pl "
                                 "ON p.IdPhysicLine = pl.IdPhysicLine) ON l.IdLogicLine = pl.IdLogicLine "
                                 "WHERE l.IdLogicLine = ? ORDER BY pl.CrossLayer"),
                  {idLogicLine});
      while (q.next()) layers << TVoipLayer{q.value(1).toInt(), q.value(3).toInt() == 1};
    } catch (const EDatabaseError& e) {
      qCWarning(lcViews) << "VoIP monitor: layers of line" << idLogicLine << "not read:" << e.Message();
      layers.clear();
    }
    // Closed after every request, so a book written meanwhile is read afresh.
    db.close();
  }
  return layers;
}

void TVoIPMonThread::Serve(const tVoipConnection& request) {
  const QList<TVoipLayer> layers = ReadLayers(request.IdLogicLine);
  const int active = request.Active;
  if (request.Kind == 0) {
    // The first layer on the left headphone, the second on the right.
    for (int slot = vsLeft; slot <= vsRight && slot < layers.size() && running_; ++slot) {
      const TVoipLayer layer = layers[slot];
      OnMainThread([this, layer, slot, active] { module_.StartMonitor(layer.TdmPos, slot, active, layer.Input); });
    }
  } else if (!layers.isEmpty()) {
    const TVoipLayer layer = layers.first();
    OnMainThread([this, layer, active] { module_.StartTalk(layer.TdmPos, layer.Input, active); });
  }
}

void TVoIPMonThread::OnMainThread(std::function<void()> job) {
  auto done = std::make_shared<QSemaphore>();
  QMetaObject::invokeMethod(
      &module_,
      [this, job = std::move(job), done] {
        // A start still queued when the module stops (it may serve events
        // while it closes the audio channel) is dropped.
        if (running_) job();
        done->release();
      },
      Qt::QueuedConnection);
  // The module's destruction stops this thread before the queued call runs:
  // it is then dropped with the module.
  while (running_ && !done->tryAcquire(1, 50)) {
  }
}

// --- module -------------------------------------------------------------------------

TdmVoIP::TdmVoIP(TdmSQLEngine* engine, TdmNetwork* link, TAudioClientFactory audioClient, int helloDelayMs,
                 QObject* parent)
    : QObject(parent), engine_(engine), link_(link), tiAudioClient_(new QTimer(this)) {
  // The interface of this PC that faces the controller.
  const QString host = Engine().ControllerHost;
  if (!host.isEmpty()) localInterface_ = PickLocalAddress(host, LocalIPv4Addresses()).Dotted;
  if (localInterface_.isEmpty()) localInterface_ = host;

  for (TVoipSlot& slot : slots_) slot.Reset();
  tiAudioClient_->setInterval(250);
  connect(tiAudioClient_, &QTimer::timeout, this, &TdmVoIP::AudioClientTick);
  if (audioClient) {
    audio_ = audioClient(localInterface_);
    BindAudioClient();
    // The server may have just been started: it is greeted after a pause,
    // and only then asked for channels.
    QTimer::singleShot(helloDelayMs, this, [this] {
      audio_->SendHello();
      tiAudioClient_->start();
    });
  }

  LoadVoipChannels();
  BindLink();
  worker_ = std::make_unique<TVoIPMonThread>(*this, Engine().BookFile);
  worker_->start();
}

TdmVoIP::~TdmVoIP() {
  // Whoever shows the slots hears nothing of the closing.
  OnSlotsChanged = nullptr;
  worker_->Stop();
  tiAudioClient_->stop();
  if (audio_) {
    for (int slot : {vsRight, vsLeft, vsMicro})
      if (TChannelItem* item = slots_[static_cast<size_t>(slot)].Item) audio_->DisconnectChannel(item->Channel);
    audio_->DeleteAllChannels();
    audio_->Close();
    for (TVoipSlot& slot : slots_) slot.Item = nullptr;
    audio_.reset();
  }
}

TdmSQLEngine& TdmVoIP::Engine() const { return RequireEngine(engine_); }

void TdmVoIP::LoadVoipChannels() {
  const QSqlDatabase db = Engine().ConnKernel();
  const int monitorCircuits = SqlValue(db, QStringLiteral("SELECT COUNT(*) FROM MonCircuits")).toInt();
  const int vccus = SqlValue(db, QStringLiteral("SELECT COUNT(*) FROM VCCU")).toInt();
  QSqlQuery q = OpenSql(db, QStringLiteral("SELECT B.IdBoard, QX.CHANNELS, V.Slot, V.Channel, V.Codec, V.LocalPort, "
                                           "V.TdmIn, V.TdmOut FROM (Board AS B INNER JOIN VOIP AS V "
                                           "ON B.RackSlot = V.Slot) INNER JOIN QX419 AS QX ON B.IdBoard = QX.IdBoard "
                                           "ORDER BY V.Slot, V.Channel"));
  int row = 0;
  while (q.next()) {
    ++row;
    TVoipChannel c;
    c.idBoard = q.value(0).toInt();
    c.RackSlot = q.value(2).toInt();
    c.Channel = q.value(3).toInt();
    c.Codec = q.value(4).toInt();
    c.Localport = q.value(5).toInt();
    c.TDMIn = q.value(6).toInt();
    c.TDMOut = q.value(7).toInt();
    // The channels serve the monitor circuits first, then the VCCUs.
    c.ChannelType = row <= monitorCircuits ? 0 : row <= monitorCircuits + vccus ? 1 : 2;
    c.Name = QStringLiteral("Channel %1").arg(row);
    c.ChannelOrder = row;
    channels_ << c;
  }
}

void TdmVoIP::BindLink() {
  if (!link_) return;
  // The link reads the answers (an answer without fields is none); the
  // connections end with this module.
  connect(link_, &TdmNetwork::VoipMonitor, this, &TdmVoIP::VoipMonitorEvent);
  connect(link_, &TdmNetwork::VoipInsert, this, &TdmVoIP::VoipInsertEvent);
}

// --- audio channels ----------------------------------------------------------------

void TdmVoIP::BindAudioClient() {
  audio_->OnChannelCreated = [this](TChannelItem* item) { ChannelCreated(item); };
  audio_->OnChannelConnected = [this](TChannelItem* item) { ChannelEvent(item, 2); };
  audio_->OnChannelDisconnected = [this](TChannelItem* item) { ChannelEvent(item, 3); };
  // The client's errors change nothing here.
  audio_->OnError = [](int, const QString&, TChannelItem*) {};
}

void TdmVoIP::AudioClientTick() {
  tiAudioClient_->stop();
  for (size_t i = 0; i < slots_.size(); ++i) {
    TVoipSlot& slot = slots_[i];
    if (slot.Item) continue;
    // One slot at a time: the next is asked for once the server made this one.
    if (!slot.Requested) {
      audio_->AddChannel(QString(), kInitialRemotePort, false, static_cast<int>(i));
      slot.Requested = true;
    }
    tiAudioClient_->start();
    return;
  }
}

void TdmVoIP::ChannelCreated(TChannelItem* item) {
  if (!item || item->SlotType < 0 || item->SlotType >= static_cast<int>(slots_.size())) return;
  TVoipSlot& slot = slots_[static_cast<size_t>(item->SlotType)];
  slot.Item = item;
  slot.Requested = true;
  SlotsChanged();
}

void TdmVoIP::ChannelEvent(TChannelItem* item, int code) {
  for (size_t i = 0; i < slots_.size(); ++i) {
    const TVoipSlot& slot = slots_[i];
    if (item && slot.Item && slot.Item->Channel == item->Channel) {
      if (OnStatus) OnStatus(slot.TdmPos, slot.Direction, static_cast<int>(i), code);
      SlotsChanged();
      return;
    }
  }
  if (OnStatus) OnStatus(item ? item->TdmPos : -1, 2, -1, 4);
}

// --- requests and starts --------------------------------------------------------------

void TdmVoIP::RequestMonitor(int idLogicLine, bool active) { worker_->Append({idLogicLine, active ? 1 : 0, 0}); }

void TdmVoIP::RequestInsert(int idLogicLine, bool active) { worker_->Append({idLogicLine, active ? 1 : 0, 1}); }

bool TdmVoIP::RefusesCommand(const char* what) const { return link_ && link_->RefusesCommand(what); }

void TdmVoIP::StartMonitor(int tdmPos, int slotIndex, int active, bool input) {
  const int codec = VoipCodecCode(ReadSetting(Ini, ini::VoIPHpCodec));
  TVoipSlot& slot = slots_[static_cast<size_t>(slotIndex)];
  if (!slot.Item) return;
  monitorSlot_ = slotIndex;
  slot.TdmPos = tdmPos;
  slot.Direction = input ? 1 : 0;
  slot.Active = active;
  slot.Item->TdmPos = tdmPos;
  if (!link_ || !link_->SendVoipMonitor(tdmPos, input ? 1 : 0, active, slot.Item->LocalPort, codec)) slot.Reset();
  SlotsChanged();
}

void TdmVoIP::StartTalk(int tdmPos, bool input, int active) {
  TVoipSlot& slot = slots_[vsMicro];
  if (!slot.Item) return;
  slot.TdmPos = tdmPos;
  slot.Direction = input ? 1 : 0;
  slot.Active = active;
  slot.Item->TdmPos = tdmPos;
  if (link_) link_->SendVoipInsert(tdmPos, input ? 1 : 0, active, slot.Item->LocalPort, kTalkCodec);
  SlotsChanged();
}

// --- answers ------------------------------------------------------------------------

void TdmVoIP::AnswerSlot(int slotIndex, int state, int port, const QString& address) {
  TChannelItem* item = slots_[static_cast<size_t>(slotIndex)].Item;
  const std::function<void(bool)>& selection = slotIndex == vsMicro ? EnableMicSelection : EnableMonitorSelection;
  if (state == 0) {
    if (item && audio_) audio_->DisconnectChannel(item->Channel);
    if (selection) selection(true);
  } else {
    if (item && audio_) {
      item->RemoteAddress = address;
      item->RemotePort = port;
      audio_->ConnectChannel(item->Channel);
    }
    if (selection) selection(false);
  }
  SlotsChanged();
}

void TdmVoIP::VoipMonitorEvent(int tdmPos, int direction, int state, int port, const QString& address, int) {
  // A stereo line's two starts both come before their answers: each answer
  // goes to the headphone slot that holds its TDM position, else to the
  // slot of the latest start.
  int slot = monitorSlot_;
  for (int s : {vsLeft, vsRight})
    if (slots_[static_cast<size_t>(s)].Item && slots_[static_cast<size_t>(s)].TdmPos == tdmPos) {
      slot = s;
      break;
    }
  if (state == 2) {
    if (OnStatus) OnStatus(tdmPos, direction, slot, 1);
  } else if (state == 0 || state == 1) {
    AnswerSlot(slot, state, port, address);
  }
}

void TdmVoIP::VoipInsertEvent(int tdmPos, int direction, int state, int port, const QString& address, int) {
  if (state == 2) {
    if (OnStatus) OnStatus(tdmPos, direction, vsMicro, 1);
  } else if (state == 0 || state == 1) {
    AnswerSlot(vsMicro, state, port, address);
  }
}

std::unique_ptr<TdmVoIP> CreateVoIPWhenNeeded(TdmSQLEngine& engine, TdmKernel& kernel, TdmNetwork* link,
                                              TdmVoIP::TAudioClientFactory audioClient) {
  if (!kernel.HasVoipChannels()) return nullptr;
  return std::make_unique<TdmVoIP>(&engine, link, std::move(audioClient));
}

}  // namespace talmaro
