// One TalmaroLVC per data folder. The real program runs offscreen on the
// test's demo folder; this process's start-up on the same folder is then
// refused, says which process holds the folder and ends with its exit code,
// and leaves the databases as they were. The lock of a program that died is
// taken over, and a closed window gives the folder back. A wrong password
// on the command line is said and ends the program with its exit code.

#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

#include "control/core/udmSQLEngineLVC.h"
#include "control/lvc/MainLVCTestSupport.h"

namespace talmaro::test {
namespace {

class StationLock : public MainLVCTest {
 public:
  void TearDown() override {
    if (running.state() != QProcess::NotRunning) {
      running.kill();
      running.waitForFinished(10000);
    }
    MainLVCTest::TearDown();
  }

  QString LockFile() const { return Matrix() + QLatin1Char('/') + TdmSQLEngineLVC::LockFileName(); }

  // The real program in the test's program folder (offline, the demo
  // operator from the command line), once it holds the data folder.
  void StartRealProgram() {
    WriteSettings();
    const QString copy = program.file(QStringLiteral("TalmaroLVC"));
    if (!QFile::exists(copy) && ::link(QFile::encodeName(BinDir() + QStringLiteral("TalmaroLVC")).constData(),
                                       QFile::encodeName(copy).constData()) != 0) {
      ASSERT_TRUE(QFile::copy(BinDir() + QStringLiteral("TalmaroLVC"), copy));
    }
    QFile::copy(BinDir() + QStringLiteral("Talmaro.mld"), program.file(QStringLiteral("Talmaro.mld")));
    for (const char* sub : {"config", "runtime", "tmp"}) QDir(program.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(program.file(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), program.file(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), program.file(QStringLiteral("runtime")));
    env.insert(QStringLiteral("TMPDIR"), program.file(QStringLiteral("tmp")));
    running.setProcessEnvironment(env);
    running.setProgram(copy);
    running.setArguments({QString::fromLatin1(demo::UserName), QString()});
    running.setProcessChannelMode(QProcess::ForwardedChannels);
    running.start();
    ASSERT_TRUE(running.waitForStarted(10000)) << running.errorString().toStdString();
    const QByteArray pid = QByteArray::number(running.processId());
    ASSERT_TRUE(WaitUntil(
        [&] {
          QFile lock(LockFile());
          return lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed() == pid;
        },
        30000))
        << "the program did not take its data folder";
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

  QProcess running;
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
  EXPECT_TRUE(said.contains(QStringLiteral("process %1 ").arg(running.processId()))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("TalmaroLVC"))) << said.toStdString();
  EXPECT_TRUE(said.contains(Matrix())) << said.toStdString();
  EXPECT_TRUE(probe->asked.isEmpty()) << "the frame is not looked for";
  EXPECT_EQ(window->SQLEngine()->KernelConnected(), false);
  Close();
  EXPECT_EQ(Databases(), before);
  EXPECT_EQ(running.state(), QProcess::Running) << "the first program goes on";

  // The first one dies without giving the folder back: its lock is stale
  // and taken over.
  ::kill(static_cast<pid_t>(running.processId()), SIGKILL);
  ASSERT_TRUE(running.waitForFinished(10000));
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

}  // namespace
}  // namespace talmaro::test
