// Takes and releases of logic pairs offline: the records apply to the live
// model at once, and the controller's connect priorities are played by
// calling the model as the reply handler does. Connected to the simulated
// controller with the link lost, both are refused and say why.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "control/core/LiveModelTestSupport.h"
#include "control/core/LiveStationTestSupport.h"
#include "control/core/LogicTake.h"
#include "support/LogCapture.h"

using namespace talmaro;

namespace {

// Plain inputs A (1), B (2), C (3); outputs Mix (10, mixing) and NoMix (11);
// conference lines X (output 20, input 21) and Y (output 30, input 31),
// each with a physical input on layer 0 and a physical output on layer 1.
struct LogicTakeFixture : talmaro::test::LiveModelBook {
  std::unique_ptr<TdmLVCStatus> model;
  std::unique_ptr<TLogicTake> take;
  std::int64_t now = 0;

  void SetUp() override {
    LiveModelBook::SetUp();
    Exec(
        "INSERT INTO PhysicLines VALUES (1, 1, NULL, 'A', '', 0, 1, 0, 0, 0, 0), "
        "(2, 1, NULL, 'B', '', 0, 1, 0, 0, 0, 0), (3, 1, NULL, 'C', '', 0, 1, 0, 0, 0, 0), "
        "(10, 1, NULL, 'Mix', '', 0, 2, 0, 0, 0, 0), (11, 1, NULL, 'NoMix', '', 0, 2, 0, 0, 0, 0), "
        "(20, 1, NULL, 'XIn', '', 0, 1, 0, 0, 0, 0), (21, 1, NULL, 'XOut', '', 0, 2, 0, 0, 0, 0), "
        "(30, 1, NULL, 'YIn', '', 0, 1, 0, 0, 0, 0), (31, 1, NULL, 'YOut', '', 0, 2, 0, 0, 0, 0)");
    Exec(
        "INSERT INTO LogicLines VALUES (1, 1, 1, '', 'A', 0, '', '', 1, 0, 0, 1, NULL), "
        "(2, 1, 1, '', 'B', 0, '', '', 1, 0, 0, 2, NULL), (3, 1, 1, '', 'C', 0, '', '', 1, 0, 0, 3, NULL), "
        "(10, 1, 2, '', 'Mix', 0, '', '', 1, 1, 0, 10, NULL), (11, 1, 2, '', 'NoMix', 0, '', '', 1, 0, 0, 11, NULL), "
        "(20, 1, 4, '', 'X', 0, '', '', 3, 0, 0, 20, 21), (30, 1, 4, '', 'Y', 0, '', '', 3, 0, 0, 30, 31)");
    Exec(
        "INSERT INTO PLLayers VALUES (1, 0, 1, 1, 1), (2, 0, 2, 2, 2), (3, 0, 3, 3, 3), (10, 0, 10, 10, 10), "
        "(11, 0, 11, 11, 11), (20, 0, 20, 20, 20), (20, 1, 21, 21, 21), (30, 0, 30, 30, 30), (30, 1, 31, 31, 31)");
    model = std::make_unique<TdmLVCStatus>(db);
    ASSERT_TRUE(model->DataModuleCreate());
    take = std::make_unique<TLogicTake>(*model);
    take->Clock = [this] { return now; };
  }
  void TearDown() override {
    take.reset();
    model.reset();
    LiveModelBook::TearDown();
  }
  TCrossPoint* Find(int in, int out) { return model->CrossPoints().Find(in, out); }
  TTakeResult Take(int in, int out, int priority, TTakeOptions options = {}) {
    return take->Take(in, out, priority, options, TCrosspointInfo{});
  }
  // What the controller confirms after a take: the pair's connect priority.
  void Confirm(int in, int out, int priority) { model->SetConnectPriority(in, out, priority); }
};

TTakeOptions Protect(bool override = false) { return {true, false, override}; }
TTakeOptions Unprotect(bool override = false) { return {false, true, override}; }

}  // namespace

