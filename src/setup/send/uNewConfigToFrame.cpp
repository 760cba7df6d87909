/*
 * Holds one short conversation with a frame's controller: connect, send the activation or the
 * cancellation, wait for the outcome. Start sets the timer and opens the link; from then on the
 * link's signals and the timer drive the work. Each handler adds its lines and, except after a
 * normal connection, calls Finish, which sets finished_ so that whatever arrives later is ignored.
 * The link stays open after Done until CloseLink or the destructor releases it.
 */
#include "setup/send/uNewConfigToFrame.h"

#include <QTimer>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "platform/CloseSignals.h"
#include "setup/send/SendLog.h"

namespace talmaro {

// --- the conversation ------------------------------------------------------------

TNewConfigToFrame::TNewConfigToFrame(const QString& address, quint16 port, bool cancel, bool skipNoScan,
                                     QObject* parent)
    : QObject(parent),
      address_(address),
      port_(port),
      cancel_(cancel),
      skipNoScan_(skipNoScan),
      tiWaitForInfo_(new QTimer(this)) {
  tiWaitForInfo_->setSingleShot(true);
  connect(tiWaitForInfo_, &QTimer::timeout, this, &TNewConfigToFrame::WaitTimedOut);
}

TNewConfigToFrame::~TNewConfigToFrame() { CloseLink(); }

QString TNewConfigToFrame::StatusLine() const {
  return Translate(cancel_ ? QStringLiteral("Canceling Last Sending. Connecting to Frame. Please wait a moment...")
                           : QStringLiteral("Activating Last Sending. Connecting to Frame. Please wait a moment..."));
}

void TNewConfigToFrame::Start() {
  if (started_) return;
  started_ = true;
  // The wait begins before the connection is opened, so it covers the connecting as well; a
  // connection that fails inside Connect stops it again through Finish.
  tiWaitForInfo_->start(WaitMs);
  Connect();
}

void TNewConfigToFrame::Connect() {
  auto* link = new TdmNetwork(TSetupForm{}, address_, "CLIENT", port_, this);
  // Stored and wired up before SetConnected, because the signals can arrive while that call is
  // still running and LinkConnected needs link_.
  link_ = link;
  connect(link, &TdmNetwork::Connected, this, &TNewConfigToFrame::LinkConnected);
  connect(link, &TdmNetwork::Disconnected, this, &TNewConfigToFrame::LinkDisconnected);
  connect(link, &TdmNetwork::ErrorOccurred, this, &TNewConfigToFrame::LinkError);
  connect(link, &TdmNetwork::HardwareInformation, this, &TNewConfigToFrame::LinkHwInfo);
  link->SetConnected(true);
}

void TNewConfigToFrame::LinkConnected() {
  if (finished_ || !link_) return;
  AddLine(Translate(QStringLiteral("Connected ")) + QStringLiteral("OK"));
  // The program was asked to end while the link was being made: the
  // activation is withheld, the last moment it can be.
  if (!cancel_ && CloseSignalReceived()) {
    withheld_ = true;
    qCWarning(lcSend) << "ACTIVENEWCFG withheld from" << address_ << ": the program was asked to end";
    AddLine(Translate(QStringLiteral("Not activated: the program was asked to end.")));
    Finish();
    return;
  }
  commandsSent_ = cancel_ ? link_->SendCancelNewConfig(skipNoScan_) : link_->SendActivateNewConfig(skipNoScan_);
  qCInfo(lcSend) << (cancel_ ? "CANCELNEWCFG" : "ACTIVENEWCFG") << "to" << address_
                 << (commandsSent_ ? "sent" : "not sent");
  // A wait that is still running is not started anew, so the time spent on connecting counts
  // against WaitMs.
  if (!tiWaitForInfo_->isActive()) tiWaitForInfo_->start(WaitMs);
}

void TNewConfigToFrame::LinkDisconnected(int, const QString& description) {
  if (finished_) return;
  AddLine(Translate(QStringLiteral("Disconnected ")) + description);
  Finish();
}

void TNewConfigToFrame::LinkError(int, const QString& description) {
  if (finished_) return;
  qCWarning(lcSend) << "link to" << address_ << "failed:" << description;
  AddLine(Translate(QStringLiteral("Error ")) + description);
  Finish();
}

void TNewConfigToFrame::LinkHwInfo(bool flag) {
  if (finished_) return;
  AddLine(Translate(QStringLiteral("Support for 1024x1024 : ")) +
          (flag ? QStringLiteral("True") : QStringLiteral("False")));
  Finish();
}

void TNewConfigToFrame::WaitTimedOut() {
  if (finished_) return;
  qCWarning(lcSend) << "no answer from the controller at" << address_;
  AddLine(Translate(QStringLiteral("TIMED OUT. Probably the controller you are ")));
  AddLine(Translate(QStringLiteral("trying to connect has OLD firmware version ")));
  Finish();
}

void TNewConfigToFrame::AddLine(const QString& line) {
  lines_ << line;
  Q_EMIT LineAdded(line);
}

void TNewConfigToFrame::Finish() {
  // Set before Done goes out, so that a receiver that closes the link does not cause a second
  // ending.
  finished_ = true;
  tiWaitForInfo_->stop();
  Q_EMIT Done();
}

void ReleaseSetupLink(TdmNetwork*& link, QObject* receiver) {
  if (!link) return;
  TdmNetwork* released = link;
  // The caller's pointer is cleared first, so a nested call finds null and does nothing. The
  // receiver is detached before the closing, so it does not hear of the disconnection it caused
  // itself.
  link = nullptr;
  released->disconnect(receiver);
  released->SetConnected(false);
  // The link may be delivering one of its own signals right now.
  released->deleteLater();
}

void TNewConfigToFrame::CloseLink() { ReleaseSetupLink(link_, this); }

quint16 NewConfigPort(TdsIni& settings) { return static_cast<quint16>(ReadSetting(settings, ini::SetupPort)); }

}  // namespace talmaro
