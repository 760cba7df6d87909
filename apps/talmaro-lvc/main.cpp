// TalmaroLVC: the real-time control program.
//
//   TalmaroLVC [USER [PASSWORD [CONTROLLER-ADDRESS]]]
//   TalmaroLVC --gallery FOLDER [USER [PASSWORD [CONTROLLER-ADDRESS]]]
//
// Without parameters the user logs on in the logon dialog. With --gallery
// the program starts as usual, saves a picture of every window in FOLDER
// (see control/lvc/LvcGallery.h) and ends: exit code 0 when every window
// opened, 1 otherwise, with the names of those that did not on standard
// error.
//
// A start-up that ends the program for a refusal ends it with a non-zero
// code: 1 when the command line's user and password are refused, 2 when
// another TalmaroLVC works on the data folder.

#include <QApplication>
#include <QPointer>

#include "common/udmResources.h"
#include "control/lvc/LvcGallery.h"
#include "control/lvc/uMainLVC.h"
#include "platform/ProcessHeap.h"
#include "ui/WindowGallery.h"

int main(int argc, char** argv) {
  talmaro::KeepFreedHeap();
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("TalmaroLVC"));
  app.setApplicationVersion(QStringLiteral(TALMARO_VERSION_STRING));
  // The main window's caption: its title is then shown once, not followed
  // by a second name of the program.
  app.setApplicationDisplayName(talmaro::TfmMainLVC::Caption());
  talmaro::TdmResources resources;
  talmaro::TMainLVCOptions options;
  options.Resources = &resources;
  const QString gallery = talmaro::TakeGalleryFolder(options.Arguments);
  auto* window = new talmaro::TfmMainLVC(options);
  if (window->TerminateRequested()) {
    const int code = window->ExitCode();
    delete window;
    return gallery.isEmpty() || code != 0 ? code : 1;
  }
  // The window may be gone by the time the event loop ends.
  int refused = 0;
  QObject::connect(window, &talmaro::TfmMainLVC::ProgramEnds, &app, [&refused](int code) { refused = code; });
  const QPointer<talmaro::TfmMainLVC> alive(window);
  window->show();
  if (!gallery.isEmpty()) {
    talmaro::TGalleryRun run;
    run.MainName = QStringLiteral("fmMainLVC");
    run.Started = [alive] { return alive && alive->Started; };
    run.Stopped = [alive] { return !alive || alive->TerminateRequested(); };
    run.Save = [alive, gallery] { return talmaro::TLvcGallery(*alive).Save(gallery); };
    talmaro::RunGalleryWhenStarted(run);
  }
  const int result = app.exec();
  delete alive.data();  // when it was not closed (and freed) before
  // A start-up that ended the program before the gallery ran fails it.
  if (refused != 0) return refused;
  if (!gallery.isEmpty() && !talmaro::GalleryRan()) return talmaro::GalleryNotStarted(QStringLiteral("fmMainLVC"));
  return result;
}