TEST_F(LogicTakeFixture, ProtectionWaitsForTheConnectPriority) {
  ASSERT_EQ(Take(1, 10, 3, Protect()), TTakeResult::Sent);
  ASSERT_NE(Find(1, 10), nullptr);
  EXPECT_TRUE(Find(1, 10)->HasPhysicalConnection());
  EXPECT_EQ(Find(1, 10)->ProtectPriority, -1);  // not before the confirmation
  EXPECT_EQ(take->PendingProtections.Count(), 1);
  Confirm(2, 10, 3);  // another pair: nothing
  EXPECT_EQ(take->PendingProtections.Count(), 1);
  Confirm(1, 10, 3);
  EXPECT_EQ(Find(1, 10)->ProtectPriority, 3);
  EXPECT_EQ(Row(1, 10), "-1/3/3");
  EXPECT_EQ(take->PendingProtections.Count(), 0);
  Confirm(1, 10, 3);  // at most one protection per confirmation
  EXPECT_EQ(Find(1, 10)->ProtectPriority, 3);
}

TEST_F(LogicTakeFixture, HigherConnectPriorityRefusesTheTake) {
  ASSERT_EQ(Take(1, 10, 5), TTakeResult::Sent);
  Confirm(1, 10, 5);
  EXPECT_EQ(Take(2, 10, 4, Protect()), TTakeResult::Refused);
  EXPECT_EQ(TLogicTake::RefusalText(), "Action is protected. Use override for same prority actions.");
  EXPECT_EQ(Find(2, 10), nullptr);
  EXPECT_TRUE(Find(1, 10)->HasPhysicalConnection());
  EXPECT_EQ(take->PendingProtections.Count(), 0);
  // Equal priority passes and replaces the output's first source.
  EXPECT_EQ(Take(2, 10, 5), TTakeResult::Sent);
  EXPECT_NE(Find(2, 10), nullptr);
  EXPECT_EQ(Find(1, 10), nullptr);
}

TEST_F(LogicTakeFixture, UserPriorityZeroCountsAsOne) {
  ASSERT_EQ(Take(1, 11, 1), TTakeResult::Sent);
  Confirm(1, 11, 1);
  EXPECT_EQ(Take(2, 11, 0), TTakeResult::Sent);
  EXPECT_NE(Find(2, 11), nullptr);
}

TEST_F(LogicTakeFixture, OutputWithoutMixingLosesItsLowerSource) {
  ASSERT_EQ(Take(1, 11, 3), TTakeResult::Sent);
  Confirm(1, 11, 3);
  // A user below the source's priority: the take ends (the output's first
  // crosspoint refuses it).
  EXPECT_EQ(Take(2, 11, 2), TTakeResult::Refused);
  ASSERT_EQ(Take(2, 11, 4), TTakeResult::Sent);
  EXPECT_EQ(Find(1, 11), nullptr);
  EXPECT_NE(Find(2, 11), nullptr);
}

TEST_F(LogicTakeFixture, ProtectedSourceOfNoMixingOutputNeedsOverride) {
  ASSERT_EQ(Take(1, 11, 3, Protect()), TTakeResult::Sent);
  Confirm(1, 11, 3);
  ASSERT_EQ(Find(1, 11)->ProtectPriority, 3);
  // Without override: nothing sent, and nothing to show the operator; the
  // log says why.
  {
    LogCapture log;
    EXPECT_EQ(Take(2, 11, 4), TTakeResult::Blocked);
    EXPECT_TRUE(take->Reason.isEmpty());
    EXPECT_EQ(LogCapture::Infos("talmaro.link").filter("its source A is protected").size(), 1)
        << LogCapture::Infos("talmaro.link").join('\n').toStdString();
  }
  EXPECT_EQ(Find(2, 11), nullptr);
  ASSERT_EQ(Take(2, 11, 4, {false, false, true}), TTakeResult::Sent);
  EXPECT_TRUE(take->Reason.isEmpty());
  EXPECT_NE(Find(2, 11), nullptr);
  ASSERT_NE(Find(1, 11), nullptr);  // protected: kept, unconnected
  EXPECT_FALSE(Find(1, 11)->HasPhysicalConnection());
}

