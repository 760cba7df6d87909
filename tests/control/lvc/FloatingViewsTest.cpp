// Every view of the operator's desk that can leave it floats as a window of
// its own and docks back whole: floated, docked, floated again and closed,
// it shows its content each time; docked, its frame lays it out (maximised
// too); while it floats no empty frame of it stays on the desk or in the
// Window menu; closed, nothing of it is left.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <functional>

#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/SideWindows.h"
#include "control/views/ViewFormKind.h"
#include "control/views/uLVCGPIOsLog.h"
#include "control/views/uLVCPanelConnections.h"
#include "control/views/uLVCScheduleView.h"
#include "control/views/uLVCVUsStatus.h"
#include "control/views/uLVCVuMeter.h"
#include "control/views/uLVCVumetro.h"
#include "control/views/udmLVCDatabase.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"

namespace talmaro::test {
namespace {

class FloatingViews : public MainLVCTest {
 public:
  void SetUp() override {
    MainLVCTest::SetUp();
    // A DSP card working as VU meter processor, and the VU meter window
    // offering to float.
    Kernel({QStringLiteral("INSERT OR REPLACE INTO QX420 (IdBoard, WorkMode) SELECT MIN(IdBoard), 0 FROM Board")});
    settings["VUMETER/Externalwindows"] = QStringLiteral("1");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(window->Started);
    window->resize(1400, 1000);
    window->miCloseAll1Click();  // the demo default view's windows go
    QApplication::processEvents();
  }
  QList<int> LinesWithLayers(int count) {
    QSqlQuery q = OpenSql(window->SQLEngine()->ConnBook(),
                          QStringLiteral("SELECT DISTINCT IdLogicLine FROM PLLayers ORDER BY IdLogicLine"), {});
    QList<int> ids;
    while (q.next() && ids.size() < count) ids << q.value(0).toInt();
    return ids;
  }
  // The desk's frames and the Window menu's entries, once the frames a
  // float let go are gone.
  QStringList DeskTitles() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList out;
    for (QMdiSubWindow* frame : window->MDIArea->subWindowList())
      out << (frame->widget() ? frame->widget()->windowTitle() : QStringLiteral("<empty frame>"));
    return out;
  }
  QStringList WindowMenu() {
    Q_EMIT window->mnWindow->aboutToShow();
    QStringList out;
    for (QAction* a : window->mnWindow->actions())
      if (a->isCheckable()) out << a->text();
    return out;
  }
};

// Whether a widget is shown, with room to show.
bool Showing(const QWidget* w) { return w && w->isVisible() && !w->size().isEmpty(); }

TEST_F(FloatingViews, EachViewFloatsDocksAndClosesWhole) {
  struct Case {
    const char* what;
    std::function<QWidget*()> open;
    // Floats or docks the view as the operator does.
    std::function<void(QWidget*)> toggle;
    // What the view shows: each must be on screen.
    std::function<QList<QWidget*>(QWidget*)> content;
  };
  const Case cases[] = {
      {"VU meter window",
       [&]() -> QWidget* {
         auto* vu = Opened<TfmLVCVuMeter>("miNewVuMeter");
         if (vu) vu->AddLogicLines(LinesWithLayers(2));
         return vu;
       },
       [](QWidget* v) { static_cast<TfmLVCVuMeter*>(v)->tbMaxMin->click(); },
       [](QWidget* v) {
         QList<QWidget*> out;
         for (TfrVumetro* f : static_cast<TfmLVCVuMeter*>(v)->Frames()) out << f;
         return out;
       }},
      {"VU Meters and Status",
       [&]() -> QWidget* {
         auto* view = Opened<TfmLVCVUsStatus>("miNewVuStatus");
         if (view)
           view->SetRows(
               {TVuViewRow{1, 16, 14, 1, 0, 0x3E3E3E, QStringLiteral("Arial"), QStringLiteral("Arial"), {}, 1},
                TVuViewRow{2, 1, 0, 0, 1, 0, QStringLiteral("PANEL"), {}, {}, 0}});
         return view;
       },
       [](QWidget* v) { static_cast<TfmLVCVUsStatus*>(v)->MinInOut->trigger(); },
       [](QWidget* v) {
         QList<QWidget*> out;
         for (TfrPanelStatus* p : static_cast<TfmLVCVUsStatus*>(v)->Panels()) out << p;
         return out;
       }},
      {"schedule view", [&]() -> QWidget* { return Opened<TfmLVCScheduleView>("mnScheduleLVC"); },
       [](QWidget* v) { static_cast<TfmLVCScheduleView*>(v)->tbMaxMin->click(); },
       [](QWidget* v) { return QList<QWidget*>{static_cast<TfmLVCScheduleView*>(v)->grid}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QPointer<QWidget> view = c.open();
    ASSERT_TRUE(view);
    const QString title = view->windowTitle();
    const int parts = static_cast<int>(c.content(view).size());
    ASSERT_GT(parts, 0) << "the view has something to show";
    const auto showsWhole = [&](const char* stage) {
      SCOPED_TRACE(stage);
      QApplication::processEvents();
      const QList<QWidget*> content = c.content(view);
      EXPECT_EQ(content.size(), parts) << "nothing of it lost";
      for (QWidget* part : content) EXPECT_TRUE(Showing(part)) << part->metaObject()->className();
    };
    const auto floats = [&](const char* stage) {
      SCOPED_TRACE(stage);
      c.toggle(view);
      ASSERT_TRUE(view);
      EXPECT_TRUE(view->isWindow());
      EXPECT_TRUE(Showing(view));
      showsWhole(stage);
      EXPECT_FALSE(DeskTitles().contains(title)) << DeskTitles().join(", ").toStdString();
      EXPECT_FALSE(DeskTitles().contains(QStringLiteral("<empty frame>")));
      EXPECT_FALSE(WindowMenu().contains(title)) << "no empty frame in the Window menu";
    };
    const auto docks = [&](const char* stage) {
      SCOPED_TRACE(stage);
      c.toggle(view);
      ASSERT_TRUE(view);
      EXPECT_FALSE(view->isWindow());
      auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
      ASSERT_TRUE(frame);
      EXPECT_EQ(frame->widget(), view.data());
      EXPECT_TRUE(Showing(frame));
      ASSERT_TRUE(frame->layout());
      EXPECT_GE(frame->layout()->indexOf(view), 0) << "the frame lays the view out";
      showsWhole(stage);
      EXPECT_EQ(DeskTitles().count(title), 1);
      EXPECT_EQ(WindowMenu().count(title), 1);
      // Maximised, the view fills the frame and still shows.
      frame->showMaximized();
      QApplication::processEvents();
      EXPECT_EQ(view->geometry(), frame->contentsRect());
      showsWhole("maximised");
      frame->showNormal();
      QApplication::processEvents();
    };
    floats("floated");
    docks("docked");
    floats("floated again");
    view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull()) << "closed while it floats, the view goes";
    EXPECT_TRUE(DeskTitles().isEmpty()) << DeskTitles().join(", ").toStdString();
    EXPECT_FALSE(WindowMenu().contains(title));
  }
}

// Every view of the desk and every side window of the View menu, closed in
// every way a person closes it, on the desk and, for those that float,
// floating and docked again after floating: its own close button, the frame's close box (the window
// manager's while it floats), "Close", "Close All", and "Open View" of a
// saved view that holds it. Afterwards every open view shows, on the desk
// in a frame of its own or floating, the desk holds no other frame, the
// Window menu names exactly the desk's frames, and a closed view is gone.
TEST_F(FloatingViews, EveryViewClosesWholeInEveryWay) {
  enum class Way { OwnButton, FrameBox, MenuClose, CloseAll, OpenView };
  const std::pair<Way, const char*> ways[] = {{Way::OwnButton, "its own close button"},
                                              {Way::FrameBox, "the frame's close box"},
                                              {Way::MenuClose, "Close"},
                                              {Way::CloseAll, "Close All"},
                                              {Way::OpenView, "Open View over it"}};
  struct Kind {
    const char* entry;
    // Whether a saved view keeps it; whether it floats (and how).
    bool saved;
    std::function<void(QWidget*)> toggle;
    // Its own close control, null when it has none.
    std::function<QObject*(QWidget*)> ownClose;
  };
  const auto marked = [](QWidget* v) -> QObject* {
    const QObjectList controls = ViewCloseControls(v);
    return controls.isEmpty() ? nullptr : controls.first();
  };
  const auto named = [](QWidget* v) -> QObject* { return v->findChild<QObject*>(QStringLiteral("tbExit")); };
  const auto side = [](QWidget* v) -> QObject* { return static_cast<TSideListWindow*>(v)->actClose; };
  const Kind kinds[] = {
      {"miNewConnectionList", true, nullptr, marked},
      {"miNewSchedule", true, nullptr, marked},
      {"miNewLog", true, nullptr, marked},
      {"miNewAlarm", true, nullptr, marked},
      {"miNewLogicalXY", true, nullptr, marked},
      {"miNewVuMeter", true, [](QWidget* v) { static_cast<TfmLVCVuMeter*>(v)->tbMaxMin->click(); }, marked},
      {"miNewConnectionPanel", true, nullptr, named},
      {"miNewVuStatus", true, [](QWidget* v) { static_cast<TfmLVCVUsStatus*>(v)->MinInOut->trigger(); }, named},
      {"mnScheduleLVC", true, [](QWidget* v) { static_cast<TfmLVCScheduleView*>(v)->tbMaxMin->click(); }, nullptr},
      {"mnActiveVU", false, nullptr, side},
      {"mnActiveProcesses", false, nullptr, side},
      {"mnCardChanges", false, nullptr, side},
      {"mnGpiosLog", false, nullptr, [](QWidget* v) { return static_cast<TfmLVCGPIOsLog*>(v)->tbExit; }},
  };

  // Each open view: its class, title and where it is.
  const auto openViews = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList out;
    // Every window the desk opened carries its kind, wherever it is now.
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->property("talmaroViewKind").isValid() || !w->isVisible()) continue;
      auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
      const char* where = frame && frame->widget() == w && frame->mdiArea() == window->MDIArea ? "docked"
                          : ViewFloats(w)                                                      ? "floating"
                                                                                               : "lost";
      out << QStringLiteral("%1 \"%2\" %3")
                 .arg(QLatin1String(w->metaObject()->className()), w->windowTitle(), QLatin1String(where));
    }
    out.sort();
    return out.join(QLatin1Char('\n')).toStdString();
  };
  const auto describe = [](const QWidget* v, const char* where) {
    return QStringLiteral("%1 \"%2\" %3")
        .arg(QLatin1String(v->metaObject()->className()), v->windowTitle(), QLatin1String(where));
  };
  const auto deskIsWhole = [&] {
    const QStringList desk = DeskTitles();
    EXPECT_FALSE(desk.contains(QStringLiteral("<empty frame>"))) << desk.join(", ").toStdString();
    EXPECT_EQ(WindowMenu().join(", ").toStdString(), desk.join(", ").toStdString());
    for (QMdiSubWindow* frame : window->MDIArea->subWindowList()) EXPECT_TRUE(frame->isVisible());
  };

  for (const Kind& kind : kinds) {
    // 0 docked, 1 floating, 2 floated and docked again.
    for (const int place : {0, 1, 2}) {
      if (place > 0 && !kind.toggle) continue;
      const bool floating = place == 1;
      for (const auto& [way, wayName] : ways) {
        if (way == Way::OwnButton && !kind.ownClose) continue;
        SCOPED_TRACE(std::string(kind.entry) +
                     (place == 0 ? ", docked, "
                      : floating ? ", floating, "
                                 : ", docked again, ") +
                     wayName);
        window->miCloseAll1Click();
        ASSERT_EQ(openViews(), "");
        // A view beside it on the desk, which only "Close All" and "Open
        // View" close.
        QPointer<QWidget> beside = Opened<TfmLVCConnectionPanel>("miNewConnectionPanel");
        ASSERT_TRUE(beside);
        const qsizetype before = window->ViewForms().size();
        window->Entry(QLatin1String(kind.entry))->trigger();
        ASSERT_EQ(window->ViewForms().size(), before + 1);
        QPointer<QWidget> view = window->ViewForms().last();
        ASSERT_TRUE(view);
        QApplication::processEvents();
        if (place > 0) {
          kind.toggle(view);
          ASSERT_TRUE(ViewFloats(view));
        }
        if (place == 2) {
          kind.toggle(view);
          ASSERT_FALSE(ViewFloats(view));
        }
        const QString besideOpen = describe(beside, "docked");
        const QString viewOpen = describe(view, floating ? "floating" : "docked");
        const QString viewDocked = describe(view, "docked");
        deskIsWhole();

        QStringList expected;
        switch (way) {
          case Way::OwnButton:
            PressViewControl(kind.ownClose(view));
            expected = {besideOpen};
            break;
          case Way::FrameBox:
            if (floating) {
              // As the window system delivers it.
              QCloseEvent close;
              QCoreApplication::sendEvent(view->windowHandle(), &close);
            } else {
              window->MDIArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
              view->parentWidget()->close();
            }
            expected = {besideOpen};
            break;
          case Way::MenuClose:
            // "Close" closes the desk's active view; a floating view is no
            // view of the desk and stays.
            window->MDIArea->setActiveSubWindow(
                qobject_cast<QMdiSubWindow*>((floating ? beside.data() : view.data())->parentWidget()));
            window->Entry(QStringLiteral("miClose1"))->trigger();
            expected = {floating ? viewOpen : besideOpen};
            break;
          case Way::CloseAll:
            window->Entry(QStringLiteral("miCloseAll1"))->trigger();
            break;
          case Way::OpenView: {
            const int id =
                window->Session().LvcDatabase->SaveView(QStringLiteral("Desk"), window->CurrentView(), window->UserId);
            ASSERT_GT(id, 0);
            ASSERT_TRUE(window->RestoreView(id));
            // The saved view's windows, each once, as they were saved: a
            // floating one floats again, but for the schedule status view,
            // which a saved view puts on the desk.
            expected = {besideOpen};
            if (kind.saved)
              expected << (QLatin1String(kind.entry) == QLatin1String("mnScheduleLVC") ? viewDocked : viewOpen);
            break;
          }
        }
        expected.sort();
        EXPECT_EQ(openViews(), expected.join(QLatin1Char('\n')).toStdString());
        deskIsWhole();
        const bool stays = (way == Way::MenuClose && floating) || (way == Way::OpenView && kind.saved);
        if (!stays) {
          EXPECT_TRUE(view.isNull()) << "nothing of the closed view is left";
        }
      }
    }
  }
}

