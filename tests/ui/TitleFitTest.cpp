// The width a window opens with for its title: the title bar shows the
// title and the program's name after it; the layout's own size holds when
// it is wider, and a title of any length opens no wider than the screen.
// Every window the programs show is fitted so when first shown, message
// boxes included, and its frame kept inside the screen; a maximised child
// window's title joins the main title once. A window that asks is brought
// within its screen (FitOnScreen) or widened to its title (FitTitle).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "platform/DialogService.h"
#include "platform/TitleBar.h"
#include "support/TestUtil.h"
#include "ui/TitleFit.h"

namespace talmaro {
namespace {

// The program's name the frame shows after each title, for one test.
class TProgramName {
 public:
  explicit TProgramName(const QString& name) : saved_(QGuiApplication::applicationDisplayName()) {
    QGuiApplication::setApplicationDisplayName(name);
  }
  ~TProgramName() { QGuiApplication::setApplicationDisplayName(saved_); }

 private:
  QString saved_;
};

int ScreenWidth() { return QGuiApplication::primaryScreen()->availableGeometry().width(); }

TEST(TitleFit, TheTitleBarShowsTitleAndProgram) {
  const TProgramName program(QStringLiteral("Talmaro Setup"));
  const struct {
    const char* name;
    QString title;
    QString body;
    bool widened;  // wider than the layout asks
  } cases[] = {
      {"a short title", QStringLiteral("VoIp"),
       QStringLiteral("A body much wider than its title and the program's name beside it"), false},
      {"a group's name", QStringLiteral("Add Users to..  Evening news studio operators"), QStringLiteral("Users"),
       true},
      {"a name of any length", QStringLiteral("Add Users to..  ") + QString(400, QLatin1Char('W')),
       QStringLiteral("Users"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDialog dialog;
    dialog.setWindowTitle(c.title);
    (new QVBoxLayout(&dialog))->addWidget(new QLabel(c.body, &dialog));
    const QSize size = SizeForTitle(dialog);
    EXPECT_EQ(size.height(), dialog.sizeHint().height());
    EXPECT_EQ(size.width() > dialog.sizeHint().width(), c.widened);
    QFont bold = dialog.font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(c.title + QStringLiteral(" \u2014 Talmaro Setup"));
    EXPECT_GE(size.width(), std::min(title, ScreenWidth()));
    EXPECT_LE(size.width(), ScreenWidth());
  }
}

TEST(TitleFit, TheFrameShowsTheProgramNameOnce) {
  const TProgramName program(QStringLiteral("Talmaro Matrix Realtime Control"));
  const struct {
    QString title;
    QString framed;
  } cases[] = {
      {QStringLiteral("Log on Talmaro"), QStringLiteral("Log on Talmaro \u2014 Talmaro Matrix Realtime Control")},
      {QStringLiteral("Talmaro Matrix Realtime Control"), QStringLiteral("Talmaro Matrix Realtime Control")},
      {QStringLiteral("XY 1 - Talmaro Matrix Realtime Control"),
       QStringLiteral("XY 1 - Talmaro Matrix Realtime Control")},
      {QString(), QStringLiteral("Talmaro Matrix Realtime Control")},
  };
  for (const auto& c : cases) EXPECT_EQ(FramedTitle(c.title), c.framed) << c.title.toStdString();
}

TEST(TitleFit, AMaximisedChildLeadsTheMainTitle) {
  const QString main = QStringLiteral("Talmaro Matrix Realtime Control");
  const struct {
    QString title;
    QString expected;
  } cases[] = {
      {main + QStringLiteral(" - [Logical Lines XY View 1]"), QStringLiteral("Logical Lines XY View 1 - ") + main},
      {main + QStringLiteral(" - [A [bracketed] name]"), QStringLiteral("A [bracketed] name - ") + main},
      {main, main},
      {QStringLiteral("Logical Lines XY View 1 - ") + main, QStringLiteral("Logical Lines XY View 1 - ") + main},
      {QStringLiteral("Other - [child]"), QStringLiteral("Other - [child]")},
  };
  for (const auto& c : cases) EXPECT_EQ(TitleWithMaximisedChild(c.title, main), c.expected) << c.title.toStdString();
}

TEST(TitleFit, AFrameIsMovedInsideTheScreen) {
  const QRect screen(0, 0, 1280, 800);
  const struct {
    const char* name;
    QRect frame;
    QPoint expected;
  } cases[] = {
      {"inside stays", QRect(100, 100, 300, 200), QPoint(100, 100)},
      {"above the top", QRect(0, -184, 130, 250), QPoint(0, 0)},
      {"past the bottom", QRect(200, 20, 600, 820), QPoint(200, 0)},
      {"past the right", QRect(1100, 300, 400, 200), QPoint(880, 300)},
      {"left of the screen", QRect(-50, 300, 400, 200), QPoint(0, 300)},
      {"wider than the screen keeps its left on it", QRect(300, 10, 1500, 200), QPoint(0, 10)},
  };
  for (const auto& c : cases) EXPECT_EQ(InsideScreen(c.frame, screen), c.expected) << c.name;
}

// Every window shown while the fitting runs: a dialog, a fixed-size
// dialog, a message box (which sizes itself when shown) and a tool window
// placed above the screen.
TEST(TitleFit, ShownWindowsFitTheirTitlesAndTheScreen) {
  const TProgramName program(QStringLiteral("Talmaro Setup"));
  const std::unique_ptr<QObject> fitting(FitWindowsToTheirTitles(*qApp));
  const QString title = QStringLiteral("Add Users to..  Evening news studio operators");

  QDialog dialog;
  dialog.setWindowTitle(title);
  (new QVBoxLayout(&dialog))->addWidget(new QLabel(QStringLiteral("Users"), &dialog));
  dialog.show();
  EXPECT_GE(dialog.width(), TitleBarWidth(dialog, title));

  QDialog fixed;
  fixed.setWindowTitle(title);
  fixed.setFixedSize(120, 80);
  fixed.show();
  EXPECT_GE(fixed.width(), TitleBarWidth(fixed, title));
  EXPECT_EQ(fixed.minimumWidth(), fixed.maximumWidth()) << "still of a fixed size";

  const std::unique_ptr<QMessageBox> box(
      NewMessageBox(QStringLiteral("Delete?"), MsgDlgType::Confirmation, mbYesNo, mbNo, nullptr));
  box->show();
  EXPECT_TRUE(test::WaitUntil([&] { return box->width() >= TitleBarWidth(*box, box->windowTitle()); }));

  QWidget tool(nullptr, Qt::Tool);
  tool.setWindowTitle(QStringLiteral("Control room"));
  tool.resize(130, 250);
  tool.move(0, -184);
  tool.show();
  EXPECT_GE(tool.y(), QGuiApplication::primaryScreen()->availableGeometry().top());
}

TEST(TitleFit, AWindowIsBroughtWithinItsScreen) {
  QWidget window;
  window.show();
  const QRect area = window.screen()->availableGeometry();
  struct Case {
    const char* what;
    QRect geometry;
  };
  for (const Case& c : {Case{"wider and taller", QRect(area.topLeft(), area.size() * 3)},
                        Case{"off to the left and above", QRect(area.left() - 500, area.top() - 400, 300, 200)},
                        Case{"off to the right", QRect(area.right() + 50, area.top() + 10, 300, 200)}}) {
    SCOPED_TRACE(c.what);
    window.setGeometry(c.geometry);
    FitOnScreen(window);
    EXPECT_TRUE(area.contains(window.geometry()))
        << window.geometry().x() << "," << window.geometry().y() << " " << window.width() << "x" << window.height();
  }
  // A window within its screen stays where it is.
  const QRect inside(area.left() + 10, area.top() + 10, 200, 100);
  window.setGeometry(inside);
  FitOnScreen(window);
  EXPECT_EQ(window.geometry(), inside);
}

// A window asks for the width its title needs: a long title widens its
// minimum, a short one leaves a larger minimum as it was.
TEST(TitleFit, AWindowIsWidenedToItsTitle) {
  QWidget window;
  const struct {
    const char* what;
    QString title;
    int minimum;
  } cases[] = {{"a long title", QString(60, QLatin1Char('W')), 10}, {"a short title", QStringLiteral("T"), 2000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window.setWindowTitle(c.title);
    window.setMinimumWidth(c.minimum);
    FitTitle(&window);
    EXPECT_EQ(window.minimumWidth(), std::max(c.minimum, TitleBarWidth(window, c.title)));
    EXPECT_GE(window.minimumWidth(), TitleBarWidth(window, c.title));
  }
}

}  // namespace
}  // namespace talmaro
