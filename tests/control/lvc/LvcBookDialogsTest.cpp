// TalmaroLVC's windows reach the setup program's logic line picker and
// schedule dialogs through their entry points while the main window lives;
// afterwards the entry points answer what was installed before.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>

#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCSchedule.h"
#include "control/views/uLVCVuMeter.h"
#include "database/udmSQLEngine.h"
#include "setup/book/uLVCScheduleSettings.h"
#include "setup/book/uScheduleStatus.h"
#include "setup/book/uSelectLogicLine.h"

namespace talmaro::test {
namespace {

class LvcBookDialogs : public MainLVCTest {};

TEST_F(LvcBookDialogs, PickerAndScheduleDialogsOfTheBook) {
  int previousAsked = 0;
  SetSelectLogicLines([&](QWidget*, const QList<int>&) {
    ++previousAsked;
    return QList<int>{-5};
  });
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);

  // The picker: restricted to the types asked, filter hidden; the current
  // row is the answer.
  int firstOutput = -1;
  OnNextModal([&](QWidget* w) {
    auto* picker = qobject_cast<TfmSelectLogicLine*>(w);
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->paFilter->isVisible());
    ASSERT_GT(picker->grid->model()->rowCount(), 0);
    picker->grid->selectRow(0);
    firstOutput = picker->CurrentId();
    picker->btOK->click();
  });
  const QList<int> chosen = SelectLogicLines(window, {2});
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen.front(), firstOutput);
  EXPECT_EQ(SqlValue(window->SQLEngine()->ConnBook(), "SELECT IdLogicLineType FROM LogicLines WHERE IdLogicLine = ?",
                     {firstOutput})
                .toInt(),
            2);

  // The schedule dialogs, read-only from the operator's windows.
  const QVariant schedule = SqlValue(window->SQLEngine()->ConnBook(), "SELECT MIN(IdSchedule) FROM Schedule");
  ASSERT_FALSE(schedule.isNull());
  bool settingsShown = false, statusShown = false;
  OnNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<TfmLVCScheduleSettings*>(w);
    ASSERT_NE(dialog, nullptr);
    settingsShown = true;
    EXPECT_EQ(dialog->IdSchedule(), schedule.toInt());
    dialog->reject();
  });
  OpenScheduleDialog(TScheduleDialog::Settings, schedule.toInt(), true, false);
  OnNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<TfmScheduleStatus*>(w);
    ASSERT_NE(dialog, nullptr);
    statusShown = true;
    dialog->reject();
  });
  OpenScheduleDialog(TScheduleDialog::Status, schedule.toInt(), true, false);
  EXPECT_TRUE(settingsShown && statusShown);
  EXPECT_EQ(previousAsked, 0);

  // With the main window gone the earlier picker answers again.
  Close();
  EXPECT_EQ(SelectLogicLines(nullptr, {2}), QList<int>{-5});
  EXPECT_EQ(previousAsked, 1);
  SetSelectLogicLines({});
}

}  // namespace
}  // namespace talmaro::test
