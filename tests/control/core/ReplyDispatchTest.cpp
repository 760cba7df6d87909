// Lines from the controller: the receive procedure, the reply table and the
// link's own handlers, fed by the simulated controller over loopback TCP.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <set>

#include "common/HexCodec.h"
#include "control/core/KeepAliveThread.h"
#include "support/HexFields.h"
#include "support/live/LinkTestSupport.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

// Runs a link against the simulated controller. A test sends lines through sim_, calls Sync, then
// compares calls, the hook calls in order, and rx, the receive-lamp signals. Without Sync, lines
// may still be in transit.
class ReplyDispatch : public ::testing::Test, public LinkFixtureBase {
 protected:
  void SetUp() override {
    StartSim();
    WriteSettings();
    link = &MakeLink();
    RecordReplies(*link, calls);
    ASSERT_TRUE(OpenAndWait(*link));
    // The spy starts once the link is open, so activity during the opening stays out of the
    // counts.
    rx = std::make_unique<QSignalSpy>(link, &TdmNetwork::RxActivity);
  }

  // Sends a sentinel line and waits for it, so that everything sent before
  // has been handled.
  void Sync() {
    const int before = static_cast<int>(calls.size());
    sim_->SendReply("TPBUTTONS", "FFFF");
    ASSERT_TRUE(WaitUntil([&] {
      for (qsizetype i = before; i < calls.size(); ++i)
        if (calls[i].first == rwTpButtons && calls[i].second == "FFFF") return true;
      return false;
    }));
    // The sentinel leaves one entry in each log; both go, so tests compare only their own lines.
    // This relies on it being the last line sent.
    calls.removeLast();
    rx->removeLast();
  }

  TdmNetwork* link = nullptr;
  TReplyLog calls;
  std::unique_ptr<QSignalSpy> rx;
};

}  // namespace

TEST_F(ReplyDispatch, EachWordReachesItsHookWithItsFields) {
  sim_->SendReply("CROSSPOINT", "0001000201");
  sim_->SendReply("MXPR", "00010002FF");
  sim_->SendReply("DLP", "0010AABB");
  sim_->SendPlain(QByteArray(H("crossgain") + "00" + "0001000230"));  // lower case
  Sync();
  EXPECT_EQ(
      calls,
      (QList<QPair<int, QByteArray>>{
          {rwCrosspoint, "0001000201"}, {rwMxPr, "00010002FF"}, {rwDlp, "0010AABB"}, {rwCrossGain, "0001000230"}}));
  EXPECT_EQ(rx->count(), 4);
}

TEST_F(ReplyDispatch, WordsWithoutHandlerOnlyCountAsTraffic) {
  for (const char* w : {"KALIVE", "GETPROCESSES", "SETALARMSTATUS", "SETMPXCHG", "GETMPXCHG", "DEVMOD", "UNKNOWN"})
    sim_->SendReply(w, "01");
  // Empty field texts: these handlers run only when fields follow.
  for (const char* w : {"MPXCHG", "CROSSOVERLOAD", "MULTIPLEXER"}) sim_->SendReply(w, "");
  // With fields the same word does reach its hook, which shows that the empty text above was the
  // reason for the silence.
  sim_->SendReply("CROSSOVERLOAD", "0001000200");
  Sync();
  EXPECT_EQ(calls, (QList<QPair<int, QByteArray>>{{rwCrossOverload, "0001000200"}}));
  // KALIVE and DEVMOD leave the receive lamp alone.
  EXPECT_EQ(rx->count(), 5 + 3 + 1);
}

TEST_F(ReplyDispatch, EveryWordWithEmptyFieldsFollowsItsRow) {
  // The words whose hook never runs: those that concern the link only, the
  // acknowledgements and FISTATUS; and those skipped when no fields follow.
  const std::set<int> noHook = {rwHardware,     rwBookOk,         rwBookErr,       rwDateTime,   rwKAlive,
                                rwGetProcesses, rwSetAlarmStatus, rwHwInfo,        rwSetMpxChg,  rwGetMpxChg,
                                rwFiStatus,     rwMpxChg,         rwCrossOverload, rwMultiplexer};
  TReplyLog expected;
  for (int word = 0; word < rwReplyWordCount; ++word) {
    sim_->SendReply(QByteArray(kReplyWords[static_cast<size_t>(word)].data(),
                               static_cast<qsizetype>(kReplyWords[static_cast<size_t>(word)].size())),
                    "");
    if (!noHook.count(word)) expected << qMakePair(word, QByteArray());
  }
  Sync();
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(rx->count(), rwReplyWordCount - 2) << "TCPU and KALIVE leave the receive lamp alone";
}

