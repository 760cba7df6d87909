// TalmaroSetup: the configuration program.
//
//   TalmaroSetup                          logon dialog (or the account's name)
//   TalmaroSetup 1 USER PASSWORD          silent logon ("EMPTY": no password)
//   TalmaroSetup 2 SUBFOLDER/             data folder beside the program
//   TalmaroSetup 3 FOLDER/ NUMBER [FLAG]  unattended send of book 1, then end

#include <QApplication>
#include <QPointer>

#include "common/udmResources.h"
#include "database/udmSQLEngine.h"
#include "setup/shell/SetupModule.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uMainSetup.h"
#include "ui/uLoadApp.h"
#include "ui/uProgress.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("TalmaroSetup"));
  app.setApplicationVersion(QStringLiteral(TALMARO_VERSION_STRING));
  app.setApplicationDisplayName(QStringLiteral("Talmaro Setup"));
  // Shown unless the program runs an unattended send; the first activation
  // of the main window frees it.
  auto* splash = new talmaro::TfmLoadApp(false);
  talmaro::fmLoadApp = splash;
  splash->SetMax(10);
  splash->SetStatus(QStringLiteral("Loading Resources"));
  splash->SetProgress(2);
  talmaro::TdmResources resources;
  splash->SetStatus(QStringLiteral("Loading SQL Engine"));
  splash->SetProgress(3);
  // What the program opens; its windows are handed the session.
  talmaro::TSetupSession session;
  session.Engine = std::make_unique<talmaro::TdmSQLEngine>();
  splash->SetProgress(4);
  splash->SetStatus(QStringLiteral("Loading User Interface"));
  splash->SetProgress(5);
  auto* window = new talmaro::TfmMainSetup(session);
  if (window->TerminateRequested() || session.Engine->TerminateRequested) {
    delete window;
    delete talmaro::fmLoadApp;
    return 0;
  }
  if (talmaro::fmLoadApp) {
    talmaro::fmLoadApp->SetStatus(QStringLiteral("Starting application"));
    talmaro::fmLoadApp->SetProgress(6);
  }
  talmaro::TfmProgress progress;
  const QPointer<talmaro::TfmMainSetup> alive(window);
  window->show();
  const int result = app.exec();
  delete alive.data();
  delete talmaro::fmLoadApp;
  return result;
}
