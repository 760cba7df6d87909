/*
 * Converts numbers, flags and single-byte text to hex digits and back. The writers rest on
 * AppendHexTo and StrToHex, and ValuesToHex strings typed values together into one message. Most
 * readers go through ParseHex and take their field off the front of the caller's view, so fields
 * must be read in the order in which they were written. A bad field reads as 0 but is still
 * consumed, which keeps the fields after it in place.
 */
#include "common/HexCodec.h"

namespace talmaro {

namespace {

// SplitAtHexByte relies on these letters being upper case when it compares without regard to case.
constexpr char kDigits[] = "0123456789ABCDEF";

// Value of one hex digit, or -1.
constexpr int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Indexed by the unsigned value of a character; a plain char may be negative for codes above 127
// and would index before the table.
struct DigitTable {
  signed char v[256];
  constexpr DigitTable() : v() {
    for (int i = 0; i < 256; ++i) v[i] = static_cast<signed char>(DigitValue(static_cast<char>(i)));
  }
};
constexpr DigitTable kTable;

// Value of exactly the characters given; 0 unless all are hex digits.
// Like the 32-bit reader of the original protocol, more than 8 digits keep
// only the low 32 bits.
std::uint32_t ParseHex(const char* p, qsizetype n) {
  if (n <= 0) return 0;
  std::uint32_t value = 0;
  int bad = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const int d = kTable.v[static_cast<unsigned char>(p[i])];
    bad |= d;  // any -1 sets the sign bit
    value = (value << 4) | static_cast<std::uint32_t>(d & 0xF);
  }
  return bad < 0 ? 0 : value;
}

}  // namespace

// The digits are filled in from the end of the buffer, lowest first. The loop runs at least once,
// so 0 with digits 0 still gives "0". Padding stops at the buffer's 32 characters.
void AppendHexTo(QByteArray& out, qint64 value, int digits) {
  // Negative values are written as their 32-bit two's complement.
  std::uint64_t v = value < 0 ? static_cast<std::uint32_t>(value) : static_cast<std::uint64_t>(value);
  char buf[32];
  int n = 0;
  do {
    buf[31 - n++] = kDigits[v & 0xF];
    v >>= 4;
  } while (v != 0);
  while (n < digits && n < static_cast<int>(sizeof buf)) buf[31 - n++] = '0';
  out.append(buf + 32 - n, n);
}

QByteArray HexText(qint64 value, int digits) {
  QByteArray out;
  AppendHexTo(out, value, digits);
  return out;
}

QByteArray AppendHex(const QByteArray& prefix, qint64 value, int digits) {
  QByteArray out = prefix;
  AppendHexTo(out, value, digits);
  return out;
}

QByteArray AppendHexByte(const QByteArray& prefix, qint64 value) { return AppendHex(prefix, value, 2); }

QByteArray BoolToHex(bool b) { return b ? QByteArrayLiteral("01") : QByteArrayLiteral("00"); }

// The buffer starts uninitialised, so the loop must write exactly two digits for each input byte.
QByteArray StrToHex(QByteArrayView text) {
  QByteArray out(text.size() * 2, Qt::Uninitialized);
  char* dst = out.data();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    *dst++ = kDigits[c >> 4];
    *dst++ = kDigits[c & 0xF];
  }
  return out;
}

QByteArray ToAnsi(const QString& text) {
  QByteArray out(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    // This goes by UTF-16 units, so a character stored as a surrogate pair becomes two question
    // marks.
    const char16_t u = text.at(i).unicode();
    out[i] = u < 256 ? static_cast<char>(u) : '?';
  }
  return out;
}

QString FromAnsi(QByteArrayView bytes) { return QString::fromLatin1(bytes); }

// The temporary from ToAnsi lives until the call returns, so the view into it stays valid.
QByteArray StrToHex(const QString& text) { return StrToHex(QByteArrayView(ToAnsi(text))); }

void HexValue::AppendTo(QByteArray& out) const {
  switch (kind_) {
    case Int:
      // Four digits match TakeHexWord only up to 65535: 70000 gives "11170", of which that reader
      // would take "1117" and leave "0" for the next field.
      AppendHexTo(out, int_, 4);
      break;
    case Bool:
      out.append(int_ ? "01" : "00", 2);
      break;
    case Byte:
      AppendHexTo(out, int_ & 0xFF, 2);
      break;
    case Text:
      out.append(StrToHex(QByteArrayView(text_)));
      break;
    case Raw:
      out.append(text_);
      break;
  }
}

