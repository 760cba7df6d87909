// The alarm window on demo data against the simulated controller over TCP:
// the grid over the live alarm table, each switch asked and sent as
// SETALARMSTATUS with its state byte, No sending nothing, and an ALARM
// reply updating the open window. The alarm lamp of the status bar opens
// the alarm view, or brings the open one back.

#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

#include "common/HexCodec.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCAlarm.h"

namespace talmaro::test {
namespace {

class AlarmWindow : public MainLVCConnectedTest {
 public:
  TfmLVCAlarm* Open() {
    window->Entry(QStringLiteral("miNewAlarm"))->trigger();
    for (QWidget* w : window->ViewForms())
      if (auto* found = qobject_cast<TfmLVCAlarm*>(w)) return found;
    return nullptr;
  }
  int RowNamed(TfmLVCAlarm& form, const QString& name) {
    for (int row = 0; row < form.List.Count(); ++row)
      if (form.List.Row(row)->AlarmName == name) return row;
    return -1;
  }
  static QString Enabled(const TfmLVCAlarm& f) {
    return QStringLiteral("%1%2%3%4")
        .arg(f.btEnable->isEnabled() ? "E" : "-", f.btDisable->isEnabled() ? "D" : "-",
             f.btResume->isEnabled() ? "R" : "-", f.btPause->isEnabled() ? "P" : "-");
  }
};

TEST_F(AlarmWindow, SwitchesReachTheControllerAndRepliesTheWindow) {
  StartConnected();
  TfmLVCAlarm* form = Open();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Alarm Status View")));
  ASSERT_EQ(form->List.Count(), 2) << "the demo's two alarm functions";
  // It opens wide enough for every column, Enabled, Status and Alarm ON
  // included.
  EXPECT_GE(form->cxgAlarms->viewport()->width(), form->cxgAlarms->horizontalHeader()->length());
  const int row = RowNamed(*form, QStringLiteral("Transmitter Silence"));
  ASSERT_GE(row, 0);
  form->SetCurrentRow(row);
  const int hwEvent = form->List.Row(row)->IdHwEvent;
  EXPECT_EQ(Enabled(*form), "-D--") << "enabled, not on";

  // No sends nothing.
  sim->ClearReceived();
  Script().Reset();
  Script().answers = {mrNo};
  form->btDisable->trigger();
  EXPECT_EQ(Script().Texts(), QStringList{"Disable alarm?"});
  EXPECT_TRUE(form->List.Row(row)->IsEnabled);

  // Yes: the row changes and the controller gets the state byte.
  Script().answers = {mrYes};
  form->btDisable->trigger();
  ASSERT_TRUE(WaitForWord("SETALARMSTATUS"));
  EXPECT_EQ(Received("SETALARMSTATUS"), QList<QByteArray>{HexText(hwEvent, 4) + HexText(1, 2)});
  EXPECT_EQ(Enabled(*form), "E---");
  Script().answers = {mrYes};
  form->btEnable->trigger();
  ASSERT_TRUE(WaitForWord("SETALARMSTATUS", 2));
  EXPECT_EQ(Received("SETALARMSTATUS").value(1), HexText(hwEvent, 4) + HexText(0, 2));

  // The controller reports the alarm on: the open window shows it.
  sim->SendReply("ALARM", HexText(hwEvent, 4) + HexText(1, 2));
  ASSERT_TRUE(WaitUntil([&] { return form->List.AlarmOnStyle(RowNamed(*form, "Transmitter Silence")); }));
  form->SetCurrentRow(RowNamed(*form, "Transmitter Silence"));
  EXPECT_EQ(Enabled(*form), "-D-P");
  const QModelIndex onCell = form->cxgAlarms->model()->index(form->CurrentRow(), TLVCAlarmList::colAlarmOn);
  EXPECT_EQ(onCell.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));

