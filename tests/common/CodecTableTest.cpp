// The codec choice list of multiplexed lines: packed codes, names, bandwidths
// and the codec classes of the DSP load.

#include <gtest/gtest.h>

#include <QComboBox>

#include "common/CodecTable.h"
#include "ui/CodecTableCombo.h"

using namespace talmaro;

TEST(CodecTable, ChoiceListAndItsCodes) {
  // Starts with a foreign entry to show that filling replaces the list instead of appending to it.
  std::vector<TCodecChoice> items{{QStringLiteral("left over"), 7}};
  FillCodecList(items);
  // A code packs three settings as codec * 256 + frequency * 16 + bit rate. PCM 7.5Khz is 1 * 256
  // + 1 * 16 + 2 = 274, and G.722 is 2 * 256 + 0 + 1 = 513.
  const std::pair<const char*, int> expected[] = {
      {"Disabled", 0},     {"Zol 3.5 kHz", 512}, {"G.722", 513},     {"LD-EXTEND", 514}, {"PCM 3.5Khz", 258},
      {"PCM 7.5Khz", 274}, {"PCM 11.5Khz", 290}, {"PCM 15Khz", 306}, {"PCM 20Khz", 322},
  };
  // Must stop on a mismatch, since the loop indexes expected by the position in items.
  ASSERT_EQ(items.size(), std::size(expected));
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].Text, QString::fromLatin1(expected[i].first)) << i;
    EXPECT_EQ(items[i].Code, expected[i].second) << i;
    // Every choice's name is the name of its stored setting.
    int f = -1, b = -1, c = -1;
    DecodeCodecItem(items, static_cast<int>(i), f, b, c);
    EXPECT_EQ(CodecName(f, b, c), items[i].Text) << i;
    EXPECT_EQ(IndexOfCodec(items, f, b, c), static_cast<int>(i));
  }
}

TEST(CodecTable, IndexAndDecode) {
  std::vector<TCodecChoice> items;
  FillCodecList(items);
  EXPECT_EQ(IndexOfCodec(items, 1, 2, 1), 5);
  EXPECT_EQ(IndexOfCodec(items, 0, 0, 1), 0) << "a setting not in the list shows as Disabled";
  int f = 9, b = 9, c = 9;
  DecodeCodecItem(items, 2, f, b, c);
  EXPECT_EQ((std::array{f, b, c}), (std::array{0, 1, 2}));
  DecodeCodecItem(items, 0, f, b, c);
  EXPECT_EQ((std::array{f, b, c}), (std::array{0, 0, 0}));
  // Values that no decoding here yields, so the check below proves that an index outside the list
  // leaves the three outputs untouched.
  f = b = c = 5;
  DecodeCodecItem(items, -1, f, b, c);  // no selection
  DecodeCodecItem(items, 9, f, b, c);   // past the end
  EXPECT_EQ((std::array{f, b, c}), (std::array{5, 5, 5}));

  // The same through a combo box, whose items carry their codes.
  QComboBox box;
  box.addItem(QStringLiteral("stale"));
  FillCodecList(box);
  ASSERT_EQ(box.count(), 9);
  EXPECT_EQ(box.itemText(8), QStringLiteral("PCM 20Khz"));
  EXPECT_EQ(IndexOfCodec(box, 4, 2, 1), 8);
  EXPECT_EQ(IndexOfCodec(box, 3, 3, 3), 0);
  DecodeCodecItem(box, 3, f, b, c);
  EXPECT_EQ((std::array{f, b, c}), (std::array{0, 2, 2}));
  // With no selection the outputs keep the values decoded from item 3 just before.
  DecodeCodecItem(box, -1, f, b, c);
  EXPECT_EQ((std::array{f, b, c}), (std::array{0, 2, 2}));
}

// Codec 1 is named by frequency alone, and one outside 0 to 4, such as 7 or -1, reads as PCM
// 7.5Khz. Codec 2 is named by bit rate alone: 0 and 1 have their own names, 2 and 5 give
// LD-EXTEND. Other codecs are Disabled.
TEST(CodecTable, Names) {
  struct Case {
    int frequency, bitRate, codec;
    const char* name;
  };
  const Case cases[] = {
      {0, 2, 1, "PCM 3.5Khz"}, {1, 2, 1, "PCM 7.5Khz"}, {2, 0, 1, "PCM 11.5Khz"}, {3, 1, 1, "PCM 15Khz"},
      {4, 2, 1, "PCM 20Khz"},  {7, 2, 1, "PCM 7.5Khz"}, {-1, 0, 1, "PCM 7.5Khz"}, {0, 0, 2, "Zol 3.5 kHz"},
      {3, 1, 2, "G.722"},      {0, 5, 2, "LD-EXTEND"},  {0, 2, 2, "LD-EXTEND"},   {0, 0, 0, "Disabled"},
      {1, 1, 3, "Disabled"},   {0, 0, -1, "Disabled"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CodecName(c.frequency, c.bitRate, c.codec), QString::fromLatin1(c.name))
        << c.frequency << "," << c.bitRate << "," << c.codec;
}

TEST(CodecTable, Bandwidth) {
  // Both functions give the product of a rate and a width: indices 4 and 2 mean 48 * 16 = 768.
  const int rates[] = {8, 16, 24, 32, 48};
  const int widths[] = {4, 8, 16, 24};
  for (int f = 0; f < 5; ++f)
    for (int b = 0; b < 4; ++b) {
      EXPECT_EQ(CodecBandwidth(f, b), rates[f] * widths[b]);
      EXPECT_EQ(ChannelBitRate(f, b), rates[f] * widths[b]);
    }
  EXPECT_EQ(CodecBandwidth(4, 2), 768);
  EXPECT_EQ(CodecBandwidth(0, 0), 32);
  // Settings outside the tables cost nothing rather than reading past them.
  for (auto [f, b] : {std::pair{5, 0}, std::pair{-1, 0}, std::pair{0, 4}, std::pair{0, -1}, std::pair{15, 15}})
    EXPECT_EQ(CodecBandwidth(f, b), 0) << f << "," << b;
}

TEST(CodecTable, CodecClasses) {
  std::vector<TCodecChoice> items;
  FillCodecList(items);
  std::array<int, 4> kinds{};
  // The fifth element is set to 77 to reveal any write to it; CountCodecChannel may touch only the
  // first four.
  std::array<int, 5> counts{0, 0, 0, 0, 77};
  for (size_t i = 0; i < items.size(); ++i) {
    int f = 0, b = 0, c = 0;
    DecodeCodecItem(items, static_cast<int>(i), f, b, c);
    CountCodecKind(kinds, f, b, c);
    CountCodecChannel(counts, f, b, c);
  }
  // The first slot collects the PCM choices from 3.5 to 15 kHz, which makes 4; the three
  // compressed codecs take one slot each.
  EXPECT_EQ(kinds, (std::array{4, 1, 1, 1})) << "Disabled and PCM 20Khz are not counted";
  EXPECT_EQ(counts, (std::array{4, 1, 1, 1, 77})) << "the total is the caller's";
  // Compressed codecs with another bit rate, and unknown codecs, count nowhere.
  CountCodecKind(kinds, 0, 3, 2);
  CountCodecKind(kinds, 0, -1, 2);
  CountCodecKind(kinds, 1, 2, 5);
  EXPECT_EQ(kinds, (std::array{4, 1, 1, 1}));
}
