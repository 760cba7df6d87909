// The form lock on real windows (offscreen): a locked window stays where it
// is and is shown fixed-size without border icons, an unlocked one moves
// and resizes as usual, a frame on a desktop is held but for its
// minimised and maximised states, and only a window can carry a lock.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "control/views/ZolLockForm.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

constexpr Qt::WindowFlags kBorderIcons =
    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

// Moves the window and gives the platform time to report the move back.
void MoveAndSettle(QWidget& w, const QPoint& to) {
  w.move(to);
  QApplication::processEvents();
  WaitUntil([] { return false; }, 50);
}

TEST(FormLock, LockedWindowStaysWhereItIs) {
  QMainWindow w;
  w.resize(300, 200);
  w.move(40, 50);
  auto* lock = new TZolLockForm(&w);
  lock->SetLockedForm(true);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QPoint home = w.pos();
  MoveAndSettle(w, home + QPoint(120, 80));
  EXPECT_EQ(w.pos(), home);

  // Unlocked it follows a move, and a new lock holds the new place.
  lock->SetLockedForm(false);
  MoveAndSettle(w, home + QPoint(120, 80));
  EXPECT_TRUE(WaitUntil([&] { return w.pos() == home + QPoint(120, 80); }));
  lock->SetLockedForm(true);
  MoveAndSettle(w, home);
  EXPECT_EQ(w.pos(), home + QPoint(120, 80));
}

TEST(FormLock, WindowLockedWhenFirstShownIsFixedWithoutBorderIcons) {
  QDialog d;
  d.setWindowFlags(d.windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  d.resize(320, 240);
  TZolLockForm lock(&d);
  lock.SetLockedForm(true);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_EQ(d.windowFlags() & kBorderIcons, Qt::WindowFlags());
  EXPECT_EQ(d.minimumSize(), QSize(320, 240));
  EXPECT_EQ(d.maximumSize(), QSize(320, 240));
  EXPECT_TRUE(d.isVisible());
  // The step is taken at the first showing only: unlocking later does not
  // give the icons back, and a second showing changes nothing.
  lock.SetLockedForm(false);
  d.hide();
  d.show();
  EXPECT_EQ(d.maximumSize(), QSize(320, 240));
}

TEST(FormLock, UnlockedWindowBehavesNormally) {
  QMainWindow w;
  w.setWindowFlags(w.windowFlags() | Qt::WindowMinMaxButtonsHint);
  const Qt::WindowFlags before = w.windowFlags();
  w.resize(300, 200);
  TZolLockForm lock(&w);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowFlags(), before);
  const QPoint to = w.pos() + QPoint(60, 30);
  MoveAndSettle(w, to);
  EXPECT_TRUE(WaitUntil([&] { return w.pos() == to; }));
  w.resize(500, 400);
  EXPECT_EQ(w.size(), QSize(500, 400));
}

TEST(FormLock, LockedLaterOnAWindowAlreadyShown) {
  QMainWindow w;
  w.resize(200, 100);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  TZolLockForm lock(&w);
  lock.SetLockedForm(true);
  const QPoint home = w.pos();
  MoveAndSettle(w, home + QPoint(30, 30));
  EXPECT_EQ(w.pos(), home);
  // Its size stays free: the first showing had passed.
  w.resize(260, 140);
  EXPECT_EQ(w.size(), QSize(260, 140));
}

TEST(FormLock, DesktopFrameIsHeldButForItsMinimisedAndMaximisedStates) {
  QMdiArea area;
  area.resize(900, 700);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  QMdiSubWindow* frame = area.addSubWindow(new QLabel(QStringLiteral("view")));
  frame->setGeometry(50, 40, 300, 200);
  auto* lock = new TZolLockForm(frame);
  // Made, then locked, then shown: its first showing takes no step.
  lock->FormCreated();
  lock->SetLockedForm(true);
  frame->show();
  EXPECT_EQ(frame->pos(), QPoint(50, 40));
  EXPECT_EQ(frame->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  EXPECT_TRUE(frame->windowFlags() & Qt::WindowCloseButtonHint);

  frame->move(120, 90);
  EXPECT_EQ(frame->pos(), QPoint(50, 40));
  frame->showMaximized();
  EXPECT_EQ(frame->pos(), QPoint(0, 0)) << "the desktop places a maximised frame";
  frame->showNormal();
  EXPECT_EQ(frame->geometry(), QRect(50, 40, 300, 200));
  frame->showMinimized();
  EXPECT_TRUE(frame->isMinimized());
  frame->showNormal();
  EXPECT_EQ(frame->pos(), QPoint(50, 40));
  lock->SetLockedForm(false);
  frame->move(120, 90);
  EXPECT_EQ(frame->pos(), QPoint(120, 90));
}

TEST(FormLock, OnlyAWindowCanOwnALock) {
  QMainWindow w;
  auto* child = new QLabel(&w);
  QObject plain;
  EXPECT_THROW(TZolLockForm{child}, EInvalidCast);
  EXPECT_THROW(TZolLockForm{&plain}, EInvalidCast);
  EXPECT_THROW(TZolLockForm{nullptr}, EInvalidCast);
  // A lock goes with its window; a lock freed first stops watching it.
  auto* lock = new TZolLockForm(&w);
  EXPECT_EQ(lock->parent(), &w);
  EXPECT_EQ(lock->Form(), &w);
  lock->SetLockedForm(true);
  delete lock;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QPoint to = w.pos() + QPoint(10, 10);
  MoveAndSettle(w, to);
  EXPECT_TRUE(WaitUntil([&] { return w.pos() == to; }));
}

}  // namespace
}  // namespace talmaro::test