  Script().answers = {mrYes};
  form->btPause->trigger();
  ASSERT_TRUE(WaitForWord("SETALARMSTATUS", 3));
  EXPECT_EQ(Received("SETALARMSTATUS").value(2), HexText(hwEvent, 4) + HexText(3, 2));
  EXPECT_TRUE(form->btResume->isEnabled());
  Script().answers = {mrYes};
  form->btResume->trigger();
  ASSERT_TRUE(WaitForWord("SETALARMSTATUS", 4));
  EXPECT_EQ(Received("SETALARMSTATUS").value(3), HexText(hwEvent, 4) + HexText(2, 2));
  EXPECT_FALSE(form->lbInitDelay->text().isEmpty()) << "the detail card shows the current alarm";
}

// The operator's main window offline; a person clicks the blinking alarm
// lamp (the mouse rests on it, then clicks).
class AlarmLamp : public MainLVCTest {
 public:
  void ClickLamp() {
    window->SetAlarmActive(true);
    const QPoint lamp = window->StatusBar->PanelRect(spAlarm).center();
    window->StatusBar->StatusBarMouseMove(lamp);
    QTest::mouseClick(window->StatusBar, Qt::LeftButton, {}, lamp);
  }
  QMdiSubWindow* Frame(QWidget* view) { return qobject_cast<QMdiSubWindow*>(view->parentWidget()); }
};

TEST_F(AlarmLamp, OpensTheAlarmViewOrBringsItBack) {
  ASSERT_TRUE(Start());
  const auto alarmViews = [&] {
    QList<QWidget*> out;
    for (QWidget* w : window->ViewForms())
      if (qobject_cast<TfmLVCAlarm*>(w)) out << w;
    return out;
  };
  ASSERT_TRUE(alarmViews().isEmpty());
  ClickLamp();
  ASSERT_EQ(alarmViews().size(), 1);
  QWidget* alarm = alarmViews().first();
  EXPECT_EQ(window->MDIArea->activeSubWindow(), Frame(alarm));
  EXPECT_EQ(alarm->windowTitle(), QStringLiteral("Alarm Status View 1"));

  // Minimised behind another view: the lamp brings the same one back.
  Frame(alarm)->showMinimized();
  window->Entry(QStringLiteral("miNewConnectionList"))->trigger();
  ASSERT_NE(window->MDIArea->activeSubWindow(), Frame(alarm));
  ClickLamp();
  ASSERT_EQ(alarmViews().size(), 1);
  EXPECT_EQ(alarmViews().first(), alarm);
  EXPECT_FALSE(Frame(alarm)->isMinimized());
  EXPECT_EQ(window->MDIArea->activeSubWindow(), Frame(alarm));

  // Closed with its own button, or with its frame's close box, the lamp
  // opens a new one.
  static_cast<TfmLVCAlarm*>(alarm)->tbClose->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alarmViews().isEmpty());
  ClickLamp();
  ASSERT_EQ(alarmViews().size(), 1);
  EXPECT_EQ(alarmViews().first()->windowTitle(), QStringLiteral("Alarm Status View 2"));
  Frame(alarmViews().first())->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alarmViews().isEmpty());
  ClickLamp();
  ASSERT_EQ(alarmViews().size(), 1);
  EXPECT_EQ(alarmViews().first()->windowTitle(), QStringLiteral("Alarm Status View 3"));
}

TEST_F(AlarmLamp, SaysSoToAUserWhoMayNotOpenAlarmViews) {
  // Granted only connection lists: no alarm views.
  Kernel({QStringLiteral("DELETE FROM UserActions"),
          QStringLiteral("INSERT INTO UserActions (idUser, idAction) SELECT IdUser, 0 FROM Users WHERE UserName = "
                         "'demo'")});
  ASSERT_TRUE(Start());
  const size_t shown = Script().shown.size();
  ClickLamp();
  for (QWidget* w : window->ViewForms()) EXPECT_FALSE(qobject_cast<TfmLVCAlarm*>(w));
  ASSERT_EQ(Script().shown.size(), shown + 1);
  EXPECT_EQ(Script().shown.back().text, QStringLiteral("Your profile does not allow opening the alarm view."));
}

}  // namespace
}  // namespace talmaro::test
