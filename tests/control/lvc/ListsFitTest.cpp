// Lists that fit what arrives: every list of the operator program that gets
// its rows after it opened (the connection list as crosspoints are taken,
// the alarm view as the controller reports an alarm, the event log and the
// GPIO log as they are loaded from the frame, the schedule status view as
// its worker reads the occurrences, the schedule list as it opens) shows
// each text of the rows it shows whole once they are there, in the room
// its window opened with; a connection list restored from a saved view
// grows the saved columns its rows need wider and keeps the others, and a
// column sized by hand keeps its size when rows arrive.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <functional>

#include "common/HexCodec.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCAlarm.h"
#include "control/views/uLVCConnection.h"
#include "control/views/uLVCGPIOsLog.h"
#include "control/views/uLVCLog.h"
#include "control/views/uLVCSchedule.h"
#include "control/views/uLVCScheduleView.h"
#include "control/views/udmLVCDatabase.h"
#include "ui/LayoutCheck.h"

namespace talmaro::test {
namespace {

// The cut texts of a list or grid: its cells and its column captions.
std::string CutTexts(const QAbstractItemView& list) {
  QStringList cut;
  for (const TLayoutFinding& finding : CheckLayout(list))
    if (finding.Kind == TLayoutFinding::TKind::CutText) cut << finding.Describe();
  return cut.join(QLatin1Char('\n')).toStdString();
}

// A record of the controller's event log: a crosspoint connected at Hour.
QByteArray EventRecord(int hour) {
  const QByteArray data = QByteArray::fromHex("00010002") + QByteArray(1, 1);
  QByteArray r;
  r.append(char(hour)).append(char(0)).append(char(0));
  r.append(char(0)).append(char(0));
  r.append(char(0x0A)).append(char(0x05));
  r.append(char(data.size() >> 8)).append(char(data.size() & 0xFF));
  r.append(char(0));
  return r + data + QByteArray(1, char(0xFF));
}

// A record of the GPIO log: GPI Port of slot Slot (both from 0) changed.
QByteArray GpioRecord(int slot, int port, int active) {
  QByteArray r;
  for (int v : {14, 12, 26, 9, 30, 0, slot, port, 0, active}) r.append(char(v));
  return r;
}

class ListsFit : public MainLVCConnectedTest {
 public:
  // Takes a crosspoint of the demo's studio group as the operator does in
  // the main window, with a connection type and a comment; true once the
  // list shows it with its time.
  bool Take(TfmLVCConnection& list, const QString& input, const QString& output) {
    for (QComboBox* group : {window->cbInputGroup, window->cbOutputGroup})
      group->setCurrentIndex(group->findText(QString::fromLatin1(demo::StudioGroup)));
    window->cbInput->setCurrentIndex(window->cbInput->findText(input));
    window->cbOutput->setCurrentIndex(window->cbOutput->findText(output));
    if (window->cbInput->currentIndex() < 0 || window->cbOutput->currentIndex() < 0) return false;
    window->cbConnType->setCurrentIndex(window->cbConnType->count() - 1);
    window->meComment->setPlainText(QStringLiteral("morning show"));
    window->btTake->click();
    const int in = LineHwId(input), out = LineHwId(output);
    return WaitUntil([&] {
      return std::any_of(list.List.Rows.cbegin(), list.List.Rows.cend(), [&](const TConnectionRow& r) {
        return r.InputLine == in && r.OutputLine == out && !r.DateTimeInfo.isEmpty();
      });
    });
  }
};

TEST_F(ListsFit, EachListShowsTheRowsThatArriveWhole) {
  ftp.MakeFolder(QStringLiteral("/fs/log"));
  ftp.Write(QStringLiteral("/fs/log/261214.log"), EventRecord(10) + EventRecord(11));
  ftp.Write(kFrameFolder + QStringLiteral("/log_gpios.dat"), GpioRecord(2, 1, 1) + GpioRecord(2, 1, 0));
  StartConnected();
  window->resize(1400, 1000);
  window->miCloseAll1Click();

  struct Case {
    const char* what;
    std::function<QWidget*()> open;
    // Brings the rows (or answers false); then the list to look at.
    std::function<bool(QWidget*)> arrive;
    std::function<QAbstractItemView*(QWidget*)> list;
  };
  const Case cases[] = {
      {"connection list", [&]() -> QWidget* { return Opened<TfmLVCConnection>("miNewConnectionList"); },
       [&](QWidget* w) {
         auto* list = static_cast<TfmLVCConnection*>(w);
         return Take(*list, QStringLiteral("CD Player"), QStringLiteral("Studio Monitor"));
       },
       [](QWidget* w) -> QAbstractItemView* { return static_cast<TfmLVCConnection*>(w)->cxgConnView; }},
      {"alarm view", [&]() -> QWidget* { return Opened<TfmLVCAlarm>("miNewAlarm"); },
       [&](QWidget* w) {
         auto* alarms = static_cast<TfmLVCAlarm*>(w);
         if (alarms->List.Count() < 1) return false;
         sim->SendReply("ALARM", HexText(alarms->List.Row(0)->IdHwEvent, 4) + HexText(1, 2));
         return WaitUntil([&] { return alarms->List.AlarmOnStyle(0); });
       },
       [](QWidget* w) -> QAbstractItemView* { return static_cast<TfmLVCAlarm*>(w)->cxgAlarms; }},
      {"event log", [&]() -> QWidget* { return Opened<TfmLVCLog>("miNewLog"); },
       [&](QWidget* w) {
         auto* log = static_cast<TfmLVCLog*>(w);
         if (!WaitUntil([&] { return log->btRefresh->isEnabled() && log->paWait->isHidden(); })) return false;
         log->TickDates({QStringLiteral("14/12/2026")});
         log->btLog->click();
         return log->cxgLog->model()->rowCount() > 0;
       },
       [](QWidget* w) -> QAbstractItemView* { return static_cast<TfmLVCLog*>(w)->cxgLog; }},
      {"GPIO log", [&]() -> QWidget* { return Opened<TfmLVCGPIOsLog>("mnGpiosLog"); },
       [&](QWidget* w) {
         auto* log = static_cast<TfmLVCGPIOsLog*>(w);
         Script().answers = {mrYes};
         log->btRefreshClick();
         return log->cxGrid1->model()->rowCount() > 0;
       },
       [](QWidget* w) -> QAbstractItemView* { return static_cast<TfmLVCGPIOsLog*>(w)->cxGrid1; }},
      {"schedule status view", [&]() -> QWidget* { return Opened<TfmLVCScheduleView>("mnScheduleLVC"); },
       [&](QWidget* w) {
         auto* view = static_cast<TfmLVCScheduleView*>(w);
         // A weekday morning of the demo schedule's year, whatever the
         // controller's clock says; refreshed until the occurrences of
         // that day are read.
         const QDateTime monday(QDate(2026, 3, 9), QTime(5, 0));
         view->Logic().Clock = [monday] { return monday; };
         view->Logic().ControllerClock = [monday] { return monday; };
         view->Logic().ClockReceived(monday);
         return WaitUntil([&] {
           if (view->grid->model()->rowCount() > 0) return true;
           if (view->btRefresh->isEnabled()) view->btRefresh->click();
           return false;
         });
       },
       [](QWidget* w) -> QAbstractItemView* { return static_cast<TfmLVCScheduleView*>(w)->grid; }},
      {"schedule list", [&]() -> QWidget* { return Opened<TfmLVCSchedule>("miNewSchedule"); },
       [](QWidget* w) { return static_cast<TfmLVCSchedule*>(w)->Model.rowCount() > 0; },
       [](QWidget* w) -> QAbstractItemView* { return static_cast<TfmLVCSchedule*>(w)->cxgSchedule; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget* view = c.open();
    ASSERT_TRUE(view);
    QApplication::processEvents();
    const QSize opened = view->size();
    ASSERT_TRUE(c.arrive(view)) << "the rows did not arrive";
    QApplication::processEvents();
    EXPECT_EQ(view->size(), opened);
    EXPECT_EQ(CutTexts(*c.list(view)), "");
  }
}

// A connection list restored from a saved view: a column saved narrower
// than its rows need grows, one saved wider keeps its width; and a column
// the operator narrows by hand keeps its size when rows arrive.
TEST_F(ListsFit, AConnectionListKeepsTheWidthsItWasGiven) {
  StartConnected();
  window->resize(1400, 1000);
  window->miCloseAll1Click();
  auto* list = Opened<TfmLVCConnection>("miNewConnectionList");
  ASSERT_TRUE(list);
  ASSERT_TRUE(Take(*list, QStringLiteral("CD Player"), QStringLiteral("Studio Monitor")));
  QHeaderView* header = list->cxgConnView->horizontalHeader();
  const auto column = [&](const char* caption) {
    for (int c = 0; c < header->count(); ++c)
      if (header->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String(caption)) return c;
    return -1;
  };
  const int name = column("Input Name"), date = column("Date-Time"), comment = column("Comment");
  ASSERT_GE(name, 0);
  ASSERT_GE(date, 0);
  ASSERT_GE(comment, 0);
  const int dateFitted = header->sectionSize(date);
  // Saved with the date narrower than its texts and the comment wide.
  header->resizeSection(date, 20);
  header->resizeSection(comment, 300);
  const int id =
      window->Session().LvcDatabase->SaveView(QStringLiteral("Lists"), window->CurrentView(), window->UserId);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(window->RestoreView(id));
  list = nullptr;
  for (QWidget* w : window->ViewForms())
    if (auto* l = qobject_cast<TfmLVCConnection*>(w)) list = l;
  ASSERT_TRUE(list);
  header = list->cxgConnView->horizontalHeader();
  EXPECT_EQ(header->sectionSize(date), dateFitted);
  EXPECT_EQ(header->sectionSize(comment), 300);
  EXPECT_EQ(CutTexts(*list->cxgConnView), "");

  // The operator narrows the input names by a drag on the header; the next
  // crosspoint leaves them so.
  const int edge = header->sectionViewportPosition(name) + header->sectionSize(name) - 1;
  const int y = header->height() / 2;
  const auto mouse = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(x, y), header->viewport()->mapToGlobal(QPointF(x, y)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &event);
  };
  mouse(QEvent::MouseMove, edge, Qt::NoButton, Qt::NoButton);
  mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
  for (int step = 1; step <= 4; ++step) mouse(QEvent::MouseMove, edge - 10 * step, Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, edge - 40, Qt::LeftButton, Qt::NoButton);
  const int narrowed = header->sectionSize(name);
  ASSERT_LT(narrowed, header->sectionSizeHint(name) + 40) << "the drag narrowed the column";
  ASSERT_TRUE(Take(*list, QStringLiteral("Playout 1"), QStringLiteral("Transmitter")));
  EXPECT_EQ(header->sectionSize(name), narrowed);
}

}  // namespace
}  // namespace talmaro::test
