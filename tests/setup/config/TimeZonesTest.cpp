// The time-zone table as the frames read it: every rule taken by the C
// library as a POSIX TZ text, giving the offsets its name shows in winter
// and in summer.

#include <gtest/gtest.h>

#include <ctime>

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include "setup/config/uTimeZones.h"
#include "support/TimeZoneScope.h"

namespace talmaro {
namespace {

// "+5:30" as the C library's "+0530".
QString NumericOffset(const QString& sign, const QString& hours, const QString& minutes) {
  return sign + hours.rightJustified(2, QLatin1Char('0')) + minutes;
}

// The C library's offset ("+0530") at a moment under a POSIX TZ rule.
QString OffsetUnder(const char* rule, time_t moment) {
  test::TimeZoneScope zone(rule);
  struct tm local {};
  localtime_r(&moment, &local);
  const long minutes = local.tm_gmtoff / 60;
  const long magnitude = minutes < 0 ? -minutes : minutes;
  return QString::asprintf("%c%02ld%02ld", minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

TEST(TimeZones, TheCLibraryReadsEveryRuleWithTheOffsetsOfItsName) {
  // Per row, the offset in mid-January and in mid-July under the row's rule.
  const time_t january = QDateTime(QDate(2021, 1, 15), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
  const time_t july = QDateTime(QDate(2021, 7, 15), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
  QStringList lines;
  for (int i = 0; i < kTimeZoneCount; ++i) {
    const char* code = TimeZones()[i].Code;
    lines << QStringLiteral("%1 %2 %3").arg(i).arg(OffsetUnder(code, january), OffsetUnder(code, july));
  }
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
