// TalmaroLVC: the real-time control program.
//
//   TalmaroLVC [USER [PASSWORD [CONTROLLER-ADDRESS]]]
//   TalmaroLVC --gallery FOLDER [USER [PASSWORD [CONTROLLER-ADDRESS]]]
//   TalmaroLVC --sweep [USER [PASSWORD [CONTROLLER-ADDRESS]]]
//
// Without parameters the user logs on in the logon dialog. With --gallery
// the program starts as usual, saves a picture of every window in FOLDER
// (see control/lvc/LvcGallery.h) and ends: exit code 0 when every window
// opened, 1 otherwise, with the names of those that did not on standard
// error. With --sweep it opens its windows as a person does instead and,
// under a window manager, checks where each opens (TLvcGallery::Sweep): exit
// code 0 when each opened where it should, 1 otherwise, with what was found
// on standard error.
//
// A start-up that ends the program for a refusal ends it with a non-zero
// code and the reason on standard error: 1 when the command line's user
// and password are refused, 2 when another TalmaroLVC works on the data
// folder, 3 when the kernel or the active book cannot be used, 4 when
// nothing can be written into the data folder, 5 when another program
// holds the kernel or the active book locked and the start was not tried
// again.
//
// SIGTERM (a logout, a shutdown), SIGHUP and SIGINT close the program as
// its close does, without questions.

#include <QApplication>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <cstdio>

#include "common/udmResources.h"
#include "control/lvc/LvcGallery.h"
#include "control/lvc/uMainLVC.h"
#include "platform/CloseSignals.h"
#include "platform/DialogService.h"
#include "platform/PlatformLog.h"
#include "platform/ProcessHeap.h"
#include "platform/TempFolders.h"
#include "ui/TitleFit.h"
#include "ui/WindowDialogs.h"
#include "ui/WindowGallery.h"

namespace {

// The refusal that ends the start-up, said on standard error.
int Refused(int code, const QString& reason) {
  if (code != 0) talmaro::SayRefusedStart(code, reason);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  talmaro::KeepFreedHeap();
  talmaro::LetThreadsLeaveAtExit();
  // What the log says behind a refusal stays off standard error unless
  // asked for.
  talmaro::SetProgramLogDefaults();
  QApplication app(argc, argv);
  // Its questions and messages in boxes over its windows.
  talmaro::SetDialogService(std::make_unique<talmaro::TWindowDialogs>());
  // The links to the frames' controllers are direct connections on the
  // studio network: the desktop's proxy configuration is never asked for
  // them.
  QNetworkProxyFactory::setUseSystemConfiguration(false);
  app.setApplicationName(QStringLiteral("TalmaroLVC"));
  app.setApplicationVersion(QStringLiteral(TALMARO_VERSION_STRING));
  // The main window's caption: its title is then shown once, not followed
  // by a second name of the program.
  app.setApplicationDisplayName(talmaro::TfmMainLVC::Caption());
  // Every window opens at its size (wide enough for its title as the
  // desktop's frame shows it) and in its place, inside the screen.
  talmaro::FitWindowsAsTheyOpen(app);
  talmaro::TCloseSignals closeSignals;
  QObject::connect(&closeSignals, &talmaro::TCloseSignals::CloseRequested, &app,
                   [] { talmaro::EndWithoutQuestions(); });
  // What a run killed in the middle of a task left in the temporary folder.
  talmaro::RemoveTempLeftovers();
  talmaro::TdmResources resources;
  talmaro::dmResources = &resources;
  talmaro::TMainLVCOptions options;
  options.Resources = &resources;
  const QString gallery = talmaro::TakeGalleryFolder(options.Arguments);
  const bool sweep = talmaro::TakeSweepOption(options.Arguments);
  // A gallery or a sweep: run on the program, which then ends.
  const bool tour = !gallery.isEmpty() || sweep;
  auto* window = new talmaro::TfmMainLVC(options);
  if (window->TerminateRequested() || closeSignals.Received() != 0) {
    // Refused, or asked to end while the window was made: the window closes
    // without being shown.
    const int code = window->ExitCode();
    const QString reason = window->ExitReason();
    delete window;
    Refused(code, reason);
    return !tour || code != 0 ? code : 1;
  }
  // The window may be gone by the time the event loop ends.
  int refused = 0;
  QString reason;
  QObject::connect(window, &talmaro::TfmMainLVC::ProgramEnds, &app, [&](int code, const QString& why) {
    refused = code;
    reason = why;
  });
  const QPointer<talmaro::TfmMainLVC> alive(window);
  window->show();
  if (tour) {
    talmaro::TGalleryRun run;
    run.MainName = QStringLiteral("fmMainLVC");
    run.Started = [alive] { return alive && alive->Started; };
    run.Stopped = [alive] { return !alive || alive->TerminateRequested(); };
    run.Save = [alive, gallery] { return talmaro::TLvcGallery(*alive).Save(gallery); };
    if (sweep) {
      run.Prefix = QStringLiteral("sweep");
      run.Save = [alive] { return talmaro::TLvcGallery(*alive).Sweep(); };
    }
    talmaro::RunGalleryWhenStarted(run);
  }
  const int result = app.exec();
  // When it was not closed (and freed) before: its close, which asks
  // nothing, closes the databases and gives the data folder back.
  delete alive.data();
  // A start-up that ended the program before the gallery ran fails it.
  if (refused != 0) return Refused(refused, reason);
  if (tour && !talmaro::GalleryRan()) return talmaro::GalleryNotStarted(QStringLiteral("fmMainLVC"));
  return result;
}
