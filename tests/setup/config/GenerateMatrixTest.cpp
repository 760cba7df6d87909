// The record of matrix.cfg and the time-zone table it takes its rule from.

#include "setup/config/GeneratorTestSupport.h"

#include <QRegularExpression>

#include "common/DspLimits.h"
#include "setup/config/uTimeZones.h"

#include <set>

namespace talmaro::test {
namespace {

// Checks the time-zone table by itself and then the single '#'-separated record of matrix.cfg that
// a full build makes. The table test compares known rows and holds each rule against the GMT
// offsets in its name. The record tests change the frame's row or a setting, build, and pick out
// fields by position. Some call BuildMatrixRecord() again on a finished generator, which replaces
// the record without repeating the build.
TEST(TimeZones, KnownRowsAndWellFormedRules) {
  struct TCase {
    int Index;
    const char* Name;
    const char* Code;
  };
  // Offsets in the rules have the opposite sign to the shown ones: GMT +4:30 is written AFT-04:30,
  // and GMT -5:00 is EST05.
  for (const TCase& c :
       {TCase{0, "Greenwich Mean Time ( UTC ) GMT +0:00", "UTC00"}, TCase{1, "Afghanistan GMT +4:30", "AFT-04:30"},
        TCase{2, "Albania GMT +1:00 GMT +2:00", "CET-01CEST-02,M3.5.0/2,M10.5.0/2"},
        TCase{5, "Andorra GMT +1:00 GMT +2:00", "and-01and-02,M3.5.0/2,M10.5.0/2"},
        TCase{133, "India GMT +5:30", "IDT-5:30"}, TCase{199, "Nepal GMT +5:45", "NPT-05:45"},
        TCase{262, "Spain GMT +1:00 GMT +2:00", "CET-01CEST-02,M3.5.0/2,M10.5.0/2"},
        TCase{298, "United Kingdom GMT +0:00 GMT +1:00", "WET00WEST-01,M3.5.0/2,M10.5.0/2"},
        TCase{299, "USA ( Eastern ) GMT -5:00 GMT -4:00", "EST05EDT04,M4.1.0/2,M10.5.0/2"},
        TCase{328, "Zimbabwe GMT +2:00", "CAT-02"}}) {
    const TTimeZone* z = FindTimeZone(c.Index);
    ASSERT_NE(z, nullptr) << c.Index;
    EXPECT_STREQ(z->Name, c.Name);
    EXPECT_STREQ(z->Code, c.Code);
  }
  // Valid indexes run from 0 to kTimeZoneCount - 1; one step outside on either side gives a null
  // pointer.
  EXPECT_EQ(FindTimeZone(-1), nullptr);
  EXPECT_EQ(FindTimeZone(kTimeZoneCount), nullptr);

  // Every rule: a name and an offset, and summer time either complete (a
  // second name, offset and two change dates) or absent; the shown GMT
  // offset is the rule's with the sign turned.
  const QRegularExpression rule(QStringLiteral(
      R"(^([A-Za-z]+)([+-]?\d{1,2}(?::\d\d)?)(?:([A-Za-z]+)([+-]?\d{1,2}(?::\d\d)?),M\d{1,2}\.\d\.\d/-?\d+(?::\d\d)?,M\d{1,2}\.\d\.\d/-?\d+(?::\d\d)?)?$)"));
  // Collects the offsets as shown in the name, the standard one first and the summer one, if there
  // is one, second.
  const QRegularExpression shown(QStringLiteral(R"(GMT ([+-]\d{1,2}:\d\d))"));
  // Turns an offset into minutes. The sign is taken off first so that it covers hours and minutes
  // alike: "-04:30" becomes 270 and then -270, whereas adding 30 to -240 would give -210. A
  // missing minutes part counts as 0.
  auto minutes = [](QString t) {
    const bool negative = t.startsWith(QLatin1Char('-'));
    t.remove(QLatin1Char('-')).remove(QLatin1Char('+'));
    const int m = t.section(QLatin1Char(':'), 0, 0).toInt() * 60 + t.section(QLatin1Char(':'), 1, 1).toInt();
    return negative ? -m : m;
  };
  std::set<QString> names;
  for (int i = 0; i < kTimeZoneCount; ++i) {
    const QString name = QString::fromLatin1(TimeZones()[i].Name);
    const QString code = QString::fromLatin1(TimeZones()[i].Code);
    // insert() reports false in second when the name is already in the set, so a duplicate is
    // caught here.
    EXPECT_TRUE(names.insert(name).second) << "twice: " << name.toStdString();
    const QRegularExpressionMatch m = rule.match(code);
    ASSERT_TRUE(m.hasMatch()) << i << " " << code.toStdString();
    QStringList offsets;
    for (auto it = shown.globalMatch(name); it.hasNext();) offsets.append(it.next().captured(1));
    // Group 3 is the summer-time name. When it is empty the name must show one offset, otherwise
    // two.
    ASSERT_EQ(offsets.size(), m.captured(3).isEmpty() ? 1 : 2) << i << " " << name.toStdString();
    // For Spain, +1:00 gives 60 and CET-01 gives -60, so the signs cancel.
    EXPECT_EQ(minutes(offsets[0]), -minutes(m.captured(2))) << i;
    if (offsets.size() == 2) {
      // Group 4 is the summer offset: -4:00 in the name gives -240, and EDT04 gives 240.
      EXPECT_EQ(minutes(offsets[1]), -minutes(m.captured(4))) << i;
    }
  }
}

class GenerateMatrixTest : public GeneratorTest {
 protected:
  void SetUp() override {
    fx.BuildStandard();
    // A limit of 1 leaves 0 as the sole possible stamp, so whole records can be compared.
    fx.inst.WriteSetting(QStringLiteral("GENERATE"), QStringLiteral("MAXCHECKSUM"), QStringLiteral("1"));
  }
  // The fields of the built record.
  QStringList Fields(TdmGenerateMXConfig& gen) {
    // A partial build has no matrix record, so the pointer must be tested before it is used.
    if (!gen.Matrix()) return {};
    // split() keeps empty fields, which the positions used in the tests rely on.
    return Lines(gen.Matrix()).split(QLatin1Char('#'));
  }
};

TEST_F(GenerateMatrixTest, EveryFieldOfTheRecord) {
  // 262 is the index of Spain in the time-zone table, hence the CET rule in the expected record.
  fx.SetFrameTimeAndMulticast(262);
  fx.AddLocalPanel();
  // The name has 22 characters; the record keeps the first 16, "Studio Frame Num".
  fx.ExecK(QStringLiteral("UPDATE Rack SET Name = 'Studio Frame Number 12' WHERE IdRack = ?"), {fx.idRack});
  fx.ExecK(QStringLiteral("UPDATE ExternalResources SET Active = -1 WHERE IdExternalResource IN (1, 2)"));
  // Turns the field before the multicast address to 0; in the next test, which does not write this
  // setting, it is 1.
  fx.inst.WriteSetting(QStringLiteral("GENERATE"), QStringLiteral("ALARM_LOG"), QStringLiteral("0"));
  auto gen = Build();
  EXPECT_EQ(Lines(gen->Matrix()),
            QStringLiteral("0#2#2#0##%1#1#192.0.2.10#60#1#CET-01CEST-02,M3.5.0/2,M10.5.0/2#1#1#0#0#"
                           "Studio Frame Num#1#0#239.1.2.3#5004")
                .arg(fx.idRack));
}

TEST_F(GenerateMatrixTest, FrameWithoutSettingsGetsGreenwichAndEmptyAddresses) {
  // The fixture's frame: no NTP server ("0.0.0.0" is written empty), time
  // zone 0, multicast "0.0.0.0".
  fx.ExecK(QStringLiteral("UPDATE Rack SET NTPServerIP = '0.0.0.0', IdTimeZone = NULL WHERE IdRack = ?"), {fx.idRack});
  auto gen = Build();
  const QStringList f = Fields(*gen);
  ASSERT_EQ(f.size(), 20);
  // The NULL time zone is treated as index 0 and gives UTC00.
  EXPECT_EQ(f.mid(6, 5), (QStringList{"0", "", "0", "0", "UTC00"}));
  EXPECT_EQ(f.mid(11, 9), (QStringList{"1", "0", "0", "0", "Fixture", "0", "1", "", "0"}));

  // A frame the kernel has no row of.
  const TdmGenerateMXConfig::TNtpSettings none = gen->GetNtpSettings(fx.idRack + 100);
  EXPECT_EQ(none.Server, QString());
  EXPECT_EQ(none.Interval, 0);
  EXPECT_FALSE(none.Local);
  EXPECT_EQ(none.TimeZone, QStringLiteral("UTC00"));
  // Filled with other values first, so the checks show that GetMulticast() clears both when no
  // frame has the address.
  QString ip = QStringLiteral("x");
  int port = 9;
  gen->GetMulticast(QStringLiteral("10.9.9.9"), ip, port);
  EXPECT_EQ(ip, QString());
  EXPECT_EQ(port, 0);
}

TEST_F(GenerateMatrixTest, MulticastOfTheFrameFoundByItsClusterAddress) {
  fx.ExecK(QStringLiteral("UPDATE Rack SET ClusterIP = '10.1.1.1', McIP = '239.0.0.9', McPort = 7000 WHERE IdRack = ?"),
           {fx.idRack});
  auto gen = Build();
  EXPECT_EQ(Fields(*gen).mid(18), (QStringList{"239.0.0.9", "7000"}));
}

TEST_F(GenerateMatrixTest, AnUnknownTimeZoneIsRefusedNamingTheFrame) {
  // The nearest invalid index on each side of the table.
  for (int index : {kTimeZoneCount, -1}) {
    SCOPED_TRACE(index);
    // Both rounds add to the same list, so it is emptied before the second one is compared.
    messages.clear();
    fx.ExecK(QStringLiteral("UPDATE Rack SET IdTimeZone = ? WHERE IdRack = ?"), {index, fx.idRack});
    EXPECT_EQ(Refusal(), QString::fromUtf8("Can\u00B4t send configuration. Check your NTP configuration."));
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Frame %1 has an unknown time zone (%2).").arg(fx.idRack).arg(index)});
  }
}

TEST_F(GenerateMatrixTest, StampIsDrawnInItsRangeForAFullBuildOnly) {
  // Replaces the limit of 1 from SetUp(), so stamps may be 0, 1 or 2.
  fx.inst.WriteSetting(QStringLiteral("GENERATE"), QStringLiteral("MAXCHECKSUM"), QStringLiteral("3"));
  // Lies outside the range of the draw, so it cannot be mistaken for a drawn stamp below.
  fx.inst.WriteSetting(QStringLiteral("GENERATE"), QStringLiteral("CHECKSUM"), QStringLiteral("4242"));
  auto gen = Build();
  std::set<int> seen;
  // With three equally likely values, 200 draws practically cannot miss one of them.
  for (int i = 0; i < 200; ++i) {
    gen->BuildMatrixRecord(true);
    // Row 0 is the new record after each call; were rows appended, the same stamp would be read
    // every time.
    const int stamp = (*gen->Matrix())[0].Stamp;
    EXPECT_GE(stamp, 0);
    EXPECT_LT(stamp, 3);
    seen.insert(stamp);
  }
  EXPECT_EQ(seen.size(), 3u);
  gen->BuildMatrixRecord(false);
  // Without the full-build flag the stored CHECKSUM is used and nothing is drawn.
  EXPECT_EQ((*gen->Matrix())[0].Stamp, 4242);

  // A partial build makes no record.
  auto partial = Build(false);
  EXPECT_EQ(partial->Matrix(), nullptr);
}

TEST_F(GenerateMatrixTest, DspVersionFlagFollowsTheLoadedTable) {
  // The build reads the DSP table of the program's folder itself.
  for (const auto& [version, flag] : std::vector<std::pair<int, const char*>>{{1, "0"}, {2, "1"}}) {
    // Truncate drops the table of the round before, so the file holds one version.
    QFile table(fx.inst.Folder() + QStringLiteral("/DSP.INI"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    table.write(QByteArray("[REGISTRY]\nUPDATED=1\n[DSP_VERSION]\nVersion=") + QByteArray::number(version) + "\n");
    // Closing writes out buffered data, which must be in the file before the build reads it.
    table.close();
    auto gen = Build();
    gen->BuildMatrixRecord(true);
    EXPECT_EQ(Fields(*gen).value(11), QLatin1String(flag)) << "version " << version;
  }
}

TEST_F(GenerateMatrixTest, ControlUnitPanelPositionComesFromTheControlUnitStep) {
  // -1: no control-unit card; a position of 0 does not count as a panel.
  auto gen = Build();
  for (const auto& [position, fields] :
       std::vector<std::pair<int, QStringList>>{{-1, {"0", "0"}}, {0, {"0", "0"}}, {1, {"1", "1"}}, {2, {"2", "1"}}}) {
    // Set after the build, whose own control-unit step would otherwise decide the value, and then
    // carried into a fresh record.
    gen->PanelPosition = position;
    gen->BuildMatrixRecord(true);
    // Field 13 is the position, with -1 written as 0; field 14 is 1 for positions above 0.
    EXPECT_EQ(Fields(*gen).mid(13, 2), fields) << "position " << position;
  }
}

}  // namespace
}  // namespace talmaro::test
