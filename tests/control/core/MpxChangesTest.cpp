// Multiplexer and layer configuration changes: the edit copies a
// configuration window works on, SETMPXCHG and MULTIPLEXER when it closes,
// and the current layers rebuilt when the controller answers with MPXCHG;
// MULTIPLEXER replies on the multiplexer card's lines.

#include <gtest/gtest.h>

#include "control/core/LiveStationTestSupport.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

class MpxChanges : public LiveStation {
 protected:
  // Drops the edit layer of a logic line as the layer window does.
  void DropEditLayer(int hw, bool input, int layer) {
    TLVCLogicItem* logic = model->GetLogicItem(hw, input);
    const int i = logic->EditLayers.IndexOfLayer(layer);
    ASSERT_GE(i, 0);
    logic->EditLayers.GetPhysicItem(i)->Users.Remove(logic);
    logic->EditLayers.Delete(i);
  }
  QString Layers(int hw, bool input) {
    QStringList out;
    const TLVCLogicItem* logic = model->GetLogicItem(hw, input);
    for (int i = 0; i < logic->CurrentLayers.Count(); ++i)
      out << QStringLiteral("%1@%2")
                 .arg(logic->CurrentLayers.GetItem(i)->Layer)
                 .arg(logic->CurrentLayers.GetPhysicItem(i)->TdmPos);
    return out.join(QLatin1Char(' '));
  }
  // Waits until the simulator has N lines of Word.
  bool Received(const QByteArray& word, int n = 1) {
    return WaitUntil([&] { return sim->ReceivedWord(word).size() >= n; });
  }
};

}  // namespace

TEST_F(MpxChanges, AWindowClosedUnchangedSendsAnEmptyChangeList) {
  Online();
  model->CopyPhysicItemsForEdit();
  // Every current layer has its edit copy, the internal resource (an
  // output-side item of an input line) included.
  for (const auto& [hw, input] :
       std::vector<std::pair<int, bool>>{{1, true}, {9, true}, {8, true}, {10, false}, {7, false}}) {
    const TLVCLogicItem* logic = model->GetLogicItem(hw, input);
    ASSERT_EQ(logic->EditLayers.Count(), logic->CurrentLayers.Count()) << hw;
    EXPECT_NE(logic->EditLayers.GetPhysicItem(0), logic->CurrentLayers.GetPhysicItem(0));
    EXPECT_EQ(logic->EditLayers.GetPhysicItem(0)->TdmPos, logic->CurrentLayers.GetPhysicItem(0)->TdmPos);
  }
  ASSERT_TRUE(model->SendMpxChanges());
  ASSERT_TRUE(Received("SETMPXCHG"));
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Sent("SETMPXCHG"), QList<QByteArray>{""});
  EXPECT_TRUE(Sent("MULTIPLEXER").isEmpty());
  EXPECT_EQ(model->LogicChanges().Count(), 0);
}

TEST_F(MpxChanges, ARemovedLayerIsGoneOnceTheControllerConfirmsIt) {
  Online();
  model->CopyPhysicItemsForEdit();
  DropEditLayer(9, true, 1);
  ASSERT_TRUE(model->SendMpxChanges());
  EXPECT_EQ(model->LogicChanges().Count(), 1) << "the list keeps its changes after sending";
  ASSERT_TRUE(Received("SETMPXCHG"));
  const QByteArray record = Sent("SETMPXCHG").value(0);
  ASSERT_EQ(record.size(), 24);
  EXPECT_EQ(record.left(10), "0200030101") << "deleted, logic line 3, input, layer 1";
  EXPECT_EQ(record.mid(10, 4), HexText(3, 4)) << "the right channel's physical line";
  // The controller answers with MPXCHG: the layer leaves the current layers.
  ASSERT_TRUE(WaitUntil([&] { return Layers(9, true) == "0@11"; }));
  EXPECT_EQ(model->LogicChanges().Count(), 0);
  ExpectConsistent();
  // A crosspoint on that layer no longer reaches the line.
  sim->ClearReceived();
  sim->SendReply("CROSSPOINT", "000C001601");
  ASSERT_TRUE(Sync());
  EXPECT_EQ(model->CrossPoints().Find(9, 10), nullptr);
  EXPECT_TRUE(Sent("MXCONN").isEmpty());
  sim->SendReply("CROSSPOINT", "000B001501");
  ASSERT_TRUE(Sync());
  EXPECT_NE(model->CrossPoints().Find(9, 10), nullptr);
}

