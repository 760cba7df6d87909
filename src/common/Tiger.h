#pragma once
// Tiger (3 passes, first published padding 0x01), with outputs of 192 bits
// and cut to 160 and 128 bits.

#include <memory>

#include "common/CryptoUtils.h"

namespace talmaro {

// Bits: 128, 160 or 192.
std::unique_ptr<THashState> NewTigerState(int bits);

}  // namespace talmaro
