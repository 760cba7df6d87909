// Every window one of the programs opens through an entry point is the real
// window, showing what it was opened for: the setup session's windows, the
// book window's editors, and the operator windows' gain and DSP editors,
// logic-line picker, schedule dialogs and grid services. Each entry point is
// called; the modal window it brings up is checked and closed. An entry
// point left unbound opens nothing on air and only logs; this fails naming
// it, and so does one that opens another window or shows other data.

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSqlTableModel>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "common/SettingsKeys.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/lvc/uLVCSaveView.h"
#include "control/lvc/uLVCViews.h"
#include "control/lvc/uViewButtons.h"
#include "control/views/uLVCActiveProcesses.h"
#include "control/views/uLVCActiveVumeters.h"
#include "control/views/uLVCAlarm.h"
#include "control/views/uLVCCardChanges.h"
#include "control/views/uLVCConfigXY.h"
#include "control/views/uLVCConnection.h"
#include "control/views/uLVCGPIOsLog.h"
#include "control/views/uLVCLog.h"
#include "control/views/uLVCLogicalXY.h"
#include "control/views/uLVCPanelConnections.h"
#include "control/views/uLVCPanic.h"
#include "control/views/uLVCPhysicLayerCfg.h"
#include "control/views/uLVCPhysicalConnection.h"
#include "control/views/uLVCPhysicalXY.h"
#include "control/views/uLVCSchedule.h"
#include "control/views/uLVCScheduleView.h"
#include "control/views/uLVCVUsStatus.h"
#include "control/views/uLVCVuMeter.h"
#include "database/udmBook.h"
#include "database/udmXYPanel.h"
#include "database_ui/uAccessProfile.h"
#include "database_ui/uLogin.h"
#include "dsp/uCrossPointGain.h"
#include "dsp/uDSPSetting.h"
#include "dsp/uLVCGain.h"
#include "setup/book/BookWindowLogic.h"
#include "setup/book/uAddUserToTouchPanel.h"
#include "setup/book/uBookAlarmFunction.h"
#include "setup/book/uBookCU.h"
#include "setup/book/uBookCUIS.h"
#include "setup/book/uBookDSP.h"
#include "setup/book/uBookISTalkover.h"
#include "setup/book/uBookLocalPanel.h"
#include "setup/book/uBookLogicLine.h"
#include "setup/book/uBookMacro.h"
#include "setup/book/uBookPanicFunction.h"
#include "setup/book/uBookPhysicLine.h"
#include "setup/book/uBookSalvo.h"
#include "setup/book/uBooksIOResource.h"
#include "setup/book/uCUPassword.h"
#include "setup/book/uCrossPoints.h"
#include "setup/book/uLVCScheduleSettings.h"
#include "setup/book/uModBookData.h"
#include "setup/book/uProcess.h"
#include "setup/book/uRouterCrosspoints.h"
#include "setup/book/uScheduleStatus.h"
#include "setup/book/uSelectLogicLine.h"
#include "setup/book/uSetupXYPanel.h"
#include "setup/book/uTalmaroBook.h"
#include "setup/book/uWizard.h"
#include "setup/book/ufmTouch.h"
#include "setup/send/uUploadBook.h"
#include "setup/shell/BookWindowModule.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/SetupWindows.h"
#include "setup/shell/uAbout.h"
#include "setup/shell/uBackupConfig.h"
#include "setup/shell/uSecurity.h"
#include "setup/shell/uTalmaroBooks.h"
#include "setup/shell/uTalmaroSystem.h"
#include "setup/shell/uUploadBookForm.h"
#include "support/ModalGuard.h"

namespace talmaro::test {
namespace {

// The class of a widget as the program made it (also for windows without a
// meta-object of their own).
QString ClassOf(const QObject* object) {
  // Callers pass pointers that may be null, such as the main window's current module or a child
  // frame's widget, so a null gives readable text to compare instead of a typeid on a null
  // reference, which would throw.
  if (!object) return QStringLiteral("nothing");
  int status = 0;
  // typeid on a dereferenced polymorphic object gives the class it was constructed as, whatever
  // the pointer's type. The demangler returns a malloc'd buffer, so the pointer frees it with
  // std::free rather than delete. The result keeps the namespace, which is why the expected
  // strings below read like "talmaro::TfmTalmaroSystem".
  const std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status), std::free);
  // If demangling fails, the raw mangled name is returned, so a message still tells one class from
  // another, although a comparison with a plain class name will then fail.
  return status == 0 && name ? QString::fromLatin1(name.get()) : QString::fromLatin1(typeid(*object).name());
}

// The window an entry point must open: its name for the messages and the
// test for it. A null name: the entry point opens no window.
struct TWindowClass {
  // ExpectEntries takes its branch from this field, not from Is: a table row with {} in the window
  // column leaves both null and so declares that no modal window may appear.
  const char* Name = nullptr;
  // A plain function pointer is enough because the lambda made by Is<T>() captures nothing. It is
  // null for entries without a window, so TModalWatch tests it before calling it.
  bool (*Is)(QWidget*) = nullptr;
};
// Builds the check for one window class. The dynamic_cast needs no Q_OBJECT in T, and it also
// accepts a class derived from T. The name is passed as text beside the type and only appears in
// messages, so the two have to be kept in step by hand.
template <class T>
TWindowClass Is(const char* name) {
  return {name, [](QWidget* w) { return dynamic_cast<T*>(w) != nullptr; }};
}

// One row of a test table. With a Window, Shows gets the open window and runs inside the watch's
// timer; without one, it gets nullptr and runs after the watch is gone. If Shows is left empty,
// only the class of the window, or the absence of one, is checked.
struct TEntry {
  const char* Name;
  // Usually a lambda around the entry point under test, so this function itself is set. When the
  // entry point inside is an empty std::function, calling it throws std::bad_function_call, which
  // ExpectEntries catches and reports as not bound.
  std::function<void()> Call;
  TWindowClass Window;
  // What the window shows, read while it is open; for an entry point that
  // opens no window, what the call left behind, read after it. Compared
  // with Expected when set.
  std::function<QString(QWidget*)> Shows = {};
  // Compared as a whole string with what Shows returned, so a test that checks several values
  // joins them into one text, as the customise row does with its line ids.
  QString Expected = {};
};

