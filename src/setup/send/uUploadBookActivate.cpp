// Activating and reloading the frames over the controller link, and the
// controller test of "Start Test".

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include "common/FrameTexts.h"
#include "common/HexCodec.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/CloseSignals.h"
#include "setup/config/GenerateObject.h"
#include "setup/send/SendLog.h"
#include "setup/send/SendSession.h"
#include "setup/send/uNewConfigToFrame.h"
#include "setup/send/uUploadBook.h"
#include "transfer/FrameFolders.h"
#include "transfer/udmFTP.h"

namespace talmaro {

namespace {
constexpr int kFirmwareRecord = 30;
}  // namespace

QList<TUploadBook::TRackRow> TUploadBook::Racks() const {
  QList<TRackRow> out;
  if (!session_.Engine) return out;
  QSqlQuery q = OpenSql(session_.Engine->ConnKernel(), QStringLiteral("Select Name, IP1, ClusterIP, Port1 From Rack"));
  while (q.next())
    out << TRackRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()};
  return out;
}

void TUploadBook::AddLinkRow(const QString& text, TCheckStatus status) {
  tbCheck_->Append(checkrow::Link, text, status);
  Notify();
}

// --- the link and its waits ---------------------------------------------------------------

TdmNetwork* TUploadBook::NewLink(const QString& address, quint16 port, bool satellite) {
  FreeLink();
  auto* link = new TdmNetwork(TSetupForm{}, address, "CLCONFIG", port, this);
  // A frame that resets itself on the activation is not called again.
  link->ReconnectsItself = false;
  link_ = link;
  if (satellite)
    connect(link, &TdmNetwork::Connected, this, &TUploadBook::SatelliteLinkConnected);
  else
    connect(link, &TdmNetwork::Connected, this, &TUploadBook::LinkConnected);
  connect(link, &TdmNetwork::Disconnected, this, &TUploadBook::LinkDisconnected);
  connect(link, &TdmNetwork::ErrorOccurred, this, &TUploadBook::LinkError);
  connect(link, &TdmNetwork::FiStatusText, this,
          [this](const QByteArray& fields) { ControllerVersionReply(QString::fromLatin1(fields)); });
  return link;
}

void TUploadBook::FreeLink() { ReleaseSetupLink(link_, this); }