// A view floated from a maximised frame floats at the frame's own place
// and size, inside the desk: it does not cover the main window's status
// bar, whose link state stays in sight. The desk, its maximised frame
// gone, opens the next view at its own size, and the view docks back
// there too.
TEST_F(FloatingViews, AMaximisedViewFloatsAtItsOwnPlaceAndSize) {
  struct Case {
    const char* entry;
    std::function<void(QWidget*)> toggle;
  };
  const Case cases[] = {
      {"miNewVuMeter", [](QWidget* v) { static_cast<TfmLVCVuMeter*>(v)->tbMaxMin->click(); }},
      {"miNewVuStatus", [](QWidget* v) { static_cast<TfmLVCVUsStatus*>(v)->MinInOut->trigger(); }},
      {"mnScheduleLVC", [](QWidget* v) { static_cast<TfmLVCScheduleView*>(v)->tbMaxMin->click(); }},
  };
  const auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    window->miCloseAll1Click();
    window->Entry(QLatin1String(c.entry))->trigger();
    QPointer<QWidget> view = window->ViewForms().last();
    ASSERT_TRUE(view);
    auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    ASSERT_TRUE(frame);
    frame->move(60, 40);
    QApplication::processEvents();
    const QPoint place = frame->mapToGlobal(QPoint(0, 0));
    const QSize size = view->size();
    frame->showMaximized();
    QApplication::processEvents();
    ASSERT_NE(view->size(), size) << "maximised, the view fills the desk";

    c.toggle(view);
    QApplication::processEvents();
    ASSERT_TRUE(view && ViewFloats(view));
    EXPECT_EQ(view->size(), size);
    EXPECT_EQ(view->pos(), place);
    const QRect floated = view->frameGeometry();
    EXPECT_TRUE(global(window->MDIArea->viewport()).contains(floated));
    EXPECT_FALSE(floated.intersects(global(window->StatusBar)))
        << "over the status bar: " << floated.y() << "+" << floated.height();

    window->Entry(QStringLiteral("miNewConnectionList"))->trigger();
    QWidget* next = window->ViewForms().first();
    ASSERT_NE(next, view.data());
    auto* nextFrame = qobject_cast<QMdiSubWindow*>(next->parentWidget());
    ASSERT_TRUE(nextFrame);
    EXPECT_FALSE(nextFrame->isMaximized()) << "the next view opens at its own size";

    c.toggle(view);
    QApplication::processEvents();
    ASSERT_TRUE(view && !view->isWindow());
    auto* back = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isMaximized());
    EXPECT_EQ(view->size(), size);
  }
}