TEST_F(MpxChanges, ChangedSettingsReachTheMultiplexerCard) {
  Online();
  model->CopyPhysicItemsForEdit();
  TLVCLogicItem* mux = model->GetLogicItem(7, false);
  TLVCPhysicItem* edit = mux->EditLayers.GetPhysicItem(0);
  edit->Codec = 6;
  ASSERT_TRUE(model->SendMpxChanges());
  ASSERT_TRUE(Received("MULTIPLEXER"));
  const QByteArray change = Sent("SETMPXCHG").value(0);
  ASSERT_EQ(change.size(), 24);
  EXPECT_EQ(change.left(10), "0300060200") << "modified, logic line 6, output, layer 0";
  // Slot 5: the audio output with codec 6 and the data input (two blocks).
  EXPECT_EQ(Sent("MULTIPLEXER"), QList<QByteArray>{"04"
                                                   "0100280623"
                                                   "02001D0103"
                                                   "02001E0103"});
  // The card's answer reaches the edit card and the working item.
  ASSERT_TRUE(WaitUntil([&] { return model->WorkingItem(40, false)->Codec == 6; }));
  EXPECT_EQ(model->FindBoardMpxItemBySlot(5, true)->Lines.Find(1, 40)->Codec, 6);
  EXPECT_EQ(model->FindBoardMpxItemBySlot(5, false)->Lines.Find(1, 40)->Codec, 5)
      << "the working card keeps the book's";
  // Closing again: the edit card that the answer changed goes out again,
  // restarted from the working card.
  sim->ClearReceived();
  model->CopyPhysicItemsForEdit();
  ASSERT_TRUE(model->SendMpxChanges());
  ASSERT_TRUE(Received("MULTIPLEXER"));
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Sent("MULTIPLEXER").size(), 1);
}

TEST_F(MpxChanges, ReceivedChangesRebuildTheCurrentLayers) {
  // A bidirectional line (input by IdHwLogicIO 12, output by IdHwLogicLine
  // 11) and a second internal resource.
  const int bi = PhysicLine(QStringLiteral("BiP"), KernelLine(analogue, 4), 1);
  B(QStringLiteral(
      "INSERT INTO LogicLines (IdLogicLine, IdAccessProfile, IdLogicLineType, Name, IdRoutingMode, "
      "IdHwLogicLine, IdHwLogicIO) VALUES (8, 1, 3, 'Bi', 1, 11, 12), (9, 1, 1, 'Internal2', 1, 13, NULL)"));
  Layer(8, 0, bi, 13);
  Layer(9, 0, QVariant(), 3);
  Offline();
  const QString inBefore = Layers(12, true), outBefore = Layers(11, false);
  ASSERT_EQ(inBefore, "0@13");
  ASSERT_EQ(outBefore, "0@13");
  ASSERT_EQ(Layers(13, true), "0@3");
  const QByteArray mic = HexText(1, 4);
  const QByteArray biHex = HexText(bi, 4);
  // A layer added to the stereo line (the microphone's line), one removed
  // from the bidirectional line (looked up among the outputs), one for an
  // unknown line.
  Feed("MPXCHG",
       "01"
       "0003"
       "01"
       "02" +
           mic +
           "00"
           "000000"
           "01" +
           "02"
           "0008"
           "03"
           "00" +
           biHex +
           "00"
           "000000"
           "01" +
           "02"
           "0063"
           "01"
           "00" +
           mic +
           "00"
           "000000"
           "01");
  EXPECT_EQ(Layers(9, true), "0@11 1@12 2@10");
  EXPECT_GE(model->GetPhysicItem(10)->Users.IndexOf(9), 0);
  EXPECT_EQ(Layers(11, false), "");
  EXPECT_EQ(Layers(12, true), "0@13");
  EXPECT_EQ(Layers(13, true), "0@3") << "an internal resource keeps its own item";
  EXPECT_EQ(Layers(8, true), "0@2");
  ExpectConsistent();
  // The next answer starts again from the book.
  Feed("MPXCHG",
       "03"
       "0006"
       "02"
       "00" +
           HexText(8, 4) +
           "05"
           "000000"
           "00");
  EXPECT_EQ(Layers(9, true), "0@11 1@12");
  EXPECT_EQ(Layers(11, false), outBefore);
  EXPECT_FALSE(model->WorkingItem(40, false)->Enabled) << "a modification sets the enabled flag";
  ExpectConsistent();
}

TEST_F(MpxChanges, MultiplexerRepliesOnTheCardLines) {
  Offline();
  int refreshed = 0;
  QObject::connect(&model->Events(), &TLiveEvents::MultiplexerLinesChanged, [&] { ++refreshed; });
  const QString before = State();
  Feed("MULTIPLEXER",
       "09"
       "0100280623");  // slot 10: no multiplexer card
  EXPECT_EQ(State(), before);
  EXPECT_EQ(refreshed, 0);
  // The data input in two blocks of three and two steps: 320; the audio
  // output is not reported, so it is cleared.
  Feed("MULTIPLEXER",
       "04"
       "02001D0103"
       "02001E0102");
  const TLVCBoardMPXItem* board = model->FindBoardMpxItemBySlot(5, true);
  EXPECT_EQ(board->Lines.Find(2, 30)->BitRate, 320);
  EXPECT_EQ(model->GetPhysicItem(30)->BitRate, 320);
  EXPECT_EQ(board->Lines.Find(1, 40)->Codec, 0);
  EXPECT_EQ(model->WorkingItem(40, false)->Codec, 0);
  EXPECT_EQ(refreshed, 1);
  Feed("MULTIPLEXER", "");
  EXPECT_EQ(refreshed, 1) << "nothing without fields";
}

TEST_F(MpxChanges, OfflineNothingGoesOut) {
  Offline();
  model->CopyPhysicItemsForEdit();
  DropEditLayer(1, true, 0);
  EXPECT_FALSE(model->SendMpxChanges());
  EXPECT_EQ(model->LogicChanges().Count(), 1);
  EXPECT_EQ(Layers(1, true), "0@10") << "nothing answers offline";
}
