// The schedule settings editor: masks and interval, the balloon checks, the
// schedule and its action row written together, and the dialog in its
// modes.

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "setup/book/uLVCScheduleSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/TestUtil.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"
#include "ui/LayoutCheck.h"

namespace talmaro::test {
namespace {

// Checks the schedule editor from the inside out: first the plain value functions and
// ValidateSchedule, then SaveSchedule and LoadSchedule against a test book, and last the dialog
// that joins them. Most cases start from the record Valid() returns and change only what they are
// about, so a failure points at one rule. The dialog tests register their script with OnNextModal
// before ShowScheduleSettings, because the script has to act while that call is still running.
// Whole-book dumps taken before and after prove that refused or cancelled edits write nothing.
TEST(ScheduleValues, MasksAndInterval) {
  std::array<bool, 12> months{};
  months[0] = months[11] = true;
  // Index i of the array sets bit i, so the first and the last month give 1 + 2048 = 2049.
  EXPECT_EQ(MonthMask(months), 2049);
  std::array<bool, 7> days{};
  days[0] = days[6] = true;
  // The same rule over seven days: bits 0 and 6 give 1 + 64 = 65.
  EXPECT_EQ(WeekdayMask(days), 65);
  struct Case {
    int days;
    QTime hour;
    qint64 seconds;
  };
  // Days take precedence and the hour counts only when days is 0: two days with 05:00 still give 2
  // * 86400 = 172800, not 190800. Both at zero give 0, the value the balloon checks refuse.
  for (const Case& c : std::vector<Case>{{0, QTime(1, 30), 5400},
                                         {2, QTime(0, 0), 172800},
                                         {2, QTime(5, 0), 172800},
                                         {0, QTime(0, 0), 0},
                                         {0, QTime(23, 59, 59), 86399}})
    EXPECT_EQ(IntervalSeconds(c.days, c.hour), c.seconds) << c.days;
}

// A schedule that passes every check: daily, one hour long, in 2027.
TScheduleFields Valid() {
  // Timer type and object type keep their defaults here, and the tests below rely on these being
  // the simple timer and the crosspoint.
  TScheduleFields f;
  f.Name = "Morning";
  f.ValidStart = QDateTime(QDate(2027, 1, 1), QTime(0, 0));
  f.ValidEndDate = QDate(2027, 12, 31);
  // Date and time of the valid end are separate fields; ValidEnd() joins them, here to 31 December
  // 2027 at 23:00.
  f.ValidEndTime = QTime(23, 0);
  f.ActionStart = QDateTime(QDate(2027, 1, 2), QTime(8, 0));
  f.ActionEnd = QDateTime(QDate(2027, 1, 2), QTime(9, 0));
  // One day is well above the one hour the action lasts, so the check of length against interval
  // passes until a case shortens the interval.
  f.IntervalDay = 1;
  return f;
}

// Each case lists the exact controls that get a balloon, in order; an extra, missing or repeated
// balloon fails it. The case that moves the action's end to the valid end also makes the action
// far longer than its one-day interval, yet just one balloon on the action panel is expected.
TEST(ScheduleValues, BalloonChecks) {
  using B = TScheduleBalloon;
  struct Case {
    const char* what;
    std::function<void(TScheduleFields&)> change;
    std::vector<B::TControl> controls;
  };
  const std::vector<Case> cases{
      {"valid", [](TScheduleFields&) {}, {}},
      {"blank name", [](TScheduleFields& f) { f.Name = " "; }, {B::bcName}},
      {"no valid end date", [](TScheduleFields& f) { f.ValidEndDate = QDate(); }, {B::bcValidEnd}},
      {"valid end before its start",
       [](TScheduleFields& f) { f.ValidEndDate = QDate(2026, 12, 31); },
       {B::bcValidEnd, B::bcValidPanel}},
      {"action end before its start",
       [](TScheduleFields& f) { f.ActionEnd = f.ActionStart.addSecs(-1); },
       {B::bcActionEnd}},
      {"action starts before the valid period",
       [](TScheduleFields& f) { f.ActionStart = QDateTime(QDate(2026, 12, 31), QTime(23, 0)); },
       {B::bcValidPanel, B::bcActionPanel}},
      {"action ends on the valid end", [](TScheduleFields& f) { f.ActionEnd = f.ValidEnd(); }, {B::bcActionPanel}},
      {"monthly without a month", [](TScheduleFields& f) { f.TimerType = stMonthly; }, {B::bcOctober}},
      {"days of week without a day", [](TScheduleFields& f) { f.TimerType = stWeekdays; }, {B::bcSaturday}},
      {"days of week with one",
       [](TScheduleFields& f) {
         f.TimerType = stWeekdays;
         // One ticked day is enough, whichever it is.
         f.Days[5] = true;
       },
       {}},
      {"simple with no interval", [](TScheduleFields& f) { f.IntervalDay = 0; }, {B::bcDays}},
      {"action longer than the interval",
       [](TScheduleFields& f) {
         // With days at 0 the half hour becomes the interval, 1800 seconds, while the action still
         // lasts 3600.
         f.IntervalDay = 0;
         f.IntervalHour = QTime(0, 30);
       },
       {B::bcActionPanel}},
      {"action as long as the interval",
       [](TScheduleFields& f) {
         // The boundary of the same check: 3600 seconds of action in an interval of 3600 is
         // allowed, so the comparison must be strict.
         f.IntervalDay = 0;
         f.IntervalHour = QTime(1, 0);
       },
       {}},
      {"several at once",
       [](TScheduleFields& f) {
         // Two unrelated mistakes show that validation goes on after the first refusal and reports
         // both.
         f.Name.clear();
         f.IntervalDay = 0;
       },
       {B::bcName, B::bcDays}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh record for every case keeps one case's change out of the next.
    TScheduleFields f = Valid();
    c.change(f);
    std::vector<B::TControl> controls;
    for (const B& b : ValidateSchedule(f)) controls.push_back(b.Control);
    EXPECT_EQ(controls, c.controls);
  }
  TScheduleFields f = Valid();
  f.IntervalDay = 0;
  // The size is asserted first, since the two lines below index element 0 and would read past the
  // end of an empty result.
  ASSERT_EQ(ValidateSchedule(f).size(), 1u);
  EXPECT_EQ(ValidateSchedule(f)[0].Text, "Interval cannot be 0 seconds");
  EXPECT_EQ(ValidateSchedule(f)[0].Title, "Invalid interval");
}

// Adds a small set of groups, lines, a salvo and a macro to the book of the base fixture. The
// salvo belongs to group 2 only and the macro to group 1 only, so the group and item ids used in
// the cases have to match these rows.
class ScheduleSettings : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    Exec("INSERT INTO WorkingGroup (IdWorkingGroup, Name) VALUES (1, 'News'), (2, 'Sport')");
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (1, 1, 'In'), (2, 2, 'Out'), "
        "(3, 9, 'Test'), (4, 2, 'Out 2')");
    Exec("INSERT INTO LogicLinesWG (IdLogicLine, IdWorkingGroup) VALUES (1, 1), (2, 1), (3, 1), (4, 2), (3, 2)");
    Exec("INSERT INTO Salvos (IdSalvo, Name) VALUES (5, 'Evening')");
    Exec("INSERT INTO SalvosWG (IdSalvo, IdWorkingGroup) VALUES (5, 2)");
    Exec("INSERT INTO Macros (IdMacro, Name) VALUES (6, 'Lights')");
    Exec("INSERT INTO MacrosWG (IdMacro, IdWorkingGroup) VALUES (6, 1)");
  }
  // Returns the action row of a schedule as eleven values in the order of the SELECT, parted by
  // blanks, with "-" for NULL. A salvo release reads "2 5 - - - - - - 0 - -": group 2, salvo 5,
  // Connected 0.
  QString Object(int idSchedule) {
    QSqlQuery q = OpenSql(Book(),
                          "SELECT O.IdSalvoGroup, O.IdSalvo, O.IdMacroGroup, O.IdMacro, O.InputGroup, O.InputLine, "
                          "O.OutputGroup, O.OutputLine, O.Connected, O.Protect, O.IdIOResource FROM Schedule S JOIN "
                          "ScheduleObject O ON O.IdObject = S.IdObject WHERE S.IdSchedule = ?",
                          {idSchedule});
    // The inner join finds nothing if either the schedule or its action row is missing, so "none"
    // differs from a row made up only of NULLs.
    if (!q.next()) return "none";
    QStringList parts;
    for (int i = 0; i < 11; ++i) parts << (q.value(i).isNull() ? "-" : q.value(i).toString());
    return parts.join(' ');
  }
  QVariant Field(int idSchedule, const QString& column) {
    // A column name cannot be bound as a parameter, so it goes into the text of the statement;
    // only the id is bound.
    return SqlValue(Book(), QString("SELECT %1 FROM Schedule WHERE IdSchedule = ?").arg(column), {idSchedule});
  }
};

