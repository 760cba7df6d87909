#pragma once
// The building blocks of the live status model: physical lines in use,
// logic lines with their layer lists, physical crosspoint pairs, pending
// multiplexer changes, multiplexer cards, and the GPI/GPO, audio presence
// and real-monitor registers. They hold data and render protocol texts;
// the model takes the decisions.

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/SortList.h"
#include "control/core/DSPStream.h"

namespace talmaro {

class TLVCLogicItem;

// Logic lines sorted by hardware id, not owned; a line is listed once.
class TLVCLogicList {
 public:
  // False (nothing stored) when the hardware id is listed already.
  bool Add(TLVCLogicItem* item);
  bool Remove(TLVCLogicItem* item);
  int Count() const { return static_cast<int>(items_.size()); }
  TLVCLogicItem* GetItem(int index) const { return items_[index]; }
  int IndexOf(int hardwareId) const;
  void Clear() { items_.clear(); }

 private:
  // Almost every physical item has one or two users: they are kept inside
  // the item, so building the model allocates nothing per user.
  QVarLengthArray<TLVCLogicItem*, 2> items_;
};

// One physical input or output at one TDM position (the key).
class TLVCPhysicItem : public TSortItem {
 public:
  explicit TLVCPhysicItem(int tdmPos) : TSortItem(tdmPos, 0), TdmPos(tdmPos) {}

  bool DoAudioProcess = true;
  std::int32_t IdSignalType = -1;
  std::int32_t IOType = -1;  // 1 input, 2 output, -1 internal resource
  std::int32_t IdPhysicLine = -1;
  std::int32_t IdKernelLine = -1;
  std::int32_t TdmPos;
  TLVCLogicList Users;
  bool Bidirectional = false;
  QString Name;
  std::shared_ptr<TDSPStream> DSPStream;
  std::int32_t Frequency = 0;
  std::int32_t BitRate = 0;
  std::int32_t Codec = 0;
  bool Enabled = true;
  std::int32_t IdBoard = -1;
  bool DataLine = false;
  bool ProcessActive = false;
  std::int32_t LogicLineType = -1;
  bool MultiplexLine = false;

  // Every field copied, the stream shared, an empty users list.
  std::unique_ptr<TLVCPhysicItem> Copy() const;
  TDSPStream* EnsureDSPStream();
  void SetDSPStream(std::shared_ptr<TDSPStream> stream) { DSPStream = std::move(stream); }
  bool IsTestLine() const { return LogicLineType == 9; }
  bool IsOutputLine() const { return IOType == 2; }
  bool IsInternal() const { return IOType == -1; }
};

// A cross layer (the key) and the physical item used on it (not owned).
class TLVCPhysicLayerItem : public TSortItem {
 public:
  TLVCPhysicLayerItem(int layer, TLVCPhysicItem* item) : TSortItem(layer, 0), Layer(layer), PhysicItem(item) {}
  std::int32_t Layer;
  TLVCPhysicItem* PhysicItem;
  bool SameSettings(const TLVCPhysicLayerItem& other) const;
};

class TLVCPhysicLayerList : public TSortListOf<TLVCPhysicLayerItem> {
 public:
  using TSortListOf<TLVCPhysicLayerItem>::Add;
  // False when the layer is present already.
  bool Add(int layer, TLVCPhysicItem* item);
  TLVCPhysicLayerItem* GetItem(int index) const { return Item(index); }
  TLVCPhysicItem* GetPhysicItem(int index) const { return Item(index)->PhysicItem; }
  int IndexOfLayer(int layer) const { return IndexOfKey(layer); }
  int IndexOfPhysicLine(int idPhysicLine) const;
  // The layer on which the physical item at TdmPos is used; -1 when none.
  int LayerOfTdm(int tdmPos) const;
};

// One logic line (input or output), keyed by hardware id.
class TLVCLogicItem : public TSortItem {
 public:
  explicit TLVCLogicItem(int hardwareId) : TSortItem(hardwareId, 0), HardwareId(hardwareId) {}

