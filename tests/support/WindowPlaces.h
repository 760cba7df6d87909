#pragma once
// Windows opened as both programs open them: the programs' fitting and
// placing of every window (ui/TitleFit.h) on, over an owner window shown at
// a place on the screen; and the rectangles a test holds against each other
// written out for its messages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "ui/FrameCheck.h"
#include "ui/TitleFit.h"

namespace talmaro::test {

// A rectangle as "x,y wxh".
inline std::string RectText(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Window's outer rectangle as the window manager drew it (its own frame
// rectangle where no manager frames it), once its centre is within
// Tolerance of Centre, or when the manager has had five seconds to settle
// it: where it opened.
inline QRect SettledFrame(const QWidget& window, const QPoint& centre, int tolerance) {
  const auto where = [&] {
    const QRect framed = FrameGeometry(window);
    return framed.isNull() ? window.frameGeometry() : framed;
  };
  // Whether it settled there is the caller's to judge, from the place.
  static_cast<void>(QTest::qWaitFor(
      [&] {
        const QPoint off = where().center() - centre;
        return std::abs(off.x()) <= tolerance && std::abs(off.y()) <= tolerance;
      },
      5000));
  return where();
}

// The fitting on, and the owner shown on the screen's available area less
// Inset; its windows are to be freed before it.
struct TShownOwner {
  explicit TShownOwner(const QMargins& inset) {
    Owner.setGeometry(Area.marginsRemoved(inset));
    Owner.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Owner));
  }

  std::unique_ptr<QObject> Fitting{FitWindowsAsTheyOpen(*qApp)};
  QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget Owner;
};

}  // namespace talmaro::test
