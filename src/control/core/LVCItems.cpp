/*
 * Orders, looks up and compares the entries of the live status model and renders crosspoints, line
 * changes and multiplexer cards as hex text. Logic lines reach physical items through their layer
 * lists by plain pointers, so a physical item must outlive the layers and crosspoint pairs that
 * name it. Sorted lists get their order on insertion, and both the binary searches and the
 * rendered texts build on it. The GPI/GPO, audio presence and monitor registers own their entries
 * and find them by a scan in the order of adding.
 */
#include "control/core/LVCItems.h"

#include <algorithm>

#include "common/HexCodec.h"

namespace talmaro {

// --- TLVCLogicList -----------------------------------------------------------

int TLVCLogicList::IndexOf(int hardwareId) const {
  // The binary search needs the items sorted, so a line's HardwareId must not change while it is
  // listed.
  auto it = std::lower_bound(items_.begin(), items_.end(), hardwareId,
                             [](const TLVCLogicItem* a, int id) { return a->HardwareId < id; });
  return it != items_.end() && (*it)->HardwareId == hardwareId ? static_cast<int>(it - items_.begin()) : -1;
}

bool TLVCLogicList::Add(TLVCLogicItem* item) {
  auto it = std::lower_bound(items_.begin(), items_.end(), item->HardwareId,
                             [](const TLVCLogicItem* a, int id) { return a->HardwareId < id; });
  // A different object with the same hardware id is refused too; the insertion point found above
  // keeps the list sorted.
  if (it != items_.end() && (*it)->HardwareId == item->HardwareId) return false;
  items_.insert(it, item);
  return true;
}

bool TLVCLogicList::Remove(TLVCLogicItem* item) {
  // Compares pointers, not ids: another object with the same hardware id stays listed.
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

// --- TLVCPhysicItem ----------------------------------------------------------

std::unique_ptr<TLVCPhysicItem> TLVCPhysicItem::Copy() const {
  // A field added to the class has to be added here by hand. The stream pointer is shared, so
  // settings changed through the copy's stream show in the original as well.
  auto copy = std::make_unique<TLVCPhysicItem>(TdmPos);
  copy->Value = Value;
  copy->DoAudioProcess = DoAudioProcess;
  copy->IdSignalType = IdSignalType;
  copy->IOType = IOType;
  copy->IdPhysicLine = IdPhysicLine;
  copy->IdKernelLine = IdKernelLine;
  copy->Bidirectional = Bidirectional;
  copy->Name = Name;
  copy->DSPStream = DSPStream;
  copy->Frequency = Frequency;
  copy->BitRate = BitRate;
  copy->Codec = Codec;
  copy->Enabled = Enabled;
  copy->IdBoard = IdBoard;
  copy->DataLine = DataLine;
  copy->ProcessActive = ProcessActive;
  copy->LogicLineType = LogicLineType;
  copy->MultiplexLine = MultiplexLine;
  return copy;
}

TDSPStream* TLVCPhysicItem::EnsureDSPStream() {
  if (!DSPStream) DSPStream = std::make_shared<TDSPStream>(TdmPos);
  return DSPStream.get();
}

// --- layer lists -------------------------------------------------------------

bool TLVCPhysicLayerItem::SameSettings(const TLVCPhysicLayerItem& other) const {
  if (Layer != other.Layer) return false;
  // With an item missing on either side, the two agree just when both are missing.
  if (!PhysicItem || !other.PhysicItem) return PhysicItem == other.PhysicItem;
  const TLVCPhysicItem& a = *PhysicItem;
  const TLVCPhysicItem& b = *other.PhysicItem;
  return a.IdPhysicLine == b.IdPhysicLine && a.Frequency == b.Frequency && a.BitRate == b.BitRate &&
         a.Codec == b.Codec && a.Enabled == b.Enabled;
}

bool TLVCPhysicLayerList::Add(int layer, TLVCPhysicItem* item) {
  return TSortList::Add(std::make_unique<TLVCPhysicLayerItem>(layer, item)) >= 0;
}

int TLVCPhysicLayerList::IndexOfPhysicLine(int idPhysicLine) const {
  for (int i = 0; i < Count(); ++i)
    if (GetPhysicItem(i) && GetPhysicItem(i)->IdPhysicLine == idPhysicLine) return i;
  return -1;
}

int TLVCPhysicLayerList::LayerOfTdm(int tdmPos) const {
  for (int i = 0; i < Count(); ++i)
    if (GetPhysicItem(i) && GetPhysicItem(i)->TdmPos == tdmPos) return Item(i)->Layer;
  return -1;
}

// --- TLVCLogicItem -----------------------------------------------------------

void TLVCLogicItem::EnsureDSPStreams() {
  for (int i = 0; i < CurrentLayers.Count(); ++i)
    if (TLVCPhysicItem* p = CurrentLayers.GetPhysicItem(i)) p->EnsureDSPStream();
}

// Both marks are needed: the item's own ProcessActive flag and an active process in its stream.
bool TLVCLogicItem::HasActiveProcess() const {
  for (int i = 0; i < CurrentLayers.Count(); ++i) {
    const TLVCPhysicItem* p = CurrentLayers.GetPhysicItem(i);
    if (p && p->ProcessActive && p->DSPStream && p->DSPStream->HasActiveProcess()) return true;
  }
  return false;
}

namespace {

bool SameProcess(const TDSPStream& a, const TDSPStream& b, int process) {
  switch (process) {
    case 0:
      return a.SameAll(b);
    case 1:
      return a.SameTest(b);
    case 2:
      return a.SameCompressor(b);
    case 3:
      return a.SameNoiseGate(b);
    case 4:
      return a.SameDelay(b);
    case 5:
      return a.SameReverb(b);
    case 6:
      return a.SamePitch(b);
    case 7:
      return a.SameEq(b);
    case 8:
      return a.SameFilter(b);
    case 9:
      return a.SameDlp(b);
    default:
      // An unknown process number counts as agreement, so DspSettingsAgree answers true for it.
      return true;
  }
}

}  // namespace

// Every further layer is compared with the first one, which is enough for equality among them all.
// No layer or a single one agrees by definition.
bool TLVCLogicItem::DspSettingsAgree(int process) const {
  if (CurrentLayers.Count() <= 1) return true;
  const TLVCPhysicItem* first = CurrentLayers.GetPhysicItem(0);
  for (int i = 1; i < CurrentLayers.Count(); ++i) {
    const TLVCPhysicItem* p = CurrentLayers.GetPhysicItem(i);
    const TDSPStream* a = first ? first->DSPStream.get() : nullptr;
    const TDSPStream* b = p ? p->DSPStream.get() : nullptr;
    // Covers two layers sharing one stream as well as two without any.
    if (a == b) continue;
    // A missing stream reads as an all-zero block.
    const TDSPStream empty;
    if (!SameProcess(a ? *a : empty, b ? *b : empty, process)) return false;
  }
  return true;
}

// --- TLVCLayerList -----------------------------------------------------------

QByteArray TLVCLayerList::GetCrosspointRecords(bool on) const {
  QByteArray out;
  const char* state = on ? "01" : "00";
  for (const auto& item : items_) {
    const TLVCPhysicItem* in = item->Input;
    const TLVCPhysicItem* outp = item->Output;
    if (!in || !outp) continue;
    if (in->DataLine && outp->DataLine) {
      // Rounds up to started blocks: a bit rate of 256 gives (256 + 191) / 192 = 2, at TdmPos and
      // TdmPos + 1 on both sides. A rate of 0 or less gives no record.
      const int blocks = in->BitRate > 0 ? (in->BitRate + 191) / 192 : 0;
      for (int k = 0; k < blocks; ++k) {
        AppendHexTo(out, in->TdmPos + k, 4);
        AppendHexTo(out, outp->TdmPos + k, 4);
        out += state;
      }
    } else {
      AppendHexTo(out, in->TdmPos, 4);
      AppendHexTo(out, outp->TdmPos, 4);
      out += state;
    }
  }
  return out;
}

// --- TLVCLogicChangesList ----------------------------------------------------

int TLVCLogicChangesList::IndexOfKind(int kind) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)]->Kind == kind) return i;
  return -1;
}

