/*
 * Builds the live model from an SQLite book and checks what it holds, what it changes and what it
 * reports, without a controller link. A test fills or alters the tables first, because
 * DataModuleCreate reads them once, and then drives the model with calls a controller's replies
 * would cause. Two kinds of number run through the code: logic lines are found by hardware id,
 * physical items by TDM position, and one position may serve several lines. Changes go to the
 * crosspoint list, from there to the StatusConnections table, and to listeners of the model's
 * events. The pairing test needs no book.
 */
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

#include "control/core/LiveModelTestSupport.h"

using namespace talmaro;
using talmaro::test::LiveModelBook;

// An array is sized by the highest number in the book plus one, so with no lines it still has
// element 0. That element holds no item, and numbers below zero or past the end answer with a null
// pointer.
TEST_F(LiveModelBook, EmptyBookGivesArraysOfOneElement) {
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  EXPECT_EQ(model.InputLogicCount(), 1);
  EXPECT_EQ(model.OutputLogicCount(), 1);
  EXPECT_EQ(model.InputPhysicCount(), 1);
  EXPECT_EQ(model.OutputPhysicCount(), 1);
  EXPECT_FALSE(model.HasLogicItem(0, true));
  EXPECT_EQ(model.GetLogicItem(-1, true), nullptr);
  EXPECT_EQ(model.GetPhysicItem(5), nullptr);
}

// The build must report a table it cannot read by its result; callers have to check it before they
// use the model.
TEST_F(LiveModelBook, MissingTableFailsTheBuild) {
  Exec("DROP TABLE PLLayers");
  TdmLVCStatus model(db);
  EXPECT_FALSE(model.DataModuleCreate());
}

// Walks through the kinds of line in the standard book and checks on which side, under which key
// and at which position each one is placed.
TEST_F(LiveModelBook, LinesLayersAndSides) {
  Fill();
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  EXPECT_EQ(model.InputPhysicCount(), 100);  // the test line's TdmPos 99 counts
  EXPECT_EQ(model.OutputPhysicCount(), 15);

  // Conference line: input keyed by IdHwLogicIO, output by IdHwLogicLine.
  TLVCLogicItem* confIn = model.GetLogicItem(4, true);
  ASSERT_NE(confIn, nullptr);
  // Id 3 is the output key of the conference line, so the input side must not answer to it.
  EXPECT_EQ(model.GetLogicItem(3, true), nullptr);
  EXPECT_TRUE(confIn->Conference);
  // The two halves of one conference line are separate items under different ids, and each names
  // the other: input 4 has partner 3, output 3 has partner 4.
  EXPECT_EQ(confIn->PartnerId, 3);
  EXPECT_EQ(confIn->RoutingMode, 3);
  ASSERT_EQ(confIn->CurrentLayers.Count(), 2);
  // The layers of this input lie on different sides: the first at TDM 14 among the inputs, the
  // second at TDM 9 among the outputs. A search for a physical item therefore has to name the side
  // as well as the position.
  EXPECT_EQ(confIn->CurrentLayers.GetPhysicItem(0), model.FindPhysicItemByTdm(14, true, false));
  EXPECT_EQ(confIn->CurrentLayers.GetPhysicItem(1), model.FindPhysicItemByTdm(9, false, false));
  EXPECT_TRUE(confIn->CurrentLayers.GetPhysicItem(0)->Bidirectional);
  TLVCLogicItem* confOut = model.GetLogicItem(3, false);
  ASSERT_NE(confOut, nullptr);
  EXPECT_EQ(confOut->PartnerId, 4);
  EXPECT_EQ(confOut->Alias, "cI");  // the physical line's alias of its first layer
  // Both halves point to the same physical item, so a change to it is seen from the input and from
  // the output.
  EXPECT_EQ(confOut->CurrentLayers.GetPhysicItem(0), confIn->CurrentLayers.GetPhysicItem(0));
  EXPECT_TRUE(model.IsConferenceLine(4, true));
  EXPECT_TRUE(model.IsConferenceLine(3, false));

  // Test line: an input only, at TdmInPos.
  TLVCLogicItem* test = model.GetLogicItem(6, true);
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(model.GetLogicItem(6, false), nullptr);
  // Position 3 is the line's TdmInPos. Its TdmPos 99 holds no place for it, yet counts towards the
  // array size checked above.
  EXPECT_EQ(test->CurrentLayers.GetPhysicItem(0)->TdmPos, 3);
  EXPECT_TRUE(test->CurrentLayers.GetPhysicItem(0)->IsTestLine());

  // A layer without a physical line: an internal resource on the output side.
  TLVCLogicItem* internal = model.GetLogicItem(1, true);
  ASSERT_NE(internal, nullptr);
  TLVCPhysicItem* res = internal->CurrentLayers.GetPhysicItem(0);
  EXPECT_EQ(res->IOType, -1);
  EXPECT_TRUE(res->IsInternal());
  EXPECT_EQ(res->Name, "INTERNAL RESOURCE");
  EXPECT_TRUE(res->DoAudioProcess);
  // An internal resource is stored among the outputs even when an input line uses it. Looking for
  // position 2 on the input side finds nothing.
  EXPECT_TRUE(model.HasPhysicItem(2, false));
  EXPECT_FALSE(model.HasPhysicItem(2, true));

  // Two logic lines on one position share the item, in both copies.
  TLVCPhysicItem* shared = model.GetPhysicItem(12);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->Users.Count(), 2);
  EXPECT_EQ(shared->Name, "MicIn");
  EXPECT_FALSE(shared->DoAudioProcess);
  EXPECT_EQ(shared->IdKernelLine, 100);
  // The model keeps a second copy of the physical items as the book describes them. It is a
  // different object with its own list of two users, so a change to the working copy does not
  // alter it.
  TLVCPhysicItem* bookShared = model.BookPhysicItem(12, true);
  ASSERT_NE(bookShared, nullptr);
  EXPECT_NE(bookShared, shared);
  EXPECT_EQ(bookShared->Users.Count(), 2);
  EXPECT_EQ(TdmLVCStatus::IndexOfLayerItem(shared, 5), 0);  // hardware id 2 sorts first
  EXPECT_EQ(TdmLVCStatus::IndexOfLayerItem(shared, 2), -1);
  // The last argument chooses the copy: false gives the item of the book, true the working one. A
  // layer number the line lacks, here 1, gives a null pointer.
  EXPECT_EQ(model.FindLayerItem(model.GetLogicItem(5, true), 0, false, false)->PhysicItem, bookShared);
  EXPECT_EQ(model.FindLayerItem(model.GetLogicItem(5, true), 0, false, true)->PhysicItem, shared);
  EXPECT_EQ(model.FindLayerItem(model.GetLogicItem(5, true), 1, false, true), nullptr);
  EXPECT_FALSE(model.IsConferenceLine(5, true));

  // The output: mixing, blocked physical line, the layer without TdmPos left out.
  TLVCLogicItem* spk = model.GetLogicItem(7, false);
  ASSERT_NE(spk, nullptr);
  EXPECT_TRUE(spk->AllowMixing);
  EXPECT_EQ(spk->RoutingMode, -1);
  EXPECT_EQ(spk->CurrentLayers.Count(), 1);
  // FindPhysicItem searches by the physical line's id, here 20, while FindPhysicItemByTdm takes
  // the position. A blocked line is loaded but not enabled, and so takes no part in pairing.
  EXPECT_FALSE(model.FindPhysicItem(20, false, false)->Enabled);
  EXPECT_EQ(model.FindLogicLine(5, true)->HardwareId, 2);
  EXPECT_EQ(model.FindLogicItemByHwId(7, false), spk);
  EXPECT_EQ(model.FindPhysicItem(20, true, true), nullptr);
}

