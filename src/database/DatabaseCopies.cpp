/*
 * Copies database files whole while other programs may be using them, and packs such copies into a
 * backup archive. A copy is read under SQLite's shared lock through the engine's own file handle,
 * held in memory, then written to its target in one replacement. PackBackup gathers copies in a
 * temporary folder and adds them to the archive from there, so the archive never reads the live
 * files. Failures travel up as false or an empty string, with the reason in the optional why text.
 */
#include "database/DatabaseCopies.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/ZLIBArchive2.h"
#include "common/udmResources.h"
#include "database/DatabaseLog.h"
#include "platform/ProgramPaths.h"
#include "platform/TempFolders.h"

namespace talmaro {

namespace {

// As long as the programs' own connections wait for another program's lock.
constexpr int kBusyWaitMs = 5000;
// The bytes read through the engine's handle at a time.
constexpr qint64 kReadChunk = 1 << 20;

void SetWhy(QString* why, const QString& text) {
  if (why) *why = text;
}

// A connection of its own to one file, closed with the object.
class TCopyConnection {
 public:
  explicit TCopyConnection(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Read-write, so that a hot journal can be rolled back; a file the
    // user may only read is read all the same.
    for (const int flags : {SQLITE_OPEN_READWRITE, SQLITE_OPEN_READONLY}) {
      // Neither set of flags includes SQLITE_OPEN_CREATE, so a missing file gives an error instead
      // of a new empty database.
      rc_ = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
      if (rc_ == SQLITE_OK) break;
      // SQLite usually hands back a handle even when opening fails, and it has to be closed before
      // the next attempt overwrites db_.
      sqlite3_close(db_);
      db_ = nullptr;
    }
    if (db_) sqlite3_busy_timeout(db_, kBusyWaitMs);
  }
  ~TCopyConnection() {
    // Ending the transaction releases the shared lock; until then other programs cannot commit
    // their changes to the file.
    if (inTransaction_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  TCopyConnection(const TCopyConnection&) = delete;
  TCopyConnection& operator=(const TCopyConnection&) = delete;

  bool IsOpen() const { return db_ != nullptr; }
  QString Error() const {
    // After a failed open db_ is null, so the text comes from the code kept in rc_.
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc_));
  }

  // Begins a transaction and reads the schema, which takes the shared lock
  // (after rolling back a hot journal) and keeps it until the transaction
  // ends. SQLITE_OK, SQLITE_NOTADB for a file that is not a database, or
  // the engine's error.
  int BeginReading() {
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return sqlite3_errcode(db_);
    // Set before the schema is read, so the destructor ends the transaction even when that read
    // fails.
    inTransaction_ = true;
    return sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK
               ? SQLITE_OK
               : sqlite3_errcode(db_);
  }

  // The file's bytes through the engine's own handle of it.
  bool ReadFile(QByteArray& content, QString& why) {
    // A second handle opened with QFile would be risky: on POSIX systems, closing any descriptor
    // of a file drops all the locks the process holds on it, including the shared lock this read
    // depends on.
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods) {
      why = Translate(QStringLiteral("The database engine gives no handle of the file."));
      return false;
    }
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || size < 0 || size > kMaxContent) {
      why = Translate(QStringLiteral("The size of the file cannot be read."));
      return false;
    }
    content.resize(static_cast<qsizetype>(size));
    // A file of 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB. A short read is not SQLITE_OK in
    // SQLite, so a file that ends early fails the copy instead of leaving zeros in it.
    for (qint64 at = 0; at < size; at += kReadChunk) {
      const int amount = static_cast<int>(qMin(kReadChunk, size - at));
      if (file->pMethods->xRead(file, content.data() + at, amount, at) != SQLITE_OK) {
        content.clear();
        why = Translate(QStringLiteral("The file cannot be read."));
        return false;
      }
    }
    return true;
  }

 private:
  // The most a database copied into memory may hold.
  static constexpr qint64 kMaxContent = qint64(1) << 31;

  sqlite3* db_ = nullptr;
  int rc_ = SQLITE_OK;
  bool inTransaction_ = false;
};

QString WithSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

