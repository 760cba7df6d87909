// Both real programs, at their start, remove what a run of theirs killed in
// the middle of a task left in the temporary folder (a folder
// "<program>-XXXXXX" of this user with its lock file, which nobody holds),
// and keep the folder a running program still works in (its lock held).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "control/lvc/MainLVCTestSupport.h"
#include "platform/TempFolders.h"
#include "support/SetupBatchProgram.h"

namespace talmaro::test {
namespace {

// The folders a program finds in its temporary folder: one left by a run
// that was killed (its lock file free), one a run still works in (its lock
// held by this process while the object lives).
class Leftovers {
 public:
  Leftovers(const QString& temp, const QString& program)
      : left_(Make(temp, program + QStringLiteral("-k1lled"))), held_(Make(temp, program + QStringLiteral("-w0rks1"))) {
    lock_.setFileName(held_ + QLatin1Char('/') + THeldTempFolder::LockName());
    EXPECT_TRUE(lock_.open(QIODevice::ReadOnly));
    EXPECT_EQ(::flock(lock_.handle(), LOCK_EX | LOCK_NB), 0);
  }
  // What the program left: the killed run's folder gone, the other whole.
  void ExpectCleared() const {
    EXPECT_FALSE(QFileInfo::exists(left_)) << left_.toStdString();
    EXPECT_TRUE(QFileInfo::exists(held_ + QStringLiteral("/archive.cfg"))) << held_.toStdString();
  }

 private:
  static QString Make(const QString& temp, const QString& name) {
    const QString path = temp + QLatin1Char('/') + name;
    EXPECT_TRUE(QDir().mkpath(path));
    for (const QString& file : {THeldTempFolder::LockName(), QStringLiteral("archive.cfg")}) {
      QFile f(path + QLatin1Char('/') + file);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("packed");
    }
    return path;
  }

  QString left_, held_;
  QFile lock_;
};

class SetupTempLeftovers : public SetupBatchProgramTest {};

TEST_F(SetupTempLeftovers, AnUnattendedRunRemovesWhatAKilledRunLeft) {
  const Leftovers leftovers(work.path() + QStringLiteral("/tmp"), QStringLiteral("TalmaroSetup"));
  // A generation without any transfer.
  EXPECT_EQ(Run({QStringLiteral("3"), Matrix() + QLatin1Char('/'), QStringLiteral("7"), QStringLiteral("1")}), 0)
      << Output().constData();
  leftovers.ExpectCleared();
}

class LvcTempLeftovers : public MainLVCTest {};

TEST_F(LvcTempLeftovers, TheStartRemovesWhatAKilledRunLeft) {
  RealProgram lvc(QStringLiteral("TalmaroLVC"), program.path());
  QDir(lvc.TempFolder()).mkpath(QStringLiteral("."));
  const Leftovers leftovers(lvc.TempFolder(), QStringLiteral("TalmaroLVC"));
  ASSERT_TRUE(StartRealProgram(lvc, {QString::fromLatin1(demo::UserName), QString()}));
  leftovers.ExpectCleared();
  lvc.Signal(SIGTERM);
  EXPECT_EQ(lvc.WaitForEnd(), 0) << lvc.ErrorOutput().constData();
}

}  // namespace
}  // namespace talmaro::test
