// The schedule windows of the operator program on demo data, offscreen:
// the task editor (a new task, loading each kind of action, the saving
// rules, the priority cap, the validation messages), the schedule list
// window (alarm timers left out, the two view buttons through the one
// dialog entry point, nothing on an empty list) and the schedule view
// inside the main window, taken out of it and put back.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "common/HexCodec.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCSchedule.h"
#include "control/views/uLVCScheduleView.h"
#include "control/views/uLVCTask.h"
#include "control/views/udmLVCDatabase.h"
#include "database/SecurityObjects.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "support/LayoutFindings.h"
#include "support/ModalGuard.h"

namespace talmaro::test {
namespace {

// Salvo and macro action numbers and GPO numbers of the demo data.
constexpr int kTake = 1, kRelease = 2, kMacro = 3;

class ScheduleWindows : public MainLVCTest {
 public:
  TLvcSession& Session() { return window->Session(); }
  static TTask MakeTask(int action, const QByteArray& text = {}) {
    TTask task(1);
    task.Action = static_cast<std::uint16_t>(action);
    task.ActionText = text;
    task.Priority = 9;
    task.Conflict = 2;
    task.SetStart(QDateTime(QDate(2027, 2, 3), QTime(4, 5, 6)));
    return task;
  }
};

// An operator of the lowest priority has no other to choose: the task's
// priority shows read-only and takes no focus.
TEST_F(ScheduleWindows, ATaskOfTheLowestPriorityShowsItReadOnly) {
  ASSERT_TRUE(Start());
  TAccessProfile& user = *Session().Security->CurrentSecurity->User;
  const int own = user.OperatePriority;
  user.OperatePriority = 1;
  TTask task = MakeTask(kMacro);
  task.Priority = 1;
  {
    TfmLVCTask dialog(Session(), task, window);
    dialog.show();
    EXPECT_TRUE(dialog.spPriority->isReadOnly());
    EXPECT_EQ(dialog.spPriority->value(), 1);
    QTest::mouseClick(dialog.spPriority, Qt::LeftButton);
    EXPECT_FALSE(dialog.spPriority->hasFocus());
    EXPECT_EQ(LayoutFindings(dialog), "");
  }
  user.OperatePriority = own;
}

TEST_F(ScheduleWindows, NewTaskOpensOnTheCrosspointPageAnHourAhead) {
  ASSERT_TRUE(Start());
  std::unique_ptr<TTask> created;
  QString page;
  int connect = -1, protect = -1, priority = -1;
  QDateTime start;
  ExpectModal<TfmLVCTask>();
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfmLVCTask*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    page = QString::number(dialog->pgAction->currentIndex());
    connect = dialog->rgCrossAction->checkedId();
    protect = dialog->rgProt->checkedId();
    priority = dialog->spPriority->value();
    start = QDateTime(dialog->dtpStartDate->date(), dialog->dtpStartTime->time());
    dialog->reject();
  });
  const QDateTime before = QDateTime::currentDateTime();
  EXPECT_FALSE(ShowTaskEditor(Session(), nullptr, &created, window));
  ASSERT_TRUE(created);
  EXPECT_EQ(page, "0");
  EXPECT_EQ(connect, 1);  // Connect
  EXPECT_EQ(protect, 2);  // No Change
  EXPECT_EQ(priority, UserOperatePriority(Session()));
  EXPECT_EQ(created->Origin, toUserDefined);
  EXPECT_NEAR(before.secsTo(start), 3600, 5);
}

