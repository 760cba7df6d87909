// The main window's desktop on the demo data with stand-in window kinds:
// opening with counters and captions, the style of a window, saving and
// restoring views (places, states, stacking, the active child, the XY line
// tables, the touch panel found by the view), closing and arranging, and
// which window hears which notification.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QToolBar>

#include "control/core/udmLVCStatus.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/lvc/uLVCSaveView.h"
#include "control/lvc/uLVCViews.h"
#include "control/views/ViewFormKind.h"
#include "control/views/udmLVCDatabase.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"

namespace talmaro::test {
namespace {

// What the stand-in windows heard, in order.
struct THeard {
  QString Window;
  TViewNotice::Kind What;
  int Input;
  int Value = 0;
  // Copied from the notice. For VuMetersLoaded these are the logic lines saved with the window,
  // and they stay empty for a window that was not restored.
  QList<int> Lines;
};

// A window kind that makes a labelled widget, keeps its "layout" as its
// FieldDefs (refusing the bytes "damaged"), and records its notifications.
class TStandInKind : public TViewFormKind {
 public:
  // The vector is borrowed, not owned. The fixture hands the same one to each kind it registers,
  // so the order of notifications across windows of different kinds can be read from a single
  // list.
  TStandInKind(int style, QString name, std::vector<THeard>* heard, bool single = false)
      : style_(style), name_(std::move(name)), heard_(heard), single_(single) {}
  int Style() const override { return style_; }
  QString Name() const override { return name_; }
  bool Single() const override { return single_; }
  // Leaves its traces as dynamic properties: "xyId" shows which id the main window chose, and
  // "layout" starts as "default", so a test can tell a window whose saved layout was applied from
  // one that kept its opening state.
  QWidget* Create(TLvcSession&, const TViewFormOpen& open, QWidget* parent) override {
    // Thrown before the label is made, so a refused window leaves no widget behind on the desk.
    if (FailCreate) throw std::runtime_error("stand-in refuses to open");
    auto* w = new QLabel(name_, parent);
    w->setObjectName(name_);
    w->setWindowTitle(name_);
    w->setProperty("xyId", open.XYId);
    w->setProperty("layout", QByteArray("default"));
    return w;
  }
  // Returning false leaves the "default" layout of Create untouched; that is how a test sees that
  // a refused row still gave a usable window.
  bool LoadView(QWidget* window, const TViewForm& row) override {
    if (row.FieldDefs == "damaged") return false;
    window->setProperty("layout", row.FieldDefs);
    return true;
  }
  void SaveView(QWidget* window, TViewForm& row) override { row.FieldDefs = window->property("layout").toByteArray(); }
  // Records the current window title, not name_, so two windows of one kind stay apart ("List 1",
  // "List 2") and a restored window appears under its saved name.
  void Notify(QWidget* window, const TViewNotice& notice) override {
    heard_->push_back({window->windowTitle(), notice.What, notice.Input, notice.Value, notice.Lines});
  }
  // Read at each Create, so a test can switch it on through the kinds map long after the main
  // window took over the kind.
  bool FailCreate = false;

 private:
  int style_;
  QString name_;
  std::vector<THeard>* heard_;
  bool single_;
};

class MainLVCViews : public MainLVCTest {
 public:
  void SetUp() override {
    MainLVCTest::SetUp();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(window->Started);
    // The desk starts empty: the windows of the demo default view go.
    window->miCloseAll1Click();
    for (const auto& [style, name] : std::vector<std::pair<int, QString>>{{vfsConnectionList, "List"},
                                                                          {vfsLogicalXY, "XY"},
                                                                          {vfsConnectionPanel, "Panel"},
                                                                          {vfsVuStatus, "VuStatus"},
                                                                          {vfsVuMeter, "Vu"},
                                                                          {vfsSchedule, "Schedule"}}) {
      auto kind = std::make_unique<TStandInKind>(style, name, &heard);
      // The plain pointer has to be taken before the move: afterwards the main window owns the
      // kind and the local unique_ptr is empty.
      kinds[style] = kind.get();
      window->AddViewKind(std::move(kind));
    }
    // The two single kinds are not entered in the kinds map, so a test cannot reach their
    // FailCreate through it. The style 0 of "fmSide" is not a view style: GetViewFormStyle answers
    // -1 for its window.
    window->AddViewKind(std::make_unique<TStandInKind>(0, QStringLiteral("fmSide"), &heard, true));
    window->AddViewKind(std::make_unique<TStandInKind>(vfsScheduleStatus, QStringLiteral("Status"), &heard, true));
  }

