// framesim: the simulated frame controller as a program, for the demo and
// for trying the programs without a matrix frame.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "framesim/FrameFtp.h"
#include "framesim/FrameSimulator.h"

namespace {

// A signal reaches the event loop through this pipe, and the program ends
// as after a normal return: the FTP server stopped, the temporary folder
// removed.
int gSignalPipe[2] = {-1, -1};

// Runs inside the signal context, where only async-signal-safe calls such as write() may be made;
// the printing and quitting are therefore left to the notifier in main. The one byte carries the
// signal number: SIGTERM, 15 on Linux, is read back there as 15.
void OnSignal(int number) {
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
}

// Every signal that ends a program ends this one in order, whatever the
// shell that started it made of them (a script's background job starts
// with SIGINT ignored).
bool EndOnSignals() {
  // The pipe has to exist before any handler is installed, since OnSignal writes to its second
  // end. Non-blocking mode keeps the handler from hanging on a full pipe, and close-on-exec keeps
  // both ends out of programs started from this one.
  if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // System calls such as read() and write() that a signal interrupts are resumed instead of
  // failing with EINTR in code that may not expect it.
  action.sa_flags = SA_RESTART;
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    if (::sigaction(number, &action, nullptr) != 0) return false;
  return true;
}

}  // namespace

