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

#include <QSignalSpy>

#include "common/PasswordScrambler.h"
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
    EXPECT_EQ(window->StatusBarModel().Message(), fetched ? kReplacedNotice : QString());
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
  EXPECT_EQ(LogCapture::Warnings("talmaro.link").filter(kReplacedNotice).size(), 1)
      << LogCapture::Warnings("talmaro.link").join('\n').toStdString();
  EXPECT_EQ(window->StatusBarModel().Message(), kReplacedNotice);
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