// Lines of both directions (3, 8) and test lines (9) sit on the input side
// at their TdmInPos whatever their physical line's direction; 3 and 8 also
// sit on the output side at their TdmPos.
TEST_F(LiveModelBook, LineTypesOfBothDirectionsAndTestLines) {
  // The three physical lines are outputs (IOType 2) on purpose: if the loader went by the physical
  // direction, none of them would reach the input side.
  Exec(
      "INSERT INTO PhysicLines VALUES (70, NULL, NULL, 'Both3', '', 0, 2, 0, 0, 0, 0), "
      "(71, NULL, NULL, 'Both8', '', 0, 2, 0, 0, 0, 0), (72, NULL, NULL, 'Test9', '', 0, 2, 0, 0, 0, 0)");
  // Hardware ids and positions differ for each line and each direction, so a lookup with the wrong
  // column finds nothing instead of passing by chance.
  Exec(
      "INSERT INTO LogicLines VALUES (30, 1, 3, '', 'L3', 0, '', '', 1, 0, 0, 20, 21), "
      "(31, 1, 8, '', 'L8', 0, '', '', 1, 0, 0, 22, 23), (32, 1, 9, '', 'L9', 0, '', '', 1, 0, 0, 24, 25)");
  Exec("INSERT INTO PLLayers VALUES (30, 0, 70, 60, 61), (31, 0, 71, 62, 63), (32, 0, 72, 64, 65)");
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  struct Case {
    int type, hwLine, hwIO, tdm, tdmIn;
    bool both;  // bidirectional, and an output as well
  } cases[] = {
      {3, 20, 21, 60, 61, true},
      {8, 22, 23, 62, 63, true},
      {9, 24, 25, 64, 65, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The input: keyed by IdHwLogicIO when both directions, at TdmInPos.
    TLVCLogicItem* in = model.GetLogicItem(c.both ? c.hwIO : c.hwLine, true);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->LogicLineType, c.type);
    // With both directions the input is reached by the IO id alone. For type 3 the input is 21,
    // and id 20 must be empty on that side.
    if (c.both) {
      EXPECT_EQ(model.GetLogicItem(c.hwLine, true), nullptr);
    }
    ASSERT_EQ(in->CurrentLayers.Count(), 1);
    TLVCPhysicItem* inItem = in->CurrentLayers.GetPhysicItem(0);
    EXPECT_EQ(inItem->TdmPos, c.tdmIn);
    // For type 3 the input item is at 61 on the input side, and nothing stands at 61 on the output
    // side even though the physical line is an output.
    EXPECT_EQ(model.FindPhysicItemByTdm(c.tdmIn, true, false), inItem);
    EXPECT_EQ(model.FindPhysicItemByTdm(c.tdmIn, false, false), nullptr);
    EXPECT_EQ(inItem->Bidirectional, c.both);
    // The output: keyed by IdHwLogicLine, at TdmPos, on its physical side.
    TLVCLogicItem* out = model.GetLogicItem(c.hwLine, false);
    // A test line has no output half, neither under its hardware id nor at its TdmPos, so the
    // output checks that follow do not apply to it.
    if (!c.both) {
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(model.FindPhysicItemByTdm(c.tdm, false, false), nullptr);
      continue;
    }
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->CurrentLayers.Count(), 1);
    TLVCPhysicItem* outItem = out->CurrentLayers.GetPhysicItem(0);
    EXPECT_EQ(outItem->TdmPos, c.tdm);
    EXPECT_EQ(model.FindPhysicItemByTdm(c.tdm, false, false), outItem);
    EXPECT_TRUE(outItem->Bidirectional);
  }
}

// Logic lines are named by hardware id and physical lines by TDM position (8 is SpkOut). An
// unknown number replaces the text with a message that contains it, so the caller's previous text
// never stays.
TEST_F(LiveModelBook, Names) {
  Fill();
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  QString text;
  model.GetLogicLineName(7, false, text);
  EXPECT_EQ(text, "Spk");
  model.GetLogicLineName(50, true, text);
  EXPECT_EQ(text, "Logical line not Found 50!");
  model.GetPhysicLineName(8, false, text);
  EXPECT_EQ(text, "SpkOut");
  model.GetPhysicLineName(1000, true, text);
  EXPECT_EQ(text, "Physical line not Found [1000]!");
}

TEST_F(LiveModelBook, MultiplexerBoardsTakeTheirLines) {
  Fill();
  Exec(
      "INSERT INTO BoardModel VALUES (15, 5, 'QX415', 'Multiplexer', 0, 0, 0, 0, 1), "
      "(16, 5, 'QX416', 'Multiplexer link', 0, 0, 0, 0, 1), (30, 1, 'GPIO', 'Gpio', 4, 2, 0, 0, 1), "
      "(31, 1, 'GPI', 'Only inputs', 3, 0, 0, 0, 1)");
  // Boards 1 and 2 are multiplexer cards in slots 5 and 6, board 3 has both inputs and outputs of
  // its own, and board 4 has inputs without outputs.
  Exec("INSERT INTO Board VALUES (1, 1, 5, 15), (2, 1, 6, 16), (3, 1, 7, 30), (4, 1, 8, 31)");
  Exec("INSERT INTO QX415 VALUES (1, 2, 2, 1984)");
  Exec("INSERT INTO QX416 VALUES (2, 2048)");
  // A data input and an audio output of the multiplexer card.
  Exec("INSERT INTO KernelPhysicalLine VALUES (200, 1, 1, 6, 1), (201, 1, 2, 5, 2)");
  Exec(
      "INSERT INTO PhysicLines VALUES (40, NULL, 200, 'DataIn', '', 0, 1, 0, 0, 384, 1), "
      "(41, NULL, 201, 'MpxOut', '', 0, 2, 0, 2, 3, 5)");
  Exec(
      "INSERT INTO LogicLines VALUES (7, 3, 1, '', 'Data', 0, '', '', 1, 0, 0, 8, NULL), "
      "(8, 3, 2, '', 'Mpx', 0, '', '', 1, 0, 0, 9, NULL)");
  Exec("INSERT INTO PLLayers VALUES (7, 0, 40, 21, 21), (8, 0, 41, 11, 11)");
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  EXPECT_EQ(model.BoardMpxCount(), 2);
  TLVCBoardMPXItem* board = model.FindBoardMpxItem(1, false);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->RackSlot, 5);
  EXPECT_EQ(board->Link, 2);
  EXPECT_EQ(board->MaxBitRate, 1984);
  EXPECT_EQ(board->Model, "QX415");
  ASSERT_EQ(board->Lines.Count(), 2);
  EXPECT_EQ(board->Lines.Items(0)->Kind, 1);  // audio output first
  EXPECT_EQ(board->Lines.Items(1)->Kind, 2);  // then the data input
  // After the leading byte each entry starts with its kind and position. The audio output is 01 at
  // 000B, TDM 11. The data line at TDM 21 runs at 384, which takes two entries, 0014 and 0015,
  // ending at its own position.
  EXPECT_EQ(board->GetHexText(), QByteArray("04"
                                            "01000B0523"
                                            "0200140103"
                                            "0200150103"));
  // The edit copy is a separate board with its own lines, so changes made in it leave the working
  // board as it is.
  TLVCBoardMPXItem* edit = model.FindBoardMpxItem(1, true);
  ASSERT_NE(edit, nullptr);
  EXPECT_NE(edit, board);
  EXPECT_EQ(edit->Lines.Count(), 2);
  // The linked card without lines still has both boards.
  TLVCBoardMPXItem* linked = model.FindBoardMpxItemBySlot(6, false);
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->Link, 0);
  EXPECT_EQ(linked->Lines.Count(), 0);
  EXPECT_NE(model.FindBoardMpxItemBySlot(6, true), nullptr);
  // Slot 7 holds a card of another model. It is no multiplexer board and must not be found as one.
  EXPECT_EQ(model.FindBoardMpxItemBySlot(7, false), nullptr);
  TLVCPhysicItem* data = model.GetPhysicItem(21);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->DataLine);
  EXPECT_EQ(data->IdBoard, 1);
  EXPECT_TRUE(model.GetLogicItem(8, true)->IsDataLine());

  TGPXList gpo, gpi;
  ASSERT_TRUE(model.LoadGpioCards(gpo, gpi));
  // Only the card with both kinds counts: it gives 4 inputs and 2 outputs in slot 7. The three
  // inputs of the card in slot 8 are left out.
  EXPECT_EQ(gpi.Count(), 4);
  EXPECT_EQ(gpo.Count(), 2);
  EXPECT_NE(gpi.Find(7, 4), nullptr);
  EXPECT_EQ(gpi.Find(8, 1), nullptr);  // inputs only: none
}

