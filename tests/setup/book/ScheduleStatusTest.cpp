// The schedule events view: occurrences merged with stored events, the
// marks on events the rule does not yield, and the view's window settings.

#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <algorithm>

#include "common/cdsIni.h"
#include "setup/book/uScheduleStatus.h"
#include "support/ScriptedDialogs.h"
#include "support/TimeZoneScope.h"
#include "support/db/BookTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// Checks how GenerateScheduleEvents joins the occurrences computed from a schedule's rule with the
// rows held in ScheduleStatus, and how the view shows the result. Hourly writes the rule and
// Stored the rows, and the tests pass a fixed current time so that the expected counts can be
// worked out by hand. Stored rows match an occurrence by their start; one without a match stays in
// the list with Ok false. Only the view test depends on the real clock, and it places its schedule
// around today.
class ScheduleStatus : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    // Keeps the view's window settings out of the registry of the machine that runs the tests.
    settings.SaveInRegistry = false;
    Exec("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (1, 1, 'In'), (2, 2, 'Out')");
    Exec("INSERT INTO Salvos (IdSalvo, Name) VALUES (5, 'Evening')");
    Exec(
        "INSERT INTO ScheduleObject (IdObject, InputLine, OutputLine, IdSalvo) VALUES (1, 1, 2, NULL), (2, NULL, NULL, "
        "5)");
  }
  // An hourly crosspoint schedule from Start, ten minutes long.
  void Hourly(int id, const QDateTime& start, QVariant idObject = 1) {
    // The interval is held as a date-time whose time part is the one hour. The rule is valid for
    // one year from its start, so every date used in these tests lies inside it.
    ExecSql(Book(),
            "INSERT INTO Schedule (IdSchedule, Name, ValidStartTime, ValidEndTime, ActionStartTime, ActionEndTime, "
            "TimerType, IntervalDay, IntervalHour, ConflictAction, ObjectType, IdObject) "
            "VALUES (?, 'Hourly', ?, ?, ?, ?, 1, 0, ?, 2, 1, ?)",
            {id, start, start.addYears(1), start, start.addSecs(600), QDateTime(QDate(1899, 12, 30), QTime(1, 0)),
             idObject});
  }
  void Stored(int schedule, const QString& name, const QDateTime& start, int objectType = 2, int idObject = 2) {
    // Hold is stored as -1 and must read as true. The row defaults to the salvo object although
    // the schedule is a crosspoint, which shows whose action a merged event takes.
    ExecSql(Book(),
            "INSERT INTO ScheduleStatus (IdSchedule, Name, Hold, ActionStartTime, ActionEndTime, ConflictAction, "
            "ObjectType, IdObject) VALUES (?, ?, -1, ?, ?, 0, ?, ?)",
            {schedule, name, start, start.addSecs(60), objectType, idObject});
  }
  TdsIni settings;
  // Half past the hour, so the first hourly occurrence to come is at 13:00.
  const QDateTime now{QDate(2027, 3, 10), QTime(12, 30)};
};

TEST_F(ScheduleStatus, OccurrencesMergedWithStoredEvents) {
  Hourly(1, QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
  Stored(1, "kept", QDateTime(QDate(2027, 3, 10), QTime(15, 0)));
  Stored(1, "moved", QDateTime(QDate(2027, 3, 10), QTime(15, 30)));
  // This start is 26.5 hours before now and is still listed with one day back, so that limit does
  // not cut at the present time of day. The rule would yield 10:00 as well, but occurrences are
  // made only from now on, so the event stays marked.
  Stored(1, "started", QDateTime(QDate(2027, 3, 9), QTime(10, 0)), 1, 1);
  Stored(1, "too old", QDateTime(QDate(2027, 3, 5), QTime(10, 0)));
  // The window reads days back, days ahead and the highest number of occurrences. One day ahead
  // gives 24 occurrences, and the two unmatched events make 26.
  const std::vector<TStatusEvent> events = GenerateScheduleEvents(Book(), 1, {1, 1, 250}, now);
  // 13:00 today to 12:00 tomorrow, the one at 15:00 merged, and two marked.
  ASSERT_EQ(events.size(), 26u);
  EXPECT_EQ(events[0].Name, "started");
  EXPECT_FALSE(events[0].Ok);
  // Stored events join the line names without blanks, occurrences with them, as in the check of
  // the next event's detail.
  EXPECT_EQ(events[0].Detail, "In=>Out");
  EXPECT_EQ(events[1].Start, QDateTime(QDate(2027, 3, 10), QTime(13, 0)));
  EXPECT_TRUE(events[1].Ok);
  // An occurrence with no stored event has no name of its own, not even the schedule's, while
  // conflict action and object type come from the schedule.
  EXPECT_EQ(events[1].Name, "");
  EXPECT_FALSE(events[1].Hold);
  EXPECT_EQ(events[1].ConflictAction, 2);
  EXPECT_EQ(events[1].ObjectType, 1);
  EXPECT_EQ(events[1].Detail, "In => Out");
  EXPECT_EQ(events[1].End, QDateTime(QDate(2027, 3, 10), QTime(13, 10)));
  EXPECT_EQ(events[3].Name, "kept");
  EXPECT_TRUE(events[3].Ok);
  EXPECT_TRUE(events[3].Hold);
  // A merged event shows the action of its stored row, here the salvo, not the schedule's
  // crosspoint.
  EXPECT_EQ(events[3].Detail, "Evening");
  EXPECT_EQ(events[4].Name, "moved");
  EXPECT_FALSE(events[4].Ok);
  EXPECT_EQ(events.back().Start, QDateTime(QDate(2027, 3, 11), QTime(12, 0)));

  // At most Events occurrences; every stored event in the range stays.
  EXPECT_EQ(GenerateScheduleEvents(Book(), 1, {1, 1, 3}, now).size(), 5u);
  // Five days back reach the old one; nothing ahead leaves no occurrence.
  EXPECT_EQ(GenerateScheduleEvents(Book(), 1, {5, 0, 250}, now).size(), 4u);
}

TEST_F(ScheduleStatus, MissingRowsGiveEmptyTexts) {
  Hourly(1, QDateTime(QDate(2027, 1, 1), QTime(0, 0)), 99);
  Stored(1, "gone salvo", QDateTime(QDate(2027, 3, 10), QTime(13, 0)), 2, 42);
  // Two occurrences, 13:00 and 14:00, the first merged with the stored row. Neither action object
  // exists, so both details are empty and no error is raised.
  const std::vector<TStatusEvent> events = GenerateScheduleEvents(Book(), 1, {1, 1, 2}, now);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Detail, "");
  EXPECT_EQ(events[1].Detail, "");
  EXPECT_EQ(ScheduleActionDetail(Book(), 1, QVariant(), " => "), "");
  // A missing schedule, unlike a missing action object, is an error.
  EXPECT_THROW(GenerateScheduleEvents(Book(), 7, {}, now), EBookError);
}

