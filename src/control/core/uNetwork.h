#pragma once
// The controller link of the operator program (and, configured for one TCP
// connection only, of the setup program): one TCP connection carrying
// scrambled text lines both ways, three datagram listeners (VU levels from
// the controller or the rack's cluster group, protection lists in offline
// mode), the clock timer, the clock link and the silence watcher.
//
// Every event arrives on the main thread. Replies are looked up in a fixed
// table of 63 words (ReplyWords.h); the word's row of the reply table says
// what it does: the handler, which updates the live status model bound to
// the link (SetStatusModel) or the lists the link keeps, or raises a
// signal; the signal carrying its field text; whether an empty field text
// is skipped; whether a hook registered for the word sees the fields
// afterwards. Hooks and signals left unassigned are skipped.

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

#include "common/HexCodec.h"
#include "common/Tasks.h"
#include "common/cdsIni.h"
#include "control/core/ComputerClock.h"
#include "control/core/LVCItems.h"
#include "control/core/LineFraming.h"
#include "control/core/ReplyWords.h"

class QTcpSocket;
class QTimer;

namespace talmaro {

class TKeepAliveThread;
class TMulticastListener;
class TdmLVCStatus;
class TdmNET;

// The local address chosen to reach a controller, dotted and as 8 hex digits.
struct TLocalAddress {
  QString Dotted;
  QString Hex;
};

// The first address of the list whose first two numbers equal those of Host
// (compared as texts; addresses that are not four numbers are skipped), else
// Host itself; both texts empty when Host is empty or the choice is not four
// numbers. Each number becomes 2 hex digits (0 when not a number).
TLocalAddress PickLocalAddress(const QString& host, const QStringList& addresses);
// The computer's IPv4 addresses in the order the system lists them.
QStringList LocalIPv4Addresses();

// One VU meter line of an ACTVUMTR list.
struct TVuMeterLine {
  int TdmPos = 0;
  int IOType = 0;  // 1 input, otherwise output
};

// The information sent with each connected crosspoint (SETCRINFO).
struct TCrosspointInfo {
  quint32 Colour = 0;
  int UserId = 0;
  int ConnectionType = 0;
  QString Comment;  // sent (with its ending 00) only when not empty
};

// The rack's cluster multicast group and port for a controller address.
struct TClusterGroup {
  QString Group;
  int Port = 0;
};
using TClusterGroupReader = std::function<TClusterGroup(const QString& host)>;

// Picks the setup program's form of the link (see TdmNetwork's second
// constructor).
struct TSetupForm {};

class TdmNetwork : public QObject {
  Q_OBJECT
 public:
  // Handler of one reply word: the word's index in the table and its field
  // text (the hex text after the word and its 00). The view is valid only
  // during the call.
  using TReplyHook = std::function<void(int word, QByteArrayView fields)>;
  // Receives the plain hex text of one accepted VU datagram.
  using TVuLevelsHook = std::function<void(QByteArrayView text)>;

  // Stores host, hello word and port, builds the reply table and the task
  // list, then configures the module (DataModuleCreate). Nothing is opened.
  // The reader gives the rack's cluster group for the host (from the book);
  // without one there is no cluster group.
  TdmNetwork(const QString& host, const QByteArray& helloWord, quint16 port, QObject* parent = nullptr,
             TClusterGroupReader clusterReader = {});
  // The setup program's form: one TCP connection for one task, opened by the
  // task that needs it. No silence watcher, clock link, clock timer,
  // datagram listener or initial requests; the role word goes out once per
  // connection; opening waits until the connection is made or has failed;
  // after a drop the link reopens itself ReconnectPaceMs later (never at
  // once). Of the replies only HARDWARE, HWINFO, FISTATUS and DATETIME
  // have an effect a setup task can see.
  TdmNetwork(TSetupForm, const QString& host, const QByteArray& roleWord, quint16 port, QObject* parent = nullptr);
  // Sets the destroying flag (no more reconnection), stops the watcher and
  // closes the TCP connection, the listeners and the clock link.
  ~TdmNetwork() override;

  // --- connection ----------------------------------------------------------

