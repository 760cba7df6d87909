/*
 * Fetches the frame's databases by FTP and swaps them for the local ones, asking the user before
 * anything local is touched. Run goes through the questions, the log-on and the check for a
 * configuration, and each of these can end it early with its own result. After that it lets go of
 * the open kernel and book, downloads into a temporary folder and calls ReplaceDatabases, which
 * renames the files into place or undoes its renames. Both add their error texts to failures_, and
 * whether that list is empty decides between Done and Failed.
 */
#include "setup/shell/FrameConfigReader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/FrameTexts.h"
#include "common/udmResources.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "platform/FileHolders.h"
#include "platform/PrivateFiles.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "transfer/FrameDatabases.h"
#include "transfer/FrameFolders.h"
#include "transfer/udmFTP.h"
#include "ui/WaitCursor.h"

namespace talmaro {

// The session is kept by reference, so it must outlive the reader.
TFrameConfigReader::TFrameConfigReader(TSetupSession& session, int ftpPort) : session_(session), port_(ftpPort) {}

void TFrameConfigReader::Progress(const QString& text, int percent) {
  if (OnProgress) OnProgress(text, percent);
}

TFrameConfigReader::TResult TFrameConfigReader::Run() {
  // A reader can be run again: Failures and Replaced describe the latest run only.
  failures_.clear();
  replaced_.clear();
  // Every question that leads to the local data being replaced defaults to No.
  if (MessageDlg(Translate(QStringLiteral("Really download data from frame? All local configuration will be lost.")),
                 MsgDlgType::Warning, mbYesNoCancel, mbNo) != mrYes)
    return Declined;
  const QString address = session_.Kernel->GetMasterRackIP();
  if (address.isEmpty()) {
    MessageDlg(Translate(QStringLiteral("No rack IP.")), MsgDlgType::Error, mbCancel);
    return NoAddress;
  }
  Progress(QStringLiteral("Logging into frame (FTP)"), -1);
  const std::unique_ptr<TdmFTP> connection = OpenFrameFolder(address, port_, framefolder::Live);
  TdmFTP& ftp = *connection;
  if (!ftp.Connected()) {
    // The log names the address and port tried.
    qCWarning(lcSetup) << "reading the configuration: no FTP log-on at" << FrameAt(address, port_) << ftp.LastError();
    MessageDlg(Translate(QStringLiteral("Cannot connect to frame!")), MsgDlgType::Information, mbOK);
    return NotConnected;
  }
  if (!ftp.RemoteFileExists(QStringLiteral("Kernel.cfg")) && !ftp.RemoteFileExists(QStringLiteral("Kernel.zdb"))) {
    MessageDlg(Translate(QStringLiteral("No configurations on frame!")), MsgDlgType::Information, mbOK);
    ftp.SetConnected(false);
    return NoConfigurations;
  }
  // The second question is asked only after a Yes to the first. The kernel is still open here, so
  // declining needs no reopening.
  if (MessageDlg(Translate(QStringLiteral("Are you sure you want to read all frame configurations?")),
                 MsgDlgType::Warning, mbYesNoCancel, mbNo) != mrYes ||
      MessageDlg(Translate(QStringLiteral("CAUTION: All local data will be lost! Continue anyway?")),
                 MsgDlgType::Warning, mbYesNoCancel, mbNo) != mrYes) {
    ftp.SetConnected(false);
    return Declined;
  }

  TWaitCursor wait;
  TdmSQLEngine& engine = *session_.Engine;
  // The tables are deactivated and the book and kernel files unset before any file is renamed
  // below. OpenKernel further down brings the kernel back on success and failure alike; Run does
  // not set a book again.
  session_.Kernel->SetKernelTablesActive(false);
  engine.SetBookFile(QString());
  engine.OpenBookId = -1;
  engine.SetKernelFile(QString());
  // The folder must end in a slash, because ReplaceDatabases forms each path by plain joining,
  // target + name.
  const QString target = QFileInfo(engine.DataDir + QStringLiteral("Kernel.zdb")).absolutePath() + QLatin1Char('/');
  Progress(QString(), 10);
  Progress(QStringLiteral("Downloading files... "), 40);

  TResult result = Done;
  {
    // Beside the databases, so that they are replaced by renaming.
    QTemporaryDir stage(target + QStringLiteral(".frame-XXXXXX"));
    if (!stage.isValid()) {
      failures_ << Translate(QStringLiteral("No folder for the download in %1")).arg(QDir::toNativeSeparators(target));
    } else {
      const QString folder = stage.path() + QLatin1Char('/');
      if (!DownloadFrameDatabases(ftp, folder)) failures_ << ftp.LastError();
      // An incomplete download never reaches the local files; the temporary folder is removed with
      // its contents at the end of this block.
      if (failures_.isEmpty()) ReplaceDatabases(folder, target);
    }
    if (!failures_.isEmpty()) result = Failed;
  }

  Progress(QStringLiteral("Opening Kernel "), 90);
  // An exception from reopening is only logged and does not change the result, so the closing
  // message still tells how the replacement went.
  try {
    engine.OpenKernel();
    session_.Kernel->SetKernelTablesActive(true);
  } catch (const std::exception& e) {
    qCWarning(lcSetup) << "reopening the kernel after the download:" << e.what();
  }
  Progress(QString(), 100);
  ftp.SetConnected(false);
  if (result == Failed) {
    qCWarning(lcSetup) << "reading the configuration from" << address << "failed:" << failures_;
    MessageDlg(Translate(QStringLiteral("The configuration was not read from the frame; the local data are "
                                        "unchanged.")) +
                   QLatin1Char('\n') + failures_.join(QLatin1Char('\n')),
               MsgDlgType::Error, mbOK);
  } else {
    // A long download ends with a word, not only with its progress window
    // going away.
    MessageDlg(Translate(QStringLiteral("The configuration was read from the frame: %1"))
                   .arg(replaced_.join(QStringLiteral(", "))),
               MsgDlgType::Information, mbOK);
  }
  return result;
}

// Works in passes: bring the names into local form and collect them, refuse if the kernel is
// absent or a target is held elsewhere, and only then move files.
bool TFrameConfigReader::ReplaceDatabases(const QString& stage, const QString& target) {
  // The databases that arrived, by the names the programs open them under.
  QStringList files;
  for (const QString& name : QDir(stage).entryList(QDir::Files, QDir::Name)) {
    if (!name.endsWith(QStringLiteral(".zdb"), Qt::CaseInsensitive)) continue;
    const QString local = LocalDatabaseName(name);
    if (local != name && !QFile::rename(stage + name, stage + local)) {
      failures_ << Translate(QStringLiteral("%1 could not be replaced")).arg(name);
      return false;
    }
    files << local;
  }
  if (!files.contains(QStringLiteral("Kernel.zdb"))) {
    failures_ << Translate(QStringLiteral("The frame sent no kernel database."));
    return false;
  }
  // A program that has a database open (the operator program on this data
  // folder) would go on with a file that is gone and fail every write.
  for (const QString& name : files) {
    const QList<TFileHolder> holders = OtherProcessesHolding(target + name);
    if (!holders.isEmpty()) {
      failures_ << Translate(QStringLiteral("The database %1 is open in %2; it is not replaced."))
                       .arg(target + name, HoldersText(holders));
      return false;
    }
  }
  // Each old file is set aside first, so that a failure puts every one back.
  QStringList moved, setAside;
  // The new files must go first, because QFile::rename does not overwrite. If the second of two
  // files fails, the first new one is removed and then both ".old" files get their names back.
  auto rollBack = [&] {
    for (const QString& name : moved) QFile::remove(target + name);
    for (const QString& name : setAside) QFile::rename(target + name + QStringLiteral(".old"), target + name);
  };
  for (const QString& name : files) {
    const QString local = target + name;
    SetNewFileMode(stage + name, local);
    // A leftover ".old" file would make the rename below fail.
    QFile::remove(local + QStringLiteral(".old"));
    if (QFileInfo::exists(local)) {
      if (!QFile::rename(local, local + QStringLiteral(".old"))) {
        failures_ << Translate(QStringLiteral("%1 could not be replaced")).arg(name);
        rollBack();
        return false;
      }
      setAside << name;
    }
    if (!QFile::rename(stage + name, local)) {
      failures_ << Translate(QStringLiteral("%1 could not be replaced")).arg(name);
      rollBack();
      return false;
    }
    moved << name;
  }
  // The old copies are given up only once all new files are in place.
  for (const QString& name : setAside) QFile::remove(target + name + QStringLiteral(".old"));
  replaced_ = files;
  return true;
}

}  // namespace talmaro
