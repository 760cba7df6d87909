// The DSP presets of a real book: the tables the operator program opens at
// start-up, saving, overwriting and deleting presets with their uses by
// logic lines, and the DSP settings of logic lines.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "database/SqlHelpers.h"
#include "database/udmAccessProfile.h"
#include "database/udmBook.h"
#include "dsp/udmBookSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

// Runs the preset module against a real book and kernel database, checking both what its calls
// return and what the tables hold afterwards. Each test gets a new installation with one book, and
// the settings object works through that installation's engine. Presets and their uses by logic
// lines are in the book, while access profiles are in the kernel, so the deletion tests look at
// both connections. Questions raised on the way are answered from the dialog script, which also
// records what was shown.
class BookPresets : public ::testing::Test {
 protected:
  // The book is added before the settings object is made, because that object already has preset
  // tables open once constructed.
  void SetUp() override {
    inst.StartWithKernel();
    inst.AddBook();
    settings = std::make_unique<TdmBookSettings>(&inst.Engine());
  }
  // The settings object holds a pointer to the engine inside inst, so it goes first.
  void TearDown() override { settings.reset(); }

  QSqlDatabase Book() { return inst.Engine().ConnBook(); }
  void Exec(const QString& sql) { ExecSql(Book(), sql); }
  int Count(const QString& sql) { return SqlValue(Book(), sql).toInt(); }
  QString Rows(const QString& sql) { return QueryRows(Book(), sql); }

  Installation inst;
  std::unique_ptr<TdmBookSettings> settings;
};

TEST_F(BookPresets, TablesOpenedAtCreationAndAtStartUp) {
  QStringList open;
  for (const QString& name : TdmBookSettings::PresetTableNames())
    if (settings->PresetTable(name)->Active()) open << name;
  // The list follows the order of PresetTableNames, not the order of opening. PITCHPRESET is the
  // one table checked here that waits for OpenPresetTables.
  EXPECT_EQ(open, QStringList({"HPLHPFPRESET", "NGPRESET", "REVERBPRESET", "DELAYPRESET", "EQPRESET", "DLPPreset",
                               "COMPLIMIPRESET", "TestPreset"}));
  settings->OpenPresetTables();
  // Table names are found whatever their case: "pitchpreset" and "TESTPRESET" both reach their
  // tables.
  EXPECT_TRUE(settings->PresetTable(QStringLiteral("pitchpreset"))->Active());
  EXPECT_EQ(settings->PresetTable(QStringLiteral("TESTPRESET"))->RecordCount(),
            Count("SELECT COUNT(*) FROM TestPreset"));
  // Only preset tables are accepted as names. Views is refused, and so is a preset name with more
  // SQL behind it, by an exception instead of a result.
  EXPECT_THROW(settings->PresetTable(QStringLiteral("Views")), EDatabaseError);
  EXPECT_THROW(settings->IsNameDuplicated(QStringLiteral("EQPRESET; DROP TABLE Views"), "x"), EDatabaseError);
}