TEST_F(ScheduleWindows, TaskEditorLoadsEachKindOfAction) {
  ASSERT_TRUE(Start());
  const int in = LineId("CD Player"), out = LineId("Studio Monitor");
  QByteArray crosspoint = "01" + HexText(LineHwId("CD Player"), 4) + HexText(LineHwId("Studio Monitor"), 4) + "0001";
  struct Case {
    const char* what;
    int action;
    QByteArray text;
    int page;
    QString selected;  // the entry of the page's combo
    int sense;         // rbConnected 0 / rbDisconnected 1
  } cases[] = {
      {"salvo take", kTake, {}, tpSalvo, "Morning Show", 0},
      {"salvo release through the take", kRelease, {}, tpSalvo, "Morning Show", 1},
      {"macro", kMacro, {}, tpMacro, "Show Start", 0},
      {"crosspoint text", 0, crosspoint, tpCrosspoint, "CD Player", 0},
      {"GPO text", 0,
       "0001010064"
       "01",
       tpGpo, "Studio Bell", 0},
  };
  for (const Case& c : cases) {
    TTask task = MakeTask(c.action, c.text);
    TfmLVCTask dialog(Session(), task, window);
    EXPECT_EQ(dialog.pgAction->currentIndex(), c.page) << c.what;
    const TTaskEntries e = dialog.Entries();
    switch (c.page) {
      case tpSalvo:
        EXPECT_EQ(dialog.cbSalvo->currentText(), c.selected) << c.what;
        EXPECT_EQ(dialog.rgSalvoSense->checkedId(), c.sense) << c.what;
        break;
      case tpMacro:
        EXPECT_EQ(dialog.cbMacro->currentText(), c.selected) << c.what;
        break;
      case tpCrosspoint:
        EXPECT_EQ(e.InputLine, in) << c.what;
        EXPECT_EQ(e.OutputLine, out) << c.what;
        EXPECT_EQ(dialog.rgCrossAction->checkedId(), 0);
        EXPECT_EQ(dialog.rgProt->checkedId(), 1);
        break;
      case tpGpo:
        EXPECT_EQ(dialog.cbGPO->currentText(), c.selected) << c.what;
        EXPECT_EQ(dialog.rgActivation->checkedId(), 1);
        EXPECT_EQ(dialog.seDuration->value(), 100);
        EXPECT_EQ(dialog.rgState->checkedId(), 1);
        break;
    }
    EXPECT_EQ(dialog.rgConflict->checkedId(), 2) << c.what;
    EXPECT_EQ(dialog.dtpStartDate->date(), QDate(2027, 2, 3));
  }
}

TEST_F(ScheduleWindows, TaskEditorSavingRules) {
  ASSERT_TRUE(Start());
  // A disconnecting salvo stores the take + 1; the first scheduled moment
  // becomes the expected one; the priority is capped at the user's.
  TTask salvo = MakeTask(kTake);
  salvo.Priority = 40;
  {
    TfmLVCTask dialog(Session(), salvo, window);
    dialog.rgSalvoSense->button(1)->setChecked(true);
    dialog.dtpStartTime->setTime(QTime(7, 0));
    ASSERT_TRUE(dialog.TryAccept());
  }
  EXPECT_EQ(salvo.Action, kTake + 1);
  EXPECT_TRUE(salvo.ActionText.isEmpty());
  EXPECT_EQ(salvo.EndText, "030227040506");
  EXPECT_EQ(salvo.StartText, "030227070000");
  EXPECT_LE(salvo.Priority, UserOperatePriority(Session()));

  // A GPO task keeps its action; time, conflict and priority change.
  TTask gpo = MakeTask(0, "000101006401");
  {
    TfmLVCTask dialog(Session(), gpo, window);
    dialog.rgConflict->button(0)->setChecked(true);
    dialog.spPriority->setValue(1);
    ASSERT_TRUE(dialog.TryAccept());
  }
  EXPECT_EQ(gpo.ActionText, "000101006401");
  EXPECT_EQ(gpo.Conflict, 0);
  EXPECT_EQ(gpo.Priority, 1);

  // A crosspoint saved from the lines chosen.
  TTask cross = MakeTask(kMacro);
  {
    TfmLVCTask dialog(Session(), cross, window);
    dialog.rgAction->button(tpCrosspoint)->click();
    ASSERT_GT(dialog.cbInputLogicline->count(), 0);
    ASSERT_GT(dialog.cbOutputLogicline->count(), 0);
    dialog.rgCrossAction->button(2)->setChecked(true);
    ASSERT_TRUE(dialog.TryAccept());
  }
  EXPECT_EQ(cross.Action, 0);
  EXPECT_EQ(cross.ActionText.left(2), "01");
  EXPECT_EQ(cross.ActionText.size(), 14) << "no change: no layer pairs";

  // Nothing chosen: the dialog stays open with its message.
  TTask empty = MakeTask(kMacro);
  TfmLVCTask dialog(Session(), empty, window);
  dialog.cbMacro->setCurrentIndex(-1);
  EXPECT_FALSE(dialog.TryAccept());
  EXPECT_EQ(dialog.LastMessage, "You must indicate all data!");
  EXPECT_EQ(empty.Action, kMacro);
}

