/*
 * Checks the task record and its list: twelve-digit stamps turned into moments and back, texts for
 * states and modes, and lookups by id or by schedule and start. A stamp reads as day, month,
 * two-digit year, hour, minute and second; SetStart and SetEnd write the same form.
 */
#include <gtest/gtest.h>

#include "common/Tasks.h"

using namespace talmaro;

TEST(Tasks, StampsReadBackAsMoments) {
  // Missing or unreadable parts take their lowest value, with year 00 as 2000: 1501 becomes 15
  // January 2000. Parts that are numbers but out of range make the moment invalid.
  struct Case {
    const char* stamp;
    QDateTime expected;
  } cases[] = {
      {"311299235959", QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59))},
      {"010100000000", QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0))},
      {"300224120000", QDateTime()},                                    // 30 February
      {"xx0124120000", QDateTime(QDate(2024, 1, 1), QTime(12, 0, 0))},  // day not a number: 1
      {"151324000000", QDateTime()},                                    // month 13
      {"150124250000", QDateTime()},                                    // hour 25
      {"", QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0))},
      {"1501", QDateTime(QDate(2000, 1, 15), QTime(0, 0, 0))},
  };
  for (const auto& c : cases) {
    TTask t(1);
    t.SetStartText(c.stamp);
    EXPECT_EQ(t.StartDateTime(), c.expected) << c.stamp;
  }
}

TEST(Tasks, EndStamp) {
  TTask t(3);
  EXPECT_EQ(t.GetEndText(), QStringLiteral("000000000000"));
  EXPECT_FALSE(t.EndDateTime().isValid());
  t.SetEndText("300299000000");
  EXPECT_FALSE(t.EndDateTime().isValid());
  EXPECT_TRUE(t.EndText.isEmpty()) << "an invalid end stamp is cleared";
  t.SetEnd(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
  EXPECT_EQ(t.EndText, QStringLiteral("311224235959"));
  EXPECT_EQ(t.EndDateTime(), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
  // StartText was not set before, so unchanged means still empty.
  t.SetStart(QDateTime());
  EXPECT_TRUE(t.StartText.isEmpty()) << "an invalid moment leaves the field unchanged";
}

TEST(Tasks, Texts) {
  const char* states[] = {"Paused", "Pending", "Done", "Canceled", "Next Pending", "Deleted", "Not Done"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(TaskStateText(i), QString::fromLatin1(states[i]));
  // An unknown state is shown as its number.
  EXPECT_EQ(TaskStateText(7), QStringLiteral("7"));
  EXPECT_EQ(TaskModeText(0), QStringLiteral("Normal"));
  EXPECT_EQ(TaskModeText(1), QStringLiteral("Cancel"));
  EXPECT_EQ(TaskModeText(2), QStringLiteral("Overwrite"));
  EXPECT_EQ(TaskModeText(3), QStringLiteral("3"));
}

TEST(Tasks, ListLookups) {
  TTaskList list;
  const QDateTime at(QDate(2025, 3, 1), QTime(10, 0, 0));
  for (int n : {4, 9, 12}) {
    auto t = std::make_unique<TTask>(n);
    t->IdSchedule = 5;
    // Task n starts n seconds after 10:00, so the moment 9 seconds after belongs to task 9.
    t->SetStart(at.addSecs(n));
    list.Append(std::move(t));  // the controller reports tasks in ascending order
  }
  EXPECT_EQ(list.FindById(9)->Key, 9);
  EXPECT_EQ(list.FindById(10), nullptr);
  EXPECT_EQ(TaskListItem(list, 2)->Id, 12);
  EXPECT_TRUE(list.HasScheduleTask(5, at.addSecs(9)));
  EXPECT_FALSE(list.HasScheduleTask(5, at.addSecs(10))) << "stamps one second apart differ";
  EXPECT_FALSE(list.HasScheduleTask(6, at.addSecs(9)));
  // The new task 9 replaces the old one and carries neither schedule 5 nor that start, so the
  // match is gone.
  list.PutItem(1, std::make_unique<TTask>(9));
  EXPECT_FALSE(list.HasScheduleTask(5, at.addSecs(9)));
}

TEST(Tasks, NewTaskFields) {
  TTask t(17);
  EXPECT_EQ(t.Key, 17);
  EXPECT_EQ(t.Value, 0);
  EXPECT_EQ(t.Id, 17);
  t.SetId(40);
  EXPECT_EQ(t.Id, 40);
  EXPECT_EQ(t.Key, 17) << "the sort key stays";
}
