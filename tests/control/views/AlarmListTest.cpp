// The rules of the alarm window without a window: the buttons each alarm
// row offers, the images and the "Alarm ON" style of its cells, the order
// of the rows, and the switches that are asked first and change nothing on
// No or with an empty table.

#include <gtest/gtest.h>

#include "control/core/udmLVCStatus.h"
#include "control/views/uLVCAlarm.h"
#include "platform/DialogService.h"
#include "support/ScriptedDialogs.h"

namespace talmaro::test {
namespace {

// Builds one row with its name derived from the id, so event 2 is called "A2" and a test can tell
// from the text which row it got.
TAlarmRow Alarm(int hwEvent, const QString& eventType, bool enabled, int condition, bool on) {
  TAlarmRow r;
  r.IdHwEvent = hwEvent;
  r.AlarmName = QStringLiteral("A%1").arg(hwEvent);
  r.EventType = eventType;
  r.IsEnabled = enabled;
  r.AlarmCondition = condition;
  r.AlarmON = on;
  return r;
}

TEST(AlarmList, ButtonsImagesAndStyleFollowTheRow) {
  struct Case {
    const char* name;
    bool enabled;
    int condition;
    bool on;
    // Filled by position in the order Enable, Disable, Resume, Pause, so {false, true, true,
    // false} means Disable and Resume.
    TLVCAlarmList::Buttons buttons;
    TLVCAlarmList::Image enabledImage, statusImage, onImage;
  };
  using L = TLVCAlarmList;
  // Conditions 0 and 1 both show the running image and 3 the paused one. Pause is offered only in
  // the case where the alarm is on; an enabled, running row that is not on gets Disable alone.
  const Case cases[] = {
      {"disabled offers only Enable",
       false,
       -1,
       false,
       {true, false, false, false},
       L::imDisabled,
       L::imNone,
       L::imNone},
      {"enabled, running, not on: Disable only",
       true,
       1,
       false,
       {false, true, false, false},
       L::imEnabled,
       L::imRunning,
       L::imNone},
      {"enabled and on: Disable and Pause",
       true,
       1,
       true,
       {false, true, false, true},
       L::imEnabled,
       L::imRunning,
       L::imAlarmOn},
      {"paused: Disable and Resume", true, 3, false, {false, true, true, false}, L::imEnabled, L::imPaused, L::imNone},
      {"off", true, 0, false, {false, true, false, false}, L::imEnabled, L::imRunning, L::imNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TdmLVCStatus live;
    live.memAlarms.Rows = {Alarm(5, "X", c.enabled, c.condition, c.on)};
    TLVCAlarmList list(&live, nullptr);
    const TLVCAlarmList::Buttons b = list.ButtonsFor(0);
    EXPECT_EQ(b.Enable, c.buttons.Enable);
    EXPECT_EQ(b.Disable, c.buttons.Disable);
    EXPECT_EQ(b.Resume, c.buttons.Resume);
    EXPECT_EQ(b.Pause, c.buttons.Pause);
    EXPECT_EQ(list.CellImage(0, L::colEnabled), c.enabledImage);
    EXPECT_EQ(list.CellImage(0, L::colStatus), c.statusImage);
    EXPECT_EQ(list.CellImage(0, L::colAlarmOn), c.onImage);
    EXPECT_EQ(list.AlarmOnStyle(0), c.on);
  }
}

TEST(AlarmList, RowsSortedOnEventTypeDescending) {
  TdmLVCStatus live;
  // Descending order puts "Silence" before "Card", so ids 1, 2, 3 come out as 2, 1, 3. The two
  // "Card" rows show that the sort is stable.
  live.memAlarms.Rows = {Alarm(1, "Card", true, 0, false), Alarm(2, "Silence", true, 0, false),
                         Alarm(3, "Card", true, 0, false)};
  TLVCAlarmList list(&live, nullptr);
  // Stops the test on a wrong count, because the checks below dereference rows 0 to 2.
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Row(0)->IdHwEvent, 2);
  EXPECT_EQ(list.Row(1)->IdHwEvent, 1) << "equal types keep their order";
  EXPECT_EQ(list.Row(2)->IdHwEvent, 3);
  EXPECT_EQ(list.RowOfEvent(3), 2);
  EXPECT_EQ(list.Text(0, TLVCAlarmList::colName), "A2");
}

TEST(AlarmList, SwitchesAreAskedFirst) {
  TdmLVCStatus live;
  TLVCAlarmList empty(&live, nullptr);
  // The script is shared, so dialogs recorded earlier must be cleared before checking that none
  // was shown.
  Script().Reset();
  // No rows: nothing asked, nothing changed.
  for (auto what : {TLVCAlarmList::swEnable, TLVCAlarmList::swDisable, TLVCAlarmList::swResume, TLVCAlarmList::swPause})
    EXPECT_FALSE(empty.Apply(0, what));
  EXPECT_TRUE(Script().shown.empty());
  EXPECT_EQ(empty.ButtonsFor(0).Enable, false);

  struct Case {
    TLVCAlarmList::Switch what;
    const char* question;
    // Values expected after Yes, not the starting ones.
    bool enabled;
    int condition;
  };
  // Every case starts disabled with condition -1. Enable and Disable touch only the flag, while
  // Resume sets condition 1 and Pause 3 and leave the flag false. For Disable the row ends as it
  // began, so only the return value tells Yes from No.
  const Case cases[] = {
      {TLVCAlarmList::swEnable, "Enable alarm?", true, -1},
      {TLVCAlarmList::swDisable, "Disable alarm?", false, -1},
      {TLVCAlarmList::swResume, "Resume alarm?", false, 1},
      {TLVCAlarmList::swPause, "Pause alarm?", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    // The row is rebuilt each round because the previous Yes may have changed it. It is disabled,
    // yet Pause and Resume still go through: Apply does not depend on which buttons the row
    // offers.
    live.memAlarms.Rows = {Alarm(5, "X", false, -1, false)};
    TLVCAlarmList list(&live, nullptr);
    Script().Reset();
    Script().answers = {mrNo};
    EXPECT_FALSE(list.Apply(0, c.what));
    // Must hold before shown[0] is read.
    ASSERT_EQ(Script().shown.size(), 1u);
    EXPECT_EQ(Script().shown[0].text, QString::fromLatin1(c.question));
    EXPECT_FALSE(live.memAlarms.Rows[0].IsEnabled);
    EXPECT_EQ(live.memAlarms.Rows[0].AlarmCondition, -1);
    // The same list is asked again, so a refused switch must not block a later one.
    Script().answers = {mrYes};
    EXPECT_TRUE(list.Apply(0, c.what));
    EXPECT_EQ(live.memAlarms.Rows[0].IsEnabled, c.enabled);
    EXPECT_EQ(live.memAlarms.Rows[0].AlarmCondition, c.condition);
  }
}

}  // namespace
}  // namespace talmaro::test