// Besides its own values, most cases fill in a field of another kind, which must come out as NULL
// in the action row. The cases run in order on a fresh book and so get the ids 1 to 4, which the
// checks after the loop use.
TEST_F(ScheduleSettings, KindsWriteOnlyTheirFields) {
  struct Case {
    const char* what;
    std::function<void(TScheduleFields&)> change;
    QString object;
  };
  const std::vector<Case> cases{
      {"crosspoint without an input line",
       [](TScheduleFields& f) {
         // The input group is kept although no input line is chosen; only the line itself becomes
         // NULL.
         f.InputGroup = 1;
         f.OutputGroup = 1;
         f.OutputLine = 2;
         f.Connected = 0;
         f.Protect = 1;
         // Belongs to the salvo kind, so a crosspoint must not store it.
         f.Salvo = 5;
       },
       "- - - - 1 - 1 2 0 1 -"},
      {"salvo release",
       [](TScheduleFields& f) {
         f.ObjectType = sokSalvo;
         f.SalvoGroup = 2;
         f.Salvo = 5;
         // Take or release shares the Connected column with the crosspoint, where false is written
         // as 0.
         f.SalvoTake = false;
         f.InputLine = 1;
       },
       "2 5 - - - - - - 0 - -"},
      {"macro",
       [](TScheduleFields& f) {
         f.ObjectType = sokMacro;
         f.MacroGroup = 1;
         f.Macro = 6;
       },
       "- - 1 6 - - - - - - -"},
      {"alarm",
       [](TScheduleFields& f) {
         // An alarm still gets an action row, only with every column NULL; a missing row would
         // read "none".
         f.IsAlarm = true;
         f.Macro = 6;
         f.InputLine = 1;
       },
       "- - - - - - - - - - -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TScheduleFields f = Valid();
    c.change(f);
    // An id of -1 asks for a new schedule, and SaveSchedule puts the id it was given into the
    // variable.
    int id = -1;
    QString error;
    ASSERT_TRUE(SaveSchedule(Book(), id, f, error)) << error.toStdString();
    EXPECT_EQ(Object(id), c.object);
    // Read back as written.
    const TScheduleFields back = LoadSchedule(Book(), id);
    EXPECT_EQ(back.Name, "Morning");
    EXPECT_EQ(back.ValidEnd(), f.ValidEnd());
    EXPECT_EQ(back.IsAlarm, f.IsAlarm);
  }
  // The alarm schedule has no kind; the macro's end is its start.
  EXPECT_TRUE(Field(4, "ObjectType").isNull());
  EXPECT_NE(Field(4, "isAlarm").toInt(), 0);
  // Schedule 3 is the macro case. It was saved with an end of 09:00 and loads with 08:00, its
  // start.
  EXPECT_EQ(LoadSchedule(Book(), 3).ActionEnd, Valid().ActionStart);
}

TEST_F(ScheduleSettings, StoredScheduleWithoutItsActionIsNotSavedHalfway) {
  TScheduleFields f = Valid();
  int id = -1;
  QString error;
  ASSERT_TRUE(SaveSchedule(Book(), id, f, error));
  // Leaves the schedule row pointing at an action that no longer exists.
  Exec("DELETE FROM ScheduleObject");
  const QString before = Dump();
  f.Name = "Changed";
  EXPECT_FALSE(SaveSchedule(Book(), id, f, error));
  EXPECT_FALSE(error.isEmpty());
  // The new name must not have reached the Schedule table either: both rows are written, or
  // neither.
  EXPECT_EQ(Dump(), before);
  // Loading it still works, without a target.
  EXPECT_EQ(LoadSchedule(Book(), id).InputLine, -1);
  int gone = 99;
  // An id that no schedule has makes the save return false, while loading it throws.
  EXPECT_FALSE(SaveSchedule(Book(), gone, f, error));
  EXPECT_THROW(LoadSchedule(Book(), 99), EBookError);
  // A failing write leaves the book as it was.
  Exec("CREATE TRIGGER NoSchedules BEFORE INSERT ON Schedule BEGIN SELECT RAISE(ABORT, 'full'); END");
  // The trigger stops inserts only, so a new schedule is needed to reach it. An action row
  // inserted before the refusal would show up in the dump below.
  int fresh = -1;
  EXPECT_FALSE(SaveSchedule(Book(), fresh, f, error));
  EXPECT_EQ(Dump(), before);
}

TEST_F(ScheduleSettings, NewScheduleDialogRulesAndSave) {
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmLVCScheduleSettings*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->lbTitle->text(), "<  >");
    // This default is the entry that is stored as ConflictAction 1, checked after the save.
    EXPECT_EQ(dialog->cbConflict->currentText(), "Cancel");
    EXPECT_EQ(dialog->cbCrossAction->currentText(), "Connect");
    EXPECT_EQ(dialog->cbProtect->currentText(), "No Change");
    // The valid end starts empty; its calendar opens on the valid start's
    // month, and leaves it empty.
    dialog->edValidStartDate->setDate(QDate(2020, 5, 10));
    EXPECT_EQ(dialog->edValidEndDate->text().trimmed(), "");
    // The click lands six pixels from the right edge to hit the drop-down arrow; in the middle of
    // the field it would not open the calendar.
    QTest::mouseClick(dialog->edValidEndDate, Qt::LeftButton, Qt::NoModifier,
                      QPoint(dialog->edValidEndDate->width() - 6, dialog->edValidEndDate->height() / 2));
    QCalendarWidget* calendar = dialog->edValidEndDate->calendarWidget();
    EXPECT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }));
    EXPECT_EQ(calendar->yearShown(), 2020);
    EXPECT_EQ(calendar->monthShown(), 5);
    // The popup is closed without a date being picked, so the field must still be empty.
    calendar->window()->hide();
    EXPECT_EQ(dialog->edValidEndDate->text().trimmed(), "");
    // OK with nothing filled in: no name, no valid end, no interval. Every
    // refusal shows at once, in the order of the fields, the name first
    // and ready to be typed.
    dialog->btOK->click();
    std::vector<TScheduleBalloon::TControl> controls;
    for (const TScheduleBalloon& b : dialog->Balloons()) controls.push_back(b.Control);
    EXPECT_EQ(controls, (std::vector<TScheduleBalloon::TControl>{TScheduleBalloon::bcName, TScheduleBalloon::bcValidEnd,
                                                                 TScheduleBalloon::bcDays}));
    std::vector<QFrame*> tips = dialog->BalloonTips();
    ASSERT_EQ(tips.size(), 3u);
    const auto text = [](QFrame* tip, const char* part) {
      return tip->findChild<QLabel*>(QString::fromLatin1(part))->text();
    };
    EXPECT_EQ(text(tips[0], "title"), "<b>Invalid name</b>");
    EXPECT_EQ(text(tips[0], "text"), "Schedule name is required");
    EXPECT_EQ(text(tips[1], "text"), "A valid end date is required");
    EXPECT_EQ(text(tips[2], "text"), "Interval cannot be 0 seconds");
    EXPECT_EQ(dialog->focusWidget(), dialog->edName);
    // Every pair is compared once, because overlapping balloons would hide each other's text.
    for (size_t i = 0; i < tips.size(); ++i)
      for (size_t j = i + 1; j < tips.size(); ++j)
        EXPECT_FALSE(tips[i]->geometry().intersects(tips[j]->geometry())) << i << " " << j;
    // A balloon closes on its button; the next OK shows those still due.
    tips[0]->findChild<QToolButton*>("close")->click();
    EXPECT_EQ(dialog->BalloonTips().size(), 2u);
    // Gives the name a value, so the next OK has one refusal fewer and the focus moves on to the
    // valid end.
    QTest::keyClicks(dialog->edName, "x");
    dialog->btOK->click();
    ASSERT_EQ(dialog->BalloonTips().size(), 2u);
    EXPECT_EQ(text(dialog->BalloonTips()[0], "text"), "A valid end date is required");
    EXPECT_EQ(dialog->focusWidget(), dialog->edValidEndDate);
    // The name typed further down would otherwise be added to this "x" and the saved name would
    // not match.
    dialog->edName->clear();
    // The interval rules.
    dialog->edHour->setTime(QTime(1, 30));
    // Days and hour exclude each other: setting two days clears 01:30, and setting 02:00
    // afterwards clears the days. The 02:00 stays and is what the saved schedule reads back.
    dialog->edDays->setValue(2);
    EXPECT_EQ(dialog->edHour->time(), QTime(0, 0));
    dialog->edHour->setTime(QTime(2, 0));
    EXPECT_EQ(dialog->edDays->value(), 0);
    // The macro rule: the end follows the start.
    dialog->cbAction->setCurrentIndex(2);
    EXPECT_FALSE(dialog->edEndTime->isEnabled());
    dialog->edStartTime->setTime(QTime(7, 15));
    EXPECT_EQ(dialog->edEndTime->time(), QTime(7, 15));
    dialog->cbMacro->setCurrentIndex(0);
    // Output groups: the first lists test lines, another group does not.
    dialog->cbAction->setCurrentIndex(0);
    EXPECT_NE(dialog->cbOutputLine->findText("Test"), -1);
    const int sport = dialog->cbOutputGroup->findText("Sport");
    dialog->cbOutputGroup->setCurrentIndex(sport);
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the signal
    // is sent by hand to make the dialog refill the lines.
    Q_EMIT dialog->cbOutputGroup->activated(sport);
    EXPECT_EQ(dialog->cbOutputLine->findText("Test"), -1);
    dialog->cbAction->setCurrentIndex(2);
    QTest::keyClicks(dialog->edName, "Lights on");
    // The action's date is never set in this test, so the valid period is made wide enough to hold
    // the one the dialog starts with.
    dialog->edValidStartDate->setDate(QDate(2020, 1, 1));
    dialog->edValidEndDate->setDate(QDate(2099, 1, 1));
    dialog->btOK->click();
    EXPECT_TRUE(dialog->Balloons().empty());
  });
  EXPECT_TRUE(ShowScheduleSettings(*book, -1, false, false));
  // The call reports only that something was saved, so the new row is found by its highest id.
  const int id = SqlValue(Book(), "SELECT MAX(IdSchedule) FROM Schedule").toInt();
  EXPECT_EQ(Field(id, "Name").toString(), "Lights on");
  EXPECT_EQ(Field(id, "ObjectType").toInt(), sokMacro);
  EXPECT_EQ(Field(id, "ConflictAction").toInt(), 1);
  EXPECT_EQ(Object(id), "- - 1 6 - - - - - - -");
  const TScheduleFields back = LoadSchedule(Book(), id);
  EXPECT_EQ(back.ActionEnd, back.ActionStart);
  EXPECT_EQ(back.IntervalHour, QTime(2, 0));
}