TEST_F(LogicTakeFixture, UnprotectOnTakeNeedsOverride) {
  ASSERT_EQ(Take(3, 10, 5, Protect()), TTakeResult::Sent);
  Confirm(3, 10, 5);
  ASSERT_EQ(Find(3, 10)->ProtectPriority, 5);
  // The same user again: protected, so only with override.
  EXPECT_EQ(Take(3, 10, 5, Unprotect()), TTakeResult::Refused);
  EXPECT_EQ(Take(3, 10, 4, Unprotect(true)), TTakeResult::Refused);  // below the protection
  ASSERT_EQ(Take(3, 10, 5, Unprotect(true)), TTakeResult::Sent);
  EXPECT_EQ(take->PendingProtections.Count(), 1);
  EXPECT_EQ(take->PendingProtections.Items(0).Priority, 0);
  Confirm(3, 10, 5);
  EXPECT_EQ(Find(3, 10)->ProtectPriority, -1);
  EXPECT_TRUE(Find(3, 10)->HasPhysicalConnection());
}

TEST_F(LogicTakeFixture, ReleaseWithUnprotect) {
  ASSERT_EQ(Take(3, 10, 5, Protect()), TTakeResult::Sent);
  Confirm(3, 10, 5);
  // Protect without override on a protected pair is refused.
  EXPECT_EQ(take->Release(3, 10, 6, Protect()), TTakeResult::Refused);
  EXPECT_EQ(take->Release(3, 10, 4, Unprotect()), TTakeResult::Refused);
  EXPECT_TRUE(Find(3, 10)->HasPhysicalConnection());
  // At least the protection: released and unprotected without override.
  ASSERT_EQ(take->Release(3, 10, 5, Unprotect()), TTakeResult::Sent);
  ASSERT_NE(Find(3, 10), nullptr);
  EXPECT_FALSE(Find(3, 10)->HasPhysicalConnection());
  Confirm(3, 10, -1);  // the disconnection's priority
  EXPECT_EQ(Find(3, 10), nullptr);
  EXPECT_EQ(Row(3, 10), "none");
}

TEST_F(LogicTakeFixture, ReleaseOfFreePairWithProtect) {
  EXPECT_EQ(take->Release(1, 10, 2, Protect()), TTakeResult::Sent);
  EXPECT_EQ(take->PendingProtections.Count(), 1);
  EXPECT_EQ(take->Release(99, 10, 2, Protect()), TTakeResult::Stopped);
  EXPECT_EQ(take->PendingProtections.Count(), 1);
}

TEST_F(LogicTakeFixture, ConferenceLinesQueueBothDirections) {
  ASSERT_EQ(Take(21, 30, 2, Protect()), TTakeResult::Sent);
  // Crossed layers: X's input feeds Y's output and Y's input X's output.
  ASSERT_NE(Find(21, 30), nullptr);
  ASSERT_NE(Find(31, 20), nullptr);
  EXPECT_EQ(model->CrossPoints().Count(), 2);
  ASSERT_EQ(take->PendingProtections.Count(), 2);
  EXPECT_EQ(take->PendingProtections.Items(1).Input, 31);
  EXPECT_EQ(take->PendingProtections.Items(1).Output, 20);
  Confirm(21, 30, 2);
  Confirm(31, 20, 2);
  EXPECT_EQ(Find(21, 30)->ProtectPriority, 2);
  EXPECT_EQ(Find(31, 20)->ProtectPriority, 2);

  // Y feeds X's output with priority 2: a lower user is refused.
  EXPECT_EQ(Take(3, 20, 1), TTakeResult::Refused);
  // X to a plain output breaks X's conference first.
  ASSERT_EQ(Take(21, 10, 2), TTakeResult::Sent);
  EXPECT_NE(Find(21, 10), nullptr);
  ASSERT_NE(Find(21, 30), nullptr);  // protected: kept, unconnected
  EXPECT_FALSE(Find(21, 30)->HasPhysicalConnection());
  EXPECT_FALSE(Find(31, 20)->HasPhysicalConnection());
}

