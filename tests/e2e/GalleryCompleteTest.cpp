// Both programs' windows as a user reaches them, against their galleries:
// each window that the main window's menus, tool bar, buttons and tree
// open, and those that the opened windows' own entries and buttons open,
// has a picture in its program's gallery, and the gallery pictures it.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

#include "control/lvc/LvcGallery.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "e2e/GalleryCompleteSupport.h"
#include "setup/book/BookWindowLogic.h"
#include "setup/book/uTalmaroBook.h"
#include "setup/send/uUploadBook.h"
#include "setup/shell/BookDspWindows.h"
#include "setup/shell/BookWindowModule.h"
#include "setup/shell/SetupGallery.h"
#include "setup/shell/SetupModule.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/uTalmaroSystem.h"
#include "setup/shell/uUploadBookForm.h"
#include "support/GalleryCheck.h"

namespace talmaro::test {
namespace {

// The entries of a menu bar or a tool bar, those of submenus included
// (guarded: a menu may be rebuilt while the walk goes on).
QList<QPointer<QAction>> Entries(const QList<QAction*>& actions) {
  QList<QPointer<QAction>> out;
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    if (QMenu* menu = action->menu()) {
      // Menus rebuilt as they open (the touch panels, the windows) are
      // filled first.
      Q_EMIT menu->aboutToShow();
      out << Entries(menu->actions());
    } else {
      out << action;
    }
  }
  return out;
}

// The picture names of a program's gallery.
template <class TEntry>
QStringList Names(const QList<TEntry>& entries) {
  QStringList names;
  for (const TEntry& entry : entries) names << entry.Name;
  return names;
}

// The walk's windows against the gallery: each one has its picture there,
// and the gallery run pictures each of them, none blank.
void ExpectInGallery(const TWindowWalk& walk, const QStringList& gallery, const QStringList& options) {
  const QStringList missing = walk.Missing(gallery);
  EXPECT_TRUE(missing.isEmpty()) << "windows without a picture in the gallery:\n"
                                 << missing.join(QLatin1Char('\n')).toStdString();
  ExpectEveryWindowPictured(options, walk.Pictures(gallery));
}

// A window's pictures: its own and its variants, not those of another
// window whose name merely begins with its own.
TEST(GalleryComplete, PicturesOfAWindowClass) {
  const QStringList gallery{QStringLiteral("TfmLVCSchedule"), QStringLiteral("TfmLVCScheduleView"),
                            QStringLiteral("TfmTalmaroBook"), QStringLiteral("TfmTalmaroBook-Macros"),
                            QStringLiteral("TfmSpecialBoards-QX401")};
  const struct {
    const char* window;
    QStringList pictures;
  } cases[] = {
      {"TfmLVCSchedule", {QStringLiteral("TfmLVCSchedule")}},
      {"TfmTalmaroBook", {QStringLiteral("TfmTalmaroBook"), QStringLiteral("TfmTalmaroBook-Macros")}},
      {"TfmSpecialBoards", {QStringLiteral("TfmSpecialBoards-QX401")}},
      {"TfmTalmaroBooks", {}},
      {"TfmSpecial", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PicturesOf(QString::fromLatin1(c.window), gallery), c.pictures) << c.window;
}

// --- TalmaroLVC -----------------------------------------------------------------------

// Triggers a main window's entry; each window it opens is walked in turn
// (its own entries and buttons) and closed, and the views it opened are
// closed after it.
void WalkEntry(TfmMainLVC& main, TWindowWalk& walk, const QString& via, const std::function<void()>& act) {
  for (const QPointer<QWidget>& opened : walk.Trigger(via, act)) {
    if (opened) walk.Enter(via, *opened);
    CloseWindow(opened);
  }
  main.MDIArea->closeAllSubWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The started operator program: each entry of its menus and tool bar, then
// the main window's own buttons.
void WalkProgram(TfmMainLVC& main, TWindowWalk& walk) {
  walk.Record(QStringLiteral("the program"), main);
  QSet<QObject*> done;
  QList<QPointer<QAction>> entries = Entries(main.menuBar()->actions());
  for (QToolBar* bar : main.findChildren<QToolBar*>()) entries << Entries(bar->actions());
  for (const QPointer<QAction>& entry : entries) {
    if (!entry || done.contains(entry)) continue;
    done.insert(entry);
    if (ActsAtOnce(Label(*entry)) || !entry->isEnabled()) continue;
    WalkEntry(main, walk, Label(*entry), [&entry] { entry->trigger(); });
    // A panel or a touch panel shown by a checked entry is hidden again.
    if (entry && entry->isCheckable() && entry->isChecked()) entry->trigger();
  }
  // The searches of the connection panel, shown for them.
  if (QAction* panel = main.Entry(QStringLiteral("mnViewConn")); panel && !panel->isChecked()) panel->trigger();
  PressEach(walk, QStringLiteral("the main window"), main, done);
  main.MDIArea->closeAllSubWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using GalleryCompleteLVC = MainLVCTest;

TEST_F(GalleryCompleteLVC, EveryWindowOfTheMenusIsPictured) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);
  TWindowWalk walk;
  WalkProgram(*window, walk);
  // The walk got somewhere: a view of the File menu and a dialog of its own.
  for (const char* reached : {"TfmLVCLogicalXY", "TfmLVCViews"})
    EXPECT_TRUE(walk.Reached.contains(QString::fromLatin1(reached))) << reached;
  ExpectInGallery(walk, Names(TLvcGallery::Entries()), {});
}

// --- TalmaroSetup ---------------------------------------------------------------------

class GalleryCompleteSetup : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // The modules the program installs.
    prepareSession = [](TSetupSession& s) {
      InstallBookWindow(s);
      InstallBookDspWindows(s);
      InstallSystemEditor(s);
      InstallUploadBook(s);
    };
  }

