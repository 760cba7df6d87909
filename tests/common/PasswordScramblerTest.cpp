/*
 * Checks that scrambling a password and unscrambling it gives back the same text. Each character
 * becomes two letters from A to Z, so the result is twice as long, and an empty password stays
 * empty. The characters used lie within U+0000 to U+00FF, one byte each.
 */
#include <gtest/gtest.h>

#include "common/PasswordScrambler.h"

using namespace talmaro;

TEST(PasswordScrambler, RoundTrips) {
  for (const QString& pw : {QString(), QStringLiteral("a"), QStringLiteral("Admin"), QStringLiteral("p@ss W0rd'\"#"),
                            QString::fromLatin1("\xE9\xFF\x01")}) {
    const QString s = ScramblePassword(pw);
    EXPECT_EQ(s.size(), pw.size() * 2);
    for (QChar c : s) EXPECT_TRUE(c >= 'A' && c <= 'Z') << s.toStdString();
    EXPECT_EQ(UnscramblePassword(s), pw);
  }
}

TEST(PasswordScrambler, EveryByteSurvivesALetterPair) {
  for (int b = 0; b < 256; ++b) EXPECT_EQ(LetterPairToByte(ByteToLetterPair(b)), b) << b;
  QString all;
  for (int b = 0; b < 256; ++b) all += QChar(static_cast<char16_t>(b));
  EXPECT_EQ(UnscramblePassword(ScramblePassword(all)), all);
}

TEST(PasswordScrambler, OddLengthAndForeignText) {
  const QString s = ScramblePassword("AB");
  // A last letter without a partner is dropped, so "Q" alone gives an empty text.
  EXPECT_EQ(UnscramblePassword(s + "Q"), QStringLiteral("AB"));
  EXPECT_EQ(UnscramblePassword("Q"), QString());
  // Text not made by the scrambler gives something, never a crash.
  EXPECT_EQ(UnscramblePassword("zz99").size(), 2);
  EXPECT_NE(ScramblePassword("secret"), QStringLiteral("secret"));
}
