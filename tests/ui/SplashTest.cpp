#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

#include "ui/uLoadApp.h"
#include "ui/uProgress.h"

using namespace talmaro;

TEST(Splash, StatusGaugeAndVisibility) {
  TfmLoadApp splash(false);
  EXPECT_TRUE(splash.isVisible());
  EXPECT_EQ(splash.windowTitle(), QStringLiteral("Loading Application"));
  EXPECT_EQ(splash.Max(), 7);
  EXPECT_FALSE(splash.AnimationRunning());
  splash.SetMax(21);
  splash.SetProgress(3);
  EXPECT_EQ(splash.Max(), 21);
  EXPECT_EQ(splash.gb->value(), 3);
  splash.SetStatus("Opening Kernel...", true);
  EXPECT_EQ(splash.Status(), QStringLiteral("Opening Kernel..."));
  EXPECT_FALSE(splash.GaugeVisible());
  splash.SetStatus("Next", false);
  EXPECT_TRUE(splash.GaugeVisible()) << "a later call shows the gauge again";
  TfmLoadApp animated(true);
  EXPECT_TRUE(animated.AnimationRunning());
}

TEST(Splash, UnattendedSendShowsNoSplash) {
  EXPECT_TRUE(IsUnattendedStart({"TalmaroSetup", "3", "1"}));
  EXPECT_FALSE(IsUnattendedStart({"TalmaroSetup", "3"}));
  EXPECT_FALSE(IsUnattendedStart({"TalmaroSetup", "2", "1"}));
  TfmLoadApp hidden(false, {"TalmaroSetup", "3", "Book1"});
  EXPECT_FALSE(hidden.isVisible());
  hidden.SetStatus("still updated");
  hidden.SetProgress(2);
  EXPECT_EQ(hidden.Status(), QStringLiteral("still updated"));
}

TEST(Splash, ProgressWindowStaysHidden) {
  TfmProgress p;
  p.SetActive(true);
  EXPECT_FALSE(p.isVisible());
  EXPECT_EQ(p.windowTitle(), QStringLiteral("On Progress..."));
  EXPECT_EQ(p.tiApp->interval(), 100);
}

TEST(Splash, WaitWithMessagesKeepsTimersRunning) {
  int ticks = 0;
  QTimer t;
  QObject::connect(&t, &QTimer::timeout, [&] { ++ticks; });
  t.start(20);
  QElapsedTimer clock;
  clock.start();
  WaitWithMessages(300);
  EXPECT_GE(clock.elapsed(), 300);
  EXPECT_GE(ticks, 3);
}