TEST_F(LiveModelBook, ModulationLinesFromAlarms) {
  Fill();
  Exec("INSERT INTO BoardModel VALUES (1, 1, 'A', 'Analogue', 0, 0, 8, 8, 1)");
  Exec("INSERT INTO Board VALUES (1, 1, 3, 1)");
  // Threshold 05, then lines 1 and 2; lines 2 again; another event type.
  Exec(
      "INSERT INTO AlarmFunctions VALUES (1, 11, '0500010002'), (2, 11, '070002'), (3, 4, '050001'), "
      "(4, 11, '05zz')");
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  TModulationLineList list;
  ASSERT_TRUE(model.LoadModulationLines(list));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(0)->IdLogicLine, 1);
  EXPECT_EQ(list.Items(1)->IdLogicLine, 2);
  EXPECT_EQ(list.Items(2)->IdLogicLine, 2);
  ASSERT_EQ(list.Items(0)->Bits.size(), 1u);
  EXPECT_EQ(list.FindByBit(3, 1, 1), list.Items(0));
  EXPECT_EQ(list.FindByBit(3, 2, 2), list.Items(1));
}

// Changes the crosspoint list directly and follows each step both in the status table and in the
// events, to show that neither needs a separate call.
TEST_F(LiveModelBook, CrosspointChangesReachStatusTableAndWindow) {
  Fill();
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  std::vector<QString> seen;
  QObject::connect(&model.Events(), &TLiveEvents::CrosspointChanged, [&](int in, int state, int out) {
    seen.push_back(QStringLiteral("x%1.%2.%3").arg(in).arg(state).arg(out));
  });
  QObject::connect(&model.Events(), &TLiveEvents::ProtectChanged, [&](int in, int p, int out) {
    seen.push_back(QStringLiteral("p%1.%2.%3").arg(in).arg(p).arg(out));
  });
  // Reads the row of the pair 5 and 7, with "none" for a missing row. That keeps a deleted row
  // apart from one that is merely unconnected.
  auto row = [&]() {
    QSqlQuery q(db);
    q.exec(QStringLiteral(
        "SELECT Connected, ProtectPriority FROM StatusConnections WHERE InputLine = 5 AND OutputLine = 7"));
    return q.next() ? QStringLiteral("%1/%2").arg(q.value(0).toInt()).arg(q.value(1).toInt()) : QStringLiteral("none");
  };
  TCrossPointList& list = model.CrossPoints();
  list.AddPhysicalConnection(5, 7, 8, 12, 0, 0, 20, 10);
  EXPECT_EQ(row(), "-1/-1");
  list.SetProtect(5, 7, 3);
  EXPECT_EQ(row(), "-1/3");
  // The protection is lifted first. A pair that is still protected keeps its row when the
  // connection goes, and the "none" below would fail.
  list.SetProtect(5, 7, -1);
  list.RemovePhysicalConnection(5, 7, 0, 0, 20, 10);
  EXPECT_EQ(row(), "none");
  // The events give input, state, output. Removing the last layer of the unprotected pair reports
  // state 0 twice, so a listener has to accept a repeated release.
  EXPECT_EQ(seen, (std::vector<QString>{"x5.1.7", "p5.3.7", "p5.-1.7", "x5.0.7", "x5.0.7"}));
}

// Many windows watch the model at once: each listener hears every change
// once and in the model's order, and one destroyed first hears nothing more.
TEST_F(LiveModelBook, EveryListenerHearsEachChangeOnceInOrder) {
  Fill();
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  std::vector<QString> heard[3];
  std::unique_ptr<QObject> listeners[3];
  for (int k = 0; k < 3; ++k) {
    // The listener object is the context of its connections. Qt drops them when it is destroyed,
    // so the lambdas need no check of their own.
    listeners[k] = std::make_unique<QObject>();
    // Each lambda keeps a copy of this pointer to its own log. Capturing k by reference would
    // leave a dangling reference after the loop.
    std::vector<QString>* log = &heard[k];
    QObject::connect(
        &model.Events(), &TLiveEvents::CrosspointChanged, listeners[k].get(),
        [log](int in, int state, int out) { log->push_back(QStringLiteral("x%1.%2.%3").arg(in).arg(state).arg(out)); });
    QObject::connect(&model.Events(), &TLiveEvents::ProtectChanged, listeners[k].get(), [log](int in, int p, int out) {
      log->push_back(QStringLiteral("p%1.%2.%3").arg(in).arg(p).arg(out));
    });
    QObject::connect(
        &model.Events(), &TLiveEvents::ConnectPriorityChanged, listeners[k].get(),
        [log](int in, int p, int out) { log->push_back(QStringLiteral("c%1.%2.%3").arg(in).arg(p).arg(out)); });
  }
  TCrossPointList& list = model.CrossPoints();
  list.AddPhysicalConnection(5, 7, 8, 12, 0, 0, 20, 10);
  model.SetConnectPriority(5, 7, 4);
  list.SetProtect(5, 7, 3);
  // Destroyed in the middle of the changes: the second log must stop after three entries while the
  // other two receive all six.
  listeners[1].reset();
  list.SetProtect(5, 7, -1);
  list.RemovePhysicalConnection(5, 7, 0, 0, 20, 10);
  const std::vector<QString> before{"x5.1.7", "c5.4.7", "p5.3.7"};
  std::vector<QString> all = before;
  all.insert(all.end(), {"p5.-1.7", "x5.0.7", "x5.0.7"});
  EXPECT_EQ(heard[0], all);
  EXPECT_EQ(heard[1], before) << "a destroyed listener is never called";
  EXPECT_EQ(heard[2], all);
}

