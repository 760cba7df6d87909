// TalmaroLVC: the real-time control program.
//
//   TalmaroLVC [USER [PASSWORD [CONTROLLER-ADDRESS]]]
//
// Without parameters the user logs on in the logon dialog.

#include <QApplication>
#include <QPointer>

#include "common/udmResources.h"
#include "control/lvc/uMainLVC.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("TalmaroLVC"));
  app.setApplicationVersion(QStringLiteral(TALMARO_VERSION_STRING));
  app.setApplicationDisplayName(QStringLiteral("Talmaro Matrix Real Time Control"));
  talmaro::TdmResources resources;
  auto* window = new talmaro::TfmMainLVC();
  if (window->TerminateRequested()) {
    delete window;
    return 0;
  }
  const QPointer<talmaro::TfmMainLVC> alive(window);
  window->show();
  const int result = app.exec();
  delete alive.data();  // when it was not closed (and freed) before
  return result;
}
