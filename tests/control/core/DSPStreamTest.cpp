/*
 * Checks the 69-byte block that holds the processing settings of one line: single writes with
 * their change events, bulk loads from hex text or another stream, and the copy, text and
 * comparison of single processes. Each process owns a fixed range of positions, and the tests walk
 * all positions to prove that nothing outside that range is touched or compared. The compressor
 * and the DLP share bytes 3 to 8, and the DLP adds 45 to 68, so these two need special cases
 * throughout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "control/core/DSPStream.h"

using namespace talmaro;

namespace {

// A block whose byte at position p is p + 1, so that every copied or
// written byte can be told apart.
void FillDistinct(TDSPStream& s) {
  // The values run from 1 to 69 and are never 0, so a cleared byte cannot be mistaken for a copied
  // one.
  for (int p = 0; p < TDSPStream::BlockSize; ++p) s.SetByte(p, static_cast<std::uint8_t>(p + 1));
}

struct Event {
  TDSPStream* stream;
  int line, value, position;
};

}  // namespace

TEST(DSPStream, NewStreamIsEmptyAndInactive) {
  TDSPStream s(17);
  EXPECT_EQ(s.Line, 17);
  for (int p = 0; p < TDSPStream::BlockSize; ++p) EXPECT_EQ(s.GetByte(p), 0) << p;
  EXPECT_FALSE(s.HasActiveProcess());
  s.SetByte(42, 2);  // high filter on only
  EXPECT_TRUE(s.HasActiveProcess());
}

TEST(DSPStream, EachOnByteMakesTheLineActive) {
  for (int p = 0; p < TDSPStream::BlockSize; ++p) {
    TDSPStream s;
    s.SetByte(p, 1);
    // These are the first positions of the process ranges. Byte 3 serves both compressor and DLP,
    // so there is none at 45; a value at any other position leaves the line inactive.
    const bool onByte = p == 0 || p == 3 || p == 9 || p == 15 || p == 20 || p == 25 || p == 29 || p == 42;
    EXPECT_EQ(s.HasActiveProcess(), onByte) << p;
  }
}

TEST(DSPStream, ChangeEvents) {
  TDSPStream s(300);
  std::vector<Event> events;
  s.OnChange = [&](TDSPStream* st, int line, int value, int position) {
    events.push_back({st, line, value, position});
  };

  s.SetByte(10, 40);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].stream, &s);
  EXPECT_EQ(events[0].line, 300);
  EXPECT_EQ(events[0].value, 40);
  EXPECT_EQ(events[0].position, 10);

  s.SetByte(10, 40);
  EXPECT_EQ(events.size(), 2u) << "SetByte fires also for the stored value";
  s.SetByteIfChanged(10, 40);
  EXPECT_EQ(events.size(), 2u) << "no event for the stored value";
  s.SetByteIfChanged(10, 41);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(s.GetByte(10), 41);

  // Bulk loads are silent.
  TDSPStream other;
  FillDistinct(other);
  s.CopyFrom(other);
  s.LoadProcessBlock(other, 7);
  s.LoadFromBytes("0102");
  EXPECT_EQ(events.size(), 3u);
}

TEST(DSPStream, PositionsOutsideTheBlock) {
  TDSPStream s;
  int fired = 0;
  s.OnChange = [&](TDSPStream*, int, int, int) { ++fired; };
  // Valid positions are 0 to 68, so 69 is the first one past the end. Such writes are dropped
  // without an event and such reads give 0.
  for (int p : {-1, 69, 1000}) {
    s.SetByte(p, 5);
    s.SetByteIfChanged(p, 6);
    EXPECT_EQ(s.GetByte(p), 0) << p;
  }
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(s.HasActiveProcess());
}

TEST(DSPStream, LoadFromBytes) {
  TDSPStream s;
  QByteArray hundred;
  // Starting at 16 makes each number exactly two hex digits, from "10" to "73". The 100 pairs
  // exceed the block, and the surplus must be ignored.
  for (int i = 0; i < 100; ++i) hundred.append(QByteArray::number((i % 200) + 16, 16).toUpper());
  s.LoadFromBytes(hundred);
  for (int p = 0; p < TDSPStream::BlockSize; ++p) EXPECT_EQ(s.GetByte(p), p + 16) << p;

  // A short text fills the front only; the rest keeps its bytes.
  s.LoadFromBytes("0aFF");
  EXPECT_EQ(s.GetByte(0), 0x0A);
  EXPECT_EQ(s.GetByte(1), 0xFF);
  // Still 2 + 16 = 18 from the long text before.
  EXPECT_EQ(s.GetByte(2), 18);

  // Bad digits read 0; a lone last digit is read on its own.
  s.LoadFromBytes("zz7");
  EXPECT_EQ(s.GetByte(0), 0);
  EXPECT_EQ(s.GetByte(1), 7);
  EXPECT_EQ(s.GetByte(2), 18);

  s.LoadFromBytes("");
  EXPECT_EQ(s.GetByte(1), 7);
}

TEST(DSPStream, CopyFromTakesEveryByteButKeepsTheLine) {
  TDSPStream a(1), b(2);
  FillDistinct(a);
  b.CopyFrom(a);
  EXPECT_TRUE(b.SameAll(a));
  EXPECT_EQ(b.Line, 2);
}

TEST(DSPStream, LoadProcessBlockCopiesOneProcess) {
  struct Case {
    int type;
    std::vector<std::pair<int, int>> copied;  // inclusive ranges
    // Set for type 2 only: loading a plain compressor also zeroes bytes 45 to 68, which would
    // otherwise keep the segments of an earlier DLP.
    bool clearsDlp;
  } cases[] = {
      {1, {{0, 2}}, false},           {2, {{3, 8}}, true},    {3, {{9, 14}}, false},  {4, {{15, 19}}, false},
      {5, {{20, 24}}, false},         {6, {{25, 28}}, false}, {7, {{29, 41}}, false}, {8, {{42, 44}}, false},
      {9, {{3, 8}, {45, 68}}, false}, {0, {}, false},         {10, {}, false},        {-1, {}, false},
  };
  TDSPStream source;
  FillDistinct(source);
  for (const auto& c : cases) {
    TDSPStream target;
    // 200 lies outside the source's values of 1 to 69, so untouched, copied and cleared bytes all
    // differ.
    for (int p = 0; p < TDSPStream::BlockSize; ++p) target.SetByte(p, 200);
    target.LoadProcessBlock(source, c.type);
    for (int p = 0; p < TDSPStream::BlockSize; ++p) {
      bool copied = false;
      for (auto [first, last] : c.copied) copied = copied || (p >= first && p <= last);
      // For type 2, byte 5 must be 6 (copied), byte 9 must be 200 (untouched) and byte 45 must be
      // 0 (cleared).
      int expected = copied ? p + 1 : 200;
      if (c.clearsDlp && p >= 45) expected = 0;
      EXPECT_EQ(target.GetByte(p), expected) << "type " << c.type << " position " << p;
    }
  }
}

TEST(DSPStream, ProcessTexts) {
  TDSPStream s;
  FillDistinct(s);
  // Byte p holds p + 1, so the text names the positions it was taken from.
  auto digits = [](std::initializer_list<std::pair<int, int>> ranges, int zeros = 0) {
    QByteArray t;
    for (auto [first, last] : ranges)
      for (int p = first; p <= last; ++p) t.append(QByteArray::number(p + 1, 16).rightJustified(2, '0').toUpper());
    // The count is in bytes and each takes two digits, so 24 appends 48 zeros.
    t.append(QByteArray(zeros * 2, '0'));
    return t;
  };
  struct Case {
    // Except for type 1, the text leaves out the first byte of the range: type 3 starts at 10, not
    // 9. Unknown types give an empty text.
    int type;
    QByteArray text;
  } cases[] = {
      {1, digits({{0, 2}})},
      {2, digits({{4, 8}}, 24)},
      {3, digits({{10, 14}})},
      {4, digits({{16, 19}})},
      {5, digits({{21, 24}})},
      {6, digits({{26, 28}})},
      {7, digits({{30, 41}})},
      {8, digits({{43, 44}})},
      {9, digits({{4, 8}, {45, 68}})},
      {0, {}},
      {11, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(s.ProcessText(c.type), c.text) << c.type;
  // Compressor and DLP texts are equally long: 5 bytes plus 24 make 29, or 58 digits. The
  // compressor fills the DLP part with zeros.
  EXPECT_EQ(s.ProcessText(2).size(), 58);
  EXPECT_TRUE(s.ProcessText(2).endsWith(QByteArray(48, '0')));
  EXPECT_EQ(s.ProcessText(9).size(), 58);
}

TEST(DSPStream, ComparisonsLookAtTheirOwnBytes) {
  using Same = bool (TDSPStream::*)(const TDSPStream&) const;
  struct Case {
    const char* name;
    // A pointer to the comparison method lets one loop run them all against their ranges.
    Same same;
    std::vector<std::pair<int, int>> ranges;
  } cases[] = {
      {"test", &TDSPStream::SameTest, {{0, 2}}},
      {"compressor", &TDSPStream::SameCompressor, {{3, 8}}},
      {"noise gate", &TDSPStream::SameNoiseGate, {{9, 14}}},
      {"delay", &TDSPStream::SameDelay, {{15, 19}}},
      {"reverb", &TDSPStream::SameReverb, {{20, 24}}},
      {"pitch", &TDSPStream::SamePitch, {{25, 28}}},
      {"eq", &TDSPStream::SameEq, {{29, 41}}},
      {"filter", &TDSPStream::SameFilter, {{42, 44}}},
      {"dlp", &TDSPStream::SameDlp, {{3, 8}, {45, 68}}},
      {"all", &TDSPStream::SameAll, {{0, 68}}},
  };
  TDSPStream base;
  FillDistinct(base);
  for (const auto& c : cases) {
    for (int p = 0; p < TDSPStream::BlockSize; ++p) {
      TDSPStream other;
      other.CopyFrom(base);
      EXPECT_TRUE((base.*c.same)(other)) << c.name;
      // No byte of the base is 0, so this always makes a real difference at exactly one position.
      other.SetByte(p, 0);
      bool inside = false;
      for (auto [first, last] : c.ranges) inside = inside || (p >= first && p <= last);
      EXPECT_EQ((base.*c.same)(other), !inside) << c.name << " differs at " << p;
    }
  }
}

TEST(DSPStream, PlainCompressorClearsTheDlpSegments) {
  TDSPStream dlp;
  FillDistinct(dlp);  // every DLP segment set
  TDSPStream comp;
  comp.SetByte(3, 1);
  comp.SetByte(4, 30);
  // Type 2 takes bytes 3 to 8 from the source, so 5 to 8 become 0 here as well, and the old DLP
  // segments go.
  dlp.LoadProcessBlock(comp, 2);
  EXPECT_EQ(dlp.GetByte(3), 1);
  EXPECT_EQ(dlp.GetByte(4), 30);
  for (int p = 45; p <= 68; ++p) EXPECT_EQ(dlp.GetByte(p), 0) << p;
  EXPECT_EQ(dlp.GetByte(44), 45) << "the filter before the DLP bytes stays";
}
