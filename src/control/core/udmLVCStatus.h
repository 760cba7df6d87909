#pragma once
// The live status model of the running matrix: one logic item per logic
// line, one physical item per TDM position in use (working copy, book copy
// and edit copy), the layer links between them, the multiplexer boards, the
// crosspoint register, the gain register and the status tables. Built once
// from the active book; the controller's replies keep the working items
// current.

#include <QByteArrayView>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/cdsIni.h"
#include "control/core/CrossPointList.h"
#include "control/core/LVCItems.h"
#include "control/core/LVCStatusTables.h"
#include "control/core/LiveEvents.h"
#include "control/core/MatrixGainStatus.h"
#include "control/core/StatusConnections.h"
#include "control/core/uNetwork.h"

namespace talmaro {

class TdmKernel;

// A failed alarm mail; the message (translated) names the stage that failed.
class EAlarmMailError : public std::runtime_error {
 public:
  explicit EAlarmMailError(const QString& message) : std::runtime_error(message.toStdString()), Message(message) {}
  QString Message;
};

class TdmLVCStatus {
 public:
  // Book: the active book's connection, through which the kernel tables
  // are reachable as well. Kernel: the kernel module the master frame is
  // read from (the program's one when null).
  explicit TdmLVCStatus(QSqlDatabase book = QSqlDatabase(), TdmKernel* kernel = nullptr);
  ~TdmLVCStatus();
  TdmLVCStatus(const TdmLVCStatus&) = delete;
  TdmLVCStatus& operator=(const TdmLVCStatus&) = delete;

  // Builds the model; false when a loading query fails, and BuildError()
  // then holds the database's reason.
  bool DataModuleCreate();
  const QString& BuildError() const { return buildError_; }

  // The cards of the controller link's GPI and GPO registers: every card
  // with both inputs and outputs gets one item per input and per output.
  bool LoadGpioCards(TGPXList& gpoList, TGPXList& gpiList) const;

  // One line item per logic line named by an audio-presence alarm, with a
  // bit per physical line of it.
  bool LoadModulationLines(TModulationLineList& list) const;

  // AllowMixing of the output logic line, read from the book each time.
  bool OutputAllowsMixing(int outputHwId) const;
  // The first crosspoint on Output from another input that a user of that
  // priority may displace; null when none.
  TCrossPoint* FindOutputSource(int inputHwId, int outputHwId, int userPriority) const;

  // --- events ------------------------------------------------------------------

  // Every change the windows are told of (crosspoints, priorities, DSP,
  // VU, touch panels, alarms, status panels, cards, processes,
  // multiplexer lines): any number of listeners connect here.
  TLiveEvents& Events() { return events_; }
  // Changes that arrived together are being applied (the lines of one read
  // from the controller, a command applied offline): each tells its event
  // now, and ChangesApplied follows once the model and the connection
  // table hold them all.
  bool ApplyingChanges() const { return status_.InBatch(); }

  // The hooks below are not events: each is a question the model asks or a
  // command it gives, answered or carried out by one owner, so each stays a
  // single function.
  //
  // Asked to send the protection queued for the pair, once the controller
  // reports its connect priority (before ConnectPriorityChanged fires). Its
  // one owner is the take (TLogicTake), which holds the queue.
  std::function<void(int input, int output)> OnSendPendingProtect;
  // The logged-on user's operate priority, echoed with every connection
  // the controller reports (1 when unbound).
  std::function<int()> GetUserPriority;
  // The salvo conflict check: the number of the salvo's crosspoints that
  // collide with the current ones (0 while none is plugged in).
  std::function<int(int actionId, int userPriority, bool override, bool release)> SalvoConflictCheck;

  // --- crosspoint records --------------------------------------------------------

