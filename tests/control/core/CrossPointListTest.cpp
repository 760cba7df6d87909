/*
 * Checks how a crosspoint list adds, protects and drops input/output pairs, and how gains are kept
 * per input, output and crosspoint. The fixture turns each callback into a text entry, so a test
 * can compare the list's state with the events fired on the way. A pair is listed while it has a
 * physical connection or a protect priority; losing the last of these drops it. The gain tests
 * stand apart from the fixture and cover defaults, updates in place and the split of a crosspoint
 * value into gain and flag.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/core/CrossPointList.h"
#include "control/core/MatrixGainStatus.h"

using namespace talmaro;

namespace {

// A crosspoint list whose events are logged as "event:input>output".
struct CrossPointListFixture : ::testing::Test {
  TCrossPointList list;
  std::vector<std::string> log;

  void SetUp() override {
    // The returned callback keeps the bare name pointer, which is fine for string literals as they
    // live as long as the program; a temporary string's text would not.
    auto logger = [this](const char* name) {
      return [this, name](const void*, TCrossPoint* cp) {
        log.push_back(std::string(name) + ":" + std::to_string(cp->InputLine) + ">" + std::to_string(cp->OutputLine));
      };
    };
    list.OnRemove = logger("remove");
    list.OnConnect = logger("connect");
    list.SetOnProtectChanged(logger("protect"));
  }

  // Input 1 to output 2 on layer 0, physic lines 10 and 20.
  bool Connect(int inTdm = 5, int outTdm = 6, int layer = 0) {
    // After the pair, output values come before input ones: Connect(7, 8) passes 8 and then 7. The
    // layer shifts the physic lines, so layer 1 uses 21 and 11 and never matches layer 0.
    return list.AddPhysicalConnection(1, 2, outTdm, inTdm, layer, layer, 20 + layer, 10 + layer);
  }
  // True means that the crosspoint left the list. False covers a remaining layer, a protected
  // crosspoint and a connection that was not found.
  bool Disconnect(int layer = 0) { return list.RemovePhysicalConnection(1, 2, layer, layer, 20 + layer, 10 + layer); }
  int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
};

}  // namespace

TEST_F(CrossPointListFixture, SameConnectionTwiceKeepsOneLayerAndUpdatesTdm) {
  EXPECT_TRUE(Connect(5, 6));
  // False reports that no layer was added, yet the TDM positions are overwritten and the connect
  // event fires again, hence the count of 2 below.
  EXPECT_FALSE(Connect(7, 8));
  TCrossPoint* cp = list.Find(1, 2);
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->LayerCount, 1);
  ASSERT_EQ(cp->Layers.Count(), 1);
  const TLayer* l = cp->Layers[0];
  EXPECT_EQ(l->InputTdmPos, 7);
  EXPECT_EQ(l->OutputTdmPos, 8);
  EXPECT_EQ(l->InputPhysicLine, 10);
  EXPECT_EQ(l->OutputPhysicLine, 20);
  EXPECT_TRUE(l->Connect);
  EXPECT_EQ(l->InputKernelLine, -1);
  EXPECT_EQ(l->Protect, -1);
  EXPECT_EQ(cp->ConnectPriority, -1);
  EXPECT_EQ(cp->ProtectPriority, -1);
  EXPECT_EQ(Count("connect:1>2"), 2);
  EXPECT_TRUE(cp->HasPhysicalConnection());
}

TEST_F(CrossPointListFixture, SecondLayerAddsConnection) {
  Connect(5, 6, 0);
  Connect(5, 6, 1);
  EXPECT_EQ(list.Find(1, 2)->LayerCount, 2);
  EXPECT_FALSE(Disconnect(0));
  EXPECT_EQ(list.Find(1, 2)->LayerCount, 1);
  EXPECT_EQ(Count("remove:1>2"), 0);
  EXPECT_TRUE(Disconnect(1));
  EXPECT_EQ(list.Find(1, 2), nullptr);
}

TEST_F(CrossPointListFixture, LastConnectionOfUnprotectedDropsWithTwoRemoveEvents) {
  Connect();
  // A connect priority, unlike a protect priority, does not keep the crosspoint listed.
  list.Find(1, 2)->ConnectPriority = 3;
  EXPECT_TRUE(Disconnect());
  EXPECT_EQ(list.Find(1, 2), nullptr);
  EXPECT_EQ(Count("remove:1>2"), 2);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(CrossPointListFixture, LastConnectionOfProtectedKeepsItUnconnected) {
  Connect();
  list.Find(1, 2)->ConnectPriority = 3;
  list.SetProtect(1, 2, 4);
  EXPECT_EQ(Count("protect:1>2"), 1);
  EXPECT_FALSE(Disconnect());
  TCrossPoint* cp = list.Find(1, 2);
  ASSERT_NE(cp, nullptr);
  // Losing the last connection resets the connect priority from 3 to -1, while the protect
  // priority of 4 stays and holds the entry.
  EXPECT_EQ(cp->ConnectPriority, -1);
  EXPECT_EQ(cp->ProtectPriority, 4);
  EXPECT_EQ(Count("remove:1>2"), 1);
  EXPECT_FALSE(cp->HasPhysicalConnection());
}

TEST_F(CrossPointListFixture, RemovingUnknownPairOrLayerChangesNothing) {
  EXPECT_FALSE(list.RemovePhysicalConnection(1, 2, 0, 0, 20, 10));
  Connect();
  EXPECT_FALSE(list.RemovePhysicalConnection(1, 2, 0, 0, 21, 10));
  EXPECT_EQ(list.Find(1, 2)->LayerCount, 1);
}

TEST_F(CrossPointListFixture, LiftingProtection) {
  // On a connected crosspoint it stays.
  Connect();
  list.SetProtect(1, 2, 2);
  // A protect priority of -1 means unprotected. Setting and lifting each fire one event, which
  // gives the 2 below.
  list.SetProtect(1, 2, -1);
  EXPECT_NE(list.Find(1, 2), nullptr);
  EXPECT_EQ(Count("protect:1>2"), 2);
  // On an unconnected one it goes.
  list.SetProtect(3, 4, 1);
  ASSERT_NE(list.Find(3, 4), nullptr);
  EXPECT_EQ(Count("connect:3>4"), 0);
  list.SetProtect(3, 4, -1);
  EXPECT_EQ(list.Find(3, 4), nullptr);
  EXPECT_EQ(Count("remove:3>4"), 1);
}

TEST_F(CrossPointListFixture, UnprotectingUnknownPairCreatesNothing) {
  list.SetProtect(3, 4, -1);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(CrossPointListFixture, SameProtectionTwiceFiresOnce) {
  list.SetProtect(3, 4, 1);
  list.SetProtect(3, 4, 1);
  EXPECT_EQ(Count("protect:3>4"), 1);
}

TEST_F(CrossPointListFixture, CheckOutputPriorityDecidesOnFirstCrosspoint) {
  TCrossPoint* found = nullptr;
  // An output without crosspoints accepts any priority, even 0, and leaves the found pointer null.
  EXPECT_TRUE(list.CheckOutputPriority(0, 2, found));
  EXPECT_EQ(found, nullptr);
  list.AddPhysicalConnection(1, 2, 6, 5, 0, 0, 20, 10);
  list.AddPhysicalConnection(3, 2, 6, 7, 0, 0, 20, 30);
  list.Find(1, 2)->ConnectPriority = 5;
  list.Find(3, 2)->ConnectPriority = 9;
  // The first crosspoint on output 2 has priority 5, so 4 is refused and the pointer stays null.
  // Next, 5 passes although the second one has 9, which shows that only the first decides.
  EXPECT_FALSE(list.CheckOutputPriority(4, 2, found));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(list.CheckOutputPriority(5, 2, found));  // equal passes
  EXPECT_EQ(found, list.Find(1, 2));
}

TEST_F(CrossPointListFixture, PartnersInListOrder) {
  list.AddPhysicalConnection(1, 2, 0, 0, 0, 0, 20, 10);
  list.AddPhysicalConnection(1, 4, 0, 0, 0, 0, 40, 10);
  list.AddPhysicalConnection(3, 2, 0, 0, 0, 0, 20, 30);
  // With true the number is an input and its outputs are returned; with false it is the reverse.
  EXPECT_EQ(list.GetPartners(1, true), (std::vector<int>{2, 4}));
  EXPECT_EQ(list.GetPartners(2, false), (std::vector<int>{1, 3}));
  EXPECT_TRUE(list.GetPartners(9, true).empty());
  EXPECT_TRUE(list.GetPartners(1, false).empty());
}

TEST_F(CrossPointListFixture, ClearUnprotectsAndRemovesFromLastToFirst) {
  list.AddPhysicalConnection(1, 2, 0, 0, 0, 0, 20, 10);
  list.SetProtect(3, 4, 2);
  log.clear();
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // The protected 3>4 was added last and goes first, its protect event ahead of its remove event.
  // Here the connected 1>2 fires a single remove event, not the two of a disconnect.
  EXPECT_EQ(log, (std::vector<std::string>{"protect:3>4", "remove:3>4", "remove:1>2"}));
}

TEST(MatrixGainStatus, GainsAndDefaults) {
  TMatrixGainStatus g;
  EXPECT_EQ(g.GetInputGain(3), -1);
  EXPECT_EQ(g.GetOutputGain(3), -1);
  g.SetInputGain(3, 40, -1);
  g.SetInputGain(3, 41, 7);  // updated in place, data kept from creation
  g.SetOutputGain(9, 12, 9);
  EXPECT_EQ(g.GetInputGain(3), 41);
  EXPECT_EQ(g.InputGains.Find(3)->Value, -1);
  EXPECT_EQ(g.GetOutputGain(9), 12);
  EXPECT_EQ(g.OutputGains.Find(9)->Value, 9);
  // An unlisted line reads flag 0, unlike the gains, which read -1.
  EXPECT_EQ(g.InputGains.GetFlag(100), 0);
}

TEST(MatrixGainStatus, CrosspointGainPhaseFlag) {
  struct Case {
    // Values above 128 are stored less 128 with the flag set: 129 gives gain 1 and flag 1, 255
    // gives 127 and 1. The border value 128 itself stays whole with flag 0.
    int value, gain, flag, readBack;
  } cases[] = {{129, 1, 1, 129}, {128, 128, 0, 128}, {0, 0, 0, 0}, {255, 127, 1, 255}, {60, 60, 0, 60}};
  for (const Case& c : cases) {
    TMatrixGainStatus g;
    g.SetCrosspointGain(5, 6, c.value);
    const TLineListItem* item = g.CrosspointGains.Find(5);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Gains.GetGain(6), c.gain) << c.value;
    EXPECT_EQ(item->Gains.GetFlag(6), c.flag) << c.value;
    EXPECT_EQ(g.GetCrosspointGain(5, 6), c.readBack) << c.value;
  }
  TMatrixGainStatus g;
  EXPECT_EQ(g.GetCrosspointGain(5, 6), -1);
  g.SetCrosspointGain(5, 6, 129);
  // Had the flag survived from 129, the pair would read back as 20 + 128 = 148.
  g.SetCrosspointGain(5, 6, 20);  // flag cleared again
  EXPECT_EQ(g.GetCrosspointGain(5, 6), 20);
  EXPECT_EQ(g.GetCrosspointGain(5, 7), -1);
}

TEST_F(CrossPointListFixture, PairFoundAgainAfterDropAndRecreate) {
  Connect();
  EXPECT_TRUE(Disconnect());
  EXPECT_EQ(list.Find(1, 2), nullptr);
  EXPECT_TRUE(Connect());
  ASSERT_NE(list.Find(1, 2), nullptr);
  EXPECT_EQ(list.Find(1, 2)->LayerCount, 1);
  // Remove hands ownership to the caller. Holding it in a variable keeps the object alive, so its
  // address is still valid for the second Remove, which must return null.
  std::unique_ptr<TCrossPoint> taken = list.Remove(list.Find(1, 2));
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(list.Find(1, 2), nullptr);
  EXPECT_EQ(list.Remove(taken.get()), nullptr);  // no longer listed
}
