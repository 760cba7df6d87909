/*
 * Pins down the hex codec as a set of readers and writers that work on plain hex text. Each reader
 * takes a QByteArrayView by reference, returns a value and moves the view past what it used, so
 * the tests check both the result and the remaining text. Bad or missing digits yield 0 or end a
 * text instead of raising an error. The last two tests send all 256 byte values through a write
 * and a read, then run several readers in turn over bytes that are mostly not hex.
 */
#include <gtest/gtest.h>

#include "common/HexCodec.h"

using namespace talmaro;

namespace {

struct TakeCase {
  const char* name;
  const char* input;
  int (*take)(QByteArrayView&);
  int value;
  const char* rest;
};

// These adapters give the readers one signature, so that the table can hold them as plain function
// pointers.
int Byte(QByteArrayView& s) { return TakeHexByte(s); }
int Word(QByteArrayView& s) { return TakeHexWord(s); }
// The cast to int makes FFFFFFFF come out as -1, which is the value the table expects for it.
int Dword(QByteArrayView& s) { return static_cast<int>(TakeHexDword(s)); }
int Decimal(QByteArrayView& s) { return TakeDecimalPair(s); }

}  // namespace

TEST(HexCodec, TakeReadersConsumeTheirFieldFromTheFront) {
  const TakeCase cases[] = {
      {"word with rest", "00FF12", Word, 255, "12"},
      {"short word", "1", Word, 1, ""},
      {"empty word", "", Word, 0, ""},
      {"bad digits consumed", "ZZ11", Word, 0, ""},
      {"one bad digit spoils the field", "0G12AB", Word, 0, "AB"},
      {"lower-case byte", "0a", Byte, 10, ""},
      {"byte", "FF01", Byte, 255, "01"},
      {"byte with a bad low digit", "1G34", Byte, 0, "34"},
      {"byte with a bad high digit", "g134", Byte, 0, "34"},
      {"short byte", "C", Byte, 12, ""},
      {"empty byte", "", Byte, 0, ""},
      {"dword", "0001000002", Dword, 65536, "02"},
      {"dword all ones", "FFFFFFFF", Dword, -1, ""},
      {"decimal pair", "0715", Decimal, 7, "15"},
      {"decimal pair not a number", "x1", Decimal, 0, ""},
      {"decimal pair empty", "", Decimal, 0, ""},
      {"decimal single digit", "9", Decimal, 9, ""},
      {"decimal pair with a minus", "-105", Decimal, -1, "05"},
      {"decimal pair with a plus", "+7", Decimal, 7, ""},
      {"decimal sign alone", "-", Decimal, 0, ""},
      {"decimal sign after a digit", "1-", Decimal, 0, ""},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh view because the reader moves it. For "0G12AB" the word reader uses
    // up "0G12" although G spoils the value, so the result is 0 and "AB" is left.
    QByteArrayView s(c.input);
    EXPECT_EQ(c.take(s), c.value) << c.name;
    EXPECT_EQ(s.toByteArray(), QByteArray(c.rest)) << c.name;
  }
}

TEST(HexCodec, HexAtAndTakeHex) {
  // Positions count from 1: position 3 of "12AB34" is the A, and position 0 gives 0 just as one
  // past the end does.
  EXPECT_EQ(HexAt("12AB34", 3, 2), 0xABu);
  EXPECT_EQ(HexAt("12AB34", 5, 4), 0x34u);  // fewer characters than asked
  EXPECT_EQ(HexAt("12AB34", 7, 2), 0u);     // past the end
  EXPECT_EQ(HexAt("12AB34", 0, 2), 0u);
  EXPECT_EQ(HexAt("", 1, 2), 0u);
  EXPECT_EQ(HexAt("1-", 1, 2), 0u);
  QByteArrayView s("ABCDEF");
  EXPECT_EQ(TakeHex(s, 3), 0xABCu);
  EXPECT_EQ(s.toByteArray(), QByteArray("DEF"));
  EXPECT_EQ(TakeHex(s, 0), 0u);
  EXPECT_EQ(s.toByteArray(), QByteArray("DEF"));
}

