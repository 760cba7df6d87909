// The schedules step: timed schedules, alarm timers and kept occurrences,
// built at the tests' fixed "now" (2026-06-15 12:00).

#include "GeneratorTestSupport.h"

#include "setup/config/udmGenerateMXActions.h"

namespace talmaro::test {
namespace {

class GenerateSchedulesTest : public GeneratorTest {
 protected:
  void SetUp() override { fx.BuildScheduleFrame(); }

  // The scheduler.cfg item of that schedule name.
  const TMxSchedule* Item(const TdmGenerateMXConfig& gen, const char* name) {
    const int id =
        fx.ValueB(QStringLiteral("SELECT IdSchedule FROM Schedule WHERE Name = ?"), {QString::fromLatin1(name)})
            .toInt();
    for (const TMxScheduleList* list : {static_cast<const TMxScheduleList*>(gen.Schedules()),
                                        static_cast<const TMxScheduleList*>(gen.EventSchedules())})
      for (int i = 0; i < list->Count(); ++i)
        if ((*list)[i].IdSchedule == id) return &(*list)[i];
    ADD_FAILURE() << "no item of " << name;
    return nullptr;
  }
};

TEST_F(GenerateSchedulesTest, FilesMatchTheirGoldenFiles) {
  auto gen = Build();
  ExpectGolden(QStringLiteral("schedules"), *gen,
               {QStringLiteral("scheduler.cfg"), QStringLiteral("eventscheduler.cfg"), QStringLiteral("task.cfg"),
                QStringLiteral("eventtask.cfg")});
}

TEST_F(GenerateSchedulesTest, ItemsByTimerAndObjectType) {
  auto gen = Build();
  const TdmGenerateMXActions& a = *gen->ActionsGenerator();
  struct TCase {
    const char* name;
    QString nextStart, nextEnd;
    int timerType, period, priority, conflict, start, end;
  };
  const TCase cases[] = {
      // Daily from 06:00 to 07:30: the next morning.
      {"Daily Check", QStringLiteral("160626060000"), QStringLiteral("160626073000"), 0, 86400, 1, 0,
       a.FindAction(fx.xpObject, 0), a.FindAction(fx.xpObject, 1)},
      // Every occurrence past: the last one; a conflict action of 5 is 0.
      {"Ended", QStringLiteral("150626060000"), QStringLiteral("150626073000"), 0, 86400, 1, 0, a.GetMacroAction(5),
       -1},
      // Monthly on the 20th at 08:15; no duration: the end is the start.
      {"Monthly", QStringLiteral("200626081500"), QStringLiteral("200626081500"), 1, 0xFFF, 7, 1,
       a.FindGPOAction(fx.gpoObject), a.FindGPOAction(fx.gpoObject) + 1},
      // Monday to Friday; a profile that does not exist gives priority 0;
      // Connected 1 starts with the take.
      {"Weekdays", QStringLiteral("160626060000"), QStringLiteral("160626073000"), 2, 0x1F, 0, 2,
       a.GetSalvoAction(1, false), a.GetSalvoAction(1, true)},
      // Every 2 h 30 from 06:00 on 2026-01-01: 3967.5 h later.
      {"Every 2h30", QStringLiteral("150626133000"), QStringLiteral("150626150000"), 0, 9000, 1, 0,
       a.FindAction(fx.xpObject, 0), a.FindAction(fx.xpObject, 1)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TMxSchedule* s = Item(*gen, c.name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ScheduleTime(s->NextStart), c.nextStart);
    EXPECT_EQ(ScheduleTime(s->NextEnd), c.nextEnd);
    EXPECT_EQ(s->TimerType, c.timerType);
    EXPECT_EQ(s->Period, c.period);
    EXPECT_EQ(s->Priority, c.priority);
    EXPECT_EQ(s->ConflictAction, c.conflict);
    EXPECT_EQ(s->StartAction, c.start);
    EXPECT_EQ(s->EndAction, c.end);
  }
  EXPECT_GT(a.GetMacroAction(5), 0);
  EXPECT_GT(a.FindGPOAction(fx.gpoObject), 0);
}

TEST_F(GenerateSchedulesTest, OccurrencesOfAlarmTimersAndWithoutSchedule) {
  auto gen = Build();
  const TdmGenerateMXActions& a = *gen->ActionsGenerator();
  // Alarm timers go to eventscheduler.cfg only.
  ASSERT_EQ(gen->EventSchedules()->Count(), 1);
  EXPECT_EQ(gen->Schedules()->Count(), 8);
  const TMxTaskList& alarmTasks = *gen->EventTasks();
  ASSERT_EQ(alarmTasks.Count(), 2);
  EXPECT_EQ(alarmTasks[0].StartAction, a.GetMacroAction(5));
  EXPECT_EQ(alarmTasks[0].ConflictAction, 1);
  // On hold: no actions.
  EXPECT_EQ(alarmTasks[1].StartAction, -1);
  EXPECT_EQ(alarmTasks[1].EndAction, -1);
  // task.cfg: the three occurrences without a schedule; the one of the
  // ordinary schedule is not written.
  const TMxTaskList& tasks = *gen->Tasks();
  ASSERT_EQ(tasks.Count(), 3);
  EXPECT_EQ(tasks[0].IdSchedule, 0);
  EXPECT_EQ(tasks[0].StartAction, a.FindAction(fx.xpObject, 0));
  EXPECT_EQ(tasks[0].ConflictAction, 2);
  EXPECT_EQ(tasks[1].StartAction, a.FindGPOAction(fx.gpoObject));
  EXPECT_EQ(tasks[1].ConflictAction, 0);
  EXPECT_EQ(tasks[2].StartAction, -1);
  EXPECT_EQ(tasks[2].EndAction, -1);
}

TEST_F(GenerateSchedulesTest, KeepListHoldsThePreviousHardwareNumbersInOrder) {
  fx.ExecB(QStringLiteral("UPDATE Schedule SET IdHwSchedule = IdSchedule + 40"));
  auto gen = Build(false);
  const QStringList keep = gen->HwSchedules();
  ASSERT_EQ(keep.size(), 9);
  // By the stored flag (true is -1: alarm timers first), then by valid
  // start: "Weekdays" starts latest.
  const int alarmTimer = fx.ValueB(QStringLiteral("SELECT IdSchedule FROM Schedule WHERE isAlarm <> 0")).toInt();
  const int weekdays = fx.ValueB(QStringLiteral("SELECT IdSchedule FROM Schedule WHERE Name = 'Weekdays'")).toInt();
  EXPECT_EQ(keep.front(), QString::number(alarmTimer + 40));
  EXPECT_EQ(keep.back(), QString::number(weekdays + 40));
}

TEST_F(GenerateSchedulesTest, ScheduleOfADeletedObjectIsLeftOut) {
  fx.ExecB(QStringLiteral("DELETE FROM ScheduleObject WHERE IdObject = ?"), {fx.salvoObject});
  auto gen = Build();
  EXPECT_EQ(gen->Schedules()->Count(), 6);
}

}  // namespace
}  // namespace talmaro::test
