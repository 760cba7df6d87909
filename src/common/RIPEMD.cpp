/*
 * Computes RIPEMD-128 and RIPEMD-160 as lower-case hexadecimal text. One template covers both: its
 * parameter is the number of 32-bit state words, which selects the block function and the output
 * length. Each block runs through two independent lines that start from the same state and meet
 * only at the end, where both are added crosswise into the state. The step tables are shared, the
 * shorter digest using their first 64 entries.
 */
#include "common/RIPEMD.h"

namespace talmaro {

namespace {

// Message word and rotation of each step, left and right lines.
constexpr int kR[80] = {0,  1, 2,  3, 4,  5,  6, 7,  8, 9,  10, 11, 12, 13, 14, 15, 7,  4,  13, 1,
                        10, 6, 15, 3, 12, 0,  9, 5,  2, 14, 11, 8,  3,  10, 14, 4,  9,  15, 8,  1,
                        2,  7, 0,  6, 13, 11, 5, 12, 1, 9,  11, 10, 0,  8,  12, 4,  13, 3,  7,  15,
                        14, 5, 6,  2, 4,  0,  5, 9,  7, 12, 2,  10, 14, 1,  3,  8,  11, 6,  15, 13};
// The first right round reads word (9 * i + 5) % 16, so step 1 takes word 14. Later rounds send
// the previous round's words through kR[16..31]: word 5 at step 0 becomes kR[21] = 6 at step 16.
constexpr int kRR[80] = {5,  14, 7,  0,  9,  2,  11, 4,  13, 6, 15, 8, 1,  10, 3,  12, 6, 11, 3, 7,
                         0,  13, 5,  10, 14, 15, 8,  12, 4,  9, 1,  2, 15, 5,  1,  3,  7, 14, 6, 9,
                         11, 8,  12, 2,  10, 0,  4,  13, 8,  6, 4,  1, 3,  11, 15, 0,  5, 12, 2, 13,
                         9,  7,  10, 14, 12, 15, 10, 4,  1,  5, 8,  7, 6,  2,  13, 14, 0, 3,  9, 11};
// Rotations belong to the step, not to the word, so these rows must stay aligned with the word
// tables above.
constexpr int kS[80] = {11, 14, 15, 12, 5, 8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,  7,  6,  8,  13,
                        11, 9,  7,  15, 7, 12, 15, 9,  11, 7,  13, 12, 11, 13, 6,  7,  14, 9,  13, 15,
                        14, 8,  13, 6,  5, 12, 7,  5,  11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,
                        8,  6,  5,  12, 9, 15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr int kSR[80] = {8,  9,  9,  11, 13, 15, 15, 5, 7,  7,  8,  11, 14, 14, 12, 6,  9,  13, 15, 7,
                         12, 8,  9,  11, 7,  7,  12, 7, 6,  15, 13, 11, 9,  7,  15, 11, 8,  6,  6,  14,
                         12, 13, 5,  14, 13, 13, 7,  5, 15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,
                         12, 5,  15, 8,  8,  5,  12, 9, 12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};

// The five boolean functions, numbered 0 to 4.
inline std::uint32_t F(int j, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  // Cases 1 and 3 select bit by bit: 1 takes y where x is set and z elsewhere, 3 takes x where z
  // is set and y elsewhere.
  switch (j) {
    case 0:
      return x ^ y ^ z;
    case 1:
      return (x & y) | (~x & z);
    case 2:
      return (x | ~y) ^ z;
    case 3:
      return (x & z) | (y & ~z);
    default:
      return x ^ (y | ~z);
  }
}

// Words is 4 or 5; any value but 5 would take the four-word path.
template <int Words>
class TRIPEMD final : public TBlockHash<64> {
 public:
  std::string Final() override {
    StoreLE64(Pad(0x80, 8), TotalBytes() * 8);
    CloseBlock();
    std::string out;
    // Prints only the words in use, giving 32 or 40 hexadecimal digits.
    AppendLowerHexWordsLE(out, h_, Words);
    return out;
  }

 protected:
  void Block(const std::uint8_t* block) override {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
    if constexpr (Words == 5) {
      static constexpr std::uint32_t kK[5] = {0, 0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xA953FD4Eu};
      static constexpr std::uint32_t kKR[5] = {0x50A28BE6u, 0x5C4DD124u, 0x6D703EF3u, 0x7A6D76E9u, 0};
      std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
      std::uint32_t ar = a, br = b, cr = c, dr = d, er = e;
      for (int i = 0; i < 80; ++i) {
        const int j = i / 16;
        // The fifth register is added after the rotation, and c is turned by 10 bits as it moves
        // on to d; the four-word variant has neither.
        std::uint32_t t = RolDword(a + F(j, b, c, d) + x[kR[i]] + kK[j], kS[i]) + e;
        a = e;
        e = d;
        d = RolDword(c, 10);
        c = b;
        b = t;
        // The right line takes the functions in reverse, 4 down to 0, while its constants are
        // already stored in its own order. t is free again here, as b holds the left result.
        t = RolDword(ar + F(4 - j, br, cr, dr) + x[kRR[i]] + kKR[j], kSR[i]) + er;
        ar = er;
        er = dr;
        dr = RolDword(cr, 10);
        cr = br;
        br = t;
      }
      // Each new word mixes an old word with a different register from each line. h_[0] is written
      // last because h_[4] still needs its old value, hence the detour through t.
      const std::uint32_t t = h_[1] + c + dr;
      h_[1] = h_[2] + d + er;
      h_[2] = h_[3] + e + ar;
      h_[3] = h_[4] + a + br;
      h_[4] = h_[0] + b + cr;
      h_[0] = t;
    } else {
      static constexpr std::uint32_t kK[4] = {0, 0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu};
      static constexpr std::uint32_t kKR[4] = {0x50A28BE6u, 0x5C4DD124u, 0x6D703EF3u, 0};
      std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3];
      std::uint32_t ar = a, br = b, cr = c, dr = d;
      for (int i = 0; i < 64; ++i) {
        const int j = i / 16;
        std::uint32_t t = RolDword(a + F(j, b, c, d) + x[kR[i]] + kK[j], kS[i]);
        a = d;
        d = c;
        c = b;
        b = t;
        // With four rounds the reversed function index runs from 3 to 0, so function 4 is not
        // used.
        t = RolDword(ar + F(3 - j, br, cr, dr) + x[kRR[i]] + kKR[j], kSR[i]);
        ar = dr;
        dr = cr;
        cr = br;
        br = t;
      }
      // The same crosswise sum over four words; h_[3] needs the old h_[0], so t is stored last.
      const std::uint32_t t = h_[1] + c + dr;
      h_[1] = h_[2] + d + ar;
      h_[2] = h_[3] + a + br;
      h_[3] = h_[0] + b + cr;
      h_[0] = t;
    }
  }

 private:
  // The fifth word is neither read nor changed when Words is 4.
  std::uint32_t h_[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
};

}  // namespace

std::unique_ptr<THashState> NewRIPEMD128State() { return std::make_unique<TRIPEMD<4>>(); }
std::unique_ptr<THashState> NewRIPEMD160State() { return std::make_unique<TRIPEMD<5>>(); }

}  // namespace talmaro