TEST(HexCodec, Writers) {
  // The digit count is a minimum width, never a limit: 300 with 2 digits stays "12C", while 0 with
  // 4 is padded to "0000". Small negative values are written as 32-bit two's complement, so -1
  // gives eight digits although the value is a qint64.
  struct Case {
    qint64 value;
    int digits;
    const char* text;
  } cases[] = {
      {300, 2, "12C"}, {-1, 4, "FFFFFFFF"}, {70000, 4, "11170"}, {0, 4, "0000"},
      {10, 2, "0A"},   {65535, 4, "FFFF"},  {0, 0, "0"},         {-2, 2, "FFFFFFFE"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexText(c.value, c.digits), QByteArray(c.text)) << c.value;
  EXPECT_EQ(AppendHex("AB", 1, 4), QByteArray("AB0001"));
  EXPECT_EQ(AppendHexByte("X", 255), QByteArray("XFF"));
  EXPECT_EQ(BoolToHex(true), QByteArray("01"));
  EXPECT_EQ(BoolToHex(false), QByteArray("00"));
  EXPECT_EQ(StrToHex(QByteArrayView("AB")), QByteArray("4142"));
  EXPECT_EQ(StrToHex(QString::fromUtf8("\xC3\xA9")), QByteArray("E9"));      // e acute, one byte
  EXPECT_EQ(StrToHex(QString::fromUtf8("\xE2\x82\xAC")), QByteArray("3F"));  // outside the code page
}

TEST(HexCodec, ValuesToHexFollowsTheKindOfEachValue) {
  // The C++ type sets the width: false becomes "00" and the int 7 becomes "0007", so passing an
  // int where a bool is meant changes the length of the record.
  EXPECT_EQ(ValuesToHex({"USER", false, 7}), QByteArray("555345520000") + "07");
  EXPECT_EQ(ValuesToHex({"GETMATRIX", 0}), StrToHex(QByteArrayView("GETMATRIX")) + "0000");
  // RawHex goes in untouched, keeping its lower case and odd length, and 70000 outgrows the four
  // digits of an int as "11170".
  EXPECT_EQ(ValuesToHex({'A', std::uint8_t(0x1FF & 0xFF), RawHex{"abc"}, true, 70000}), QByteArray("41FFabc0111170"));
  EXPECT_EQ(ValuesToHex({}), QByteArray());
}

TEST(HexCodec, TextsEndAtTheirZeroByte) {
  // The 00 pair ends the text and is consumed with it, so the next field starts directly at
  // "4344".
  QByteArrayView s("4142004344");
  EXPECT_EQ(HexToStr(s), QStringLiteral("AB"));
  EXPECT_EQ(s.toByteArray(), QByteArray("4344"));
  QByteArrayView t("4142");
  EXPECT_EQ(HexToStr(t), QStringLiteral("AB"));
  EXPECT_TRUE(t.isEmpty());
  QByteArrayView bad("41ZZ42");
  EXPECT_EQ(HexToStr(bad), QStringLiteral("A"));  // a pair that is not hex ends the text
  EXPECT_EQ(bad.toByteArray(), QByteArray("42"));
  // A lone last digit is read as a whole byte, so the final "4" becomes the character 0x04.
  QByteArrayView odd("414");
  EXPECT_EQ(HexToStr(odd), QStringLiteral("A\x04"));
}

TEST(HexCodec, SplitAndTakeBytes) {
  QByteArray head;
  QByteArrayView s("4142000102");
  // The separator goes into neither part: "4142" lands in head, "0102" stays in the view. Without
  // a match, head takes everything and the view ends up empty.
  SplitAtHexByte(0, s, head);
  EXPECT_EQ(head, QByteArray("4142"));
  EXPECT_EQ(s.toByteArray(), QByteArray("0102"));
  QByteArrayView none("414243");
  SplitAtHexByte(0, none, head);
  EXPECT_EQ(head, QByteArray("414243"));
  EXPECT_TRUE(none.isEmpty());
  QByteArrayView odd("1FF0");  // the code is searched at odd positions too
  SplitAtHexByte(0xFF, odd, head);
  EXPECT_EQ(head, QByteArray("1"));
  EXPECT_EQ(odd.toByteArray(), QByteArray("0"));
  QByteArrayView lower("12ab34");
  SplitAtHexByte(0xAB, lower, head);
  EXPECT_EQ(head, QByteArray("12"));

  QByteArrayView b("0102030405");
  TakeHexBytes(b, 2, head);
  EXPECT_EQ(head, QByteArray("0102"));
  EXPECT_EQ(b.toByteArray(), QByteArray("030405"));
  TakeHexBytes(b, 0x102, head);  // only the low 8 bits of the count
  EXPECT_EQ(head, QByteArray("0304"));
  TakeHexBytes(b, 200, head);  // more than there is
  EXPECT_EQ(head, QByteArray("05"));
  EXPECT_TRUE(b.isEmpty());
}

TEST(HexCodec, EveryByteSurvivesWritingAndReading) {
  QByteArray all;
  for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
  // The hex text needs a name of its own because the view below only points into it.
  QByteArray hex = StrToHex(QByteArrayView(all));
  QByteArrayView s(hex);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(TakeHexByte(s), i);
  EXPECT_TRUE(s.isEmpty());
}

TEST(HexCodec, GarbageNeverCrashes) {
  QByteArray garbage;
  for (int i = 0; i < 4096; ++i) garbage.append(static_cast<char>((i * 131 + 7) & 0xFF));
  QByteArrayView s(garbage);
  int fields = 0;
  // The loop ends because the word reader takes up to four characters from a view that is not
  // empty, whatever they are.
  while (!s.isEmpty()) {
    TakeHexWord(s);
    HexToStr(s);
    TakeDecimalPair(s);
    QByteArray head;
    SplitAtHexByte(0x7F, s, head);
    ++fields;
  }
  EXPECT_GT(fields, 0);
}
