/*
 * Drives IniFile against real files in a temporary folder: values are set on the object, Save
 * writes them out, and the result is compared byte by byte or read through a second object. Each
 * test therefore covers both the lookup in memory and the written text. The last test compares
 * file and folder modes after Save instead of the contents.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/IniFile.h"
#include "support/TestUtil.h"

using namespace talmaro;
using talmaro::test::TempDir;

TEST(IniFile, KeepsCommentsOrderAndSpelling) {
  TempDir dir;
  const QString path = dir.write("a.ini", "; head\r\n[One]\r\nKey=1\r\n; note\r\n\r\n[Two]\r\nx = \"quoted\" \r\n");
  IniFile f(path);
  EXPECT_EQ(f.Value("one", "KEY"), QStringLiteral("1"));
  EXPECT_EQ(f.Value("Two", "x"), QStringLiteral("quoted"));
  EXPECT_FALSE(f.Value("Two", "y").has_value());
  f.SetValue("ONE", "key", "2");
  f.SetValue("One", "New", "3");
  f.SetValue("Three", "z", "");
  f.Save();
  // CRLF endings come back as LF, and setting "key" in "ONE" keeps the spelling "Key" under
  // "[One]". "New" goes after "; note" but before the blank line that closes the section, and the
  // unknown section "Three" is appended at the end. The untouched x line keeps its quotes and
  // trailing space.
  EXPECT_EQ(dir.read("a.ini"),
            QByteArray("; head\n[One]\nKey=2\n; note\nNew=3\n\n[Two]\nx = \"quoted\" \n[Three]\nz=\n"));
  EXPECT_EQ(IniFile(path).Sections(), (QStringList{"One", "Two", "Three"}));
  EXPECT_EQ(IniFile(path).Keys("one"), (QStringList{"Key", "New"}));
}

TEST(IniFile, MissingFileIsEmptyAndUnchangedFileIsNotWritten) {
  TempDir dir;
  IniFile f(dir.file("none.ini"));
  EXPECT_TRUE(f.Sections().isEmpty());
  f.Save();
  EXPECT_FALSE(dir.exists("none.ini"));
  f.SetValue("S", "k", "v");
  EXPECT_TRUE(f.RemoveSection("s"));
  EXPECT_FALSE(f.RemoveSection("s"));
}

// A settings file may hold the FTP password: a new one, and the folders
// made for it, are the user's alone; an existing one keeps its mode.
TEST(IniFile, NewSettingsFilesAreTheUsersAloneExistingOnesKeepTheirMode) {
  struct Case {
    const char* name;
    bool exists;
    QFileDevice::Permissions before;
    QFileDevice::Permissions after;
  };
  const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  const QFileDevice::Permissions shared = own | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  const Case cases[] = {
      {"Zol/new/TalmaroLVC.INI", false, {}, own},
      {"kept.INI", true, shared, shared},
      {"ownkept.INI", true, own, own},
  };
  const QFileDevice::Permissions user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const QString path = dir.file(c.name);
    if (c.exists) {
      dir.write(c.name, "[S]\nk=1\n");
      ASSERT_TRUE(QFile::setPermissions(path, c.before));
    }
    IniFile f(path);
    f.SetValue("FTP", "Password", "secret");
    f.Save();
    // Qt also reports the current user's own rights in the User bits, so they are masked off
    // before comparing owner, group and others.
    EXPECT_EQ(QFile::permissions(path) & ~user, c.after);
    if (c.exists) continue;
    for (const char* folder : {"Zol", "Zol/new"}) {
      EXPECT_EQ(QFile::permissions(dir.file(folder)) & ~user,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
          << folder;
    }
  }
}
