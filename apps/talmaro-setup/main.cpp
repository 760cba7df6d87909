// TalmaroSetup: the configuration program.
//
//   TalmaroSetup                          logon dialog (or the account's name)
//   TalmaroSetup 1 USER PASSWORD          silent logon ("EMPTY": no password)
//   TalmaroSetup 2 SUBFOLDER/             data folder beside the program
//   TalmaroSetup 3 FOLDER/ NUMBER [FLAG]  unattended send of book 1, then end:
//                                         exit code 0 when it got through,
//                                         3 when the kernel or the book
//                                         cannot be used, 5 when another
//                                         program holds one locked, else 1;
//                                         the reason in one line on
//                                         standard error
//   A kernel that cannot be used ends a start with windows with exit code 3,
//   one that another program holds locked (and no retry) with 5, each with
//   the reason on standard error.
//   TalmaroSetup --gallery FOLDER [...]   a picture of every window in FOLDER
//   TalmaroSetup --sweep [...]            where each window opens, checked
//
// With --gallery the program starts as usual on the other parameters,
// saves a picture of every window in FOLDER (see setup/shell/SetupGallery.h)
// and ends: exit code 0 when every window opened, 1 otherwise, with the
// names of those that did not on standard error. With --sweep it opens its
// windows as a person does instead and, under a window manager, checks
// where each opens (TSetupGallery::Sweep): exit code 0 when each opened
// where it should, 1 otherwise, with what was found on standard error.
//
// SIGTERM (a logout, a shutdown), SIGHUP and SIGINT close the program
// without questions, as its close would after "Really exit?" answered Yes
// with nothing else asked; an unattended send stops at its next step and
// ends with exit code 1.
//
// The command line is read once, here, into a TSetupCommandLine that both
// the unattended send and the main window follow. The unattended send
// builds no window at all: it runs under a GUI application without a screen
// (the dictionary's pictures need one), where Qt refuses any widget.

#include <QApplication>
#include <QGuiApplication>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <cstdio>

#include "common/udmResources.h"
#include "database/udmSQLEngine.h"
#include "platform/CloseSignals.h"
#include "platform/DialogService.h"
#include "platform/PlatformLog.h"
#include "platform/ProcessHeap.h"
#include "platform/TempFolders.h"
#include "setup/send/SendFeedback.h"
#include "setup/send/SendSession.h"
#include "setup/send/SetupCommandLine.h"
#include "setup/send/UnattendedSend.h"
#include "setup/shell/SetupGallery.h"
#include "setup/shell/SetupModule.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/SetupWindows.h"
#include "setup/shell/uMainSetup.h"
#include "ui/TitleFit.h"
#include "ui/WindowDialogs.h"
#include "ui/WindowGallery.h"
#include "ui/uLoadApp.h"
#include "ui/uProgress.h"

