// Every book editor on every row of the demo book, opened from the book
// window as an engineer opens it: OK on a row that nobody touched is
// accepted and leaves the book as it was. Demo data that its own editors
// refuse, or an editor that loses part of a row it cannot show, fails here.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "database/udmSQLEngine.h"
#include "setup/book/uTalmaroBook.h"
#include "setup/shell/BookWindowModule.h"
#include "setup/shell/SetupTestSupport.h"

namespace talmaro::test {
namespace {

class BookEditorsOnDemo : public SetupTest {
 public:
  BookEditorsOnDemo() {
    prepareSession = [](TSetupSession& s) { InstallBookWindow(s); };
  }

  // The modal editor that Edit opens: OK pressed as it opened. An editor
  // that stays open after OK refused the row; it is cancelled and the
  // refusal is noted.
  struct TEditorRun {
    QString editor;  // the dialog's class, empty when none opened
    bool refused = false;
    bool noOk = false;
    QStringList buttons;  // what it has instead
  };
  TEditorRun PressOkOnNextEditor(const std::function<void()>& edit) {
    TEditorRun run;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog || dialog == book_) return;
      timer.stop();
      run.editor = QString::fromLatin1(dialog->metaObject()->className());
      // OK, or Close on a window that stores as it goes (the XY panel's).
      QPushButton* ok = nullptr;
      for (const QString& accept : {QStringLiteral("OK"), QStringLiteral("Close")})
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
          if (!ok && b->isVisible() && b->text().remove(QLatin1Char('&')) == accept) ok = b;
      if (!ok) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
          run.buttons << b->text() + (b->isVisible() ? QString() : QStringLiteral(" (hidden)"));
        run.noOk = true;
        dialog->close();
        return;
      }
      ok->click();
      QCoreApplication::processEvents();
      if (dialog->isVisible() && QApplication::activeModalWidget() == dialog) {
        run.refused = true;
        if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
      }
    });
    timer.start();
    edit();
    timer.stop();
    return run;
  }

  // The lines of a dump that an edit took away ("-") or brought ("+").
  static QString Changed(const QString& before, const QString& after) {
    // Each row with its table's name ("[Table] row").
    const auto rows = [](const QString& dump) {
      QStringList out;
      QString table;
      for (const QString& line : dump.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
          table = line;
        else
          out << table + QLatin1Char(' ') + line;
      }
      return out;
    };
    const QStringList was = rows(before), is = rows(after);
    QStringList out;
    for (const QString& line : was)
      if (!is.contains(line)) out << QStringLiteral("- ") + line;
    for (const QString& line : is)
      if (!was.contains(line)) out << QStringLiteral("+ ") + line;
    return out.join(QLatin1Char('\n'));
  }

  TfmTalmaroBook* OpenBook() {
    if (!Start()) return nullptr;
    window->SystemTree->setCurrentItem(window->FindNode(TfmMainSetup::imgActiveBook));
    auto* module = qobject_cast<TBookWindowModule*>(window->Module());
    book_ = module ? module->Window() : nullptr;
    return book_;
  }

  // Edit on each row of a grid, one row after the other: each opens an
  // editor whose OK accepts the row and changes nothing in the book.
  void EditEveryRow(QTableView* grid, QAbstractButton* edit, const QString& page) {
    const int rows = grid->model()->rowCount();
    for (int row = 0; row < rows; ++row) {
      const QString item = grid->model()->index(row, 0).data().toString();
      SCOPED_TRACE(QString(page + QStringLiteral(", row %1 \"%2\"").arg(row).arg(item)).toStdString());
      grid->setCurrentIndex(grid->model()->index(row, 0));
      const QString before = DataDump(session->Engine->ConnBook());
      Script().Reset();
      const TEditorRun run = PressOkOnNextEditor([&] { edit->click(); });
      ++edited;
      EXPECT_FALSE(run.editor.isEmpty()) << "Edit opened no editor";
      EXPECT_FALSE(run.noOk) << run.editor.toStdString() << " has no OK: " << run.buttons.join(", ").toStdString();
      EXPECT_FALSE(run.refused) << run.editor.toStdString() << " refused the demo row";
      EXPECT_TRUE(Script().Texts().isEmpty())
          << run.editor.toStdString() << " said: " << Script().Texts().join('\n').toStdString();
      const QString changed = Changed(before, DataDump(session->Engine->ConnBook()));
      EXPECT_TRUE(changed.isEmpty()) << run.editor.toStdString() << " changed the book:\n" << changed.toStdString();
    }
  }

  TfmTalmaroBook* book_ = nullptr;
  int edited = 0;
};

TEST_F(BookEditorsOnDemo, OkAcceptsEveryDemoRowUnchanged) {
  TfmTalmaroBook* book = OpenBook();
  ASSERT_TRUE(book);
  // The pages whose Edit opens an editor on the current row.
  const std::pair<int, const char*> pages[] = {{bptPhysicLines, "Physical Lines"},
                                               {bptLogicLines, "Logic Lines"},
                                               {bptIOResources, "GPIO Res."},
                                               {bptMacros, "Macros"},
                                               {bptSalvos, "Salvos"},
                                               {bptSchedule, "Schedules"},
                                               {bptPanic, "Panic"},
                                               {bptAlarm, "Alarms"},
                                               {bptXYPanels, "XY Panels"},
                                               {bptCUs, "Control Units"}};
  for (const auto& [tag, name] : pages) {
    if (!book->ShowPage(tag)) continue;
    QTableView* grid = book->Grid(tag);
    ASSERT_TRUE(grid) << name;
    EditEveryRow(grid, book->btEd, QString::fromLatin1(name));
  }
  // The book data's working groups and signal types.
  ASSERT_TRUE(book->ShowPage(bptBookData));
  for (int inner = 0; inner < book->pgBookData->count(); ++inner) {
    book->pgBookData->setCurrentIndex(inner);
    QTableView* grid = inner == 0 ? book->grWorkingGroups : book->grSignalTypes;
    EditEveryRow(grid, book->tbEdBookData, book->pgBookData->tabText(inner));
  }
  // The demo book has rows on these pages: the walk reached editors.
  EXPECT_GT(edited, 10);
}

}  // namespace
}  // namespace talmaro::test
