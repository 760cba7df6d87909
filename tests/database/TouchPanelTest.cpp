// The touch panel data module: panels, buttons kept in memory until saved,
// users, and the look-ups of a button's actions.

#include "database/udmTouchPanel.h"

#include "database_ui/TouchButton.h"
#include "support/ScriptedDialogs.h"
#include "support/db/BookTestSupport.h"

namespace talmaro::test {
namespace {

// Shared base of the panel tests: gtest builds a new fixture for each test, so a test starts with
// its own module object, and changes made through tp in one test do not reach the next.
class TouchPanelModule : public BookModuleTest {
 protected:
  void SetUp() override {
    // The base fixture comes first because the module is built on the engine that inst provides.
    BookModuleTest::SetUp();
    tp = std::make_unique<TdmTouchPanel>(&inst.Engine());
  }
  // Leaves IDButton and the look fields at the row's defaults; AddButton answers the id under
  // which the new button is then known.
  static TTouchButtonRow Button(const QString& name, int x, int y, int w = 100, int h = 40) {
    TTouchButtonRow r;
    r.ButtonName = name;
    r.XPos = x;
    r.YPos = y;
    r.ButtonWidth = w;
    r.ButtonHeight = h;
    return r;
  }
  // A stored panel with two buttons; answers the panel id.
  int StoredPanel() {
    Exec(
        "INSERT INTO TouchPanel (IDTouchPanel, PanelName, [Position], PanelWidth, PanelHeight, ButtonWidth, "
        "ButtonHeight) VALUES (5, 'Studio', 2, 300, 80, 64, 64)");
    // The two rows differ in size, font and colours, so a test can tell whose look was remembered.
    // Button 11 reaches 4 + 128 = 132 to the right and 3 + 64 = 67 down; button 12 reaches 230 and
    // 33.
    Exec(
        "INSERT INTO TouchPanelButtons (IDTouchPanel, IDButton, ButtonName, WorkMode, XPos, YPos, ButtonWidth, "
        "ButtonHeight, FontSize, FontColor, ButonColor, Priority) VALUES "
        "(5, 11, 'One', 0, 4, 3, 128, 64, 10, 0, 16777215, 0), (5, 12, 'Two', 1, 140, 3, 90, 30, 14, 255, 65280, 1)");
    return 5;
  }
  // Reads the stored rows, not the module's list in memory; sorting by name keeps the answer
  // independent of the order of insertion.
  QString Names() {
    QStringList names;
    QSqlQuery q = OpenSql(Book(), "SELECT ButtonName FROM TouchPanelButtons ORDER BY ButtonName");
    while (q.next()) names << q.value(0).toString();
    return names.join(',');
  }
  std::unique_ptr<TdmTouchPanel> tp;
};

TEST_F(TouchPanelModule, NewPanelIsCurrentWithSquareButtonsAndPostsItsRow) {
  const int id = tp->NewPanel();
  EXPECT_GT(id, 0);
  EXPECT_EQ(tp->GetPanelId(), id);
  EXPECT_TRUE(tp->Editing());
  // The row is already in the book before any post, with the square size set.
  EXPECT_EQ(Count(QString("SELECT count(*) FROM TouchPanel WHERE ButtonWidth = 64 AND ButtonHeight = 64 AND "
                          "IDTouchPanel = %1")
                      .arg(id)),
            1);
  tp->Panel().PanelName = "News";
  tp->Panel().Position = tppBottom;
  tp->PostPanel();
  EXPECT_FALSE(tp->Editing());
  EXPECT_EQ(Count(QString("SELECT count(*) FROM TouchPanel WHERE PanelName = 'News' AND [Position] = 2")), 1);
  // A second post without an edit writes nothing.
  tp->Panel().PanelName = "Other";
  // The first post ended the edit, so this one is ignored and "Other" stays in memory only.
  tp->PostPanel();
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanel WHERE PanelName = 'Other'"), 0);
}

TEST_F(TouchPanelModule, MissingPanelsAreReportedAndLeaveNoPanelCurrent) {
  const int id = StoredPanel();
  // A panel that exists is made current first, so the -1 after the failed SelectPanel shows that
  // it was dropped.
  tp->SetPanelId(id);
  for (const bool select : {true, false}) {
    try {
      if (select)
        tp->SelectPanel(77);
      else
        tp->OpenPanel(77);
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), "Touch Panel not found");
    }
    EXPECT_EQ(tp->GetPanelId(), -1);
    // An opened panel also answers -1, as the first temporary id; GetPanelId is what tells the two
    // cases apart.
    EXPECT_EQ(tp->AddButton(Button("x", 4, 3)), -1);
    EXPECT_FALSE(tp->UpdateButton(11, Button("x", 4, 3)));
    EXPECT_FALSE(tp->MoveButton(11, 4, 3, 20, 20, 0));
  }
}