  // Online ([CONTROLLER] Connect): opens the TCP connection and, unless
  // RvlnMode, the VU listener (the cluster listener when the rack has a
  // cluster group). Offline: activates the protection listener.
  void Open();
  // At the close of the main window: holds the watcher, detaches the
  // Connected, Disconnected, ErrorOccurred and CpuStatus signals and closes
  // the listeners. The TCP connection closes with the module.
  void Close();
  // Opens or closes the TCP connection; errors surface as signals only.
  // A connection closed here is not reopened by the module.
  void SetConnected(bool active);
  // The connected flag: set once the hello went out on a new connection and
  // the Connected signal was delivered, cleared on disconnection and when
  // the watcher reports silence.
  bool IsConnected() const { return connected_; }
  // Whether the TCP connection is open (the senders' test).
  bool IsOpen() const { return socketOpen_.load(); }
  // Connected mode with the link lost: a command would reach nobody.
  bool Down() const { return online_ && !connected_; }
  // Asked by each of the operator's commands before it does anything:
  // while the link is down it logs that What was not sent, raises
  // CommandRefused with NotConnectedText() and answers true; the command
  // then sends nothing, changes nothing and says why.
  bool RefusesCommand(const char* what);
  static QString NotConnectedText();
  // Its short form, where a line has little room (the status bar).
  static QString NotConnectedBrief();
  // Closes the connection, opens it again and waits (handling events) until
  // it is open or has failed, at most the connection time-out; answers
  // whether it is open.
  bool Reconnect();
  // The cluster group, trimmed, is neither empty nor "0.0.0.0".
  bool HasClusterGroup() const;
  // Restarts the VU listeners as the main window does after a connection:
  // the VU listener on [CONTROLLER] VUport when there is no cluster group,
  // else the cluster listener. Nothing in offline mode or in RvlnMode.
  void RestartVuListeners();

  bool SetupForm() const { return setupForm_; }

  // --- the setup program's tasks (setup form) --------------------------------

  // The role word becomes "CLCONFIG" ("FIUPGRADE"), then the connection is
  // opened unless it is open already; true in every case (a failure shows
  // through the signals only).
  bool OpenConfigSession();
  bool OpenUpgradeSession();
  // Drops the connection and opens it to another host and port, waiting as
  // Reconnect() does; the role word stays.
  bool Reconnect(const QString& host, quint16 port);
  // "HARDWARE" (the card inventory).
  bool RequestHardware();
  // "ACTIVECFG" with the flag.
  bool SendActiveConfig(bool flag);
  // Only while the connection is open: "NOSCAN" 0 (1) unless SkipNoScan,
  // then "ACTIVENEWCFG" ("CANCELNEWCFG").
  bool SendActivateNewConfig(bool skipNoScan);
  bool SendCancelNewConfig(bool skipNoScan);
  // "BXALL1" with the sub-word "UPDATEDB".
  bool SendUpdateDBBroadcast();
  // "RELOAD" with each tag other than -1 as one byte, in order; nothing is
  // sent (false) when no tag is left.
  bool SendReload(const QList<int>& tags);

  QString Host() const { return host_; }
  quint16 Port() const { return port_; }
  QByteArray HelloWord() const { return helloWord_; }
  void SetHelloWord(const QByteArray& word) { helloWord_ = word; }
  bool Online() const { return online_; }
  // The main window's high-speed router mode: GETRVLN instead of the
  // matrix requests, and no VU listener.
  bool RvlnMode = false;
  const TLocalAddress& LocalAddress() const { return localAddress_; }
  const TClusterGroup& ClusterGroup() const { return cluster_; }
  bool HardwareInfo() const { return hardwareInfo_; }

  TMulticastListener& VuListener() { return *ipwMCast_; }
  TMulticastListener& ClusterListener() { return *ipwCFGMCast_; }
  TMulticastListener& DemoListener() { return *ipwDEMO_; }
  QTimer& ClockTimer() { return *tiSetComputerClock_; }

  // Whether the link reopens its connection by itself after a loss or a
  // failed attempt. An owner that retries on its own (the operator
  // program's main window with its one-second timer) switches this off, so
  // that one party makes the attempts, one a second.
  bool ReconnectsItself = true;
  // Least time between the starts of two attempts of the link's own. The
  // first attempt after the loss of a connection that lived at least
  // ShortConnectionMs is made at once; a connection that ends sooner (a
  // controller that accepts and closes) counts as a failed attempt.
  int ReconnectPaceMs = 1000;
  int ShortConnectionMs = 2000;
  // Pause between two checks of the silence watcher.
  int KeepAlivePeriodMs = 1000;
  // How the module sets the computer's clock ([TIME] SET and the clock link).
  TClockSetter ClockSetter = SetSystemClock;

