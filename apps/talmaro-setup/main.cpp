// TalmaroSetup: the configuration program.

#include <QApplication>
#include <QTimer>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "setup/shell/SetupSession.h"
#include "ui/uLoadApp.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("TalmaroSetup"));
  app.setApplicationVersion(QStringLiteral(TALMARO_VERSION_STRING));
  talmaro::TdmResources resources;
  // What the program opens; its windows are handed the session.
  talmaro::TSetupSession session;
  talmaro::TfmLoadApp splash(false);
  talmaro::fmLoadApp = &splash;
  splash.SetStatus(talmaro::Translate(QStringLiteral("Reading settings...")));
  // The settings store writes every setting the start-up reads back into
  // TalmaroSetup.INI beside the program.
  talmaro::ReadSetting(session.Settings, talmaro::ini::SetupPort);
  splash.SetProgress(1);
  QTimer::singleShot(1500, &app, &QApplication::quit);
  return app.exec();
}
