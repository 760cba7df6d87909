// Closing TalmaroSetup's windows by every path keeps what was typed or
// asks first: the main window's title bar asks as "Exit" does and closes
// the module shown as the module's own close button would (the docked book
// window keeps its name); the security editor asks about a typed mask on
// its close as on a page change; the book editors' Escape and title bar
// are their Cancel. Asked to end by the system (a signal), the main window
// closes without any question, keeping what a close keeps without asking.
// Driven on the demo data, on a row that is not the first; the book window
// and its editors are opened more than once in one session.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <csignal>

#include "database/SqlHelpers.h"
#include "platform/CloseSignals.h"
#include "setup/book/BookWindowLogic.h"
#include "setup/book/uTalmaroBook.h"
#include "setup/shell/BookWindowModule.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/uSecurity.h"
#include "support/ModalDriver.h"

namespace talmaro::test {
namespace {

// How the main window is closed.
enum class TMainClose { ExitMenu, TitleBar, CloseEvent };

const char* MainCloseName(TMainClose by) {
  switch (by) {
    case TMainClose::ExitMenu:
      return "Exit menu";
    case TMainClose::TitleBar:
      return "title bar";
    case TMainClose::CloseEvent:
      return "close event";
  }
  return "";
}

void CloseMainWindow(TfmMainSetup& window, TMainClose by) {
  switch (by) {
    case TMainClose::ExitMenu:
      window.Exit1->trigger();
      break;
    case TMainClose::TitleBar:
      window.close();
      break;
    case TMainClose::CloseEvent: {
      // What the window system sends for its close button.
      QCloseEvent event;
      QApplication::sendEvent(&window, &event);
      break;
    }
  }
}

class SetupCloseKeepsWork : public SetupTest {
 public:
  SetupCloseKeepsWork() {
    prepareSession = [](TSetupSession& s) { InstallBookWindow(s); };
  }
  // One value of the kernel file, read beside the program's connection
  // (which the main window's close takes away).
  QString KernelValue(const QString& sql) {
    QString value;
    WithRawDatabase(KernelFile(), [&](QSqlDatabase& db) { value = SqlValue(db, sql).toString(); });
    return value;
  }
  // A second book beside the demo's, a copy of it: the node that is not
  // the first.
  void AddSpareBook() {
    ASSERT_TRUE(QFile::copy(Matrix() + "/Book1.zdb", Matrix() + "/Book2.zdb"));
    Kernel(
        {"INSERT INTO Books (IdBook, Name, Alias, IsActive, IsBackup, Send, Wait) "
         "VALUES (2, 'Spare', 'S', 0, 0, 0, 0)"});
  }
  TfmTalmaroBook* OpenBookNode(int idBook) {
    QTreeWidgetItem* node = nullptr;
    for (int image : {TfmMainSetup::imgBook, TfmMainSetup::imgActiveBook})
      if (!node) node = window->FindNode(image, idBook);
    if (!node) return nullptr;
    window->SystemTree->setCurrentItem(node);
    auto* module = qobject_cast<TBookWindowModule*>(window->Module());
    return module ? module->Window() : nullptr;
  }
  TfmSecurity* OpenSecurity() {
    window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgSecurity));
    return qobject_cast<TfmSecurity*>(window->Module());
  }
};

TEST_F(SetupCloseKeepsWork, MainWindowAsksAsExitDoesAndKeepsTheDockedBookName) {
  AddSpareBook();
  for (TMainClose by : {TMainClose::ExitMenu, TMainClose::TitleBar, TMainClose::CloseEvent}) {
    SCOPED_TRACE(MainCloseName(by));
    Kernel({"UPDATE Books SET Name = 'Spare' WHERE IdBook = 2"});
    ASSERT_TRUE(Start());
    // Opened, closed by its own button, opened again.
    TfmTalmaroBook* book = OpenBookNode(2);
    ASSERT_TRUE(book);
    book->btClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window->Module(), nullptr);
    book = OpenBookNode(2);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->edName->text(), "Spare");
    book->edName->selectAll();
    QTest::keyClicks(book->edName, "Late shift");

    // Cancel and No keep the window, the book window and its typed name.
    for (int answer : {int(mrCancel), int(mrNo)}) {
      Script().Reset();
      Script().answers = {answer};
      CloseMainWindow(*window, by);
      EXPECT_EQ(Script().Texts(), QStringList{"Really exit?"});
      EXPECT_FALSE(window->Closed());
      ASSERT_NE(window->Module(), nullptr);
      EXPECT_EQ(book->edName->text(), "Late shift");
      EXPECT_EQ(KernelValue("SELECT Name FROM Books WHERE IdBook = 2"), "Spare");
    }
    // Yes: the book window closes as by its close button, name stored.
    Script().Reset();
    Script().answers = {mrYes};
    CloseMainWindow(*window, by);
    EXPECT_EQ(Script().Texts(), QStringList{"Really exit?"});
    EXPECT_TRUE(window->Closed());
    EXPECT_EQ(KernelValue("SELECT Name FROM Books WHERE IdBook = 2"), "Late shift");
    EXPECT_FALSE(session->Engine->KernelConnected());
    Close();
  }
}

