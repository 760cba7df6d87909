/*
 * Computes the MD2, MD4 and MD5 digests as lower-case hexadecimal text. The block base class cuts
 * the input into blocks and passes them to Block, which folds each into the running state; Final
 * adds the padding through the same path and then prints the state. MD4 and MD5 differ only in
 * Block and take their start value, padding and output from a common base. Since Final changes the
 * state it prints, no input may follow it.
 */
#include "common/MD.h"

namespace talmaro {

namespace {

// MD2's substitution table, a permutation of 0..255 drawn from the digits
// of pi.
constexpr std::uint8_t kMD2S[256] = {
    41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,   243, 192, 199,
    115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212, 224, 22,  103, 66,  111, 24,
    138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160, 251, 245, 142, 187, 47,  238, 122, 169, 104,
    121, 145, 21,  178, 7,   63,  148, 194, 16,  137, 11,  34,  95,  33,  128, 127, 93,  154, 90,  144, 50,  39,
    53,  62,  204, 231, 191, 247, 151, 3,   255, 25,  48,  179, 72,  165, 181, 209, 215, 94,  146, 42,  172, 86,
    170, 198, 79,  184, 56,  210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,
    100, 113, 135, 32,  134, 91,  207, 101, 230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246, 28,  70,
    97,  105, 52,  64,  126, 15,  85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249, 206, 186, 197, 234, 38,
    44,  83,  13,  110, 133, 40,  132, 9,   211, 223, 205, 244, 65,  129, 77,  82,  106, 220, 55,  200, 108, 193,
    171, 250, 36,  225, 123, 8,   12,  189, 177, 74,  120, 136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254,
    59,  0,   29,  57,  242, 239, 183, 14,  102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,  49,  68,
    80,  180, 143, 237, 31,  26,  219, 153, 141, 51,  159, 17,  131, 20};

class TMD2 final : public TBlockHash<16> {
 public:
  std::string Final() override {
    // Pad with N bytes of value N (1 to 16), then digest the checksum.
    const auto pad = static_cast<std::uint8_t>(16 - TotalBytes() % 16);
    std::uint8_t padding[16];
    std::memset(padding, pad, sizeof padding);
    Update(padding, pad);
    // Digested from a copy, because Block rewrites c_ while it works on its input.
    std::uint8_t checksum[16];
    std::memcpy(checksum, c_, sizeof checksum);
    Update(checksum, sizeof checksum);
    std::string out;
    AppendLowerHexBytes(out, x_, 16);
    return out;
  }

 protected:
  void Block(const std::uint8_t* m) override {
    // The checksum chains across blocks: l starts from the last checksum byte of the previous
    // block, and each new byte feeds the next lookup.
    std::uint8_t l = c_[15];
    for (int j = 0; j < 16; ++j) l = c_[j] ^= kMD2S[m[j] ^ l];
    // The first 16 bytes of x_ carry the digest from block to block; the other 32 are refilled
    // here. This must come before the mixing, which overwrites x_[j].
    for (int j = 0; j < 16; ++j) {
      x_[16 + j] = m[j];
      x_[32 + j] = static_cast<std::uint8_t>(m[j] ^ x_[j]);
    }
    unsigned t = 0;
    for (unsigned round = 0; round < 18; ++round) {
      for (int k = 0; k < 48; ++k) t = x_[k] ^= kMD2S[t];
      // Keeps t a valid index into the 256-entry table: 250 in round 17 gives 267, cut to 11.
      t = (t + round) & 0xFF;
    }
  }

 private:
  std::uint8_t x_[48] = {};
  std::uint8_t c_[16] = {};
};

// MD4 and MD5 share the framing: 64-byte blocks of little-endian words,
// padding 0x80 and a 64-bit little-endian bit count.
class TMDFamily : public TBlockHash<64> {
 public:
  std::string Final() override {
    // The bit count has to be in place before CloseBlock, and h_ is the digest only after it. A
    // 3-byte message stores 24.
    StoreLE64(Pad(0x80, 8), TotalBytes() * 8);
    CloseBlock();
    std::string out;
    AppendLowerHexWordsLE(out, h_, 4);
    return out;
  }

