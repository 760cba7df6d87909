/*
 * Holds the command connection to the controller: it connects and reconnects, frames and sends
 * commands, and hands the received lines to the reply handlers. Incoming bytes go from ReadLines
 * over ReceiveChunk to ipwIPPortDataIn, which finds the reply word and runs its handler; outgoing
 * commands end in WriteLine, which may be called from other threads. Three flags must be told
 * apart: online_ is the mode chosen in Open, socketOpen_ follows the socket, and connected_ says
 * that the owner was told of the connection. A silence watcher, a separate clock link and datagram
 * listeners for levels and protections stand beside it.
 */
#include "control/core/uNetwork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaMethod>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <climits>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/core/KeepAliveThread.h"
#include "control/core/LinkLog.h"
#include "control/core/MulticastListener.h"
#include "control/core/uDMNET.h"
#include "control/core/udmLVCStatus.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// A byte field of a message.
inline HexValue Byte(int v) { return HexValue(static_cast<std::uint8_t>(v)); }

// Keeps the low eight bits only, so that a value never takes more than its two digits: 18 gives
// 12, and 256 gives 00.
inline void AppendByte(QByteArray& out, int v) { AppendHexTo(out, v & 0xFF, 2); }

// Connection time-out of the command channel.
constexpr int kConnectTimeoutMs = 2000;

// The position in this table is the process type that SendDspParameters receives: 0 sends PROCESS,
// 7 sends EQUALIZER. Reordering the words would send parameters under the wrong command.
constexpr std::array<const char*, 10> kProcessWords = {"PROCESS", "TEST",         "COMPRESSOR", "NOISEGATE", "DELAY",
                                                       "REVERB",  "PITCHSCALING", "EQUALIZER",  "FILTER",    "DLP"};

}  // namespace

// --- local address -------------------------------------------------------------

TLocalAddress PickLocalAddress(const QString& host, const QStringList& addresses) {
  if (host.isEmpty()) return {};
  const QStringList hostParts = host.split(QLatin1Char('.'));
  const auto part = [](const QStringList& parts, int i) { return i < parts.size() ? parts[i] : QString(); };
  QString chosen = host;
  for (const QString& address : addresses) {
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4) continue;
    if (parts[0] == part(hostParts, 0) && parts[1] == part(hostParts, 1)) {
      chosen = address;
      break;
    }
  }
  const QStringList parts = chosen.split(QLatin1Char('.'));
  if (parts.size() != 4) return {};
  TLocalAddress result;
  result.Dotted = parts.join(QLatin1Char('.'));
  for (const QString& p : parts) {
    bool ok = false;
    const int n = p.toInt(&ok);
    result.Hex += QString::fromLatin1(HexText(ok ? n : 0, 2));
  }
  return result;
}

QStringList LocalIPv4Addresses() {
  QStringList list;
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol) list << a.toString();
  return list;
}

// --- creation ------------------------------------------------------------------

TdmNetwork::TdmNetwork(const QString& host, const QByteArray& helloWord, quint16 port, QObject* parent,
                       TClusterGroupReader clusterReader)
    : QObject(parent),
      host_(host),
      helloWord_(helloWord),
      port_(port),
      clusterReader_(std::move(clusterReader)),
      ipwIPPort_(new QTcpSocket(this)),
      ipwMCast_(new TMulticastListener(this)),
      ipwCFGMCast_(new TMulticastListener(this)),
      ipwDEMO_(new TMulticastListener(this)),
      tiSetComputerClock_(new QTimer(this)),
      reconnectTimer_(new QTimer(this)),
      tasks_(std::make_unique<TTaskList>()) {
  DataModuleCreate();
}

TdmNetwork::TdmNetwork(TSetupForm, const QString& host, const QByteArray& roleWord, quint16 port, QObject* parent)
    : QObject(parent),
      host_(host),
      helloWord_(roleWord),
      port_(port),
      setupForm_(true),
      ipwIPPort_(new QTcpSocket(this)),
      ipwMCast_(new TMulticastListener(this)),
      ipwCFGMCast_(new TMulticastListener(this)),
      ipwDEMO_(new TMulticastListener(this)),
      tiSetComputerClock_(new QTimer(this)),
      reconnectTimer_(new QTimer(this)),
      tasks_(std::make_unique<TTaskList>()) {
  DataModuleCreate();
}

// The order matters: the flags and the stopped timer keep a new attempt from starting, the watcher
// goes while the members its callback uses still exist, and both links are disconnected before
// they are closed, so that no signal reaches a half destroyed object.
TdmNetwork::~TdmNetwork() {
  destroying_ = true;
  wantConnected_ = false;
  reconnectTimer_->stop();
  keepAlive_.reset();
  if (timeLink_) {
    timeLink_->disconnect(this);
    delete timeLink_;
    timeLink_ = nullptr;
  }
  ipwIPPort_->disconnect(this);
  ipwIPPort_->abort();
  socketOpen_ = false;
}

