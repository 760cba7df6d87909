#include "support/servers/ScriptServer.h"

#include <QDeadlineTimer>
#include <QFile>

namespace talmaro::test {

ScriptServer::~ScriptServer() { Stop(); }

bool ScriptServer::Start(const QString& script, const QStringList& arguments, const QString& errorFile,
                         const QString& what) {
  Stop();
  error_.clear();
  process_ = std::make_unique<QProcess>();
  process_->setProgram(QStringLiteral("/usr/bin/python3"));
  process_->setArguments(QStringList{script} + arguments);
  process_->setStandardErrorFile(errorFile);
  process_->start();
  if (!process_->waitForStarted(10000)) {
    error_ = QStringLiteral("cannot start /usr/bin/python3: ") + process_->errorString();
    process_.reset();
    return false;
  }
  QByteArray out;
  const QDeadlineTimer deadline(20000);
  while (!out.contains('\n') && !deadline.hasExpired() && process_->state() == QProcess::Running) {
    process_->waitForReadyRead(200);
    out += process_->readAllStandardOutput();
  }
  out += process_->readAllStandardOutput();
  if (!out.startsWith("READY ")) {
    QFile err(errorFile);
    error_ = QStringLiteral("the %1 did not start: ").arg(what) + QString::fromUtf8(out) +
             (err.open(QIODevice::ReadOnly) ? QString::fromUtf8(err.readAll()) : QString());
    Stop();
    return false;
  }
  port_ = static_cast<quint16>(out.mid(6, out.indexOf('\n') - 6).trimmed().toUInt());
  return port_ != 0;
}

void ScriptServer::Stop() {
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
      process_->kill();
      process_->waitForFinished(5000);
    }
  }
  process_.reset();
}

bool ScriptServer::Running() const { return process_ && process_->state() == QProcess::Running; }

}  // namespace talmaro::test
