/*
 * Checks that a timed wait keeps handling events on the main thread but plainly sleeps on a
 * worker, and that a procedure run on a wait thread has finished, with its value delivered, once
 * the wait returns.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <thread>

#include "control/core/cWaitThread.h"

using namespace talmaro;

TEST(WaitThread, WaitMillisecondsKeepsTheEventLoopRunning) {
  int ticks = 0;
  QTimer t;
  QObject::connect(&t, &QTimer::timeout, [&] { ++ticks; });
  t.start(50);
  QElapsedTimer clock;
  clock.start();
  WaitMilliseconds(1000);
  EXPECT_GE(clock.elapsed(), 1000);
  // A 50 ms timer could fire about 20 times in 1000 ms; asking for 10 leaves room for late ticks
  // on a loaded machine.
  EXPECT_GE(ticks, 10) << "timers fire during the wait";
}

TEST(WaitThread, ZeroReturnsAtOnce) {
  int ticks = 0;
  QTimer::singleShot(0, [&] { ++ticks; });
  WaitMilliseconds(0);
  EXPECT_EQ(ticks, 0) << "no event is handled";
}

TEST(WaitThread, OnAWorkerThreadItJustSleeps) {
  int ticks = 0;
  QTimer t;
  QObject::connect(&t, &QTimer::timeout, [&] { ++ticks; });
  t.start(10);
  std::atomic<qint64> slept{0};
  std::thread worker([&] {
    QElapsedTimer clock;
    clock.start();
    WaitMilliseconds(200);
    slept = clock.elapsed();
  });
  worker.join();  // the main loop does not run meanwhile
  EXPECT_GE(slept.load(), 200);
  EXPECT_EQ(ticks, 0);
}

TEST(WaitThread, RunAndWaitRunsTheProcedureWithItsValue) {
  std::atomic<int> seen{0};
  std::atomic<int> finished{0};
  RunAndWait([&](int v) { seen = v; }, 42);
  EXPECT_EQ(seen.load(), 42);
  TapWaitThread suspended(true, 7, [&](int v) { seen = v; });
  suspended.OnFinished = [&](int v) { finished = v; };
  // Created suspended, the thread runs nothing until Wait, so seen still holds 42 here.
  EXPECT_FALSE(suspended.isRunning());
  EXPECT_TRUE(suspended.Wait(false));
  EXPECT_EQ(seen.load(), 7);
  EXPECT_EQ(finished.load(), 7);
  // A null procedure is allowed: the wait still succeeds.
  TapWaitThread noProc(false, 1, nullptr);
  EXPECT_TRUE(noProc.Wait(true));
}