// A source may be displaced when neither its connect priority nor its protection exceeds the
// user's priority; an equal priority is enough.
TEST_F(LiveModelBook, MixingAndDisplaceableSource) {
  Fill();
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  EXPECT_TRUE(model.OutputAllowsMixing(7));
  EXPECT_FALSE(model.OutputAllowsMixing(3));
  // An output that does not exist counts as one without mixing.
  EXPECT_FALSE(model.OutputAllowsMixing(99));
  TCrossPointList& list = model.CrossPoints();
  list.AddPhysicalConnection(5, 7, 8, 12, 0, 0, 20, 10);
  list.Find(5, 7)->ConnectPriority = 4;
  EXPECT_EQ(model.FindOutputSource(5, 7, 9), nullptr);  // same input
  // The source has connect priority 4, so a user of 3 finds nothing to displace, while a user of 4
  // finds the pair.
  EXPECT_EQ(model.FindOutputSource(2, 7, 3), nullptr);
  EXPECT_EQ(model.FindOutputSource(2, 7, 4), list.Find(5, 7));
  // The protection now decides: a user of 5 beats the connect priority 4 but not the protection 6.
  list.SetProtect(5, 7, 6);
  EXPECT_EQ(model.FindOutputSource(2, 7, 5), nullptr);
  EXPECT_EQ(model.FindOutputSource(2, 7, 6), list.Find(5, 7));
  list.SetProtect(3, 7, -1);
  list.SetProtect(5, 7, -1);
  // With both priorities at -1 the pair is still listed, but it no longer counts as a source,
  // whatever the user's priority.
  list.Find(5, 7)->ConnectPriority = -1;
  EXPECT_EQ(model.FindOutputSource(2, 7, 9), nullptr);  // neither connected by priority nor protected
}

// Checks how the input's routing mode pairs layers: 1 by equal layer number, 2 each input layer
// with the output's layers, 3 crossed. A record is ten digits: input position, output position and
// 01 or 00.
TEST_F(LiveModelBook, CrosspointRecordsByRoutingMode) {
  Exec(
      "INSERT INTO PhysicLines VALUES (50, 1, NULL, 'I0', '', 0, 1, 0, 0, 0, 0), "
      "(51, 1, NULL, 'I1', '', 0, 1, 0, 0, 0, 0), (60, 1, NULL, 'O0', '', 0, 2, 0, 0, 0, 0), "
      "(61, 1, NULL, 'O1', '', 0, 2, 0, 0, 0, 0)");
  Exec(
      "INSERT INTO LogicLines VALUES (10, 1, 1, '', 'ByLayer', 0, '', '', 1, 0, 0, 20, NULL), "
      "(11, 1, 1, '', 'All', 0, '', '', 2, 0, 0, 21, NULL), (12, 1, 1, '', 'Crossed', 0, '', '', 3, 0, 0, 22, NULL), "
      "(13, 1, 2, '', 'Out', 0, '', '', 1, 1, 0, 30, NULL), (14, 1, 2, '', 'NoMix', 0, '', '', 1, 0, 0, 31, NULL), "
      "(15, 1, 2, '', 'Mix1', 0, '', '', 1, 1, 0, 32, NULL), (16, 1, 1, '', 'MonoAll', 0, '', '', 2, 0, 0, 23, NULL)");
  // Outputs 31 and 32 have layer 1 alone, both at TDM 41, and differ in mixing. Input 23 has layer
  // 0 alone. These uneven lines bring out the special cases of the table below.
  Exec(
      "INSERT INTO PLLayers VALUES (10, 0, 50, 30, 30), (10, 1, 51, 31, 31), (11, 0, 50, 30, 30), "
      "(11, 1, 51, 31, 31), (12, 0, 50, 30, 30), (12, 1, 51, 31, 31), (13, 0, 60, 40, 40), (13, 1, 61, 41, 41), "
      "(14, 1, 61, 41, 41), (15, 1, 61, 41, 41), (16, 0, 50, 30, 30)");
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  struct Case {
    int input, output;
    bool on;
    const char* expected;
  } cases[] = {
      {20, 30, true, "001E002801001F002901"},
      {20, 30, false, "001E002800001F002900"},
      {20, 31, true, "001F002901"},
      {21, 30, true, "001E002801001F002901"},
      {21, 31, true, "001E002901"},            // no mixing: one source per destination
      {21, 32, true, "001E002901001F002901"},  // mixing: both
      {22, 30, true, "001E002901001F002801"},
      // A mono input feeds both layers of a stereo output: the output layer
      // it lacks is fed from every input layer.
      {23, 30, true, "001E002801001E002901"},
      {23, 30, false, "001E002800001E002900"},
      {99, 30, true, ""},
      {20, 99, true, ""},
  };
  // For 20 to 30 the positions 30 and 31 (001E, 001F) go to 40 and 41 (0028, 0029). An unknown
  // line on either side gives an empty text, not a partial record.
  for (const Case& c : cases)
    EXPECT_EQ(model.BuildCrosspointRecords(c.input, c.output, c.on), QByteArray(c.expected))
        << c.input << ">" << c.output;
}

// Needs no book: the function judges two items by direction, signal type and the bidirectional
// flag. It tells whether they can be connected and, through swap, whether the second one is really
// the source. An internal resource is not held to the signal type, as types 1 and 2 still pair
// there.
TEST(LiveModelPairing, OrderPhysicalPair) {
  auto item = [](int io, int signal, bool bidi) {
    auto p = std::make_unique<TLVCPhysicItem>(1);
    p->IOType = io;
    p->IdSignalType = signal;
    p->Bidirectional = bidi;
    return p;
  };
  struct Case {
    int iIo, iSig;
    bool iBidi;
    int oIo, oSig;
    bool oBidi;
    bool valid, swap;
  } cases[] = {
      {1, 1, false, 2, 1, false, true, false},   // input to output
      {2, 1, false, 1, 1, false, true, true},    // output to input: reversed
      {1, 1, false, 1, 1, false, false, false},  // two inputs
      {1, 1, false, 2, 2, false, false, false},  // signal types differ
      {2, 1, false, 2, 1, true, true, true},     // two outputs, O bidirectional
      {2, 1, true, 2, 1, true, true, false},
      {-1, 1, false, 1, 2, false, true, true},  // internal to an input: reversed
      {2, 1, false, -1, 1, false, true, true},  // plain output to internal: reversed
      {2, 1, true, -1, 1, false, true, false},
      {1, 1, false, -1, 5, false, true, false},
  };
  for (const Case& c : cases) {
    bool swap = false;
    auto i = item(c.iIo, c.iSig, c.iBidi);
    auto o = item(c.oIo, c.oSig, c.oBidi);
    EXPECT_EQ(TdmLVCStatus::OrderPhysicalPair(*i, *o, swap), c.valid) << c.iIo << " " << c.oIo;
    // The swap flag has a meaning only for a valid pair, so it is not compared for the others.
    if (c.valid) {
      EXPECT_EQ(swap, c.swap) << c.iIo << " " << c.oIo;
    }
  }
}