  // The CROSSPOINT records that connect (On) or release the logic pair,
  // paired by PairingMode; empty when a line is missing.
  QByteArray BuildCrosspointRecords(int inputHwId, int outputHwId, bool on) const;
  // Appends those records to Text.
  void AddConnectRecords(int inputHwId, int outputHwId, QByteArray& text, bool on) const;
  // The layer pairs of the logic pair by PairingMode 1, 2 or 3: the pairs
  // a connection makes; null for unknown lines or another mode.
  std::unique_ptr<TLVCLayerList> GetLayerPairs(int inputHwId, int outputHwId) const;
  // The input's routing mode (1 by layer number, 2 all, 3 crossed), except
  // that a crossed conference input pairs with a plain output by layer
  // number, to connect and to release alike.
  static int PairingMode(const TLVCLogicItem& in, const TLVCLogicItem& out);
  static bool LayersCompatible(const TLVCLogicItem& input, const TLVCLogicItem& output, const TLVCPhysicItem& i,
                               const TLVCPhysicItem& o);
  // False when the pair is refused; Swap tells that O is the source.
  static bool OrderPhysicalPair(const TLVCPhysicItem& i, const TLVCPhysicItem& o, bool& swap);

  // --- applying the controller's reports ------------------------------------------

  // A physical crosspoint reported by the controller (or applied offline):
  // every pair of users of the two working items records or drops it. With
  // Echo, EchoText receives a connect echo record (input id, output id,
  // the user's priority, or 00 on a disconnection) per pair of users.
  void Connect(int inputTdm, int outputTdm, QByteArray& echoText, bool echo);
  void Disconnect(int inputTdm, int outputTdm, QByteArray& echoText, bool echo);
  void Connect(int inputTdm, int outputTdm);
  void Disconnect(int inputTdm, int outputTdm);
  // Crosspoint records (input TDM, output TDM, on flag) applied record by
  // record, their status-table writes in one transaction; a short last
  // record reads its missing fields as 0 (without its on flag, a release).
  // With Echo, the echo records of all of them, each logic pair once.
  void ApplyCrosspointRecords(QByteArrayView records, QByteArray* echo = nullptr);
  // Protection records (input, output, priority byte; 0 and 255 lift it);
  // a short last record reads its missing fields as 0, the status-table
  // writes share one transaction.
  void ApplyProtectionRecords(QByteArrayView records);
  // Connect-priority records of the same form (0 is none), likewise.
  void ApplyConnectPriorityRecords(QByteArrayView records);
  // Before a full state of the controller is read: the crosspoints and the
  // status tables are emptied, so that nothing the controller no longer
  // reports is kept.
  void ClearMatrixState();
  // The controller's connect priority of a logic pair.
  void SetConnectPriority(int input, int output, int priority);
  // 255 lifts the protection.
  void SetProtectPriority(int input, int output, int priority);
  // Connection information for the users of two working items.
  void SetCrosspointInfo(int inputTdm, int outputTdm, int idColor, int idUser, int idConnType, const QDateTime& time,
                         const QString& comment);
  // An overloaded physical crosspoint: the views are told that each logic
  // pair of its users changed, with state 0.
  void CrossOverload(int inputTdm, int outputTdm);

  // --- sending -----------------------------------------------------------------------

  // The controller link (may be null: offline). Online and connected, the
  // senders pass their records to it; offline they apply them here and
  // answer true; with the link lost they apply nothing and answer false.
  // Online, the answer is whether records were sent (an empty list answers
  // true at once).
  void SetNetwork(TdmNetwork* network) { network_ = network; }
  bool LinkUp() const { return network_ && network_->Online() && network_->IsConnected(); }
  // Connected mode with the link lost: a command would reach nobody, and
  // nothing is applied here either.
  bool LinkDown() const { return network_ && network_->Down(); }
  // The link's refusal of an operator's command while it is down (see
  // TdmNetwork::RefusesCommand); false offline.
  bool RefusesCommand(const char* what) { return network_ && network_->RefusesCommand(what); }
  bool SendCrosspoints(const QList<QByteArray>& entries) { return SendCrosspointsWithInfo(entries, nullptr); }
  bool SendCrosspointsWithInfo(const QList<QByteArray>& entries, const TCrosspointInfo* info);
  bool SendProtections(QByteArrayView records);
  // The salvo's conflicts with the current crosspoints (SalvoConflictCheck).
  int CheckSalvoConflict(int actionId, int userPriority, bool override, bool release);

  // --- lookups -------------------------------------------------------------------------

  TStatusConnections& StatusTable() { return status_; }
  TCrossPointList& CrossPoints() { return *crossPoints_; }
  TMatrixGainStatus& Gains() { return *gains_; }

