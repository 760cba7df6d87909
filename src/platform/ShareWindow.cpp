/*
 * Gives a process windows that other processes of the same account can find and send messages to,
 * over local sockets in a private folder. Each window listens on a socket named by its handle, and
 * an .info file beside it tells its class and title. Messages travel as length-prefixed frames: a
 * post is queued and handed to OnMessage from the event loop, a send is handled as it is read and
 * answered by a reply with the same sequence number. While SendMessageTimeout waits for its reply
 * it serves incoming sends, so two windows sending to each other do not block.
 */
#include "platform/ShareWindow.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <cerrno>

#include "platform/PlatformLog.h"
#include "platform/SharedObjects.h"

namespace talmaro {

namespace {

// These values travel between processes, so both ends must agree on them.
enum FrameKind : quint8 { fkPost = 0, fkSend = 1, fkReply = 2 };
// 21 bytes; the 4-byte length ahead of them is not counted.
constexpr int kHeader = 1 + 4 + 4 + 4 + 8;  // kind, sequence, wParam, lParam, result
// In bytes. The senders refuse a longer name, and TakeFrame treats a frame with one as damaged.
constexpr int kMaxName = 256;

// The private folder of the windows, made when missing.
QString WindowFolder() {
  const QString runtime = UserRuntimeFolder();
  if (runtime.isEmpty()) return {};
  const QString folder = runtime + QStringLiteral("/talmaro-windows");
  const QByteArray path = QFile::encodeName(folder);
  ::mkdir(path.constData(), 0700);
  struct stat st {};
  // This check decides whether the folder was just made or stood there before, which is why the
  // result of mkdir is not looked at. lstat examines the name itself, so a symbolic link fails the
  // directory test.
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0) {
    qCWarning(lcPlatform) << "window folder refused:" << folder;
    return {};
  }
  return folder;
}

// The peer of a local socket runs under our account.
bool PeerIsOurs(qintptr fd) {
  // The kernel supplies these credentials; the peer does not send them.
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid();
}

// Layout: length at 0, kind at 4, sequence at 5, wParam at 9, lParam at 13, result at 17, name
// from 25. A 5-byte name gives a length field of 26 and 30 bytes in all.
QByteArray Frame(quint8 kind, qint32 seq, qint32 w, qint32 l, qint64 result, const QByteArray& name) {
  QByteArray f(4 + kHeader, Qt::Uninitialized);
  char* p = f.data();
  qToLittleEndian<quint32>(static_cast<quint32>(kHeader + name.size()), p);
  p[4] = static_cast<char>(kind);
  qToLittleEndian<qint32>(seq, p + 5);
  qToLittleEndian<qint32>(w, p + 9);
  qToLittleEndian<qint32>(l, p + 13);
  qToLittleEndian<qint64>(result, p + 17);
  return f + name;
}

struct Parsed {
  quint8 kind = 0;
  qint32 seq = 0, w = 0, l = 0;
  qint64 result = 0;
  QByteArray name;
};

// The offsets are four less than in Frame because the length is already taken off. Body must hold
// at least kHeader bytes, which TakeFrame ensures.
Parsed Parse(const QByteArray& body) {
  Parsed p;
  const char* d = body.constData();
  p.kind = static_cast<quint8>(d[0]);
  p.seq = qFromLittleEndian<qint32>(d + 1);
  p.w = qFromLittleEndian<qint32>(d + 5);
  p.l = qFromLittleEndian<qint32>(d + 9);
  p.result = qFromLittleEndian<qint64>(d + 13);
  p.name = body.mid(kHeader);
  return p;
}

// Takes one whole frame body off the front of Buffer; false when incomplete.
// A frame of an impossible length marks the buffer bad.
bool TakeFrame(QByteArray& buffer, QByteArray* body, bool* bad) {
  if (buffer.size() < 4) return false;
  const quint32 len = qFromLittleEndian<quint32>(buffer.constData());
  // Lengths from 21 to 277 pass. Testing before the wait for the rest keeps a senseless length
  // from collecting data without end.
  if (len < static_cast<quint32>(kHeader) || len > static_cast<quint32>(kHeader + kMaxName)) {
    *bad = true;
    return false;
  }
  if (buffer.size() < static_cast<qsizetype>(4 + len)) return false;
  *body = buffer.mid(4, len);
  buffer.remove(0, 4 + len);
  return true;
}

// Process 1000 with the counter at 0 gives 64001, and 64001 / 64 gives 1000 back. The added part
// stays within 1 to 63, so the division in ProcessAlive recovers the process id, and no handle is
// 0, the value for "no window".
qint32 NewHandle() {
  static std::atomic<int> counter{0};
  // Unique while the process lives: its id and a counter of its windows.
  return static_cast<qint32>(::getpid()) * 64 + (counter.fetch_add(1) % 63) + 1;
}

bool ProcessAlive(qint32 handle) {
  const pid_t pid = handle / 64;
  // kill takes 0 and negative numbers as process groups, so they must not reach it.
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and only tests. EPERM means that the process exists under another
  // account.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

struct TShareWindow::Connection {
  // Turns null by itself when Qt deletes the socket, so it is tested before use.
  QPointer<QLocalSocket> socket;
  // Bytes received but not yet taken as whole frames.
  QByteArray buffer;
  // Set while OnMessage handles a send from this connection: it holds off further reads and the
  // deletion in SweepClosed.
  bool busy = false;
  bool bad = false;
  bool closed = false;  // the peer went away; removed by the next sweep
};

// On failure handle_ stays 0, and sending, posting, serving and writing the .info file then return
// early.
TShareWindow::TShareWindow(const QString& className, QObject* parent) : QObject(parent), className_(className) {
  const QString folder = WindowFolder();
  if (folder.isEmpty()) {
    qCWarning(lcPlatform) << "no window of class" << className << "can be made: the runtime folder is refused";
    return;
  }
  server_ = new QLocalServer(this);
  // Has to be set before listen, which creates the socket file with these permissions.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  for (int attempt = 0; attempt < 64 && handle_ == 0; ++attempt) {
    const qint32 h = NewHandle();
    const QString path = folder + QLatin1Char('/') + QString::number(h);
    QLocalServer::removeServer(path);  // a leftover of a dead process with our id
    if (server_->listen(path)) handle_ = h;
  }
  if (handle_ == 0) {
    qCWarning(lcPlatform) << "window of class" << className << "cannot listen:" << server_->errorString();
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, &TShareWindow::Accept);
  // Comes last, so that a window is listed only once it accepts connections.
  WriteInfo();
}

TShareWindow::~TShareWindow() {
  // The lists are emptied before the connections are deleted, so nothing reached during the
  // teardown can find one through them.
  const QList<Connection*> all = incoming_ + outgoing_.values();
  incoming_.clear();
  outgoing_.clear();
  for (Connection* c : all) {
    if (c->socket) {
      // Without this, abort could emit disconnected and run the handler that marks the connection
      // and schedules a sweep.
      c->socket->disconnect(this);
      c->socket->abort();
    }
    delete c;
  }
  if (handle_ != 0) {
    const QString folder = WindowFolder();
    server_->close();
    QFile::remove(folder + QLatin1Char('/') + QString::number(handle_) + QStringLiteral(".info"));
  }
}

void TShareWindow::WriteInfo() {
  const QString folder = WindowFolder();
  if (folder.isEmpty() || handle_ == 0) return;
  // The file is replaced as a whole on commit, so a reader sees the old or the new title, not half
  // of one. The first line is the class, the rest the title; a class name must therefore hold no
  // line break.
  QSaveFile f(folder + QLatin1Char('/') + QString::number(handle_) + QStringLiteral(".info"));
  if (!f.open(QIODevice::WriteOnly)) return;
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  f.write((className_ + QLatin1Char('\n') + title_).toUtf8());
  if (!f.commit()) qCWarning(lcPlatform) << "window title not written:" << f.errorString();
}

void TShareWindow::SetTitle(const QString& title) {
  title_ = title;
  WriteInfo();
}

void TShareWindow::Accept() {
  while (QLocalSocket* s = server_->nextPendingConnection()) {
    if (!PeerIsOurs(s->socketDescriptor())) {
      qCWarning(lcPlatform) << "window" << handle_ << "closed a connection of another account";
      s->abort();
      s->deleteLater();
      continue;
    }
    auto* c = new Connection;
    c->socket = s;
    incoming_ << c;
    connect(s, &QLocalSocket::readyRead, this, [this, c] { ReadFrames(c); });
    // The signal can come from inside ReadFrames, Dispatch or ServeSent
    // (a wait or a flush that notices the peer gone): deleting the
    // connection here would free it under those callers, so it is only
    // marked and removed once control is back in the event loop.
    connect(s, &QLocalSocket::disconnected, this, [this, c] {
      c->closed = true;
      QTimer::singleShot(0, this, &TShareWindow::SweepClosed);
    });
    // Bytes that came in before readyRead was connected might bring no further signal, so they are
    // read here.
    if (s->bytesAvailable() > 0) ReadFrames(c);
  }
}

void TShareWindow::SweepClosed() {
  for (auto it = incoming_.begin(); it != incoming_.end();) {
    Connection* c = *it;
    // A busy connection is still in use by Dispatch further up the stack; Dispatch schedules
    // another sweep when it has finished.
    if (!c->closed || c->busy) {
      ++it;
      continue;
    }
    it = incoming_.erase(it);
    if (c->socket) c->socket->deleteLater();
    delete c;
  }
}

void TShareWindow::ReadFrames(Connection* c) {
  // The busy test keeps a nested event loop in the handler from starting a second send of the same
  // connection before the first is answered.
  if (c->busy || c->closed || !c->socket) return;
  c->buffer += c->socket->readAll();
  QByteArray body;
  while (!c->bad && TakeFrame(c->buffer, &body, &c->bad)) Dispatch(c, body);
  if (c->bad) {
    qCWarning(lcPlatform) << "window" << handle_ << "dropped a connection with a damaged message";
    c->buffer.clear();
    if (c->socket) c->socket->abort();
  }
}

// Posts are stored and one timer drains them all, so the sender's frame is taken at once and the
// handler runs later. Sends run the handler here. A reply does not belong on an incoming
// connection and is ignored.
void TShareWindow::Dispatch(Connection* c, const QByteArray& body) {
  const Parsed p = Parse(body);
  if (p.kind == fkPost) {
    posted_ << body;
    if (!postScheduled_) {
      postScheduled_ = true;
      QTimer::singleShot(0, this, &TShareWindow::DispatchPosted);
    }
    return;
  }
  if (p.kind != fkSend) return;
  // The handler may run an event loop or send messages itself, which can lead back into this
  // class; busy guards the connection meanwhile, and sendDepth_ counts sends nested this way.
  c->busy = true;
  ++sendDepth_;
  qint64 result = 0;
  if (OnMessage) result = OnMessage(p.name, p.w, p.l, true);
  --sendDepth_;
  c->busy = false;
  // The sender may have given up and closed while the handler ran.
  if (c->socket && c->socket->state() == QLocalSocket::ConnectedState) {
    c->socket->write(Frame(fkReply, p.seq, 0, 0, result, {}));
    c->socket->flush();
  }
  // A sweep that ran during the handler skipped this connection as busy, so it is asked for again.
  if (c->closed) QTimer::singleShot(0, this, &TShareWindow::SweepClosed);
}

void TShareWindow::DispatchPosted() {
  // Cleared before the handlers run, so that a post arriving in a nested event loop schedules its
  // own run. Each message leaves the queue before it is handled and is not handled twice.
  postScheduled_ = false;
  while (!posted_.isEmpty()) {
    const Parsed p = Parse(posted_.takeFirst());
    if (OnMessage) OnMessage(p.name, p.w, p.l, false);
  }
}

// Busy and closed connections are left out: ServeSent would not read them, and their pending data
// would make each poll return at once.
QList<int> TShareWindow::ServedDescriptors() const {
  QList<int> fds;
  if (server_ && server_->isListening()) fds << static_cast<int>(server_->socketDescriptor());
  for (const Connection* c : incoming_)
    if (c->socket && !c->busy && !c->closed) fds << static_cast<int>(c->socket->socketDescriptor());
  return fds;
}

// Serves sends without an event loop: waits up to waitMs for any served descriptor, then accepts
// and reads what is there. Posts read on the way are only queued until the event loop runs.
void TShareWindow::ServeSent(int waitMs) {
  if (handle_ == 0) return;
  QList<int> fds = ServedDescriptors();
  std::vector<pollfd> polls;
  for (int fd : fds)
    if (fd >= 0) polls.push_back(pollfd{fd, POLLIN, 0});
  if (polls.empty() || ::poll(polls.data(), polls.size(), waitMs) <= 0) return;
  if (server_->waitForNewConnection(0)) Accept();
  // A handler can change incoming_ during the loop, so it walks a copy and looks each pointer up
  // again before using it.
  const QList<Connection*> now = incoming_;
  for (Connection* c : now) {
    if (!incoming_.contains(c) || !c->socket || c->busy || c->closed) continue;
    // Lets Qt fetch what has arrived without waiting. This may already emit readyRead and run
    // ReadFrames, hence the test for bytes still left.
    c->socket->waitForReadyRead(0);
    if (c->socket && c->socket->bytesAvailable() > 0) ReadFrames(c);
  }
}

// Reuses a live connection to the window or replaces a dead one; null when none can be had. The
// map owns the result, so the pointer is dead after DropConnection.
TShareWindow::Connection* TShareWindow::ConnectTo(qint32 to, int timeoutMs) {
  if (Connection* c = outgoing_.value(to)) {
    if (c->socket && c->socket->state() == QLocalSocket::ConnectedState) return c;
    DropConnection(to);
  }
  const QString folder = WindowFolder();
  if (folder.isEmpty() || !IsWindow(to)) return nullptr;
  auto* s = new QLocalSocket(this);
  s->connectToServer(folder + QLatin1Char('/') + QString::number(to));
  if (!s->waitForConnected(timeoutMs) || !PeerIsOurs(s->socketDescriptor())) {
    if (s->state() == QLocalSocket::ConnectedState)
      qCWarning(lcPlatform) << "window" << to << "runs under another account; not used";
    s->abort();
    s->deleteLater();
    return nullptr;
  }
  auto* c = new Connection;
  c->socket = s;
  outgoing_.insert(to, c);
  return c;
}

void TShareWindow::DropConnection(qint32 to) {
  if (Connection* c = outgoing_.take(to)) {
    if (c->socket) {
      c->socket->abort();
      c->socket->deleteLater();
    }
    delete c;
  }
}

bool TShareWindow::SendMessageTimeout(qint32 to, const QByteArray& message, qint32 wParam, qint32 lParam, int timeoutMs,
                                      qint64* result) {
  if (handle_ == 0 || message.size() > kMaxName) return false;
  QElapsedTimer clock;
  // Started before connecting, so the time limit covers both: of 2000 ms, a connect that took 300
  // leaves 1700 for the answer.
  clock.start();
  Connection* c = ConnectTo(to, timeoutMs);
  if (!c) return false;
  const qint32 seq = ++sequence_;
  c->socket->write(Frame(fkSend, seq, wParam, lParam, 0, message));
  c->socket->flush();
  QPointer<QLocalSocket> socket = c->socket;
  while (socket && socket->state() == QLocalSocket::ConnectedState) {
    QByteArray body;
    bool bad = false;
    while (TakeFrame(c->buffer, &body, &bad)) {
      const Parsed p = Parse(body);
      // Frames with another sequence number are taken off and dropped.
      if (p.kind == fkReply && p.seq == seq) {
        if (result) *result = p.result;
        return true;
      }
    }
    if (bad) break;
    const qint64 left = timeoutMs - clock.elapsed();
    if (left <= 0) {
      qCWarning(lcPlatform) << "window" << to << "did not answer" << message << "in" << timeoutMs << "ms";
      break;
    }
    // Rebuilt on each turn, since serving others can open and close connections. Entry 0 is the
    // socket of the awaited reply; the wait is cut to 50 ms so that the list and the time left are
    // looked at again.
    std::vector<pollfd> polls{pollfd{static_cast<int>(socket->socketDescriptor()), POLLIN, 0}};
    for (int fd : ServedDescriptors())
      if (fd >= 0) polls.push_back(pollfd{fd, POLLIN, 0});
    ::poll(polls.data(), polls.size(), static_cast<int>(qMin<qint64>(left, 50)));
    if (polls[0].revents != 0) {
      socket->waitForReadyRead(0);
      c->buffer += socket->readAll();
    }
    bool others = false;
    for (size_t i = 1; i < polls.size(); ++i) others = others || polls[i].revents != 0;
    // The window we wait for may itself be sending to us before it answers; unserved, both would
    // wait until their time ran out.
    if (others) ServeSent(0);
    // A handler run by ServeSent may have sent to the same window and dropped or replaced this
    // connection, leaving c dangling. It is fetched anew and must still have the same socket.
    c = outgoing_.value(to);
    if (!c || c->socket != socket) break;
  }
  DropConnection(to);  // a late answer must not be taken for the next one
  return false;
}

// True means that the frame was handed to the socket, not that it was handled. The sequence number
// is 0 because no reply follows. Connecting may block for up to a second.
bool TShareWindow::PostMessage(qint32 to, const QByteArray& message, qint32 wParam, qint32 lParam) {
  if (handle_ == 0 || message.size() > kMaxName) return false;
  Connection* c = ConnectTo(to, 1000);
  if (!c) return false;
  c->socket->write(Frame(fkPost, 0, wParam, lParam, 0, message));
  c->socket->flush();
  return true;
}

// Lists the windows by their .info files and, on the way, removes the files of dead processes.
QList<TWindowEntry> TShareWindow::EnumWindows(const QString& className) {
  QList<TWindowEntry> list;
  const QString folder = WindowFolder();
  if (folder.isEmpty()) return list;
  const QStringList infos = QDir(folder).entryList({QStringLiteral("*.info")}, QDir::Files, QDir::Name);
  for (const QString& info : infos) {
    bool ok = false;
    // "64001.info" without its last five characters gives the handle 64001.
    const qint32 h = info.chopped(5).toInt(&ok);
    if (!ok) continue;
    if (!ProcessAlive(h)) {  // the window of a process that ended without closing it
      QFile::remove(folder + QLatin1Char('/') + info);
      QFile::remove(folder + QLatin1Char('/') + QString::number(h));
      continue;
    }
    QFile f(folder + QLatin1Char('/') + info);
    if (!f.open(QIODevice::ReadOnly)) continue;
    // At most 4096 bytes are read, so a very long title comes back cut.
    const QString text = QString::fromUtf8(f.read(4096));
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    if (nl < 0) continue;
    TWindowEntry e{h, text.left(nl), text.mid(nl + 1)};
    if (className.isEmpty() || e.ClassName == className) list << e;
  }
  return list;
}

// The title must match exactly. Of several matches the first by file name is returned; 0 means
// none.
qint32 TShareWindow::FindWindow(const QString& className, const QString& title) {
  for (const TWindowEntry& e : EnumWindows(className))
    if (e.Title == title) return e.Handle;
  return 0;
}

// A live process is not enough: the destructor removes the .info file, so a closed window of a
// running program gives false.
bool TShareWindow::IsWindow(qint32 handle) {
  if (handle <= 0 || !ProcessAlive(handle)) return false;
  const QString folder = WindowFolder();
  return !folder.isEmpty() &&
         QFile::exists(folder + QLatin1Char('/') + QString::number(handle) + QStringLiteral(".info"));
}

QString TShareWindow::WindowTitle(qint32 handle) {
  const QString folder = WindowFolder();
  QFile f(folder + QLatin1Char('/') + QString::number(handle) + QStringLiteral(".info"));
  if (folder.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(f.read(4096));
  const qsizetype nl = text.indexOf(QLatin1Char('\n'));
  // An empty result can mean an unknown window as well as an empty title.
  return nl < 0 ? QString() : text.mid(nl + 1);
}

}  // namespace talmaro