TEST(TaskEntries, ValidationMessages) {
  struct Case {
    int page, in, out, salvo, macro, gpo, duration;
    bool dated;
    const char* message;
  } cases[] = {
      {tpCrosspoint, 1, 2, 0, 0, -1, 0, true, ""},
      {tpCrosspoint, 1, 0, 0, 0, -1, 0, true, "You must indicate all data!"},
      {tpSalvo, 0, 0, 0, 0, -1, 0, true, "You must indicate all data!"},
      {tpMacro, 0, 0, 0, 3, -1, 0, true, ""},
      {tpGpo, 0, 0, 0, 0, 4, 0, true, "You must indicate all data!"},  // no duration
      {tpGpo, 0, 0, 0, 0, 4, 10, true, ""},
      {tpMacro, 0, 0, 0, 3, -1, 0, false, "You must indicate date!"},
  };
  for (const Case& c : cases) {
    TTaskEntries e;
    e.Page = c.page;
    e.InputLine = c.in;
    e.OutputLine = c.out;
    e.SalvoAction = c.salvo;
    e.MacroAction = c.macro;
    e.GpoResource = c.gpo;
    e.Duration = c.duration;
    if (c.dated) e.StartDate = QDate(2027, 1, 1);
    EXPECT_EQ(ValidateTaskEntries(e), QString::fromLatin1(c.message)) << c.page;
  }
}

TEST_F(ScheduleWindows, ScheduleListOpensTheDialogsThroughOneEntryPoint) {
  ASSERT_TRUE(Start());
  // An alarm timer never appears; a schedule without object is listed.
  ExecSql(window->SQLEngine()->ConnBook(),
          "INSERT INTO Schedule (Name, Alias, isAlarm, IdObject) VALUES ('Alarm timer', 'a', -1, NULL), "
          "('Loose', 'l', 0, 999)");
  QList<QString> opened;
  const TScheduleDialogOpener previous =
      SetScheduleDialogOpener([&](TScheduleDialog which, int id, bool readOnly, bool asAlarm) {
        opened << QStringLiteral("%1 %2 %3 %4")
                      .arg(which == TScheduleDialog::Settings ? "settings" : "status")
                      .arg(id)
                      .arg(readOnly)
                      .arg(asAlarm);
      });
  window->Entry(QStringLiteral("miNewSchedule"))->trigger();
  TfmLVCSchedule* list = nullptr;
  for (QWidget* w : window->ViewForms())
    if (auto* found = qobject_cast<TfmLVCSchedule*>(w)) list = found;
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->windowTitle().startsWith("Schedule View"));
  QStringList names;
  for (const auto& r : list->Model.Rows()) names << r.Name;
  EXPECT_EQ(names, QStringList({QString::fromLatin1(demo::ScheduleName), QString::fromLatin1(demo::DailyScheduleName),
                                QString::fromLatin1(demo::MonthlyScheduleName),
                                QString::fromLatin1(demo::WeeklyScheduleName), "Loose"}));
  EXPECT_EQ(list->Model.Rows()[4].IdObject, 0);
  EXPECT_EQ(list->Model.data(list->Model.index(0, 2)).toString(), "01/01/2026 06:00:00");
  const int id = list->Model.Rows()[0].IdSchedule;
  list->tbViewSettings->click();
  list->tbViewEventsClick();
  EXPECT_EQ(opened,
            QList<QString>({QStringLiteral("settings %1 1 0").arg(id), QStringLiteral("status %1 1 0").arg(id)}));

  // An empty list: the buttons do nothing.
  ExecSql(window->SQLEngine()->ConnBook(), "DELETE FROM Schedule");
  TfmLVCSchedule empty(Session());
  EXPECT_EQ(empty.Model.rowCount(), 0);
  empty.tbViewSettings->click();
  empty.tbViewEventsClick();
  EXPECT_EQ(opened.size(), 2);
  SetScheduleDialogOpener(previous);
}

// The list opens wide enough for every name, description and time read
// (the longest a schedule's name and description can be), within a
// 1280-pixel screen.
TEST_F(ScheduleWindows, ScheduleListOpensWithEveryTextWhole) {
  ASSERT_TRUE(Start());
  ExecSql(window->SQLEngine()->ConnBook(),
          "INSERT INTO Schedule (Name, Alias, isAlarm, IdObject) VALUES "
          "('Weekend outside broadcast feed', 'Remote truck line to studio 2', 0, NULL)");
  TfmLVCSchedule list(Session());
  list.show();
  ASSERT_EQ(list.Model.rowCount(), 5);
  EXPECT_EQ(LayoutFindings(list), "");
  EXPECT_LE(list.width(), 1280);
}