// The insertion point keeps the three groups in order, and a change goes behind the earlier ones
// of its kind. With one deletion, one addition and one modification listed, a new deletion goes to
// index 1 and a new addition to index 2. The item's own Kind is overwritten, and a refused item is
// freed, since the list has taken it by value.
bool TLVCLogicChangesList::AddChange(std::unique_ptr<TLVCLogicChangesItem> item, int kind) {
  if (!item || kind < LayerAdded || kind > LayerModified) return false;
  item->Kind = static_cast<std::uint8_t>(kind);
  int at = Count();
  if (kind == LayerAdded) {
    const int m = IndexOfKind(LayerModified);
    if (m >= 0) at = m;
  } else if (kind == LayerDeleted) {
    const int a = IndexOfKind(LayerAdded);
    const int m = IndexOfKind(LayerModified);
    if (IndexOfKind(LayerDeleted) < 0)
      at = 0;
    else if (a >= 0)
      at = a;
    else if (m >= 0)
      at = m;
  }
  items_.insert(items_.begin() + at, std::move(item));
  return true;
}

QByteArray TLVCLogicChangesList::GetHexText() const {
  QByteArray out;
  for (const auto& c : items_) {
    AppendHexTo(out, c->Kind, 2);
    // The masks cut values to their field width, so an id of -1 becomes FFFF and the record keeps
    // its length.
    AppendHexTo(out, c->IdLogicLine & 0xFFFF, 4);
    AppendHexTo(out, c->LogicLineType & 0xFF, 2);
    AppendHexTo(out, c->Layer & 0xFF, 2);
    AppendHexTo(out, c->IdPhysicLine & 0xFFFF, 4);
    AppendHexTo(out, c->LineStyle & 0xFF, 2);
    out += "000000";
    AppendHexTo(out, c->Enabled ? 1 : 0, 2);
  }
  return out;
}