// How the security editor is closed, and the answer to "Masks changed.
// Save changes?".
struct TSecurityCloseCase {
  bool byMainWindow;  // the main window's title bar (after "Really exit?" Yes), else the module's Close
  int answer;
  bool closed;
  bool stored;
};

TEST_F(SetupCloseKeepsWork, SecurityEditorAsksAboutATypedMaskOnEveryClose) {
  Kernel({"INSERT INTO Masks (IdAccessProfile) VALUES ('Studio A'), ('Studio B'), ('Studio C')"});
  const TSecurityCloseCase cases[] = {
      {false, mrYes, true, true}, {false, mrNo, true, false}, {false, mrCancel, false, false},
      {true, mrYes, true, true},  {true, mrNo, true, false},  {true, mrCancel, false, false},
  };
  int round = 0;
  for (const TSecurityCloseCase& c : cases) {
    const QString typed = QStringLiteral("Studio X%1").arg(++round);
    SCOPED_TRACE(testing::Message() << (c.byMainWindow ? "title bar" : "Close") << " answered " << c.answer);
    // Each case in a session of its own: a second opening of the editor in
    // one session is another matter (its columns) with tests of its own.
    Close();
    ASSERT_TRUE(Start());
    TfmSecurity* editor = OpenSecurity();
    ASSERT_TRUE(editor);
    const QString before = KernelValue("SELECT group_concat(IdAccessProfile, ',') FROM Masks");
    // The second mask edited and typed over, its cell still being edited.
    ASSERT_TRUE(editor->SelectRow(editor->grMasks, 1));
    const int column = editor->grMasks->currentIndex().column();
    const QString old = editor->grMasks->currentIndex().data().toString();
    editor->btEditMask->click();
    const QModelIndex cell = editor->grMasks->model()->index(1, column);
    ASSERT_EQ(editor->grMasks->currentIndex(), cell);
    editor->grMasks->edit(cell);
    auto* typing = qobject_cast<QLineEdit*>(editor->grMasks->indexWidget(cell));
    ASSERT_TRUE(typing);
    typing->selectAll();
    QTest::keyClicks(typing, typed);

    Script().Reset();
    QStringList asked{"Masks changed. Save changes?"};
    if (c.byMainWindow) {
      Script().answers = {mrYes, c.answer};
      asked.prepend("Really exit?");
      window->close();
    } else {
      Script().answers = {c.answer};
      editor->btClose->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Script().Texts(), asked);
    QString expected = before;
    if (c.stored) expected.replace(old, typed);
    EXPECT_EQ(KernelValue("SELECT group_concat(IdAccessProfile, ',') FROM Masks"), expected);
    if (c.closed) {
      EXPECT_EQ(window->Module(), nullptr);
      EXPECT_EQ(window->Closed(), c.byMainWindow);
    } else {
      // Cancel keeps the editor and the typed mask; No then drops it.
      ASSERT_EQ(window->Module(), editor);
      EXPECT_FALSE(window->Closed());
      EXPECT_EQ(editor->grMasks->model()->index(cell.row(), cell.column()).data().toString(), typed);
      Script().Reset();
      Script().answers = {mrNo};
      editor->btClose->click();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_EQ(window->Module(), nullptr);
      EXPECT_EQ(KernelValue("SELECT group_concat(IdAccessProfile, ',') FROM Masks"), before);
    }
  }
}

