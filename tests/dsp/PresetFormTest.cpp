// The preset list of the DSP editors on a real book: the editor follows the
// grid row, "Save as", "Save" and "Delete" with their messages and
// questions, the name box; the setup program's editing of a text with the
// preset check at OK; the logic-line DSP query and refreshing that keeps
// the row.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "common/GainDspTexts.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "dsp/DspTestEditor.h"
#include "dsp/uPreset.h"
#include "dsp/udmBookSettings.h"
#include "support/ModalGuard.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

// Runs the preset list, its buttons and the queries of TdmBookSettings against a book database
// filled with three known presets. The table's current row is the state they share: moving it
// loads the editor and the boxes, the buttons act on it, and CheckPresetText compares with it. The
// test editor's single value is the first byte of the stored hex text, so 0x42 is saved as
// 4200000000. Script() supplies the answers to questions and records the texts shown, so a test
// resets it before checking the texts anew. Rows changed by plain SQL are seen only after a
// refresh.
class PresetForm : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.StartWithKernel();
    inst.AddBook();
    Exec(
        "INSERT INTO NGPRESET (IDNGPRESET, Name, DSPConfig, Description) VALUES (1, 'Soft', '1000000000', 'soft "
        "gate'), (2, 'Hard', '2000000000', 'hard gate'), (3, 'Wide', '3000000000', 'wide gate')");
    settings = std::make_unique<TdmBookSettings>(&inst.Engine());
    table = settings->PresetTable(QStringLiteral("NGPRESET"));
  }
  void TearDown() override {
    // The editor was handed pointers to the settings and their table, so it goes before them.
    editor.reset();
    settings.reset();
  }

  QSqlDatabase Book() { return inst.Engine().ConnBook(); }
  void Exec(const QString& sql) { ExecSql(Book(), sql); }
  // Gives the result as one text, fields parted by commas and rows by semicolons, as in
  // "Soft,1000000000;Hard,2000000000".
  QString Rows(const QString& sql) { return QueryRows(Book(), sql); }

  // The list exists only once the editor has a table, so SetPresetTable comes before PresetForm.
  // The reference returned belongs to the editor and ends with it, at the next MakeEditor or in
  // TearDown.
  TfmPreset& MakeEditor() {
    editor = std::make_unique<TTestEditor>(dspNoiseGate, settings.get());
    editor->SetPresetTable(table);
    return *editor->PresetForm();
  }

  // Declared first and so destroyed last: the settings work on its engine and the tests on its
  // book connection.
  Installation inst;
  std::unique_ptr<TdmBookSettings> settings;
  // Not owned; it comes from the settings and is not to be used after they are reset.
  TBookDataSet* table = nullptr;
  std::unique_ptr<TTestEditor> editor;
};

TEST_F(PresetForm, MadeOnlyWithAPanelAndATable) {
  QWidget panel;
  // Each pair leaves out one of the two needed arguments. The first spells out its type, which the
  // list takes over, so the second can be plain braces.
  for (auto [host, t] : {std::pair<QWidget*, TBookDataSet*>{nullptr, table}, {&panel, nullptr}}) {
    try {
      TfmPreset p(host, settings.get(), t);
      ADD_FAILURE() << "made";
    } catch (const EDspEditError& e) {
      EXPECT_STREQ(e.what(), "Bad function call");
    }
  }
  // No table: no list.
  TTestEditor e;
  e.SetPresetTable(nullptr);
  EXPECT_EQ(e.PresetForm(), nullptr);
  EXPECT_TRUE(e.paPreset->isHidden());
}

