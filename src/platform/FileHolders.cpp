/*
 * Finds the other processes that have a file open by walking /proc and comparing what each
 * numbered descriptor refers to with the file itself. The match is by device and inode, so a
 * holder that opened the file by another path is found as well. Processes whose descriptors cannot
 * be listed are passed over, so an empty result does not prove that nobody holds the file.
 */
#include "platform/FileHolders.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace talmaro {

namespace {

// Picks processes and descriptors out of a directory listing; "." and ".." and the named entries
// of /proc fail here.
bool IsNumber(const char* text) {
  if (!*text) return false;
  for (const char* c = text; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  return true;
}

QString ProcessName(const QByteArray& procFolder) {
  QFile comm(QString::fromLocal8Bit(QByteArray(procFolder + "/comm")));
  if (!comm.open(QIODevice::ReadOnly)) return {};
  return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// One of the process's open descriptors is the file.
bool HoldsFile(const QByteArray& procFolder, dev_t device, ino_t inode) {
  const QByteArray fdFolder = QByteArray(procFolder + "/fd");
  DIR* fds = ::opendir(fdFolder.constData());
  if (!fds) return false;  // gone meanwhile, or not ours to look at
  bool holds = false;
  while (const dirent* entry = ::readdir(fds)) {
    if (!IsNumber(entry->d_name)) continue;
    struct stat target {};
    // stat follows the descriptor's link to what it has open.
    const QByteArray descriptor = QByteArray(fdFolder + '/' + entry->d_name);
    // Both numbers are compared because an inode number is unique only within its device. A
    // descriptor closed since the listing fails stat and is passed over.
    if (::stat(descriptor.constData(), &target) == 0 && target.st_dev == device && target.st_ino == inode) {
      holds = true;
      break;
    }
  }
  ::closedir(fds);
  return holds;
}

}  // namespace

QList<TFileHolder> OtherProcessesHolding(const QString& file) {
  QList<TFileHolder> holders;
  struct stat wanted {};
  if (::stat(QFile::encodeName(file).constData(), &wanted) != 0) return holders;
  DIR* processes = ::opendir("/proc");
  if (!processes) return holders;
  const long self = static_cast<long>(::getpid());
  while (const dirent* entry = ::readdir(processes)) {
    if (!IsNumber(entry->d_name)) continue;
    const long pid = std::strtol(entry->d_name, nullptr, 10);
    if (pid == self) continue;
    const QByteArray folder = QByteArray(QByteArray("/proc/") + entry->d_name);
    // The process may end before its name is read; it is still listed, with an empty Name that
    // HoldersText shows as "?".
    if (HoldsFile(folder, wanted.st_dev, wanted.st_ino)) holders.append({pid, ProcessName(folder)});
  }
  ::closedir(processes);
  return holders;
}

QString HoldersText(const QList<TFileHolder>& holders) {
  QStringList parts;
  for (const TFileHolder& h : holders)
    parts << QStringLiteral("%1 (process %2)").arg(h.Name.isEmpty() ? QStringLiteral("?") : h.Name).arg(h.Pid);
  return parts.join(QStringLiteral(", "));
}

}  // namespace talmaro
