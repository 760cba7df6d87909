#pragma once
// What this process holds right now, as the kernel lists it: its threads
// by name, its open sockets and the processes started from it (or from
// another process), for tests that something was let go.

#include <unistd.h>

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QList>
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

// A process as the kernel lists it: its id and the moment it started,
// which tells it from a later process given the same id.
struct ProcessStamp {
  qint64 Pid = 0;
  QByteArray StartTime;
};

// The fields of a process's /proc stat after its name (its state first,
// then its parent's id); empty when there is no such process.
inline QByteArrayList ProcessStat(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close > 0 ? line.mid(close + 2).split(' ') : QByteArrayList{};
}

// True while the process runs (one that ended but was not yet collected by
// its parent has ended).
inline bool ProcessRuns(const ProcessStamp& process) {
  const QByteArrayList fields = ProcessStat(process.Pid);
  return fields.size() > 19 && fields[0] != "Z" && fields[19] == process.StartTime;
}

// The processes Parent started that run now.
inline QList<ProcessStamp> ChildProcesses(qint64 parent) {
  QList<ProcessStamp> children;
  const QByteArray parentId = QByteArray::number(parent);
  for (const QString& id : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const qint64 pid = id.toLongLong(&number);
    if (!number) continue;
    const QByteArrayList fields = ProcessStat(pid);
    if (fields.size() > 19 && fields[1] == parentId && fields[0] != "Z") children.append({pid, fields[19]});
  }
  return children;
}

}  // namespace talmaro::test