TEST_F(PresetForm, AnEditorGivenNoPresetsWritesNoneThoughTheProgramHasSome) {
  // The fixture has a presets module; this editor was handed none, so its
  // list shows and loads the rows but saves and deletes none.
  TTestEditor e(dspNoiseGate, nullptr);
  e.SetPresetTable(table);
  TfmPreset& p = *e.PresetForm();
  p.SelectRow(1);
  EXPECT_EQ(e.value->value(), 0x20);
  e.value->setValue(0x66);
  p.edName->setText("Other");
  p.edDescription->setText("d");
  Script().Reset();
  // Both questions are answered Yes, so the unchanged rows at the end come from the missing
  // presets module and not from a refusal. Three buttons give two texts, as "Save as" asks nothing
  // when the name is new and both boxes are filled.
  Script().answers = {mrYes, mrYes};
  for (QPushButton* button : {p.btSave, p.btEdit, p.btDelete}) button->click();
  EXPECT_EQ(Script().Texts(), QStringList({"Are you sure you want to change preset value?",
                                           "Are you sure you want to delete current setting?"}));
  EXPECT_EQ(Rows("SELECT Name, DSPConfig FROM NGPRESET ORDER BY IDNGPRESET"),
            "Soft,1000000000;Hard,2000000000;Wide,3000000000");
}

TEST_F(PresetForm, TheEditorFollowsTheGridRow) {
  TfmPreset& p = MakeEditor();
  EXPECT_EQ(p.cxGrid1->model(), table);
  EXPECT_EQ(p.edName->text(), "Soft");
  // Row 0 is current at the start, so going 2, 1, 0 makes each step a real change of row. The
  // presets hold 10, 20 and 30 as first byte: row 2 must give 0x10 * 3 = 0x30.
  for (int row : {2, 1, 0}) {
    SCOPED_TRACE(row);
    p.cxGrid1->setCurrentIndex(table->index(row, table->FieldIndex("NAME")));
    EXPECT_EQ(p.CurrentRow(), row);
    EXPECT_EQ(editor->value->value(), 0x10 * (row + 1));
    EXPECT_EQ(p.edName->text(), table->Value(row, "NAME").toString());
    EXPECT_EQ(p.edDescription->text(), table->Value(row, "DESCRIPTION").toString());
  }
  // A click on the current row loads it again over changed controls.
  editor->value->setValue(0x77);
  // The row does not change here, so a current-row signal alone would not reload it. The click
  // goes to the viewport because visualRect gives its coordinates.
  QTest::mouseClick(p.cxGrid1->viewport(), Qt::LeftButton, {},
                    p.cxGrid1->visualRect(table->index(0, table->FieldIndex("NAME"))).center());
  EXPECT_EQ(editor->value->value(), 0x10);
  // Only the name column is shown.
  int shown = 0;
  for (int c = 0; c < table->columnCount(); ++c) shown += p.cxGrid1->isColumnHidden(c) ? 0 : 1;
  EXPECT_EQ(shown, 1);
}

TEST_F(PresetForm, SaveAsChecksTheBoxesAndTakesTheEditorsText) {
  TfmPreset& p = MakeEditor();
  editor->value->setValue(0x42);
  struct Case {
    QString name, description;
    QString message;
  };
  // One case for each check: a name of only spaces counts as none, an empty description is
  // refused, and "Hard" is already the name of row 2 in the fixture.
  const Case refused[] = {
      {"   ", "d", "Please type a preset name!"},
      {"New", "", "Please type a preset description!"},
      {"Hard", "d", "This preset name is duplicated! Please type a new preset name."},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.message.toStdString());
    // Without this the texts of the previous case would still be in the list compared below.
    Script().Reset();
    p.edName->setText(c.name);
    p.edDescription->setText(c.description);
    p.btSave->click();
    EXPECT_EQ(Script().Texts(), QStringList{c.message});
  }
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM NGPRESET"), "3");
  // Leading and trailing spaces are kept and make another name.
  Script().Reset();
  // Spaces matter differently here than in the refused blank name: " Hard " is not blank and
  // differs from "Hard", so it passes both checks and is stored untrimmed.
  p.edName->setText(" Hard ");
  p.edDescription->setText("spaced");
  p.btSave->click();
  EXPECT_TRUE(Script().shown.empty());
  EXPECT_TRUE(editor->savedWhileFlag) << "the text was taken with the preset-save flag set";
  EXPECT_FALSE(TfmDSPSetting::PresetSaving());
  // The fixture uses the ids 1 to 3, so this finds the new row whatever id it was given. The last
  // field, 1, says that IdAccessProfile is NULL.
  EXPECT_EQ(Rows("SELECT Name, DSPConfig, Description, IdAccessProfile IS NULL FROM NGPRESET WHERE IDNGPRESET > 3"),
            " Hard ,4200000000,spaced,1");
  EXPECT_EQ(table->Value(p.CurrentRow(), "NAME").toString(), " Hard ") << "the new preset is current";
}

