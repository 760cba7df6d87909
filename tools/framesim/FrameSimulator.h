#pragma once
// The simulated frame controller: stands in for the controller of a matrix
// frame in the tests and the demo. It serves the command channel to several
// stations at once, the clock port, KALIVE, VU level and MXPROT datagrams,
// and answers from a matrix state that its owner sets up. It speaks through
// the project's own framing and field codec.
//
// Test hooks: any raw line can be injected, every line received is kept
// decoded, the keep-alive can fall silent and stations can be dropped.

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

namespace talmaro::sim {

using TPair = QPair<int, int>;  // (input, output)

// How the controller treats the connections it accepts (command and clock
// ports alike): it serves them, or it closes each at once, or right after
// its hello, as a controller in trouble may.
enum class TCloseMode { Serve, AtOnce, AfterHello };

// One task of the simulated scheduler; times as six bytes in hex
// (day, month, year - 2000, hour, minute, second).
struct TSimTask {
  int Number = 0;
  int IdSchedule = 0;
  QByteArray Start = "000000000000";
  QByteArray End = "000000000000";
  int Conflict = 0;
  int Status = 1;
  int Priority = 1;
  int Action = 0;
  QByteArray ActionText;
};

// What the simulated controller knows of its matrix. Positions and ids are
// 16-bit values; priorities and gains bytes.
struct TSimMatrixState {
  QSet<TPair> Crosspoints;             // connected physical crosspoints (TDM positions)
  QMap<TPair, int> ConnectPriorities;  // logic crosspoints (hardware ids)
  QMap<TPair, int> ProtectPriorities;
  QMap<int, int> InputGains;  // TDM position -> gain code
  QMap<int, int> OutputGains;
  QMap<TPair, int> CrosspointGains;
  QMap<TPair, QByteArray> CrosspointInfo;  // hex after the two positions
  QMap<int, int> GpiBits;                  // card (0-based) -> state bits
  QMap<int, int> GpoBits;
  QMap<int, QPair<int, int>> MuteBits;  // card -> (bits 1, bits 2)
  QSet<int> TouchButtons;               // active button ids
  QList<QPair<int, int>> Alarms;        // (hardware event id, state)
  QList<QByteArray> CpuRecords;         // TCPU records as hex
  QMap<int, int> ActiveVu;              // TDM position -> type (1 input)
  QMap<int, TSimTask> Tasks;
  QList<QByteArray> Processes;     // PROCESSES records as hex
  QList<QByteArray> RealMonitors;  // REALMONLIST records as hex
  QByteArray MpxChanges;           // MPXCHG records as hex
  QList<QByteArray> CardChanges;   // CARDCHANGES records as hex
  int RvlnOutputs = 0;             // outputs reported by FULLRVLN
  QMap<int, QByteArray> Macros;    // EXEC action id -> CROSSPOINT records it makes
  int NextTaskNumber = 1;
  // The setup program's side.
  QList<TPair> Cards;   // (0-based slot, board model) reported by HARDWARE
  int HwInfoFlag = -1;  // HWINFO byte sent after ACTIVENEWCFG and CANCELNEWCFG; -1: none (old firmware)
  QByteArray FiStatus;  // FISTATUS payload as hex, sent after a FIUPGRADE hello and on request; empty: none

