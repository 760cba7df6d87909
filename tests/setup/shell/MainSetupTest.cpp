// TalmaroSetup's main window on the demo data: the start-up of every
// command-line mode, the system tree and its rebuilds, the module protocol,
// the status bar, "Change User" and "Exit".

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "database/SqlHelpers.h"
#include "database/udmActions.h"
#include "database/udmSecurity.h"
#include "database_ui/uLogin.h"
#include "platform/ProgramPaths.h"
#include "setup/send/uUploadBook.h"
#include "setup/shell/SetupModule.h"
#include "setup/shell/SetupStatusBar.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/uUploadBookForm.h"
#include "support/SplashWindows.h"
#include "ui/uLoadApp.h"

namespace talmaro::test {
namespace {

// Drives the real main window from outside. Whatever the start-up should meet (kernel rows, files,
// queued logon answers, the prepareSession hook) is put in place first, because Start() runs the
// logon and builds the tree before it returns. Tests then pick tree nodes or trigger menu actions
// and judge the result by Tree(), the scripted message boxes, the count in terminations and the
// session's engine. Picking a node is what opens a module, so setCurrentItem() stands for the
// user's click. ExpectKernelRefused() holds the checks shared by the missing and the damaged
// kernel.
class MainSetup : public SetupTest {
 public:
  // One information box names the kernel file, the cause and what to do; the
  // program ends with the refused start's exit code and that reason.
  void ExpectKernelRefused(const QString& cause) {
    // A fatal check leaves this helper but not the calling test. It is fatal because the next line
    // indexes the first message, which must exist.
    ASSERT_EQ(Messages().size(), 1u) << Script().Texts().join('\n').toStdString();
    const QString text = Messages()[0].text;
    EXPECT_EQ(Messages()[0].type, MsgDlgType::Information);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Application not correctly installed!\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(session->Engine->DataDir + QStringLiteral("Kernel.zdb"))) << text.toStdString();
    EXPECT_TRUE(text.contains(cause)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Restore it from a configuration backup"))) << text.toStdString();
    EXPECT_EQ(window->RefusedExitCode(), TfmMainSetup::kRefusedStartExitCode);
    // The box puts its heading before the reason, so the two are compared at their ends and not as
    // whole texts.
    EXPECT_TRUE(text.endsWith(window->RefusedReason())) << window->RefusedReason().toStdString();
  }
};

TEST_F(MainSetup, SilentLogonShowsTheTreeOfKernelBooksAndBackup) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(window->Started);
  EXPECT_EQ(terminations, 0);
  EXPECT_TRUE(Messages().empty()) << Script().Texts().join('\n').toStdString();
  EXPECT_EQ(window->UserName, kAdmin);
  EXPECT_EQ(session->UserName, kAdmin);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Talmaro Setup"));
  EXPECT_EQ(window->minimumSize(), QSize(1024, 740));
  EXPECT_EQ(window->pos(), QPoint(0, 0));
  EXPECT_EQ(SplashWindowCount(), 0) << "the splash window is gone";
  EXPECT_TRUE(session->Kernel->KernelTablesActive());
  ASSERT_TRUE(session->Actions->CurrentActions);
  EXPECT_TRUE(session->Actions->IsActionAllowed(23)) << "an administrator without rows holds every right";
  EXPECT_EQ(window->Root()->text(0), QStringLiteral("Configuration Space"));
  EXPECT_EQ(window->Root()->data(0, TfmMainSetup::ImageRole).toInt(), 1);
  // Tree() writes one line per node below the root: two spaces for each further level, the
  // caption, and the node's image number in brackets. The root itself is left out and is checked
  // separately above.
  EXPECT_EQ(Tree(), (QStringList{"Kernel(5)", "  Security(4)", "  Talmaro System(3)", "Books(0)",
                                 "  " + QString::fromLatin1(demo::BookName) + "(11)", "Backup(15)"}));
  // The status bar: the user on green.
  const TSetupStatusPanel user = window->MainStatus->Panel(1);
  EXPECT_EQ(user.Text, kAdmin);
  EXPECT_EQ(user.Background, QColor(0, 128, 0));
  EXPECT_EQ(window->MainStatus->Panel(0).Background, QColor(175, 213, 220));
  EXPECT_FALSE(window->MainStatus->Panel(0).Text.isEmpty());
  EXPECT_EQ(window->MainStatus->tiTime->interval(), 1000);
  EXPECT_TRUE(window->MainStatus->tiTime->isActive());
  // Panel 0 takes what the two fixed widths leave over. The expected value is worked out from the
  // bar's own width after the resize, so no pixel count is tied to a window style.
  window->resize(1200, 800);
  EXPECT_EQ(window->MainStatus->PanelWidth(0),
            window->MainStatus->width() - TSetupStatusBar::kUserWidth - TSetupStatusBar::kLastWidth);
}

// A silent logon has nobody to talk to, so a refusal must close the window without a box. The
// three cases differ in cause: a wrong password, an unknown user, and a valid user without
// administrator rights.
TEST_F(MainSetup, RefusedSilentLogonEndsWithoutAWord) {
  // "demo" has the right password but is no administrator.
  const QStringList refused[] = {{"1", kAdmin, "1234"}, {"1", "nobody", "EMPTY"}, {"1", "demo", "EMPTY"}};
  for (const QStringList& parameters : refused) {
    SCOPED_TRACE(parameters.join(' ').toStdString());
    // Boxes recorded in one round would be counted in the next, so the script is cleared here, and
    // Close() at the end of the round makes way for the next Start().
    Script().Reset();
    Start(parameters);
    EXPECT_TRUE(window->Closed());
    EXPECT_FALSE(window->Started);
    EXPECT_TRUE(Messages().empty()) << Script().Texts().join('\n').toStdString();
    Close();
  }
}

// The administrator's password is empty, so the logon succeeds only if the word is read as a
// keyword in lower case too. Taken literally, it would be a wrong password.
TEST_F(MainSetup, EmptyInLowerCaseIsTheEmptyPassword) {
  ASSERT_TRUE(Start({"1", kAdmin, "empty"}));
  EXPECT_TRUE(window->Started);
}

TEST_F(MainSetup, Mode2TakesTheDataFolderBesideTheProgram) {
  ASSERT_TRUE(CopyFolder(Matrix(), program.path() + "/site"));
  // A marker that only the site's kernel holds.
  ExecOnFile(program.path() + "/site/Kernel.zdb", {"UPDATE Books SET Name = 'Site Book'"});
  // The logon dialog runs inside Start(), so its answer must be queued before that call;
  // afterwards would be too late.
  AnswerLogon(kAdmin, QString());
  ASSERT_TRUE(Start({"2", "site/"}));
  EXPECT_TRUE(window->Started);
  // Entry 4 follows Kernel, Security, Talmaro System and Books, so it is the first book. The
  // changed name proves that the site's kernel was opened and not the one in the usual folder.
  EXPECT_EQ(Tree().value(4), QStringLiteral("  Site Book(11)"));
  EXPECT_EQ(session->Engine->DataDir, ProgramFolder() + "site/");
  EXPECT_EQ(session->Engine->KernelFile, ProgramFolder() + "site/Kernel.zdb");
}

// The data folder and the file name are simply joined. "site/" gives "site/Kernel.zdb", but "site"
// gives "siteKernel.zdb", which does not exist although the folder beside it holds a good kernel.
TEST_F(MainSetup, Mode2WithoutItsSeparatorLooksForAKernelNamedAfterTheFolder) {
  ASSERT_TRUE(CopyFolder(Matrix(), program.path() + "/site"));
  Start({"2", "site"});
  EXPECT_EQ(session->Engine->DataDir, ProgramFolder() + "site");
  EXPECT_EQ(terminations, 1);
  ExpectKernelRefused(QStringLiteral("file not found"));
  EXPECT_FALSE(window->Started);
}

TEST_F(MainSetup, DamagedKernelEndsTheStartUpAndStaysAsItWas) {
  // Fifteen letters of SQLite's header are followed by 0x5a where the format has a zero byte. The
  // file therefore looks familiar but is rejected as no database.
  const QByteArray damaged = QByteArray("SQLite format 3") + QByteArray(4096, '\x5a');
  {
    // The inner block closes the file at its end, which writes out the buffered bytes before
    // Start() opens the same file.
    QFile kernel(KernelFile());
    ASSERT_TRUE(kernel.open(QIODevice::WriteOnly));
    kernel.write(damaged);
  }
  Start();
  EXPECT_EQ(terminations, 1);
  EXPECT_FALSE(window->Started);
  ExpectKernelRefused(QStringLiteral("not a database"));
  // The refused start must neither repair nor replace the file, so its bytes are compared in full.
  EXPECT_EQ(FileBytes(KernelFile()), damaged);
}

// A mode number without its further parameters is no error: the start falls back to the logon
// dialog, which the queued answer fills in.
TEST_F(MainSetup, TooFewParametersStartWithTheLogonDialog) {
  AnswerLogon(kAdmin, QString());
  ASSERT_TRUE(Start({"3"}));
  EXPECT_TRUE(window->Started);
  EXPECT_EQ(window->UserName, kAdmin);
}

TEST_F(MainSetup, CancelledLogonAtStartUpEndsTheProgram) {
  CancelLogonDialog();
  Start({});
  EXPECT_EQ(terminations, 1);
  EXPECT_FALSE(window->Started);
}

TEST_F(MainSetup, TreeImagesAndRebuildsAfterEveryBooksPost) {
  // The books are removed before the start, so the first tree shows that the "Books" node stays
  // even with nothing below it.
  Kernel({"DELETE FROM Books"});
  ASSERT_TRUE(Start());
  EXPECT_EQ(Tree(), (QStringList{"Kernel(5)", "  Security(4)", "  Talmaro System(3)", "Books(0)", "Backup(15)"}));
  // The flags choose the image: neither gives 2, IsBackup alone gives 9, and both together give
  // 11, so an active book is shown as active even when it is a backup book too.
  Kernel(
      {"INSERT INTO Books (IdBook, Name, Alias, IsActive, IsBackup, Send, Wait) VALUES "
       "(1, 'Plain', 'P', 0, 0, 0, 0), (2, 'Spare', 'S', 0, 1, 0, 0), (3, 'Both', 'B', 1, 1, 0, 0)"});
  // These rows were written with plain SQL, so the test asks for the rebuild itself. AddBook()
  // further down goes through the kernel module and the tree follows without a call.
  window->BuildSystemTree();
  EXPECT_EQ(Tree().mid(3, 4), (QStringList{"Books(0)", "  Plain(2)", "  Spare(9)", "  Both(11)"}));
  QTreeWidgetItem* spare = window->FindNode(TfmMainSetup::imgBackupBook);
  ASSERT_TRUE(spare);
  EXPECT_EQ(spare->data(0, TfmMainSetup::BookIdRole).toInt(), 2);
  EXPECT_EQ(spare->data(0, TfmMainSetup::BookNameRole).toString(), QStringLiteral("Spare"));

  // A new book (its row posted) shows at once.
  session->Kernel->AddBook();
  EXPECT_EQ(Tree().value(7), QStringLiteral("  Unknown(2)"));
  // Absolute positions count the root as 0, while Tree() leaves it out. The new book is therefore
  // entry 7 of Tree() but node 8 here.
  EXPECT_EQ(window->AbsoluteIndex(window->NodeAt(8)), 8);
  EXPECT_EQ(window->NodeAt(8)->text(0), QStringLiteral("Unknown"));
  // A position past the last node yields null, so a caller that kept an old position has to check
  // the result.
  EXPECT_EQ(window->NodeAt(99), nullptr);
}

// A module for the protocol tests.
class TestModule : public TSetupModule {
 public:
  explicit TestModule(const QString& name) : TSetupModule(name, QStringLiteral("Test Module")) {}
};

TEST_F(MainSetup, ModuleProtocol) {
  // The pointer clears itself when the module is destroyed, which lets the test see the deletion
  // without owning the module.
  QPointer<TSetupModule> made;
  // The factory below captures this flag by reference, so setting it later makes the same factory
  // fail without a second start.
  bool fail = false;
  prepareSession = [&](TSetupSession& s) {
    s.CreateSystemEditor = [&](TSetupSession&) -> TSetupModule* {
      if (fail) throw EDatabaseError(QStringLiteral("The editor failed"));
      made = new TestModule(QStringLiteral("fmTalmaroSystem"));
      return made;
    };
  };
  ASSERT_TRUE(Start());

  // The root and "Kernel" open nothing.
  window->SystemTree->setCurrentItem(window->Root());
  window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgKernel));
  EXPECT_EQ(window->Module(), nullptr);
  EXPECT_TRUE(window->TreeEnabled());

  window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgSystem));
  ASSERT_TRUE(made);
  EXPECT_EQ(window->Module(), made.data());
  EXPECT_FALSE(window->TreeEnabled());
  EXPECT_FALSE(window->SystemTree->isVisible());
  EXPECT_FALSE(window->ChangeUser1->isEnabled());
  EXPECT_FALSE(window->Busy());
  EXPECT_EQ(made->paMain->parentWidget(), window->paMain);
  EXPECT_TRUE(made->paMain->isVisible());

  // Its close button hands the panel back and shows the tree.
  made->btClose->click();
  // The module is deleted through a posted event, and no event loop runs here to deliver it.
  // Without this call the pointer would still be set on the next line.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(made);
  EXPECT_EQ(window->Module(), nullptr);
  EXPECT_TRUE(window->SystemTree->isVisible());
  EXPECT_TRUE(window->ChangeUser1->isEnabled());
  // Qt reports a change of the current item, not a repeated pick of the same one. Clearing it on
  // close is what lets the next step pick the system node again.
  EXPECT_EQ(window->SystemTree->currentItem(), nullptr) << "the same node opens again";

  // A module that fails to open: the message, and the tree stays usable.
  fail = true;
  window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgSystem));
  EXPECT_EQ(Script().Texts(), QStringList{"The editor failed"});
  EXPECT_FALSE(window->Busy());
  EXPECT_TRUE(window->TreeEnabled());
  EXPECT_TRUE(window->SystemTree->isEnabled());
  EXPECT_EQ(window->Module(), nullptr);
}