TEST_F(TouchPanelModule, SelectReadsTheRowWithoutButtonsOrEdit) {
  tp->SelectPanel(StoredPanel());
  EXPECT_EQ(tp->GetPanelId(), 5);
  EXPECT_EQ(tp->Panel().PanelName, "Studio");
  EXPECT_EQ(tp->Panel().Position, tppBottom);
  EXPECT_EQ(tp->Panel().PanelHeight, 80);
  EXPECT_FALSE(tp->Editing());
  EXPECT_TRUE(tp->Buttons().isEmpty());
}

TEST_F(TouchPanelModule, OpenLoadsButtonsAndRemembersTheLastOnesLook) {
  tp->OpenPanel(StoredPanel());
  EXPECT_TRUE(tp->Editing());
  ASSERT_EQ(tp->Buttons().size(), 2);
  // Button 12 comes last both by id and by Priority, so these values hold for either loading
  // order.
  const TLastButtonValues& last = tp->LastButton;
  EXPECT_EQ(
      (std::vector<int>{last.X, last.Y, last.Width, last.Height, last.FontSize, last.FontColor, last.ButtonColor}),
      (std::vector<int>{140, 3, 90, 30, 14, 255, 65280}));
  // New buttons of an opened panel start again at -1.
  EXPECT_EQ(tp->AddButton(Button("n", 4, 80)), -1);
}

TEST_F(TouchPanelModule, NewButtonsGetTemporaryIdsAndKeepThemAfterSaving) {
  tp->NewPanel();
  EXPECT_EQ(tp->AddButton(Button("A", 4, 3)), -1);
  EXPECT_EQ(tp->AddButton(Button("B", 110, 3)), -2);
  EXPECT_EQ(tp->AddButton(Button("C", 4, 50, 300, 60)), -3);
  // LastButton follows each added button, not just those loaded by OpenPanel.
  EXPECT_EQ(tp->LastButton.Width, 300);
  const TTouchExtent extent = tp->SaveButtons();
  EXPECT_EQ(Names(), "A,B,C");
  // The extent is the furthest edge over all buttons, taken per axis: C gives 4 + 300 = 304 and 50
  // + 60 = 110, beyond B's right edge at 210.
  EXPECT_EQ(extent.MaxRight, 304);
  EXPECT_EQ(extent.MaxBottom, 110);
  for (const TTouchButtonRow& r : tp->Buttons()) EXPECT_LT(r.IDButton, 0);
}

TEST_F(TouchPanelModule, DeletedButtonsNeverCountAndStoredOnesAreRemoved) {
  tp->OpenPanel(StoredPanel());
  // Were it counted, this button would push the extent to 1000 and 940. With 12 marked as well,
  // only button 11 is left to give 132 and 67.
  const int fresh = tp->AddButton(Button("Far", 900, 900));
  ASSERT_TRUE(tp->MarkButtonDeleted(fresh));
  ASSERT_TRUE(tp->MarkButtonDeleted(12));
  // An id that is not in the list answers false.
  EXPECT_FALSE(tp->MarkButtonDeleted(99));
  const TTouchExtent extent = tp->SaveButtons();
  EXPECT_EQ(Names(), "One");
  EXPECT_EQ(extent.MaxRight, 132);
  EXPECT_EQ(extent.MaxBottom, 67);
}