TEST_F(ScheduleStatus, StoredTimesReadAsLocalTimeAcrossTheChangeOfSummerTime) {
  // Summer time begins on Sunday 28 March 2027 at 02:00 in this zone.
  TimeZoneScope zone("Europe/Berlin");
  Hourly(1, QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
  struct Case {
    const char* name;
    const char* text;  // as the book holds it
    int ok;            // 1: an hourly occurrence starts then; -1: not a local time, not listed
  };
  const Case cases[] = {
      {"winter", "2027-03-27T15:00:00.000", 1},
      {"winter late", "2027-03-27T15:30:00", 0},
      {"skipped hour", "2027-03-28T02:30:00.000", -1},
      {"change day", "2027-03-28T05:00:00.000", 1},
      {"summer", "2027-03-29T09:00:00", 1},
      {"summer with a blank", "2027-03-29 10:00:00", 1},
      {"with an offset", "2027-03-29T11:00:00+02:00", 1},
  };
  for (const Case& c : cases)
    ExecSql(Book(),
            "INSERT INTO ScheduleStatus (IdSchedule, Name, Hold, ActionStartTime, ActionEndTime, ConflictAction, "
            "ObjectType, IdObject) VALUES (1, ?, 0, ?, ?, 0, 1, 1)",
            {QString::fromLatin1(c.name), QString::fromLatin1(c.text), QString::fromLatin1(c.text)});
  // The window runs from the 27th at 12:30 to the 29th at 12:30, so it holds the change of time
  // and every case.
  const QDateTime at(QDate(2027, 3, 28), QTime(12, 30));
  const std::vector<TStatusEvent> events = GenerateScheduleEvents(Book(), 1, {2, 2, 250}, at.addDays(-1));
  for (const Case& c : cases) {
    const QDateTime expected = QVariant(QString::fromLatin1(c.text)).toDateTime();
    const auto e = std::find_if(events.begin(), events.end(),
                                [&](const TStatusEvent& x) { return x.Name == QLatin1String(c.name); });
    // 02:30 does not exist on the day the clocks jump from 02:00 to 03:00, so that row must be
    // left out.
    if (c.ok < 0) {
      EXPECT_EQ(e, events.end()) << c.name;
      continue;
    }
    ASSERT_NE(e, events.end()) << c.name;
    EXPECT_EQ(e->Start, expected) << c.name;
    // Comparing two QDateTime values compares moments, so date and time are checked separately to
    // prove that the event also shows the right local clock time.
    EXPECT_EQ(e->Start.date(), expected.date()) << c.name;
    EXPECT_EQ(e->Start.time(), expected.time()) << c.name;
    // Start and end were stored with the same text; a merged event keeps that stored end instead
    // of the schedule's ten minutes.
    EXPECT_EQ(e->End, expected) << c.name;
    EXPECT_EQ(e->Ok, c.ok == 1) << c.name;
  }
  // Each stored start an occurrence yields is listed once.
  for (size_t i = 1; i < events.size(); ++i) {
    EXPECT_LE(events[i - 1].Start, events[i].Start);
    // Equal neighbours would mean that a stored row failed to merge with its occurrence, for
    // instance after a shift of one hour.
    EXPECT_NE(events[i - 1].Start, events[i].Start);
  }
}

TEST_F(ScheduleStatus, EventsStartingTogetherKeepTheOrderOfTheirStoredTimes) {
  Hourly(1, QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
  // Stored out of order; three start at 15:00, written three ways. As texts
  // the plain one sorts first, then the one that ends later, then the one
  // with milliseconds: the first of them is the occurrence's.
  struct Row {
    const char* name;
    const char* start;
    const char* end;
  };
  const Row rows[] = {
      {"at four", "2027-03-10T16:00:00.000", "2027-03-10T16:10:00.000"},
      {"with milliseconds", "2027-03-10T15:00:00.000", "2027-03-10T15:10:00.000"},
      {"later end", "2027-03-10T15:00:00", "2027-03-10T15:20:00"},
      {"plain", "2027-03-10T15:00:00", "2027-03-10T15:10:00"},
      {"before", "2027-03-10T14:30:00", "2027-03-10T14:40:00"},
  };
  for (const Row& r : rows)
    ExecSql(Book(),
            "INSERT INTO ScheduleStatus (IdSchedule, Name, Hold, ActionStartTime, ActionEndTime, ConflictAction, "
            "ObjectType, IdObject) VALUES (1, ?, 0, ?, ?, 0, 1, 1)",
            {QString::fromLatin1(r.name), QString::fromLatin1(r.start), QString::fromLatin1(r.end)});
  const std::vector<TStatusEvent> events = GenerateScheduleEvents(Book(), 1, {1, 1, 250}, now);
  QStringList named;
  // Unnamed occurrences are skipped, and " ok" is added to a name so that order and marks are
  // compared in one list.
  for (const TStatusEvent& e : events)
    if (!e.Name.isEmpty()) named << e.Name + (e.Ok ? QStringLiteral(" ok") : QString());
  EXPECT_EQ(named, QStringList({"before", "plain ok", "later end", "with milliseconds", "at four ok"}));
  // 24 occurrences, those at 15:00 and 16:00 merged.
  EXPECT_EQ(events.size(), 27u);
  for (size_t i = 1; i < events.size(); ++i) EXPECT_LE(events[i - 1].Start, events[i].Start);
}

TEST_F(ScheduleStatus, StoredValuesMissingOrNotNumbersReadAsEmpty) {
  Hourly(1, QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
  Exec(
      "INSERT INTO ScheduleStatus (IdSchedule, Name, Hold, ActionStartTime, ActionEndTime, ConflictAction, "
      "ObjectType, IdObject) VALUES (1, NULL, 'paused', '2027-03-10T15:30:00', NULL, NULL, 1, NULL)");
  const std::vector<TStatusEvent> events = GenerateScheduleEvents(Book(), 1, {1, 1, 250}, now);
  ASSERT_EQ(events.size(), 25u);
  // 13:00, 14:00 and 15:00 come first, so the row at 15:30 has index 3.
  const TStatusEvent& e = events[3];
  EXPECT_EQ(e.Start, QDateTime(QDate(2027, 3, 10), QTime(15, 30)));
  EXPECT_EQ(e.Name, "");
  // Text that is not a number counts as 0, hence not held.
  EXPECT_FALSE(e.Hold);
  EXPECT_FALSE(e.End.isValid());
  EXPECT_EQ(e.ConflictAction, 0);
  EXPECT_EQ(e.ObjectType, 1);
  EXPECT_EQ(e.Detail, "");
  EXPECT_FALSE(e.Ok);
}

TEST_F(ScheduleStatus, ViewReadsItsWindowAndWritesNothing) {
  // The view works from the current date, so the schedule begins three days ago and has
  // occurrences whenever the test runs.
  const QDateTime start(QDate::currentDate().addDays(-3), QTime(0, 0));
  Hourly(1, start);
  const QString before = Dump();
  OnNextModal([](QWidget* w) {
    auto* view = qobject_cast<TfmScheduleStatus*>(w);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->edPrevDays->value(), 1);
    EXPECT_EQ(view->edNextDays->value(), 1);
    EXPECT_EQ(view->edEvents->value(), 250);
    EXPECT_GT(view->Model()->rowCount(), 3);
    // Changing the number refills the list at once, without a button.
    view->edEvents->setValue(3);
    EXPECT_EQ(view->Model()->rowCount(), 3);
    QTest::keyClick(view->grid, Qt::Key_Return);
  });
  ShowScheduleStatus(*book, settings, 1);
  OnNextModal([](QWidget* w) {
    auto* view = qobject_cast<TfmScheduleStatus*>(w);
    // The 3 set in the first view was not kept, although both views share the same settings
    // object.
    EXPECT_EQ(view->edEvents->value(), 250);
    view->btOK->click();
  });
  ShowScheduleStatus(*book, settings, 1);
  EXPECT_EQ(Dump(), before);
  ShowScheduleStatus(*book, settings, 99);
  // A schedule that does not exist gives one message and no view, so no script is registered for
  // that call.
  EXPECT_EQ(Script().Texts().size(), 1);
}

}  // namespace
}  // namespace talmaro::test