TEST_F(LiveModelBook, ReportedCrosspointsReachEveryUserPair) {
  Fill();
  // Output 20 is blocked in the standard book. It is freed here before the model is built, since
  // the flag is read during the build.
  Exec("UPDATE PhysicLines SET Blocked = 0");
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  std::vector<QString> seen;
  model.OnSendPendingProtect = [&](int in, int out) { seen.push_back(QStringLiteral("send%1.%2").arg(in).arg(out)); };
  QObject::connect(&model.Events(), &TLiveEvents::ConnectPriorityChanged, [&](int in, int p, int out) {
    seen.push_back(QStringLiteral("prio%1.%2.%3").arg(in).arg(p).arg(out));
  });
  TCrossPointList& list = model.CrossPoints();
  // TDM 12 is used by inputs 2 and 5; TDM 8 by output 7.
  model.Connect(12, 8);
  ASSERT_NE(list.Find(2, 7), nullptr);
  ASSERT_NE(list.Find(5, 7), nullptr);
  // The crosspoint remembers the positions and physical lines behind each layer, not just the two
  // hardware ids.
  EXPECT_EQ(list.Find(5, 7)->Layers[0]->InputTdmPos, 12);
  EXPECT_EQ(list.Find(5, 7)->Layers[0]->OutputPhysicLine, 20);
  // Positions that no line has: ignored.
  model.Connect(500, 8);
  model.Connect(12, 500);
  model.Connect(-1, 8);
  EXPECT_EQ(list.Count(), 2);

  model.SetConnectPriority(5, 7, 4);
  model.SetConnectPriority(9, 9, -1);  // no crosspoint: no protection asked for, no row written
  EXPECT_EQ(list.Find(5, 7)->ConnectPriority, 4);
  EXPECT_EQ(list.Find(9, 9), nullptr);
  // The request to send a waiting protection comes before the event. The pair 9 and 9 is not
  // listed, so it gets the event but no such request.
  EXPECT_EQ(seen, (std::vector<QString>{"send5.7", "prio5.4.7", "prio9.-1.9"}));

  // The quotes must not end the SQL text early; the comment is compared unchanged after it is read
  // back.
  const QString comment = QStringLiteral("O'Brien \"live\"; DROP TABLE StatusConnections");
  model.SetCrosspointInfo(12, 8, 1, 2, 3, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), comment);
  QSqlQuery q(db);
  ASSERT_TRUE(
      q.exec(QStringLiteral("SELECT InputLine, Comment, ConnectPriority FROM StatusConnections ORDER BY InputLine")));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 2);
  // The information was given for positions 12 and 8, so the row of input 2 carries the comment
  // too, though input 5 uses the same position.
  EXPECT_EQ(q.value(1).toString(), comment);
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(2).toInt(), 4);

  model.SetProtectPriority(5, 7, 2);
  EXPECT_EQ(list.Find(5, 7)->ProtectPriority, 2);
  model.Disconnect(12, 8);
  // One release by position takes the connection from both pairs. The unprotected one disappears
  // at once, the protected one stays without a connect priority.
  EXPECT_EQ(list.Find(2, 7), nullptr);
  ASSERT_NE(list.Find(5, 7), nullptr);  // protected: kept, unconnected
  EXPECT_EQ(list.Find(5, 7)->ConnectPriority, -1);
  // 255 is the two-digit value FF and lifts the protection. With neither connection nor protection
  // left, the pair is removed from the list.
  model.SetProtectPriority(5, 7, 255);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(LiveModelBook, OfflineRecordsApplyToTheModel) {
  Fill();
  // A shared signal type and no blocked lines let the model pair the layers; otherwise the take
  // below could come out empty.
  Exec("UPDATE PhysicLines SET Blocked = 0, IdSignalType = 1");
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  TCrossPointList& list = model.CrossPoints();
  // A take built by the model itself, applied offline.
  const QByteArray take = model.BuildCrosspointRecords(5, 7, true);
  EXPECT_EQ(take, QByteArray("000C000801"));
  // Unknown positions, and a short last record (a release of 3 -> 0) that
  // touches no line.
  model.ApplyCrosspointRecords(QByteArray(take + "01F401F401" + "0003"));
  ASSERT_NE(list.Find(5, 7), nullptr);
  model.ApplyProtectionRecords(
      "0005000703"
      "0009000902");
  EXPECT_EQ(list.Find(5, 7)->ProtectPriority, 3);
  ASSERT_NE(list.Find(9, 9), nullptr);  // a protection alone keeps a crosspoint
  // FF as a priority removes the protection, and with it a crosspoint that had nothing else to
  // keep it.
  model.ApplyProtectionRecords("00090009FF");
  EXPECT_EQ(list.Find(9, 9), nullptr);
  model.ApplyCrosspointRecords(model.BuildCrosspointRecords(5, 7, false));
  ASSERT_NE(list.Find(5, 7), nullptr);  // still protected
  EXPECT_FALSE(list.Find(5, 7)->HasPhysicalConnection());
  // Input 2 shares TDM 12 with input 5 and was connected by the same record, but it has no
  // protection and so goes with the release.
  EXPECT_EQ(list.Find(2, 7), nullptr);
  // An unprotection request (priority 00) lifts the protection, as the
  // controller's MXPR with 00 does.
  model.ApplyProtectionRecords("0005000700");
  EXPECT_EQ(list.Find(5, 7), nullptr);
}

// Having no link is not the same as having lost one: here the senders apply their records to the
// model themselves and answer true.
TEST_F(LiveModelBook, SendersApplyLocallyWithoutALink) {
  Fill();
  Exec("UPDATE PhysicLines SET Blocked = 0, IdSignalType = 1");
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  // Nothing to send is a success, and the information may be null.
  EXPECT_TRUE(model.SendCrosspointsWithInfo({}, nullptr));
  TCrosspointInfo info;
  info.Comment = QStringLiteral("c");
  EXPECT_TRUE(model.SendCrosspointsWithInfo({model.BuildCrosspointRecords(2, 7, true)}, &info));
  ASSERT_NE(model.CrossPoints().Find(2, 7), nullptr);
  EXPECT_TRUE(model.SendProtections("0002000704"));
  EXPECT_EQ(model.CrossPoints().Find(2, 7)->ProtectPriority, 4);
}