  bool HasLogicItem(int hwId, bool isInput) const { return GetLogicItem(hwId, isInput) != nullptr; }
  bool HasPhysicItem(int tdm, bool isInput) const;
  TLVCLogicItem* GetLogicItem(int hwId, bool isInput) const;
  // The working input physical item at Tdm.
  TLVCPhysicItem* GetPhysicItem(int tdm) const;
  // The working physical item at Tdm on one side; null outside the array.
  TLVCPhysicItem* WorkingItem(int tdm, bool isInput) const { return At(isInput ? workIn_ : workOut_, tdm); }
  TLVCLogicItem* FindLogicLine(int idLogicLine, bool isInput) const;
  TLVCLogicItem* FindLogicItemByHwId(int hwId, bool isInput) const;
  TLVCPhysicItem* FindPhysicItem(int idPhysicLine, bool isInput, bool edit) const;
  TLVCPhysicItem* FindPhysicItemByTdm(int tdm, bool isInput, bool edit) const;
  TLVCPhysicLayerItem* FindLayerItem(const TLVCLogicItem* logicItem, int layer, bool edit, bool notBook) const;
  static int IndexOfLayerItem(const TLVCPhysicItem* physicItem, int idLogicLine);
  TLVCBoardMPXItem* FindBoardMpxItem(int idBoard, bool edit) const;
  TLVCBoardMPXItem* FindBoardMpxItemBySlot(int rackSlot, bool edit) const;
  void GetLogicLineName(int hwId, bool isInput, QString& text) const;
  void GetPhysicLineName(int tdm, bool isInput, QString& text) const;
  bool IsConferenceLine(int hwId, bool isInput) const;

  int InputLogicCount() const { return static_cast<int>(inputLogic_.size()); }
  int OutputLogicCount() const { return static_cast<int>(outputLogic_.size()); }
  int InputPhysicCount() const { return static_cast<int>(workIn_.size()); }
  int OutputPhysicCount() const { return static_cast<int>(workOut_.size()); }
  TLVCPhysicItem* BookPhysicItem(int tdm, bool isInput) const;
  int BoardMpxCount() const { return static_cast<int>(workBoards_.size()); }

  // --- status tables -------------------------------------------------------------------

  // The kernel's master frame; -1 when it holds none or more than one.
  int MasterFrameId() const { return masterFrameId_; }
  TMemTable<TActiveVuRow> memActiveVu;
  TMemTable<TCardChangeRow> memCardChanges;
  TMemTable<TAlarmRow> memAlarms;
  TMemTable<TActiveProcessRow> memActiveProcesses;
  TDspLoadTables& DspLoad() { return dspLoad_; }
  void InitDspLoad() { dspLoad_.Init(); }
  std::vector<int>& TouchButtons() { return touchButtons_; }
  TLVCLogicChangesList& LogicChanges() { return *logicChanges_; }
  TLVCBoardMPXChangesList& BoardChanges() { return *boardChanges_; }
  int ActiveAlarmCount = 0;
  bool VuRequestPending = false;
  int ActiveInputVuCount = 0;
  int ActiveOutputVuCount = 0;
  TdsIni Ini;

  // --- the logged-on user ------------------------------------------------------------

  // Questions with one answer each, so single functions rather than events.
  // IdUser of the logged-on user (0 when unbound).
  std::function<int()> GetUserId;
  // Whether the logged-on user may operate objects of an access profile
  // (nobody may when unbound).
  std::function<bool(int idAccessProfile)> CanOperate;

  // --- what the windows are told -------------------------------------------------------

  // The active-processes window is open (its list is refreshed then).
  bool ActiveProcessesOpen = false;

  // --- replies applied in bulk ------------------------------------------------------------

  // FULLMATRIX records (input TDM, output TDM), each a connected crosspoint;
  // a short last record reads its missing fields as 0. Status-table writes
  // in one transaction.
  void ApplyConnectedPairs(QByteArrayView records);
  // FULLRVLN: one word per output from 0 (two bytes, the high one first);
  // bit 15 set connects the input of bits 0..14 to that output.
  void ApplyRvlnWords(QByteArrayView words);

  // --- alarms --------------------------------------------------------------------------------

