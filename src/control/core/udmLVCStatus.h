#pragma once
// The live status model of the running matrix: one logic item per logic
// line, one physical item per TDM position in use (working copy, book copy
// and edit copy), the layer links between them, the multiplexer boards, the
// crosspoint register and the gain register. Built once from the active
// book; the controller's replies keep the working items current.

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "CrossPointList.h"
#include "LVCItems.h"
#include "MatrixGainStatus.h"
#include "StatusConnections.h"
#include "uNetwork.h"

namespace talmaro {

class TdmLVCStatus {
 public:
  // Book: the active book's connection, through which the kernel tables
  // are reachable as well.
  explicit TdmLVCStatus(QSqlDatabase book = QSqlDatabase());
  ~TdmLVCStatus();
  TdmLVCStatus(const TdmLVCStatus&) = delete;
  TdmLVCStatus& operator=(const TdmLVCStatus&) = delete;

  // Builds the model; false when a loading query fails.
  bool DataModuleCreate();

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

  // Where the main window learns of every logical crosspoint change
  // (input, 1 connected / 0 not, output) and protect change (input,
  // priority, output).
  std::function<void(int input, int state, int output)> OnCrosspointChanged;
  std::function<void(int input, int priority, int output)> OnProtectChanged;

  // The CROSSPOINT records that connect (On) or release the logic pair,
  // paired by the input's routing mode; empty when a line is missing.
  QByteArray BuildCrosspointRecords(int inputHwId, int outputHwId, bool on) const;
  static bool LayersCompatible(const TLVCLogicItem& input, const TLVCLogicItem& output, const TLVCPhysicItem& i,
                               const TLVCPhysicItem& o);
  // False when the pair is refused; Swap tells that O is the source.
  static bool OrderPhysicalPair(const TLVCPhysicItem& i, const TLVCPhysicItem& o, bool& swap);

  // A physical crosspoint reported by the controller (or applied offline):
  // every pair of users of the two working items records or drops it.
  void Connect(int inputTdm, int outputTdm) { ApplyPhysicalChange(inputTdm, outputTdm, true); }
  void Disconnect(int inputTdm, int outputTdm) { ApplyPhysicalChange(inputTdm, outputTdm, false); }
  // Offline, the records that would go to the controller are applied to
  // the model instead: crosspoint records (input TDM, output TDM, on flag)
  // record by record; protection records (input, output, priority byte).
  // A short tail that is not a whole record is ignored.
  void ApplyCrosspointRecords(QByteArrayView records);
  void ApplyProtectionRecords(QByteArrayView records);
  // The controller link (may be null: offline). Online and connected, the
  // senders pass their records to it; otherwise they apply them here.
  void SetNetwork(TdmNetwork* network) { network_ = network; }
  bool SendCrosspointsWithInfo(const QList<QByteArray>& entries, const TCrosspointInfo* info);
  bool SendProtections(QByteArrayView records);
  // The controller's connect priority of a logic pair.
  void SetConnectPriority(int input, int output, int priority);
  // 255 lifts the protection.
  void SetProtectPriority(int input, int output, int priority);
  // Connection information for the users of two working items.
  void SetCrosspointInfo(int inputTdm, int outputTdm, int idColor, int idUser, int idConnType, const QDateTime& time,
                         const QString& comment);
  // Asked to send the protection queued for the pair, once the controller
  // reports its connect priority; then told of the priority change.
  std::function<void(int input, int output)> OnSendPendingProtect;
  std::function<void(int input, int priority, int output)> OnConnectPriorityChanged;

  TStatusConnections& StatusTable() { return status_; }

  TCrossPointList& CrossPoints() { return *crossPoints_; }
  TMatrixGainStatus& Gains() { return *gains_; }

  bool HasLogicItem(int hwId, bool isInput) const { return GetLogicItem(hwId, isInput) != nullptr; }
  bool HasPhysicItem(int tdm, bool isInput) const;
  TLVCLogicItem* GetLogicItem(int hwId, bool isInput) const;
  // The working input physical item at Tdm.
  TLVCPhysicItem* GetPhysicItem(int tdm) const;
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

 private:
  using TPhysicArray = std::vector<std::unique_ptr<TLVCPhysicItem>>;
  using TLogicArray = std::vector<std::unique_ptr<TLVCLogicItem>>;

  void CrossPointConnected(TCrossPoint* crossPoint);
  void CrossPointRemoved(TCrossPoint* crossPoint);
  void CrossPointProtectChanged(TCrossPoint* crossPoint);
  void ApplyPhysicalChange(int inputTdm, int outputTdm, bool on);
  bool LoadMpxBoards();
  bool SizeArrays();
  bool LoadLines(bool inputs);
  static TLVCPhysicItem* At(const TPhysicArray& array, int tdm);

  bool LinkUp() const { return network_ && network_->Online() && network_->IsConnected(); }

  TdmNetwork* network_ = nullptr;
  QSqlDatabase book_;
  TStatusConnections status_;
  std::unique_ptr<TCrossPointList> crossPoints_;
  std::unique_ptr<TMatrixGainStatus> gains_;
  std::vector<std::unique_ptr<TLVCBoardMPXItem>> workBoards_, editBoards_;
  TLogicArray inputLogic_, outputLogic_;
  TPhysicArray bookIn_, bookOut_, workIn_, workOut_, editIn_, editOut_;
};

}  // namespace talmaro
