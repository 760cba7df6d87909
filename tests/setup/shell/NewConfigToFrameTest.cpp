// Activating or cancelling a pending configuration on the main frame: the
// words the controller receives, the dialog's lines for each way it ends,
// silent and modal.

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>

#include "common/HexCodec.h"
#include "setup/send/uNewConfigToFrame.h"
#include "setup/shell/FrameLinkTestSupport.h"
#include "setup/shell/uNewConfigToFrameForm.h"
#include "support/ModalGuard.h"

namespace talmaro::test {
namespace {

class NewConfigToFrame : public FrameLinkTest {
 protected:
  // The words and fields the controller received after the role word.
  QList<QPair<QByteArray, QByteArray>> Commands() const {
    QList<QPair<QByteArray, QByteArray>> out;
    for (const sim::TSimLine& l : sim->Received())
      if (l.Valid && l.Word != "CLIENT") out << qMakePair(l.Word, l.Fields);
    return out;
  }
};

TEST_F(NewConfigToFrame, SilentSendsTheCommandsAndWaitsForNothing) {
  struct Case {
    bool cancel;
    bool skipNoScan;
    QList<QPair<QByteArray, QByteArray>> words;
  };
  const QList<Case> cases = {
      {true, false, {{"NOSCAN", "01"}, {"CANCELNEWCFG", "00"}}},
      {true, true, {{"CANCELNEWCFG", "00"}}},
      {false, false, {{"NOSCAN", "00"}, {"ACTIVENEWCFG", "00"}}},
      {false, true, {{"ACTIVENEWCFG", "00"}}},
  };
  sim->State.HwInfoFlag = 1;  // answered, but nobody listens
  for (const Case& c : cases) {
    sim->ClearReceived();
    const int station = sim->StationsEverConnected();
    const QStringList lines = ShowNewConfigToFrame(session, "127.0.0.1", true, c.skipNoScan, c.cancel);
    EXPECT_EQ(lines, QStringList{"Connected OK"}) << c.cancel << c.skipNoScan;
    ASSERT_TRUE(WaitUntil([&] { return Commands().size() >= c.words.size(); })) << c.cancel << c.skipNoScan;
    EXPECT_EQ(Commands(), c.words) << c.cancel << c.skipNoScan;
    EXPECT_EQ(sim->StationHello(station), "CLIENT");
    EXPECT_TRUE(WaitUntil([&] { return sim->StationCount() == 0; })) << "the link is closed at once";
  }
  EXPECT_TRUE(Script().Texts().isEmpty());
}

TEST_F(NewConfigToFrame, ModalEndsAtTheFirstAnswer) {
  struct Case {
    const char* name;
    std::function<void(sim::TFrameSimulator&)> prepare;
    QStringList lines;
    bool answers = true;
  };
  const QList<Case> cases = {
      {"HWINFO of a new controller",
       [](sim::TFrameSimulator& s) { s.State.HwInfoFlag = 1; },
       {"Connected OK", "Support for 1024x1024 : True"}},
      {"HWINFO without support",
       [](sim::TFrameSimulator& s) { s.State.HwInfoFlag = 0; },
       {"Connected OK", "Support for 1024x1024 : False"}},
      {"a controller resetting itself",
       [](sim::TFrameSimulator& s) { s.DropOnActivateNewConfig = true; },
       {"Connected OK", "Disconnected Disconnected"}},
      {"an old controller",
       [](sim::TFrameSimulator&) {},
       {"Connected OK", "TIMED OUT. Probably the controller you are ", "trying to connect has OLD firmware version "},
       false},
  };
  // The activation's dialog, run modally as the program runs it.
  ExpectModal<TfmNewConfigToFrame>();
  for (const Case& c : cases) {
    sim->State.HwInfoFlag = -1;
    sim->DropOnActivateNewConfig = false;
    c.prepare(*sim);
    TfmNewConfigToFrame dialog(session, "127.0.0.1", false, false);
    // The wait for an answer ends at the first answer: only a controller
    // that never answers needs it short, to keep the test quick; one that
    // answers keeps the program's own wait, which a busy machine needs.
    if (!c.answers) dialog.Task().WaitMs = 150;
    EXPECT_EQ(dialog.lbStatusline->text(), "Activating Last Sending. Connecting to Frame. Please wait a moment...");
    dialog.exec();
    EXPECT_EQ(dialog.Task().Lines(), c.lines) << c.name;
    QStringList listed;
    for (int i = 0; i < dialog.lbStatus->count(); ++i) listed << dialog.lbStatus->item(i)->text();
    EXPECT_EQ(listed, c.lines) << c.name;
    EXPECT_FALSE(dialog.isVisible()) << c.name;
    EXPECT_EQ(dialog.Task().Link(), nullptr) << c.name << ": the link is closed with the dialog";
  }
}

TEST_F(NewConfigToFrame, UnreachableFrameListsTheError) {
  sim->Stop();
  const QStringList lines = ShowNewConfigToFrame(session, "127.0.0.1", false, false, true, 5000);
  ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
  EXPECT_TRUE(lines[0].startsWith("Error ")) << lines[0].toStdString();
}

TEST_F(NewConfigToFrame, ActivatingAgainStartsNothingNew) {
  sim->State.HwInfoFlag = 1;
  TfmNewConfigToFrame dialog(session, "127.0.0.1", true, true);
  EXPECT_EQ(dialog.windowTitle(), "Connecting to Frame");
  EXPECT_EQ(dialog.lbStatusline->text(), "Canceling Last Sending. Connecting to Frame. Please wait a moment...");
  dialog.FormActivate();
  ASSERT_TRUE(WaitUntil([&] { return dialog.Task().Finished(); }));
  dialog.FormActivate();
  EXPECT_EQ(sim->ConnectionAttempts(), 1);
  EXPECT_EQ(sim->ReceivedWord("CANCELNEWCFG").size(), 1);
}

}  // namespace
}  // namespace talmaro::test
