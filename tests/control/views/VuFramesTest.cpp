// The VU frames: where their meters go and how wide they make the frame,
// what each kind of frame sets on its meters, captions, selection, joined
// borders, the offset of the view's frames, the demonstration that runs
// only in demo mode, and meters that fall to zero on screen when their
// levels stop.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>

#include "control/views/VuIdleReset.h"
#include "control/views/dsVUPrecisionScale.h"
#include "control/views/dsVuMeter.h"
#include "control/views/uLVCVumetro.h"
#include "control/views/udmVuMeters.h"
#include "control/views/ufrVerticalMediumVU.h"
#include "control/views/ufrVerticalPrecisionVUGreat.h"
#include "control/views/ufrVerticalStandardVU.h"
#include "support/LayoutFindings.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

// A logic line with n physical lines (inputs first, then outputs).
std::unique_ptr<TVuMeterLogicLine> LineWith(int n, const QString& displayText = QStringLiteral("STU")) {
  auto line = std::make_unique<TVuMeterLogicLine>(7, QStringLiteral("Studio"), displayText, QStringLiteral("Stereo"));
  for (int i = 0; i < n; ++i) {
    auto p = std::make_unique<TVuMeterPhysicLine>(0x10 + i, i == 0 ? 1 : 2);
    p->NamePhysicLine = QStringLiteral("Line %1").arg(i);
    p->Location = QStringLiteral("(1, 2, %1)").arg(i);
    p->DescLineStyle = QStringLiteral("Analogue");
    p->DescIOType = i == 0 ? QStringLiteral("Input") : QStringLiteral("Output");
    // The logic line takes ownership here and p is empty afterwards, so its fields have to be
    // filled before this.
    line->PhysicLines.Add(std::move(p));
  }
  return line;
}

using MakeFrame = std::function<std::unique_ptr<TVuFrameBase>(TVuMeterLogicLine&, bool demo)>;

// These makers give the frame constructors one signature, so a table of cases can run the same
// checks on each kind. The line goes in by reference and stays with the caller; the tests declare
// it before the frame, so it is destroyed after it.
const MakeFrame kVumetro = [](TVuMeterLogicLine& l, bool demo) { return std::make_unique<TfrVumetro>(l, demo); };
// The text under the frame and the offset of 0 are fixed here; tests that need other values call
// the constructor directly.
const MakeFrame kStandard = [](TVuMeterLogicLine& l, bool demo) {
  return std::make_unique<TfrVerticalStandardVU>(l, QStringLiteral("under"), 0, demo);
};
const MakeFrame kMedium = [](TVuMeterLogicLine& l, bool demo) {
  return std::make_unique<TfrVerticalPrecisionVUMedium>(l, QStringLiteral("under"), 0, demo);
};
const MakeFrame kBig = [](TVuMeterLogicLine& l, bool demo) {
  return std::make_unique<TfrVerticalPrecisionVUGreat>(l, QStringLiteral("under"), 0, demo);
};

TEST(VuFrames, MeterPlacesAndFrameWidths) {
  struct Case {
    const char* what;
    MakeFrame make;
    int lines;
    QList<int> lefts;
    int meterHeight, maxValue;
    TVuPrecission precision;
    int mainWidth, frameWidth;
  };
  // Low precision meters start at 19 and step by 11, medium at 23 by 12, big at 23 by 27. In every
  // row the frame is 16 wider than paMain, 8 for each side border: 93 + 16 = 109. paMain widens
  // only when the last meter needs it: three low meters reach 41 + 22 = 63 and leave it at 93,
  // while four big ones reach 104 + 54 = 158.
  const Case cases[] = {
      {"active VU frame, three lines", kVumetro, 3, {19, 30, 41}, 145, 43, vpLowPrecision, 93, 109},
      {"active VU frame, none", kVumetro, 0, {}, 145, 43, vpLowPrecision, 93, 109},
      // 16 + 11 x 7 + 3 = 96; paMain reaches 96 + 22.
      {"active VU frame widened", kVumetro, 8, {19, 30, 41, 52, 63, 74, 85, 96}, 145, 43, vpLowPrecision, 118, 134},
      {"standard, stereo", kStandard, 2, {19, 30}, 145, 43, vpLowPrecision, 93, 109},
      {"medium, stereo", kMedium, 2, {23, 35}, 207, 103, vpMedPrecision, 70, 86},
      // 50 + 54 reaches past the designed 100.
      {"big, stereo", kBig, 2, {23, 50}, 450, 213, vpBigPrecision, 104, 120},
      {"big, four lines widened", kBig, 4, {23, 50, 77, 104}, 450, 213, vpBigPrecision, 158, 174},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto line = LineWith(c.lines);
    auto frame = c.make(*line, false);
    // Must stop the test on a mismatch, because the loop below indexes Meters() by the expected
    // places. In the row without lines the loop is empty and only the widths are checked.
    ASSERT_EQ(frame->Meters().size(), c.lefts.size());
    for (int i = 0; i < c.lefts.size(); ++i) {
      TdsVuMeter* meter = frame->Meters()[i];
      EXPECT_EQ(meter->x(), c.lefts[i]);
      EXPECT_EQ(meter->height(), c.meterHeight);
      EXPECT_EQ(meter->MaxValue(), c.maxValue);
      EXPECT_EQ(meter->TypePrecission(), c.precision);
      EXPECT_EQ(meter->Precission, c.precision != vpLowPrecision);
      EXPECT_EQ(meter->Kind(), vuVertical);
      // A pointer comparison, so it also proves that the meters keep the order of the physical
      // lines.
      EXPECT_EQ(line->PhysicLines.GetItem(i)->Meter, meter) << "the line knows its meter";
      EXPECT_EQ(meter->toolTip(), line->PhysicLines.GetItem(i)->MeterHint());
      EXPECT_EQ(meter->Value(), 0);
    }
    EXPECT_EQ(frame->paMain->width(), c.mainWidth);
    EXPECT_EQ(frame->width(), c.frameWidth);
  }
}

