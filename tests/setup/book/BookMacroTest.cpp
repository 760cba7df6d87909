// The macro editor: step texts built and read back, the hardware text, the
// working copy written in one transaction, and the dialog itself.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "common/ResourceIds.h"
#include "common/cdsIni.h"
#include "database/udmXYPanel.h"
#include "setup/book/uBookMacro.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// Kind is left at its default, which has to be the crosspoint kind: MacroStepData turns these
// values into a "CR…MXPR…" text.
TMacroStepValues Cross(int in, int out, int action, int protect) {
  TMacroStepValues v;
  v.Input = in;
  v.Output = out;
  v.CrossAction = action;
  v.Protect = protect;
  return v;
}
// Resource, state and duration become hex fields and the activation one letter: Gpo(4, 1, 10, 1)
// is stored as "GPO" + "0004" + "01" + "000A" + "P". The tests also show L for 0 and C for 2.
TMacroStepValues Gpo(int resource, int state, int duration, int activation) {
  TMacroStepValues v;
  v.Kind = mskGPO;
  v.Resource = resource;
  v.State = state;
  v.Duration = duration;
  v.Activation = activation;
  return v;
}
TMacroStepValues MacroStep(int macro) {
  TMacroStepValues v;
  v.Kind = mskMacro;
  v.Macro = macro;
  return v;
}
TMacroStepValues SalvoStep(int salvo, bool take) {
  TMacroStepValues v;
  v.Kind = mskSalvo;
  v.Salvo = salvo;
  v.Take = take;
  return v;
}

