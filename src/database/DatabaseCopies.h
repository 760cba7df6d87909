#pragma once
// Copies of database files that another program may be writing: the
// engineer's program and the operator's share one data folder, and either
// may commit while the other packs a database for the frame or for a
// backup. A file read as it stands can then mix pages from before and after
// that commit, or hold a transaction that a killed commit's hot journal
// still has to roll back. Every copy of a database is therefore taken as
// one committed state, under a read transaction of a connection of its own.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

namespace talmaro {

class THeldTempFolder;

// The content of the database file Path as one committed state. It is read
// under a read transaction of a connection of its own: the engine's shared
// lock, which no other program's commit passes, is held while the bytes are
// read through the engine's own handle of the file (a second handle of this
// process would, once closed, drop the locks this process holds on the
// file), and a hot journal a killed commit left behind is rolled back
// first. A file that is not a database is read as it stands: nothing writes
// it through the engine. False, with the reason in Why, when the file cannot
// be opened or read or stays locked past the busy wait of the programs'
// connections.
bool ReadDatabaseWhole(const QString& path, QByteArray& content, QString* why = nullptr);

// Writes ReadDatabaseWhole of Source to Target (a file made or replaced
// there, with Source's modification time); false, with the reason in Why
// and nothing left at Target, when it cannot.
bool CopyDatabaseWhole(const QString& source, const QString& target, QString* why = nullptr);

// Copies of databases of a folder, each taken as ReadDatabaseWhole takes
// it, in a private temporary folder of their own under the names they have;
// removed with the object. What packs them for the frame or a backup reads
// them there.
class TDatabaseCopies {
 public:
  TDatabaseCopies();
  ~TDatabaseCopies();
  TDatabaseCopies(const TDatabaseCopies&) = delete;
  TDatabaseCopies& operator=(const TDatabaseCopies&) = delete;

  // Copies the file Name of Folder, looked for without regard to case when
  // no file has that very name (the names callers give come from a
  // case-blind system); the copy keeps the file's own name. False, with the
  // reason in Why, when there is no such file or it cannot be copied.
  bool Add(const QString& folder, const QString& name, QString* why = nullptr);
  // The folder of the copies, ending with "/".
  QString Folder() const;

 private:
  std::unique_ptr<THeldTempFolder> folder_;
};

// --- configuration backups ------------------------------------------------------

// "BCK-" + Time as "yyyymmdd-hhmmss" + ".Talmaro".
QString BackupFileName(const QDateTime& time);
// The program's folder followed by "Backup/", where both programs keep
// configuration backups and the backup utility lists and restores them.
QString ProgramBackupFolder();
// Packs every normal file "*.zdb" of DataFolder, each copied as
// ReadDatabaseWhole copies it and stored without its path, into the new
// archive BackupFolder + BackupFileName(Time) in the existing folder
// BackupFolder. The archive's path; empty, with the
// reason in Why and nothing left behind, when there is nothing to back up,
// an archive of that name exists or anything fails.
QString PackBackup(const QString& dataFolder, const QString& backupFolder, const QDateTime& time,
                   QString* why = nullptr);

}  // namespace talmaro
