#pragma once
// RIPEMD-128 and RIPEMD-160.

#include <memory>

#include "common/CryptoUtils.h"

namespace talmaro {

std::unique_ptr<THashState> NewRIPEMD128State();
std::unique_ptr<THashState> NewRIPEMD160State();

}  // namespace talmaro
