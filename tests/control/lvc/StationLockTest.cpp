// One TalmaroLVC per data folder. The real program runs offscreen on the
// test's demo folder; this process's start-up on the same folder is then
// refused, says which process holds the folder and ends with its exit code,
// and leaves the databases as they were, files and contents. The lock of a
// program that died is taken over, and a closed window gives the folder
// back. A wrong password on the command line is said and ends the program
// with its exit code, and so does a database the real program cannot use,
// with the reason on standard error.

#include <gtest/gtest.h>
#include <signal.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSignalSpy>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include <sys/stat.h>

#include "control/core/udmSQLEngineLVC.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "platform/PrivateFiles.h"
#include "support/FileSizeLimit.h"

namespace talmaro::test {
namespace {

class StationLock : public MainLVCTest {
 public:
  // The real program in the test's program folder (offline, the demo
  // operator from the command line), once it holds the data folder.
  void StartRealProgram() {
    ASSERT_TRUE(MainLVCTest::StartRealProgram(running, {QString::fromLatin1(demo::UserName), QString()}));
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
    QFile stat(QStringLiteral("/proc/%1/stat").arg(running.Pid()));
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
      running.Signal(SIGSTOP);
      ASSERT_TRUE(WaitUntil([&] { return ProcessState() == 'T'; })) << ProcessState();
      if (!Journals()) return;
      Thaw();
      ASSERT_TRUE(WaitUntil([&] { return !Journals(); }));
    }
  }
  void Thaw() { running.Signal(SIGCONT); }

  RealProgram running{QStringLiteral("TalmaroLVC"), program.path()};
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
  EXPECT_TRUE(said.contains(QStringLiteral("process %1 ").arg(running.Pid()))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("TalmaroLVC"))) << said.toStdString();
  EXPECT_TRUE(said.contains(Matrix())) << said.toStdString();
  EXPECT_TRUE(probe->asked.isEmpty()) << "the frame is not looked for";
  EXPECT_EQ(window->SQLEngine()->KernelConnected(), false);
  Close();
  EXPECT_TRUE(Databases() == before) << "a database was replaced or written";
  EXPECT_TRUE(ftp.Commands().isEmpty()) << ftp.Commands().join('\n').toStdString();
  Thaw();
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

// A data folder nothing can be written into (the disk full, the folder
// read-only) is said as such, with the folder, and ends the program with
// its own code: not as a folder another TalmaroLVC holds.
TEST_F(StationLock, ADataFolderThatCannotBeWrittenIsSaidWithItsOwnCode) {
  struct Case {
    const char* what;
    std::function<std::shared_ptr<void>()> spoil;  // undone when the result goes
    QString reason;
  };
  const QString folder = Matrix();
  const Case cases[] = {
      {"full disk", [] { return std::make_shared<FileSizeLimit>(0); }, QStringLiteral("no space left on the disk")},
      {"read-only folder",
       [folder] {
         QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         return std::shared_ptr<void>(nullptr, [folder](void*) {
           QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
         });
       },
       QStringLiteral("the folder is read-only for this user")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script().Reset();
    const QByteArray book = FileBytes(BookFile());
    {
      const std::shared_ptr<void> spoiled = c.spoil();
      // An account that writes past every mode (root) cannot be shown a
      // read-only folder.
      if (FolderWriteError(folder) == 0) {
        std::cout << "[ SKIPPED  ] " << c.what << ": this account writes into the folder all the same\n";
        continue;
      }
      Make({QString::fromLatin1(demo::UserName), QString()});
    }
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->TerminateRequested());
    EXPECT_EQ(window->ExitCode(), lecDataFolderNotWritable);
    ASSERT_EQ(Messages().size(), 1u) << Script().Texts().join('\n').toStdString();
    const QString said = Messages()[0].text;
    EXPECT_TRUE(said.contains(c.reason)) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(folder))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("cannot be locked"))) << said.toStdString();
    EXPECT_EQ(window->SQLEngine()->KernelConnected(), false);
    Close();
    EXPECT_FALSE(QFile::exists(LockFile()));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral(".write-probe-*")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(FileBytes(BookFile()), book);
  }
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

