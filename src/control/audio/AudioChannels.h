#pragma once
// The audio channels of the external audio server as the VoIP monitor uses
// them: one channel item per requested channel, and the operations and
// events of the audio client that drives the server. The client itself (the
// server process and the shared-memory channel to it) implements
// TVoipAudioClient (TAudioClient, control/audio/uAudioClient.h); the VoIP
// monitor only knows this interface.

#include <QString>
#include <functional>

namespace talmaro {

// One audio channel requested from the server.
struct TChannelItem {
  int SlotType = 0;  // 0 left headphone, 1 right headphone, 2 microphone
  bool Connected = false;
  bool HighQuality = false;
  int Channel = -1;  // the server's channel number; -1 until it confirmed the creation
  int LocalPort = 0;
  QString RemoteAddress;
  int RemotePort = 0;
  int TdmPos = 0;  // the TDM position the channel serves
};

class TVoipAudioClient {
 public:
  virtual ~TVoipAudioClient() = default;

  // Greets the server.
  virtual void SendHello() = 0;
  // Requests a channel; the item is announced by OnChannelCreated once the
  // server made it. Answers the item's index.
  virtual int AddChannel(const QString& remoteAddress, int remotePort, bool highQuality, int slotType) = 0;
  // Connects the channel to the RTP peer of its item (RemoteAddress,
  // RemotePort); false when no item has this channel number.
  virtual bool ConnectChannel(int channel) = 0;
  virtual bool DisconnectChannel(int channel) = 0;
  virtual void DeleteAllChannels() = 0;
  // No more events; tells the server the client leaves.
  virtual void Close() = 0;
  // Why the server cannot be reached (missing, not starting); empty while
  // all is well.
  virtual QString Problem() const { return {}; }

  // Events, raised on the main thread.
  std::function<void(TChannelItem* item)> OnChannelCreated;
  std::function<void(TChannelItem* item)> OnChannelDeleted;
  std::function<void(TChannelItem* item)> OnChannelConnected;
  std::function<void(TChannelItem* item)> OnChannelDisconnected;
  std::function<void(int code, const QString& text, TChannelItem* item)> OnError;
};

}  // namespace talmaro