// The C++ type of each value decides its width: {0x1234, false, 'A'} gives "1234", "00" and "41".
QByteArray ValuesToHex(std::initializer_list<HexValue> values) {
  QByteArray out;
  out.reserve(64);
  for (const HexValue& v : values) v.AppendTo(out);
  return out;
}

// Leaves the text unconsumed and cuts the field at its end: position 3, count 4 of "1A2B" reads
// "2B", which is 43.
std::uint32_t HexAt(QByteArrayView s, int from, int count) {
  if (from < 1 || count <= 0 || from > s.size()) return 0;
  const qsizetype start = from - 1;
  const qsizetype n = std::min<qsizetype>(count, s.size() - start);
  return ParseHex(s.data() + start, n);
}

// The view advances even when the digits are bad: four digits of "1G34FF" read as 0 and leave
// "FF".
std::uint32_t TakeHex(QByteArrayView& s, int digits) {
  if (digits <= 0 || s.isEmpty()) return 0;
  const qsizetype n = std::min<qsizetype>(digits, s.size());
  const std::uint32_t v = ParseHex(s.data(), n);
  s = QByteArrayView(s.data() + n, s.size() - n);
  return v;
}

int TakeHexByte(QByteArrayView& s) {
  // The most frequent field of a reply: its two digits read directly.
  if (s.size() < 2) return static_cast<int>(TakeHex(s, 2));
  const int high = kTable.v[static_cast<unsigned char>(s[0])];
  const int low = kTable.v[static_cast<unsigned char>(s[1])];
  s = QByteArrayView(s.data() + 2, s.size() - 2);
  // -1 has all bits set, so a single bad digit makes the combined value negative.
  return (high | low) < 0 ? 0 : high << 4 | low;
}

int TakeHexWord(QByteArrayView& s) { return static_cast<int>(TakeHex(s, 4)); }

std::uint32_t TakeHexDword(QByteArrayView& s) { return TakeHex(s, 8); }

int TakeDecimalPair(QByteArrayView& s) {
  if (s.isEmpty()) return 0;
  const qsizetype n = std::min<qsizetype>(2, s.size());
  const QByteArrayView pair = s.first(n);
  s = s.sliced(n);
  // A decimal number, its sign included: "-1" reads -1.
  qsizetype i = 0;
  int sign = 1;
  if (pair[0] == '-' || pair[0] == '+') {
    sign = pair[0] == '-' ? -1 : 1;
    i = 1;
  }
  // A sign with no digit after it reads as 0.
  if (i == n) return 0;
  int value = 0;
  for (; i < n; ++i) {
    const char c = pair[i];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return sign * value;
}

void TakeHexBytes(QByteArrayView& s, int count, QByteArray& head) {
  // Only the low 8 bits of count matter, so 256 takes nothing and the most taken is 510
  // characters.
  const qsizetype n = std::min<qsizetype>(2 * (count & 0xFF), s.size());
  head = s.first(n).toByteArray();
  s = s.sliced(n);
}

// head must not be the array that s looks into, since assigning it may free the bytes s still
// points at.
void SplitAtHexByte(int code, QByteArrayView& s, QByteArray& head) {
  const char hi = kDigits[(code >> 4) & 0xF];
  const char lo = kDigits[code & 0xF];
  auto same = [](char a, char b) { return a == b || (b >= 'A' && b <= 'F' && a == b + ('a' - 'A')); };
  for (qsizetype i = 0; i + 1 < s.size(); ++i) {
    if (same(s[i], hi) && same(s[i + 1], lo)) {
      head = s.first(i).toByteArray();
      s = s.sliced(i + 2);
      return;
    }
  }
  head = s.toByteArray();
  s = QByteArrayView();
}

QByteArray HexToBytes(QByteArrayView& s) {
  QByteArray out;
  while (!s.isEmpty()) {
    const int c = TakeHexByte(s);
    // The ending 00 is consumed as well: "414200FF" gives "AB" and leaves "FF". A pair that is not
    // hex also reads as 0 and ends the text here.
    if (c == 0) break;
    out.append(static_cast<char>(c));
  }
  return out;
}

QString HexToStr(QByteArrayView& s) { return FromAnsi(HexToBytes(s)); }

}  // namespace talmaro