// A floating view is still one of the operator's views: a saved view keeps
// it, at its place over the desk.
TEST_F(FloatingViews, AFloatingViewIsSavedWithTheView) {
  auto* view = Opened<TfmLVCVUsStatus>("miNewVuStatus");
  ASSERT_TRUE(view);
  const QString title = view->windowTitle();
  auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  ASSERT_TRUE(frame);
  const QPoint at = frame->pos();
  const QSize framed = frame->size();
  view->MinInOut->trigger();
  ASSERT_TRUE(view->isWindow());
  const TMainWindowView saved = window->CurrentView();
  ASSERT_EQ(saved.Children.size(), 1);
  EXPECT_EQ(saved.Children[0].Name, title);
  EXPECT_EQ(saved.Children[0].State, vwsFloating);
  EXPECT_EQ(QPoint(saved.Children[0].Left, saved.Children[0].Top), at);
  // The size of the desk's frame, not the window's own.
  EXPECT_EQ(QSize(saved.Children[0].Width, saved.Children[0].Height), framed);
}

// A view saved floating opens again from the saved view at the place and
// size it had, floating, however often it is saved and opened again. The
// schedule status view, which a saved view always puts on the desk, comes
// back there at its own size.
TEST_F(FloatingViews, ASavedFloatingViewComesBackAtItsPlaceAndSize) {
  struct Case {
    const char* entry;
    const char* kind;
    std::function<void(QWidget*)> toggle;
    bool floats;  // opened from the saved view
  };
  const Case cases[] = {
      {"miNewVuMeter", "talmaro::TfmLVCVuMeter", [](QWidget* v) { static_cast<TfmLVCVuMeter*>(v)->tbMaxMin->click(); },
       true},
      {"miNewVuStatus", "talmaro::TfmLVCVUsStatus",
       [](QWidget* v) { static_cast<TfmLVCVUsStatus*>(v)->MinInOut->trigger(); }, true},
      {"mnScheduleLVC", "talmaro::TfmLVCScheduleView",
       [](QWidget* v) { static_cast<TfmLVCScheduleView*>(v)->tbMaxMin->click(); }, false},
  };
  const auto find = [&](const char* kind) -> QWidget* {
    QWidget* found = nullptr;
    for (QWidget* w : window->ViewForms())
      if (w->inherits(kind)) found = w;
    return found;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    window->miCloseAll1Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->Entry(QLatin1String(c.entry))->trigger();
    QWidget* view = find(c.kind);
    ASSERT_TRUE(view);
    c.toggle(view);
    QApplication::processEvents();
    ASSERT_TRUE(ViewFloats(view));
    // Somewhere over the desk, at a size of the operator's.
    const QPoint place = window->MDIArea->viewport()->mapToGlobal(QPoint(70, 50));
    const QSize size = view->size().expandedTo(view->minimumSizeHint()) + QSize(37, 23);
    view->move(place);
    view->resize(size);
    QApplication::processEvents();
    for (int round = 1; round <= 3; ++round) {
      SCOPED_TRACE(round);
      const int id = window->Session().LvcDatabase->SaveView(QStringLiteral("Desk %1").arg(round),
                                                             window->CurrentView(), window->UserId);
      ASSERT_GT(id, 0);
      window->miCloseAll1Click();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      ASSERT_EQ(find(c.kind), nullptr);
      ASSERT_TRUE(window->RestoreView(id));
      QApplication::processEvents();
      view = find(c.kind);
      ASSERT_TRUE(view);
      EXPECT_EQ(ViewFloats(view), c.floats);
      EXPECT_EQ(view->size(), size);
      if (c.floats) {
        EXPECT_EQ(view->pos(), place);
      } else {
        auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->mapToGlobal(QPoint(0, 0)), place);
        // Floated again as the operator does, for the next round.
        c.toggle(view);
        QApplication::processEvents();
        ASSERT_TRUE(ViewFloats(view));
        EXPECT_EQ(view->size(), size);
        EXPECT_EQ(view->pos(), place);
      }
    }
  }
}

