// The satellite frames: their boards laid out behind the MADI links to the
// main frame, automatic lines and their gains, DSP cards, GPIOs, link
// crosspoints and the main frame's subframes.cfg, in a full and a partial
// build.

#include "GeneratorTestSupport.h"

#include "common/GainDspTexts.h"
#include "common/HexCodec.h"
#include "database/SqlHelpers.h"

namespace talmaro::test {
namespace {

class GenerateSatellitesTest : public GeneratorTest {
 protected:
  static TMxSatellite& Sat(const TdmGenerateMXConfig& gen) {
    EXPECT_EQ(gen.Satellites()->Count(), 1);
    return (*gen.Satellites())[0];
  }
  static const TMxRemote& Remote(TMxSatellite& sat, int slot) {
    for (int i = 0; i < sat.Backs.Count(); ++i)
      if (sat.Backs[i].Slot == slot - 1) return dynamic_cast<const TMxRemote&>(sat.Backs[i]);
    ADD_FAILURE() << "no board in slot " << slot;
    static const TMxRemote none;
    return none;
  }
  static const TQX411_12Data& Madi(const TMxBack& board) { return std::get<TQX411_12Data>(board.CardData); }
  const TMxBack& MasterMadi(const TdmGenerateMXConfig& gen) {
    for (const TMxBoardItem* b : gen.Boards())
      if (b->IdBoard == fx.masterMadi) return *b;
    ADD_FAILURE() << "the main frame's MADI card is not in back.cfg";
    return *gen.Boards().front();
  }
};

// Unlinked boards first by slot: the microphone card (slot 2) at 0, the
// digital card (slot 3) at 4, the unlinked MADI card (slot 5) with its 64
// kernel lines at 12; the backup card (slot 6) gives its positions back
// (76). The linked MADI card (slot 1) comes last.
struct TModeCase {
  const char* golden;
  int mode;
  bool sendReturn;
  int madiStart, linkEnd, lines, linkMode, linkLines;
  // The channels the linked card carries on each interface.
  int channels1, channels2;
};

class SatelliteModeTest : public GenerateSatellitesTest, public ::testing::WithParamInterface<TModeCase> {
 protected:
  void SetUp() override { fx.BuildSatelliteFrame(GetParam().mode, GetParam().sendReturn); }
};

TEST_P(SatelliteModeTest, FilesMatchTheirGoldenFiles) {
  auto gen = Build();
  const QString name = QString::fromLatin1(GetParam().golden);
  ExpectGolden(name + QStringLiteral("/main"), *gen, {QStringLiteral("back.cfg"), QStringLiteral("subframes.cfg")});
  ExpectGoldenFiles(name + QStringLiteral("/remote"), Sat(*gen).Writers());
}

TEST_P(SatelliteModeTest, BoardsAreLaidOutBehindTheirLinks) {
  const TModeCase& c = GetParam();
  auto gen = Build();
  TMxSatellite& sat = Sat(*gen);
  ASSERT_EQ(sat.Backs.Count(), 5);
  const int order[] = {2, 3, 5, 6, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(sat.Backs[i].Slot, order[i] - 1);
  EXPECT_EQ(Remote(sat, 2).TDMStart, 0);
  EXPECT_EQ(Remote(sat, 3).TDMStart, 4);
  EXPECT_EQ(Remote(sat, 5).TDMStart, 12);
  EXPECT_EQ(Remote(sat, 6).TDMStart, kBackupTdmStart);
  const TMxRemote& madi = Remote(sat, 1);
  EXPECT_EQ(madi.TDMStart, c.madiStart);
  EXPECT_EQ(madi.LinkOffset, 0);
  EXPECT_EQ(madi.LinkEnd, c.linkEnd);
  EXPECT_EQ(sat.Inputs.Count(), c.lines);
  EXPECT_EQ(sat.Outputs.Count(), c.lines);
  EXPECT_EQ(sat.MadiMode, c.linkMode);
  EXPECT_EQ(sat.SatelliteMode, c.mode == 2);
  EXPECT_EQ(sat.SendReturn, c.sendReturn);
  EXPECT_EQ(sat.LinkLineCount, c.linkLines);
  // The main card's links start where the satellite's positions do on each
  // of them (64 lines on the first); the satellite card's record copies
  // them.
  const TQX411_12Data& master = Madi(MasterMadi(*gen));
  EXPECT_EQ(master.Offset1, 0);
  EXPECT_EQ(master.Offset2, 64);
  EXPECT_TRUE(master.SlaveSynch1);
  EXPECT_TRUE(master.SlaveSynch2);
  EXPECT_EQ(Madi(madi).Offset2, 64);
  EXPECT_TRUE(Madi(madi).SlaveSynch1);
  // Each MADI card of the satellite tells the frame the channels of its
  // interfaces: the linked card those of its link, the unlinked single
  // card the 64 kernel lines of its only interface.
  EXPECT_EQ(Madi(madi).Channels1, c.channels1);
  EXPECT_EQ(Madi(madi).Channels2, c.channels2);
  EXPECT_EQ(Madi(Remote(sat, 5)).Channels1, 64);
  EXPECT_EQ(Madi(Remote(sat, 5)).Channels2, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SatelliteModeTest,
                         ::testing::Values(
                             // Transport: the link carries the 76 positions before it, 64 on the
                             // first interface and 12 on the second; no lines of its own.
                             TModeCase{"sattransport", 1, false, 0, 0, 76, 1, 0, 64, 12},
                             // Satellite mode: the link starts after them, each interface
                             // carries up to 64 of the 76 and the card adds its 128 lines.
                             TModeCase{"satmode", 2, false, 76, 204, 204, 2, 128, 64, 64},
                             // With send and return each interface carries 32 lines a way.
                             TModeCase{"satsendreturn", 2, true, 76, 140, 204, 2, 128, 64, 64}),
                         [](const auto& info) { return std::string(info.param.golden); });

// In backup mode the second interface only stands by for the first: the
// card reports no channels on it, whatever the layout gave it.
TEST_F(GenerateSatellitesTest, ABackupModeCardReportsNoChannelsOnItsSecondInterface) {
  fx.BuildSatelliteFrame(2);
  fx.ExecK(QStringLiteral("UPDATE QXMADI SET BackupMode = 1 WHERE IdBoard = ?"), {fx.satBoards[1]});
  auto gen = Build();
  const TQX411_12Data& madi = Madi(Remote(Sat(*gen), 1));
  EXPECT_EQ(madi.Channels1, 64);
  EXPECT_EQ(madi.Channels2, 0);
}

TEST_F(GenerateSatellitesTest, AutomaticLinesTakeTheMainCardsGains) {
  fx.BuildSatelliteFrame(1);
  auto gen = Build();
  TMxSatellite& sat = Sat(*gen);
  struct TCase {
    int k;
    const char *input, *output;
    int inputGain, outputGain;
    bool mic;
  };
  const TCase cases[] = {
      // Microphone card: the main card's gains read as microphone steps
      // (step + 1); a line without a gain row keeps 41.
      {0, "auto MIC 0", "auto PHN0", 11, 21, true}, {1, "auto MIC 1", "auto PHN1", 41, 31, true},
      {2, "auto MIC 2", "auto PHN2", 6, 41, true},  {3, "auto MIC 3", "auto PHN3", 41, 41, true},
      {4, "auto 4", "auto 4", 32, 32, false},       {75, "auto 75", "auto 75", 32, 32, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.k);
    EXPECT_EQ(sat.Inputs[c.k].Name, QString::fromLatin1(c.input));
    EXPECT_EQ(sat.Outputs[c.k].Name, QString::fromLatin1(c.output));
    EXPECT_EQ(sat.Inputs[c.k].GainCode, c.inputGain);
    EXPECT_EQ(sat.Outputs[c.k].GainCode, c.outputGain);
    EXPECT_EQ(sat.Inputs[c.k].Mic, c.mic);
  }
}

TEST_F(GenerateSatellitesTest, OnTheSecondLinkOnlyGainsTheSecondInterfacesLinesAsLineGains) {
  fx.BuildSatelliteFrame(1);
  fx.ExecK(QStringLiteral("UPDATE QXMADI SET idSatBoard1 = NULL WHERE IdBoard = ?"), {fx.masterMadi});
  auto gen = Build();
  TMxSatellite& sat = Sat(*gen);
  const auto table = GainCodeTable();
  // Lines 65 (input, step 5) and 193 (output, step 30); no microphone.
  EXPECT_EQ(sat.Inputs[0].GainCode, table[5]);
  EXPECT_EQ(sat.Outputs[0].GainCode, table[30]);
  EXPECT_EQ(sat.Inputs[1].GainCode, 41);
}

// The inputs of a main MADI card whose links end on two frames: its
// rows, counted from -1, belong to the second link's frame up to the count
// 64 (the first 66 rows), later rows to the first link's. Here the first
// link is gone, so the first frame is the main one.
TEST_F(GenerateSatellitesTest, MadiInputsChangeFramesAfterTheRowCounted64) {
  fx.BuildSatelliteFrame(2);
  fx.ExecK(QStringLiteral("UPDATE QXMADI SET idSatBoard1 = NULL WHERE IdBoard = ?"), {fx.masterMadi});
  // Inputs 1 to 67 (1, 2 and 65 are there already).
  for (int n = 3; n <= 67; ++n)
    if (n != 65) fx.AddPhysicLine(fx.masterMadi, 1, n, QStringLiteral("MADI IN %1").arg(n));
  auto gen = Build();
  auto rackOf = [&](int n) {
    const QString name = QStringLiteral("MADI IN %1").arg(n);
    for (int i = 0; i < gen->Inputs()->Count(); ++i)
      if ((*gen->Inputs())[i].Name == name) return (*gen->Inputs())[i].RackId;
    ADD_FAILURE() << "no input " << name.toStdString();
    return -1;
  };
  struct TCase {
    int line;  // the row's place: line n is row n, counted n - 2
    int rack;
  };
  for (const TCase& c : {TCase{1, fx.satRack}, TCase{65, fx.satRack}, TCase{66, fx.satRack}, TCase{67, fx.idRack}}) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(rackOf(c.line), c.rack);
  }
}

TEST_F(GenerateSatellitesTest, SatelliteModeAddsDSPsAndLinkCrosspoints) {
  fx.BuildSatelliteFrame(2, true);
  auto gen = Build();
  TMxSatellite& sat = Sat(*gen);
  // A spare card keeps its role; every other one routes.
  ASSERT_EQ(sat.DSPs.Count(), 2);
  EXPECT_EQ(sat.DSPs[0].Slot, 18);
  EXPECT_EQ(sat.DSPs[0].Role, 4);
  EXPECT_EQ(sat.DSPs[1].Slot, 19);
  EXPECT_EQ(sat.DSPs[1].Role, 3);
  // 64 lines a way: local inputs onto the link, the link onward, and the
  // return onto the local outputs.
  ASSERT_EQ(sat.CrossPoints.Count(), 3 * 64);
  struct TCase {
    int index, input, output;
  };
  for (const TCase& c : {TCase{0, 1, 77}, TCase{63, 64, 140}, TCase{64, 77, 141}, TCase{127, 140, 204},
                         TCase{128, 77, 1}, TCase{191, 140, 64}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(sat.CrossPoints[c.index].Input, c.input);
    EXPECT_EQ(sat.CrossPoints[c.index].Output, c.output);
    EXPECT_EQ(sat.CrossPoints[c.index].Value, 51);
    EXPECT_TRUE(sat.CrossPoints[c.index].Connected);
  }
}

TEST_F(GenerateSatellitesTest, TransportModeHasNoDSPsOrCrosspoints) {
  fx.BuildSatelliteFrame(1);
  auto gen = Build();
  TMxSatellite& sat = Sat(*gen);
  EXPECT_EQ(sat.DSPs.Count(), 0);
  EXPECT_EQ(sat.CrossPoints.Count(), 0);
}

TEST_F(GenerateSatellitesTest, FullBuildListsTheFrameAndReportsItsSteps) {
  fx.BuildSatelliteFrame(2);
  fx.ExecK(QStringLiteral("UPDATE Rack SET IDHWFrame = NULL WHERE IdRack = ?"), {fx.satRack});
  auto gen = Build();
  TMxSatellite& sat = Sat(*gen);
  EXPECT_EQ(sat.IdRack, fx.satRack);
  EXPECT_EQ(sat.Name, QStringLiteral("Remote"));
  EXPECT_EQ(sat.Address, QStringLiteral("10.0.0.7"));
  EXPECT_EQ(Lines(gen->SubFrames()), QStringLiteral("%1#0.0.0.0#10.0.0.7#10.0.0.8").arg(fx.satRack));
  EXPECT_EQ(Lines(&sat.Size), QStringLiteral("512"));
  EXPECT_EQ(sat.Version.Count(), 1);
  // Its own GPIs, all of them; of its GPOs only the one the book uses.
  const int gpis =
      SqlValue(fx.inst.Engine().ConnKernel(),
               QStringLiteral("SELECT COUNT(*) FROM IOResources WHERE IdBoard = ? AND IOType = 1"), {fx.satBoards[42]})
          .toInt();
  ASSERT_GT(gpis, 1);
  ASSERT_EQ(sat.GPI.Count(), gpis);
  EXPECT_EQ(Lines(&sat.GPI).section(QLatin1Char('\n'), 0, 1), QStringLiteral("1#0#41#0\n2#1#41#0"));
  EXPECT_EQ(Lines(&sat.GPO), QStringLiteral("1#0#41"));
  // The write-back gives the satellite its hardware frame number.
  EXPECT_EQ(SqlValue(fx.inst.Engine().ConnKernel(), QStringLiteral("SELECT IDHWFrame FROM Rack WHERE IdRack = ?"),
                     {fx.satRack})
                .toInt(),
            fx.satRack);
  const QString a = QStringLiteral(" 10.0.0.7");
  for (const auto& step : std::vector<std::pair<int, QString>>{{55, QStringLiteral("Remotes") + a},
                                                               {60, QStringLiteral("Size") + a},
                                                               {62, QStringLiteral("DSPs") + a},
                                                               {65, QStringLiteral("GPIs") + a},
                                                               {70, QStringLiteral("GPOs") + a},
                                                               {75, QStringLiteral("Remotes") + a}})
    EXPECT_NE(std::find(progress.begin(), progress.end(), step), progress.end()) << step.second.toStdString();
}

TEST_F(GenerateSatellitesTest, PartialBuildMakesOnlyBoardsLinesAndGPIOs) {
  fx.BuildSatelliteFrame(2, true);
  auto gen = Build(false);
  TMxSatellite& sat = Sat(*gen);
  EXPECT_EQ(sat.Backs.Count(), 5);
  EXPECT_EQ(sat.Inputs.Count(), 204);
  EXPECT_EQ(sat.Inputs[0].GainCode, 11);
  EXPECT_GT(sat.GPI.Count(), 1);
  EXPECT_EQ(sat.GPO.Count(), 1);
  for (const TGenerateObject* w : std::initializer_list<const TGenerateObject*>{
           &sat.Size, &sat.Version, &sat.DSPs, &sat.CrossPoints, &sat.IPs, gen->SubFrames()})
    EXPECT_TRUE(w->GetLines().isEmpty()) << w->FileName().toStdString();
  EXPECT_TRUE(sat.Name.isEmpty());
}

// An audio-modulation alarm on lines of the main MADI card is watched on
// the satellite the link reaches, at the satellite's own position of each
// channel (its TDM position there, from 0); a line of the main frame keeps
// its position in the main frame's list. The satellite numbers its
// positions past the linked card: the microphone card 1-4, the digital card
// 5-12, the unlinked MADI card 13-76. Interface 2 of the main card carries
// the positions after the 64 of interface 1.
TEST_F(GenerateSatellitesTest, AudioModulationLinesOfALinkTakeTheSatellitesPositions) {
  fx.BuildSatelliteFrame(2);
  auto lineId = [&](const char* name) {
    return fx.ValueB(QStringLiteral("SELECT IdLogicLine FROM LogicLines WHERE Name = ?"), {QString::fromLatin1(name)})
        .toInt();
  };
  QByteArray data = HexText(4, 2);
  for (const char* name : {"Remote 1", "Remote 2", "Remote 65", "To Remote", "To Rem 65"})
    data += HexText(lineId(name), 4);
  data += HexText(fx.monitor, 4);
  fx.AddAlarm(QStringLiteral("Link Silence"), 11, QString::fromLatin1(data), QVariant(), 0);
  auto gen = Build();
  ASSERT_NE(gen->AudioModulation(), nullptr);
  ASSERT_NE(gen->AudioModulationDSP(), nullptr);

  // The position of a physical line in the main frame's list.
  auto mainIndex = [](const auto& list, const char* name) {
    for (int i = 0; i < list.Count(); ++i)
      if (list[i].Name == QLatin1String(name)) return i;
    ADD_FAILURE() << "no line " << name;
    return -1;
  };
  struct TCase {
    const char* line;
    bool input;
    bool dsp;  // the satellite's line is on a MADI card: a DSP watches it
    int frame;
    int position;  // -1: its position in the main frame's list
  };
  const TCase cases[] = {
      {"MADI IN 1", true, false, fx.satRack, 0},    {"MADI IN 2", true, false, fx.satRack, 1},
      {"MADI IN 65", true, true, fx.satRack, 64},   {"MADI OUT 1", false, false, fx.satRack, 0},
      {"MADI OUT 65", false, true, fx.satRack, 64}, {"ANA OUT 1", false, false, fx.idRack, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    const int index = c.input ? mainIndex(*gen->Inputs(), c.line) : mainIndex(*gen->Outputs(), c.line);
    const TMxAudioModulation& target = c.dsp ? *gen->AudioModulationDSP() : *gen->AudioModulation();
    const TMxAudioModulationItem* found = nullptr;
    for (int i = 0; i < target.Count(); ++i)
      if (target[i].Line == index && target[i].Input == c.input) found = &target[i];
    ASSERT_NE(found, nullptr) << "not in " << target.FileName().toStdString();
    EXPECT_EQ(found->IdHwFrame, c.frame);
    EXPECT_EQ(found->SatelliteLine, c.position < 0 ? index : c.position);
  }

  // The satellite's file, as its save sets the writer, carries its own
  // positions; the main frame's file the main positions of every line.
  TMxAudioModulation& file = *gen->AudioModulation();
  file.FrameFilter = fx.satRack;
  file.SatelliteNumbering = true;
  EXPECT_EQ(file.GetLines(), (QStringList{"0#1#56", "1#1#56", "0#0#56"}));
  file.FrameFilter = -1;
  file.SatelliteNumbering = false;
  EXPECT_EQ(file.GetLines(), (QStringList{QStringLiteral("%1#1#56").arg(mainIndex(*gen->Inputs(), "MADI IN 1")),
                                          QStringLiteral("%1#1#56").arg(mainIndex(*gen->Inputs(), "MADI IN 2")),
                                          QStringLiteral("%1#0#56").arg(mainIndex(*gen->Outputs(), "MADI OUT 1")),
                                          QStringLiteral("%1#0#56").arg(mainIndex(*gen->Outputs(), "ANA OUT 1"))}));
}

TEST_F(GenerateSatellitesTest, SatelliteWithoutMadiCardsStillGetsItsBoardsAndLines) {
  fx.BuildStandard();
  fx.ExecK(
      QStringLiteral("INSERT INTO Rack (NAME, ALIAS, IP1, IP2, ClusterIP) VALUES ('Far', 'Far', '10.0.0.9', "
                     "'0.0.0.0', '10.0.1.9')"));
  fx.satRack = SqlValue(fx.inst.Engine().ConnKernel(), QStringLiteral("SELECT MAX(IDRACK) FROM Rack")).toInt();
  fx.ExecK(QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {fx.idRack, fx.satRack});
  fx.AddSatelliteBoard(4, 1);
  auto gen = Build();
  TMxSatellite& sat = Sat(*gen);
  // The cluster address names it.
  EXPECT_EQ(sat.Address, QStringLiteral("10.0.1.9"));
  EXPECT_EQ(Lines(&sat.Backs).left(6), QStringLiteral("3#1#0#"));
  EXPECT_EQ(Lines(&sat.Inputs).count(QLatin1Char('\n')), 3);
  EXPECT_EQ(sat.Inputs[3].Name, QStringLiteral("auto 3"));
  EXPECT_EQ(Lines(&sat.Size), QStringLiteral("512"));
  EXPECT_EQ(sat.Version.Count(), 1);
  EXPECT_EQ(sat.MadiMode, 0);
}

TEST_F(GenerateSatellitesTest, BadFrameDataIsRefusedByNameOrLeftOut) {
  fx.BuildSatelliteFrame(2);
  // An address that is not four numbers is refused naming the frame.
  fx.ExecK(QStringLiteral("UPDATE Rack SET IP1 = '10.0.x.7' WHERE IdRack = ?"), {fx.satRack});
  const QString refusal = Refusal();
  EXPECT_TRUE(refusal.contains(QStringLiteral("[Remote]"))) << refusal.toStdString();
  fx.ExecK(QStringLiteral("UPDATE Rack SET IP1 = '10.0.0.7' WHERE IdRack = ?"), {fx.satRack});
  // A link to a board that no longer exists, and a satellite MADI card
  // without its settings row: the build goes on without them.
  fx.ExecK(QStringLiteral("UPDATE QXMADI SET idSatBoard2 = 99999 WHERE IdBoard = ?"), {fx.masterMadi});
  fx.ExecK(QStringLiteral("DELETE FROM QXMADI WHERE IdBoard = ?"), {fx.satBoards[5]});
  auto gen = Build();
  EXPECT_EQ(Sat(*gen).Backs.Count(), 5);
}

}  // namespace
}  // namespace talmaro::test