TEST_F(LogicTakeFixture, UnconfirmedProtectionHasABoundedLife) {
  ASSERT_EQ(Take(1, 10, 3, Protect()), TTakeResult::Sent);
  now += TPendingProtections::LifeMs + 1;
  Confirm(1, 10, 3);
  EXPECT_EQ(Find(1, 10)->ProtectPriority, -1);
  EXPECT_EQ(take->PendingProtections.Count(), 0);
}

TEST_F(LogicTakeFixture, BadInputChangesNothing) {
  EXPECT_EQ(Take(99, 10, 9, Protect()), TTakeResult::Stopped);
  EXPECT_EQ(Take(1, 99, 9, Protect()), TTakeResult::Stopped);
  EXPECT_EQ(Take(-1, -1, 9), TTakeResult::Stopped);
  EXPECT_EQ(take->Release(1, 99, 9, Protect()), TTakeResult::Stopped);
  EXPECT_EQ(model->CrossPoints().Count(), 0);
  EXPECT_EQ(take->PendingProtections.Count(), 0);
  // A line whose only layer pairs with nothing: offline the take "goes"
  // but changes nothing.
  EXPECT_EQ(Take(1, 20, 9), TTakeResult::Sent);
  EXPECT_EQ(model->CrossPoints().Count(), 0);
}

// The main window's selectors and a connection panel's tiles decide the
// same situations differently; each row is played under both rules.
TEST_F(LogicTakeFixture, SelectorAndPanelRulesSideBySide) {
  struct Case {
    const char* name;
    std::function<void()> before;
    std::function<TTakeResult(TTakeRules)> act;
    // Which pair must still be connected afterwards under the selector and
    // under the panel rules.
    std::pair<int, int> watched;
    TTakeResult selectorResult, panelResult;
    bool selectorKeeps, panelKeeps;
  };
  const Case cases[] = {
      {"conference partners of the input",
       [&] {
         ASSERT_EQ(Take(21, 30, 2), TTakeResult::Sent);
         Confirm(21, 30, 2);
       },
       [&](TTakeRules r) {
         return take->Take(21, 10, 2, {false, false, false, r}, {});
       },
       {21, 30},
       TTakeResult::Sent,
       TTakeResult::Sent,
       false,
       true},
      {"first crosspoint of a mixing output",
       [&] {
         ASSERT_EQ(Take(1, 10, 3), TTakeResult::Sent);
         Confirm(1, 10, 3);
       },
       [&](TTakeRules r) {
         return take->Take(2, 10, 4, {false, false, false, r}, {});
       },
       {1, 10},
       TTakeResult::Sent,
       TTakeResult::Sent,
       false,
       true},
      {"first crosspoint of an output without mixing",
       [&] {
         ASSERT_EQ(Take(1, 11, 3), TTakeResult::Sent);
         Confirm(1, 11, 3);
       },
       [&](TTakeRules r) {
         return take->Take(2, 11, 4, {false, false, false, r}, {});
       },
       {1, 11},
       TTakeResult::Sent,
       TTakeResult::Sent,
       false,
       false},
      {"release with unprotect and no override",
       [&] {
         ASSERT_EQ(Take(3, 10, 5, Protect()), TTakeResult::Sent);
         Confirm(3, 10, 5);
       },
       [&](TTakeRules r) {
         return take->Release(3, 10, 5, {false, true, false, r});
       },
       {3, 10},
       TTakeResult::Sent,
       TTakeResult::Refused,
       false,
       true},
      {"release with unprotect and override",
       [&] {
         ASSERT_EQ(Take(3, 10, 5, Protect()), TTakeResult::Sent);
         Confirm(3, 10, 5);
       },
       [&](TTakeRules r) {
         return take->Release(3, 10, 5, {false, true, true, r});
       },
       {3, 10},
       TTakeResult::Sent,
       TTakeResult::Sent,
       false,
       false},
  };
  for (const Case& c : cases) {
    for (TTakeRules rules : {TTakeRules::Selectors, TTakeRules::Panel}) {
      const bool panel = rules == TTakeRules::Panel;
      SCOPED_TRACE(std::string(c.name) + (panel ? " (panel)" : " (selectors)"));
      model->ClearMatrixState();
      take->PendingProtections.Clear();
      c.before();
      EXPECT_EQ(c.act(rules), panel ? c.panelResult : c.selectorResult);
      const TCrossPoint* kept = Find(c.watched.first, c.watched.second);
      EXPECT_EQ(kept && kept->HasPhysicalConnection(), panel ? c.panelKeeps : c.selectorKeeps);
    }
  }
}

