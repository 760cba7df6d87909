#pragma once
// Bit, byte-order and text routines shared by the digest algorithms, and the
// base class of an algorithm's working state.

#include <QString>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace talmaro {

inline std::uint32_t RolDword(std::uint32_t v, int n) { return std::rotl(v, n); }
inline std::uint32_t RorDword(std::uint32_t v, int n) { return std::rotr(v, n); }
inline std::uint64_t RorQword(std::uint64_t v, int n) { return std::rotr(v, n); }
inline std::uint32_t SwapDword(std::uint32_t v) { return __builtin_bswap32(v); }
inline std::uint64_t SwapQword(std::uint64_t v) { return __builtin_bswap64(v); }

inline std::uint32_t LoadLE32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint32_t LoadBE32(const std::uint8_t* p) {
  return std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[0]) << 24;
}
inline std::uint64_t LoadLE64(const std::uint8_t* p) { return LoadLE32(p) | std::uint64_t(LoadLE32(p + 4)) << 32; }
inline std::uint64_t LoadBE64(const std::uint8_t* p) { return std::uint64_t(LoadBE32(p)) << 32 | LoadBE32(p + 4); }
inline void StoreLE32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void StoreLE64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void StoreBE64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[7 - i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The low Count hexadecimal digits of Value, most significant first, in
// lower case.
QString LowerHex(int count, std::uint64_t value);
// The same digits appended to Out; every digest text is built from it.
void AppendLowerHex(std::string& out, int count, std::uint64_t value);
// Two digits per byte, in order.
void AppendLowerHexBytes(std::string& out, const std::uint8_t* bytes, std::size_t count);
// Each word least significant byte first (eight digits per word).
void AppendLowerHexWordsLE(std::string& out, const std::uint32_t* words, std::size_t count);
// Each word most significant byte first.
void AppendLowerHexWordsBE(std::string& out, const std::uint32_t* words, std::size_t count);

// The working state of one digest: takes bytes as they come and, once,
// gives the digest text.
class THashState {
 public:
  virtual ~THashState() = default;
  virtual void Update(const std::uint8_t* data, std::size_t length) = 0;
  virtual std::string Final() = 0;
};

// Buffering for algorithms that work on blocks of N bytes: full blocks go to
// Block as the bytes arrive, a partial one waits for more or for the end.
template <std::size_t N>
class TBlockHash : public THashState {
 public:
  void Update(const std::uint8_t* data, std::size_t length) override {
    total_ += length;
    if (used_ > 0) {
      const std::size_t take = std::min(N - used_, length);
      std::memcpy(buf_ + used_, data, take);
      used_ += take;
      data += take;
      length -= take;
      if (used_ < N) return;
      Block(buf_);
      used_ = 0;
    }
    for (; length >= N; data += N, length -= N) Block(data);
    if (length > 0) {
      std::memcpy(buf_, data, length);
      used_ = length;
    }
  }

 protected:
  virtual void Block(const std::uint8_t* block) = 0;

  // Appends the byte that closes the message and zeros until TailRoom bytes
  // of the block are left; answers where the caller writes its length field
  // (the caller fills the TailRoom bytes and then calls CloseBlock).
  std::uint8_t* Pad(std::uint8_t first, std::size_t tailRoom) {
    buf_[used_++] = first;
    if (used_ > N - tailRoom) {
      std::memset(buf_ + used_, 0, N - used_);
      Block(buf_);
      used_ = 0;
    }
    std::memset(buf_ + used_, 0, N - used_);
    used_ = N - tailRoom;
    return buf_ + used_;
  }
  void CloseBlock() {
    Block(buf_);
    used_ = 0;
  }
  std::uint64_t TotalBytes() const { return total_; }

 private:
  std::uint8_t buf_[N] = {};
  std::size_t used_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace talmaro