  // Opens a node of the tree; its module is walked (each page of a book
  // window) and closed.
  void WalkNode(QTreeWidgetItem* node) {
    const QString via = QStringLiteral("the tree > ") + node->text(0);
    for (const QPointer<QWidget>& opened : walk.Trigger(via, [&] { window->SystemTreeChange(node); }))
      if (opened && opened->window() != window) CloseWindow(opened);
    const QPointer<TSetupModule> module = window->Module();
    if (!module) return;
    if (const QPointer<TBookWindowModule> book = qobject_cast<TBookWindowModule*>(module.data())) {
      walk.Record(via, *book->Window());
      for (int tag : BookPageTags(true)) {
        if (!book || !module || !book->Window()->ShowPage(tag)) continue;
        // The tool bar serves every page: pressed anew on each.
        QSet<QObject*> page;
        PressEach(walk, via + QStringLiteral(" > ") + BookPage(tag)->Caption, *module->paMain, page);
      }
    } else {
      walk.Record(via, *module);
      QSet<QObject*> done;
      PressEach(walk, via, *module->paMain, done);
      // Then the module's other pages.
      for (QTabWidget* found : module->paMain->findChildren<QTabWidget*>()) {
        const QPointer<QTabWidget> tabs(found);
        for (int i = 0; module && tabs && i < tabs->count(); ++i) {
          tabs->setCurrentIndex(i);
          PressEach(walk, via + QStringLiteral(" > ") + tabs->tabText(i), *module->paMain, done);
        }
      }
    }
    if (TSetupModule* still = window->Module()) still->CloseModule();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TWindowWalk walk;
};

TEST_F(GalleryCompleteSetup, EveryWindowOfTheMenusAndTheTreeIsPictured) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);
  walk.Record(QStringLiteral("the program"), *window);
  // The book window's control-unit pages are shown.
  session->Settings.WriteBool(QStringLiteral("SHOW"), QStringLiteral("CU"), true);
  for (const QPointer<QAction>& entry : Entries(window->menuBar()->actions())) {
    if (!entry || ActsAtOnce(Label(*entry))) continue;
    for (const QPointer<QWidget>& opened : walk.Trigger(Label(*entry), [&entry] { entry->trigger(); }))
      CloseWindow(opened);
  }
  // Each kind of node once (the books, a book, the hardware, the security,
  // the backups), found anew each time: closing a module may rebuild the
  // tree.
  QList<int> images;
  std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* node) {
    const int image = node->data(0, TfmMainSetup::ImageRole).toInt();
    if (!images.contains(image)) images << image;
    for (int i = 0; i < node->childCount(); ++i) collect(node->child(i));
  };
  collect(window->Root());
  for (int image : images)
    if (QTreeWidgetItem* node = window->FindNode(image)) WalkNode(node);

  for (const char* reached : {"TfmAbout", "TfmTalmaroBooks", "TfmTalmaroBook", "TfmTalmaroSystem", "TfmSecurity"})
    EXPECT_TRUE(walk.Reached.contains(QString::fromLatin1(reached))) << reached;
  ExpectInGallery(walk, Names(TSetupGallery::Entries()), {QStringLiteral("--setup")});
}

}  // namespace
}  // namespace talmaro::test
