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

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <cstdio>

#include "common/udmResources.h"
#include "control/lvc/LvcGallery.h"
#include "control/lvc/uMainLVC.h"

namespace {

// The gallery ran to its end (its exit code is the program's).
bool galleryRan = false;

// Takes "--gallery FOLDER" out of the arguments; answers the folder, empty
// when the option is not given.
QString TakeGalleryFolder(QStringList& arguments) {
  const qsizetype at = arguments.indexOf(QStringLiteral("--gallery"));
  if (at < 1 || at + 1 >= arguments.size()) return QString();
  const QString folder = arguments.at(at + 1);
  arguments.remove(at, 2);
  return folder;
}

// Once the main window has started: the gallery, then the program's end.
void RunGalleryWhenStarted(QPointer<talmaro::TfmMainLVC> window, const QString& folder, int waitedMs) {
  constexpr int kStepMs = 50;
  constexpr int kLimitMs = 120000;
  if (window && !window->Started && !window->TerminateRequested() && waitedMs < kLimitMs) {
    QTimer::singleShot(kStepMs, qApp, [=] { RunGalleryWhenStarted(window, folder, waitedMs + kStepMs); });
    return;
  }
  QStringList failed;
  if (!window || !window->Started) {
    failed << QStringLiteral("fmMainLVC");
  } else {
    failed = talmaro::TLvcGallery(*window).Save(folder);
  }
  galleryRan = true;
  for (const QString& name : failed) std::fprintf(stderr, "gallery: %s did not open\n", qPrintable(name));
  QCoreApplication::exit(failed.isEmpty() ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("TalmaroLVC"));
  app.setApplicationVersion(QStringLiteral(TALMARO_VERSION_STRING));
  app.setApplicationDisplayName(QStringLiteral("Talmaro Matrix Real Time Control"));
  talmaro::TdmResources resources;
  talmaro::TMainLVCOptions options;
  const QString gallery = TakeGalleryFolder(options.Arguments);
  auto* window = new talmaro::TfmMainLVC(options);
  if (window->TerminateRequested()) {
    delete window;
    return gallery.isEmpty() ? 0 : 1;
  }
  const QPointer<talmaro::TfmMainLVC> alive(window);
  window->show();
  if (!gallery.isEmpty()) RunGalleryWhenStarted(alive, gallery, 0);
  const int result = app.exec();
  delete alive.data();  // when it was not closed (and freed) before
  // A start-up that ended the program before the gallery ran fails it.
  if (!gallery.isEmpty() && !galleryRan) {
    std::fprintf(stderr, "gallery: fmMainLVC did not open\n");
    return 1;
  }
  return result;
}
