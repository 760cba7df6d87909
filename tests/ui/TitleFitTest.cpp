// The width a window opens with for its title: the title bar shows the
// title and the program's name after it; the layout's own size holds when
// it is wider, and a title of any length opens no wider than the screen.
// Every window the programs show opens at its size, message boxes
// included, sized the moment before it shows (after its own show handling
// filled it), and its frame kept inside the screen; it then says it is
// placed. A maximised child window's title joins the main title once. A
// window that asks is brought within its screen (FitInsideScreen) or
// widened to its title (WidenToTitle). A new window opens over its owner
// (or where it is told to), inside the screen and clear of the main
// window's menu bar, at the size it opens with.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/TitleBar.h"
#include "support/WindowPlaces.h"
#include "ui/TitleFit.h"
#include "ui/WindowDialogs.h"

namespace talmaro {
namespace {

using test::RectText;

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

// A frame is moved inside the screen and, where the screen has room below
// it, off the main window's menu bar (1024 pixels wide, 25 high, under a
// title bar of 20).
TEST(TitleFit, AFrameIsMovedInsideTheScreen) {
  const QRect screen(0, 0, 1280, 800);
  const QRect menu(1, 20, 1024, 25);
  const struct {
    const char* name;
    QRect frame;
    QRect menu;
    QPoint expected;
  } cases[] = {
      {"inside stays", QRect(100, 100, 300, 200), QRect(), QPoint(100, 100)},
      {"above the top", QRect(0, -184, 130, 250), QRect(), QPoint(0, 0)},
      {"past the bottom", QRect(200, 20, 600, 820), QRect(), QPoint(200, 0)},
      {"past the right", QRect(1100, 300, 400, 200), QRect(), QPoint(880, 300)},
      {"left of the screen", QRect(-50, 300, 400, 200), QRect(), QPoint(0, 300)},
      {"wider than the screen keeps its left on it", QRect(300, 10, 1500, 200), QRect(), QPoint(0, 10)},
      {"clear of the menu bar stays", QRect(100, 45, 300, 200), menu, QPoint(100, 45)},
      {"over the menu bar goes below it", QRect(300, 30, 400, 300), menu, QPoint(300, 45)},
      {"above the screen and the menu bar", QRect(0, -20, 431, 333), menu, QPoint(0, 45)},
      {"beside the menu bar stays", QRect(1030, 0, 200, 300), menu, QPoint(1030, 0)},
      {"too tall for the room below covers it, inside the screen", QRect(100, 30, 600, 780), menu, QPoint(100, 20)},
      {"past the bottom and over the menu bar", QRect(50, 500, 300, 760), menu, QPoint(50, 40)},
  };
  for (const auto& c : cases) EXPECT_EQ(TopLeftInsideScreen(c.frame, screen, c.menu), c.expected) << c.name;
}

// Every window shown while the fitting runs: a dialog, a fixed-size
// dialog, a message box (which sizes itself when shown) and a tool window
// placed above the screen.
TEST(TitleFit, ShownWindowsFitTheirTitlesAndTheScreen) {
  const TProgramName program(QStringLiteral("Talmaro Setup"));
  const std::unique_ptr<QObject> fitting(FitWindowsAsTheyOpen(*qApp));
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
  EXPECT_GE(box->width(), TitleBarWidth(*box, box->windowTitle()));

  QWidget tool(nullptr, Qt::Tool);
  tool.setWindowTitle(QStringLiteral("Control room"));
  tool.resize(130, 250);
  tool.move(0, -184);
  tool.show();
  EXPECT_GE(tool.y(), QGuiApplication::primaryScreen()->availableGeometry().top());
}

// A shown window's outer rectangle, its frame included.
QRect Outer(const QWidget& window) { return window.frameGeometry(); }

// Where a new window opens, each case on a main window (with its menu bar)
// shown anew, active, and a window opened over it as the case makes it.
TEST(TitleFit, ANewWindowOpensWhereItCanBeUsed) {
  const std::unique_ptr<QObject> fitting(FitWindowsAsTheyOpen(*qApp));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  struct TOpened {
    QMainWindow& main;
    QRect menu;  // the main window's menu bar on the screen
    QWidget& window;
  };
  struct Case {
    const char* name;
    QRect main;  // the main window's place, from the screen's top left corner
    QSize size;  // the new window's
    // Makes the window (shown by the case), parented as the case needs.
    std::function<QWidget*(QMainWindow& main, std::vector<std::unique_ptr<QWidget>>& keep)> make;
    // What holds once it is shown.
    std::function<void(const TOpened&)> expect;
  };
  const auto dialogOf = [](QWidget* parent) -> QWidget* { return new QDialog(parent); };
  const auto centredOn = [](const QRect& over) {
    return [over](const TOpened& o) {
      const QRect at = over.isNull() ? Outer(o.main) : over;
      EXPECT_LE((Outer(o.window).center() - at.center()).manhattanLength(), 1)
          << RectText(Outer(o.window)) << " over " << RectText(at);
    };
  };
  const Case cases[] = {
      {"a dialog opens centred on its parent's window", QRect(40, 60, 600, 420), QSize(200, 100),
       [&](QMainWindow& main, auto&) { return dialogOf(&main); }, centredOn(QRect())},
      {"a dialog widened to its title opens centred on its parent's window", QRect(40, 60, 600, 420), QSize(120, 60),
       [&](QMainWindow& main, auto&) {
         QWidget* dialog = dialogOf(&main);
         dialog->setWindowTitle(QStringLiteral("Vu Meters and Status View Customize"));
         return dialog;
       },
       centredOn(QRect())},
      {"a window without a parent opens over the active window", QRect(90, 50, 600, 420), QSize(200, 100),
       [&](QMainWindow&, auto&) { return dialogOf(nullptr); }, centredOn(QRect())},
      {"a window of a hidden window (a module's) opens over the active window", QRect(20, 70, 600, 420),
       QSize(200, 100),
       [&](QMainWindow&, std::vector<std::unique_ptr<QWidget>>& keep) {
         keep.push_back(std::make_unique<QWidget>());
         return dialogOf(keep.back().get());
       },
       centredOn(QRect())},
      {"a window told so opens in the middle of the screen", QRect(0, 0, 400, 300), QSize(200, 100),
       [&](QMainWindow& main, auto&) {
         QWidget* dialog = dialogOf(&main);
         SetOpensAt(*dialog, TOpensAt::Screen);
         return dialog;
       },
       centredOn(area)},
      {"a window told so opens its own height above its owner's middle", QRect(30, 150, 500, 500), QSize(110, 120),
       [&](QMainWindow&, auto&) {
         auto* tool = new QWidget(nullptr, Qt::Tool);
         SetOpensAt(*tool, TOpensAt::AboveOwner);
         return tool;
       },
       [](const TOpened& o) {
         EXPECT_LE(std::abs(Outer(o.window).center().x() - Outer(o.main).center().x()), 1);
         EXPECT_LE(std::abs(Outer(o.window).center().y() + Outer(o.window).height() - Outer(o.main).center().y()), 1)
             << RectText(Outer(o.window)) << " above " << RectText(Outer(o.main));
       }},
      {"over a window at the screen's edge it stays inside the screen", QRect(0, 40, 300, 250), QSize(500, 200),
       [&](QMainWindow& main, auto&) { return dialogOf(&main); },
       [&](const TOpened& o) {
         EXPECT_TRUE(area.contains(Outer(o.window))) << RectText(Outer(o.window));
         EXPECT_EQ(Outer(o.window).left(), area.left()) << "as near its owner's middle as the screen lets it";
       }},
      {"a window taller than its owner opens below the main window's menu bar", QRect(0, 0, 400, 200), QSize(300, 300),
       [&](QMainWindow& main, auto&) { return dialogOf(&main); },
       [&](const TOpened& o) {
         EXPECT_FALSE(Outer(o.window).intersects(o.menu)) << RectText(Outer(o.window)) << " and " << RectText(o.menu);
         EXPECT_EQ(Outer(o.window).top(), o.menu.bottom() + 1);
         EXPECT_LE(std::abs(Outer(o.window).center().x() - Outer(o.main).center().x()), 1);
       }},
      {"over a window that covers the menu bar it may cover it too", QRect(0, 100, 600, 420), QSize(200, 100),
       [&](QMainWindow& main, std::vector<std::unique_ptr<QWidget>>& keep) {
         auto owner = std::make_unique<QDialog>(&main);
         owner->setGeometry(QRect(main.geometry().topLeft() - QPoint(0, 40), QSize(300, 100)));
         owner->show();
         keep.push_back(std::move(owner));
         return dialogOf(keep.back().get());
       },
       [](const TOpened& o) {
         const QWidget* owner = o.window.parentWidget();
         EXPECT_LE((Outer(o.window).center() - Outer(*owner).center()).manhattanLength(), 1)
             << RectText(Outer(o.window)) << " over " << RectText(Outer(*owner));
         EXPECT_TRUE(Outer(o.window).intersects(o.menu));
       }},
      {"a window its own code moved opens there", QRect(40, 60, 600, 420), QSize(200, 100),
       [&](QMainWindow& main, auto&) {
         QWidget* dialog = dialogOf(&main);
         dialog->move(area.topLeft() + QPoint(300, 260));
         return dialog;
       },
       [&](const TOpened& o) { EXPECT_EQ(o.window.pos(), area.topLeft() + QPoint(300, 260)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("&File"));
    main.setGeometry(c.main.translated(area.topLeft()));
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    std::vector<std::unique_ptr<QWidget>> keep;
    const std::unique_ptr<QWidget> window(c.make(main, keep));
    window->resize(c.size);
    window->show();
    ASSERT_TRUE(WaitUntilPlaced(*window, 10000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QWidget* bar = main.menuWidget();
    c.expect({main, QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()), *window});
    EXPECT_TRUE(area.contains(Outer(*window))) << RectText(Outer(*window));
  }
}

// A main window with its menu bar, nearly as large as the screen's area,
// shown and exposed: the owner the windows of a test open over.
void ShowMainWindow(QMainWindow& main, const QRect& area) {
  main.menuBar()->addMenu(QStringLiteral("&File"));
  main.setGeometry(area.adjusted(10, 40, -10, -10));
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
}

// A window its show handling fills (parts shown or hidden as it shows, as
// the editors of a process do) opens at the size that needs, over its
// owner, and keeps that size once placed; a window its code sized keeps
// its size. Each says it is placed, and again when shown anew.
TEST(TitleFit, AWindowOpensAtTheSizeItsShowingGivesIt) {
  const std::unique_ptr<QObject> fitting(FitWindowsAsTheyOpen(*qApp));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QMainWindow main;
  ASSERT_NO_FATAL_FAILURE(ShowMainWindow(main, area));

  // Grows a part of itself as it shows.
  class TFilledAsItShows final : public QDialog {
   public:
    explicit TFilledAsItShows(QWidget* parent) : QDialog(parent) {
      auto* layout = new QVBoxLayout(this);
      layout->addWidget(new QLabel(QStringLiteral("Layer 1"), this));
      part_ = new QLabel(QStringLiteral("Layer 2"), this);
      part_->hide();
      layout->addWidget(part_);
    }

   protected:
    void showEvent(QShowEvent* event) override {
      part_->setMinimumHeight(240);
      part_->show();
      QDialog::showEvent(event);
    }

   private:
    QLabel* part_;
  };

  const struct {
    const char* name;
    bool sizedByItsCode;
  } cases[] = {{"sized by its layout", false}, {"sized by its code", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFilledAsItShows dialog(&main);
    if (c.sizedByItsCode) dialog.resize(420, 330);
    dialog.show();
    const QSize opened = dialog.size();
    if (c.sizedByItsCode)
      EXPECT_EQ(opened, QSize(420, 330));
    else
      EXPECT_GE(opened.height(), 240) << "sized for what its showing put in";
    ASSERT_TRUE(WaitUntilPlaced(dialog, 10000));
    ASSERT_TRUE(TWindowOpening::Of(dialog));
    EXPECT_TRUE(TWindowOpening::Of(dialog)->IsPlaced());
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.size(), opened) << "as it showed";
    EXPECT_LE((Outer(dialog).center() - Outer(main).center()).manhattanLength(), 1)
        << RectText(Outer(dialog)) << " over " << RectText(Outer(main));
    dialog.hide();
    dialog.show();
    EXPECT_TRUE(WaitUntilPlaced(dialog, 10000)) << "placed again when shown anew";
  }
}

// A message box lays itself out as it is shown (its text, its buttons, the
// room its title needs): it is placed at the size it opens with, over its
// owner from the first moment, not only once a later event settles it.
TEST(TitleFit, AMessageBoxOpensOverItsOwnerAtTheSizeItOpensWith) {
  const std::unique_ptr<QObject> fitting(FitWindowsAsTheyOpen(*qApp));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QMainWindow main;
  ASSERT_NO_FATAL_FAILURE(ShowMainWindow(main, area));
  for (const QString& text : {QStringLiteral("Stop Sending this VUMeter?"),
                              QStringLiteral("All Frame views will be overwrited. Really save configuration into "
                                             "frame?")}) {
    SCOPED_TRACE(text.toStdString());
    const std::unique_ptr<QMessageBox> box(NewMessageBox(text, MsgDlgType::Confirmation, mbYesNo, mbNo, &main));
    box->show();
    const QSize opened = box->size();
    EXPECT_LE((Outer(*box).center() - Outer(main).center()).manhattanLength(), 2)
        << RectText(Outer(*box)) << " over " << RectText(Outer(main));
    EXPECT_TRUE(WaitUntilPlaced(*box, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(box->size(), opened) << "it opened at its own size";
  }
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
    FitInsideScreen(window);
    EXPECT_TRUE(area.contains(window.geometry()))
        << window.geometry().x() << "," << window.geometry().y() << " " << window.width() << "x" << window.height();
    EXPECT_LE(window.height() + TitleBarHeight(window.font()), area.height()) << "its title bar fits too";
  }
  // A window within its screen stays where it is.
  const QRect inside(area.left() + 10, area.top() + 10, 200, 100);
  window.setGeometry(inside);
  FitInsideScreen(window);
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
    WidenToTitle(window);
    EXPECT_EQ(window.minimumWidth(), std::max(c.minimum, TitleBarWidth(window, c.title)));
    EXPECT_GE(window.minimumWidth(), TitleBarWidth(window, c.title));
  }
}

}  // namespace
}  // namespace talmaro