  // Empties the alarm table and fills it with every alarm function of the
  // book that has a hardware event (state 0, enabled). Never mails.
  bool LoadAlarms();
  // The active count to 0 (the lamp not told), then LoadAlarms.
  bool ReloadAlarms();
  // An alarm event: EnableCode 2 disables the alarm, 255 enables it, any
  // other value keeps its enabled flag. May mail (and so throw
  // EAlarmMailError after the table is updated).
  void HandleAlarmEvent(int hwEvent, int state, int enableCode);
  // Mails Subject and Body from and to the logged-on user's alarm address
  // through the user's mail account; nothing without an address. Throws
  // EAlarmMailError when the server cannot be reached or refuses the mail.
  void SendAlarmMail(const QString& subject, const QString& body);
  void SetActiveAlarmCount(int count);
  // BXALL ALSOUND of the logged-on user.
  bool SendAlarmSoundAck(int a, int b, int c);
  // The relay of an acknowledged alarm sound: only the logged-on user's own
  // acknowledgements reach the status windows.
  void AlarmSoundAcknowledged(int userId, int a, int b, int c);

  // --- GPIO and modulation ------------------------------------------------------------------------

  void RefreshStatusPanels();
  // Card and number counted from 0.
  bool SendGpo(int card, int number, bool on);

  // --- VU meters ----------------------------------------------------------------------------------

  // Type 1: input; anything else: output.
  void AddActiveVuMeter(int tdm, int type);
  void ActiveVuMetersLoaded();
  // The table emptied and both counts 0 (before every GETVUMTR).
  void ClearActiveVuMeters();
  bool IsVuMeterActive(int tdm, int type) const;
  // False: the VU list was asked for a restored VU window; true (the list
  // arrived): VuMetersLoaded fires once when it was asked.
  void SetVuMetersLoaded(bool loaded);
  // DSP cards working as VU meter processors; 0 when the query fails.
  int CountDspVuCards() const;

  // --- card changes --------------------------------------------------------------------------------

  void ClearCardChanges();
  // Slots counted from 1; a change already listed is not added again.
  void AddCardChange(int sourceSlot, int targetSlot);
  void RefreshCardChanges();
  // The slot caption of a row's slot; empty when no board of the row's
  // frame sits in its source slot.
  static QString memCardChangesSlotGetText(const TCardChangeRow& row, int slot);

  // --- DSP processes and load ------------------------------------------------------------------------

  void RefreshActiveProcesses();
  // The one-line description of the row's process from the stream of the
  // working input item at its position.
  QString memActiveProcessesCalcFields(const TActiveProcessRow& row) const;
  // Every bound input logic line is told that it has no active process.
  void ResetDspIndications();
  // The load of a DSP card (0..60) in a role (0..5); other values ignored.
  void SetDspLoad(int card, int load, int role);

  // --- touch panel and actions ---------------------------------------------------------------------

  void SetTouchButtonState(int buttonId, int state);
  void NotifyTouchButtons();
  // TPBUTTON with the records, only while the link is up.
  bool SendTouchPanelButton(QByteArrayView data);
  // EXEC with the logged-on user's operate priority, only while the link is
  // up.
  bool SendExec(int actionId, bool override);
  // Text := Prefix + button id (4 hex) + "01" or "00".
  static void AppendButtonRecord(int buttonId, bool on, QByteArray& text, const QByteArray& prefix);

  // --- multiplexer and layer configuration -----------------------------------------------------------

  // Edit copies of every working item and the edit layers of every logic
  // line (a configuration window opens).
  void CopyPhysicItemsForEdit();
  void ClearEditLayers();
  // The differences of the edit copies from the book as SETMPXCHG (always)
  // and MULTIPLEXER (boards that changed); false when SETMPXCHG did not go
  // out. The change list keeps its changes.
  bool SendMpxChanges();
  void CollectChanges();
  void SnapshotMpxBoards();
  static bool SameMpxBoard(const TLVCBoardMPXItem& a, const TLVCBoardMPXItem& b);
  void CollectLogicChanges(bool inputs);
  // A change reported by the controller (MPXCHG), queued for ApplyMpxChanges.
  void AddLogicChange(int idLogicLine, int logicLineType, int kind, bool enabled, int codec, int bitRate, int frequency,
                      int lineStyle, int idPhysicLine, int layer);
  // Current layers := book layers + the queued changes, which are consumed.
  void ApplyMpxChanges();
  void RestoreLayersFromBook();
  void ClearCurrentLayers();
  // Frequency, bit rate and codec of every line of the board, and of the
  // working items at their positions, become 0.
  void ClearMpxBoardLines(TLVCBoardMPXItem& board);