  // --- replies ---------------------------------------------------------------

  // The receive procedure of one line (line end removed): lines not
  // starting with Q are ignored; the rest is unscrambled, the word looked
  // up and its handler called; the watcher is held meanwhile and stamped
  // at the end.
  void ipwIPPortDataIn(QByteArrayView line);
  // A piece of the TCP stream as it was read: its complete lines go to the
  // receive procedure, the rest waits for the next piece.
  void ReceiveChunk(QByteArrayView bytes);
  // The index of a word in the reply table, letter case ignored; -1 when
  // absent.
  static int IndexOfReplyWord(QByteArrayView word) { return talmaro::IndexOfReplyWord(word); }
  // Registers the handler of a word of the table (index 0..62); an empty
  // hook removes it.
  void SetReplyHook(int word, TReplyHook hook);
  // The hand-off of VU level datagrams (plain hex text between the leading
  // Q and the last character).
  void SetVuLevelsHook(TVuLevelsHook hook) { vuLevels_ = std::move(hook); }
  // The live status model the replies update (none: the replies that
  // concern it are only read). Binding it makes this link the one the model
  // sends through, fills the GPI, GPO and mute lists from it, gives it the
  // CPU-status event and the clearing of its VU table before GETVUMTR; null
  // unbinds.
  void SetStatusModel(TdmLVCStatus* model);
  TdmLVCStatus* StatusModel() const { return model_; }

  // Offline protection datagrams: MXPROT + MXPR records.
  void ipwDEMODataIn(const QByteArray& datagram);
  // VU datagrams of both VU listeners.
  void ipwMCastDataIn(const QByteArray& datagram, const QString& source);

  // --- silence watcher -------------------------------------------------------

  void StampKeepAlive();
  void SetKeepAliveHold(bool hold);
  TKeepAliveThread* KeepAliveThread() const { return keepAlive_.get(); }

  // --- clock -----------------------------------------------------------------

  // Creates the clock link to the host on [CONTROLLER] TIMEPORT and opens
  // it (a previous one is released first); false when opening failed.
  bool OpenTimeLink();
  TdmNET* TimeLink() const { return timeLink_; }
  bool TimeLinkUp() const { return timeLinkUp_; }
  // The clock link's last time carried forward by the ticks elapsed since;
  // the computer's clock while the clock link is down.
  QDateTime SystemTime() const;
  // The last DATETIME of this channel carried forward likewise; invalid
  // before the first one.
  QDateTime ControllerTime() const;

  // --- senders ---------------------------------------------------------------

  // "Q" + ScrambleLine(ValuesToHex(values)) + "\n" when the connection is
  // open; answers whether it was. Safe from any thread: lines are written
  // whole, in order, on the main thread.
  bool SendFields(std::initializer_list<HexValue> values);
  bool SendFieldsWithHex(std::initializer_list<HexValue> values, QByteArrayView hexTail);
  // Plain text hex(word) + "00" + HexData; the line carries a 0 character
  // before its line end.
  bool SendWordHex(QByteArrayView word, QByteArrayView hexData);

