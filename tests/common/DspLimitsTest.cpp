/*
 * Checks that LoadDspLimits reads its limits from DSP.INI in the program folder, creates that file
 * with defaults when it is absent, and copies its values to a mirror folder. The fixture points
 * the program path at a temporary folder, and each test then writes, deletes or omits the file
 * before loading. The Boolean argument picks between two sets of limits, such as 255 or 240 for
 * MaxRouter.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/DspLimits.h"
#include "platform/IniFile.h"
#include "support/TestUtil.h"

using namespace talmaro;
using talmaro::test::MirrorFolder;
using talmaro::test::ProgramPathScope;
using talmaro::test::TempDir;

namespace {
class DspCapacity : public ::testing::Test {
 protected:
  void SetUp() override { QDir(MirrorFolder()).removeRecursively(); }
  void TearDown() override { QDir(MirrorFolder()).removeRecursively(); }
  TempDir dir_;
  // dir_ has to be declared first, because members are initialised in declaration order and this
  // one needs its path.
  ProgramPathScope scope_{dir_.path(), "TalmaroLVC"};
};
}  // namespace

TEST_F(DspCapacity, DefaultsWithoutAFile) {
  TDspLimits l = LoadDspLimits(false);
  EXPECT_EQ(l.IniVersion, 2);
  EXPECT_EQ(l.MaxRouter, 255);
  EXPECT_EQ(l.MaxVumeter, 128);
  EXPECT_EQ(l.MaxOutputsByDSPVumeter, 64);
  IniFile f(dir_.file("DSP.INI"));
  EXPECT_EQ(f.Value("DSP_VERSION", "Version"), QStringLiteral("2"));
  EXPECT_EQ(f.Value("512x512_v2", "MaxRouter"), QStringLiteral("255"));
  l = LoadDspLimits(true);
  EXPECT_EQ(l.MaxRouter, 240);
  EXPECT_EQ(l.MaxVumeter, 128);
  EXPECT_EQ(l.MaxOutputsByDSPVumeter, 64);
}

TEST_F(DspCapacity, VersionOneSelectsTheOlderSections) {
  dir_.write("DSP.INI", "[REGISTRY]\nUPDATED=1\n[DSP_VERSION]\nVersion=1\n");
  TDspLimits l = LoadDspLimits(true);
  EXPECT_EQ(l.IniVersion, 1);
  EXPECT_EQ(l.MaxRouter, 200);
  EXPECT_EQ(l.MaxVumeter, 112);
  EXPECT_EQ(l.MaxOutputsByDSPVumeter, 64);
  EXPECT_EQ(LoadDspLimits(false).MaxRouter, 255);
}

TEST_F(DspCapacity, ADeletedFileComesBackWithDefaultsNotMirroredValues) {
  dir_.write("DSP.INI", "[512x512_v2]\nMaxRouter=17\n");
  EXPECT_EQ(LoadDspLimits(false).MaxRouter, 17);
  EXPECT_EQ(IniFile(MirrorFolder() + "DSP.INI").Value("512x512_v2", "MaxRouter"), QStringLiteral("17"));
  QFile::remove(dir_.file("DSP.INI"));
  // The mirror was just seen to hold 17, so 255 can come only from the defaults.
  EXPECT_EQ(LoadDspLimits(false).MaxRouter, 255);
}
