#include "common/CRC.h"

#include <array>

namespace talmaro {

namespace {

// Table k gives the CRC of a byte followed by k zero bytes, so that eight
// bytes are folded in at once; table 0 is the usual one of the polynomial.
struct TReflectedTables {
  std::uint32_t t[8][256];
  constexpr TReflectedTables() : t() {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (int k = 1; k < 8; ++k)
      for (int n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
  }
};
constexpr TReflectedTables kReflected;

struct TDirectTable {
  std::uint32_t t[256];
  constexpr TDirectTable() : t() {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n << 24;
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
      t[n] = c;
    }
  }
};
constexpr TDirectTable kDirect;

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t length) {
  auto p = static_cast<const std::uint8_t*>(data);
  std::uint32_t c = ~crc;
  const auto& t = kReflected.t;
  for (; length >= 8; length -= 8, p += 8) {
    const std::uint32_t lo = c ^ LoadLE32(p);
    const std::uint32_t hi = LoadLE32(p + 4);
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][hi & 0xFF] ^
        t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
  }
  for (; length > 0; --length) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return ~c;
}

std::uint32_t Crc32Bzip2(std::uint32_t crc, const void* data, std::size_t length) {
  auto p = static_cast<const std::uint8_t*>(data);
  std::uint32_t c = ~crc;
  for (; length > 0; --length) c = (c << 8) ^ kDirect.t[(c >> 24) ^ *p++];
  return ~c;
}

std::uint32_t Adler32(std::uint32_t adler, const void* data, std::size_t length) {
  constexpr std::uint32_t kBase = 65521;
  // The largest run of bytes whose sums cannot overflow 32 bits.
  constexpr std::size_t kRun = 5552;
  auto p = static_cast<const std::uint8_t*>(data);
  std::uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (length > 0) {
    const std::size_t n = std::min(length, kRun);
    for (std::size_t i = 0; i < n; ++i) {
      a += p[i];
      b += a;
    }
    a %= kBase;
    b %= kBase;
    p += n;
    length -= n;
  }
  return b << 16 | a;
}

namespace {

using TChecksumFn = std::uint32_t (*)(std::uint32_t, const void*, std::size_t);

// A checksum as a digest: CRCs print their bytes least significant first,
// Adler-32 its value most significant digit first.
class TChecksumState final : public THashState {
 public:
  TChecksumState(TChecksumFn fn, std::uint32_t start, bool lowByteFirst)
      : fn_(fn), value_(start), lowByteFirst_(lowByteFirst) {}
  void Update(const std::uint8_t* data, std::size_t length) override { value_ = fn_(value_, data, length); }
  std::string Final() override {
    std::string out;
    AppendLowerHex(out, 8, lowByteFirst_ ? SwapDword(value_) : value_);
    return out;
  }

 private:
  TChecksumFn fn_;
  std::uint32_t value_;
  bool lowByteFirst_;
};

}  // namespace

std::unique_ptr<THashState> NewCrc32Bzip2State() { return std::make_unique<TChecksumState>(Crc32Bzip2, 0, true); }
std::unique_ptr<THashState> NewCrc32State() { return std::make_unique<TChecksumState>(Crc32, 0, true); }
std::unique_ptr<THashState> NewAdler32State() { return std::make_unique<TChecksumState>(Adler32, 1, false); }

}  // namespace talmaro
