// The programs' folders in the temporary folder: a program holds its
// folder while it works in it and removes it when its task ends; a program
// killed in the middle leaves it behind, and the next start removes it
// (RemoveTempLeftovers), while the folder of a program that still runs
// stays, and so does everything that is not such a folder of this user and
// program. The programs are real processes (temp_folder_holder) in a
// temporary folder of the test's own.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <memory>

#include "platform/TempFolders.h"
#include "support/TestUtil.h"

namespace talmaro {
namespace {

// A program named Program that works in a temporary folder of its own.
class FolderHolder {
 public:
  FolderHolder(const QString& program, const QString& temp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(qEnvironmentVariable("TALMARO_BINARY_DIR") + QStringLiteral("/bin/temp_folder_holder"), {program});
    EXPECT_TRUE(process_.waitForStarted(10000)) << process_.errorString().toStdString();
    QByteArray said;
    test::WaitUntil(
        [&] {
          said += process_.readAllStandardOutput();
          return said.contains('\n') || process_.state() == QProcess::NotRunning;
        },
        30000);
    EXPECT_TRUE(said.startsWith("folder ")) << "the holder said: " << said.constData();
    folder_ = QFile::decodeName(said.mid(7).trimmed());
  }
  ~FolderHolder() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
  }
  QString Folder() const { return folder_; }
  // Its task ends: it removes its folder and ends.
  void End() {
    process_.closeWriteChannel();
    EXPECT_TRUE(process_.waitForFinished(30000));
    EXPECT_EQ(process_.exitCode(), 0);
  }
  // Killed, as a program is at a crash or by "kill -9".
  void Kill() {
    ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
    EXPECT_TRUE(process_.waitForFinished(30000));
  }

 private:
  QProcess process_;
  QString folder_;
};

class TempFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
  }
  void TearDown() override { qputenv("TMPDIR", saved_); }

  // A folder that looks like a program's: the name, the lock file.
  QString MakeFolder(const QString& name, bool withLock) const {
    const QString path = temp.file(name);
    EXPECT_TRUE(QDir().mkpath(path));
    if (withLock) {
      QFile lock(path + QLatin1Char('/') + THeldTempFolder::LockName());
      EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
    }
    return path;
  }

  test::TempDir temp;

 private:
  QByteArray saved_;
};

TEST_F(TempFolders, AFolderIsPrivateHeldWhileInUseAndGoesWithItsTask) {
  QString path;
  {
    THeldTempFolder folder;
    ASSERT_TRUE(folder.IsValid()) << folder.ErrorString().toStdString();
    path = folder.Path();
    EXPECT_EQ(QFileInfo(path).path(), temp.path());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QCoreApplication::applicationName() + QLatin1Char('-')));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFileInfo::exists(folder.FilePath(THeldTempFolder::LockName())));
    // Its own program's start-up clean-up does not take it either.
    EXPECT_EQ(RemoveTempLeftovers(), 0);
    EXPECT_TRUE(QFileInfo::exists(path));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(TempFolders, TheNextStartRemovesWhatAKilledProgramLeftAndNothingElse) {
  const QString setup = QStringLiteral("TalmaroSetup");
  FolderHolder running(setup, temp.path()), killed(setup, temp.path()), ended(setup, temp.path()),
      otherProgram(QStringLiteral("TalmaroLVC"), temp.path());
  ASSERT_FALSE(HasFailure());
  ended.End();
  EXPECT_FALSE(QFileInfo::exists(ended.Folder())) << "a task that ends takes its folder";
  killed.Kill();
  ASSERT_TRUE(QFileInfo::exists(killed.Folder() + QStringLiteral("/archive.cfg"))) << "left behind";
  otherProgram.Kill();

  // Look-alikes that no program of this name made this way.
  const QString beingMade = MakeFolder(setup + QStringLiteral("-abcdef"), false);
  const QString otherName = MakeFolder(setup + QStringLiteral("-abc"), true);
  const QString linkTarget = MakeFolder(QStringLiteral("target"), true);
  const QString link = temp.file(setup + QStringLiteral("-linked"));
  ASSERT_TRUE(QFile::link(linkTarget, link));
  const QString plainFile = temp.write(setup + QStringLiteral("-plain1"), "a file");

  EXPECT_EQ(RemoveTempLeftovers(setup), 1);
  EXPECT_FALSE(QFileInfo::exists(killed.Folder()));
  EXPECT_TRUE(QFileInfo::exists(running.Folder() + QStringLiteral("/archive.cfg"))) << "its program works in it";
  EXPECT_TRUE(QFileInfo::exists(otherProgram.Folder())) << "another program's, removed by that program";
  for (const QString& kept : QStringList{beingMade, otherName, linkTarget + QStringLiteral("/.held"), link, plainFile})
    EXPECT_TRUE(QFileInfo::exists(kept) || QFileInfo(kept).isSymLink()) << kept.toStdString();

  EXPECT_EQ(RemoveTempLeftovers(QStringLiteral("TalmaroLVC")), 1);
  EXPECT_FALSE(QFileInfo::exists(otherProgram.Folder()));
  EXPECT_EQ(RemoveTempLeftovers(setup), 0) << "nothing more to remove";
  running.End();
  EXPECT_FALSE(QFileInfo::exists(running.Folder()));
}

// A leftover of another account is not this user's to remove: swept for
// another owner, a folder of this account is such a folder, with its name
// and lock file, and nothing held; this account's own sweep removes it.
TEST_F(TempFolders, TheSweepLeavesTheFoldersOfAnotherAccount) {
  const QString setup = QStringLiteral("TalmaroSetup");
  FolderHolder killed(setup, temp.path());
  ASSERT_FALSE(HasFailure());
  killed.Kill();
  ASSERT_TRUE(QFileInfo::exists(killed.Folder()));
  const QString made = MakeFolder(setup + QStringLiteral("-zyxwvu"), true);
  EXPECT_EQ(RemoveTempLeftovers(setup, ::geteuid() + 1), 0);
  EXPECT_TRUE(QFileInfo::exists(killed.Folder()));
  EXPECT_TRUE(QFileInfo::exists(made));
  EXPECT_EQ(RemoveTempLeftovers(setup), 2);
  EXPECT_FALSE(QFileInfo::exists(killed.Folder()));
  EXPECT_FALSE(QFileInfo::exists(made));
}

}  // namespace
}  // namespace talmaro
