/*
 * Creates folders closed to other accounts, carries file modes over and tests whether a folder can
 * be written, through POSIX calls that report by errno. The functions share no state; failures are
 * logged and returned, not thrown.
 */
#include "platform/PrivateFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/PlatformLog.h"

namespace talmaro {

bool MakePrivateFolder(const QString& folder) {
  const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  QStringList missing;
  // Walks up to the first folder that exists; prepending puts parents ahead of children, the order
  // mkdir needs.
  for (QString at = path; !QFileInfo(at).exists(); at = QFileInfo(at).path()) {
    missing.prepend(at);
    if (QFileInfo(at).path() == at) break;
  }
  for (const QString& at : missing) {
    // EEXIST is accepted because another process may have made the folder since the walk. If a
    // plain file has the name, the final isDir test gives false.
    if (::mkdir(QFile::encodeName(at).constData(), 0700) != 0 && errno != EEXIST) {
      qCWarning(lcPlatform) << "the folder" << at << "was not made:" << std::strerror(errno);
      return false;
    }
  }
  return QFileInfo(path).isDir();
}

bool SetNewFileMode(const QString& newFile, const QString& replaced) {
  mode_t mode = S_IRUSR | S_IWUSR;
  struct stat st {};
  // The mask drops the file type bits: 0100640 becomes 0640.
  if (!replaced.isEmpty() && ::stat(QFile::encodeName(replaced).constData(), &st) == 0) mode = st.st_mode & 07777;
  if (::chmod(QFile::encodeName(newFile).constData(), mode) == 0) return true;
  qCWarning(lcPlatform) << "the mode of" << newFile << "was not set:" << std::strerror(errno);
  return false;
}

int FolderWriteError(const QString& folder) {
  QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  while (!QFileInfo(at).isDir() && QFileInfo(at).path() != at) at = QFileInfo(at).path();
  // mkstemp writes the chosen name over the X's in place, so this buffer later names the file to
  // unlink.
  QByteArray name = QFile::encodeName(at + QStringLiteral("/.write-probe-XXXXXX"));
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return errno;
  // A block, as a database page or a lock file's record would need; a
  // short write on a full disk counts as no space.
  const QByteArray block(512, '\0');
  int error = 0;
  const ssize_t written = ::write(fd, block.constData(), static_cast<size_t>(block.size()));
  if (written < 0)
    error = errno;
  else if (written != block.size())
    error = ENOSPC;
  else if (::fsync(fd) != 0)
    error = errno;
  ::close(fd);
  ::unlink(name.constData());
  if (error) qCWarning(lcPlatform) << "nothing can be written into" << at << ":" << std::strerror(error);
  return error;
}

}  // namespace talmaro