// The real program refused at its start, for each reason it has, says
// why on standard error in one line, as soon as it decides, while its
// message box is still up (under a service manager nobody ever closes
// it); whenever it ends after that (here asked to by SIGTERM while the box
// is up), it ends with the refusal's exit code and no second line, and
// gives the data folder back unless another program holds it.
TEST_F(StationLock, EveryRefusedStartSaysItsReasonOnceWhileItsBoxIsUp) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    QString password;
    bool fullDisk;    // the program starts on a disk with no space left
    bool folderHeld;  // another TalmaroLVC works on the folder
    int exitCode;
    QString reason;
  };
  const Case cases[] = {
      {"kernel of another program",
       [&] {
         QFile::remove(KernelFile());
         ExecOnFile(KernelFile(), {QStringLiteral("CREATE TABLE Songs (Id INTEGER PRIMARY KEY, Title TEXT)")});
       },
       QString(), false, false, lecDatabasesUnusable, QStringLiteral("not a kernel database")},
      {"book cut short", [&] { QFile(BookFile()).resize(QFileInfo(BookFile()).size() / 2); }, QString(), false, false,
       lecDatabasesUnusable, QStringLiteral("database is truncated")},
      {"no active book", [&] { Kernel({QStringLiteral("UPDATE BOOKS SET IsActive = 0")}); }, QString(), false, false,
       lecDatabasesUnusable, QStringLiteral("No Active Book found.")},
      {"a wrong password",
       {},
       QStringLiteral("wrong"),
       false,
       false,
       lecLogonRefused,
       QStringLiteral("Invalid password or username!")},
      {"the data folder held by another TalmaroLVC",
       {},
       QString(),
       false,
       true,
       lecDataFolderInUse,
       QStringLiteral("only one TalmaroLVC may work on it at a time")},
      {"a full disk",
       {},
       QString(),
       true,
       false,
       lecDataFolderNotWritable,
       QStringLiteral("no space left on the disk")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(Matrix()).removeRecursively();
    ASSERT_TRUE(CopyFolder(DemoMatrix(), Matrix()));
    if (c.damage) c.damage();
    if (c.folderHeld) {
      ASSERT_NO_FATAL_FAILURE(StartRealProgram());
    }
    RealProgram refused(QStringLiteral("TalmaroLVC"), program.path());
    WriteSettings();
    {
      std::optional<FileSizeLimit> full;
      if (c.fullDisk) full.emplace(0);
      ASSERT_TRUE(refused.Start({QString::fromLatin1(demo::UserName), c.password}));
    }
    const QByteArray line =
        QByteArrayLiteral("TalmaroLVC: the program did not start (exit code ") + QByteArray::number(c.exitCode) + "): ";
    ASSERT_TRUE(WaitUntil([&] { return refused.ErrorOutput().contains(line) || !refused.Running(); }, 60000))
        << refused.ErrorOutput().constData();
    EXPECT_TRUE(refused.Running()) << "the line waited for the box";
    refused.Signal(SIGTERM);
    EXPECT_EQ(refused.WaitForEnd(), c.exitCode) << refused.ErrorOutput().constData();
    const QStringList saying = QString::fromLocal8Bit(refused.ErrorOutput()).split(QLatin1Char('\n')).filter(c.reason);
    ASSERT_EQ(saying.size(), 1) << "one line says why:\n" << refused.ErrorOutput().constData();
    EXPECT_TRUE(saying[0].startsWith(QString::fromLatin1(line))) << saying[0].toStdString();
    if (c.folderHeld) {
      EXPECT_TRUE(running.Running());
      running.Signal(SIGTERM);
      EXPECT_EQ(running.WaitForEnd(), 0) << running.ErrorOutput().constData();
    }
    EXPECT_FALSE(QFile::exists(LockFile()));
  }
}

}  // namespace
}  // namespace talmaro::test
