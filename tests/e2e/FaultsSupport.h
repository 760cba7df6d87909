#pragma once
// Faults along the programs' journeys: the frames of these tests live on
// 127.0.0.81 to 127.0.0.89, each with a real FTP server and a simulated
// controller. A fault is shown by what the program says, by what it leaves
// behind (whole files or the old ones, never a part) and by the same action
// succeeding once the fault is gone.

#include <signal.h>
#include <sys/resource.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "common/SettingsKeys.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/servers/FtpServer.h"

namespace talmaro::test::faults {

// The address of the test's frame n (1 to 9).
inline QString FrameAt(int n) { return QStringLiteral("127.0.0.%1").arg(80 + n); }

// FTP options of a frame at that address, with the frames' password.
inline FtpServer::Options FrameFtp(const QString& address, quint16 port = 0) {
  FtpServer::Options options;
  options.address = address;
  options.port = port;
  options.password = QString::fromLatin1(ini::FtpPassword.def);
  return options;
}

// Limits the size of the files the process writes (its soft limit; the hard
// one stays) and ignores SIGXFSZ, so that a write past the limit fails with
// EFBIG as a write onto a full disk fails, instead of ending the process.
inline void LimitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

// The test process itself on a "full disk" while it lives.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = signal(SIGXFSZ, SIG_IGN);
    LimitFileSize(bytes);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, savedHandler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = nullptr;
};

// Every file of a folder tree (hidden ones too), by its path below the
// folder, with the hash of its content.
inline QMap<QString, QByteArray> Snapshot(const QString& folder) {
  QMap<QString, QByteArray> out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    QByteArray hash;
    if (file.open(QIODevice::ReadOnly)) hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    out.insert(path.mid(folder.size() + 1), hash);
  }
  return out;
}

// The names of a folder tree's files.
inline QStringList FileNames(const QString& folder) { return Snapshot(folder).keys(); }

// Runs fn on a connection of its own to a database file; false when the
// file is missing or does not open. Opened for writing, as any program
// opens it next: a transaction that a failed write left behind in its
// journal is rolled back first.
inline bool WithDatabase(const QString& file, const std::function<void(QSqlDatabase&)>& fn) {
  static std::atomic<int> counter{0};
  const QString name = QStringLiteral("faults-db-%1").arg(++counter);
  bool opened = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    if (QFile::exists(file) && db.open()) {
      opened = true;
      fn(db);
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return opened;
}

// "ok" when the database file opens and passes SQLite's integrity check,
// else what went wrong.
inline QString Integrity(const QString& file) {
  QString result = QStringLiteral("does not open");
  WithDatabase(file, [&](QSqlDatabase& db) {
    QSqlQuery q(db);
    result = q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() ? q.value(0).toString()
                                                                          : QStringLiteral("no answer");
  });
  return result;
}

// The rows of a query on a database file, as QueryRows gives them.
inline QString RowsOf(const QString& file, const QString& sql, const QVariantList& values = {}) {
  QString rows = QStringLiteral("(no database)");
  WithDatabase(file, [&](QSqlDatabase& db) { rows = QueryRows(db, sql, values); });
  return rows;
}

}  // namespace talmaro::test::faults
