/*
 * Plays a matrix controller over TCP and UDP. Accepted connections are read in chunks, cut into
 * lines and decoded. Each decoded line is recorded and announced, and the first valid one on a
 * connection counts as its hello. Later lines go to HandleCommand, which reads or changes State
 * and answers one station or all that have said hello, or to HandleClock, which answers the asking
 * client with the time. Start must succeed before anyone can connect. Stop drops the connections
 * but holds on to the ports, so that a later Start or ResumeListening can listen on them again.
 */
#include "framesim/FrameSimulator.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QUdpSocket>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

#include "common/HexCodec.h"
#include "control/core/LineFraming.h"
#include "framesim/TcpPorts.h"
#include "transfer/FrameFolders.h"

namespace talmaro::sim {

namespace {

// Replies of many records are split below this many hex characters a line.
constexpr qsizetype kMaxRecordsHex = 60000;

// The mask cuts the value to 16 bits, so the text has four digits for any int: 18 gives 0012, and
// 65537 gives 0001.
QByteArray W(int v) { return HexText(v & 0xFFFF, 4); }
// Two digits, cut to the low 8 bits: 16 gives 10, and 261 gives 05.
QByteArray B(int v) { return HexText(v & 0xFF, 2); }

// Six bytes (day, month, year - 2000, hour, minute, second) of a moment.
QByteArray DayFirst(const QDateTime& t) {
  // The bytes are plain binary values and not decimal digits: 7 March 2024, 16:05:09 becomes
  // 070318100509, as 24 is hex 18 and 16 is hex 10.
  return B(t.date().day()) + B(t.date().month()) + B(t.date().year() - 2000) + B(t.time().hour()) +
         B(t.time().minute()) + B(t.time().second());
}

// The same six bytes with year and day exchanged, for the clock connection's replies: 7 March
// 2024, 16:05:09 becomes 180307100509. The command connection's replies use DayFirst.
QByteArray YearFirst(const QDateTime& t) {
  return B(t.date().year() - 2000) + B(t.date().month()) + B(t.date().day()) + B(t.time().hour()) +
         B(t.time().minute()) + B(t.time().second());
}

// Stops Server listening and keeps its port in Kept (see KeepPort), unless
// one is kept already; why it could not be kept in Error.
void StopKeepingPort(QTcpServer& server, int& kept, QString& error) {
  // A server that is not listening has no port to take over; a port kept by an earlier call stays
  // in Kept untouched.
  if (!server.isListening()) return;
  // This has to come before close(), which takes the descriptor away.
  if (kept < 0) kept = KeepPort(static_cast<int>(server.socketDescriptor()), error);
  server.close();
}

// The exchange leaves -1 behind, so a second call does nothing and the same descriptor is not
// closed twice.
void GiveUpPort(int& kept) {
  if (kept >= 0) ::close(std::exchange(kept, -1));
}

// Listens on the port kept in Kept, else asks for Port on Address, on a
// socket that can keep its port later; why it could not in Error.
bool ListenKeptOr(QTcpServer& server, int& kept, const QHostAddress& address, quint16 port, QString& error) {
  // Holds the descriptor while it belongs to neither Kept nor Server; each way out below hands it
  // over or closes it.
  int listening = -1;
  // Nothing is kept, so a new socket is made; Address and Port matter in this case alone, as a
  // kept socket is already bound.
  if (kept < 0) {
    listening = ListeningTcpSocket(address, port, error);
    if (listening < 0) return false;
  } else if (::listen(kept, SOMAXCONN) == 0) {
    // Ownership moves out of Kept here, so that a later GiveUpPort cannot close a descriptor the
    // server is using.
    listening = std::exchange(kept, -1);
  } else {
    // Kept still owns its descriptor on this path, so the caller can try again or give the port
    // up.
    error = SocketError(errno, QStringLiteral("listen"));
    return false;
  }
  // From here the server owns the descriptor and closes it in its own close().
  if (server.setSocketDescriptor(listening)) return true;
  error = server.errorString();
  ::close(listening);
  // Kept is already -1 when a kept socket gets this far, so the next try asks for the port afresh.
  return false;
}

// Moves Count hex characters from the front of S into a text.
QByteArray TakeChars(QByteArrayView& s, qsizetype count) {
  // A short line gives a shorter text, possibly an empty one, where sliced() past the end would
  // break its precondition.
  const qsizetype n = std::min(count, s.size());
  QByteArray out = s.first(n).toByteArray();
  s = s.sliced(n);
  return out;
}

// Closes a connection the controller drops by its close mode.
void CloseAccepted(QTcpSocket* socket, QObject* owner) {
  // The owner's handlers come off first, so that close() does not run the disconnected handler;
  // whoever calls this reports the removal itself where one is due. deleteLater() is needed
  // because the call can come from inside the socket's own readyRead signal.
  socket->disconnect(owner);
  socket->close();
  socket->deleteLater();
}

}  // namespace

// One accepted command connection. Its index in stations_ is the station number used everywhere
// else, so an entry stays after its connection ends, with socket null. The hello and the user
// number can then still be asked for.
struct TFrameSimulator::Station {
  QTcpSocket* socket = nullptr;
  TLineBuffer lines;
  QByteArray hello;
  bool helloSeen = false;
  // Stays -1 until the station sends USER.
  int user = -1;
};

// One connection to the clock port. The entry outlives its connection with socket null, because
// the signal handlers hold a plain pointer to it.
struct TFrameSimulator::ClockClient {
  QTcpSocket* socket = nullptr;
  TLineBuffer lines;
  bool helloSeen = false;
};

// --- state file ------------------------------------------------------------------

QByteArray TSimMatrixState::FirmwareRecord(const QByteArray& versionPairs) {
  // A byte the setup program ignores, the record kind 30 (hex 1E), then 28
  // characters it skips.
  return "001E" + QByteArray(28, '0') + versionPairs;
}

// Reads one entry a line: a key in any letter case, then whole numbers separated by spaces.
// Entries are added to what the state already holds and a repeated key and position takes the
// later value. At the first line that does not fit it returns false, and the entries before that
// line stay applied.
bool TSimMatrixState::LoadFromFile(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    if (error) *error = QStringLiteral("cannot read %1").arg(path);
    return false;
  }
  QTextStream in(&file);
  int lineNo = 0;
  while (!in.atEnd()) {
    ++lineNo;
    QString text = in.readLine();
    // A # starts a comment anywhere in a line; a line with nothing before it is skipped as empty
    // but still counts for the line number.
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0) text.truncate(hash);
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty()) continue;
    QList<int> n;
    bool ok = true;
    // Stops at the first field that is not a whole number. ok then stays false, so no key below
    // accepts the line and it ends in the error branch.
    for (qsizetype i = 1; i < parts.size() && ok; ++i) n << parts[i].toInt(&ok);
    const QString key = parts[0].toLower();
    // The count must match exactly, so a missing or an extra number makes the line an error
    // instead of being dropped quietly.
    const auto need = [&](qsizetype count) { return ok && n.size() == count; };
    if (key == QLatin1String("crosspoint") && need(2))
      Crosspoints.insert({n[0], n[1]});
    else if (key == QLatin1String("connect") && need(3))
      ConnectPriorities[{n[0], n[1]}] = n[2];
    else if (key == QLatin1String("protect") && need(3))
      ProtectPriorities[{n[0], n[1]}] = n[2];
    else if (key == QLatin1String("inputgain") && need(2))
      InputGains[n[0]] = n[1];
    else if (key == QLatin1String("outputgain") && need(2))
      OutputGains[n[0]] = n[1];
    else if (key == QLatin1String("crossgain") && need(3))
      CrosspointGains[{n[0], n[1]}] = n[2];
    else if (key == QLatin1String("gpi") && need(2))
      GpiBits[n[0]] = n[1];
    else if (key == QLatin1String("gpo") && need(2))
      GpoBits[n[0]] = n[1];
    else if (key == QLatin1String("mute") && need(3))
      MuteBits[n[0]] = {n[1], n[2]};
    else if (key == QLatin1String("button") && need(1))
      TouchButtons.insert(n[0]);
    else if (key == QLatin1String("alarm") && need(2))
      Alarms << QPair<int, int>(n[0], n[1]);
    else if (key == QLatin1String("cpu") && need(3))
      CpuRecords << B(n[0]) + W(n[1]) + B(n[2]);
    else if (key == QLatin1String("card") && need(2))
      Cards << TPair(n[0], n[1]);
    else if (key == QLatin1String("hwinfo") && need(1))
      HwInfoFlag = n[0];
    else if (key == QLatin1String("fistatus") && need(5)) {
      // Only the last two decimal digits of a value are sent: 3 gives 03 and 112 gives 12. Five
      // values make ten characters.
      QByteArray version;
      // Two decimal digits each; -1 is sent as "-1" (no version).
      for (int v : n) version += QByteArray::number(v % 100).rightJustified(2, '0');
      // The ten version characters follow a fixed front of 32, so the stored record is 42
      // characters long.
      FiStatus = FirmwareRecord(version);
    } else if (key == QLatin1String("rvln") && need(1))
      RvlnOutputs = n[0];
    else if (key == QLatin1String("macro") && ok && n.size() >= 3 && n.size() % 2 == 1) {
      // The first number is the action and the rest are input and output pairs, hence an odd count
      // of at least three. The records have the layout ApplyCrosspoints reads, always switched on:
      // "macro 5 1 2" stores 0001000201 under action 5.
      QByteArray records;
      for (qsizetype i = 1; i + 1 < n.size(); i += 2) records += W(n[i]) + W(n[i + 1]) + B(1);
      Macros[n[0]] = records;
    } else {
      // The line number counts from 1 and includes empty and comment lines, so it matches what an
      // editor shows.
      if (error) *error = QStringLiteral("%1: line %2 not understood").arg(path).arg(lineNo);
      return false;
    }
  }
  return true;
}