TEST_F(TouchPanelModule, StoredButtonsAreWrittenBackAndVanishedOnesSkipped) {
  tp->OpenPanel(StoredPanel());
  TTouchButtonRow changed = Button("Uno", 4, 3);
  changed.WorkMode = twmToggle;
  changed.IdGroup = 3;
  changed.Priority = 99;  // not taken by an update
  ASSERT_TRUE(tp->UpdateButton(11, changed));
  EXPECT_EQ(tp->FindButton(11)->Priority, 0);
  // The last argument is the priority: a move sets it, whereas UpdateButton left the stored 0 in
  // place.
  ASSERT_TRUE(tp->MoveButton(11, 20, 35, 64, 48, 7));
  EXPECT_EQ(tp->LastButton.X, 20);
  EXPECT_EQ(tp->LastButton.Height, 48);
  // The row goes behind the module's back while its list still holds button 12. Saving must pass
  // over it without an error and without inserting it again, hence the single row at the end.
  Exec("DELETE FROM TouchPanelButtons WHERE IDButton = 12");
  tp->SaveButtons();
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanelButtons WHERE IDButton = 11 AND ButtonName = 'Uno' AND WorkMode = 1 "
                  "AND IdGroup = 3 AND XPos = 20 AND YPos = 35 AND ButtonHeight = 48 AND Priority = 7"),
            1);
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanelButtons"), 1);
}

TEST_F(TouchPanelModule, AFailedSaveLeavesTheBookAsItWas) {
  tp->OpenPanel(StoredPanel());
  TTouchButtonRow renamed = Button("Renamed", 4, 3);
  ASSERT_TRUE(tp->UpdateButton(11, renamed));
  tp->AddButton(Button("Refused", 4, 80));
  // Only the insert of "Refused" fails. If the rename of button 11 was written before it, that has
  // to be undone too.
  Exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON TouchPanelButtons WHEN NEW.ButtonName = 'Refused' "
      "BEGIN SELECT RAISE(ABORT, 'refused by the book'); END");
  // Taken once the trigger exists, so that only the save could make the two dumps differ.
  const QString before = Dump();
  EXPECT_THROW(tp->SaveButtons(), EDatabaseError);
  EXPECT_EQ(Dump(), before);
  // The two loaded buttons and the new one stay in memory after the failure.
  EXPECT_EQ(tp->Buttons().size(), 3);
}

// Gives panel 5 rows in each table that a deletion has to clear: two buttons, two users and one
// view link.
class TouchPanelDelete : public TouchPanelModule {
 protected:
  void SetUp() override {
    TouchPanelModule::SetUp();
    StoredPanel();
    Exec("INSERT INTO Views (IdSavedView, Name) VALUES (1, 'v')");
    Exec("INSERT INTO ViewTouchPanel (IdSavedView, idTouchPanel) VALUES (1, 5)");
    Exec("INSERT INTO TouchPanelUsers (IDTouchPanel, IDUser) VALUES (5, 1), (5, 2)");
  }
  // Starts at 1 + 2 + 2 + 1 = 6 and reaches 0 only when all four tables are empty. The view in
  // Views is not counted, just its link to the panel.
  int Rows() {
    return Count(
        "SELECT (SELECT count(*) FROM TouchPanel) + (SELECT count(*) FROM TouchPanelButtons) + "
        "(SELECT count(*) FROM TouchPanelUsers) + (SELECT count(*) FROM ViewTouchPanel)");
  }
};

TEST_F(TouchPanelDelete, CancelKeepsEverythingAndYesRemovesAllFour) {
  // Scripts the reply to the confirmation; DeletePanel hands the same result back to its caller.
  Script().answers = {mrCancel};
  EXPECT_EQ(tp->DeletePanel(5), mrCancel);
  EXPECT_EQ(Rows(), 6);
  ASSERT_EQ(Script().shown.size(), 1u);
  EXPECT_EQ(Script().shown[0].text, "Really Delete Touch Panel?");
  EXPECT_EQ(Script().shown[0].buttons, mbYes | mbCancel);
  Script().answers = {mrYes};
  EXPECT_EQ(tp->DeletePanel(5), mrYes);
  EXPECT_EQ(Rows(), 0);
}

TEST_F(TouchPanelDelete, AFailureDeletesNothing) {
  // Refuses the panel's own row, so any buttons, users or view links deleted before it must come
  // back for the count to stay at 6.
  Exec("CREATE TRIGGER keep BEFORE DELETE ON TouchPanel BEGIN SELECT RAISE(ABORT, 'kept'); END");
  Script().answers = {mrYes};
  EXPECT_THROW(tp->DeletePanel(5), EDatabaseError);
  EXPECT_EQ(Rows(), 6);
}

