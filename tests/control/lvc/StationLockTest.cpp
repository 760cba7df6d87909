// One TalmaroLVC per data folder. The real program runs offscreen on the
// test's demo folder; this process's start-up on the same folder is then
// refused, says which process holds the folder and ends with its exit code,
// and leaves the databases as they were. The lock of a program that died is
// taken over, and a closed window gives the folder back. A wrong password
// on the command line is said and ends the program with its exit code, and
// so does a database the real program cannot use, with the reason on
// standard error.

#include <gtest/gtest.h>
#include <signal.h>

#include <QFileInfo>
#include <QSignalSpy>
#include <functional>

#include <sys/stat.h>

#include "control/core/udmSQLEngineLVC.h"
#include "control/lvc/MainLVCTestSupport.h"

namespace talmaro::test {
namespace {

class StationLock : public MainLVCTest {
 public:
  // The real program in the test's program folder (offline, the demo
  // operator from the command line), once it holds the data folder.
  void StartRealProgram() {
    ASSERT_TRUE(MainLVCTest::StartRealProgram(running, {QString::fromLatin1(demo::UserName), QString()}));
  }

  // The databases' names and the files behind them: a fetch would put new
  // files in their place. Their contents are the running program's to
  // change.
  QMap<QString, ino_t> Databases() const {
    QMap<QString, ino_t> out;
    for (const QString& name : QDir(Matrix()).entryList({QStringLiteral("*.zdb")}, QDir::Files)) {
      struct stat st {};
      if (::stat(QFile::encodeName(Matrix() + QLatin1Char('/') + name).constData(), &st) == 0) out[name] = st.st_ino;
    }
    return out;
  }

  RealProgram running{QStringLiteral("TalmaroLVC"), program.path()};
};

TEST_F(StationLock, ASecondStartOnTheDataFolderIsRefusedUntilTheFirstIsGone) {
  ASSERT_NO_FATAL_FAILURE(StartRealProgram());
  const QMap<QString, ino_t> before = Databases();

  // Online to a frame that does not know this station: still nothing is
  // asked of the frame, nothing fetched.
  settings["CONTROLLER/Connect"] = QStringLiteral("1");
  probe->answering = {kFrameHost};
  Make({QString::fromLatin1(demo::UserName), QString(), kFrameHost});
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->TerminateRequested());
  EXPECT_EQ(window->ExitCode(), lecDataFolderInUse);
  EXPECT_EQ(terminations, 1);
  ASSERT_EQ(Messages().size(), 1u) << Script().Texts().join('\n').toStdString();
  const QString said = Messages()[0].text;
  EXPECT_EQ(Messages()[0].type, MsgDlgType::Error);
  EXPECT_TRUE(said.contains(QStringLiteral("process %1 ").arg(running.Pid()))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("TalmaroLVC"))) << said.toStdString();
  EXPECT_TRUE(said.contains(Matrix())) << said.toStdString();
  EXPECT_TRUE(probe->asked.isEmpty()) << "the frame is not looked for";
  EXPECT_EQ(window->SQLEngine()->KernelConnected(), false);
  Close();
  EXPECT_EQ(Databases(), before);
  EXPECT_TRUE(running.Running()) << "the first program goes on";

  // The first one dies without giving the folder back: its lock is stale
  // and taken over.
  running.Signal(SIGKILL);
  EXPECT_EQ(running.WaitForEnd(), -1);
  ASSERT_TRUE(QFile::exists(LockFile()));
  Script().Reset();
  settings["CONTROLLER/Connect"] = QStringLiteral("0");
  ASSERT_TRUE(Start());
  EXPECT_TRUE(window->Started);
  EXPECT_EQ(window->ExitCode(), 0);
  EXPECT_TRUE(Messages().empty()) << Script().Texts().join('\n').toStdString();
  QFile lock(LockFile());
  ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
  EXPECT_EQ(lock.readLine().trimmed(), QByteArray::number(QCoreApplication::applicationPid()));
  lock.close();

  // Closed, the window gives the folder back, and the next start takes it.
  Close();
  EXPECT_FALSE(QFile::exists(LockFile()));
  ASSERT_TRUE(Start());
  EXPECT_TRUE(window->Started);
}

TEST_F(StationLock, AWrongPasswordIsSaidAndEndsTheProgramWithItsCode) {
  Make({QString::fromLatin1(demo::UserName), QStringLiteral("wrong")});
  ASSERT_TRUE(window);
  QSignalSpy ends(window.data(), &TfmMainLVC::ProgramEnds);
  window->show();
  window->FormActivate();
  EXPECT_TRUE(Closed());
  ASSERT_EQ(ends.size(), 1);
  EXPECT_EQ(ends[0][0].toInt(), lecLogonRefused);
  EXPECT_EQ(Script().Texts(),
            QStringList{QStringLiteral("Invalid password or username! Cannot login to Talmaro System!")});
  EXPECT_FALSE(QFile::exists(LockFile())) << "the folder is given back";
}

// The real program refused at its start by a database it cannot use says
// why in its message box; whenever it ends after that (here asked to by
// SIGTERM while the box is up), it ends with exit code 3, the reason on
// standard error, and gives the data folder back.
TEST_F(StationLock, ARefusedStartEndsTheRealProgramWithItsCodeAndReason) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    QByteArray said;  // what it logs before its message box
    QString reason;
  };
  const Case cases[] = {
      {"kernel of another program",
       [&] {
         QFile::remove(KernelFile());
         ExecOnFile(KernelFile(), {QStringLiteral("CREATE TABLE Songs (Id INTEGER PRIMARY KEY, Title TEXT)")});
       },
       "not a kernel database", QStringLiteral("not a kernel database")},
      {"book cut short", [&] { QFile(BookFile()).resize(QFileInfo(BookFile()).size() / 2); },
       "could not be opened; the program ends", QStringLiteral("database is truncated")},
      {"no active book", [&] { Kernel({QStringLiteral("UPDATE BOOKS SET IsActive = 0")}); },
       "has no active book; the program ends", QStringLiteral("No Active Book found.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(Matrix()).removeRecursively();
    ASSERT_TRUE(CopyFolder(DemoMatrix(), Matrix()));
    c.damage();
    RealProgram refused(QStringLiteral("TalmaroLVC"), program.path());
    ASSERT_TRUE(MainLVCTest::StartRealProgram(refused, {QString::fromLatin1(demo::UserName), QString()}));
    ASSERT_TRUE(WaitUntil([&] { return refused.ErrorOutput().contains(c.said) || !refused.Running(); }, 60000))
        << refused.ErrorOutput().constData();
    refused.Signal(SIGTERM);
    EXPECT_EQ(refused.WaitForEnd(), lecDatabasesUnusable) << refused.ErrorOutput().constData();
    EXPECT_TRUE(refused.ErrorOutput().contains("TalmaroLVC: the program did not start (exit code 3): "))
        << refused.ErrorOutput().constData();
    EXPECT_TRUE(QString::fromLocal8Bit(refused.ErrorOutput()).contains(c.reason)) << refused.ErrorOutput().constData();
    EXPECT_FALSE(QFile::exists(LockFile()));
  }
}

}  // namespace
}  // namespace talmaro::test