  // Reads a state file: one item a line, numbers in decimal, "#" starts a
  // comment: "crosspoint IN OUT", "connect IN OUT PRIO", "protect IN OUT
  // PRIO", "inputgain POS GAIN", "outputgain POS GAIN", "crossgain IN OUT
  // GAIN", "gpi CARD BITS", "gpo CARD BITS", "mute CARD BITS1 BITS2",
  // "button ID", "alarm EVENT STATE", "cpu CARD LOAD ROLE", "rvln OUTPUTS",
  // "macro ACTION IN OUT [IN OUT ...]", "card SLOT MODEL" (slot from 0),
  // "hwinfo FLAG", "fistatus A B C D E" (the five two-digit pairs of the
  // firmware version: major, minor, month, day, year - 2000; a major of -1
  // reports no version). Answers false and the first bad line's number in
  // Error when a line cannot be read.
  bool LoadFromFile(const QString& path, QString* error = nullptr);
  // The FISTATUS payload of a firmware record (kind 30) carrying these
  // decimal version pairs ("0305111209": 3.05 of 12/11/2009).
  static QByteArray FirmwareRecord(const QByteArray& versionPairs);
};

// A line received from a station or on the clock port.
struct TSimLine {
  int Station = -1;            // index of the station; -1 for the clock port
  QByteArray Raw;              // as received, line end removed
  bool Valid = false;          // started with Q and passed its checksum
  QByteArray Plain;            // the plain hex text
  QByteArray Word;             // the command word as sent
  QByteArray Fields;           // hex after the word and its 00
  bool EndedWithZero = false;  // a 0 character stood before the line end
};

class TFrameSimulator : public QObject {
  Q_OBJECT
 public:
  explicit TFrameSimulator(QObject* parent = nullptr);
  ~TFrameSimulator() override;

  // Listens for stations and for the clock link; port 0 picks a free one.
  // After a stop, a port asked for again on the same address is the one
  // kept meanwhile.
  bool Start(const QHostAddress& address = QHostAddress::LocalHost, quint16 commandPort = 2000,
             quint16 timePort = 2008);
  // Stops listening and drops every connection, as a controller that goes
  // away. Its ports stay this controller's until it starts again or ends:
  // connections to them are refused, and no other program can take them
  // meanwhile.
  void Stop();
  // Stops accepting stations (connections are then refused); the stations
  // connected stay. The command port stays this controller's meanwhile: no
  // other program can take it before ResumeListening listens on it again.
  void StopListening();
  bool ResumeListening();
  // Why the last Start or ResumeListening failed, or why a port could not
  // be kept by Stop or StopListening; empty after a success.
  QString ListenError() const { return listenError_; }
  quint16 CommandPort() const { return commandPort_; }
  quint16 TimePort() const { return timePort_; }

  TSimMatrixState State;

  // --- stations ------------------------------------------------------------
  int StationCount() const;  // connected stations
  int StationsEverConnected() const { return static_cast<int>(stations_.size()); }
  int ConnectionAttempts() const { return attempts_; }
  // Connections accepted on the clock port.
  int ClockConnections() const { return static_cast<int>(clocks_.size()); }
  void SetCloseMode(TCloseMode mode) { closeMode_ = mode; }
  TCloseMode CloseMode() const { return closeMode_; }
  bool StationConnected(int station) const;
  QByteArray StationHello(int station) const;  // "" until the hello
  int StationUser(int station) const;          // -1 until USER
  // Closes every station's connection.
  void DropStations();
  // Closes one station's connection.
  void DropStation(int station);

  // --- output ---------------------------------------------------------------
  // Interval of KALIVE to every station (0: none).
  void SetKeepAliveInterval(int ms);
  // Silent: nothing at all is sent on its own accord (no KALIVE, no replies,
  // no relays); injected lines still go out.
  void SetSilent(bool silent) { silent_ = silent; }
  bool Silent() const { return silent_; }
  // A reply, scrambled, to one station or (station -1) to every station
  // that has said hello. Sent even while silent.
  void SendReply(const QByteArray& word, const QByteArray& fieldsHex, int station = -1);
  void SendPlain(const QByteArray& plainHex, int station = -1);
  // Bytes written exactly as given (the caller adds any line end).
  void InjectRaw(const QByteArray& bytes, int station = -1);
  // The same on the clock links.
  void SendClockReply(const QByteArray& word, const QByteArray& fieldsHex);
  void InjectClockRaw(const QByteArray& bytes);

