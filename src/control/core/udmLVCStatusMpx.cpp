// Multiplexer and layer configuration of the running matrix: the edit
// copies the configuration windows work on, the differences from the book
// sent to the controller when a window closes (SETMPXCHG and MULTIPLEXER),
// and the current layers rebuilt from the book and the changes the
// controller confirms (MPXCHG).
//
// An edit copy or a restored layer is always found through the item it
// stands for (same side, same TDM position), never by physical line id:
// internal resources have no physical line, and a logic line may use a
// physical line of the other side.

#include "control/core/udmLVCStatus.h"

namespace talmaro {

namespace {

// The board line kind of a physical item: 2 x data line + 1 for outputs.
int LineKind(const TLVCPhysicItem& item) { return 2 * (item.DataLine ? 1 : 0) + (item.IOType != 1 ? 1 : 0); }

// Drops Logic from the item's users unless another layer of its list still
// uses the item.
void DropUser(TLVCPhysicItem* item, TLVCLogicItem* logic, const TLVCPhysicLayerList& layers) {
  // Must run after the layer has been removed from the list; otherwise that layer itself would
  // still match and the user would stay.
  for (int i = 0; i < layers.Count(); ++i)
    if (layers.GetPhysicItem(i) == item) return;
  item->Users.Remove(logic);
}

}  // namespace

TLVCPhysicItem* TdmLVCStatus::Counterpart(const TLVCPhysicItem* item, const TPhysicArray& fromIn,
                                          const TPhysicArray& fromOut, const TPhysicArray& toIn,
                                          const TPhysicArray& toOut) {
  if (!item) return nullptr;
  const int tdm = item->TdmPos;
  // The pointer decides the side, since an input and an output can share a TDM position. An item
  // that belongs to neither source array gives null rather than a neighbour at the same position.
  if (At(fromIn, tdm) == item) return At(toIn, tdm);
  if (At(fromOut, tdm) == item) return At(toOut, tdm);
  return nullptr;
}

TLVCPhysicItem* TdmLVCStatus::EditCopyOf(const TLVCPhysicItem* working) const {
  return Counterpart(working, workIn_, workOut_, editIn_, editOut_);
}

TLVCPhysicItem* TdmLVCStatus::WorkingOf(const TLVCPhysicItem* book) const {
  return Counterpart(book, bookIn_, bookOut_, workIn_, workOut_);
}

void TdmLVCStatus::ClearEditLayers() {
  // The edit layers point at the edit copies without owning them, so they are emptied before the
  // copies are released; the other order would leave dangling pointers in them.
  for (TLogicArray* side : {&inputLogic_, &outputLogic_})
    for (const auto& logic : *side)
      if (logic) logic->EditLayers.Clear();
  for (TPhysicArray* edit : {&editIn_, &editOut_})
    for (auto& item : *edit) item.reset();
}

void TdmLVCStatus::CopyPhysicItemsForEdit() {
  ClearEditLayers();
  // First pass: the copies of both sides are made before any layer is built, because a logic
  // line's layer may need a copy from the opposite side.
  for (bool inputs : {true, false}) {
    const TPhysicArray& work = inputs ? workIn_ : workOut_;
    TPhysicArray& edit = inputs ? editIn_ : editOut_;
    for (size_t i = 0; i < work.size() && i < edit.size(); ++i)
      if (work[i]) edit[i] = work[i]->Copy();
  }
  for (bool inputs : {true, false})
    for (const auto& logic : inputs ? inputLogic_ : outputLogic_) {
      if (!logic) continue;
      for (int l = 0; l < logic->CurrentLayers.Count(); ++l) {
        // Null for a layer without an item, which then gets no edit layer.
        TLVCPhysicItem* copy = EditCopyOf(logic->CurrentLayers.GetPhysicItem(l));
        // The line becomes a user of the copy only when the layer was really added, so users and
        // layers stay in step.
        if (copy && logic->EditLayers.Add(logic->CurrentLayers.GetItem(l)->Layer, copy)) copy->Users.Add(logic.get());
      }
    }
}

bool TdmLVCStatus::SameMpxBoard(const TLVCBoardMPXItem& a, const TLVCBoardMPXItem& b) {
  if (a.Lines.Count() != b.Lines.Count()) return false;
  // Lines are compared by index, so the same settings in another order count as different. Kind
  // and position are not compared.
  for (int i = 0; i < a.Lines.Count(); ++i) {
    const TLVCBoardMPXPhysicLine* x = a.Lines.Items(i);
    const TLVCBoardMPXPhysicLine* y = b.Lines.Items(i);
    if (!x->SameSettings(y->Frequency, y->BitRate, y->Codec) || x->Enabled != y->Enabled) return false;
  }
  return true;
}

void TdmLVCStatus::SnapshotMpxBoards() {
  for (size_t i = 0; i < editBoards_.size() && i < workBoards_.size(); ++i) {
    // The comparison and the text must be taken from the old edit copy before it is replaced
    // below. SendMpxChanges later compares the new text with LastText to see whether the board
    // differs from the previous round.
    const bool same = SameMpxBoard(*editBoards_[i], *workBoards_[i]);
    const QByteArray text = editBoards_[i]->GetHexText();
    editBoards_[i] = workBoards_[i]->Copy();
    editBoards_[i]->SameAsWorking = same;
    editBoards_[i]->LastText = text;
  }
}

void TdmLVCStatus::CollectLogicChanges(bool inputs) {
  for (const auto& logic : inputs ? inputLogic_ : outputLogic_) {
    if (!logic) continue;
    const auto change = [&](const TLVCPhysicLayerItem& layer, int kind) {
      auto c = std::make_unique<TLVCLogicChangesItem>();
      c->IdLogicLine = logic->IdLogicLine;
      c->HardwareId = logic->HardwareId;
      c->LogicLineType = logic->LogicLineType;
      c->LineStyle = logic->LineStyle;
      c->Layer = layer.Layer;
      // A layer without an item is still recorded, with the physical line fields left as the new
      // entry has them.
      if (const TLVCPhysicItem* item = layer.PhysicItem) {
        c->IdPhysicLine = item->IdPhysicLine;
        c->Frequency = item->Frequency;
        c->BitRate = item->BitRate;
        c->Codec = item->Codec;
        c->Enabled = item->Enabled;
      }
      logicChanges_->AddChange(std::move(c), kind);
    };
    const TLVCPhysicLayerList& book = logic->BookLayers;
    const TLVCPhysicLayerList& edit = logic->EditLayers;
    // Layers are matched by number, not by index. With layers 1 and 2 in the book and 2 and 3 in
    // the edit, 1 is deleted, 2 is compared and 3 is added by the second loop. A deletion carries
    // the book's settings; the other two kinds carry those of the edit copy.
    for (int b = 0; b < book.Count(); ++b) {
      const int e = edit.IndexOfLayer(book.GetItem(b)->Layer);
      if (e < 0)
        change(*book.GetItem(b), TLVCLogicChangesList::LayerDeleted);
      else if (!edit.GetItem(e)->SameSettings(*book.GetItem(b)))
        change(*edit.GetItem(e), TLVCLogicChangesList::LayerModified);
    }
    for (int e = 0; e < edit.Count(); ++e)
      if (book.IndexOfLayer(edit.GetItem(e)->Layer) < 0) change(*edit.GetItem(e), TLVCLogicChangesList::LayerAdded);
  }
}

void TdmLVCStatus::CollectChanges() {
  logicChanges_->Clear();
  boardChanges_->Clear();
  // Has to come before the loop below: it replaces the edit boards with fresh copies and would
  // discard the line settings written there.
  SnapshotMpxBoards();
  CollectLogicChanges(true);
  CollectLogicChanges(false);
  // The settings of a changed line reach the board line at its position.
  for (int i = 0; i < logicChanges_->Count(); ++i) {
    const TLVCLogicChangesItem* c = logicChanges_->Items(i);
    const TLVCPhysicItem* item = FindPhysicItem(c->IdPhysicLine, c->LogicLineType == 1, true);
    if (!item) continue;
    TLVCBoardMPXItem* board = FindBoardMpxItem(item->IdBoard, true);
    // The line is found by kind and position together; an output data line, for instance, has kind
    // 2 x 1 + 1 = 3.
    TLVCBoardMPXPhysicLine* line = board ? board->Lines.Find(LineKind(*item), item->TdmPos) : nullptr;
    // A line that already has these settings does not mark its board, so the board is not sent on
    // its account.
    if (!line || line->SameSettings(item->Frequency, item->BitRate, item->Codec)) continue;
    line->Frequency = item->Frequency;
    line->BitRate = item->BitRate;
    line->Codec = item->Codec;
    board->Changed = true;
  }
}

bool TdmLVCStatus::SendMpxChanges() {
  CollectChanges();
  QList<QByteArray> boards;
  for (const auto& board : editBoards_) {
    const QByteArray text = board->GetHexText();
    // A board goes out for either of two reasons: a changed line marked it in CollectChanges, or
    // its text is no longer that of the previous edit copy.
    if (board->Changed || text != board->LastText) boards << text;
  }
  // Called even when nothing changed. Without a network object the result is false, but the
  // changes have been collected all the same.
  return network_ && network_->SendMpxChanges(logicChanges_->GetHexText(), boards);
}

void TdmLVCStatus::AddLogicChange(int idLogicLine, int logicLineType, int kind, bool enabled, int codec, int bitRate,
                                  int frequency, int lineStyle, int idPhysicLine, int layer) {
  auto c = std::make_unique<TLVCLogicChangesItem>();
  c->IdLogicLine = idLogicLine;
  // ApplyMpxChanges finds the line by IdLogicLine and type, so it does not need the hardware id.
  c->HardwareId = 0;
  c->LogicLineType = logicLineType;
  c->Layer = layer;
  c->IdPhysicLine = idPhysicLine;
  c->LineStyle = lineStyle;
  c->Frequency = frequency;
  c->BitRate = bitRate;
  c->Codec = codec;
  c->Enabled = enabled;
  // The change is only stored; it reaches the current layers when ApplyMpxChanges runs.
  logicChanges_->AddChange(std::move(c), kind);
}

void TdmLVCStatus::ClearCurrentLayers() {
  // Layers and users describe the same links from both ends, so they are cleared together. Unlike
  // in ClearEditLayers, the items themselves stay.
  for (TLogicArray* side : {&inputLogic_, &outputLogic_})
    for (const auto& logic : *side)
      if (logic) logic->CurrentLayers.Clear();
  for (TPhysicArray* work : {&workIn_, &workOut_})
    for (const auto& item : *work)
      if (item) item->Users.Clear();
}

void TdmLVCStatus::RestoreLayersFromBook() {
  ClearCurrentLayers();
  for (TLogicArray* side : {&inputLogic_, &outputLogic_})
    for (const auto& logic : *side) {
      if (!logic) continue;
      for (int b = 0; b < logic->BookLayers.Count(); ++b) {
        // Book layers point at book items, so each is translated to the working item at the same
        // side and position; a layer whose item has no working counterpart is left out.
        TLVCPhysicItem* item = WorkingOf(logic->BookLayers.GetPhysicItem(b));
        if (item && logic->CurrentLayers.Add(logic->BookLayers.GetItem(b)->Layer, item)) item->Users.Add(logic.get());
      }
    }
}

void TdmLVCStatus::ApplyMpxChanges() {
  // The changes are relative to the book, not to the layers in force. Since this runs
  // unconditionally, a call with an empty change list puts the book's layers back.
  RestoreLayersFromBook();
  for (int i = 0; i < logicChanges_->Count(); ++i) {
    const TLVCLogicChangesItem& c = *logicChanges_->Items(i);
    const bool input = c.LogicLineType == 1;
    TLVCLogicItem* logic = FindLogicLine(c.IdLogicLine, input);
    if (!logic) continue;
    // Looked up again for each change, as an earlier one in the list may have added or removed
    // layers and shifted the indexes.
    const int index = logic->CurrentLayers.IndexOfLayer(c.Layer);
    TLVCPhysicLayerItem* layer = index >= 0 ? logic->CurrentLayers.GetItem(index) : nullptr;
    switch (c.Kind) {
      case TLVCLogicChangesList::LayerAdded:
        if (TLVCPhysicItem* item = FindPhysicItem(c.IdPhysicLine, input, false)) {
          if (logic->CurrentLayers.Add(c.Layer, item)) item->Users.Add(logic);
          // Set even when Add took no new layer.
          item->Enabled = c.Enabled;
        }
        break;
      case TLVCLogicChangesList::LayerDeleted:
        // The layer goes only if it still holds the physical line named in the change; a layer now
        // using another line is left alone.
        if (layer && layer->PhysicItem && layer->PhysicItem->IdPhysicLine == c.IdPhysicLine) {
          // Kept aside because the layer entry is gone after Delete, while DropUser still needs
          // the item. If layers 1 and 2 share an item and 1 is deleted, the line remains its user.
          TLVCPhysicItem* item = layer->PhysicItem;
          logic->CurrentLayers.Delete(index);
          DropUser(item, logic, logic->CurrentLayers);
        }
        break;
      case TLVCLogicChangesList::LayerModified:
        // Only Enabled is taken over; frequency, bit rate and codec of the item are not touched
        // here.
        if (layer && layer->PhysicItem) layer->PhysicItem->Enabled = c.Enabled;
        break;
      default:
        break;
    }
  }
  // Each change is applied once; what arrives later starts a new list.
  logicChanges_->Clear();
}

void TdmLVCStatus::ClearMpxBoardLines(TLVCBoardMPXItem& board) {
  for (int i = 0; i < board.Lines.Count(); ++i) {
    TLVCBoardMPXPhysicLine* line = board.Lines.Items(i);
    line->Frequency = line->BitRate = line->Codec = 0;
    // The even kinds are the inputs, matching LineKind: 0 without and 2 with a data line.
    const bool input = line->Kind == 0 || line->Kind == 2;
    // The working item at the same position is zeroed along with the board line so that the two
    // agree. Enabled is left as it was on both.
    if (TLVCPhysicItem* item = At(input ? workIn_ : workOut_, line->TdmPos))
      item->Frequency = item->BitRate = item->Codec = 0;
  }
}

}  // namespace talmaro