namespace {

void NameApplication(QCoreApplication& app) {
  app.setApplicationName(QStringLiteral("TalmaroSetup"));
  app.setApplicationVersion(QStringLiteral(TALMARO_VERSION_STRING));
  // The links to the frames' controllers are direct connections on the
  // studio network: the desktop's proxy configuration is never asked for
  // them.
  QNetworkProxyFactory::setUseSystemConfiguration(false);
}

// The unattended send (mode 3): no display, no window, no question anyone
// must answer (the dialog service answers on standard error); the progress
// records go to the channel "TfmSendConfigs".
int RunUnattended(int argc, char** argv, const talmaro::TSetupCommandLine& line) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  NameApplication(app);
  talmaro::SetDialogService(std::make_unique<talmaro::TUnattendedDialogs>());
  // A close signal stops the send at its next step.
  const talmaro::TCloseSignals closeSignals;
  // What a run killed in the middle of a send left in the temporary folder.
  talmaro::RemoveTempLeftovers();
  talmaro::TdmResources resources;
  talmaro::dmResources = &resources;
  talmaro::TSendSession session;
  talmaro::TUnattendedSendFeedback feedback;
  int exitCode = talmaro::uecSent;
  const QString failure = talmaro::RunUnattendedSend(line, session, feedback, &exitCode);
  // A scheduler that started the unattended send learns that it failed, in
  // one line.
  if (!failure.isEmpty()) {
    std::fprintf(stderr, "TalmaroSetup: the unattended send failed: %s\n",
                 talmaro::OneLine(failure).toLocal8Bit().constData());
    return exitCode != talmaro::uecSent ? exitCode : talmaro::uecFailed;
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  talmaro::KeepFreedHeap();
  talmaro::LetThreadsLeaveAtExit();
  // What the log says behind a refusal stays off standard error unless
  // asked for.
  talmaro::SetProgramLogDefaults();
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const QString gallery = talmaro::TakeGalleryFolder(arguments);
  const bool sweep = talmaro::TakeSweepOption(arguments);
  // A gallery or a sweep: run on the program, which then ends.
  const bool tour = !gallery.isEmpty() || sweep;
  const talmaro::TSetupCommandLine commandLine = talmaro::TSetupCommandLine::Parse(arguments);
  if (commandLine.Mode == 3) return RunUnattended(argc, argv, commandLine);
  QApplication app(argc, argv);
  // Its questions and messages in boxes over its windows.
  talmaro::SetDialogService(std::make_unique<talmaro::TWindowDialogs>());
  NameApplication(app);
  app.setApplicationDisplayName(QStringLiteral("Talmaro Setup"));
  // Every window opens at its size (wide enough for its title as the
  // desktop's frame shows it) and in its place, inside the screen.
  talmaro::FitWindowsAsTheyOpen(app);
  talmaro::TCloseSignals closeSignals;
  QObject::connect(&closeSignals, &talmaro::TCloseSignals::CloseRequested, &app,
                   [] { talmaro::EndWithoutQuestions(); });
  // What a run killed in the middle of a send left in the temporary folder.
  talmaro::RemoveTempLeftovers();
  // The first activation of the main window frees it; the main window owns
  // it once it is made.
  const QPointer<talmaro::TfmLoadApp> splash = new talmaro::TfmLoadApp(false);
  splash->SetMax(10);
  splash->SetStatus(QStringLiteral("Loading Resources"));
  splash->SetProgress(2);
  talmaro::TdmResources resources;
  talmaro::dmResources = &resources;
  splash->SetStatus(QStringLiteral("Loading SQL Engine"));
  splash->SetProgress(3);
  // What the program opens; its windows are handed the session.
  talmaro::TSetupSession session;
  session.Resources = &resources;
  session.Engine = std::make_unique<talmaro::TdmSQLEngine>();
  talmaro::InstallSetupWindows(session);
  splash->SetProgress(4);
  splash->SetStatus(QStringLiteral("Loading User Interface"));
  splash->SetProgress(5);
  talmaro::TMainSetupOptions options;
  options.Splash = splash;
  options.CommandLine = commandLine;
  // Nobody watches a gallery run: the pause that lets a person see a
  // module's opening would only make it longer.
  if (tour) options.BusyWaitMs = 0;
  auto* window = new talmaro::TfmMainSetup(session, options);
  if (window->TerminateRequested() || session.Engine->TerminateRequested) {
    delete window;
    return !tour ? 0 : talmaro::GalleryNotStarted(QStringLiteral("TfmMainSetup"));
  }
  // Asked to end while the window was made: it closes without being shown.
  if (closeSignals.Received() != 0) {
    window->CloseWithoutQuestions();
    delete window;
    return 0;
  }
  if (splash) {
    splash->SetStatus(QStringLiteral("Starting application"));
    splash->SetProgress(6);
  }
  talmaro::TfmProgress progress;
  const QPointer<talmaro::TfmMainSetup> alive(window);
  window->show();
  if (tour) {
    talmaro::TGalleryRun run;
    run.MainName = QStringLiteral("TfmMainSetup");
    run.Started = [alive] { return alive && alive->Started; };
    run.Stopped = [alive, &session] {
      return !alive || alive->TerminateRequested() || alive->Closed() || session.Engine->TerminateRequested;
    };
    run.Save = [alive, gallery] { return talmaro::TSetupGallery(*alive).Save(gallery); };
    if (sweep) {
      run.Prefix = QStringLiteral("sweep");
      run.Save = [alive] { return talmaro::TSetupGallery(*alive).Sweep(); };
    }
    talmaro::RunGalleryWhenStarted(run);
  }
  const int result = app.exec();
  if (alive && closeSignals.Received() != 0) alive->CloseWithoutQuestions();
  const int refused = alive ? alive->RefusedExitCode() : 0;
  const QString reason = alive ? alive->RefusedReason() : QString();
  delete alive.data();
  if (refused != 0) {
    talmaro::SayRefusedStart(refused, reason);
    return refused;
  }
  // A start-up that ended the program before the gallery ran fails it.
  if (tour && !talmaro::GalleryRan()) return talmaro::GalleryNotStarted(QStringLiteral("TfmMainSetup"));
  return result;
}