TEST_F(PresetForm, NameBoxTakesTenCharactersAndNoHash) {
  TfmPreset& p = MakeEditor();
  p.edName->clear();
  // Typed key by key, as a user would. The "#" is dropped without using up a place: of the twelve
  // letters left the first ten stay. Had it counted, only nine letters would have fitted.
  QTest::keyClicks(p.edName, "Ab#cdefghijkl");
  EXPECT_EQ(p.edName->text(), "Abcdefghij");
  p.edDescription->clear();
  QTest::keyClicks(p.edDescription, "#one#two#");
  EXPECT_EQ(p.edDescription->text(), "onetwo");
}

TEST_F(PresetForm, SaveOverwritesTheCurrentPresetAfterTheQuestion) {
  TfmPreset& p = MakeEditor();
  p.SelectRow(1);
  editor->value->setValue(0x55);
  p.edName->setText("Harder");
  // No and Cancel must both leave the row alone, though the editor and the name box already hold
  // other values.
  for (int answer : {mrNo, mrCancel}) {
    Script().Reset();
    Script().answers = {answer};
    p.btEdit->click();
    EXPECT_EQ(Script().Texts(), QStringList{"Are you sure you want to change preset value?"});
    EXPECT_EQ(Script().shown[0].buttons, mbYesNoCancel);
  }
  EXPECT_EQ(Rows("SELECT Name, DSPConfig FROM NGPRESET WHERE IDNGPRESET = 2"), "Hard,2000000000");
  Script().answers = {mrYes};
  p.btEdit->click();
  // The description was not touched, so the text loaded from the row is written back with the new
  // name and value.
  EXPECT_EQ(Rows("SELECT Name, DSPConfig, Description FROM NGPRESET WHERE IDNGPRESET = 2"),
            "Harder,5500000000,hard gate");
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM NGPRESET"), "3");
  // A name of spaces is refused after the question, as in Save as.
  Script().Reset();
  // Yes is needed to get as far as the name check, since the question comes first.
  Script().answers = {mrYes};
  p.edName->setText("  ");
  p.btEdit->click();
  EXPECT_EQ(Script().Texts(),
            QStringList({"Are you sure you want to change preset value?", "Please type a preset name!"}));
}

TEST_F(PresetForm, DeleteRemovesTheCurrentPresetAfterTheQuestion) {
  TfmPreset& p = MakeEditor();
  p.SelectRow(2);
  Script().answers = {mrNo};
  p.btDelete->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Are you sure you want to delete current setting?"});
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM NGPRESET"), "3");
  Script().Reset();
  Script().answers = {mrYes};
  p.btDelete->click();
  EXPECT_EQ(Rows("SELECT Name FROM NGPRESET ORDER BY 1"), "Hard;Soft");
  EXPECT_TRUE(p.isEnabled());
  // The last of three rows was deleted, so the old row number 2 would now lie outside the two rows
  // left.
  EXPECT_LT(p.CurrentRow(), table->RecordCount());
  // The middle row of three, chosen in the grid: that preset goes, and the
  // editor shows the row that is current afterwards.
  Exec("INSERT INTO NGPRESET (IDNGPRESET, Name, DSPConfig, Description) VALUES (4, 'Tight', '4000000000', 'x')");
  // The row was inserted behind the table's back; without a refresh it would still count two.
  table->Refresh();
  ASSERT_EQ(table->RecordCount(), 3);
  p.cxGrid1->setCurrentIndex(p.cxGrid1->model()->index(1, 0));
  // Read before the deletion, because afterwards row 1 holds another preset. Taking it from the
  // table also keeps the test free of any assumed row order.
  const QString middle = table->Value(1, "NAME").toString();
  EXPECT_EQ(p.edName->text(), middle);
  Script().Reset();
  Script().answers = {mrYes};
  p.btDelete->click();
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM NGPRESET WHERE Name = '" + middle + "'"), "0");
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM NGPRESET"), "2");
  // Which neighbour becomes current is left open; what counts is that the name box and the current
  // row agree.
  EXPECT_EQ(p.edName->text(), table->Value(p.CurrentRow(), "NAME").toString());
  // An empty table asks nothing.
  Exec("DELETE FROM NGPRESET");
  // The list must see the empty table, or the button would still have a current preset to ask
  // about.
  table->Refresh();
  Script().Reset();
  p.btDelete->click();
  EXPECT_TRUE(Script().shown.empty());
}