// --- life ------------------------------------------------------------------------

TFrameSimulator::TFrameSimulator(QObject* parent)
    : QObject(parent),
      commandServer_(new QTcpServer(this)),
      timeServer_(new QTcpServer(this)),
      keepAliveTimer_(new QTimer(this)),
      vuTimer_(new QTimer(this)),
      udp_(new QUdpSocket(this)) {
  // The connections are made once for the life of the object; Start and Stop only open and close
  // the servers. Neither timer runs until its interval is set.
  connect(commandServer_, &QTcpServer::newConnection, this, &TFrameSimulator::AcceptStations);
  connect(timeServer_, &QTcpServer::newConnection, this, &TFrameSimulator::AcceptClock);
  connect(keepAliveTimer_, &QTimer::timeout, this, &TFrameSimulator::SendKeepAlive);
  connect(vuTimer_, &QTimer::timeout, this, &TFrameSimulator::SendVuTick);
}

// Stop() keeps the ports of listening servers, so they have to be given up after it; the other way
// round their descriptors would stay open.
TFrameSimulator::~TFrameSimulator() {
  Stop();
  GiveUpPort(commandKept_);
  GiveUpPort(timeKept_);
}

// Listens on both ports or on neither. Port 0 lets the system pick one. On false, listenError_
// names the port that failed and the reason.
bool TFrameSimulator::Start(const QHostAddress& address, quint16 commandPort, quint16 timePort) {
  Stop();
  // Cleared after Stop(), which can leave an error of its own there about keeping a port.
  listenError_.clear();
  // A port kept since the last stop is listened on again when it is asked
  // for again; one that is not is given up.
  if (address != address_ || commandPort == 0 || commandPort != commandPort_) GiveUpPort(commandKept_);
  // Both comparisons need the address of the previous start, so address_ is overwritten only after
  // them.
  if (address != address_ || timePort == 0 || timePort != timePort_) GiveUpPort(timeKept_);
  address_ = address;
  QString error;
  if (!ListenKeptOr(*commandServer_, commandKept_, address, commandPort, error)) {
    listenError_ = QStringLiteral("command port: ") + error;
    return false;
  }
  // Asked back from the server, because with port 0 the system chose the number; ResumeListening
  // and the next Start compare or reuse it.
  commandPort_ = commandServer_->serverPort();
  if (!ListenKeptOr(*timeServer_, timeKept_, address, timePort, error)) {
    listenError_ = QStringLiteral("clock port: ") + error;
    // Plain close() without keeping the port: a start that failed holds neither port.
    commandServer_->close();
    return false;
  }
  timePort_ = timeServer_->serverPort();
  return true;
}

