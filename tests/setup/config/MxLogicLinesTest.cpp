/*
 * Checks the text lines and database rows that the logic line, crosspoint and transport lists
 * produce. A test fills a list through Add, then compares GetLines with literal strings whose
 * fields are joined by '#'. Inputs, outputs and crosspoints also write rows into one shared
 * recorder, so the order of the three saves is part of the expectation.
 */
#include "setup/config/MxLogicLines.h"

#include "support/JQDRecorder.h"

#include <gtest/gtest.h>

namespace talmaro {
namespace {

TEST(MxLInputList, IndexFromZeroAndLayers) {
  TMxLInputList l;
  for (int i = 0; i < 3; ++i) {
    TMxLInput& in = l.Add();
    in.IdLogicLine = 100 + i;
    in.Name = QStringLiteral("In#%1").arg(i);
    in.IdRoutingMode = 2;
  }
  l[1].Layers.push_back(TMxPLayer(4, 1, 3, true, 1));
  // A first argument of -1 is written as 0, so this layer ends its line as 0#2#0#0#2.
  l[1].Layers.push_back(TMxPLayer(-1, 2, 0, false, 2));
  EXPECT_EQ(l.GetLines(), (QStringList{"0#In0#0#2#", "1#In1#2#2#4#1#3#1#1#0#2#0#0#2", "2#In2#0#2#"}));
  // Found positions count from 1 although the lines number from 0: id 100 belongs to the first
  // entry and gives 1.
  EXPECT_EQ(l.FindLogicLine(100), 1);
  EXPECT_EQ(l.FindLogicLine(7), -1);
}

TEST(MxLOutputList, LinesAndFirstLayer) {
  TMxLOutputList l;
  TMxLOutput& a = l.Add();
  a.IdLogicLine = 5;
  a.Name = QStringLiteral("PGM");
  a.DisplayText = QStringLiteral("Program");
  TMxLOutput& b = l.Add();
  b.IdLogicLine = 6;
  b.Name = QStringLiteral("Rec");
  b.DisplayText = QStringLiteral("Recorder");
  b.Layers.push_back(TMxPLayer(9, 1, 2, false, 2));
  EXPECT_EQ(l.GetLines(), (QStringList{"0#PGM#0#", "1#Rec#1#9#1#2#0#2"}));

  QString text;
  // Id 0 yields 65535 and an unknown id -1. A hit returns the first value of the first layer, here
  // 9, and sets text to DisplayText, not Name.
  EXPECT_EQ(l.FirstLayerLine(0, &text), 65535);
  EXPECT_EQ(l.FirstLayerLine(42, &text), -1);
  EXPECT_EQ(l.FirstLayerLine(6, &text), 9);
  EXPECT_EQ(text, QStringLiteral("Recorder"));
  EXPECT_EQ(l.FirstLayerLine(5, &text), -1);  // no layer: nothing to point at
}

TEST(MxLCrossPointList, Fields) {
  TMxLCrossPointList l;
  l.Add(std::make_unique<TMxLCrossPoint>(3, 5, 2, 0, -1, -1));
  // Negative third and fourth values are written as 0, but -1 in the last two becomes an empty
  // field, since 0 is a real value there.
  l.Add(std::make_unique<TMxLCrossPoint>(1, 2, -4, -1, 7, 8));
  l.Add(std::make_unique<TMxLCrossPoint>(1, 3, 1, 1, 0, -1));
  EXPECT_EQ(l.GetLines(), (QStringList{"3#5#2#0##", "1#2#0#0#7#8", "1#3#1#1#0#"}));
}

TEST(MxLogicLists, RowsForTheSwitchingDatabase) {
  TMxLInputList inputs;
  TMxLInput& a = inputs.Add();
  a.Name = QStringLiteral("Mic#1");
  a.IdRoutingMode = 3;
  a.Layers.push_back(TMxPLayer(4, 1, 3, true, 1));
  a.Layers.push_back(TMxPLayer(7, 2, 0, false, 2));
  TMxLInput& b = inputs.Add();
  b.Name = QStringLiteral("Tel");
  b.IdRoutingMode = 1;
  TMxLOutputList outputs;
  TMxLOutput& o = outputs.Add();
  o.Name = QStringLiteral("PGM");
  o.Layers.push_back(TMxPLayer(9, 1, 2, false, 2));
  TMxLCrossPointList crosspoints;
  crosspoints.Add(std::make_unique<TMxLCrossPoint>(1, 1, 0, 0, -1, -1));
  crosspoints.Add(std::make_unique<TMxLCrossPoint>(2, 1, 0, 0, -1, -1));

  test::JQDRecorder jqd;
  jqd.maxCrosspointId = 40;  // ids of an earlier frame
  inputs.SaveToJQD(jqd);
  outputs.SaveToJQD(jqd);
  crosspoints.SaveToJQD(jqd);
  // Rows number inputs and outputs from 1, unlike the text lines. Crosspoint ids go on from the
  // highest existing id, 40, which is asked for once, not per crosspoint.
  EXPECT_EQ(jqd.rows,
            (QStringList{"Linputs(1, 'Mic1', 2, 3)", "Linputlayers(1, 4, 1, 3, 1, 1)", "Linputlayers(1, 7, 2, 0, 0, 2)",
                         "Linputs(2, 'Tel', 0, 1)", "Loutputs(1, 'PGM', 1)", "Loutputlayers(1, 9, 1, 2, 0, 2)",
                         "LCrosspoints(41, 1, 1)", "LCrosspoints(42, 2, 1)"}));
  EXPECT_EQ(jqd.maxAsked, 1);
}

TEST(MxCrossPointList, ValueWithPhase) {
  // Phase adds 128 to the value: 20 + 128 = 148.
  EXPECT_EQ(CrossPointValue(20, true), 148);
  EXPECT_EQ(CrossPointValue(20, false), 20);
  TMxCrossPointList l;
  l.Add(std::make_unique<TMxCrossPoint>(TMxCrossPoint{1, 2, CrossPointValue(20, true), true}));
  l.Add(std::make_unique<TMxCrossPoint>(TMxCrossPoint{3, 4, kLinkCrossPointValue, false}));
  EXPECT_EQ(l.GetLines(), (QStringList{"1#2#148#1", "3#4#51#0"}));
}

TEST(MxTransportLists, Lines) {
  TMxTXList tx;
  tx.Add(std::make_unique<TMxTX_RX>(TMxTX_RX{3, 200, 5, 1}));
  TMxRXList rx;
  rx.Add(std::make_unique<TMxTX_RX>(TMxTX_RX{0, 17, 2, 0}));
  // The third member leads the line: {3, 200, 5, 1} gives 5#3#200#1.
  EXPECT_EQ(tx.GetLines(), QStringList{"5#3#200#1"});
  EXPECT_EQ(rx.GetLines(), QStringList{"2#0#17#0"});
  EXPECT_EQ(tx.FileName(), QStringLiteral("tx.cfg"));
  EXPECT_EQ(rx.FileName(), QStringLiteral("rx.cfg"));
  EXPECT_EQ(rx.ClassName(), QStringLiteral("TMxRXList"));
}

}  // namespace
}  // namespace talmaro
