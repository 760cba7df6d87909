// The settings a program uses all the time are read at start and again
// only when the settings file or its mirror changes: a read that writes a
// default back is no change; an edit of the file, of the mirror, or a file
// replaced as a whole is followed.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/SettingsKeys.h"
#include "common/SettingsWatch.h"
#include "common/cdsIni.h"
#include "platform/IniFile.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

class SettingsWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(MirrorFolder()).removeRecursively();
    scope_ = std::make_unique<ProgramPathScope>(dir_.path(), "TalmaroLVC");
  }
  void TearDown() override { QDir(MirrorFolder()).removeRecursively(); }

  QString IniPath() const { return dir_.file("TalmaroLVC.INI"); }
  QString MirrorPath() const { return MirrorFolder() + "TalmaroLVC.INI"; }
  static void Set(const QString& path, const char* value) {
    IniFile file(path);
    file.SetValue(QStringLiteral("MAINBAR"), QStringLiteral("AutoRefresh"), QString::fromLatin1(value));
    file.Save();
  }

  TempDir dir_;
  std::unique_ptr<ProgramPathScope> scope_;
};

TEST_F(SettingsWatch, ReadsAtStartAndAfterEachChangeOnly) {
  TdsIni ini;
  bool autoRefresh = true;
  TSettingsWatch watch(ini, [&] { autoRefresh = ReadSetting(ini, ini::MainBarAutoRefresh); });
  EXPECT_EQ(watch.Reads(), 1);
  EXPECT_FALSE(autoRefresh);
  EXPECT_EQ(watch.Files(), (QStringList{QFileInfo(IniPath()).absoluteFilePath(), MirrorPath()}));
  // The read wrote its default back into both files: no change of the
  // settings, no read.
  EXPECT_FALSE(WaitUntil([&] { return watch.Reads() > 1; }, 800));

  struct Step {
    const char* what;
    std::function<void()> edit;
    bool expected;
  };
  const Step steps[] = {
      {"the file edited", [&] { Set(IniPath(), "1"); }, true},
      {"the file replaced as a whole",
       [&] {
         const QString text = QStringLiteral("[MAINBAR]\nAutoRefresh=0\n[REGISTRY]\nUPDATED=1\n");
         QFile::remove(IniPath());
         QFile file(IniPath());
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(text.toUtf8());
       },
       false},
      {"the file edited after its replacement", [&] { Set(IniPath(), "1"); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int before = watch.Reads();
    step.edit();
    EXPECT_TRUE(WaitUntil([&] { return watch.Reads() > before; }, 5000));
    EXPECT_EQ(autoRefresh, step.expected);
  }
  // The mirror is watched too.
  const int before = watch.Reads();
  Set(MirrorPath(), "0");
  EXPECT_TRUE(WaitUntil([&] { return watch.Reads() > before; }, 5000));
}

// An edit within the same tick of the file system's clock as the program's
// own last write, of the same size: only the bytes tell it.
TEST_F(SettingsWatch, AnEditThatKeepsTheSizeAndTheTimeIsFollowed) {
  TdsIni ini;
  ini.SaveInRegistry = false;
  bool autoRefresh = true;
  TSettingsWatch watch(ini, [&] { autoRefresh = ReadSetting(ini, ini::MainBarAutoRefresh); });
  ASSERT_FALSE(autoRefresh);
  const QDateTime modified = QFileInfo(IniPath()).lastModified();
  Set(IniPath(), "1");
  {
    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  }
  EXPECT_TRUE(WaitUntil([&] { return watch.Reads() > 1; }, 5000));
  EXPECT_TRUE(autoRefresh);
}

// Without a mirror only the file is watched; a file not made yet is
// followed once it comes.
TEST_F(SettingsWatch, AFileMadeLaterIsFollowed) {
  TdsIni ini;
  ini.SaveInRegistry = false;
  QFile::remove(IniPath());
  int reads = 0;
  TSettingsWatch watch(ini, [&] { ++reads; });
  EXPECT_EQ(watch.Files(), QStringList{QFileInfo(IniPath()).absoluteFilePath()});
  EXPECT_EQ(reads, 1);
  Set(IniPath(), "1");
  EXPECT_TRUE(WaitUntil([&] { return reads > 1; }, 5000));
}

}  // namespace
}  // namespace talmaro::test
