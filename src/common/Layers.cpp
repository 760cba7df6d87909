/*
 * Linear search over a layer list's destination kernel lines; an empty list answers false.
 */
#include "common/Layers.h"

#include <algorithm>

namespace talmaro {

bool LayerListHasKernelLine(const TLayerList& list, std::int32_t kernelLine) {
  return std::any_of(list.begin(), list.end(),
                     [kernelLine](const std::unique_ptr<TLayer>& l) { return l->OutputKernelLine == kernelLine; });
}

}  // namespace talmaro