// Watches the modal windows that come up while an entry point runs: the
// first is read when it is of the expected class, and every one is closed;
// one that does not close is forced shut and reported, so that a wrong
// window never hangs the run.
class TModalWatch {
 public:
  // Must be constructed before the entry point is called: a modal dialog blocks the caller in its
  // own event loop, and the timer is what still runs there. The entry is held by reference, so it
  // has to outlive the watch.
  explicit TModalWatch(const TEntry& entry) : entry_(entry) {
    ExpectAnyModal();
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(5);
  }

  QStringList Classes;  // of every modal window seen, in order
  // Judged on the first modal window alone. A right window that comes up after a wrong one does
  // not turn this to true.
  bool RightClass = false;
  // Stays empty if the first window was of the wrong class or the entry has no Shows, so it means
  // something only together with RightClass.
  QString Shown;

 private:
  // Runs every 5 ms and handles one modal window at a time, the active one. A window is read and
  // asked to close on the tick that first sees it; later ticks only count how long it stays. When
  // it goes and another becomes active, that one is treated as new.
  void Tick() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    // current_ is a QPointer, so it turns null when its window is destroyed. A later window that
    // happens to get the same address is therefore still seen as a new one.
    if (w != current_) {
      current_ = w;
      ticks_ = 0;
      if (Classes.isEmpty()) {
        // The class check comes before Shows because the readers mostly use static_cast on the
        // window, which is valid only once its class is known. The reading also has to come before
        // the close request below, while the window still holds and displays its data.
        RightClass = entry_.Window.Is && entry_.Window.Is(w);
        if (RightClass && entry_.Shows) Shown = entry_.Shows(w);
      }
      Classes << ClassOf(w);
      // A dialog is left by reject(), as if cancelled, so its exec() returns to the entry point
      // with the rejected result. Other modal widgets have no such result and are just closed.
      if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
      else
        w->close();
      return;
    }
    // Two seconds after it was asked to close.
    if (++ticks_ < 400) return;
    ADD_FAILURE() << entry_.Name << ": " << ClassOf(w).toStdString() << " did not close";
    // The qualified call runs QDialog's own done() instead of an override, so a dialog class that
    // refuses to close in its reject() or done() still leaves its event loop.
    if (auto* dialog = qobject_cast<QDialog*>(w))
      dialog->QDialog::done(QDialog::Rejected);
    else
      w->hide();
  }

  const TEntry& entry_;
  QTimer timer_;
  QPointer<QWidget> current_;
  int ticks_ = 0;
};

// Calls every entry point and checks what it brought up.
void ExpectEntries(const char* where, const std::vector<TEntry>& entries) {
  for (const TEntry& e : entries) {
    const std::string name = std::string(where) + ": " + e.Name;
    QStringList classes;
    size_t messagesBefore = 0;
    bool rightClass = false;
    QString shown;
    {
      // The block limits the watch to the call itself. Its results are copied out before it is
      // destroyed, and its timer is stopped by the time the checks below run.
      TModalWatch watch(e);
      // Remembers how many messages the scripted dialogs had already shown, so that a failure
      // quotes just those this call added. With 3 messages before and 5 after, the ones at index 3
      // and 4 are quoted.
      messagesBefore = Script().shown.size();
      try {
        e.Call();
      } catch (const std::bad_function_call&) {
        ADD_FAILURE() << name << " is not bound";
        // Leaves the block as well as this round of the loop, so the watch is destroyed here too
        // and does not carry over to the next entry.
        continue;
      }
      classes = watch.Classes;
      rightClass = watch.RightClass;
      shown = watch.Shown;
    }
    if (!e.Window.Name) {
      // A modal window that came up anyway has already been closed by the watch. The check is
      // non-fatal, so the state the call left behind is still compared below.
      EXPECT_TRUE(classes.isEmpty()) << name << " opened " << classes.join(", ").toStdString()
                                     << " where it should open no window";
      if (e.Shows) {
        // Shows may do more than read here: some rows wait for the controller to receive
        // something, and the tree rows close the module they have just named.
        EXPECT_EQ(e.Shows(nullptr).toStdString(), e.Expected.toStdString()) << name;
      }
      continue;
    }
    // An entry point that is bound but gave up early, for instance because a row was not found,
    // ends up here. The messages it showed are usually the quickest hint to the reason.
    if (classes.isEmpty()) {
      QStringList said;
      for (size_t i = messagesBefore; i < Script().shown.size(); ++i) said << Script().shown[i].text;
      ADD_FAILURE() << name << " opened no window (" << e.Window.Name << " expected); it said: "
                    << (said.isEmpty() ? QStringLiteral("nothing") : said.join(QStringLiteral("; "))).toStdString();
      continue;
    }
    EXPECT_TRUE(rightClass) << name << " opened " << classes.first().toStdString() << " instead of " << e.Window.Name;
    // With the wrong class nothing was read, so comparing the empty text would only add a second,
    // misleading failure to the one above.
    if (rightClass && e.Shows) {
      EXPECT_EQ(shown.toStdString(), e.Expected.toStdString()) << name << " shows other data";
    }
  }
}

// The text of a line edit of the window.
template <class Window>
std::function<QString(QWidget*)> Text(QLineEdit* Window::*field) {
  // Takes a pointer to member, so one helper serves each window class that has a public line edit.
  // The static_cast relies on TModalWatch having matched the class first; the Window type given
  // here must be the one in the row's Is<>.
  return [field](QWidget* w) { return (static_cast<Window*>(w)->*field)->text(); };
}

// The id and name of a row.
struct TRow {
  // Stays -1 when the query finds no row. RowOf tests for that, which assumes that real ids are
  // not negative.
  int Id = -1;
  QString Name;
};
// Expects the id in the first column of the query and the name in the second, and reads just the
// first row. A missing row is a non-fatal failure: the caller goes on with id -1 and an empty
// name, and the message quotes the query that found nothing.
TRow RowOf(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q = OpenSql(db, sql, values);
  TRow row;
  if (q.next()) row = {q.value(0).toInt(), q.value(1).toString()};
  EXPECT_GE(row.Id, 0) << "no row for " << sql.toStdString();
  return row;
}

// --- TalmaroSetup ---------------------------------------------------------------------------------