// The common part of both constructors. The local address and the cluster group are found first,
// because the listeners set up below depend on them. The listeners are only configured here; Open
// activates them.
void TdmNetwork::DataModuleCreate() {
  timeLink_ = nullptr;
  timeLinkUp_ = false;
  destroying_ = false;
  localAddress_ = PickLocalAddress(host_, LocalIPv4Addresses());
  if (clusterReader_) cluster_ = clusterReader_(host_);

  // TCP: lines of at most 64 KiB, buffers of 64 KiB.
  ipwIPPort_->setReadBufferSize(lines_.MaxLineLength());
  connect(ipwIPPort_, &QTcpSocket::connected, this, &TdmNetwork::ipwIPPortConnected);
  connect(ipwIPPort_, &QTcpSocket::disconnected, this, &TdmNetwork::ipwIPPortDisconnected);
  connect(ipwIPPort_, &QTcpSocket::readyRead, this, &TdmNetwork::ReadLines);
  connect(ipwIPPort_, &QTcpSocket::errorOccurred, this,
          [this](QAbstractSocket::SocketError e) { ipwIPPortError(static_cast<int>(e)); });

  reconnectTimer_->setSingleShot(true);
  // The pace is a least wait: a coarse timer may fire a little early.
  reconnectTimer_->setTimerType(Qt::PreciseTimer);
  // The wish or the socket may have changed since the timer was armed, so both are tested again
  // when it fires. The attempt is not waited for: its result arrives through the socket's signals.
  connect(reconnectTimer_, &QTimer::timeout, this, [this] {
    if (destroying_ || !wantConnected_ || ipwIPPort_->state() != QAbstractSocket::UnconnectedState) return;
    ConnectToHost();
  });

  // VU listener of a rack without a cluster group.
  const int bufferSize = ReadSetting(Ini, ini::VuMeterBufferSize);
  ipwMCast_->InBufferSize = 16384;
  // The setting can only lower the packet size: 8192 stays 8192, while 65535 is cut to the 16384
  // of the input buffer.
  ipwMCast_->MaxPacketSize = bufferSize >= 16384 ? 16384 : bufferSize;
  ipwMCast_->LocalPort = 2004;
  connect(ipwMCast_, &TMulticastListener::DataIn, this, &TdmNetwork::ipwMCastDataIn);

  // Protection lists heard in offline mode.
  ipwDEMO_->InBufferSize = 16384;
  ipwDEMO_->MaxPacketSize = 16384;
  ipwDEMO_->LocalPort = 2001;
  ipwDEMO_->RemoteHost = QStringLiteral("255.255.255.255");
  ipwDEMO_->RemotePort = 2001;
  connect(ipwDEMO_, &TMulticastListener::DataIn, this,
          [this](const QByteArray& datagram, const QString&) { ipwDEMODataIn(datagram); });

  // VU listener of the rack's cluster group.
  ipwCFGMCast_->LocalPort = 2004;
  if (HasClusterGroup()) {
    ipwCFGMCast_->InBufferSize = 16384;
    ipwCFGMCast_->MaxPacketSize = 16384;
    ipwCFGMCast_->LocalPort = static_cast<quint16>(cluster_.Port);
    ipwCFGMCast_->RemoteHost = QStringLiteral("255.255.255.255");
    ipwCFGMCast_->RemotePort = static_cast<quint16>(cluster_.Port);
    ipwCFGMCast_->MulticastGroup = cluster_.Group.trimmed();
    ipwCFGMCast_->InterfaceAddress = localAddress_.Dotted;
  }
  connect(ipwCFGMCast_, &TMulticastListener::DataIn, this, &TdmNetwork::ipwMCastDataIn);

  // The setup program never starts the clock timer.
  if (setupForm_) return;
  // The clock timer asks the controller for its clock every few hours.
  connect(tiSetComputerClock_, &QTimer::timeout, this, [this] { RequestDateTime(); });
  const bool setClock = ReadSetting(Ini, ini::TimeSet);
  const int hours = ReadSetting(Ini, ini::TimeIntervalHour);
  if (setClock && hours > 0) {
    // Reckoned in 64 bits and capped, as the timer takes an int: 600 hours are 2,160,000,000 ms,
    // above the 2,147,483,647 an int holds, and would turn negative without the cap.
    const qint64 ms = static_cast<qint64>(hours) * 3600000;
    tiSetComputerClock_->setInterval(static_cast<int>(std::min<qint64>(ms, INT_MAX)));
    tiSetComputerClock_->start();
  }
}

// --- connection ----------------------------------------------------------------

bool TdmNetwork::HasClusterGroup() const {
  const QString g = cluster_.Group.trimmed();
  return !g.isEmpty() && g != QLatin1String("0.0.0.0");
}

// The setting is read once here and fixes the mode: online connects and listens for levels,
// offline only hears the protection lists. Several senders test online_ rather than the socket, so
// they behave as offline until Open has run with the setting on.
void TdmNetwork::Open() {
  online_ = ReadSetting(Ini, ini::ControllerConnectOnOpen);
  if (online_) {
    SetConnected(true);
    if (!RvlnMode) {
      if (HasClusterGroup())
        ipwCFGMCast_->SetActive(true);
      else
        ipwMCast_->SetActive(true);
    }
  } else if (!ipwDEMO_->IsActive()) {
    ipwDEMO_->SetActive(true);
  }
}

// Both listeners are stopped before the fitting one starts again, so that the port is read anew
// and the two never run side by side. Offline nothing is touched.
void TdmNetwork::RestartVuListeners() {
  if (!online_) return;
  ipwMCast_->SetActive(false);
  if (!HasClusterGroup()) {
    ipwMCast_->LocalPort = static_cast<quint16>(ReadSetting(Ini, ini::ControllerVuPort));
    ipwMCast_->SetActive(true);
  }
  ipwCFGMCast_->SetActive(false);
  if (HasClusterGroup()) ipwCFGMCast_->SetActive(true);
}