 protected:
  // Chaining value, printed low byte first; Block adds its result to these words and never
  // replaces them outright.
  std::uint32_t h_[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
};

class TMD4 final : public TMDFamily {
 protected:
  void Block(const std::uint8_t* block) override {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
    std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3];
    auto f = [](std::uint32_t x_, std::uint32_t y, std::uint32_t z) { return (x_ & y) | (~x_ & z); };
    auto g = [](std::uint32_t x_, std::uint32_t y, std::uint32_t z) { return (x_ & y) | (x_ & z) | (y & z); };
    auto h = [](std::uint32_t x_, std::uint32_t y, std::uint32_t z) { return x_ ^ y ^ z; };
    static constexpr int kS1[4] = {3, 7, 11, 19}, kS2[4] = {3, 5, 9, 13}, kS3[4] = {3, 9, 11, 15};
    // Round 2 reads the words by columns, 4 * (i % 4) + i / 4: step 5 takes word 5, step 6 word 9.
    // Round 3 reverses the four bits of i: step 3 (0011) takes word 12 (1100).
    static constexpr int kOrder2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    static constexpr int kOrder3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int i = 0; i < 16; ++i) {
      // The registers change places instead of the formula changing names. Each is renewed once in
      // four steps, so after the 16 steps of a round a to d are back in their own roles.
      const std::uint32_t t = RolDword(a + f(b, c, d) + x[i], kS1[i % 4]);
      a = d;
      d = c;
      c = b;
      b = t;
    }
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t t = RolDword(a + g(b, c, d) + x[kOrder2[i]] + 0x5A827999u, kS2[i % 4]);
      a = d;
      d = c;
      c = b;
      b = t;
    }
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t t = RolDword(a + h(b, c, d) + x[kOrder3[i]] + 0x6ED9EBA1u, kS3[i % 4]);
      a = d;
      d = c;
      c = b;
      b = t;
    }
    // Adding the old state makes the block step hard to invert; the pairing of a with h_[0] holds
    // because 48 steps are a multiple of four.
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
  }
};

// floor(|sin(i + 1)| * 2^32)
constexpr std::uint32_t kMD5T[64] = {
    0xD76AA478u, 0xE8C7B756u, 0x242070DBu, 0xC1BDCEEEu, 0xF57C0FAFu, 0x4787C62Au, 0xA8304613u, 0xFD469501u,
    0x698098D8u, 0x8B44F7AFu, 0xFFFF5BB1u, 0x895CD7BEu, 0x6B901122u, 0xFD987193u, 0xA679438Eu, 0x49B40821u,
    0xF61E2562u, 0xC040B340u, 0x265E5A51u, 0xE9B6C7AAu, 0xD62F105Du, 0x02441453u, 0xD8A1E681u, 0xE7D3FBC8u,
    0x21E1CDE6u, 0xC33707D6u, 0xF4D50D87u, 0x455A14EDu, 0xA9E3E905u, 0xFCEFA3F8u, 0x676F02D9u, 0x8D2A4C8Au,
    0xFFFA3942u, 0x8771F681u, 0x6D9D6122u, 0xFDE5380Cu, 0xA4BEEA44u, 0x4BDECFA9u, 0xF6BB4B60u, 0xBEBFBC70u,
    0x289B7EC6u, 0xEAA127FAu, 0xD4EF3085u, 0x04881D05u, 0xD9D4D039u, 0xE6DB99E5u, 0x1FA27CF8u, 0xC4AC5665u,
    0xF4292244u, 0x432AFF97u, 0xAB9423A7u, 0xFC93A039u, 0x655B59C3u, 0x8F0CCC92u, 0xFFEFF47Du, 0x85845DD1u,
    0x6FA87E4Fu, 0xFE2CE6E0u, 0xA3014314u, 0x4E0811A1u, 0xF7537E82u, 0xBD3AF235u, 0x2AD7D2BBu, 0xEB86D391u,
};

class TMD5 final : public TMDFamily {
 protected:
  void Block(const std::uint8_t* block) override {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
    std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3];
    static constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    // One loop serves the four rounds: i / 16 picks the function, word order and shift row, i % 4
    // the shift in that row.
    for (int i = 0; i < 64; ++i) {
      std::uint32_t f;
      int k;
      switch (i / 16) {
        case 0:
          f = (b & c) | (~b & d);
          k = i;
          break;
        case 1:
          f = (d & b) | (~d & c);
          // Each round's formula visits all 16 words once. Step 17 takes (85 + 1) % 16 = word 6,
          // step 33 takes (99 + 5) % 16 = word 8, and step 49 takes 343 % 16 = word 7.
          k = (5 * i + 1) % 16;
          break;
        case 2:
          f = b ^ c ^ d;
          k = (3 * i + 5) % 16;
          break;
        default:
          f = c ^ (b | ~d);
          k = (7 * i) % 16;
          break;
      }
      // Unlike MD4, b is added after the rotation, and each step has its own constant.
      const std::uint32_t t = b + RolDword(a + f + x[k] + kMD5T[i], kShift[i / 16][i % 4]);
      a = d;
      d = c;
      c = b;
      b = t;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
  }
};

}  // namespace

// Each call gives a fresh state that the caller owns; one state serves one message.
std::unique_ptr<THashState> NewMD2State() { return std::make_unique<TMD2>(); }
std::unique_ptr<THashState> NewMD4State() { return std::make_unique<TMD4>(); }
std::unique_ptr<THashState> NewMD5State() { return std::make_unique<TMD5>(); }

}  // namespace talmaro
