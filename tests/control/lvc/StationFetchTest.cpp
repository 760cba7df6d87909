// A station the frame does not know fetches the frame's databases before
// anybody logs on, so the operator logs on against the users the frame
// holds, not against the station's older kernel: a user added on the frame
// logs on, a password changed on the frame is the only one accepted, a user
// removed on the frame is refused. (The kernel keeps a password in upper
// case, scrambled.) A fetch that replaces the station's own databases is
// said in the log and the main window's status bar, never in a box that
// would hold the start-up: a station restarted with nobody in front of it
// connects to the controller. The window runs against the simulated
// controller and the frame's FTP server.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QSignalSpy>

#include "common/PasswordScrambler.h"
#include "common/ZLIBArchive2.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "support/ArchiveTestUtil.h"
#include "support/LogCapture.h"

namespace talmaro::test {
namespace {

class StationFetch : public MainLVCTest {
 public:
  void SetUp() override {
    MainLVCTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartFtp(false));
    StartSim();
  }

  static QString MarkerPath() { return kFrameFolder + QLatin1Char('/') + QSysInfo::machineHostName() + ".LVC"; }

  // The station holds the demo databases again and the frame does not know
  // it; the frame holds the same databases with Changes made to its kernel.
  void ServeChangedKernel(const QStringList& changes) {
    QDir(Matrix()).removeRecursively();
    ASSERT_TRUE(CopyFolder(DemoMatrix(), Matrix()));
    QFile::remove(ftp.Local(MarkerPath()));
    TempDir frame;
    ASSERT_TRUE(QFile::copy(KernelFile(), frame.file(QStringLiteral("Kernel.zdb"))));
    ExecOnFile(frame.file(QStringLiteral("Kernel.zdb")), changes);
    ftp.Write(kFrameFolder + QStringLiteral("/Kernel.cfg"),
              MakeArchive({{QStringLiteral("Kernel.zdb"), frame.read(QStringLiteral("Kernel.zdb"))}}));
    ftp.Write(kFrameFolder + QStringLiteral("/book1.cfg"),
              MakeArchive({{QStringLiteral("Book1.zdb"), program.read(QStringLiteral("matrix/Book1.zdb"))}}));
    ftp.ClearCommands();
  }

  // Starts the program with the user and password on the command line;
  // true when it started for that user, false when the logon was refused
  // (said, and the program ends with its code). A start that fetched the
  // frame's databases over the station's own says so in the status bar.
  bool LogsOn(const QString& user, const QString& password, bool fetched) {
    Script().Reset();
    const qsizetype backupsBefore = ConfigurationBackups(program.path()).size();
    Make({user, password, kFrameHost});
    EXPECT_TRUE(window);
    if (!window) return false;
    QSignalSpy ends(window.data(), &TfmMainLVC::ProgramEnds);
    window->show();
    window->FormActivate();
    if (Closed()) {
      EXPECT_EQ(ends.size(), 1);
      if (!ends.isEmpty()) {
        EXPECT_EQ(ends[0][0].toInt(), lecLogonRefused);
      }
      EXPECT_EQ(Script().Texts(),
                QStringList{QStringLiteral("Invalid password or username! Cannot login to Talmaro System!")});
      return false;
    }
    EXPECT_TRUE(window->Started);
    EXPECT_EQ(window->UserName, user);
    EXPECT_TRUE(Script().Texts().isEmpty()) << Script().Texts().join('\n').toStdString();
    EXPECT_EQ(window->StatusBarModel().Message(),
              fetched ? ReplacedNotice(ConfigurationBackups(program.path()).value(backupsBefore)) : QString());
    EXPECT_EQ(ConfigurationBackups(program.path()).size(), backupsBefore + (fetched ? 1 : 0));
    Close();
    return true;
  }
};

// The frame's databases take the place of the station's own: nothing is
// asked or shown, the station goes on to the controller at once, and the
// log and then the status bar say that it now works on the frame's
// configuration.
TEST_F(StationFetch, AStationWhoseDatabasesTheFrameReplacesConnectsWithNobodyThere) {
  ASSERT_NO_FATAL_FAILURE(ServeChangedKernel({}));
  Script().Reset();
  LogCapture log;
  StartOnline();
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->Started);
  EXPECT_TRUE(ftp.Commands().contains(QStringLiteral("RETR Kernel.cfg")));
  ASSERT_TRUE(WaitUntil([&] { return sim->StationHello(0) == "CLIENT"; }, kOnlineWaitMs))
      << "no CLIENT line reached the controller";
  EXPECT_TRUE(Script().shown.empty()) << Script().Texts().join('\n').toStdString();
  const QStringList backups = ConfigurationBackups(program.path());
  ASSERT_EQ(backups.size(), 1);
  EXPECT_EQ(LogCapture::Warnings("talmaro.link").filter(ReplacedNotice(backups[0])).size(), 1)
      << LogCapture::Warnings("talmaro.link").join('\n').toStdString();
  EXPECT_EQ(window->StatusBarModel().Message(), ReplacedNotice(backups[0]));
}