// Also ends both timers, so their intervals must be set again after a restart. May be called when
// nothing runs.
void TFrameSimulator::Stop() {
  QString error;
  // The ports are closed before the connections are dropped, so a client that reconnects at once
  // is not accepted again.
  StopKeepingPort(*commandServer_, commandKept_, error);
  StopKeepingPort(*timeServer_, timeKept_, error);
  if (!error.isEmpty()) listenError_ = error;
  keepAliveTimer_->stop();
  vuTimer_->stop();
  DropStations();
  for (auto& c : clocks_)
    if (c->socket) {
      // With the handlers off, abort() cannot re-enter them while this loop still works on the
      // entry.
      c->socket->disconnect(this);
      c->socket->abort();
      c->socket->deleteLater();
      c->socket = nullptr;
    }
}

// Closes the command port to new stations while connected ones, the clock port and the timers go
// on. ResumeListening undoes it.
void TFrameSimulator::StopListening() {
  listenError_.clear();
  StopKeepingPort(*commandServer_, commandKept_, listenError_);
}

// Opens the command port again with the address and number of the last Start, using the kept
// socket if there is one. Does nothing when the port is already open.
bool TFrameSimulator::ResumeListening() {
  if (commandServer_->isListening()) return true;
  listenError_.clear();
  QString error;
  if (ListenKeptOr(*commandServer_, commandKept_, address_, commandPort_, error)) return true;
  listenError_ = QStringLiteral("command port %1: %2").arg(commandPort_).arg(error);
  return false;
}

// Goes by index and takes the socket out before the signal, so a slot that asks sees the station
// as gone. The entries stay, and station numbers are not given out again.
void TFrameSimulator::DropStations() {
  for (size_t i = 0; i < stations_.size(); ++i) {
    Station& s = *stations_[i];
    if (!s.socket) continue;
    QTcpSocket* socket = s.socket;
    s.socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    Q_EMIT StationRemoved(static_cast<int>(i));
  }
}

void TFrameSimulator::DropStation(int station) {
  // Also turns away numbers out of range, so the unchecked index in the next line is valid.
  if (!StationConnected(station)) return;
  QTcpSocket* socket = std::exchange(stations_[static_cast<size_t>(station)]->socket, nullptr);
  socket->disconnect(this);
  socket->close();
  socket->deleteLater();
  Q_EMIT StationRemoved(station);
}

// Counts live connections and not entries, so it can be lower than the highest station number.
int TFrameSimulator::StationCount() const {
  int n = 0;
  for (const auto& s : stations_)
    if (s->socket) ++n;
  return n;
}

bool TFrameSimulator::StationConnected(int station) const {
  // The range test must come first, since the index operator does not check it.
  return station >= 0 && station < static_cast<int>(stations_.size()) && stations_[station]->socket;
}

// Still gives the hello after the station has gone; empty for an unknown number or before the
// hello.
QByteArray TFrameSimulator::StationHello(int station) const {
  return station >= 0 && station < static_cast<int>(stations_.size()) ? stations_[station]->hello : QByteArray();
}

// -1 means an unknown station as well as one that has not sent USER.
int TFrameSimulator::StationUser(int station) const {
  return station >= 0 && station < static_cast<int>(stations_.size()) ? stations_[station]->user : -1;
}

// One signal can stand for several waiting connections, so it takes them until none is left.
void TFrameSimulator::AcceptStations() {
  while (QTcpSocket* socket = commandServer_->nextPendingConnection()) {
    // Counted before the close mode is looked at, so connections turned away at once are included.
    ++attempts_;
    if (closeMode_ == TCloseMode::AtOnce) {
      CloseAccepted(socket, this);
      continue;
    }
    auto station = std::make_unique<Station>();
    station->socket = socket;
    // Limits what Qt buffers for a station that sends faster than it is read.
    socket->setReadBufferSize(station->lines.MaxLineLength());
    // Taken before the push, so it is the new entry's own index: with three entries present the
    // new station is number 3.
    const int index = static_cast<int>(stations_.size());
    stations_.push_back(std::move(station));
    // The handlers carry the index and not a reference into the vector.
    connect(socket, &QTcpSocket::readyRead, this, [this, index] { ReadStation(index); });
    // Reached when the other side closes; the drop functions here remove the handlers first, so
    // StationRemoved comes once for each station.
    connect(socket, &QTcpSocket::disconnected, this, [this, index] {
      Station& s = *stations_[static_cast<size_t>(index)];
      if (!s.socket) return;
      s.socket->deleteLater();
      s.socket = nullptr;
      Q_EMIT StationRemoved(index);
    });
    Q_EMIT StationAdded(index);
  }
}

