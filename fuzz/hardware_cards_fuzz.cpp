// Reads the fuzzer's bytes as the values text of a "HARDWARE" group: any
// text gives whole pairs, one for each two numbers or fewer, and no crash.

#include <QString>
#include <cstdint>
#include <cstdlib>

#include "control/core/HardwareCards.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QVector<talmaro::THardwareSlot> cards = talmaro::ParseHardwareCards(text);
  // Each pair takes at least one comma or the end of the text.
  if (cards.size() > text.count(QLatin1Char(',')) / 2 + 1) std::abort();
  if (text.isEmpty() != cards.isEmpty()) std::abort();
  return 0;
}
