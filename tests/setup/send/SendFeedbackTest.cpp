// The send driven through its feedback alone, without any window, against
// the fixture's frame: an FTP server and the simulated controller.

#include <functional>

#include "setup/send/SendTestSupport.h"
#include "transfer/NewConfigMarker.h"

namespace talmaro::test {
namespace {

// The full send tells the feedback every step: the rows as they are posted,
// each change of the overall progress up to the end, the one talk with the
// controller it hands over (the activation; the cancellation before the
// build runs on its own) and the configuration's time, the one in the
// frame's CONFIG.NEW. Nobody is asked anything and no window comes up.
TEST_F(SendTest, AFullSendTellsTheFeedbackEveryStepWithoutAWindow) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const QStringList windows = Windows();
  send->FullSend(true);
  EXPECT_TRUE(feedback.Questions.isEmpty()) << feedback.Questions.join('\n').toStdString();
  EXPECT_TRUE(feedback.Messages.isEmpty()) << feedback.Messages.join('\n').toStdString();
  ASSERT_EQ(feedback.NewConfigRuns.size(), 1);
  EXPECT_EQ(feedback.NewConfigRuns[0].Address, kMain);
  EXPECT_FALSE(feedback.NewConfigRuns[0].Cancel);
  ASSERT_TRUE(WaitUntil([&] { return Words().contains("ACTIVENEWCFG"); }));
  EXPECT_LT(Words().indexOf("CANCELNEWCFG"), Words().indexOf("ACTIVENEWCFG"));

  // The configuration files and the packed databases in the one folder.
  for (const char* file : {"matrix.cfg", "inputs.cfg", "Kernel.cfg", "CONFIG.NEW"})
    EXPECT_TRUE(ftp.Exists(framefolder::New + QLatin1Char('/') + QLatin1String(file))) << file;
  ASSERT_EQ(feedback.SentTimes.size(), 1);
  EXPECT_EQ(ftp.Read(framefolder::New + QStringLiteral("/CONFIG.NEW")), NewConfigBytes(feedback.SentTimes[0]));

  ASSERT_FALSE(feedback.Progress.isEmpty());
  EXPECT_EQ(feedback.Progress.last(), TUploadBook::OverallMax);
  for (qsizetype i = 1; i < feedback.Progress.size(); ++i)
    EXPECT_NE(feedback.Progress[i], feedback.Progress[i - 1]) << "a report for each change, at " << i;
  // Every row the send keeps was told as it stands now.
  for (const TCheckRow& row : send->Rows())
    EXPECT_TRUE(feedback.Rows.contains(
        QStringLiteral("%1|%2|%3").arg(row.ID).arg(row.Subject).arg(static_cast<int>(row.Status))))
        << row.Subject.toStdString();
  EXPECT_TRUE(feedback.Rows.contains(QStringLiteral("101|Frame Configuration Activated Fixture [127.0.0.1]|2")))
      << feedback.Rows.join('\n').toStdString();
  EXPECT_EQ(Windows(), windows);
}

// Each question of the send goes to the feedback; answered No, nothing
// reaches the frame and the send says why where it stops.
TEST_F(SendTest, QuestionsGoToTheFeedbackAndNoSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const int port = ftp.Port();
  struct Case {
    const char* what;
    std::function<void()> before;
    std::function<void(TUploadBook&)> run;
    QStringList questions;
    QStringList messages;
  };
  const QList<Case> cases = {
      {"the full send's question",
       {},
       [](TUploadBook& s) { s.FullSend(false); },
       {"Really Send Configuration & Reset Frame(s)?"},
       {}},
      {"the partial send's question",
       {},
       [](TUploadBook& s) { s.PartialSend(); },
       {"Really Send Configuration & Reload Frame(s) Changes?"},
       {}},
      // Last: the frame's FTP server stays down.
      {"a frame that does not answer",
       [&] { ftp.Stop(); },
       [](TUploadBook& s) { s.FullSend(true); },
       {QStringLiteral("Frame %1 not found. Continue with operation? This frame will \nnot be configured.").arg(kMain)},
       {QStringLiteral("Cannot connect to frame!")}},
  };
  const QStringList windows = Windows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) c.before();
    if (ftp.Running()) ftp.ClearCommands();
    controller->ClearReceived();
    TRecordingFeedback told;
    told.Answers = {false};
    TUploadBook caseSend(session, told);
    caseSend.FTPPort = port;
    caseSend.NewConfigWaitMs = 300;
    c.run(caseSend);
    EXPECT_EQ(told.Questions, c.questions);
    EXPECT_EQ(told.Messages, c.messages);
    if (ftp.Running()) {
      EXPECT_FALSE(ftp.Verbs().contains("STOR")) << ftp.Commands().join('\n').toStdString();
    }
    EXPECT_FALSE(Words().contains("ACTIVENEWCFG"));
    EXPECT_TRUE(told.SentTimes.isEmpty());
    EXPECT_EQ(Windows(), windows);
  }
}

// A generation without transfer: the feedback hears of its start, of its
// rows and of its end, but of no send's progress and no configuration
// sent; nothing reaches the frame.
TEST_F(SendTest, AGenerationOnlyToldThroughTheFeedback) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  ftp.ClearCommands();
  send->RunUnattended(true);
  EXPECT_EQ(feedback.Started, 1);
  EXPECT_EQ(feedback.GenerationsEnded, 1);
  EXPECT_TRUE(feedback.SentTimes.isEmpty());
  EXPECT_TRUE(feedback.Progress.isEmpty()) << "nothing is sent, so no send's progress";
  ASSERT_FALSE(feedback.Rows.isEmpty());
  EXPECT_EQ(feedback.Rows.first(), QStringLiteral("1|Updating tdms into 127.0.0.1 Frame|0"));
  for (const TCheckRow& row : send->Rows())
    EXPECT_TRUE(feedback.Rows.contains(
        QStringLiteral("%1|%2|%3").arg(row.ID).arg(row.Subject).arg(static_cast<int>(row.Status))));
  EXPECT_TRUE(ftp.Commands().isEmpty()) << ftp.Commands().join('\n').toStdString();
  EXPECT_TRUE(Words().isEmpty());
}

// A row goes out as "JOB#ID#SUBJECT#STATUS#TIME#", the status as its
// number, the subject as it is even where it holds what looks like a
// field marker (a name of the book).
TEST(UnattendedSendFeedback, ARowGoesOutAsItIs) {
  TUnattendedSendFeedback feedback(QStringLiteral("7"));
  QList<QPair<int, QByteArray>> records;
  feedback.Sink = [&](int code, const QByteArray& text) { records.append({code, text}); };
  const struct {
    TCheckRow row;
    QByteArray record;
  } cases[] = {
      {{102, QStringLiteral("Login to frame 10.0.0.1 OK!"), TCheckStatus::Completed, QStringLiteral("20260301 100000")},
       "7#102#Login to frame 10.0.0.1 OK!#2#20260301 100000#"},
      {{4, QStringLiteral("Compact Database"), TCheckStatus::ErrorFound, QStringLiteral("20260301 100001")},
       "7#4#Compact Database#1#20260301 100001#"},
      {{1, QStringLiteral("Studio %1 %3 100%"), TCheckStatus::NotTested, QStringLiteral("20260301 100002")},
       "7#1#Studio %1 %3 100%#0#20260301 100002#"},
  };
  for (const auto& c : cases) {
    records.clear();
    feedback.RowPosted(c.row);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].first, 1);
    EXPECT_EQ(records[0].second, c.record);
  }
}

}  // namespace
}  // namespace talmaro::test
