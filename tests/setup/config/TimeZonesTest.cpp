// The time-zone table as the frames read it: every rule taken by the C
// library as a POSIX TZ text, giving the offsets its name shows in winter
// and in summer.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "setup/config/uTimeZones.h"

namespace talmaro {
namespace {

// "+5:30" as the C library's "+0530".
QString NumericOffset(const QString& sign, const QString& hours, const QString& minutes) {
  return sign + hours.rightJustified(2, QLatin1Char('0')) + minutes;
}

TEST(TimeZones, TheCLibraryReadsEveryRuleWithTheOffsetsOfItsName) {
  // One shell for the whole table: per row, the offset in mid-January and
  // in mid-July under the row's rule.
  QString script;
  for (int i = 0; i < kTimeZoneCount; ++i) {
    const QString code = QString::fromLatin1(TimeZones()[i].Code);
    ASSERT_FALSE(code.contains(QLatin1Char('\''))) << i;
    script += QStringLiteral(
                  "echo %1 $(TZ='%2' date -d '2021-01-15 12:00 UTC' +%z) "
                  "$(TZ='%2' date -d '2021-07-15 12:00 UTC' +%z)\n")
                  .arg(i)
                  .arg(code);
  }
  QProcess shell;
  shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
  ASSERT_TRUE(shell.waitForFinished(60000));
  ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
  const QStringList lines = QString::fromLatin1(shell.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), kTimeZoneCount);

  static const QRegularExpression offset(QStringLiteral("GMT ([+-])(\\d{1,2}):(\\d\\d)"));
  static const QRegularExpression months(QStringLiteral(",M(\\d+)\\.\\d\\.\\d[^,]*,M(\\d+)\\."));
  for (const QString& line : lines) {
    const QStringList f = line.split(QLatin1Char(' '));
    ASSERT_EQ(f.size(), 3) << line.toStdString();
    const TTimeZone& zone = TimeZones()[f[0].toInt()];
    const QString name = QString::fromLatin1(zone.Name);
    const QString code = QString::fromLatin1(zone.Code);
    QStringList shown;
    for (auto it = offset.globalMatch(name); it.hasNext();) {
      const auto m = it.next();
      shown << NumericOffset(m.captured(1), m.captured(2), m.captured(3));
    }
    ASSERT_FALSE(shown.isEmpty()) << name.toStdString();
    // The name's "GMT +0:00" is the library's "+0000" as well.
    const QString standard = shown[0] == QStringLiteral("-0000") ? QStringLiteral("+0000") : shown[0];
    QString winter = standard, summer = standard;
    if (shown.size() == 2) {
      const auto rule = months.match(code);
      ASSERT_TRUE(rule.hasMatch()) << code.toStdString();
      // South of the equator summer time spans the new year.
      const bool south = rule.captured(1).toInt() > rule.captured(2).toInt();
      (south ? winter : summer) = shown[1] == QStringLiteral("-0000") ? QStringLiteral("+0000") : shown[1];
    }
    EXPECT_EQ(f[1].toStdString(), winter.toStdString())
        << "January, " << name.toStdString() << " " << code.toStdString();
    EXPECT_EQ(f[2].toStdString(), summer.toStdString()) << "July, " << name.toStdString() << " " << code.toStdString();
  }
}

}  // namespace
}  // namespace talmaro
