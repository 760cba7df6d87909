#include "control/core/LineFraming.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>

namespace talmaro {

namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";

struct DigitTable {
  signed char v[256];
  constexpr DigitTable() : v() {
    for (int i = 0; i < 256; ++i) {
      const char c = static_cast<char>(i);
      v[i] = (c >= '0' && c <= '9')   ? static_cast<signed char>(c - '0')
             : (c >= 'A' && c <= 'F') ? static_cast<signed char>(c - 'A' + 10)
             : (c >= 'a' && c <= 'f') ? static_cast<signed char>(c - 'a' + 10)
                                      : static_cast<signed char>(-1);
    }
  }
};
constexpr DigitTable kDigit;

// One byte of a hex text read as the field reader reads it: the value of the
// (one or two) characters at p, or 0 unless they are all hex digits.
inline int ByteAt(const char* p, qsizetype available) {
  const int hi = kDigit.v[static_cast<unsigned char>(p[0])];
  if (available < 2) return hi < 0 ? 0 : hi;
  const int lo = kDigit.v[static_cast<unsigned char>(p[1])];
  return (hi | lo) < 0 ? 0 : (hi << 4) | lo;
}

inline void PutByte(char* dst, int b) {
  dst[0] = kUpperDigits[(b >> 4) & 0xF];
  dst[1] = kUpperDigits[b & 0xF];
}

// The receive path handles every byte of every line: a pair of characters
// is read and a byte written with one table look-up each.
struct PairTablesData {
  // Value of two characters as they lie in memory; 0 unless both are hex.
  std::uint8_t value[65536];
  // The two upper-case digits of a byte as they lie in memory.
  std::uint16_t digits[256];
  PairTablesData() {
    for (int i = 0; i < 65536; ++i) {
      char pair[2];
      const std::uint16_t v = static_cast<std::uint16_t>(i);
      std::memcpy(pair, &v, 2);
      value[i] = static_cast<std::uint8_t>(ByteAt(pair, 2));
    }
    for (int b = 0; b < 256; ++b) {
      char pair[2];
      PutByte(pair, b);
      std::memcpy(&digits[b], pair, 2);
    }
  }
};

// S(0..17) for a key.
inline void FillStream(int key, std::uint8_t s[18]) {
  for (int i = 0; i < 18; ++i) s[i] = static_cast<std::uint8_t>(key + kScrambleTable[static_cast<size_t>(i)]);
}

}  // namespace

const std::uint8_t* HexPairValues() {
  static const PairTablesData tables;
  return tables.value;
}

const std::uint16_t* HexByteDigits() {
  static const PairTablesData tables;
  return tables.digits;
}

QByteArray ScrambleLineWithKey(QByteArrayView plain, int key) {
  const int k = key & 0xFF;
  std::uint8_t s[18];
  FillStream(k, s);
  const qsizetype n = (plain.size() + 1) / 2;
  QByteArray out(4 + 2 * n, Qt::Uninitialized);
  char* dst = out.data();
  PutByte(dst, k);
  int c = k;
  const char* src = plain.data();
  int si = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const int p = ByteAt(src + 2 * i, plain.size() - 2 * i);
    c += p;
    PutByte(dst + 4 + 2 * i, p ^ s[si]);
    if (++si == 18) si = 0;
  }
  PutByte(dst + 2, c & 0xFF);
  return out;
}

QByteArray ScrambleLine(QByteArrayView plain) {
  return ScrambleLineWithKey(plain, static_cast<int>(QRandomGenerator::global()->bounded(1, 256)));
}

bool UnscrambleLineTo(QByteArrayView scrambled, QByteArray& plain) {
  const char* src = scrambled.data();
  qsizetype left = scrambled.size();
  int k = 0;
  int c = 0;
  if (left > 0) {
    const qsizetype take = left < 2 ? left : 2;
    k = ByteAt(src, left) & 0xFF;
    src += take;
    left -= take;
  }
  if (left > 0) {
    const qsizetype take = left < 2 ? left : 2;
    c = ByteAt(src, left);
    src += take;
    left -= take;
  }
  std::uint8_t s[18];
  FillStream(k, s);
  const qsizetype n = (left + 1) / 2;
  const qsizetype whole = left / 2;  // pairs; an odd text ends with one digit
  plain.resize(2 * n);
  char* dst = plain.data();
  const std::uint8_t* values = HexPairValues();
  const std::uint16_t* digits = HexByteDigits();
  qsizetype i = 0;
  // Blocks of up to 18 bytes walk the stream bytes without a wrap test.
  while (i < whole) {
    const int block = static_cast<int>(std::min<qsizetype>(18, whole - i));
    const char* in = src + 2 * i;
    char* out = dst + 2 * i;
    for (int j = 0; j < block; ++j) {
      std::uint16_t pair;
      std::memcpy(&pair, in + 2 * j, 2);
      const int p = values[pair] ^ s[j];
      c -= p;
      std::memcpy(out + 2 * j, &digits[p], 2);
    }
    i += block;
  }
  if (whole < n) {
    // The single digit that ends an odd text is a byte of its own.
    const int p = ByteAt(src + 2 * whole, 1) ^ s[whole % 18];
    c -= p;
    PutByte(dst + 2 * whole, p);
  }
  if ((c & 0xFF) != k) {
    plain.resize(0);
    return false;
  }
  return true;
}

QByteArray UnscrambleLine(QByteArrayView scrambled) {
  QByteArray plain;
  UnscrambleLineTo(scrambled, plain);
  return plain;
}

QByteArrayView WithoutLineEndExtra(QByteArrayView line) {
  if (line.endsWith('\0')) line.chop(1);
  if (line.endsWith('\r')) line.chop(1);
  return line;
}

QByteArray FrameLine(QByteArrayView plain, TLineEnd end) {
  QByteArray line;
  line.reserve(plain.size() + 8);
  line.append('Q');
  line.append(ScrambleLine(plain));
  if (end == TLineEnd::ZeroThenNewline) line.append('\0');
  line.append('\n');
  return line;
}

void TLineBuffer::Append(QByteArrayView bytes) {
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    // Drop what was handed out before the buffer grows again.
    buffer_.remove(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes.data(), bytes.size());
}

bool TLineBuffer::NextLine(QByteArray& line) {
  const qsizetype pending = Pending();
  if (pending <= 0) return false;
  const char* base = buffer_.constData() + start_;
  const void* eol = std::memchr(base + scan_, '\n', static_cast<size_t>(pending - scan_));
  qsizetype length;
  qsizetype consumed;
  if (eol) {
    length = static_cast<const char*>(eol) - base;
    consumed = length + 1;
  } else if (pending >= maxLineLength_) {
    length = maxLineLength_;
    consumed = length;
  } else {
    scan_ = pending;
    return false;
  }
  if (length > maxLineLength_) {
    // A line end came, but too late: the long part goes out on its own first.
    length = maxLineLength_;
    consumed = length;
  }
  line = QByteArray(base, length);
  start_ += consumed;
  scan_ = 0;
  if (start_ == buffer_.size()) {
    buffer_.resize(0);
    start_ = 0;
  }
  return true;
}

void TLineBuffer::Clear() {
  buffer_.clear();
  start_ = 0;
  scan_ = 0;
}

}  // namespace talmaro
