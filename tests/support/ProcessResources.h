#pragma once
// What this process holds right now, as the kernel lists it: its threads
// by name and its open sockets, for tests that something was let go.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>

namespace talmaro::test {

// The names of this process's threads (at most 15 characters each).
inline QStringList ThreadNames() {
  QStringList names;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
    if (comm.open(QIODevice::ReadOnly)) names << QString::fromUtf8(comm.readAll()).trimmed();
  }
  return names;
}

// The number of this process's open sockets of any kind.
inline int OpenSockets() {
  int sockets = 0;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
    char target[64] = {};
    const QByteArray path = QFile::encodeName(fds.filePath(fd));
    if (::readlink(path.constData(), target, sizeof target - 1) > 0 && qstrncmp(target, "socket:", 7) == 0) ++sockets;
  }
  return sockets;
}

}  // namespace talmaro::test
