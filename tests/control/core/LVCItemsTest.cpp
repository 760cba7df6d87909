/*
 * Checks the line, layer and change lists and the hex text made from them. The tests build items
 * by hand, put them into lists and compare lookups, order and output. Lists such as TLVCLayerList
 * take plain pointers to items that the test owns, while the change list, the multiplexer board
 * and the monitor list take over the item they are given. Hex texts are compared in full, so a
 * change in field order or width shows up at once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "control/core/LVCItems.h"

using namespace talmaro;

namespace {

// Sets just the fields that these tests vary. The caller owns the item and must keep it alive as
// long as a list points to it.
std::unique_ptr<TLVCPhysicItem> Physic(int tdm, bool dataLine = false, int bitRate = 0, int idPhysicLine = -1) {
  auto p = std::make_unique<TLVCPhysicItem>(tdm);
  p->DataLine = dataLine;
  p->BitRate = bitRate;
  p->IdPhysicLine = idPhysicLine;
  return p;
}

}  // namespace

TEST(LVCLayerList, CrosspointRecords) {
  // A record is ten hex digits: input, output, then 01 for on or 00 for off. Between two data
  // lines there is one record for each started 192 of bit rate, with both positions moving up by
  // one: 384 gives two, 385 gives three, 0 gives none. Plain lines ignore the rate, so 999 still
  // gives one.
  struct Case {
    bool data;
    int bitRate;
    bool on;
    const char* expected;
  } cases[] = {
      {false, 0, true, "000A001401"},
      {false, 999, false, "000A001400"},
      {true, 0, true, ""},
      {true, 192, true, "000A001401"},
      {true, 384, true, "000A001401000B001501"},
      {true, 385, false, "000A001400000B001500000C001600"},
  };
  for (const Case& c : cases) {
    auto in = Physic(10, c.data, c.bitRate);
    // The output's rate stays 0, so the number of records must come from the input.
    auto out = Physic(20, c.data, 0);
    TLVCLayerList list;
    list.Add(in.get(), out.get());
    EXPECT_EQ(list.GetCrosspointRecords(c.on), QByteArray(c.expected)) << c.data << " " << c.bitRate;
  }
  // Only one side a data line: one plain record; several pairs in order.
  auto in = Physic(0x1234, true, 384);
  auto out = Physic(0xABC);
  auto out2 = Physic(1);
  TLVCLayerList list;
  list.Add(in.get(), out.get());
  list.Add(in.get(), out2.get());
  EXPECT_EQ(list.GetCrosspointRecords(true), QByteArray("12340ABC0112340001"
                                                        "01"));
}

// Changes are grouped as deletions (2), additions (1) and modifications (3), each group in order
// of arrival. The third deletion, id 5, arrives after an addition and a modification but still
// lands at index 2.
TEST(LVCLogicChangesList, KeepsDeletionsAdditionsModifications) {
  TLVCLogicChangesList list;
  const int kinds[] = {2, 2, 1, 3, 2, 1, 3};
  int n = 0;
  for (int kind : kinds) {
    auto item = std::make_unique<TLVCLogicChangesItem>();
    item->IdLogicLine = ++n;
    EXPECT_TRUE(list.AddChange(std::move(item), kind));
  }
  // Kinds outside 1 to 3 are refused and leave the list as it was.
  EXPECT_FALSE(list.AddChange(std::make_unique<TLVCLogicChangesItem>(), 4));
  EXPECT_FALSE(list.AddChange(std::make_unique<TLVCLogicChangesItem>(), 0));
  std::vector<int> order, kindsOut;
  for (int i = 0; i < list.Count(); ++i) {
    order.push_back(list.Items(i)->IdLogicLine);
    kindsOut.push_back(list.Items(i)->Kind);
  }
  EXPECT_EQ(kindsOut, (std::vector<int>{2, 2, 2, 1, 1, 3, 3}));
  // The first deletion goes to the front; later ones before the first addition.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 5, 3, 6, 4, 7}));
  EXPECT_EQ(list.IndexOfKind(1), 3);
  EXPECT_EQ(list.IndexOfKind(9), -1);
}

TEST(LVCLogicChangesList, DeletionWithoutAdditionGoesBeforeModification) {
  TLVCLogicChangesList list;
  list.AddChange(std::make_unique<TLVCLogicChangesItem>(), 3);
  list.AddChange(std::make_unique<TLVCLogicChangesItem>(), 2);
  list.AddChange(std::make_unique<TLVCLogicChangesItem>(), 2);
  list.AddChange(std::make_unique<TLVCLogicChangesItem>(), 1);
  EXPECT_EQ(list.Items(0)->Kind, 2);
  EXPECT_EQ(list.Items(1)->Kind, 2);
  EXPECT_EQ(list.Items(2)->Kind, 1);
  EXPECT_EQ(list.Items(3)->Kind, 3);
}

// The record has a fixed width of 12 bytes. 1A2B is the logic line, 02 the layer, 00FF the
// physical line, 05 the line style and the final 01 the enabled flag.
TEST(LVCLogicChangesList, HexRecord) {
  TLVCLogicChangesList list;
  auto item = std::make_unique<TLVCLogicChangesItem>();
  item->IdLogicLine = 0x1A2B;
  item->LogicLineType = 3;
  item->Layer = 2;
  item->IdPhysicLine = 0x00FF;
  item->LineStyle = 5;
  item->Enabled = true;
  item->Frequency = 7;  // not part of the record
  list.AddChange(std::move(item), 3);
  EXPECT_EQ(list.GetHexText(), QByteArray("031A2B030200FF0500000001"));
  EXPECT_EQ(list.GetHexText().size(), 24);
}

TEST(LVCBoardMPXItem, MultiplexerText) {
  TLVCBoardMPXItem board;
  board.RackSlot = 3;
  // The slot is written counting from 0, so slot 3 becomes 02; a board without usable lines gives
  // nothing more.
  EXPECT_EQ(board.GetHexText(), QByteArray("02"));
  auto add = [&](int kind, int tdm, int freq, int rate, int codec, bool enabled) {
    auto l = std::make_unique<TLVCBoardMPXPhysicLine>();
    l->Kind = kind;
    l->TdmPos = tdm;
    l->Frequency = freq;
    l->BitRate = rate;
    l->Codec = codec;
    l->Enabled = enabled;
    board.AddLine(std::move(l));
  };
  add(0, 5, 0, 1, 0, true);   // codec 0: nothing
  add(1, 6, 1, 1, 2, false);  // disabled: nothing
  add(3, 9, 0, 0, 1, true);   // data with no rate: nothing
  EXPECT_EQ(board.GetHexText(), QByteArray("02"));
  // The rate of 320 is split into 192 and 128, written in units of 64 as 3 and 2. The blocks take
  // positions 0063 and 0064, so the first lies one below the line's own position of 100.
  add(2, 100, 0, 320, 4, true);  // two blocks: 99 x3, 100 x2
  add(1, 7, 2, 3, 5, true);      // 3 + 16*2 = 0x23
  // Each line's text is kind, position, codec and rate. Kind 1 comes before kind 2 although it was
  // added later, and it keeps its position 7 as it is.
  EXPECT_EQ(board.GetHexText(), QByteArray("02"
                                           "0100070523"
                                           "0200630403"
                                           "0200640402"));
  // Ordering by kind then TDM position.
  std::vector<std::pair<int, int>> seen;
  for (int i = 0; i < board.Lines.Count(); ++i)
    seen.push_back({board.Lines.Items(i)->Kind, board.Lines.Items(i)->TdmPos});
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 5}, {1, 6}, {1, 7}, {2, 100}, {3, 9}}));
  EXPECT_EQ(board.Lines.Find(2, 100)->BitRate, 320);
  EXPECT_EQ(board.Lines.Find(2, 101), nullptr);
  board.Changed = true;
  // The copy starts out unchanged and marked as equal to the working state, even though the source
  // was changed. Its lines are new objects, so editing them leaves the source alone.
  auto copy = board.Copy();
  EXPECT_FALSE(copy->Changed);
  EXPECT_TRUE(copy->SameAsWorking);
  EXPECT_EQ(copy->GetHexText(), board.GetHexText());
  EXPECT_NE(copy->Lines.Items(0), board.Lines.Items(0));
}

// A copy takes over the plain settings and points to the same DSP stream, so a byte set through
// one item is seen by the other. The list of users starts empty in the copy.
TEST(LVCPhysicItem, CopySharesStreamNotUsers) {
  TLVCPhysicItem item(12);
  item.Name = "A";
  item.Codec = 4;
  TLVCLogicItem user(7);
  item.Users.Add(&user);
  TDSPStream* stream = item.EnsureDSPStream();
  // The stream is made on the first call and returned again afterwards.
  EXPECT_EQ(item.EnsureDSPStream(), stream);
  auto copy = item.Copy();
  EXPECT_EQ(copy->Key, 12);
  EXPECT_EQ(copy->Name, "A");
  EXPECT_EQ(copy->Codec, 4);
  EXPECT_EQ(copy->DSPStream.get(), stream);
  EXPECT_EQ(copy->Users.Count(), 0);
  EXPECT_EQ(item.Users.Count(), 1);
}

TEST(LVCLogicList, SortedAndUnique) {
  TLVCLogicItem a(5), b(2), c(5);
  TLVCLogicList list;
  EXPECT_TRUE(list.Add(&a));
  EXPECT_TRUE(list.Add(&b));
  // The id decides, not the object: c is another item but has the id 5 of a, so it is refused.
  EXPECT_FALSE(list.Add(&c));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(0), &b);
  EXPECT_EQ(list.IndexOf(5), 1);
  EXPECT_EQ(list.IndexOf(3), -1);
}

// Entries are sorted by layer, and a layer can be taken once. Index and layer are different
// numbers: layer 2 sits at index 1, and LayerOfTdm returns the layer while the IndexOf methods
// return the index.
TEST(LVCPhysicLayerList, LookupsAndSameSettings) {
  auto p1 = Physic(10, false, 0, 100);
  auto p2 = Physic(11, false, 0, 101);
  TLVCPhysicLayerList list;
  EXPECT_TRUE(list.Add(2, p2.get()));
  EXPECT_TRUE(list.Add(1, p1.get()));
  EXPECT_FALSE(list.Add(1, p2.get()));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetPhysicItem(0), p1.get());
  EXPECT_EQ(list.IndexOfLayer(2), 1);
  EXPECT_EQ(list.IndexOfLayer(3), -1);
  EXPECT_EQ(list.IndexOfPhysicLine(101), 1);
  EXPECT_EQ(list.IndexOfPhysicLine(5), -1);
  EXPECT_EQ(list.LayerOfTdm(11), 2);
  EXPECT_EQ(list.LayerOfTdm(12), -1);

  auto q = p1->Copy();
  TLVCPhysicLayerItem a(1, p1.get()), b(1, q.get()), c(2, q.get());
  // Different objects with equal values count as the same, so the comparison looks at the settings
  // and not at the pointers. Another layer or another enabled flag breaks the match.
  EXPECT_TRUE(a.SameSettings(b));
  EXPECT_FALSE(a.SameSettings(c));
  q->Enabled = false;
  EXPECT_FALSE(a.SameSettings(b));
}

TEST(LVCLogicItem, DspAgreementAndActivity) {
  auto p1 = Physic(10);
  auto p2 = Physic(11);
  TLVCLogicItem line(3);
  // With no layer or just one there is nothing to differ, so the answer is true even before any
  // stream exists.
  EXPECT_TRUE(line.DspSettingsAgree(0));
  line.CurrentLayers.Add(1, p1.get());
  EXPECT_TRUE(line.DspSettingsAgree(0));
  line.CurrentLayers.Add(2, p2.get());
  // Creates the streams of both layers, which SetByte below needs.
  line.EnsureDSPStreams();
  ASSERT_TRUE(p1->DSPStream && p2->DSPStream);
  EXPECT_TRUE(line.DspSettingsAgree(0));
  p2->DSPStream->SetByte(30, 7);  // a noise gate byte differs
  EXPECT_FALSE(line.DspSettingsAgree(0));
  // Agreement is judged per process: byte 30 belongs to process 0 and does not disturb process 1.
  EXPECT_TRUE(line.DspSettingsAgree(1));
  EXPECT_FALSE(line.HasActiveProcess());
  p1->DSPStream->SetByte(0, 1);
  // Two things are needed: a process switched on in the stream and the physical line marked
  // process-active.
  EXPECT_FALSE(line.HasActiveProcess());  // not marked process-active
  p1->ProcessActive = true;
  EXPECT_TRUE(line.HasActiveProcess());
}

TEST(LVCLogicItem, Kinds) {
  TLVCLogicItem line(4);
  line.LogicLineType = 4;
  line.PartnerId = 4;
  EXPECT_FALSE(line.IsSplitConference());
  line.PartnerId = 9;
  EXPECT_TRUE(line.IsSplitConference());
  line.LineStyle = 6;
  EXPECT_TRUE(line.IsDataLine());
  line.LineStyle = 5;
  EXPECT_TRUE(line.IsMultiplexLine());
  line.LogicLineType = 9;
  EXPECT_TRUE(line.IsTestLine());
}

TEST(LVCRegisters, GpxModulationRealMonitor) {
  TGPXList gpx;
  gpx.Add(3, 1);
  TGPXItem* g = gpx.Add(3, 2);
  EXPECT_EQ(gpx.Find(3, 2), g);
  // Both numbers must match; 2, 2 is not found although 3, 2 is.
  EXPECT_EQ(gpx.Find(2, 2), nullptr);
  EXPECT_EQ(g->State, 0);
  gpx.Clear();
  EXPECT_EQ(gpx.Count(), 0);

  TModulationLineList mod;
  TModulationLineItem* a = mod.Add(11);
  a->AddBit(2, 1, 1);
  a->AddBit(2, 2, 1);
  TModulationLineItem* b = mod.Add(12);
  b->AddBit(2, 1, 2);
  // The two lines share the first two numbers of a bit and differ in the third, so a lookup has to
  // compare all three.
  EXPECT_EQ(mod.FindByBit(2, 1, 2), b);
  EXPECT_EQ(mod.FindByBit(2, 1, 1), a);
  EXPECT_EQ(mod.FindByBit(5, 1, 1), nullptr);
  EXPECT_EQ(mod.FindByLogicLine(12), b);
  EXPECT_FALSE(a->AnyActive());
  EXPECT_TRUE(a->SetState(2, 2, 1, 1));
  // Setting a bit that was never added returns false and does not create it.
  EXPECT_FALSE(a->SetState(2, 3, 1, 1));
  EXPECT_TRUE(a->AnyActive());
  EXPECT_FALSE(b->AnyActive());

  TRealMonitorList mon;
  auto m = std::make_unique<TRealMonitorItem>();
  m->MonitorCard = 4;
  m->MonitorLine = 2;
  // The list takes ownership, so m is empty from here on and the returned pointer is what the
  // lookup is compared with.
  TRealMonitorItem* added = mon.Add(std::move(m));
  EXPECT_EQ(mon.Find(4, 2), added);
  EXPECT_EQ(mon.Find(4, 3), nullptr);
}
