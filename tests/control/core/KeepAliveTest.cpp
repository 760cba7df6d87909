// The silence watcher alone (short limits and check periods) and on the
// command channel against the simulated controller.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include "control/core/ComputerClock.h"
#include "control/core/KeepAliveThread.h"
#include "support/live/LinkTestSupport.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

class Watcher : public ::testing::Test {
 protected:
  // Stamps at an interval for a while, without reporting.
  void StampFor(TKeepAliveThread& w, int intervalMs, int totalMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < totalMs) {
      w.Stamp(TickCount());
      WaitUntil([] { return false; }, intervalMs);
    }
  }
  QObject context;
  int reports = 0;
  std::function<void()> report = [this] { ++reports; };
};

class KeepAliveLink : public ::testing::Test, public LinkFixtureBase {};

}  // namespace

TEST_F(Watcher, LinesWithinTheLimitNeverReport) {
  TKeepAliveThread w(&context, report, 300, 20);
  w.SetIdle(false);
  StampFor(w, 180, 1500);
  EXPECT_EQ(reports, 0);
}

TEST_F(Watcher, SilenceReportsOnceAfterTheLimit) {
  // The report comes after one limit and at most one check's pause later.
  // The slack is what a busy machine (two processors, the sanitizers) may
  // add to a thread's wake-up and the report's trip to the main thread; it
  // stays below one limit, so that a report a whole limit late still shows.
  constexpr int kLimitMs = 1200, kPauseMs = 20, kSlackMs = 1000;
  TKeepAliveThread w(&context, report, kLimitMs, kPauseMs);
  w.SetIdle(false);
  QElapsedTimer clock;
  w.Stamp(TickCount());
  clock.start();
  ASSERT_TRUE(WaitUntil([&] { return reports > 0; }, 4 * kLimitMs));
  EXPECT_GE(clock.elapsed(), kLimitMs);
  EXPECT_LE(clock.elapsed(), kLimitMs + kPauseMs + kSlackMs);
  EXPECT_TRUE(w.Idle());
  EXPECT_FALSE(w.Armed());
  WaitUntil([] { return false; }, kLimitMs + 300);
  EXPECT_EQ(reports, 1) << "each silence is reported once";
  // A new connection alone does not re-arm it; a line after it does.
  w.SetIdle(false);
  WaitUntil([] { return false; }, 500);
  EXPECT_EQ(reports, 1);
  w.Stamp(TickCount());
  EXPECT_TRUE(WaitUntil([&] { return reports == 2; }, 4 * kLimitMs));
}

TEST_F(Watcher, NothingIsJudgedBeforeALineOrWhileIdle) {
  TKeepAliveThread idle(&context, report, 100, 20);
  idle.Stamp(TickCount());  // armed but idle: no connection yet
  TKeepAliveThread unarmed(&context, report, 100, 20);
  unarmed.SetIdle(false);  // connected but no line yet
  WaitUntil([] { return false; }, 500);
  EXPECT_EQ(reports, 0);
}

TEST_F(Watcher, AHoldSuppressesTheReport) {
  TKeepAliveThread w(&context, report, 200, 20);
  w.SetIdle(false);
  w.Stamp(TickCount());
  w.SetHold(true);
  WaitUntil([] { return false; }, 1000);
  EXPECT_EQ(reports, 0);
  QElapsedTimer clock;
  clock.start();
  w.SetHold(false);
  ASSERT_TRUE(WaitUntil([&] { return reports == 1; }, 3000));
  EXPECT_GE(clock.elapsed(), 200 - 25) << "the report comes at the earliest one limit after the hold";
}

TEST_F(Watcher, StopsPromptlyWhileWaiting) {
  QElapsedTimer clock;
  clock.start();
  { TKeepAliveThread w(&context, report, 5000, 60000); }
  EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(KeepAliveLink, KaliveKeepsTheLinkThenSilenceReportsTHDISC) {
  // KALIVE every 100 ms within a limit of 1000: room for a busy machine's
  // pauses of the event loop that reads them.
  StartSim().SetKeepAliveInterval(100);
  WriteSettings({{"CONTROLLER/KALIVE_TimeOut", "1000"}});
  TdmNetwork& link = MakeLink();
  link.KeepAlivePeriodMs = 25;
  ASSERT_TRUE(OpenAndWait(link));
  QSignalSpy lost(&link, &TdmNetwork::Disconnected);
  QSignalSpy rx(&link, &TdmNetwork::RxActivity);
  EXPECT_FALSE(WaitForSignals(lost, 1, 2500)) << "KALIVE every 100 ms within a limit of 1000";
  EXPECT_EQ(rx.count(), 0) << "KALIVE does not light the receive lamp";
  ASSERT_NE(link.KeepAliveThread(), nullptr);
  EXPECT_EQ(link.KeepAliveThread()->Limit(), 1000u);

  sim_->SetSilent(true);
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(WaitForSignals(lost, 1, 5000));
  EXPECT_GE(clock.elapsed(), 1000 - 100);
  EXPECT_EQ(lost[0][1].toString(), "TH DISC");
  EXPECT_FALSE(link.IsConnected());
  EXPECT_TRUE(link.IsOpen()) << "the report does not close the connection";
  EXPECT_FALSE(WaitForSignals(lost, 2, 800)) << "reported once";
}

TEST_F(KeepAliveLink, HeldLinkIsNotReported) {
  StartSim();
  WriteSettings({{"CONTROLLER/KALIVE_TimeOut", "200"}});
  TdmNetwork& link = MakeLink();
  link.KeepAlivePeriodMs = 20;
  ASSERT_TRUE(OpenAndWait(link));
  QSignalSpy lost(&link, &TdmNetwork::Disconnected);
  sim_->SendReply("KALIVE", "");
  ASSERT_TRUE(WaitUntil([&] { return link.KeepAliveThread() && link.KeepAliveThread()->Armed(); }));
  link.SetKeepAliveHold(true);
  EXPECT_FALSE(WaitForSignals(lost, 1, 800));
  link.SetKeepAliveHold(false);
  EXPECT_TRUE(WaitForSignals(lost, 1, 2000));
}

TEST_F(KeepAliveLink, CloseHoldsTheWatcherAndDetachesTheEvents) {
  StartSim();
  WriteSettings({{"CONTROLLER/KALIVE_TimeOut", "200"}});
  TdmNetwork& link = MakeLink();
  link.KeepAlivePeriodMs = 20;
  ASSERT_TRUE(OpenAndWait(link));
  int lost = 0;
  QObject::connect(&link, &TdmNetwork::Disconnected, [&] { ++lost; });
  sim_->SendReply("KALIVE", "");
  ASSERT_TRUE(WaitUntil([&] { return link.KeepAliveThread()->Armed(); }));
  link.Close();
  EXPECT_TRUE(link.KeepAliveThread()->Hold());
  WaitUntil([] { return false; }, 600);
  sim_->DropStations();
  WaitUntil([] { return false; }, 200);
  EXPECT_EQ(lost, 0);
}
