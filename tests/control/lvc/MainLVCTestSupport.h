#pragma once
// The operator program's main window on a private program folder: the demo
// data folder (built once per test run, copied for each test) in "matrix/",
// a settings file, and the window made with the test's command line. The
// program's end is counted instead of quitting the test run. Online tests
// add the simulated controller (on 127.0.0.2, which the scripted ping
// answers) and an FTP server for the frame's files.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <memory>

#include "common/SettingsKeys.h"
#include "control/core/udmSQLEngineLVC.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/uMainLVC.h"
#include "control/views/zolHistory.h"
#include "database/SqlHelpers.h"
#include "database_ui/uLogin.h"
#include "demodata/DemoData.h"
#include "framesim/FrameSimulator.h"
#include "platform/IniFile.h"
#include "support/RealProgram.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedProbe.h"
#include "support/TestUtil.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/db/DemoFolder.h"
#include "support/db/SecurityTestSupport.h"
#include "support/servers/FtpServer.h"
#include "transfer/FrameFolders.h"

namespace talmaro::test {

// Presses a window's own control (a button or a menu entry) as a person
// does.
inline void PressViewControl(QObject* control) {
  if (auto* button = qobject_cast<QAbstractButton*>(control))
    button->click();
  else if (auto* action = qobject_cast<QAction*>(control))
    action->trigger();
  else
    ADD_FAILURE() << "no control to press";
}

// The frame of the online tests.
inline const QString kFrameHost = QStringLiteral("127.0.0.2");
inline const QString kFrameFolder = framefolder::Live;
// What a station is told once the frame's databases took the place of its
// own, which the configuration backup Backup (its path) keeps.
inline QString ReplacedNotice(const QString& backup) {
  return QStringLiteral(
             "This station now works on the frame's configuration: its databases were replaced by those of the "
             "frame, and the databases it held before are kept in the configuration backup %1.")
      .arg(backup);
}
// The configuration backups in the program folder's "Backup/", by name
// (the oldest first), as paths.
inline QStringList ConfigurationBackups(const QString& programFolder) {
  const QDir dir(programFolder + QStringLiteral("/Backup"));
  QStringList paths;
  for (const QString& name : dir.entryList({QStringLiteral("BCK-*.Talmaro")}, QDir::Files, QDir::Name))
    paths << dir.filePath(name);
  return paths;
}

class MainLVCTest : public DemoProgramTest<TfmMainLVC> {
 public:
  MainLVCTest() : DemoProgramTest(QStringLiteral("TalmaroLVC")) {}
  void SetUp() override {
    DemoProgramTest::SetUp();
    settings["REGISTRY/UPDATED"] = QStringLiteral("1");
    settings["CONTROLLER/Connect"] = QStringLiteral("0");
    settings["KEY HOOK/Active"] = QStringLiteral("0");
  }
  void TearDown() override {
    Close();
    sim.reset();
    ftp.Stop();
    DemoProgramTest::TearDown();
  }

  // The window of class W the main window's entry opened (the last one of
  // the class on the desk or floating); null when none.
  template <class W>
  W* Opened(const char* entry) {
    window->Entry(QString::fromLatin1(entry))->trigger();
    W* found = nullptr;
    for (QWidget* w : window->ViewForms())
      if (auto* v = qobject_cast<W*>(w)) found = v;
    return found;
  }

  // The active book's file (the demo's only book).
  QString BookFile() const { return Matrix() + QStringLiteral("/Book1.zdb"); }
  void Book(const QStringList& statements) { ExecOnFile(BookFile(), statements); }

  // The settings file, with the frame's FTP port: the test's own setting,
  // else the port of ftp (or closedFtp while it does not run).
  void WriteSettings() {
    IniFile ini(program.file(QStringLiteral("TalmaroLVC.INI")));
    ini.SetValue(QString::fromLatin1(ini::FtpPort.section), QString::fromLatin1(ini::FtpPort.key),
                 QString::number(ftp.Running() ? ftp.Port() : closedFtp.port()));
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
      ini.SetValue(it.key().section('/', 0, 0), it.key().section('/', 1), it.value());
    ini.Save();
  }

  // The window made with these parameters (after the program's name); its
  // start-up then runs as on its first showing.
  TfmMainLVC* Make(const QStringList& parameters) {
    WriteSettings();
    TMainLVCOptions options;
    options.Arguments = QStringList{QStringLiteral("TalmaroLVC")} + parameters;
    options.RequestTerminate = [this] { ++terminations; };
    window = new TfmMainLVC(options);
    return window;
  }
  TfmMainLVC* Start(const QStringList& parameters = {QString::fromLatin1(demo::UserName), QString()}) {
    Make(parameters);
    if (window && !window->TerminateRequested()) {
      window->show();
      window->FormActivate();
    }
    return window;
  }
  bool Closed() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
  }

  // --- the real program ---------------------------------------------------------

