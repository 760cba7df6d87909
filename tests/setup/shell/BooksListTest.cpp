// The books list: its enabling rules, New, Edit, Active, Delete, the DSP
// and send entries, the commands on the first, a middle and the last book,
// and "Read config from frame" against a real FTP server.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>

#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QWindow>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "platform/IniFile.h"
#include "setup/send/uUploadBook.h"
#include "setup/shell/FrameConfigReader.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/uBackupConfig.h"
#include "setup/shell/uDMBackup.h"
#include "setup/shell/uTalmaroBooks.h"
#include "setup/shell/uUploadBookForm.h"
#include "support/LogCapture.h"
#include "support/ModalDriver.h"
#include "support/servers/FtpServer.h"
#include "transfer/FrameFolders.h"
#include "transfer/udmFTP.h"

namespace talmaro::test {
namespace {

// Checks the books list, from the rules that enable its buttons to the replacement of the local
// databases by those of a frame. The BooksList fixture opens the list through the tree and
// compares what its commands do with the Books table, the book files and the tree. ReadConfig adds
// a changed copy of the databases, served packed or plain by a local FTP server, and keeps the
// local bytes for comparison. Session hooks and the FTP port must be set before the window is
// made, and scripted answers before the click that asks for them.
TEST(BooksButtons, FollowTheRightsAndTheActiveFlag) {
  struct Case {
    bool r23, r25, r28, active;
    TBooksButtons expected;  // add, edit, delete, activate, send, DSP
  };
  // Right 23 gives add and edit, and delete on a book that is not active. Right 25 gives activate,
  // also only on an inactive book. Right 28 gives send and DSP on the active book. With all three
  // rights on the active book, the second row, that leaves add, edit, send and DSP.
  const Case cases[] = {
      {true, true, true, false, {true, true, true, true, false, false}},
      {true, true, true, true, {true, true, false, false, true, true}},
      {false, true, true, false, {false, false, false, true, false, false}},
      {false, true, true, true, {false, false, false, false, true, true}},
      {true, false, true, false, {true, true, true, false, false, false}},
      {true, true, false, true, {true, true, false, false, false, false}},
      {false, false, false, false, {false, false, false, false, false, false}},
      {false, false, false, true, {false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    // The four flags in the trace tell which row of the table failed.
    SCOPED_TRACE(testing::Message() << c.r23 << c.r25 << c.r28 << c.active);
    EXPECT_EQ(TBooksButtons::For(c.r23, c.r25, c.r28, c.active), c.expected);
  }
}

// Where the tests put the frame's files on the FTP server, taken from the transfer code's own
// constant.
const QString kFrameFolder = framefolder::Live;

class BooksList : public SetupTest {
 public:
  // Starts the window only when there is none yet, so it can be called again after the list was
  // closed, or on a window that OpenList() made. Returns null when the selected node brought up
  // another module or none, hence the ASSERT_TRUE around the calls.
  TfmTalmaroBooks* Open() {
    if (!window) Start();
    QTreeWidgetItem* node = window->FindNode(TfmMainSetup::imgBooks);
    window->SystemTree->setCurrentItem(node);
    list = qobject_cast<TfmTalmaroBooks*>(window->Module());
    return list;
  }
  // Books as "id:name:active" in table order.
  QString BooksRows() {
    // Fields are joined by commas and rows by semicolons, as in "1,Demo Book,-1;2,Unknown,0". An
    // active book has -1.
    return QueryRows(session->Engine->ConnKernel(), "SELECT IdBook, Name, IsActive FROM Books ORDER BY IdBook");
  }
  QString BookFile(int id) const { return Matrix() + QStringLiteral("/Book%1.zdb").arg(id); }
  // The grid's columns shown, upper-cased.
  QStringList ShownColumns() const {
    // Hidden columns are still in the model, so the grid is asked about each one. The list must be
    // open.
    QStringList shown;
    for (int c = 0; c < list->Grid->model()->columnCount(); ++c)
      if (!list->Grid->isColumnHidden(c))
        shown << list->Grid->model()->headerData(c, Qt::Horizontal).toString().toUpper();
    return shown;
  }
  // A second book, a copy of the demo's, made the active one: the row
  // that is not the first.
  void AddActiveSpareBook() {
    // An ASSERT here leaves only this helper, not the test that called it. Call it before Open(),
    // so that the list reads both rows when it opens.
    ASSERT_TRUE(QFile::copy(BookFile(1), BookFile(2)));
    // The flag is cleared on the demo book first, which leaves the new book as the only active
    // one.
    Kernel({"UPDATE Books SET IsActive = 0",
            "INSERT INTO Books (IdBook, Name, Alias, IsActive, IsBackup, Send, Wait) "
            "VALUES (2, 'Spare', 'S', -1, 0, 0, 0)"});
  }

  // Turns null by itself when the module is deleted, which is how a test sees that the list is
  // gone.
  QPointer<TfmTalmaroBooks> list;
};

TEST_F(BooksList, OpensFromTheTreeWithTheBooksOfTheKernel) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(list->objectName(), QStringLiteral("fmTalmaroBooks"));
  EXPECT_EQ(list->windowTitle(), QStringLiteral("Talmaro Books Module"));
  // The tree is locked as long as the list is open. The end of the test checks that closing
  // unlocks it.
  EXPECT_FALSE(window->TreeEnabled());
  EXPECT_EQ(list->RowCount(), 1);
  EXPECT_EQ(list->CurrentBookId(), 1);
  EXPECT_TRUE(list->CurrentIsActive());
  // Shown: IDBOOK, NAME, ALIAS and the active picture.
  QStringList shown;
  for (int c = 0; c < list->Grid->model()->columnCount(); ++c)
    if (!list->Grid->isColumnHidden(c))
      shown << list->Grid->model()->headerData(c, Qt::Horizontal).toString().toUpper();
  EXPECT_EQ(shown, (QStringList{"IDBOOK", "NAME", "ALIAS", "ISACTIVE"}));
  // On the active book: no delete, no activate; send and DSPs.
  EXPECT_TRUE(list->btAddBook->isEnabled());
  EXPECT_TRUE(list->btEdBook->isEnabled());
  EXPECT_FALSE(list->btDelBook->isEnabled());
  EXPECT_FALSE(list->btSetActive->isEnabled());
  EXPECT_TRUE(list->btUploadConfig->isEnabled());
  EXPECT_TRUE(list->tbsDSP->isEnabled());
  EXPECT_TRUE(list->Processes1->isVisible());

  // "Close": the tree is back, rebuilt, the books node expanded.
  const int remembered = window->RememberedNode;
  // ToolButton9 is the list's close button. RememberedNode is an index read before the click, so
  // it can still be looked up in the rebuilt tree.
  list->ToolButton9->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(list);
  EXPECT_TRUE(window->TreeEnabled());
  ASSERT_TRUE(window->NodeAt(remembered));
  EXPECT_EQ(window->NodeAt(remembered)->text(0), QStringLiteral("Books"));
  EXPECT_TRUE(window->NodeAt(remembered)->isExpanded());
}

// The pictures come from the program's resources as the session names
// them, not from whichever resources module was made first.
TEST_F(BooksList, PicturesAreTheSessionsResources) {
  // The global points to a different resources module than the session does. A list that took its
  // pictures from the global would show another pixmap and fail the cache key check.
  TdmResources first;
  dmResources = &first;
  TdmResources programs;
  prepareSession = [&programs](TSetupSession& s) { s.Resources = &programs; };
  AddActiveSpareBook();
  ASSERT_TRUE(Open());
  ASSERT_EQ(list->RowCount(), 2);
  QAbstractItemModel& grid = *list->Grid->model();
  int activeColumn = -1;
  // The column is found by its header, so the test does not depend on its position. The -1 stays
  // when there is no such column.
  for (int c = 0; c < grid.columnCount(); ++c)
    if (grid.headerData(c, Qt::Horizontal).toString().toUpper() == QStringLiteral("ISACTIVE")) activeColumn = c;
  ASSERT_GE(activeColumn, 0);
  // Only the active book, the second row, has the picture.
  EXPECT_FALSE(grid.index(0, activeColumn).data(Qt::DecorationRole).isValid());
  const QVariant picture = grid.index(1, activeColumn).data(Qt::DecorationRole);
  ASSERT_TRUE(picture.canConvert<QPixmap>());
  // Copies of one QPixmap share their cache key, while the same picture loaded a second time gets
  // another. Equal keys therefore mean the pixmap came from this very module.
  EXPECT_EQ(picture.value<QPixmap>().cacheKey(), programs.imgActiveBooks.front().cacheKey());
  EXPECT_FALSE(window->Root()->icon(0).isNull());
  // Closed while the resources are still there.
  Close();
}

TEST_F(BooksList, NewBookOpensTheBookWindowAndShowsInTheTree) {
  int shownBook = -1;
  // Stands in for the book window and runs inside the click on New. The new book must already be
  // the open one when the window is asked for.
  prepareSession = [&](TSetupSession& s) {
    s.ShowBookWindow = [&](TSetupSession& s2, int kind, int id) {
      EXPECT_EQ(kind, 0);
      EXPECT_EQ(s2.Engine->OpenBookId, id);
      shownBook = id;
    };
  };
  ASSERT_TRUE(Open());
  list->btAddBook->click();
  EXPECT_EQ(shownBook, 2);
  // The demo book keeps its active flag. The new one gets the next id, 2, the name "Unknown" and
  // no flag.
  EXPECT_EQ(BooksRows(), QStringLiteral("1,Demo Book,-1;2,Unknown,0"));
  EXPECT_TRUE(QFile::exists(BookFile(2)));
  EXPECT_EQ(list->RowCount(), 2);
  EXPECT_EQ(list->CurrentBookId(), 2);
  // Not active: delete and activate enabled, no send.
  EXPECT_TRUE(list->btDelBook->isEnabled());
  EXPECT_TRUE(list->btSetActive->isEnabled());
  EXPECT_FALSE(list->btUploadConfig->isEnabled());
  EXPECT_FALSE(list->tbsDSP->isEnabled());
  EXPECT_TRUE(window->FindNode(TfmMainSetup::imgBook, 2)) << "the tree was rebuilt by the post";
}

TEST_F(BooksList, ActivateAndDelete) {
  ASSERT_TRUE(Open());
  list->btAddBook->click();
  ASSERT_EQ(list->CurrentBookId(), 2);
  list->btSetActive->click();
  // Activating moves the flag: book 2 gets -1 and book 1 falls back to 0, so there is still one
  // active book.
  EXPECT_EQ(BooksRows(), QStringLiteral("1,Demo Book,0;2,Unknown,-1"));
  // The kind of a tree node follows the flag, so both nodes must have changed sides.
  EXPECT_TRUE(window->FindNode(TfmMainSetup::imgActiveBook, 2));
  EXPECT_TRUE(window->FindNode(TfmMainSetup::imgBook, 1));
  EXPECT_FALSE(list->btSetActive->isEnabled());
  EXPECT_FALSE(list->btDelBook->isEnabled());

  // Book 1 is no longer active, so it can now be deleted. The button state has to follow the
  // current row.
  ASSERT_TRUE(list->LocateBook(1));
  EXPECT_TRUE(list->btDelBook->isEnabled());
  // The refused round comes first and must leave both rows as they are. The accepted one then
  // removes row, file and tree node.
  Script().answers = {mrNo};
  list->btDelBook->click();
  EXPECT_EQ(BooksRows(), QStringLiteral("1,Demo Book,0;2,Unknown,-1"));
  EXPECT_EQ(Script().Texts().value(0), QStringLiteral("Really delete this book? This operation cannot be undone!"));
  Script().answers = {mrYes};
  list->btDelBook->click();
  EXPECT_EQ(BooksRows(), QStringLiteral("2,Unknown,-1"));
  EXPECT_FALSE(QFile::exists(BookFile(1)));
  EXPECT_FALSE(window->FindNode(TfmMainSetup::imgBook, 1));
}

// Enter on either question of "Del Book" answers No: the book that is not
// the first keeps its row and its file, also when it is open and the first
// question was answered Yes.
TEST_F(BooksList, EnterOnEitherDeleteQuestionKeepsTheBookAndItsFile) {
  // The spare book is entered as inactive, since Delete is disabled on the active one.
  ASSERT_TRUE(QFile::copy(BookFile(1), BookFile(2)));
  Kernel(
      {"INSERT INTO Books (IdBook, Name, Alias, IsActive, IsBackup, Send, Wait) "
       "VALUES (2, 'Spare', 'S', 0, 0, 0, 0)"});
  ASSERT_TRUE(Open());
  ASSERT_TRUE(list->LocateBook(2));
  // On the second row, a command that took the first book by mistake would be noticed.
  ASSERT_EQ(list->Grid->currentIndex().row(), 1);
  const QString rows = BooksRows();
  const QStringList questions{"Really delete this book? This operation cannot be undone!",
                              "Book to be deleted appears to be open, close it and delete it?"};
  // Yes pressed on the questions before the one Enter answers.
  for (int yes = 0; yes < 2; ++yes) {
    // Round 0 presses Enter on the first question and expects that text alone. Round 1 presses
    // Yes, then Enter on the second question, and expects both texts.
    SCOPED_TRACE(yes);
    // The second question comes only for the open book.
    if (yes == 1) session->Engine->OpenBook(2);
    // Read after the book was opened, so that only a change made by the delete command counts.
    const QByteArray bytes = FileBytes(BookFile(2));
    ASSERT_FALSE(bytes.isEmpty());
    {
      // The block limits the message box helper to this one click. The checks on the table and the
      // file come after it has gone.
      ProgramMessageBoxes boxes(YesThenEnter(yes));
      list->btDelBook->click();
      EXPECT_EQ(boxes.texts, questions.mid(0, yes + 1));
      // No must be the default button of each question that was asked: one "&No" in round 0, two
      // in round 1.
      EXPECT_EQ(boxes.defaults, QStringList(yes + 1, "&No"));
    }
    EXPECT_EQ(BooksRows(), rows);
    EXPECT_EQ(FileBytes(BookFile(2)), bytes);
    EXPECT_EQ(list->CurrentBookId(), 2);
  }
  EXPECT_EQ(session->Engine->OpenBookId, 2) << "the book stays open";
}

// Edit, Active and Delete on the first, a middle and the last book act on
// that book; after Edit and Active it stays current, after Delete the book
// that took its place (the last after the last) is.
TEST_F(BooksList, CommandsActOnTheChosenBook) {
  int edited = -1;
  prepareSession = [&](TSetupSession& s) { s.ShowBookWindow = [&](TSetupSession&, int, int id) { edited = id; }; };
  Start();
  // Added before the list opens: with the demo book that makes four rows, with the ids 1 to 4.
  for (int n = 0; n < 3; ++n) session->Kernel->AddBook();
  ASSERT_TRUE(Open());
  ASSERT_EQ(list->RowCount(), 4);
  // Makes the row current and returns the book id from its first column. The id is taken before
  // the command, because rows can move when the command re-reads the books.
  auto select = [this](int row) {
    list->Grid->setCurrentIndex(list->Grid->model()->index(row, 1));
    return list->Grid->model()->index(row, 0).data().toInt();
  };
  // The first, a middle and the last row.
  for (int row : {0, 2, 3}) {
    SCOPED_TRACE(row);
    const int id = select(row);
    list->btEdBook->click();
    EXPECT_EQ(edited, id);
    EXPECT_EQ(list->CurrentBookId(), id);
  }
  // Row 0 does not come first, because its book is active at the start and its button would be
  // disabled. Ending on row 2 leaves book 3 active for the deletions.
  for (int row : {3, 0, 2}) {
    SCOPED_TRACE(row);
    const int id = select(row);
    list->btSetActive->click();
    EXPECT_EQ(SqlValue(session->Engine->ConnKernel(), "SELECT IdBook FROM Books WHERE IsActive <> 0").toInt(), id);
    EXPECT_EQ(list->CurrentBookId(), id);
  }
  // Book 3 (row 2) is active now.
  const struct {
    // Row 1 of books 1 to 4 is book 2, and book 3 moves into its place. Row 2 is then book 4, the
    // last, so the new last one, book 3, becomes current. Row 0 is book 1, which leaves book 3
    // alone.
    int row;
    QString left;
    int current;
  } deletions[] = {{1, "1;3;4", 3}, {2, "1;3", 3}, {0, "3", 3}};
  for (const auto& d : deletions) {
    SCOPED_TRACE(d.row);
    select(d.row);
    Script().answers = {mrYes};
    list->btDelBook->click();
    EXPECT_EQ(QueryRows(session->Engine->ConnKernel(), "SELECT IdBook FROM Books ORDER BY IdBook"), d.left);
    EXPECT_EQ(list->CurrentBookId(), d.current);
    // Each deletion ends on book 3, the active one, so Delete must be off again. The next round
    // has to select its own row first.
    EXPECT_FALSE(list->btDelBook->isEnabled()) << "the active book is current";
  }
}

TEST_F(BooksList, EmptyListSaysTheBookDoesNotExist) {
  // Deleted before the list opens, so it starts without a current book.
  Kernel({"DELETE FROM Books"});
  ASSERT_TRUE(Open());
  EXPECT_EQ(list->RowCount(), 0);
  for (QToolButton* b : {list->btEdBook, list->btSetActive, list->btDelBook}) {
    Script().Reset();
    // A disabled button ignores click(). The list and the button are enabled by force, so that the
    // command itself has to notice that there is no book.
    list->setEnabled(true);
    b->setEnabled(true);
    b->click();
    EXPECT_EQ(Script().Texts(), QStringList{"Book does not exist!"}) << b->objectName().toStdString();
  }
}

TEST_F(BooksList, EditingWithoutAnActiveBookActivatesTheEditedBookById) {
  // No book is active when the list opens, which is the state in which editing also activates.
  Kernel({"UPDATE Books SET IsActive = 0"});
  int edited = -1;
  prepareSession = [&](TSetupSession& s) {
    s.ShowBookWindow = [&](TSetupSession& s2, int, int id) {
      edited = id;
      // The book window renames the book and posts it, which rebuilds the
      // tree and re-reads the books.
      s2.Engine->ExecSQL("UPDATE Books SET Name = 'Renamed' WHERE IdBook = ?", false, {id});
      // The books are read again while the edit command is still waiting for its window, so the
      // current row can change under it.
      s2.Kernel->OnBooksAfterPost();
    };
  };
  Start();
  session->Kernel->AddBook();
  session->Kernel->AddBook();
  ASSERT_TRUE(Open());
  ASSERT_TRUE(list->LocateBook(2));
  list->btEdBook->click();
  EXPECT_EQ(edited, 2);
  // Only book 2 has the new name and the flag. The re-read inside the hook did not shift the
  // activation to book 1 or 3.
  EXPECT_EQ(BooksRows(), QStringLiteral("1,Demo Book,0;2,Renamed,-1;3,Unknown,0"));
  EXPECT_EQ(session->Engine->OpenBookId, 2) << "the book stays open";
  EXPECT_TRUE(window->FindNode(TfmMainSetup::imgActiveBook, 2));
}

TEST_F(BooksList, DoubleClickFollowsTheEditRight) {
  int opened = 0;
  prepareSession = [&](TSetupSession& s) { s.ShowBookWindow = [&](TSetupSession&, int, int) { ++opened; }; };
  // Admin holds only right 25.
  Kernel({"INSERT INTO UserActions VALUES (1, 25)"});
  ASSERT_TRUE(Open());
  // Right 25 only allows activating. Add, edit and delete need right 23.
  EXPECT_FALSE(list->btAddBook->isEnabled());
  EXPECT_FALSE(list->btEdBook->isEnabled());
  EXPECT_FALSE(list->btDelBook->isEnabled());
  EXPECT_FALSE(list->btUploadConfig->isEnabled()) << "no right 28";
  // The signal is emitted directly, past the disabled Edit button, so the double click handler
  // must check the right itself.
  Q_EMIT list->Grid->doubleClicked(list->Grid->model()->index(0, 1));
  EXPECT_EQ(opened, 0);
  list->CloseModule();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Kernel({"INSERT INTO UserActions VALUES (1, 23)"});
  // The right was added to the database while the program was running, so it is loaded again
  // before the list is reopened.
  window->LoadUserActions();
  ASSERT_TRUE(Open());
  Q_EMIT list->Grid->doubleClicked(list->Grid->model()->index(0, 1));
  EXPECT_EQ(opened, 1);
}

TEST_F(BooksList, SendAndDspEntriesOpenTheBook) {
  QStringList calls;
  prepareSession = [&](TSetupSession& s) {
    // Each hook notes which book is open at the moment it is called. The entries must therefore
    // open the book before they show anything.
    s.ShowUploadBook = [&](TSetupSession& s2) { calls << QStringLiteral("send %1").arg(s2.Engine->OpenBookId); };
    s.ShowProcessSettings = [&](TSetupSession& s2) {
      calls << QStringLiteral("processes %1").arg(s2.Engine->OpenBookId);
    };
    s.ShowBookDSP = [&](TSetupSession& s2) { calls << QStringLiteral("codecs %1").arg(s2.Engine->OpenBookId); };
  };
  ASSERT_TRUE(Open());
  list->btUploadConfig->click();
  // -1 stands for no open book.
  EXPECT_EQ(session->Engine->OpenBookId, -1) << "the book sent is closed";
  list->Processes1->trigger();
  EXPECT_EQ(session->Engine->OpenBookId, 1) << "the DSP windows leave it open";
  list->Codecs1->trigger();
  // Each entry called its own hook, once and with book 1 open.
  EXPECT_EQ(calls, (QStringList{"send 1", "processes 1", "codecs 1"}));
  EXPECT_EQ(list->CurrentBookId(), 1);
}

TEST_F(BooksList, SendOpensTheSendDialogOnTheBook) {
  prepareSession = [](TSetupSession& s) { InstallUploadBook(s); };
  ASSERT_TRUE(Open());
  int openBook = -1;
  EXPECT_TRUE(WhileModal<TfmUploadBook>([&] { list->btUploadConfig->click(); },
                                        [&](TfmUploadBook& d) {
                                          // Read while the dialog is up, because the command
                                          // closes the book as soon as the dialog ends.
                                          openBook = session->Engine->OpenBookId;
                                          d.reject();
                                        }));
  EXPECT_EQ(openBook, 1);
  EXPECT_EQ(session->Engine->OpenBookId, -1) << "the book sent is closed";
}

TEST_F(BooksList, OnlyItsOwnColumnsAfterTheSendDialog) {
  // The active book is the second one, so its send button is enabled and a jump to the first row
  // would show.
  AddActiveSpareBook();
  prepareSession = [](TSetupSession& s) { InstallUploadBook(s); };
  ASSERT_TRUE(Open());
  ASSERT_TRUE(list->LocateBook(2));
  const QStringList own{"IDBOOK", "NAME", "ALIAS", "ISACTIVE"};
  // The columns are checked before the first send as well, so a later difference comes from the
  // dialog.
  EXPECT_EQ(ShownColumns(), own);
  // Twice, closed by Cancel and by the title bar.
  for (bool byTitleBar : {false, true}) {
    SCOPED_TRACE(byTitleBar ? "title bar" : "Cancel");
    EXPECT_TRUE(WhileModal<TfmUploadBook>([&] { list->btUploadConfig->click(); },
                                          [&](TfmUploadBook& d) {
                                            // What every full send writes
                                            // before the frames are reached.
                                            session->Kernel->SetAllBooksWait();
                                            if (byTitleBar)
                                              d.close();
                                            else
                                              d.reject();
                                          }));
    // The Books table has further columns, such as Send and Wait, that the list hides. Re-reading
    // the table after the send must not bring them back into view.
    EXPECT_EQ(ShownColumns(), own);
    EXPECT_EQ(list->CurrentBookId(), 2);
  }
}

// --- "Read config from frame" -----------------------------------------------------------

class ReadConfig : public BooksList {
 public:
  // The base class makes the local databases, so it goes first. The frame's copies and the byte
  // snapshots are taken before a program window opens the files.
  void SetUp() override {
    BooksList::SetUp();
    // The frame's copy differs from the local one by its book's name.
    frameKernel = stage.path() + "/Kernel.zdb";
    frameBook = stage.path() + "/Book1.zdb";
    ASSERT_TRUE(QFile::copy(KernelFile(), frameKernel));
    ASSERT_TRUE(QFile::copy(BookFile(1), frameBook));
    // The name tells later which kernel is in the local folder, the frame's or the demo one.
    ExecOnFile(frameKernel, {"UPDATE Books SET Name = 'Frame Book'"});
    localKernel = FileBytes(KernelFile());
    localBook = FileBytes(BookFile(1));
  }
  // Returns false after noting the failure, so that the caller can stop. The folder is created but
  // stays empty until ServePacked() or ServePlain() fills it.
  bool StartFtp(FtpServer::Options options = {}) {
    // The server expects the program's default FTP password, which lets the program log in without
    // a password in its INI file.
    options.password = QString::fromLatin1(ini::FtpPassword.def);
    if (!ftp.Start(options)) {
      ADD_FAILURE() << ftp.Error().toStdString();
      return false;
    }
    ftp.MakeFolder(kFrameFolder);
    return true;
  }
  // The frame's files packed as the send packs them.
  void ServePacked() {
    // Only its PackFile() is used. The archives are put on the server by the test itself.
    TdmFTP packer(QStringLiteral("127.0.0.1"), 21);
    ASSERT_TRUE(packer.PackFile(frameKernel, stage.path() + "/Kernel.cfg"));
    // The archive's name starts with a small letter, while the local file is Book1.zdb.
    ASSERT_TRUE(packer.PackFile(frameBook, stage.path() + "/book1.cfg"));
    ftp.Write(kFrameFolder + "/Kernel.cfg", stage.read("Kernel.cfg"));
    ftp.Write(kFrameFolder + "/book1.cfg", stage.read("book1.cfg"));
    // A plain kernel beside it is not taken.
    ftp.Write(kFrameFolder + "/Kernel.zdb", QByteArray("not a database"));
  }
  void ServePlain() {
    // Without .cfg archives in the folder, the databases have to be taken as they are.
    ftp.Write(kFrameFolder + "/Kernel.zdb", stage.read("Kernel.zdb"));
    ftp.Write(kFrameFolder + "/book1.zdb", stage.read("Book1.zdb"));
  }
  // Starts the window with the FTP port of the server (or a closed one).
  TfmTalmaroBooks* OpenList() {
    // When the server was not started, a free port of this machine is used. Nothing answers there,
    // which gives the unreachable frame.
    ftpPort = ftp.Running() ? ftp.Port() : FreeLoopbackPort();
    IniFile ini(program.file(QStringLiteral("TalmaroSetup.INI")));
    ini.SetValue(QString::fromLatin1(ini::FtpPort.section), QString::fromLatin1(ini::FtpPort.key),
                 QString::number(ftpPort));
    // Saved before the session and the window are made, so the program finds the port when it
    // reads its settings.
    ini.Save();
    // Builds the session and the window here instead of calling Start(), and does not run
    // prepareSession. A test that needs a session hook sets it after this call.
    session = std::make_unique<TSetupSession>();
    session->Engine = std::make_unique<TdmSQLEngine>();
    TMainSetupOptions options;
    options.CommandLine = TSetupCommandLine::Parse({"TalmaroSetup", "1", kAdmin, "EMPTY"});
    options.RequestTerminate = [this] { ++terminations; };
    options.BusyWaitMs = 0;
    window = new TfmMainSetup(*session, options);
    window->show();
    window->FormActivate();
    // The window exists by now, so Open() only selects the books node.
    return Open();
  }
  // The frame serving the packed files, and the list open on it.
  bool OpenOnPackedFrame() {
    if (!StartFtp()) return false;
    ServePacked();
    return OpenList() != nullptr;
  }
  QString LocalBookName() {
    // Asks the program's own kernel connection, so it needs the kernel to be open again after a
    // read.
    return SqlValue(session->Engine->ConnKernel(), "SELECT Name FROM Books WHERE IdBook = 1").toString();
  }
  // Compares bytes with the snapshots. The tests call Close() first, so the comparison comes after
  // the program is done with the files. A test that changes the kernel on purpose must renew its
  // snapshot.
  void ExpectLocalUnchanged() {
    EXPECT_EQ(FileBytes(KernelFile()), localKernel);
    EXPECT_EQ(FileBytes(BookFile(1)), localBook);
  }

  int ftpPort = 0;  // the port the list reads the frame at

  // Holds the frame's databases and the archives packed from them, apart from the program's folder
  // and from the server's.
  TempDir stage;
  // Left unstarted by the tests that do without a frame.
  FtpServer ftp;
  QString frameKernel, frameBook;
  QByteArray localKernel, localBook;
};

TEST_F(ReadConfig, PackedLayoutReplacesKernelAndBooks) {
  ASSERT_TRUE(StartFtp());
  ServePacked();
  ASSERT_TRUE(OpenList());
  localKernel = FileBytes(KernelFile());
  // One Yes for each of the three questions. The fourth text is the closing message.
  Script().answers = {mrYes, mrYes, mrYes};
  list->SpeedButton1->click();
  EXPECT_EQ(Script().Texts(), (QStringList{"Really download data from frame? All local configuration will be lost.",
                                           "Are you sure you want to read all frame configurations?",
                                           "CAUTION: All local data will be lost! Continue anyway?",
                                           "The configuration was read from the frame: Book1.zdb, Kernel.zdb"}));
  EXPECT_EQ(LocalBookName(), QStringLiteral("Frame Book"));
  // The kernel file was replaced underneath the program, so its tables must be open again on the
  // new file.
  EXPECT_TRUE(session->Kernel->KernelTablesActive());
  // The tree is checked as well as the database: it must have been rebuilt with the frame's book
  // name.
  EXPECT_TRUE(window->FindNode(TfmMainSetup::imgActiveBook, 1));
  EXPECT_EQ(window->FindNode(TfmMainSetup::imgActiveBook, 1)->text(0), QStringLiteral("Frame Book"));
  EXPECT_TRUE(QFile::exists(BookFile(1)));
  // Nothing left behind but the databases (and the archives unpacked).
  for (const QString& name : QDir(Matrix()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot))
    EXPECT_FALSE(name.startsWith(".frame")) << name.toStdString();
}

TEST_F(ReadConfig, PlainLayoutDownloadsEveryDatabaseFile) {
  ASSERT_TRUE(StartFtp());
  ServePlain();
  ASSERT_TRUE(OpenList());
  Script().answers = {mrYes, mrYes, mrYes};
  list->SpeedButton1->click();
  // The same three questions and the closing message as with the packed files.
  EXPECT_EQ(Script().Texts().size(), 4);
  EXPECT_EQ(LocalBookName(), QStringLiteral("Frame Book"));
}

TEST_F(ReadConfig, NoSingleMainFrame) {
  // No single main frame.
  Kernel({"DELETE FROM Racks"});
  // The snapshot is taken again, because deleting the racks changed the kernel file.
  localKernel = FileBytes(KernelFile());
  ASSERT_TRUE(OpenList());
  // One answer is enough. The missing address is reported right after the first question, as the
  // second text.
  Script().answers = {mrYes};
  list->SpeedButton1->click();
  EXPECT_EQ(Script().Texts().value(1), QStringLiteral("No rack IP."));
  Close();
  ExpectLocalUnchanged();
}

TEST_F(ReadConfig, UnreachableFrame) {
  // No server is started, so the list tries a port where nothing listens.
  ASSERT_TRUE(OpenList());
  Script().answers = {mrYes};
  // Created before the click, so that the warning is caught.
  LogCapture log;
  list->SpeedButton1->click();
  // The failure as the program says it; the log names the address and
  // the FTP port tried.
  EXPECT_EQ(Script().Texts().value(1), QStringLiteral("Cannot connect to frame!"));
  // Exactly one warning must hold "address:port", with the rack address from the kernel and the
  // port from the INI file.
  EXPECT_EQ(LogCapture::Warnings("talmaro.setup")
                .filter(QStringLiteral("%1:%2").arg(session->Kernel->GetMasterRackIP()).arg(ftpPort))
                .size(),
            1)
      << LogCapture::Warnings("talmaro.setup").join('\n').toStdString();
  EXPECT_TRUE(session->Engine->KernelConnected());
  Close();
  ExpectLocalUnchanged();
}

TEST_F(ReadConfig, FrameWithoutConfigurations) {
  // The server runs and has the folder, but there is nothing in it. The connection succeeds and
  // the search finds no configuration.
  ASSERT_TRUE(StartFtp());
  ASSERT_TRUE(OpenList());
  Script().answers = {mrYes};
  list->SpeedButton1->click();
  EXPECT_EQ(Script().Texts().value(1), QStringLiteral("No configurations on frame!"));
  Close();
  ExpectLocalUnchanged();
}

TEST_F(ReadConfig, EveryNoLeavesTheDatabasesConnected) {
  ASSERT_TRUE(StartFtp());
  ServePacked();
  ASSERT_TRUE(OpenList());
  for (int refused = 0; refused < 3; ++refused) {
    SCOPED_TRACE(refused);
    Script().Reset();
    Script().answers = {};
    // Puts a Yes before the refusal for each question already passed: round 0 answers No, round 1
    // Yes and Cancel, round 2 Yes, Yes and No. Cancel must count as a refusal too.
    for (int i = 0; i < refused; ++i) Script().answers.push_back(mrYes);
    Script().answers.push_back(refused == 1 ? mrCancel : mrNo);
    list->SpeedButton1->click();
    // No further question may follow a refusal, so round 2 ends with three texts.
    EXPECT_EQ(Script().Texts().size(), refused + 1);
    EXPECT_TRUE(session->Engine->KernelConnected());
    EXPECT_TRUE(session->Kernel->KernelTablesActive());
    EXPECT_EQ(LocalBookName(), QString::fromLatin1(demo::BookName));
  }
  Close();
  ExpectLocalUnchanged();
}

TEST_F(ReadConfig, TruncatedArchiveReplacesNothingAndSaysWhatFailed) {
  FtpServer::Options options;
  // The server breaks off while sending the book's archive. The kernel's archive is not affected,
  // so a read that replaced files one by one could leave a new kernel beside an old book.
  options.FailReadAfter("book1.cfg", 40);
  ASSERT_TRUE(StartFtp(options));
  ServePacked();
  ASSERT_TRUE(OpenList());
  Script().answers = {mrYes, mrYes, mrYes};
  list->SpeedButton1->click();
  ASSERT_EQ(Script().Texts().size(), 4);
  // Only the beginning is compared, as the reason for the failure follows it.
  EXPECT_TRUE(Script().Texts().value(3).startsWith(
      "The configuration was not read from the frame; the local data are unchanged."))
      << Script().Texts().value(3).toStdString();
  EXPECT_TRUE(session->Engine->KernelConnected()) << "the kernel is reopened";
  EXPECT_EQ(LocalBookName(), QString::fromLatin1(demo::BookName));
  Close();
  // Both files are compared, the kernel included, although its archive could be read in full.
  ExpectLocalUnchanged();
}

// The operator program works on the same data folder (here a program that
// holds the book open): nothing is replaced under it, and the engineer is
// told which program holds which database.
TEST_F(ReadConfig, ADatabaseAnotherProgramHasOpenIsNotReplaced) {
  ASSERT_TRUE(StartFtp());
  ServePacked();
  ASSERT_TRUE(OpenList());
  QProcess station;
  // The child process gets the book file as its standard input. It keeps the file open as long as
  // it runs, without ever reading from it.
  station.setStandardInputFile(BookFile(1));
  station.start(QStringLiteral("sleep"), {QStringLiteral("600")});
  ASSERT_TRUE(station.waitForStarted(10000));
  // Needed for the message, which has to name the process by its number.
  const qint64 pid = station.processId();
  Script().answers = {mrYes, mrYes, mrYes};
  list->SpeedButton1->click();
  ASSERT_EQ(Script().Texts().size(), 4);
  const QString said = Script().Texts().value(3);
  EXPECT_TRUE(said.startsWith("The configuration was not read from the frame; the local data are unchanged."))
      << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("Book1.zdb is open in sleep (process %1)").arg(pid))) << said.toStdString();
  EXPECT_TRUE(session->Engine->KernelConnected()) << "the kernel is reopened";
  EXPECT_EQ(LocalBookName(), QString::fromLatin1(demo::BookName));
  Close();
  station.kill();
  // Waits until the process has really ended and let go of the book file before the bytes are
  // compared.
  station.waitForFinished(10000);
  ExpectLocalUnchanged();
}

TEST_F(ReadConfig, RemoteNamesBecomeLocalFilesOnlyAsBaseNames) {
  FtpServer::Options options;
  // Both listed names contain a folder, one of them leading upwards.
  options.WithFakeListing({"../Evil.zdb", "sub/Other.zdb"});
  ASSERT_TRUE(StartFtp(options));
  ServePlain();
  ASSERT_TRUE(OpenList());
  Script().answers = {mrYes, mrYes, mrYes};
  list->SpeedButton1->click();
  // Joined to the data folder as it stands, "../Evil.zdb" would end up one level higher, in the
  // program's folder. That place is checked first, then the data folder under the bare names.
  EXPECT_FALSE(QFile::exists(program.path() + "/Evil.zdb"));
  EXPECT_FALSE(QFile::exists(Matrix() + "/Evil.zdb"));
  EXPECT_FALSE(QFile::exists(Matrix() + "/Other.zdb"));
}

TEST_F(ReadConfig, ProgressAboveTheMainWindowTheEndSaidAndTheListsOwnColumns) {
  ASSERT_TRUE(OpenOnPackedFrame());
  // Read twice in one session.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Clears the texts of the round before, so that each round counts its own four.
    Script().Reset();
    Script().answers = {mrYes, mrYes, mrYes};
    // Where the progress window is while the questions are asked.
    QStringList progress;
    // Runs each time a question or message comes up and notes the state of the progress window at
    // that moment. The search starts at the main window, so a progress window with another parent
    // is not found.
    Script().onShown = [&](const ShownDialog&) {
      auto* dialog = window->findChild<QProgressDialog*>(QStringLiteral("fmProgress"));
      if (!dialog) {
        progress << "no progress window of the main window";
        return;
      }
      // Where one of the windows has no native handle there is nothing to compare, and that counts
      // as in place.
      const bool transient = !dialog->windowHandle() || !window->windowHandle() ||
                             dialog->windowHandle()->transientParent() == window->windowHandle();
      progress << QStringLiteral("%1 %2 %3")
                      .arg(dialog->windowTitle())
                      .arg(dialog->isVisible() ? "shown" : "hidden")
                      .arg(transient ? "above the main window" : "elsewhere");
    };
    list->SpeedButton1->click();
    // The handler refers to this round's list, which ends with the round, so it is removed before
    // that.
    Script().onShown = nullptr;
    // The progress window must already be visible when the first question is asked.
    EXPECT_EQ(progress.value(0), "Progress.. shown above the main window");
    // Three questions and the closing message each triggered the handler once.
    EXPECT_EQ(progress.size(), 4);
    ASSERT_EQ(Script().Texts().size(), 4);
    EXPECT_EQ(Script().Texts().last().toStdString(),
              "The configuration was read from the frame: Book1.zdb, Kernel.zdb");
    EXPECT_EQ(Script().shown.back().type, MsgDlgType::Information);
    EXPECT_EQ(LocalBookName(), QStringLiteral("Frame Book"));
    // Checked after both rounds, because replacing the kernel makes the list read its table anew.
    EXPECT_EQ(ShownColumns(), (QStringList{"IDBOOK", "NAME", "ALIAS", "ISACTIVE"}));
    // The progress window must be gone after each read, or the next round would find the old one.
    EXPECT_EQ(window->findChild<QProgressDialog*>(QStringLiteral("fmProgress")), nullptr);
  }
}