class SetupEntryPoints : public SetupTest {
 public:
  // Set in the constructor so that the hook is in place before SetUp() and the test body run. It
  // binds the session's entry points to the real windows, which is what these tests are about.
  SetupEntryPoints() {
    prepareSession = [](TSetupSession& s) { InstallSetupWindows(s); };
  }
  // The base class goes first, since the insert needs the kernel database it sets up. The name
  // given here is the one the SelectXYPanel row expects as the picker's whole list, so another
  // unused panel added here would change that result.
  void SetUp() override {
    SetupTest::SetUp();
    // A kernel XY panel that no book panel uses yet, for the panel picker.
    Kernel(
        {QStringLiteral("INSERT INTO XYPANELS (IP, MASK, Gateway, Name, PanelModel) VALUES ('10.0.0.61', "
                        "'255.0.0.0', '0.0.0.0', 'Spare XY Panel', 'KTB-740')")});
  }
};

TEST_F(SetupEntryPoints, TheSessionAndTheBookWindowReachEveryWindow) {
  ASSERT_TRUE(Start());
  TSetupSession& s = *session;
  // The book window docked from the tree opens the book.
  QTreeWidgetItem* node = window->FindNode(TfmMainSetup::imgActiveBook);
  ASSERT_TRUE(node);
  window->SystemTree->setCurrentItem(node);
  // The cast also checks which module the node opened: it gives null for another class or for no
  // module, and the test stops before using it.
  auto* docked = qobject_cast<TBookWindowModule*>(window->Module());
  ASSERT_TRUE(docked);
  ASSERT_TRUE(s.Book());
  const QSqlDatabase book = s.Engine->ConnBook();
  const QString bookName = QString::fromLatin1(demo::BookName);

  // Owns the widgets that the two Create entry points return without showing them modally. Each
  // reset() deletes the previous one, so a row's Shows sees the widget its own Call made.
  std::unique_ptr<QWidget> module;
  ExpectEntries("setup session",
                {
                    {"ShowUploadBook", [&] { s.ShowUploadBook(s); }, Is<TfmUploadBook>("TfmUploadBook")},
                    {"CreateSystemEditor",
                     [&] { module.reset(s.CreateSystemEditor(s)); },
                     {},
                     [&](QWidget*) { return ClassOf(module.get()); },
                     QStringLiteral("talmaro::TfmTalmaroSystem")},
                    {"CreateBookWindow",
                     [&] { module.reset(s.CreateBookWindow(s, 0, 1)); },
                     {},
                     [&](QWidget*) -> QString {
                       // The cast may fail if the entry point made something else. The name is
                       // then left out, and the comparison fails showing the actual class instead
                       // of crashing.
                       auto* m = qobject_cast<TBookWindowModule*>(module.get());
                       return ClassOf(module.get()) + QLatin1Char(' ') + (m ? m->Window()->edName->text() : QString());
                     },
                     QStringLiteral("talmaro::TBookWindowModule ") + bookName},
                    {"ShowBookWindow", [&] { s.ShowBookWindow(s, 0, 1); }, Is<TfmTalmaroBook>("TfmTalmaroBook"),
                     Text(&TfmTalmaroBook::edName), bookName},
                    {"ShowProcessSettings", [&] { s.ShowProcessSettings(s); }, Is<TfmProcess>("TfmProcess")},
                    {"ShowBookDSP", [&] { s.ShowBookDSP(s); }, Is<TfmBookDSP>("TfmBookDSP")},
                });
  // Deletes the separately made book window now, so that only the docked one is left for the
  // editor checks that follow.
  module.reset();

  // The entry points called above must not have replaced the docked module. The editors below are
  // reached through this pointer, which would dangle if the main window had swapped the module.
  ASSERT_EQ(window->Module(), docked);
  // A reference into the docked window's logic, not a copy, so the functions called are the ones
  // its own controls would use. It is valid only while that window stays open.
  const TBookEditors& e = docked->Window()->Logic().Editors;

  // The rows the editors are opened for.
  const auto named = [&](const QString& table, const QString& id, const char* name) {
    // The placeholders are numbered: %1 is the id column and %2 the table, hence arg(id, table)
    // although the parameters come in the other order. Table and column names cannot be bound as
    // values, so they are put into the text; the name itself is bound to the question mark.
    return RowOf(book, QStringLiteral("SELECT %1, Name FROM %2 WHERE Name = ?").arg(id, table),
                 {QString::fromLatin1(name)});
  };
  // Takes the row with the lowest id, for tables where it does not matter which row is opened. The
  // third parameter is for a table whose name column is not called Name.
  const auto first = [&](const QString& table, const QString& id, const QString& name = QStringLiteral("Name")) {
    return RowOf(book, QStringLiteral("SELECT %1, %3 FROM %2 ORDER BY %1 LIMIT 1").arg(id, table, name));
  };
  const TRow physic = first(QStringLiteral("PhysicLines"), QStringLiteral("IdPhysicLine"));
  const TRow logic = named(QStringLiteral("LogicLines"), QStringLiteral("IdLogicLine"), "CD Player");
  const TRow io = first(QStringLiteral("LogicIOResources"), QStringLiteral("IdLogicIOResource"));
  const TRow macro = named(QStringLiteral("Macros"), QStringLiteral("IdMacro"), demo::MacroName);
  const TRow salvo = named(QStringLiteral("Salvos"), QStringLiteral("IdSalvo"), demo::SalvoName);
  const TRow schedule = named(QStringLiteral("Schedule"), QStringLiteral("IdSchedule"), demo::ScheduleName);
  const TRow panic = named(QStringLiteral("PanicFunctions"), QStringLiteral("IdPanicFunction"), demo::PanicName);
  const TRow alarm = first(QStringLiteral("AlarmFunctions"), QStringLiteral("IdAlarmFunction"));
  // Written out because this table keeps its name in PanelName, while the helper above looks for
  // Name.
  const TRow touch = RowOf(book, QStringLiteral("SELECT IDTouchPanel, PanelName FROM TouchPanel WHERE PanelName = ?"),
                           {QString::fromLatin1(demo::TouchPanelName)});
  const TRow group = named(QStringLiteral("WorkingGroup"), QStringLiteral("IdWorkingGroup"), demo::StudioGroup);
  const TRow xyPanel = named(QStringLiteral("XYPanel"), QStringLiteral("idXYPanel"), demo::XYPanelName);
  // The book's panel row refers to a kernel panel by its own id. SetupXYPanel is called with that
  // kernel id, PositionXYPanel with the book's id, so the two numbers must not be swapped.
  const int kernelXYPanel =
      SqlValue(book, QStringLiteral("SELECT idKXYPanel FROM XYPanel WHERE idXYPanel = ?"), {xyPanel.Id}).toInt();
  // A CU and a local panel key of the book's own.
  ExecSql(book, QStringLiteral("INSERT INTO CU (RackSlot, Interface, Name) VALUES (1, 1, 'Studio CU')"));
  const TRow cu = first(QStringLiteral("CU"), QStringLiteral("IdCU"));
  ExecSql(book, QStringLiteral("INSERT INTO LocalPanel (Name) VALUES ('Desk')"));
  // The highest id is the row just inserted, given that ids rise with each insert. The key added
  // next needs it as its panel, and its own id is fetched the same way afterwards.
  const int localPanel = SqlValue(book, QStringLiteral("SELECT MAX(IdLocalPanel) FROM LocalPanel")).toInt();
  // The key is given the hardware action of the demo macro, looked up by the macro's id, so it
  // points to an action that exists in this book.
  ExecSql(book, QStringLiteral("INSERT INTO LPanelMacros (IdLocalPanel, Name, IdAction) VALUES (?, 'Mic Open', ?)"),
          {localPanel, SqlValue(book, QStringLiteral("SELECT IdHwAction FROM Macros WHERE IdMacro = ?"), {macro.Id})});
  const int localKey = SqlValue(book, QStringLiteral("SELECT MAX(IdLine) FROM LPanelMacros")).toInt();
  // The row an access profile is applied to.
  QSqlTableModel lines(nullptr, book);
  lines.setTable(QStringLiteral("LogicLines"));
  // With manual submit, changes to the row stay in the model until submitAll() is called, so what
  // the access profile dialog does to its target is not written to the book by the model itself.
  lines.setEditStrategy(QSqlTableModel::OnManualSubmit);
  ASSERT_TRUE(lines.select());
  // Refers to row 0 of the model, so the model has to be filled by select() first and has to live
  // as long as the target. The caption below is only text to be displayed and does not choose the
  // row.
  TTableRowTarget row(lines, 0);
  const QString profileCaption = QStringLiteral("Logic line CD Player");

  ExpectEntries(
      "book window",
      {
          {"PhysicLine", [&] { e.PhysicLine(physic.Id); }, Is<TfmBookPhysicLine>("TfmBookPhysicLine"),
           Text(&TfmBookPhysicLine::edName), physic.Name},
          {"LogicLine", [&] { e.LogicLine(logic.Id); }, Is<TfmBookLogicLine>("TfmBookLogicLine"),
           Text(&TfmBookLogicLine::edName), logic.Name},
          {"IOResource", [&] { e.IOResource(io.Id); }, Is<TfmBooksIOResource>("TfmBooksIOResource"),
           Text(&TfmBooksIOResource::edName), io.Name},
          {"Macro", [&] { e.Macro(macro.Id); }, Is<TfmBookMacro>("TfmBookMacro"), Text(&TfmBookMacro::edName),
           macro.Name},
          {"Salvo", [&] { e.Salvo(salvo.Id); }, Is<TfmBookSalvo>("TfmBookSalvo"), Text(&TfmBookSalvo::edName),
           salvo.Name},
          {"CrossPoints", [&] { e.CrossPoints(); }, Is<TfmCrossPoints>("TfmCrossPoints")},
          {"Schedule", [&] { e.Schedule(schedule.Id, true, false); },
           Is<TfmLVCScheduleSettings>("TfmLVCScheduleSettings"), Text(&TfmLVCScheduleSettings::edName), schedule.Name},
          {"PanicFunction", [&] { e.PanicFunction(panic.Id); }, Is<TfmBookPanicFunction>("TfmBookPanicFunction"),
           Text(&TfmBookPanicFunction::edName), panic.Name},
          {"AlarmFunction", [&] { e.AlarmFunction(alarm.Id); }, Is<TfmBookAlarmFunction>("TfmBookAlarmFunction"),
           Text(&TfmBookAlarmFunction::edName), alarm.Name},
          {"SelectXYPanel", [&] { e.SelectXYPanel(); }, Is<TfmSelectXYPanel>("TfmSelectXYPanel"),
           [](QWidget* w) {
             // Collects the first column of the top-level items. If the window has no tree, the
             // loop is skipped and the empty result fails the comparison instead of crashing.
             QStringList names;
             const QTreeWidget* panels = static_cast<TfmSelectXYPanel*>(w)->findChild<QTreeWidget*>();
             for (int i = 0; panels && i < panels->topLevelItemCount(); ++i) names << panels->topLevelItem(i)->text(0);
             return names.join(QLatin1Char(','));
           },
           QStringLiteral("Spare XY Panel")},
          {"PositionXYPanel",
           [&] { e.PositionXYPanel(xyPanel.Id); },
           {},
           [&s](QWidget*) {
             // The book's XY panel module, which the setup program makes
             // with every book, on that panel.
             const TdmXYPanel* module = s.Book() ? s.Book()->XYPanelModule() : nullptr;
             // The call opens no window, so its effect is read from the module's current panel id
             // afterwards. Having no module gives a text of its own, which tells that case apart
             // from a wrong panel.
             return module ? QStringLiteral("on panel %1").arg(module->CurrentPanelId())
                           : QStringLiteral("no XY panel module");
           },
           QStringLiteral("on panel %1").arg(xyPanel.Id)},
          {"SetupXYPanel", [&] { e.SetupXYPanel(kernelXYPanel); }, Is<TfmSetupXYPanel>("TfmSetupXYPanel"),
           [](QWidget* w) { return static_cast<TfmSetupXYPanel*>(w)->lbName->text(); }, xyPanel.Name},
          {"TouchPanel", [&] { e.TouchPanel(touch.Id); }, Is<TfmTouch>("TfmTouch"),
           [](QWidget* w) {
             // Checks that the window was opened on the existing panel. An id that was not passed
             // on would show up here as a new panel, though the window class would still be right.
             return static_cast<TfmTouch*>(w)->NewPanel() ? QStringLiteral("a new panel") : QStringLiteral("the panel");
           },
           QStringLiteral("the panel")},
          {"CU", [&] { e.CU(cu.Id); }, Is<TfmBookCU>("TfmBookCU"), Text(&TfmBookCU::edName), cu.Name},
          {"RouterCrosspoints", [&] { e.RouterCrosspoints(); }, Is<TfmRouterCrosspoints>("TfmRouterCrosspoints")},
          {"LinesWizard", [&] { e.LinesWizard(); }, Is<TfmWizard>("TfmWizard")},
          {"InternationalSound", [&] { e.InternationalSound(); }, Is<TfmBookCUIS>("TfmBookCUIS")},
          {"ISTalkover", [&] { e.ISTalkover(); }, Is<TfmBookISTalkover>("TfmBookISTalkover")},
          {"CUPassword", [&] { e.CUPassword(); }, Is<TfmCUPassword>("TfmCUPassword")},
          {"LocalPanelMacro", [&] { e.LocalPanelMacro(localPanel, localKey); },
           Is<TfmBookLocalPanel>("TfmBookLocalPanel"), Text(&TfmBookLocalPanel::edName), QStringLiteral("Mic Open")},
          {"BookData", [&] { e.BookData(bdpWorkingGroup, false, group.Id); }, Is<TfmModBookData>("TfmModBookData"),
           Text(&TfmModBookData::edGroupName), group.Name},
          {"TouchPanelUser", [&] { e.TouchPanelUser(touch.Id); }, Is<TfmAddUserToTouchPanel>("TfmAddUserToTouchPanel")},
          {"AccessProfile", [&] { e.AccessProfile(row, 0, profileCaption, false); },
           Is<TfmAccessProfile>("TfmAccessProfile"),
           [](QWidget* w) { return static_cast<TfmAccessProfile*>(w)->lbHeader->text().section(QLatin1Char('\n'), 1); },
           profileCaption},
      });
}

