// The versioned stream of a saved window's tables: what is written reads
// back the same, and damaged, foreign or newer streams are refused.

#include <gtest/gtest.h>

#include <QtEndian>

#include "common/FieldDefsStream.h"

namespace talmaro {
namespace {

// The tables are chosen for their edge cases: one with mixed value types, one with a field but no
// rows, and one with no name, fields or rows.
QList<TFieldTable> Sample() {
  TFieldTable columns{QStringLiteral("Columns"),
                      {QStringLiteral("Name"), QStringLiteral("Width"), QStringLiteral("Visible"),
                       QStringLiteral("Scale"), QStringLiteral("Colour"), QStringLiteral("Note")},
                      {}};
  // The byte array is given its length because it begins with a zero byte, which would end a plain
  // C string.
  columns.Rows << QVariantList{QStringLiteral("Input"),   qlonglong(120), true, 1.5,
                               QByteArray("\x00\xff", 2), QVariant()};
  // Covers a negative number, a letter outside ASCII, and an empty byte array and a null string,
  // which carry no data but differ from the untyped null in the row above.
  columns.Rows << QVariantList{QStringLiteral("Ausgang \u00fc"), qlonglong(-7), false, -0.25, QByteArray(), QString()};
  // A decoder that swallows a leading byte order mark would lose the first character here. The
  // last value lies outside the basic plane, so it takes two QChars.
  columns.Rows << QVariantList{QStringLiteral("\ufeffStarts with a byte order mark"),
                               qlonglong(0),
                               true,
                               0.0,
                               QByteArray(),
                               QStringLiteral("\U0001F3A4")};
  TFieldTable empty{QStringLiteral("Filters"), {QStringLiteral("Field")}, {}};
  TFieldTable bare{QString(), {}, {}};
  return {columns, empty, bare};
}

TEST(FieldDefsStream, WhatIsWrittenReadsBack) {
  const QList<TFieldTable> tables = Sample();
  const QByteArray stream = TFieldDefsStream::Write(tables);
  ASSERT_TRUE(stream.startsWith("TLFD"));
  QList<TFieldTable> back;
  QString error;
  ASSERT_TRUE(TFieldDefsStream::Read(stream, back, &error)) << error.toStdString();
  EXPECT_EQ(back, tables);
  // Writing the result again must give the same bytes, which also covers differences that the
  // comparison of values might let through.
  EXPECT_EQ(TFieldDefsStream::Write(back), stream);
  ASSERT_NE(TFieldDefsStream::Find(back, QStringLiteral("Filters")), nullptr);
  EXPECT_EQ(TFieldDefsStream::Find(back, QStringLiteral("Missing")), nullptr);

  QList<TFieldTable> none;
  // Zero tables make a valid stream, whereas zero bytes are refused below as no data. The error
  // argument may be left out.
  ASSERT_TRUE(TFieldDefsStream::Read(TFieldDefsStream::Write({}), none));
  EXPECT_TRUE(none.isEmpty());
}

TEST(FieldDefsStream, ShortRowsAreFilledWithNulls) {
  // There are two fields but one value. The missing cell comes back as an invalid QVariant, so the
  // row read is as long as the field list.
  const TFieldTable shortRow{QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")}, {{qlonglong(1)}}};
  QList<TFieldTable> back;
  QString error;
  ASSERT_TRUE(TFieldDefsStream::Read(TFieldDefsStream::Write({shortRow}), back, &error)) << error.toStdString();
  EXPECT_EQ(back.first().Rows.first(), (QVariantList{qlonglong(1), QVariant()}));
}

// Builds the six bytes that open a stream: the four-letter mark, then the version with its high
// byte first, so version 2 ends in 00 02.
QByteArray Header(quint16 version) {
  QByteArray out("TLFD");
  char v[2];
  qToBigEndian(version, v);
  return out + QByteArray(v, 2);
}

TEST(FieldDefsStream, DamagedForeignAndNewerStreamsAreRefused) {
  const QByteArray good = TFieldDefsStream::Write(Sample());
  QByteArray badTag = TFieldDefsStream::Write({{QStringLiteral("T"), {QStringLiteral("A")}, {{qlonglong(1)}}}});
  // The integer takes the last eight bytes of the stream and its one-byte tag stands just before
  // them, hence size minus 9.
  badTag[badTag.size() - 9] = 9;  // the value's tag
  QByteArray badBool = TFieldDefsStream::Write({{QStringLiteral("T"), {QStringLiteral("A")}, {{true}}}});
  // A Boolean ends the stream with one byte, and 2 is neither of its two values.
  badBool[badBool.size() - 1] = 2;
  QByteArray badText = TFieldDefsStream::Write({{QStringLiteral("T"), {QStringLiteral("Visible")}, {}}});
  // Puts a continuation byte without a lead byte in place of the "l". The length stays the same,
  // so it is the check of the text itself that has to fail.
  badText[badText.indexOf("Visible") + 5] = '\x8f';
  const struct {
    const char* Name;
    QByteArray Stream;
    const char* Reason;
  } cases[] = {
      {"empty", QByteArray(), "no data"},
      {"foreign", QByteArray("PK\x03\x04 some archive"), "not a window table stream"},
      {"newer", Header(2) + QByteArray(4, '\0'), "version 2"},
      {"version 0", Header(0) + QByteArray(4, '\0'), "version 0"},
      {"trailing bytes", good + "x", "follows"},
      {"huge table count", Header(1) + QByteArray("\xff\xff\xff\xff", 4), "count"},
      {"unknown value type", badTag, "unknown type"},
      {"Boolean out of range", badBool, "Boolean"},
      {"text that is not UTF-8", badText, "UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The list starts with one table in it, so the check below proves that a refused Read empties
    // the list and does not just leave it alone.
    QList<TFieldTable> tables{TFieldTable{}};
    QString error;
    EXPECT_FALSE(TFieldDefsStream::Read(c.Stream, tables, &error));
    EXPECT_TRUE(tables.isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String(c.Reason))) << error.toStdString();
  }
}

TEST(FieldDefsStream, EveryCutShortStreamIsRefused) {
  const QByteArray good = TFieldDefsStream::Write(Sample());
  // The loop ends one byte short of the full length, because the whole stream is valid.
  for (qsizetype n = 0; n < good.size(); ++n) {
    QList<TFieldTable> tables;
    EXPECT_FALSE(TFieldDefsStream::Read(good.left(n), tables)) << "cut at " << n;
  }
}

}  // namespace
}  // namespace talmaro