TEST(VuFrames, CaptionIsTheDisplayTextOrTheName) {
  auto shown = LineWith(1, QStringLiteral("STU"));
  // With an empty display text the caption falls back to the line's name, "Studio".
  auto unnamed = LineWith(1, QString());
  for (const MakeFrame& make : {kVumetro, kStandard, kMedium, kBig}) {
    // The frame is a temporary that lives to the end of the full expression, long enough for its
    // label to be read.
    EXPECT_EQ(make(*shown, false)->lb->text(), "STU");
    EXPECT_EQ(make(*unnamed, false)->lb->text(), "Studio");
  }
  TfrVerticalStandardVU standard(*shown, QStringLiteral("under the frame"), 0, false);
  EXPECT_EQ(standard.lbText->text(), "under the frame");
}

TEST(VuFrames, PrecisionFramesShareTheirDbuLabels) {
  auto line = LineWith(2);
  TfrVerticalPrecisionVUGreat big(*line, QString(), 0, false);
  // The expected texts fit level / 2 - 80: peak 205 gives 22.5, and below peak 180 gives 10 and
  // value 100 gives -30.
  big.Meters()[0]->SetLevels(160, 205);
  EXPECT_EQ(big.lblPeak->text(), "22.5");
  // Peak 180 is lower than the 205 already shown by the other meter, yet it replaces the text: the
  // label is shared, but a peak is not measured against the other meter's.
  big.Meters()[1]->SetLevels(100, 180);
  EXPECT_EQ(big.lblPeak->text(), "10") << "the other meter's first peak";
  EXPECT_EQ(big.lblGain->text(), "-30");
  // The gain text is kept up to date although its label is hidden. isHidden() is asked because
  // isVisible() would be false anyway in a frame that was never shown.
  EXPECT_TRUE(big.lblGain->isHidden());
  EXPECT_EQ(big.dsVUPRecisionScale1->VUSize(), siHigh);
  TfrVerticalPrecisionVUMedium medium(*line, QString(), 0, false);
  EXPECT_EQ(medium.dsVUPRecisionScale1->VUSize(), siMedium);
  TfrVerticalStandardVU standard(*line, QString(), 0, false);
  EXPECT_EQ(standard.Meters()[0]->PeakCaption(), nullptr);
}