void TFrameSimulator::AcceptClock() {
  while (QTcpSocket* socket = timeServer_->nextPendingConnection()) {
    auto client = std::make_unique<ClockClient>();
    ClockClient* c = client.get();
    clocks_.push_back(std::move(client));
    // The entry made above stays with a null socket in this case, which the loops over clocks_
    // skip.
    if (closeMode_ == TCloseMode::AtOnce) {
      CloseAccepted(socket, this);
      continue;
    }
    c->socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, [this, c] { ReadClock(c); });
    connect(socket, &QTcpSocket::disconnected, this, [c] {
      if (!c->socket) return;
      c->socket->deleteLater();
      c->socket = nullptr;
    });
  }
}

// --- receiving -------------------------------------------------------------------

TSimLine TFrameSimulator::Decode(int station, const QByteArray& raw) const {
  // A line that does not decode still comes back with its station and raw bytes, so it can be
  // recorded.
  TSimLine line;
  line.Station = station;
  line.Raw = raw;
  QByteArrayView text(raw);
  // Lines of the word-and-hex sender carry a 0 before their line end.
  line.EndedWithZero = text.endsWith('\0');
  text = WithoutLineEndExtra(text);
  // A line must start with Q, which is not part of the scrambled text and is cut off before
  // unscrambling.
  if (text.isEmpty() || text[0] != 'Q') return line;
  line.Valid = UnscrambleLineTo(text.sliced(1), line.Plain);
  QByteArrayView rest(line.Plain);
  // The word has to be taken off the front first; what is left in rest becomes the fields. A
  // CROSSPOINT line that connects input 1 to output 2 leaves 0001000201.
  line.Word = HexToBytes(rest);
  line.Fields = rest.toByteArray();
  return line;
}

void TFrameSimulator::ReadStation(int index) {
  // The entry is held by a pointer of its own, so s stays valid even if a slot causes more
  // stations to be added.
  Station* s = stations_[static_cast<size_t>(index)].get();
  char chunk[16384];
  QByteArray raw;
  // The socket is tested each time round, because a slot or a command handled below can drop the
  // station.
  while (s->socket && s->socket->bytesAvailable() > 0) {
    const qint64 n = s->socket->read(chunk, sizeof chunk);
    if (n <= 0) break;
    s->lines.Append(QByteArrayView(chunk, n));
    while (s->lines.NextLine(raw)) {
      const TSimLine line = Decode(index, raw);
      received_ << line;
      Q_EMIT LineReceived(line);
      // Invalid lines are recorded and announced but never acted on, and they do not count as the
      // hello.
      if (!line.Valid) continue;
      if (!s->helloSeen) {
        s->helloSeen = true;
        s->hello = line.Word;
        if (closeMode_ == TCloseMode::AfterHello) {
          // The socket is taken out of the entry before StationRemoved, so the station already
          // reads as disconnected in the slots.
          CloseAccepted(std::exchange(s->socket, nullptr), this);
          Q_EMIT StationRemoved(index);
          return;
        }
        if (line.Word == "FIUPGRADE" && !State.FiStatus.isEmpty()) Reply(index, "FISTATUS", State.FiStatus);
        // The hello itself is not run as a command, even if its word is one HandleCommand knows.
        continue;
      }
      HandleCommand(index, line);
      // After a drop the lines still waiting in the buffer are left alone.
      if (!s->socket) return;
    }
  }
}

// Follows ReadStation, but sends no signal for a closed connection and records its lines under
// station -1.
void TFrameSimulator::ReadClock(ClockClient* client) {
  char chunk[16384];
  QByteArray raw;
  while (client->socket && client->socket->bytesAvailable() > 0) {
    const qint64 n = client->socket->read(chunk, sizeof chunk);
    if (n <= 0) break;
    client->lines.Append(QByteArrayView(chunk, n));
    while (client->lines.NextLine(raw)) {
      const TSimLine line = Decode(-1, raw);
      received_ << line;
      Q_EMIT LineReceived(line);
      if (!line.Valid) continue;
      if (!client->helloSeen) {
        client->helloSeen = true;
        if (closeMode_ == TCloseMode::AfterHello) {
          CloseAccepted(std::exchange(client->socket, nullptr), this);
          return;
        }
        continue;
      }
      HandleClock(client, line);
    }
  }
}

// Station -2 means every sender and -1 the clock connections. The comparison is case sensitive,
// though HandleCommand accepts words in either case.
QList<TSimLine> TFrameSimulator::ReceivedWord(const QByteArray& word, int station) const {
  QList<TSimLine> list;
  for (const TSimLine& l : received_)
    if (l.Valid && l.Word == word && (station == -2 || l.Station == station)) list << l;
  return list;
}

// Leaves clock lines out even for -2. The hello words are in the list, in the order received.
QList<QByteArray> TFrameSimulator::ReceivedWords(int station) const {
  QList<QByteArray> list;
  for (const TSimLine& l : received_)
    if (l.Valid && l.Station >= 0 && (station == -2 || l.Station == station)) list << l.Word;
  return list;
}

// --- sending ---------------------------------------------------------------------

void TFrameSimulator::WriteTo(int station, const QByteArray& bytes) {
  for (size_t i = 0; i < stations_.size(); ++i) {
    Station& s = *stations_[i];
    if (!s.socket) continue;
    // -1 reaches the stations that have said hello. A station named by number is written to even
    // before its hello.
    if (station == -1 ? !s.helloSeen : static_cast<int>(i) != station) continue;
    s.socket->write(bytes);
  }
}

// Takes unscrambled hex text and leaves the scrambling and the line ends to FrameLine.
void TFrameSimulator::SendPlain(const QByteArray& plainHex, int station) { WriteTo(station, FrameLine(plainHex)); }