// Values that main itself refuses, and a state file that cannot be read, return 2 before any port
// is opened; failures of the system, such as a port that is taken, return 1.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("framesim"));
  // Nothing may run between a failure in here and perror, which takes the reason from errno as
  // pipe2 or sigaction left it.
  if (!EndOnSignals()) {
    std::perror("framesim: signals");
    return 1;
  }
  // Needs the application object for its event handling and the pipe's real descriptor, which is
  // -1 until EndOnSignals has run. A signal that comes during the set-up below leaves its byte in
  // the pipe, so it is not lost but handled once events are processed.
  QSocketNotifier signalled(gSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(&signalled, &QSocketNotifier::activated, &app, [&app] {
    char number = 0;
    if (::read(gSignalPipe[0], &number, 1) == 1) std::printf("framesim: ended by signal %d\n", number);
    std::fflush(stdout);
    app.quit();
  });
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Simulated frame controller"));
  parser.addHelpOption();
  const QCommandLineOption listen({QStringLiteral("listen")}, QStringLiteral("Address to listen on."),
                                  QStringLiteral("address"), QStringLiteral("0.0.0.0"));
  const QCommandLineOption port({QStringLiteral("port")}, QStringLiteral("Command port."), QStringLiteral("port"),
                                QStringLiteral("2000"));
  const QCommandLineOption timePort({QStringLiteral("timeport")}, QStringLiteral("Clock port."), QStringLiteral("port"),
                                    QStringLiteral("2008"));
  const QCommandLineOption kalive({QStringLiteral("kalive")}, QStringLiteral("KALIVE interval in ms (0: none)."),
                                  QStringLiteral("ms"), QStringLiteral("1000"));
  // The loopback default keeps datagrams on this machine even though the command port listens on
  // every IPv4 interface by default; stations elsewhere need this option.
  const QCommandLineOption vuTarget({QStringLiteral("vu-target")},
                                    QStringLiteral("Address VU and MXPROT datagrams go to."), QStringLiteral("address"),
                                    QStringLiteral("127.0.0.1"));
  const QCommandLineOption vuPort({QStringLiteral("vu-port")}, QStringLiteral("Port of the VU datagrams."),
                                  QStringLiteral("port"), QStringLiteral("2000"));
  const QCommandLineOption protectPort({QStringLiteral("protect-port")},
                                       QStringLiteral("Port of the MXPROT datagrams."), QStringLiteral("port"),
                                       QStringLiteral("2001"));
  const QCommandLineOption vuInterval({QStringLiteral("vu-interval")},
                                      QStringLiteral("Interval of VU levels of the active meters in ms (0: none)."),
                                      QStringLiteral("ms"), QStringLiteral("200"));
  const QCommandLineOption state({QStringLiteral("state")}, QStringLiteral("Matrix state file."),
                                 QStringLiteral("file"));
  const QCommandLineOption closeMode(
      {QStringLiteral("close-connections")},
      QStringLiteral("Close every accepted connection \"at-once\" or \"after-hello\" (a controller in trouble)."),
      QStringLiteral("when"));
  const QCommandLineOption ftp({QStringLiteral("ftp")},
                               QStringLiteral("Serve the frame's FTP folders too (python3-pyftpdlib, user \"root\")."));
  const QCommandLineOption ftpPort(
      {QStringLiteral("ftp-port")},
      QStringLiteral("FTP port (a frame's is 21, which needs root; the programs' [FTP] Port names another)."),
      QStringLiteral("port"), QStringLiteral("21"));
  const QCommandLineOption ftpRoot({QStringLiteral("ftp-root")},
                                   QStringLiteral("Folder the FTP server serves (default: a temporary one)."),
                                   QStringLiteral("folder"));
  const QCommandLineOption ftpData({QStringLiteral("ftp-data")},
                                   QStringLiteral("Data folder whose .zdb files the frame holds."),
                                   QStringLiteral("folder"));
  const QCommandLineOption ftpPassword({QStringLiteral("ftp-password")},
                                       QStringLiteral("Password of the FTP user \"root\"."), QStringLiteral("password"),
                                       QStringLiteral("talmaro"));
  const QCommandLineOption dropOn(
      {QStringLiteral("drop-on")},
      QStringLiteral("Drop the station after \"ACTIVENEWCFG\" or \"ACTIVECFG\" (a controller that resets itself)."),
      QStringLiteral("word"));
  const QCommandLineOption swapRoot({QStringLiteral("swap-root")},
                                    QStringLiteral("FTP root whose matrix.new becomes matrix on ACTIVENEWCFG (default: "
                                                   "the --ftp folder when served)."),
                                    QStringLiteral("folder"));
  parser.addOptions({listen, port, timePort, kalive, vuTarget, vuPort, protectPort, vuInterval, state, closeMode, ftp,
                     ftpPort, ftpRoot, ftpData, ftpPassword, dropOn, swapRoot});
  // Ends the program by itself on --help or on an option it does not know, so the code below sees
  // only known options.
  parser.process(app);

  talmaro::sim::TFrameSimulator sim;
  if (parser.isSet(closeMode)) {
    const QString when = parser.value(closeMode);
    if (when == QLatin1String("at-once")) {
      sim.SetCloseMode(talmaro::sim::TCloseMode::AtOnce);
    } else if (when == QLatin1String("after-hello")) {
      sim.SetCloseMode(talmaro::sim::TCloseMode::AfterHello);
    } else {
      std::fprintf(stderr, "framesim: --close-connections takes at-once or after-hello\n");
      return 2;
    }
  }
  // The option may be repeated: "--drop-on ACTIVENEWCFG --drop-on ACTIVECFG" sets both flags.
  for (const QString& word : parser.values(dropOn)) {
    if (word == QLatin1String("ACTIVENEWCFG")) {
      sim.DropOnActivateNewConfig = true;
    } else if (word == QLatin1String("ACTIVECFG")) {
      sim.DropOnActiveConfig = true;
    } else {
      std::fprintf(stderr, "framesim: --drop-on takes ACTIVENEWCFG or ACTIVECFG\n");
      return 2;
    }
  }
  if (parser.isSet(swapRoot)) sim.SwapRoot = parser.value(swapRoot);
  // The state is filled before Start, so that no station can connect to a half-loaded matrix.
  // Without the option it keeps its defaults.
  if (parser.isSet(state)) {
    QString error;
    if (!sim.State.LoadFromFile(parser.value(state), &error)) {
      std::fprintf(stderr, "framesim: %s\n", qPrintable(error));
      return 2;
    }
  }
  if (!sim.Start(QHostAddress(parser.value(listen)), static_cast<quint16>(parser.value(port).toUInt()),
                 static_cast<quint16>(parser.value(timePort).toUInt()))) {
    std::fprintf(stderr, "framesim: cannot listen on %s ports %s and %s: %s\n", qPrintable(parser.value(listen)),
                 qPrintable(parser.value(port)), qPrintable(parser.value(timePort)), qPrintable(sim.ListenError()));
    return 1;
  }
  sim.SetDatagramTarget(QHostAddress(parser.value(vuTarget)), static_cast<quint16>(parser.value(vuPort).toUInt()),
                        static_cast<quint16>(parser.value(protectPort).toUInt()));
  // A station takes datagrams only from its controller's address: they
  // leave from the address the command channel listens on.
  const QHostAddress listenAddress(parser.value(listen));
  if (listenAddress != QHostAddress(QHostAddress::AnyIPv4) && listenAddress != QHostAddress(QHostAddress::Any) &&
      !sim.BindDatagramSource(listenAddress)) {
    std::fprintf(stderr, "framesim: cannot send datagrams from %s\n", qPrintable(parser.value(listen)));
    return 1;
  }
  // With the defaults of 1000 and 200 ms there are five VU ticks to each KALIVE interval. The
  // timers behind both fire only while events are processed.
  sim.SetKeepAliveInterval(parser.value(kalive).toInt());
  sim.SetVuInterval(parser.value(vuInterval).toInt());
  // Prints the ports the simulator reports rather than the options, because port 0 asks for a free
  // one that the caller can learn only here.
  std::printf("framesim: command port %u, clock port %u\n", sim.CommandPort(), sim.TimePort());
  // Declared before frameFtp so that it is destroyed after it: the server is gone before its
  // folder is removed. A folder given with --ftp-root is not touched by this clean-up.
  QTemporaryDir ftpTemp;
  talmaro::sim::TFrameFtp frameFtp;
  if (parser.isSet(ftp)) {
    const QString root = parser.isSet(ftpRoot) ? parser.value(ftpRoot) : ftpTemp.path();
    // An explicit --swap-root wins; otherwise the swap works on the very folder being served, so
    // that what a client uploads is what ACTIVENEWCFG activates. With neither --ftp nor
    // --swap-root, SwapRoot stays empty and nothing is swapped.
    if (!parser.isSet(swapRoot)) sim.SwapRoot = root;
    if (!frameFtp.Start(parser.value(listen), static_cast<quint16>(parser.value(ftpPort).toUInt()), root,
                        parser.value(ftpPassword), parser.value(ftpData))) {
      std::fprintf(stderr, "framesim: %s\n", qPrintable(frameFtp.Error()));
      return 1;
    }
    std::printf("framesim: FTP port %u, folder %s%s\n", frameFtp.Port(), qPrintable(root),
                qPrintable(talmaro::sim::TFrameFtp::RemoteFolder()));
  }
  // Output to a pipe or file is block-buffered, so without this a script waiting for the port
  // lines would not see them while the program runs.
  std::fflush(stdout);
  // Returns 0 after the notifier's quit(), so an end by signal counts as success, and the locals
  // are then destroyed in reverse order: frameFtp, ftpTemp, and later sim.
  return app.exec();
}