TEST_F(PresetForm, CheckPresetTextAgainstTheCurrentPreset) {
  MakeEditor().SelectRow(1);  // Hard, 2000000000
  // The same text as the current preset: agreed without a question.
  EXPECT_TRUE(settings->CheckPresetText(2, "2000000000"));
  EXPECT_TRUE(Script().shown.empty());
  for (int answer : {mrYes, mrNo}) {
    Script().Reset();
    Script().answers = {answer};
    // One byte differs (21 for 20), so the user decides: Yes gives true, No gives false.
    EXPECT_EQ(settings->CheckPresetText(2, "2100000000"), answer == mrYes);
    EXPECT_EQ(Script().Texts(),
              QStringList{"The parameters are different from the Hard present. Do you want to assign this preset?"});
    EXPECT_EQ(Script().shown[0].type, MsgDlgType::Warning);
  }
  // An empty table; a table not open; the pitch (no editor here).
  Exec("DELETE FROM TestPreset");
  settings->PresetTable("TestPreset")->Refresh();
  Script().Reset();
  // Type 14 is checked against TestPreset, which is open but has no rows. This refusal comes with
  // a message, while the three below are silent.
  EXPECT_FALSE(settings->CheckPresetText(14, "01"));
  EXPECT_EQ(Script().Texts(), QStringList{"Doesn't exists presets."});
  Script().Reset();
  settings->PresetTable("DLPPreset")->Close();
  EXPECT_FALSE(settings->CheckPresetText(9, "00"));
  EXPECT_FALSE(settings->CheckPresetText(5, "00"));
  EXPECT_FALSE(settings->CheckPresetText(77, "00"));
  EXPECT_TRUE(Script().shown.empty());
}

