#pragma once
// A pyftpdlib server (Debian's, run by /usr/bin/python3) for the benchmarks
// that send to frames: Root served as "/" to user root with the shipped
// password, on the address and port asked (port 0 picks a free one), which
// the benchmark listens on and hands to the server, so that a port it
// cannot have is said with the system's reason. The server prints the time
// of every upload it starts, so that a benchmark can tell when the first
// file of a send reached a frame.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include "framesim/FtpConnector.h"
#include "framesim/TcpPorts.h"

namespace talmaro::bench {

class BenchFtpServer {
 public:
  BenchFtpServer(const QString& root, const QString& address = QStringLiteral("127.0.0.1"), int port = 0) {
    static const char script[] = R"PY(
import logging, os, socket, sys, threading, time
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.basicConfig(level=logging.CRITICAL)
class Handler(FTPHandler):
    use_sendfile = False
    active_dtp = Connector
    def ftp_STOR(self, file, mode="w"):
        print("STOR %d" % int(time.time() * 1000), flush=True)
        return FTPHandler.ftp_STOR(self, file, mode)
def watch():
    # The benchmark ended (even by a crash): its end of the pipe closed.
    sys.stdin.read()
    os._exit(0)
threading.Thread(target=watch, daemon=True).start()
auth = DummyAuthorizer()
auth.add_user("root", sys.argv[2], sys.argv[1], perm="elradfmwMT")
Handler.authorizer = auth
server = FTPServer(socket.socket(fileno=int(sys.argv[3])), Handler)
print("READY %d" % server.address[1], flush=True)
server.serve_forever(handle_exit=True)
)PY";
    const int listening = sim::ListeningTcpSocket(QHostAddress(address), static_cast<quint16>(port), error_);
    if (listening < 0) return;
    // The server inherits the listening socket and holds the only copy.
    process_.setChildProcessModifier([listening] { ::fcntl(listening, F_SETFD, 0); });
    process_.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QString::fromLatin1(sim::kActiveConnectorPython) + QString::fromLatin1(script), root,
         QStringLiteral("talmaro"), QString::number(listening)});
    const bool started = process_.waitForStarted(5000);
    ::close(listening);
    if (!started || !process_.waitForReadyRead(10000)) {
      error_ = QStringLiteral("the FTP server did not start: ") + process_.errorString() + QLatin1Char(' ') +
               QString::fromLocal8Bit(process_.readAllStandardError());
      return;
    }
    const QByteArray line = process_.readLine().trimmed();
    if (line.startsWith("READY ")) port_ = line.mid(6).toInt();
  }
  ~BenchFtpServer() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  BenchFtpServer(const BenchFtpServer&) = delete;
  BenchFtpServer& operator=(const BenchFtpServer&) = delete;

  // 0 when it did not come up (Error() says why).
  int Port() const { return port_; }
  QString Error() const { return error_; }

  // The times (ms since the epoch) of the uploads started since the last
  // call.
  QList<qint64> TakeUploadTimes() {
    QList<qint64> times;
    do {
      while (process_.canReadLine()) {
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith("STOR ")) times << line.mid(5).toLongLong();
      }
    } while (process_.waitForReadyRead(0));
    return times;
  }

 private:
  QProcess process_;
  int port_ = 0;
  QString error_;
};

}  // namespace talmaro::bench
