// The book's crosspoints (logic and physical), the automatic links of an
// E1/T1 card and its Ethernet card, and the local-panel macros.

#include "setup/config/GeneratorTestSupport.h"

namespace talmaro::test {
namespace {

class GenerateCrosspointsTest : public GeneratorTest {
 protected:
  void AddCrosspoint(int input, int output, int connect, int protect, int gain, bool invert) {
    fx.ExecB(QStringLiteral("INSERT INTO CrossPointsCheck (InputLine, OutputLine, ConnectValue, ProtectValue, Gain, "
                            "InvertPhase, Name, Alias) VALUES (?, ?, ?, ?, ?, ?, 'X', 'X')"),
             {input, output, connect, protect, gain, invert ? -1 : 0});
  }
};

TEST_F(GenerateCrosspointsTest, LogicCrosspointsCarryPrioritiesAndTheirPhysicalCrosspoints) {
  fx.BuildStandard();
  // Not in the logic input list: still listed, with input 0.
  AddCrosspoint(999, fx.transmitter, 2, 5, 24, false);
  // Negative priorities are written 0; the phase adds 128 to the gain code;
  // not connected.
  AddCrosspoint(fx.playout, fx.transmitter, -1, -3, 20, true);
  auto gen = Build();
  // Ordered by input then output line; no macro actions yet.
  EXPECT_EQ(Lines(gen->LCrossPoints()).toStdString(), "1#1#1#0##\n2#2#0#0##\n0#2#2#5##");
  // The pairs the book finds: CD Player's first layer (input 1) to the
  // monitor (output 1); Playout (input 3) to the transmitter's two outputs
  // (2 and 3); nothing for the unknown line.
  EXPECT_EQ(Lines(gen->CrossPoints()).toStdString(), "1#1#51#1\n3#2#148#0\n3#3#148#0");
}

TEST(GenerateCrosspoints, MultiplexedLinesTakeThePositionsBelowThem) {
  struct TCase {
    int BitRate;
    bool Full;
    int Extra;  // crosspoints after the first
  };
  for (const TCase& c : {TCase{192, false, 0}, TCase{384, false, 1}, TCase{400, false, 2}, TCase{400, true, 7},
                         TCase{1536, false, 7}, TCase{1600, true, 8}}) {
    SCOPED_TRACE(testing::Message() << "bit rate " << c.BitRate << (c.Full ? " full" : ""));
    ConfigFixture f;
    f.StartFrame();
    f.inst.WriteSetting(QStringLiteral("GENERATE"), QStringLiteral("ETHER_MPX_FULL"),
                        c.Full ? QStringLiteral("1") : QStringLiteral("0"));
    const int eth = f.AddBoard(1, 16);
    f.inst.Kernel().SetQX416MaxBitRate(eth, 2048);
    const int in = f.AddPhysicLine(eth, 1, 1, QStringLiteral("Data In"));
    const int out = f.AddPhysicLine(eth, 2, 1, QStringLiteral("Data Out"));
    f.ExecB(QStringLiteral("UPDATE PhysicLines SET BitRate = ?"), {c.BitRate});
    const int li = f.AddLogicLine(QStringLiteral("In"), 1, {in});
    const int lo = f.AddLogicLine(QStringLiteral("Out"), 2, {out});
    auto gen = std::make_unique<TdmGenerateMXConfig>(&f.inst.Engine(), &f.inst.Kernel());
    ASSERT_NO_THROW(gen->Generate(true, false));
    TMxCrossPointList list;
    gen->AddPhysicalCrosspoints(li, lo, true, list, 30);
    ASSERT_EQ(list.Count(), 1 + c.Extra);
    const TMxCrossPoint& first = list[0];
    const int kernelLine =
        f.ValueB(QStringLiteral("SELECT IdKernelLine FROM PhysicLines WHERE IdPhysicLine = ?"), {in}).toInt();
    EXPECT_EQ(first.Input, gen->Inputs()->FindLine(kernelLine));
    for (int k = 0; k <= c.Extra; ++k) {
      EXPECT_EQ(list[k].Input, first.Input - k);
      EXPECT_EQ(list[k].Output, first.Output - k);
      EXPECT_EQ(list[k].Value, 30);
      EXPECT_TRUE(list[k].Connected);
    }
  }
}

TEST_F(GenerateCrosspointsTest, APairWithoutPositionTakesTheLastOneMet) {
  fx.BuildStandard();
  auto gen = Build();
  // The transmitter's second layer loses its output: its crosspoint falls
  // back to the first layer's output; Playout's input, lost before any was
  // met, stays 0.
  (*gen->Outputs())[2].IdKernelPhysicalLine = -1;
  (*gen->Inputs())[2].IdKernelPhysicalLine = -1;
  TMxCrossPointList list;
  gen->AddPhysicalCrosspoints(fx.playout, fx.transmitter, false, list, 7);
  EXPECT_EQ(Lines(&list).toStdString(), "0#2#7#0\n0#2#7#0");
  // A pair the book does not know adds nothing.
  gen->AddPhysicalCrosspoints(fx.monitor, fx.cdPlayer, true, list, 7);
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(GenerateCrosspointsTest, SummingBusSidesAreFoundByLogicLineAndLayer) {
  fx.StartFrame();
  const int ana = fx.AddBoard(1, 1);
  const int in = fx.AddLogicLine(QStringLiteral("Source"), 1, {fx.AddPhysicLine(ana, 1, 1, QStringLiteral("In"))});
  const int out = fx.AddLogicLine(QStringLiteral("Dest"), 2, {fx.AddPhysicLine(ana, 2, 1, QStringLiteral("Out"))});
  const int bus = fx.AddLogicLine(QStringLiteral("Bus"), 8, {});
  fx.AddEmptyLayer(bus, 1);
  AddCrosspoint(in, bus, 1, 0, 40, false);
  AddCrosspoint(bus, out, 1, 0, 41, false);
  fx.AddDspCard(2);  // the bus mixes on a matrix card beside the routing card
  auto gen = Build();
  const int busOutput = gen->Outputs()->FindLineLayer(bus, 1);
  const int busInput = gen->Inputs()->FindLineLayer(bus, 1);
  ASSERT_GT(busOutput, 0);
  ASSERT_GT(busInput, 0);
  EXPECT_EQ(Lines(gen->CrossPoints()).toStdString(),
            QStringLiteral("1#%1#40#1\n%2#1#41#1").arg(busOutput).arg(busInput).toStdString());
}

// The E1/T1 card's data lines are joined to the Ethernet card's both ways.
TEST_F(GenerateCrosspointsTest, MultiplexerLinksJoinTheDataLinesBothWays) {
  fx.BuildStandard();
  const ConfigFixture::TDataLines d = fx.AddMultiplexLink(4, 5, 384, 384);
  // The way in is in the book already: it is not listed twice.
  AddCrosspoint(d.MpxIn, d.EthOut, 3, 2, 24, false);
  auto gen = Build();
  const int mpxIn = gen->LInputs()->FindLogicLine(d.MpxIn);
  const int ethIn = gen->LInputs()->FindLogicLine(d.EthIn);
  const int mpxOut = gen->LOutputs()->FindLogicLine(d.MpxOut);
  const int ethOut = gen->LOutputs()->FindLogicLine(d.EthOut);
  const QStringList logic = gen->LCrossPoints()->GetLines();
  EXPECT_EQ(logic.count(QStringLiteral("%1#%2#3#2##").arg(mpxIn).arg(ethOut)), 1);
  EXPECT_EQ(logic.count(QStringLiteral("%1#%2#1#0##").arg(ethIn).arg(mpxOut)), 1);
  EXPECT_EQ(logic.size(), 3);
  // The standard crosspoint, the book's way in, then the link's way back:
  // value 51, connected; two of each for the two lines of the data lines'
  // multiplex group (384 bits).
  const QStringList physical = gen->CrossPoints()->GetLines();
  ASSERT_EQ(physical.size(), 1 + 2 + 2);
  EXPECT_TRUE(physical[1].endsWith(QStringLiteral("#24#1"))) << physical[1].toStdString();
  for (int i = 3; i < 5; ++i) EXPECT_TRUE(physical[i].endsWith(QStringLiteral("#51#1"))) << physical[i].toStdString();
}

TEST(GenerateCrosspoints, MultiplexerLinksRefuseMissingOrMismatchedDataLines) {
  struct TCase {
    const char* What;
    std::function<void(ConfigFixture&, const ConfigFixture::TDataLines&)> Change;
    const char* Message;  // empty: no refusal
  };
  const char* missing = "Some data logical line no exists.";
  const char* rate = "The physical lines have a diferent Bitrate.";
  auto setRate = [](ConfigFixture& f, int logicLine, int bitRate) {
    f.ExecB(QStringLiteral("UPDATE PhysicLines SET BitRate = ? WHERE IdPhysicLine IN (SELECT IdPhysicLine FROM "
                           "PLLayers WHERE IdLogicLine = ?)"),
            {bitRate, logicLine});
  };
  const std::vector<TCase> cases = {
      {"all present", [](ConfigFixture&, const ConfigFixture::TDataLines&) {}, ""},
      {"Ethernet output missing",
       [](ConfigFixture& f, const ConfigFixture::TDataLines& d) {
         f.ExecB(QStringLiteral("DELETE FROM PLLayers WHERE IdLogicLine = ?"), {d.EthOut});
       },
       missing},
      {"E1/T1 input missing",
       [](ConfigFixture& f, const ConfigFixture::TDataLines& d) {
         f.ExecB(QStringLiteral("DELETE FROM PLLayers WHERE IdLogicLine = ?"), {d.MpxIn});
       },
       missing},
      // An output differing from its card's input: reported as such, not
      // as a missing line of the other card.
      {"E1/T1 output rate differs",
       [&](ConfigFixture& f, const ConfigFixture::TDataLines& d) { setRate(f, d.MpxOut, 192); }, rate},
      {"Ethernet rates differ", [&](ConfigFixture& f, const ConfigFixture::TDataLines& d) { setRate(f, d.EthIn, 192); },
       rate},
      {"rate above the card's maximum",
       [&](ConfigFixture& f, const ConfigFixture::TDataLines& d) {
         for (int l : {d.MpxIn, d.MpxOut, d.EthIn, d.EthOut}) setRate(f, l, 400);
       },
       rate},
      {"no link",
       [](ConfigFixture& f, const ConfigFixture::TDataLines& d) {
         f.ExecB(QStringLiteral("DELETE FROM PLLayers WHERE IdLogicLine = ?"), {d.EthOut});
         f.ExecK(QStringLiteral("UPDATE QX415 SET QX416Link = 0"));
       },
       ""},
      {"no bit rate",
       [](ConfigFixture& f, const ConfigFixture::TDataLines& d) {
         f.ExecB(QStringLiteral("DELETE FROM PLLayers WHERE IdLogicLine = ?"), {d.EthOut});
         f.ExecK(QStringLiteral("UPDATE QX415 SET MaxBitRate = 0"));
       },
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    ConfigFixture f;
    f.StartFrame();
    const ConfigFixture::TDataLines d = f.AddMultiplexLink(1, 2, 384, 384);
    c.Change(f, d);
    TdmGenerateMXConfig gen(&f.inst.Engine(), &f.inst.Kernel());
    QStringList said;
    gen.OnMessage = [&](const QString& text) { said.append(text); };
    if (*c.Message == 0) {
      EXPECT_NO_THROW(gen.Generate(true, false)) << said.join(QLatin1Char('|')).toStdString();
      continue;
    }
    try {
      gen.Generate(true, false);
      ADD_FAILURE() << "not refused";
    } catch (const EGenerateRefusal& e) {
      EXPECT_EQ(e.Text(), QString::fromUtf8("Can\u00B4t send configuration. Check your Multiplexer configuration."));
    }
    EXPECT_EQ(said, QStringList{QString::fromLatin1(c.Message)});
  }
}

TEST_F(GenerateCrosspointsTest, LinksOfABackupCardAreSkipped) {
  fx.StartFrame();
  const ConfigFixture::TDataLines d = fx.AddMultiplexLink(1, 2, 384, 384);
  auto gen = MakeGenerator();
  gen->Generate(true, false);
  TMxBoardItem* ethernet = nullptr;
  for (TMxBoardItem* b : gen->Boards())
    if (b->Model == 16) ethernet = b;
  ASSERT_NE(ethernet, nullptr);
  EXPECT_TRUE(gen->MultiplexLinkUsable(fx.boards[1], ethernet->IdBoard));
  EXPECT_FALSE(gen->MultiplexLinkUsable(fx.boards[1], 0));
  // Without its output data line the link is refused, unless one of the
  // cards is a backup card: then the link is skipped.
  fx.ExecB(QStringLiteral("DELETE FROM PLLayers WHERE IdLogicLine = ?"), {d.EthOut});
  EXPECT_THROW(gen->BuildMultiplexerLinks(), EGenerateRefusal);
  ethernet->Backup = true;
  EXPECT_FALSE(gen->MultiplexLinkUsable(fx.boards[1], ethernet->IdBoard));
  EXPECT_NO_THROW(gen->BuildMultiplexerLinks());
}

TEST_F(GenerateCrosspointsTest, LocalPanelMacrosAreListedByNameWithTheirPriority) {
  fx.BuildStandard();
  {
    auto gen = Build();
    ASSERT_NE(gen->LocalPanels(), nullptr);
    EXPECT_EQ(gen->LocalPanels()->Count(), 0);
  }
  fx.AddLocalPanel();
  auto gen = Build();
  // Both keys run macro 1, whose action follows the salvo's take and
  // release; a macro without profile has priority 1; the "#" of a name is
  // dropped.
  ASSERT_EQ(gen->GetMacroAction(1), 3);
  EXPECT_EQ(Lines(gen->LocalPanels()).toStdString(), "1#alarm1#3#1#0\n2#Start#3#7#2");
}

TEST_F(GenerateCrosspointsTest, CrosspointPhaseIsReadFromTheBookRow) {
  fx.BuildStandard();
  AddCrosspoint(fx.playout, fx.monitor, 1, 0, 24, true);
  auto gen = Build();
  EXPECT_TRUE(gen->CrosspointInvertPhase(fx.playout, fx.monitor));
  EXPECT_FALSE(gen->CrosspointInvertPhase(fx.cdPlayer, fx.monitor));
  EXPECT_FALSE(gen->CrosspointInvertPhase(fx.monitor, fx.playout));
}

}  // namespace
}  // namespace talmaro::test
