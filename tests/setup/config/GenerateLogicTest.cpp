// Summing buses, logic inputs and outputs with their layers, names and
// presets.

#include "setup/config/GeneratorTestSupport.h"

namespace talmaro::test {
namespace {

TEST(ShortenName, KeepsNineCharacters) {
  struct TCase {
    const char* In;
    const char* Out;
  };
  for (const TCase& c :
       {TCase{"ABCDE FGHI", "ABCDEFGHI"}, TCase{"ABCDEFGHIJK", "ABCDEFGHI"}, TCase{"ABCDEFGHI", "ABCDEFGHI"},
        TCase{"A B C D E F", "ABC D E F"}, TCase{"Short", "Short"}, TCase{"AB CDEFGHIJKL", "ABCDEFGHI"}}) {
    EXPECT_EQ(TdmGenerateMXConfig::ShortenName(QString::fromLatin1(c.In)), QString::fromLatin1(c.Out)) << c.In;
  }
}

class GenerateLogicTest : public GeneratorTest {
 protected:
  void SetUp() override {
    fx.StartFrame();
    const int ana = fx.AddBoard(1, 1);
    in1 = fx.AddPhysicLine(ana, 1, 1, QStringLiteral("In 1"));
    out1 = fx.AddPhysicLine(ana, 2, 1, QStringLiteral("Out 1"));
  }
  int in1 = 0, out1 = 0;
};

TEST_F(GenerateLogicTest, SummingBusesGetOutputsAndLoopbackInputsOfTheirOwn) {
  const int source = fx.AddLogicLine(QStringLiteral("Source"), 1, {in1});
  const int dest = fx.AddLogicLine(QStringLiteral("Dest"), 2, {out1});
  const int mix = fx.AddLogicLine(QStringLiteral("Mix#Bus"), 8, {});
  fx.AddEmptyLayer(mix, 1);
  fx.AddEmptyLayer(mix, 2);
  const int carried = fx.AddLogicLine(QStringLiteral("Carried"), 8, {});
  fx.AddEmptyLayer(carried, 1);
  const int aux = fx.AddLogicLine(QStringLiteral("Aux"), 9, {});
  fx.AddEmptyLayer(aux, 1);
  const int vccu = fx.AddLogicLine(QStringLiteral("Vccu"), 10, {});
  fx.AddEmptyLayer(vccu, 1);
  fx.ExecB(QStringLiteral("INSERT INTO TransportCrosspoints (NormalLine, TransLine, IO) VALUES (?, 1, -1)"), {carried});
  fx.ExecB(QStringLiteral("INSERT INTO LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active) "
                          "VALUES (?, 2, 14, 1, 0)"),
           {mix});
  fx.AddDspCard(2);  // the buses mix on a matrix card beside the routing card
  auto gen = Build();

  // Outputs: the board's, then type 10, then the two type 8 buses (by id),
  // then type 9; types 9 and 10 keep their numbers without a line.
  EXPECT_EQ(Lines(gen->Outputs()), QStringLiteral("1#Out 1#32#0#0#0#0\n3#MixBus#32#0#2#0#0\n4#MixBus#32#0#2#0#0\n"
                                                  "5#Carried#32#0#0#0#0"));
  EXPECT_EQ(gen->MixOutputCount, 2);
  QStringList inputs;
  for (int i = 0; i < gen->Inputs()->Count(); ++i) {
    const TMxInput& in = (*gen->Inputs())[i];
    inputs.append(QStringLiteral("%1 k%2 o%3 @%4").arg(in.Name).arg(in.Kind).arg(in.LoopbackOutput).arg(in.TDM));
  }
  // Board positions end at 4: the buses with an output are numbered from
  // there; those without count the inputs.
  EXPECT_EQ(inputs, (QStringList{QStringLiteral("In 1 k0 o0 @0"), QStringLiteral(">Vccu k4 o0 @2"),
                                 QStringLiteral(">MixBus k2 o3 @4"), QStringLiteral(">MixBus k2 o4 @5"),
                                 QStringLiteral(">Carried k2 o5 @6"), QStringLiteral(">Aux k4 o0 @6")}));
  EXPECT_EQ(gen->SummingCount, 3);
  // Only the second layer of the mixing bus carries a preset.
  EXPECT_TRUE((*gen->Inputs())[2].ProcessText().isEmpty());
  EXPECT_TRUE((*gen->Inputs())[3].ProcessText().startsWith(QStringLiteral("01")));

  // Layers without physical line point at the buses' own items.
  const TMxLOutput& mixOut = (*gen->LOutputs())[gen->LOutputs()->FindLogicLine(mix) - 1];
  ASSERT_EQ(mixOut.Layers.size(), 2u);
  EXPECT_EQ(mixOut.Layers[0].PhysicalLine, 2);
  EXPECT_EQ(mixOut.Layers[1].PhysicalLine, 3);
  EXPECT_EQ(mixOut.Layers[1].SignalType, 0);
  const TMxLInput& mixIn = (*gen->LInputs())[gen->LInputs()->FindLogicLine(mix) - 1];
  EXPECT_EQ(mixIn.Layers[1].PhysicalLine, 3);
  EXPECT_EQ(mixIn.Layers[1].IOType, 1);
  (void)source;
  (void)dest;
}

TEST_F(GenerateLogicTest, LogicLinesAreOrderedNamedAndLayered) {
  const int b = fx.AddLogicLine(QStringLiteral("beta"), 1, {in1});
  const int both = fx.AddLogicLine(QStringLiteral("Both Ways"), 3, {out1}, QString());
  const int a = fx.AddLogicLine(QStringLiteral("Alpha Line Long"), 1, {in1}, QString());
  const int dest = fx.AddLogicLine(QStringLiteral("Dest"), 2, {out1});
  // A layer whose item does not exist points at index 0.
  fx.AddEmptyLayer(dest, 2);
  fx.ExecB(QStringLiteral("UPDATE LogicLines SET DisplayText = '' WHERE IdLogicLine = ?"), {a});
  auto gen = Build();
  // Inputs: type 1 by name (case aside), type 3 last; outputs by type.
  QStringList inputs, outputs;
  for (int i = 0; i < gen->LInputs()->Count(); ++i) inputs.append((*gen->LInputs())[i].Name);
  for (int i = 0; i < gen->LOutputs()->Count(); ++i) outputs.append((*gen->LOutputs())[i].Name);
  EXPECT_EQ(inputs, (QStringList{QStringLiteral("AlphaLine"), QStringLiteral("BETA"), QStringLiteral("BOTH WA")}));
  EXPECT_EQ(outputs, (QStringList{QStringLiteral("DEST"), QStringLiteral("BOTH WA")}));
  const TMxLOutput& d = (*gen->LOutputs())[0];
  ASSERT_EQ(d.Layers.size(), 2u);
  EXPECT_EQ(d.Layers[0].IOType, 2);
  EXPECT_EQ(d.Layers[1].PhysicalLine, 0);
  EXPECT_EQ((*gen->LInputs())[2].Layers[0].IOType, 2);
  (void)b;
  (void)both;
}

TEST_F(GenerateLogicTest, PresetsListEveryStoredPresetByTypeAndDlpTextsArePadded) {
  fx.ExecB(
      QStringLiteral("INSERT INTO DLPPreset (IdDLPPreset, Name, DSPConfig) VALUES (7, 'D', '0123456789ABCDEFGHIJ')"));
  fx.ExecB(QStringLiteral("INSERT INTO NGPRESET (IDNGPRESET, Name, DSPConfig) VALUES (3, 'N', '0A0B0C0D0E')"));
  fx.AddLogicLine(QStringLiteral("Dest"), 2, {out1});
  auto gen = Build();
  const QStringList lines = gen->Presets()->GetLines();
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines.first(), QStringLiteral("1#2#0A0B0C0D0E"));
  const QStringList dlp = lines.filter(QStringLiteral("#9#"));
  ASSERT_EQ(dlp.size(), 1);
  EXPECT_EQ(dlp.first().section(QLatin1Char('#'), 2),
            QStringLiteral("012345678901ABCDEFGHIJ") + QString(36, QLatin1Char('0')));
  // Types in order, each by id.
  QList<int> types;
  for (const QString& line : lines) types.append(line.section(QLatin1Char('#'), 1, 1).toInt());
  EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
}

}  // namespace
}  // namespace talmaro::test