TEST(MacroSteps, BuiltAndReadBack) {
  struct Case {
    TMacroStepValues values;
    QString data;
  };
  // Numbers are written in hex with fixed widths. Cross(0x1A, 0x2B, 0, 2) gives "CR" + "001A" +
  // "002B" + action "00", then "MXPR" with the same two lines again and the protect value "02".
  const std::vector<Case> cases{
      {Cross(1, 2, 1, 1), "CR0001000201MXPR0001000201"},
      {Cross(0x1A, 0x2B, 0, 2), "CR001A002B00MXPR001A002B02"},
      {Gpo(5, 1, 1000, 2), "GPO00050103E8C"},
      {Gpo(5, 0, 0, 0), "GPO0005000000L"},
      {MacroStep(0x12), "MC0012"},
      {SalvoStep(3, true), "MXSV000301"},
      {SalvoStep(3, false), "MXSV000300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.toStdString());
    EXPECT_EQ(MacroStepData(c.values), c.data);
    // The kind is passed beside the text, as the book stores it in a column of its own. Comparing
    // whole values also checks that fields of the other kinds stay at their defaults.
    EXPECT_EQ(ParseMacroStep(c.values.Kind, c.data), c.values);
  }
}

TEST(MacroSteps, IncompleteSelectionsGiveNoText) {
  // -1 stands for "nothing selected". One missing line is enough to suppress the whole crosspoint
  // text, so a half-built record cannot reach the book.
  for (const TMacroStepValues& v :
       {Cross(-1, 2, 1, 1), Cross(1, -1, 1, 1), Gpo(-1, 0, 0, 0), MacroStep(-1), SalvoStep(-1, true)})
    EXPECT_EQ(MacroStepData(v), "");
}

TEST(MacroSteps, DamagedStoredTextsShowEmpty) {
  struct Case {
    int kind;
    QString data;
    TMacroStepValues expected;
  };
  // Two failures are told apart: a text with a foreign prefix leaves the selection at -1, while
  // the right prefix with missing or unreadable digits reads as 0. For crosspoints, an absent or
  // out-of-range action becomes 0 and an absent or out-of-range protect value becomes 2.
  const std::vector<Case> cases{
      // Only the crosspoint part: no protection change; a missing action
      // disconnects.
      {mskCrosspoint, "CR00010002", Cross(1, 2, 0, 2)},
      {mskCrosspoint, "CR0001000201", Cross(1, 2, 1, 2)},
      {mskCrosspoint, "", Cross(-1, -1, 0, 2)},
      {mskCrosspoint, "MC0001", Cross(-1, -1, 0, 2)},
      {mskCrosspoint, "CR0001000209MXPR00010002FF", Cross(1, 2, 0, 2)},
      {mskMacro, "MCzz", MacroStep(0)},
      {mskMacro, "CR0001000201", MacroStep(-1)},
      {mskSalvo, "MXSV", SalvoStep(0, false)},
      {mskGPO, "GPO", Gpo(0, 0, 0, 0)},
      {mskGPO, "MC0001", Gpo(-1, 0, 0, 0)},
      // An unknown kind shows as a crosspoint.
      {9, "CR0001000201MXPR0001000201", Cross(1, 2, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.toStdString());
    EXPECT_EQ(ParseMacroStep(c.kind, c.data), c.expected);
  }
}

// Layers with these TDM positions (input, output), on flag and protect value.
std::unique_ptr<TLayerList> Layers(const std::vector<std::tuple<int, int, bool, int>>& pairs) {
  // Stands in for the layer lookups that BuildHardwareMacro is given as callbacks. The caller gets
  // ownership of the list, and the list owns its layers.
  auto list = std::make_unique<TLayerList>();
  for (const auto& [in, out, on, protect] : pairs) {
    auto layer = std::make_unique<TLayer>(0, 0, in, out, 0, 0, false);
    layer->Connect = on;
    layer->Protect = protect;
    list->Add(std::move(layer));
  }
  return list;
}

TEST(MacroSteps, HardwareTextOrdersRecordsAndCutsAt255) {
  THwMacroSources sources;
  std::vector<std::tuple<int, int, int, bool>> asked;
  // Records each request so that the arguments derived from the step text can be checked
  // afterwards. Each answer also holds a pair with input -1, which must not show up in the
  // hardware text.
  sources.CrossLayers = [&asked](int in, int out, int protect, bool on) -> std::unique_ptr<TLayerList> {
    asked.emplace_back(in, out, protect, on);
    if (in == 9) return nullptr;  // lines without layer pairs
    return Layers({{in, out, on, protect}, {-1, out, on, protect}});
  };
  // One layer on and one off, so that a release has to produce both directions. Their protect
  // value of 1 must not add MXPR records, because protection comes from crosspoint steps.
  sources.SalvoContent = [](int salvo) { return Layers({{salvo, 0x20, true, 1}, {salvo, 0x21, false, 1}}); };
  const std::vector<TMacroStep> steps{
      {mskCrosspoint, "CR0001000201MXPR0001000201", 1},
      {mskGPO, "GPO0005000000L", 2},
      {mskSalvo, "MXSV000300", 3},
      {mskCrosspoint, "CR0009000201MXPR0009000200", 4},
      {7, "RAW", 5},
      {mskCrosspoint, "CR0002000300", 6},
  };
  // Records are grouped by type, not kept in step order: crosspoints from steps 1, 3 and 6 come
  // first, then the protection of step 1, then the text of the unknown kind 7. The GPO step adds
  // nothing, and neither does step 4, whose lookup returns null.
  EXPECT_EQ(BuildHardwareMacro(steps, sources),
            "CR0001000201"  // first crosspoint (the pair at -1 is left out)
            "CR0003002000"  // salvo release: the on flags inverted
            "CR0003002101"
            "CR0002000300"    // crosspoint without protection part
            "MXPR0001000201"  // protection only where the step had a part
            "RAW");
  // The crosspoint step's protection is -1 without "MXPR", and on only for
  // "Connect".
  ASSERT_EQ(asked.size(), 3u);
  // The step with input 9 is still looked up, with protect 0 from its "MXPR…00" and on from its
  // action 01. It is the null answer that drops it from the text.
  EXPECT_EQ(asked[1], std::make_tuple(9, 2, 0, true));
  EXPECT_EQ(asked[2], std::make_tuple(2, 3, -1, false));

  std::vector<TMacroStep> many;
  // Thirty records of 12 characters make 360, well over the limit. The cut counts characters, not
  // records: 21 whole records take 252, so 3 characters of the 22nd remain.
  for (int i = 0; i < 30; ++i) many.push_back({mskCrosspoint, MakeCrosspointResourceId(i, i, 1), i + 1});
  const QString cut = BuildHardwareMacro(many, sources);
  EXPECT_EQ(cut.size(), 255);
  EXPECT_TRUE(cut.startsWith("CR0000000001CR0001000101"));
}

// A book with five macros for the working copy tests. The steps form the call chains 6 -> 5 -> 3
// and the loop 7 <-> 8, and macro 3 carries a crosspoint, a call and one working group. Expected
// ids, orders and counts in the tests below depend on these rows.
class BookMacroEdit : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdAccessProfile) VALUES "
        "(1, 1, 'In 1', NULL), (2, 2, 'Out 1', NULL), (3, 3, 'Both', NULL), (4, 1, 'Secret in', 77)");
    Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (1, 'News'), (2, 'Sport')");
    Exec(
        "INSERT INTO Macros (IdMacro, Name, Alias, ShortDisplayText, IdAccessProfile, AskConfirmation) VALUES "
        "(3, 'Stored', 'old', 'SHRT', 12, 0), (5, 'Calls 3', '', '', NULL, 0), (6, 'Calls 5', '', '', NULL, 0), "
        "(7, 'Loop A', '', '', NULL, 0), (8, 'Loop B', '', '', NULL, 0)");
    Exec("INSERT INTO MacrosWG (IdMacro, IdWorkingGroup) VALUES (3, 1)");
    Step(3, 1, "CR0001000201MXPR0001000202", 2);
    // Macro 9 is not in the book, so this step is a dangling call. Orders 2 and 5 leave a gap on
    // purpose: saving must keep the stored order values instead of renumbering them.
    Step(3, 3, "MC0009", 5);
    Step(5, 3, "MC0003", 1);
    Step(6, 3, "MC0005", 1);
    // A cycle of other macros already in the book.
    Step(7, 3, "MC0008", 1);
    Step(8, 3, "MC0007", 1);
  }
  // Writes the row directly, past the editor's checks, which is how the loop of macros 7 and 8
  // gets into the book. Order is bracketed because it is an SQL keyword.
  void Step(int macro, int type, const QString& data, int order) {
    ExecSql(Book(), "INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData, [Order]) VALUES (?, ?, ?, ?)",
            {macro, type, data, order});
  }
  // One "type data order" text per step, so a single comparison covers content and sequence. The
  // types are 1 crosspoint, 2 GPO, 3 macro and 4 salvo.
  QStringList Steps(int macro) {
    QStringList out;
    QSqlQuery q = OpenSql(Book(),
                          "SELECT IdMacroActionType, ActionData, [Order] FROM MacroActions WHERE IdMacro = ? "
                          "ORDER BY [Order]",
                          {macro});
    while (q.next())
      out << QString("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toInt());
    return out;
  }
  // The ids are sorted in the inner query so that the joined text can be compared. A macro without
  // groups yields NULL, which reads as an empty string.
  QString Groups(int macro) {
    return SqlValue(Book(),
                    "SELECT group_concat(IdWorkingGroup) FROM (SELECT IdWorkingGroup FROM MacrosWG "
                    "WHERE IdMacro = ? ORDER BY IdWorkingGroup)",
                    {macro})
        .toString();
  }
};