TEST(BookPresetTypes, ByTableName) {
  // 255 is the answer for a table without a type of its own here, which covers DLPPreset and
  // TestPreset as well as an unknown or empty name.
  const std::pair<const char*, int> cases[] = {
      {"HPLHPFPRESET", 1}, {"ngpreset", 2},        {"ReverbPreset", 3}, {"DELAYPRESET", 4},  {"PITCHPRESET", 5},
      {"EQPRESET", 6},     {"COMPLIMIPRESET", 11}, {"DLPPreset", 255},  {"TestPreset", 255}, {"Views", 255},
      {"", 255},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(TdmBookSettings::PresetTableToDSPType(name), type) << name;
  // The key column is "id" plus the table's listed spelling, not the caller's: "eqpreset" gives
  // idEQPRESET and "DLPPRESET" gives idDLPPreset.
  EXPECT_EQ(TdmBookSettings::PresetKeyColumn(QStringLiteral("eqpreset")), "idEQPRESET");
  EXPECT_EQ(TdmBookSettings::PresetKeyColumn(QStringLiteral("DLPPRESET")), "idDLPPreset");
}

TEST_F(BookPresets, SaveAsChecksNameDescriptionAndDuplicates) {
  const QString eq = QStringLiteral("EQPRESET");
  const int before = settings->PresetTable(eq)->RecordCount();
  // A name of blanks alone counts as no name, although blanks around other text are kept.
  EXPECT_EQ(settings->AddPreset(eq, "   ", "d", "01"), pcNoName);
  EXPECT_EQ(settings->AddPreset(eq, "Voice", "", "01"), pcNoDescription);
  EXPECT_EQ(settings->AddPreset(eq, "Voice", "speech", "0102"), pcOk);
  EXPECT_EQ(settings->AddPreset(eq, "Voice", "again", "0103"), pcDuplicated);
  // Spaces around a name make another name, stored as typed.
  EXPECT_EQ(settings->AddPreset(eq, " Voice ", "spaced", "0104"), pcOk);
  // A quote in a name is data, not SQL.
  EXPECT_EQ(settings->AddPreset(eq, "Mic \"A\" 'B'", "quoted", "0105"), pcOk);
  EXPECT_TRUE(settings->IsNameDuplicated(eq, "Mic \"A\" 'B'"));
  // The duplicate check minds case: "Voice" is stored, "voice" is still free.
  EXPECT_FALSE(settings->IsNameDuplicated(eq, "voice"));
  // The brackets make the blanks of " Voice " visible. The three rows also show that the refused
  // calls stored nothing, and that a new preset has no access profile.
  EXPECT_EQ(
      Rows("SELECT '[' || Name || ']', Description, DSPConfig, IdAccessProfile FROM EQPRESET ORDER BY IDEQPRESET"),
      "[Voice],speech,0102,null;[ Voice ],spaced,0104,null;[Mic \"A\" 'B'],quoted,0105,null");
  EXPECT_EQ(settings->PresetTable(eq)->RecordCount(), before + 3) << "the open table shows the new rows";
}

TEST_F(BookPresets, SaveOverwritesOrAddsToAnEmptyList) {
  const QString ng = QStringLiteral("NGPRESET");
  // With the table empty, a save under id 0 adds a row instead of overwriting one.
  ASSERT_EQ(settings->UpdatePreset(ng, 0, "Gate", "first", "AA"), pcOk);
  // Read while the table has a single row, so the query needs no condition to find Gate's id.
  const int id = Count("SELECT IDNGPRESET FROM NGPRESET");
  ASSERT_EQ(settings->AddPreset(ng, "Other", "x", "BB"), pcOk);
  EXPECT_EQ(settings->UpdatePreset(ng, id, "Other", "renamed", "CC"), pcOk) << "no duplicate check";
  EXPECT_EQ(settings->UpdatePreset(ng, id, "", "renamed", "CC"), pcNoName);
  EXPECT_EQ(Rows("SELECT Name, Description, DSPConfig FROM NGPRESET ORDER BY IDNGPRESET"),
            "Other,renamed,CC;Other,x,BB");
  EXPECT_EQ(settings->PresetTable(ng)->RecordCount(), 2);
}

TEST_F(BookPresets, DeleteAsksOnlyForAPresetInUse) {
  // The profiles go through the access-profile module, as the session links
  // its presets module to it.
  TdmAccessProfile profiles(TSecurityProgram::Setup, &inst.Engine());
  // The hook captures a local of this test by reference, so it can be called only while the test
  // body runs.
  settings->DeleteAccessProfileHook = [&profiles](int id) { profiles.DeleteAccessProfile(id); };
  const QSqlDatabase k = inst.Engine().ConnKernel();
  ExecSql(k, "INSERT INTO AccessProfile (IdAccessProfile, Active, IgnorePermission) VALUES (40, 0, 0), (41, 0, 0)");
  Exec(
      "INSERT INTO REVERBPRESET (IDREVERBPRESET, IdAccessProfile, Name) VALUES (1, 40, 'Hall'), (2, 41, 'Room'), "
      "(3, NULL, 'Plate')");
  // Reverb is type 3. Preset 2 is used by two logic lines; the last row has preset id 1 but type
  // 4, so it is no use of reverb preset 1.
  Exec(
      "INSERT INTO LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active) VALUES "
      "(1, 1, 3, 2, -1), (2, 1, 3, 2, -1), (1, 1, 4, 1, -1)");
  const QString reverb = QStringLiteral("REVERBPRESET");
  EXPECT_TRUE(settings->IsPresetUnused(3, 1));
  EXPECT_FALSE(settings->IsPresetUnused(3, 2));

  // Unused: deleted without a question, with its access profile.
  EXPECT_TRUE(settings->DeletePreset(reverb, 1));
  EXPECT_TRUE(Script().shown.empty());
  EXPECT_EQ(SqlValue(k, "SELECT COUNT(*) FROM AccessProfile WHERE IdAccessProfile = 40").toInt(), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM LogicLinePreset WHERE IdDSPType = 4"), 1) << "another process's use stays";

  // In use and refused: nothing changes.
  const QString book = DataDump(Book());
  // The dump is taken before the refusal, so that the whole book can be compared, not just the
  // preset's own rows.
  Script().answers = {mrNo};
  EXPECT_FALSE(settings->DeletePreset(reverb, 2));
  ASSERT_EQ(Script().shown.size(), 1u);
  EXPECT_EQ(Script().shown[0].text, "This line is associated to a logical line!Really delete Preset?");
  EXPECT_EQ(Script().shown[0].type, MsgDlgType::Information);
  EXPECT_EQ(Script().shown[0].buttons, mbYesNo);
  EXPECT_EQ(DataDump(Book()), book);

  // In use and confirmed: the uses go with it.
  Script().answers = {mrYes};
  EXPECT_TRUE(settings->DeletePreset(reverb, 2));
  EXPECT_EQ(Rows("SELECT Name FROM REVERBPRESET"), "Plate");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM LogicLinePreset WHERE IdDSPType = 3"), 0);
  EXPECT_EQ(SqlValue(k, "SELECT COUNT(*) FROM AccessProfile WHERE IdAccessProfile = 41").toInt(), 0);
  EXPECT_EQ(settings->PresetTable(reverb)->RecordCount(), 1);

  // A preset without an access profile leaves the profiles alone.
  const int profilesBefore = SqlValue(k, "SELECT COUNT(*) FROM AccessProfile").toInt();
  EXPECT_TRUE(settings->DeletePreset(reverb, 3));
  EXPECT_EQ(SqlValue(k, "SELECT COUNT(*) FROM AccessProfile").toInt(), profilesBefore);
}

TEST_F(BookPresets, DeletingADlpOrTestPresetInUseAsksAndCleansItsUses) {
  Exec("INSERT INTO DLPPreset (IdDLPPreset, Name) VALUES (5, 'Loud')");
  Exec("INSERT INTO TestPreset (IdTestPreset, Name) VALUES (50, 'Tone')");
  // The last row shares its type with the test preset and its id with the DLP preset. It must
  // outlast both deletions, which shows that a use is matched on type and id together. The types 9
  // and 14 are not what PresetTableToDSPType gives for these tables.
  Exec(
      "INSERT INTO LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active) VALUES "
      "(1, 1, 9, 5, -1), (1, 1, 14, 50, -1), (1, 2, 14, 5, -1)");
  Script().answers = {mrYes, mrYes};
  EXPECT_TRUE(settings->DeletePreset(QStringLiteral("DLPPreset"), 5));
  EXPECT_TRUE(settings->DeletePreset(QStringLiteral("TESTPRESET"), 50));
  EXPECT_EQ(Script().shown.size(), 2u);
  EXPECT_EQ(Rows("SELECT IdDSPType, IdPreset FROM LogicLinePreset"), "14,5") << "only the deleted presets' uses go";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DLPPreset WHERE IdDLPPreset = 5"), 0);
}

TEST_F(BookPresets, DspSettingsOfLogicLines) {
  Exec("INSERT INTO DSPSETTING (IDDSPSETTING, IDDSPTYPE, DSPCONFIG) VALUES (1, 6, '0A0B'), (2, 1, 'FF')");
  Exec("INSERT INTO LogicLinesSettings (IDLOGICLINE, IDDSPSETTING) VALUES (7, 1)");
  Exec(
      "INSERT INTO LLLayersSettings (IDLOGICLINE, IDDSPSETTING, CROSSLAYER) VALUES (7, 1, 3), (7, 1, 1), (7, 2, 2), "
      "(8, 1, 4)");
  EXPECT_EQ(settings->GetDspLayers(7, 1), "1,3");
  EXPECT_EQ(settings->GetDspLayers(7, 9), "");
  EXPECT_EQ(settings->GetDspConfig(1), "0A0B");
  EXPECT_EQ(settings->GetDspConfig(2), "") << "a setting no logic line uses";
}

}  // namespace
}  // namespace talmaro::test