TEST(VuFrames, OffsetMovesThePartsAndWidensTheFrame) {
  auto line = LineWith(2);
  struct Case {
    const char* what;
    std::unique_ptr<TVuVerticalFrame> frame;
    int bottomWidth;
  };
  // With an offset of 10 the bottom widths are still the frame widths of the two-line cases
  // without offset: 109, 86 and 120.
  Case cases[] = {
      {"standard", std::make_unique<TfrVerticalStandardVU>(*line, QString(), 10, false), 109},
      {"medium", std::make_unique<TfrVerticalPrecisionVUMedium>(*line, QString(), 10, false), 86},
      {"big", std::make_unique<TfrVerticalPrecisionVUGreat>(*line, QString(), 10, false), 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TVuVerticalFrame& f = *c.frame;
    EXPECT_EQ(f.ImgLeft->x(), 10);
    // The offset of 10 plus the 8 of the left border.
    EXPECT_EQ(f.paMain->x(), 18);
    EXPECT_EQ(f.imgbottom->x(), 10);
    EXPECT_EQ(f.ImgRight->x(), 18 + f.paMain->width());
    EXPECT_EQ(f.imgbottom->width(), c.bottomWidth);
    // The offset is added on both sides: the standard frame becomes 109 + 2 x 10 = 129 wide.
    EXPECT_EQ(f.width(), c.bottomWidth + 20);
    // The pointer may be null, so the panel is compared only where a frame has one.
    if (f.paVumeter) {
      EXPECT_EQ(f.paVumeter->width(), f.width());
    }
  }
}

// The name under a frame shows whole in the font it is given: a name wider
// than the meter widens the frame, the meter in its middle; a larger font
// makes the line higher.
TEST(VuFrames, TheNameUnderTheFrameShowsWhole) {
  auto line = LineWith(2);
  const QString longName = QStringLiteral("Presenter microphone, studio 1");
  QFont large;
  large.setPointSizeF(large.pointSizeF() * 1.5);
  struct Case {
    const char* what;
    std::unique_ptr<TVuVerticalFrame> frame;
  };
  Case cases[] = {
      {"standard", std::make_unique<TfrVerticalStandardVU>(*line, longName, 0, false)},
      {"medium", std::make_unique<TfrVerticalPrecisionVUMedium>(*line, longName, 10, false)},
      {"big", std::make_unique<TfrVerticalPrecisionVUGreat>(*line, longName, 0, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TVuVerticalFrame& f = *c.frame;
    // The larger font is applied to a frame already laid out for the first one, so the second
    // round checks that the layout is worked out afresh.
    for (const QFont& font : {f.font(), large}) {
      f.SetTextFont(font);
      const QFontMetrics metrics(font);
      EXPECT_GE(f.lbText->width(), metrics.horizontalAdvance(longName));
      EXPECT_GE(f.lbText->height(), metrics.height());
      // The long name decides the width, even for the medium frame with its offset of 10.
      EXPECT_EQ(f.width(), f.lbText->width());
      EXPECT_EQ(f.height(), f.lbText->y() + f.lbText->height());
      // Both halves are integer divisions, so an odd width can put the centres one pixel apart.
      EXPECT_LE(std::abs(f.imgbottom->x() + f.imgbottom->width() / 2 - f.width() / 2), 1) << "the meter in the middle";
      // The side borders have to move together with the bottom one, or the meter's surround would
      // come apart when it is centred.
      EXPECT_EQ(f.ImgLeft->x(), f.imgbottom->x());
      EXPECT_EQ(f.ImgRight->x() + f.ImgRight->width(), f.imgbottom->x() + f.imgbottom->width());
      EXPECT_EQ(LayoutFindings(f), "");
    }
  }
}

TEST(VuFrames, CaptionClicksToggleTheSelection) {
  auto line = LineWith(2);
  TfrVumetro frame(*line, false);
  frame.show();
  EXPECT_FALSE(frame.IsSelected());
  // Without a position the click lands in the middle of the label.
  QTest::mouseClick(frame.lb, Qt::LeftButton);
  EXPECT_TRUE(frame.IsSelected());
  EXPECT_EQ(frame.lb->palette().color(QPalette::Window), QColor(Qt::gray));
  QTest::mouseClick(frame.lb, Qt::LeftButton);
  EXPECT_FALSE(frame.IsSelected()) << "two clicks leave it unselected";
  // Selects through the handler itself, so that Unselect has a selection to clear and the caption
  // must turn from gray back to black.
  frame.lbClick();
  frame.Unselect();
  EXPECT_FALSE(frame.IsSelected());
  EXPECT_EQ(frame.lb->palette().color(QPalette::Window), QColor(Qt::black));
}

TEST(VuFrames, JoinedBorders) {
  auto line = LineWith(3);
  TfrVumetro frame(*line, false);
  frame.HideLeftBorder();
  EXPECT_TRUE(frame.ImgLeft->isHidden());
  EXPECT_EQ(frame.paMain->x(), 0);
  EXPECT_EQ(frame.ImgRight->x(), 93);
  // The bottom border keeps its width of 109 and slides left by 8, so its right end falls at 101,
  // the narrowed frame's width.
  EXPECT_EQ(frame.ImgBottom->geometry(), QRect(-8, 178, 109, 8)) << "flush with the previous frame";
  EXPECT_EQ(frame.width(), 101);
  // Showing the border again must restore each place exactly, so hiding and showing can alternate
  // without drift.
  frame.ShowLeftBorder();
  EXPECT_FALSE(frame.ImgLeft->isHidden());
  EXPECT_EQ(frame.paMain->x(), 8);
  EXPECT_EQ(frame.ImgRight->x(), 101);
  EXPECT_EQ(frame.ImgBottom->geometry(), QRect(0, 178, 109, 8));
  EXPECT_EQ(frame.width(), 109);
}

TEST(VuFrames, DemonstrationOnlyInDemoMode) {
  struct Case {
    const char* what;
    MakeFrame make;
    int low;  // value range low .. low + 31, peak 5 above
  };
  const Case cases[] = {
      {"active", kVumetro, 0}, {"standard", kStandard, 0}, {"medium", kMedium, 48}, {"big", kBig, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto line = LineWith(2);
    auto online = c.make(*line, false);
    // On a frame made without demo mode the call must have no effect.
    online->StartDemo();
    EXPECT_FALSE(online->DemoRunning());
    EXPECT_FALSE(online->Offline());

    auto demo = c.make(*line, true);
    EXPECT_FALSE(demo->DemoRunning()) << "waits for StartDemo";
    demo->StartDemo();
    EXPECT_TRUE(demo->DemoRunning());
    // The ticks are called directly, so the test does not wait for a timer. The highest peaks, 31
    // + 5 above low, stay within the scales: 36 of 43, 84 of 103 and 68 of 213.
    for (int tick = 0; tick < 20; ++tick) {
      demo->DemoTick();
      for (TdsVuMeter* m : demo->Meters()) {
        EXPECT_GE(m->Value(), c.low);
        EXPECT_LE(m->Value(), c.low + 31);
        EXPECT_EQ(m->Peak(), m->Value() + 5);
      }
    }
  }
}

// The lit (not black) pixels of the upper half of a meter as its frame
// paints it: a meter at zero lights only its bottom row.
int LitInUpperHalf(TVuFrameBase& frame, const TdsVuMeter& meter) {
  // grab() renders the widget with its children into an image, so the frame need not be on screen.
  const QImage shot = frame.grab().toImage();
  // The meter may sit inside nested panels, so its origin is translated to the frame's coordinates
  // before pixels are read.
  const QPoint at = meter.mapTo(&frame, QPoint(0, 0));
  int lit = 0;
  for (int y = 0; y < meter.height() / 2; ++y)
    for (int x = 0; x < meter.width(); ++x)
      if (shot.pixelColor(at + QPoint(x, y)) != QColor(Qt::black)) ++lit;
  return lit;
}

// The one idle timer of the meters, its tick shortened while it lives.
struct ShortIdleTick {
  ShortIdleTick() { TVuIdleReset::Instance().SetStep(10); }
  ~ShortIdleTick() { TVuIdleReset::Instance().SetStep(step); }
  // Member initializers run before the constructor's body, so this holds the former step before
  // SetStep(10) replaces it. The destructor puts it back even when an ASSERT leaves the test
  // early.
  int step = TVuIdleReset::Instance().Step();
};

TEST(VuFrames, ActivePaintZeroReachesEveryMeter) {
  const ShortIdleTick tick;
  const std::pair<const char*, MakeFrame> kinds[] = {
      {"active", kVumetro}, {"standard", kStandard}, {"medium", kMedium}, {"big", kBig}};
  for (const auto& [what, make] : kinds) {
    SCOPED_TRACE(what);
    // The same levels on a frame that falls to zero and on one that keeps
    // showing them.
    auto fallingLine = LineWith(3), heldLine = LineWith(3);
    auto falling = make(*fallingLine, false);
    auto held = make(*heldLine, false);
    // Only this frame is told to fall; the other is the control.
    falling->SetActivePaintZero(true);
    for (TVuFrameBase* frame : {falling.get(), held.get()}) {
      // Three meters, so a reset that reached just the first one would be noticed.
      ASSERT_EQ(frame->Meters().size(), 3);
      for (TdsVuMeter* m : frame->Meters()) {
        // Set before the levels, so the short delay is already in place when they arrive.
        m->TimeDelay = 40;
        m->SetLevels(m->MaxValue(), m->MaxValue());
        // Shows that the pixel count does see a lit meter; otherwise the wait for zero below could
        // succeed without anything having fallen.
        EXPECT_GT(LitInUpperHalf(*frame, *m), 0) << "a full-scale level paints the meter's top";
      }
    }
    // Every meter of the first frame falls to zero on screen.
    const auto allAtZero = [&] {
      // Each call grabs the frame anew, so it judges what is painted now and not the stored value.
      for (TdsVuMeter* m : falling->Meters())
        if (LitInUpperHalf(*falling, *m) > 0) return false;
      return true;
    };
    EXPECT_TRUE(WaitUntil(allAtZero)) << "a meter still shows its last level";
    // Checked after the wait, so these meters had at least as long to fall as the others.
    for (TdsVuMeter* m : held->Meters()) EXPECT_GT(LitInUpperHalf(*held, *m), 0) << "fell without ActivePaintZero";
  }
}

}  // namespace
}  // namespace talmaro::test