  // Keeps the order of ViewForms, which the tests rely on: comparing two results also compares the
  // order of the windows, not just which ones are open.
  QStringList Titles() {
    QStringList out;
    for (QWidget* w : window->ViewForms()) out << w->windowTitle();
    return out;
  }
  // Works only for a window sitting directly in its MDI frame; for any other parent the cast gives
  // null.
  QMdiSubWindow* Frame(QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }
  // Stores the desk as it is now under the test's user and gives back the new view's id, which
  // RestoreView takes.
  int SaveAs(const QString& name) {
    return window->Session().LvcDatabase->SaveView(name, window->CurrentView(), window->UserId);
  }
  // Gives the single value the query selects as a number. That is a row count for COUNT(*)
  // queries, but the line id itself for those that select Input or Output.
  int Rows(const QString& sql) { return SqlValue(window->SQLEngine()->ConnBook(), sql).toInt(); }
  // A DSP card of the frame working as VU meter processor.
  void AddVuCard() {
    // Takes the lowest board id, whatever kind of board that is in the demo data. OR REPLACE lets
    // the statement take the place of a row that is already there.
    Kernel({QStringLiteral("INSERT OR REPLACE INTO QX420 (IdBoard, WorkMode) SELECT MIN(IdBoard), 0 FROM Board")});
    // Nothing is reloaded after the insert, so the count has to see the new row at once. A failure
    // here ends only this helper; the calling test runs on.
    ASSERT_GT(window->LVCStatus()->CountDspVuCards(), 0);
  }

