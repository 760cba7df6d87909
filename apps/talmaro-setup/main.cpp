// TalmaroSetup: the configuration program.

#include <QApplication>
#include <QTimer>

#include "ui/uLoadApp.h"
#include "common/udmResources.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("TalmaroSetup"));
  app.setApplicationVersion(QStringLiteral(TALMARO_VERSION_STRING));
  talmaro::TdmResources resources;
  talmaro::TfmLoadApp splash(false);
  talmaro::fmLoadApp = &splash;
  splash.SetStatus(talmaro::Translate(QStringLiteral("Reading settings...")));
  // The settings store writes every setting the start-up reads back into
  // TalmaroSetup.INI beside the program.
  talmaro::TdsIni ini;
  ini.ReadInteger(QStringLiteral("SETUP"), QStringLiteral("PORT"), 2000);
  splash.SetProgress(1);
  QTimer::singleShot(1500, &app, &QApplication::quit);
  return app.exec();
}
