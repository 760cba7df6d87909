// The frame size check and the DSP cards: the needs of each role, the
// roles of fixed and automatic cards in dsp.cfg, the shortage refusals in
// their order, and the book's figures that feed the needs.

#include "setup/config/GeneratorTestSupport.h"

#include <QSqlQuery>

#include <functional>

#include "database/SqlHelpers.h"
#include "platform/ProgramPaths.h"

namespace talmaro::test {
namespace {

const QString kDspRefusal = QString::fromUtf8("Can\u00B4t send configuration. Check your DSP configuration.");

// The standard fixture: automatic DSP cards in slots 3 and 20, two metered
// inputs (one VU card), three routed outputs (one routing card) and a
// crosspoint.
class GenerateDSPTest : public GeneratorTest {
 public:
  void SetUp() override { fx.BuildStandard(); }
  // DSP.INI beside the program, read as it stands (not from its mirror).
  static void WriteDspIni(const QByteArray& text) {
    QFile f(ProgramFolder() + QStringLiteral("DSP.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[REGISTRY]\nUPDATED=1\n" + text);
  }
  void SetMinima(int vu, int routers) {
    fx.inst.WriteSetting(QStringLiteral("DSP"), QStringLiteral("MinVUMeters"), QString::number(vu));
    fx.inst.WriteSetting(QStringLiteral("DSP"), QStringLiteral("MinRouters"), QString::number(routers));
  }
  // Both outputs of the standard fixture mixed.
  void MixOutputs(std::initializer_list<int> outputs) {
    for (int id : outputs)
      fx.ExecB(QStringLiteral("UPDATE LogicLines SET AllowMixing = -1 WHERE IdLogicLine = ?"), {id});
  }
  // A link card in transport mode: the frame only carries transport.
  void MakeTransportFrame() {
    const int link = fx.AddBoard(10, 14);
    fx.ExecK(QStringLiteral("UPDATE QX414 SET TransportMode = -1 WHERE IdBoard = ?"), {link});
  }
};

struct TRoleCase {
  const char* Name;
  std::function<void(GenerateDSPTest&, ConfigFixture&)> Setup;
  const char* Dsp;  // dsp.cfg, lines joined by spaces
};

class DSPRolesTest : public GenerateDSPTest, public ::testing::WithParamInterface<TRoleCase> {};

TEST_P(DSPRolesTest, NeedsGiveEachCardItsRole) {
  GetParam().Setup(*this, fx);
  auto gen = Build();
  ASSERT_NE(gen->DSPs(), nullptr);
  EXPECT_EQ(gen->DSPs()->GetLines().join(QLatin1Char(' ')), QString::fromLatin1(GetParam().Dsp));
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

const TRoleCase kRoleCases[] = {
    {"AutomaticCardsTakeRoutingThenVUInSlotOrder", [](GenerateDSPTest&, ConfigFixture&) {}, "2#3 19#0"},
    {"WorkModesOneAndThreeAreAutomatic",
     [](GenerateDSPTest&, ConfigFixture& fx) {
       fx.ExecK(QStringLiteral("UPDATE QX420 SET WorkMode = 1 WHERE IdBoard = ?"), {fx.boards[3]});
       fx.ExecK(QStringLiteral("UPDATE QX420 SET WorkMode = 3 WHERE IdBoard = ?"), {fx.boards[20]});
     },
     "2#3 19#0"},
    {"SurplusCardsAreSpareWithoutAMixingOutput", [](GenerateDSPTest&, ConfigFixture& fx) { fx.AddDspCard(4); },
     "2#3 3#0 19#4"},
    {"AMixingOutputAsksForAMatrixCardAndNoVUAndTakesTheSurplus",
     [](GenerateDSPTest& t, ConfigFixture& fx) {
       t.MixOutputs({fx.monitor});
       fx.AddDspCard(4);
     },
     "2#3 3#1 19#1"},
    {"OnlyMixingOutputsMakeEveryAutomaticCardAMatrixCard",
     [](GenerateDSPTest& t, ConfigFixture& fx) {
       t.MixOutputs({fx.monitor, fx.transmitter});
     },
     "2#1 19#1"},
    {"FixedCardsKeepTheirRolesAndComeFirst",
     [](GenerateDSPTest&, ConfigFixture& fx) {
       fx.ExecK(QStringLiteral("UPDATE QX420 SET WorkMode = 5 WHERE IdBoard = ?"), {fx.boards[3]});
       fx.AddDspCard(8, 9);  // an unknown work mode meters VU and counts nothing
       fx.AddDspCard(6);
       fx.AddDspCard(4, 2);
       fx.AddDspCard(7);
       fx.AddDspCard(5, 4);
     },
     "2#5 3#2 4#4 5#3 6#0 7#0 19#4"},
    {"AFixedVUCardCoversTheVUNeed",
     [](GenerateDSPTest&, ConfigFixture& fx) {
       fx.ExecK(QStringLiteral("UPDATE QX420 SET WorkMode = 0 WHERE IdBoard = ?"), {fx.boards[3]});
     },
     "2#0 19#3"},
    {"CodecsThenProcessesBeforeRouting",
     [](GenerateDSPTest&, ConfigFixture& fx) {
       fx.SetProcesses(5, 0, 0, 0, 0, 0, 5);  // 125 %: two cards
       fx.SetCodecData({10, 0, 0, 0, 10});    // 31.3 %: one card
       for (int slot : {4, 5, 6}) fx.AddDspCard(slot);
     },
     "2#5 3#2 4#2 5#3 19#0"},
    {"FixedProcessAndCodecCardsCountTowardsTheirNeeds",
     [](GenerateDSPTest&, ConfigFixture& fx) {
       fx.SetProcesses(5, 0, 0, 0, 0, 0, 5);
       fx.SetCodecData({10, 0, 0, 0, 10});
       fx.ExecK(QStringLiteral("UPDATE QX420 SET WorkMode = 2 WHERE IdBoard = ?"), {fx.boards[3]});
       fx.AddDspCard(4, 5);
       fx.AddDspCard(5);
       fx.AddDspCard(6);
     },
     "2#2 3#5 4#2 5#3 19#0"},
    {"SettingsMinimaRaiseVUAndRouting",
     [](GenerateDSPTest& t, ConfigFixture& fx) {
       t.SetMinima(2, 2);
       fx.AddDspCard(4);
       fx.AddDspCard(5);
     },
     "2#3 3#3 4#0 19#0"},
    {"DspCardRoutingWithTheRouterKeyAsksForOneMore",
     [](GenerateDSPTest& t, ConfigFixture& fx) {
       fx.ActivateResource(3);
       t.WriteDspIni("[DSP_CARD]\nROUTER=1\n");
       fx.AddDspCard(4);
     },
     "2#3 3#3 19#0"},
    {"DspCardRoutingWithoutTheRouterKeyAsksForNoMore",
     [](GenerateDSPTest&, ConfigFixture& fx) {
       fx.ActivateResource(3);
       fx.AddDspCard(4);
     },
     "2#3 3#0 19#4"},
    {"RoutedOutputsAskForACardPerMaxRouter",
     [](GenerateDSPTest& t, ConfigFixture& fx) {
       t.WriteDspIni("[512x512_v2]\nMaxRouter=2\n");  // three outputs: two cards
       fx.AddDspCard(4);
     },
     "2#3 3#3 19#0"},
    {"AMaxRouterBelowOneCountsOneOutputPerCard",
     [](GenerateDSPTest& t, ConfigFixture& fx) {
       t.WriteDspIni("[512x512_v2]\nMaxRouter=0\n");
       fx.AddDspCard(4);
       fx.AddDspCard(5);
     },
     "2#3 3#3 4#3 19#0"},
    {"CodecCardsAddSixteenLinesEachToRouting",
     [](GenerateDSPTest& t, ConfigFixture& fx) {
       t.WriteDspIni("[512x512_v2]\nMaxRouter=18\n");  // 3 + 16 lines: two cards
       fx.SetCodecData({10, 0, 0, 0, 10});
       fx.AddDspCard(4);
       fx.AddDspCard(5);
     },
     "2#5 3#3 4#3 19#0"},
    {"OptimizedCodecsRouteHalfTheCodedLines",
     [](GenerateDSPTest& t, ConfigFixture& fx) {
       // The control-unit card adds its two panel outputs to the three
       // routed ones: (5 + 4 div 2) div 2 = 3, and 5 + 4 is odd: four
       // routing cards; the four messages count as G.722 lines, but none
       // is concurrent.
       t.WriteDspIni("[512x512_v2]\nMaxRouter=2\n");
       fx.ActivateResource(2);
       const int cu = fx.AddBoard(9, 17);
       fx.ExecK(QStringLiteral("UPDATE QX417 SET Messages = 4 WHERE IdBoard = ?"), {cu});
       fx.AddDspCard(4);
       fx.AddDspCard(5);
       fx.AddDspCard(6);
     },
     "2#3 3#3 4#3 5#3 19#0"},
    {"VUCardsShortAreNotRefusedAndEveryCardMeters",
     [](GenerateDSPTest& t, ConfigFixture& fx) {
       // A transport frame without crosspoints asks for no routing card;
       // three VU cards wanted, two there.
       t.MakeTransportFrame();
       fx.ExecB(QStringLiteral("DELETE FROM CrossPointsCheck"));
       t.SetMinima(3, 0);
     },
     "2#0 19#0"},
    {"ATransportFrameAsksForOneRoutingCardAndNoProcessesOrCodecs",
     [](GenerateDSPTest& t, ConfigFixture& fx) {
       t.MakeTransportFrame();
       fx.SetProcesses(5, 0, 0, 0, 0, 0, 5);
       fx.SetCodecData({10, 0, 0, 0, 10});
     },
     "2#3 19#0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DSPRolesTest, ::testing::ValuesIn(kRoleCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TShortageCase {
  const char* Name;
  std::function<void(GenerateDSPTest&, ConfigFixture&)> Setup;
  QStringList Messages;
};

class DSPShortageTest : public GenerateDSPTest, public ::testing::WithParamInterface<TShortageCase> {};

TEST_P(DSPShortageTest, RefusedWithTheFirstRoleThatFallsShort) {
  GetParam().Setup(*this, fx);
  const QString before = fx.DumpAll();
  EXPECT_EQ(Refusal(), kDspRefusal);
  EXPECT_EQ(messages, GetParam().Messages);
  EXPECT_EQ(fx.DumpAll(), before);
}

const TShortageCase kShortageCases[] = {
    {"WithoutItsDSPCardTheStandardFrameLacksARoutingCard",
     [](GenerateDSPTest&, ConfigFixture& fx) {
       fx.ExecK(QStringLiteral("DELETE FROM Board WHERE IdBoard = ?"), {fx.boards[3]});
     },
     {"You need 1 more DSP(s). [Routing]"}},
    {"WithoutAnyDSPCardOnlyRoutingIsNamed",
     [](GenerateDSPTest&, ConfigFixture& fx) { fx.ExecK(QStringLiteral("DELETE FROM Board WHERE BoardModel = 20")); },
     {"You need 1 more DSP(s). [Routing]"}},
    {"ProcessesAreGivenUpFirst",
     [](GenerateDSPTest&, ConfigFixture& fx) {
       fx.SetProcesses(5, 0, 0, 0, 0, 0, 5);
       fx.SetCodecData({10, 0, 0, 0, 10});
     },
     {"You need 2 more DSP(s). [Processes]"}},
    {"CodecsBeforeMatrixAndRouting",
     [](GenerateDSPTest& t, ConfigFixture& fx) {
       t.MixOutputs({fx.monitor});
       fx.SetCodecData({10, 0, 0, 0, 10});
     },
     {"You need 1 more DSP(s). [Codecs]"}},
    {"AMixingFrameWithoutRoomForItsMatrixCard",
     [](GenerateDSPTest& t, ConfigFixture& fx) {
       t.MixOutputs({fx.monitor});
       fx.ExecK(QStringLiteral("DELETE FROM Board WHERE IdBoard = ?"), {fx.boards[3]});
     },
     {"You need at least 1 more DSP(s). [Matrix]"}},
    {"TheBooksCodecRowsShortOfItsMultiplexerLines",
     [](GenerateDSPTest&, ConfigFixture& fx) {
       const int mpx = fx.AddBoard(9, 15);
       fx.ExecK(QStringLiteral("UPDATE QX415 SET MaxBitRate = 2048 WHERE IdBoard = ?"), {mpx});
       fx.inst.Kernel().ResizeQX415Lines(mpx, 2, 2, 2048);
       const int line = fx.AddPhysicLine(mpx, 1, 1, QStringLiteral("Coded"));
       fx.ExecB(QStringLiteral("UPDATE PhysicLines SET Codec = 2, BitRate = 2, Frequency = 1 WHERE IdPhysicLine = ?"),
                {line});
     },
     {"Check Codec DSP resources."}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DSPShortageTest, ::testing::ValuesIn(kShortageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(GenerateDSPTest, MissingCodecRowsRepeatTheLastOne) {
  fx.AddDspCard(4);
  const struct {
    std::vector<int> Rows;
    const char* Dsp;
  } cases[] = {
      {{}, "2#3 3#0 19#4"},                // no rows: no codec need
      {{0, 0, 0, 10, 0}, "2#3 3#0 19#4"},  // no concurrent lines
      {{0, 0, 0, 10}, "2#5 3#3 19#0"},     // the fifth repeats 10: 75.7 %
      {{10}, "2#5 3#3 19#0"},              // ten lines of every class, LD first
  };
  // Each build writes the roles back as work modes: every case starts from
  // the cards' modes as set up.
  std::vector<std::pair<int, QVariant>> modes;
  {
    QSqlQuery q = OpenSql(fx.inst.Engine().ConnKernel(), QStringLiteral("SELECT IdBoard, WorkMode FROM QX420"));
    while (q.next()) modes.emplace_back(q.value(0).toInt(), q.value(1));
  }
  for (const auto& c : cases) {
    for (const auto& [board, mode] : modes)
      fx.ExecK(QStringLiteral("UPDATE QX420 SET WorkMode = ? WHERE IdBoard = ?"), {mode, board});
    fx.SetCodecData(c.Rows);
    auto gen = Build();
    EXPECT_EQ(gen->DSPs()->GetLines().join(QLatin1Char(' ')), QString::fromLatin1(c.Dsp)) << c.Rows.size();
  }
}

TEST_F(GenerateDSPTest, ARouterFrameSkipsTheStep) {
  fx.ExecK(QStringLiteral("DELETE FROM Board WHERE BoardModel = 20"));
  const int router = fx.AddBoard(12, 113);
  fx.inst.Kernel().ResizeQXRVLNInterfaceLines(router, 1, 8);
  fx.AddPhysicLine(router, 1, 1, QStringLiteral("Router"));
  auto gen = Build();
  EXPECT_EQ(gen->DSPs(), nullptr);
  for (const auto& [percent, text] : progress) EXPECT_NE(text, QStringLiteral("DSP"));
}

// The standard fixture with process and codec figures and fixed cards.
TEST_F(GenerateDSPTest, MatchesItsGoldenFiles) {
  fx.SetProcesses(3, 10, 0, 10, 0, 0, 20);  // 173.38 %: two cards
  fx.SetCodecData({10, 0, 0, 0, 10});       // one card
  fx.ExecK(QStringLiteral("UPDATE QX420 SET WorkMode = 4 WHERE IdBoard = ?"), {fx.boards[3]});
  fx.AddDspCard(4, 2);
  for (int slot : {5, 6, 7, 8}) fx.AddDspCard(slot);
  auto gen = Build();
  // The files of the steps up to the DSP cards (the later steps have golden
  // files of their own fixtures).
  ExpectGolden(QStringLiteral("dsp"), *gen,
               {"back.cfg", "dsp.cfg", "groups.cfg", "inputs.cfg", "linputs.cfg", "loutputs.cfg", "mac.cfg",
                "multiplexer.cfg", "outputs.cfg", "presets.cfg", "size.cfg", "subframes.cfg", "version.cfg"});
}

class GenerateFrameSizeTest : public GeneratorTest {};

TEST_F(GenerateFrameSizeTest, MoreLinesThanTheFrameSwitchesAreRefusedWithBothCounts) {
  fx.BuildLines(520);
  // Fewer outputs than inputs, so that each count shows in its place.
  // (Each line of this frame is its own logic line, of the same id.)
  for (const char* table : {"PLLayers", "LogicLines", "PhysicLines"})
    fx.ExecB(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT IdPhysicLine FROM PhysicLines WHERE IOType = 2 "
                            "ORDER BY IdPhysicLine DESC LIMIT 4)")
                 .arg(QLatin1String(table),
                      QLatin1String(qstrcmp(table, "LogicLines") == 0 ? "IdLogicLine" : "IdPhysicLine")));
  const QString text = QString::fromUtf8(
      "Can\u00B4t send configuration. Your hardware supports until 512x512. "
      "Configuration need 520x516.");
  EXPECT_EQ(Refusal(), text);
  EXPECT_EQ(messages, QStringList{text});

  // A frame of 1024 lines takes them, and its DSP cards route them.
  messages.clear();
  auto gen = MakeGenerator();
  gen->Supports1024 = true;
  EXPECT_NO_THROW(gen->Generate(true, false)) << messages.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Lines(gen->DSPs()), QStringLiteral("5#3\n6#3\n19#3"));
}

}  // namespace
}  // namespace talmaro::test