  std::vector<THeard> heard;
  // Borrowed pointers by style. The main window owns the kinds, so an entry may be used only while
  // that window lives.
  std::map<int, TStandInKind*> kinds;
};

TEST_F(MainLVCViews, NewWindowsAreNumberedByTheirCounters) {
  window->OpenConnectionList();
  window->OpenConnectionList();
  window->OpenConnectionPanel();
  window->OpenVuStatusView();
  window->OpenScheduleView();
  window->OpenLogicalXYView();
  window->OpenLogicalXYView();
  // Lists, panels and VU-and-status windows share a counter; XY views are
  // numbered by their id.
  EXPECT_EQ(Titles(), (QStringList{"List 1", "List 2", "Panel 3", "VuStatus 4", "Schedule 1", "XY 1", "XY 2"}));
  // NextXYId holds the last id given out, not the one to come: after XY 1 and XY 2 it is 2.
  EXPECT_EQ(window->NextXYId, 2);
  // Two lists, one panel and one VU-and-status window have drawn from the shared counter, so
  // asking with the panel's style gives 4, not 1.
  EXPECT_EQ(window->WindowCounter(vfsConnectionPanel), 4);
}

// A view brings its windows back with the numbers they were saved with
// (or the names they were given); a new window takes the next number of
// its counter that no open window of its group shows, so no two windows
// share a caption.
TEST_F(MainLVCViews, NewWindowsSkipTheNumbersOfOpenWindows) {
  TMainWindowView saved;
  // The first three share one counter and take its numbers 1, 2 and 3. "Studio wall 3" no longer
  // carries its kind's name, yet its trailing number still counts as taken.
  const std::pair<int, const char*> restored[] = {{vfsConnectionPanel, "Panel 1"},
                                                  {vfsConnectionList, "List 2"},
                                                  {vfsVuStatus, "Studio wall 3"},
                                                  {vfsLogicalXY, "XY 2"},
                                                  {vfsSchedule, "Schedule 1"}};
  for (const auto& [style, name] : restored) {
    TViewForm form;
    form.IdFormStyle = style;
    form.Name = QString::fromLatin1(name);
    form.Width = 200;
    form.Height = 150;
    saved.Children << form;
  }
  ASSERT_TRUE(window->RestoreView(window->Session().LvcDatabase->SaveView("Desk", saved, window->UserId)));
  // The restored XY window was given id 1 although its caption says "XY 2". This gap between id
  // and caption is what the next XY window has to cope with.
  ASSERT_EQ(window->NextXYId, 1);

  // With 1 to 3 shown in the shared group, the panel becomes 4 and the list after it 5. The
  // schedule has its own counter, where only 1 is taken, so it becomes 2.
  QWidget* panel = window->OpenConnectionPanel();
  QWidget* list = window->OpenConnectionList();
  QWidget* xy = window->OpenLogicalXYView();
  QWidget* schedule = window->OpenScheduleView();
  EXPECT_EQ(panel->windowTitle(), QStringLiteral("Panel 4"));
  EXPECT_EQ(list->windowTitle(), QStringLiteral("List 5"));
  EXPECT_EQ(schedule->windowTitle(), QStringLiteral("Schedule 2"));
  // An XY view's number is its id, the key of its lines.
  EXPECT_EQ(xy->windowTitle(), QStringLiteral("XY 3"));
  // Id 2 would have been the next one, but "XY 2" is already on the desk, so it is passed over.
  // Caption and id move to 3 together, because the lines of the window are stored under that id.
  EXPECT_EQ(xy->property("xyId").toInt(), 3);
  const QStringList titles = Titles();
  EXPECT_EQ(QSet<QString>(titles.cbegin(), titles.cend()).size(), titles.size()) << titles.join(", ").toStdString();
}

TEST_F(MainLVCViews, MenuEntriesOpenTheirKind) {
  window->Entry(QStringLiteral("miNewConnectionList"))->trigger();
  window->Entry(QStringLiteral("tbConnectionPanel"))->trigger();
  window->Entry(QStringLiteral("miNewSchedule"))->trigger();
  // The log entry opens the built-in log viewer.
  window->Entry(QStringLiteral("miNewLog"))->trigger();
  EXPECT_EQ(Titles(), (QStringList{"List 1", "Panel 2", "Schedule 1", "Log View 1"}));
}

TEST_F(MainLVCViews, StyleOfAWindow) {
  EXPECT_EQ(window->GetViewFormStyle(window->OpenConnectionList()), vfsConnectionList);
  EXPECT_EQ(window->GetViewFormStyle(window->OpenLogicalXYView()), vfsLogicalXY);
  // A single window opened by its name has no view style, even though its kind was registered with
  // one; it is answered like a foreign widget or null.
  EXPECT_EQ(window->GetViewFormStyle(window->ShowSingleWindow(QStringLiteral("fmSide"))), -1);
  QLabel plain;
  EXPECT_EQ(window->GetViewFormStyle(&plain), -1);
  EXPECT_EQ(window->GetViewFormStyle(nullptr), -1);
}

TEST_F(MainLVCViews, SingleWindowsAreShownAgain) {
  QWidget* side = window->ShowSingleWindow(QStringLiteral("fmSide"));
  ASSERT_TRUE(side);
  window->OpenConnectionList();
  EXPECT_EQ(window->ShowSingleWindow(QStringLiteral("fmSide")), side);
  QWidget* status = window->OpenScheduleStatusView();
  EXPECT_EQ(window->OpenScheduleStatusView(), status);
  // One fmSide, one list and one schedule status: the repeated calls brought back the same widgets
  // and added none.
  EXPECT_EQ(window->ViewForms().size(), 3);
  EXPECT_EQ(window->ShowSingleWindow(QStringLiteral("fmUnknown")), nullptr);
}

TEST_F(MainLVCViews, VuMeterWindowOnlyWithAVuCard) {
  const int cards = window->LVCStatus()->CountDspVuCards();
  // Compares the two answers instead of expecting a fixed one, so the test holds whether or not
  // the demo frame has a VU card. Tests that need the window call AddVuCard first.
  EXPECT_EQ(window->OpenVuMeterView() != nullptr, cards > 0);
}

TEST_F(MainLVCViews, SavedViewComesBackWithPlacesStatesStackingAndActiveChild) {
  QWidget* list = window->OpenConnectionList();
  QWidget* xy = window->OpenLogicalXYView();
  QWidget* panel = window->OpenConnectionPanel();
  // Differs from the "default" that Create sets, so finding it after the restore proves that it
  // travelled through the saved row.
  list->setProperty("layout", QByteArray("columns A,B"));
  Frame(list)->setGeometry(10, 20, 300, 200);
  Frame(panel)->setGeometry(50, 60, 320, 240);
  Frame(xy)->setGeometry(5, 6, 200, 150);
  Frame(xy)->showMinimized();
  window->MDIArea->setActiveSubWindow(Frame(list));
  // Read only after the list was activated, because activation can change the order of the windows
  // and the saved view has to match the final one.
  const QStringList stacking = Titles();
  const int id = SaveAs(QStringLiteral("Desk"));
  ASSERT_GT(id, 0);

  window->miCloseAll1Click();
  ASSERT_TRUE(window->ViewForms().isEmpty());
  ASSERT_TRUE(window->RestoreView(id));

  EXPECT_EQ(Titles(), stacking);
  QWidget* back = nullptr;
  for (QWidget* w : window->ViewForms())
    if (w->windowTitle() == QStringLiteral("List 1")) back = w;
  ASSERT_TRUE(back);
  EXPECT_EQ(Frame(back)->geometry(), QRect(10, 20, 300, 200));
  EXPECT_EQ(back->property("layout").toByteArray(), QByteArray("columns A,B"));
  EXPECT_EQ(window->MDIArea->activeSubWindow(), Frame(back));
  for (QWidget* w : window->ViewForms()) {
    if (w->windowTitle() == QStringLiteral("XY 2")) {
      EXPECT_TRUE(Frame(w)->isMinimized());
    } else if (w->windowTitle() == QStringLiteral("Panel 2")) {
      EXPECT_EQ(Frame(w)->geometry(), QRect(50, 60, 320, 240));
    }
  }
  EXPECT_FALSE(window->pnCover->isVisible());
  // Null only when each override cursor that was set has also been taken back, so one left on Qt's
  // stack would show up here.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainLVCViews, RestoreStartsFromEmptyXYLineTablesAndCopiesTheSavedLines) {
  QWidget* xy = window->OpenLogicalXYView();
  const int xyId = xy->property("xyId").toInt();
  // These lines must be in the tables before the view is saved, since the save copies them. The
  // row for form 99 is added after it, so it cannot be part of the copy, and its absence later
  // shows that the restore emptied the table first.
  Book({QStringLiteral("INSERT INTO XYSource VALUES (%1, 1, 11)").arg(xyId),
        QStringLiteral("INSERT INTO XYDestination VALUES (%1, 1, 21)").arg(xyId)});
  TViewForm row;
  row.IdFormStyle = vfsLogicalXY;
  row.Name = QStringLiteral("XY");
  // Ties the row to the lines stored under this form id; the restored window gets an id of its
  // own, and the lines come back under that one.
  row.XYFormId = xyId;
  TMainWindowView view;
  view.Children << row;
  const int id = window->Session().LvcDatabase->SaveView(QStringLiteral("XY desk"), view, window->UserId);
  // Lines of a window that no longer exists.
  Book({QStringLiteral("INSERT INTO XYSource VALUES (99, 1, 12)")});

  ASSERT_TRUE(window->RestoreView(id));
  // As the last id given out, this is the id of the XY window the restore has just opened.
  const int restored = window->NextXYId;
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM XYSource WHERE IdForm = 99")), 0);
  EXPECT_EQ(Rows(QStringLiteral("SELECT Input FROM XYSource WHERE IdForm = %1").arg(restored)), 11);
  EXPECT_EQ(Rows(QStringLiteral("SELECT Output FROM XYDestination WHERE IdForm = %1").arg(restored)), 21);
}

TEST_F(MainLVCViews, RowsOfUnknownOrMissingKindsAreSkipped) {
  TMainWindowView view;
  // The first three styles open nothing and the last two do. The unusable rows come first, so they
  // also must not end the restore early or make it report failure.
  for (const int style : {3, 42, -1, int(vfsConnectionList), int(vfsLog)}) {
    TViewForm row;
    row.IdFormStyle = style;
    row.Name = QStringLiteral("style %1").arg(style);
    row.Width = 100;
    row.Height = 100;
    view.Children << row;
  }
  const int id = window->Session().LvcDatabase->SaveView(QStringLiteral("Odd"), view, window->UserId);
  ASSERT_TRUE(window->RestoreView(id));
  // The log row opens the built-in log viewer.
  EXPECT_EQ(Titles(), (QStringList{QStringLiteral("style 4"), QStringLiteral("style 1")}));
}

TEST_F(MainLVCViews, DamagedLayoutOpensTheDefaultAndSaysSo) {
  TViewForm row;
  row.IdFormStyle = vfsConnectionList;
  row.Name = QStringLiteral("Broken");
  row.FieldDefs = "damaged";
  TMainWindowView view;
  view.Children << row;
  const int id = window->Session().LvcDatabase->SaveView(QStringLiteral("Broken"), view, window->UserId);
  // Drops what was said before, so the name found below can only come from a message of this
  // restore.
  Script().Reset();
  ASSERT_TRUE(window->RestoreView(id));
  ASSERT_EQ(window->ViewForms().size(), 1);
  EXPECT_EQ(window->ViewForms().first()->property("layout").toByteArray(), QByteArray("default"));
  EXPECT_TRUE(Script().Texts().join('\n').contains(QStringLiteral("Broken")))
      << Script().Texts().join('\n').toStdString();
}

TEST_F(MainLVCViews, FailingRestoreGivesBackTheCoverAndTheCursor) {
  TViewForm row;
  row.IdFormStyle = vfsConnectionList;
  row.Name = QStringLiteral("List");
  TViewForm panel = row;
  panel.IdFormStyle = vfsConnectionPanel;
  TMainWindowView view;
  // The list is second because the restore works from the last row to the first: it fails first,
  // and the panel still has to open after it. The other way round the test would not show that the
  // restore goes on.
  view.Children << panel << row;
  const int id = window->Session().LvcDatabase->SaveView(QStringLiteral("Fails"), view, window->UserId);
  kinds[vfsConnectionList]->FailCreate = true;
  // A window that refuses to open does not make the whole restore fail: the answer is still true.
  ASSERT_TRUE(window->RestoreView(id));
  // The window after the failing one still opens.
  EXPECT_EQ(window->ViewForms().size(), 1);
  EXPECT_FALSE(window->pnCover->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainLVCViews, TouchPanelIsFoundByTheViewEvenWithoutButtons) {
  Book({QStringLiteral("INSERT INTO TouchPanel (IDTouchPanel, PanelName, [Position]) VALUES (7, 'Desk', 0)")});
  // No button row is added for panel 7, so it can be found only through its link to the view, not
  // through its buttons.
  TMainWindowView empty;
  const int id = window->Session().LvcDatabase->SaveView(QStringLiteral("Touch"), empty, window->UserId);
  window->Session().LvcDatabase->SaveViewTouchPanels(id, 7);
  ASSERT_TRUE(window->RestoreView(id));
  EXPECT_EQ(window->TouchPanelId(), 7);

  // A panel deleted since is not shown.
  const int gone = window->Session().LvcDatabase->SaveView(QStringLiteral("Gone"), empty, window->UserId);
  Book({QStringLiteral("INSERT INTO ViewTouchPanel VALUES (%1, 8)").arg(gone)});
  ASSERT_TRUE(window->RestoreView(gone));
  // The restore succeeds although the link points to a missing panel. The id drops from 7 to -1,
  // so panel 7 of the view before is not left standing either.
  EXPECT_EQ(window->TouchPanelId(), -1);
}

TEST_F(MainLVCViews, DefaultViewIsRestoredAtStartUp) {
  window->OpenConnectionList();
  const int id = SaveAs(QStringLiteral("Mine"));
  window->Session().LvcDatabase->SaveViewUsers(id, {window->UserId}, true);
  window->miCloseAll1Click();
  // Called directly because the program's start-up already ran in SetUp, before this view existed.
  window->RestoreDefaultView();
  EXPECT_EQ(Titles(), QStringList{QStringLiteral("List 1")});
}

TEST_F(MainLVCViews, CloseAndCloseAll) {
  window->OpenConnectionList();
  QWidget* second = window->OpenConnectionList();
  window->OpenConnectionPanel();
  // The panel was opened last, so the second list is brought to the front explicitly: the close
  // entry acts on the active child.
  window->MDIArea->setActiveSubWindow(Frame(second));
  window->Entry(QStringLiteral("miClose1"))->trigger();
  // Deferred deletions wait for an event loop that the test does not run, so they are delivered by
  // hand before the desk is read again. The remaining windows keep their numbers, which leaves a
  // gap at 2.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Titles(), (QStringList{"List 1", "Panel 3"}));
  window->Entry(QStringLiteral("miCloseAll1"))->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window->ViewForms().isEmpty());
  EXPECT_FALSE(window->pnCover->isVisible());
}

TEST_F(MainLVCViews, ArrangingTheChildren) {
  window->resize(1000, 800);
  QWidget* a = window->OpenConnectionList();
  QWidget* b = window->OpenConnectionPanel();
  // Vertical tiling puts the windows side by side (same top, different left), horizontal tiling
  // puts them one above the other.
  window->TileVertical();
  EXPECT_EQ(Frame(a)->geometry().top(), Frame(b)->geometry().top());
  EXPECT_NE(Frame(a)->geometry().left(), Frame(b)->geometry().left());
  window->TileHorizontal();
  EXPECT_EQ(Frame(a)->geometry().left(), Frame(b)->geometry().left());
  EXPECT_NE(Frame(a)->geometry().top(), Frame(b)->geometry().top());
  window->MinimizeAll();
  EXPECT_TRUE(Frame(a)->isMinimized());
  EXPECT_TRUE(Frame(b)->isMinimized());
  window->ArrangeIcons();
  // Bottoms are compared because the minimised frames are lined up in a row.
  EXPECT_EQ(Frame(a)->geometry().bottom(), Frame(b)->geometry().bottom());
}

TEST_F(MainLVCViews, AMaximisedChildJoinsTheMainTitleOnce) {
  window->resize(1000, 800);
  window->show();
  QWidget* list = window->OpenConnectionList();
  QWidget* xy = window->OpenLogicalXYView();
  const QString caption = TfmMainLVC::Caption();
  // The frame follows a title with the program's name, the main caption,
  // unless the title already ends with it: it is shown once either way.
  const auto shownOnce = [&] {
    return window->windowTitle().count(caption) == 1 && window->windowTitle().endsWith(caption);
  };
  Frame(xy)->showMaximized();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("XY 1 - ") + caption);
  EXPECT_TRUE(shownOnce());
  // Another child comes to the front maximised, then is renamed.
  window->MDIArea->setActiveSubWindow(Frame(list));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("List 1 - ") + caption);
  Frame(list)->setWindowTitle(QStringLiteral("Studio A"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Studio A - ") + caption);
  EXPECT_TRUE(shownOnce());
  Frame(list)->showNormal();
  EXPECT_EQ(window->windowTitle(), caption);
}

TEST_F(MainLVCViews, NotificationsReachTheirWindowsAndSkipTheOriginator) {
  QWidget* list = window->OpenConnectionList();  // List 1
  window->OpenConnectionList();                  // List 2
  window->OpenLogicalXYView();                   // XY 1
  window->OpenConnectionPanel();                 // Panel 3
  window->OpenScheduleView();                    // Schedule 1

  struct TCase {
    const char* Name;
    std::function<void()> Run;
    QStringList Expected;
  };
  // The list passed as originator is List 1, so it is missing from those cases, while nullptr
  // leaves nobody out. Refreshes reach panels but resets do not, and the flag decides whether XY
  // views are included. Priority changes skip the panel that protection changes reach. Schedule 1
  // is open throughout and must hear none of them.
  const std::vector<TCase> cases = {
      {"refresh without XY", [&] { window->RefreshConnectionViews(list, false); }, {"List 2", "Panel 3"}},
      {"refresh with XY", [&] { window->RefreshConnectionViews(list, true); }, {"List 2", "XY 1", "Panel 3"}},
      {"reset without XY", [&] { window->ResetConnectionViews(nullptr, false); }, {"List 1", "List 2"}},
      {"reset with XY", [&] { window->ResetConnectionViews(list, true); }, {"List 2", "XY 1"}},
      {"crosspoint", [&] { window->NotifyCrosspointChanged(list, 1, 2, 1); }, {"List 2", "XY 1", "Panel 3"}},
      {"priority", [&] { window->NotifyConnectPriorityChanged(list, 1, 2, 5); }, {"List 2", "XY 1"}},
      {"protection", [&] { window->NotifyProtectChanged(nullptr, 1, 2, 1); }, {"List 1", "List 2", "XY 1", "Panel 3"}},
      {"line DSP", [&] { window->LogicLineDspChanged(4, 1); }, {"List 1", "List 2", "XY 1"}},
      {"XY headers", [&] { window->RefreshXYLineHeaders(); }, {"XY 1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Opening windows and the case before may have left entries, which would otherwise count for
    // this case.
    heard.clear();
    c.Run();
    QStringList got;
    for (const THeard& h : heard) got << h.Window;
    // Both sides are sorted, so the order of delivery is left open. A window told twice would
    // still appear twice and fail the comparison.
    got.sort();
    QStringList expected = c.Expected;
    expected.sort();
    EXPECT_EQ(got, expected);
  }

  // With this flag set, the header refresh that reached XY 1 in the table above goes to no window.
  window->OptimizedCodecs = true;
  heard.clear();
  window->RefreshXYLineHeaders();
  EXPECT_TRUE(heard.empty());
}

TEST_F(MainLVCViews, RefreshResetsTheConnectionViews) {
  // Without a VU card OpenVuMeterView gives null, and the meter window this test needs would be
  // missing.
  AddVuCard();
  window->OpenConnectionList();   // List 1
  window->OpenLogicalXYView();    // XY 1
  window->OpenConnectionPanel();  // Panel 2
  ASSERT_TRUE(window->OpenVuMeterView());
  heard.clear();
  // "&Refresh" offline empties the model: the lists refresh when due and
  // the XY views drop their selection. The meter windows are not told:
  // they start again when a controller link comes up.
  window->Refresh1->trigger();
  QStringList got;
  for (const THeard& h : heard) got << QStringLiteral("%1:%2").arg(h.Window).arg(int(h.What));
  // Not sorted here, so the order counts too: the XY view is told before the list. Panel 2 and the
  // meter window are open but hear nothing.
  EXPECT_EQ(got, (QStringList{QStringLiteral("XY 1:%1").arg(int(TViewNotice::ResetConnectionViews)),
                              QStringLiteral("List 1:%1").arg(int(TViewNotice::ResetConnectionViews))}))
      << got.join(' ').toStdString();
}

TEST_F(MainLVCViews, ArrivingVuListGivesRestoredMeterWindowsTheirLinesOnce) {
  AddVuCard();
  const int capacity = window->LVCStatus()->CountDspVuCards();
  TViewForm meters;
  meters.IdFormStyle = vfsVuMeter;
  meters.Name = QStringLiteral("Meters");
  // Deliberately not in ascending order: the lines have to come back in the order they were saved,
  // not sorted.
  meters.VuLogicLines = {5, 3};
  TMainWindowView view;
  view.Children << meters;
  const int id = window->Session().LvcDatabase->SaveView(QStringLiteral("Meters"), view, window->UserId);
  ASSERT_TRUE(window->RestoreView(id));
  // Its number is 1 because the restored "Meters" shows none.
  window->OpenVuMeterView();  // a new one beside it: no saved meters
  heard.clear();

  // The controller's list (the end of a VUMETERS reply).
  window->LVCStatus()->ActiveVuMetersLoaded();
  ASSERT_EQ(heard.size(), 2u);
  std::map<QString, THeard> byWindow;
  for (const THeard& h : heard) byWindow[h.Window] = h;
  EXPECT_EQ(byWindow["Meters"].What, TViewNotice::VuMetersLoaded);
  EXPECT_EQ(byWindow["Meters"].Value, capacity);
  EXPECT_EQ(byWindow["Meters"].Lines, (QList<int>{5, 3}));
  EXPECT_EQ(byWindow["Vu 1"].Value, capacity);
  // The new window is told the capacity as well, but gets no lines: the saved ones belong only to
  // the restored window.
  EXPECT_TRUE(byWindow["Vu 1"].Lines.isEmpty());

  // A later list without a restore in between is not handed out again.
  heard.clear();
  window->LVCStatus()->ActiveVuMetersLoaded();
  // The first list used up what the restore had left waiting. Even the window without saved lines
  // is not told again, so meters chosen since then are not overwritten.
  EXPECT_TRUE(heard.empty());
}

TEST_F(MainLVCViews, SavedStateOfAWindow) {
  // 1 normal, 2 minimised, 3 maximised; any other value leaves the state
  // the window opened with.
  const struct {
    int State;
    bool Minimized;
    bool Maximized;
  } cases[] = {{vwsNormal, false, false}, {vwsMinimized, true, false}, {vwsMaximized, false, true},
               {0, false, false},         {9, false, false},           {-4, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.State);
    TViewForm row;
    row.IdFormStyle = vfsConnectionList;
    row.Name = QStringLiteral("State %1").arg(c.State);
    row.Left = 4;
    row.Top = 5;
    row.Width = 200;
    row.Height = 120;
    row.State = c.State;
    TMainWindowView view;
    view.Children << row;
    ASSERT_TRUE(window->RestoreView(window->Session().LvcDatabase->SaveView(row.Name, view, window->UserId)));
    // Each restore clears the desk first, so the window of the case before is gone and the only
    // one left belongs to this case.
    ASSERT_EQ(window->ViewForms().size(), 1);
    QMdiSubWindow* frame = Frame(window->ViewForms().first());
    EXPECT_EQ(frame->isMinimized(), c.Minimized);
    EXPECT_EQ(frame->isMaximized(), c.Maximized);
    // A minimised or maximised frame has a size of its own, so the saved place can be compared
    // only in the normal state.
    if (!c.Minimized && !c.Maximized) {
      EXPECT_EQ(frame->geometry(), QRect(4, 5, 200, 120));
    }
  }
}

TEST_F(MainLVCViews, TopPanelsToggleStackAndMeasure) {
  window->LoadViewBars(false, false, false);
  // Showing and hiding the bars changes their geometry only once the pending layout events have
  // run, so the heights are read after this.
  QApplication::processEvents();
  EXPECT_EQ(window->GetTopAreaHeight(), 85);
  // All three bars were just switched off, so a single trigger of each entry turns it on.
  for (const char* entry : {"mnToolbar", "mnViewConn", "mnPrgBtn"}) window->Entry(QLatin1String(entry))->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(window->tbMain->isVisible());
  EXPECT_TRUE(window->pnConnection->isVisible());
  EXPECT_TRUE(window->pnProgButtons->isVisible());
  EXPECT_EQ(window->GetTopAreaHeight(),
            85 + window->tbMain->height() + window->pnConnection->height() + window->pnProgButtons->height());
  // The connection panel above the programmable-button bar, both above the
  // desktop.
  const auto top = [&](QWidget* w) { return w->mapTo(window, QPoint(0, 0)).y(); };
  EXPECT_LT(top(window->pnConnection), top(window->pnProgButtons));
  EXPECT_LT(top(window->pnProgButtons), top(window->MDIArea));

  window->Entry(QStringLiteral("mnViewConn"))->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(window->Entry(QStringLiteral("mnViewConn"))->isChecked());
  EXPECT_FALSE(window->pnConnection->isVisible());
  EXPECT_EQ(window->GetTopAreaHeight(), 85 + window->tbMain->height() + window->pnProgButtons->height());
}

TEST_F(MainLVCViews, SaveAndOpenThroughTheDialogs) {
  window->OpenConnectionList();
  window->OpenConnectionPanel();
  const QStringList desk = Titles();
  // Has to be set up before the entry is triggered: the modal dialog keeps the call from returning
  // until something inside it presses a button.
  OnNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<TfmLVCSaveView*>(modal);
    ASSERT_TRUE(dialog);
    // The quotes check that the name reaches the database as a value; pasted into the SQL text
    // they would end the string early.
    dialog->edName->setText(QStringLiteral("Studio 'A'"));
    // Marking the view as the user's default also lets the test find its id afterwards through
    // DefaultUserView.
    dialog->ckDefault->setChecked(true);
    dialog->btSave->click();
  });
  window->Entry(QStringLiteral("miSave"))->trigger();
  const int id = window->Session().LvcDatabase->DefaultUserView(window->UserId);
  ASSERT_GT(id, 0);
  EXPECT_EQ(window->Session().LvcDatabase->ReadView(id).Name, QStringLiteral("Studio 'A'"));

  window->miCloseAll1Click();
  OnNextModal([id](QWidget* modal) {
    auto* dialog = qobject_cast<TfmLVCViews*>(modal);
    ASSERT_TRUE(dialog);
    // Selects row after row until the dialog reports the wanted id, so the test does not depend on
    // how the views are sorted or on other views in the demo data.
    for (int row = 0; row < dialog->grViews->model()->rowCount(); ++row) {
      dialog->grViews->setCurrentIndex(dialog->grViews->model()->index(row, 0));
      if (dialog->CurrentView() == id) break;
    }
    dialog->btOpen->click();
  });
  window->Entry(QStringLiteral("miOpen"))->trigger();
  EXPECT_EQ(Titles(), desk);

  // A save that fails half-way says why and keeps nothing of the view.
  Book(
      {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON VIEWBUTTONS BEGIN SELECT RAISE(ABORT, 'refused'); END")});
  // The trigger fires only when a button row is inserted, so the view needs at least one button
  // for its save to fail.
  window->LoadViewButtons({TViewButton{}});
  OnNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<TfmLVCSaveView*>(modal);
    ASSERT_TRUE(dialog);
    dialog->edName->setText(QStringLiteral("Half"));
    dialog->btSave->click();
  });
  Script().Reset();
  window->miSaveClick();
  const QString said = Script().Texts().join('\n');
  EXPECT_TRUE(said.contains(QStringLiteral("The view was not saved")) && said.contains(QStringLiteral("refused")))
      << said.toStdString();
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Views WHERE Name = 'Half'")), 0);
  // Window rows without their view would mean that the save was broken off without being undone;
  // the desk still has two windows that could leave such rows.
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT COUNT(*) FROM ViewForms WHERE idSavedView NOT IN (SELECT IdSavedView FROM Views)")),
      0);
}

TEST_F(MainLVCViews, BroadcastRefreshStampsItsTime) {
  window->OpenConnectionList();   // List 1
  window->OpenLogicalXYView();    // XY 1
  window->OpenConnectionPanel();  // Panel 2
  window->OpenScheduleView();     // not a connection view
  // The stamp is in tenths of a second since the epoch.
  const auto tenths = [] { return QDateTime::currentMSecsSinceEpoch() / 100; };
  // Set to zero so that a stamp from an earlier refresh cannot pass for a new one.
  window->LastViewsRefresh = 0;
  heard.clear();
  const qint64 before = tenths();
  window->RefreshConnectionViews(nullptr, true);
  const qint64 after = tenths();
  // The stamp must lie between two readings taken around the call. All are whole tenths, rounded
  // down (12345 ms gives 123), so a refresh within one tenth gives three equal values, which both
  // comparisons accept.
  EXPECT_GE(window->LastViewsRefresh, before);
  EXPECT_LE(window->LastViewsRefresh, after);

  // The refresh it stamps went out to the connection views.
  QStringList refreshed;
  for (const THeard& h : heard)
    if (h.What == TViewNotice::RefreshConnectionViews) refreshed << h.Window;
  refreshed.sort();
  EXPECT_EQ(refreshed, (QStringList{QStringLiteral("List 1"), QStringLiteral("Panel 2"), QStringLiteral("XY 1")}));
}

}  // namespace
}  // namespace talmaro::test
