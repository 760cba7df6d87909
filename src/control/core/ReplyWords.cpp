/*
 * Turns the hex-coded word at the front of a message into its position in a word table. On the
 * receive path TakeReplyWord decodes and upper-cases the word, and IndexOfUpperReplyWord finds it
 * by hash. IndexOfReplyWord and IndexOfClockWord take plain text in either letter case and compare
 * it with the table words of equal length.
 */
#include "control/core/ReplyWords.h"

#include <algorithm>
#include <cstring>

#include "control/core/LineFraming.h"

namespace talmaro {

namespace {

inline int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The words of a table grouped by length, so that a look-up compares a
// word with the few of its own length only.
template <size_t N>
struct ByLength {
  static constexpr int kMax = 32;
  std::array<std::array<signed char, N>, kMax + 1> index{};
  std::array<int, kMax + 1> count{};
  explicit ByLength(const std::array<std::string_view, N>& table) {
    for (size_t i = 0; i < N; ++i) {
      const size_t len = table[i].size();
      // The length indexes the arrays directly, so a table word may have at most kMax characters;
      // positions must also fit a signed char.
      index[len][static_cast<size_t>(count[len]++)] = static_cast<signed char>(i);
    }
  }
};

template <size_t N>
int IndexIn(const std::array<std::string_view, N>& table, const ByLength<N>& groups, QByteArrayView word) {
  // This check comes first because the length sizes the copy into upper and picks the group.
  if (word.isEmpty() || word.size() > ByLength<N>::kMax) return -1;
  char upper[ByLength<N>::kMax];
  for (qsizetype i = 0; i < word.size(); ++i) upper[i] = Upper(word[i]);
  const std::string_view w(upper, static_cast<size_t>(word.size()));
  const auto len = static_cast<size_t>(word.size());
  for (int k = 0; k < groups.count[len]; ++k) {
    const int i = groups.index[len][static_cast<size_t>(k)];
    if (table[static_cast<size_t>(i)] == w) return i;
  }
  return -1;
}

const ByLength<rwReplyWordCount> kReplyGroups(kReplyWords);
const ByLength<cwClockWordCount> kClockGroups(kClockWords);

}  // namespace

int IndexOfReplyWord(QByteArrayView word) { return IndexIn(kReplyWords, kReplyGroups, word); }

int IndexOfClockWord(QByteArrayView word) { return IndexIn(kClockWords, kClockGroups, word); }

int TakeReplyWord(QByteArrayView& text, char* buffer, int capacity) {
  // HexToStr's reading: pairs of digits up to a 00 or a pair that is not
  // hex (both end the word and are consumed); a last single digit is a
  // character of its own value.
  const std::uint8_t* values = HexPairValues();
  const char* p = text.data();
  qsizetype left = text.size();
  int n = 0;
  bool fits = true;
  while (left > 0) {
    int c;
    if (left >= 2) {
      std::uint16_t pair;
      std::memcpy(&pair, p, 2);
      c = values[pair];
      p += 2;
      left -= 2;
    } else {
      // A last digit 'A' gives the character 10, while a non-hex one gives 0 and ends the word.
      c = std::max(0, Digit(p[0]));
      p += 1;
      left = 0;
    }
    if (c == 0) break;
    // Decoding goes on past a full buffer so that text still ends up behind the word's terminator.
    if (n < capacity)
      buffer[n++] = Upper(static_cast<char>(c));
    else
      fits = false;
  }
  text = QByteArrayView(p, left);
  return fits ? n : -1;
}

int IndexOfUpperReplyWord(const char* word, int length) {
  // Open addressing over the words of the table.
  struct Slots {
    signed char slot[256];
    static unsigned Hash(const char* w, size_t n) {
      // DLP gives 3*31 + 68*7 + 80*13 + 76*3 = 1837, and 1837 & 255 starts its search at slot 45.
      return (static_cast<unsigned>(n) * 31u + static_cast<unsigned char>(w[0]) * 7u +
              static_cast<unsigned char>(w[n - 1]) * 13u + static_cast<unsigned char>(w[n / 2]) * 3u) &
             255u;
    }
    Slots() {
      // Minus one in all bytes marks every slot empty.
      std::memset(slot, -1, sizeof slot);
      for (size_t i = 0; i < kReplyWords.size(); ++i) {
        unsigned h = Hash(kReplyWords[i].data(), kReplyWords[i].size());
        while (slot[h] >= 0) h = (h + 1) & 255u;
        slot[h] = static_cast<signed char>(i);
      }
    }
  };
  static const Slots slots;
  if (length <= 0) return -1;
  const auto n = static_cast<size_t>(length);
  // The 63 words leave empty slots among the 256, so the probing ends even for an unknown word.
  for (unsigned h = Slots::Hash(word, n);; h = (h + 1) & 255u) {
    const int i = slots.slot[h];
    if (i < 0) return -1;
    const std::string_view& w = kReplyWords[static_cast<size_t>(i)];
    if (w.size() == n && std::memcmp(w.data(), word, n) == 0) return i;
  }
}

}  // namespace talmaro