// Every node of the setup program's tree opens its module in the main
// window, and every entry of its menu its window; a module's close hands
// the tree back for the next node.
TEST_F(SetupEntryPoints, TheMainWindowsTreeAndMenuReachTheirWindows) {
  ASSERT_TRUE(Start());
  const auto node = [&](int image) {
    // A fatal assertion returns from this lambda only, so a missing node fails its own row and the
    // remaining rows still run. Making the item current is enough to open its module, with no
    // click needed.
    return [this, image] {
      QTreeWidgetItem* item = window->FindNode(image);
      ASSERT_TRUE(item) << image;
      window->SystemTree->setCurrentItem(item);
    };
  };
  // The module the node opened, closed again.
  const auto module = [&](QWidget*) {
    TSetupModule* open = window->Module();
    // The name has to be taken before CloseModule(), after which the module may no longer exist.
    const QString name = ClassOf(open);
    if (open) open->CloseModule();
    // Objects released with deleteLater() are destroyed only when control returns to a suitable
    // event loop, which does not happen between two rows. Delivering those events here makes sure
    // the closed module is gone before the next node is selected.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return name;
  };
  ExpectEntries(
      "setup main window",
      {
          {"books node", node(TfmMainSetup::imgBooks), {}, module, QStringLiteral("talmaro::TfmTalmaroBooks")},
          {"active book node",
           node(TfmMainSetup::imgActiveBook),
           {},
           module,
           QStringLiteral("talmaro::TBookWindowModule")},
          {"system node", node(TfmMainSetup::imgSystem), {}, module, QStringLiteral("talmaro::TfmTalmaroSystem")},
          {"security node", node(TfmMainSetup::imgSecurity), {}, module, QStringLiteral("talmaro::TfmSecurity")},
          {"backup node", node(TfmMainSetup::imgBackup), {}, module, QStringLiteral("talmaro::TfmBackupConfig")},
          {"Action3", [&] { window->Action3->trigger(); }, Is<TfmAbout>("TfmAbout")},
          {"ChangeUser1", [&] { window->ChangeUser1->trigger(); }, Is<TfmLogon>("TfmLogon")},
      });
}

