/*
 * Converts a line's three codec numbers into a packed code, a choice list item, a display text, a
 * bandwidth or a DSP load class. The list is filled from kChoices, a stored setting finds its item
 * by comparing packed codes, and the code of a picked item is split back into the numbers. Display
 * names and load classes are worked out from the numbers without that table, so a changed choice
 * must be followed up there too.
 */
#include "common/CodecTable.h"

namespace talmaro {

namespace {

struct Choice {
  const char* text;
  int frequency;
  int bitRate;
  int codec;
};

// The row order is the item index, and "Disabled" must stay first because IndexOfCodec falls back
// to 0. "PCM 15Khz" packs to 1 * 256 + 3 * 16 + 2 = 306.
constexpr Choice kChoices[] = {
    {"Disabled", 0, 0, 0},    {"Zol 3.5 kHz", 0, 0, 2}, {"G.722", 0, 1, 2},
    {"LD-EXTEND", 0, 2, 2},   {"PCM 3.5Khz", 0, 2, 1},  {"PCM 7.5Khz", 1, 2, 1},
    {"PCM 11.5Khz", 2, 2, 1}, {"PCM 15Khz", 3, 2, 1},   {"PCM 20Khz", 4, 2, 1},
};

constexpr int kRateFactors[] = {8, 16, 24, 32, 48};
constexpr int kWidthFactors[] = {4, 8, 16, 24};

// Which of the four codec classes a setting counts in, -1 for none.
int CodecKind(int frequency, int bitRate, int codec) {
  if (codec == 1) return frequency == 4 && bitRate == 2 ? -1 : 0;
  // The range check keeps the result within 1..3, as the callers use it as an array index.
  if (codec == 2 && bitRate >= 0 && bitRate <= 2) return 1 + bitRate;
  return -1;
}

}  // namespace

// Undoes CodecCode as long as frequency and bitRate fit four bits each: 306 gives codec 1,
// frequency 3, bitRate 2.
void DecodeCodecCode(int code, int& frequency, int& bitRate, int& codec) {
  codec = (code >> 8) & 0xFF;
  frequency = (code >> 4) & 0x0F;
  bitRate = code & 0x0F;
}

void FillCodecList(std::vector<TCodecChoice>& items) {
  items.clear();
  for (const Choice& c : kChoices)
    items.push_back({QString::fromLatin1(c.text), CodecCode(c.frequency, c.bitRate, c.codec)});
}

int IndexOfCodec(const std::vector<TCodecChoice>& items, int frequency, int bitRate, int codec) {
  const int code = CodecCode(frequency, bitRate, codec);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Code == code) return static_cast<int>(i);
  return 0;
}

void DecodeCodecItem(const std::vector<TCodecChoice>& items, int index, int& frequency, int& bitRate, int& codec) {
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  DecodeCodecCode(items[static_cast<size_t>(index)].Code, frequency, bitRate, codec);
}

int CodecBandwidth(int frequency, int bitRate) {
  if (frequency < 0 || frequency > 4 || bitRate < 0 || bitRate > 3) return 0;
  // Frequency 3 with bitRate 2 gives 32 * 16 = 512.
  return kRateFactors[frequency] * kWidthFactors[bitRate];
}

QString CodecName(int frequency, int bitRate, int codec) {
  if (codec == 1) {
    switch (frequency) {
      case 0:
        return QStringLiteral("PCM 3.5Khz");
      case 2:
        return QStringLiteral("PCM 11.5Khz");
      case 3:
        return QStringLiteral("PCM 15Khz");
      case 4:
        return QStringLiteral("PCM 20Khz");
      // Takes frequency 1 and also values outside the table, so a PCM line is never shown without
      // a rate.
      default:
        return QStringLiteral("PCM 7.5Khz");
    }
  }
  if (codec == 2) {
    if (bitRate == 0) return QStringLiteral("Zol 3.5 kHz");
    if (bitRate == 1) return QStringLiteral("G.722");
    return QStringLiteral("LD-EXTEND");
  }
  return QStringLiteral("Disabled");
}

void CountCodecKind(std::array<int, 4>& counters, int frequency, int bitRate, int codec) {
  const int kind = CodecKind(frequency, bitRate, codec);
  if (kind >= 0) ++counters[static_cast<size_t>(kind)];
}

void CountCodecChannel(std::array<int, 5>& counts, int frequency, int bitRate, int codec) {
  const int kind = CodecKind(frequency, bitRate, codec);
  if (kind >= 0) ++counts[static_cast<size_t>(kind)];
}

}  // namespace talmaro
