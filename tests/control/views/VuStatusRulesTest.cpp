// Rules of the "VU Meters and Status" view that need no window: the design
// rows in a window stream and back, the GPO numbering and the modulation
// lines of an alarm's EventData for the customisation dialog, and how the
// alarm sound is found and how loud it plays.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/FieldDefsStream.h"
#include "control/views/uLVCCustomVUsStatus.h"
#include "control/views/uLVCVUsStatus.h"
#include "control/views/uUtilsSound.h"

namespace talmaro::test {
namespace {

TEST(VuStatusRules, RowsSurviveTheStreamWithEveryFieldAndTheirOrder) {
  // Reading sorts by the first field, the row number. Row 3 carries a non-ASCII letter and row 4 a
  // negative last field, so the round trip also covers text encoding and sign.
  const TVuViewRows rows{
      {1, 16, 14, 1, 0, 0x3E3E3E, QStringLiteral("Arial Black"), QStringLiteral("Arial"), QString(), 1},
      {2, 1, 0, 0, 1, 0, QStringLiteral("PANEL 1"), QStringLiteral("Above"), QStringLiteral("Below"), 0},
      {3, 1, 3, 120, 0, 0, QStringLiteral("Mute \u00e9"), QString(), QString(), 15},
      {4, 2, 0, 2, 77, 0, QStringLiteral("Meter"), QString(), QString(), -12},
  };
  TVuViewRows back;
  ASSERT_TRUE(ReadVuViewRows(VuViewRowsStream(rows), back));
  EXPECT_EQ(back, rows);

  // Out of order in the stream: sorted by row number on reading.
  TVuViewRows shuffled{rows[2], rows[0], rows[3], rows[1]};
  // back still holds the four rows of the first read, so equality also shows that reading replaces
  // the list instead of appending to it.
  ASSERT_TRUE(ReadVuViewRows(VuViewRowsStream(shuffled), back));
  EXPECT_EQ(back, rows);
}

TEST(VuStatusRules, StreamsThatHoldNoViewAreRefused) {
  TFieldTable other;
  other.Name = QStringLiteral("grid");
  other.Columns = {QStringLiteral("A")};
  other.Rows = {{qint64(1)}};
  struct Case {
    const char* what;
    QByteArray stream;
  };
  const QByteArray whole = VuViewRowsStream({{1, 2, 3, 4, 5, 6, "a", "b", "c", 10}});
  const Case cases[] = {
      {"empty", QByteArray()},
      {"cut", whole.left(whole.size() - 3)},
      {"foreign", QByteArray("not a stream at all")},
      {"another window's table", TFieldDefsStream::Write({other})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts with one default row, so the emptiness check below proves that a refused stream
    // clears the caller's list.
    TVuViewRows rows{{}};
    QString error;
    EXPECT_FALSE(ReadVuViewRows(c.stream, rows, &error));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(VuStatusRules, GpoNumbersFollowTheBoardsGpis) {
  struct Case {
    int board, port, number;
  };
  // The port is shifted by 4 in the cases up to board 21 and by 7 from board 22 on: port 8 of
  // board 21 gives 12, port 1 of board 22 gives 8.
  const Case cases[] = {{3, 2, 6}, {1, 1, 5}, {21, 8, 12}, {22, 1, 8}, {40, 4, 11}};
  for (const Case& c : cases) EXPECT_EQ(GpoIoNumber(c.board, c.port), c.number) << c.board << "/" << c.port;
}

TEST(VuStatusRules, ModulationLinesOfAnAlarm) {
  struct Case {
    const char* what;
    QString data;
    QList<int> ids;
  };
  // After the two-character prefix, each four characters are one hex id. In the cut case 0001
  // gives 1 and the remaining 000 is too short to count. In the sign case the groups are -002,
  // +001, a blank with 001, and 000A; the last alone is valid and gives 10.
  const Case cases[] = {
      {"two lines", QStringLiteral("0B00010002"), {1, 2}},
      {"lower case", QStringLiteral("0b00ff"), {255}},
      {"cut last id", QStringLiteral("0B0001000"), {1}},
      {"not hex skipped", QStringLiteral("0BZZZZ0003"), {3}},
      {"a sign or a blank is not hex", QStringLiteral("0B-002+001 001000A"), {10}},
      {"prefix only", QStringLiteral("0B"), {}},
      {"shorter than the prefix", QStringLiteral("0"), {}},
      {"empty", QString(), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ModulationLineIds(c.data), c.ids) << c.what;
}

TEST(VuStatusRules, AlarmSoundIsFoundAndPlaysAtItsOwnVolume) {
  // 65 stands for 65000 of 65535, about 0.992; 1000 would pass the full scale and is held to 1.
  EXPECT_NEAR(WavVolume(65), 65000.0 / 65535.0, 1e-9);
  EXPECT_EQ(WavVolume(0), 0.0);
  EXPECT_EQ(WavVolume(1000), 1.0);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString before = QDir::currentPath();
  // A bare name is found in the current directory, so the test moves to an empty one, where the
  // first lookup must fail, and moves back before looking for the shipped tone.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  EXPECT_TRUE(FindWav(QStringLiteral("Nothing.Wav")).isEmpty());
  EXPECT_FALSE(PlayWav(QStringLiteral("Nothing.Wav"), 65, false));
  QFile file(dir.filePath(QStringLiteral("Here.Wav")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_EQ(FindWav(QStringLiteral("Here.Wav")), QFileInfo(file).absoluteFilePath());
  QDir::setCurrent(before);
  // The alarm tone ships beside the programs.
  EXPECT_FALSE(FindWav(QStringLiteral("Alarm.Wav")).isEmpty());
}

}  // namespace
}  // namespace talmaro::test