// The view buttons and the double click open the dialogs of the schedule
// chosen in the grid: the first, a middle and the last one.
TEST_F(ScheduleWindows, ScheduleListOpensTheChosenSchedule) {
  ASSERT_TRUE(Start());
  QList<int> opened;
  const TScheduleDialogOpener previous =
      SetScheduleDialogOpener([&](TScheduleDialog, int id, bool, bool) { opened << id; });
  TfmLVCSchedule list(Session());
  list.show();
  const int last = list.Model.rowCount() - 1;
  ASSERT_GE(last, 2);
  for (int row : {last, 1, 0}) {
    SCOPED_TRACE(row);
    const int id = list.Model.Rows()[static_cast<size_t>(row)].IdSchedule;
    list.cxgSchedule->setFocus();
    QTest::keyClick(list.cxgSchedule, Qt::Key_Home, Qt::ControlModifier);
    for (int n = 0; n < row; ++n) QTest::keyClick(list.cxgSchedule, Qt::Key_Down);
    opened.clear();
    list.tbViewSettings->click();
    list.tbViewEventsClick();
    Q_EMIT list.cxgSchedule->doubleClicked(list.cxgSchedule->currentIndex());
    EXPECT_EQ(opened, (QList<int>{id, id, id}));
  }
  SetScheduleDialogOpener(previous);
}

TEST_F(ScheduleWindows, ScheduleViewIsOneWindowOfTheMainWindow) {
  ASSERT_TRUE(Start());
  window->Entry(QStringLiteral("mnScheduleLVC"))->trigger();
  window->Entry(QStringLiteral("mnScheduleLVC"))->trigger();
  TfmLVCScheduleView* view = nullptr;
  int views = 0;
  for (QWidget* w : window->ViewForms())
    if (auto* found = qobject_cast<TfmLVCScheduleView*>(w)) {
      view = found;
      ++views;
    }
  ASSERT_TRUE(view);
  EXPECT_EQ(views, 1);
  // Offline there is no controller time: the test gives one, a weekday
  // morning of the demo schedule's year.
  const QDateTime monday(QDate(2026, 3, 9), QTime(5, 0));
  view->Logic().Clock = [&] { return monday; };
  view->Logic().ControllerClock = [&] { return monday; };
  QSignalSpy filled(&view->Logic(), &TScheduleViewLogic::GridChanged);
  view->Logic().ClockReceived(monday);
  ASSERT_TRUE(WaitUntil([&] { return filled.count() > 0; }));
  ASSERT_GE(view->grid->model()->rowCount(), 1);
  // The columns follow the occurrences read (here into an empty grid).
  const QAbstractItemView* grid = view->grid;
  for (int column = 0; column + 1 < grid->model()->columnCount(); ++column)
    EXPECT_GE(view->grid->columnWidth(column), grid->sizeHintForColumn(column)) << column;
  EXPECT_EQ(view->Logic().NextTime(), QDateTime(QDate(2026, 3, 9), QTime(6, 0)));
  EXPECT_TRUE(view->windowTitle().startsWith("Schedule View ["));
  view->grid->selectRow(0);
  EXPECT_TRUE(view->acPause->isEnabled());
  EXPECT_FALSE(view->acPending->isEnabled());
  // A failed fill keeps the rows and says why on the lamp and in the status.
  const int rows = view->grid->model()->rowCount();
  Q_EMIT view->Logic().FillFailed(QStringLiteral("disk gone"));
  EXPECT_EQ(view->lbWK->toolTip(), "disk gone");
  EXPECT_TRUE(view->lbStatus->text().contains("disk gone"));
  EXPECT_EQ(view->grid->model()->rowCount(), rows);
  // Closing joins the worker.
  QMdiSubWindow* frame = nullptr;
  for (QMdiSubWindow* f : window->findChildren<QMdiSubWindow*>())
    if (f->widget() == view) frame = f;
  ASSERT_TRUE(frame);
  QPointer<TfmLVCScheduleView> gone(view);
  frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
}

