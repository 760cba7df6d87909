#include "framesim/FrameFtp.h"

#include "framesim/FtpConnector.h"
#include "framesim/TcpPorts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>

namespace talmaro::sim {

namespace {

// Arguments: the number of the listening socket it is handed, root. The
// password comes in the environment (not on the command line, where every
// user of the machine sees it). It prints "READY <port>" once it serves.
const char kServerScript[] = R"PY(
import logging, os, socket, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

logging.basicConfig(level=logging.WARNING)

listening, root = socket.socket(fileno=int(sys.argv[1])), sys.argv[2]
authorizer = DummyAuthorizer()
authorizer.add_user("root", os.environ.get("FRAMESIM_FTP_PASSWORD", ""), root, perm="elradfmwMT")
handler = FTPHandler
handler.active_dtp = Connector
handler.authorizer = authorizer
server = FTPServer(listening, handler)
print("READY %d" % server.socket.getsockname()[1], flush=True)
server.serve_forever()
)PY";

}  // namespace

TFrameFtp::~TFrameFtp() { Stop(); }

bool TFrameFtp::Start(const QString& address, quint16 port, const QString& root, const QString& password,
                      const QString& dataFolder) {
  Stop();
  error_.clear();
  const QString folder = root + RemoteFolder();
  if (!QDir().mkpath(folder)) {
    error_ = QStringLiteral("cannot make the folder ") + folder;
    return false;
  }
  if (!dataFolder.isEmpty()) {
    const QDir data(dataFolder);
    for (const QString& name : data.entryList({QStringLiteral("*.zdb")}, QDir::Files)) {
      const QString target = folder + QLatin1Char('/') + name;
      QFile::remove(target);
      if (!QFile::copy(data.filePath(name), target)) {
        error_ = QStringLiteral("cannot copy ") + data.filePath(name);
        return false;
      }
    }
  }
  // The port is listened on here and the socket handed to the server, so
  // that a port that cannot be had is said with the system's reason. The
  // server then holds the only copy: the port goes with it.
  QString why;
  const int listening = ListeningTcpSocket(QHostAddress(address), port, why);
  if (listening < 0) {
    error_ = QStringLiteral("the FTP server cannot listen: ") + why;
    return false;
  }
  process_ = std::make_unique<QProcess>();
  process_->setProgram(QStringLiteral("/usr/bin/python3"));
  process_->setArguments({QStringLiteral("-c"),
                          QString::fromUtf8(kActiveConnectorPython) + QString::fromUtf8(kServerScript),
                          QString::number(listening), QDir(root).absolutePath()});
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("FRAMESIM_FTP_PASSWORD"), password);
  process_->setProcessEnvironment(env);
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The server ends with the simulator, however the simulator ends (a
  // signal included): a server left behind would hold the frame's port.
  // It inherits the listening socket, and no other.
  process_->setChildProcessModifier([listening] {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::fcntl(listening, F_SETFD, 0);
  });
  process_->start();
  const bool started = process_->waitForStarted(5000);
  ::close(listening);
  if (!started) {
    error_ = QStringLiteral("cannot start /usr/bin/python3: ") + process_->errorString();
    process_.reset();
    return false;
  }
  QByteArray out;
  // Python and its FTP module take a while to start on a loaded machine.
  const QDeadlineTimer deadline(30000);
  while (!out.contains('\n') && !deadline.hasExpired() && process_->state() == QProcess::Running) {
    process_->waitForReadyRead(100);
    out += process_->readAllStandardOutput();
  }
  const QByteArray line = out.left(out.indexOf('\n')).trimmed();
  if (!line.startsWith("READY ")) {
    // Its own reason went to the error output.
    error_ = QStringLiteral("the FTP server did not start (is python3-pyftpdlib installed?)");
    Stop();
    return false;
  }
  port_ = static_cast<quint16>(line.mid(6).toUInt());
  return true;
}

void TFrameFtp::Stop() {
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(3000)) {
      process_->kill();
      process_->waitForFinished(3000);
    }
  }
  process_.reset();
  port_ = 0;
}

}  // namespace talmaro::sim
