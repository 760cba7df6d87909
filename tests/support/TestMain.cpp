// gtest main for every test executable: a Qt application on the offscreen
// platform, the fonts of a font setup of the build (never the machine's own
// choice), a private configuration folder so that the settings mirror of
// the tests never touches the user's own, and the scripted dialog service.
// Every process a test starts ends with the test process (ChildWatch.h), and
// a modal window a test did not expect fails it when nobody answers it within
// moments (ModalGuard.h).
// The sockets of the tests reach loopback peers directly: the desktop's
// proxy configuration is not asked, so no proxy look-up thread of Qt is
// still ending while the leak check runs at the exit.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QNetworkProxyFactory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/ProcessHeap.h"
#include "support/ChildWatch.h"
#include "support/ModalGuard.h"
#include "support/ScriptedDialogs.h"

namespace {

QByteArray FileText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// The font setup TALMARO_FONT_SETUP of the build (cmake/FontSetups.cmake),
// "dejavu" unless set: its fontconfig file for this program and every
// program it starts, and for a larger font the offscreen screen's and an X
// server's logical resolution. Answers the face "Arial" must resolve to,
// empty when the build has no such setup.
QByteArray ChooseFonts() {
  QByteArray setup = qgetenv("TALMARO_FONT_SETUP");
  if (setup.isEmpty()) setup = "dejavu";
  qputenv("TALMARO_FONT_SETUP", setup);
  const QString dir = qEnvironmentVariable("TALMARO_BINARY_DIR") + QStringLiteral("/fonts/") + QString::fromUtf8(setup);
  if (!QFile::exists(dir + QStringLiteral("/fonts.conf"))) return {};
  qputenv("FONTCONFIG_FILE", (dir + QStringLiteral("/fonts.conf")).toLocal8Bit());
  const QByteArray dpi = FileText(dir + QStringLiteral("/dpi"));
  if (!dpi.isEmpty()) {
    // The offscreen screen at that resolution, not scaled: point sizes grow,
    // pixel sizes stay.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + (dir + QStringLiteral("/screen.json")).toLocal8Bit());
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", dpi);
  }
  return FileText(dir + QStringLiteral("/family"));
}

}  // namespace

int main(int argc, char** argv) {
  talmaro::test::WatchChildren();
  // The leak check at the end waits for Qt's leaving threads, as in the
  // programs.
  talmaro::LetThreadsLeaveAtExit();
  // Offscreen, unless the run is one under a window manager (an X server of
  // its own, scripts/x11-session.sh), where the windows get the manager's
  // frames.
  if (qgetenv("TALMARO_TEST_X11") != "1") qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("TALMARO_SOURCE_DIR")) qputenv("TALMARO_SOURCE_DIR", TALMARO_SOURCE_DIR_DEFAULT);
  if (qEnvironmentVariableIsEmpty("TALMARO_BINARY_DIR")) qputenv("TALMARO_BINARY_DIR", TALMARO_BINARY_DIR_DEFAULT);
  const QByteArray family = ChooseFonts();
  if (family.isEmpty()) {
    std::fprintf(stderr, "the font setup %s is not one of the build's (cmake/FontSetups.cmake)\n",
                 qgetenv("TALMARO_FONT_SETUP").constData());
    return 2;
  }
  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
  QTemporaryDir runtimeDir;  // created private (0700), as the runtime folder must be
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
  QApplication app(argc, argv);
  // A setup whose fonts are not installed would measure another face.
  // Qt names a face that several foundries make with its foundry after it
  // ("Nimbus Sans [UKWN]"); the setup names the family alone.
  QString arial = QFontInfo(QFont(QStringLiteral("Arial"))).family();
  arial.remove(QRegularExpression(QStringLiteral(" \\[[^\\]]*\\]$")));
  if (arial != QString::fromUtf8(family)) {
    std::fprintf(stderr, "the font setup %s needs the face %s but \"Arial\" is %s: run scripts/install-deps.sh\n",
                 qgetenv("TALMARO_FONT_SETUP").constData(), family.constData(), qPrintable(arial));
    return 2;
  }
  QNetworkProxyFactory::setUseSystemConfiguration(false);
  ::testing::InitGoogleTest(&argc, argv);
  talmaro::test::InstallScriptedDialogs();
  talmaro::test::InstallModalGuard();
  return RUN_ALL_TESTS();
}
