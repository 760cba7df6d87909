#pragma once
// A channel participant in a child process (tests/control/audio/peer), with
// the lines it printed.

#include <QFile>
#include <QProcess>
#include <QStringList>

#include "support/TestUtil.h"

namespace talmaro::test {

// A private runtime folder for the objects and windows of one test, so that
// tests running side by side never meet on a channel name.
class PrivateRuntimeFolder {
 public:
  PrivateRuntimeFolder() : saved_(qgetenv("XDG_RUNTIME_DIR")) {
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
  }
  ~PrivateRuntimeFolder() { qputenv("XDG_RUNTIME_DIR", saved_); }

 private:
  TempDir dir_;
  QByteArray saved_;
};

class SharePeerProcess {
 public:
  explicit SharePeerProcess(const QString& shareName, int function = 1, int flags = 22) {
    process_.setProgram(QString::fromLocal8Bit(qgetenv("TALMARO_BINARY_DIR")) + QStringLiteral("/bin/share_peer"));
    process_.setArguments({shareName, QString::number(function), QString::number(flags)});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
      while (process_.canReadLine()) lines_ << QString::fromUtf8(process_.readLine()).trimmed();
    });
    process_.start();
    const QString hello = Next(QStringLiteral("handle "));
    handle_ = hello.section(QLatin1Char(' '), 1, 1).toInt();
  }
  ~SharePeerProcess() {
    if (process_.state() != QProcess::NotRunning) {
      process_.write("quit\n");
      // The event loop runs meanwhile: the peer's farewell to this
      // process's participants is answered.
      if (!WaitUntil([this] { return process_.state() == QProcess::NotRunning; }, 5000)) {
        process_.kill();
        process_.waitForFinished(3000);
      }
    }
  }
  SharePeerProcess(const SharePeerProcess&) = delete;
  SharePeerProcess& operator=(const SharePeerProcess&) = delete;

  qint32 Handle() const { return handle_; }
  qint64 Pid() const { return process_.processId(); }
  QProcess& Process() { return process_; }

  void Send(const QString& command) {
    process_.write((command + QLatin1Char('\n')).toUtf8());
    process_.waitForBytesWritten(1000);
  }
  // The first line not taken yet that starts with Prefix (the lines before it
  // are dropped); empty after TimeoutMs.
  QString Next(const QString& prefix, int timeoutMs = 8000) {
    QString found;
    WaitUntil(
        [&] {
          while (!lines_.isEmpty()) {
            const QString line = lines_.takeFirst();
            if (line.startsWith(prefix)) {
              found = line;
              return true;
            }
          }
          return false;
        },
        timeoutMs);
    return found;
  }
  // Sends a command and answers its reply line (starting with "ok", "opened"
  // or "error").
  QString Do(const QString& command, int timeoutMs = 8000) {
    Send(command);
    QString found;
    WaitUntil(
        [&] {
          for (int i = 0; i < lines_.size(); ++i) {
            const QString& l = lines_[i];
            if (l.startsWith(QLatin1String("ok")) || l.startsWith(QLatin1String("opened")) ||
                l.startsWith(QLatin1String("error"))) {
              found = lines_.takeAt(i);
              return true;
            }
          }
          return false;
        },
        timeoutMs);
    return found;
  }
  const QStringList& Lines() const { return lines_; }
  bool Saw(const QString& prefix) const {
    for (const QString& l : lines_)
      if (l.startsWith(prefix)) return true;
    return false;
  }

 private:
  QProcess process_;
  QStringList lines_;
  qint32 handle_ = 0;
};

}  // namespace talmaro::test