void TFrameSimulator::SendReply(const QByteArray& word, const QByteArray& fieldsHex, int station) {
  // The word goes out as the hex of its characters, with 00 marking its end: TCPU becomes
  // 5443505500, then the fields. This path ignores silent_, so a test can still send by hand.
  SendPlain(QByteArray(StrToHex(QByteArrayView(word)) + "00" + fieldsHex), station);
}

// Skips FrameLine, so the bytes go out exactly as given, malformed lines included.
void TFrameSimulator::InjectRaw(const QByteArray& bytes, int station) { WriteTo(station, bytes); }

// Goes to every connected clock client, whether or not it has said hello.
void TFrameSimulator::SendClockReply(const QByteArray& word, const QByteArray& fieldsHex) {
  InjectClockRaw(FrameLine(QByteArray(StrToHex(QByteArrayView(word)) + "00" + fieldsHex)));
}

void TFrameSimulator::InjectClockRaw(const QByteArray& bytes) {
  for (auto& c : clocks_)
    if (c->socket) c->socket->write(bytes);
}

void TFrameSimulator::Reply(int station, const QByteArray& word, const QByteArray& fieldsHex) {
  // All automatic answers and broadcasts to stations pass here, so this one test makes the
  // simulator mute while it still reads and applies commands.
  if (!silent_) SendReply(word, fieldsHex, station);
}

void TFrameSimulator::Broadcast(const QByteArray& word, const QByteArray& fieldsHex) { Reply(-1, word, fieldsHex); }

void TFrameSimulator::ReplyRecords(int station, const QByteArray& word, const QList<QByteArray>& records) {
  QByteArray text;
  for (const QByteArray& r : records) {
    // Splits between records and never inside one. A single record over the limit still goes out,
    // on its own line. Records of 8 characters fit 7500 to a line, so 8000 of them go as 7500 and
    // 500.
    if (!text.isEmpty() && text.size() + r.size() > kMaxRecordsHex) {
      Reply(station, word, text);
      text.clear();
    }
    text += r;
  }
  // Sent even when there are no records: the station then gets the word without fields and knows
  // the list is empty.
  Reply(station, word, text);
}

// Zero or less switches it off. A new interval restarts the running timer.
void TFrameSimulator::SetKeepAliveInterval(int ms) {
  if (ms > 0)
    keepAliveTimer_->start(ms);
  else
    keepAliveTimer_->stop();
}

void TFrameSimulator::SendKeepAlive() { Broadcast("KALIVE", QByteArray()); }

// A fixed time, once set, stands still and goes into all replies and records that carry the
// present moment.
QDateTime TFrameSimulator::Now() const { return fixedTime_.isValid() ? fixedTime_ : QDateTime::currentDateTime(); }

// --- datagrams ---------------------------------------------------------------------

void TFrameSimulator::SetDatagramTarget(const QHostAddress& target, quint16 vuPort, quint16 protectPort) {
  datagramTarget_ = target;
  vuPort_ = vuPort;
  protectPort_ = protectPort;
}

bool TFrameSimulator::BindDatagramSource(const QHostAddress& source) {
  // A socket that is already bound cannot be bound again, so it is closed first. Port 0 lets the
  // system pick the sending port.
  udp_->close();
  return udp_->bind(source, 0);
}

// The hex goes out unscrambled between Q and a line feed. True means the system took the whole
// datagram, not that it arrived.
bool TFrameSimulator::SendVuLevels(const QByteArray& recordsHex) {
  QByteArray datagram;
  datagram.reserve(recordsHex.size() + 2);
  datagram.append('Q');
  datagram.append(recordsHex.data(), recordsHex.size());
  datagram.append('\n');
  return udp_->writeDatagram(datagram, datagramTarget_, vuPort_) == datagram.size();
}

bool TFrameSimulator::SendProtections(const QByteArray& recordsHex) {
  // Here the word is sent as plain characters, without the leading Q, the 00 or a line end.
  const QByteArray datagram = "MXPROT" + recordsHex;
  return udp_->writeDatagram(datagram, datagramTarget_, protectPort_) == datagram.size();
}

void TFrameSimulator::SetVuInterval(int ms) {
  if (ms > 0)
    vuTimer_->start(ms);
  else
    vuTimer_->stop();
}

void TFrameSimulator::SendVuTick() {
  // The timer goes on while silent, so levels come again by themselves afterwards.
  if (silent_) return;
  // Records of 10 characters; at most 100 in one datagram.
  QByteArray records;
  int count = 0;
  auto* random = QRandomGenerator::global();
  for (auto it = State.ActiveVu.cbegin(); it != State.ActiveVu.cend(); ++it) {
    // The upper bound is excluded: levels run from 130 to 199, and the peak lies 0 to 11 above the
    // level.
    const int level = static_cast<int>(random->bounded(130, 200));
    const int peak = std::min(255, level + static_cast<int>(random->bounded(0, 12)));
    // Position, kind, level, peak: input position 5 at level 144 with peak 150 is 0005019096.
    records += W(it.key()) + B(it.value() == 1 ? 1 : 2) + B(level) + B(peak);
    // 250 active meters go out as datagrams of 100, 100 and 50 records.
    if (++count == 100) {
      SendVuLevels(records);
      records.clear();
      count = 0;
    }
  }
  // Sends the rest, and nothing when no meter is active or the count came out even.
  if (count > 0) SendVuLevels(records);
}

// --- the setup program's side ---------------------------------------------------------

QByteArray TFrameSimulator::HardwarePayload() const {
  // A zero byte, two bytes a card, and 255 as the end: cards (1, 2) and (3, 16) give the bytes 0,
  // 1, 2, 3, 16, 255.
  QByteArray payload = B(0);
  for (const TPair& card : State.Cards) payload += B(card.first) + B(card.second);
  return payload + B(0xFF);
}

