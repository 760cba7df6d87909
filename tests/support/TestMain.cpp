// gtest main for every test executable: a Qt application on the offscreen
// platform, a private configuration folder so that the settings mirror of
// the tests never touches the user's own, and the scripted dialog service.
// Every process a test starts ends with the test process (ChildWatch.h), and
// a modal window a test did not expect fails it at once (ModalGuard.h).
// The sockets of the tests reach loopback peers directly: the desktop's
// proxy configuration is not asked, so no proxy look-up thread of Qt is
// still ending while the leak check runs at the exit.

#include <gtest/gtest.h>

#include <QApplication>
#include <QNetworkProxyFactory>
#include <QTemporaryDir>

#include "support/ChildWatch.h"
#include "support/ModalGuard.h"
#include "support/ScriptedDialogs.h"

int main(int argc, char** argv) {
  talmaro::test::WatchChildren();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("TALMARO_SOURCE_DIR")) qputenv("TALMARO_SOURCE_DIR", TALMARO_SOURCE_DIR_DEFAULT);
  if (qEnvironmentVariableIsEmpty("TALMARO_BINARY_DIR")) qputenv("TALMARO_BINARY_DIR", TALMARO_BINARY_DIR_DEFAULT);
  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
  QTemporaryDir runtimeDir;  // created private (0700), as the runtime folder must be
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
  QApplication app(argc, argv);
  QNetworkProxyFactory::setUseSystemConfiguration(false);
  ::testing::InitGoogleTest(&argc, argv);
  talmaro::test::InstallScriptedDialogs();
  talmaro::test::InstallModalGuard();
  return RUN_ALL_TESTS();
}
