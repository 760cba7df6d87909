/*
 * Runs a scripted Python FTP server as a child process over a private folder, with faults a test
 * can choose. Start() turns the options into a JSON file, writes the script beside it and launches
 * both. The file helpers then work on the served folder directly, past the protocol, so they leave
 * no trace in the command log and do not meet the account's permissions or the chosen faults. The
 * command log is the way back: the server appends to it and the test reads it.
 */
#include "support/servers/FtpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "framesim/FtpConnector.h"

namespace talmaro::test {

namespace {

// The server program. Its one argument is a JSON file with the root folder,
// the account, the permissions, the files whose reads fail and the command
// log. It serves on the listening socket it is handed and prints "READY".
const char kServerScript[] = R"PY(
import errno, json, logging, os, socket, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

cfg = json.load(open(sys.argv[1]))
logging.basicConfig(level=logging.CRITICAL)
log = open(cfg["log"], "a", buffering=1)
fail = cfg["failReadsAfter"]
fake = cfg["fakeListing"]

class FailingFile:
    def __init__(self, f, left):
        self._f = f
        self._left = left
    def read(self, n=-1):
        if self._left <= 0:
            raise OSError(errno.EIO, "read failure")
        data = self._f.read(self._left if n < 0 else min(n, self._left))
        self._left -= len(data)
        return data
    def __getattr__(self, name):
        return getattr(self._f, name)

class FS(AbstractedFS):
    def listdir(self, path):
        return sorted(super().listdir(path))
    def open(self, filename, mode):
        f = super().open(filename, mode)
        name = os.path.basename(filename)
        if "r" in mode and name in fail:
            return FailingFile(f, fail[name])
        return f
    def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
        yield from super().format_mlsx(basedir, listing, perms, facts, ignore_err)
        for name in fake:
            yield ("type=file;size=3; %s\r\n" % name).encode("utf8")
    def format_list(self, basedir, listing, ignore_err=True):
        yield from super().format_list(basedir, listing, ignore_err)
        for name in fake:
            yield ("-rw-r--r--   1 root     root            3 Jan 05 12:34 %s\r\n" % name).encode("utf8")

class Handler(FTPHandler):
    abstracted_fs = FS
    active_dtp = Connector
    use_sendfile = False
    auth_failed_timeout = 0
    def on_connect(self):
        log.write("CONNECT\n")
    def pre_process_command(self, line, cmd, arg):
        log.write(cmd + ("" if cmd == "PASS" or not arg else " " + arg) + "\n")
        super().pre_process_command(line, cmd, arg)

auth = DummyAuthorizer()
auth.add_user(cfg["user"], cfg["password"], cfg["root"], perm="elradfmwMT")
for folder, perm in cfg["permissions"]:
    path = os.path.join(cfg["root"], folder.lstrip("/"))
    os.makedirs(path, exist_ok=True)
    auth.override_perm(cfg["user"], path, perm, recursive=True)
Handler.authorizer = auth
if cfg["noMachineListing"]:
    Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k != "MLSD"}
if cfg["silentQuit"]:
    Handler.ftp_QUIT = lambda self, line: None
Handler.banner = "test server ready"
server = FTPServer(socket.socket(fileno=int(os.environ["TALMARO_LISTENING_SOCKET"])), Handler)
print("READY", flush=True)
server.serve_forever(handle_exit=True)
)PY";

// Gives a path one form with a leading slash, ready to follow the root: "data/logs/" becomes
// "/data/logs", and an empty path becomes "/", the root itself.
QString Clean(const QString& remotePath) { return QDir::cleanPath(QStringLiteral("/") + remotePath); }

}  // namespace

