#pragma once
// Activating or cancelling a new configuration on the main frame, without a
// window: a "CLIENT" link to the frame's controller that sends "NOSCAN"
// (unless skipped) and "ACTIVENEWCFG" or "CANCELNEWCFG", lists what happens
// and is done at the first of a disconnection, an error, the controller's
// "HWINFO" answer or the end of the wait. The dialog "Connecting to Frame"
// (setup/shell/uNewConfigToFrameForm.h) shows it.

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

namespace talmaro {

class TdsIni;
class TdmNetwork;

// Detaches Receiver from a setup task's link, closes the connection (what
// was sent goes out first) and frees the link once the signal it may be
// delivering is over; Link becomes null. Nothing when Link is null.
void ReleaseSetupLink(TdmNetwork*& link, QObject* receiver);

// The conversation with the controller, without a window.
class TNewConfigToFrame : public QObject {
  Q_OBJECT
 public:
  TNewConfigToFrame(const QString& address, quint16 port, bool cancel, bool skipNoScan, QObject* parent = nullptr);
  ~TNewConfigToFrame() override;

  // How long the answer is waited for, from the start.
  int WaitMs = 2000;

  QString Address() const { return address_; }
  bool Cancel() const { return cancel_; }
  bool SkipNoScan() const { return skipNoScan_; }
  // The caption of the status line: what is being done.
  QString StatusLine() const;
  // The events listed so far.
  const QStringList& Lines() const { return lines_; }
  bool Started() const { return started_; }
  bool Finished() const { return finished_; }
  bool CommandsSent() const { return commandsSent_; }
  // The activation was withheld because the program was asked to end.
  bool Withheld() const { return withheld_; }
  TdmNetwork* Link() const { return link_; }
  // The controller port the task talks to.
  quint16 Port() const { return port_; }

  // Starts the work once (later calls do nothing): the wait begins, the
  // link is made and opened; opening returns once the connection is made
  // (and the commands sent) or has failed.
  void Start();
  // Closes and frees the link.
  void CloseLink();

 Q_SIGNALS:
  void LineAdded(const QString& line);
  // The first of a disconnection, an error, HWINFO or the end of the wait.
  void Done();

 private:
  void Connect();
  void LinkConnected();
  void LinkDisconnected(int code, const QString& description);
  void LinkError(int code, const QString& description);
  void LinkHwInfo(bool flag);
  void WaitTimedOut();
  void AddLine(const QString& line);
  void Finish();

  QString address_;
  quint16 port_;
  bool cancel_;
  bool skipNoScan_;
  bool started_ = false;
  bool finished_ = false;
  bool commandsSent_ = false;
  bool withheld_ = false;
  QStringList lines_;
  QTimer* tiWaitForInfo_;
  TdmNetwork* link_ = nullptr;  // a child of this object until closed
};

// The controller port of the activation: the setup program's [SETUP] PORT.
quint16 NewConfigPort(TdsIni& settings);

}  // namespace talmaro
