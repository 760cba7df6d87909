#pragma once
// The clock link: a second TCP text-line link to the frame controller, on
// the clock port, with the framing of the command channel and a short reply
// table of its own. The controller tells it its system time (SYSTIME, TIME)
// and may set the computer's clock (DATETIME).

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include "common/HexCodec.h"
#include "control/core/ComputerClock.h"
#include "control/core/LineFraming.h"

class QTcpSocket;

namespace talmaro {

class TdmNET : public QObject {
  Q_OBJECT
 public:
  // Stores the values and fills the reply table; nothing is opened.
  TdmNET(const QString& host, const QByteArray& helloText, quint16 port, QObject* parent = nullptr);
  ~TdmNET() override;

  // Opens or closes the connection; errors are swallowed (they surface as
  // the Error and Disconnected signals).
  void SetConnected(bool active);
  bool IsConnected() const { return connected_; }

  // When connected, writes "Q" + scrambled ValuesToHex(values) + "\n";
  // answers whether the connection was open.
  bool SendRecord(std::initializer_list<HexValue> values);
  // GET_SYSTEM_TIME then GET_READ_TIME, each with the flag as a Boolean.
  void RequestTimes(bool flag);

  // The receive procedure of one line (line end removed).
  void ipwIPPortDataIn(QByteArrayView line);

  QString Host() const { return host_; }
  quint16 Port() const { return port_; }

  // How DATETIME sets the computer's clock (failures ignored).
  TClockSetter ClockSetter = SetSystemClock;

 Q_SIGNALS:
  void Connected();
  void Disconnected(int code, const QString& description);
  void Error(int code, const QString& description);
  // Kind 1 SYSTIME, 2 TIME.
  void TimeReceived(int kind, const QDateTime& time);
  void DataReceived(const QByteArray& fields);
  void StatusReceived(int status);

 private:
  void ipwIPPortConnected();
  void ipwIPPortDisconnected();
  void ReadLines();

  QString host_;
  QByteArray helloText_;
  quint16 port_;
  bool connected_ = false;
  QTcpSocket* socket_;
  TLineBuffer lines_;
  QByteArray line_;
  QByteArray plain_;
};

}  // namespace talmaro