// --- TalmaroLVC -----------------------------------------------------------------------------------

class LvcEntryPoints : public MainLVCConnectedTest {
 public:
  // Whether the controller received the execution of that action.
  QString Executed(int action) {
    // Actions are matched as four upper-case hex digits: action 26 becomes "1a", is padded to
    // "001a" and raised to "001A". A number above FFFF is not cut and gives a longer prefix.
    const QByteArray prefix = QByteArray::number(action, 16).rightJustified(4, '0').toUpper();
    // The command reaches the simulated controller some time after the call returns, so the
    // received list is looked at repeatedly. One EXEC whose fields begin with the action is
    // enough; what follows the number is not checked.
    const bool sent = WaitUntil([&] {
      for (const QByteArray& fields : Received("EXEC"))
        if (fields.toUpper().startsWith(prefix)) return true;
      return false;
    });
    return sent ? QStringLiteral("executed") : QStringLiteral("not executed");
  }
};

// Whether a logic line picker shows its filter.
QString Filter(QWidget* w) {
  // isVisible() is true only while the window itself is on screen, so this has to be read with the
  // picker open. The two callers expect different answers: SelectLogicLines hides the filter, and
  // the grid's PickLines shows it.
  return static_cast<TfmSelectLogicLine*>(w)->paFilter->isVisible() ? QStringLiteral("filter shown")
                                                                    : QStringLiteral("filter hidden");
}
// What a gain window holds: crosspoint frames, or line frames.
QString GainFrames(QWidget* w) {
  auto* gain = dynamic_cast<TfmLVCGain*>(w);
  // Tested first, since a window without frames would otherwise fall through to "line gains" and
  // pass as a correctly filled one.
  if (gain->FrameCount() == 0) return QStringLiteral("no frames");
  // One crosspoint frame anywhere among the descendants decides it. The dynamic_cast does the
  // sorting because the search goes through widgets of every class.
  for (QWidget* frame : gain->findChildren<QWidget*>())
    if (dynamic_cast<TfrCrossPointGain*>(frame)) return QStringLiteral("crosspoint gains");
  return QStringLiteral("line gains");
}
// Whether a DSP editor lists the presets of the session's book.
QString DspPresets(QWidget* w) {
  return static_cast<TfmDSPSetting*>(w)->PresetForm() ? QStringLiteral("the book's presets")
                                                      : QStringLiteral("no presets");
}

