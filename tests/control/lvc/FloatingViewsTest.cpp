// Every view of the operator's desk that can leave it floats as a window of
// its own and docks back whole: floated, docked, floated again and closed,
// it shows its content each time; docked, its frame lays it out (maximised
// too); while it floats no empty frame of it stays on the desk or in the
// Window menu; closed, nothing of it is left.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <functional>

#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCScheduleView.h"
#include "control/views/uLVCVUsStatus.h"
#include "control/views/uLVCVuMeter.h"
#include "control/views/uLVCVumetro.h"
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
  template <class W>
  W* Opened(const char* entry) {
    window->Entry(QString::fromLatin1(entry))->trigger();
    W* found = nullptr;
    for (QWidget* w : window->ViewForms())
      if (auto* v = qobject_cast<W*>(w)) found = v;
    return found;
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

// A floating view is still one of the operator's views: a saved view keeps
// it, at its place over the desk.
TEST_F(FloatingViews, AFloatingViewIsSavedWithTheView) {
  auto* view = Opened<TfmLVCVUsStatus>("miNewVuStatus");
  ASSERT_TRUE(view);
  const QString title = view->windowTitle();
  auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  ASSERT_TRUE(frame);
  const QPoint at = frame->pos();
  view->MinInOut->trigger();
  ASSERT_TRUE(view->isWindow());
  const TMainWindowView saved = window->CurrentView();
  ASSERT_EQ(saved.Children.size(), 1);
  EXPECT_EQ(saved.Children[0].Name, title);
  EXPECT_EQ(QPoint(saved.Children[0].Left, saved.Children[0].Top), at);
}

}  // namespace
}  // namespace talmaro::test