// Leftover values are set before the build on purpose, to show that DataModuleCreate resets the
// counters, flags and tables instead of building on top of them.
TEST_F(LiveModelBook, BuildOpensTheStatusTables) {
  Fill();
  TdmLVCStatus model(db);
  model.ActiveAlarmCount = 3;
  model.VuRequestPending = true;
  model.ActiveInputVuCount = 2;
  model.DspLoad().Cards[4].Role = 2;
  std::vector<QString> dsp;
  QObject::connect(&model.Events(), &TLiveEvents::LogicDspChanged,
                   [&](int id, bool state) { dsp.push_back(QStringLiteral("%1:%2").arg(id).arg(state)); });
  ASSERT_TRUE(model.DataModuleCreate());
  EXPECT_EQ(model.ActiveAlarmCount, 0);
  EXPECT_FALSE(model.VuRequestPending);
  EXPECT_EQ(model.ActiveInputVuCount, 0);
  EXPECT_EQ(model.ActiveOutputVuCount, 0);
  EXPECT_EQ(model.MasterFrameId(), -1);  // no kernel module
  EXPECT_TRUE(model.memActiveVu.Active());
  EXPECT_TRUE(model.memCardChanges.Active());
  EXPECT_TRUE(model.memAlarms.Active());
  EXPECT_FALSE(model.memActiveProcesses.Active());
  for (const auto& card : model.DspLoad().Cards) EXPECT_EQ(card.Role, -1);
  for (const auto& role : model.DspLoad().Roles) {
    EXPECT_EQ(role.Count, 0);
    EXPECT_TRUE(role.Cards.empty());
  }
  EXPECT_TRUE(model.TouchButtons().empty());
  EXPECT_EQ(model.LogicChanges().Count(), 0);
  EXPECT_EQ(model.BoardChanges().Count(), 0);
  // Input items tell the model's listeners of their DSP state; output items nothing.
  model.GetLogicItem(2, true)->OnDspChanged(5, true);
  // The hook was called on the item of input 2 with id 5. The event carries the 5, so listeners
  // get the id passed in and not the item's own.
  EXPECT_EQ(dsp, (std::vector<QString>{"5:1"}));
  EXPECT_FALSE(model.GetLogicItem(7, false)->OnDspChanged);
}