// On a data folder shared with TalmaroSetup an engineer saved three edits
// of logic lines and never sent them; the frame, which holds no marker for
// the station, holds the older databases. The start puts the frame's in
// place, but first keeps the station's own as a configuration backup: the
// log, the status bar and a window that waits for nobody say where, whole;
// the backup unpacked as a restore unpacks it gives the engineer's edits
// back, every file whole.
TEST_F(StationFetch, TheDatabasesAFetchReplacesAreKeptAsABackupThatRestoresTheEdits) {
  ASSERT_NO_FATAL_FAILURE(ServeChangedKernel({}));
  const QStringList edits = {"CD Player", "Studio Monitor", "Playout 1"};
  for (const QString& name : edits)
    Book({QStringLiteral("UPDATE LogicLines SET Name = 'Edited %1' WHERE Name = '%1'").arg(name)});
  const QString edited = FileDump(BookFile());
  Script().Reset();
  LogCapture log;
  StartOnline();
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->Started);
  const QStringList backups = ConfigurationBackups(program.path());
  ASSERT_EQ(backups.size(), 1);
  const QString notice = ReplacedNotice(QDir::toNativeSeparators(backups[0]));
  EXPECT_EQ(window->StatusBarModel().Message(), notice);
  EXPECT_EQ(window->StatusBarModel().ShownMessage(), notice) << "the panel shows the notice whole";
  auto* box = window->findChild<QMessageBox*>(QStringLiteral("StartupNotice"));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), notice);
  EXPECT_FALSE(box->isModal());
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(Script().shown.empty()) << Script().Texts().join('\n').toStdString();
  EXPECT_FALSE(LogCapture::Infos("talmaro.link").filter(QDir::toNativeSeparators(backups[0])).isEmpty());
  EXPECT_EQ(SqlValue(window->SQLEngine()->ConnBook(),
                     QStringLiteral("SELECT count(*) FROM LogicLines WHERE Name LIKE 'Edited %'"))
                .toInt(),
            0)
      << "the station works on the frame's databases";
  Close();

  TempDir restored;
  TZLBArc2 archive;
  ASSERT_TRUE(archive.OpenArchive(backups[0]));
  archive.ExtractAll(restored.path());
  archive.CloseArchive();
  EXPECT_EQ(QDir(restored.path()).entryList(QDir::Files, QDir::Name), (QStringList{"Book1.zdb", "Kernel.zdb"}));
  EXPECT_EQ(FileDump(restored.file(QStringLiteral("Book1.zdb"))), edited);
  for (const QString& name : {QStringLiteral("Book1.zdb"), QStringLiteral("Kernel.zdb")})
    WithRawDatabase(restored.file(name), [&](QSqlDatabase& db) {
      EXPECT_EQ(SqlValue(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"))
          << name.toStdString();
    });
}

TEST_F(StationFetch, TheOperatorLogsOnAgainstTheUsersOfTheFrame) {
  const QString demoUser = QString::fromLatin1(demo::UserName);
  struct Attempt {
    QString user;
    QString password;
    bool accepted;
  };
  struct Case {
    const char* what;
    QStringList changes;  // on the frame's kernel
    std::vector<Attempt> attempts;
  };
  const Case cases[] = {
      {"a user added on the frame",
       {QStringLiteral("INSERT INTO Users (UserName, Password, IdLanguage, IdAccessProfile, IdHwUser, Description) "
                       "SELECT 'newcomer', '%1', IdLanguage, IdAccessProfile, 77, 'new' FROM Users WHERE UserName = "
                       "'%2'")
            .arg(ScramblePassword(QStringLiteral("FIRST")), demoUser)},
       {{QStringLiteral("newcomer"), QStringLiteral("first"), true}}},
      {"a password changed on the frame",
       {QStringLiteral("UPDATE Users SET Password = '%1' WHERE UserName = '%2'")
            .arg(ScramblePassword(QStringLiteral("FRESH")), demoUser)},
       {{demoUser, QString(), false}, {demoUser, QStringLiteral("fresh"), true}}},
      {"a user removed on the frame",
       {QStringLiteral("DELETE FROM Users WHERE UserName = '%1'").arg(demoUser)},
       {{demoUser, QString(), false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(ServeChangedKernel(c.changes));
    bool first = true;
    for (const Attempt& a : c.attempts) {
      SCOPED_TRACE(QString(a.user + QLatin1Char('/') + a.password).toStdString());
      EXPECT_EQ(LogsOn(a.user, a.password, first), a.accepted);
      // The first start fetched, refused or not; the station is known to
      // the frame from then on and fetches no more.
      EXPECT_EQ(ftp.Commands().contains(QStringLiteral("RETR Kernel.cfg")), first);
      EXPECT_TRUE(ftp.Exists(MarkerPath()));
      ftp.ClearCommands();
      first = false;
    }
  }
}

}  // namespace
}  // namespace talmaro::test