TEST_F(BookMacroEdit, NewMacroGetsTheNextIdAndDeletesNothing) {
  TBookMacroEdit edit(*book, -1);
  EXPECT_EQ(edit.Validate(), "Empty macro name!");
  // A name of blanks counts as empty. Validate reports one problem at a time, in the order name,
  // groups, steps.
  edit.Name = "  ";
  EXPECT_EQ(edit.Validate(), "Empty macro name!");
  edit.Name = "New";
  EXPECT_EQ(edit.Validate(), "Empty macro working groups!");
  EXPECT_TRUE(edit.AddGroup(2));
  EXPECT_FALSE(edit.AddGroup(2));
  EXPECT_EQ(edit.Validate(), "Empty macro actions!");
  EXPECT_TRUE(edit.AddStep(Cross(1, 2, 1, 2)));
  EXPECT_TRUE(edit.AddStep(MacroStep(3)));  // nothing calls a new macro yet
  // An incomplete step is refused and leaves the list alone, which is why just two steps are
  // written below.
  EXPECT_FALSE(edit.AddStep(Cross(1, -1, 1, 2)));
  EXPECT_EQ(edit.Validate(), "");
  QString error;
  ASSERT_TRUE(edit.Save(error)) << error.toStdString();
  // The new id follows the highest one in the book, 8. Free lower numbers such as 1 or 4 are not
  // reused.
  EXPECT_EQ(edit.IdMacro(), 9);
  EXPECT_EQ(Groups(9), "2");
  EXPECT_EQ(Steps(9), (QStringList{"1 CR0001000201MXPR0001000202 1", "3 MC0003 2"}));
  EXPECT_EQ(Steps(3).size(), 2);
  EXPECT_EQ(Groups(3), "1");
}

