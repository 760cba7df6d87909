/*
 * Checks the lines written for audio inputs, outputs, multiplexing, DSPs and presets. Presets are
 * applied to an input's processing blocks, which join into one text, and the same preset type has
 * a separate text form for the preset file. The multiplexer list is filled from finished input and
 * output lists, so their slots, codecs and bit rates must be set first. Lookups return one-based
 * positions, with 0 for no match.
 */
#include "setup/config/MxLines.h"

#include <gtest/gtest.h>

namespace talmaro {
namespace {

TMxInput& AddInput(TMxInputList& l, const QString& name) {
  TMxInput& in = l.Add();
  in.Name = name;
  return in;
}

// The second controller generation adds an eleventh field. It is non-zero only when RVLN mode is
// on as well and the name matches one of three special names exactly, including case, so >tone1
// gives 0.
TEST(MxInputList, LineLayoutAndSpecialInputs) {
  struct Case {
    bool v2;
    bool rvln;
    const char* name;
    const char* line;
  };
  const Case cases[] = {
      {false, false, "Mic 1", "1#Mic 1#0#32#0##0#0#0#0"},
      {true, false, "Mic 1", "1#Mic 1#0#32#0##0#0#0#0#0"},
      {true, false, ">TONE1", "1#>TONE1#0#32#0##0#0#0#0#0"},
      {true, true, ">TONE1", "1#>TONE1#0#32#0##0#0#0#0#1"},
      {true, true, ">ORBEXMUTE", "1#>ORBEXMUTE#0#32#0##0#0#0#0#2"},
      {true, true, ">ORBEXEMPTY", "1#>ORBEXEMPTY#0#32#0##0#0#0#0#3"},
      {true, true, ">tone1", "1#>tone1#0#32#0##0#0#0#0#0"},
      {false, true, ">TONE1", "1#>TONE1#0#32#0##0#0#0#0"},
      {false, false, "Mic#1", "1#Mic1#0#32#0##0#0#0#0"},
  };
  for (const auto& c : cases) {
    TMxInputList l;
    l.ControllerV2 = c.v2;
    l.RvlnMode = c.rvln;
    AddInput(l, QString::fromLatin1(c.name));
    EXPECT_EQ(l.GetLines(), QStringList{QString::fromLatin1(c.line)}) << c.name;
  }
}

TEST(MxInputList, FieldsInOrder) {
  TMxInputList l;
  l.ControllerV2 = false;
  AddInput(l, QStringLiteral("A"));
  TMxInput& in = AddInput(l, QStringLiteral("Return"));
  in.LoopbackOutput = 3;
  in.GainCode = 41;
  in.Phase = true;
  in.VU = true;
  in.Fade = true;
  in.FadeIn = 7;
  in.FadeOut = 9;
  // The second input is checked so that the leading number is seen to follow the position.
  // Distinct values for loopback, gain and fades show up any swapped fields.
  EXPECT_EQ(l.GetLines().at(1), QStringLiteral("2#Return#3#41#1##1#1#7#9"));
}

TEST(MxInput, ProcessBlocks) {
  TMxInput in;
  in.ClearProcesses();
  // Cleared blocks are filled with zeros rather than emptied.
  EXPECT_EQ(in.ProcessText(), QString(132, QLatin1Char('0')));

  // An inactive noise gate: block 1 on, block 4 starting "00".
  TMxPreset gate{1, 2, QStringLiteral("AABBCCDDEE")};
  in.ApplyPreset(gate, false);
  EXPECT_EQ(in.Blocks[0], QStringLiteral("01"));
  EXPECT_EQ(in.Blocks[3], QStringLiteral("00AABBCCDDEE"));

  TMxPreset comp{2, 11, QStringLiteral("1122334455")};
  // The active flag becomes the 01 prefix; an inactive preset gets 00 but keeps its parameters.
  // Array indexes are zero-based, so this is the third block.
  in.ApplyPreset(comp, true);
  EXPECT_EQ(in.Blocks[2], QStringLiteral("011122334455"));

  TMxPreset tone{3, 14, QStringLiteral("123456")};
  // Type 14 is copied without an on/off prefix.
  in.ApplyPreset(tone, true);
  EXPECT_EQ(in.Blocks[1], QStringLiteral("123456"));

  struct Case {
    int type;
    int block;
  };
  // Preset types do not map to blocks in order: type 3 goes to index 5 and type 4 to index 4.
  for (const Case c : {Case{4, 4}, Case{3, 5}, Case{5, 6}, Case{6, 7}}) {
    TMxInput x;
    x.ClearProcesses();
    x.ApplyPreset(TMxPreset{9, c.type, QStringLiteral("ABCD")}, true);
    EXPECT_EQ(x.Blocks[c.block], QStringLiteral("01ABCD")) << c.type;
  }
}

TEST(MxInput, FilterAndDlpBlocks) {
  TMxInput in;
  in.ClearProcesses();
  // low 0x20 on, high 0x80 on
  in.ApplyPreset(TMxPreset{1, 1, QStringLiteral("20018001")}, true);
  // The preset holds low value, low switch, high value, high switch. The block starts with a bit
  // mask, 1 for low and 2 for high, then puts high before low: 3, 80, 20.
  EXPECT_EQ(in.Blocks[8], QStringLiteral("038020"));
  in.ApplyPreset(TMxPreset{1, 1, QStringLiteral("20008001")}, true);
  EXPECT_EQ(in.Blocks[8], QStringLiteral("028020"));
  in.ApplyPreset(TMxPreset{1, 1, QStringLiteral("20018001")}, false);
  // Switching the preset off clears the mask but keeps both values.
  EXPECT_EQ(in.Blocks[8], QStringLiteral("008020"));

  in.ApplyPreset(TMxPreset{2, 9, QStringLiteral("ABCDEFGHIJ")}, true);
  // The first ten characters go to the third block behind the prefix. Nothing is left for the last
  // block, so it holds 48 zeros.
  EXPECT_EQ(in.Blocks[2], QStringLiteral("01ABCDEFGHIJ"));
  EXPECT_EQ(in.Blocks[9], QString(48, QLatin1Char('0')));
  // The block lengths add up to 140 here, against 132 for an input that was only cleared.
  EXPECT_EQ(in.ProcessText().size(), 2 + 6 + 12 + 12 + 10 + 10 + 8 + 26 + 6 + 48);
}

TEST(MxPreset, DlpTextBecomes58Characters) {
  // Fifty distinct characters, enough for five sections of ten, so a lost or moved section would
  // show.
  const QString digits = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx");
  for (int len : {10, 20, 30, 40, 50}) {
    TMxPreset p{1, 9, digits.left(len)};
    EXPECT_EQ(p.CfgText().size(), 58) << len;
  }
  TMxPreset p{1, 9, digits.left(20)};
  // The first section is written bare and each further one behind 01; missing sections are twelve
  // zeros each. Two sections give 10 + 12 + 36 = 58.
  EXPECT_EQ(p.CfgText(), QStringLiteral("ABCDEFGHIJ01KLMNOPQRST") + QString(36, QLatin1Char('0')));
  TMxPreset other{1, 6, QStringLiteral("ABCDEFGHIJKL")};
  EXPECT_EQ(other.CfgText(), QStringLiteral("ABCDEFGHIJKL"));
}

TEST(MxOutputList, KindFourKeepsItsNumber) {
  TMxOutputList l;
  const int kinds[] = {0, 4, 0};
  for (int k : kinds) {
    TMxOutput& o = l.Add();
    o.OutputKind = k;
    // Count already includes the new output, so the names run from 1 to 3.
    o.Name = QStringLiteral("Out#") + QString::number(l.Count());
  }
  l[2].VU = true;
  l[2].Phase = true;
  l[2].Fade = true;
  l[2].GainCode = 10;
  // The output of kind 4 is left out, yet the third keeps number 3, so the numbers in the file
  // still match list positions.
  EXPECT_EQ(l.GetLines(), (QStringList{QStringLiteral("1#Out1#32#0#0#0#0"), QStringLiteral("3#Out3#10#1#0#1#1")}));
}

TEST(MxLineLists, Lookups) {
  TMxInputList l;
  TMxInput& a = l.Add();
  a.IdKernelPhysicalLine = 10;
  a.Layer = 1;
  TMxInput& b = l.Add();
  b.IdKernelPhysicalLine = 10;
  b.Layer = 2;
  b.Multiplexed = true;
  b.BitRate = 384;
  TMxInput& c = l.Add();
  c.IdKernelPhysicalLine = 11;
  c.Multiplexed = true;
  c.BitRate = 256;
  int group = -1;
  EXPECT_EQ(l.FindLine(10, &group), 1);
  EXPECT_EQ(group, 0);
  EXPECT_EQ(l.FindLine(11, &group), 3);
  EXPECT_EQ(group, 1);
  EXPECT_EQ(l.FindLine(99, &group), 0);
  EXPECT_EQ(l.FindLineLayer(10, 2), 2);
  EXPECT_EQ(l.FindLineLayer(10, 3), 0);
  EXPECT_EQ(MultiplexGroup(true, 384), 1);
  // A multiplexed line of 192 is still in group 0, while 256 above already gives group 1.
  EXPECT_EQ(MultiplexGroup(true, 192), 0);
  EXPECT_EQ(MultiplexGroup(false, 384), 0);
}

TEST(MxLMultiList, RecordOrderAndGroups) {
  TMxInputList ins;
  TMxInput& coded = ins.Add();
  coded.TDM = 4;
  coded.Slot = 2;
  coded.Codec = 7;
  coded.BitRate = 128;
  TMxInput& m192 = ins.Add();
  m192.TDM = 10;
  m192.Slot = 3;
  m192.Multiplexed = true;
  m192.BitRate = 192;
  TMxInput& m256 = ins.Add();
  m256.TDM = 20;
  m256.Slot = 3;
  m256.Multiplexed = true;
  m256.BitRate = 256;
  TMxInput& small = ins.Add();
  small.Multiplexed = true;
  small.BitRate = 32;  // below 64: no group lines
  TMxOutputList outs;
  // A plain output with neither codec nor multiplexing: it must add no record.
  outs.Add();
  TMxOutput& oc = outs.Add();
  oc.Slot = 5;
  oc.Codec = 2;
  oc.BitRate = 64;
  TMxOutput& om = outs.Add();
  om.Slot = 5;
  om.Multiplexed = true;
  om.BitRate = 448;

  TMxLMultiList l;
  // Records come out as coded inputs, coded outputs, multiplexed inputs, multiplexed outputs,
  // numbered 0 to 3. A bit rate is divided into channels of 64 and grouped by three: 256 gives 4
  // channels, so groups of 3 and 1. For the input at TDM 20 these are written at 19 and 20; the
  // output with 448 gives 3, 3 and 1 at 0, 1 and 2.
  l.Fill(ins, outs);
  EXPECT_EQ(l.GetLines(), (QStringList{
                              "0#2#4#7#128",
                              "1#5#1#2#64",
                              "2#3#10#1#3",
                              "2#3#19#1#3",
                              "2#3#20#1#1",
                              "3#5#0#1#3",
                              "3#5#1#1#3",
                              "3#5#2#1#1",
                          }));
}

TEST(MxDspAndPresetLists, Lines) {
  TMxDSPList dsp;
  // The third member is not written, and the line starts with the DSP's own number 4 instead of
  // its position.
  dsp.Add(std::make_unique<TMxDSP>(TMxDSP{4, 1, 77}));
  dsp.Add(std::make_unique<TMxDSP>(TMxDSP{6, 5, 78}));
  EXPECT_EQ(dsp.GetLines(), (QStringList{"4#1", "6#5"}));
  EXPECT_EQ(dsp.FileName(), QStringLiteral("dsp.cfg"));

  TMxPresetList presets;
  // Both presets share id 5, so the file numbers them by position and a search needs the type as
  // well.
  presets.Add(std::make_unique<TMxPreset>(TMxPreset{5, 2, QStringLiteral("0A0B")}));
  presets.Add(std::make_unique<TMxPreset>(TMxPreset{5, 9, QStringLiteral("ABCDEFGHIJ")}));
  const QStringList lines = presets.GetLines();
  EXPECT_EQ(lines.at(0), QStringLiteral("1#2#0A0B"));
  EXPECT_EQ(lines.at(1), QStringLiteral("2#9#ABCDEFGHIJ") + QString(48, QLatin1Char('0')));
  // Asserted first, because the next line dereferences the result.
  ASSERT_NE(presets.Find(5, 9), nullptr);
  EXPECT_EQ(presets.Find(5, 9)->IdDSPType, 9);
  EXPECT_EQ(presets.Find(5, 3), nullptr);
}

TEST(MxLineLists, FileNames) {
  EXPECT_EQ(TMxInputList().FileName(), QStringLiteral("inputs.cfg"));
  EXPECT_EQ(TMxOutputList().FileName(), QStringLiteral("outputs.cfg"));
  EXPECT_EQ(TMxLMultiList().FileName(), QStringLiteral("multiplexer.cfg"));
  EXPECT_EQ(TMxPresetList().FileName(), QStringLiteral("presets.cfg"));
}

}  // namespace
}  // namespace talmaro
