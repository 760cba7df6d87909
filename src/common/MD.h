#pragma once
// MD2 (RFC 1319), MD4 (RFC 1320) and MD5 (RFC 1321).

#include <memory>

#include "common/CryptoUtils.h"

namespace talmaro {

std::unique_ptr<THashState> NewMD2State();
std::unique_ptr<THashState> NewMD4State();
std::unique_ptr<THashState> NewMD5State();

}  // namespace talmaro
