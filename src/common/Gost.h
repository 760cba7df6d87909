#pragma once
// GOST R 34.11-94 with the S-boxes of the standard's test parameter set and
// an initial hash value of zero.

#include <memory>

#include "common/CryptoUtils.h"

namespace talmaro {

std::unique_ptr<THashState> NewGostState();

}  // namespace talmaro