// EditText in the setup program: OK closes only when the preset check
// agrees; the text comes back however the editor closed.
TEST_F(PresetForm, EditTextClosesOnOkOnlyWhenThePresetCheckAgrees) {
  // EditText runs the editor modally.
  ExpectModal<TfmDSPSetting>();
  // One run of the modal editor: what is done in it, what EditText must return and the text it
  // must leave behind. The refused step shows that the last two are independent: false, yet
  // 2100000000.
  struct Step {
    const char* name;
    std::function<void(TTestEditor&)> act;
    bool ok;
    QString text;
  };
  const Step steps[] = {
      {"a preset as it is", [](TTestEditor& e) { e.BitBtn1->click(); }, true, "2000000000"},
      {"changed, assign refused, then cancel",
       [](TTestEditor& e) {
         e.value->setValue(0x21);
         // The No answers the assign question, which leaves the editor open; Cancel then has to
         // close it, or EditText would not return.
         Script().answers = {mrNo};
         e.BitBtn1->click();
         EXPECT_TRUE(e.isVisible()) << "stays open";
         e.BitBtn2->click();
       },
       false, "2100000000"},
      {"changed and assigned",
       [](TTestEditor& e) {
         e.value->setValue(0x22);
         Script().answers = {mrYes};
         e.BitBtn1->click();
       },
       true, "2200000000"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    TTestEditor e(dspNoiseGate, settings.get());
    e.SetPresetTable(table);
    e.PresetForm()->SelectRow(1);
    // EditText blocks until the editor closes, so the action is queued first and runs inside its
    // event loop. The captured references hold, since the editor and the step outlive that call.
    QTimer::singleShot(0, [&] { s.act(e); });
    QString text = "2000000000";
    EXPECT_EQ(e.EditText(text), s.ok);
    EXPECT_EQ(text, s.text);
    EXPECT_TRUE(e.StoredMode());
  }
  // An empty preset table keeps the editor open with the message.
  Exec("DELETE FROM NGPRESET");
  table->Refresh();
  Script().Reset();
  TTestEditor e(dspNoiseGate, settings.get());
  e.SetPresetTable(table);
  // Queued before EditText for the same reason as above. OK is refused for lack of presets, so
  // Cancel must end the modal run.
  QTimer::singleShot(0, [&] {
    e.BitBtn1->click();
    EXPECT_TRUE(e.isVisible());
    e.BitBtn2->click();
  });
  QString text = "0500000000";
  EXPECT_FALSE(e.EditText(text));
  EXPECT_EQ(Script().Texts(), QStringList{"Doesn't exists presets."});
  EXPECT_EQ(text, "0500000000");
}

TEST_F(PresetForm, LogicLineDspQueryWithLayersAndParameters) {
  Exec("INSERT INTO DSPSETTING (IDDSPSETTING, IDDSPTYPE, DSPCONFIG) VALUES (1, 2, '1001020304'), (2, 4, '01050203')");
  Exec("INSERT INTO LogicLinesSettings (IDLOGICLINE, IDDSPSETTING) VALUES (7, 1), (7, 2), (8, 1)");
  // Layer 2 is inserted before layer 0, so the expected "0,2" proves that the layers are sorted
  // and joined into one field.
  Exec("INSERT INTO LLLayersSettings (IDLOGICLINE, IDDSPSETTING, CROSSLAYER) VALUES (7, 1, 2), (7, 1, 0), (7, 2, 1)");
  settings->OpenLogicLineDsp(7);
  TBookDataSet& q = *settings->qryLLDSP;
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.Value(0, "IdLogicLine").toInt(), 7);
  EXPECT_EQ(q.Value(0, "Layers").toString(), "0,2");
  EXPECT_EQ(q.Value(1, "Layers").toString(), "1");
  EXPECT_EQ(q.Value(0, "DSPParams").toString(), DspSummaryText(2, "1001020304"));
  EXPECT_EQ(q.Value(1, "DSPParams").toString(), DspSummaryText(4, "01050203"));
  EXPECT_FALSE(q.Value(1, "DSPParams").toString().isEmpty());
  // The operator program's own summary.
  settings->SummaryText = [](int type, QByteArrayView hex) {
    return QStringLiteral("live %1 %2").arg(type).arg(QString::fromLatin1(hex));
  };
  // Refreshing keeps the current row while it is there.
  SetPresetCurrentRow(q, 1);
  // Id 0 lies below the ids there, so in id order setting 2 moves from row 1 to row 2. A refresh
  // that kept just the row number would end on setting 1.
  Exec("INSERT INTO DSPSETTING (IDDSPSETTING, IDDSPTYPE, DSPCONFIG) VALUES (0, 1, '00')");
  Exec("INSERT INTO LogicLinesSettings (IDLOGICLINE, IDDSPSETTING) VALUES (7, 0)");
  settings->RefreshLogicLineDsp();
  ASSERT_EQ(q.RecordCount(), 3);
  EXPECT_EQ(q.Value(PresetCurrentRow(q), "IDDSPSETTING").toInt(), 2);
  EXPECT_EQ(q.Value(PresetCurrentRow(q), "DSPParams").toString(), "live 4 01050203");
  // Its row gone: the row stays within the rows.
  Exec("DELETE FROM LogicLinesSettings WHERE IDDSPSETTING = 2");
  TdmBookSettings::RefreshQuery(q);
  // The current setting is no longer among the rows, so only the range is required, not a
  // particular row.
  EXPECT_LT(PresetCurrentRow(q), q.RecordCount());
}

