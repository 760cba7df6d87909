/*
 * Checks the text line format of the controller link from three sides: scrambling a plain hex text
 * and getting it back, cutting a byte stream into lines, and finding the reply word at the head of
 * a decoded text. A scrambled line is two key digits, two checksum digits and the body; framing
 * puts a Q before it and a line end after it. TakeHexByte and TakeReplyWord move the view they are
 * given past what they read, so what is left in it can be read or compared next.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSet>
#include <optional>

#include "common/HexCodec.h"
#include "control/core/LineFraming.h"
#include "control/core/ReplyWords.h"

using namespace talmaro;

namespace {

// Returns two upper-case hex digits per random byte, so 18 bytes give 36 characters. Upper case
// matters because the result is compared directly with what unscrambling returns.
QByteArray RandomPlain(QRandomGenerator& r, int bytes) {
  QByteArray raw(bytes, Qt::Uninitialized);
  for (int i = 0; i < bytes; ++i) raw[i] = static_cast<char>(r.bounded(256));
  return raw.toHex().toUpper();
}

}  // namespace

TEST(LineFraming, AnyEvenPlainTextComesBackUpperCase) {
  // The fixed seed repeats the same plain texts in every run; the keys still change, because
  // ScrambleLine picks its own.
  QRandomGenerator r(7);
  for (int length : {0, 1, 2, 17, 18, 19, 36, 100, 1000, 32000}) {
    const QByteArray plain = RandomPlain(r, length);
    const QByteArray scrambled = ScrambleLine(plain);
    EXPECT_EQ(scrambled.size(), 4 + plain.size());
    EXPECT_EQ(UnscrambleLine(scrambled), plain) << "length " << length;
    EXPECT_EQ(UnscrambleLine(scrambled.toLower()), plain) << "the receiver reads lower case";
  }
}

TEST(LineFraming, KeyIsFreshAndNeverZero) {
  QSet<int> keys;
  for (int i = 0; i < 2000; ++i) {
    const QByteArray line = ScrambleLine("41");
    QByteArrayView s(line);
    const int key = TakeHexByte(s);
    EXPECT_NE(key, 0);
    keys.insert(key);
  }
  EXPECT_GT(keys.size(), 100) << "the key differs from call to call";
}

TEST(LineFraming, EmptyBodyIsKeyAndChecksumEqual) {
  const QByteArray s = ScrambleLine("");
  ASSERT_EQ(s.size(), 4);
  EXPECT_EQ(s.left(2), s.mid(2, 2));
  EXPECT_TRUE(UnscrambleLine(s).isEmpty());
  // An empty result alone cannot tell an empty line from a failed one, so the boolean decides; the
  // X shows that success clears the old text.
  QByteArray plain = "X";
  EXPECT_TRUE(UnscrambleLineTo(s, plain));
  EXPECT_TRUE(plain.isEmpty());
  EXPECT_FALSE(UnscrambleLineTo("3130", plain)) << "key and checksum differ: a failed line";
}

TEST(LineFraming, AnyChangedBodyOrChecksumDigitFailsTheLine) {
  const QByteArray plain = StrToHex(QByteArrayView("CROSSPOINT")) + "00" + "0001000201" + "00030004FF";
  const QByteArray scrambled = ScrambleLineWithKey(plain, 0x5C);
  // Without this check an empty result in the loop could also mean that the line was never
  // readable.
  ASSERT_EQ(UnscrambleLine(scrambled), plain);
  // Index 2 skips the key. The line has 4 + 42 digits, so 44 positions with 15 other digits each
  // give 660 changed lines.
  for (qsizetype i = 2; i < scrambled.size(); ++i) {
    for (char d : QByteArray("0123456789ABCDEF")) {
      if (d == scrambled[i]) continue;
      QByteArray bad = scrambled;
      bad[i] = d;
      EXPECT_TRUE(UnscrambleLine(bad).isEmpty()) << "digit " << i << " changed to " << d;
    }
  }
}

TEST(LineFraming, LowerCasePlainScramblesLikeUpperCase) {
  EXPECT_EQ(ScrambleLineWithKey("0a0bff7c", 33), ScrambleLineWithKey("0A0BFF7C", 33));
}

TEST(LineFraming, OddAndNonHexPlainTextsAreReadByteByByte) {
  // A last single digit is one byte of its own value; a non-hex pair is 0.
  EXPECT_EQ(UnscrambleLine(ScrambleLineWithKey("41A", 9)), "410A");
  EXPECT_EQ(UnscrambleLine(ScrambleLineWithKey("41ZZ42", 9)), "410042");
}

TEST(LineFraming, KnownLineOfTheTable) {
  // Key 01, plain 00: checksum 01, body 00 xor (01 + T0).
  const QByteArray s = ScrambleLineWithKey("00", 1);
  EXPECT_EQ(s, "0101" + HexText((1 + kScrambleTable[0]) & 0xFF, 2));
  // The 19th byte uses the table's first value again.
  const QByteArray plain(38, '0');
  // With zero plain bytes the body shows the mask itself: byte 1 stands at index 4 and byte 19 at
  // 4 + 18 * 2 = 40.
  const QByteArray long19 = ScrambleLineWithKey(plain, 2);
  EXPECT_EQ(long19.mid(4, 2), long19.mid(4 + 36, 2));
}

// Either line end: the lead Q, key, checksum and body, then exactly "\n"
// or the character 0 and "\n" (what the controller takes from the
// word-and-hex sender); a reader gets the plain text back from both.
TEST(LineFraming, FramedLineHasLeadAndEnd) {
  const struct {
    const char* name;
    std::optional<TLineEnd> end;  // none: the default
    QByteArray tail;
  } cases[] = {{"default", std::nullopt, "\n"},
               {"newline", TLineEnd::Newline, "\n"},
               {"zero then newline", TLineEnd::ZeroThenNewline, QByteArray("\0\n", 2)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray line = c.end ? FrameLine("4142", *c.end) : FrameLine("4142");
    EXPECT_TRUE(line.startsWith('Q'));
    EXPECT_TRUE(line.endsWith(c.tail));
    EXPECT_EQ(line.size(), 1 + 2 + 2 + 4 + c.tail.size());
    EXPECT_EQ(line.count('\0'), c.tail.count('\0'));
    // Index 1 and size - 2 take off the Q and the newline; a 0 before the newline is still there
    // and WithoutLineEndExtra removes it.
    EXPECT_EQ(UnscrambleLine(WithoutLineEndExtra(QByteArrayView(line).sliced(1, line.size() - 2))), "4142");
  }
}

TEST(LineBuffer, SplitsLinesAcrossChunks) {
  TLineBuffer b;
  QByteArray line;
  b.Append("Q12");
  EXPECT_FALSE(b.NextLine(line));
  b.Append("34\nQ56\n\nQ7");
  ASSERT_TRUE(b.NextLine(line));
  EXPECT_EQ(line, "Q1234");
  ASSERT_TRUE(b.NextLine(line));
  EXPECT_EQ(line, "Q56");
  ASSERT_TRUE(b.NextLine(line));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(b.NextLine(line));
  EXPECT_EQ(b.Pending(), 2);
}

TEST(LineBuffer, APeerWithoutLineEndsCannotGrowIt) {
  TLineBuffer b(1000);
  QByteArray line;
  int lines = 0;
  for (int i = 0; i < 500; ++i) {
    b.Append(QByteArray(300, 'A'));
    while (b.NextLine(line)) {
      EXPECT_EQ(line.size(), 1000);
      ++lines;
    }
    EXPECT_LT(b.Pending(), 1000);
  }
  // 500 chunks of 300 bytes are 150000 bytes, which leave as 150 pieces of 1000.
  EXPECT_EQ(lines, 150);
  // A line that ends too late goes out in pieces; the next line is whole.
  b.Clear();
  b.Append(QByteArray(QByteArray(2500, 'B') + "\nQ1\n"));
  QList<int> sizes;
  while (b.NextLine(line)) sizes << line.size();
  EXPECT_EQ(sizes, (QList<int>{1000, 1000, 500, 2}));
}

TEST(ReplyTable, HoldsTheWordsInDispatchOrder) {
  EXPECT_EQ(kReplyWords.size(), 63u);
  EXPECT_EQ(IndexOfReplyWord("CROSSPOINT"), rwCrosspoint);
  EXPECT_EQ(IndexOfReplyWord("crosspoints"), rwCrosspoints);
  EXPECT_EQ(IndexOfReplyWord("KALIVE"), 23);
  EXPECT_EQ(IndexOfReplyWord("FullRvln"), 49);
  EXPECT_EQ(IndexOfReplyWord("TPBUTTONS"), 62);
  EXPECT_EQ(IndexOfReplyWord("DEVMOD"), -1);
  EXPECT_EQ(IndexOfReplyWord(""), -1);
  EXPECT_EQ(IndexOfReplyWord(QByteArray(100, 'A')), -1);
  EXPECT_EQ(kClockWords.size(), 31u);
  EXPECT_EQ(IndexOfClockWord("systime"), cwSysTime);
  EXPECT_EQ(IndexOfClockWord("TSYNC_STATUS"), cwTsyncStatus);
  EXPECT_EQ(IndexOfClockWord("DATETIME"), cwDateTime);
  // A word that matched an earlier entry would return the lower index, so this loop also keeps the
  // entries distinct under the lookup's case-blind comparison.
  for (size_t i = 0; i < kReplyWords.size(); ++i)
    EXPECT_EQ(IndexOfReplyWord(QByteArrayView(kReplyWords[i].data(), kReplyWords[i].size())), static_cast<int>(i));
}

TEST(ReplyTable, TakesTheWordAndLeavesTheFields) {
  char buf[32];
  QByteArrayView t(
      "6B616C69766500"
      "0102");
  const int n = TakeReplyWord(t, buf, sizeof buf);
  EXPECT_EQ(QByteArrayView(buf, n), "KALIVE");
  EXPECT_EQ(t, "0102");
  // 40 letters do not fit the 32 bytes of buf. The view still moves past the ending 00, so only AB
  // is left.
  const QByteArray longWord = QByteArray(QByteArray(40 * 2, '4') + "00AB");
  QByteArrayView l(longWord);
  EXPECT_EQ(TakeReplyWord(l, buf, sizeof buf), -1);
  EXPECT_EQ(l, "AB");
}
