// Physical inputs and outputs: gain codes, phase, dummies of one-sided
// cards, control-unit lines, loopback inputs and data-line fillers.

#include "setup/config/GeneratorTestSupport.h"

#include "database/udmKernel.h"

namespace talmaro::test {
namespace {

// Sets up small card layouts in a test frame, runs the generator and compares the physical input,
// output and multiplexer records it makes. The first test calls the gain table directly; the
// others store boards and physical lines, and where needed logic lines, in the fixture's frame and
// then call Build(). The setup has to be finished before that call, because the records are made
// from what is stored. List order, TDM position and counters are checked together, since a
// misplaced dummy or loopback shifts the lines after it.
TEST(GainCodes, StandardAndMicrophoneTables) {
  struct TCase {
    int Step;
    bool Mic;
    int Code;
  };
  // The cases sit on both ends of each table and one step past them. Standard steps run from 0
  // (code 8) to 48 (code 127) and fall back to 32; microphone steps run from 0 to 64, give step +
  // 1 in the cases here, and fall back to 41.
  for (const TCase& c : {TCase{24, false, 32}, TCase{0, false, 8}, TCase{1, false, 9}, TCase{47, false, 120},
                         TCase{48, false, 127}, TCase{49, false, 32}, TCase{-1, false, 32}, TCase{40, true, 41},
                         TCase{0, true, 1}, TCase{64, true, 65}, TCase{65, true, 41}, TCase{-1, true, 41}}) {
    SCOPED_TRACE(testing::Message() << c.Step << (c.Mic ? " mic" : ""));
    EXPECT_EQ(TdmGenerateMXConfig::GainCodeOf(c.Step, c.Mic), c.Code);
  }
}

class GenerateLinesTest : public GeneratorTest {
 protected:
  void SetUp() override { fx.StartFrame(); }
  // Name=gain code of every inputs.cfg line.
  static QStringList NamesAndGains(const TMxInputList* inputs) {
    QStringList out;
    // section() counts fields from 0, so the name is the second field and the gain the fourth.
    // Output lines carry the gain in the third field, so this helper does not fit them.
    for (const QString& line : inputs->GetLines())
      out.append(line.section(QLatin1Char('#'), 1, 1) + QLatin1Char('=') + line.section(QLatin1Char('#'), 3, 3));
    return out;
  }
};

TEST_F(GenerateLinesTest, MicrophoneLinesWithoutGainGet41AndOthers32) {
  const int mic = fx.AddBoard(1, 3);
  const int ana = fx.AddBoard(2, 1);
  const int m1 = fx.AddPhysicLine(mic, 1, 1, QStringLiteral("Mic 1"));
  const int m2 = fx.AddPhysicLine(mic, 1, 2, QStringLiteral("Mic 2"), 10);
  const int a1 = fx.AddPhysicLine(ana, 1, 1, QStringLiteral("Ana 1"));
  const int o1 = fx.AddPhysicLine(ana, 2, 1, QStringLiteral("Out 1"));
  const int o2 = fx.AddPhysicLine(ana, 2, 2, QStringLiteral("Out 2"), 60);
  // Without a stored gain the kind of card decides the code: Mic 1 must get 41, Ana 1 must get 32.
  fx.ExecB(QStringLiteral("UPDATE PhysicLines SET Gain = NULL WHERE IdPhysicLine IN (?, ?)"), {m1, a1});
  fx.AddLogicLine(QStringLiteral("M1"), 1, {m1});
  fx.AddLogicLine(QStringLiteral("M2"), 1, {m2});
  fx.AddLogicLine(QStringLiteral("A1"), 1, {a1});
  fx.AddLogicLine(QStringLiteral("O1"), 2, {o1});
  fx.AddLogicLine(QStringLiteral("O2"), 2, {o2});
  // The phase of the analogue card's first output line.
  fx.ExecK(QStringLiteral("UPDATE QX401 SET Phase = -1 WHERE IdBoard = ? AND LineNumber = 5"), {ana});
  auto gen = Build();
  // Mic 2 was stored with step 10, which the microphone table turns into 11.
  EXPECT_EQ(NamesAndGains(gen->Inputs()),
            (QStringList{QStringLiteral("Mic 1=41"), QStringLiteral("Mic 2=11"), QStringLiteral("Ana 1=32")}));
  // A gain step beyond the table gives 32.
  EXPECT_EQ(Lines(gen->Outputs()), QStringLiteral("1#Out 1#32#1#0#0#0\n2#Out 2#32#0#0#0#0"));
}

TEST_F(GenerateLinesTest, OneSidedCardsGetDummiesThatKeepNumberingAligned) {
  const int in = fx.AddBoard(1, 4);   // 8 inputs, no outputs
  const int out = fx.AddBoard(2, 5);  // no inputs, 8 outputs
  fx.AddPhysicLine(in, 1, 3, QStringLiteral("In 3"));
  fx.AddPhysicLine(out, 2, 2, QStringLiteral("Out 2"));
  auto gen = Build();
  // One real input plus eight dummies for the output-only card. Positions 0 to 7 belong to the
  // first card, so In 3 sits at 2 and the dummies take 8 to 15.
  ASSERT_EQ(gen->Inputs()->Count(), 9);
  EXPECT_EQ((*gen->Inputs())[0].TDM, 2);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ((*gen->Inputs())[k + 1].Name, QStringLiteral("dummy %1").arg(k));
    EXPECT_EQ((*gen->Inputs())[k + 1].TDM, 8 + k);
  }
  ASSERT_EQ(gen->Outputs()->Count(), 9);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ((*gen->Outputs())[k].Name, QStringLiteral("dummy %1").arg(k));
    EXPECT_EQ((*gen->Outputs())[k].TDM, k);
    EXPECT_EQ((*gen->Outputs())[k].OutputKind, 3);
  }
  // The second card starts at position 8, so its output 2 lands on 8 + 1 = 9.
  EXPECT_EQ((*gen->Outputs())[8].TDM, 9);
}