TEST_F(MainSetup, BookNodeOpensTheBookAndItsWindow) {
  int openedWith = -1;
  prepareSession = [&](TSetupSession& s) {
    s.CreateBookWindow = [&](TSetupSession& s2, int kind, int idBook) -> TSetupModule* {
      EXPECT_EQ(kind, 0);
      // Read inside the factory, this shows the order: the engine has already opened the book when
      // its window is created, so the window can use the book's data at once.
      openedWith = s2.Engine->OpenBookId;
      EXPECT_EQ(idBook, openedWith);
      return new TestModule(QStringLiteral("fmTalmaroBook"));
    };
  };
  ASSERT_TRUE(Start());
  QTreeWidgetItem* book = window->FindNode(TfmMainSetup::imgActiveBook);
  ASSERT_TRUE(book);
  // The position is kept instead of the item, because closing the book rebuilds the tree and the
  // old item need not survive that.
  const int index = window->AbsoluteIndex(book);
  window->SystemTree->setCurrentItem(book);
  EXPECT_EQ(openedWith, 1);
  EXPECT_EQ(window->RememberedNode, index);
  ASSERT_TRUE(window->Module());
  // Closing the book window rebuilds the tree and expands the book again.
  window->Root()->setExpanded(false);
  window->Module()->CloseModule();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(window->NodeAt(index));
  EXPECT_EQ(window->NodeAt(index)->text(0), QString::fromLatin1(demo::BookName));
  // The root was collapsed just before the close, so its expansion here comes from the rebuild and
  // is not left over from the start.
  EXPECT_TRUE(window->Root()->isExpanded());
  EXPECT_TRUE(window->NodeAt(index)->parent()->isExpanded());
}