TEST_F(LvcEntryPoints, TheOperatorWindowsReachEveryEditorAndDialog) {
  // StartConnected() uses fatal assertions, which end only that function. The macro ends this test
  // as well, so nothing below runs without a connected window.
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  const QSqlDatabase book = window->SQLEngine()->ConnBook();
  // These are hardware ids, which the gain, DSP and crosspoint calls take. The customise dialog
  // further down works with logic line ids, fetched with LineId() instead.
  const int in = LineHwId(QStringLiteral("CD Player")), out = LineHwId(QStringLiteral("Studio Monitor"));
  TdmLVCStatus* live = window->LVCStatus();
  // Sends a crosspoint between the two lines before the windows are opened on that pair. The test
  // stops if it cannot be sent, as the later checks of the pair would then start from another
  // state.
  ASSERT_TRUE(live->SendCrosspoints({live->BuildCrosspointRecords(in, out, true)}));
  const TRow schedule = RowOf(book, QStringLiteral("SELECT IdSchedule, Name FROM Schedule WHERE Name = ?"),
                              {QString::fromLatin1(demo::ScheduleName)});
  ExpectEntries(
      "operator program",
      {
          {"SelectLogicLines", [&] { SelectLogicLines(window, {1}); }, Is<TfmSelectLogicLine>("TfmSelectLogicLine"),
           Filter, QStringLiteral("filter hidden")},
          {"OpenScheduleDialog (settings)",
           [&] { OpenScheduleDialog(TScheduleDialog::Settings, schedule.Id, true, false); },
           Is<TfmLVCScheduleSettings>("TfmLVCScheduleSettings"), Text(&TfmLVCScheduleSettings::edName), schedule.Name},
          {"OpenScheduleDialog (status)",
           [&] { OpenScheduleDialog(TScheduleDialog::Status, schedule.Id, true, false); },
           Is<TfmScheduleStatus>("TfmScheduleStatus")},
      });

  // The equaliser's question ("All layers process configuration will be
  // lost!") is answered Yes by the scripted dialogs.
  auto* list = qobject_cast<TfmLVCConnection*>(window->OpenConnectionList());
  // The cast makes sure the child window is a connections list. It stays open after its own table,
  // because the RefreshOtherViews row below watches it from the logical grid.
  ASSERT_TRUE(list);
  ExpectEntries("connections list",
                {
                    {"ShowGainControl", [&] { list->Editors.ShowGainControl(in, out); }, Is<TfmLVCGain>("TfmLVCGain"),
                     GainFrames, QStringLiteral("crosspoint gains")},
                    {"EditDsp", [&] { list->Editors.EditDsp(deEQ, in, -1); }, Is<TfmDSPSetting>("TfmDSPSetting"),
                     DspPresets, QStringLiteral("the book's presets")},
                    {"ShowPhysical", [&] { list->ShowPhysical(in, out); },
                     Is<TfmLVCPhysicalConnection>("TfmLVCPhysicalConnection")},
                });

  auto* xy = qobject_cast<TfmLVCLogicalXY*>(window->OpenLogicalXYView());
  ASSERT_TRUE(xy);
  const TXYServices& s = xy->Services;
  // One line on each side, identified by logic line id with the other fields left empty. Keeping
  // the two sides different lets the customise check notice inputs and outputs that were swapped.
  QList<TXYLine> inputs{TXYLine{LineId(QStringLiteral("CD Player")), {}, {}, 0}};
  QList<TXYLine> outputs{TXYLine{LineId(QStringLiteral("Studio Monitor")), {}, {}, 0}};
  const auto hwAction = [&](const QString& sql, const char* name) {
    return SqlValue(book, sql, {QString::fromLatin1(name)}).toInt();
  };
  // A salvo is run through the hardware action in its take column, not through its own row id, and
  // the macro below likewise through IdHwAction. The same numbers are what Executed() looks for at
  // the controller.
  const int salvoTake = hwAction(QStringLiteral("SELECT IdHwActionTake FROM Salvos WHERE Name = ?"), demo::SalvoName);
  const int macroAction = hwAction(QStringLiteral("SELECT IdHwAction FROM Macros WHERE Name = ?"), demo::MacroName);
  // The connections list counts its refreshes.
  int refreshes = 0;
  // Wraps the existing callback instead of replacing it. The capture copies the old function
  // before the assignment takes place, so previous is the former handler and not this lambda
  // calling itself.
  list->List.Refreshed = [&refreshes, previous = list->List.Refreshed] {
    ++refreshes;
    if (previous) previous();
  };
  ExpectEntries("logical crosspoint grid",
                {
                    {"ShowGainControl", [&] { xy->Logic.Editors.ShowGainControl(in, -1); },
                     Is<TfmLVCGain>("TfmLVCGain"), GainFrames, QStringLiteral("line gains")},
                    {"EditDsp", [&] { xy->Logic.Editors.EditDsp(deEQ, in, -1); }, Is<TfmDSPSetting>("TfmDSPSetting"),
                     DspPresets, QStringLiteral("the book's presets")},
                    {"ShowCustomize", [&] { xy->ShowCustomize(inputs, outputs); }, Is<TfmLVCConfigXY>("TfmLVCConfigXY"),
                     [](QWidget* w) {
                       // Writes the ids as inputs, a ">" and outputs. For input id 3 and output id
                       // 7 this gives "3 > 7", the form of the expected text, so a missing, extra
                       // or swapped line changes the result.
                       const TXYLineLists& lists = static_cast<TfmLVCConfigXY*>(w)->Lists;
                       QStringList ids;
                       for (const TXYLine& l : lists.Inputs.Rows) ids << QString::number(l.IdLogicLine);
                       ids << QStringLiteral(">");
                       for (const TXYLine& l : lists.Outputs.Rows) ids << QString::number(l.IdLogicLine);
                       return ids.join(QLatin1Char(' '));
                     },
                     QStringLiteral("%1 > %2").arg(inputs[0].IdLogicLine).arg(outputs[0].IdLogicLine)},
                    {"ExecuteSalvo",
                     [&] { s.ExecuteSalvo(salvoTake, false, true); },
                     {},
                     [&](QWidget*) { return Executed(salvoTake); },
                     QStringLiteral("executed")},
                    {"ExecuteMacro",
                     [&] { s.ExecuteMacro(macroAction, true); },
                     {},
                     [&](QWidget*) { return Executed(macroAction); },
                     QStringLiteral("executed")},
                    {"RefreshOtherViews",
                     [&] {
                       // Clears what earlier rows may have counted, so that the expected 1 stands
                       // for this call alone.
                       refreshes = 0;
                       // Puts the last refresh further back than the interval, so that the list is
                       // due again. With a clock at 5000 and an interval of 100 it becomes 4899,
                       // which makes 101 elapsed. Without this, a refresh shortly before could
                       // keep the list from refreshing now.
                       list->List.LastRefresh = list->List.Clock() - list->List.Interval - 1;
                       s.RefreshOtherViews(xy);
                     },
                     {},
                     [&](QWidget*) { return QStringLiteral("%1 list refresh").arg(refreshes); },
                     QStringLiteral("1 list refresh")},
                    {"ShowPanic", [&] { s.ShowPanic(xy); }, Is<TfmLVCPanic>("TfmLVCPanic"),
                     [](QWidget* w) {
                       // Joins the names of all functions the window holds, so the row passes only
                       // if the demo function is there and is the only one.
                       QStringList names;
                       for (const TPanicFunction& f : static_cast<TfmLVCPanic*>(w)->Functions) names << f.Name;
                       return names.join(QLatin1Char(','));
                     },
                     QString::fromLatin1(demo::PanicName)},
                    {"ShowPhysicXY", [&] { s.ShowPhysicXY(xy, in, true, out); }, Is<TfmPhysicalXY>("TfmPhysicalXY")},
                    {"ShowLayerCfg (multiplexer)",
                     [&] { s.ShowLayerCfg(xy, LineHwId(QStringLiteral("Codec Link")), false, false, true); },
                     Is<TfmPhysicLayerCfg>("TfmPhysicLayerCfg")},
                    {"ShowLayerCfg (data line)",
                     [&] { s.ShowLayerCfg(xy, LineHwId(QStringLiteral("Data In")), true, false, true); },
                     Is<TfmLVCBoardMPXConfig>("TfmLVCBoardMPXConfig")},
                    {"PickLines", [&] { s.PickLines(xy, {1}); }, Is<TfmSelectLogicLine>("TfmSelectLogicLine"), Filter,
                     QStringLiteral("filter shown")},
                });
}

