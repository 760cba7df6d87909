// TalmaroLVC: the real-time control program.

#include <QApplication>
#include <QTimer>

#include "DspLimits.h"
#include "uLoadApp.h"
#include "udmResources.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("TalmaroLVC"));
  app.setApplicationVersion(QStringLiteral(TALMARO_VERSION_STRING));
  talmaro::TdmResources resources;
  talmaro::TfmLoadApp splash(false);
  talmaro::fmLoadApp = &splash;
  splash.SetStatus(talmaro::Translate(QStringLiteral("Reading settings...")));
  talmaro::LoadDspLimits(false);
  talmaro::TdsIni ini;
  ini.ReadInteger(QStringLiteral("CONTROLLER"), QStringLiteral("PORT"), 2000);
  splash.SetProgress(1);
  QTimer::singleShot(1500, &app, &QApplication::quit);
  return app.exec();
}