void TUploadBook::WaitForLink(int boundMs) {
  // The connection is made (or has failed) inside the open call; what is
  // left is the controller's answer, which may never come: the wait ends
  // at the bound whatever happens.
  const QDeadlineTimer deadline(boundMs);
  while (!LinkDone && !LinkFailed && !linkHandled_ && !deadline.hasExpired()) {
    if (session_.Engine && session_.Engine->TerminateRequested) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  if (!LinkDone && !LinkFailed && !linkHandled_)
    qCWarning(lcSend) << "send: no answer from the controller" << LinkText << "within" << boundMs << "ms";
}

void TUploadBook::StartTimeOut() {
  timeOutActive_ = true;
  const int serial = ++timeOutSerial_;
  QTimer::singleShot(TimeOutMs, this, [this, serial] {
    if (timeOutActive_ && serial == timeOutSerial_) tiTimeOutTimer();
  });
}

void TUploadBook::StopTimeOut() { timeOutActive_ = false; }

void TUploadBook::tiTimeOutTimer() {
  State.Busy = false;
  StopTimeOut();
  State.CanActivate = true;
  State.CanTest = true;
  State.ActionsOpen = true;
  // The row names the frame as the link's text does; the log adds the port
  // tried.
  qCWarning(lcSend) << "send: no connection to the controller"
                    << (link_ ? FrameAt(link_->Host(), link_->Port()) : LinkText) << "in time";
  AddLinkRow(LinkText + QStringLiteral(" :") +
                 Translate(QStringLiteral("Frame activation failed. -No response from controller-")),
             TCheckStatus::ErrorFound);
  LinkFailed = true;
}

void TUploadBook::LinkConnected() {
  StopTimeOut();
  linkConnected_ = true;
  if (!link_) return;
  if (SendMode == TSendMode::Full) {
    // The frame by its name and its cluster address as stored.
    LinkText =
        QStringLiteral(" ") + currentRack_.Name + QStringLiteral(" [") + currentRack_.ClusterIP + QStringLiteral("]");
    if (ErrorsFound || CloseSignalReceived()) {
      // A withheld activation says so and why; a close signal ends the
      // send as stopped once the frames are gone through. The close is
      // named first: the row of a frame withheld by it is an error of the
      // send for the frames after it.
      const QString why = CloseSignalReceived() ? AskedToEndText() : Translate(QStringLiteral("the send found errors"));
      qCWarning(lcSend) << "send: activation of" << link_->Host() << "withheld:" << why;
      AddLinkRow(NotActivatedText(LinkText, why), TCheckStatus::ErrorFound);
      linkHandled_ = true;
    } else {
      const QString text = Translate(QStringLiteral("Frame Configuration Activated")) + LinkText;
      link_->SendUpdateDBBroadcast();
      LinkDone = true;
      link_->SendActiveConfig(true);
      AddLinkRow(text, TCheckStatus::Completed);
    }
  } else if (SendMode == TSendMode::Partial) {
    link_->SendUpdateDBBroadcast();
    const QList<int> tags = ReloadTagList(ReloadTags);
    QStringList words;
    for (int tag : tags)
      if (tag != -1) words << ChangedSetToTags(tag);
    LinkText =
        QStringLiteral(" ") + link_->Host() + QStringLiteral(" [") + words.join(QLatin1Char(',')) + QStringLiteral("]");
    link_->SendReload(tags);
    LinkDone = true;
    AddLinkRow(Translate(QStringLiteral("Frame configuration reloaded!")) + LinkText, TCheckStatus::Completed);
  }
  QCoreApplication::processEvents();
  DelayWithEvents(ReadSetting(session_.Settings, ini::ControllerActivateConfigWait));
  QCoreApplication::processEvents();
}

void TUploadBook::SatelliteLinkConnected() {
  StopTimeOut();
  linkConnected_ = true;
  if (!link_) return;
  if (SendMode == TSendMode::Partial) {
    link_->SendReload({5});
    AddLinkRow(Translate(QStringLiteral("Frame configuration reloaded!")) + QStringLiteral(" ") + link_->Host() +
                   QStringLiteral(" [") + ChangedSetToTags(5) + QStringLiteral("]"),
               TCheckStatus::Completed);
  }
  linkHandled_ = true;
}

void TUploadBook::LinkDisconnected() { StopTimeOut(); }

void TUploadBook::LinkError() {
  StopTimeOut();
  // The wait for this frame ends here, without a row: an error row would
  // withhold the activation of every frame after it. The log names the
  // address and port tried.
  qCWarning(lcSend) << "send: the link to the controller" << LinkText << "at"
                    << (link_ ? FrameAt(link_->Host(), link_->Port()) : LinkText)
                    << (linkConnected_ ? "failed" : "failed before the frame was told anything");
  LinkFailed = true;
}

// --- activation, reload, controller test ----------------------------------------------------

void TUploadBook::ActivateFrames() {
  State.CanActivate = false;
  State.CanTest = false;
  State.ActionsOpen = false;
  State.Busy = true;
  Notify();
  for (const TRackRow& rack : Racks()) {
    FreeLink();
    // The frame's own address: a cluster address of "0.0.0.0" names no
    // frame.
    const QString address = talmaro::FrameAddress(rack.IP1, rack.ClusterIP);
    if (CheckFrameLogins(address, true)) {
      const std::unique_ptr<TdmFTP> connection = OpenFrameFolder(address, FTPPort, framefolder::Live);
      TdmFTP& ftp = *connection;
      if (ftp.Connected() && ftp.RemoteFileExists(QStringLiteral("mpxchg.cfg")) &&
          !ftp.DeleteRemoteFile(QStringLiteral("mpxchg.cfg"), false))
        qCWarning(lcSend) << "send: mpxchg.cfg stays on" << address << ":" << ftp.LastError();
      ftp.SetConnected(false);
    }
    LinkText = address;
    currentRack_ = rack;
    LinkDone = false;
    qCInfo(lcSend) << "send: activating the configuration on" << address;
    OpenConfigLink(address, static_cast<quint16>(rack.Port1), false);
  }
  EndLinkWork();
}

void TUploadBook::OpenConfigLink(const QString& address, quint16 port, bool satellite) {
  NewLink(address, port, satellite);
  LinkFailed = false;
  linkHandled_ = false;
  linkConnected_ = false;
  StartTimeOut();
  link_->OpenConfigSession();
  WaitForLink(TimeOutMs);
  StopTimeOut();
}

void TUploadBook::EndLinkWork() {
  State.Busy = false;
  State.CanActivate = false;
  State.CanSendPartial = false;
  State.CanSendFull = false;
  State.CanTest = false;
  Notify();
}

void TUploadBook::ReloadFrames() {
  State.CanActivate = false;
  State.ActionsOpen = false;
  State.Busy = true;
  Notify();
  // LinkDone keeps its value: set by the controller test or the main
  // frame's reload, it ends each wait as soon as the open call returns.
  const QString master = session_.Kernel->GetMasterRackIP();
  LinkText = master;
  OpenConfigLink(master, static_cast<quint16>(session_.Kernel->GetMasterRackPort()), false);
  for (const QString& address : AudioReloadFrames) {
    LinkText = address;
    OpenConfigLink(address, static_cast<quint16>(session_.Kernel->GetRackPortByIP(address)), true);
  }
  EndLinkWork();
}

void TUploadBook::TestController() {
  const QList<TRackRow> racks = Racks();
  if (racks.isEmpty()) return;
  const TRackRow& rack = racks.first();
  FreeLink();
  const QString address = talmaro::FrameAddress(rack.IP1, rack.ClusterIP);
  LinkText = address;
  currentRack_ = rack;
  NewLink(address, static_cast<quint16>(rack.Port1), false);
  LinkDone = false;
  LinkFailed = false;
  linkHandled_ = false;
  SendMode = TSendMode::ControllerTest;
  link_->OpenUpgradeSession();
  if (link_ && link_->IsConnected()) {
    WaitForLink(TimeOutMs);
    // A controller that took the connection and never sent its version is
    // said in the check list, by its address (the log adds the port).
    if (!LinkDone && !LinkFailed && !linkHandled_ && link_) {
      qCWarning(lcSend) << "send: no version from the controller" << FrameAt(link_->Host(), link_->Port());
      AddLinkRow(Translate(QStringLiteral("Controller %s did not answer: no version read."))
                     .replace(QStringLiteral("%s"), LinkText),
                 TCheckStatus::NotTested);
    }
  }
  FreeLink();
}

void TUploadBook::ControllerVersionReply(QString text) {
  QByteArray bytes = text.toLatin1();
  QByteArrayView s(bytes);
  while (!s.isEmpty()) {
    TakeHexByte(s);
    // The record kind: the firmware record is 30 (hex 1E).
    if (TakeHexByte(s) != kFirmwareRecord) {
      QByteArray head;
      SplitAtHexByte(255, s, head);
      continue;
    }
    s = s.sliced(std::min<qsizetype>(28, s.size()));
    QString rest = QString::fromLatin1(s.toByteArray());
    const QString version = DecodeVersionText(rest);
    session_.ControllerV2 = version.section(QLatin1Char('.'), 0, 0).toInt() > 1;
    AddLinkRow(Translate(QStringLiteral("Controller Version - %s")).replace(QStringLiteral("%s"), version),
               TCheckStatus::Completed);
    LinkDone = true;
    break;
  }
}

}  // namespace talmaro
