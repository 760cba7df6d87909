// The clock link against the simulated controller's clock port.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "common/HexCodec.h"
#include "control/core/ComputerClock.h"
#include "control/core/uDMNET.h"
#include "support/live/LinkTestSupport.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

// Checks the clock link by feeding it lines from the simulator's clock port and watching its
// signals. SetUp connects a TdmNET and waits for its hello, so each test starts with a working
// link. Clock changes go to clockSets_ instead of the computer. The last two tests leave net aside
// and look at the clock link that a TdmNetwork opens for itself.
class ClockLink : public ::testing::Test, public LinkFixtureBase {
 protected:
  void SetUp() override {
    StartSim();
    net = std::make_unique<TdmNET>("127.0.0.1", QByteArray(), sim_->TimePort());
    // Stands in for setting the real clock: it records the time and reports success, so the test
    // machine keeps its own time.
    net->ClockSetter = [this](const QDateTime& t) {
      clockSets_ << t;
      return true;
    };
    // The spy must exist before connecting, or the signal could be missed.
    QSignalSpy up(net.get(), &TdmNET::Connected);
    net->SetConnected(true);
    ASSERT_TRUE(WaitForSignals(up));
    ASSERT_TRUE(WaitUntil([&] { return !sim_->Received().isEmpty(); }));
  }
  std::unique_ptr<TdmNET> net;
};

const QDateTime kNewYearsEve(QDate(2024, 12, 31), QTime(23, 59, 59));

}  // namespace

TEST_F(ClockLink, HelloIsEmpty) {
  EXPECT_EQ(sim_->Received().first().Station, -1);
  EXPECT_EQ(sim_->Received().first().Plain, "0000");
}

TEST_F(ClockLink, SystemTimeAndReadTime) {
  QSignalSpy time(net.get(), &TdmNET::TimeReceived);
  // Year first, in hex bytes: 18 0C 1F is 24-12-31 and 17 3B 3B is 23:59:59.
  sim_->SendClockReply("SYSTIME", "180C1F173B3B");
  sim_->SendClockReply("SYSTIME", "18021E000000");  // 30 February: dropped
  sim_->SendClockReply("SYSTIME", "180C1F183B3B");  // hour 24: dropped
  sim_->SendClockReply("time", "180C1F173B3B");
  ASSERT_TRUE(WaitForSignals(time, 2));
  // Waits a little longer, so that a signal from a dropped line would still be counted.
  WaitUntil([] { return false; }, 100);
  ASSERT_EQ(time.count(), 2);
  // The first argument tells the sources apart: 1 for SYSTIME, 2 for time.
  EXPECT_EQ(time[0], (QList<QVariant>{1, kNewYearsEve}));
  EXPECT_EQ(time[1], (QList<QVariant>{2, kNewYearsEve}));
}

TEST_F(ClockLink, DateTimeSetsTheComputerClockDayFirst) {
  QSignalSpy status(net.get(), &TdmNET::StatusReceived);
  // Day first here: 1F 0C 18 is 31-12-24. The next line, 1E 02 18, is 30 February and sets
  // nothing.
  sim_->SendClockReply("DATETIME", "1F0C18173B3B");
  sim_->SendClockReply("DATETIME", "1E0218000000");
  // Sent last as a marker: once the status arrives, both dates before it have been handled.
  sim_->SendClockReply("TSYNC_STATUS", "03");
  ASSERT_TRUE(WaitForSignals(status));
  EXPECT_EQ(status[0][0].toInt(), 3);
  EXPECT_EQ(clockSets_, (QList<QDateTime>{kNewYearsEve}));
}

TEST_F(ClockLink, DataAndOtherWords) {
  QSignalSpy data(net.get(), &TdmNET::DataReceived);
  QSignalSpy time(net.get(), &TdmNET::TimeReceived);
  // The fields form a valid time, so a word wrongly taken for a time would show up in the spy.
  for (const char* w : {"CROSSPOINT", "KALIVE", "PROCESSDEL", "NOTAWORD"}) sim_->SendClockReply(w, "180C1F173B3B");
  sim_->InjectClockRaw("garbage\n");
  sim_->SendClockReply("DATA", "0102");
  ASSERT_TRUE(WaitForSignals(data));
  EXPECT_EQ(data[0][0].toByteArray(), "0102");
  EXPECT_EQ(time.count(), 0);
  EXPECT_TRUE(clockSets_.isEmpty());
}

TEST_F(ClockLink, RequestsBothTimes) {
  net->RequestTimes(true);
  ASSERT_TRUE(WaitUntil([&] { return sim_->ReceivedWord("GET_READ_TIME").size() == 1; }));
  EXPECT_EQ(sim_->ReceivedWord("GET_SYSTEM_TIME")[0].Fields, "01");
  EXPECT_EQ(sim_->ReceivedWord("GET_READ_TIME")[0].Fields, "01");
}

TEST_F(ClockLink, TheChannelOpensItAndCarriesItsTimeForward) {
  sim_->SetFixedTime(kNewYearsEve);
  WriteSettings();
  TdmNetwork& link = MakeLink();
  const QDateTime before = QDateTime::currentDateTime();
  EXPECT_LE(qAbs(link.SystemTime().msecsTo(before)), 1000) << "link down: the computer's clock";
  ASSERT_TRUE(OpenAndWait(link));
  ASSERT_TRUE(WaitUntil([&] { return link.TimeLinkUp() && link.SystemTime().date().year() == 2024; }));
  const std::uint32_t start = TickCount();
  // Unsigned subtraction stays right when the tick counter wraps to zero.
  WaitUntil([&] { return TickCount() - start >= 300; });
  // The simulator's time is fixed, so the advance comes from the link's own counting.
  const qint64 ahead = kNewYearsEve.msecsTo(link.SystemTime());
  EXPECT_GE(ahead, 300);
  EXPECT_LE(ahead, 1500);
  // The clock link follows the channel: a new connection, a new clock link.
  TdmNET* first = link.TimeLink();
  sim_->DropStations();
  ASSERT_TRUE(WaitUntil([&] { return link.TimeLink() != first && link.TimeLinkUp(); }));
}

TEST_F(ClockLink, UnreachableClockPortFallsBackToTheComputer) {
  const ClosedTcpPort closed;
  WriteSettings({{"CONTROLLER/TIMEPORT", QString::number(closed.port())}});
  TdmNetwork& link = MakeLink();
  ASSERT_TRUE(OpenAndWait(link));
  WaitUntil([] { return false; }, 200);
  EXPECT_FALSE(link.TimeLinkUp());
  EXPECT_LE(qAbs(link.SystemTime().msecsTo(QDateTime::currentDateTime())), 1000);
}
