// One TalmaroLVC per data folder. The real program runs offscreen on the
// test's demo folder; this process's start-up on the same folder is then
// refused, says which process holds the folder and ends with its exit code,
// and leaves the databases as they were, files and contents. The lock of a
// program that died is taken over, and a closed window gives the folder
// back. A wrong password on the command line is said and ends the program
// with its exit code.

#include <gtest/gtest.h>
#include <signal.h>

#include <QCryptographicHash>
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
      Thaw();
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

  // The databases' names, the files behind them (a fetch would put new
  // files in their place) and their contents (a write in place changes
  // those).
  struct Database {
    ino_t inode = 0;
    QByteArray digest;
    bool operator==(const Database& other) const { return inode == other.inode && digest == other.digest; }
  };
  QMap<QString, Database> Databases() const {
    QMap<QString, Database> out;
    for (const QString& name : QDir(Matrix()).entryList({QStringLiteral("*.zdb")}, QDir::Files)) {
      const QString path = Matrix() + QLatin1Char('/') + name;
      struct stat st {};
      QFile file(path);
      if (::stat(QFile::encodeName(path).constData(), &st) == 0 && file.open(QIODevice::ReadOnly))
        out[name] = {st.st_ino, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)};
    }
    return out;
  }
  bool Journals() const { return !QDir(Matrix()).entryList({QStringLiteral("*-journal")}, QDir::Files).isEmpty(); }
  // The process state letter of /proc/PID/stat.
  char ProcessState() const {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(running.processId()));
    if (!stat.open(QIODevice::ReadOnly)) return '?';
    const QByteArray line = stat.readAll();
    const qsizetype at = line.lastIndexOf(')');
    return at >= 0 && at + 2 < line.size() ? line.at(at + 2) : '?';
  }
  // Holds the running program still at a moment when none of its own writes
  // is under way (no rollback journal beside the databases): the databases'
  // contents are then whatever the other start makes of them.
  void Freeze() {
    for (;;) {
      ASSERT_EQ(::kill(static_cast<pid_t>(running.processId()), SIGSTOP), 0);
      ASSERT_TRUE(WaitUntil([&] { return ProcessState() == 'T'; })) << ProcessState();
      if (!Journals()) return;
      Thaw();
      ASSERT_TRUE(WaitUntil([&] { return !Journals(); }));
    }
  }
  void Thaw() { ::kill(static_cast<pid_t>(running.processId()), SIGCONT); }

  QProcess running;
};

TEST_F(StationLock, ASecondStartOnTheDataFolderIsRefusedUntilTheFirstIsGone) {
  ASSERT_NO_FATAL_FAILURE(StartRealProgram());
  // Online to a frame that does not know this station and holds databases
  // of its own: still nothing is asked of the frame, nothing fetched,
  // nothing written.
  ASSERT_NO_FATAL_FAILURE(StartFtp(false));
  ftp.Write(kFrameFolder + QStringLiteral("/Kernel.zdb"), QByteArrayLiteral("the frame's kernel"));
  ftp.Write(kFrameFolder + QStringLiteral("/Book1.zdb"), QByteArrayLiteral("the frame's book"));
  ASSERT_NO_FATAL_FAILURE(Freeze());
  const QMap<QString, Database> before = Databases();
  ASSERT_EQ(before.size(), 2);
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
  EXPECT_TRUE(Databases() == before) << "a database was replaced or written";
  EXPECT_TRUE(ftp.Commands().isEmpty()) << ftp.Commands().join('\n').toStdString();
  Thaw();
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
