#include "ReplyWords.h"

#include <algorithm>
#include <cstring>

#include "HexCodec.h"

namespace talmaro {

namespace {

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

template <size_t N>
int IndexIn(const std::array<std::string_view, N>& table, QByteArrayView word) {
  if (word.isEmpty() || word.size() > 32) return -1;
  char upper[32];
  for (qsizetype i = 0; i < word.size(); ++i) upper[i] = Upper(word[i]);
  const std::string_view w(upper, static_cast<size_t>(word.size()));
  for (size_t i = 0; i < N; ++i)
    if (table[i] == w) return static_cast<int>(i);
  return -1;
}

}  // namespace

int IndexOfReplyWord(QByteArrayView word) { return IndexIn(kReplyWords, word); }

int IndexOfClockWord(QByteArrayView word) { return IndexIn(kClockWords, word); }

int TakeReplyWord(QByteArrayView& text, char* buffer, int capacity) {
  int n = 0;
  bool fits = true;
  while (!text.isEmpty()) {
    const int c = TakeHexByte(text);
    if (c == 0) break;
    if (n < capacity)
      buffer[n++] = Upper(static_cast<char>(c));
    else
      fits = false;
  }
  return fits ? n : -1;
}

}  // namespace talmaro
