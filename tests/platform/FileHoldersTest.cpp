// Which other processes hold a file open: a program reading the file is
// found by its process id and name, also when the file is reached through
// another name (a hard link); this process's own descriptors, a program
// that ended and a missing file find nobody.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <unistd.h>

#include "platform/FileHolders.h"
#include "support/TestUtil.h"

namespace talmaro {
namespace {

// A program that holds a file open (its standard input) until it is ended.
class FileHolderProcess {
 public:
  explicit FileHolderProcess(const QString& file) {
    process_.setStandardInputFile(file);
    process_.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    EXPECT_TRUE(process_.waitForStarted(10000)) << process_.errorString().toStdString();
  }
  ~FileHolderProcess() { End(); }
  void End() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
  }
  qint64 Pid() const { return process_.processId(); }

 private:
  QProcess process_;
};

TEST(FileHolders, OtherProcessesThatHoldTheFile) {
  test::TempDir dir;
  const QString file = dir.write(QStringLiteral("Kernel.zdb"), "database");
  const QString other = dir.write(QStringLiteral("Book1.zdb"), "another");
  const QString link = dir.file(QStringLiteral("Linked.zdb"));
  ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);

  QFile own(file);
  ASSERT_TRUE(own.open(QIODevice::ReadOnly));
  EXPECT_TRUE(OtherProcessesHolding(file).isEmpty()) << "this process is not another";

  FileHolderProcess reader(file);
  for (const QString& name : {file, link}) {
    SCOPED_TRACE(name.toStdString());
    const QList<TFileHolder> holders = OtherProcessesHolding(name);
    ASSERT_EQ(holders.size(), 1);
    EXPECT_EQ(holders[0].Pid, reader.Pid());
    EXPECT_EQ(holders[0].Name, QStringLiteral("sleep"));
    EXPECT_EQ(HoldersText(holders), QStringLiteral("sleep (process %1)").arg(reader.Pid()));
  }
  EXPECT_TRUE(OtherProcessesHolding(other).isEmpty());
  EXPECT_TRUE(OtherProcessesHolding(dir.file(QStringLiteral("missing.zdb"))).isEmpty());

  reader.End();
  EXPECT_TRUE(OtherProcessesHolding(file).isEmpty());
}

}  // namespace
}  // namespace talmaro