TEST_F(BookMacroEdit, StoredMacroIsReplacedKeepingGapsAndUntouchedFields) {
  TBookMacroEdit edit(*book, 3);
  EXPECT_EQ(edit.Name, "Stored");
  ASSERT_EQ(edit.Steps().size(), 2u);
  EXPECT_EQ(edit.Steps()[1].Order, 5);
  // Ends do not move; Down swaps the Order values.
  EXPECT_EQ(edit.MoveStep(0, true), 0);
  EXPECT_EQ(edit.MoveStep(1, false), 1);
  // The steps trade places but the order values stay with the positions: the call moves from 5 to
  // 2 and the crosspoint from 2 to 5.
  EXPECT_EQ(edit.MoveStep(0, false), 1);
  EXPECT_EQ(edit.Steps()[0].ActionData, "MC0009");
  EXPECT_EQ(edit.Steps()[0].Order, 2);
  EXPECT_TRUE(edit.AddStep(Gpo(4, 1, 10, 1)));
  // A new step gets the highest order plus one, 5 + 1 = 6, not the step count.
  EXPECT_EQ(edit.Steps().back().Order, 6);
  // The replacement takes over the position's order value 2 even though the kind changes. Removing
  // step 1 then drops order 5, so 2 and 6 are what gets stored.
  EXPECT_TRUE(edit.ChangeStep(0, SalvoStep(2, true)));
  edit.RemoveStep(1);
  // Takes a position in the group list, whereas AddGroup takes a working group id.
  edit.DeleteGroup(0);
  edit.AddGroup(2);
  edit.Alias = "new";
  edit.AskConfirmation = true;
  QString error;
  ASSERT_TRUE(edit.Save(error)) << error.toStdString();
  EXPECT_EQ(Steps(3), (QStringList{"4 MXSV000201 2", "2 GPO000401000AP 6"}));
  EXPECT_EQ(Groups(3), "2");
  QSqlQuery row = OpenSql(Book(),
                          "SELECT Alias, ShortDisplayText, IdAccessProfile, AskConfirmation, HWMacro "
                          "FROM Macros WHERE IdMacro = 3");
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toString(), "new");
  EXPECT_EQ(row.value(1).toString(), "SHRT");
  EXPECT_EQ(row.value(2).toInt(), 12);
  EXPECT_NE(row.value(3).toInt(), 0);
  EXPECT_EQ(row.value(4).toString(), "");  // no lines with layers
  // Another macro's steps are not touched.
  EXPECT_EQ(Steps(5), QStringList{"3 MC0003 1"});
  // Saved again with its steps as stored: the step rows stay, keys and all.
  const QString rows = QueryRows(Book(), "SELECT IdAction FROM MacroActions WHERE IdMacro = 3 ORDER BY IdAction");
  TBookMacroEdit again(*book, 3);
  again.Alias = "again";
  ASSERT_TRUE(again.Save(error)) << error.toStdString();
  EXPECT_EQ(QueryRows(Book(), "SELECT IdAction FROM MacroActions WHERE IdMacro = 3 ORDER BY IdAction"), rows);
  EXPECT_EQ(Steps(3), (QStringList{"4 MXSV000201 2", "2 GPO000401000AP 6"}));
}

