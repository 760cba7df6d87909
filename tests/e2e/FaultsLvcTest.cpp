// TalmaroLVC's faults: the controller's link dropping in the middle of a
// take, and a frame whose FTP server refuses the databases a station
// fetches at its start. The window runs on a copy of the demo data folder
// against a simulated controller and a real FTP server.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <optional>
#include <utility>

#include "control/core/udmLVCStatus.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "e2e/FaultsSupport.h"
#include "support/ArchiveTestUtil.h"

namespace talmaro::test {
namespace {

using faults::FrameAt;

class FaultsLvc : public MainLVCTest {
 public:
  // The frame of each test has an address of its own.
  void StartFrame(const QString& host, const FtpServer::Options& ftpOptions, bool marker) {
    host_ = host;
    ASSERT_TRUE(ftp.Start(ftpOptions)) << ftp.Error().toStdString();
    ftp.MakeFolder(kFrameFolder);
    if (marker) ftp.Write(MarkerPath(), QByteArray());
    StartSim(host);
  }
  TfmMainLVC* StartOnlineAt() { return Start({QString::fromLatin1(demo::UserName), QString(), host_}); }
  static QString MarkerPath() { return kFrameFolder + QLatin1Char('/') + QSysInfo::machineHostName() + ".LVC"; }

  static void Select(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
  }
  void Pick(const QString& input, const QString& output) {
    Select(window->cbInputGroup, QString::fromLatin1(demo::StudioGroup));
    Select(window->cbOutputGroup, QString::fromLatin1(demo::StudioGroup));
    Select(window->cbInput, input);
    Select(window->cbOutput, output);
  }
  bool Shows(int in, int out) { return window->LVCStatus()->CrossPoints().Find(in, out) != nullptr; }

  // The frame's packed kernel and book: the local ones, the kernel's frames
  // renamed "FromFrame".
  std::pair<QByteArray, QByteArray> FrameDatabases() {
    TempDir frameData;
    QFile::copy(KernelFile(), frameData.file(QStringLiteral("Kernel.zdb")));
    QFile::copy(BookFile(), frameData.file(QStringLiteral("Book1.zdb")));
    ExecOnFile(frameData.file(QStringLiteral("Kernel.zdb")), {QStringLiteral("UPDATE Rack SET Name = 'FromFrame'")});
    return {MakeArchive({{QStringLiteral("Kernel.zdb"), frameData.read(QStringLiteral("Kernel.zdb"))}}),
            MakeArchive({{QStringLiteral("Book1.zdb"), frameData.read(QStringLiteral("Book1.zdb"))}})};
  }
  void ServeDatabases(const std::pair<QByteArray, QByteArray>& packed) {
    ftp.Write(kFrameFolder + QStringLiteral("/Kernel.cfg"), packed.first);
    ftp.Write(kFrameFolder + QStringLiteral("/book1.cfg"), packed.second);
  }
  static inline const QString kRackNames = QStringLiteral("SELECT Name FROM Rack ORDER BY IdRack");

 protected:
  QString host_;
};

// The frame takes the crosspoint and falls off the line before it can
// answer: the window shows nothing it was not told, says the link is gone,
// and once the frame is back it learns what the frame made and takes again.
TEST_F(FaultsLvc, ATakeWhileTheLinkDropsShowsOnlyWhatTheFrameReports) {
  StartFrame(FrameAt(1), faults::FrameFtp(FrameAt(1)), true);
  ASSERT_TRUE(StartOnlineAt());
  ASSERT_TRUE(window->Started);
  ASSERT_TRUE(WaitConnected()) << window->LinkState();
  const int cd = LineHwId(QStringLiteral("CD Player"));
  const int monitor = LineHwId(QStringLiteral("Studio Monitor"));
  const quint16 port = sim->CommandPort(), timePort = sim->TimePort();

  // The controller goes quiet, and its link drops right after the take
  // reached it.
  bool dropped = false;
  // The hook goes with this scope, before what it refers to.
  QObject scope;
  QObject::connect(sim.get(), &sim::TFrameSimulator::LineReceived, &scope, [&](const sim::TSimLine& line) {
    if (line.Word != "CROSSPOINT" || dropped) return;
    dropped = true;
    QTimer::singleShot(0, sim.get(), [&] {
      sim->StopListening();
      sim->DropStations();
    });
  });
  sim->SetSilent(true);
  Pick(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor"));
  window->btTake->click();
  ASSERT_TRUE(WaitUntil([&] { return dropped && window->LinkState() == lsNotConnected; }));
  EXPECT_EQ(window->StatusBarModel().Look(spLinkState, QDateTime::currentDateTime()).Text,
            QStringLiteral("NOT CONNECTED"));
  EXPECT_FALSE(Shows(cd, monitor)) << "no answer came";
  EXPECT_TRUE(StatusRows().isEmpty()) << StatusRows().toStdString();

  // The frame is back: the link comes up again, and the synchronisation
  // brings the crosspoint the frame did make.
  sim->SetSilent(false);
  ASSERT_TRUE(sim->ResumeListening()) << sim->ListenError().toStdString();
  ASSERT_EQ(sim->CommandPort(), port);
  ASSERT_EQ(sim->TimePort(), timePort);
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }, kOnlineWaitMs)) << window->LinkState();
  ASSERT_TRUE(WaitUntil([&] { return Shows(cd, monitor); }));
  ASSERT_TRUE(WaitUntil([&] { return StatusRows() == QStringLiteral("%1,%2").arg(cd).arg(monitor); }))
      << StatusRows().toStdString();

