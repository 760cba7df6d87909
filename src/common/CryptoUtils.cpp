/*
 * Builds the lowercase hexadecimal texts of the digests. The other functions all go through
 * AppendLowerHex, differing in how many digits they ask for and in the byte order of the words.
 */
#include "common/CryptoUtils.h"

namespace talmaro {

namespace {
constexpr char kLowerDigits[] = "0123456789abcdef";
}

void AppendLowerHex(std::string& out, int count, std::uint64_t value) {
  // A 64-bit value has 16 digits; shifting by 64 or more is undefined, so further places become
  // leading zeros.
  if (count > 16) {
    out.append(static_cast<std::size_t>(count - 16), '0');
    count = 16;
  }
  for (int i = count - 1; i >= 0; --i) out += kLowerDigits[(value >> (4 * i)) & 15];
}

QString LowerHex(int count, std::uint64_t value) {
  std::string s;
  AppendLowerHex(s, count, value);
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

void AppendLowerHexBytes(std::string& out, const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) AppendLowerHex(out, 2, bytes[i]);
}

void AppendLowerHexWordsLE(std::string& out, const std::uint32_t* words, std::size_t count) {
  // Swapped first, as digits come out from the top: 0x12345678 reads "78563412".
  for (std::size_t i = 0; i < count; ++i) AppendLowerHex(out, 8, SwapDword(words[i]));
}

void AppendLowerHexWordsBE(std::string& out, const std::uint32_t* words, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) AppendLowerHex(out, 8, words[i]);
}

}  // namespace talmaro
