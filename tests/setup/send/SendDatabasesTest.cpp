// The databases a send packs for the frame while another process (the
// operator's program on the same data folder) commits to them in a loop:
// every kernel the frame gets is one committed state, whole.

#include "setup/send/SendTestSupport.h"
#include "support/ArchiveTestUtil.h"
#include "support/db/CommitLoop.h"

namespace talmaro::test {
namespace {

TEST_F(SendTest, TheDatabasesAnotherProcessCommitsToReachTheFrameWhole) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  CommitLoop committer(fx.inst.KernelPath(), 100000, kProgramsPauseMs);
  TempDir received;
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(committer.NextCommit()) << committer.Errors().toStdString();
    QFile::remove(ftp.Local(framefolder::New + QStringLiteral("/Kernel.cfg")));
    send->FullSend(true);
    const QMap<QString, QByteArray> files = ReadArchive(ftp.Read(framefolder::New + QStringLiteral("/Kernel.cfg")));
    ASSERT_TRUE(files.contains(QStringLiteral("Kernel.zdb"))) << files.keys().join(' ').toStdString();
    ExpectWholeChurn(received.write(QStringLiteral("Kernel%1.zdb").arg(n), files.value(QStringLiteral("Kernel.zdb"))));
  }
  EXPECT_TRUE(committer.NextCommit()) << "it committed all along: " << committer.Errors().toStdString();
}

}  // namespace
}  // namespace talmaro::test
