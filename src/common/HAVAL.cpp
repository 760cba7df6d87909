/*
 * Computes HAVAL digests with three passes over 1024-bit blocks and returns them as lower-case
 * hex. Block mixes one 128-byte block into the eight chaining words in h_, which carry the state
 * from block to block. Final pads the message, writes the parameter and length fields, closes the
 * last block and only then folds the words for the shorter outputs. The digest length enters both
 * the closing fields and the folding, so a short digest is not a cut-off long one.
 */
#include "common/HAVAL.h"

namespace talmaro {

namespace {

// The fraction of pi in 32-bit words: the first eight are the initial value,
// the next 32 the constants of pass 2, the 32 after them those of pass 3.
constexpr std::uint32_t kIV[8] = {
    0x243F6A88u, 0x85A308D3u, 0x13198A2Eu, 0x03707344u, 0xA4093822u, 0x299F31D0u, 0x082EFA98u, 0xEC4E6C89u,
};
// The constants go with the step, not with the message word: step i of pass 2 adds kK2[i] to word
// kOrder2[i]. Pass 1 adds the bare word and needs no table.
constexpr std::uint32_t kK2[32] = {
    0x452821E6u, 0x38D01377u, 0xBE5466CFu, 0x34E90C6Cu, 0xC0AC29B7u, 0xC97C50DDu, 0x3F84D5B5u, 0xB5470917u,
    0x9216D5D9u, 0x8979FB1Bu, 0xD1310BA6u, 0x98DFB5ACu, 0x2FFD72DBu, 0xD01ADFB7u, 0xB8E1AFEDu, 0x6A267E96u,
    0xBA7C9045u, 0xF12C7F99u, 0x24A19947u, 0xB3916CF7u, 0x0801F2E2u, 0x858EFC16u, 0x636920D8u, 0x71574E69u,
    0xA458FEA3u, 0xF4933D7Eu, 0x0D95748Fu, 0x728EB658u, 0x718BCD58u, 0x82154AEEu, 0x7B54A41Du, 0xC25A59B5u,
};
constexpr std::uint32_t kK3[32] = {
    0x9C30D539u, 0x2AF26013u, 0xC5D1B023u, 0x286085F0u, 0xCA417918u, 0xB8DB38EFu, 0x8E79DCB0u, 0x603A180Eu,
    0x6C9E0E8Bu, 0xB01E8A3Eu, 0xD71577C1u, 0xBD314B27u, 0x78AF2FDAu, 0x55605C60u, 0xE65525F3u, 0xAA55AB94u,
    0x57489862u, 0x63E81440u, 0x55CA396Au, 0x2AAB10B6u, 0xB4CC5C34u, 0x1141E8CEu, 0xA15486AFu, 0x7C72E993u,
    0xB3EE1411u, 0x636FBC2Au, 0x2BA9C55Du, 0x741831F6u, 0xCE5C3E16u, 0x9B87931Eu, 0xAFD6BA33u, 0x6C24CF5Cu,
};

// Order in which passes 2 and 3 take the message words.
constexpr int kOrder2[32] = {5,  14, 26, 18, 11, 28, 7,  16, 0,  23, 20, 22, 1, 10, 4,  8,
                             30, 3,  21, 9,  17, 24, 29, 6,  19, 12, 15, 13, 2, 25, 31, 27};
// Like kOrder2, a permutation of 0 to 31, so that a pass takes in the whole block; a repeated
// entry would leave some word out of the pass.
constexpr int kOrder3[32] = {19, 9,  4, 20, 28, 17, 8,  22, 29, 14, 25, 12, 24, 30, 16, 26,
                             31, 15, 7, 3,  1,  0,  18, 27, 13, 6,  21, 10, 23, 11, 5,  2};

using W = std::uint32_t;

// The boolean functions of the three passes, arguments (x6, ..., x0).
inline W F1(W x6, W x5, W x4, W x3, W x2, W x1, W x0) { return (x1 & (x0 ^ x4)) ^ (x2 & x5) ^ (x3 & x6) ^ x0; }
inline W F2(W x6, W x5, W x4, W x3, W x2, W x1, W x0) {
  return (x2 & ((x1 & ~x3) ^ (x4 & x5) ^ x6 ^ x0)) ^ (x4 & (x1 ^ x5)) ^ (x3 & x5) ^ x0;
}
inline W F3(W x6, W x5, W x4, W x3, W x2, W x1, W x0) {
  return (x3 & ((x1 & x2) ^ x6 ^ x0)) ^ (x1 & x4) ^ (x2 & x5) ^ x0;
}

// The same functions behind the word permutations of the 3-pass variant.
inline W Phi(int pass, const W* x) {
  // The functions take x6 first and x0 last: in pass 1, x[1] arrives as x6 and x[4] as x0.
  switch (pass) {
    case 1:
      return F1(x[1], x[0], x[3], x[5], x[6], x[2], x[4]);
    case 2:
      return F2(x[4], x[2], x[1], x[0], x[5], x[3], x[6]);
    default:
      return F3(x[6], x[1], x[2], x[3], x[4], x[5], x[0]);
  }
}

class THAVAL final : public TBlockHash<128> {
 public:
  // bits must not exceed 256, because Final reads bits / 32 words out of the eight in h_.
  explicit THAVAL(int bits) : bits_(bits) { std::memcpy(h_, kIV, sizeof h_); }

