// The alarm window on demo data against the simulated controller over TCP:
// the grid over the live alarm table, each switch asked and sent as
// SETALARMSTATUS with its state byte, No sending nothing, and an ALARM
// reply updating the open window.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTableView>

#include "common/HexCodec.h"
#include "control/core/udmLVCStatus.h"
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

}  // namespace
}  // namespace talmaro::test