// "Hide borders" goes with the view: floated, it is a window without a
// frame where its frame was on the desk (clear of the main window's status
// bar); docked again, its new frame has no title bar either while the menu
// offers "Show borders", which gives both back.
TEST_F(FloatingViews, ABorderlessViewStaysBorderlessFloatingAndDocked) {
  auto* view = Opened<TfmLVCVUsStatus>("miNewVuStatus");
  ASSERT_TRUE(view);
  auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  ASSERT_TRUE(frame);
  // Low on the desk, its bottom at the desk's.
  const QRect desk = window->MDIArea->viewport()->rect();
  frame->move(40, std::max(0, desk.height() - frame->height()));
  view->miHideShow->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(view->miHideShow->text(), QStringLiteral("Show borders"));
  const QRect framed(frame->mapToGlobal(QPoint(0, 0)), frame->size());

  view->MinInOut->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(ViewFloats(view));
  EXPECT_TRUE(view->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(view->isMaximized());
  EXPECT_EQ(view->frameGeometry(), framed);
  const QRect bar(window->StatusBar->mapToGlobal(QPoint(0, 0)), window->StatusBar->size());
  EXPECT_FALSE(view->frameGeometry().intersects(bar)) << "over the status bar";

  view->MinInOut->trigger();
  QApplication::processEvents();
  auto* back = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(view->miHideShow->text(), QStringLiteral("Show borders"));
  EXPECT_FALSE(view->pVUStatusView->isVisible());

  view->miHideShow->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(back->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(view->pVUStatusView->isVisible());
  EXPECT_EQ(view->miHideShow->text(), QStringLiteral("Hide borders"));
}

}  // namespace
}  // namespace talmaro::test