// Drops the receivers of these four signals, whoever connected them, so that nothing is told to an
// owner that is going. The TCP connection is not closed here; that is left to SetConnected(false)
// or the destructor.
void TdmNetwork::Close() {
  SetKeepAliveHold(true);
  disconnect(this, &TdmNetwork::Connected, nullptr, nullptr);
  disconnect(this, &TdmNetwork::Disconnected, nullptr, nullptr);
  disconnect(this, &TdmNetwork::ErrorOccurred, nullptr, nullptr);
  disconnect(this, &TdmNetwork::CpuStatus, nullptr, nullptr);
  for (TMulticastListener* l : {ipwMCast_, ipwCFGMCast_, ipwDEMO_})
    if (l->IsActive()) l->SetActive(false);
}

// wantConnected_ is set before the socket is touched: the abort below reports a disconnection, and
// its handler would arm the reconnect timer if the wish still stood. Outside the setup mode a
// connect only starts here and the call returns at once; in setup mode it waits in Reconnect.
void TdmNetwork::SetConnected(bool active) {
  reconnectTimer_->stop();
  wantConnected_ = active;
  if (active && setupForm_) {
    // The setup tasks go on only once the connection is made or has failed.
    if (ipwIPPort_->state() == QAbstractSocket::UnconnectedState) Reconnect();
  } else if (active) {
    if (ipwIPPort_->state() == QAbstractSocket::UnconnectedState) ConnectToHost();
  } else if (ipwIPPort_->state() != QAbstractSocket::UnconnectedState) {
    // A setup task closes right after its last command: that goes out first.
    if (setupForm_) ipwIPPort_->flush();
    ipwIPPort_->abort();
  }
}

// Answers true when the caller must give up its command. The refusal is then already logged and
// told through CommandRefused, so the caller need not report it again.
bool TdmNetwork::RefusesCommand(const char* what) {
  if (!Down()) return false;
  qCInfo(lcLink) << what << "not sent: the controller is not connected";
  Q_EMIT CommandRefused(NotConnectedText());
  return true;
}

QString TdmNetwork::NotConnectedText() {
  return Translate(QStringLiteral("The controller is not connected: nothing was sent."));
}

QString TdmNetwork::NotConnectedBrief() { return Translate(QStringLiteral("Link down: not sent")); }

// Drops the present connection and waits up to kConnectTimeoutMs for a new one in a nested event
// loop. Since that loop can call back into this method, a nested call only answers the present
// state. reconnecting_ is set before the abort, because the disconnection it reports would
// otherwise schedule an attempt of its own.
bool TdmNetwork::Reconnect() {
  if (reconnecting_) return IsOpen();
  reconnecting_ = true;
  reconnectTimer_->stop();
  wantConnected_ = true;
  ipwIPPort_->abort();
  QEventLoop loop;
  QTimer timeout;
  timeout.setSingleShot(true);
  connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  // Queued, so that the loop is left only after the direct handlers of the same signal have run,
  // and so that a quit raised before exec is not lost.
  const auto a = connect(ipwIPPort_, &QTcpSocket::connected, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  const auto b = connect(
      ipwIPPort_, &QTcpSocket::stateChanged, &loop,
      [&loop](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::UnconnectedState) loop.quit();
      },
      Qt::QueuedConnection);
  ConnectToHost();
  // What the wait delivers may end the owner's use of the link (a setup
  // task done at the controller's first answer releases it there, and the
  // wait frees it): then nothing of it is touched again.
  const QPointer<TdmNetwork> alive(this);
  // An attempt that has already been decided, connected or failed, needs no wait; the loop would
  // then run until the time-out for nothing.
  if (ipwIPPort_->state() != QAbstractSocket::ConnectedState &&
      ipwIPPort_->state() != QAbstractSocket::UnconnectedState) {
    timeout.start(kConnectTimeoutMs);
    loop.exec();
  }
  if (!alive) return false;
  disconnect(a);
  disconnect(b);
  const bool open = ipwIPPort_->state() == QAbstractSocket::ConnectedState;
  // Cleared before the retry is scheduled, as ScheduleReconnect does nothing while this flag is
  // set.
  reconnecting_ = false;
  if (!open && !destroying_) {
    ipwIPPort_->abort();
    ScheduleReconnectAtPace();
  }
  return open;
}

// The buffer is emptied so that half a line of the old connection is not joined to the new one.
// The start of the attempt is noted because ScheduleReconnectAtPace counts the pause from it, not
// from the failure.
void TdmNetwork::ConnectToHost() {
  lines_.Clear();
  lastAttempt_.start();
  ipwIPPort_->connectToHost(host_, port_);
}

// The one place that arms the timer, so the conditions for trying again stand here alone. A start
// while the timer already runs replaces the earlier delay, so two calls never lead to two
// attempts.
void TdmNetwork::ScheduleReconnect(int delayMs) {
  if (destroying_ || !wantConnected_ || reconnecting_ || !ReconnectsItself) return;
  reconnectTimer_->start(std::max(0, delayMs));
}

// Waits only what is left of the pace since the last attempt began. With a pace of 3000 ms, a
// refusal after 1200 ms waits another 1800 ms, and a failure after 4000 ms is tried again at once.
// With no attempt noted yet there is no delay.
void TdmNetwork::ScheduleReconnectAtPace() {
  const qint64 since = lastAttempt_.isValid() ? lastAttempt_.elapsed() : qint64(ReconnectPaceMs);
  ScheduleReconnect(static_cast<int>(std::max<qint64>(0, ReconnectPaceMs - since)));
}