TEST_F(MainSetup, ABookWindowThatFailsFreesTheSplashAndLeavesTheTreeUsable) {
  bool splashShown = false;
  prepareSession = [&](TSetupSession& s) {
    s.CreateBookWindow = [&](TSetupSession&, int, int) -> TSetupModule* {
      // The splash exists only during the opening, so it has to be counted from inside the
      // factory. The exception that follows must not leave it on the screen.
      splashShown = SplashWindowCount() > 0;
      throw EDatabaseError(QStringLiteral("The book window failed"));
    };
  };
  ASSERT_TRUE(Start());
  window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgActiveBook));
  EXPECT_TRUE(splashShown) << "the splash shows while the profiles load";
  EXPECT_EQ(SplashWindowCount(), 0);
  EXPECT_EQ(Script().Texts(), QStringList{"The book window failed"});
  EXPECT_EQ(window->Module(), nullptr);
  EXPECT_FALSE(window->Busy());
  EXPECT_TRUE(window->TreeEnabled());
  EXPECT_TRUE(window->SystemTree->isEnabled());
}

TEST_F(MainSetup, WhileBusyTheTreeKeepsItsSelection) {
  ASSERT_TRUE(Start());
  QTreeWidgetItem* kernel = window->FindNode(TfmMainSetup::imgKernel);
  window->SystemTree->setCurrentItem(kernel);
  window->SetBusy(true);
  // A pick during busy time is undone: the current item goes back to "Kernel" and no module opens.
  // The same pick succeeds once the busy state ends.
  window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgBackup));
  EXPECT_EQ(window->SystemTree->currentItem(), kernel);
  EXPECT_EQ(window->Module(), nullptr);
  window->SetBusy(false);
  window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgBackup));
  EXPECT_NE(window->Module(), nullptr);
}

