#pragma once
// Checksums: the CRC-32 of zlib and IEEE 802.3 (reflected polynomial
// EDB88320), the CRC-32 with the polynomial 04C11DB7 not reflected (the
// BZIP2 parameters), and Adler-32 (RFC 1950).
//
// Each routine carries a finished value from one chunk to the next: start
// with 0 (CRCs) or 1 (Adler-32) and feed the data in any number of pieces.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/CryptoUtils.h"

namespace talmaro {

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t length);
std::uint32_t Crc32Bzip2(std::uint32_t crc, const void* data, std::size_t length);
std::uint32_t Adler32(std::uint32_t adler, const void* data, std::size_t length);

std::unique_ptr<THashState> NewCrc32Bzip2State();
std::unique_ptr<THashState> NewCrc32State();
std::unique_ptr<THashState> NewAdler32State();

}  // namespace talmaro
