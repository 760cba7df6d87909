// gtest main for every test executable: a Qt application on the offscreen
// platform, a private configuration folder so that the settings mirror of
// the tests never touches the user's own, and the scripted dialog service.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "ScriptedDialogs.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  talmaro::test::InstallScriptedDialogs();
  return RUN_ALL_TESTS();
}
