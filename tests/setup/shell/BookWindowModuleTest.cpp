// The book window inside TalmaroSetup: docked as a module from the tree's
// book node, shown modally from the books list, and the lines wizard it
// opens on the demo book.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "setup/book/uTalmaroBook.h"
#include "setup/book/uWizard.h"
#include "setup/shell/BookWindowModule.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/uTalmaroBooks.h"
#include "support/ModalDriver.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {
namespace {

// Runs the book window inside the setup program on the demo book, docked in the main window and
// shown modally from the books list. The fixture's constructor sets the hook that installs the
// book window, so it is in place before a test calls Start(). Selecting a tree node puts a module
// into the main window, and the tests cast window->Module() to reach it.
class BookWindowInSetup : public SetupTest {
 public:
  BookWindowInSetup() {
    prepareSession = [](TSetupSession& s) { InstallBookWindow(s); };
  }
};

TEST_F(BookWindowInSetup, BookNodeDocksTheWindowAndItsCloseRebuildsTheTree) {
  ASSERT_TRUE(Start());
  QTreeWidgetItem* node = window->FindNode(TfmMainSetup::imgActiveBook);
  ASSERT_TRUE(node);
  // The position is kept instead of the item, because closing the window rebuilds the tree and the
  // old item cannot be used afterwards.
  const int index = window->AbsoluteIndex(node);
  window->SystemTree->setCurrentItem(node);
  auto* module = qobject_cast<TBookWindowModule*>(window->Module());
  ASSERT_TRUE(module);
  EXPECT_EQ(module->objectName(), "fmTalmaroBook");
  TfmTalmaroBook* book = module->Window();
  EXPECT_TRUE(window->isAncestorOf(book->paMain));
  EXPECT_TRUE(book->paMain->isVisible());
  EXPECT_EQ(book->edName->text(), QString::fromLatin1(demo::BookName));
  ASSERT_TRUE(book->ShowPage(bptLogicLines));
  EXPECT_GT(book->Grid(bptLogicLines)->model()->rowCount(), 0);
  // The window's own close button posts the header and closes the module.
  book->edName->setText("Renamed");
  book->btClose->click();
  // Deletions put off with deleteLater wait for an event loop, and none runs here. They are
  // carried out by hand before the module is expected to be gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->Module(), nullptr);
  ASSERT_TRUE(window->NodeAt(index));
  EXPECT_EQ(window->NodeAt(index)->text(0), "Renamed");
}

TEST_F(BookWindowInSetup, BooksListShowsTheWindowModally) {
  ASSERT_TRUE(Start());
  window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgBooks));
  auto* list = qobject_cast<TfmTalmaroBooks*>(window->Module());
  ASSERT_TRUE(list);
  QString shownName;
  // Registered before the click, because the modal window holds up btEdBookClick() until it is
  // closed. The name is copied out for the check after that.
  OnNextModal([&](QWidget* w) {
    auto* book = qobject_cast<TfmTalmaroBook*>(w);
    ASSERT_TRUE(book);
    shownName = book->edName->text();
    book->edAlias->setText("edited");
    book->btClose->click();
  });
  list->btEdBookClick();
  EXPECT_EQ(shownName, QString::fromLatin1(demo::BookName));
  EXPECT_EQ(SqlValue(session->Engine->ConnKernel(), "SELECT Alias FROM Books WHERE IdBook = 1").toString(), "edited");
}

TEST_F(BookWindowInSetup, TheLinesWizardOnTheDemoBookSaysNothingIsMissing) {
  ASSERT_TRUE(Start());
  window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgActiveBook));
  auto* module = qobject_cast<TBookWindowModule*>(window->Module());
  ASSERT_TRUE(module);
  TfmTalmaroBook* book = module->Window();
  ASSERT_TRUE(book->ShowPage(bptPhysicLines));
  ASSERT_TRUE(book->btWizard->isEnabled());
  bool shown = false;
  // Without the flag the test would pass when no wizard opens, as the checks inside would not run.
  WhenModal<TfmWizard>([&](TfmWizard* wizard) {
    shown = true;
    EXPECT_FALSE(wizard->lbMissing->isVisible());
    EXPECT_EQ(wizard->lbMissing->text(), "");
    // A page that refused Next would leave Page() below 3.
    QTest::mouseClick(wizard->btNext, Qt::LeftButton);
    QTest::mouseClick(wizard->btNext, Qt::LeftButton);
    QTest::mouseClick(wizard->btNext, Qt::LeftButton);
    EXPECT_EQ(wizard->Page(), 3);
    EXPECT_GT(wizard->cbSignalType->count(), 0);
    EXPECT_GT(wizard->cbInputGroup->count(), 0);
    // Queued before Cancel, which asks its question during the click.
    Script().answers = {mrYes};
    wizard->btCancel->click();
  });
  Script().Reset();
  book->btWizard->click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(Script().Texts(), QStringList{"Really close wizard?"});
}

}  // namespace
}  // namespace talmaro::test
