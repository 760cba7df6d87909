/*
 * Computes SHA-1, SHA-256, SHA-384 and SHA-512 digests and returns them as lower-case hex text.
 * The factories at the end hand out a state object. Each full block goes through Block, which
 * mixes it into the chaining words h_, and Final pads the message, appends its bit length, closes
 * the last block and prints h_. The result depends on every earlier block, so data must be fed in
 * message order and Final comes last. SHA-384 and SHA-512 share one class and differ only in their
 * starting words and output length.
 */
#include "common/SHA.h"

namespace talmaro {

namespace {

// Chains five 32-bit words over 64-byte blocks. Final does not put h_ back to its starting words,
// so an object serves for one message.
class TSHA1 final : public TBlockHash<64> {
 public:
  std::string Final() override {
    std::uint8_t* len = Pad(0x80, 8);
    // The length field counts message bits, big-endian: a 3-byte message stores 24. It must be in
    // place before CloseBlock, since it is part of the hashed data.
    StoreBE64(len, TotalBytes() * 8);
    CloseBlock();
    std::string out;
    // Five words of 8 hex digits each give 40 characters.
    AppendLowerHexWordsBE(out, h_, 5);
    return out;
  }

 protected:
  void Block(const std::uint8_t* block) override {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = LoadBE32(block + 4 * i);
    // Each new word depends only on earlier ones, so the loop must run upwards: w[16] is built
    // from w[13], w[8], w[2] and w[0].
    for (int i = 16; i < 80; ++i) w[i] = RolDword(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    // The rounds work on copies, because h_ must still hold the previous chaining value when the
    // results are added to it below.
    std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
    for (int i = 0; i < 80; ++i) {
      std::uint32_t f, k;
      if (i < 20) {
        // Bitwise choice: where a bit of b is 1 the result takes the bit of c, otherwise that of
        // d.
        f = (b & c) | (~b & d);
        k = 0x5A827999u;
      } else if (i < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1u;
      } else if (i < 60) {
        // Bitwise majority: a result bit is 1 when at least two of b, c and d have it set.
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDCu;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6u;
      }
      // The sum relies on unsigned arithmetic wrapping modulo 2^32. It is kept in t because the
      // shifts below overwrite its inputs.
      const std::uint32_t t = RolDword(a, 5) + f + e + k + w[i];
      // The moves run from e back to a so that each variable takes its neighbour's old value;
      // another order would copy a new value along.
      e = d;
      d = c;
      c = RolDword(b, 30);
      b = a;
      a = t;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
  }

 private:
  std::uint32_t h_[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
};

// First 32 bits of the fractional parts of the cube roots of the first 64
// primes.
constexpr std::uint32_t kK256[64] = {
    0x428A2F98u, 0x71374491u, 0xB5C0FBCFu, 0xE9B5DBA5u, 0x3956C25Bu, 0x59F111F1u, 0x923F82A4u, 0xAB1C5ED5u,
    0xD807AA98u, 0x12835B01u, 0x243185BEu, 0x550C7DC3u, 0x72BE5D74u, 0x80DEB1FEu, 0x9BDC06A7u, 0xC19BF174u,
    0xE49B69C1u, 0xEFBE4786u, 0x0FC19DC6u, 0x240CA1CCu, 0x2DE92C6Fu, 0x4A7484AAu, 0x5CB0A9DCu, 0x76F988DAu,
    0x983E5152u, 0xA831C66Du, 0xB00327C8u, 0xBF597FC7u, 0xC6E00BF3u, 0xD5A79147u, 0x06CA6351u, 0x14292967u,
    0x27B70A85u, 0x2E1B2138u, 0x4D2C6DFCu, 0x53380D13u, 0x650A7354u, 0x766A0ABBu, 0x81C2C92Eu, 0x92722C85u,
    0xA2BFE8A1u, 0xA81A664Bu, 0xC24B8B70u, 0xC76C51A3u, 0xD192E819u, 0xD6990624u, 0xF40E3585u, 0x106AA070u,
    0x19A4C116u, 0x1E376C08u, 0x2748774Cu, 0x34B0BCB5u, 0x391C0CB3u, 0x4ED8AA4Au, 0x5B9CCA4Fu, 0x682E6FF3u,
    0x748F82EEu, 0x78A5636Fu, 0x84C87814u, 0x8CC70208u, 0x90BEFFFAu, 0xA4506CEBu, 0xBEF9A3F7u, 0xC67178F2u,
};

// Same block size and length field as TSHA1, but with eight chaining words and one round formula
// throughout, in which only the constant and the schedule word change.
class TSHA256 final : public TBlockHash<64> {
 public:
  std::string Final() override {
    StoreBE64(Pad(0x80, 8), TotalBytes() * 8);
    CloseBlock();
    std::string out;
    AppendLowerHexWordsBE(out, h_, 8);
    return out;
  }

 protected:
  void Block(const std::uint8_t* block) override {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = LoadBE32(block + 4 * i);
    for (int i = 16; i < 64; ++i) {
      // The last term is a plain shift, not a rotation, so its low bits drop out. For i = 16 the
      // inputs are w[1] here, w[14] in s1, and w[0] and w[9] in the sum.
      const std::uint32_t s0 = RorDword(w[i - 15], 7) ^ RorDword(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = RorDword(w[i - 2], 17) ^ RorDword(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
      // The plain h is the eighth working variable, not the member h_. Both t1 and t2 are taken
      // before any variable moves.
      const std::uint32_t t1 =
          h + (RorDword(e, 6) ^ RorDword(e, 11) ^ RorDword(e, 25)) + ((e & f) ^ (~e & g)) + kK256[i] + w[i];
      const std::uint32_t t2 = (RorDword(a, 2) ^ RorDword(a, 13) ^ RorDword(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      // Must come before d is overwritten, as it needs the old d.
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
    h_[5] += f;
    h_[6] += g;
    h_[7] += h;
  }

 private:
  // Fractional parts of the square roots of the first 8 primes.
  std::uint32_t h_[8] = {
      0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au, 0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u,
  };
};

// First 64 bits of the fractional parts of the cube roots of the first 80
// primes.
constexpr std::uint64_t kK512[80] = {
    0x428A2F98D728AE22ULL, 0x7137449123EF65CDULL, 0xB5C0FBCFEC4D3B2FULL, 0xE9B5DBA58189DBBCULL, 0x3956C25BF348B538ULL,
    0x59F111F1B605D019ULL, 0x923F82A4AF194F9BULL, 0xAB1C5ED5DA6D8118ULL, 0xD807AA98A3030242ULL, 0x12835B0145706FBEULL,
    0x243185BE4EE4B28CULL, 0x550C7DC3D5FFB4E2ULL, 0x72BE5D74F27B896FULL, 0x80DEB1FE3B1696B1ULL, 0x9BDC06A725C71235ULL,
    0xC19BF174CF692694ULL, 0xE49B69C19EF14AD2ULL, 0xEFBE4786384F25E3ULL, 0x0FC19DC68B8CD5B5ULL, 0x240CA1CC77AC9C65ULL,
    0x2DE92C6F592B0275ULL, 0x4A7484AA6EA6E483ULL, 0x5CB0A9DCBD41FBD4ULL, 0x76F988DA831153B5ULL, 0x983E5152EE66DFABULL,
    0xA831C66D2DB43210ULL, 0xB00327C898FB213FULL, 0xBF597FC7BEEF0EE4ULL, 0xC6E00BF33DA88FC2ULL, 0xD5A79147930AA725ULL,
    0x06CA6351E003826FULL, 0x142929670A0E6E70ULL, 0x27B70A8546D22FFCULL, 0x2E1B21385C26C926ULL, 0x4D2C6DFC5AC42AEDULL,
    0x53380D139D95B3DFULL, 0x650A73548BAF63DEULL, 0x766A0ABB3C77B2A8ULL, 0x81C2C92E47EDAEE6ULL, 0x92722C851482353BULL,
    0xA2BFE8A14CF10364ULL, 0xA81A664BBC423001ULL, 0xC24B8B70D0F89791ULL, 0xC76C51A30654BE30ULL, 0xD192E819D6EF5218ULL,
    0xD69906245565A910ULL, 0xF40E35855771202AULL, 0x106AA07032BBD1B8ULL, 0x19A4C116B8D2D0C8ULL, 0x1E376C085141AB53ULL,
    0x2748774CDF8EEB99ULL, 0x34B0BCB5E19B48A8ULL, 0x391C0CB3C5C95A63ULL, 0x4ED8AA4AE3418ACBULL, 0x5B9CCA4F7763E373ULL,
    0x682E6FF3D6B2B8A3ULL, 0x748F82EE5DEFB2FCULL, 0x78A5636F43172F60ULL, 0x84C87814A1F0AB72ULL, 0x8CC702081A6439ECULL,
    0x90BEFFFA23631E28ULL, 0xA4506CEBDE82BDE9ULL, 0xBEF9A3F7B2C67915ULL, 0xC67178F2E372532BULL, 0xCA273ECEEA26619CULL,
    0xD186B8C721C0C207ULL, 0xEADA7DD6CDE0EB1EULL, 0xF57D4F7FEE6ED178ULL, 0x06F067AA72176FBAULL, 0x0A637DC5A2C898A6ULL,
    0x113F9804BEF90DAEULL, 0x1B710B35131C471BULL, 0x28DB77F523047D84ULL, 0x32CAAB7B40C72493ULL, 0x3C9EBE0A15C9BEBCULL,
    0x431D67C49C100D4CULL, 0x4CC5D4BECB3E42B6ULL, 0x597F299CFC657E2AULL, 0x5FCB6FAB3AD6FAECULL, 0x6C44198C4A475817ULL,
};

// Fractional parts of the square roots of the first 8 primes (SHA-512) and
// of the ninth to sixteenth (SHA-384).
constexpr std::uint64_t kH512[8] = {
    0x6A09E667F3BCC908ULL, 0xBB67AE8584CAA73BULL, 0x3C6EF372FE94F82BULL, 0xA54FF53A5F1D36F1ULL,
    0x510E527FADE682D1ULL, 0x9B05688C2B3E6C1FULL, 0x1F83D9ABFB41BD6BULL, 0x5BE0CD19137E2179ULL,
};
constexpr std::uint64_t kH384[8] = {
    0xCBBB9D5DC1059ED8ULL, 0x629A292A367CD507ULL, 0x9159015A3070DD17ULL, 0x152FECD8F70E5939ULL,
    0x67332667FFC00B31ULL, 0x8EB44A8768581511ULL, 0xDB0C2E0D64F98FA7ULL, 0x47B5481DBEFA4FA4ULL,
};

// The 64-bit form of the same scheme, with 128-byte blocks and 80 rounds. The starting words and
// the number of words printed come from the constructor.
class TSHA512 final : public TBlockHash<128> {
 public:
  // The reference to an array of eight lets the compiler reject a table of another length, so the
  // copy always has 64 bytes to read. words is not checked and must not exceed 8, or Final would
  // read past h_.
  TSHA512(const std::uint64_t (&iv)[8], int words) : words_(words) { std::memcpy(h_, iv, sizeof h_); }

  std::string Final() override {
    // A 128-bit length field whose upper half stays zero.
    StoreBE64(Pad(0x80, 16) + 8, TotalBytes() * 8);
    CloseBlock();
    std::string out;
    // Only the output is cut short; all eight words take part in the hashing. With words_ at 6
    // this gives 6 x 16 = 96 hex digits, with 8 it gives 128.
    for (int i = 0; i < words_; ++i) AppendLowerHex(out, 16, h_[i]);
    return out;
  }

 protected:
  void Block(const std::uint8_t* block) override {
    std::uint64_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = LoadBE64(block + 8 * i);
    for (int i = 16; i < 80; ++i) {
      // The rotation and shift counts differ from those of TSHA256 and cannot be shared with it.
      const std::uint64_t s0 = RorQword(w[i - 15], 1) ^ RorQword(w[i - 15], 8) ^ (w[i - 15] >> 7);
      const std::uint64_t s1 = RorQword(w[i - 2], 19) ^ RorQword(w[i - 2], 61) ^ (w[i - 2] >> 6);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint64_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 80; ++i) {
      const std::uint64_t t1 =
          h + (RorQword(e, 14) ^ RorQword(e, 18) ^ RorQword(e, 41)) + ((e & f) ^ (~e & g)) + kK512[i] + w[i];
      const std::uint64_t t2 = (RorQword(a, 28) ^ RorQword(a, 34) ^ RorQword(a, 39)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
    h_[5] += f;
    h_[6] += g;
    h_[7] += h;
  }

 private:
  std::uint64_t h_[8];
  int words_;
};

}  // namespace

std::unique_ptr<THashState> NewSHA1State() { return std::make_unique<TSHA1>(); }
std::unique_ptr<THashState> NewSHA256State() { return std::make_unique<TSHA256>(); }
// Because the starting words differ, a SHA-384 digest is not the beginning of the SHA-512 digest
// of the same data.
std::unique_ptr<THashState> NewSHA384State() { return std::make_unique<TSHA512>(kH384, 6); }
std::unique_ptr<THashState> NewSHA512State() { return std::make_unique<TSHA512>(kH512, 8); }

}  // namespace talmaro
