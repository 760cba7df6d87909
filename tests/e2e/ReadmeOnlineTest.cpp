// The README's online demo: the simulated controller started as the README
// has it ("framesim --listen 127.0.0.2 --ftp --ftp-data" the data folder,
// on ports it picks and says where the README has fixed ones), and
// TalmaroLVC with "[CONTROLLER] Connect=1" started as "TalmaroLVC demo ""
// 127.0.0.2". The station fetches, marks itself on the frame and connects;
// the meters of a VU meter window move with the levels the simulator sends;
// Ctrl+C ends the simulator with its FTP server.

#include <gtest/gtest.h>
#include <signal.h>

#include "control/core/MulticastListener.h"
#include "control/core/uNetwork.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/dsVuMeter.h"
#include "control/views/uLVCVuMeter.h"
#include "control/views/uLVCVumetro.h"
#include "support/FramesimProgram.h"
#include "support/ProcessResources.h"

namespace talmaro::test {
namespace {

class ReadmeOnline : public MainLVCTest {
 public:
  void TearDown() override {
    Close();
    MainLVCTest::TearDown();
  }
  FramesimProgram framesim;
};

TEST_F(ReadmeOnline, TheDemoAgainstFramesimShowsMovingMeters) {
  HeldUdpPort heldVu;  // until the station's meters listen on it
  const quint16 vuPort = heldVu.port();
  ASSERT_NE(vuPort, 0);
  ASSERT_TRUE(framesim.Start({"--listen", kFrameHost, "--ftp", "--ftp-data", Matrix(), "--port", "0", "--timeport", "0",
                              "--ftp-port", "0", "--vu-port", QString::number(vuPort)}));
  const QString frameFolder = framesim.FtpRoot();
  const QList<ProcessStamp> servers = ChildProcesses(framesim.Pid());
  ASSERT_FALSE(servers.isEmpty()) << "the FTP server runs as a process of the simulator's";

  settings["CONTROLLER/Connect"] = QStringLiteral("1");
  settings["CONTROLLER/PORT"] = QString::number(framesim.CommandPort());
  settings["CONTROLLER/TIMEPORT"] = QString::number(framesim.ClockPort());
  settings["CONTROLLER/VUport"] = QString::number(vuPort);
  settings["FTP/Port"] = QString::number(framesim.FtpPort());
  probe->answering = {kFrameHost};
  ASSERT_TRUE(Start({QString::fromLatin1(demo::UserName), QString(), kFrameHost}));
  ASSERT_TRUE(window->Started);
  // The frame's databases took the place of the station's: said in the
  // status bar, without a box.
  EXPECT_TRUE(Script().Texts().isEmpty()) << Script().Texts().join('\n').toStdString();
  ASSERT_EQ(ConfigurationBackups(program.path()).size(), 1);
  EXPECT_EQ(window->StatusBarModel().Message(), ReplacedNotice(ConfigurationBackups(program.path())[0]));
  EXPECT_TRUE(QFile::exists(frameFolder + kFrameFolder + QLatin1Char('/') + QSysInfo::machineHostName() + ".LVC"))
      << "the station fetched and left its marker";
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }, kOnlineWaitMs)) << window->LinkState();
  ASSERT_EQ(window->Network()->VuListener().BoundPort(), vuPort);
  heldVu.HandOver();

  auto* vu = qobject_cast<TfmLVCVuMeter*>(window->OpenVuMeterView());
  ASSERT_TRUE(vu) << "the demo frame has a VU meter card";
  vu->AddLogicLines({LineId(QStringLiteral("Studio Monitor"))});
  ASSERT_EQ(vu->Frames().size(), 1u);
  const QList<TdsVuMeter*> meters = vu->Frames()[0]->Meters();
  ASSERT_FALSE(meters.isEmpty());
  // Moving: a level arrives, and then another one.
  TdsVuMeter* meter = meters.front();
  ASSERT_TRUE(WaitUntil([&] { return meter->Value() != 0; }, kOnlineWaitMs)) << "no level reached the meter";
  const int first = meter->Value();
  EXPECT_TRUE(WaitUntil([&] { return meter->Value() != first; }, kOnlineWaitMs))
      << "the meter stands still at " << first;
  Close();

  // Ctrl+C ends the simulator with its FTP server and takes its folder.
  ::kill(static_cast<pid_t>(framesim.Pid()), SIGINT);
  ASSERT_TRUE(framesim.Process().waitForFinished(10000));
  EXPECT_FALSE(QFileInfo::exists(frameFolder)) << frameFolder.toStdString();
  for (const ProcessStamp& server : servers) EXPECT_FALSE(ProcessRuns(server)) << "the FTP server " << server.Pid;
}

}  // namespace
}  // namespace talmaro::test
