#include "common/Gost.h"

namespace talmaro {

namespace {

// The eight S-boxes of the test parameter set; box k substitutes the
// k-th nibble counted from the least significant.
constexpr std::uint8_t kSBox[8][16] = {
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3}, {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11}, {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2}, {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12}, {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},
};

// Substitution of a whole word through byte-wide tables (two boxes each),
// followed by the rotation by 11 of the cipher's round function.
struct TRoundTables {
  std::uint32_t t[4][256];
  constexpr TRoundTables() : t() {
    for (int b = 0; b < 4; ++b)
      for (std::uint32_t v = 0; v < 256; ++v) {
        const std::uint32_t s = std::uint32_t(kSBox[2 * b][v & 15]) | std::uint32_t(kSBox[2 * b + 1][v >> 4]) << 4;
        const std::uint32_t w = s << (8 * b);
        t[b][v] = (w << 11) | (w >> 21);
      }
  }
};
constexpr TRoundTables kRound;

inline std::uint32_t G(std::uint32_t x) {
  return kRound.t[0][x & 0xFF] ^ kRound.t[1][(x >> 8) & 0xFF] ^ kRound.t[2][(x >> 16) & 0xFF] ^ kRound.t[3][x >> 24];
}

// 256-bit values are 32 bytes, least significant first, the form in which
// message blocks arrive.
using TBlock = std::uint8_t[32];

// GOST 28147-89 encryption of one 64-bit block (low word first) under a
// 256-bit key of eight little-endian words.
void Encrypt(const std::uint32_t* key, const std::uint8_t* in, std::uint8_t* out) {
  std::uint32_t n1 = LoadLE32(in), n2 = LoadLE32(in + 4);
  for (int r = 0; r < 32; ++r) {
    const std::uint32_t k = key[r < 24 ? r % 8 : 31 - r];
    const std::uint32_t t = n2 ^ G(n1 + k);
    n2 = n1;
    n1 = t;
  }
  // The last round leaves its halves unswapped.
  StoreLE32(out, n2);
  StoreLE32(out + 4, n1);
}

// A: (y4 y3 y2 y1) -> (y1^y2, y4, y3, y2) over 64-bit parts.
void A(TBlock y) {
  std::uint8_t first[8];
  for (int i = 0; i < 8; ++i) first[i] = y[i] ^ y[8 + i];
  std::memmove(y, y + 8, 24);
  std::memcpy(y + 24, first, 8);
}

// P: byte i + 4k of the result is byte 8i + k of the argument.
void P(const TBlock in, std::uint32_t* key) {
  std::uint8_t out[32];
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 8; ++k) out[i + 4 * k] = in[8 * i + k];
  for (int i = 0; i < 8; ++i) key[i] = LoadLE32(out + 4 * i);
}

// psi: shift out the lowest 16-bit word and put in on top the sum of words
// 1, 2, 3, 4, 13 and 16.
void Psi(TBlock y) {
  std::uint8_t top[2];
  for (int b = 0; b < 2; ++b) top[b] = y[b] ^ y[2 + b] ^ y[4 + b] ^ y[6 + b] ^ y[24 + b] ^ y[30 + b];
  std::memmove(y, y + 2, 30);
  y[30] = top[0];
  y[31] = top[1];
}

// The step function chi(M, H).
void Step(std::uint8_t* h, const std::uint8_t* m) {
  // C3 of the key generation; C2 and C4 are zero.
  static constexpr std::uint8_t kC3[32] = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0xFF,
                                           0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00,
                                           0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF};
  TBlock u, v, w, s;
  std::memcpy(u, h, 32);
  std::memcpy(v, m, 32);
  for (int j = 0; j < 4; ++j) {
    if (j > 0) {
      A(u);
      if (j == 2)
        for (int i = 0; i < 32; ++i) u[i] ^= kC3[i];
      A(v);
      A(v);
    }
    for (int i = 0; i < 32; ++i) w[i] = u[i] ^ v[i];
    std::uint32_t key[8];
    P(w, key);
    Encrypt(key, h + 8 * j, s + 8 * j);
  }
  // H := psi^61(H ^ psi(M ^ psi^12(S)))
  for (int i = 0; i < 12; ++i) Psi(s);
  for (int i = 0; i < 32; ++i) s[i] ^= m[i];
  Psi(s);
  for (int i = 0; i < 32; ++i) s[i] ^= h[i];
  for (int i = 0; i < 61; ++i) Psi(s);
  std::memcpy(h, s, 32);
}

class TGost final : public TBlockHash<32> {
 public:
  std::string Final() override {
    const std::uint64_t bits = TotalBytes() * 8;
    // The last partial block is filled with zeros on its high side.
    if (const std::size_t rest = TotalBytes() % 32; rest > 0) {
      const std::uint8_t zeros[32] = {};
      Update(zeros, 32 - rest);
    }
    TBlock length = {};
    StoreLE64(length, bits);
    Step(h_, length);
    Step(h_, sum_);
    std::string out;
    AppendLowerHexBytes(out, h_, 32);
    return out;
  }

 protected:
  void Block(const std::uint8_t* block) override {
    Step(h_, block);
    unsigned carry = 0;
    for (int i = 0; i < 32; ++i) {
      carry += unsigned(sum_[i]) + block[i];
      sum_[i] = static_cast<std::uint8_t>(carry);
      carry >>= 8;
    }
  }

 private:
  TBlock h_ = {};
  TBlock sum_ = {};
};

}  // namespace

std::unique_ptr<THashState> NewGostState() { return std::make_unique<TGost>(); }

}  // namespace talmaro