// An echo record names hardware ids, not positions, and ends with the user's priority for a
// connection or 00 for a release.
TEST_F(LiveModelBook, ReportedCrosspointEchoesEveryLogicPair) {
  Fill();
  TdmLVCStatus model(db);
  model.GetUserPriority = [] { return 5; };
  ASSERT_TRUE(model.DataModuleCreate());
  TCrossPointList& list = model.CrossPoints();
  // TDM 12 feeds inputs 2 and 5; TDM 8 is output 7: two logic pairs.
  QByteArray echo = "stale";
  // The echo replaces what the caller had in the text, as the word "stale" is gone afterwards. The
  // last argument asks for it.
  model.Connect(12, 8, echo, true);
  EXPECT_EQ(echo, QByteArray("0002000705"
                             "0005000705"));
  EXPECT_NE(list.Find(2, 7), nullptr);
  EXPECT_NE(list.Find(5, 7), nullptr);
  model.Disconnect(12, 8, echo, true);
  EXPECT_EQ(echo, QByteArray("0002000700"
                             "0005000700"));
  EXPECT_EQ(list.Count(), 0);
  // Positions no line has: nothing changes, nothing is echoed.
  for (const auto& [in, out] : {std::pair{500, 8}, std::pair{12, 500}, std::pair{-1, 8}, std::pair{12, -3}}) {
    echo = "stale";
    model.Connect(in, out, echo, true);
    EXPECT_TRUE(echo.isEmpty()) << in << ">" << out;
  }
  // Without the request the text comes back empty, but the two pairs are connected all the same.
  model.Connect(12, 8, echo, false);
  EXPECT_TRUE(echo.isEmpty());
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(LiveModelBook, SplitConferenceLineConnectsOnItsOwnSides) {
  Fill();
  TdmLVCStatus model(db);
  // With priority 0 a connection is echoed with 00, the same digits as a release. The checks of
  // the list below tell what really happened.
  model.GetUserPriority = [] { return 0; };
  ASSERT_TRUE(model.DataModuleCreate());
  TCrossPointList& list = model.CrossPoints();
  // Output TDM 9 is used by the conference line's input item (4) and its
  // output item (3): only the output item receives the crosspoint, both
  // are echoed.
  QByteArray echo;
  model.Connect(12, 9, echo, true);
  EXPECT_EQ(echo, QByteArray("0002000300"
                             "0002000400"
                             "0005000300"
                             "0005000400"));
  EXPECT_NE(list.Find(2, 3), nullptr);
  EXPECT_NE(list.Find(5, 3), nullptr);
  // The echo names 2 to 4, but 4 is the input half of the conference line and cannot receive, so
  // no such crosspoint may be listed.
  EXPECT_EQ(list.Find(2, 4), nullptr);
  // Input TDM 14 is used by both items too: only the input item feeds.
  model.Connect(14, 8);
  EXPECT_NE(list.Find(4, 7), nullptr);
  EXPECT_EQ(list.Find(3, 7), nullptr);
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(LiveModelBook, RecordsOfAReplyShareOneEchoAndOneTransaction) {
  // Two lines with two layers each make one logic pair out of two records, which is what the
  // shared echo is about.
  Exec(
      "INSERT INTO PhysicLines VALUES (50, 1, NULL, 'I0', '', 0, 1, 0, 0, 0, 0), "
      "(51, 1, NULL, 'I1', '', 0, 1, 0, 0, 0, 0), (60, 1, NULL, 'O0', '', 0, 2, 0, 0, 0, 0), "
      "(61, 1, NULL, 'O1', '', 0, 2, 0, 0, 0, 0)");
  Exec(
      "INSERT INTO LogicLines VALUES (10, 1, 1, '', 'In', 0, '', '', 1, 0, 0, 20, NULL), "
      "(13, 1, 2, '', 'Out', 0, '', '', 1, 1, 0, 30, NULL)");
  Exec(
      "INSERT INTO PLLayers VALUES (10, 0, 50, 30, 30), (10, 1, 51, 31, 31), (13, 0, 60, 40, 40), "
      "(13, 1, 61, 41, 41)");
  TdmLVCStatus model(db);
  model.GetUserPriority = [] { return 7; };
  ASSERT_TRUE(model.DataModuleCreate());
  // Two records of one logic pair, a record for nobody and a short last
  // record (a release of 30 -> 0) for nobody either.
  QByteArray echo;
  model.ApplyCrosspointRecords(
      "001E002801"
      "001F002901"
      "0100010001"
      "001E",
      &echo);
  // 0014 is input 20, 001E output 30 and 07 the user's priority. The pair stands once in the echo
  // although both of its layers were reported.
  EXPECT_EQ(echo, QByteArray("0014001E07"));
  ASSERT_NE(model.CrossPoints().Find(20, 30), nullptr);
  EXPECT_EQ(model.CrossPoints().Find(20, 30)->LayerCount, 2);
  EXPECT_EQ(Row(20, 30), "-1/-1/-1");
  echo.clear();
  model.ApplyCrosspointRecords(
      "001E002800"
      "001F002900",
      &echo);
  // The release of both layers is echoed once as well, and the row goes together with the pair.
  EXPECT_EQ(echo, QByteArray("0014001E00"));
  EXPECT_EQ(Row(20, 30), "none");
  EXPECT_EQ(model.CrossPoints().Count(), 0);
}

// The status table follows the connect priority even while the list has no crosspoint for the
// pair. The rows read connected, connect priority, protect priority.
TEST_F(LiveModelBook, ConnectPriorityMirroredWhetherOrNotThePairIsListed) {
  Fill();
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  // The priorities of the whole matrix may come before its crosspoints.
  model.SetConnectPriority(5, 7, 4);
  EXPECT_EQ(model.CrossPoints().Find(5, 7), nullptr);
  // The row exists with connected 0, so the priority is already there when the crosspoint is
  // reported, and Connect keeps the 4.
  EXPECT_EQ(Row(5, 7), "0/4/-1");
  model.Connect(12, 8);
  EXPECT_EQ(Row(5, 7), "-1/4/-1");
  model.SetProtectPriority(5, 7, 2);
  // The release of a protected pair keeps its row, unconnected.
  model.Disconnect(12, 8);
  EXPECT_EQ(Row(5, 7), "0/-1/2");
  // Repeating -1 for an unconnected pair changes nothing; in particular it does not delete the row
  // that the protection still needs.
  model.SetConnectPriority(5, 7, -1);
  EXPECT_EQ(Row(5, 7), "0/-1/2");
  model.SetProtectPriority(5, 7, 255);
  EXPECT_EQ(Row(5, 7), "none");
  // Of an unprotected one the row goes.
  model.Connect(12, 8);
  model.SetConnectPriority(2, 7, 3);
  model.Disconnect(12, 8);
  EXPECT_EQ(Row(2, 7), "none");
  // A priority of -1 for a pair without a row must not create one. Only a real priority opens a
  // row ahead of its crosspoint.
  model.SetConnectPriority(2, 7, -1);
  EXPECT_EQ(Row(2, 7), "none");
}

// An overload is reported by position and passed on as state 0 for each logic pair at that place,
// 2 and 5 to 7. The list stays as it was, and positions without lines raise no event.
TEST_F(LiveModelBook, CrossOverloadTellsTheViews) {
  Fill();
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  std::vector<QString> seen;
  QObject::connect(&model.Events(), &TLiveEvents::CrosspointChanged, [&](int in, int state, int out) {
    seen.push_back(QStringLiteral("%1.%2.%3").arg(in).arg(state).arg(out));
  });
  model.CrossOverload(12, 8);
  model.CrossOverload(12, 500);
  model.CrossOverload(-1, 8);
  EXPECT_EQ(seen, (std::vector<QString>{"2.0.7", "5.0.7"}));
  EXPECT_EQ(model.CrossPoints().Count(), 0);
}

TEST_F(LiveModelBook, PhysicalChecksOfDataAndMultiplexerLines) {
  // The styles are 6 for data, 5 for multiplexer and 1 for audio, each once as input and once as
  // output.
  Exec(
      "INSERT INTO KernelPhysicalLine VALUES (1, 1, 1, 6, 1), (2, 1, 2, 6, 2), (3, 1, 3, 5, 1), (4, 1, 4, 5, 2), "
      "(5, 1, 5, 1, 1), (6, 1, 6, 1, 2)");
  // Data, multiplexer and audio lines: Frequency, BitRate, Codec last.
  Exec(
      "INSERT INTO PhysicLines VALUES (1, 1, 1, 'D384', '', 0, 1, 0, 0, 384, 0), "
      "(2, 1, 1, 'D0', '', 0, 1, 0, 0, 0, 0), (3, 1, 2, 'DO384', '', 0, 2, 0, 0, 384, 0), "
      "(4, 1, 2, 'DO192', '', 0, 2, 0, 0, 192, 0), (5, 1, 3, 'MpxNoCodec', '', 0, 1, 0, 0, 0, 0), "
      "(6, 1, 4, 'MpxOut', '', 0, 2, 0, 2, 3, 5), (7, 1, 5, 'AudioIn', '', 0, 1, 0, 0, 0, 0), "
      "(8, 1, 6, 'AudioOut', '', 0, 2, 0, 0, 0, 0), (9, 1, 2, 'DO0', '', 0, 2, 0, 0, 0, 0)");
  Exec(
      "INSERT INTO LogicLines VALUES (1, 1, 1, '', '', 0, '', '', 1, 0, 0, 40, NULL), "
      "(2, 1, 1, '', '', 0, '', '', 1, 0, 0, 41, NULL), (3, 1, 2, '', '', 0, '', '', 1, 0, 0, 50, NULL), "
      "(4, 1, 2, '', '', 0, '', '', 1, 0, 0, 51, NULL), (5, 1, 1, '', '', 0, '', '', 1, 0, 0, 42, NULL), "
      "(6, 1, 2, '', '', 0, '', '', 1, 0, 0, 53, NULL), (7, 1, 1, '', '', 0, '', '', 1, 0, 0, 43, NULL), "
      "(8, 1, 2, '', '', 0, '', '', 1, 0, 0, 52, NULL), (9, 1, 2, '', '', 0, '', '', 1, 0, 0, 54, NULL)");
  Exec(
      "INSERT INTO PLLayers VALUES (1, 0, 1, 50, 50), (2, 0, 2, 51, 51), (3, 0, 3, 60, 60), (4, 0, 4, 61, 61), "
      "(5, 0, 5, 52, 52), (6, 0, 6, 63, 63), (7, 0, 7, 53, 53), (8, 0, 8, 62, 62), (9, 0, 9, 64, 64)");
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  // All lines share signal type 1, so a refusal comes from the kind of line, its bit rate or its
  // codec. The accepted data pair at 384 needs 384 / 192 = 2 records, for positions 50 and 51 to
  // 60 and 61.
  struct Case {
    int input, output;
    const char* expected;
  } cases[] = {
      {40, 50,
       "0032003C01"
       "0033003D01"},          // 384: two blocks of 192
      {41, 54, ""},            // bit rate 0 never pairs
      {40, 51, ""},            // different bit rates
      {40, 52, ""},            // data with audio
      {43, 50, ""},            // audio with data
      {42, 53, ""},            // multiplexer input without a codec
      {43, 53, "0035003F01"},  // audio to a multiplexer output with a codec
      {43, 52, "0035003E01"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(model.BuildCrosspointRecords(c.input, c.output, true), QByteArray(c.expected))
        << c.input << ">" << c.output;
}

// A release names the layer pairs the take made, whatever the routing mode:
// a take applied and then its release leave no crosspoint behind. A crossed
// (mode 3) conference input reaches a plain output layer by layer, to
// connect and to release alike, and the grids show those pairs.
TEST_F(LiveModelBook, ReleaseUndoesTheTakeInEveryPairing) {
  // Each line gets two layers with positions of their own, so a crossed pairing and one by layer
  // number give different records.
  Exec(
      "INSERT INTO PhysicLines VALUES (1, 1, NULL, 'C0', '', 0, 1, 0, 0, 0, 0), "
      "(2, 1, NULL, 'C1', '', 0, 1, 0, 0, 0, 0), (3, 1, NULL, 'O0', '', 0, 2, 0, 0, 0, 0), "
      "(4, 1, NULL, 'O1', '', 0, 2, 0, 0, 0, 0), (5, 1, NULL, 'P0', '', 0, 2, 0, 0, 0, 0), "
      "(6, 1, NULL, 'P1', '', 0, 2, 0, 0, 0, 0), (7, 1, NULL, 'X0', '', 0, 1, 0, 0, 0, 0), "
      "(8, 1, NULL, 'X1', '', 0, 1, 0, 0, 0, 0), (9, 1, NULL, 'L0', '', 0, 1, 0, 0, 0, 0), "
      "(10, 1, NULL, 'L1', '', 0, 1, 0, 0, 0, 0)");
  // The conference lines have separate ids for their halves: Conf is input 70 and output 71, Conf2
  // is input 74 and output 73.
  Exec(
      "INSERT INTO LogicLines VALUES (1, 1, 4, '', 'Conf', 0, '', '', 3, 0, 0, 71, 70), "
      "(2, 1, 2, '', 'Out', 0, '', '', 1, 1, 0, 72, NULL), (3, 1, 4, '', 'Conf2', 0, '', '', 3, 0, 0, 73, 74), "
      "(4, 1, 1, '', 'Crossed', 0, '', '', 3, 0, 0, 60, NULL), (5, 1, 1, '', 'ByLayer', 0, '', '', 1, 0, 0, 61, "
      "NULL)");
  Exec(
      "INSERT INTO PLLayers VALUES (1, 0, 1, 80, 80), (1, 1, 2, 81, 81), (2, 0, 3, 90, 90), (2, 1, 4, 91, 91), "
      "(3, 0, 5, 92, 92), (3, 1, 6, 93, 93), (4, 0, 7, 82, 82), (4, 1, 8, 83, 83), (5, 0, 9, 84, 84), "
      "(5, 1, 10, 85, 85)");
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  TCrossPointList& list = model.CrossPoints();
  struct Case {
    int input, output;
    const char* take;
  } cases[] = {
      {70, 72,
       "0050005A01"
       "0051005B01"},  // conference to a plain output: by layer number
      {70, 73,
       "0050005D01"
       "0051005C01"},  // conference to conference: crossed
      {60, 72,
       "0052005B01"
       "0053005A01"},  // a crossed plain input
      {61, 72,
       "0054005A01"
       "0055005B01"},  // by layer number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input << ">" << c.output);
    const QByteArray take = model.BuildCrosspointRecords(c.input, c.output, true);
    EXPECT_EQ(take, QByteArray(c.take));
    QByteArray release = take;
    // The state takes the last two of a record's ten digits, at offsets 8, 18 and so on. Setting
    // each to 00 turns the take into the release the model is expected to build.
    for (qsizetype at = 8; at + 2 <= release.size(); at += 10) release.replace(at, 2, "00");
    EXPECT_EQ(model.BuildCrosspointRecords(c.input, c.output, false), release);
    model.ApplyCrosspointRecords(take);
    const TCrossPoint* made = list.Find(c.input, c.output);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->HasPhysicalConnection());
    model.ApplyCrosspointRecords(model.BuildCrosspointRecords(c.input, c.output, false));
    EXPECT_EQ(list.Find(c.input, c.output), nullptr);
    // An empty list also shows that no layer was left under some other pair, which matters because
    // the next case works on the same model.
    EXPECT_EQ(list.Count(), 0);
    // The grids' layer pairs are those the take made.
    std::unique_ptr<TLVCLayerList> pairs = model.GetLayerPairs(c.input, c.output);
    // The pairs are given although the crosspoint has just been released: they follow from the
    // lines and the routing mode, not from the current connections.
    ASSERT_NE(pairs, nullptr);
    QByteArray shown;
    for (int i = 0; i < pairs->Count(); ++i)
      shown += QStringLiteral("%1%2")
                   .arg(pairs->Items(i)->Input->TdmPos, 4, 16, QLatin1Char('0'))
                   .arg(pairs->Items(i)->Output->TdmPos, 4, 16, QLatin1Char('0'))
                   .toUpper()
                   .toLatin1() +
               "01";
    EXPECT_EQ(shown, take);
  }
  QByteArray text = "X";
  model.AddConnectRecords(70, 72, text, true);
  model.AddConnectRecords(99, 72, text, true);
  // The records are added behind the text already there, and an unknown line adds nothing. Several
  // takes can thus be gathered in one text.
  EXPECT_EQ(text, QByteArray("X"
                             "0050005A01"
                             "0051005B01"));
  EXPECT_EQ(model.GetLayerPairs(70, 99), nullptr);
  // A routing mode that names no pairing gives none.
  model.GetLogicItem(70, true)->RoutingMode = 7;
  EXPECT_EQ(model.GetLayerPairs(70, 72), nullptr);
  EXPECT_TRUE(model.BuildCrosspointRecords(70, 72, true).isEmpty());
}

// Until a check is plugged in the model answers 0. Afterwards the result 12 + 3 + 100 + 1000 =
// 1115 shows that the four arguments arrive, each in its own place.
TEST_F(LiveModelBook, SalvoConflictCheckIsPluggedIn) {
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  EXPECT_EQ(model.CheckSalvoConflict(12, 3, false, false), 0);
  model.SalvoConflictCheck = [](int action, int priority, bool override, bool release) {
    return action + priority + (override ? 100 : 0) + (release ? 1000 : 0);
  };
  EXPECT_EQ(model.CheckSalvoConflict(12, 3, true, true), 1115);
}

TEST_F(LiveModelBook, LayersWithoutPhysicalLines) {
  Fill();
  // Output 7 must be enabled, or the internal resources would have nothing to pair with and the
  // records below would be empty.
  Exec("UPDATE PhysicLines SET Blocked = 0");
  // A layer on an unknown physical line reads as an internal resource too.
  Exec("INSERT INTO LogicLines VALUES (7, 3, 1, '', 'Lost', 0, '', '', 1, 0, 0, 9, NULL)");
  Exec("INSERT INTO PLLayers VALUES (7, 0, 777, 4, 4), (7, 1, NULL, NULL, NULL)");
  TdmLVCStatus model(db);
  ASSERT_TRUE(model.DataModuleCreate());
  TLVCLogicItem* lost = model.GetLogicItem(9, true);
  ASSERT_NE(lost, nullptr);
  ASSERT_EQ(lost->CurrentLayers.Count(), 1);
  EXPECT_TRUE(lost->CurrentLayers.GetPhysicItem(0)->IsInternal());
  // An internal resource pairs with any output; it sits among the outputs,
  // so a report of that crosspoint finds no input and changes nothing.
  const QByteArray records = model.BuildCrosspointRecords(1, 7, true);
  // The internal resource at TDM 2 feeds output position 8: 0002, 0008 and 01 to connect.
  EXPECT_EQ(records, QByteArray("0002000801"));
  QByteArray echo;
  model.ApplyCrosspointRecords(QByteArray(records + model.BuildCrosspointRecords(9, 7, true)), &echo);
  EXPECT_TRUE(echo.isEmpty());
  EXPECT_EQ(model.CrossPoints().Count(), 0);
}