  std::string Final() override {
    // Closing byte 0x01, then version 1, the number of passes and the output
    // length, then the bit count.
    std::uint8_t* tail = Pad(0x01, 10);
    // The low two bits of the length sit above the pass count and the version, the rest in the
    // next byte: 256 gives 0x19, 0x40 and 128 gives 0x19, 0x20.
    tail[0] = static_cast<std::uint8_t>(((bits_ & 3) << 6) | (3 << 3) | 1);
    tail[1] = static_cast<std::uint8_t>((bits_ >> 2) & 0xFF);
    StoreLE64(tail + 2, TotalBytes() * 8);
    // The last block must be mixed in before the folding, since Tailor adds to the finished
    // chaining words in place.
    CloseBlock();
    Tailor();
    std::string out;
    AppendLowerHexWordsLE(out, h_, static_cast<std::size_t>(bits_ / 32));
    return out;
  }

 protected:
  void Block(const std::uint8_t* block) override {
    W w[32];
    for (int i = 0; i < 32; ++i) w[i] = LoadLE32(block + 4 * i);
    W t[8];
    // The passes work on a copy because h_ is needed unchanged for the addition at the end.
    std::memcpy(t, h_, sizeof t);
    for (int pass = 1; pass <= 3; ++pass) {
      for (int i = 0; i < 32; ++i) {
        // Step i changes word 7 - i (mod 8); x[k] is the word k places on
        // from the one after it.
        W x[7];
        // Adding 32 keeps the index from going negative for i up to 31. Step 0 reads t[0] to t[6]
        // and changes t[7]; step 1 reads t[7], then t[0] to t[5], and changes t[6].
        for (int k = 0; k < 7; ++k) x[k] = t[(k - i + 32) % 8];
        W& target = t[(7 - i + 32) % 8];
        W add;
        switch (pass) {
          case 1:
            add = w[i];
            break;
          case 2:
            add = w[kOrder2[i]] + kK2[i];
            break;
          default:
            add = w[kOrder3[i]] + kK3[i];
            break;
        }
        // Later steps read the words changed here, so the steps cannot be reordered. In 32 steps
        // each word is replaced four times per pass.
        target = RorDword(Phi(pass, x), 7) + RorDword(target, 11) + add;
      }
    }
    // Adding the old chaining value keeps the block's mixing from simply being run backwards.
    for (int i = 0; i < 8; ++i) h_[i] += t[i];
  }

