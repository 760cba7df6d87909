// The status items of the VU meters and status view without their widget:
// what a refresh shows for each kind of item, the blink ticks and the
// alarm sound counted in ticks, acknowledgements, and sources the
// controller never reported (dead inputs and cards: they blink "OK" and
// sound).

#include <gtest/gtest.h>

#include "control/views/VuStatusItemState.h"

namespace talmaro::test {
namespace {

const QColor kLime(0, 255, 0);
const QColor kRed(Qt::red);

TEST(VuStatusItem, RefreshShowsTheSourcesState) {
  struct Case {
    const char* what;
    int type;
    std::optional<bool> state;
    QString caption;
    QColor colour;
    bool sound, blinking;
  };
  const Case cases[] = {
      {"GPO on", siGPO, true, "ON", kLime, false, false},
      {"GPO off", siGPO, false, "OFF", kRed, false, false},
      {"GPO unreported", siGPO, std::nullopt, "OK", kLime, false, false},
      {"GPI active", siGPI, true, "OK", kLime, false, false},
      {"GPI inactive", siGPI, false, "FAIL", kRed, true, true},
      {"GPI unreported", siGPI, std::nullopt, "OK", kLime, false, true},
      {"modulation muted", siAudioModulation, true, "MUTE", kRed, true, true},
      {"modulation fine", siAudioModulation, false, "OK", kLime, false, false},
      {"modulation unreported", siAudioModulation, std::nullopt, "OK", kLime, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TVuStatusItemState item(c.type, 3, 2, 2, 10);
    item.Refresh(c.state);
    EXPECT_EQ(item.Caption, c.caption);
    EXPECT_EQ(item.Colour, c.colour);
    EXPECT_EQ(item.SoundVisible, c.sound);
    EXPECT_EQ(item.Blinking, c.blinking);
    // Whatever it shows, an item that does not blink never sounds.
    int plays = 0;
    for (int t = 0; t < 300; ++t) plays += item.Tick() ? 1 : 0;
    EXPECT_EQ(plays > 0, c.blinking);
  }
}

TEST(VuStatusItem, AFailureSoundsEveryTickUntilAcknowledged) {
  TVuStatusItemState item(siGPI, 3, 2, 2, 10);
  EXPECT_EQ(item.Limit, 240);
  item.Refresh(false);
  for (int t = 0; t < 5; ++t) EXPECT_TRUE(item.Tick()) << t;
  // The indicator blinks.
  const bool shown = item.IndicatorVisible;
  item.Tick();
  EXPECT_NE(item.IndicatorVisible, shown);

  // Priority 10 (or anything but 31): silent for the alarm time.
  item.StatusEvent(3, 2, 10);
  int silent = 0;
  while (!item.Tick()) ++silent;
  EXPECT_EQ(silent, 240) << "two minutes of 500-ms ticks";
  EXPECT_TRUE(item.Tick());

  // Another item's acknowledgement changes nothing.
  item.StatusEvent(3, 1, 31);
  item.StatusEvent(4, 2, 31);
  EXPECT_TRUE(item.Tick());

  // 31: silent until the next refresh.
  item.StatusEvent(3, 2, 31);
  for (int t = 0; t < 1000; ++t) ASSERT_FALSE(item.Tick()) << t;
  item.Refresh(false);
  EXPECT_TRUE(item.Tick()) << "a refresh restarts the sound of an item still in failure";

  // Back to normal: quiet, the sound button hidden.
  item.Refresh(true);
  EXPECT_FALSE(item.Tick());
  EXPECT_FALSE(item.SoundVisible);
  EXPECT_TRUE(item.IndicatorVisible);
}

TEST(VuStatusItem, GpoButtonAsksTheOppositeState) {
  TVuStatusItemState item(siGPO, 3, 2, 0, 10);
  item.Refresh(true);
  EXPECT_FALSE(item.GpoTarget()) << "on (lime): switch off";
  item.Refresh(false);
  EXPECT_TRUE(item.GpoTarget()) << "off (red): switch on";
}

TEST(VuStatusItem, AnInputNeverReportedBlinksOkAndSoundsUntilItTurnsUp) {
  for (int type : {siGPI, siAudioModulation}) {
    SCOPED_TRACE(type);
    TVuStatusItemState item(type, 3, 2, 1, 10);
    item.Refresh(std::nullopt);
    // Straight from its creation: the alarm at every tick, "OK" blinking.
    for (int t = 0; t < 4; ++t) {
      const bool shown = item.IndicatorVisible;
      EXPECT_TRUE(item.Tick()) << t;
      EXPECT_NE(item.IndicatorVisible, shown) << t;
      EXPECT_EQ(item.Caption, QStringLiteral("OK"));
    }
    EXPECT_FALSE(item.SoundVisible) << "the acknowledge button waits for a reported failure";
    // An acknowledgement silences it as any alarm.
    item.StatusEvent(3, 2, 31);
    EXPECT_FALSE(item.Tick());
    // Reported working: quiet and shown.
    item.Refresh(type == siGPI);
    EXPECT_FALSE(item.Blinking);
    EXPECT_TRUE(item.IndicatorVisible);
    EXPECT_FALSE(item.Tick());
  }
}

TEST(VuStatusItem, ASourceLeavingTheListsChangesNothing) {
  struct Case {
    const char* what;
    int type;
    bool state;
  };
  const Case cases[] = {
      {"GPI fine", siGPI, true},
      {"GPI failing", siGPI, false},
      {"modulation fine", siAudioModulation, false},
      {"modulation muted", siAudioModulation, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TVuStatusItemState item(c.type, 3, 2, 1, 10);
    item.Refresh(c.state);
    const QString caption = item.Caption;
    const bool blinking = item.Blinking, sound = item.SoundVisible;
    item.Refresh(std::nullopt);
    EXPECT_EQ(item.Caption, caption);
    EXPECT_EQ(item.Blinking, blinking);
    EXPECT_EQ(item.SoundVisible, sound);
  }
}

}  // namespace
}  // namespace talmaro::test