TEST_F(MainSetup, ChangeUserAndExit) {
  // A book that is not the active one and a backup book beside the demo's.
  Kernel(
      {"INSERT INTO Books (IdBook, Name, Alias, IsActive, IsBackup, Send, Wait) VALUES "
       "(21, 'Plain', 'P', 0, 0, 0, 0), (22, 'Spare', 'S', 0, 1, 0, 0)"});
  ASSERT_TRUE(Start());
  // Cancelled: nobody is logged on, the tree stays.
  CancelLogonDialog();
  // Taken before the user changes, this is the yardstick for two later checks: neither the
  // cancelled logon nor the refused picks may alter the tree.
  const QStringList tree = Tree();
  window->ChangeUser1->trigger();
  EXPECT_TRUE(window->UserName.isEmpty());
  EXPECT_EQ(window->MainStatus->Panel(1).Text, QStringLiteral("Not logged!"));
  EXPECT_EQ(window->MainStatus->Panel(1).Background, QColor(Qt::red));
  EXPECT_EQ(Tree(), tree);
  EXPECT_EQ(terminations, 0);
  // With nobody logged on no right is held and no module opens: every node
  // of the tree is picked, and each that opens a module says why; the root
  // and "Kernel" open nothing and say nothing.
  EXPECT_FALSE(session->Actions->IsActionAllowed(22));
  // Collects the image of each node visited. The check after the loop then proves that none of the
  // nine kinds was missed, which is why the plain and the spare book were added at the top.
  QSet<int> kinds;
  for (QTreeWidgetItemIterator it(window->SystemTree); *it; ++it) {
    QTreeWidgetItem* node = *it;
    const int image = node->data(0, TfmMainSetup::ImageRole).toInt();
    SCOPED_TRACE(node->text(0).toStdString());
    kinds << image;
    // Cleared for each node, so the expected list is exactly what this one pick showed: one
    // refusal, or nothing.
    Script().Reset();
    window->SystemTree->setCurrentItem(node);
    EXPECT_EQ(window->Module(), nullptr);
    const bool opensModule = image != TfmMainSetup::imgRoot && image != TfmMainSetup::imgKernel;
    EXPECT_EQ(Script().Texts(),
              opensModule ? QStringList{QStringLiteral("Nobody is logged on. Log on with \"Change User\" first.")}
                          : QStringList{});
  }
  EXPECT_EQ(kinds, (QSet<int>{TfmMainSetup::imgRoot, TfmMainSetup::imgKernel, TfmMainSetup::imgSecurity,
                              TfmMainSetup::imgSystem, TfmMainSetup::imgBooks, TfmMainSetup::imgActiveBook,
                              TfmMainSetup::imgBook, TfmMainSetup::imgBackupBook, TfmMainSetup::imgBackup}))
      << "every kind of node was picked";
  EXPECT_EQ(Tree(), tree);

  // Logged on again: the rights are back.
  AnswerLogon(kAdmin, QString());
  window->ChangeUser1->trigger();
  EXPECT_EQ(window->UserName, kAdmin);
  EXPECT_EQ(window->MainStatus->Panel(1).Text, kAdmin);
  EXPECT_TRUE(session->Actions->IsActionAllowed(22));

  // "Really exit?": No keeps the window, Yes closes it.
  Script().Reset();
  Script().answers = {mrNo};
  window->Exit1->trigger();
  EXPECT_FALSE(window->Closed());
  // The earlier "No" is used up, so the second question needs an answer of its own.
  Script().answers = {mrYes};
  window->Exit1->trigger();
  EXPECT_TRUE(window->Closed());
  EXPECT_EQ(Script().Texts().value(0), QStringLiteral("Really exit?"));
  EXPECT_FALSE(session->Engine->KernelConnected()) << "closing disconnects the databases";
}

}  // namespace
}  // namespace talmaro::test