// The panel queues an unprotection through its Disconnect dialog: release
// with Unprotect and Override, priority 0 queued and sent on confirmation.
TEST_F(LogicTakeFixture, PanelReleaseQueuesTheUnprotection) {
  ASSERT_EQ(Take(3, 10, 5, Protect()), TTakeResult::Sent);
  Confirm(3, 10, 5);
  ASSERT_EQ(take->Release(3, 10, 5, {false, true, true, TTakeRules::Panel}), TTakeResult::Sent);
  ASSERT_EQ(take->PendingProtections.Count(), 1);
  EXPECT_EQ(take->PendingProtections.Items(0).Priority, 0);
}

namespace {

// A station connected to the simulated controller (see LiveStation):
// inputs Mic (1) and Stereo (9), outputs Spk (2, mixing) and StOut (10).
struct LogicTakeLinkDown : talmaro::test::LiveStation {};

}  // namespace

// Connected mode with the link lost: a take and a release send nothing and
// say why, whatever the options and the rules; the model keeps what the
// controller last reported (nothing is applied as offline), and no
// protection waits for a confirmation.
TEST_F(LogicTakeLinkDown, TakeAndReleaseAreRefusedAndSaid) {
  ASSERT_NO_FATAL_FAILURE(Online());
  // Mic on Spk, as the controller reports it.
  sim->SendReply("CROSSPOINT", "000A001401");
  ASSERT_TRUE(talmaro::test::WaitUntil([&] { return model->CrossPoints().Find(1, 2) != nullptr; }));
  sim->StopListening();
  sim->DropStations();
  ASSERT_TRUE(talmaro::test::WaitUntil([&] { return !link->IsConnected(); }));
  ASSERT_TRUE(model->LinkDown());

  TLogicTake take(*model);
  EXPECT_EQ(TLogicTake::NotConnectedText(), "The controller is not connected: nothing was sent.");
  const TTakeOptions options[] = {{},
                                  {true, false, true},
                                  {false, true, true},
                                  {false, false, false, TTakeRules::Panel},
                                  {true, false, true, TTakeRules::Panel}};
  for (const TTakeOptions& o : options) {
    SCOPED_TRACE(std::to_string(o.Protect) + std::to_string(o.Unprotect) + std::to_string(o.Override) +
                 (o.Rules == TTakeRules::Panel ? " panel" : " selectors"));
    take.Reason = QStringLiteral("an older reason");
    EXPECT_EQ(take.Release(1, 2, 4, o), TTakeResult::NotConnected);
    EXPECT_EQ(take.Reason, TLogicTake::NotConnectedText());
    take.Reason.clear();
    EXPECT_EQ(take.Take(9, 10, 4, o, TCrosspointInfo{}), TTakeResult::NotConnected);
    EXPECT_EQ(take.Reason, TLogicTake::NotConnectedText());
    const TCrossPoint* kept = model->CrossPoints().Find(1, 2);
    EXPECT_TRUE(kept && kept->HasPhysicalConnection()) << "the release went nowhere";
    EXPECT_EQ(model->CrossPoints().Find(9, 10), nullptr) << "the take went nowhere";
    EXPECT_EQ(take.PendingProtections.Count(), 0);
  }
  // Lines the model does not know end silently, as ever.
  EXPECT_EQ(take.Release(1, 999, 4, {}), TTakeResult::Stopped);
  EXPECT_TRUE(take.Reason.isEmpty());
}