  std::int32_t RoutingMode = -1;  // inputs: IdRoutingMode 1..3
  std::int32_t LogicLineType = -1;
  std::int32_t IdLogicLine = -1;
  std::int32_t HardwareId;
  TLVCPhysicLayerList BookLayers;
  TLVCPhysicLayerList CurrentLayers;
  TLVCPhysicLayerList EditLayers;
  QString Name;
  QString Alias;
  bool AllowMixing = false;
  std::int32_t IdAccessProfile = -1;
  std::int32_t LineStyle = -1;
  std::function<void(int idLogicLine, bool state)> OnDspChanged;
  bool Conference = false;  // the input item of a conference line (type 4)
  std::int32_t PartnerId = -1;

  bool IsTestLine() const { return LogicLineType == 9; }
  bool IsDataLine() const { return LineStyle == 6; }
  bool IsMultiplexLine() const { return LineStyle == 5; }
  bool IsSplitConference() const { return LogicLineType == 4 && PartnerId != HardwareId; }
  void EnsureDSPStreams();
  bool HasActiveProcess() const;
  // Process 0 compares the whole block, 1..9 one process's parameters.
  bool DspSettingsAgree(int process) const;
};

// The input and output physical items of one physical crosspoint.
class TLVCLayerItem {
 public:
  TLVCLayerItem(TLVCPhysicItem* input, TLVCPhysicItem* output) : Input(input), Output(output) {}
  TLVCPhysicItem* Input;
  TLVCPhysicItem* Output;
};

class TLVCLayerList {
 public:
  void Add(TLVCPhysicItem* input, TLVCPhysicItem* output) {
    items_.push_back(std::make_unique<TLVCLayerItem>(input, output));
  }
  int Count() const { return static_cast<int>(items_.size()); }
  TLVCLayerItem* Items(int index) const { return items_[static_cast<size_t>(index)].get(); }
  void Clear() { items_.clear(); }
  // Records of input TDM (4), output TDM (4) and "01"/"00"; a data-line
  // pair gives one record per started block of 192 of the input bit rate.
  QByteArray GetCrosspointRecords(bool on) const;

 private:
  std::vector<std::unique_ptr<TLVCLayerItem>> items_;
};

class TLVCLogicChangesItem {
 public:
  std::int32_t IdLogicLine = 0;
  std::int32_t HardwareId = 0;
  std::int32_t LogicLineType = 0;
  std::int32_t Layer = 0;
  std::int32_t IdPhysicLine = 0;
  std::int32_t LineStyle = 0;
  std::int32_t Frequency = 0;
  std::int32_t BitRate = 0;
  std::int32_t Codec = 0;
  bool Enabled = false;
  std::uint8_t Kind = 0;  // 1 added, 2 deleted, 3 modified
};

class TLVCLogicChangesList {
 public:
  static constexpr std::uint8_t LayerAdded = 1, LayerDeleted = 2, LayerModified = 3;
  // Keeps deletions first, additions next, modifications last; a change of
  // another kind is not stored (false).
  bool AddChange(std::unique_ptr<TLVCLogicChangesItem> item, int kind);
  int IndexOfKind(int kind) const;
  int Count() const { return static_cast<int>(items_.size()); }
  TLVCLogicChangesItem* Items(int index) const { return items_[static_cast<size_t>(index)].get(); }
  void Clear() { items_.clear(); }
  // One 24-digit record per change, in list order.
  QByteArray GetHexText() const;

 private:
  std::vector<std::unique_ptr<TLVCLogicChangesItem>> items_;
};

class TLVCBoardMPXPhysicLine {
 public:
  std::int32_t Kind = 0;  // 2 x data line + (1 when an output)
  std::int32_t TdmPos = 0;
  std::int32_t Frequency = 0;
  std::int32_t BitRate = 0;
  std::int32_t Codec = 0;
  bool Enabled = true;
  bool SameSettings(int frequency, int bitRate, int codec) const {
    return Frequency == frequency && BitRate == bitRate && Codec == codec;
  }
};

// Ordered by kind, then TDM position; the lines are owned by the board.
class TLVCBoardMPXPhysicLineList {
 public:
  void Add(TLVCBoardMPXPhysicLine* line);
  TLVCBoardMPXPhysicLine* Find(int kind, int tdmPos) const;
  int Count() const { return static_cast<int>(items_.size()); }
  TLVCBoardMPXPhysicLine* Items(int index) const { return items_[static_cast<size_t>(index)]; }
  void Clear() { items_.clear(); }