void TdmNetwork::ipwIPPortConnected() {
  // Set before the hello, since SendFields refuses while it is false. The hello in turn goes out
  // before Connected is told, so that the requests of the receivers follow it on the line.
  socketOpen_ = true;
  openedAt_.start();
  // A controller that vanishes without closing the connection (power, cable)
  // is noticed by the system's TCP keep-alive as well; set on every new
  // connection, as each is a new socket of the system.
  ipwIPPort_->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
  reconnectTimer_->stop();
  SendFields({helloWord_, 0});
  // connected_ rises only when somebody listens to Connected, and it rises before the signal,
  // because a receiver may call RequestInitialState, which needs it. The second test of connected_
  // below covers a receiver that closed the link again.
  if (!connected_ && isSignalConnected(QMetaMethod::fromSignal(&TdmNetwork::Connected))) {
    connected_ = true;
    Q_EMIT Connected();
    // The owner has greeted the controller and asked for its state; now
    // the windows renew what the controller forgot.
    if (model_ && connected_) Q_EMIT model_->Events().LinkEstablished();
  }
  // A receiver of Connected may have closed the socket by now, so the state is asked again before
  // the watcher and the clock link are started.
  if (destroying_ || setupForm_ || ipwIPPort_->state() != QAbstractSocket::ConnectedState) return;
  // The watcher is made on the first connection and kept over later ones, so its limit is read
  // only once. A negative limit becomes 0.
  if (!keepAlive_) {
    const int limit = ReadSetting(Ini, ini::ControllerKeepAliveTimeOut);
    keepAlive_ = std::make_unique<TKeepAliveThread>(
        this, [this] { ReportSilence(); }, static_cast<std::uint32_t>(std::max(0, limit)), KeepAlivePeriodMs);
  }
  keepAlive_->SetIdle(false);
  OpenTimeLink();
}

// The flags fall before the signal, so that a receiver that tries to send or asks for the state is
// refused. The signal is sent even when connected_ was already false, for example after
// ReportSilence, so receivers must bear being told twice.
void TdmNetwork::ipwIPPortDisconnected() {
  socketOpen_ = false;
  connected_ = false;
  Q_EMIT Disconnected(0, QStringLiteral("Disconnected"));
  if (setupForm_) {
    // A controller that drops the setup link is often resetting itself:
    // the next attempt waits the pace, never at once.
    ScheduleReconnect(ReconnectPaceMs);
    return;
  }
  // The first attempt after the loss of a connection that served is made at
  // once; a controller that accepts and closes at once is a failure like a
  // refusal, and is tried again at the pace, never in a tight loop.
  const bool served = openedAt_.isValid() && openedAt_.elapsed() >= ShortConnectionMs;
  openedAt_.invalidate();
  if (served)
    ScheduleReconnect(0);
  else
    ScheduleReconnectAtPace();
}

void TdmNetwork::ipwIPPortError(int code) {
  // Read before the signal, as a receiver may change the socket. An error on a connection that was
  // up is not scheduled here: the disconnection that follows does it, and knows how long the
  // connection lasted.
  const bool attemptFailed = !socketOpen_.load() && ipwIPPort_->state() == QAbstractSocket::UnconnectedState;
  // The setup tasks learn of a controller's ordinary close through the
  // disconnection alone.
  if (setupForm_ && code == QAbstractSocket::RemoteHostClosedError) return;
  Q_EMIT ErrorOccurred(code, ipwIPPort_->errorString());
  // A controller that refuses or does not answer is tried again after a
  // pause, never in a tight loop.
  if (attemptFailed) ScheduleReconnectAtPace();
}

// Only lowers connected_ and tells it; the socket is not closed and no attempt is scheduled here.
// With the flag down, the next connection announces Connected again, which leads the owner to ask
// for the state anew.
void TdmNetwork::ReportSilence() {
  connected_ = false;
  Q_EMIT Disconnected(0, QStringLiteral("TH DISC"));
}

// --- receiving -----------------------------------------------------------------

void TdmNetwork::ReadLines() {
  char chunk[16384];
  while (ipwIPPort_->bytesAvailable() > 0) {
    const qint64 n = ipwIPPort_->read(chunk, sizeof chunk);
    if (n <= 0) break;
    ReceiveChunk(QByteArrayView(chunk, n));
  }
}

void TdmNetwork::ReceiveChunk(QByteArrayView bytes) {
  // The status-table writes of the lines that arrived together share one
  // transaction of the book.
  const TStatusBatch batch(model_ ? &model_->StatusTable() : nullptr);
  lines_.Append(bytes);
  QByteArray line;
  while (lines_.NextLine(line)) ipwIPPortDataIn(line);
}

// A word outside the table is ignored. A later hook replaces the earlier one, as one is kept for
// each word.
void TdmNetwork::SetReplyHook(int word, TReplyHook hook) {
  if (word >= 0 && word < rwReplyWordCount) hooks_[static_cast<size_t>(word)] = std::move(hook);
}

// Accepts lines that begin with Q, unscrambles the rest and takes the reply word off the front, so
// that the handler behind RunReply sees only the fields that follow it.
void TdmNetwork::ipwIPPortDataIn(QByteArrayView line) {
  line = WithoutLineEndExtra(line);
  if (line.isEmpty() || line[0] != 'Q') return;

  // The watcher is held while the line is handled and stamped at the end,
  // whatever the handler does.
  struct HoldScope {
    TdmNetwork* link;
    bool wasHeld;
    // Remembers whether the watcher was already held, by an outer line or by SetKeepAliveHold: the
    // end of this line then stamps the time but does not lift a hold that is not its own.
    explicit HoldScope(TdmNetwork* l) : link(l), wasHeld(l->keepAlive_ && l->keepAlive_->Hold()) {
      if (link->keepAlive_) link->keepAlive_->SetHold(true);
    }
    ~HoldScope() {
      link->StampKeepAlive();
      if (link->keepAlive_ && !wasHeld) link->keepAlive_->SetHold(false);
    }
  } hold(this);

  // A handler may run the event loop and so receive the next line before
  // it returns: only the outermost call uses the kept buffer.
  QByteArray nested;
  QByteArray& plain = receiveDepth_ == 0 ? plain_ : nested;
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } inside(receiveDepth_);

  UnscrambleLineTo(line.sliced(1), plain);
  QByteArrayView fields(plain);
  char word[32];
  const int length = TakeReplyWord(fields, word, sizeof word);
  const int index = IndexOfUpperReplyWord(word, length);
  if (index >= 0) {
    RunReply(index, fields);
  } else if (QByteArrayView(word, std::max(0, length)) != QByteArrayView("DEVMOD")) {
    // Words outside the table count as traffic, except the controller's
    // DEVMOD.
    Q_EMIT RxActivity();
  }
}