  // --- datagrams ------------------------------------------------------------
  // Where VU and MXPROT datagrams go (a multicast group or, in tests, the
  // loopback address), and from which local address they leave.
  void SetDatagramTarget(const QHostAddress& target, quint16 vuPort, quint16 protectPort);
  bool BindDatagramSource(const QHostAddress& source);
  // "Q" + records + one trailing character.
  bool SendVuLevels(const QByteArray& recordsHex);
  // Levels for every active VU meter at this interval (0: off).
  void SetVuInterval(int ms);
  // "MXPROT" + protection records.
  bool SendProtections(const QByteArray& recordsHex);

  // --- clock ----------------------------------------------------------------
  // The controller's time: now + offset, or a fixed moment when set.
  void SetFixedTime(const QDateTime& time) { fixedTime_ = time; }
  QDateTime Now() const;

  // --- the setup program's commands -----------------------------------------
  // Drops the station right after it asked for ACTIVENEWCFG or ACTIVECFG,
  // as a controller that resets itself does.
  bool DropOnActivateNewConfig = false;
  bool DropOnActiveConfig = false;
  // The folder an FTP server of the frame serves: on ACTIVENEWCFG the
  // controller swaps framefolder::New in as "matrix", keeping the
  // previous one as "matrix.old". Empty: nothing is swapped.
  QString SwapRoot;
  // How many swaps were made.
  int ConfigSwaps() const { return swaps_; }
  // The payload of a HARDWARE reply for the cards of the state: one group
  // (rack byte 0, then slot and model bytes, then FF).
  QByteArray HardwarePayload() const;

  // --- record ---------------------------------------------------------------
  const QList<TSimLine>& Received() const { return received_; }
  // The received lines of one station (or of all) whose word is Word.
  QList<TSimLine> ReceivedWord(const QByteArray& word, int station = -2) const;
  // The words received, in order (stations only).
  QList<QByteArray> ReceivedWords(int station = -2) const;
  void ClearReceived() { received_.clear(); }

 Q_SIGNALS:
  void StationAdded(int station);
  void StationRemoved(int station);
  void LineReceived(const talmaro::sim::TSimLine& line);

 private:
  struct Station;
  struct ClockClient;
  void AcceptStations();
  void AcceptClock();
  void ReadStation(int index);
  void ReadClock(ClockClient* client);
  TSimLine Decode(int station, const QByteArray& raw) const;
  void HandleCommand(int station, const TSimLine& line);
  void HandleClock(ClockClient* client, const TSimLine& line);
  // Automatic output (suppressed while silent).
  void Reply(int station, const QByteArray& word, const QByteArray& fieldsHex);
  void Broadcast(const QByteArray& word, const QByteArray& fieldsHex);
  // A reply of many records, split so that no line grows near 64 KiB.
  void ReplyRecords(int station, const QByteArray& word, const QList<QByteArray>& records);
  void WriteTo(int station, const QByteArray& bytes);
  void ApplyCrosspoints(QByteArrayView records);
  void SendKeepAlive();
  void SendVuTick();
  void SwapNewConfig();

  QTcpServer* commandServer_;
  QTcpServer* timeServer_;
  QHostAddress address_;
  quint16 commandPort_ = 0;
  // Sockets bound to the command and clock ports while nobody listens on
  // them (after Stop, and StopListening for the command port), never
  // listening: they keep the ports, and listening again listens on them.
  int commandKept_ = -1;
  int timeKept_ = -1;
  QString listenError_;
  quint16 timePort_ = 0;
  std::vector<std::unique_ptr<Station>> stations_;
  std::vector<std::unique_ptr<ClockClient>> clocks_;
  int attempts_ = 0;
  QTimer* keepAliveTimer_;
  QTimer* vuTimer_;
  bool silent_ = false;
  TCloseMode closeMode_ = TCloseMode::Serve;
  QUdpSocket* udp_;
  QHostAddress datagramTarget_ = QHostAddress::LocalHost;
  quint16 vuPort_ = 2000;
  quint16 protectPort_ = 2001;
  QDateTime fixedTime_;
  QList<TSimLine> received_;
  int swaps_ = 0;
};

}  // namespace talmaro::sim