  QString LockFile() const { return Matrix() + QLatin1Char('/') + TdmSQLEngineLVC::LockFileName(); }
  // The real program started in the test's program folder with the test's
  // settings; true once it holds the data folder (its process id in the
  // lock file), which it takes before it looks for the frame or opens a
  // database.
  bool StartRealProgram(RealProgram& real, const QStringList& parameters) {
    WriteSettings();
    if (!real.Start(parameters)) return false;
    const QByteArray pid = QByteArray::number(real.Pid());
    const bool holds = WaitUntil(
        [&] {
          QFile lock(LockFile());
          return (lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed() == pid) || !real.Running();
        },
        30000);
    EXPECT_TRUE(holds && real.Running()) << "the program did not take its data folder; it said:\n"
                                         << real.ErrorOutput().constData();
    return holds && real.Running();
  }

  // --- online -------------------------------------------------------------------

  // The simulated controller on the frame's address (or another one) and
  // the settings that lead the link to it. It says it is alive every
  // second, as a frame does: a station that hears nothing for its
  // keep-alive limit ([CONTROLLER] KALIVE_TimeOut, 5 s) takes the link for
  // lost, and a test's own steps on a busy machine may take that long.
  sim::TFrameSimulator& StartSim(const QString& host = kFrameHost) {
    sim = std::make_unique<sim::TFrameSimulator>();
    EXPECT_TRUE(sim->Start(QHostAddress(host), 0, 0)) << sim->ListenError().toStdString();
    sim->SetKeepAliveInterval(1000);
    settings["CONTROLLER/Connect"] = QStringLiteral("1");
    settings["CONTROLLER/PORT"] = QString::number(sim->CommandPort());
    settings["CONTROLLER/TIMEPORT"] = QString::number(sim->TimePort());
    probe->answering = {host};
    return *sim;
  }
  // The frame's FTP server holding this station's marker (no fetch at
  // start-up).
  void StartFtp(bool withMarker = true) {
    FtpServer::Options options;
    options.address = kFrameHost;
    options.password = QString::fromLatin1(ini::FtpPassword.def);
    ASSERT_TRUE(ftp.Start(options)) << ftp.Error().toStdString();
    ftp.MakeFolder(kFrameFolder);
    if (withMarker) ftp.Write(kFrameFolder + QStringLiteral("/") + QSysInfo::machineHostName() + ".LVC", QByteArray());
  }
  // Online start-up against the simulated controller: demo user, the frame's
  // address on the command line.
  TfmMainLVC* StartOnline() { return Start({QString::fromLatin1(demo::UserName), QString(), kFrameHost}); }
  // The decoded fields of the lines the controller received with a word.
  QList<QByteArray> Received(const QByteArray& word) const {
    QList<QByteArray> out;
    for (const sim::TSimLine& line : sim->ReceivedWord(word)) out << line.Fields;
    return out;
  }
  bool WaitForWord(const QByteArray& word, int count = 1, int ms = kOnlineWaitMs) {
    return WaitUntil([&] { return sim->ReceivedWord(word).size() >= count; }, ms);
  }
  // The link shows CONNECTED: the controller answered the station.
  bool WaitConnected() {
    return WaitUntil([&] { return window->LinkState() == lsConnected; }, kOnlineWaitMs);
  }

  // --- the book -------------------------------------------------------------------

  // The id, and the hardware id, of a demo line by name.
  int LineId(const QString& name) { return LineColumn("IdLogicLine", name); }
  int LineHwId(const QString& name) { return LineColumn("IdHwLogicLine", name); }
  int LineColumn(const char* column, const QString& name) {
    return SqlValue(window->SQLEngine()->ConnBook(),
                    QStringLiteral("SELECT %1 FROM LogicLines WHERE Name = ?").arg(QLatin1String(column)), {name})
        .toInt();
  }
  // The rows of StatusConnections as "input>output" for connected rows.
  QString StatusRows() {
    return QueryRows(
        window->SQLEngine()->ConnBook(),
        QStringLiteral("SELECT InputLine, OutputLine FROM StatusConnections WHERE Connected <> 0 ORDER BY 1, 2"));
  }

  QMap<QString, QString> settings;
  ScopedProbe probe;
  FtpServer ftp;
  // The FTP port of a frame whose FTP nobody serves.
  ClosedTcpPort closedFtp;
  std::unique_ptr<sim::TFrameSimulator> sim;
};

// TalmaroLVC online against the simulated controller, with the FTP server
// its start-up reads the configuration from.
class MainLVCConnectedTest : public MainLVCTest {
 public:
  void SetUp() override {
    MainLVCTest::SetUp();
    StartFtp();
    StartSim();
  }
  // Started and synchronised: the link shows CONNECTED.
  void StartConnected() {
    ASSERT_TRUE(StartOnline());
    ASSERT_TRUE(window->Started);
    ASSERT_TRUE(WaitConnected()) << window->LinkState();
  }
};

}  // namespace talmaro::test
