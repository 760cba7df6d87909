#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "support/WindowPlaces.h"
#include "ui/FrameCheck.h"
#include "ui/TitleFit.h"

// Under a window manager, a window that another window covers is brought in
// front before the screen is pictured, and the screen then shows it rather
// than the other window. Run in an X session with a window manager (the
// test's .x11 run); offscreen no window has a frame, and the test skips.

namespace talmaro {
namespace {

using test::RectText;

constexpr int kLimitMs = 20000;

// A window of one colour, shown and placed by the programs' fitting.
class TColouredWindow {
 public:
  TColouredWindow(const QString& title, Qt::GlobalColor colour, const QSize& size) {
    Window.setWindowTitle(title);
    Window.setAutoFillBackground(true);
    QPalette palette = Window.palette();
    palette.setColor(QPalette::Window, colour);
    Window.setPalette(palette);
    Window.resize(size);
  }

  // The colour the screen shows at the middle of the window.
  QColor OnTheScreen() const {
    QApplication::processEvents();
    const QPoint middle = Window.mapToGlobal(Window.rect().center());
    return Window.screen()->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage().pixelColor(0, 0);
  }

  QWidget Window;
};

TEST(FrameCheck, AWindowCoveredByAnotherIsBroughtInFrontAndPictured) {
  if (!FramesCanBeChecked()) GTEST_SKIP() << "no window manager frames the windows offscreen";
  const std::unique_ptr<QObject> fitting(FitWindowsAsTheyOpen(*qApp));
  // Both open in the middle of the screen, the larger one over the other.
  TColouredWindow first(QStringLiteral("First"), Qt::red, QSize(300, 200));
  TColouredWindow second(QStringLiteral("Second"), Qt::blue, QSize(500, 400));
  first.Window.show();
  ASSERT_TRUE(WaitUntilPlaced(first.Window, kLimitMs));
  ASSERT_TRUE(BringToFront(first.Window, kLimitMs));
  EXPECT_EQ(first.OnTheScreen(), QColor(Qt::red));
  second.Window.show();
  ASSERT_TRUE(WaitUntilPlaced(second.Window, kLimitMs));
  ASSERT_TRUE(BringToFront(second.Window, kLimitMs));
  const QRect firstFrame = FrameGeometry(first.Window), secondFrame = FrameGeometry(second.Window);
  ASSERT_TRUE(secondFrame.contains(firstFrame)) << RectText(secondFrame) << " over " << RectText(firstFrame);
  EXPECT_TRUE(InFront(second.Window));
  EXPECT_FALSE(InFront(first.Window));
  EXPECT_EQ(first.OnTheScreen(), QColor(Qt::blue)) << "the second window covers the first";
  // The covered window comes forward, and the screen shows it.
  ASSERT_TRUE(BringToFront(first.Window, kLimitMs));
  EXPECT_TRUE(InFront(first.Window));
  EXPECT_FALSE(InFront(second.Window));
  EXPECT_EQ(first.OnTheScreen(), QColor(Qt::red));
}

}  // namespace
}  // namespace talmaro