 private:
  std::vector<TLVCBoardMPXPhysicLine*> items_;
};

class TLVCBoardMPXItem {
 public:
  TLVCBoardMPXItem() = default;
  ~TLVCBoardMPXItem();
  TLVCBoardMPXItem(const TLVCBoardMPXItem&) = delete;
  TLVCBoardMPXItem& operator=(const TLVCBoardMPXItem&) = delete;

  std::int32_t IdBoard = -1;
  std::int32_t RackSlot = 1;  // 1-based
  QString Model;
  QString ModelDescription;
  std::int32_t Link = 0;
  std::int32_t QX416Link = 0;
  std::int32_t MaxBitRate = 0;
  TLVCBoardMPXPhysicLineList Lines;
  bool Changed = false;
  bool SameAsWorking = true;
  QByteArray LastText;

  // Takes the line.
  void AddLine(std::unique_ptr<TLVCBoardMPXPhysicLine> line) { Lines.Add(line.release()); }
  // The card fields and every line; flags and text start fresh.
  std::unique_ptr<TLVCBoardMPXItem> Copy() const;
  // The MULTIPLEXER payload of the card.
  QByteArray GetHexText() const;
};

// Created and emptied with the logic changes; holds no items otherwise.
class TLVCBoardMPXChangesList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TLVCBoardMPXItem>> items_;
};

class TGPXItem {
 public:
  std::uint8_t State = 0;
  std::uint8_t Number = 1;  // 1-based
  std::uint8_t Card = 0;    // rack slot
  // The controller has told the state: until then State is the kernel's
  // default, not a state of the frame.
  bool Reported = false;
};

class TGPXList {
 public:
  virtual ~TGPXList() = default;
  TGPXItem* Add(std::uint8_t card, std::uint8_t number);
  TGPXItem* Find(int card, int number) const;
  int Count() const { return static_cast<int>(items_.size()); }
  TGPXItem* Items(int index) const { return items_[static_cast<size_t>(index)].get(); }
  virtual void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TGPXItem>> items_;
};

class TModulationItem {
 public:
  std::uint8_t State = 0;
  std::uint8_t LineNumber = 0;
  std::uint8_t Card = 0;    // rack slot
  std::uint8_t IOType = 1;  // 1 input, 2 output
  bool Reported = false;    // as TGPXItem::Reported
};

class TModulationLineItem {
 public:
  explicit TModulationLineItem(int idLogicLine) : IdLogicLine(idLogicLine) {}
  std::int32_t IdLogicLine;
  std::vector<std::unique_ptr<TModulationItem>> Bits;
  TModulationItem* AddBit(int card, int number, int ioType);
  TModulationItem* FindBit(int card, int number, int ioType) const;
  // Sets the first matching bit; false when there is none.
  bool SetState(int card, int number, int ioType, std::uint8_t state);
  bool AnyActive() const;
  // The controller has told the state of some bit of the line.
  bool AnyReported() const;
};

class TModulationLineList {
 public:
  virtual ~TModulationLineList() = default;
  TModulationLineItem* Add(int idLogicLine);
  TModulationLineItem* FindByBit(int card, int number, int ioType) const;
  TModulationLineItem* FindByLogicLine(int idLogicLine) const;
  int Count() const { return static_cast<int>(items_.size()); }
  TModulationLineItem* Items(int index) const { return items_[static_cast<size_t>(index)].get(); }
  virtual void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TModulationLineItem>> items_;
};

class TRealMonitorItem {
 public:
  std::uint8_t IOType = 1;  // of the monitored line: 1 input, else output
  std::uint8_t MonitorLine = 0;
  std::uint16_t TdmPos = 0;      // of the monitored line
  std::uint8_t MonitorCard = 0;  // 0-based slot
};

class TRealMonitorList {
 public:
  virtual ~TRealMonitorList() = default;
  TRealMonitorItem* Add(std::unique_ptr<TRealMonitorItem> item);
  TRealMonitorItem* Find(int monitorCard, int monitorLine) const;
  // Removes and frees the item; false when it is not listed.
  bool Remove(TRealMonitorItem* item);
  int Count() const { return static_cast<int>(items_.size()); }
  TRealMonitorItem* Items(int index) const { return items_[static_cast<size_t>(index)].get(); }
  virtual void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TRealMonitorItem>> items_;
};

}  // namespace talmaro