TEST_F(ReplyDispatch, TextEventsAroundTheHooks) {
  QList<QByteArray> order;
  QObject::connect(link, &TdmNetwork::FullMatrixText, [&](const QByteArray& t) { order << "text:" + t; });
  QObject::connect(link, &TdmNetwork::CrosspointsText, [&](const QByteArray& t) { order << "text:" + t; });
  QObject::connect(link, &TdmNetwork::FullRvlnText, [&](const QByteArray& t) { order << "text:" + t; });
  QObject::connect(link, &TdmNetwork::FiStatusText, [&](const QByteArray& t) { order << "fistatus:" + t; });
  // These hooks write to the same list as the text events, so their relative order shows.
  // TPBUTTONS is left alone because Sync waits on its recording hook.
  link->SetReplyHook(rwFullMatrix, [&](int, QByteArrayView f) { order << "hook:" + f.toByteArray(); });
  link->SetReplyHook(rwCrosspoints, [&](int, QByteArrayView f) { order << "hook:" + f.toByteArray(); });
  link->SetReplyHook(rwFullRvln, [&](int, QByteArrayView f) { order << "hook:" + f.toByteArray(); });
  sim_->SendReply("FULLMATRIX", "00010002");
  sim_->SendReply("CROSSPOINTS", "0003000401");
  sim_->SendReply("FULLRVLN", "8005");
  sim_->SendReply("FISTATUS", "0A0B");
  Sync();
  // FULLMATRIX and FULLRVLN raise the text event before the hook, CROSSPOINTS after it; FISTATUS
  // has the event alone.
  EXPECT_EQ(order, (QList<QByteArray>{"text:00010002", "hook:00010002", "hook:0003000401", "text:0003000401",
                                      "text:8005", "hook:8005", "fistatus:0A0B"}));
}

TEST_F(ReplyDispatch, HardwareGroupsEndAtFF) {
  QList<QPair<int, QString>> groups;
  QObject::connect(link, &TdmNetwork::Hardware, [&](int slot, const QString& v) { groups << qMakePair(slot, v); });
  // Slot 02 holds 0B and 0C, so 11 and 12, each followed by a comma, up to FF; slot 03 ends at
  // once and is still reported, with an empty text.
  sim_->SendReply("HARDWARE", "020B0CFF03FF");
  sim_->SendReply("HARDWARE", "FF0401FF0507");  // an FF where a slot is due; an unended group
  Sync();
  EXPECT_EQ(groups, (QList<QPair<int, QString>>{{2, "11,12,"}, {3, ""}, {4, "1,"}}));
}

TEST_F(ReplyDispatch, BookResultHardwareInformationAndCpuStatus) {
  QSignalSpy book(link, &TdmNetwork::BookResult);
  QSignalSpy info(link, &TdmNetwork::HardwareInformation);
  QSignalSpy cpu(link, &TdmNetwork::CpuStatus);
  sim_->SendReply("BOOKOK", "");
  sim_->SendReply("BOOKERR", "");
  sim_->SendReply("HWINFO", "01");
  // Reads as 02, the four-digit 01F4 = 500, and 03, the three arguments of CpuStatus.
  sim_->SendReply("TCPU", "0201F403");
  Sync();
  ASSERT_EQ(book.count(), 2);
  EXPECT_TRUE(book[0][0].toBool());
  EXPECT_FALSE(book[1][0].toBool());
  ASSERT_EQ(info.count(), 1);
  EXPECT_TRUE(link->HardwareInfo());
  ASSERT_EQ(cpu.count(), 1);
  EXPECT_EQ(cpu[0], (QList<QVariant>{2, 0x01F4, 3}));
  EXPECT_EQ(rx->count(), 3) << "TCPU leaves the receive lamp alone";
  sim_->SendReply("HWINFO", "02");
  Sync();
  EXPECT_FALSE(link->HardwareInfo());
}