// Stored texts that are empty, short, odd, not hex or too long give the
// summary's reading of them (missing bytes 0) and break nothing.
TEST_F(PresetForm, LogicLineDspQueryOnBadTexts) {
  // In turn: empty, a single digit, an odd number of digits, letters outside hex at both ends, and
  // thirty bytes.
  const char* const texts[] = {"", "1", "ABC", "ZZ00GG",
                               "0A0B0C0D0E0F101112131415161718191A1B1C1D1E1F2021222324252627"};
  const int types[] = {1, 2, 3, 4, 5, 6, 9, 11, 14, 7, 255};
  // Serves as key and as count: five texts with eleven types make 55 rows, the number expected
  // from the query.
  int id = 0;
  for (const char* text : texts)
    for (int type : types) {
      ++id;
      ExecSql(Book(), "INSERT INTO DSPSETTING (IDDSPSETTING, IDDSPTYPE, DSPCONFIG) VALUES (?, ?, ?)", {id, type, text});
      // The query lists settings by their logic line, so without this link the row would not come
      // up at all.
      ExecSql(Book(), "INSERT INTO LogicLinesSettings (IDLOGICLINE, IDDSPSETTING) VALUES (7, ?)", {id});
    }
  settings->OpenLogicLineDsp(7);
  TBookDataSet& q = *settings->qryLLDSP;
  ASSERT_EQ(q.RecordCount(), id);
  for (int r = 0; r < q.RecordCount(); ++r) {
    const int type = q.Value(r, "IDDSPTYPE").toInt();
    const QByteArray text = q.Value(r, "DSPCONFIG").toString().toLatin1();
    // The expected summary is made from the type and text of the same row, so the order of the
    // rows does not matter.
    EXPECT_EQ(q.Value(r, "DSPParams").toString(), DspSummaryText(type, text)) << type << " " << text.constData();
  }
}

TEST_F(PresetForm, RefreshTableKeepsTheRowOfThePresetList) {
  TfmPreset& p = MakeEditor();
  p.SelectRow(2);  // Wide
  // With id 0 the new preset comes before the others in id order, which moves Wide from row 2 to
  // row 3. The checks go by name, as the row number may change.
  Exec("INSERT INTO NGPRESET (IDNGPRESET, Name, DSPConfig, Description) VALUES (0, 'First', '00', 'd')");
  TdmBookSettings::RefreshTable(*table);
  EXPECT_EQ(table->Value(p.CurrentRow(), "NAME").toString(), "Wide");
  EXPECT_EQ(p.edName->text(), "Wide");
  // The grid keeps its own current index, which has to move along with the table's row.
  EXPECT_EQ(p.cxGrid1->currentIndex().row(), p.CurrentRow());
}

TEST_F(PresetForm, CrosspointSettingsAndTheirDspSettingsOpenTogether) {
  Exec("INSERT INTO DSPSETTING (IDDSPSETTING, IDDSPTYPE, DSPCONFIG) VALUES (1, 2, 'AA'), (2, 4, 'BB'), (3, 6, 'CC')");
  Exec("INSERT INTO CROSSPOINTSETTING (IDCROSSPOINTSETTING, INPUTLINE, OUTPUTLINE) VALUES (5, 1, 2), (6, 3, 4)");
  Exec("INSERT INTO CROSSDSPSETTINGS (IDCROSSPOINTSETTING, IDDSPSETTING) VALUES (5, 1), (5, 2), (6, 3)");
  settings->OpenCrosspointSettings();
  EXPECT_TRUE(settings->qryCrossDSPSettings->Active());
  // Opening stands on the first crosspoint, id 5, so its two DSP settings show and not all three.
  EXPECT_EQ(settings->qryCrossDSPSettings->RecordCount(), 2);
  // The argument is a row number and not an id: row 1 is crosspoint 6, whose one setting is 3 with
  // the text CC.
  settings->SelectCrosspointSetting(1);
  ASSERT_EQ(settings->qryCrossDSPSettings->RecordCount(), 1);
  EXPECT_EQ(settings->qryCrossDSPSettings->Value(0, "DSPConfig").toString(), "CC");
  settings->CloseCrosspointSettings();
  EXPECT_FALSE(settings->qryCrossDSPSettings->Active());
  EXPECT_FALSE(settings->tbCrossPointSetting->Active());
}

}  // namespace
}  // namespace talmaro::test
