/*
 * Keeps input/output pairs, each with its layers (the physical connections) and a protect
 * priority. The list owns the crosspoints in items_ and finds them by pair through index_; Append
 * and Remove change both together. AddPhysicalConnection and SetProtect create a missing entry,
 * and an entry goes once neither a connection nor a protection holds it. The events run
 * synchronously in the middle of these changes, so a handler can see a half-finished state.
 */
#include "control/core/CrossPointList.h"

#include <algorithm>

namespace talmaro {

// OnConnect fires during construction, before the list has taken the crosspoint in and before it
// has a layer, so a handler cannot find it through the list yet. A line of -1 on either side
// suppresses the event.
TCrossPoint::TCrossPoint(int input, int output, TCrossPointEvent onRemove, TCrossPointEvent onConnect,
                         TCrossPointEvent onProtectChanged)
    : OutputLine(output),
      InputLine(input),
      OnRemove(std::move(onRemove)),
      OnConnect(std::move(onConnect)),
      OnProtectChanged(std::move(onProtectChanged)) {
  if (input != -1 && output != -1 && OnConnect) OnConnect(this, this);
}

bool TCrossPoint::HasPhysicalConnection() const {
  return std::any_of(Layers.begin(), Layers.end(), [](const auto& l) { return l->Connect; });
}

// Takes ownership of the layer. LayerCount is kept by hand beside Layers, so both have to change
// together.
void TCrossPoint::AddLayer(std::unique_ptr<TLayer> layer) {
  Layers.Add(std::move(layer));
  SetLayerCount(LayerCount + 1);
}

int TCrossPoint::IndexOfLayer(int inputPhysicLine, int outputPhysicLine, int inputLayer, int outputLayer) const {
  for (int i = 0; i < Layers.Count(); ++i) {
    const TLayer* l = Layers[i];
    if (l->InputPhysicLine == inputPhysicLine && l->OutputPhysicLine == outputPhysicLine &&
        l->InputLayer == inputLayer && l->OutputLayer == outputLayer)
      return i;
  }
  return -1;
}

TLayer* TCrossPoint::FindLayer(int inputPhysicLine, int outputPhysicLine, int inputLayer, int outputLayer) const {
  const int i = IndexOfLayer(inputPhysicLine, outputPhysicLine, inputLayer, outputLayer);
  return i < 0 ? nullptr : Layers[i];
}

bool TCrossPoint::RemoveLayer(int inputPhysicLine, int outputPhysicLine, int inputLayer, int outputLayer) {
  const int i = IndexOfLayer(inputPhysicLine, outputPhysicLine, inputLayer, outputLayer);
  if (i < 0) return false;
  // The layer is destroyed before the count drops, so pointers to it from FindLayer end here, and
  // an OnRemove handler no longer sees it.
  Layers.Delete(i);
  SetLayerCount(LayerCount - 1);
  return true;
}

// Sets the count directly instead of through SetLayerCount, so OnRemove does not fire.
void TCrossPoint::ClearLayers() {
  Layers.Clear();
  LayerCount = 0;
}

// Negative values become 0. OnRemove fires on every call that ends at 0, while the crosspoint
// itself still exists.
void TCrossPoint::SetLayerCount(int value) {
  LayerCount = std::max(0, value);
  if (LayerCount == 0 && OnRemove) OnRemove(this, this);
}

// An unchanged value raises no event; otherwise the new value is stored first, so the handler
// reads it.
void TCrossPoint::SetProtectPriority(int value) {
  if (value == ProtectPriority) return;
  ProtectPriority = value;
  if (OnProtectChanged) OnProtectChanged(this, this);
}

TCrossPointList::~TCrossPointList() = default;

TCrossPoint* TCrossPointList::Find(int input, int output) const {
  auto it = index_.find(PairKey(input, output));
  return it == index_.end() ? nullptr : it->second;
}

// The raw pointer stays valid after the move, as only ownership changes hands. Both callers try
// Find first, which keeps each pair to one entry.
TCrossPoint* TCrossPointList::Append(std::unique_ptr<TCrossPoint> crossPoint) {
  TCrossPoint* cp = crossPoint.get();
  items_.push_back(std::move(crossPoint));
  index_.emplace(PairKey(cp->InputLine, cp->OutputLine), cp);
  return cp;
}

std::vector<int> TCrossPointList::GetPartners(int line, bool isInput) const {
  std::vector<int> partners;
  for (const auto& cp : items_) {
    if (isInput && cp->InputLine == line) partners.push_back(cp->OutputLine);
    if (!isInput && cp->OutputLine == line) partners.push_back(cp->InputLine);
  }
  return partners;
}

// The first entry with this output decides. If its ConnectPriority is 5, priority 4 is refused and
// 5 passes. crossPoint is written only when an entry is found and passes, so the caller must set
// it beforehand.
bool TCrossPointList::CheckOutputPriority(int priority, int output, TCrossPoint*& crossPoint) const {
  for (const auto& cp : items_) {
    if (cp->OutputLine != output) continue;
    if (cp->ConnectPriority > priority) return false;
    crossPoint = cp.get();
    return true;
  }
  return true;
}

// Returns true only when the pair itself is new; another layer on an existing pair gives false.
// OnConnect fires in both cases, from the constructor or from here, and before the layer is added.
bool TCrossPointList::AddPhysicalConnection(int input, int output, int outputTdm, int inputTdm, int outputLayer,
                                            int inputLayer, int outputPhysicLine, int inputPhysicLine) {
  bool created = false;
  TCrossPoint* cp = Find(input, output);
  if (cp) {
    if (OnConnect) OnConnect(this, cp);
  } else {
    cp = Append(std::make_unique<TCrossPoint>(input, output, OnRemove, OnConnect, onProtectChanged_));
    created = true;
  }
  TLayer* layer = cp->FindLayer(inputPhysicLine, outputPhysicLine, inputLayer, outputLayer);
  if (!layer) {
    auto fresh = std::make_unique<TLayer>(inputPhysicLine, outputPhysicLine, inputTdm, outputTdm, -1, -1, false);
    fresh->InputLayer = inputLayer;
    fresh->OutputLayer = outputLayer;
    fresh->Connect = true;
    layer = fresh.get();
    cp->AddLayer(std::move(fresh));
  }
  // A layer that already existed takes over just the new TDM positions.
  layer->InputTdmPos = inputTdm;
  layer->OutputTdmPos = outputTdm;
  return created;
}

bool TCrossPointList::RemovePhysicalConnection(int input, int output, int outputLayer, int inputLayer,
                                               int outputPhysicLine, int inputPhysicLine) {
  TCrossPoint* cp = Find(input, output);
  if (!cp) return false;
  cp->RemoveLayer(inputPhysicLine, outputPhysicLine, inputLayer, outputLayer);
  if (cp->LayerCount >= 1) return false;
  // The connect priority is reset even if a protection (0 or higher) then keeps the entry without
  // layers. True is returned only when the entry has left the list.
  cp->ConnectPriority = -1;
  if (cp->ProtectPriority >= 0) return false;
  Remove(cp);
  return true;
}

void TCrossPointList::SetProtect(int input, int output, int priority) {
  TCrossPoint* cp = Find(input, output);
  if (!cp && priority >= 0) {
    // Created without OnRemove and OnConnect, since a protection alone is not a connection.
    cp = Append(std::make_unique<TCrossPoint>(input, output, nullptr, nullptr, onProtectChanged_));
  }
  if (!cp) return;
  cp->SetProtectPriority(priority);
  // Lifting the protection leaves a pair with a live connection in the list.
  if (priority == -1 && !cp->HasPhysicalConnection()) {
    cp->ClearLayers();
    Remove(cp);
  }
}

// The caller receives ownership; ignoring the result destroys the crosspoint, so pointers to it
// must not be used afterwards. Null means it was not in the list, or a handler had already taken
// it out.
std::unique_ptr<TCrossPoint> TCrossPointList::Remove(TCrossPoint* crossPoint) {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == crossPoint; });
  if (it == items_.end()) return nullptr;
  if (OnRemove) OnRemove(this, crossPoint);
  // The event may have changed the list; look the crosspoint up again.
  it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == crossPoint; });
  if (it == items_.end()) return nullptr;
  auto owned = std::move(*it);
  items_.erase(it);
  auto entry = index_.find(PairKey(owned->InputLine, owned->OutputLine));
  // Erased only if the index points to this very object, so another entry for the same pair stays
  // findable.
  if (entry != index_.end() && entry->second == owned.get()) index_.erase(entry);
  return owned;
}

void TCrossPointList::Clear() {
  // The last entry is fetched afresh each round, so the loop holds no iterator that a handler's
  // change to the list could invalidate.
  while (!items_.empty()) {
    TCrossPoint* cp = items_.back().get();
    cp->SetProtectPriority(-1);
    cp->Layers.Clear();
    Remove(cp);
  }
}

}  // namespace talmaro
