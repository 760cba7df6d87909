/*
 * Checks the start-up splash, a progress window and a wait that lets timers run. Each test builds
 * its own windows, so no window state passes between tests. The modal test relies on the nested
 * event loop of exec(): a zero timer looks at the splash from inside it, then closes the box so
 * that exec() returns.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

#include "support/ModalGuard.h"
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
  // The second argument decides the gauge for this call: true hides it, false shows it.
  splash.SetStatus("Opening Kernel...", true);
  EXPECT_EQ(splash.Status(), QStringLiteral("Opening Kernel..."));
  EXPECT_FALSE(splash.GaugeVisible());
  splash.SetStatus("Next", false);
  EXPECT_TRUE(splash.GaugeVisible()) << "a later call shows the gauge again";
  TfmLoadApp animated(true);
  EXPECT_TRUE(animated.AnimationRunning());
}

// The splash stays on top; a warning or question of the start-up must not
// stay hidden under it.
TEST(Splash, StepsAsideWhileAModalWindowIsUp) {
  test::ExpectModal<QMessageBox>();
  TfmLoadApp splash(false);
  ASSERT_TRUE(splash.isVisible());
  QWidget plain;
  plain.show();
  EXPECT_TRUE(splash.isVisible()) << "a window that is not modal changes nothing";
  const auto modal = [&](const char* text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Start-up"), QString::fromLatin1(text), QMessageBox::Ok);
    // Starts at the failing answer, so a box that closed before the timer ran would not pass.
    bool splashShownWithIt = true;
    QTimer::singleShot(0, &box, [&] {
      splashShownWithIt = !box.isVisible() || splash.isVisible();
      box.accept();
    });
    box.exec();
    return splashShownWithIt;
  };
  // Two rounds, so the splash must step aside again after it has come back once.
  for (const char* text : {"first warning", "second warning"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(modal(text));
    EXPECT_TRUE(splash.isVisible()) << "back once the box is gone";
  }
  // Hidden by its owner, it stays hidden after a modal window.
  splash.hide();
  modal("later warning");
  EXPECT_FALSE(splash.isVisible());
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
  // 300 ms has room for about 15 ticks of 20 ms; 3 allows for late timers, while a wait that
  // blocked the event loop would leave 0.
  EXPECT_GE(ticks, 3);
}
