// The one way into a frame's folder that every transfer takes.

#include <gtest/gtest.h>

#include "transfer/FTPTestSupport.h"
#include "transfer/FrameFolders.h"

namespace talmaro::test {
namespace {

TEST_F(FTPTest, OpenFrameFolderEntersTheFolderOrLogsOffAgain) {
  struct Case {
    const char* what;
    FtpServer::Options options;
    QString folder;
    bool entered;
    bool loggedOn;  // the frame took the log-on, whatever became of the folder
  };
  const QList<Case> cases = {
      {"the live folder", {}, framefolder::Live, true, true},
      {"a folder it makes", {}, framefolder::New, true, true},
      {"a folder the frame refuses", FtpServer::Options().WithPermission(framefolder::New, ""), framefolder::New, false,
       true},
      {"a log-on the frame refuses",
       [] {
         FtpServer::Options o;
         o.password = QStringLiteral("not the frame's");
         return o;
       }(),
       framefolder::Live, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.Stop();
    ASSERT_NO_FATAL_FAILURE(StartServer(c.options));
    bool loggedOn = !c.loggedOn;
    const std::unique_ptr<TdmFTP> ftp =
        OpenFrameFolder(QStringLiteral("127.0.0.1"), server_.Port(), c.folder, &loggedOn);
    ASSERT_TRUE(ftp);
    EXPECT_EQ(ftp->Connected(), c.entered);
    EXPECT_EQ(loggedOn, c.loggedOn);
    if (c.entered) {
      EXPECT_EQ(ftp->CurrentFolder(), c.folder);
      // A file goes where the folder says, never elsewhere.
      EXPECT_TRUE(ftp->UploadStream("x", QStringLiteral("probe.txt")));
      EXPECT_EQ(server_.Read(c.folder + QStringLiteral("/probe.txt")), "x");
    } else {
      EXPECT_FALSE(ftp->LastError().isEmpty());
    }
  }
}

}  // namespace
}  // namespace talmaro::test