bool FtpServer::Start(const Options& options) {
  // Ends a server left from an earlier start, so one object can be started again with other
  // options.
  Stop();
  QJsonArray perms;
  // Each entry becomes a [folder, permissions] pair. The script creates the folder if needed and
  // applies the permissions to everything below it.
  for (const auto& p : options.permissions) perms.append(QJsonArray{p.first, p.second});
  // Maps a file's base name to the bytes it yields before reads fail, whatever folder it is in.
  // With 10, a large read returns 10 bytes and the next one raises an I/O error; a file of exactly
  // 10 bytes fails too, at the read that would have found its end.
  QJsonObject fail;
  for (auto it = options.failReadsAfter.cbegin(); it != options.failReadsAfter.cend(); ++it)
    fail.insert(it.key(), static_cast<double>(it.value()));
  // The fakeListing names are added to every listing but have no file behind them. With
  // noMachineListing the server does not know MLSD, so a client has to use another listing
  // command; with silentQuit it sends no reply to QUIT.
  const QJsonObject cfg{{"root", Root()},
                        {"user", options.user},
                        {"password", options.password},
                        {"permissions", perms},
                        {"failReadsAfter", fail},
                        {"fakeListing", QJsonArray::fromStringList(options.fakeListing)},
                        {"noMachineListing", options.noMachineListing},
                        {"silentQuit", options.silentQuit},
                        {"log", work_.file(QStringLiteral("commands.log"))}};
  work_.write(QStringLiteral("server.json"), QJsonDocument(cfg).toJson());
  // The connector's source has to come first: the server script names Connector while its handler
  // class is being defined and does not define it itself.
  work_.write(QStringLiteral("server.py"), QByteArray(sim::kActiveConnectorPython) + kServerScript);
  // The script opens the log for appending, so lines of an earlier run would otherwise count as
  // this run's.
  ClearCommands();

  return server_.Start(work_.file(QStringLiteral("server.py")), {work_.file(QStringLiteral("server.json"))},
                       work_.file(QStringLiteral("server.err")), QStringLiteral("FTP server"), options.address,
                       options.port);
}

// Starts one server for each entry on a common port. The options must have an entry for each
// server; they are taken by value because the port is written into them.
bool StartFramesFtp(const QList<FtpServer*>& servers, QList<FtpServer::Options> options, QString* error) {
  QString why;
  const bool started = StartOnOnePort(
      static_cast<int>(servers.size()),
      [&](int i, quint16 port) -> quint16 {
        options[i].port = port;
        if (servers[i]->Start(options[i])) return servers[i]->Port();
        why = QStringLiteral("the FTP server on %1: %2").arg(options[i].address, servers[i]->Error());
        // 0 reports the failure to StartOnOnePort(), with the reason kept in why.
        return 0;
      },
      [&](int i) { servers[i]->Stop(); });
  // A success clears the text even if an earlier try had set why; the caller may pass null.
  if (error) *error = started ? QString() : why;
  return started;
}

QString FtpServer::Local(const QString& remotePath) const { return Root() + Clean(remotePath); }

void FtpServer::MakeFolder(const QString& remotePath) const { QDir().mkpath(Local(remotePath)); }

// Creates missing parent folders and replaces an existing file. A file that cannot be opened is
// passed over silently, so a test that depends on it should check with Exists().
void FtpServer::Write(const QString& remotePath, const QByteArray& bytes) const {
  const QString path = Local(remotePath);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray FtpServer::Read(const QString& remotePath) const {
  QFile f(Local(remotePath));
  // A missing file and an empty one both give an empty array; Exists() tells them apart.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool FtpServer::Exists(const QString& remotePath) const { return QFileInfo::exists(Local(remotePath)); }

QStringList FtpServer::List(const QString& remoteFolder) const {
  // Shows what is on disk, hidden entries included, so the fakeListing names do not appear here.
  return QDir(Local(remoteFolder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// One entry a line: "CONNECT" for each new connection, otherwise the command with its argument,
// except that PASS is logged without the password. A command is logged before it is carried out,
// so refused ones appear too.
QStringList FtpServer::Commands() const {
  return QString::fromUtf8(work_.read(QStringLiteral("commands.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList FtpServer::Verbs() const {
  QStringList verbs;
  // Keeps the part before the first space: "RETR a b.txt" gives "RETR". The "CONNECT" entries stay
  // in the list.
  for (const QString& c : Commands()) verbs << c.section(QLatin1Char(' '), 0, 0);
  return verbs;
}

void FtpServer::ClearCommands() const { work_.write(QStringLiteral("commands.log"), QByteArray()); }

}  // namespace talmaro::test