TEST_F(ScheduleWindows, ScheduleViewGoesOutsideTheMainWindowAndBack) {
  ASSERT_TRUE(Start());
  window->miCloseAll1Click();  // the demo default view's windows go
  const auto open = [&] {
    window->Entry(QStringLiteral("mnScheduleLVC"))->trigger();
    TfmLVCScheduleView* found = nullptr;
    for (QWidget* w : window->ViewForms())
      if (auto* v = qobject_cast<TfmLVCScheduleView*>(w)) found = v;
    return found;
  };
  QPointer<TfmLVCScheduleView> view(open());
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->IsChild());
  EXPECT_EQ(view->tbMaxMin->text(), "Outside LVC");

  // Outside: a free window of the main window's, no longer on the desktop,
  // still one of the operator's views.
  view->tbMaxMin->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->IsChild());
  EXPECT_TRUE(view->isWindow());
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->parentWidget(), window);
  EXPECT_EQ(view->tbMaxMin->text(), "Inside LVC");
  EXPECT_EQ(window->ViewForms().count(view.data()), 1);
  EXPECT_TRUE(window->findChildren<QMdiSubWindow*>().isEmpty()) << "the empty frame is gone";

  // The View menu's entry shows the same one where the operator put it:
  // still one view, still outside.
  EXPECT_EQ(open(), view.data());
  EXPECT_FALSE(view->IsChild());
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->tbMaxMin->text(), "Inside LVC");
  EXPECT_EQ(window->ViewForms().count(view.data()), 1);

  // A saved view's row of it puts it back inside, at the row's place.
  TViewForm row;
  row.IdFormStyle = vfsScheduleStatus;
  row.Name = view->windowTitle();
  row.Left = 20;
  row.Top = 10;
  row.Width = 500;
  row.Height = 300;
  row.State = vwsNormal;
  EXPECT_EQ(window->OpenViewForm(vfsScheduleStatus, &row), view.data());
  EXPECT_TRUE(view->IsChild());
  EXPECT_EQ(view->tbMaxMin->text(), "Outside LVC");
  auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->pos(), QPoint(20, 10));

  // Out again, and back by the "View Next Days" label.
  view->tbMaxMin->click();
  ASSERT_FALSE(view->IsChild());
  QTest::mouseClick(view->lbNextDays, Qt::LeftButton);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->IsChild());
  EXPECT_EQ(window->ViewForms().count(view.data()), 1);
  EXPECT_EQ(view->lbNextDays->text(), "View Next Days");

  // Closed while outside, the free window goes (its worker joined).
  view->tbMaxMin->click();
  ASSERT_FALSE(view->IsChild());
  view->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(view.isNull());
  // A new view opens afterwards.
  EXPECT_TRUE(open());
}

// A schedule window saved with a view comes back at the size it had, and
// shows its columns as it did: no sideways scroll bar it did not have. The
// schedule status view saved while outside comes back inside (a saved
// view puts it there) at its own size.
TEST_F(ScheduleWindows, ASavedScheduleWindowComesBackWithoutScrollingSideways) {
  ASSERT_TRUE(Start());
  window->resize(1400, 1000);
  const struct {
    const char* entry;
    const char* kind;
    bool outside;
  } cases[] = {{"miNewSchedule", "talmaro::TfmLVCSchedule", false},
               {"mnScheduleLVC", "talmaro::TfmLVCScheduleView", false},
               {"mnScheduleLVC", "talmaro::TfmLVCScheduleView", true}};
  const auto find = [&](const char* kind) -> QWidget* {
    QWidget* found = nullptr;
    for (QWidget* w : window->ViewForms())
      if (w->inherits(kind)) found = w;
    return found;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << (c.outside ? " outside" : ""));
    window->miCloseAll1Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->Entry(QString::fromLatin1(c.entry))->trigger();
    QWidget* view = find(c.kind);
    ASSERT_TRUE(view);
    if (c.outside) {
      static_cast<TfmLVCScheduleView*>(view)->tbMaxMin->click();
      ASSERT_TRUE(view->isWindow());
    }
    QApplication::processEvents();
    const QSize size = view->size();
    const auto sideways = [&] {
      const QTableView* grid = view->findChild<QTableView*>();
      return grid && grid->horizontalScrollBar()->isVisible();
    };
    const bool scrolled = sideways();
    const int id =
        window->Session().LvcDatabase->SaveView(QStringLiteral("Schedules"), window->CurrentView(), window->UserId);
    ASSERT_GT(id, 0);
    window->miCloseAll1Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window->RestoreView(id));
    QApplication::processEvents();
    view = find(c.kind);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->isWindow());
    EXPECT_EQ(view->size(), size);
    EXPECT_EQ(sideways(), scrolled);
  }
}

TEST(ScheduleViewAlone, WithoutADesktopStaysWhereItIs) {
  TLvcSession session;
  TfmLVCScheduleView view(session);
  EXPECT_FALSE(view.IsChild());
  EXPECT_EQ(view.tbMaxMin->text(), "Inside LVC");
  EXPECT_FALSE(view.tbMaxMin->isEnabled());
  view.MakeChild();
  EXPECT_FALSE(view.IsChild());
}

}  // namespace
}  // namespace talmaro::test
