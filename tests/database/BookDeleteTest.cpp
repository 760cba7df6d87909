// Deleting book items: each refusal with its message and in its order,
// nothing changed by a refusal, everything that belongs to the item gone
// otherwise, and a failure part way leaving the book as it was.

#include "database/udmSecurity.h"
#include "database/udmXYPanel.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"

namespace talmaro::test {
namespace {

// Seeds book tables with plain SQL, calls one deletion of the book module and judges it by row
// counts, or by comparing a dump from before the call with one from after it. A refusal can arrive
// as an EBookError, which ErrorOf turns into its text, or as a dialog, which Script() records. The
// profile hook is replaced by a recorder, so a test can also tell whether a deletion got as far as
// dropping the item's access profile.
class BookDelete : public BookModuleTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because the hook is assigned through book.
    BookModuleTest::SetUp();
    // With this hook in place the ids are only collected, so tests can use profile ids such as 77
    // without creating a profile for them.
    book->DeleteAccessProfileHook = [this](int id) { droppedProfiles.push_back(id); };
  }
  // The message of the error a deletion raises; empty when none.
  template <typename F>
  QString ErrorOf(F&& f) {
    // Only EBookError is turned into text. An exception that is not an EBookError leaves this
    // helper and fails the test instead of passing as a refusal.
    try {
      f();
    } catch (const EBookError& e) {
      return e.Message();
    }
    // An empty result means that no EBookError was raised, not that the item is gone: a deletion
    // refused by a dialog also ends here.
    return {};
  }
  // Ids are kept in call order and repeats are kept too, so comparing the whole vector also checks
  // that each profile was dropped once. GoogleTest builds a new fixture for each test, so it
  // starts empty.
  std::vector<int> droppedProfiles;
};

TEST_F(BookDelete, LogicLineChecksRunInOrder) {
  // The line has profile 77 so that a refusal which still dropped the profile would show up in
  // droppedProfiles at the end.
  Exec("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdAccessProfile) VALUES (5, 1, 'L5', 77)");
  // Each reference is added before the ones checked earlier, so every step
  // shows that its check runs before all those already present.
  const std::pair<const char*, const char*> steps[] = {
      {"INSERT INTO VCU (IdVCU, Idtb_fb, Prg_name) VALUES (3, 5, 'Sport'), (4, 0, 'News'), (7, 0, ''); "
       "UPDATE VCU SET Idis = 5 WHERE IdVCU = 7",
       "Cannot delete current logical line because it is used in \"VCU\"!"},
      {"INSERT INTO ISTalkover (Idprg_go, Idprog_sgo) VALUES (1, 5)",
       "Cannot delete current logical line because it is used in \"IS Talkover\"!"},
      {"INSERT INTO ISIDs (RightIOLine) VALUES (5)",
       "Cannot delete current logical line because it is used in \"IS Automatic Mixer\"!"},
      {"INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine) VALUES (1, 2, 5)",
       "Cannot delete current logical line because it is used in \"Salvos\"!"},
      {"INSERT INTO PanelLines (idXYPanel, idUser, idLogicLine) VALUES (1, 1, 5)",
       "Cannot delete current logical line because it is used in Panel Lines!"},
      {"INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData) VALUES (1, 1, 'CR0002000501')",
       "Cannot delete current logical line because it is used in \"Macros\"!"},
  };
  // Rows are never removed between steps, so by the last one all six references exist and the
  // macro message must win. Read from the bottom up, the table gives the order of the checks:
  // macros, panel lines, salvos, automatic mixer, talkover, VCU. A new check belongs at the place
  // that matches its position in that order.
  for (const auto& [sql, message] : steps) {
    // The first entry holds two statements, which are run one at a time. The split is purely
    // textual, so no statement in the table may contain a semicolon followed by a space inside a
    // literal.
    for (const QString& statement : QString::fromUtf8(sql).split(QStringLiteral("; "))) Exec(statement);
    // Taken after the step's own inserts, so a difference can only come from the refused deletion.
    const QString before = Dump();
    EXPECT_EQ(ErrorOf([&] { book->DeleteLogicLine(5); }), QString::fromUtf8(message)) << sql;
    EXPECT_EQ(Dump(), before);
  }
  EXPECT_TRUE(droppedProfiles.empty());
}

