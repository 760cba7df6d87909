#pragma once
// Configuration backups: the kernel and every book database of the
// program's data folder "matrix/" packed into one ZLB archive per backup,
// "BCK-yyyymmdd-hhmmss.Talmaro" in the program's "Backup/" folder, and the
// restore of such an archive. Backups always work on the program's own data
// folder, whatever data folder the command line chose.
//
// A restore reads and checks the whole archive into a private folder
// first; the databases are replaced only when it unpacked whole and holds a
// kernel, and any failure leaves the old databases exactly as they were.

#include <QDateTime>
#include <QString>
#include <functional>

namespace talmaro {

class TSetupSession;

class TdmBackup {
 public:
  explicit TdmBackup(TSetupSession& session);

  // The folders: the program's "Backup/" and "matrix/" unless changed.
  QString BackupFolder;
  QString DataFolder;
  // The archive of a restore (a name in BackupFolder).
  QString FileName;
  // The time a backup is named after (now, unless a test sets it).
  std::function<QDateTime()> Now;
  // Why the last operation failed.
  QString LastError;

  // Closes the open book and the kernel connection.
  void CloseDatabases();
  // Makes a backup; its time, or an invalid time when it failed (nothing
  // is left behind then).
  QDateTime CreateBackup();
  // Restores FileName; false when the archive cannot be read or checked,
  // or the databases cannot be replaced (they are as they were then).
  bool Restore();
  // Opens the kernel again, with the kernel module's tables.
  void ReopenDatabases();

  // "BCK-" + time as "yyyymmdd-hhmmss" + ".Talmaro".
  static QString BackupName(const QDateTime& time);
  // The program's folders.
  static QString ProgramBackupFolder();
  static QString ProgramDataFolder();

 private:
  TSetupSession& session_;
};

// The routines of the backup utility (each makes its own module). Why a
// failed one failed goes to Why when given (empty on success).
QDateTime MakeBackup(TSetupSession& session, const QString& dataFolder, const QString& backupFolder,
                     QString* why = nullptr);
bool RestoreBackup(TSetupSession& session, const QString& fileName, const QString& dataFolder,
                   const QString& backupFolder, QString* why = nullptr);

}  // namespace talmaro