  bool SendUser(int hwUserId);
  // The initial synchronisation; nothing unless the connected flag is set.
  // The bound model first forgets its crosspoints and status tables.
  bool RequestInitialState();
  bool RequestVuMeters();
  bool RequestTasks(int daysBack, int daysAhead);
  bool RequestProcesses();
  bool RequestRealMonitorList();
  bool RequestCardChanges();
  bool RequestDateTime();
  bool SendAlarmStatus(int hwEventId, int state);
  bool SendProcessState(int tdmPos, bool on);
  // Process type 0..9 (PROCESS, TEST, COMPRESSOR, NOISEGATE, DELAY, REVERB,
  // PITCHSCALING, EQUALIZER, FILTER, DLP); the parameter text is hex.
  bool SendDspParameters(int processType, int tdmPos, int mode, QByteArrayView parameterHex);
  bool SendCrosspointGain(int inPos, int outPos, int gain);
  bool SendInputGain(int tdmPos, int gain);
  bool SendOutputGain(int tdmPos, int gain);
  bool SendVuMeter(int tdmPos, bool on, bool isInput);
  // One ACTVUMTR for a non-empty list (answering whether it went out), then
  // in every case RequestVuMeters.
  bool SendVuMeterList(const QList<TVuMeterLine>& lines, bool on);
  // Online: ADDTASK (status 4 sent as 1). Offline: the task gets Id = count
  // + 1 and Origin 2, a copy joins the task list and TaskAdded is raised.
  bool SendTaskAdd(TTask& task);
  bool SendTaskUpdate(TTask& task);
  bool SendTaskDelete(TTask& task);
  bool SendTaskStatus(TTask& task);
  bool SendRealMonitor(int monitorSlot, int port, int lineId, int on, int ioType);
  bool SendVoipMonitor(int lineId, int direction, int activate, int localPort, int codec);
  bool SendVoipInsert(int lineId, int direction, int activate, int localPort, int codec);
  bool SendVoipCommand(QByteArrayView word, int lineId, int direction, int activate, int localPort, int codec);

  // Commands built by the live status model.
  // CROSSPOINT messages from a list of record texts (one entry per logic
  // crosspoint), a message whenever the joined text exceeds 2000
  // characters; then, with Info, one SETCRINFO per connecting record.
  bool SendCrosspoints(const QList<QByteArray>& entries, const TCrosspointInfo* info = nullptr);
  bool SendCrosspointInfo(int inPos, int outPos, const TCrosspointInfo& info);
  bool SendProtections(QByteArrayView records);
  bool SendConnectPriorities(QByteArrayView records);
  // Online mode only.
  bool SendExec(int actionId, int priority, bool override);
  // Slot and number counted from 1 (sent as slot - 1 and number - 1).
  bool SendGpo(int slot, int number, bool on);
  // SETMPXCHG with the change records, then one MULTIPLEXER per board text.
  bool SendMpxChanges(QByteArrayView changeRecords, const QList<QByteArray>& boardTexts);
  // Online mode only and when records are given.
  bool SendTouchPanelButtons(QByteArrayView records);
  bool SendAlarmSoundAck(int userId, int a, int b, int c);

  // Times of the last gain sends (ms since the epoch; 0 before the first).
  qint64 LastInputGainSend() const { return lastInputGain_; }
  qint64 LastOutputGainSend() const { return lastOutputGain_; }
  qint64 LastCrossGainSend() const { return lastCrossGain_; }

  // --- lists and model hooks -------------------------------------------------

  TTaskList& Tasks() { return *tasks_; }
  // GPI and GPO states by card (rack slot) and number; audio presence of
  // the logic lines that audio-presence alarms watch; the real monitors
  // (none before the first REALMONLIST).
  TGPXList& GpiList() { return gpiList_; }
  TGPXList& GpoList() { return gpoList_; }
  TModulationLineList& MuteList() { return muteList_; }
  TRealMonitorList* RealMonitors() const { return realMonitors_.get(); }
  // Discards the task list (a new empty one).
  void ClearTasks();
  // Called by RequestVuMeters before GETVUMTR (never while the link is
  // down): the live model empties its table of active VU meters and their
  // counts.
  std::function<void()> ClearActiveVuMeters;

  TdsIni Ini;

