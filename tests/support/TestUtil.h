#pragma once
// Helpers shared by the tests: private folders, ports held for the test
// and waiting on Qt signals or conditions without fixed sleeps.

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "support/QtPrinters.h"

class QComboBox;
class QUdpSocket;

namespace talmaro::test {

// A private temporary folder removed with the object.
class TempDir {
 public:
  TempDir();
  QString path() const { return dir_.path(); }
  // path() + "/" + name
  QString file(const QString& name) const;
  // Writes bytes to a file of the folder and answers its full path.
  QString write(const QString& name, const QByteArray& bytes) const;
  QByteArray read(const QString& name) const;
  bool exists(const QString& name) const;

 private:
  QTemporaryDir dir_;
};

// The texts of a combo box's items, in order.
QStringList ComboItems(const QComboBox* combo);

// A TCP port nobody listens on, for as long as the object lives: a socket
// bound to it on every IPv4 address (each loopback address of the tests'
// frames among them) that never listens and shares the port with nobody
// (neither SO_REUSEADDR nor SO_REUSEPORT). A connection to it is refused at
// once, and no other socket can bind the port meanwhile, so that nobody
// answers there in the test's place. A port that was merely free a moment
// ago is no such port: another test may listen on it by then.
class ClosedTcpPort {
 public:
  // Fails the test, saying why, when no port can be bound.
  ClosedTcpPort();
  ~ClosedTcpPort();
  ClosedTcpPort(const ClosedTcpPort&) = delete;
  ClosedTcpPort& operator=(const ClosedTcpPort&) = delete;
  // 0 when no port could be bound.
  quint16 port() const { return port_; }

 private:
  int socket_ = -1;
  quint16 port_ = 0;
};

// A UDP port held bound until the program under test binds it too: the
// programs' listeners share their port (SO_REUSEADDR), so the test holds it
// the same way from before the program starts until it listens, and no other
// process can take it in between. HandOver() closes the test's socket once
// the program's own is bound; the program keeps the port.
class HeldUdpPort {
 public:
  HeldUdpPort();
  ~HeldUdpPort();
  HeldUdpPort(const HeldUdpPort&) = delete;
  HeldUdpPort& operator=(const HeldUdpPort&) = delete;
  // 0 when no port could be bound.
  quint16 port() const { return port_; }
  void HandOver();

 private:
  std::unique_ptr<QUdpSocket> socket_;
  quint16 port_ = 0;
};

// Frames on loopback addresses of their own. The programs reach every frame
// on one FTP port ([FTP] Port), and the setup program every controller on
// one command port ([SETUP] PORT), so the servers of a test's frames listen
// on one port of several addresses.
//
// Why one of these addresses cannot be listened on here (a loopback that
// answers 127.0.0.1 alone), for the test to skip with; empty when all can.
QString UnusableLoopbackAddress(const QStringList& addresses);
// Starts count servers on one port: start(i, port) starts the i-th on its
// address and that port (0: one the system picks) and answers the port it
// listens on, 0 when it could not; stop(i) stops it. The first takes a port
// free on its address; when another program holds that port on another's
// address, all stop and try again on a new one. False when they never
// listened together (the last server's own error says why).
bool StartOnOnePort(int count, const std::function<quint16(int index, quint16 port)>& start,
                    const std::function<void(int index)>& stop);

// Runs the event loop until pred() holds or timeoutMs passes; answers pred().
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// How long an online test waits for what the program and the controller do
// next. A wait ends on the state it waits for; the limit only ends a test
// that fails, and is generous, as a sanitized build on a busy machine of two
// processors takes many times longer than a plain one (a start-up of ten
// seconds and more).
inline constexpr int kOnlineWaitMs = 60000;

// Runs the event loop until the object the pointer guards is freed (a window
// that deletes itself on close, a box that closes with the focus). The test
// stands where the program's main loop is, which runs the deletions that
// were asked for in the events it dispatched once they return to it; a
// test has no such outer loop, so they are run here (as Qt's own test
// waits run them).
template <class T>
bool WaitUntilFreed(const QPointer<T>& object, int timeoutMs = 5000) {
  return WaitUntil(
      [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return object.isNull();
      },
      timeoutMs);
}

// Runs the event loop until the spy has seen at least count signals.
bool WaitForSignals(QSignalSpy& spy, int count = 1, int timeoutMs = 5000);

// Runs the event loop for a while and answers the share of it the process
// spent on a processor (user and system time over the time elapsed), to
// show that something waits instead of spinning.
double BusyShareWhileWaiting(int ms);

// Points the program path at a file of the folder, so that the settings file,
// DSP.INI and the dictionary are looked for there. Restores it when destroyed.
class ProgramPathScope {
 public:
  ProgramPathScope(const QString& folder, const QString& programName);
  ~ProgramPathScope();
  ProgramPathScope(const ProgramPathScope&) = delete;
  ProgramPathScope& operator=(const ProgramPathScope&) = delete;
};

// The folder of the settings mirror (the private XDG configuration folder
// the test main sets up, + "/Zol/").
QString MirrorFolder();

}  // namespace talmaro::test
