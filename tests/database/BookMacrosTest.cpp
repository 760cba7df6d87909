// Macros and salvos in the book: new keys, the nested-macro walk, the steps
// that name a line, and the operator program's look-ups.

#include "support/db/BookTestSupport.h"

#include "common/ResourceIds.h"

namespace talmaro::test {
namespace {

class BookMacros : public BookModuleTest {
 protected:
  void Step(int macro, int type, const QString& data, int order = 1) {
    ExecSql(Book(), "INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData, [Order]) VALUES (?, ?, ?, ?)",
            {macro, type, data, order});
  }
};

TEST_F(BookMacros, NewKeysFollowTheHighest) {
  EXPECT_EQ(book->NextMacroId(), 1);
  EXPECT_EQ(book->NextSalvoId(), 1);
  Exec("INSERT INTO Macros (IdMacro, Name) VALUES (1, 'a'), (2, 'b'), (7, 'c')");
  Exec("INSERT INTO Salvos (IdSalvo, Name) VALUES (3, 's')");
  EXPECT_EQ(book->NextMacroId(), 8);
  EXPECT_EQ(book->NextSalvoId(), 4);
}

TEST_F(BookMacros, NestedWalkFindsRootAndEndsOnCycles) {
  Exec(
      "INSERT INTO Macros (IdMacro, Name) VALUES (1, 'A'), (2, 'B'), (3, 'C'), (10, 'D'), (16, 'E'), (20, 'F'), (21, "
      "'G')");
  Step(1, 3, MakeMacroResourceId(2));
  Step(2, 3, MakeMacroResourceId(3));
  EXPECT_TRUE(book->MacroReaches(3, 1));
  EXPECT_FALSE(book->MacroReaches(1, 3));
  // Ids written in hexadecimal.
  Step(10, 3, MakeMacroResourceId(16));
  EXPECT_TRUE(book->MacroReaches(16, 10));
  // A cycle that does not pass through Root: F -> G -> F. The walk ends.
  Step(20, 3, MakeMacroResourceId(21));
  Step(21, 3, MakeMacroResourceId(20));
  Step(21, 3, MakeMacroResourceId(1), 2);
  EXPECT_FALSE(book->MacroReaches(10, 20));
  EXPECT_TRUE(book->MacroReaches(3, 20));
  // A macro that calls itself.
  Step(16, 3, MakeMacroResourceId(16));
  EXPECT_FALSE(book->MacroReaches(1, 16));
}

TEST_F(BookMacros, CrosspointStepsNameTheirLines) {
  Exec("INSERT INTO Macros (IdMacro, Name) VALUES (1, 'A')");
  Step(1, 1, "CR0005000901");
  Step(1, 3, "MC0007", 2);
  EXPECT_TRUE(book->LogicLineUsedInMacros(5));
  EXPECT_TRUE(book->LogicLineUsedInMacros(9));
  EXPECT_FALSE(book->LogicLineUsedInMacros(7));
  EXPECT_FALSE(book->LogicLineUsedInMacros(1));
}

TEST_F(BookMacros, OperatorLookups) {
  Exec("INSERT INTO Macros (IdMacro, Name, AskConfirmation, IdHwAction) VALUES (1, 'A', -1, 41), (2, 'B', 0, 42)");
  Exec(
      "INSERT INTO Salvos (IdSalvo, Name, AskConfirmation, IdHwActionTake, IdHwActionRelease) VALUES (1, 'S', -1, 51, "
      "52)");
  Exec("INSERT INTO MacrosWG (IdMacro, IdWorkingGroup) VALUES (1, 4)");
  EXPECT_TRUE(book->GetAskConfirmation(41, "Macros", "IdHwAction"));
  EXPECT_FALSE(book->GetAskConfirmation(42, "Macros", "IdHwAction"));
  EXPECT_FALSE(book->GetAskConfirmation(99, "Macros", "IdHwAction"));
  EXPECT_TRUE(book->GetAskConfirmation(52, "Salvos", "IdHwActionRelease"));
  // Names other than the ones the main window asks are refused, not run.
  EXPECT_FALSE(book->GetAskConfirmation(41, "Macros; DROP TABLE Macros", "IdHwAction"));
  EXPECT_EQ(Count("SELECT count(*) FROM Macros"), 2);
  EXPECT_EQ(book->GetMacroHwAction(1), 41);
  EXPECT_EQ(book->GetMacroHwAction(9), 0);
  EXPECT_EQ(book->GetMacroWorkingGroup(1), 4);
  EXPECT_EQ(book->GetMacroWorkingGroup(2), -1);
}

}  // namespace
}  // namespace talmaro::test
