#pragma once
// SHA-1, SHA-256, SHA-384 and SHA-512 (FIPS 180-2).

#include <memory>

#include "common/CryptoUtils.h"

namespace talmaro {

std::unique_ptr<THashState> NewSHA1State();
std::unique_ptr<THashState> NewSHA256State();
std::unique_ptr<THashState> NewSHA384State();
std::unique_ptr<THashState> NewSHA512State();

}  // namespace talmaro