TEST_F(ScheduleSettings, StoredScheduleReadOnlyAndAlarmModes) {
  TScheduleFields f = Valid();
  f.ObjectType = sokSalvo;
  f.SalvoGroup = 2;
  f.Salvo = 5;
  f.SalvoTake = false;
  f.TimerType = stMonthly;
  f.Months[9] = true;
  int id = -1;
  QString error;
  ASSERT_TRUE(SaveSchedule(Book(), id, f, error));
  const QString before = Dump();
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmLVCScheduleSettings*>(w);
    EXPECT_EQ(dialog->lbTitle->text(), "< Morning >");
    EXPECT_EQ(dialog->cbSalvo->currentText(), "Evening");
    EXPECT_EQ(dialog->cbSalvoAction->currentText(), "Disconnect");
    EXPECT_TRUE(dialog->cbMonths[9]->isChecked());
    EXPECT_FALSE(dialog->paIdent->isEnabled());
    EXPECT_FALSE(dialog->btCancel->isVisible());
    EXPECT_FALSE(dialog->tsTimer->isTabVisible(0));
    EXPECT_TRUE(dialog->tsTimer->isTabVisible(1));
    // setText works on a disabled field too, so there is a change that OK could wrongly save.
    dialog->edName->setText("Changed");
    dialog->btOK->click();
  });
  // In read-only mode even OK gives false, since nothing was saved.
  EXPECT_FALSE(ShowScheduleSettings(*book, id, true, false));
  EXPECT_EQ(Dump(), before);

  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmLVCScheduleSettings*>(w);
    EXPECT_TRUE(dialog->lbAlarmNote->isVisible());
    EXPECT_FALSE(dialog->paAction->isVisible());
    dialog->edName->setText("Changed");
    // Escape leaves the dialog with a changed name pending, which must be dropped.
    QTest::keyClick(w, Qt::Key_Escape);
  });
  EXPECT_FALSE(ShowScheduleSettings(*book, id, false, true));
  EXPECT_EQ(Dump(), before);
  // An id without a schedule gives false rather than an exception.
  EXPECT_FALSE(ShowScheduleSettings(*book, 99, true, false));
}

