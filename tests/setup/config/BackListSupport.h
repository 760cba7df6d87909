#pragma once
// A frame's board list made by hand, as the generator's writers take it.

#include <memory>
#include <utility>

#include "setup/config/MxHardware.h"

namespace talmaro {

// Adds a board of that slot, model and first TDM position.
inline TMxBack& AddBack(TMxBackList& l, int slot, int model, int tdm, TCardData data = {}) {
  auto b = std::make_unique<TMxBack>();
  b->Slot = slot;
  b->Model = model;
  b->TDMStart = tdm;
  b->CardData = std::move(data);
  return l.Add(std::move(b));
}

}  // namespace talmaro