TEST_F(TouchPanelDelete, UsersAreGrantedOnceAndOtherFailuresShowTheirReason) {
  tp->RemoveUser(1);  // no current panel: nothing
  tp->AddUser(3);
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanelUsers"), 2);
  tp->SetPanelId(5);
  tp->AddUser(3);
  tp->RemoveUser(1);
  // One user added and one removed gives 2 again, so the total alone proves nothing; the next
  // query checks that users 2 and 3 are the ones left.
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanelUsers"), 2);
  EXPECT_EQ(Count("SELECT count(*) FROM TouchPanelUsers WHERE IDUser IN (2, 3)"), 2);
  try {
    tp->AddUser(2);
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "User already exists on TouchPanel");
  }
  // SQLite reports RAISE(ABORT) as a constraint failure, as it does a duplicate key, so this
  // checks that AddUser does not take such a refusal for a user who already exists.
  Exec("CREATE TRIGGER full BEFORE INSERT ON TouchPanelUsers BEGIN SELECT RAISE(ABORT, 'panel full'); END");
  Exec("CREATE TRIGGER held BEFORE DELETE ON TouchPanelUsers BEGIN SELECT RAISE(ABORT, 'user held'); END");
  for (const auto& [what, run] : std::vector<std::pair<QString, std::function<void()>>>{
           {"panel full", [&] { tp->AddUser(9); }}, {"user held", [&] { tp->RemoveUser(2); }}}) {
    try {
      run();
      ADD_FAILURE() << "no error for " << what.toStdString();
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message().contains(what)) << e.Message().toStdString();
      EXPECT_FALSE(e.Message().contains("already exists"));
    }
  }
}

TEST_F(TouchPanelModule, ActionLookupsGiveHardwareNumbersAndNames) {
  Exec("INSERT INTO Macros (IdMacro, Name, IdHwAction) VALUES (1, 'Mac', 41), (2, 'Fresh', NULL)");
  // A salvo carries two actions, so the type picks the column: 51 for take, 52 for release.
  Exec("INSERT INTO Salvos (IdSalvo, Name, IdHwActionTake, IdHwActionRelease) VALUES (3, 'Sal', 51, 52)");
  struct Case {
    int type, id, number;
    const char* name;
  } const cases[] = {
      {tatExecMacro, 1, 41, "Mac"},
      {tatTakeSalvo, 3, 51, "Sal"},
      {tatReleaseSalvo, 3, 52, "Sal"},
      {tatExecMacro, 2, -1, ""},  // not yet generated
      {tatExecMacro, 9, -1, ""},  // deleted since
      {7, 1, -1, ""},             // unknown type
  };
  for (const Case& c : cases) {
    // Starts non-empty to show that a failed look-up clears the name. Macro 2 does have a name,
    // "Fresh", but without a hardware action it too gives -1 and an empty string.
    QString name = "stale";
    EXPECT_EQ(GetTouchButtonAction(&inst.Engine(), c.type, c.id, name), c.number) << c.type << "/" << c.id;
    EXPECT_EQ(name, c.name);
  }
  // The text brings its own trailing space, so a name can be appended directly; an unknown type
  // gives an empty text.
  EXPECT_EQ(TouchActionTypeText(tatTakeSalvo) + "Sal", "Take Salvo Sal");
  EXPECT_EQ(TouchActionTypeText(-1), "");
}

TEST(TouchButtons, RowsRoundTripAndTheListOwnsItsButtons) {
  TTouchButtonRow row;
  // A negative id, as unsaved buttons have, must work in FindById like a stored one.
  row.IDButton = -4;
  row.ButtonName = "On air";
  row.WorkMode = twmToggle;
  row.ButonColor = 0x123456;
  row.IdGroup = 2;
  row.Priority = -1;
  TTouchButtonList list;
  TTouchButton* b = list.Add(TTouchButton::FromRow(row));
  EXPECT_EQ(b->List, &list);
  EXPECT_EQ(b->ButtonColor, 0x123456);
  const TTouchButtonRow back = b->ToRow();
  // The colour passes through two spellings, ButonColor in the row and ButtonColor in the button,
  // so both directions are checked.
  EXPECT_EQ(back.ButonColor, 0x123456);
  EXPECT_EQ(back.IdGroup, 2);
  EXPECT_EQ(back.Priority, -1);
  EXPECT_EQ(list.FindById(-4), b);
  EXPECT_TRUE(list.Remove(b));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.FindById(-4), nullptr);
}

}  // namespace
}  // namespace talmaro::test
