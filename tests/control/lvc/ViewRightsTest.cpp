// The rights of views on the real windows of the demo desktop: an operator
// whose profile refuses closing, moving or resizing views cannot close,
// drag or resize a connection list, alarm, log, logical XY, schedule list
// or VU meter view with its frame's own boxes, its system menu, the view's
// own close button or, floating, the window manager's close button,
// whether the view was restored with the default view, opened from the
// menu, arranged by "Cascade", taken out of the desktop and back or shown
// with its borders again; with the right the frame behaves as usual. The
// views of other classes (the connection panel, "VU Meters and Status",
// the schedule status view) are left with every box whatever the rights.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QWindow>
#include <set>

#include "control/lvc/LVCActionRights.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/ViewFormKind.h"
#include "control/views/uLVCConnection.h"
#include "control/views/uLVCLogicalXY.h"
#include "control/views/uLVCPanelConnections.h"
#include "control/views/uLVCScheduleView.h"
#include "control/views/uLVCVUsStatus.h"
#include "control/views/uLVCVuMeter.h"
#include "control/views/uLVCVumetro.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "demodata/DemoData.h"

namespace talmaro::test {
namespace {

// The controls that take a view out of its frame and back, or hide and
// show its frame's borders: each pressed twice brings the view back.
QObjectList ViewReframeControls(QWidget* view) {
  if (auto* schedule = qobject_cast<TfmLVCScheduleView*>(view)) return {schedule->tbMaxMin};  // "Outside LVC"
  if (auto* status = qobject_cast<TfmLVCVUsStatus*>(view))
    return {status->miHideShow, status->MinInOut};  // "Hide borders", "Float window"
  if (auto* meter = qobject_cast<TfmLVCVuMeter*>(view)) return {meter->tbMaxMin};
  return {};
}

// A person's drag on a view's frame: the mouse rests on From, the left
// button goes down, the mouse travels By in a few steps and the button
// comes up. Positions are kept on the screen, as the frame may move under
// the mouse.
void DragViewFrame(QMdiSubWindow* frame, const QPoint& from, const QPoint& by) {
  const QPoint start = frame->mapToGlobal(from);
  const auto send = [frame](QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(frame->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(frame, &event);
  };
  send(QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
  send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  for (int step = 1; step <= 4; ++step) send(QEvent::MouseMove, start + by * step / 4, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, start + by, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
}

// The entries of a frame's system menu a person can pick.
QStringList VisibleSystemEntries(QMdiSubWindow* frame) {
  QStringList out;
  if (QMenu* menu = frame->systemMenu())
    for (QAction* a : menu->actions())
      if (a->isVisible() && !a->isSeparator()) out << a->text();
  return out;
}

// A window's close box: the system's own decorations (no customised
// hints), or the close button asked for.
bool WindowCloseBox(const QWidget* w) {
  const Qt::WindowFlags flags = w->windowFlags();
  return !(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint);
}

// Whether a button or a menu entry can be used.
bool ControlEnabled(const QObject* control) {
  if (auto* action = qobject_cast<const QAction*>(control)) return action->isEnabled();
  auto* widget = qobject_cast<const QWidget*>(control);
  return widget && widget->isEnabled();
}

// The close controls of the views of other classes, which the rights leave
// alone: the connection panel's and the "VU Meters and Status" view's "Exit"
// and "Close".
QObjectList OwnCloseControls(QWidget* view) {
  if (qobject_cast<TfmLVCConnectionPanel*>(view) || qobject_cast<TfmLVCVUsStatus*>(view))
    if (QObject* exit = view->findChild<QObject*>(QStringLiteral("tbExit"))) return {exit};
  return {};
}

class ViewRights : public MainLVCTest {
 public:
  // Starts the program for the demo operator holding the opening rights
  // and the rights of views given (an empty list: the user has no granted
  // list at all, which holds everything).
  void StartWith(const std::set<int>& viewRights, bool noList = false) {
    QStringList statements{QStringLiteral("DELETE FROM UserActions"),
                           // A DSP card working as VU meter processor, for the VU meter window.
                           QStringLiteral("INSERT OR REPLACE INTO QX420 (IdBoard, WorkMode) SELECT MIN(IdBoard), 0 "
                                          "FROM Board")};
    if (!noList) {
      std::set<int> granted = viewRights;
      for (int a : {arConnectionList, arLogicalXY, arSchedule, arScheduleStatus, arLog, arAlarms, arVuMeters,
                    arProgButtons, arOpenView, arSaveView, arToolBar, arConnectionPanel})
        granted.insert(a);
      for (int a : granted)
        statements << QStringLiteral(
                          "INSERT INTO UserActions (idUser, idAction) SELECT IdUser, %1 FROM Users WHERE UserName = "
                          "'demo'")
                          .arg(a);
    }
    Kernel(statements);
    // The VU meter window offers to float.
    settings["VUMETER/Externalwindows"] = QStringLiteral("1");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(window->Started);
    window->resize(1400, 1000);
    QApplication::processEvents();
  }
  QMdiSubWindow* FrameOf(QWidget* view) { return qobject_cast<QMdiSubWindow*>(view->parentWidget()); }
};

TEST_F(ViewRights, EachRefusedRightHoldsEveryViewOfItsClasses) {
  struct Case {
    const char* what;
    std::set<int> rights;
    bool noList;
  };
  const Case cases[] = {
      {"no granted list", {}, true},
      {"all three granted", {arCloseViews, arMoveViews, arResizeViews}, false},
      {"closing refused", {arMoveViews, arResizeViews}, false},
      {"moving refused", {arCloseViews, arResizeViews}, false},
      {"resizing refused", {arCloseViews, arMoveViews}, false},
      {"all three refused", {}, false},
  };
  // The entries that open the views, and whether the rights of views apply
  // to the view's class: the connection list, alarm, log, logical XY,
  // schedule list and VU meter views; the "VU Meters and Status" view, the
  // connection panel and the schedule status view are left as they are.
  const std::pair<const char*, bool> openers[] = {
      {"miNewConnectionList", true}, {"miNewAlarm", true},   {"miNewLog", true},       {"miNewLogicalXY", true},
      {"miNewSchedule", true},       {"miNewVuMeter", true}, {"miNewVuStatus", false}, {"miNewConnectionPanel", false},
      {"mnScheduleLVC", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWith(c.rights, c.noList);
    const bool mayClose = c.noList || c.rights.count(arCloseViews);
    const bool mayMove = c.noList || c.rights.count(arMoveViews);
    const bool mayResize = c.noList || c.rights.count(arResizeViews);

    // The demo's default view restores its connection panel; the menu
    // opens the others.
    std::vector<std::pair<QWidget*, bool>> views;
    for (QWidget* restored : window->ViewForms()) {
      ASSERT_TRUE(qobject_cast<TfmLVCConnectionPanel*>(restored)) << restored->metaObject()->className();
      views.emplace_back(restored, false);
    }
    ASSERT_FALSE(views.empty()) << "the default view restores its windows";
    for (const auto& [entry, takesRights] : openers) {
      const qsizetype before = window->ViewForms().size();
      window->Entry(QLatin1String(entry))->trigger();
      ASSERT_EQ(window->ViewForms().size(), before + 1) << entry;
      views.emplace_back(window->ViewForms().last(), takesRights);
    }
    // What the user may do with a view: a view of another class is left
    // with every box.
    const auto may = [&](bool takesRights, bool right) { return !takesRights || right; };

    const auto check = [&](const char* when) {
      for (const auto& [view, takesRights] : views) {
        SCOPED_TRACE(std::string(when) + " " + view->metaObject()->className());
        QMdiSubWindow* frame = FrameOf(view);
        ASSERT_TRUE(frame);
        const bool close = may(takesRights, mayClose);
        EXPECT_EQ(bool(frame->windowFlags() & Qt::WindowCloseButtonHint), close);
        EXPECT_EQ(bool(frame->windowFlags() & Qt::WindowSystemMenuHint), close);
        EXPECT_EQ(VisibleSystemEntries(frame).contains(QMdiSubWindow::tr("&Close")), close);
        EXPECT_EQ(bool(frame->windowFlags() & Qt::WindowMaximizeButtonHint), close && may(takesRights, mayResize));
        const QObjectList closers = ViewCloseControls(view);
        EXPECT_EQ(closers.isEmpty(), !takesRights);
        for (QObject* closer : closers)
          EXPECT_EQ(ControlEnabled(closer), mayClose) << closer->objectName().toStdString();
        for (QObject* closer : OwnCloseControls(view)) EXPECT_EQ(ControlEnabled(closer), close);
      }
    };
    check("opened");

    // A drag on the title bar, a drag on the lower right corner.
    for (const auto& [view, takesRights] : views) {
      SCOPED_TRACE(view->metaObject()->className());
      QMdiSubWindow* frame = FrameOf(view);
      frame->showNormal();
      window->MDIArea->setActiveSubWindow(frame);
      const QRect was = frame->geometry();
      DragViewFrame(frame, QPoint(frame->width() / 2, frame->contentsMargins().top() / 2), QPoint(30, 20));
      EXPECT_EQ(frame->pos(), may(takesRights, mayMove) ? was.topLeft() + QPoint(30, 20) : was.topLeft());
      const QRect placed = frame->geometry();
      DragViewFrame(frame, QPoint(frame->width() - 2, frame->height() - 2), QPoint(40, 30));
      if (!may(takesRights, mayResize)) {
        EXPECT_EQ(frame->size(), placed.size());
      }
      EXPECT_EQ(frame->pos(), placed.topLeft());
      // Whatever asks for another size.
      const QSize sized = frame->size();
      frame->resize(sized + QSize(40, 30));
      EXPECT_EQ(frame->size(), may(takesRights, mayResize) ? sized + QSize(40, 30) : sized);
    }

    // Cascading leaves the refused rights where they were.
    std::vector<QRect> beforeCascade;
    for (const auto& v : views) beforeCascade.push_back(FrameOf(v.first)->geometry());
    QAction* cascade = window->Entry(QStringLiteral("miCascade"));
    EXPECT_EQ(cascade->isEnabled(), mayMove || mayResize);
    cascade->trigger();
    for (size_t i = 0; i < views.size(); ++i) {
      const QRect now = FrameOf(views[i].first)->geometry();
      if (!may(views[i].second, mayMove)) {
        EXPECT_EQ(now.topLeft(), beforeCascade[i].topLeft()) << i;
      }
      if (!may(views[i].second, mayResize)) {
        EXPECT_EQ(now.size(), beforeCascade[i].size()) << i;
      }
    }
    check("cascaded");

    // Out of the desktop and back, borders hidden and shown again: a
    // window of its own or a frame shown again holds the same rights.
    int reframed = 0, floated = 0;
    for (const auto& [view, takesRights] : views) {
      for (QObject* control : ViewReframeControls(view)) {
        SCOPED_TRACE(std::string(view->metaObject()->className()) + " " + control->objectName().toStdString());
        ++reframed;
        PressViewControl(control);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (view->isWindow()) {
          ++floated;
          EXPECT_TRUE(view->isVisible());
          EXPECT_EQ(WindowCloseBox(view), may(takesRights, mayClose));
          for (QObject* closer : ViewCloseControls(view))
            EXPECT_EQ(ControlEnabled(closer), mayClose) << closer->objectName().toStdString();
          const QSize sized = view->size();
          view->resize(sized + QSize(40, 30));
          EXPECT_EQ(view->size(), may(takesRights, mayResize) ? sized + QSize(40, 30) : sized);
        }
        PressViewControl(control);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(view->isWindow()) << "back on the desktop";
      }
    }
    EXPECT_EQ(reframed, 4) << "the schedule status view, the VU meters and status view and the VU meter window";
    EXPECT_EQ(floated, 3) << "each of them floats";
    check("re-framed");

    // The view's own close button: it closes a view of the classes only
    // with the right, a view of another class always.
    for (const auto& [view, takesRights] : views) {
      QObjectList closers = ViewCloseControls(view) + OwnCloseControls(view);
      if (closers.isEmpty()) continue;
      const std::string name = view->metaObject()->className();
      QPointer<QWidget> open = view;
      PressViewControl(closers.first());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_EQ(open.isNull() || !open->isVisible(), may(takesRights, mayClose)) << name;
    }
    Close();
  }
}

// The window manager's close button of a view floating as a window of its
// own: a VU meter window stays while the user may not close views (and the
// user is told why); with the right it closes, and the frame that waited for
// it on the desktop goes with it. A "VU Meters and Status" window, of a
// class the rights do not apply to, closes either way, its frame with it.
TEST_F(ViewRights, TheWindowManagersCloseOfAFloatingView) {
  struct Case {
    const char* what;
    std::set<int> rights;
    const char* entry;
    bool closes;
  };
  const Case cases[] = {
      {"VU meter, closing refused", {arMoveViews, arResizeViews}, "miNewVuMeter", false},
      {"VU meter, closing granted", {arCloseViews, arMoveViews, arResizeViews}, "miNewVuMeter", true},
      {"VU meters and status, closing refused", {arMoveViews, arResizeViews}, "miNewVuStatus", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWith(c.rights);
    window->Entry(QLatin1String(c.entry))->trigger();
    QPointer<QWidget> view = window->ViewForms().last();
    QPointer<QMdiSubWindow> frame = FrameOf(view);
    ASSERT_TRUE(frame);
    const qsizetype frames = window->MDIArea->subWindowList().size();
    QObject* floatControl = ViewReframeControls(view).last();
    PressViewControl(floatControl);
    ASSERT_TRUE(view->isWindow());
    ASSERT_TRUE(view->windowHandle());
    EXPECT_EQ(WindowCloseBox(view), c.closes);
    Script().Reset();

    // As the window system delivers it.
    QCloseEvent close;
    QCoreApplication::sendEvent(view->windowHandle(), &close);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (c.closes) {
      EXPECT_TRUE(view.isNull() || !view->isVisible());
      EXPECT_TRUE(frame.isNull()) << "no empty frame is left on the desktop";
      EXPECT_EQ(window->MDIArea->subWindowList().size(), frames - 1);
      EXPECT_TRUE(Script().shown.empty()) << Script().Texts().join('\n').toStdString();
    } else {
      ASSERT_FALSE(view.isNull());
      EXPECT_TRUE(view->isVisible());
      EXPECT_TRUE(view->isWindow());
      EXPECT_TRUE(frame.isNull()) << "no empty frame waits on the desktop";
      EXPECT_EQ(Script().Texts(),
                QStringList{QStringLiteral("Cannot execute that operation due to user permissions.")});
      // Back on the desktop, in a frame again.
      PressViewControl(floatControl);
      EXPECT_FALSE(view->isWindow());
      ASSERT_TRUE(FrameOf(view));
      EXPECT_TRUE(FrameOf(view)->isVisible());
      EXPECT_EQ(window->MDIArea->subWindowList().size(), frames);
    }
    Close();
  }
}

// A new view opens at the size it asks for (the "VU Meters and Status"
// view 700 x 480, the XY view 760 x 641) inside the free desk, showing its
// content: every output column of a connection list, whole meters in a VU
// meter window. A user who may not resize views gets that size too, and
// keeps it. On a desk too small for a view it opens at the desk's size,
// never below the view's minimum, its title bar on the desk.
TEST_F(ViewRights, NewViewsOpenAtTheirSizeInsideTheDesk) {
  const std::pair<const char*, std::set<int>> users[] = {
      {"may resize", {arCloseViews, arMoveViews, arResizeViews}},
      {"may not resize", {arCloseViews, arMoveViews}},
  };
  // The entries that open the views, and whether the rights of views hold
  // the view's class (not the "VU Meters and Status" view nor the
  // connection panel).
  const std::pair<const char*, bool> openers[] = {
      {"miNewVuStatus", false},        {"miNewLogicalXY", true}, {"miNewVuMeter", true}, {"miNewConnectionList", true},
      {"miNewConnectionPanel", false}, {"miNewSchedule", true},  {"miNewAlarm", true},   {"miNewLog", true}};
  for (const auto& [who, rights] : users) {
    SCOPED_TRACE(who);
    StartWith(rights);
    window->miCloseAll1Click();
    const QRect desk = window->MDIArea->viewport()->rect();
    for (const auto& [entry, takesRights] : openers) {
      SCOPED_TRACE(entry);
      window->Entry(QLatin1String(entry))->trigger();
      QWidget* view = window->ViewForms().last();
      QMdiSubWindow* frame = FrameOf(view);
      ASSERT_TRUE(frame);
      QApplication::processEvents();
      EXPECT_TRUE(desk.contains(frame->geometry()))
          << frame->geometry().x() << "," << frame->geometry().y() << " " << frame->width() << "x" << frame->height();
      EXPECT_GE(view->width(), view->minimumSizeHint().width());
      EXPECT_GE(view->height(), view->minimumSizeHint().height());
      if (qobject_cast<TfmLVCVUsStatus*>(view)) {
        EXPECT_EQ(view->size(), QSize(700, 480));
      } else if (qobject_cast<TfmLVCLogicalXY*>(view)) {
        EXPECT_EQ(view->size(), QSize(760, 641));
      } else if (auto* meters = qobject_cast<TfmLVCVuMeter*>(view)) {
        EXPECT_GE(meters->ScrollBox->viewport()->height(), TfrVumetro::MainHeight + TfrVumetro::BorderSize);
      } else if (auto* list = qobject_cast<TfmLVCConnection*>(view)) {
        const QHeaderView* columns = list->cxgConnView->horizontalHeader();
        for (const char* output : {"Output Name", "Output Description", "Output Line Type"}) {
          int c = 0;
          while (c < columns->count() &&
                 columns->model()->headerData(c, Qt::Horizontal).toString() != QLatin1String(output))
            ++c;
          ASSERT_LT(c, columns->count()) << output;
          EXPECT_LE(columns->sectionViewportPosition(c) + columns->sectionSize(c), columns->viewport()->width())
              << output;
        }
      }
      // Held there by the rights, whatever asks; the views of other
      // classes are left as they are.
      const QSize opened = frame->size();
      frame->resize(opened + QSize(40, 30));
      if (!rights.count(arResizeViews) && takesRights) {
        EXPECT_EQ(frame->size(), opened);
      }
    }

    // A desk lower than the XY view asks for: the view takes the desk's
    // height (its grid scrolls), never less than its bars and status line
    // need, and stays inside it whole.
    window->miCloseAll1Click();
    window->resize(800, 560);
    QApplication::processEvents();
    const QRect small = window->MDIArea->viewport()->rect();
    window->Entry(QStringLiteral("miNewLogicalXY"))->trigger();
    QWidget* xy = window->ViewForms().last();
    ASSERT_LT(xy->height(), 641) << "lower than the 641 it asks for";
    EXPECT_GE(xy->width(), xy->minimumWidth());
    EXPECT_GE(xy->height(), xy->minimumSizeHint().height());
    EXPECT_TRUE(small.contains(FrameOf(xy)->geometry()));
    Close();
  }
}

// A view taken out of the desk comes up where its frame was, and as a
// tool window of the main window it stays above the main window when the
// operator clicks there; back on the desk it is in its frame again.
TEST_F(ViewRights, AFloatedViewStaysWhereItWasAndAboveTheMainWindow) {
  StartWith({arCloseViews, arMoveViews, arResizeViews});
  window->Entry(QStringLiteral("miNewVuStatus"))->trigger();
  auto* view = qobject_cast<TfmLVCVUsStatus*>(window->ViewForms().last());
  ASSERT_TRUE(view);
  QMdiSubWindow* frame = FrameOf(view);
  frame->move(120, 90);
  const QPoint onScreen = frame->mapToGlobal(QPoint(0, 0));
  const QSize size = view->size();
  view->MinInOut->trigger();
  ASSERT_TRUE(view->isWindow());
  EXPECT_EQ(view->windowType(), Qt::Tool);
  EXPECT_EQ(view->parentWidget(), window.data());
  ASSERT_TRUE(view->windowHandle());
  EXPECT_EQ(view->windowHandle()->transientParent(), window->windowHandle());
  EXPECT_EQ(view->pos(), onScreen);
  EXPECT_EQ(view->size(), size);
  const QRect desk(window->MDIArea->viewport()->mapToGlobal(QPoint(0, 0)), window->MDIArea->viewport()->size());
  EXPECT_TRUE(desk.contains(view->pos())) << "not over the main menu and tool bar";
  view->MinInOut->trigger();
  EXPECT_FALSE(view->isWindow());
  QMdiSubWindow* back = FrameOf(view);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isVisible());
  EXPECT_EQ(back->pos(), QPoint(120, 90)) << "where it floated";
}

// A change of user closes every view, as "Close All" does, those floating
// outside the desktop too: none stays behind with the rights of the user
// before (here one who may not close views), nor shows twice once the new
// user's default view is back; a view the new user floats takes the new
// user's rights, the window manager's close included.
TEST_F(ViewRights, AChangeOfUserClosesTheFloatingViewsToo) {
  StartWith({arMoveViews, arResizeViews});  // closing refused
  window->Entry(QStringLiteral("miNewVuMeter"))->trigger();
  QPointer<TfmLVCVuMeter> view = qobject_cast<TfmLVCVuMeter*>(window->ViewForms().last());
  ASSERT_TRUE(view);
  view->tbMaxMin->click();
  ASSERT_TRUE(view->isWindow());
  EXPECT_FALSE(WindowCloseBox(view));

  // The profile grants closing now; the user logs on again.
  ExecSql(window->SQLEngine()->ConnKernel(),
          QStringLiteral("INSERT INTO UserActions (idUser, idAction) SELECT IdUser, %1 FROM Users WHERE UserName = "
                         "'demo'")
              .arg(arCloseViews));
  AnswerLogon(QString::fromLatin1(demo::UserName), QString());
  window->miChangeUserClick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(view.isNull());
  // The default view's connection panel, and nothing else.
  const QList<QWidget*> views = window->ViewForms();
  ASSERT_EQ(views.size(), 1);
  EXPECT_TRUE(qobject_cast<TfmLVCConnectionPanel*>(views.first()));

  window->Entry(QStringLiteral("miNewVuMeter"))->trigger();
  view = qobject_cast<TfmLVCVuMeter*>(window->ViewForms().last());
  ASSERT_TRUE(view);
  view->tbMaxMin->click();
  ASSERT_TRUE(view->isWindow());
  EXPECT_TRUE(view->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(view->windowFlags() & Qt::WindowSystemMenuHint);
  Script().Reset();
  QCloseEvent close;
  QCoreApplication::sendEvent(view->windowHandle(), &close);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(view.isNull() || !view->isVisible());
  EXPECT_TRUE(Script().shown.empty()) << Script().Texts().join('\n').toStdString();
  Close();
}

}  // namespace
}  // namespace talmaro::test