TEST_F(BookDelete, LogicLineGoesWithWhatBelongsToIt) {
  Exec(
      "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdAccessProfile) VALUES (5, 1, 'L5', 77), (6, 2, "
      "'L6', 0)");
  Exec("INSERT INTO LogicLinesWG VALUES (5, 1), (6, 1)");
  Exec("INSERT INTO PLLayers (IdLogicLine, CrossLayer) VALUES (5, 1), (5, 2), (6, 1)");
  Exec("INSERT INTO LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active) VALUES (5, 1, 6, 1, -1)");
  // One schedule object uses both lines, 5 as input and 6 as output, so each of the two deletions
  // has its own column to clear in the same row.
  Exec("INSERT INTO ScheduleObject (IdObject, InputLine, OutputLine) VALUES (1, 5, 6)");
  Exec("INSERT INTO CrossPointsCheck (InputLine, OutputLine) VALUES (5, 6), (6, 6)");
  book->DeleteLogicLine(5);
  EXPECT_EQ(Count("SELECT count(*) FROM LogicLines"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM LogicLinesWG"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM PLLayers"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM LogicLinePreset"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM ScheduleObject WHERE InputLine IS NULL AND OutputLine = 6"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM CrossPointsCheck"), 1);
  EXPECT_EQ(droppedProfiles, std::vector<int>{77});
  // With its references, unchecked.
  Exec("INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine) VALUES (1, 6, 9)");
  // A salvo row and a panel row are among the references that make DeleteLogicLine refuse. The
  // variant called next removes them instead of raising an error.
  Exec("INSERT INTO PanelLines (idXYPanel, idUser, idLogicLine) VALUES (1, 1, 6)");
  book->DeleteLogicLineAndReferences(6);
  EXPECT_EQ(Count("SELECT count(*) FROM LogicLines"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM SalvosContent") + Count("SELECT count(*) FROM PanelLines") +
                Count("SELECT count(*) FROM CrossPointsCheck") + Count("SELECT count(*) FROM PLLayers"),
            0);
  EXPECT_EQ(Count("SELECT count(*) FROM ScheduleObject WHERE OutputLine IS NULL"), 1);
}

TEST_F(BookDelete, PhysicalLineInUseIsRefused) {
  Exec("INSERT INTO PhysicLines (IdPhysicLine, Name) VALUES (3, 'p3')");
  // This layer row is what blocks the plain deletion. DeletePhysicLineAndLayers skips that refusal
  // and deletes the layer row itself, rather than clearing its IdPhysicLine.
  Exec("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (1, 1, 3)");
  EXPECT_EQ(ErrorOf([&] { book->DeletePhysicLine(3); }),
            "Cannot delete current physical line because it is used on \"Logic Lines\"!");
  EXPECT_EQ(Count("SELECT count(*) FROM PhysicLines"), 1);
  book->DeletePhysicLineAndLayers(3);
  EXPECT_EQ(Count("SELECT count(*) FROM PhysicLines") + Count("SELECT count(*) FROM PLLayers"), 0);
}

TEST_F(BookDelete, MacroChecksRunInOrder) {
  // Macro 9 is the one to delete. Macro 1 is there to own the step that later runs macro 9.
  Exec("INSERT INTO Macros (IdMacro, Name, IdAccessProfile) VALUES (9, 'M9', 55), (1, 'M1', 0)");
  Exec("INSERT INTO TouchPanel (IDTouchPanel, PanelName) VALUES (1, 'T')");
  const std::pair<const char*, const char*> steps[] = {
      {"INSERT INTO TouchPanelButtons (IDTouchPanel, OnUpActionType, OnUpAction) VALUES (1, 0, 9)",
       "Cannot delete current macro because it is used in \"TouchPanel\"!"},
      {"INSERT INTO CrossPointsCheck (idMacroOnDisc) VALUES (9)",
       "Cannot delete current macro because it is used in \"CrossPoints\"!"},
      {"INSERT INTO PanicFunctions (Name, IdMacroToFire) VALUES ('P', 9)",
       "Cannot delete current macro because it is used in \"Panic Functions\"!"},
      {"INSERT INTO AlarmFunctions (Name, idMacroOFF) VALUES ('A', 9)",
       "Cannot delete current Macro because it is used in \"Alarm Functions\""},
      {"INSERT INTO LocalPanel VALUES (1, 'Local Panel1')", nullptr},
      {"INSERT INTO LPanelMacros (IdLocalPanel, IdAction) VALUES (1, 9)",
       "Cannot delete current macro because it is used in Local Panel Macros!"},
      {"INSERT INTO PanelMacros (idXYPanel, idUser, idMacro) VALUES (1, 1, 9)",
       "Cannot delete current macro because it is used in Panel Macros!"},
      {"INSERT INTO LogicIOResources (Name, IdMacroToFire) VALUES ('G', 9)",
       "Cannot delete current macro because it is used in \"GPIO Resources\"!"},
  };
  // As in the logic line test, references pile up, so the order of the checks is the table read
  // from the bottom: GPIO resources, panel macros, local panel macros, alarm functions, panic
  // functions, crosspoints, touch panel.
  for (const auto& [sql, message] : steps) {
    for (const QString& statement : QString::fromUtf8(sql).split(QStringLiteral("; "))) Exec(statement);
    // A null message marks a step that only prepares a row for the next one. Checking it would
    // fail, since the alarm function added before it still makes the deletion raise its own
    // message.
    if (!message) continue;
    const QString before = Dump();
    EXPECT_EQ(ErrorOf([&] { book->DeleteMacro(9); }), QString::fromUtf8(message)) << sql;
    EXPECT_EQ(Dump(), before);
  }
  // Run by another macro: a dialog, and the other checks do not run.
  Exec("INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData) VALUES (1, 3, 'MC0009')");
  const QString before = Dump();
  // No error is raised although the references from the table are still present, so the search for
  // macro steps that run macro 9 comes before those checks and ends the deletion.
  EXPECT_EQ(ErrorOf([&] { book->DeleteMacro(9); }), "");
  // Comparing the whole list also proves that exactly one dialog was shown.
  EXPECT_EQ(Script().Texts(),
            QStringList{QString::fromUtf8("Macro can\u00b4t be deleted because it\u00b4s used by another macro.")});
  EXPECT_EQ(Dump(), before);
  EXPECT_TRUE(droppedProfiles.empty());
}

TEST_F(BookDelete, MacroGoesWithItsStepsGroupsAndProfile) {
  // Macro 1 gets a group row and a step of its own, so a deletion that forgot to filter by macro
  // id would be noticed.
  Exec("INSERT INTO Macros (IdMacro, Name, IdAccessProfile) VALUES (9, 'M9', 55), (1, 'M1', 0)");
  Exec("INSERT INTO MacrosWG VALUES (9, 1), (1, 1)");
  Exec(
      "INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData) VALUES (9, 1, 'CR0001000201'), (1, 2, "
      "'GPO1')");
  book->DeleteMacro(9);
  EXPECT_EQ(Count("SELECT count(*) FROM Macros WHERE IdMacro = 9") +
                Count("SELECT count(*) FROM MacrosWG WHERE IdMacro = 9") +
                Count("SELECT count(*) FROM MacroActions WHERE IdMacro = 9"),
            0);
  // The step left over is the one of macro 1.
  EXPECT_EQ(Count("SELECT count(*) FROM MacroActions"), 1);
  EXPECT_EQ(droppedProfiles, std::vector<int>{55});
}

TEST_F(BookDelete, FailurePartWayLeavesTheBookAsItWas) {
  Exec("INSERT INTO Macros (IdMacro, Name) VALUES (9, 'M9')");
  Exec("INSERT INTO MacrosWG VALUES (9, 1)");
  Exec("INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData) VALUES (9, 1, 'CR0001000201')");
  // In SQLite, RAISE(ABORT) undoes only the statement that fired the trigger and leaves the
  // surrounding transaction open. Steps or group rows deleted earlier come back only if
  // DeleteMacro rolls back itself, which is what the dump comparison checks.
  Exec("CREATE TRIGGER NoMacroDelete BEFORE DELETE ON Macros BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const QString before = Dump();
  EXPECT_THROW(book->DeleteMacro(9), EDatabaseError);
  EXPECT_EQ(Dump(), before);
  EXPECT_TRUE(droppedProfiles.empty());
  // With the trigger gone the same call succeeds, which shows that the failed attempt left nothing
  // behind that blocks a second one.
  Exec("DROP TRIGGER NoMacroDelete");
  book->DeleteMacro(9);
  EXPECT_EQ(Count("SELECT count(*) FROM MacroActions"), 0);
}

// Adds two scheduled items to the deletion fixture. Salvo 4 is reached from schedule 1 through
// object 1, and macro 9 from schedule 2 through object 2. Deleting a salvo or macro therefore
// leads to a question about its schedule, which a test answers in advance through
// Script().answers.
class ScheduledItems : public BookDelete {
 protected:
  void SetUp() override {
    BookDelete::SetUp();
    Exec("INSERT INTO Salvos (IdSalvo, Name) VALUES (4, 'S4')");
    Exec("INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine) VALUES (4, 1, 2)");
    Exec("INSERT INTO SalvosWG VALUES (4, 1)");
    Exec("INSERT INTO Macros (IdMacro, Name) VALUES (9, 'M9')");
    Exec("INSERT INTO ScheduleObject (IdObject, IdSalvo) VALUES (1, 4)");
    Exec("INSERT INTO ScheduleObject (IdObject, IdMacro) VALUES (2, 9)");
    Exec("INSERT INTO Schedule (IdSchedule, Name, IdObject) VALUES (1, 'Sch1', 1), (2, 'Sch2', 2)");
    // Schedule 1 has two entries and schedule 2 has one, so a correct removal of schedule 1 takes
    // the table from 3 rows to 1.
    Exec("INSERT INTO ScheduleStatus (IdSchedule, Name, IdObject) VALUES (1, 'e1', 1), (1, 'e2', 1), (2, 'e3', 2)");
  }
};

TEST_F(ScheduledItems, SalvoAnsweredNoKeepsEverything) {
  // The answer has to be queued before the call, because the question is asked while DeleteSalvo
  // runs.
  Script().answers = {mrNo};
  const QString before = Dump();
  book->DeleteSalvo(4);
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(
      Script().Texts(),
      QStringList{
          "Cannot delete current salvo because it is used in Schedule! Delete associated schedule and current salvo?"});
}

TEST_F(ScheduledItems, SalvoAnsweredYesGoesWithItsSchedule) {
  Script().answers = {mrYes};
  book->DeleteSalvo(4);
  EXPECT_EQ(Count("SELECT count(*) FROM Salvos") + Count("SELECT count(*) FROM SalvosContent") +
                Count("SELECT count(*) FROM SalvosWG"),
            0);
  // Only what hangs on object 1 goes with the salvo. Schedule 2 and its single entry belong to
  // macro 9 and remain.
  EXPECT_EQ(Count("SELECT count(*) FROM Schedule"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM ScheduleStatus"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM ScheduleObject WHERE IdSalvo = 4"), 0);
}

TEST_F(ScheduledItems, ScheduleGoesWithItsObjectAndEntries) {
  book->DeleteSchedule(1);
  // Deleting the schedule itself needs no confirmation, unlike deleting the salvo it fires.
  EXPECT_TRUE(Script().Texts().isEmpty());
  EXPECT_EQ(Count("SELECT count(*) FROM Schedule WHERE IdSchedule = 1"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM ScheduleStatus WHERE IdSchedule = 1"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM ScheduleObject WHERE IdObject = 1"), 0);
  // The other schedule keeps its object and entries; the salvo stays.
  EXPECT_EQ(Count("SELECT count(*) FROM Schedule WHERE IdSchedule = 2"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM ScheduleStatus WHERE IdSchedule = 2"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM ScheduleObject WHERE IdObject = 2"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM Salvos WHERE IdSalvo = 4"), 1);
}

TEST_F(ScheduledItems, ScheduleOfAnAlarmStaysWhenItsMacroGoes) {
  // The alarm function refers to schedule 2, which protects that schedule in two ways: it cannot
  // be deleted directly, and it also survives when its macro is deleted.
  Exec("INSERT INTO AlarmFunctions (Name, idSchedule) VALUES ('A', 2)");
  book->DeleteSchedule(2);
  EXPECT_EQ(Script().Texts(),
            QStringList{QString::fromUtf8("Can\u00b4t delete Schedule because it\u00b4s used on Alarms.")});
  EXPECT_EQ(Count("SELECT count(*) FROM Schedule WHERE IdSchedule = 2"), 1);
  Script().Reset();
  // Macro 9 is scheduled through object 2, so its deletion needs a yes to go ahead.
  Script().answers = {mrYes};
  book->DeleteMacro(9);
  EXPECT_EQ(Count("SELECT count(*) FROM Macros"), 0);
  // Even after a yes the schedule row stays because the alarm uses it, but the object that named
  // the macro is removed.
  EXPECT_EQ(Count("SELECT count(*) FROM Schedule WHERE IdSchedule = 2"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM ScheduleObject WHERE IdObject = 2"), 0);
}

TEST_F(ScheduledItems, SalvoUsedByAMacroStepIsRefused) {
  // The panel row is added before the first attempt as well, so the macro message there proves
  // that macro steps are checked before panel salvos.
  Exec("INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData) VALUES (9, 4, 'MXSV000401')");
  Exec("INSERT INTO PanelSalvos (idXYPanel, idUser, idSalvo) VALUES (1, 1, 4)");
  EXPECT_EQ(ErrorOf([&] { book->DeleteSalvo(4); }), "Cannot delete current salvo because it is used on \"Macros\"!");
  Exec("DELETE FROM MacroActions");
  EXPECT_EQ(ErrorOf([&] { book->DeleteSalvo(4); }), "Cannot delete current salvo because it is used in Panel Salvos!");
  // The panel row is gone before the touch panel button is added, so this test does not fix the
  // order between those two checks.
  Exec("DELETE FROM PanelSalvos");
  Exec("INSERT INTO TouchPanel (IDTouchPanel, PanelName) VALUES (1, 'T')");
  // The button's action type tells what its action id means: type 2 goes with a salvo here, while
  // the macro test uses type 0 for a macro.
  Exec("INSERT INTO TouchPanelButtons (IDTouchPanel, OnDownActionType, OnDownAction) VALUES (1, 2, 4)");
  EXPECT_EQ(ErrorOf([&] { book->DeleteSalvo(4); }), "Cannot delete current salvo because it is used in TouchPanel!");
  // Salvo 4 is scheduled, yet the schedule question never appeared, so these refusals come before
  // it.
  EXPECT_TRUE(Script().Texts().isEmpty());
}

TEST_F(BookDelete, AlarmUsedByAMacroStepIsRefusedWithADialog) {
  Exec("INSERT INTO AlarmFunctions (IdAlarmFunction, Name, IdAccessProfile) VALUES (2, 'A', 8), (3, 'B', 0)");
  Exec("INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData) VALUES (1, 2, 'SYS000201')");
  // Called without ErrorOf on purpose of the check: this refusal is a dialog, and an EBookError
  // here would fail the test.
  book->DeleteAlarmFunction(2);
  EXPECT_EQ(Script().Texts(),
            QStringList{QString::fromUtf8("Can\u00b4t delete Alarm because it\u00b4s used on Macros.")});
  EXPECT_EQ(Count("SELECT count(*) FROM AlarmFunctions"), 2);
  // Alarm 3 is named by no macro step, so the step that blocks alarm 2 must not block it too.
  book->DeleteAlarmFunction(3);
  EXPECT_EQ(Count("SELECT count(*) FROM AlarmFunctions"), 1);
}

TEST_F(BookDelete, WorkingGroupAndSignalTypeChecks) {
  Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (1, 'G1'), (2, 'G2')");
  const std::pair<const char*, const char*> uses[] = {
      {"INSERT INTO LogicLinesWG VALUES (1, 1)", "Working Group exists in LogicLines!"},
      {"INSERT INTO SalvosWG VALUES (1, 1)", "Working Group exists for Salvos!"},
      {"INSERT INTO MacrosWG VALUES (1, 1)", "Working Group exists for Macros!"},
      {"INSERT INTO PanicFunctionsWG VALUES (1, 1)", "Working Group exists for Panic Functions!"},
  };
  for (const auto& [sql, message] : uses) {
    Exec("DELETE FROM LogicLinesWG; ");
    // All four group tables are emptied on each round, so exactly one use exists and its message
    // must appear. Unlike the logic line and macro tests, this one says nothing about the order of
    // the checks.
    for (const char* t : {"LogicLinesWG", "SalvosWG", "MacrosWG", "PanicFunctionsWG"})
      Exec(QStringLiteral("DELETE FROM %1").arg(t));
    Exec(QString::fromUtf8(sql));
    EXPECT_EQ(ErrorOf([&] { book->DeleteWorkingGroup(1); }), QString::fromUtf8(message));
  }
  // Group 2 has no members, while group 1 still has its panic function row, so the check must look
  // at the group id and not just at whether the table has rows.
  EXPECT_TRUE(book->DeleteWorkingGroup(2));
  EXPECT_EQ(Count("SELECT count(*) FROM WorkingGroup"), 1);
  Exec("INSERT INTO SignalTypes (IdSignalType, Name) VALUES (1, 'Audio'), (2, 'Data')");
  Exec("INSERT INTO PhysicLines (Name, IdSignalType) VALUES ('p', 1)");
  EXPECT_EQ(ErrorOf([&] { book->DeleteSignalType(1); }), "Signal type exists in physical lines!");
  EXPECT_TRUE(book->DeleteSignalType(2));
}

TEST_F(BookDelete, XYPanelGoesWithThePagesAndKeysOfEveryUser) {
  Exec("INSERT INTO XYPanel (idXYPanel, Name) VALUES (1, 'X1'), (2, 'X2')");
  Exec("INSERT INTO XYPanelUsers VALUES (1, 10), (1, 11), (2, 10)");
  Exec("INSERT INTO PanelKey (IdKey, idPanelKeyType) VALUES (1, 1), (2, 1), (3, 1), (4, 1), (5, 1)");
  // Panel 1 has three pages, for users 10 and 11 and for no user, which hold keys 1 to 4. Panel 2
  // holds key 5. The page with a NULL user is the one that a deletion working through XYPanelUsers
  // would miss.
  Exec(
      "INSERT INTO PanelPage (idXYPanel, idUser, Key0, Key11) VALUES (1, 10, 1, 2), (1, 11, 3, NULL), (1, NULL, 4, "
      "NULL), "
      "(2, 10, 5, NULL)");
  // The book's own XY panel module, as the setup program's session has
  // every book make one: the deletion reopens it.
  book->MakeXYPanelModule();
  TdmXYPanel& panels = *book->XYPanelModule();
  panels.Reopen();
  EXPECT_EQ(panels.tbXYPanel()->RecordCount(), 2);
  book->DeleteXYPanel(1);
  EXPECT_EQ(Count("SELECT count(*) FROM XYPanel"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM XYPanelUsers"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM PanelPage"), 1);
  // Joining the ids checks number and identity together: the result equals 5 only when key 5 is
  // the single key left, whereas a leftover key 4 would give a list of two ids.
  EXPECT_EQ(Count("SELECT group_concat(IdKey) FROM PanelKey"), 5);
  EXPECT_EQ(panels.tbXYPanel()->RecordCount(), 1);
}

TEST_F(BookDelete, ItemsWithoutChecks) {
  Exec("INSERT INTO PanicFunctions (IdPanicFunction, Name, IdAccessProfile) VALUES (1, 'P', 3)");
  Exec("INSERT INTO PanicFunctionsWG VALUES (1, 1)");
  Exec("INSERT INTO CrossPointsCheck (IdCrossPointCheck, IdAccessProfile) VALUES (1, 4)");
  Exec("INSERT INTO LogicIOResources (IdLogicIOResource, Name, IdAccessProfile) VALUES (1, 'G', 5)");
  Exec("INSERT INTO LocalPanel VALUES (1, 'Local Panel1')");
  Exec("INSERT INTO LPanelMacros (IdLocalPanel, IdLine, IdAction, IdAccessProfile) VALUES (1, 1, 1, 6)");
  Exec("INSERT INTO CU (IdCU, RackSlot, Interface) VALUES (1, 1, 1)");
  Exec("INSERT INTO TransportCrosspoints (IdTransCross, NormalLine, TransLine) VALUES (1, 1, 2)");
  book->DeletePanicFunction(1);
  book->DeleteCrossPointCheck(1);
  book->DeleteLogicIOResource(1);
  // Runs before the panel is deleted, so the test does not show what DeleteLocalPanel does with
  // macros that are still on it.
  book->DeleteLocalPanelMacro(1);
  book->DeleteLocalPanel(1);
  book->DeleteCU(1);
  book->DeleteTransportCrosspoint(1);
  for (const char* t : {"PanicFunctions", "PanicFunctionsWG", "CrossPointsCheck", "LogicIOResources", "LPanelMacros",
                        "LocalPanel", "CU", "TransportCrosspoints"})
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM %1").arg(t)), 0) << t;
  // The ids follow the order of the calls above. The local panel, the control unit and the
  // transport crosspoint add no entry.
  EXPECT_EQ(droppedProfiles, (std::vector<int>{3, 4, 5, 6}));
}

// A book linked to its owner's modules drops the deleted item's profile
// through the security module's access profiles once the owner has one.
TEST(BookDeleteProfiles, DropsTheProfileThroughTheOwnersSecurityModule) {
  Installation inst;
  inst.StartWithKernel();
  // Declared after inst, so it is destroyed first, while the engine it was given still exists.
  std::unique_ptr<TdmSecurity> security;
  // The book receives a function that returns the current pointer, not the pointer itself. It
  // yields null now and the module once that is created, so the book need not be linked again.
  TdmBook::RegisterWithEngine(
      inst.Engine(), [&security](TdmBook& book) { book.LinkModules([&security] { return security.get(); }, {}); });
  inst.AddBook();
  TdmBook* book = inst.Book();
  ASSERT_NE(book, nullptr);
  // Profiles are rows of the kernel database and salvos are rows of the book database, so dropping
  // a profile reaches beyond the book's own connection.
  ExecSql(inst.Engine().ConnKernel(), "INSERT INTO AccessProfile VALUES (77, -1, 0, 1, 1), (78, -1, 0, 1, 1)");
  ExecSql(inst.Engine().ConnBook(),
          "INSERT INTO Salvos (IdSalvo, Name, IdAccessProfile) VALUES (1, 'S', 77), (2, 'T', 78)");
  book->DeleteSalvo(1);  // no security module yet: the profile stays
  EXPECT_EQ(
      SqlValue(inst.Engine().ConnKernel(), "SELECT count(*) FROM AccessProfile WHERE IdAccessProfile = 77").toInt(), 1);
  security = std::make_unique<TdmSecurity>(TSecurityProgram::Setup, &inst.Engine());
  book->DeleteSalvo(2);
  EXPECT_EQ(
      SqlValue(inst.Engine().ConnKernel(), "SELECT count(*) FROM AccessProfile WHERE IdAccessProfile = 78").toInt(), 0);
  // Profile 77 is not caught up on later: the second deletion drops the profile of its own salvo
  // and no other.
  EXPECT_EQ(
      SqlValue(inst.Engine().ConnKernel(), "SELECT count(*) FROM AccessProfile WHERE IdAccessProfile = 77").toInt(), 1);
}

TEST_F(BookDelete, MissingItemsChangeNothing) {
  Exec("INSERT INTO Macros (IdMacro, Name) VALUES (1, 'O''Brien')");
  const QString before = Dump();
  // An unknown id is no error. These calls are not wrapped in ErrorOf, so an exception from one of
  // them would fail the test.
  book->DeleteMacro(99);
  book->DeleteSalvo(99);
  book->DeleteLogicLine(99);
  book->DeleteSchedule(99);
  book->DeleteXYPanel(99);
  EXPECT_EQ(Dump(), before);
  EXPECT_TRUE(droppedProfiles.empty());
}

}  // namespace
}  // namespace talmaro::test