// Every menu entry, tool-bar button and status-bar lamp of the operator's
// main window reaches its handler: each opens its window (the child window
// then in front, or the modal dialog), shows or hides its panel, or does
// its work on the desktop.
TEST_F(LvcEntryPoints, TheMainWindowsEntriesReachTheirWindows) {
  ASSERT_NO_FATAL_FAILURE(StartConnected());
  window->resize(1400, 1000);
  // Makes the Call for a named entry. The action is looked up when the row runs, not when the
  // table is built, and the assertions end only that call, so a missing entry fails its own row.
  const auto trigger = [&](const char* entry) {
    return [this, entry] {
      ASSERT_TRUE(window) << "the main window is gone before " << entry;
      QAction* action = window->Entry(QLatin1String(entry));
      ASSERT_TRUE(action) << entry;
      // trigger() does nothing on a disabled action, which would look like an entry without a
      // handler. This gives that case a failure of its own.
      ASSERT_TRUE(action->isEnabled()) << entry;
      action->trigger();
    };
  };
  // The child window in front.
  const auto front = [&](QWidget*) {
    // Reads which child window is active after the call. In the table, neighbouring rows that use
    // this expect different classes, so an entry that does nothing leaves the previous window in
    // front and fails.
    QMdiSubWindow* frame = window->MDIArea->activeSubWindow();
    return ClassOf(frame ? frame->widget() : nullptr);
  };
  const auto child = [](const char* name) -> QString { return QStringLiteral("talmaro::") + QLatin1String(name); };
  const auto shown = [](QWidget* panel) {
    // The panel pointer is captured when the table is built, so these panels have to exist by then
    // and stay the same objects until their rows run.
    return [panel](QWidget*) { return panel->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"); };
  };
  const auto frames = [&](QWidget*) {
    QStringList states;
    for (QMdiSubWindow* f : window->MDIArea->subWindowList())
      states << (f->isMinimized() ? QStringLiteral("minimised") : QStringLiteral("open"));
    // Reduces the list to the distinct states: three minimised windows give "minimised", while a
    // mix gives both words joined by a comma and matches none of the expected texts. No child
    // windows at all gives "none".
    states.removeDuplicates();
    return states.isEmpty() ? QStringLiteral("none") : states.join(QLatin1Char(','));
  };
  const auto clickAlarmLamp = [&] {
    // The alarm has to be active before the click. The lamp's place is then taken from the status
    // bar's own layout, so the test does not depend on fixed coordinates.
    window->SetAlarmActive(true);
    const QPoint lamp = window->StatusBar->PanelRect(spAlarm).center();
    // Tells the status bar where the pointer is before the click, since a synthetic click is not
    // preceded by the mouse movement a user would make.
    window->StatusBar->StatusBarMouseMove(lamp);
    QTest::mouseClick(window->StatusBar, Qt::LeftButton, {}, lamp);
  };
  // Triggering a checkable entry flips it, so each one starts unchecked and its row has to turn it
  // on. The panels are then hidden directly as well, so "shown" can only come from the row's own
  // trigger and not from the state at start.
  for (const char* panel : {"mnToolbar", "mnViewConn", "mnPrgBtn", "DSPUsage", "mnAux"})
    window->Entry(QLatin1String(panel))->setChecked(false);
  for (QWidget* panel : {static_cast<QWidget*>(window->tbMain), window->pnConnection, window->pnProgButtons,
                         static_cast<QWidget*>(window->pnDSPLoad), window->pnDebug})
    panel->hide();
  // "Save configuration into frame" and "Load ..." are not confirmed: each
  // gets its own No as it is asked, whatever other box came before it.
  const auto declined = [&](const char* entry) {
    return [trigger, entry] {
      // Assigning replaces the whole list, so answers left over from earlier rows cannot be used
      // up by this question.
      Script().answers = {mrNo};
      trigger(entry)();
    };
  };

  // The order of the rows matters. The first ones open the child windows that the minimise, tile
  // and cascade rows arrange; those come before the rows that close one window and then the rest;
  // the reconnect still needs a running main window, and tbExit closes it, so it stays last.
  ExpectEntries(
      "main window",
      {
          {"miNewLogicalXY", trigger("miNewLogicalXY"), {}, front, child("TfmLVCLogicalXY")},
          {"miNewVuStatus", trigger("miNewVuStatus"), {}, front, child("TfmLVCVUsStatus")},
          {"miNewConnectionList", trigger("miNewConnectionList"), {}, front, child("TfmLVCConnection")},
          {"miNewConnectionPanel", trigger("miNewConnectionPanel"), {}, front, child("TfmLVCConnectionPanel")},
          {"miNewSchedule", trigger("miNewSchedule"), {}, front, child("TfmLVCSchedule")},
          {"miNewAlarm", trigger("miNewAlarm"), {}, front, child("TfmLVCAlarm")},
          {"miNewLog", trigger("miNewLog"), {}, front, child("TfmLVCLog")},
          {"tbXYWindow", trigger("tbXYWindow"), {}, front, child("TfmLVCLogicalXY")},
          {"tbVuStatus", trigger("tbVuStatus"), {}, front, child("TfmLVCVUsStatus")},
          {"tbConnectionList", trigger("tbConnectionList"), {}, front, child("TfmLVCConnection")},
          {"tbConnectionPanel", trigger("tbConnectionPanel"), {}, front, child("TfmLVCConnectionPanel")},
          {"tbSchedules", trigger("tbSchedules"), {}, front, child("TfmLVCSchedule")},
          {"tbAlarms", trigger("tbAlarms"), {}, front, child("TfmLVCAlarm")},
          {"tbLog", trigger("tbLog"), {}, front, child("TfmLVCLog")},
          {"mnScheduleLVC", trigger("mnScheduleLVC"), {}, front, child("TfmLVCScheduleView")},
          {"mnActiveVU", trigger("mnActiveVU"), {}, front, child("TfmActiveVuMeters")},
          {"mnActiveProcesses", trigger("mnActiveProcesses"), {}, front, child("TfmActiveProcesses")},
          {"mnCardChanges", trigger("mnCardChanges"), {}, front, child("TfmCardChangesView")},
          {"mnGpiosLog", trigger("mnGpiosLog"), {}, front, child("TfmLVCGPIOsLog")},
          {"alarm lamp", clickAlarmLamp, {}, front, child("TfmLVCAlarm")},
          {"mnToolbar", trigger("mnToolbar"), {}, shown(window->tbMain), QStringLiteral("shown")},
          {"mnViewConn", trigger("mnViewConn"), {}, shown(window->pnConnection), QStringLiteral("shown")},
          {"mnPrgBtn", trigger("mnPrgBtn"), {}, shown(window->pnProgButtons), QStringLiteral("shown")},
          {"DSPUsage", trigger("DSPUsage"), {}, shown(window->pnDSPLoad), QStringLiteral("shown")},
          {"mnAux", trigger("mnAux"), {}, shown(window->pnDebug), QStringLiteral("shown")},
          {"miOpen", trigger("miOpen"), Is<TfmLVCViews>("TfmLVCViews")},
          {"miSave", trigger("miSave"), Is<TfmLVCSaveView>("TfmLVCSaveView")},
          {"tbProgButtons", trigger("tbProgButtons"), Is<TfmViewButtons>("TfmViewButtons")},
          {"tbPanic", trigger("tbPanic"), Is<TfmLVCPanic>("TfmLVCPanic")},
          {"miChangeUser", trigger("miChangeUser"), Is<TfmLogon>("TfmLogon")},
          {"miSavecfg",
           declined("miSavecfg"),
           {},
           [](QWidget*) { return Script().shown.empty() ? QString() : Script().shown.back().text; },
           QStringLiteral("All Frame views will be overwrited. Really save configuration into frame?")},
          {"miLoadcfg",
           declined("miLoadcfg"),
           {},
           [](QWidget*) { return Script().shown.empty() ? QString() : Script().shown.back().text; },
           QStringLiteral("All Local views will be lost. Close program needed. Really load configuration "
                          "from frame?")},
          {"miMinimizeAll", trigger("miMinimizeAll"), {}, frames, QStringLiteral("minimised")},
          {"miArrangeIcons", trigger("miArrangeIcons"), {}, frames, QStringLiteral("minimised")},
          {"miTileHorizontal", trigger("miTileHorizontal"), {}, frames, QStringLiteral("open")},
          {"miTileVertical", trigger("miTileVertical"), {}, frames, QStringLiteral("open")},
          {"miCascade", trigger("miCascade"), {}, frames, QStringLiteral("open")},
          {"miClose1",
           [&] {
             ASSERT_TRUE(window) << "the main window is gone";
             // Counted just before the trigger, because the number of child windows depends on
             // which earlier rows opened a new one and which brought an existing one to the front.
             const qsizetype open = window->MDIArea->subWindowList().size();
             trigger("miClose1")();
             // A closed child window is deleted later by a posted event. Without delivering it
             // here, the list could still contain the window and the count below would not have
             // dropped by one.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             EXPECT_EQ(window->MDIArea->subWindowList().size(), open - 1);
           },
           {}},
          {"miCloseAll1", trigger("miCloseAll1"), {}, frames, QStringLiteral("none")},
          {"Refresh1",
           [&] {
             // Empties the record first, so that traffic from before the refresh cannot pass for
             // the new connection's.
             sim->ClearReceived();
             trigger("Refresh1")();
           },
           {},
           [&](QWidget*) {
             // Both conditions are needed: the link state alone could still be the connected state
             // from before the refresh, and received data alone does not show that the connection
             // was completed.
             return WaitUntil([&] { return window->LinkState() == lsConnected && !sim->Received().empty(); })
                        ? QStringLiteral("reconnected")
                        : QStringLiteral("not reconnected");
           },
           QStringLiteral("reconnected")},
          {"tbExit",
           trigger("tbExit"),
           {},
           [&](QWidget*) { return window && window->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"); },
           QStringLiteral("closed")},
      });
}

}  // namespace
}  // namespace talmaro::test