// The connection lives until the function returns, so the lock taken by BeginReading covers the
// whole of ReadFile. On failure content is left empty.
bool ReadDatabaseWhole(const QString& path, QByteArray& content, QString* why) {
  content.clear();
  const QString cannot = Translate(QStringLiteral("Cannot read the file: ")) + path;
  if (!QFileInfo(path).isFile()) {
    SetWhy(why, Translate(QStringLiteral("File not found: ")) + path);
    return false;
  }
  TCopyConnection connection(path);
  if (!connection.IsOpen()) {
    SetWhy(why, cannot + QStringLiteral(" (") + connection.Error() + QLatin1Char(')'));
    qCWarning(lcDb).noquote() << cannot << connection.Error();
    return false;
  }
  const int begun = connection.BeginReading();
  // Not a failure: the bytes are still read below, so a file in another format is copied
  // unchanged.
  if (begun == SQLITE_NOTADB)
    qCInfo(lcDb).noquote() << path << "is not a database; it is copied as it stands";
  else if (begun != SQLITE_OK) {
    SetWhy(why, cannot + QStringLiteral(" (") + connection.Error() + QLatin1Char(')'));
    qCWarning(lcDb).noquote() << cannot << connection.Error();
    return false;
  }
  QString failed;
  if (!connection.ReadFile(content, failed)) {
    SetWhy(why, cannot + QStringLiteral(" (") + failed + QLatin1Char(')'));
    qCWarning(lcDb).noquote() << cannot << failed;
    return false;
  }
  return true;
}

bool CopyDatabaseWhole(const QString& source, const QString& target, QString* why) {
  QByteArray content;
  if (!ReadDatabaseWhole(source, content, why)) return false;
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed write
  // leaves an earlier target as it was.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
    SetWhy(why, Translate(QStringLiteral("Cannot write the file: ")) + target);
    qCWarning(lcDb).noquote() << "the copy of" << source << "cannot be written to" << target;
    return false;
  }
  // The source's modification time can be set only after commit has put the file in place. Failing
  // to set it does not fail the copy, whose content is already complete.
  QFile written(target);
  if (written.open(QIODevice::ReadWrite))
    written.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
  return true;
}

TDatabaseCopies::TDatabaseCopies() : folder_(std::make_unique<THeldTempFolder>()) {}

TDatabaseCopies::~TDatabaseCopies() = default;

QString TDatabaseCopies::Folder() const { return folder_->Path() + QLatin1Char('/'); }

bool TDatabaseCopies::Add(const QString& folder, const QString& name, QString* why) {
  if (!folder_->IsValid()) {
    SetWhy(why, folder_->ErrorString());
    return false;
  }
  const QDir dir(folder);
  QString found = name;
  if (!QFileInfo(dir.filePath(name)).isFile()) {
    found.clear();
    // Reached only when the exact name is missing, as on a case-sensitive file system. If several
    // entries differ only in case, the last one listed is taken, and the copy keeps the spelling
    // found on disk.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
      if (entry.compare(name, Qt::CaseInsensitive) == 0) found = entry;
  }
  if (found.isEmpty()) {
    SetWhy(why, Translate(QStringLiteral("File not found: ")) + dir.filePath(name));
    return false;
  }
  return CopyDatabaseWhole(dir.filePath(found), folder_->FilePath(found), why);
}

// --- configuration backups ------------------------------------------------------

QString BackupFileName(const QDateTime& time) {
  // The fields run from year down to second at fixed width, so sorting the names also sorts the
  // backups by time.
  return QStringLiteral("BCK-%1.Talmaro").arg(time.toString(QStringLiteral("yyyyMMdd-hhmmss")));
}

QString ProgramBackupFolder() { return ProgramFolder() + QStringLiteral("Backup/"); }

// Returns the archive's path, or an empty string on failure. One database that cannot be copied
// abandons the whole backup, so an archive is never returned with a database left out.
QString PackBackup(const QString& dataFolder, const QString& backupFolder, const QDateTime& time, QString* why) {
  const QString data = WithSlash(dataFolder);
  const QString archiveName = WithSlash(backupFolder) + BackupFileName(time);
  bool created = false;
  QString failed;
  try {
    // Declared before the archive and inside the try block, so on an exception the archive is
    // destroyed first, then the copies, and both are gone before the half-made file is removed.
    TDatabaseCopies copies;
    TZLBArc2 archive;
    archive.CreateArchive(archiveName);
    // Set only once CreateArchive has returned: if it throws, a file already at that path is not
    // deleted below.
    created = true;
    archive.SavePaths = false;
    for (const QString& name : QDir(data).entryList({QStringLiteral("*.zdb")}, QDir::Files, QDir::Name)) {
      QString reason;
      if (!copies.Add(data, name, &reason)) throw EZLBArchiveError(reason);
      archive.AddFile(copies.Folder() + name, false);
    }
    archive.CloseArchive();
    if (!QFileInfo::exists(archiveName)) throw EZLBArchiveError(Translate(QStringLiteral("No database to back up")));
    return archiveName;
  } catch (const EZLBArchiveError& e) {
    failed = e.Message();
  } catch (const std::exception& e) {
    failed = QString::fromUtf8(e.what());
  }
  // An archive begun here and left half-made goes.
  if (created) QFile::remove(archiveName);
  qCWarning(lcDb).noquote() << "backup" << archiveName << "not made:" << failed;
  SetWhy(why, failed);
  return {};
}

}  // namespace talmaro