void TFrameSimulator::SwapNewConfig() {
  // Without a root no folder on the disk is touched.
  if (SwapRoot.isEmpty()) return;
  const QDir config(SwapRoot + framefolder::Config);
  if (!config.exists(QStringLiteral("matrix.new"))) return;
  // The backup of the swap before has to go first, as a rename onto an existing folder with
  // content fails.
  if (config.exists(QStringLiteral("matrix.old")))
    QDir(config.filePath(QStringLiteral("matrix.old"))).removeRecursively();
  // If the folder in use cannot be moved aside, the new one stays as matrix.new and the swap is
  // not counted. With no matrix folder yet, the new one simply takes its place.
  if (config.exists(QStringLiteral("matrix")) &&
      !QDir(config).rename(QStringLiteral("matrix"), QStringLiteral("matrix.old")))
    return;
  if (QDir(config).rename(QStringLiteral("matrix.new"), QStringLiteral("matrix"))) ++swaps_;
}

// --- commands ----------------------------------------------------------------------

void TFrameSimulator::ApplyCrosspoints(QByteArrayView records) {
  // Each record is input, output and an on byte: 0001000201 connects input 1 to output 2, and
  // 0001000200 takes that away. The view is the function's own copy, so the caller's text stays
  // whole for its broadcast.
  while (!records.isEmpty()) {
    const int in = TakeHexWord(records);
    const int out = TakeHexWord(records);
    const int on = TakeHexByte(records);
    if (on)
      State.Crosspoints.insert({in, out});
    else
      State.Crosspoints.remove({in, out});
  }
}

