// The command line of TalmaroSetup as one table of cases.

#include <gtest/gtest.h>

#include "setup/send/SetupCommandLine.h"

namespace talmaro {
namespace {

struct CommandLineCase {
  QStringList parameters;
  int mode;
  QString user, password, folder, tag;
  bool generateOnly;
};

TEST(SetupCommandLine, Modes) {
  const CommandLineCase cases[] = {
      // Too few parameters, or another first one: interactive.
      {{}, 0, {}, {}, {}, {}, false},
      {{"3"}, 0, {}, {}, {}, {}, false},
      {{"1"}, 0, {}, {}, {}, {}, false},
      {{"4", "x"}, 0, {}, {}, {}, {}, false},
      {{"x", "y"}, 0, {}, {}, {}, {}, false},
      // Silent logon; "EMPTY" in any case is the empty password.
      {{"1", "Admin", "1234"}, 1, "Admin", "1234", {}, {}, false},
      {{"1", "Admin", "EMPTY"}, 1, "Admin", "", {}, {}, false},
      {{"1", "Admin", "empty"}, 1, "Admin", "", {}, {}, false},
      {{"1", "Admin", "Empty"}, 1, "Admin", "", {}, {}, false},
      {{"1", "Admin"}, 1, "Admin", "", {}, {}, false},
      // Data subfolder, taken as it stands.
      {{"2", "site/"}, 2, {}, {}, "site/", {}, false},
      {{"2", "site"}, 2, {}, {}, "site", {}, false},
      // Unattended send: the number parameter as the tag, as it stands; the
      // flag "1".
      {{"3", "/data/", "7", "1"}, 3, {}, {}, "/data/", "7", true},
      {{"3", "/data/", "x", "0"}, 3, {}, {}, "/data/", "x", false},
      {{"3", "/data/", "12"}, 3, {}, {}, "/data/", "12", false},
      {{"3", "/data/"}, 3, {}, {}, "/data/", "", false},
      {{"3", "/data/", "5", "yes"}, 3, {}, {}, "/data/", "5", false},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.parameters.join(' ').toStdString());
    const TSetupCommandLine line = TSetupCommandLine::Parse(QStringList{"TalmaroSetup"} + c.parameters);
    EXPECT_EQ(line.Mode, c.mode);
    EXPECT_EQ(line.User, c.user);
    EXPECT_EQ(line.Password, c.password);
    EXPECT_EQ(line.Folder, c.folder);
    EXPECT_EQ(line.BatchTag, c.tag);
    EXPECT_EQ(line.GenerateOnly, c.generateOnly);
  }
}

TEST(SetupCommandLine, SubfolderIsJoinedToTheProgramFolderAsItStands) {
  const TSetupCommandLine withSeparator = TSetupCommandLine::Parse({"TalmaroSetup", "2", "site/"});
  EXPECT_EQ(withSeparator.DataFolder("/opt/talmaro/"), QStringLiteral("/opt/talmaro/site/"));
  // Without its separator the kernel's name is appended to the folder's.
  const TSetupCommandLine without = TSetupCommandLine::Parse({"TalmaroSetup", "2", "site"});
  EXPECT_EQ(without.DataFolder("/opt/talmaro/") + "Kernel.zdb", QStringLiteral("/opt/talmaro/siteKernel.zdb"));
}

}  // namespace
}  // namespace talmaro
