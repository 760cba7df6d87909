// A misbehaving controller: lines without Q, bad checksums, truncated
// fields, over-long lines, binary garbage and a line that never ends.

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSignalSpy>

#include "common/HexCodec.h"
#include "support/live/LinkTestSupport.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

class BadInput : public ::testing::Test, public LinkFixtureBase {
 protected:
  void SetUp() override {
    StartSim();
    WriteSettings();
    link = &MakeLink();
    RecordReplies(*link, log);
    ASSERT_TRUE(OpenAndWait(*link));
  }
  // A valid line after the bad ones still gets through.
  bool StillWorks() {
    const qsizetype before = log.size();
    sim_->SendReply("ALARM", "000101");
    return WaitUntil([&] { return log.size() > before && log.last().first == rwAlarm; });
  }
  // The words handled so far, each after its fields were read to the end
  // as a handler reads them.
  QList<int> Words() const {
    QList<int> words;
    for (const auto& [word, fields] : log) {
      QByteArrayView f(fields);
      while (!f.isEmpty()) TakeHexWord(f);
      words << word;
    }
    return words;
  }
  TdmNetwork* link = nullptr;
  TReplyLog log;
};

}  // namespace

TEST_F(BadInput, MalformedLinesChangeNothing) {
  QByteArray bad = FrameLine(QByteArray(StrToHex(QByteArrayView("CROSSPOINT")) + "000001000201"));
  bad[5] = bad[5] == 'A' ? 'B' : 'A';
  sim_->InjectRaw(bad);
  sim_->InjectRaw("no lead character\n");
  sim_->InjectRaw("Q\n");
  sim_->InjectRaw("QZZ\n");
  sim_->InjectRaw("Q0\n");
  ASSERT_TRUE(StillWorks());
  EXPECT_EQ(Words(), (QList<int>{rwAlarm}));
}

TEST_F(BadInput, TruncatedFieldsReachTheHandlerShort) {
  sim_->SendReply("CROSSPOINT", "00010");
  sim_->SendReply("HARDWARE", "0");
  sim_->SendReply("DATETIME", "1F");
  sim_->SendReply("HWINFO", "");
  ASSERT_TRUE(StillWorks());
  EXPECT_EQ(Words(), (QList<int>{rwCrosspoint, rwAlarm}));
}

TEST_F(BadInput, LinesOf64KiBAndMore) {
  const QByteArray fields = QByteArray(70000, 'A');
  sim_->SendReply("CROSSPOINT", fields);                  // longer than a line may be: cut up and dropped
  sim_->SendReply("CROSSPOINT", QByteArray(60000, 'B'));  // long but within the limit
  ASSERT_TRUE(StillWorks());
  EXPECT_EQ(Words(), (QList<int>{rwCrosspoint, rwAlarm}));
}

TEST_F(BadInput, BinaryGarbage) {
  QRandomGenerator r(42);
  for (int i = 0; i < 50; ++i) {
    QByteArray junk(static_cast<int>(r.bounded(1, 3000)), Qt::Uninitialized);
    for (char& c : junk) c = static_cast<char>(r.bounded(256));
    if (i % 2) junk.prepend('Q');
    sim_->InjectRaw(junk);
  }
  sim_->InjectRaw("\n");
  ASSERT_TRUE(StillWorks());
  EXPECT_TRUE(link->IsConnected());
}

TEST_F(BadInput, ALineThatNeverEndsStaysBounded) {
  // Four megabytes without a line end, then a proper line.
  const QByteArray chunk(64 * 1024, '7');
  for (int i = 0; i < 64; ++i) sim_->InjectRaw(chunk);
  ASSERT_TRUE(WaitUntil([&] { return sim_->StationCount() == 1; }));
  sim_->InjectRaw("\n");
  ASSERT_TRUE(StillWorks());
  EXPECT_EQ(Words(), (QList<int>{rwAlarm}));
}