TEST_F(ReadConfig, EnterOnEveryQuestionAnswersNo) {
  ASSERT_TRUE(OpenOnPackedFrame());
  const QStringList questions{"Really download data from frame? All local configuration will be lost.",
                              "Are you sure you want to read all frame configurations?",
                              "CAUTION: All local data will be lost! Continue anyway?"};
  // Yes pressed on the questions before the one Enter answers.
  for (int yes = 0; yes < 3; ++yes) {
    // With yes = 1, the first question gets Yes and the second one Enter. Two texts and two "&No"
    // defaults are expected, and nothing is read.
    SCOPED_TRACE(yes);
    {
      ProgramMessageBoxes boxes(YesThenEnter(yes));
      list->SpeedButton1->click();
      EXPECT_EQ(boxes.texts, questions.mid(0, yes + 1));
      EXPECT_EQ(boxes.defaults, QStringList(yes + 1, "&No"));
    }
    // Whichever question was refused, the program must still be working on its own kernel with the
    // demo book's name.
    EXPECT_TRUE(session->Engine->KernelConnected());
    EXPECT_EQ(LocalBookName(), QString::fromLatin1(demo::BookName));
  }
  Close();
  ExpectLocalUnchanged();
}

// The databases hold scrambled passwords. Every way the engineer's program
// makes or replaces a database leaves a new one closed to other accounts
// (0600) and a replaced one with the mode its owner gave the old file; a
// folder it makes for databases or their backups is the user's alone
// (0700).
TEST_F(ReadConfig, EveryDatabaseMadeOrReplacedIsTheUsersOwn) {
  ASSERT_TRUE(StartFtp());
  ServePacked();
  // A book the local folder does not have.
  {
    // A copy of the frame's book under the number 7. Reading it makes a new local file, while
    // Kernel and Book1 replace existing ones, so one read covers both rules.
    ASSERT_TRUE(QFile::copy(frameBook, stage.path() + "/Book7.zdb"));
    TdmFTP packer(QStringLiteral("127.0.0.1"), 21);
    ASSERT_TRUE(packer.PackFile(stage.path() + "/Book7.zdb", stage.path() + "/book7.cfg"));
    ftp.Write(kFrameFolder + "/book7.cfg", stage.read("book7.cfg"));
  }
  ASSERT_TRUE(OpenList());
  // Set on the session after OpenList(), which made it. New Book then shows no window that would
  // hold up the test.
  session->ShowBookWindow = [](TSetupSession&, int, int) {};
  const QString backups = program.path() + "/Backup/";
  // Takes a path below the program's folder and returns only its permission bits. A missing file
  // gives -1, which matches none of the expected modes.
  const auto modeOf = [&](const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(program.path() + "/" + path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
  };
  // The files of a path whose name may hold a wildcard ("Backup/*.Talmaro").
  const auto filesOf = [&](const QString& pattern) {
    // The results are relative to the program's folder again, as modeOf() expects them. Without a
    // match the list is empty.
    const QFileInfo info(program.path() + "/" + pattern);
    QStringList out;
    for (const QString& name : QDir(info.path()).entryList({info.fileName()}, QDir::Files))
      out << QFileInfo(pattern).path() + "/" + name;
    return out;
  };
  // The books list and the backup utility take turns in the main window.
  const auto closeModule = [&] {
    // The module is deleted at once, not at the next turn of the event loop, so the tree can be
    // used for the next module right away.
    if (window->Module()) window->Module()->CloseModule();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  // Also makes the first backup current when there is one, so that Restore has something to work
  // on. Null when the utility did not open.
  const auto openBackups = [&]() -> TfmBackupConfig* {
    closeModule();
    window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgBackup));
    auto* utility = qobject_cast<TfmBackupConfig*>(window->Module());
    if (utility && utility->RowCount() > 0) utility->Grid->setCurrentIndex(utility->Grid->model()->index(0, 0));
    return utility;
  };
  // Filled by the first case with the name of its backup, which a later case restores.
  QString archive;

  struct Case {
    const char* path;
    QStringList kept;     // there before (mode 0640): they keep their mode
    QStringList made;     // not there before: 0600
    QStringList folders;  // not there before: 0700
    std::function<void()> run;
  };
  // The order matters, as the cases share one program folder. The first makes the backup, the read
  // from the frame then changes the local book's name, and the last two restore what was saved.
  const Case cases[] = {
      {"Backup Now",
       {"matrix/Kernel.zdb"},
       {"Backup/*.Talmaro"},
       {"Backup"},
       [&] {
         TfmBackupConfig* utility = openBackups();
         ASSERT_TRUE(utility);
         utility->btBackup->click();
         EXPECT_EQ(Script().Texts(), QStringList{"Backup done sucessfully"});
         ASSERT_EQ(utility->RowCount(), 1);
         archive = utility->FileNameAt(0);
       }},
      {"&New Book",
       {"matrix/Kernel.zdb", "matrix/Book1.zdb"},
       {"matrix/Book2.zdb"},
       {},
       [&] {
         closeModule();
         ASSERT_TRUE(Open());
         list->btAddBook->click();
         EXPECT_EQ(list->CurrentBookId(), 2);
       }},
      {"compacting before a send",
       {"matrix/Kernel.zdb", "matrix/Book1.zdb"},
       {},
       {},
       [&] {
         // CompactBook() takes no id and works on the open book, so book 1 is opened first.
         session->Engine->OpenBook(1);
         EXPECT_TRUE(session->Engine->CompactKernel());
         EXPECT_TRUE(session->Engine->CompactBook());
       }},
      {"Read config from frame",
       {"matrix/Kernel.zdb", "matrix/Book1.zdb"},
       {"matrix/Book7.zdb"},
       {},
       [&] {
         closeModule();
         ASSERT_TRUE(Open());
         // The answers are set here because the loop resets the script before each case.
         Script().answers = {mrYes, mrYes, mrYes};
         list->SpeedButton1->click();
         // Book7 must be among the files named, as it came from the frame without a local
         // counterpart.
         EXPECT_EQ(Script().Texts().value(3),
                   "The configuration was read from the frame: Book1.zdb, Book7.zdb, Kernel.zdb");
       }},
      {"restore into a data folder not there",
       {},
       {"fresh/matrix/Kernel.zdb", "fresh/matrix/Book1.zdb"},
       {"fresh", "fresh/matrix"},
       [&] {
         // Restoring closes the databases: the list goes first.
         closeModule();
         // Neither fresh nor its matrix folder exists yet, so the restore has to create both, and
         // both must get mode 0700.
         EXPECT_TRUE(RestoreBackup(*session, archive, program.path() + "/fresh/matrix/", backups));
       }},
      {"Restore Backup",
       {"matrix/Kernel.zdb"},
       {"matrix/Book1.zdb"},
       {},
       [&] {
         // No book is to stay open, since the loop has removed Book1.zdb and the restore writes it
         // anew.
         session->Engine->OpenBook(-1);
         TfmBackupConfig* utility = openBackups();
         ASSERT_TRUE(utility);
         Script().answers = {mrYes};
         utility->btRestore->click();
         // The first text is the question answered with Yes, the second one the result.
         EXPECT_EQ(Script().Texts().value(1), "Restore done sucessfully");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Script().Reset();
    // 0640 differs from the 0600 of a new file, so a replacement that did not take over the old
    // mode is noticed.
    for (const QString& file : c.kept)
      ASSERT_EQ(::chmod(QFile::encodeName(program.path() + "/" + file).constData(), 0640), 0);
    // Files left by earlier cases are removed, so that the case really makes them new.
    for (const QString& pattern : c.made)
      for (const QString& file : filesOf(pattern)) QFile::remove(program.path() + "/" + file);
    for (const QString& folder : c.folders) QDir(program.path() + "/" + folder).removeRecursively();
    c.run();

    for (const QString& file : c.kept) EXPECT_EQ(modeOf(file), 0640) << file.toStdString();
    for (const QString& pattern : c.made) {
      // A pattern without a match would skip the mode check below and pass unnoticed.
      EXPECT_FALSE(filesOf(pattern).isEmpty()) << pattern.toStdString();
      for (const QString& file : filesOf(pattern)) EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
    }
    for (const QString& folder : c.folders) EXPECT_EQ(modeOf(folder), 0700) << folder.toStdString();
  }
  // The read from the frame had changed the name to "Frame Book". Finding the demo name again
  // shows that the last case really brought back the kernel saved by the first.
  EXPECT_EQ(LocalBookName(), QString::fromLatin1(demo::BookName)) << "the backup came back";
}

}  // namespace
}  // namespace talmaro::test