 Q_SIGNALS:
  void Connected();
  // A command of the operator was refused while the link is down (see
  // RefusesCommand): the program shows Why.
  void CommandRefused(const QString& why);
  void Disconnected(int code, const QString& description);
  void ErrorOccurred(int code, const QString& description);
  // Receive and transmit lamps.
  void RxActivity();
  void TxActivity();
  void BookResult(bool ok);
  void FullMatrixText(const QByteArray& fields);
  void FullRvlnText(const QByteArray& fields);
  void CrosspointsText(const QByteArray& fields);
  void FiStatusText(const QByteArray& fields);
  void Hardware(int slot, const QString& values);
  void HardwareInformation(bool flag);
  // DATETIME of this channel (milliseconds: the ticks since its arrival).
  void DateTimeReceived(const QDateTime& time);
  void CpuStatus(int card, int load, int role);
  void TaskAdded(talmaro::TTask* task);
  void TaskChanged(talmaro::TTask* task);
  void TaskUpdated(talmaro::TTask* task);
  // TASKSTATUS of a task the list does not hold: its schedule, the date as
  // a 12-digit stamp and the status.
  void TaskStatusNotListed(int idSchedule, const QString& stamp, int status);
  // BXIN UPDATEDB: the frame's configuration changed.
  void ConfigurationChanged();
  // VOIPPLAY and VOIPREC: (address, port, byte, line id).
  void VoipPlay(const QString& address, int port, int value, int lineId);
  void VoipRecord(const QString& address, int port, int value, int lineId);
  // VOIPMONITOR and VOIPINSERT: (line id, first byte, last byte, port,
  // address, second byte); the lists: (line id, first byte, port, address,
  // second byte).
  void VoipMonitor(int lineId, int first, int last, int port, const QString& address, int second);
  void VoipInsert(int lineId, int first, int last, int port, const QString& address, int second);
  void VoipMonitorList(int lineId, int first, int port, const QString& address, int second);
  void VoipInsertList(int lineId, int first, int port, const QString& address, int second);
  void RealMonitorChanged();
  // A reply whose handling failed (an alarm mail that could not go out):
  // the reply word and the message; reported once, the link goes on.
  void ReplyFailed(const QString& word, const QString& message);

 private:
  void DataModuleCreate();
  void ipwIPPortConnected();
  void ipwIPPortDisconnected();
  void ipwIPPortError(int code);
  void ReadLines();
  void ScheduleReconnect(int delayMs);
  // The next attempt of the link's own, no sooner than the pace after the
  // start of the last one.
  void ScheduleReconnectAtPace();
  // Starts a TCP connection (an attempt).
  void ConnectToHost();
  void ReportSilence();

  // --- reply table -----------------------------------------------------------

  // The handler of a row: the link, the word's index and its field text.
  using TReplyHandler = void (*)(TdmNetwork& link, int word, QByteArrayView fields);
  // A signal that carries the field text of a reply.
  using TReplyText = void (TdmNetwork::*)(const QByteArray& fields);
  // What one reply word does, besides the receive lamp and the watcher.
  struct TReplyRow {
    std::string_view Word;
    TReplyHandler Handler = nullptr;  // none: only the general effects
    TReplyText Text = nullptr;        // raised only when a receiver is connected
    bool TextFirst = false;           // the text event comes before the handler
    bool SkipEmpty = false;           // an empty field text is not handled at all
    bool Hook = false;                // the word's hook sees the fields after the handler
    bool Quiet = false;               // the receive lamp stays as it is
  };
  // One row per word of kReplyWords, in its order (checked when compiled).
  static const std::array<TReplyRow, rwReplyWordCount>& ReplyRows();
  // Runs the row of the word at Index (text event, handler, hook); a
  // failure is reported once and the link goes on.
  void RunReply(int index, QByteArrayView fields);
  void ReportReplyFailure(int index, const QString& message);