// Reads groups of a slot, its values and a closing FF. The bytes 03 05 07 FF give Hardware(3,
// "5,7,"), with a comma after the last value too. A group that the line ends without its FF is not
// told.
void TdmNetwork::HandleHardware(QByteArrayView fields) {
  int slot = -1;
  QString values;
  while (!fields.isEmpty()) {
    const int b = TakeHexByte(fields);
    if (slot < 0) {
      if (b != 0xFF) slot = b;  // a group end where a slot is due is skipped
      continue;
    }
    if (b == 0xFF) {
      Q_EMIT Hardware(slot, values);
      slot = -1;
      values.clear();
    } else {
      values += QString::number(b) + QLatin1Char(',');
    }
  }
}

void TdmNetwork::HandleHwInfo(QByteArrayView fields) {
  hardwareInfo_ = TakeHexByte(fields) == 1;
  Q_EMIT HardwareInformation(hardwareInfo_);
}

void TdmNetwork::HandleDateTime(QByteArrayView fields) {
  // Taken before the decoding, so that the time told to the receivers and later answered by
  // ControllerTime is carried on from the arrival of the line. An invalid time leaves the stored
  // one as it was.
  const std::uint32_t arrival = TickCount();
  const int day = TakeHexByte(fields), month = TakeHexByte(fields), year = TakeHexByte(fields);
  const int hour = TakeHexByte(fields), minute = TakeHexByte(fields), second = TakeHexByte(fields);
  const QDateTime time = ProtocolDateTime(year, month, day, hour, minute, second);
  if (!time.isValid()) return;
  controllerTime_ = time;
  controllerTick_ = arrival;
  Q_EMIT DateTimeReceived(time.addMSecs(TickCount() - arrival));
  if (ReadSetting(Ini, ini::TimeSet) && ClockSetter) ClockSetter(time);
}

void TdmNetwork::HandleTcpu(QByteArrayView fields) {
  const int card = TakeHexByte(fields);
  const int load = TakeHexWord(fields);
  const int role = TakeHexByte(fields);
  // A receiver that fails is detached and not called again.
  const auto detach = [this](const QString& reason) {
    qCWarning(lcLink).noquote() << QStringLiteral("A CPU status receiver failed and is detached:") << reason;
    disconnect(this, &TdmNetwork::CpuStatus, nullptr, nullptr);
    modelCpu_ = {};
  };
  try {
    Q_EMIT CpuStatus(card, load, role);
  } catch (const std::exception& e) {
    detach(ExceptionText(e));
  } catch (...) {
    detach(QStringLiteral("not a standard exception"));
  }
}

// The sender is compared with the host as text, so datagrams of other senders on the same port are
// dropped. A datagram of ten characters passes on the eight in the middle; one of two or fewer
// passes on an empty text.
void TdmNetwork::ipwMCastDataIn(const QByteArray& datagram, const QString& source) {
  if (source != host_ || datagram.isEmpty() || datagram[0] != 'Q') return;
  if (!vuLevels_) return;
  // The leading Q and the last character are not part of the levels.
  const QByteArrayView text =
      datagram.size() > 2 ? QByteArrayView(datagram).sliced(1, datagram.size() - 2) : QByteArrayView();
  vuLevels_(text);
}

// Offline the protections arrive as plain datagrams, not as scrambled lines. The records after the
// six letters take the same way as a reply: first into the model's handler, then to the hook set
// for that word.
void TdmNetwork::ipwDEMODataIn(const QByteArray& datagram) {
  if (!datagram.startsWith("MXPROT")) return;
  const QByteArrayView records = QByteArrayView(datagram).sliced(6);
  HandleProtectPriorities(records);
  if (const TReplyHook& hook = hooks_[rwMxPr]) hook(rwMxPr, records);
}

// --- silence watcher -----------------------------------------------------------

void TdmNetwork::StampKeepAlive() {
  if (keepAlive_) keepAlive_->Stamp(TickCount());
}

// Leaves a watcher that is already stopping alone.
void TdmNetwork::SetKeepAliveHold(bool hold) {
  if (keepAlive_ && !keepAlive_->Stopping()) keepAlive_->SetHold(hold);
}

// --- clock -----------------------------------------------------------------------

