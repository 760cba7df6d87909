/*
 * Runs a Python program as a child process on a listening socket that the test opens itself.
 * Start() gets the socket, passes it on by number and waits for the program's first output line.
 * Stop() swaps the listening socket for one that only holds the port and then ends the program;
 * the next Start() listens on that held socket or closes it. Between calls at most one of the two
 * sockets is open.
 */
#include "support/servers/ScriptServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "framesim/TcpPorts.h"

namespace talmaro::test {

ScriptServer::~ScriptServer() {
  End();
  GiveUpPort();
}

bool ScriptServer::Start(const QString& script, const QStringList& arguments, const QString& errorFile,
                         const QString& what, const QString& address, quint16 port) {
  Stop();
  error_.clear();
  // Stop() has just kept the old port, which is reused only for the same address and number. After
  // a stop on port 40001, asking for 40001 listens on the kept socket again, while asking for 0
  // closes it and lets the system choose.
  if (address != address_ || port == 0 || port != port_) GiveUpPort();
  address_ = address;
  QString why;
  if (kept_ >= 0) {
    // The port kept since the stop: listened on again.
    if (::listen(kept_, SOMAXCONN) == 0) {
      listening_ = std::exchange(kept_, -1);
    } else {
      why = sim::SocketError(errno, QStringLiteral("listening again on %1 port %2").arg(address).arg(port));
    }
  } else {
    listening_ = sim::ListeningTcpSocket(QHostAddress(address), port, why);
  }
  if (listening_ < 0) {
    error_ = QStringLiteral("the %1 cannot listen: %2").arg(what, why);
    return false;
  }
  port_ = sim::BoundPort(listening_);

  process_ = std::make_unique<QProcess>();
  process_->setProgram(QStringLiteral("/usr/bin/python3"));
  process_->setArguments(QStringList{script} + arguments);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // A forked child has the same descriptor numbers, so this number names the same socket there.
  environment.insert(QStringLiteral("TALMARO_LISTENING_SOCKET"), QString::number(listening_));
  process_->setProcessEnvironment(environment);
  process_->setStandardErrorFile(errorFile);
  // The program inherits the listening socket, and no other.
  process_->setChildProcessModifier([fd = listening_] { ::fcntl(fd, F_SETFD, 0); });
  process_->start();
  if (!process_->waitForStarted(10000)) {
    error_ = QStringLiteral("cannot start /usr/bin/python3: ") + process_->errorString();
    Stop();
    return false;
  }
  QByteArray out;
  const QDeadlineTimer deadline(20000);
  while (!out.contains('\n') && !deadline.hasExpired() && process_->state() == QProcess::Running) {
    process_->waitForReadyRead(200);
    out += process_->readAllStandardOutput();
  }
  // A program that ended during the loop may have left output unread; it belongs in the error
  // text.
  out += process_->readAllStandardOutput();
  if (!out.startsWith("READY")) {
    QFile err(errorFile);
    error_ = QStringLiteral("the %1 did not start: ").arg(what) + QString::fromUtf8(out) +
             (err.open(QIODevice::ReadOnly) ? QString::fromUtf8(err.readAll()) : QString());
    Stop();
    return false;
  }
  return port_ != 0;
}

void ScriptServer::Stop() {
  // Without a listening socket an already kept one stays as it is, so a second Stop() changes
  // nothing.
  if (listening_ >= 0) {
    // Kept before the program's copy closes, so that the port is never
    // free in between.
    QString why;
    kept_ = sim::KeepPort(listening_, why);
    if (kept_ < 0) ADD_FAILURE() << "the server's port " << port_ << " could not be kept: " << why.toStdString();
    ::close(std::exchange(listening_, -1));
  }
  End();
}

void ScriptServer::End() {
  // Still open only when the destructor calls; Stop() has already set it to -1.
  if (listening_ >= 0) ::close(std::exchange(listening_, -1));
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

void ScriptServer::GiveUpPort() {
  if (kept_ >= 0) ::close(std::exchange(kept_, -1));
}

bool ScriptServer::Running() const { return process_ && process_->state() == QProcess::Running; }

}  // namespace talmaro::test
