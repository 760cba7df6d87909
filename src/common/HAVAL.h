#pragma once
// HAVAL version 1 with 3 passes, outputs of 128, 160, 192, 224 and 256 bits.

#include <memory>

#include "common/CryptoUtils.h"

namespace talmaro {

// Bits: 128, 160, 192, 224 or 256.
std::unique_ptr<THashState> NewHAVALState(int bits);

}  // namespace talmaro