bool TdmNetwork::OpenTimeLink() {
  // The old link is cut off before it is closed, so its last Disconnected cannot touch
  // timeLinkUp_; the flag is therefore cleared by hand below.
  if (timeLink_) {
    timeLink_->disconnect(this);
    timeLink_->SetConnected(false);
    timeLink_->deleteLater();
    timeLink_ = nullptr;
  }
  timeLinkUp_ = false;
  const int port = ReadSetting(Ini, ini::ControllerTimePort);
  if (port <= 0 || port > 65535) return false;
  timeLink_ = new TdmNET(host_, QByteArray(), static_cast<quint16>(port), this);
  // The link receives a copy: a ClockSetter changed later reaches it only when the clock link is
  // opened again, which happens on the next connection.
  timeLink_->ClockSetter = ClockSetter;
  TdmNET* link = timeLink_;
  connect(link, &TdmNET::Connected, this, [this, link] {
    timeLinkUp_ = true;
    link->RequestTimes(true);
  });
  connect(link, &TdmNET::Disconnected, this, [this] { timeLinkUp_ = false; });
  connect(link, &TdmNET::TimeReceived, this, [this](int, const QDateTime& time) {
    timeLinkTime_ = time;
    timeLinkTick_ = TickCount();
  });
  link->SetConnected(true);
  return true;
}

// Carries the last time of the clock link on by the ticks since it came: 12:00:00 received at tick
// 5000 reads 12:00:03 at tick 8000. While that link is down or has told no time, the computer's
// own clock answers.
QDateTime TdmNetwork::SystemTime() const {
  if (timeLinkUp_ && timeLinkTime_.isValid()) return timeLinkTime_.addMSecs(TickCount() - timeLinkTick_);
  return QDateTime::currentDateTime();
}

// Carried on in the same way from the last valid date and time of the command channel; invalid
// until one has arrived, so the caller must test it.
QDateTime TdmNetwork::ControllerTime() const {
  if (!controllerTime_.isValid()) return {};
  return controllerTime_.addMSecs(TickCount() - controllerTick_);
}

// --- senders ---------------------------------------------------------------------

bool TdmNetwork::WriteLine(QByteArray line) {
  if (QThread::currentThread() == thread()) {
    if (ipwIPPort_->state() != QAbstractSocket::ConnectedState) return false;
    ipwIPPort_->write(line);
    Q_EMIT TxActivity();
    return true;
  }
  // Another thread: the line is written whole on the main thread, after
  // the lines queued before it.
  if (!socketOpen_.load()) return false;
  QMetaObject::invokeMethod(
      this,
      [this, line = std::move(line)] {
        if (ipwIPPort_->state() != QAbstractSocket::ConnectedState) return;
        ipwIPPort_->write(line);
        Q_EMIT TxActivity();
      },
      Qt::QueuedConnection);
  return true;
}

bool TdmNetwork::SendFields(std::initializer_list<HexValue> values) {
  if (!socketOpen_.load()) return false;
  return WriteLine(FrameLine(ValuesToHex(values)));
}

// The tail is already hex and is appended as it stands behind the converted values; converting it
// again would double its digits.
bool TdmNetwork::SendFieldsWithHex(std::initializer_list<HexValue> values, QByteArrayView hexTail) {
  if (!socketOpen_.load()) return false;
  QByteArray plain = ValuesToHex(values);
  plain.append(hexTail.data(), hexTail.size());
  return WriteLine(FrameLine(plain));
}

// The form for commands whose data is one block of hex: the word, a 00 that ends it, the data, and
// a line end of its own kind. EXEC thus starts as 45584543 followed by 00.
bool TdmNetwork::SendWordHex(QByteArrayView word, QByteArrayView hexData) {
  if (!socketOpen_.load()) return false;
  QByteArray plain = StrToHex(word);
  plain.reserve(plain.size() + 2 + hexData.size());
  plain.append("00", 2);
  plain.append(hexData.data(), hexData.size());
  return WriteLine(FrameLine(plain, TLineEnd::ZeroThenNewline));
}

bool TdmNetwork::SendUser(int hwUserId) { return SendFields({"USER", false, hwUserId}); }

// Needs connected_, so it works from a receiver of Connected onward. The crosspoints are cleared
// before the first request goes out, as clearing later could wipe replies already received. True
// means that the requests were issued, not that they were answered.
bool TdmNetwork::RequestInitialState() {
  if (!connected_) return false;
  // A full state only adds: what the controller dropped while the link was
  // down would stay unless the model forgets its crosspoints first, on
  // every (re)connection, whichever path made it.
  if (model_) model_->ClearMatrixState();
  if (RvlnMode) {
    SendFields({"GETRVLN", 0});
  } else {
    for (const char* word : {"GETMATRIX", "CRINFO", "INFOMUTES", "INFOGPIS", "INFOGPOS", "TPBUTTONS"})
      SendFields({word, 0});
  }
  for (const char* word : {"GETCONNMX", "GETPROTMX", "GETMXGAINS", "GETCRGAINS", "GETALARMS"}) SendFields({word, 0});
  SendFields({"GETTCPU", false});
  RequestVuMeters();
  RequestTasks(1, 1);
  SendFields({"GETMPXCHG", 0});
  RequestProcesses();
  RequestRealMonitorList();
  return true;
}

bool TdmNetwork::RequestVuMeters() {
  // With the link down no list would come: the model's table stays as the
  // controller last reported it.
  if (Down()) return false;
  if (ClearActiveVuMeters) ClearActiveVuMeters();
  return SendFields({"GETVUMTR", 0});
}

// The old list goes with its tasks, so pointers to them, such as those told by TaskAdded, must not
// be kept past this call.
void TdmNetwork::ClearTasks() { tasks_ = std::make_unique<TTaskList>(); }

bool TdmNetwork::RequestTasks(int daysBack, int daysAhead) {
  ClearTasks();
  return SendFields({"GETTASKS", false, Byte(daysBack), Byte(daysAhead)});
}

bool TdmNetwork::RequestProcesses() { return SendFields({"GETPROCESSES", false}); }

bool TdmNetwork::RequestRealMonitorList() {
  if (!connected_) return false;
  return SendFields({"REALMONLIST", 0});
}