// --- multiplexer cards -------------------------------------------------------

void TLVCBoardMPXPhysicLineList::Add(TLVCBoardMPXPhysicLine* line) {
  // Stops at the first line that sorts at or behind the new one. A line with the same kind and
  // position therefore goes in front of the older one, and Find returns the newer.
  auto it = std::find_if(items_.begin(), items_.end(), [&](const TLVCBoardMPXPhysicLine* p) {
    return p->Kind > line->Kind || (p->Kind == line->Kind && p->TdmPos >= line->TdmPos);
  });
  items_.insert(it, line);
}

TLVCBoardMPXPhysicLine* TLVCBoardMPXPhysicLineList::Find(int kind, int tdmPos) const {
  for (auto* p : items_)
    if (p->Kind == kind && p->TdmPos == tdmPos) return p;
  return nullptr;
}

// The list holds plain pointers and its Clear frees nothing, so the lines are deleted here first.
TLVCBoardMPXItem::~TLVCBoardMPXItem() {
  for (int i = 0; i < Lines.Count(); ++i) delete Lines.Items(i);
  Lines.Clear();
}

std::unique_ptr<TLVCBoardMPXItem> TLVCBoardMPXItem::Copy() const {
  auto copy = std::make_unique<TLVCBoardMPXItem>();
  copy->IdBoard = IdBoard;
  copy->RackSlot = RackSlot;
  copy->Model = Model;
  copy->ModelDescription = ModelDescription;
  copy->Link = Link;
  copy->QX416Link = QX416Link;
  copy->MaxBitRate = MaxBitRate;
  // Each line is duplicated because both boards delete their own lines at the end.
  for (int i = 0; i < Lines.Count(); ++i) copy->AddLine(std::make_unique<TLVCBoardMPXPhysicLine>(*Lines.Items(i)));
  return copy;
}

QByteArray TLVCBoardMPXItem::GetHexText() const {
  QByteArray out;
  // The slot is sent counted from 0: RackSlot 1 becomes 00.
  AppendHexTo(out, (RackSlot - 1) & 0xFF, 2);
  for (int i = 0; i < Lines.Count(); ++i) {
    const TLVCBoardMPXPhysicLine* l = Lines.Items(i);
    if (!l->Enabled) continue;
    // Kinds 0 and 1 are the lines without data; each gives one record, or none while its codec is
    // 0.
    if (l->Kind < 2) {
      if (l->Codec == 0) continue;
      AppendHexTo(out, l->Kind, 2);
      AppendHexTo(out, l->TdmPos & 0xFFFF, 4);
      AppendHexTo(out, l->Codec & 0xFF, 2);
      // Frequency goes to the upper four bits and the bit rate to the lower four, as long as the
      // rate is below 16: rate 5 and frequency 2 give 37, hex 25.
      AppendHexTo(out, (l->BitRate + 16 * l->Frequency) & 0xFF, 2);
    } else {
      if (l->BitRate <= 0) continue;
      // TdmPos is the position of the last block here, and the earlier blocks lie below it. A rate
      // of 256 at position 10 gives n = 2: position 9 with 3 for a full block, then position 10
      // with (256 - 192) / 64 = 1. A rate of exactly 192 gives a single record with 3.
      const int n = (l->BitRate + 191) / 192;
      for (int j = 0; j < n; ++j) {
        AppendHexTo(out, l->Kind, 2);
        AppendHexTo(out, (l->TdmPos - (n - 1) + j) & 0xFFFF, 4);
        AppendHexTo(out, l->Codec & 0xFF, 2);
        AppendHexTo(out, j < n - 1 ? 3 : (l->BitRate - 192 * (n - 1)) / 64, 2);
      }
    }
  }
  return out;
}