TEST_F(ReplyDispatch, DateTimeKeepsTheControllerClock) {
  QSignalSpy time(link, &TdmNetwork::DateTimeReceived);
  EXPECT_FALSE(link->ControllerTime().isValid());
  // One byte each for day, month, year from 2000, hour, minute and second: 1F 0C 18 is 31 December
  // 2024, 17 3B 3B is 23:59:59.
  sim_->SendReply("DATETIME", "1F0C18173B3B");
  sim_->SendReply("DATETIME", "1E0218000000");  // 30 February: dropped
  Sync();
  ASSERT_EQ(time.count(), 1);
  const QDateTime expected(QDate(2024, 12, 31), QTime(23, 59, 59));
  EXPECT_LE(qAbs(time[0][0].toDateTime().msecsTo(expected)), 100);
  // This is read after Sync returns, so it gets a tolerance of one second instead of the 100 ms
  // for the signalled value.
  EXPECT_LE(qAbs(link->ControllerTime().msecsTo(expected)), 1000);
  EXPECT_TRUE(clockSets_.isEmpty()) << "[TIME] SET is off by default";
}

TEST_F(ReplyDispatch, DateTimeSetsTheClockWhenAsked) {
  // Written after SetUp has opened the link, so the setting has to take effect without a
  // reconnect.
  WriteSettings({{"TIME/SET", "1"}});
  sim_->SendReply("DATETIME", "1F0C18173B3B");
  Sync();
  ASSERT_EQ(clockSets_.size(), 1);
  EXPECT_EQ(clockSets_[0], QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
}

TEST_F(ReplyDispatch, BadLinesAreDroppedOrCountAsTraffic) {
  TKeepAliveThread* watcher = link->KeepAliveThread();
  ASSERT_NE(watcher, nullptr);
  QByteArray bad = FrameLine(QByteArray(H("CROSSPOINT") + "00" + "0001000201"));
  // The swap always yields a different character, so the line is certain to be damaged while its
  // leading Q stays.
  bad[6] = bad[6] == '0' ? '1' : '0';
  sim_->InjectRaw(bad);                                                     // checksum fails: lamp, no handler
  sim_->InjectRaw(QByteArray("X" + bad.mid(1)));                            // no Q: nothing at all
  sim_->InjectRaw("\n");                                                    // empty line
  sim_->InjectRaw(QByteArray("Q" + ScrambleLine("") + "\n"));               // valid, empty word
  sim_->InjectRaw(QByteArray("Q" + ScrambleLine(H("CROSSPOINT")) + "\n"));  // word without 00 and fields
  Sync();
  // The last line is treated as CROSSPOINT with empty fields. The four before it reach no hook,
  // yet reading goes on, or the sentinel would never arrive.
  EXPECT_EQ(calls, (QList<QPair<int, QByteArray>>{{rwCrosspoint, ""}}));
  // Lamp signals come from the failed checksum, the empty word and the bare CROSSPOINT; the line
  // without Q and the empty line give none.
  EXPECT_EQ(rx->count(), 3);
  EXPECT_TRUE(watcher->Armed());
  EXPECT_FALSE(watcher->Hold()) << "the hold is released after each line";
}

TEST_F(ReplyDispatch, ALineHandledInsideAHandlerLeavesItsFieldsAlone) {
  // A handler that runs the event loop may see the next line handled before
  // it returns; its own field text must survive that.
  QList<QByteArray> seen;
  link->SetReplyHook(rwAlarm, [&](int, QByteArrayView f) {
    const QByteArray mine = f.toByteArray();
    if (mine == "000101") {
      // Far longer than the outer text, so a shared buffer would be overwritten or moved while the
      // outer handler still holds its view.
      const QByteArray next = FrameLine(QByteArray(H("ALARM") + "00" + QByteArray(4000, 'E')));
      // Called directly, this handles the second line before the first handler returns. The line
      // goes in without its final newline. The inner text is not 000101, so the nesting stops
      // there.
      link->ipwIPPortDataIn(QByteArrayView(next).chopped(1));
    }
    seen << (f == mine ? mine.left(6) : QByteArray("changed"));
  });
  sim_->SendReply("ALARM", "000101");
  Sync();
  // The inner call finishes first, so its entry comes first; "changed" in second place would mean
  // the outer view was overwritten.
  EXPECT_EQ(seen, (QList<QByteArray>{"EEEEEE", "000101"}));
}