  // And a take works again: its answer reaches the model.
  const int hybrid = LineHwId(QStringLiteral("Phone Hybrid"));
  const int phones = LineHwId(QStringLiteral("Phone Send"));
  Pick(QStringLiteral("Phone Hybrid"), QStringLiteral("Phone Send"));
  window->btTake->click();
  EXPECT_TRUE(WaitUntil([&] { return Shows(hybrid, phones); }));
  EXPECT_EQ(window->LinkState(), lsConnected);
}

// The databases a new station fetches: the frame refuses them or breaks one
// part way. The station says so in its status bar (no box holds its
// start-up), keeps its own databases whole and leaves no marker (so it
// fetches again at its next start); once the frame serves them, the next
// start fetches them and marks the station.
TEST_F(FaultsLvc, ARefusedFetchKeepsTheLocalDatabasesAndTheNextStartFetches) {
  const auto packed = FrameDatabases();

  struct Case {
    const char* what;
    FtpServer::Options options;
  };
  const QList<Case> cases = {
      {"the book's download breaks part way", faults::FrameFtp(FrameAt(2)).FailReadAfter("book1.cfg", 64)},
      {"the frame lets nothing be read or written",
       faults::FrameFtp(FrameAt(2)).WithPermission(kFrameFolder, QStringLiteral("el"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script().Reset();
    const QStringList localFiles = faults::FileNames(Matrix());
    const QString localRacks = faults::RowsOf(KernelFile(), kRackNames);
    StartFrame(FrameAt(2), c.options, false);
    ServeDatabases(packed);

    ASSERT_TRUE(StartOnlineAt());
    EXPECT_TRUE(Script().Texts().isEmpty()) << Script().Texts().join('\n').toStdString();
    EXPECT_TRUE(window->StatusBarModel().Message().startsWith(
        QStringLiteral("The databases could not be fetched from the frame")))
        << window->StatusBarModel().Message().toStdString();
    EXPECT_FALSE(ftp.Exists(MarkerPath())) << "the station fetches again next time";
    // The local databases stay, whole; nothing of the fetch is left.
    EXPECT_TRUE(window->Started);
    Close();
    EXPECT_EQ(faults::FileNames(Matrix()).join(QLatin1Char(' ')).toStdString(),
              localFiles.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(faults::Integrity(KernelFile()), QStringLiteral("ok"));
    EXPECT_EQ(faults::Integrity(BookFile()), QStringLiteral("ok"));
    EXPECT_EQ(faults::RowsOf(KernelFile(), kRackNames), localRacks);
    ftp.Stop();
    sim.reset();
  }

  // The fault is gone: the next start fetches the frame's databases.
  Script().Reset();
  StartFrame(FrameAt(2), faults::FrameFtp(FrameAt(2)), false);
  ServeDatabases(packed);
  ASSERT_TRUE(StartOnlineAt());
  EXPECT_TRUE(Script().Texts().isEmpty()) << Script().Texts().join('\n').toStdString();
  EXPECT_FALSE(window->StatusBarModel().Message().contains(QStringLiteral("could not be fetched")))
      << window->StatusBarModel().Message().toStdString();
  EXPECT_TRUE(ftp.Exists(MarkerPath()));
  EXPECT_TRUE(ftp.Exists(kFrameFolder + QStringLiteral("/CONFIG.NEW")));
  Close();
  EXPECT_TRUE(faults::RowsOf(KernelFile(), kRackNames).contains(QStringLiteral("FromFrame")));
  EXPECT_EQ(faults::Integrity(BookFile()), QStringLiteral("ok"));
}

// "Load configuration from frame" on a full disk: the databases do not
// fit into the data folder. The station says so and keeps its databases
// whole; with room on the disk the same command loads the frame's.
TEST_F(FaultsLvc, LoadingFromTheFrameOntoAFullDiskKeepsTheLocalDatabases) {
  const auto packed = FrameDatabases();
  StartFrame(FrameAt(4), faults::FrameFtp(FrameAt(4)), true);
  ServeDatabases(packed);
  const QString configNew = kFrameFolder + QStringLiteral("/CONFIG.NEW");
  ASSERT_GT(QFileInfo(KernelFile()).size(), 16 * 1024);
  for (const bool diskFull : {true, false}) {
    SCOPED_TRACE(diskFull ? "disk full" : "room on the disk");
    const QStringList localFiles = faults::FileNames(Matrix());
    const QString localRacks = faults::RowsOf(KernelFile(), kRackNames);
    ASSERT_TRUE(StartOnlineAt());
    ASSERT_TRUE(window->Started);
    Script().Reset();
    Script().answers = {mrYes};
    {
      std::optional<faults::ScopedFileSizeLimit> limit;
      if (diskFull) limit.emplace(16 * 1024);
      window->miLoadcfgClick();
    }
    EXPECT_TRUE(Closed());
    const QStringList said = Script().Texts().filter(QStringLiteral("could not be fetched"));
    EXPECT_EQ(faults::Integrity(KernelFile()).toStdString(), "ok");
    EXPECT_EQ(faults::Integrity(BookFile()).toStdString(), "ok");
    EXPECT_EQ(faults::FileNames(Matrix()).join(QLatin1Char(' ')).toStdString(),
              localFiles.join(QLatin1Char(' ')).toStdString());
    if (diskFull) {
      EXPECT_EQ(said.size(), 1) << Script().Texts().join('\n').toStdString();
      EXPECT_EQ(faults::RowsOf(KernelFile(), kRackNames), localRacks);
      EXPECT_FALSE(ftp.Exists(configNew)) << "the frame hears of no load";
    } else {
      EXPECT_TRUE(said.isEmpty()) << Script().Texts().join('\n').toStdString();
      EXPECT_TRUE(faults::RowsOf(KernelFile(), kRackNames).contains(QStringLiteral("FromFrame")));
      EXPECT_TRUE(ftp.Exists(configNew));
    }
  }
}

// A station the frame does not know takes the frame's databases at its
// start, before its operator logs on, but never replaces a database another
// program has open (here a program reading the kernel, as the setup
// program on the same data folder does): the refusal is said in the status
// bar, and the station works on with its databases whole and as they were
// until a start that may fetch them. A refused logon after a fetch leaves
// the fetched databases in place.
TEST_F(FaultsLvc, TheFetchWaitsForTheDatabasesToBeFree) {
  const auto packed = FrameDatabases();
  StartFrame(FrameAt(9), faults::FrameFtp(FrameAt(9)), false);
  ServeDatabases(packed);
  const QString localRacks = faults::RowsOf(KernelFile(), kRackNames);

  {
    SCOPED_TRACE("another program reads the kernel");
    QProcess reader;
    reader.setStandardInputFile(KernelFile());
    reader.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(reader.waitForStarted(10000));
    const qint64 readerPid = reader.processId();
    Script().Reset();
    ASSERT_TRUE(StartOnlineAt());
    EXPECT_TRUE(window->Started) << "the station works on with its own databases";
    EXPECT_TRUE(Script().Texts().isEmpty()) << Script().Texts().join('\n').toStdString();
    const QString said = window->StatusBarModel().Message();
    EXPECT_TRUE(said.startsWith(QStringLiteral("The databases could not be fetched from the frame")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("is open in sleep (process %1)").arg(readerPid))) << said.toStdString();
    Close();
    reader.kill();
    reader.waitForFinished(10000);
    EXPECT_FALSE(ftp.Exists(MarkerPath())) << "the station fetches next time";
    EXPECT_EQ(faults::RowsOf(KernelFile(), kRackNames), localRacks);
    EXPECT_EQ(faults::Integrity(KernelFile()), QStringLiteral("ok"));
    EXPECT_EQ(faults::Integrity(BookFile()), QStringLiteral("ok"));
  }
  {
    SCOPED_TRACE("the databases free, a wrong password");
    Script().Reset();
    Make({QString::fromLatin1(demo::UserName), QStringLiteral("wrong"), host_});
    ASSERT_TRUE(window);
    window->show();
    window->FormActivate();
    EXPECT_TRUE(Closed());
    // The frame's databases took the place of the station's before the
    // logon (said in the log only: the main window never came up), then
    // the refusal.
    EXPECT_EQ(Script().Texts(),
              (QStringList{QStringLiteral("Invalid password or username! Cannot login to Talmaro System!")}));
    EXPECT_TRUE(ftp.Exists(MarkerPath()));
    EXPECT_TRUE(faults::RowsOf(KernelFile(), kRackNames).contains(QStringLiteral("FromFrame")));
    EXPECT_EQ(faults::Integrity(KernelFile()), QStringLiteral("ok"));
    EXPECT_EQ(faults::Integrity(BookFile()), QStringLiteral("ok"));
  }
  {
    SCOPED_TRACE("logged on");
    Script().Reset();
    ASSERT_TRUE(StartOnlineAt());
    EXPECT_TRUE(window->Started);
    EXPECT_TRUE(Script().Texts().isEmpty()) << Script().Texts().join('\n').toStdString();
    EXPECT_EQ(window->UserName, QString::fromLatin1(demo::UserName));
    Close();
  }
}

}  // namespace
}  // namespace talmaro::test
