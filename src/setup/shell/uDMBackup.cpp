/*
 * Packs the databases of the data folder into a backup archive named by time, and puts such an
 * archive back. Both operations first close this program's own databases and leave them closed;
 * ReopenDatabases is a separate step for the caller. A restore prepares everything in a temporary
 * folder and touches the live files last, undoing its moves if one fails. The outcome is a return
 * value, with the reason for a failure in LastError.
 */
#include "setup/shell/uDMBackup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/ZLIBArchive2.h"
#include "common/udmResources.h"
#include "database/DatabaseCopies.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "platform/FileHolders.h"
#include "platform/PrivateFiles.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "transfer/FrameDatabases.h"
#include "ui/WaitCursor.h"

namespace talmaro {

namespace {

QString WithSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The normal files "*.zdb" of a folder.
QStringList DatabaseFiles(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.zdb")}, QDir::Files, QDir::Name);
}

}  // namespace

TdmBackup::TdmBackup(TSetupSession& session)
    : BackupFolder(ProgramBackupFolder()), DataFolder(ProgramDataFolder()), session_(session) {
  // CreateBackup asks Now for the time, so assigning another function here changes the stamp a
  // backup gets.
  Now = [] { return QDateTime::currentDateTime(); };
}

// The talmaro:: prefix is needed: without it the name would find this member function, which would
// call itself without end.
QString TdmBackup::ProgramBackupFolder() { return talmaro::ProgramBackupFolder(); }
QString TdmBackup::ProgramDataFolder() { return TdmSQLEngine::MatrixDir(); }

QString TdmBackup::BackupName(const QDateTime& time) { return BackupFileName(time); }

// Without an engine there is nothing to close. The kernel tables are switched off first, while the
// engine they work on is still open.
void TdmBackup::CloseDatabases() {
  if (!session_.Engine) return;
  if (session_.Kernel) session_.Kernel->SetKernelTablesActive(false);
  session_.Engine->OpenBook(-1);
  session_.Engine->SetKernelFile(QString());
}

// Reverses the order of closing: the engine opens the kernel before the tables become active. A
// failure is logged and not passed on.
void TdmBackup::ReopenDatabases() {
  if (!session_.Engine) return;
  try {
    session_.Engine->OpenKernel();
    if (session_.Kernel) session_.Kernel->SetKernelTablesActive(true);
  } catch (const std::exception& e) {
    qCWarning(lcSetup) << "the kernel was not reopened:" << e.what();
  }
}

QDateTime TdmBackup::CreateBackup() {
  TWaitCursor wait;
  LastError.clear();
  CloseDatabases();
  // The time is taken once, so the value returned is the one the archive was packed with.
  const QDateTime time = Now();
  // Each database is packed as one committed state: the operator's program
  // may be writing the data folder's databases meanwhile.
  // (A backup that fails is logged where it is packed.)
  if (!PackBackup(DataFolder, BackupFolder, time, &LastError).isEmpty()) return time;
  // An invalid date and time means failure.
  return {};
}

bool TdmBackup::Restore() {
  TWaitCursor wait;
  LastError.clear();
  CloseDatabases();
  const QString data = WithSlash(DataFolder);
  const QString archiveName = WithSlash(BackupFolder) + FileName;
  try {
    // Failures from here on are thrown and end in the catch blocks below, which fill LastError.
    // True is returned after the last file is in place.
    if (!MakePrivateFolder(data))
      throw EZLBArchiveError(Translate(QStringLiteral("Cannot write into the folder: ")) + data);
    // The whole archive is read and checked beside the databases first.
    QTemporaryDir stage(data + QStringLiteral(".restore-XXXXXX"));
    if (!stage.isValid()) throw EZLBArchiveError(Translate(QStringLiteral("Cannot write into the folder: ")) + data);
    const QString staged = stage.path() + QLatin1Char('/');
    {
      // The inner block ends the archive object's life before the extracted files are renamed.
      TZLBArc2 archive;
      if (!archive.OpenArchive(archiveName))
        throw EZLBArchiveError(Translate(QStringLiteral("Unable to open archive %s")).replace("%s", archiveName));
      archive.ExtractAll(stage.path());
      archive.CloseArchive();
    }
    QStringList incoming;
    for (const QString& name : QDir(staged).entryList(QDir::Files, QDir::Name)) {
      const QString local = LocalDatabaseName(name);
      if (local != name && !QFile::rename(staged + name, staged + local))
        throw EZLBArchiveError(Translate(QStringLiteral("Cannot write the file: ")) + staged + local);
      // A restored database is the user's alone unless it replaces one.
      SetNewFileMode(staged + local, data + local);
      incoming << local;
    }
    // All old databases are set aside further down, so an archive without a kernel would leave the
    // data folder with none.
    if (!incoming.contains(QStringLiteral("Kernel.zdb")))
      throw EZLBArchiveError(Translate(QStringLiteral("The backup holds no kernel database.")));

    // A program that has a database open (the operator program on this
    // data folder) would go on with a file that is gone: nothing is
    // replaced under it.
    for (const QString& name : DatabaseFiles(data) + incoming) {
      // Checks the files to be moved away as well as the names to be filled. The first one held by
      // another process stops the restore before anything is moved.
      const QList<TFileHolder> holders = OtherProcessesHolding(data + name);
      if (!holders.isEmpty())
        throw EZLBArchiveError(Translate(QStringLiteral("The database %1 is open in %2; it is not replaced."))
                                   .arg(data + name, HoldersText(holders)));
    }
    // The old databases are set aside, the new ones put in place; on any
    // failure the old ones come back.
    const QString aside = staged + QStringLiteral(".old/");
    if (!QDir().mkpath(aside))
      throw EZLBArchiveError(Translate(QStringLiteral("Cannot write into the folder: ")) + aside);
    QStringList setAside, placed;
    // New files are removed first because QFile::rename does not overwrite. If Kernel.zdb is
    // placed and the next move fails, the new Kernel.zdb goes and the old one returns. The lists
    // hold completed moves only.
    auto rollBack = [&] {
      for (const QString& name : placed) QFile::remove(data + name);
      for (const QString& name : setAside) QFile::rename(aside + name, data + name);
    };
    // Takes databases the archive doesn't contain as well, so afterwards the folder holds the
    // backup's set and no mixture.
    for (const QString& name : DatabaseFiles(data)) {
      if (!QFile::rename(data + name, aside + name)) {
        rollBack();
        throw EZLBArchiveError(Translate(QStringLiteral("Cannot write the file: ")) + data + name);
      }
      setAside << name;
    }
    for (const QString& name : incoming) {
      if (!QFile::rename(staged + name, data + name)) {
        // Must come before the throw, since leaving the block deletes the temporary folder with
        // the old databases in it.
        rollBack();
        throw EZLBArchiveError(Translate(QStringLiteral("Cannot write the file: ")) + data + name);
      }
      placed << name;
    }
    return true;
  } catch (const EZLBArchiveError& e) {
    LastError = e.Message();
  } catch (const std::exception& e) {
    LastError = ExceptionText(e);
  }
  qCWarning(lcSetup) << "backup" << archiveName << "not restored:" << LastError;
  return false;
}

QDateTime MakeBackup(TSetupSession& session, const QString& dataFolder, const QString& backupFolder, QString* why) {
  TdmBackup backup(session);
  backup.DataFolder = dataFolder;
  backup.BackupFolder = backupFolder;
  const QDateTime made = backup.CreateBackup();
  // Written on success as well, so the caller's string doesn't keep an older message.
  if (why) *why = backup.LastError;
  return made;
}

// fileName is joined to backupFolder, so it is a name within that folder and not a full path.
bool RestoreBackup(TSetupSession& session, const QString& fileName, const QString& dataFolder,
                   const QString& backupFolder, QString* why) {
  TdmBackup backup(session);
  backup.FileName = fileName;
  backup.DataFolder = dataFolder;
  backup.BackupFolder = backupFolder;
  const bool done = backup.Restore();
  if (why) *why = backup.LastError;
  return done;
}

}  // namespace talmaro
