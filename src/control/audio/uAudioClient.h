#pragma once
// The audio client: connects the operator program to the external audio
// server ("LRMAudioServer.exe", window class "TfmAudioServer") through the
// shared-memory channel "LRM_VoIPDLL". TdmAudioClient holds the channel and
// turns the server's messages into events; TAudioClient keeps the channel
// list and the audio settings and offers what the VoIP monitor uses.
// Everything runs on the thread that made the client.

#include <QBuffer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "common/cdsIni.h"
#include "control/audio/AudioChannels.h"
#include "control/audio/AudioMessages.h"

namespace talmaro {

class TPBShareSingle;
class TPBReader;

inline constexpr const char* kAudioShareName = "LRM_VoIPDLL";
inline constexpr const char* kAudioServerClass = "TfmAudioServer";
inline constexpr const char* kAudioServerProgram = "LRMAudioServer.exe";

// Parameters of a channel creation request.
struct TClientChannelParams {
  QString LocalInterface;
  QString Codec;
  qint32 Payload = 0;
  qint32 PacketTime = 0;
  qint32 JitterMin = 0;
  qint32 JitterMax = 0;
  QString SoundDeviceIN;
  QString SoundDeviceOUT;
  qint32 OutputVolume = 0;
  qint32 SoundCardBufferDepth = 0;
  qint32 ChannelIndex = 0;
};

class TdmAudioClient : public QObject {
 public:
  // Starts the server when none runs and joins the channel.
  explicit TdmAudioClient(QObject* parent = nullptr);
  ~TdmAudioClient() override;

  // Starts "LRMAudioServer.exe" from the program's folder when no window of
  // class "TfmAudioServer" exists, and waits at most 2000 ms for its window.
  // False, with the reason in Problem, when the server is missing or does
  // not start.
  bool StartAudioServer();
  // Why the server could not be reached; empty while all is well.
  QString Problem() const { return problem_; }

  void SendHello();
  void SendClose();
  void RequestCodecs();
  void RequestInterfaces();
  void RequestInputDevices();
  void RequestOutputDevices();
  void CreateChannel(const TClientChannelParams& params, bool create);
  void DeleteChannel(int channel);
  void ConnectChannel(int channel, const QString& peer, int direction);
  void DisconnectChannel(int channel);
  bool IsForMe(qint32 id) const { return id == clientId_ || (serverId_ != 0 && id == serverId_) || id == 255; }

  qint32 ClientId() const { return clientId_; }
  qint32 ServerId() const { return serverId_; }
  TPBShareSingle& Share() { return *share_; }

  std::function<void(qint32 serverId)> OnServerHello;
  std::function<void(qint32 origin, int channel, const QString& out, const QString& in, const QString& codec,
                     int localPort, const QString& localInterface, int channelIndex)>
      OnChannelParams;
  std::function<void(qint32 origin, int channel)> OnChannelDeleted;
  std::function<void(qint32 origin, int channel)> OnChannelConnected;
  std::function<void(qint32 origin, int channel)> OnChannelDisconnected;
  std::function<void(qint32 origin, const QString& device, int volume)> OnDeviceVolume;
  std::function<void(qint32 origin, int channel, qint64 packets)> OnChannelPackets;
  std::function<void(qint32 origin, int channel, bool connected)> OnChannelIsConnected;
  std::function<void(qint32 origin, int code)> OnLastError;
  std::function<void(const QStringList& strings, int kind)> OnListReceived;
  std::function<void(qint32 origin, int channel, const QString& text, int code)> OnError;
  std::function<void(qint32 serverId)> OnServerClosed;
  std::function<void(int kind)> OnUnknownMessage;

 private:
  void Send(int kind);
  void DoWriteAll(QBuffer& stream, int& extraInfo);
  void DoReadAll(QBuffer& stream, qint32 fromHandle, int extraInfo);
  void RemoteControl(qint32 fromHandle, int param);

  std::unique_ptr<TPBShareSingle> share_;
  qint32 clientId_ = 0;
  qint32 serverId_ = 0;
  int lastKind_ = 0;
  int pendingKind_ = 0;
  QString problem_;
  TTransmission_Channel_Params outParams_;
  TTransmission_ID_Channel outId_;
  TTransmission_Channel_Connection outConnection_;
  TTransmission_Device_Volume outVolume_;
};

// One parameter set of the settings.
struct TAudioSettings {
  QString Codec;
  int MaxJitterBuffer = 250;
  int MinJitterBuffer = 40;
  int PacketTime = 20;
  int Payload = 0;
  bool SoftwareMode = true;
  int SoundCardBufferDepth = 26;
  QString AudioInput;
  QString AudioOutput;
  int OutputVolume = 65535;
};

class TAudioClient : public TVoipAudioClient {
 public:
  // Makes the data module (which starts the server and joins the channel)
  // and reads both parameter sets.
  explicit TAudioClient(const QString& localInterface);
  // Writes the normal set back, deletes the channels and leaves.
  ~TAudioClient() override;

  void SendHello() override;
  int AddChannel(const QString& remoteAddress, int remotePort, bool highQuality, int slotType) override;
  bool ConnectChannel(int channel) override;
  bool DisconnectChannel(int channel) override;
  void DeleteAllChannels() override;
  void Close() override;
  void DetachEvents();
  void WriteConfig();

  TdmAudioClient& Module() { return *module_; }
  QString Problem() const override { return module_->Problem(); }
  const QList<TChannelItem*>& Channels() const { return channels_; }
  TChannelItem* ChannelByNumber(int channel) const;
  const QStringList& Codecs() const { return codecs_; }
  const QStringList& Interfaces() const { return interfaces_; }
  const QStringList& InputDevices() const { return inputs_; }
  const QStringList& OutputDevices() const { return outputs_; }
  QString LocalInterface() const { return localInterface_; }
  const TAudioSettings& Normal() const { return normal_; }
  const TAudioSettings& HighQuality() const { return hq_; }

  TdsIni Ini;

 private:
  void BindEvents();
  void ListReceived(const QStringList& strings, int kind);

  std::unique_ptr<TdmAudioClient> module_;
  QList<TChannelItem*> channels_;
  QStringList codecs_, interfaces_, inputs_, outputs_;
  QString localInterface_;
  TAudioSettings normal_, hq_;
};

// True when Text matches Pattern anywhere, "*" in the pattern matching any
// text and "?" any character.
bool AudioMaskContains(const QString& text, const QString& pattern);

}  // namespace talmaro
