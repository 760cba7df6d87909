/*
 * Compares the lines written for events, schedules, tasks and audio modulation with fixed text.
 * Alarm events hold their type-specific detail through an owning pointer inside a variant, and
 * that detail is appended to the common alarm fields. Frame filters select which entries are
 * written, and two fixed date-times make the timestamps predictable.
 */
#include "setup/config/MxEvents.h"

#include <gtest/gtest.h>

namespace talmaro {
namespace {

// Number is read after Add, so the first event gets 1. The detail is moved into the alarm and the
// alarm into the event, which then owns both; a null detail is allowed and appends nothing. The
// two -1 values become empty fields, seen as ### between 4 and 5.
TMxEvent& AddAlarm(TMxEventList& l, int sourceType, std::unique_ptr<TEventDetail> detail, int frame = 1) {
  TMxEvent& e = l.Add();
  e.Number = l.Count();
  e.Kind = 1;
  e.Frame = frame;
  e.Action = 4;
  e.Priority = 2;
  TMxEventAlarm a;
  a.IdAlarm = 9;
  a.IdEventSourceType = sourceType;
  a.ActionOn = 4;
  a.ActionOff = -1;
  a.TimerSchedule = -1;
  a.InitialDelay = 5;
  a.EndDelay = 6;
  a.Detail = std::move(detail);
  e.Detail = std::move(a);
  return e;
}

TEST(MxEventList, AlarmDetailsByType) {
  TMxEventList l;
  AddAlarm(l, 9, nullptr);
  auto am = std::make_unique<TEventAudioModulationList>();
  // An item is written back to front and joined by commas: index 2 of the first table gives 20, so
  // this one reads 12,1,20.
  am->Items.push_back({AudioThreshold(2, false), true, 12});
  am->Items.push_back({AudioThreshold(2, true), false, 3});
  AddAlarm(l, 11, std::move(am));
  auto slots = std::make_unique<TEventSlotList>();
  // The no-slot marker still produces a field, written as 41.
  slots->Items.push_back({TEventSlotList::kNoSlot});
  AddAlarm(l, 3, std::move(slots));
  auto two = std::make_unique<TEventSlotList>();
  two->Items.push_back({4});
  two->Items.push_back({7});
  AddAlarm(l, 13, std::move(two));
  TMxEvent& gpi = l.Add();
  gpi.Number = 5;
  gpi.Kind = 0;
  gpi.Action = -1;
  // The first four values are written and the 77 is not. Action -1 leaves the third field empty.
  gpi.Detail = TMxEventGPI{3, 1, 200, 1, 77};
  EXPECT_EQ(l.GetLines(), (QStringList{
                              "1#1#4#2#1#9#9#4###5#6",
                              "2#1#4#2#1#9#11#4###5#6#12,1,20#3,0,4",
                              "3#1#4#2#1#9#3#4###5#6#41",
                              "4#1#4#2#1#9#13#4###5#6#4#7",
                              "5#1##1#0#3#1#200#1",
                          }));
}

TEST(MxEventList, FrameFilter) {
  TMxEventList l;
  AddAlarm(l, 9, nullptr, 1);
  AddAlarm(l, 9, nullptr, 3);
  // Filtering does not renumber: the event of frame 3 keeps its number 2. A filter of 0 lets both
  // frames through.
  l.FrameFilter = 3;
  EXPECT_EQ(l.GetLines(), QStringList{"2#3#4#2#1#9#9#4###5#6"});
  l.FrameFilter = 0;
  EXPECT_EQ(l.GetLines().size(), 2);
}

TEST(AudioThreshold, Table) {
  // Valid indexes run from 0 to 15 in both tables; an index outside them gives 0 instead of
  // reading past the end.
  EXPECT_EQ(AudioThreshold(0, false), 8);
  EXPECT_EQ(AudioThreshold(15, false), 30138);
  EXPECT_EQ(AudioThreshold(16, false), 0);
  EXPECT_EQ(AudioThreshold(0, true), 2);
  EXPECT_EQ(AudioThreshold(15, true), 17);
  EXPECT_EQ(AudioThreshold(-1, true), 0);
}

TEST(MxScheduleLists, Lines) {
  // Timestamps are written as day, month, two-digit year, hour, minute and second, so this one
  // becomes 020126030405. The values differ enough to expose swapped parts.
  const QDateTime a(QDate(2026, 1, 2), QTime(3, 4, 5));
  const QDateTime b(QDate(2026, 12, 31), QTime(23, 59, 58));
  TMxScheduleList s;
  TMxSchedule& x = s.Add();
  x.IdSchedule = 40;
  x.ValidStart = a;
  x.ValidEnd = b;
  x.NextStart = a;
  x.NextEnd = b;
  x.TimerType = 0;
  x.Period = 3600;
  x.ConflictAction = 1;
  x.StartAction = 5;
  x.Priority = 2;
  // The leading 1 is the position, not schedule id 40, and the unset end action leaves the empty
  // field before the priority.
  EXPECT_EQ(s.GetLines(), QStringList{"1#020126030405#311226235958#020126030405#311226235958#0#3600#1#5##2"});
  TMxEventScheduleList es;
  // Event schedules start with their own id instead, here 41, and stop after the period.
  TMxSchedule& y = es.Add();
  y.IdSchedule = 41;
  y.ValidStart = y.NextStart = a;
  y.ValidEnd = y.NextEnd = b;
  y.TimerType = 2;
  y.Period = 127;
  EXPECT_EQ(es.GetLines(), QStringList{"41#020126030405#311226235958#020126030405#311226235958#2#127"});
  EXPECT_EQ(es.FileName(), QStringLiteral("eventscheduler.cfg"));

  TMxTaskList t;
  // No actions are set here, so both action fields are empty and priority 2 follows them; the next
  // task leaves its priority at the default 1.
  TMxTask& held = t.Add();
  held.IdSchedule = 40;
  held.IdEvent = 3;
  held.Start = a;
  held.End = b;
  held.Priority = 2;
  TMxTask& run = t.Add();
  run.IdSchedule = 40;
  run.IdEvent = 4;
  run.Start = a;
  run.End = b;
  run.StartAction = 5;
  run.EndAction = 6;
  EXPECT_EQ(t.GetLines(),
            (QStringList{"40#3#020126030405#311226235958#0###2", "40#4#020126030405#311226235958#0#5#6#1"}));
  TMxEventTaskList et;
  // The same task type in this list writes just ids, start and end.
  TMxTask& e = et.Add();
  e.IdSchedule = 41;
  e.IdEvent = 1;
  e.Start = a;
  e.End = b;
  EXPECT_EQ(et.GetLines(), QStringList{"41#1#020126030405#311226235958"});
}

TEST(MxAudioModulation, FilterAndNumbering) {
  TMxAudioModulation l;
  TMxAudioModulationItem& m = l.Add();
  m.Threshold = 56;
  m.Input = true;
  m.Line = 100;
  m.IdHwFrame = 1;
  TMxAudioModulationItem& s = l.Add();
  s.Threshold = 8;
  s.Line = 300;
  s.SatelliteLine = 4;
  s.IdHwFrame = 5;
  EXPECT_EQ(l.GetLines(), (QStringList{"100#1#56", "300#0#8"}));
  l.FrameFilter = 5;
  l.SatelliteNumbering = true;
  EXPECT_EQ(l.GetLines(), QStringList{"4#0#8"});
  EXPECT_EQ(TMxAudioModulationDSP().FileName(), QStringLiteral("audiomodulationdsp.cfg"));
}

}  // namespace
}  // namespace talmaro
