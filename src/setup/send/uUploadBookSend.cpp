// The full and the partial send, the copy of the databases and the
// generation without transfer.

#include <QCoreApplication>

#include "common/FrameTexts.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "database/DatabaseCopies.h"
#include "database/SqlHelpers.h"
#include "database/udmJQD.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/CloseSignals.h"
#include "platform/DialogService.h"
#include "setup/config/udmGenerateMXConfig.h"
#include "setup/send/SendLog.h"
#include "setup/send/SendSession.h"
#include "setup/send/uNewConfigToFrame.h"
#include "setup/send/uUploadBook.h"
#include "transfer/FrameDatabases.h"
#include "transfer/FrameFolders.h"
#include "transfer/udmFTP.h"

namespace talmaro {

TUploadBook::TSendEnd::~TSendEnd() {
  // Archives a send made ahead and did not use are of no further use.
  if (Send.packing_.valid()) Send.TakePackedDatabases();
  Send.State.Busy = false;
  Send.SetSending(false);
}

std::unique_ptr<TdmGenerateMXConfig> TUploadBook::MakeGenerator(bool progress) {
  auto gen = std::make_unique<TdmGenerateMXConfig>(session_.Engine.get(), session_.Kernel.get());
  gen->Supports1024 = Supports1024;
  gen->ControllerV2 = session_.ControllerV2;
  gen->OnMessage = [this](const QString& text) { GeneratorMessage(text); };
  gen->OnNotice = [this](const QString& text) { GeneratorNotice(text); };
  gen->SetHost(FrameAddress);
  gen->FTPPort = FTPPort;
  if (progress) {
    gen->OnSubProgress = [this](int percent, const QString& text) { UpdateProgress(percent, text); };
    gen->OnProgress = [this](int percent, const QString& text) { GenerateProgress(percent, text); };
  }
  return gen;
}

void TUploadBook::FreeGenerator() {
  try {
    gen_.reset();
  } catch (const std::exception& e) {
    qCWarning(lcSend) << "send: freeing the generator:" << e.what();
  }
}

void TUploadBook::FullSend(bool silent) {
  // With [FTP] SENDCHECK on (the default) the frame swaps its folders itself
  // when it activates. Every bar starts again from zero.
  const bool sendCheck = ReadSetting(session_.Settings, ini::FtpSendCheck);
  State.Build.Position = State.Update.Position = State.Save.Position = 0;
  OverallProgress = 0;
  UpdateOverallProgress();
  // A silent send (unattended, or a partial send the user turned into a full
  // one) asks nothing.
  if (!silent && !Ask(Translate(QStringLiteral("Really Send Configuration & Reset Frame(s)?")), mbYesNoCancel)) return;
  // One dialog serves one send: neither the send nor the test may start
  // again from here.
  State.CanSendFull = false;
  State.CanTest = false;
  Notify();
  FrameAddress = session_.Kernel->GetMasterRackIP();
  const QString frameName = session_.Kernel->GetMasterRackName();
  // Nothing is sent without a single main frame, nor when a frame did not
  // answer and the user chose not to go on without it.
  if (FrameAddress.isEmpty()) {
    Inform(Translate(QStringLiteral("Error in frames configuration! Only one main frame can exist!")),
           MsgDlgType::Information);
    return;
  }
  if (!CheckFrameLogins(FrameAddress, true)) {
    Inform(Translate(QStringLiteral("Cannot connect to frame!")), MsgDlgType::Information);
    return;
  }
  // The send's progress shows from here; every end of the send ends it
  // again (TSendEnd).
  State.Busy = true;
  TSendEnd end{*this};
  SetSending(true);
  State.CanActivate = true;
  State.Build.Position = 0;
  State.Build.Max = 100;
  gen_ = MakeGenerator();
  // A frame with a high-speed router board is told nothing about scanning.
  skipNoScan_ = gen_->KernelHasRouterBoard();
  // A configuration still waiting on the main frame would be activated
  // together with this one.
  if (sendCheck) {
    TNewConfigToFrame cancel(FrameAddress, NewConfigPort(session_.Settings), true, skipNoScan_);
    cancel.WaitMs = NewConfigWaitMs;
    cancel.Start();
    cancel.CloseLink();
  }
  StoppableSendStep([&] { FullSendBuildAndSave(sendCheck, frameName); });
}

void TUploadBook::StoppableSendStep(const std::function<void()>& step) {
  // An error ends the send; its row says why (a refusal has listed its
  // reason already), and the generator lets go of its connections.
  try {
    step();
  } catch (const EGenerateRefusal&) {
    FreeGenerator();
    throw;
  } catch (const std::exception& e) {
    qCWarning(lcSend) << "send: stopped:" << e.what();
    GeneratorMessage(ExceptionText(e));
    FreeGenerator();
    throw;
  }
}

void TUploadBook::FullSendBuildAndSave(bool sendCheck, const QString& frameName) {
  gen_->Generate(true, true);
  const bool proceed = !gen_->Refused;
  // A close signal is looked at between every two steps of the send, and
  // once more right before the activation: nothing after it reaches a frame.
  StopIfAskedToEnd();
  if (proceed) PackDatabasesAhead();
  // Every file to its frame. With [SWITCHING] SAVE on, the switching
  // database takes the main frame's lines too, and keeps them only when every
  // file arrived.
  if (proceed) {
    std::unique_ptr<TdmJQD> jqd;
    if (ReadSetting(session_.Settings, ini::SwitchingSave)) {
      jqd = std::make_unique<TdmJQD>();
      jqd->OpenFrame(FrameAddress, frameName);
      gen_->JQD = jqd.get();
    }
    gen_->SaveAll();
    if (jqd) {
      gen_->JQD = nullptr;
      if (gen_->SaveComplete())
        jqd->Commit();
      else
        jqd->Rollback();
    }
    // A frame the user chose to go on without gets none of its files.
    for (const QString& frame : gen_->FailedFrames())
      qCWarning(lcSend) << "send: the frame" << frame << "did not get the whole configuration";
    StopIfAskedToEnd();
  }
  // The packed kernel and book go into "matrix.new" beside the files.
  if (proceed) AddSaveRow(CopyDatabases(FrameAddress, true));
  StopIfAskedToEnd();
  // The save is over: its progress goes and the user need wait no more.
  State.SaveRows = 0;
  State.Busy = false;
  SetSending(false);
  // Without its marker every control station fetches the new databases at
  // its next start; CONFIG.NEW carries the time of this configuration.
  QDateTime configTime = QDateTime::currentDateTime();
  if (proceed) {
    if (!DeleteLVCFiles(FrameAddress, FTPPort)) qCWarning(lcSend) << "send: station markers left on" << FrameAddress;
    configTime = gen_->SaveNewConfigMarker();
  }
  StopIfAskedToEnd();
  // The main frame is committed while the generator still knows what it
  // sent there; only then is the generator freed.
  bool committed = true;
  if (proceed && !sendCheck) committed = CommitMainFrame();
  FreeGenerator();
  // The frames activate the new configuration: the main frame alone when it
  // swaps its folders itself, else every frame. The feedback then hears of
  // the configuration's time (an unattended send reports it and this
  // program's id to its caller).
  if (proceed) {
    if (sendCheck) {
      ActivateMainFrameByClient();
    } else {
      if (!committed) {
        qCWarning(lcSend) << "send: the main frame" << FrameAddress << "kept its configuration";
        GeneratorMessage(Translate(QStringLiteral("Cannot activate the configuration on frame %1.")).arg(FrameAddress));
      }
      ActivateFrames();
      StopIfAskedToEnd();
    }
    feedback_->ConfigurationSent(configTime);
  }
}

void TUploadBook::ActivateMainFrameByClient() {
  const QString frame = QStringLiteral(" ") + session_.Kernel->GetMasterRackName() + QStringLiteral(" [") +
                        FrameAddress + QStringLiteral("]");
  if (ErrorsFound) {
    qCWarning(lcSend) << "send: activation of" << FrameAddress << "withheld: the send found errors";
    AddLinkRow(NotActivatedText(frame, Translate(QStringLiteral("the send found errors"))), TCheckStatus::ErrorFound);
    return;
  }
  // A close signal that came after the last step withholds the activation
  // all the same: the row says so and the send ends as stopped.
  auto withheldByClose = [&] {
    qCWarning(lcSend) << "send: activation of" << FrameAddress << "withheld: the program was asked to end";
    AddLinkRow(NotActivatedText(frame, AskedToEndText()), TCheckStatus::ErrorFound);
    StopIfAskedToEnd();
  };
  if (CloseSignalReceived()) withheldByClose();
  qCInfo(lcSend) << "send: activating the new configuration on" << FrameAddress;
  TNewConfigToFrame activate(FrameAddress, NewConfigPort(session_.Settings), false, skipNoScan_);
  activate.WaitMs = NewConfigWaitMs;
  feedback_->RunNewConfig(activate);
  activate.CloseLink();
  // Withheld by the link at the last moment, or the link never made as the
  // close ends every event loop.
  if (activate.Withheld() || (!activate.CommandsSent() && CloseSignalReceived())) withheldByClose();
  if (activate.CommandsSent()) {
    AddLinkRow(Translate(QStringLiteral("Frame Configuration Activated")) + frame, TCheckStatus::Completed);
  } else {
    qCWarning(lcSend) << "send: ACTIVENEWCFG did not reach" << FrameAt(FrameAddress, activate.Port());
    AddLinkRow(FrameAddress + QStringLiteral(" :") +
                   Translate(QStringLiteral("Frame activation failed. -No response from controller-")),
               TCheckStatus::ErrorFound);
  }
}

bool TUploadBook::CommitMainFrame() {
  if (ReadSetting(session_.Settings, ini::FtpSendCheck)) return true;
  if (!CheckFrameLogins(FrameAddress, true)) return false;
  DelayWithEvents(CommitDelayMs);
  if (!gen_) return false;
  // The generator's commit renames the folders only when "matrix.new"
  // holds every file it put there, and puts "matrix" back when the last
  // rename fails.
  return gen_->CommitFrame(FrameAddress);
}

void TUploadBook::PartialSend() {
  // Every step starts again from zero.
  OverallProgress = 0;
  State.Build.Position = 0;
  State.CanSendPartial = false;
  State.Update.Position = State.Save.Position = 0;
  UpdateOverallProgress();
  Notify();
  // Not sending leaves "Save Configuration && Reload" disabled: one
  // dialog serves one send.
  if (!Ask(Translate(QStringLiteral("Really Send Configuration & Reload Frame(s) Changes?")), mbYesNoCancel)) return;
  // Nothing is sent without a single main frame.
  FrameAddress = session_.Kernel->GetMasterRackIP();
  if (FrameAddress.isEmpty()) {
    Inform(Translate(QStringLiteral("Error in frames configuration! Only one main frame can exist!")),
           MsgDlgType::Information);
    return;
  }
  // Every end of the send from here ends its progress (TSendEnd). Nothing
  // is sent when a frame did not answer and the user chose not to go on
  // without it.
  State.Busy = true;
  TSendEnd end{*this};
  if (!CheckFrameLogins(FrameAddress, true)) {
    Inform(Translate(QStringLiteral("Cannot connect to frame!")), MsgDlgType::Information);
    return;
  }
  // A partial send activates nothing: the frames reload what changed.
  SetSending(true);
  State.ActionsOpen = false;
  State.CanActivate = false;
  UpdateOverallProgress();
  State.Build.Max = 100;
  gen_ = MakeGenerator();
  bool proceed = false;
  StoppableSendStep([&] {
    // A partial build is refused when a hardware file of the frame would
    // change: the comparison has listed each one.
    gen_->Generate(false, true);
    proceed = !gen_->Refused;
    if (proceed) PackDatabasesAhead();
    // Only the files a partial send may change go; the reload tags of those
    // that differed tell the frames what to reload.
    if (proceed) {
      gen_->SaveChanged();
      ReloadTags = gen_->ChangedSet;
      AudioReloadFrames = gen_->AudioChangedSatellites;
    }
  });
  // The packed kernel and book go straight into the live "matrix" folder.
  if (proceed) AddSaveRow(CopyDatabases(FrameAddress, false));
  SetSending(false);
  State.SaveRows = 0;
  // Without its marker every control station fetches the new databases at
  // its next start.
  if (proceed) {
    if (!DeleteLVCFiles(FrameAddress, FTPPort)) qCWarning(lcSend) << "send: station markers left on" << FrameAddress;
    gen_->SaveNewConfigMarker();
  }
  FreeGenerator();
  if (proceed) ReloadFrames();
  // A refused partial send may become a full one, which asks nothing more.
  if (!proceed && Ask(Translate(QStringLiteral(
                          "Can not generate partial config and reload because you have \nchanged things related "
                          "to hardware information such as board \nconfig or matrix size. To apply changes you "
                          "must generate and \nreset frame(s). Do you want to generate and reset config?.")),
                      mbYes | mbNo | mbCancel | mbAbort)) {
    // The comparison's rows stay errors of this send: the full send saves
    // the files, and its activation is withheld.
    SendMode = TSendMode::Full;
    FullSend(true);
  }
}

void TUploadBook::PackDatabasesAhead() {
  if (!session_.Engine || !ReadSetting(session_.Settings, ini::FtpSendDb)) return;
  const QString local = session_.Engine->DataDir;
  const QString book = ActiveBookFileName(false);
  try {
    packing_ = std::async(std::launch::async, [local, book] {
      // Packed from copies taken as committed states: the operator's
      // program may be writing the databases meanwhile.
      TDatabaseCopies copies;
      auto pack = [&](const QString& name) -> std::shared_ptr<const TPackedAhead> {
        QString why;
        if (copies.Add(local, name, &why)) return TdmFTP::PackAhead(copies.Folder(), name);
        qCWarning(lcSend) << "send:" << name << "not packed ahead:" << why;
        return nullptr;
      };
      return TPackedDatabases{pack(QStringLiteral("Kernel.zdb")), pack(book)};
    });
  } catch (const std::exception& e) {
    qCWarning(lcSend) << "send: the databases are packed when they are copied:" << e.what();
  }
}

TUploadBook::TPackedDatabases TUploadBook::TakePackedDatabases() {
  if (!packing_.valid()) return {};
  try {
    return packing_.get();
  } catch (const std::exception& e) {
    qCWarning(lcSend) << "send: packing the databases ahead failed:" << e.what();
    return {};
  }
}

bool TUploadBook::CopyDatabases(const QString& address, bool intoNew) {
  if (!ReadSetting(session_.Settings, ini::FtpSendDb)) {
    State.Save.Position = 100;
    UpdateOverallProgress();
    Notify();
    return true;
  }
  bool result = false;
  try {
    // The same way into the frame's folder as the generator's files take.
    const std::unique_ptr<TdmFTP> connection =
        OpenFrameFolder(address, FTPPort, intoNew ? framefolder::New : framefolder::Live);
    TdmFTP& ftp = *connection;
    if (ftp.Connected()) {
      const QString local = session_.Engine->DataDir;
      State.Save.Position = 0;
      UpdateOverallProgress();
      State.Save.Position = 20;
      Notify();
      // The operator's program may be committing to the databases: each
      // goes as a copy taken as one committed state, without closing this
      // program's connections.
      TDatabaseCopies copies;
      const auto upload = [&](const QString& name, const TPackedAhead* packedAhead) {
        QString why;
        if (!copies.Add(local, name, &why)) {
          qCWarning(lcSend) << "send:" << name << "cannot be copied:" << why;
          return false;
        }
        if (ftp.UploadPacked(copies.Folder(), name, packedAhead)) return true;
        qCWarning(lcSend) << "send:" << name << "did not reach" << address << ":" << ftp.LastError();
        return false;
      };
      if (ftp.RemoteFileExists(QStringLiteral("Kernel.cfg"))) ftp.DeleteRemoteFile(QStringLiteral("Kernel.cfg"), false);
      // The archives packed while the configuration uploaded, when the
      // copies still hold what they were packed from.
      const TPackedDatabases ahead = TakePackedDatabases();
      const bool kernel = upload(QStringLiteral("Kernel.zdb"), ahead.Kernel.get());
      State.Save.Position = 50;
      Notify();
      const QString packed = ActiveBookFileName(true);
      if (ftp.RemoteFileExists(packed)) ftp.DeleteRemoteFile(packed, false);
      const bool book = upload(ActiveBookFileName(false), ahead.Book.get());
      SetSendProgress(100);
      result = kernel && book;
    } else {
      qCWarning(lcSend) << "send: no FTP log-on to" << address << "for the databases:" << ftp.LastError();
    }
    ftp.SetConnected(false);
  } catch (const std::exception& e) {
    qCWarning(lcSend) << "send: copying the databases to" << address << "failed:" << e.what();
    result = false;
  }
  if (!result) Inform(Translate(QStringLiteral("Error copying database in frame!")), MsgDlgType::Error);
  return result;
}

QString TUploadBook::ActiveBookFileName(bool packed) {
  const QVariant id =
      session_.Engine ? SqlValue(session_.Engine->ConnBook(), QStringLiteral("Select idBook from books where IsActive"))
                      : QVariant();
  return QStringLiteral("book") + QString::number(id.toInt()) +
         (packed ? QStringLiteral(".cfg") : QStringLiteral(".zdb"));
}

void TUploadBook::GenerateOnly(bool testMode) {
  const QString master = session_.Kernel ? session_.Kernel->GetMasterRackIP() : QString();
  tbCheck_->Append(
      checkrow::Generation,
      (testMode ? QStringLiteral("Mode Test. Not send to %1 Frame") : QStringLiteral("Updating tdms into %1 Frame"))
          .arg(master),
      TCheckStatus::NotTested);
  Notify();
  struct TEnd {
    TUploadBook& b;
    ~TEnd() {
      b.feedback_->GenerationEnded();
      b.FreeGenerator();
    }
  } end{*this};
  // Nothing is sent, so nothing shows the progress of a send: the rows
  // carry what the build says.
  gen_ = MakeGenerator(false);
  gen_->Supports1024 = true;
  gen_->Generate(true, false);
}

}  // namespace talmaro
