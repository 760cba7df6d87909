#pragma once
// The level path of the VU meters: the one module that receives the VU
// level datagrams of the controller link. For now it keeps the last
// datagram text and counts what it received; the meters and their indexes
// join it later.

#include <QByteArray>
#include <QByteArrayView>

namespace talmaro {

class TdmNetwork;

class TdmVuMeters {
 public:
  // The single instance is reachable through dmVuMeters while it lives.
  TdmVuMeters();
  ~TdmVuMeters();
  TdmVuMeters(const TdmVuMeters&) = delete;
  TdmVuMeters& operator=(const TdmVuMeters&) = delete;

  // One VU level datagram: the plain hex text between its leading Q and its
  // last character. Applied unless a datagram is being applied at that
  // moment, in which case it is dropped.
  void ReceiveLevels(QByteArrayView text);

  QByteArray LastText() const { return lastText_; }
  int ReceivedCount() const { return received_; }
  int DroppedCount() const { return dropped_; }
  bool Busy() const { return busy_; }

 private:
  void ApplyLevels(QByteArrayView text);

  bool busy_ = false;
  QByteArray lastText_;
  int received_ = 0;
  int dropped_ = 0;
};

extern TdmVuMeters* dmVuMeters;

// Hands every accepted VU datagram of the link to the single TdmVuMeters
// instance, when one exists at that moment.
void RouteVuLevelsToMeters(TdmNetwork& link);

}  // namespace talmaro