TEST_F(BookMacroEdit, StepsThatCallTheEditedMacroAreRefused) {
  TBookMacroEdit edit(*book, 3);
  struct Case {
    int candidate;
    bool refused;
  };
  // 5 runs 3; 6 runs 5 runs 3; 7 and 8 run each other; 3 itself.
  for (const Case& c : std::vector<Case>{{5, true}, {6, true}, {7, false}, {8, false}, {3, true}, {99, false}}) {
    SCOPED_TRACE(c.candidate);
    // The check follows stored calls from the candidate and refuses it if they lead back to macro
    // 3, as 6 does through 5. The loop 7 <-> 8 does not reach 3, so the search has to end by
    // itself there. 99 has no steps to follow and is accepted.
    EXPECT_EQ(edit.StepRefusal(MacroStep(c.candidate)), c.refused ? "Concurrency problem! Cannot add macro!" : "");
    EXPECT_EQ(edit.AddStep(MacroStep(c.candidate)), !c.refused);
  }
  // Replacing a step goes through the same check as adding one, and a refusal leaves the old step
  // in place.
  EXPECT_FALSE(edit.ChangeStep(0, MacroStep(6)));
  EXPECT_EQ(edit.Steps()[0].Kind, mskCrosspoint);
}

TEST_F(BookMacroEdit, FailedWriteLeavesTheBookAsItWas) {
  const QString before = Dump();
  // Makes the group insert fail. Save writes the groups even though only the name changed, so the
  // trigger fires, and the new name must be rolled back with the rest.
  Exec("CREATE TRIGGER NoGroups BEFORE INSERT ON MacrosWG BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  TBookMacroEdit edit(*book, 3);
  edit.Name = "Renamed";
  QString error;
  EXPECT_FALSE(edit.Save(error));
  EXPECT_TRUE(error.contains("disk full")) << error.toStdString();
  // The first dump was taken before the trigger existed, so it goes before the comparison.
  Exec("DROP TRIGGER NoGroups");
  EXPECT_EQ(Dump(), before);

  // A macro deleted meanwhile is not written back as a new row.
  TBookMacroEdit gone(*book, 5);
  Exec("DELETE FROM Macros WHERE IdMacro = 5");
  EXPECT_FALSE(gone.Save(error));
  EXPECT_EQ(Count("SELECT count(*) FROM Macros WHERE IdMacro = 5"), 0);
  EXPECT_THROW(TBookMacroEdit(*book, 42), EBookError);
}

class BookMacroDialog : public BookMacroEdit {
 protected:
  void SetUp() override {
    BookMacroEdit::SetUp();
    settings.SaveInRegistry = false;
    // Resource 1 has IOType 2 and resource 2 has IOType 1. Only "Lamp", which uses the first, is
    // expected in the GPO list.
    ExecK("INSERT INTO IOResources (IdIOResource, IdBoard, IOType, IONumber) VALUES (1, 1, 2, 1), (2, 1, 1, 1)");
    Exec(
        "INSERT INTO LogicIOResources (IdLogicIOResource, Name, IdIOResource, ActivationMode, State, Duration) "
        "VALUES (4, 'Lamp', 1, 3, 1, 250), (5, 'Key', 2, 1, 0, 0)");
    Exec("INSERT INTO Salvos (IdSalvo, Name) VALUES (2, 'Morning')");
    // The access check is a global hook. It is saved here and put back in TearDown, as the
    // replacement that denies profile 77 would otherwise stay active for later tests.
    savedTest = BookSetupTest;
    BookSetupTest = [](int profile) { return profile != 77; };
  }
  void TearDown() override { BookSetupTest = savedTest; }
  // Keeps the order of the combo box, so the comparisons also check sorting: "Both" (id 3) comes
  // before "In 1" (id 1).
  static QStringList Items(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }
  TdsIni settings;
  std::function<bool(int)> savedTest;
};

TEST_F(BookMacroDialog, PickListsAndAStoredStepShown) {
  TfmBookMacro dialog(*book, settings, 3);
  EXPECT_EQ(Items(dialog.cbInput), (QStringList{"Both", "In 1"}));  // no access to "Secret in"
  EXPECT_EQ(Items(dialog.cbOutput), (QStringList{"Both", "Out 1"}));
  EXPECT_EQ(Items(dialog.cbGPO), QStringList{"Lamp"});
  // Macro 3 itself is left out of its own list. "Calls 3" and "Calls 5" are still offered; they
  // are refused when the step is added.
  EXPECT_EQ(Items(dialog.cbMacro), (QStringList{"Calls 3", "Calls 5", "Loop A", "Loop B"}));
  EXPECT_EQ(Items(dialog.cbSalvo), QStringList{"Morning"});
  EXPECT_EQ(dialog.edName->text(), "Stored");
  // The first step: crosspoint In 1 -> Out 1, Connect, No Change.
  EXPECT_EQ(dialog.cbInput->currentText(), "In 1");
  EXPECT_EQ(dialog.cbCrossAction->currentData().toInt(), 1);
  EXPECT_EQ(dialog.cbProtect->currentData().toInt(), 2);
  EXPECT_TRUE(dialog.btSaveStep->isEnabled());
  // The second names a macro that does not exist: no selection.
  dialog.lbSteps->setCurrentRow(1);
  EXPECT_EQ(dialog.cbKind->currentData().toInt(), mskMacro);
  EXPECT_EQ(dialog.cbMacro->currentIndex(), -1);
  // A GPIO resource brings its own defaults: Change, On, 250.
  dialog.cbKind->setCurrentIndex(1);
  // Qt emits activated for a choice by the user, not for setCurrentIndex, so the signal that loads
  // the resource's defaults is sent by hand.
  dialog.cbGPO->setCurrentIndex(0);
  Q_EMIT dialog.cbGPO->activated(0);
  EXPECT_EQ(dialog.cbActivation->currentText(), "Change");
  EXPECT_EQ(dialog.cbState->currentText(), "On");
  EXPECT_EQ(dialog.edDuration->value(), 250);
}

TEST_F(BookMacroDialog, NewMacroWrittenOnOkOnly) {
  // ShowBookMacro returns after the modal dialog has closed, so the user's actions are registered
  // beforehand.
  OnNextModal([this](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookMacro*>(w);
    ASSERT_NE(dialog, nullptr);
    // Adding before a name is refused.
    dialog->btAddStep->click();
    dialog->btAddGroup->click();
    EXPECT_EQ(Script().Texts(), (QStringList{"Empty macro name!", "Empty macro name!"}));
    // The name field drops the "#" as it is typed.
    QTest::keyClicks(dialog->edName, "Eve#ning");
    EXPECT_EQ(dialog->edName->text(), "Evening");
    dialog->cbGroup->setCurrentIndex(dialog->cbGroup->findText("Sport"));
    dialog->btAddGroup->click();
    // The second click offers the same group again and must not list it twice.
    dialog->btAddGroup->click();
    EXPECT_EQ(dialog->lbGroups->count(), 1);
    dialog->cbInput->setCurrentIndex(dialog->cbInput->findText("In 1"));
    dialog->cbOutput->setCurrentIndex(dialog->cbOutput->findText("Out 1"));
    dialog->cbProtect->setCurrentIndex(dialog->cbProtect->findData(2));
    dialog->btAddStep->click();
    dialog->cbKind->setCurrentIndex(2);
    dialog->cbMacro->setCurrentIndex(dialog->cbMacro->findText("Calls 3"));
    dialog->btAddStep->click();
    EXPECT_EQ(dialog->lbSteps->count(), 2);
    EXPECT_EQ(Count("SELECT count(*) FROM Macros"), 5);  // nothing written yet
    QTest::keyClick(dialog->edName, Qt::Key_Return);     // Enter acts as OK
  });
  EXPECT_TRUE(ShowBookMacro(*book, settings, -1));
  EXPECT_EQ(SqlValue(Book(), "SELECT Name FROM Macros WHERE IdMacro = 9").toString(), "Evening");
  EXPECT_EQ(Groups(9), "2");
  EXPECT_EQ(Steps(9), (QStringList{"1 CR0001000201MXPR0001000202 1", "3 MC0005 2"}));
  // The last chosen group, Sport with id 2, is remembered in the settings. The default of 1
  // differs from it, so a missing entry would fail the check.
  EXPECT_EQ(settings.ReadInteger("TMP", "WKGRP_MC", 1), 2);
}

TEST_F(BookMacroDialog, OkChecksInOrderAndCancelChangesNothing) {
  const QString before = Dump();
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookMacro*>(w);
    dialog->btOK->click();
    dialog->edName->setText("X");
    // setText does not emit textEdited, which Qt reserves for typing, so the dialog is told of the
    // new name explicitly.
    Q_EMIT dialog->edName->textEdited("X");
    dialog->btOK->click();
    EXPECT_TRUE(dialog->isVisible());
    dialog->btCancel->click();
  });
  EXPECT_FALSE(ShowBookMacro(*book, settings, -1));
  // Each OK stops at the first problem, giving one message per click: first the name, then, once
  // that is set, the groups.
  EXPECT_EQ(Script().Texts(), (QStringList{"Empty macro name!", "Empty macro working groups!"}));
  EXPECT_EQ(Dump(), before);

  // Esc on a stored macro after changes.
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookMacro*>(w);
    dialog->btRemoveStep->click();
    dialog->btDeleteGroup->click();
    QTest::keyClick(w, Qt::Key_Escape);
  });
  EXPECT_FALSE(ShowBookMacro(*book, settings, 3));
  EXPECT_EQ(Dump(), before);
}

TEST_F(BookMacroDialog, FailedWriteKeepsTheDialogOpenAndSaysWhy) {
  Exec("CREATE TRIGGER NoGroups BEFORE INSERT ON MacrosWG BEGIN SELECT RAISE(ABORT, 'locked'); END");
  // Taken with the trigger in place, since it stays until the end of this test.
  const QString before = Dump();
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmBookMacro*>(w);
    dialog->btOK->click();
    EXPECT_TRUE(dialog->isVisible());
    dialog->btCancel->click();
  });
  EXPECT_FALSE(ShowBookMacro(*book, settings, 3));
  ASSERT_EQ(Script().Texts().size(), 1);
  EXPECT_TRUE(Script().Texts()[0].contains("locked"));
  EXPECT_EQ(Dump(), before);
  // A macro that no longer exists is said so, and no dialog opens.
  EXPECT_FALSE(ShowBookMacro(*book, settings, 42));
  // The script collects messages across dialogs: one from the failed write and one for the missing
  // macro.
  EXPECT_EQ(Script().Texts().size(), 2);
}

}  // namespace
}  // namespace talmaro::test