// The system asks the program to end (SIGTERM at a logout) while a module
// holds typed work: nothing is asked; the docked book window keeps its
// typed name, as every close of it does, and the security editor's typed
// mask, which a close would ask about, is not stored.
TEST_F(SetupCloseKeepsWork, ASignalClosesWithoutQuestionsKeepingWhatEveryCloseKeeps) {
  AddSpareBook();
  Kernel({"INSERT INTO Masks (IdAccessProfile) VALUES ('Studio A'), ('Studio B')"});
  const QString masks = QStringLiteral("SELECT group_concat(IdAccessProfile, ',') FROM Masks");
  const QString masksBefore = KernelValue(masks);
  for (const bool book : {true, false}) {
    SCOPED_TRACE(book ? "book window" : "security editor");
    ASSERT_TRUE(Start());
    if (book) {
      TfmTalmaroBook* window2 = OpenBookNode(2);
      ASSERT_TRUE(window2);
      window2->edName->selectAll();
      QTest::keyClicks(window2->edName, "Night shift");
    } else {
      TfmSecurity* editor = OpenSecurity();
      ASSERT_TRUE(editor);
      ASSERT_TRUE(editor->SelectRow(editor->grMasks, 1));
      editor->btEditMask->click();
      const QModelIndex cell = editor->grMasks->currentIndex();
      editor->grMasks->edit(cell);
      auto* typing = qobject_cast<QLineEdit*>(editor->grMasks->indexWidget(cell));
      ASSERT_TRUE(typing);
      typing->selectAll();
      QTest::keyClicks(typing, "Studio Z");
    }
    TCloseSignals closeSignals;
    QObject::connect(&closeSignals, &TCloseSignals::CloseRequested, window,
                     [this] { window->CloseWithoutQuestions(); });
    Script().Reset();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(WaitUntil([&] { return window->Closed(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Script().shown.empty()) << Script().Texts().join('\n').toStdString();
    EXPECT_EQ(window->Module(), nullptr);
    EXPECT_FALSE(session->Engine->KernelConnected());
    EXPECT_EQ(KernelValue("SELECT Name FROM Books WHERE IdBook = 2"), book ? "Night shift" : "Spare");
    EXPECT_EQ(KernelValue(masks), masksBefore);
    Close();
    Kernel({"UPDATE Books SET Name = 'Spare' WHERE IdBook = 2"});
  }
}

// How a book editor is left without OK.
enum class TEditorClose { Cancel, Escape, TitleBar };

// The first edit of a dialog that a person types a name into (not the edit
// inside a spin box or a combo box).
QLineEdit* FirstTypedEdit(QDialog& dialog) {
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
    QWidget* parent = edit->parentWidget();
    if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent)) continue;
    if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) return edit;
  }
  return nullptr;
}

QPushButton* CancelButton(QDialog& dialog) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text().remove('&') == "Cancel" && button->isVisible()) return button;
  return nullptr;
}

TEST_F(SetupCloseKeepsWork, BookEditorsLeftByEscapeOrTheTitleBarAreCancelled) {
  ASSERT_TRUE(Start());
  TfmTalmaroBook* book = OpenBookNode(1);
  ASSERT_TRUE(book);
  // Every page whose editor has OK and Cancel.
  const int tags[] = {bptPhysicLines, bptLogicLines, bptIOResources, bptMacros,
                      bptSalvos,      bptSchedule,   bptPanic,       bptAlarm};
  for (int tag : tags) {
    SCOPED_TRACE(testing::Message() << "page " << tag);
    ASSERT_TRUE(book->ShowPage(tag));
    QTableView* grid = book->Grid(tag);
    ASSERT_TRUE(grid);
    const int rows = grid->model()->rowCount();
    ASSERT_GT(rows, 0);
    // The last row: the second or later where the page has more than one.
    grid->selectRow(rows - 1);
    ASSERT_EQ(grid->currentIndex().row(), rows - 1);
    for (TEditorClose by : {TEditorClose::Cancel, TEditorClose::Escape, TEditorClose::TitleBar}) {
      SCOPED_TRACE(int(by));
      const QString before = DataDump(session->Engine->ConnBook());
      Script().Reset();
      bool shown = false;
      WhenModal<QDialog>([&](QDialog* dialog) {
        shown = true;
        if (QLineEdit* edit = FirstTypedEdit(*dialog)) QTest::keyClicks(edit, "Z");
        switch (by) {
          case TEditorClose::Cancel:
            if (QPushButton* cancel = CancelButton(*dialog))
              cancel->click();
            else
              ADD_FAILURE() << "no Cancel in " << dialog->metaObject()->className();
            break;
          case TEditorClose::Escape:
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
            break;
          case TEditorClose::TitleBar:
            dialog->close();
            break;
        }
        EXPECT_FALSE(dialog->isVisible()) << dialog->metaObject()->className() << " stayed open";
        if (dialog->isVisible()) dialog->reject();
      });
      book->btEd->click();
      EXPECT_TRUE(shown);
      EXPECT_TRUE(Script().shown.empty()) << Script().Texts().join('\n').toStdString();
      EXPECT_EQ(DataDump(session->Engine->ConnBook()), before);
      EXPECT_EQ(grid->currentIndex().row(), rows - 1);
    }
  }
}

}  // namespace
}  // namespace talmaro::test
