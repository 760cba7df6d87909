// The generator's driver: the order of the steps with their progress and
// status, the settings it reads, refusals and what a refused build leaves.

#include "setup/config/GeneratorTestSupport.h"

#include "database/udmKernel.h"
#include "platform/DialogService.h"

namespace talmaro::test {
namespace {

// Runs whole builds on the standard fixture and checks what the generator reports and leaves
// behind, not the details of single records. Progress and message callbacks fill the lists
// progress and messages, which the tests compare after the build. Settings and changes to the book
// are made first, then a generator is created and Generate() called, once for each instance.
// Refusals arrive as exceptions, with a separate message to the user when callbacks are connected.
class GenerateDriverTest : public GeneratorTest {
 protected:
  void SetUp() override { fx.BuildStandard(); }
};

TEST_F(GenerateDriverTest, StepsRunInOrderWithTheirStatusAndProgress) {
  auto gen = Build();
  // A new pair is recorded when either half changes, with the other half carried over: {3,
  // "Initializing..."} is a step in percent, {3, "Log"} a new status at the same percent.
  const std::vector<std::pair<int, QString>> expected = {
      {0, "Initializing..."},
      {3, "Initializing..."},
      {3, "Log"},
      {3, "Presets"},
      {5, "Presets"},
      {5, "Backs"},
      {7, "Backs"},
      {7, "Outputs"},
      {8, "Outputs"},
      {8, "Multiplexer Lines"},
      {10, "Multiplexer Lines"},
      {10, "Summing Bus"},
      {12, "Summing Bus"},
      {15, "Summing Bus"},
      {15, "Logic Inputs"},
      {20, "Logic Inputs"},
      {20, "Logic Outputs"},
      {25, "Logic Outputs"},
      {25, "DSP"},
      {25, "Logic Matrix"},
      {30, "Logic Matrix"},
      {30, "Actions"},
      {35, "Actions"},
      {35, "Crosspoints"},
      {38, "Crosspoints"},
      {38, "XY Panels"},
      {41, "XY Panels"},
      {41, "Local Panels"},
      {43, "Local Panels"},
      {43, "Cus"},
      {43, "IPACT file"},
      {45, "IPACT file"},
      {50, "IPACT file"},
      {50, "Satellite Frames"},
      {50, "Schedules"},
      {50, "Ports file"},
      {50, "New Config file"},
      {50, "IPACT file"},
  };
  // Compares the whole list, so a step that is added, dropped or moved fails here and the table
  // above must change with it.
  EXPECT_EQ(progress, expected);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(GenerateDriverTest, PartialBuildSkipsTheMatrixStatus) {
  auto gen = Build(false);
  for (const auto& [percent, text] : progress) EXPECT_NE(text, QStringLiteral("Logic Matrix"));
  EXPECT_FALSE(gen->NewConfig);
}

TEST_F(GenerateDriverTest, ReadsItsSettingsAndClearsItsCounters) {
  fx.inst.WriteSetting(QStringLiteral("GENERATE"), QStringLiteral("ETHER_MPX_FULL"), QStringLiteral("1"));
  // Has to be written before the generator is made: NameIndex is already checked below before
  // Generate() runs.
  fx.inst.WriteSetting(QStringLiteral("GENERATE"), QStringLiteral("NAMEINDEX"), QStringLiteral("0"));
  auto gen = MakeGenerator();
  EXPECT_EQ(gen->NameIndex, 0);
  // Wrong start values show that Generate() resets the counters and does not add to them: three
  // routed outputs must give 3, not 102.
  gen->MixOutputCount = gen->RoutedOutputCount = gen->VULineCount = gen->LoopbackCount = gen->SummingCount = 99;
  // The first argument asks for a full build; the second ends up in Upload.
  gen->Generate(true, true);
  EXPECT_TRUE(gen->EtherMpxFull);
  EXPECT_TRUE(gen->Upload);
  // Three outputs without mixing, two metered kernel lines (the two layers of
  // the metered logic input).
  EXPECT_EQ(gen->MixOutputCount, 0);
  EXPECT_EQ(gen->RoutedOutputCount, 3);
  EXPECT_EQ(gen->VULineCount, 2);
  EXPECT_EQ(gen->LoopbackCount, 0);
  EXPECT_EQ(gen->SummingCount, 0);
  // NAMEINDEX 0: logic lines are named by their Name, shortened.
  EXPECT_EQ((*gen->LInputs())[1].Name, QStringLiteral("PlayoutLo"));
}

TEST_F(GenerateDriverTest, NameIndexDefaultsToTheDisplayTextAndIsExplained) {
  auto gen = MakeGenerator();
  EXPECT_EQ(gen->NameIndex, 2);
  // Reads the settings through an object of its own. The default is empty, so the text can only
  // come from a stored key.
  TdsIni ini;
  EXPECT_EQ(ini.ReadString(QStringLiteral("GENERATE"), QStringLiteral("NAMEINDEX HELP:"), QString()),
            QStringLiteral("0->Name, 1->Description, 2->DisplayText"));
}

TEST_F(GenerateDriverTest, WithoutCallbacksTheBuildIsSilentAndRefusalsStillRaise) {
  auto gen = MakeGenerator(false);
  EXPECT_NO_THROW(gen->Generate(true, false));
  EXPECT_TRUE(progress.empty());

  // With layers and physical lines gone, the next build has to be refused.
  fx.ExecB(QStringLiteral("DELETE FROM PLLayers"));
  fx.ExecB(QStringLiteral("DELETE FROM PhysicLines"));
  // A new instance is needed, since the one above has used up its single build.
  auto silent = MakeGenerator(false);
  EXPECT_THROW(silent->Generate(true, false), EGenerateRefusal);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(GenerateDriverTest, ASecondBuildOnOneInstanceIsRefused) {
  auto gen = Build();
  const int inputs = gen->Inputs()->Count();
  try {
    gen->Generate(true, false);
    ADD_FAILURE() << "a second build ran";
  } catch (const EGenerateRefusal&) {
    ADD_FAILURE() << "a second build is no refusal of the configuration";
  } catch (const EGenerateError& e) {
    EXPECT_NE(std::string(e.what()).find("builds only once"), std::string::npos);
  }
  // The failed second call must leave the lists of the first build as they were.
  EXPECT_EQ(gen->Inputs()->Count(), inputs);
}

TEST_F(GenerateDriverTest, NoPhysicalLinesIsRefusedAndLeavesBookAndKernelAsTheyWere) {
  fx.ExecB(QStringLiteral("DELETE FROM PLLayers"));
  fx.ExecB(QStringLiteral("DELETE FROM PhysicLines"));
  // Done before the dump, so that the comparison further down starts from an up-to-date table and
  // does not report a rebuild of it as a change.
  fx.inst.Kernel().RebuildMadiMicTable();
  const QString before = fx.DumpAll();
  auto gen = MakeGenerator();
  // Set by hand before the run; the check below shows that a refused build does not clear it.
  gen->Refused = true;
  try {
    gen->Generate(true, false);
    ADD_FAILURE() << "not refused";
  } catch (const EGenerateRefusal& e) {
    // The exception carries its text in UTF-8, as every exception does:
    // read back, it is the text shown, accent and all.
    EXPECT_STREQ(e.what(), "Can\xC2\xB4t send configuration. Check your physical Lines Configuration.");
    // U+00B4 is the same accent that the bytes C2 B4 spell in UTF-8 in the line above.
    EXPECT_EQ(e.Text(), QString::fromUtf8("Can\u00B4t send configuration. Check your physical Lines Configuration."));
    EXPECT_EQ(ExceptionText(e), e.Text());
  }
  // The user is shown the cause, while the exception carries the general text; the two are
  // different on purpose of the checks here.
  EXPECT_EQ(messages, QStringList{QStringLiteral("You need at least some physical Line.")});
  EXPECT_TRUE(gen->Refused);
  EXPECT_EQ(fx.DumpAll(), before);
  // The build stopped at the multiplexer lines.
  EXPECT_EQ(progress.back(), (std::pair<int, QString>{8, QStringLiteral("Multiplexer Lines")}));
}

TEST_F(GenerateDriverTest, SizeFollowsTheOutputCount) {
  auto gen = Build();
  // The standard fixture routes just three outputs, yet the size written is 512.
  EXPECT_EQ(Lines(gen->Sizes()), QStringLiteral("512"));
  EXPECT_EQ(gen->Versions()->Count(), 1);
  EXPECT_EQ(gen->SubFrames()->Count(), 0);
}

// log.cfg comes from the book's one SystemLog row; a book without one logs
// nothing.
TEST_F(GenerateDriverTest, LogFollowsTheBooksSystemLogRow) {
  struct TCase {
    const char* name;
    const char* sql;  // run on the book before the build
    const char* line;
  };
  // The first field follows Active, with -1 written as 1. The names in Data are separated by line
  // breaks and set their flags even when Active is 0, as the second case shows.
  const TCase cases[] = {
      {"active on the USB device", "UPDATE SystemLog SET Active = -1, Data = 'Crosspoint\nSalvo\nUSB Device Log'",
       "1#1#1#0#0#0#0#0#0#0#0#1#0#0"},
      {"inactive in RAM", "UPDATE SystemLog SET Active = 0, Data = 'Alarm\nReload Config\nRam Log'",
       "0#0#0#0#0#0#1#0#0#0#0#0#0#1"},
      {"no row", "DELETE FROM SystemLog", "0#0#0#0#0#0#0#0#0#0#0#0#0#0"},
  };
  // The cases share one book and run in order. The one that deletes the row must stay last,
  // because the updates need a row to change.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    fx.ExecB(QString::fromLatin1(c.sql));
    auto gen = Build();
    // Even without a row there is a record, with all fourteen fields 0.
    ASSERT_NE(gen->Log(), nullptr);
    EXPECT_EQ(Lines(gen->Log()), QString::fromLatin1(c.line));
  }
}

TEST_F(GenerateDriverTest, StandardFixtureMatchesItsGoldenFiles) {
  // A stamp of 0 in matrix.cfg.
  fx.inst.WriteSetting(QStringLiteral("GENERATE"), QStringLiteral("MAXCHECKSUM"), QStringLiteral("1"));
  auto gen = Build();
  ExpectGolden(QStringLiteral("standard"), *gen);
}

}  // namespace
}  // namespace talmaro::test
