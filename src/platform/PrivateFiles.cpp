#include "platform/PrivateFiles.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>

#include "platform/PlatformLog.h"

namespace talmaro {

bool MakePrivateFolder(const QString& folder) {
  const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  QStringList missing;
  for (QString at = path; !QFileInfo(at).exists(); at = QFileInfo(at).path()) {
    missing.prepend(at);
    if (QFileInfo(at).path() == at) break;
  }
  for (const QString& at : missing) {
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
  if (!replaced.isEmpty() && ::stat(QFile::encodeName(replaced).constData(), &st) == 0) mode = st.st_mode & 07777;
  if (::chmod(QFile::encodeName(newFile).constData(), mode) == 0) return true;
  qCWarning(lcPlatform) << "the mode of" << newFile << "was not set:" << std::strerror(errno);
  return false;
}

}  // namespace talmaro
