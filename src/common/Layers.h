#pragma once
// The physical crosspoints behind one logical crosspoint: a TLayer per
// pair of physical lines that the two logic lines carry on their cross
// layers, and the list that owns them.

#include <cstdint>
#include <memory>
#include <vector>

namespace talmaro {

class TLayer {
 public:
  TLayer(int inputPhysicLine, int outputPhysicLine, int inputTdmPos, int outputTdmPos, int inputKernelLine,
         int outputKernelLine, bool swapped)
      : InputPhysicLine(inputPhysicLine),
        InputTdmPos(inputTdmPos),
        OutputPhysicLine(outputPhysicLine),
        OutputTdmPos(outputTdmPos),
        InputKernelLine(inputKernelLine),
        OutputKernelLine(outputKernelLine),
        Swapped(swapped) {}

  // A new, independent layer with every field of Source.
  static std::unique_ptr<TLayer> CreateCopy(const TLayer& source) { return std::make_unique<TLayer>(source); }

  std::int32_t InputLayer = -1;   // cross layer on the input side; set by the creator
  std::int32_t OutputLayer = -1;  // cross layer on the output side
  std::int32_t InputPhysicLine;   // IdPhysicLine of the source
  std::int32_t InputTdmPos;
  std::int32_t OutputPhysicLine;  // IdPhysicLine of the destination
  std::int32_t OutputTdmPos;
  bool Connect = false;           // to be connected (true) or released
  std::int32_t Protect = -1;      // protect priority to apply, -1 for none
  std::int32_t InputKernelLine;   // IdKernelPhysicalLine under the source
  std::int32_t OutputKernelLine;  // IdKernelPhysicalLine under the destination
  // The source came from the output logic line's physical line and the
  // destination from the input logic line's.
  bool Swapped;
};

// A list of layers in insertion order that owns its items: destroying or
// clearing the list frees every layer. To move layers into another list,
// copy them with TLayer::CreateCopy and free the source list.
class TLayerList {
 public:
  TLayerList() = default;
  TLayerList(const TLayerList&) = delete;
  TLayerList& operator=(const TLayerList&) = delete;
  TLayerList(TLayerList&&) = default;
  TLayerList& operator=(TLayerList&&) = default;
  ~TLayerList() { Clear(); }

  // Appends the layer and answers its index.
  int Add(std::unique_ptr<TLayer> layer) {
    items_.push_back(std::move(layer));
    return Count() - 1;
  }
  int Count() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  TLayer* Items(int index) const { return items_[static_cast<size_t>(index)].get(); }
  TLayer* operator[](int index) const { return Items(index); }
  // Frees the layer at index and removes its slot.
  void Delete(int index) { items_.erase(items_.begin() + index); }
  // Removes the layer at index from the list and hands it to the caller.
  std::unique_ptr<TLayer> Extract(int index) {
    auto layer = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    return layer;
  }
  // Frees the layers from the last down to the first.
  void Clear() {
    while (!items_.empty()) items_.pop_back();
  }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<TLayer>> items_;
};

// True when some layer of the list has OutputKernelLine equal to KernelLine.
// Only the destination side is looked at.
bool LayerListHasKernelLine(const TLayerList& list, std::int32_t kernelLine);

}  // namespace talmaro