 private:
  using TPhysicArray = std::vector<std::unique_ptr<TLVCPhysicItem>>;
  using TLogicArray = std::vector<std::unique_ptr<TLVCLogicItem>>;

  void CrossPointConnected(TCrossPoint* crossPoint);
  void CrossPointRemoved(TCrossPoint* crossPoint);
  void CrossPointProtectChanged(TCrossPoint* crossPoint);
  void ApplyPhysicalChange(int inputTdm, int outputTdm, QByteArray* echoText, bool on);
  // The pairings of the routing modes; each keeps the pairs that pass the
  // physical checks, the source first.
  static void PairLayersByNumber(const TLVCLogicItem& in, const TLVCLogicItem& out, TLVCLayerList& pairs);
  static void PairLayersAll(const TLVCLogicItem& in, const TLVCLogicItem& out, TLVCLayerList& pairs);
  static void PairLayersCrossed(const TLVCLogicItem& in, const TLVCLogicItem& out, TLVCLayerList& pairs);
  // By mode 1, 2 or 3; false (no pairs) for another mode.
  static bool PairLayers(const TLVCLogicItem& in, const TLVCLogicItem& out, int mode, TLVCLayerList& pairs);
  bool LoadMpxBoards();
  // The logic and physical arrays of one side, sized by the book.
  bool SizeArrays(bool inputs);
  bool LoadInputLines();
  bool LoadOutputLines();
  bool LoadLines(bool inputs);
  static TLVCPhysicItem* At(const TPhysicArray& array, int tdm);
  // Records {input word, output word, priority byte} (0: none), a short
  // tail ignored, the status-table writes of all in one transaction.
  template <class Apply>
  void ApplyPriorityRecords(QByteArrayView records, Apply apply);
  int CurrentUserId() const;
  bool UserCanOperate(int idAccessProfile) const;
  // The alarm function of a hardware event as the alarm table holds it;
  // false when the book has none or the query fails.
  bool ReadAlarmFunction(int hwEvent, TAlarmRow& row) const;
  // The readable text of an alarm's event data.
  QString AlarmDataText(const TAlarmRow& row) const;
  // Model and description of the board the book holds in a slot of a
  // frame; false when none sits there.
  bool BoardInSlot(int frame, int slot, QString& model, QString& description) const;
  void ReportDspLoad(int role);
  // The item at the same side and position of the other set.
  static TLVCPhysicItem* Counterpart(const TLVCPhysicItem* item, const TPhysicArray& fromIn,
                                     const TPhysicArray& fromOut, const TPhysicArray& toIn, const TPhysicArray& toOut);
  // The edit copy made of a working item, on the working item's own side.
  TLVCPhysicItem* EditCopyOf(const TLVCPhysicItem* working) const;
  // The working item a book item was copied from.
  TLVCPhysicItem* WorkingOf(const TLVCPhysicItem* book) const;

  TLiveEvents events_;
  QPointer<TdmNetwork> network_;
  QSqlDatabase book_;
  QString buildError_;  // why the last build failed
  TdmKernel* kernel_ = nullptr;
  TStatusConnections status_;
  std::unique_ptr<TCrossPointList> crossPoints_;
  std::unique_ptr<TMatrixGainStatus> gains_;
  std::vector<int> touchButtons_;
  std::vector<std::unique_ptr<TLVCBoardMPXItem>> workBoards_, editBoards_;
  TLogicArray inputLogic_, outputLogic_;
  TPhysicArray bookIn_, bookOut_, workIn_, workOut_, editIn_, editOut_;
  std::unique_ptr<TLVCLogicChangesList> logicChanges_;
  std::unique_ptr<TLVCBoardMPXChangesList> boardChanges_;
  int masterFrameId_ = -1;
  TDspLoadTables dspLoad_;
};

}  // namespace talmaro