bool TdmNetwork::RequestCardChanges() { return SendFields({"CARDCHANGES", 0}); }

bool TdmNetwork::RequestDateTime() { return SendFields({"GETDATETIME", false}); }

bool TdmNetwork::SendAlarmStatus(int hwEventId, int state) {
  return SendFields({"SETALARMSTATUS", false, hwEventId, Byte(state)});
}

bool TdmNetwork::SendProcessState(int tdmPos, bool on) { return SendFields({"PROCESS", false, tdmPos, on}); }

bool TdmNetwork::SendDspParameters(int processType, int tdmPos, int mode, QByteArrayView parameterHex) {
  if (processType < 0 || processType >= static_cast<int>(kProcessWords.size())) return false;
  return SendFieldsWithHex({kProcessWords[static_cast<size_t>(processType)], false, tdmPos, Byte(mode)}, parameterHex);
}

// The moment is noted whether or not the command goes out. The gain travels as one byte, so a
// negative one wraps: -6 is sent as 250. The input and output gains below follow the same rules.
bool TdmNetwork::SendCrosspointGain(int inPos, int outPos, int gain) {
  lastCrossGain_ = QDateTime::currentMSecsSinceEpoch();
  return SendFields({"SETCRGAIN", false, inPos, outPos, Byte(gain)});
}

bool TdmNetwork::SendInputGain(int tdmPos, int gain) {
  lastInputGain_ = QDateTime::currentMSecsSinceEpoch();
  return SendFields({"SETINPGAIN", false, tdmPos, Byte(gain)});
}

bool TdmNetwork::SendOutputGain(int tdmPos, int gain) {
  lastOutputGain_ = QDateTime::currentMSecsSinceEpoch();
  return SendFields({"SETOUTGAIN", false, tdmPos, Byte(gain)});
}

bool TdmNetwork::SendVuMeter(int tdmPos, bool on, bool isInput) {
  return SendFields({"ACTVUMTR", false, tdmPos, on, isInput});
}

// Each record has eight digits: four for the position, two for on, two for input. Position 18, an
// input, switched on gives 00120101. The list is asked for again afterwards even when there was
// nothing to switch; the answer then tells whether that request went out.
bool TdmNetwork::SendVuMeterList(const QList<TVuMeterLine>& lines, bool on) {
  bool sent = false;
  if (!lines.isEmpty()) {
    QByteArray records;
    records.reserve(lines.size() * 8);
    for (const TVuMeterLine& l : lines) {
      AppendHexTo(records, l.TdmPos, 4);
      AppendByte(records, on ? 1 : 0);
      AppendByte(records, l.IOType == 1 ? 1 : 0);
    }
    sent = SendFieldsWithHex({"ACTVUMTR", false}, records);
  }
  const bool requested = RequestVuMeters();
  return lines.isEmpty() ? requested : sent;
}

// The stamp 160924171820 gives the bytes 16, 9, 24, 17, 18 and 20, that is 100918111214. Six bytes
// are written in every case, so the fields behind the time keep their place.
QByteArray TdmNetwork::TaskTimes(const QString& stamp) const {
  // Six decimal pairs of "ddmmyyhhmmss", each sent as one byte.
  const QByteArray text = ToAnsi(stamp);
  QByteArrayView v(text);
  QByteArray out;
  for (int i = 0; i < 6; ++i) AppendByte(out, TakeDecimalPair(v));
  return out;
}

// Offline the task gets the next number and a copy of it goes into the list, while the caller
// keeps its own object. The plain pointer is taken before the ownership moves, so that TaskAdded
// can tell the copy that the list now holds. Online nothing is added here: the task is only sent.
bool TdmNetwork::SendTaskAdd(TTask& task) {
  if (!online_) {
    task.SetId(tasks_->Count() + 1);
    task.Origin = toUserDefined;
    auto copy = std::make_unique<TTask>(task);
    copy->Key = copy->Id;
    TTask* added = copy.get();
    std::unique_ptr<TSortItem> item = std::move(copy);
    if (tasks_->Add(item) < 0) return false;
    Q_EMIT TaskAdded(added);
    return true;
  }
  // The controller is told plain pending for a new task that is marked as the next pending one.
  const int status = task.Status == tsNextPending ? static_cast<int>(tsPending) : static_cast<int>(task.Status);
  return SendFieldsWithHex({"ADDTASK", false, static_cast<int>(task.IdSchedule), RawHex{TaskTimes(task.StartText)},
                            RawHex{TaskTimes(task.GetEndText())}, Byte(task.Conflict), Byte(status),
                            Byte(task.Priority), static_cast<int>(task.Action)},
                           task.ActionText);
}

// Offline the change is only announced, for the caller has already made it in the task itself;
// deleting and changing the status do the same below.
bool TdmNetwork::SendTaskUpdate(TTask& task) {
  if (!online_) {
    Q_EMIT TaskChanged(&task);
    return true;
  }
  return SendFieldsWithHex({"UPDTASK", false, task.Id, RawHex{TaskTimes(task.StartText)}, Byte(task.Conflict),
                            Byte(task.Status), Byte(task.Priority), static_cast<int>(task.Action)},
                           task.ActionText);
}

bool TdmNetwork::SendTaskDelete(TTask& task) {
  if (!online_) {
    Q_EMIT TaskChanged(&task);
    return true;
  }
  return SendFields({"DELTASK", false, task.Id});
}

bool TdmNetwork::SendTaskStatus(TTask& task) {
  if (!online_) {
    Q_EMIT TaskChanged(&task);
    return true;
  }
  return SendFields({"STATUSTASK", false, task.Id, Byte(task.Status)});
}

