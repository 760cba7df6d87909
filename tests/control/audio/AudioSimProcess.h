#pragma once
// The stand-in audio server (tools/audiosim) in a child process, with the
// lines it printed.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "support/TestUtil.h"

namespace talmaro::test {

class AudioSimProcess {
 public:
  // The folder of the tree's programs.
  static QString BinaryDir() { return QString::fromLocal8Bit(qgetenv("TALMARO_BINARY_DIR")) + QStringLiteral("/bin"); }

  // Starts the server with these NAME=VALUE pairs added to its environment
  // and waits until it is ready.
  explicit AudioSimProcess(const QStringList& env = {}) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : env) e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    process_.setProcessEnvironment(e);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
      while (process_.canReadLine()) lines_ << QString::fromUtf8(process_.readLine()).trimmed();
    });
    process_.start(BinaryDir() + QStringLiteral("/audiosim"), {});
    ready_ = WaitUntil([this] { return Has(QStringLiteral("ready")); }, 8000);
  }
  ~AudioSimProcess() {
    process_.write("quit\n");
    if (!WaitUntil([this] { return process_.state() == QProcess::NotRunning; }, 5000)) process_.kill();
    process_.waitForFinished(2000);
  }
  AudioSimProcess(const AudioSimProcess&) = delete;
  AudioSimProcess& operator=(const AudioSimProcess&) = delete;

  bool Ready() const { return ready_; }
  void Send(const QString& line) {
    process_.write((line + QLatin1Char('\n')).toUtf8());
    process_.waitForBytesWritten(1000);
  }
  bool Has(const QString& prefix) const { return !Lines(prefix).isEmpty(); }
  // The first line starting with Prefix, waiting for it.
  QString Wait(const QString& prefix) {
    QString found;
    WaitUntil([&] {
      found = Lines(prefix).value(0);
      return !found.isEmpty();
    });
    return found;
  }
  QStringList Lines(const QString& prefix) const {
    QStringList out;
    for (const QString& l : lines_)
      if (l.startsWith(prefix)) out << l;
    return out;
  }
  const QStringList& AllLines() const { return lines_; }

 private:
  QProcess process_;
  QStringList lines_;
  bool ready_ = false;
};

}  // namespace talmaro::test