 private:
  // Folds the eight words into the shorter outputs.
  void Tailor() {
    W* f = h_;
    switch (bits_) {
      case 128: {
        // Each sum takes one byte from each of words 4 to 7, and the rotation brings the byte of
        // f[4] to the bottom.
        W t = (f[7] & 0x000000FFu) | (f[6] & 0xFF000000u) | (f[5] & 0x00FF0000u) | (f[4] & 0x0000FF00u);
        f[0] += RorDword(t, 8);
        t = (f[7] & 0x0000FF00u) | (f[6] & 0x000000FFu) | (f[5] & 0xFF000000u) | (f[4] & 0x00FF0000u);
        f[1] += RorDword(t, 16);
        t = (f[7] & 0x00FF0000u) | (f[6] & 0x0000FF00u) | (f[5] & 0x000000FFu) | (f[4] & 0xFF000000u);
        f[2] += RorDword(t, 24);
        t = (f[7] & 0xFF000000u) | (f[6] & 0x00FF0000u) | (f[5] & 0x0000FF00u) | (f[4] & 0x000000FFu);
        f[3] += t;
        break;
      }
      case 160: {
        // Words 5 to 7 are cut into fields of 6 or 7 bits. Here the fields wrap round the word's
        // end and need a rotation; from f[3] on they adjoin, and a shift is enough.
        W t = (f[7] & 0x3Fu) | (f[6] & (0x7Fu << 25)) | (f[5] & (0x3Fu << 19));
        f[0] += RorDword(t, 19);
        t = (f[7] & (0x3Fu << 6)) | (f[6] & 0x3Fu) | (f[5] & (0x7Fu << 25));
        f[1] += RorDword(t, 25);
        t = (f[7] & (0x7Fu << 12)) | (f[6] & (0x3Fu << 6)) | (f[5] & 0x3Fu);
        f[2] += t;
        t = (f[7] & (0x3Fu << 19)) | (f[6] & (0x7Fu << 12)) | (f[5] & (0x3Fu << 6));
        f[3] += t >> 6;
        t = (f[7] & (0x7Fu << 25)) | (f[6] & (0x3Fu << 19)) | (f[5] & (0x7Fu << 12));
        f[4] += t >> 12;
        break;
      }
      case 192: {
        W t = (f[7] & 0x1Fu) | (f[6] & (0x3Fu << 26));
        f[0] += RorDword(t, 26);
        t = (f[7] & (0x1Fu << 5)) | (f[6] & 0x1Fu);
        f[1] += t;
        t = (f[7] & (0x3Fu << 10)) | (f[6] & (0x1Fu << 5));
        f[2] += t >> 5;
        t = (f[7] & (0x1Fu << 16)) | (f[6] & (0x3Fu << 10));
        f[3] += t >> 10;
        t = (f[7] & (0x1Fu << 21)) | (f[6] & (0x1Fu << 16));
        f[4] += t >> 16;
        t = (f[7] & (0x3Fu << 26)) | (f[6] & (0x1Fu << 21));
        f[5] += t >> 21;
        break;
      }
      case 224:
        // The widths 5, 5, 4, 5, 4, 5 and 4 add up to 32, so each bit of f[7] is used once.
        f[0] += (f[7] >> 27) & 0x1F;
        f[1] += (f[7] >> 22) & 0x1F;
        f[2] += (f[7] >> 18) & 0x0F;
        f[3] += (f[7] >> 13) & 0x1F;
        f[4] += (f[7] >> 9) & 0x0F;
        f[5] += (f[7] >> 4) & 0x1F;
        f[6] += f[7] & 0x0F;
        break;
      default:
        break;
    }
  }

  W h_[8];
  int bits_;
};

}  // namespace

std::unique_ptr<THashState> NewHAVALState(int bits) { return std::make_unique<THAVAL>(bits); }

}  // namespace talmaro
