/*
 * Gives tests files and ports of their own, and waits that keep Qt's event loop running. WaitUntil
 * carries the condition waits: WaitForSignals only hands it a predicate, so timers and sockets go
 * on working meanwhile. The port holders keep a number by keeping a socket bound to it, while
 * StartOnOnePort works through its callbacks and retries until the servers share one.
 */
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

#include "framesim/TcpPorts.h"
#include "platform/ProgramPaths.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace talmaro::test {

TempDir::TempDir() { dir_.setAutoRemove(true); }

QStringList ComboItems(const QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

QString TempDir::file(const QString& name) const { return dir_.path() + "/" + name; }

QString TempDir::write(const QString& name, const QByteArray& bytes) const {
  const QString p = file(name);
  // QFile creates no folders, so a name such as "a/b.ini" needs "a" made first.
  QDir().mkpath(QFileInfo(p).absolutePath());
  QFile f(p);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  return p;
}

QByteArray TempDir::read(const QString& name) const {
  QFile f(file(name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

bool TempDir::exists(const QString& name) const { return QFile::exists(file(name)); }

ClosedTcpPort::ClosedTcpPort() {
  QString why;
  socket_ = sim::BindTcpSocket(QHostAddress(QHostAddress::AnyIPv4), 0, false, why);
  port_ = sim::BoundPort(socket_);
  // ASSERT_ macros cannot be used in a constructor, so the failure is recorded and the test runs
  // on with port() at 0.
  if (port_ == 0) ADD_FAILURE() << "no TCP port to hold closed: " << why.toStdString();
}

ClosedTcpPort::~ClosedTcpPort() {
  if (socket_ >= 0) ::close(socket_);
}

HeldUdpPort::HeldUdpPort() : socket_(std::make_unique<QUdpSocket>()) {
  // Bound as the programs bind their listeners, so that theirs joins it.
  if (socket_->bind(QHostAddress::AnyIPv4, 0, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
    port_ = socket_->localPort();
}

HeldUdpPort::~HeldUdpPort() = default;

// port_ keeps its number, so port() still answers it after the close.
void HeldUdpPort::HandOver() { socket_->close(); }

QString UnusableLoopbackAddress(const QStringList& addresses) {
  for (const QString& address : addresses) {
    QTcpServer probe;
    // With port 0 the system picks a free one, so a failure points to the address and not to a
    // port in use.
    if (probe.listen(QHostAddress(address), 0)) continue;
    return QStringLiteral(
               "nothing can listen on the loopback address %1 here (%2); the test needs frames on "
               "addresses of their own")
        .arg(address, probe.errorString());
  }
  return {};
}

bool StartOnOnePort(int count, const std::function<quint16(int, quint16)>& start,
                    const std::function<void(int)>& stop) {
  for (int round = 0; round < 20; ++round) {
    quint16 port = 0;
    int started = 0;
    while (started < count) {
      const quint16 got = start(started, port);
      // With two servers, the first is asked for port 0 and gets, say, 40001; the second is then
      // asked for 40001. If it answers 0, the round ends with started at 1.
      if (got == 0 || (port != 0 && got != port)) break;
      port = got;
      ++started;
    }
    if (started == count) return true;
    // The one that failed may hold something half-started too.
    for (int i = std::min(started, count - 1); i >= 0; --i) stop(i);
    // The first could not even take a port of its own: no other round helps.
    if (started == 0) return false;
  }
  return false;
}

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!pred()) {
    // Asked once more, as the condition may have come true since the loop's own check.
    if (deadline.hasExpired()) return pred();
    // Sleep in the event loop until something happens or a short tick passes.
    QEventLoop loop;
    // Without this tick exec could block past the deadline when no event arrives.
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

bool WaitForSignals(QSignalSpy& spy, int count, int timeoutMs) {
  // Signals the spy recorded before the call count too.
  return WaitUntil([&] { return spy.count() >= count; }, timeoutMs);
}

double BusyShareWhileWaiting(int ms) {
  const auto cpuSeconds = [] {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Covers all threads of the process, so the share can exceed 1.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  QElapsedTimer wall;
  wall.start();
  const double before = cpuSeconds();
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  // The time really elapsed, at least 1 ms so that the division holds: 0.05 s of processor time
  // over 500 ms gives 0.1.
  const double elapsed = static_cast<double>(std::max<qint64>(1, wall.elapsed())) / 1000.0;
  return (cpuSeconds() - before) / elapsed;
}

ProgramPathScope::ProgramPathScope(const QString& folder, const QString& programName) {
  SetProgramFilePath(folder + "/" + programName);
}

ProgramPathScope::~ProgramPathScope() { SetProgramFilePath(QString()); }

QString MirrorFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Zol/"; }

}  // namespace talmaro::test
