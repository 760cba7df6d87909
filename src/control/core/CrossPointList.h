#pragma once
// The register of logical crosspoints of the running matrix: which logic
// input feeds which logic output, with the connect and protect priorities
// and the physical layer connections behind each. Side effects leave only
// through the three events, which the live status model binds.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/Layers.h"
#include "control/core/StatusConnections.h"

namespace talmaro {

class TCrossPoint;

// Sender is the list or the crosspoint that fired the event.
using TCrossPointEvent = std::function<void(const void* sender, TCrossPoint* crossPoint)>;

class TCrossPoint {
 public:
  // Fires OnConnect when both ids are set and the event is bound.
  TCrossPoint(int input, int output, TCrossPointEvent onRemove, TCrossPointEvent onConnect,
              TCrossPointEvent onProtectChanged);
  TCrossPoint(const TCrossPoint&) = delete;
  TCrossPoint& operator=(const TCrossPoint&) = delete;

  int ConnectPriority = -1;  // -1: not connected by any priority
  int ProtectPriority = -1;  // -1: unprotected
  int LayerCount = 0;        // physical connections recorded
  TLayerList Layers;
  int OutputLine;
  int InputLine;
  // The information the controller last reported for the pair (colour,
  // user, connection type, time, comment); the connection table is written
  // again from it.
  TStatusConnections::TInfo Info;
  TCrossPointEvent OnRemove;
  TCrossPointEvent OnConnect;
  TCrossPointEvent OnProtectChanged;

  bool HasPhysicalConnection() const;
  // Takes the layer and raises the count.
  void AddLayer(std::unique_ptr<TLayer> layer);
  // Frees the matching layer and lowers the count; false when absent.
  bool RemoveLayer(int inputPhysicLine, int outputPhysicLine, int inputLayer, int outputLayer);
  TLayer* FindLayer(int inputPhysicLine, int outputPhysicLine, int inputLayer, int outputLayer) const;
  int IndexOfLayer(int inputPhysicLine, int outputPhysicLine, int inputLayer, int outputLayer) const;
  void ClearLayers();
  // Fires OnRemove when the count falls to 0.
  void SetLayerCount(int value);
  // Fires OnProtectChanged on a change.
  void SetProtectPriority(int value);
};

class TCrossPointList {
 public:
  TCrossPointList() = default;
  virtual ~TCrossPointList();
  TCrossPointList(const TCrossPointList&) = delete;
  TCrossPointList& operator=(const TCrossPointList&) = delete;

  TCrossPointEvent OnRemove;
  TCrossPointEvent OnConnect;

  int Count() const { return static_cast<int>(items_.size()); }
  TCrossPoint* Items(int index) const { return items_[static_cast<size_t>(index)].get(); }

  TCrossPoint* Find(int input, int output) const;
  // The partners of Line in list order (outputs fed by the input Line, or
  // inputs feeding the output Line); empty when there is none.
  std::vector<int> GetPartners(int line, bool isInput) const;
  // Decides on the first crosspoint of Output only: false when its connect
  // priority is above Priority; otherwise true and CrossPoint receives it.
  bool CheckOutputPriority(int priority, int output, TCrossPoint*& crossPoint) const;
  // True when the logical crosspoint was created by this call.
  bool AddPhysicalConnection(int input, int output, int outputTdm, int inputTdm, int outputLayer, int inputLayer,
                             int outputPhysicLine, int inputPhysicLine);
  // True when the logical crosspoint was dropped.
  bool RemovePhysicalConnection(int input, int output, int outputLayer, int inputLayer, int outputPhysicLine,
                                int inputPhysicLine);
  void SetProtect(int input, int output, int priority);
  // Fires OnRemove, then takes the crosspoint out of the list and hands it
  // to the caller (null when it is not listed).
  std::unique_ptr<TCrossPoint> Remove(TCrossPoint* crossPoint);
  virtual void Clear();

  void SetOnProtectChanged(TCrossPointEvent event) { onProtectChanged_ = std::move(event); }
  const TCrossPointEvent& OnProtectChanged() const { return onProtectChanged_; }

 private:
  static std::uint64_t PairKey(int input, int output) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(input)) << 32) | static_cast<std::uint32_t>(output);
  }
  TCrossPoint* Append(std::unique_ptr<TCrossPoint> crossPoint);

  TCrossPointEvent onProtectChanged_;
  std::vector<std::unique_ptr<TCrossPoint>> items_;
  // Lookup by pair; the list order stays that of creation.
  std::unordered_map<std::uint64_t, TCrossPoint*> index_;
};

}  // namespace talmaro
