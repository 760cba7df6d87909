/*
 * Drives the settings store TdsIni against real files: an INI file in a temporary program folder
 * and a mirror copy of it in MirrorFolder(). A test may prepare either file first, then reads or
 * writes through TdsIni and looks at the results on disk with a separate IniFile. Reads matter as
 * much as writes here, since a read can write the default back, fill the mirror or restore the
 * file from it. Which of the two files wins depends on the mark UPDATED in section REGISTRY, so
 * what a test puts on disk before its first read decides the outcome.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/cdsIni.h"
#include "platform/IniFile.h"
#include "support/TestUtil.h"

using namespace talmaro;
using talmaro::test::MirrorFolder;
using talmaro::test::ProgramPathScope;
using talmaro::test::TempDir;

namespace {

class SettingsStore : public ::testing::Test {
 protected:
  // The mirror folder lies outside dir_ and would outlive a test. A marked mirror left behind
  // would be restored into the next test's fresh file, so it goes first. The program path must be
  // in place before a test builds its TdsIni, because the file name comes from it.
  void SetUp() override {
    QDir(MirrorFolder()).removeRecursively();
    scope_ = std::make_unique<ProgramPathScope>(dir_.path(), "TalmaroLVC");
  }
  void TearDown() override { QDir(MirrorFolder()).removeRecursively(); }

  QString IniPath() const { return dir_.file("TalmaroLVC.INI"); }
  QString MirrorPath() const { return MirrorFolder() + "TalmaroLVC.INI"; }
  // Opens the file anew on each call, so a check sees what has reached the disk and not what a
  // TdsIni holds in memory. A missing key gives an empty optional, which differs from a key with
  // any value.
  std::optional<QString> InFile(const char* s, const char* k) const { return IniFile(IniPath()).Value(s, k); }
  std::optional<QString> InMirror(const char* s, const char* k) const { return IniFile(MirrorPath()).Value(s, k); }

  TempDir dir_;
  // Declared after dir_, so it is destroyed first and the path scope ends while the folder still
  // exists.
  std::unique_ptr<ProgramPathScope> scope_;
};

}  // namespace

TEST_F(SettingsStore, FileIsNamedAfterTheProgram) {
  TdsIni ini;
  EXPECT_EQ(ini.GetIniFileName(), IniPath());
  // The given extension is replaced and the program folder put in front: DSP.txt becomes DSP.INI
  // beside the program.
  ini.SetIniFileName("DSP.txt");
  EXPECT_EQ(ini.GetIniFileName(), dir_.file("DSP.INI"));
}

// A read is not passive. The first one marks both files with UPDATED=1, and a key that is absent
// is stored in both with the caller's default, here 2000.
TEST_F(SettingsStore, MissingKeyReadsDefaultAndWritesItBack) {
  TdsIni ini;
  EXPECT_EQ(ini.ReadInteger("CONTROLLER", "PORT", 2000), 2000);
  EXPECT_EQ(InFile("CONTROLLER", "PORT"), QStringLiteral("2000"));
  EXPECT_EQ(InMirror("CONTROLLER", "PORT"), QStringLiteral("2000"));
  EXPECT_EQ(InFile("REGISTRY", "UPDATED"), QStringLiteral("1"));
  EXPECT_EQ(InMirror("REGISTRY", "UPDATED"), QStringLiteral("1"));
}

TEST_F(SettingsStore, ValuesThatDoNotParseBecomeTheDefault) {
  // num is no number. huge is above 2147483647, the largest signed 32-bit integer, so it counts as
  // unreadable too. The spaces around -3 are ignored.
  dir_.write("TalmaroLVC.INI", "[REGISTRY]\nUPDATED=1\n[A]\nnum=abc\nhuge=99999999999\nok=7\nneg= -3 \n");
  TdsIni ini;
  EXPECT_EQ(ini.ReadInteger("A", "num", 5), 5);
  EXPECT_EQ(InFile("A", "num"), QStringLiteral("5"));
  EXPECT_EQ(ini.ReadInteger("A", "huge", 1), 1);
  EXPECT_EQ(ini.ReadInteger("A", "neg", 0), -3);
  // Taken only now because the reads above may have written defaults into the file. The read of
  // ok, 7 against a default of 5, must then leave every byte as it is and still copy the 7 to the
  // mirror.
  const QByteArray before = dir_.read("TalmaroLVC.INI");
  EXPECT_EQ(ini.ReadInteger("A", "ok", 5), 7);
  EXPECT_EQ(dir_.read("TalmaroLVC.INI"), before) << "a value that differs from the default leaves the file alone";
  EXPECT_EQ(InMirror("A", "ok"), QStringLiteral("7"));
}

TEST_F(SettingsStore, StringsBooleansAndKeyCase) {
  TdsIni ini;
  EXPECT_EQ(ini.ReadString("CONTROLLER", "IP", "127.0.0.1"), QStringLiteral("127.0.0.1"));
  ini.WriteString("SETUP", "Port", "2100");
  EXPECT_EQ(ini.ReadInteger("setup", "PORT", 2000), 2100) << "section and key names ignore case";
  EXPECT_TRUE(ini.ReadBool("SHOW", "CU", true));
  EXPECT_EQ(InFile("SHOW", "CU"), QStringLiteral("1"));
  // The key already holds 1 from the read above, so this shows that a stored 0 wins over a default
  // of true.
  ini.WriteBool("SHOW", "CU", false);
  EXPECT_FALSE(ini.ReadBool("SHOW", "CU", true));
  ini.WriteString("X", "flag", "true");  // not an integer: reads as the default
  EXPECT_FALSE(ini.ReadBool("X", "flag", false));
  ini.WriteInteger("X", "n", 12);
  EXPECT_TRUE(ini.ReadBool("X", "n", false)) << "any non-zero integer is true";
  // Left as it is, the line break would put b on a line of its own in the file, so it is stored as
  // a space.
  ini.WriteString("X", "multi", "a\nb");
  EXPECT_EQ(ini.ReadString("X", "multi", ""), QStringLiteral("a b")) << "a value stays on its line";
}

// An empty section or key name makes a read return the default and a write do nothing. Not even
// the UPDATED mark is set, so neither file comes into being.
TEST_F(SettingsStore, EmptySectionOrKeyTouchesNothing) {
  TdsIni ini;
  EXPECT_EQ(ini.ReadInteger("", "PORT", 9), 9);
  EXPECT_EQ(ini.ReadString("CONTROLLER", "", "x"), QStringLiteral("x"));
  ini.WriteString("", "k", "v");
  EXPECT_FALSE(QFile::exists(IniPath()));
  EXPECT_FALSE(QFile::exists(MirrorPath()));
}

// The mirror is marked and the file is not, which is how a replaced settings file looks. The
// mirror then wins: PORT goes from 2000 to 3000 and the absent IP becomes 10.0.0.9.
TEST_F(SettingsStore, FreshFileRestoresTheUsersValuesFromTheMirror) {
  QDir().mkpath(MirrorFolder());
  QFile m(MirrorPath());
  ASSERT_TRUE(m.open(QIODevice::WriteOnly));
  m.write("[REGISTRY]\nUPDATED=1\n[CONTROLLER]\nIP=10.0.0.9\nPORT=3000\n");
  // Closing flushes the buffered text, so the store finds the complete mirror on its first read.
  m.close();
  dir_.write("TalmaroLVC.INI", "[CONTROLLER]\nPORT=2000\n");
  TdsIni ini;
  EXPECT_EQ(ini.ReadString("CONTROLLER", "IP", "127.0.0.1"), QStringLiteral("10.0.0.9"));
  // Only IP was asked for, yet PORT is restored as well: the first access carries over the whole
  // mirror, not just the key being read.
  EXPECT_EQ(InFile("CONTROLLER", "PORT"), QStringLiteral("3000"));
  EXPECT_EQ(InFile("REGISTRY", "UPDATED"), QStringLiteral("1"));
}

// Here neither side is marked, so the copy runs the other way, from file to mirror. Reading
// LongDelaySend alone also brings over ShortDelaySend and the key in section TMP.
TEST_F(SettingsStore, FirstStartSeedsTheMirrorFromTheFile) {
  dir_.write("TalmaroLVC.INI", "[GAINS]\nShortDelaySend=70\n[TMP]\nWKGRP_LL=3\n");
  TdsIni ini;
  EXPECT_EQ(ini.ReadInteger("GAINS", "LongDelaySend", 500), 500);
  EXPECT_EQ(InMirror("GAINS", "ShortDelaySend"), QStringLiteral("70"));
  EXPECT_EQ(InMirror("TMP", "WKGRP_LL"), QStringLiteral("3"));
  EXPECT_EQ(InMirror("REGISTRY", "UPDATED"), QStringLiteral("1"));
  // Once both are marked, a changed mirror no longer overrides the file.
  ini.WriteInteger("GAINS", "ShortDelaySend", 80);
  EXPECT_EQ(ini.ReadInteger("GAINS", "ShortDelaySend", 50), 80);
}

TEST_F(SettingsStore, WithoutMirrorNothingIsMirroredOrMigrated) {
  TdsIni ini;
  // Must be set before the first read or write, since that first access is what marks the files
  // and creates the mirror.
  ini.SaveInRegistry = false;
  EXPECT_EQ(ini.ReadInteger("FTP", "ConnectionTimeout", 5), 5);
  ini.WriteBool("FTP", "Passive", true);
  EXPECT_FALSE(QFile::exists(MirrorPath()));
  EXPECT_FALSE(QDir(MirrorFolder()).exists());
  // The mark belongs to the mirroring, so the file does not get it either.
  EXPECT_FALSE(InFile("REGISTRY", "UPDATED").has_value());
  EXPECT_EQ(InFile("FTP", "Passive"), QStringLiteral("1"));
}

TEST_F(SettingsStore, DamagedFilesGiveDefinedResults) {
  // The 512 bytes run twice through 0 to 255, so line ends, brackets and equals signs turn up
  // inside them as well. The lines after them add an unclosed header, an entry without a key, an
  // empty section name and a doubled equals sign.
  QByteArray binary("[A]\nk=");
  for (int i = 0; i < 512; ++i) binary.append(static_cast<char>(i & 0xFF));
  binary.append("\n[B\nx=1\n=novalue\n[]\ny==2\n");
  dir_.write("TalmaroLVC.INI", binary);
  TdsIni ini;
  ini.SaveInRegistry = false;
  EXPECT_EQ(ini.ReadInteger("A", "k", 4), 4);
  EXPECT_EQ(ini.ReadInteger("B", "x", 0), 1) << "an unclosed section header still names the section";
  EXPECT_EQ(ini.ReadString("", "y", "d"), QStringLiteral("d"));
  // 1 << 20 is 1048576 digits. The text must come back whole, but it fits no integer, so the
  // integer read gives 3. That read comes last because an unreadable number is replaced in the
  // file by the default.
  const QString huge(1 << 20, QChar('7'));
  ini.WriteString("C", "big", huge);
  EXPECT_EQ(ini.ReadString("C", "big", ""), huge);
  EXPECT_EQ(ini.ReadInteger("C", "big", 3), 3);
}

TEST_F(SettingsStore, AnUnwritableFileIsReportedToTheCaller) {
  TdsIni ini;
  ini.SaveInRegistry = false;
  // A folder at that path cannot be opened as a file whatever rights the user has, so the write
  // fails for root too.
  QDir().mkpath(dir_.file("TalmaroLVC.INI"));  // a folder where the file should be
  EXPECT_THROW(ini.WriteInteger("A", "b", 1), EIniFileException);
}

#include "common/SettingsKeys.h"

// The keys are listed by hand, so one added to SettingsKeys.h is tested only once it is also
// entered in the list of its type.
TEST_F(SettingsStore, EveryKnownKeyIsReadWithItsDefaultAndWrittenBack) {
  using namespace talmaro::ini;
  const IniIntKey ints[] = {ControllerPort,
                            ControllerVuPort,
                            ControllerTimePort,
                            ControllerKeepAliveTimeOut,
                            ControllerVersion,
                            ControllerActivateConfigWait,
                            SetupPort,
                            GainsShortDelaySend,
                            GainsLongDelaySend,
                            FtpConnectionTimeout,
                            FtpPort,
                            GenerateMaxChecksum,
                            GenerateChecksum,
                            GenerateAlarmLog,
                            GenerateNameIndex,
                            DspMinMatrix,
                            DspMinVUMeters,
                            DspMinRouters,
                            TimeIntervalHour,
                            VuMeterBufferSize,
                            ScheduleAutoRefresh,
                            ScheduleHotHours,
                            ScheduleLastDays,
                            ScheduleNextDays,
                            ScheduleMaxEventsBySchedule,
                            SchedulePrevDays,
                            ScheduleEvents,
                            ConnectionInterval,
                            AutosizeColFactor,
                            AutosizeRowFactor,
                            XYMaxLines,
                            TmpWorkingGroupLogicLines,
                            TmpWorkingGroupMacros,
                            TmpWorkingGroupSalvos,
                            EmailAlarmPort};
  const IniBoolKey bools[] = {UseSharedResource,
                              ControllerConnect,
                              ShowCU,
                              ShowDiagonal,
                              SwitchingSave,
                              FtpPassive,
                              FtpSendCheck,
                              FtpSendConfig,
                              FtpSendDb,
                              GenerateCompactDat,
                              GenerateEtherMpxFull,
                              TimeSet,
                              VuMeterActivePaintZero,
                              VuMeterExternalWindows,
                              KeyHookActive,
                              ScreenBlack,
                              MainBarAutoRefresh,
                              ProgButtonsOverride,
                              EmailAlarmActive,
                              AutosizeCols,
                              AutosizeRows,
                              XYAllowDuplicate};
  const IniStringKey strings[] = {SharedResource,  ControllerIP,          SecurityLastUser,
                                  SwitchingDbPath, GenerateNameIndexHelp, VoIPHpCodec};
  // No file exists yet, so each read has to return the default and store it. Two constants naming
  // the same section and key with different defaults would fail here, as the second would read
  // what the first had stored.
  TdsIni ini;
  for (const auto& k : ints) {
    EXPECT_EQ(ReadSetting(ini, k), k.def) << k.section << " " << k.key;
    EXPECT_EQ(InFile(k.section, k.key), QString::number(k.def)) << k.key;
  }
  for (const auto& k : bools) {
    EXPECT_EQ(ReadSetting(ini, k), k.def) << k.section << " " << k.key;
    // Booleans are stored as 1 or 0, not as words.
    EXPECT_EQ(InFile(k.section, k.key), k.def ? QStringLiteral("1") : QStringLiteral("0")) << k.key;
  }
  for (const auto& k : strings) {
    EXPECT_EQ(ReadSetting(ini, k), QString::fromLatin1(k.def)) << k.section << " " << k.key;
    // Strings are checked in the mirror instead of the file. A key that was not written gives an
    // empty optional, which equals no string, so the entry has to be there.
    EXPECT_EQ(InMirror(k.section, k.key), QString::fromLatin1(k.def)) << k.key;
  }
  // Written through the constant and read back by plain names in lower case: both ways must reach
  // the same entry.
  WriteSetting(ini, ControllerPort, 2100);
  EXPECT_EQ(ini.ReadInteger("controller", "port", 2000), 2100);
}