// Queries answer the asking station. Most changes update State first and are then broadcast, so
// the sender hears its own change back like everyone else.
void TFrameSimulator::HandleCommand(int station, const TSimLine& line) {
  const QByteArray word = line.Word.toUpper();
  // The Take functions eat this view from the front. line.Fields itself stays whole, which is why
  // branches can broadcast it after parsing.
  QByteArrayView f(line.Fields);
  TSimMatrixState& st = State;

  if (word == "USER") {
    stations_[static_cast<size_t>(station)]->user = TakeHexWord(f);
  } else if (word == "GETMATRIX") {
    QList<QByteArray> records;
    for (const TPair& p : st.Crosspoints) records << W(p.first) + W(p.second);
    ReplyRecords(station, "FULLMATRIX", records);
  } else if (word == "GETRVLN") {
    // Turns the crosspoints round to one input for each output, because this reply has room for a
    // single source. With several inputs on one output, the one visited last stays.
    QMap<int, int> source;
    for (const TPair& p : st.Crosspoints) source[p.second] = p.first;
    QList<QByteArray> records;
    // One word for each output, its place in the list being the output number. The top bit marks a
    // source, so input 0 (8000) differs from no source (0000); input 5 is 8005.
    for (int out = 0; out < st.RvlnOutputs; ++out)
      records << (source.contains(out) ? W(0x8000 | (source[out] & 0x7FFF)) : W(0));
    ReplyRecords(station, "FULLRVLN", records);
  } else if (word == "CRINFO") {
    QList<QByteArray> records;
    for (auto it = st.CrosspointInfo.cbegin(); it != st.CrosspointInfo.cend(); ++it)
      records << W(it.key().first) + W(it.key().second) + it.value();
    ReplyRecords(station, "CRINFO", records);
  } else if (word == "INFOMUTES") {
    QList<QByteArray> records;
    for (auto it = st.MuteBits.cbegin(); it != st.MuteBits.cend(); ++it)
      records << B(it.key()) + B(it.value().first) + B(it.value().second);
    ReplyRecords(station, "INFOMUTES", records);
  } else if (word == "INFOGPIS" || word == "INFOGPOS") {
    const QMap<int, int>& bits = word == "INFOGPIS" ? st.GpiBits : st.GpoBits;
    QList<QByteArray> records;
    for (auto it = bits.cbegin(); it != bits.cend(); ++it) records << B(it.key()) + B(it.value());
    ReplyRecords(station, word, records);
  } else if (word == "TPBUTTONS") {
    // The set has no fixed order; sorting makes the reply the same each time.
    QList<int> ids(st.TouchButtons.cbegin(), st.TouchButtons.cend());
    std::sort(ids.begin(), ids.end());
    QList<QByteArray> records;
    for (int id : ids) records << W(id);
    ReplyRecords(station, "TPBUTTONS", records);
  } else if (word == "GETCONNMX" || word == "GETPROTMX") {
    const QMap<TPair, int>& map = word == "GETCONNMX" ? st.ConnectPriorities : st.ProtectPriorities;
    QList<QByteArray> records;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
      records << W(it.key().first) + W(it.key().second) + B(it.value());
    ReplyRecords(station, word == "GETCONNMX" ? "FULLCONNMX" : "FULLPROTMX", records);
  } else if (word == "GETMXGAINS") {
    // Two replies, inputs first, and both are sent even when there are no gains.
    QList<QByteArray> in, out;
    for (auto it = st.InputGains.cbegin(); it != st.InputGains.cend(); ++it) in << W(it.key()) + B(it.value());
    for (auto it = st.OutputGains.cbegin(); it != st.OutputGains.cend(); ++it) out << W(it.key()) + B(it.value());
    ReplyRecords(station, "INPUTGAIN", in);
    ReplyRecords(station, "OUTPUTGAIN", out);
  } else if (word == "GETCRGAINS") {
    QList<QByteArray> records;
    for (auto it = st.CrosspointGains.cbegin(); it != st.CrosspointGains.cend(); ++it)
      records << W(it.key().first) + W(it.key().second) + B(it.value());
    ReplyRecords(station, "CROSSGAIN", records);
  } else if (word == "GETALARMS") {
    // One line for each alarm, so with none there is no answer at all, unlike the lists sent
    // through ReplyRecords.
    for (const auto& a : st.Alarms) Reply(station, "ALARM", W(a.first) + B(a.second));
  } else if (word == "GETTCPU") {
    for (const QByteArray& r : st.CpuRecords) Reply(station, "TCPU", r);
  } else if (word == "GETVUMTR") {
    QList<QByteArray> records;
    for (auto it = st.ActiveVu.cbegin(); it != st.ActiveVu.cend(); ++it) records << W(it.key()) + B(it.value());
    ReplyRecords(station, "VUMETERS", records);
  } else if (word == "GETTASKS") {
    for (const TSimTask& t : st.Tasks)
      Reply(station, "TASKS",
            W(t.Number) + W(t.IdSchedule) + t.Start + t.End + B(t.Conflict) + B(t.Status) + B(t.Priority) +
                W(t.Action) + t.ActionText);
  } else if (word == "GETMPXCHG") {
    Reply(station, "MPXCHG", st.MpxChanges);
  } else if (word == "GETPROCESSES") {
    // The empty reply goes first and comes even when there are no processes; one line for each
    // process follows.
    Reply(station, "GETPROCESSES", QByteArray());
    for (const QByteArray& r : st.Processes) Reply(station, "PROCESSES", r);
  } else if (word == "REALMONLIST") {
    ReplyRecords(station, "REALMONLIST", st.RealMonitors);
  } else if (word == "CARDCHANGES") {
    ReplyRecords(station, "CARDCHANGES", st.CardChanges);
  } else if (word == "GETDATETIME") {
    Reply(station, "DATETIME", DayFirst(Now()));
  } else if (word == "CROSSPOINT") {
    ApplyCrosspoints(f);
    Broadcast("CROSSPOINT", line.Fields);
  } else if (word == "MXCONN" || word == "MXPR") {
    QMap<TPair, int>& map = word == "MXCONN" ? st.ConnectPriorities : st.ProtectPriorities;
    QByteArrayView r = f;
    while (!r.isEmpty()) {
      // Declarators in one declaration are evaluated from left to right, so the fields are taken
      // in the order of the line. Several branches below rely on this.
      const int in = TakeHexWord(r), out = TakeHexWord(r), prio = TakeHexByte(r);
      // Both 0 and 255 remove the entry, so neither value is ever stored by this command.
      if (prio == 0 || prio == 0xFF)
        map.remove({in, out});
      else
        map[{in, out}] = prio;
    }
    Broadcast(word, line.Fields);
  } else if (word == "SETCRINFO") {
    const int in = TakeHexWord(f), out = TakeHexWord(f);
    // Fixed widths first, because the comment is whatever remains.
    const QByteArray colour = TakeChars(f, 8), user = TakeChars(f, 4), type = TakeChars(f, 2);
    const QByteArray comment = HexToBytes(f);
    // The stored order differs from the received one: the moment of the change goes between user
    // and type. That makes 8 + 4 + 12 + 2 = 26 characters before the comment, which 00 ends.
    const QByteArray info = colour + user + DayFirst(Now()) + type + StrToHex(QByteArrayView(comment)) + "00";
    st.CrosspointInfo[{in, out}] = info;
    Broadcast("CRINFO", W(in) + W(out) + info);
  } else if (word == "EXEC") {
    const int action = TakeHexWord(f);
    // An unknown action is ignored; the test also keeps the lookup from adding an empty macro.
    if (st.Macros.contains(action)) {
      ApplyCrosspoints(QByteArrayView(st.Macros[action]));
      Broadcast("CROSSPOINT", st.Macros[action]);
    }
  } else if (word == "BXALL" || word == "BXALL1") {
    Broadcast("BXIN", line.Fields);
  } else if (word == "HARDWARE") {
    Reply(station, "HARDWARE", HardwarePayload());
  } else if (word == "FISTATUS") {
    if (!st.FiStatus.isEmpty()) Reply(station, "FISTATUS", st.FiStatus);
  } else if (word == "ACTIVENEWCFG" || word == "CANCELNEWCFG") {
    // The swap is done before the connection is dropped or answered, so the station finds the new
    // folder in place when it comes back.
    if (word == "ACTIVENEWCFG") SwapNewConfig();
    if (word == "ACTIVENEWCFG" && DropOnActivateNewConfig) {
      DropStation(station);
      // The station is gone, so the HWINFO answer is left out.
      return;
    }
    // A negative flag means no answer, so a station waiting for one can be tested too.
    if (st.HwInfoFlag >= 0) Reply(station, "HWINFO", B(st.HwInfoFlag));
  } else if (word == "ACTIVECFG") {
    if (DropOnActiveConfig) DropStation(station);
  } else if (word == "ADDTASK") {
    TSimTask t;
    // The simulator gives out the number; the station that added the task learns it from the
    // TASKADD broadcast.
    t.Number = st.NextTaskNumber++;
    t.IdSchedule = TakeHexWord(f);
    // Moments are kept as received, 12 hex characters for six bytes, and are not checked.
    t.Start = TakeChars(f, 12);
    t.End = TakeChars(f, 12);
    t.Conflict = TakeHexByte(f);
    t.Status = TakeHexByte(f);
    t.Priority = TakeHexByte(f);
    t.Action = TakeHexWord(f);
    t.ActionText = f.toByteArray();
    st.Tasks[t.Number] = t;
    Broadcast("TASKADD", W(t.Number) + W(t.IdSchedule) + t.Start + t.End + B(t.Conflict) + B(t.Status) + B(t.Priority) +
                             W(t.Action) + t.ActionText);
  } else if (word == "UPDTASK") {
    const int number = TakeHexWord(f);
    // The index operator would create a task for an unknown number, so this test comes first.
    // Unknown tasks are ignored without an answer.
    if (st.Tasks.contains(number)) {
      TSimTask& t = st.Tasks[number];
      // This line has no schedule id and no end, so both keep the values from ADDTASK.
      t.Start = TakeChars(f, 12);
      t.Conflict = TakeHexByte(f);
      t.Status = TakeHexByte(f);
      t.Priority = TakeHexByte(f);
      t.Action = TakeHexWord(f);
      t.ActionText = f.toByteArray();
      Broadcast("TASKUPD",
                W(number) + t.Start + B(t.Conflict) + B(t.Status) + B(t.Priority) + W(t.Action) + t.ActionText);
    }
  } else if (word == "DELTASK") {
    const int number = TakeHexWord(f);
    // remove() tells how many it took out, so an unknown number causes no broadcast.
    if (st.Tasks.remove(number)) Broadcast("TASKDEL", W(number));
  } else if (word == "STATUSTASK") {
    const int number = TakeHexWord(f);
    if (st.Tasks.contains(number)) {
      TSimTask& t = st.Tasks[number];
      t.Status = TakeHexByte(f);
      Broadcast("TASKSTATUS", W(number) + W(t.IdSchedule) + t.Start + B(t.Status));
    }
  } else if (word == "SETINPGAIN" || word == "SETOUTGAIN") {
    const int pos = TakeHexWord(f), gain = TakeHexByte(f);
    (word == "SETINPGAIN" ? st.InputGains : st.OutputGains)[pos] = gain;
    Broadcast(word == "SETINPGAIN" ? "INPUTGAIN" : "OUTPUTGAIN", W(pos) + B(gain));
  } else if (word == "SETCRGAIN") {
    const int in = TakeHexWord(f), out = TakeHexWord(f), gain = TakeHexByte(f);
    st.CrosspointGains[{in, out}] = gain;
    Broadcast("CROSSGAIN", W(in) + W(out) + B(gain));
  } else if (word == "SETGPO") {
    const int card = TakeHexByte(f), number = TakeHexByte(f), on = TakeHexByte(f);
    // A card not seen before starts with all bits at 0 and is kept from now on.
    int& bits = st.GpoBits[card];
    // Numbers above 7 change nothing, though the card's state is still broadcast. With bits 5,
    // switching number 1 on gives 7; switching number 0 off then gives 6.
    if (number < 8) bits = on ? (bits | (1 << number)) : (bits & ~(1 << number));
    Broadcast("INFOGPO", B(card) + B(bits));
  } else if (word == "ACTVUMTR") {
    // No answer is sent; the change shows in the next SendVuTick and in GETVUMTR. A stored 1 means
    // an input and 2 an output.
    while (!f.isEmpty()) {
      const int pos = TakeHexWord(f), on = TakeHexByte(f), input = TakeHexByte(f);
      if (on)
        st.ActiveVu[pos] = input ? 1 : 2;
      else
        st.ActiveVu.remove(pos);
    }
  } else if (word == "SETALARMSTATUS") {
    Reply(station, "SETALARMSTATUS", QByteArray());
  } else if (word == "PROCESS") {
    Broadcast("PROCESS", line.Fields);
  } else if (word == "TPBUTTON") {
    // Works on a second view, as the whole field text is broadcast after the loop.
    QByteArrayView r = f;
    while (!r.isEmpty()) {
      const int id = TakeHexWord(r), on = TakeHexByte(r);
      if (on)
        st.TouchButtons.insert(id);
      else
        st.TouchButtons.remove(id);
    }
    Broadcast("TPBUTTON", line.Fields);
  } else if (word == "SETMPXCHG") {
    // The sender gets its empty confirmation before the broadcast, which reaches it as well.
    Reply(station, "SETMPXCHG", QByteArray());
    // The changes now in force go to every station.
    st.MpxChanges = line.Fields;
    // Empty fields clear the stored changes, and then only the confirmation is sent.
    if (!line.Fields.isEmpty()) Broadcast("MPXCHG", line.Fields);
  } else if (word == "MULTIPLEXER") {
    // The board as configured now.
    Broadcast("MULTIPLEXER", line.Fields);
  } else if (word == "REALMONITOR") {
    Broadcast("REALMONITOR", line.Fields);
  } else if (word == "VOIPMONITOR" || word == "VOIPINSERT") {
    // The request has activate before the address and codec last; the answer has them exchanged.
    // Any activate value other than 0 comes back as 1.
    const int lineId = TakeHexWord(f), direction = TakeHexByte(f), activate = TakeHexByte(f);
    const QByteArray address = TakeChars(f, 8);
    const int port = TakeHexWord(f), codec = TakeHexByte(f);
    Reply(station, word, W(lineId) + B(direction) + B(codec) + address + W(port) + B(activate ? 1 : 0));
  }
  // Any other word is only recorded.
}

void TFrameSimulator::HandleClock(ClockClient* client, const TSimLine& line) {
  // Clock answers do not pass through Reply, so silence has to be tested here. The socket can be
  // gone because a slot of LineReceived ran just before.
  if (silent_ || !client->socket) return;
  // Both requests get the same moment and differ in the answering word. The answer is written to
  // this client alone, where SendClockReply would reach all of them.
  const QByteArray word = line.Word.toUpper();
  if (word == "GET_SYSTEM_TIME")
    client->socket->write(FrameLine(QByteArray(StrToHex(QByteArrayView("SYSTIME")) + "00" + YearFirst(Now()))));
  else if (word == "GET_READ_TIME")
    client->socket->write(FrameLine(QByteArray(StrToHex(QByteArrayView("TIME")) + "00" + YearFirst(Now()))));
}

}  // namespace talmaro::sim