// Slots count from 1 here and from 0 on the line, so slot 1 is sent as 00. An on value other than
// 1 is sent as off.
bool TdmNetwork::SendRealMonitor(int monitorSlot, int port, int lineId, int on, int ioType) {
  return SendFields(
      {"REALMONITOR", false, Byte(monitorSlot - 1), Byte(port), lineId, Byte(on == 1 ? 1 : 0), Byte(ioType)});
}

bool TdmNetwork::SendVoipCommand(QByteArrayView word, int lineId, int direction, int activate, int localPort,
                                 int codec) {
  if (localAddress_.Hex.isEmpty()) return false;
  QByteArray hex;
  AppendHexTo(hex, lineId, 4);
  AppendByte(hex, direction == 1 ? 1 : 0);
  AppendByte(hex, activate == 1 ? 1 : 0);
  hex.append(localAddress_.Hex.toLatin1());
  AppendHexTo(hex, localPort, 4);
  AppendByte(hex, codec);
  return SendWordHex(word, hex);
}

bool TdmNetwork::SendVoipMonitor(int lineId, int direction, int activate, int localPort, int codec) {
  return SendVoipCommand("VOIPMONITOR", lineId, direction, activate, localPort, codec);
}

bool TdmNetwork::SendVoipInsert(int lineId, int direction, int activate, int localPort, int codec) {
  return SendVoipCommand("VOIPINSERT", lineId, direction, activate, localPort, codec);
}

namespace {

// {colour, user id, connection type[, comment 00]} of SETCRINFO.
QByteArray CrosspointInfoHex(const TCrosspointInfo& info) {
  QByteArray hex;
  AppendHexTo(hex, info.Colour, 8);
  AppendHexTo(hex, info.UserId, 4);
  AppendByte(hex, info.ConnectionType);
  if (!info.Comment.isEmpty()) {
    hex.append(StrToHex(info.Comment));
    hex.append("00", 2);
  }
  return hex;
}

}  // namespace

bool TdmNetwork::SendCrosspointInfo(int inPos, int outPos, const TCrosspointInfo& info) {
  QByteArray hex;
  AppendHexTo(hex, inPos, 4);
  AppendHexTo(hex, outPos, 4);
  hex.append(CrosspointInfoHex(info));
  return SendWordHex("SETCRINFO", hex);
}

// An entry is one or more records of ten digits: input, output and on. True means that the link
// was open at the start, not that each line went out.
bool TdmNetwork::SendCrosspoints(const QList<QByteArray>& entries, const TCrosspointInfo* info) {
  if (!socketOpen_.load()) return false;
  QByteArray text;
  text.reserve(2100);
  for (const QByteArray& entry : entries) {
    text.append(entry);
    // Tested after a whole entry was appended, so an entry is never split over two lines. With
    // entries of ten digits the 200th reaches 2000 and stays, and the 201st makes 2010 and sends
    // the line.
    if (text.size() > 2000) {
      SendWordHex("CROSSPOINT", text);
      text.resize(0);
    }
  }
  if (!text.isEmpty()) SendWordHex("CROSSPOINT", text);
  // The information follows once all crosspoints are sent, one line for each connected pair. Pairs
  // being disconnected are skipped, since the information describes a connection.
  if (info) {
    const QByteArray infoHex = CrosspointInfoHex(*info);
    for (const QByteArray& entry : entries) {
      QByteArrayView records(entry);
      while (!records.isEmpty()) {
        const int in = TakeHexWord(records);
        const int out = TakeHexWord(records);
        const int on = TakeHexByte(records);
        if (on != 1) continue;
        QByteArray hex;
        AppendHexTo(hex, in, 4);
        AppendHexTo(hex, out, 4);
        hex.append(infoHex);
        SendWordHex("SETCRINFO", hex);
      }
    }
  }
  return true;
}

bool TdmNetwork::SendProtections(QByteArrayView records) { return SendWordHex("MXPR", records); }

bool TdmNetwork::SendConnectPriorities(QByteArrayView records) { return SendWordHex("MXCONN", records); }

// Needs the online mode as well as an open socket, which SendWordHex tests.
bool TdmNetwork::SendExec(int actionId, int priority, bool override) {
  if (!online_) return false;
  QByteArray hex;
  AppendHexTo(hex, actionId, 4);
  AppendByte(hex, priority);
  AppendByte(hex, override ? 1 : 0);
  return SendWordHex("EXEC", hex);
}

// Slot and number count from 1 here and from 0 on the line: slot 1, number 3, on gives 000201.
bool TdmNetwork::SendGpo(int slot, int number, bool on) {
  QByteArray hex;
  AppendByte(hex, slot - 1);
  AppendByte(hex, number - 1);
  AppendByte(hex, on ? 1 : 0);
  return SendWordHex("SETGPO", hex);
}

// The changes go first, then one line for each board. The answer speaks for the changes alone.
bool TdmNetwork::SendMpxChanges(QByteArrayView changeRecords, const QList<QByteArray>& boardTexts) {
  const bool sent = SendWordHex("SETMPXCHG", changeRecords);
  for (const QByteArray& board : boardTexts) SendWordHex("MULTIPLEXER", board);
  return sent;
}

bool TdmNetwork::SendTouchPanelButtons(QByteArrayView records) {
  if (!online_ || records.isEmpty()) return false;
  return SendWordHex("TPBUTTON", records);
}

bool TdmNetwork::SendAlarmSoundAck(int userId, int a, int b, int c) {
  return SendFields({"BXALL", false, "ALSOUND", 0, userId, a, b, c});
}

}  // namespace talmaro