// --- GPI/GPO, audio presence, real monitors ----------------------------------

TGPXItem* TGPXList::Add(std::uint8_t card, std::uint8_t number) {
  // Duplicates are not checked: Find returns the entry added first. The returned pointer stays
  // valid as the list grows, because the vector moves the owning pointers and not the items.
  auto item = std::make_unique<TGPXItem>();
  item->Card = card;
  item->Number = number;
  items_.push_back(std::move(item));
  return items_.back().get();
}

TGPXItem* TGPXList::Find(int card, int number) const {
  for (const auto& i : items_)
    if (i->Card == card && i->Number == number) return i.get();
  return nullptr;
}

TModulationItem* TModulationLineItem::AddBit(int card, int number, int ioType) {
  auto bit = std::make_unique<TModulationItem>();
  // The three values must fit into 8 bits, since FindBit compares the stored bytes with full
  // integers.
  bit->Card = static_cast<std::uint8_t>(card);
  bit->LineNumber = static_cast<std::uint8_t>(number);
  bit->IOType = static_cast<std::uint8_t>(ioType);
  Bits.push_back(std::move(bit));
  return Bits.back().get();
}

TModulationItem* TModulationLineItem::FindBit(int card, int number, int ioType) const {
  for (const auto& b : Bits)
    if (b->Card == card && b->LineNumber == number && b->IOType == ioType) return b.get();
  return nullptr;
}

bool TModulationLineItem::SetState(int card, int number, int ioType, std::uint8_t state) {
  TModulationItem* bit = FindBit(card, number, ioType);
  if (!bit) return false;
  bit->State = state;
  // Set even when the state is 0, so that AnyReported can tell a line known to be silent from one
  // not heard of yet.
  bit->Reported = true;
  return true;
}

bool TModulationLineItem::AnyActive() const {
  return std::any_of(Bits.begin(), Bits.end(), [](const auto& b) { return b->State != 0; });
}

bool TModulationLineItem::AnyReported() const {
  return std::any_of(Bits.begin(), Bits.end(), [](const auto& b) { return b->Reported; });
}

TModulationLineItem* TModulationLineList::Add(int idLogicLine) {
  items_.push_back(std::make_unique<TModulationLineItem>(idLogicLine));
  return items_.back().get();
}

// When several lines hold the same bit, the one added first is returned.
TModulationLineItem* TModulationLineList::FindByBit(int card, int number, int ioType) const {
  for (const auto& i : items_)
    if (i->FindBit(card, number, ioType)) return i.get();
  return nullptr;
}

TModulationLineItem* TModulationLineList::FindByLogicLine(int idLogicLine) const {
  for (const auto& i : items_)
    if (i->IdLogicLine == idLogicLine) return i.get();
  return nullptr;
}

TRealMonitorItem* TRealMonitorList::Add(std::unique_ptr<TRealMonitorItem> item) {
  // The item must not be null, as Find reads every entry. The list owns it from here on.
  items_.push_back(std::move(item));
  return items_.back().get();
}

TRealMonitorItem* TRealMonitorList::Find(int monitorCard, int monitorLine) const {
  for (const auto& i : items_)
    if (i->MonitorCard == monitorCard && i->MonitorLine == monitorLine) return i.get();
  return nullptr;
}

bool TRealMonitorList::Remove(TRealMonitorItem* item) {
  auto it = std::find_if(items_.begin(), items_.end(), [item](const auto& i) { return i.get() == item; });
  if (it == items_.end()) return false;
  // Erasing frees the item, so the caller's pointer must not be used after a true result.
  items_.erase(it);
  return true;
}

}  // namespace talmaro
