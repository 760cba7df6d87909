#include "platform/TempFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/PlatformLog.h"

namespace talmaro {

namespace {

// The six characters QTemporaryDir puts in place of "XXXXXX".
constexpr int kUniqueLength = 6;

QString ProgramName(const QString& program) { return program.isEmpty() ? QStringLiteral("talmaro") : program; }

}  // namespace

QString THeldTempFolder::NameTemplate(const QString& program) {
  return QDir::tempPath() + QLatin1Char('/') + ProgramName(program) + QStringLiteral("-XXXXXX");
}

THeldTempFolder::THeldTempFolder() : dir_(NameTemplate()) {
  if (!dir_.isValid()) {
    error_ = dir_.errorString();
    qCWarning(lcPlatform) << "no temporary folder:" << error_;
    return;
  }
  // The lock is taken under a name of its own and only then given its
  // name: a start-up that removes leftovers never finds the lock file of a
  // folder unlocked while its program works in it.
  QByteArray unnamed = QFile::encodeName(dir_.filePath(LockName() + QStringLiteral("-XXXXXX")));
  const int fd = ::mkostemp(unnamed.data(), O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      std::rename(unnamed.constData(), QFile::encodeName(dir_.filePath(LockName())).constData()) != 0) {
    error_ = QString::fromLocal8Bit(std::strerror(errno));
    qCWarning(lcPlatform) << "the temporary folder" << dir_.path() << "got no lock:" << error_;
    if (fd >= 0) ::close(fd);
    dir_.remove();
    return;
  }
  lock_ = fd;
}

THeldTempFolder::~THeldTempFolder() {
  // Removed while still held: no start-up takes it for a leftover
  // meanwhile.
  dir_.remove();
  if (lock_ >= 0) ::close(lock_);
}

int RemoveTempLeftovers(const QString& program) { return RemoveTempLeftovers(program, ::geteuid()); }

int RemoveTempLeftovers(const QString& program, uid_t owner) {
  const QString prefix = ProgramName(program) + QLatin1Char('-');
  const QDir temp(QDir::tempPath());
  int removed = 0;
  for (const QFileInfo& entry : temp.entryInfoList({prefix + QStringLiteral("*")},
                                                   QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
    if (entry.fileName().size() != prefix.size() + kUniqueLength) continue;
    const QByteArray path = QFile::encodeName(entry.absoluteFilePath());
    struct stat st {};
    // Only real folders of the owner: a link, or a folder of another
    // account that happens to bear the name, is not touched.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != owner) continue;
    const QByteArray lockPath = path + '/' + QFile::encodeName(THeldTempFolder::LockName());
    const int fd = ::open(lockPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // Taken, the lock is kept while the folder goes, so that two start-ups
    // never both work on one folder.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (QDir(entry.absoluteFilePath()).removeRecursively()) {
        ++removed;
        qCInfo(lcPlatform) << "removed the temporary folder a program left behind:" << entry.absoluteFilePath();
      } else {
        qCWarning(lcPlatform) << "the temporary folder a program left behind could not be removed:"
                              << entry.absoluteFilePath();
      }
    }
    ::close(fd);
  }
  return removed;
}

}  // namespace talmaro
