#pragma once
// A pyftpdlib server (Debian's, run by /usr/bin/python3) for the benchmarks
// that send to frames: Root served as "/" to user root with the shipped
// password, on the address and port asked (port 0 picks a free one). The
// server prints the time of every upload it starts, so that a benchmark can
// tell when the first file of a send reached a frame.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "framesim/FtpConnector.h"

namespace talmaro::bench {

class BenchFtpServer {
 public:
  BenchFtpServer(const QString& root, const QString& address = QStringLiteral("127.0.0.1"), int port = 0) {
    static const char script[] = R"PY(
import logging, os, sys, threading, time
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
server = FTPServer((sys.argv[3], int(sys.argv[4])), Handler)
print("READY %d" % server.address[1], flush=True)
server.serve_forever(handle_exit=True)
)PY";
    process_.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QString::fromLatin1(sim::kActiveConnectorPython) + QString::fromLatin1(script), root,
         QStringLiteral("talmaro"), address, QString::number(port)});
    if (!process_.waitForStarted(5000) || !process_.waitForReadyRead(10000)) return;
    const QByteArray line = process_.readLine().trimmed();
    if (line.startsWith("READY ")) port_ = line.mid(6).toInt();
  }
  ~BenchFtpServer() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  BenchFtpServer(const BenchFtpServer&) = delete;
  BenchFtpServer& operator=(const BenchFtpServer&) = delete;

  int Port() const { return port_; }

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
};

}  // namespace talmaro::bench