TEST_F(GenerateLinesTest, ControlUnitCardsAddTheirOwnInputsAndMessageOutputs) {
  const int cu = fx.AddBoard(1, 17);
  fx.ExecK(QStringLiteral("UPDATE QX417 SET CU1Enabled = -1, Messages = 2 WHERE IdBoard = ?"), {cu});
  // Brings the kernel's line rows in step with the settings just written, two messages and the
  // first control unit on, before lines are added to the card.
  fx.inst.Kernel().ResizeQX417Lines(cu, 2, true, false);
  for (int n = 1; n <= 6; ++n) fx.AddPhysicLine(cu, 1, n, QStringLiteral("CU in %1").arg(n));
  for (int n = 1; n <= 7; ++n) fx.AddPhysicLine(cu, 2, n, QStringLiteral("CU out %1").arg(n));
  auto gen = Build();
  QStringList inputs;
  for (int i = 0; i < gen->Inputs()->Count(); ++i)
    inputs.append(QStringLiteral("%1@%2").arg((*gen->Inputs())[i].Name).arg((*gen->Inputs())[i].TDM));
  // (The two control-unit panel lines follow the card's own lines.)
  EXPECT_EQ(inputs.mid(5, 3),
            (QStringList{QStringLiteral("CU in 6@5"), QStringLiteral("dummy17 0@6"), QStringLiteral("dummy17 1@7")}));
  QStringList outputs;
  for (int i = 7; i < 10; ++i) outputs.append((*gen->Outputs())[i].Name);
  // Two messages give three rows, the first name appearing twice. They start at index 7, right
  // behind the seven stored outputs.
  EXPECT_EQ(outputs, (QStringList{QStringLiteral("msg17 1"), QStringLiteral("msg17 1"), QStringLiteral("msg17 2")}));
  EXPECT_EQ(gen->RoutedOutputCount, 7 + 3 + 2);
}

TEST_F(GenerateLinesTest, OutputsOfOutputLogicLinesLoopBackAsInputs) {
  const int ana = fx.AddBoard(1, 1);
  const int in = fx.AddPhysicLine(ana, 1, 1, QStringLiteral("In"));
  const int out1 = fx.AddPhysicLine(ana, 2, 1, QStringLiteral("Out 1"));
  const int out2 = fx.AddPhysicLine(ana, 2, 2, QStringLiteral("Out 2"));
  fx.AddLogicLine(QStringLiteral("In"), 1, {in});
  fx.AddLogicLine(QStringLiteral("Plain"), 2, {out1});
  // Type 3 works in both directions, so its output must also be readable as an input. The type 2
  // line above gets no loopback.
  fx.AddLogicLine(QStringLiteral("Both"), 3, {out2});
  auto gen = Build();
  ASSERT_EQ(gen->Inputs()->Count(), 2);
  const TMxInput& loop = (*gen->Inputs())[1];
  EXPECT_EQ(loop.Name, QStringLiteral(">Out 2"));
  // Counts outputs from 1, so 2 means Out 2, which is at index 1 of the output list.
  EXPECT_EQ(loop.LoopbackOutput, 2);
  EXPECT_EQ(loop.Kind, 1);
  EXPECT_EQ(loop.TDM, 4);  // the first position after the boards
  EXPECT_EQ((*gen->Outputs())[1].LoopbackInput, 1);
  EXPECT_EQ(gen->LoopbackCount, 1);
}

TEST_F(GenerateLinesTest, EthernetDataLinesGetFillersBeforeThem) {
  const int ana = fx.AddBoard(1, 1);
  fx.AddPhysicLine(ana, 1, 1, QStringLiteral("A"));
  fx.AddPhysicLine(ana, 2, 1, QStringLiteral("B"));
  const int eth = fx.AddBoard(2, 16);
  fx.inst.Kernel().SetQX416MaxBitRate(eth, 576);
  // Resized with the same 576 as the bit rate above; spread over three blocks that is 192 each.
  // The 400 set below still needs three blocks, as two hold just 384.
  fx.inst.Kernel().ResizeQX416DataLines(eth, 576);
  const int data = fx.AddPhysicLine(eth, 1, 1, QStringLiteral("Data"));
  fx.ExecB(QStringLiteral("UPDATE PhysicLines SET BitRate = 400 WHERE IdPhysicLine = ?"), {data});
  auto gen = Build();
  // Three blocks, one data line: two fillers numbered down from the block
  // before the last, then the data line.
  QStringList inputs;
  // Starts at 1 to skip input A. The Ethernet card begins at position 4, so its blocks are 4, 5
  // and 6, and the data line takes the last.
  for (int i = 1; i < gen->Inputs()->Count(); ++i)
    inputs.append(QStringLiteral("%1@%2").arg((*gen->Inputs())[i].Name).arg((*gen->Inputs())[i].TDM));
  EXPECT_EQ(inputs,
            (QStringList{QStringLiteral("dummy 16@5"), QStringLiteral("dummy 16@4"), QStringLiteral("Data@6")}));
  // 400 bits: three multiplexer blocks ending at the line, the last coded 0.
  EXPECT_EQ(Lines(gen->Multiplexers()), QStringLiteral("2#1#4#1#3\n2#1#5#1#3\n2#1#6#1#0"));
}

}  // namespace
}  // namespace talmaro::test