// The action's fields take their own height: a macro's two fields leave no
// empty block where a crosspoint's six stand, and the six show whole again.
TEST_F(ScheduleSettings, ActionTakesTheHeightOfItsOwnFields) {
  TfmLVCScheduleSettings dialog(*book, -1, false, false);
  dialog.show();
  // Heights mean something only once the window is shown and laid out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ASSERT_EQ(dialog.cbAction->currentIndex(), 0);
  const int crosspoint = dialog.pgAction->height();
  dialog.cbAction->setCurrentIndex(2);
  // The layout settles through posted events, so the height is polled instead of read once; two
  // pixels of slack are allowed.
  EXPECT_TRUE(WaitUntil([&] {
    return dialog.pgAction->height() <= dialog.pgAction->currentWidget()->sizeHint().height() + 2;
  })) << dialog.pgAction->height()
      << " for fields of " << dialog.pgAction->currentWidget()->sizeHint().height();
  EXPECT_LT(dialog.pgAction->height(), crosspoint);
  dialog.cbAction->setCurrentIndex(0);
  // Going back must restore the exact first height, which shows that the shrinking left no limit
  // behind.
  EXPECT_TRUE(WaitUntil([&] { return dialog.pgAction->height() == crosspoint; }))
      << dialog.pgAction->height() << " instead of " << crosspoint;
  EXPECT_TRUE(CheckLayout(dialog).isEmpty());
}

}  // namespace
}  // namespace talmaro::test