  // Handlers of the replies. Each reads its own copy of the field text; a
  // reply of repeated records reads while text is left. Word: the index in
  // the reply table, for handlers of more than one word.
  void HandleCrosspoint(QByteArrayView fields);
  void HandleCrosspoints(QByteArrayView fields);
  // MXCONN and FULLCONNMX.
  void HandleConnectPriorities(QByteArrayView fields);
  // MXPR, FULLPROTMX and the offline protection datagrams.
  void HandleProtectPriorities(QByteArrayView fields);
  void HandleInputGain(QByteArrayView fields);
  void HandleOutputGain(QByteArrayView fields);
  void HandleCrossGain(QByteArrayView fields);
  // FULLMATRIX: input, output pairs; FULLRVLN: one word per output.
  void HandleFullMatrix(int word, QByteArrayView fields);
  void HandleCrossOverload(QByteArrayView fields);
  void HandleCrosspointInfo(QByteArrayView fields);
  void HandleBroadcast(QByteArrayView fields);
  void HandleVuMeters(QByteArrayView fields);
  void HandleAlarm(QByteArrayView fields);
  // TASKS and TASKADD.
  void HandleTaskAdd(QByteArrayView fields);
  void HandleTaskUpd(QByteArrayView fields);
  void HandleTaskDel(QByteArrayView fields);
  void HandleTaskStatus(QByteArrayView fields);
  void HandleProcesses(QByteArrayView fields);
  void HandleProcess(QByteArrayView fields);
  // TEST, COMPRESSOR, NOISEGATE, DELAY, REVERB, PITCHSCALING, EQUALIZER,
  // FILTER and DLP.
  void HandleDspProcess(int word, QByteArrayView fields);
  void HandleMpxChanges(QByteArrayView fields);
  void HandleMultiplexer(QByteArrayView fields);
  void HandleCardChanges(QByteArrayView fields);
  // VOIPPLAY and VOIPREC.
  void HandleVoipPlayRec(int word, QByteArrayView fields);
  // VOIPMONITOR and VOIPINSERT.
  void HandleVoipConnection(int word, QByteArrayView fields);
  // VOIPMONLIST and VOIPINSLIST.
  void HandleVoipList(int word, QByteArrayView fields);
  void HandleRealMonitorList(QByteArrayView fields);
  void HandleRealMonitor(QByteArrayView fields);
  // INFOGPI and INFOGPIS; INFOGPO and INFOGPOS; INFOMUTE and INFOMUTES.
  void HandleGpiState(QByteArrayView fields);
  void HandleGpoState(QByteArrayView fields);
  void HandleModulation(QByteArrayView fields);
  void HandleTouchPanelButton(QByteArrayView fields);
  void HandleTouchPanelButtons(QByteArrayView fields);
  // Handlers of words that concern the link only. BOOKOK and BOOKERR.
  void HandleBookResult(int word, QByteArrayView fields);
  void HandleHardware(QByteArrayView fields);
  void HandleHwInfo(QByteArrayView fields);
  void HandleDateTime(QByteArrayView fields);
  void HandleTcpu(QByteArrayView fields);
  // The DSP state of the logic lines of the input at Tdm changed.
  void NotifyProcessChange(int tdm);

  // Stores or replaces a task of a TASKADD or TASKS reply.
  void AddTask(std::unique_ptr<TTask> task);
  // Writes one whole line; from another thread it is queued to the main
  // thread. Answers whether the connection was open.
  bool WriteLine(QByteArray line);
  QByteArray TaskTimes(const QString& stamp) const;

  QString host_;
  QByteArray helloWord_;
  quint16 port_;
  TLocalAddress localAddress_;
  TClusterGroup cluster_;
  TClusterGroupReader clusterReader_;
  bool connected_ = false;
  bool online_ = false;
  bool hardwareInfo_ = false;
  bool destroying_ = false;
  bool setupForm_ = false;
  bool wantConnected_ = false;  // the connection should be (re)opened
  bool reconnecting_ = false;   // inside Reconnect()
  std::atomic<bool> socketOpen_{false};
  QElapsedTimer lastAttempt_;  // start of the last attempt
  QElapsedTimer openedAt_;     // opening of the current connection

  QTcpSocket* ipwIPPort_;
  TMulticastListener* ipwMCast_;
  TMulticastListener* ipwCFGMCast_;
  TMulticastListener* ipwDEMO_;
  QTimer* tiSetComputerClock_;
  QTimer* reconnectTimer_;
  std::unique_ptr<TKeepAliveThread> keepAlive_;
  TdmNET* timeLink_ = nullptr;
  bool timeLinkUp_ = false;

  // Clock state.
  QDateTime timeLinkTime_;
  std::uint32_t timeLinkTick_ = 0;
  QDateTime controllerTime_;
  std::uint32_t controllerTick_ = 0;

  qint64 lastInputGain_ = 0;
  qint64 lastOutputGain_ = 0;
  qint64 lastCrossGain_ = 0;

  std::array<TReplyHook, rwReplyWordCount> hooks_;
  TVuLevelsHook vuLevels_;
  std::unique_ptr<TTaskList> tasks_;
  TdmLVCStatus* model_ = nullptr;
  QMetaObject::Connection modelCpu_;
  TGPXList gpiList_;
  TGPXList gpoList_;
  TModulationLineList muteList_;
  std::unique_ptr<TRealMonitorList> realMonitors_;
  TLineBuffer lines_;
  QByteArray line_;
  QByteArray plain_;
  int receiveDepth_ = 0;  // nesting of the receive procedure
};

}  // namespace talmaro
