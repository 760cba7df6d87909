/*
 * Runs the client side of the audio server over a shared-memory channel: it starts the server if
 * needed, sends requests for channels and turns the server's messages into events. A request goes
 * from TAudioClient to TdmAudioClient, which fills a message field and calls Send; WriteAll then
 * calls back into DoWriteAll to store it with its kind. Answers come in through DoReadAll, which
 * accepts a server by its hello, and reach the handlers set by BindEvents. There a channel is
 * first known by its index in channels_ and, after the server's answer, by the server's number.
 */
#include "control/audio/uAudioClient.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "common/SettingsKeys.h"
#include "control/audio/AudioLog.h"
#include "control/audio/PBShare.h"
#include "platform/DialogService.h"
#include "platform/ProgramPaths.h"
#include "platform/ShareWindow.h"

namespace talmaro {

namespace {

constexpr int kNoKind = 65535;
constexpr int kServerStartWaitMs = 2000;
const QString kDefaultCodec = QString::fromLatin1(ini::AudioNormal.codec.def);
const QString kDefaultDevice = QString::fromLatin1(ini::AudioNormal.audioInput.def);

TAudioSettings ReadSettings(TdsIni& ini, const ini::AudioConfigKeys& k) {
  TAudioSettings s;
  s.Codec = ReadSetting(ini, k.codec);
  s.MaxJitterBuffer = ReadSetting(ini, k.maxJitterBuffer);
  s.MinJitterBuffer = ReadSetting(ini, k.minJitterBuffer);
  s.PacketTime = ReadSetting(ini, k.packetTime);
  s.Payload = ReadSetting(ini, k.payload);
  s.SoftwareMode = ReadSetting(ini, k.softwareMode);
  s.SoundCardBufferDepth = ReadSetting(ini, k.soundCardBufferDepth);
  s.AudioInput = ReadSetting(ini, k.audioInput);
  s.AudioOutput = ReadSetting(ini, k.audioOutput);
  s.OutputVolume = ReadSetting(ini, k.outputVolume);
  ReadSetting(ini, k.createChannelKeepVolume);
  return s;
}

bool ContainsNoCase(const QStringList& list, const QString& value) { return list.contains(value, Qt::CaseInsensitive); }

}  // namespace

// Turns the mask into a regular expression: a star becomes .*, a question mark becomes a dot and
// the rest is escaped, so the dots of an address match only dots. The expression is not anchored,
// so the mask a.b is found in a.b.c.d without a star at its end.
bool AudioMaskContains(const QString& text, const QString& pattern) {
  QString rx;
  for (QChar c : pattern) {
    if (c == QLatin1Char('*'))
      rx += QStringLiteral(".*");
    else if (c == QLatin1Char('?'))
      rx += QLatin1Char('.');
    else
      rx += QRegularExpression::escape(QString(c));
  }
  return QRegularExpression(rx).match(text).hasMatch();
}

// --- data module ----------------------------------------------------------------------

TdmAudioClient::TdmAudioClient(QObject* parent) : QObject(parent), share_(std::make_unique<TPBShareSingle>()) {
  StartAudioServer();
  // DoReadAll compares senders with clientId_, so it is set before Open, as are the handlers:
  // content already in the channel may be read while joining.
  clientId_ = share_->Handle();
  share_->SetShareName(QString::fromLatin1(kAudioShareName));
  share_->OnRemoteControl = [this](qint32 from, int param) { RemoteControl(from, param); };
  share_->OnDoReadAll = [this](QBuffer& stream, TPBReader&, qint32 from, int extra) { DoReadAll(stream, from, extra); };
  share_->OnDoWriteAll = [this](QBuffer& stream, TPBWriter&, int& extra) { DoWriteAll(stream, extra); };
  // A failed open is kept in problem_ instead of thrown; the object still exists, and Send refuses
  // requests while the channel is not open.
  try {
    share_->Open();
  } catch (const std::exception& e) {
    problem_ = QStringLiteral("The audio channel could not be opened: %1").arg(ExceptionText(e));
    qCWarning(lcAudio) << problem_;
  }
}

TdmAudioClient::~TdmAudioClient() {
  try {
    share_->Close();
  } catch (const std::exception& e) {
    qCWarning(lcAudio) << "audio channel closed with an error:" << e.what();
  }
}

// A window of the server's class is the sign that it runs, so a second start is not attempted.
// After a launch it polls every 10 ms, blocking the caller, until such a window appears or the
// wait is over; a timeout leaves the launched process running.
bool TdmAudioClient::StartAudioServer() {
  const QString cls = QString::fromLatin1(kAudioServerClass);
  if (!TShareWindow::EnumWindows(cls).isEmpty()) return true;
  const QString program = ProgramFolder() + QString::fromLatin1(kAudioServerProgram);
  if (!QFileInfo(program).isExecutable()) {
    problem_ = QStringLiteral("The audio server %1 is missing.").arg(program);
    qCWarning(lcAudio) << problem_;
    return false;
  }
  qint64 pid = 0;
  // A process of its own, in a new session (its own process group), with
  // no arguments; it outlives the client.
  if (!QProcess::startDetached(program, {}, ProgramFolder(), &pid)) {
    problem_ = QStringLiteral("The audio server %1 did not start.").arg(program);
    qCWarning(lcAudio) << problem_;
    return false;
  }
  qCInfo(lcAudio) << "audio server started:" << program << "process" << pid;
  QDeadlineTimer deadline(kServerStartWaitMs);
  while (TShareWindow::EnumWindows(cls).isEmpty()) {
    if (deadline.hasExpired()) {
      problem_ = QStringLiteral("The audio server %1 did not answer.").arg(program);
      qCWarning(lcAudio) << problem_;
      return false;
    }
    QThread::msleep(10);
  }
  return true;
}

// These requests have no content, so they go out as remote controls with the kind alone; the lists
// come back as messages of the same kind through DoReadAll.
void TdmAudioClient::SendHello() { share_->SendRemoteControl(akHello, 0, false, false); }
void TdmAudioClient::SendClose() { share_->SendRemoteControl(akClose, 0, false, false); }
void TdmAudioClient::RequestCodecs() { share_->SendRemoteControl(akCodecList, 0, false, false); }
void TdmAudioClient::RequestInterfaces() { share_->SendRemoteControl(akInterfaceList, 0, false, false); }
void TdmAudioClient::RequestInputDevices() { share_->SendRemoteControl(akInputDeviceList, 0, false, false); }
void TdmAudioClient::RequestOutputDevices() { share_->SendRemoteControl(akOutputDeviceList, 0, false, false); }

// pendingKind_ has to be set before WriteAll, because DoWriteAll picks the message field by it. It
// is reset on each way out, also when WriteAll throws before the handler has run. Errors are
// logged and not passed on, so a caller learns of success only from the server's answer.
void TdmAudioClient::Send(int kind) {
  pendingKind_ = kind;
  if (!share_->IsOpen()) {
    qCWarning(lcAudio) << "audio request" << kind << "not sent: the channel is not open";
    pendingKind_ = kNoKind;
    return;
  }
  try {
    share_->WriteAll();
  } catch (const std::exception& e) {
    qCWarning(lcAudio) << "audio request" << kind << "not sent:" << e.what();
  }
  pendingKind_ = kNoKind;
}

void TdmAudioClient::CreateChannel(const TClientChannelParams& p, bool create) {
  outParams_.ClientId = clientId_;
  outParams_.Channel = 0;
  outParams_.LocalPort = 0;
  outParams_.LocalInterface = p.LocalInterface;
  outParams_.Codec = p.Codec;
  outParams_.Payload = p.Payload;
  outParams_.PacketTime = p.PacketTime;
  outParams_.JitterMin = p.JitterMin;
  outParams_.JitterMax = p.JitterMax;
  outParams_.SoundDeviceIN = p.SoundDeviceIN;
  outParams_.SoundDeviceOUT = p.SoundDeviceOUT;
  outParams_.OutputVolume = p.OutputVolume;
  outParams_.SoundCardBufferDepth = p.SoundCardBufferDepth;
  outParams_.ChannelIndex = p.ChannelIndex;
  Send(create ? akCreateChannel : akChannelParams);
}

void TdmAudioClient::DeleteChannel(int channel) {
  outId_.ClientId = clientId_;
  outId_.Channel = channel;
  Send(akDeleteChannel);
}

void TdmAudioClient::ConnectChannel(int channel, const QString& peer, int direction) {
  outConnection_.ClientId = clientId_;
  outConnection_.Channel = channel;
  outConnection_.RemotePeer = peer;
  outConnection_.Direction = direction;
  Send(akConnectChannel);
}

void TdmAudioClient::DisconnectChannel(int channel) {
  outId_.ClientId = clientId_;
  outId_.Channel = channel;
  Send(akDisconnectChannel);
}

void TdmAudioClient::DoWriteAll(QBuffer& stream, int& extraInfo) {
  extraInfo = pendingKind_;
  QByteArray bytes;
  switch (pendingKind_) {
    case akChannelParams:
    case akCreateChannel:
      outParams_.SaveToStream(bytes);
      break;
    case akDeleteChannel:
    case akDisconnectChannel:
    case akChannelPackets:
    case akChannelIsConnected:
      outId_.SaveToStream(bytes);
      break;
    case akConnectChannel:
      outConnection_.SaveToStream(bytes);
      break;
    case akDeviceVolume:
    case akDeviceVolume2:
      outVolume_.SaveToStream(bytes);
      break;
    default:
      break;  // the block becomes empty
  }
  stream.write(bytes);
  pendingKind_ = kNoKind;
}

// The check against 0 keeps a close from counting as the server's while none has said hello.
// serverId_ is kept after the close, and a new server with another handle replaces it by its
// hello.
void TdmAudioClient::RemoteControl(qint32 fromHandle, int param) {
  if (param == akClose && fromHandle == serverId_ && serverId_ != 0) {
    qCInfo(lcAudio) << "the audio server left";
    if (OnServerClosed) OnServerClosed(serverId_);
  }
}

void TdmAudioClient::DoReadAll(QBuffer& stream, qint32 fromHandle, int extraInfo) {
  if (fromHandle == clientId_) return;  // the content found when joining
  // Until a participant says hello its messages are ignored. A hello from a new handle makes that
  // one the server, and the former one is then ignored unless it says hello again.
  if (fromHandle != serverId_) {
    if (extraInfo == akHello) {
      serverId_ = fromHandle;
      qCInfo(lcAudio) << "audio server" << serverId_ << "said hello";
      if (OnServerHello) OnServerHello(serverId_);
    }
    return;
  }
  lastKind_ = extraInfo;
  const QByteArray bytes = stream.data();
  // A message that does not load whole is dropped: acting on it would use
  // the fields of the one before.
  auto load = [&](TComm& m) {
    QString why;
    if (m.LoadFromStream(bytes, &why)) return true;
    qCWarning(lcAudio) << "audio server message of kind" << extraInfo << "dropped:" << why;
    return false;
  };
  switch (extraInfo) {
    case akChannelParams:
    case akCreateChannel: {
      TTransmission_Channel_Params m;
      if (!load(m)) return;
      // Errors are reported before the check of ClientId, so OnError hears of them whichever
      // client they are for. This message passes -1 for the channel, which TAudioClient turns into
      // a null item.
      if (m.HasError()) {
        if (OnError) OnError(m.OriginClientId, -1, m.ErrorText, m.ErrorCode);
      } else if (m.Channel >= 0 && IsForMe(m.ClientId) && OnChannelParams) {
        OnChannelParams(m.OriginClientId, m.Channel, m.SoundDeviceOUT, m.SoundDeviceIN, m.Codec, m.LocalPort,
                        m.LocalInterface, m.ChannelIndex);
      }
      return;
    }
    case akDeleteChannel:
    case akConnectChannel:
    case akDisconnectChannel: {
      TTransmission_ID_Channel m;
      if (!load(m)) return;
      if (m.HasError()) {
        if (OnError) OnError(m.OriginClientId, m.Channel, m.ErrorText, m.ErrorCode);
        return;
      }
      if (m.Channel < 0 || !IsForMe(m.ClientId)) return;
      const auto& event = extraInfo == akDeleteChannel    ? OnChannelDeleted
                          : extraInfo == akConnectChannel ? OnChannelConnected
                                                          : OnChannelDisconnected;
      if (event) event(m.OriginClientId, m.Channel);
      return;
    }
    case akDeviceVolume:
    case akDeviceVolume2: {
      TTransmission_Device_Volume m;
      if (!load(m)) return;
      if (m.HasError()) {
        if (OnError) OnError(m.OriginClientId, -1, m.ErrorText, m.ErrorCode);
      } else if (m.Volume != -1 && IsForMe(m.ClientId) && OnDeviceVolume) {
        OnDeviceVolume(m.OriginClientId, m.Device, m.Volume);
      }
      return;
    }
    case akChannelPackets: {
      TTransmission_Packets_Channel m;
      if (!load(m)) return;
      if (m.HasError()) {
        if (OnError) OnError(m.OriginClientId, m.Channel, m.ErrorText, m.ErrorCode);
      } else if (IsForMe(m.ClientId) && OnChannelPackets) {
        OnChannelPackets(m.OriginClientId, m.Channel, m.Packets);
      }
      return;
    }
    case akChannelIsConnected: {
      TTransmission_Channel_IsConnected m;
      if (!load(m)) return;
      if (m.HasError()) {
        if (OnError) OnError(m.OriginClientId, m.Channel, m.ErrorText, m.ErrorCode);
      } else if (m.Channel >= 0 && IsForMe(m.ClientId) && OnChannelIsConnected) {
        OnChannelIsConnected(m.OriginClientId, m.Channel, m.Connected);
      }
      return;
    }
    // A repeated hello from the server already known does nothing, so the lists are not requested
    // again.
    case akHello:
      return;
    case akLastError: {
      TTransmission_Last_Error m;
      if (!load(m)) return;
      if (IsForMe(m.ClientId) && OnLastError) OnLastError(m.OriginClientId, m.LastError);
      return;
    }
    // Lists are not checked against ClientId, so one addressed to another client is taken as well.
    // The kind goes along, as the four lists share one event.
    case akCodecList:
    case akInterfaceList:
    case akInputDeviceList:
    case akOutputDeviceList: {
      TTransmissionLibraryStringListValues m;
      if (!load(m)) return;
      if (m.HasError()) {
        if (OnError) OnError(m.ClientId, -1, m.ErrorText, m.ErrorCode);
      } else if (OnListReceived) {
        OnListReceived(m.Values, extraInfo);
      }
      return;
    }
    default:
      if (OnUnknownMessage) OnUnknownMessage(extraInfo);
  }
}

// --- client ---------------------------------------------------------------------------

TAudioClient::TAudioClient(const QString& localInterface)
    : module_(std::make_unique<TdmAudioClient>()), localInterface_(localInterface) {
  BindEvents();
  normal_ = ReadSettings(Ini, ini::AudioNormal);
  hq_ = ReadSettings(Ini, ini::AudioHighQuality);
}

// The order matters. Events are detached before the delete requests, so an answer cannot run the
// OnChannelDeleted handler and free items while DeleteAllChannels walks the list. The module goes
// next, which closes the channel, and the items are freed last.
TAudioClient::~TAudioClient() {
  WriteConfig();
  DetachEvents();
  DeleteAllChannels();
  module_.reset();
  qDeleteAll(channels_);
  channels_.clear();
}

void TAudioClient::BindEvents() {
  TdmAudioClient& m = *module_;
  m.OnServerHello = [this](qint32) {
    module_->RequestCodecs();
    module_->RequestInterfaces();
    module_->RequestInputDevices();
    module_->RequestOutputDevices();
  };
  m.OnListReceived = [this](const QStringList& strings, int kind) { ListReceived(strings, kind); };
  m.OnChannelParams = [this](qint32 origin, int channel, const QString&, const QString&, const QString&, int localPort,
                             const QString&, int channelIndex) {
    // Only answers to this client's own requests are taken, and the index is range-checked because
    // it comes from shared memory. Until this point the item has Channel -1, so the events that
    // look up a number cannot find it.
    if (origin != module_->ClientId() || channelIndex < 0 || channelIndex >= channels_.size()) return;
    TChannelItem* item = channels_[channelIndex];
    item->Channel = channel;
    item->LocalPort = localPort;
    if (OnChannelCreated) OnChannelCreated(item);
  };
  m.OnChannelDeleted = [this](qint32, int channel) {
    TChannelItem* item = ChannelByNumber(channel);
    if (!item) return;
    // The handler runs while the item is still alive and in the list; its pointer must not be kept
    // after this call.
    if (OnChannelDeleted) OnChannelDeleted(item);
    channels_.removeOne(item);
    delete item;
  };
  m.OnChannelConnected = [this](qint32, int channel) {
    TChannelItem* item = ChannelByNumber(channel);
    if (!item) return;
    item->Connected = true;
    if (OnChannelConnected) OnChannelConnected(item);
  };
  m.OnChannelDisconnected = [this](qint32 origin, int channel) {
    TChannelItem* item = ChannelByNumber(channel);
    if (!item) return;
    item->Connected = false;
    // The flag follows the server whoever asked, but the event is raised only for a disconnect
    // this client requested.
    if (origin == module_->ClientId() && OnChannelDisconnected) OnChannelDisconnected(item);
  };
  m.OnChannelIsConnected = [this](qint32, int channel, bool connected) {
    if (TChannelItem* item = ChannelByNumber(channel)) item->Connected = connected;
  };
  m.OnDeviceVolume = [this](qint32, const QString& device, int volume) {
    if (device == normal_.AudioOutput) normal_.OutputVolume = volume;
  };
  m.OnError = [this](qint32, int channel, const QString& text, int code) {
    qCInfo(lcAudio) << "audio server error" << code << text;
    // Items still waiting for their number also hold -1, so looking up -1 would name the first of
    // them by mistake; such errors get a null item instead.
    if (OnError) OnError(code, text, channel >= 0 ? ChannelByNumber(channel) : nullptr);
  };
}

void TAudioClient::DetachEvents() {
  TdmAudioClient& m = *module_;
  m.OnServerHello = nullptr;
  m.OnChannelParams = nullptr;
  m.OnChannelDeleted = nullptr;
  m.OnChannelConnected = nullptr;
  m.OnChannelDisconnected = nullptr;
  m.OnDeviceVolume = nullptr;
  m.OnChannelPackets = nullptr;
  m.OnChannelIsConnected = nullptr;
  m.OnLastError = nullptr;
  m.OnListReceived = nullptr;
  m.OnError = nullptr;
  m.OnServerClosed = nullptr;
  m.OnUnknownMessage = nullptr;
}

// Keeps the list and replaces a setting that the server does not offer: a saved input device that
// is gone becomes the default one. Only normal_ is corrected, and names are compared without case.
void TAudioClient::ListReceived(const QStringList& strings, int kind) {
  switch (kind) {
    case akCodecList:
      codecs_ = strings;
      if (!ContainsNoCase(codecs_, normal_.Codec)) normal_.Codec = kDefaultCodec;
      break;
    case akInterfaceList: {
      interfaces_ = strings;
      // The first two octets of the local interface, looked for in the
      // server's addresses.
      const QStringList parts = localInterface_.split(QLatin1Char('.'));
      // An interface a.b.c.d gives the head a.b; with fewer than three parts the head stays empty
      // and the loopback address is used below. The empty head must be skipped, since an empty
      // mask would match any address.
      const QString head = parts.size() >= 3 ? parts[0] + QLatin1Char('.') + parts[1] : QString();
      bool found = false;
      if (!head.isEmpty())
        for (const QString& address : interfaces_)
          if (AudioMaskContains(address, head)) {
            found = true;
            break;
          }
      if (!found) localInterface_ = QStringLiteral("127.0.0.1");
      break;
    }
    case akInputDeviceList:
      inputs_ = strings;
      if (!ContainsNoCase(inputs_, normal_.AudioInput)) normal_.AudioInput = kDefaultDevice;
      break;
    case akOutputDeviceList:
      outputs_ = strings;
      if (!ContainsNoCase(outputs_, normal_.AudioOutput)) normal_.AudioOutput = kDefaultDevice;
      break;
    default:
      break;
  }
}

// Saves normal_ alone, including values that ListReceived replaced and the volume reported by the
// server.
void TAudioClient::WriteConfig() {
  const ini::AudioConfigKeys& k = ini::AudioNormal;
  WriteSetting(Ini, k.codec, normal_.Codec);
  WriteSetting(Ini, k.maxJitterBuffer, normal_.MaxJitterBuffer);
  WriteSetting(Ini, k.minJitterBuffer, normal_.MinJitterBuffer);
  WriteSetting(Ini, k.outputVolume, normal_.OutputVolume);
  WriteSetting(Ini, k.packetTime, normal_.PacketTime);
  WriteSetting(Ini, k.payload, normal_.Payload);
  WriteSetting(Ini, k.softwareMode, normal_.SoftwareMode);
  WriteSetting(Ini, k.soundCardBufferDepth, normal_.SoundCardBufferDepth);
  WriteSetting(Ini, k.audioInput, normal_.AudioInput);
  WriteSetting(Ini, k.audioOutput, normal_.AudioOutput);
}

TChannelItem* TAudioClient::ChannelByNumber(int channel) const {
  for (TChannelItem* item : channels_)
    if (item->Channel == channel) return item;
  return nullptr;
}

void TAudioClient::SendHello() { module_->SendHello(); }

// Returns the index in channels_, not the server's number, which arrives later in OnChannelParams.
// ConnectChannel and DisconnectChannel need that number, so they have to wait for
// OnChannelCreated.
int TAudioClient::AddChannel(const QString& remoteAddress, int remotePort, bool highQuality, int slotType) {
  const TAudioSettings& set = highQuality ? hq_ : normal_;
  TClientChannelParams p;
  p.LocalInterface = localInterface_;
  p.Codec = set.Codec;
  p.Payload = set.Payload;
  p.PacketTime = set.PacketTime;
  p.JitterMin = set.MinJitterBuffer;
  p.JitterMax = set.MaxJitterBuffer;
  p.SoundDeviceIN = set.AudioInput;
  p.SoundDeviceOUT = set.AudioOutput;
  p.OutputVolume = set.OutputVolume;
  p.SoundCardBufferDepth = set.SoundCardBufferDepth;
  // The headphone sides are devices of their own ("Default L", plus "S" in
  // software mode); the microphone's output is the normal device.
  const QString soft = normal_.SoftwareMode ? QStringLiteral("S") : QString();
  // With the output Default, slot 0 gives "Default L", and slot 1 in software mode gives "Default
  // RS". Slot 2 takes the normal output even for high quality; other slots keep the output of the
  // chosen settings.
  if (slotType == 0 || slotType == 1)
    p.SoundDeviceOUT =
        QStringLiteral("%1 %2%3").arg(set.AudioOutput, slotType == 0 ? QStringLiteral("L") : QStringLiteral("R"), soft);
  else if (slotType == 2)
    p.SoundDeviceOUT = normal_.AudioOutput;
  auto* item = new TChannelItem;
  item->SlotType = slotType;
  item->HighQuality = highQuality;
  item->Channel = -1;
  item->RemoteAddress = remoteAddress;
  item->RemotePort = remotePort;
  channels_ << item;
  // The item is appended before the request is sent, so the answer finds it at this index: with
  // two items present the new one gets 2.
  p.ChannelIndex = static_cast<qint32>(channels_.size() - 1);
  module_->CreateChannel(p, true);
  return p.ChannelIndex;
}

// True means that the request was handed on, not that the connection stands; that is told by
// OnChannelConnected.
bool TAudioClient::ConnectChannel(int channel) {
  TChannelItem* item = ChannelByNumber(channel);
  if (!item) return false;
  const int direction = item->SlotType <= 1 ? 2 : item->SlotType == 2 ? 1 : 3;
  module_->ConnectChannel(channel, QStringLiteral("rtp:%1:%2").arg(item->RemoteAddress).arg(item->RemotePort),
                          direction);
  return true;
}

// An unknown number counts as already disconnected, so nothing is sent and the result is still
// true.
bool TAudioClient::DisconnectChannel(int channel) {
  if (ChannelByNumber(channel)) module_->DisconnectChannel(channel);
  return true;
}

// Only sends the requests; the items go when the answers arrive or in the destructor. Walking from
// the end keeps the remaining indexes valid should an item be removed meanwhile.
void TAudioClient::DeleteAllChannels() {
  for (qsizetype i = channels_.size() - 1; i >= 0; --i) module_->DeleteChannel(channels_[i]->Channel);
}

// Detaching first means that no answer reaches the handlers during or after the goodbye; the
// constructor is what binds them.
void TAudioClient::Close() {
  DetachEvents();
  module_->SendClose();
}

}  // namespace talmaro
