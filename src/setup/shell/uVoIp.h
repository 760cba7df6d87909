#pragma once
// One VoIP channel of a VoIP card (board model 19): its audio mode, local
// UDP port and the remote transmitter and receiver. The channels are kept
// per slot number (Slot, Channel): two VoIP cards in the same slot of two
// frames share them.

#include <QDialog>
#include <QList>
#include <QString>
#include <optional>

class QButtonGroup;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace talmaro {

class TIpAddressEdit;
class TSetupSession;

// A port as it is kept once its spin is left: 1 to 999 become 1000, an odd
// value is lowered to the even one below, an even value (and 0) stays.
int CorrectVoipPort(int value);

// A VOIP row.
struct TVoipChannelFields {
  int Slot = 0;
  int Channel = 1;  // 1 to 20
  int Codec = 0;    // 0 PCM, 1 G.711, 2 G.722
  int LocalPort = 1000;
  QString IPin = QStringLiteral("0.0.0.0");
  int PortIn = 0;
  QString IPout = QStringLiteral("0.0.0.0");
  int PortOut = 0;
  bool operator==(const TVoipChannelFields&) const = default;
};

// The row (Slot, Channel); nothing when there is none.
std::optional<TVoipChannelFields> ReadVoipChannel(TSetupSession& session, int slot, int channel);
// The RackSlot of every VoIP card, in slot order, over all frames.
QList<int> VoipCardSlots(TSetupSession& session);
// What keeps a channel from being saved, as the message to show; empty
// when it may be saved. HasSlot is false while no card is chosen; only a
// new channel is checked against the stored ones.
QString VoipChannelRefusal(TSetupSession& session, bool isNew, const TVoipChannelFields& channel, bool hasSlot);
// Inserts a new row, or updates the row (Slot, Channel) of an existing one.
// A channel out of range (channel, codec, ports, addresses) is not written
// and the answer is false.
bool WriteVoipChannel(TSetupSession& session, bool isNew, const TVoipChannelFields& channel);

class TfmVoIp : public QDialog {
  Q_OBJECT
 public:
  // Slot 0 or below: a new channel; otherwise the row (Slot, Channel).
  TfmVoIp(TSetupSession& session, int channel, int slot, QWidget* parent = nullptr);
  bool IsNew() const { return isNew_; }
  // The channel as the controls hold it.
  TVoipChannelFields Fields() const;

  QComboBox* cbSlot = nullptr;
  QSpinBox* seChannel = nullptr;
  QButtonGroup* rgAudioMode = nullptr;
  QSpinBox* seLocalPort = nullptr;
  TIpAddressEdit* edIPin = nullptr;
  QSpinBox* sePortIn = nullptr;
  TIpAddressEdit* edIPout = nullptr;
  QSpinBox* sePortOut = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  QSpinBox* PortSpin(int minimum, int value);
  void OkClick();

  TSetupSession& session_;
  bool isNew_ = true;
};

}  // namespace talmaro
