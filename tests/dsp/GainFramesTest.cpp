// The gain scales (crosspoint, standard line and QX403 line codes) and the
// three slider frames: what a code reads as, what a change fires, and the
// slider polling that turns a dragged slider into at most one change per
// tick.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <memory>

#include "common/GainDspTexts.h"
#include "dsp/GainRules.h"
#include "dsp/uCrossPointGain.h"
#include "dsp/uInOutGain.h"
#include "dsp/uInOutGain403.h"
#include "support/LayoutFindings.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

// --- scales ------------------------------------------------------------------------------

TEST(GainScales, LineCodesReadAsTheirFirstPositionAndLevel) {
  // In the standard scale a position is half a decibel from -12, so position 8 reads -8.0; in the
  // QX403 scale it is a whole decibel from -40, and the code is the position plus one, so code 20
  // is position 19 and reads -21.0.
  struct Case {
    bool qx403;
    int code;
    int position;
    const char* text;
  };
  // Bit 0x80 carries the phase and does not count for position or text: 0xA0 is 32 with the phase
  // and still reads 0.0. Codes the scale does not hold, such as 50, 0 or 0x80 on the standard one
  // and 0 or 66 on the QX403 one, fall back to the 0 dB position, 24 or 40.
  const Case cases[] = {
      {false, 32, 24, "0.0 "},    {false, 8, 0, "-12.0 "}, {false, 127, 48, "12.0 "}, {false, 9, 1, "-11.5 "},
      {false, 10, 3, "-10.5 "},   {false, 11, 5, "-9.5 "}, {false, 13, 8, "-8.0 "},   {false, 0xA0, 24, "0.0 "},
      {false, 0x89, 1, "-11.5 "}, {false, 50, 24, "0.0 "}, {false, 0, 24, "0.0 "},    {false, 0x80, 24, "0.0 "},
      {true, 41, 40, "0.0 "},     {true, 1, 0, "-40.0 "},  {true, 65, 64, "24.0 "},   {true, 0xA9, 40, "0.0 "},
      {true, 0xC1, 64, "24.0 "},  {true, 0, 40, "0.0 "},   {true, 66, 40, "0.0 "},    {true, 20, 19, "-21.0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.qx403 ? "QX403 " : "standard ") << c.code);
    const TLineGainTable& table = c.qx403 ? Qx403GainTable() : StandardGainTable();
    EXPECT_EQ(table.Position(c.code), c.position);
    EXPECT_EQ(table.Text(c.code), QString::fromLatin1(c.text));
  }
  // Every position's code reads back as that position, or as the first one
  // sharing its code.
  for (const TLineGainTable* table : {&StandardGainTable(), &Qx403GainTable()})
    for (int p = 0; p < table->Positions; ++p) {
      // Standard positions 1 and 2 share code 9, so p = 2 gives code 9 and reads back as 1. That
      // is why the position may come back lower but never higher, while its code must be the same.
      const int back = table->Position(table->Code(p));
      EXPECT_LE(back, p);
      EXPECT_EQ(table->Code(back), table->Code(p));
    }
  // The plain QX403 functions report anything off the scale as -1, unlike the table's Position,
  // which turns code 0 into the 0 dB position 40.
  EXPECT_EQ(Qx403GainCode(-1), -1);
  EXPECT_EQ(Qx403GainCode(65), -1);
  EXPECT_EQ(Qx403GainCodePosition(0), -1);
}

TEST(GainScales, CrosspointValuesCarryThePhaseAboveOneHundredTwentyEight) {
  struct Case {
    int value;
    int index;
    bool phase;
  };
  // A value is the index 0 to 63, plus 128 for an inverted phase: 179 is 128 + 51. Outside that
  // the reading falls back to index 51 without phase, as for -1, for 64, and for 200, whose
  // remainder 72 is past 63. 128 alone reads as index 0 without phase.
  const Case cases[] = {
      {179, 51, true}, {51, 51, false}, {-1, 51, false}, {0, 0, false},   {128, 0, false},
      {129, 1, true},  {191, 63, true}, {63, 63, false}, {64, 51, false}, {200, 51, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const TCrosspointGainReading r = ReadCrosspointGain(c.value);
    EXPECT_EQ(r.Index, c.index);
    EXPECT_EQ(r.Phase, c.phase);
  }
  EXPECT_EQ(CrosspointGainValue(51, true), 179);
  EXPECT_EQ(CrosspointGainValue(51, false), 51);
  // Off has no phase: 128 is not a value.
  EXPECT_EQ(CrosspointGainValue(0, true), 0);
}

TEST(GainScales, ChangeAllMatchesTheLevelOnTheOtherScale) {
  // The phase belongs to the line being changed, not to the sender, so it is a column of its own
  // and any 0x80 in the code is dropped before matching.
  struct Case {
    bool fromQx403, toQx403;
    int code;
    bool phase;
    int expected;
  };
  // Matching goes through the level: standard 40 is +2 dB, which on the QX403 scale is 41 + 2 =
  // 43. In the other direction 48 is 48 - 41 = +7 dB, standard code 72. A level past the target
  // scale stops at its nearest end.
  const Case cases[] = {
      {false, false, 40, false, 40},   // same scale: the same code
      {false, false, 40, true, 0xA8},  // with the target's phase
      {false, true, 40, false, 43},    // +2 dB
      {false, true, 0xA8, false, 43},  // the sender's phase is not the target's
      {true, false, 41, false, 32},    // 0 dB
      {true, false, 43, true, 0xA8},   // +2 dB
      {true, false, 48, false, 72},    // +7 dB
      {true, false, 1, false, 8},      // -40 dB: the standard scale's end
      {true, false, 65, false, 127},   // +24 dB: likewise
      {false, true, 9, false, 29},     // -11.5 dB: the lower of -12 and -11
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fromQx403 << c.toQx403 << " " << c.code);
    EXPECT_EQ(MatchLineGainCode(c.code, c.fromQx403 ? Qx403GainTable() : StandardGainTable(),
                                c.toQx403 ? Qx403GainTable() : StandardGainTable(), c.phase),
              c.expected);
  }
}

// --- frames -----------------------------------------------------------------------------------

// The changes a frame fired.
struct TChanges {
  struct Change {
    QWidget* sender;
    int input, output, gain;
  };
  QList<Change> list;
  // The returned function keeps a pointer to this object, so the TChanges must outlive the frame
  // it is hooked to and must not be moved. The tests declare it before the frame, which destroys
  // it after the frame.
  TOnGainChange Hook() {
    return [this](QWidget* s, int in, int out, int gain) { list << Change{s, in, out, gain}; };
  }
  // Only the gains in the order fired, so one comparison checks both the values and that no extra
  // change came.
  QList<int> Gains() const {
    QList<int> out;
    for (const Change& c : list) out << c.gain;
    return out;
  }
};

// The frames' polling never runs in the tests below it (1 h).
constexpr int kNever = 3600 * 1000;

TEST(CrossPointGainFrame, StartsAtTheGivenIndexWithoutAnEvent) {
  TChanges changes;
  TfrCrossPointGain f(nullptr, 51, kNever, kNever);
  f.OnGainChange = changes.Hook();
  EXPECT_EQ(f.width(), 570);
  // InitGain is not the starting index: it reads -1 although the frame was built with 51.
  EXPECT_EQ(f.InitGain, -1);
  EXPECT_EQ(f.Mode(), mIn);
  EXPECT_EQ(f.tbGain->maximum(), 63);
  EXPECT_EQ(f.tbGain->value(), 51);
  EXPECT_EQ(f.Gain(), 51);
  // The crosspoint frame hides its phase box, so the phase goes through SetPhaseInverted and
  // PhaseInverted. isHidden is asked because the frame itself is not shown here, and isVisible
  // would be false in either case.
  EXPECT_TRUE(f.ckPhase->isHidden());
  EXPECT_TRUE(changes.list.isEmpty());
}

TEST(CrossPointGainFrame, StatusValuesShowIndexPhaseAndLabelWithoutAnEvent) {
  struct Case {
    int value;
    int position;
    bool phase;
    const char* label;
  };
  // Index 0 is labelled with a single space before the unit, while 0 dB at index 51 has two, so
  // the two texts differ. 128 shows the same as 0, without phase.
  const Case cases[] = {
      {179, 51, true, "0.0  db"}, {51, 51, false, "0.0  db"}, {-1, 51, false, "0.0  db"},  {0, 0, false, "0.0 db"},
      {128, 0, false, "0.0 db"},  {1, 1, false, "-60.0  db"}, {191, 63, true, "12.0  db"}, {16, 16, false, "-30.0  db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TChanges changes;
    // Starting at 20, a position no case expects, makes every case prove that the slider really
    // moved, including those that end at the usual 51.
    TfrCrossPointGain f(nullptr, 20, kNever, kNever);
    f.OnGainChange = changes.Hook();
    f.SetGainNOLaunch(c.value);
    EXPECT_EQ(f.tbGain->value(), c.position);
    EXPECT_EQ(f.LastPosition(), c.position);
    // Gain is the bare index here: for 179 it is 51 and the phase is read separately. The line
    // frames differ, as their Gain keeps the 0x80 bit.
    EXPECT_EQ(f.Gain(), c.position);
    EXPECT_EQ(f.PhaseInverted(), c.phase);
    EXPECT_EQ(f.lbGain->text(), QString::fromLatin1(c.label));
    EXPECT_TRUE(changes.list.isEmpty());
  }
}

TEST(CrossPointGainFrame, SetGainFiresOnceWithThePhaseOfTheCheckBox) {
  TChanges changes;
  TfrCrossPointGain f(nullptr, 51, kNever, kNever);
  f.InputLine = 7;
  f.OutputLine = 8;
  f.OnGainChange = changes.Hook();
  f.SetGain(51);  // unchanged
  EXPECT_TRUE(changes.list.isEmpty());
  // Setting the phase fires nothing by itself; it only shows in the next SetGain, where 40 goes
  // out as 128 + 40 = 168.
  f.SetPhaseInverted(true);
  f.SetGain(40);
  f.SetGain(40);
  f.SetGain(0);  // off carries no phase
  f.SetPhaseInverted(false);
  f.SetGain(63);
  // Five calls of SetGain give three changes, because the first 51 and the second 40 equal the
  // current gain.
  ASSERT_EQ(changes.Gains(), (QList<int>{168, 0, 63}));
  EXPECT_EQ(changes.list[0].sender, &f);
  EXPECT_EQ(changes.list[0].input, 7);
  EXPECT_EQ(changes.list[0].output, 8);
  EXPECT_EQ(f.lbGain->text(), QStringLiteral("12.0  db"));
}

TEST(GainFrames, ModesPickThePanels) {
  struct Case {
    TGainMode mode;
    bool input, output;
  };
  // For the panels the QX403 modes act just like the plain input and output modes.
  const Case cases[] = {
      {mIn, true, false}, {mIn403, true, false}, {mOut, false, true}, {mOut403, false, true}, {mInOut, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TfrCrossPointGain cross(nullptr, 51, kNever, kNever);
    TfrInOutGain line(nullptr, 32, kNever, kNever);
    for (TGainFrame* f : {static_cast<TGainFrame*>(&cross), static_cast<TGainFrame*>(&line)}) {
      f->SetMode(c.mode);
      f->SetInputLineName(QStringLiteral("In"));
      f->SetOutputLineName(QStringLiteral("Out"));
      // isVisible is true only when the parents are shown too, so the frame has to be shown before
      // the panels are checked.
      f->show();
      EXPECT_EQ(f->paInput->isVisible(), c.input);
      EXPECT_EQ(f->paOutput->isVisible(), c.output);
      // The output panel alone stands at the left edge.
      if (!c.input) {
        EXPECT_LT(f->paOutput->x(), 20);
      }
      // Both names are kept whatever the mode, even the one whose panel is hidden.
      EXPECT_EQ(f->InputLineName(), QStringLiteral("In"));
      EXPECT_EQ(f->OutputLineName(), QStringLiteral("Out"));
    }
  }
}

// A frame keeps its designed width (570 for a crosspoint, 353 for a line)
// while its names fit, and widens to show a name as long as a line's
// field holds whole.
TEST(GainFrames, ALongLineNameWidensTheFrame) {
  const QString longInput = QStringLiteral("ANA IN 1 Main Studio Programme");
  const QString longOutput = QStringLiteral("ANA OUT 1 Main Studio Programm");
  struct Case {
    const char* name;
    TGainMode mode;
    int designed;
    bool longNames;
  };
  const Case cases[] = {{"crosspoint, short names", mInOut, 570, false},
                        {"crosspoint, long names", mInOut, 570, true},
                        {"line input, long name", mIn, 353, true},
                        {"line output, long name", mOut, 353, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TGainFrame> frame;
    // The designed width also chooses the kind of frame: 570 builds the crosspoint, anything else
    // a line frame.
    if (c.designed == 570)
      frame = std::make_unique<TfrCrossPointGain>(nullptr, 51, kNever, kNever);
    else
      frame = std::make_unique<TfrInOutGain>(nullptr, 32, kNever, kNever);
    frame->SetMode(c.mode);
    frame->SetInputLineName(c.longNames ? longInput : QStringLiteral("CD Player"));
    frame->SetOutputLineName(c.longNames ? longOutput : QStringLiteral("Monitor"));
    frame->show();
    // The width is final only once the window has been laid out and shown, so the checks below
    // wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Two long names side by side must push the frame past 570. One long name alone may still fit
    // into 353, so there the frame must only not be narrower, while short names must leave the
    // width exactly as designed.
    if (c.longNames && c.mode == mInOut) {
      EXPECT_GT(frame->width(), c.designed);
    } else if (!c.longNames) {
      EXPECT_EQ(frame->width(), c.designed);
    } else {
      EXPECT_GE(frame->width(), c.designed);
    }
    EXPECT_EQ(LayoutFindings(*frame), "");
  }
}

// Both kinds start at 0 dB, which is code 41 on the QX403 scale and 32 on the standard one. With
// the default delays no poll runs, so a test calls CheckSlider itself.
std::unique_ptr<TfrInOutGain> LineFrame(bool qx403, int delay = kNever, int longDelay = kNever) {
  if (qx403) return std::make_unique<TfrInOutGain403>(nullptr, 41, delay, longDelay);
  return std::make_unique<TfrInOutGain>(nullptr, 32, delay, longDelay);
}

TEST(LineGainFrames, StartAtZeroDecibels) {
  for (bool qx403 : {false, true}) {
    SCOPED_TRACE(qx403);
    auto f = LineFrame(qx403);
    EXPECT_EQ(f->width(), 353);
    EXPECT_EQ(f->InitGain, -1);
    EXPECT_EQ(f->tbGain->maximum(), qx403 ? 64 : 48);
    EXPECT_EQ(f->tbGain->value(), qx403 ? 40 : 24);
    EXPECT_EQ(f->LastPosition(), f->tbGain->value());
    EXPECT_EQ(f->Gain(), qx403 ? 41 : 32);
    EXPECT_FALSE(f->ckPhase->isChecked());
    EXPECT_FALSE(f->ckPhase->isHidden());
    EXPECT_EQ(f->lbGain->text(), QStringLiteral("0.0  db"));
  }
}

TEST(LineGainFrames, SetGainNoLaunchShowsTheCodeOnItsScale) {
  struct Case {
    bool qx403;
    int code;
    int gain;  // the code kept
    int position;
    bool phase;
    const char* label;
  };
  // The code is kept as received even when the scale does not hold it: 50 stays 50 while slider
  // and label show 0 dB. Only -1 is replaced, by the scale's 0 dB code.
  const Case cases[] = {
      {false, 0xA0, 0xA0, 24, true, "0.0  db"}, {false, 9, 9, 1, false, "-11.5  db"},
      {false, 10, 10, 3, false, "-10.5  db"},   {false, 11, 11, 5, false, "-9.5  db"},
      {false, 13, 13, 8, false, "-8.0  db"},    {false, -1, 32, 24, false, "0.0  db"},
      {false, 50, 50, 24, false, "0.0  db"},    {false, 127, 127, 48, false, "12.0  db"},
      {true, 41, 41, 40, false, "0.0  db"},     {true, 1, 1, 0, false, "-40.0  db"},
      {true, 65, 65, 64, false, "24.0  db"},    {true, 0xA9, 0xA9, 40, true, "0.0  db"},
      {true, -1, 41, 40, false, "0.0  db"},     {true, 0xC1, 0xC1, 64, true, "24.0  db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.qx403 ? "QX403 " : "standard ") << c.code);
    TChanges changes;
    auto f = LineFrame(c.qx403);
    f->OnGainChange = changes.Hook();
    f->SetGainNoLaunch(c.code);
    EXPECT_EQ(f->Gain(), c.gain);
    EXPECT_EQ(f->tbGain->value(), c.position);
    EXPECT_EQ(f->LastPosition(), c.position);
    // -1 is not a line code, so its position is checked only through the slider.
    if (c.code >= 0) {
      EXPECT_EQ(f->CodeToPosition(c.code), c.position);
    }
    EXPECT_EQ(f->ckPhase->isChecked(), c.phase);
    EXPECT_EQ(f->lbGain->text(), QString::fromLatin1(c.label));
    EXPECT_TRUE(changes.list.isEmpty());
  }
}

TEST(LineGainFrames, SetGainStoresTheTableCodeAndFires) {
  struct Case {
    bool qx403;
    int code;
    int stored;
    bool phase;
    const char* label;
  };
  // Unlike SetGainNoLaunch, SetGain stores a code of the table: 50 becomes 32 and 70 becomes 41,
  // and that code is what the change carries.
  const Case cases[] = {
      {false, 9, 9, false, "-11.5  db"}, {false, 0x89, 0x89, true, "-11.5  db"},
      {false, 50, 32, false, "0.0  db"}, {false, 127, 127, false, "12.0  db"},
      {true, 65, 65, false, "24.0  db"}, {true, 0x81, 0x81, true, "-40.0  db"},
      {true, 70, 41, false, "0.0  db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.qx403 ? "QX403 " : "standard ") << c.code);
    TChanges changes;
    auto f = LineFrame(c.qx403);
    f->InputLine = 3;
    f->OutputLine = 4;
    f->OnGainChange = changes.Hook();
    // For 50 and 70 the change fires although the frame already stood at the resulting 0 dB code,
    // since the code asked for differs from the current one.
    f->SetGain(c.code);
    f->SetGain(c.stored);  // now the current code: nothing more
    EXPECT_EQ(f->Gain(), c.stored);
    EXPECT_EQ(f->ckPhase->isChecked(), c.phase);
    EXPECT_EQ(f->lbGain->text(), QString::fromLatin1(c.label));
    ASSERT_EQ(changes.Gains(), QList<int>{c.stored});
    EXPECT_EQ(changes.list[0].sender, f.get());
    EXPECT_EQ(changes.list[0].input, 3);
    EXPECT_EQ(changes.list[0].output, 4);
  }
}

TEST(LineGainFrames, CheckSliderAndInvertPhaseFireTheTableCode) {
  struct Case {
    bool qx403;
    int position;
    int code;
  };
  for (const Case& c : {Case{false, 30, 45}, Case{false, 2, 9}, Case{true, 10, 11}, Case{true, 64, 65}}) {
    SCOPED_TRACE(::testing::Message() << c.qx403 << " " << c.position);
    TChanges changes;
    auto f = LineFrame(c.qx403);
    f->OnGainChange = changes.Hook();
    f->CheckSlider();  // the slider has not moved
    f->tbGain->setValue(c.position);
    EXPECT_TRUE(changes.list.isEmpty()) << "the slider's own change event does nothing";
    // The first check finds the slider moved and fires; the second finds it where the first left
    // it and fires nothing.
    f->CheckSlider();
    f->CheckSlider();
    EXPECT_EQ(f->LastPosition(), c.position);
    // Each click on the phase box fires at once, first with 0x80 added and then without it, and
    // needs no CheckSlider.
    f->ckPhase->click();
    f->ckPhase->click();
    // Phase set before the slider moves goes with the slider's code.
    f->ckPhase->setChecked(true);
    f->tbGain->setValue(0);
    f->CheckSlider();
    // For standard position 30 the list is 45, 173, 45, 136: the slider, the two clicks, then
    // position 0 with code 8 and the phase. setChecked, unlike click, adds no change of its own.
    EXPECT_EQ(changes.Gains(), (QList<int>{c.code, c.code | 0x80, c.code, (c.qx403 ? 1 : 8) | 0x80}));
  }
}

// --- polling -------------------------------------------------------------------------------

// Waits for Count ticks of a timer of Interval ms started now.
void WaitTicks(int interval, int count) {
  QTimer t;
  QSignalSpy ticks(&t, &QTimer::timeout);
  t.start(interval);
  while (ticks.count() < count) ASSERT_TRUE(ticks.wait(5000));
}

TEST(GainFramePolling, OneChangePerTickAndNoneForASliderBroughtBack) {
  // Either timer polls: the short one, then the long one alone.
  struct Case {
    int shortDelay, longDelay;
  };
  // The other timer is set to an hour, so a change can come only from the one being tested.
  for (const Case& c : {Case{10, kNever}, Case{kNever, 10}}) {
    SCOPED_TRACE(c.shortDelay);
    TChanges cross, line, qx;
    TfrCrossPointGain fc(nullptr, 51, c.shortDelay, c.longDelay);
    fc.OnGainChange = cross.Hook();
    TfrInOutGain fl(nullptr, 32, c.shortDelay, c.longDelay);
    fl.OnGainChange = line.Hook();
    TfrInOutGain403 fq(nullptr, 41, c.shortDelay, c.longDelay);
    fq.OnGainChange = qx.Hook();
    // Several moves within one tick: one change, at the position reached.
    for (int p : {10, 20, 30}) {
      // No events are handled between these calls, so no tick can fall between the moves and the
      // next one sees only position 30.
      fc.tbGain->setValue(p);
      fl.tbGain->setValue(p);
      fq.tbGain->setValue(p);
    }
    // Position 30 is fired as 30 by the crosspoint, 45 by the standard scale and 31 by the QX403
    // scale. An extra change would make the lists differ for good, and the wait would fail.
    EXPECT_TRUE(WaitUntil([&] { return cross.Gains() == QList<int>{30}; })) << ::testing::PrintToString(cross.Gains());
    EXPECT_TRUE(WaitUntil([&] { return line.Gains() == QList<int>{45}; })) << ::testing::PrintToString(line.Gains());
    EXPECT_TRUE(WaitUntil([&] { return qx.Gains() == QList<int>{31}; })) << ::testing::PrintToString(qx.Gains());
    // A second move is a second change.
    fc.tbGain->setValue(5);
    EXPECT_TRUE(WaitUntil([&] {
      return cross.Gains() == QList<int>{30, 5};
    })) << ::testing::PrintToString(cross.Gains());
    // Moved and brought back before a tick: nothing.
    fc.tbGain->setValue(60);
    fc.tbGain->setValue(5);
    fl.tbGain->setValue(0);
    fl.tbGain->setValue(30);
    // Without a wait the checks below would pass before any poll had run. Three ticks of 30 ms
    // leave room for several polls of 10 ms.
    WaitTicks(30, 3);
    EXPECT_EQ(cross.Gains(), (QList<int>{30, 5}));
    EXPECT_EQ(line.Gains(), QList<int>{45});
    EXPECT_EQ(qx.Gains(), QList<int>{31});
  }
}

}  // namespace
}  // namespace talmaro::test
