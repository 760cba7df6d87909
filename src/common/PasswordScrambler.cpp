#include "common/PasswordScrambler.h"

namespace talmaro {

namespace {

constexpr int kXor = 0x5B;
// Letters of the high digit (0..9) and of the low digit (0..25).
constexpr char kHigh[] = "QKDWMRZHBT";
constexpr char kLow[] = "JXPAVGNUECOYLSIRWKTFZBHQMD";

int IndexIn(const char* table, int size, QChar c) {
  for (int i = 0; i < size; ++i)
    if (QChar(QLatin1Char(table[i])) == c) return i;
  return 0;  // not a letter of the mapping: the result is meaningless anyway
}

}  // namespace

QString ByteToLetterPair(int b) {
  b &= 0xFF;
  return QString(QLatin1Char(kHigh[b / 26])) + QLatin1Char(kLow[b % 26]);
}

int LetterPairToByte(const QString& pair) {
  if (pair.size() < 2) return 0;
  const int high = IndexIn(kHigh, 10, pair.at(0));
  const int low = IndexIn(kLow, 26, pair.at(1));
  return (high * 26 + low) % 256;
}

QString ScramblePassword(const QString& password) {
  QString out;
  out.reserve(password.size() * 2);
  for (QChar c : password) out += ByteToLetterPair((c.unicode() & 0xFF) ^ kXor);
  return out;
}

QString UnscramblePassword(const QString& scrambled) {
  QString out;
  const qsizetype pairs = scrambled.size() / 2;
  out.reserve(pairs);
  for (qsizetype i = 0; i < pairs; ++i)
    out += QChar(static_cast<char16_t>(LetterPairToByte(scrambled.mid(2 * i, 2)) ^ kXor));
  return out;
}

}  // namespace talmaro
