// The side windows of the View menu against the simulated controller over
// TCP, on demo data: the active VU meters (one or all switched off, the
// counters, the list asked again), the card changes and the active
// processes (the test generator never switched off, the columns following
// the rows read); and the floating VU window of one line (its meters
// started, stopped after asking, or left alone when they ran before it
// opened; as wide as the line's name needs).

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTableView>
#include <cstdlib>

#include "common/HexCodec.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCActiveProcesses.h"
#include "control/views/uLVCActiveVumeters.h"
#include "control/views/uLVCCardChanges.h"
#include "control/views/uLVCVUFly.h"
#include "control/views/udmVuMeters.h"
#include "database/udmSQLEngine.h"
#include "support/HexFields.h"
#include "support/LayoutFindings.h"
#include "ui/TitleFit.h"

namespace talmaro::test {
namespace {

class SideWindows : public MainLVCConnectedTest {
 public:
  // The TDM positions of a demo line's layers, in layer order.
  QList<int> Tdms(const QString& line) {
    QSqlQuery q = OpenSql(window->SQLEngine()->ConnBook(),
                          QStringLiteral("SELECT p.TdmPos FROM PLLayers p INNER JOIN LogicLines l ON l.IdLogicLine = "
                                         "p.IdLogicLine WHERE l.Name = ? ORDER BY p.CrossLayer"),
                          {line});
    QList<int> out;
    while (q.next()) out << q.value(0).toInt();
    return out;
  }
  // The open side window of that class, shown from its View menu entry.
  template <class Window>
  Window* FromMenu(const char* entry) {
    window->Entry(QString::fromLatin1(entry))->trigger();
    for (QWidget* w : window->ViewForms())
      if (auto* found = qobject_cast<Window*>(w)) return found;
    return nullptr;
  }
  int DialogsShown() const { return static_cast<int>(Script().shown.size()); }
};

// --- active VU meters ---------------------------------------------------------------

TEST_F(SideWindows, ActiveVuMetersSwitchOneOrAllOff) {
  StartConnected();
  const int guest = Tdms(QStringLiteral("Mic Guest")).value(0);
  const int send = Tdms(QStringLiteral("Phone Send")).value(0);
  const int monitorLeft = Tdms(QStringLiteral("Studio Monitor")).value(0);
  // One input and two outputs run (the simulated controller keeps one
  // meter per position).
  sim->State.ActiveVu = {{guest, 1}, {send, 2}, {monitorLeft, 2}};
  sim->ClearReceived();

  auto* vu = FromMenu<TfmActiveVuMeters>("mnActiveVU");
  ASSERT_TRUE(vu);
  EXPECT_EQ(vu->windowTitle(), QStringLiteral("Active Vu Meters"));
  TActiveVuMetersList& list = vu->List;
  // The menu asks the list, and so does the window as it opens.
  ASSERT_TRUE(WaitForWord("GETVUMTR", 2));
  ASSERT_TRUE(WaitUntil([&] { return list.Count() == 3; }));
  EXPECT_EQ(list.InputCount, 1);
  EXPECT_EQ(list.OutputCount, 2);
  EXPECT_EQ(vu->lbInputs->text(), QStringLiteral("Total Input VUMeters: 1"));
  EXPECT_FALSE(list.RefreshTimer.isActive()) << "disabled at start";
  int inputRow = -1;
  for (int row = 0; row < list.Count(); ++row)
    if (list.Cell(row, 2) == QStringLiteral("Input")) inputRow = row;
  ASSERT_GE(inputRow, 0);
  EXPECT_EQ(list.Cell(inputRow, 0), QStringLiteral("Mic Guest")) << "the logic line using the physical line";

  // "No" sends nothing.
  Script().answers = {mrNo};
  EXPECT_FALSE(list.Deactivate(inputRow));
  EXPECT_EQ(list.Count(), 3);
  ASSERT_EQ(DialogsShown(), 1);
  EXPECT_EQ(Script().shown[0].text, QStringLiteral("Really deactivate VuMeter?"));

  // The only input of three: input counter 0, output counter 2.
  Script().answers = {mrYes};
  ASSERT_TRUE(list.Deactivate(inputRow));
  EXPECT_EQ(list.InputCount, 0);
  EXPECT_EQ(list.OutputCount, 2);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(vu->lbOutputs->text(), QStringLiteral("Total Output VUMeters: 2"));
  ASSERT_TRUE(WaitForWord("ACTVUMTR"));
  EXPECT_EQ(Received("ACTVUMTR"), QList<QByteArray>{W(guest) + B(0) + B(1)});
  // The list is asked again 2 seconds later.
  EXPECT_TRUE(list.RefreshTimer.isActive());
  EXPECT_EQ(list.RefreshTimer.interval(), 2000);
  const qsizetype asked = sim->ReceivedWord("GETVUMTR").size();
  list.RefreshTimerTick();
  EXPECT_FALSE(list.RefreshTimer.isActive());
  ASSERT_TRUE(WaitForWord("GETVUMTR", static_cast<int>(asked) + 1));
  ASSERT_TRUE(WaitUntil([&] { return list.OutputCount == 2 && list.Count() == 2; }));
  EXPECT_EQ(list.InputCount, 0) << "the controller no longer runs it";

  // All of them with one ACTVUMTR.
  sim->ClearReceived();
  Script().Reset();
  Script().answers = {mrYes};
  vu->actDeactivateAll->trigger();
  EXPECT_EQ(Script().Texts(), QStringList{QStringLiteral("Really deactivate all VuMeters?")});
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.InputCount + list.OutputCount, 0);
  EXPECT_TRUE(list.RefreshTimer.isActive());
  ASSERT_TRUE(WaitForWord("ACTVUMTR"));
  const QList<QByteArray> off = Received("ACTVUMTR");
  ASSERT_EQ(off.size(), 1);
  EXPECT_EQ(off[0].size(), 16) << "two records";
  EXPECT_TRUE(off[0].contains(QByteArray(W(send) + B(0) + B(0))));
  EXPECT_TRUE(off[0].contains(QByteArray(W(monitorLeft) + B(0) + B(0))));

  // Nothing to switch off: no question, nothing sent.
  Script().Reset();
  EXPECT_FALSE(list.DeactivateAll());
  EXPECT_FALSE(list.Deactivate(0));
  EXPECT_EQ(DialogsShown(), 0);

  // One window only; closed, it goes and the next entry makes a new one.
  EXPECT_EQ(FromMenu<TfmActiveVuMeters>("mnActiveVU"), vu);
  QPointer<TfmActiveVuMeters> gone(vu);
  vu->actClose->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  EXPECT_TRUE(FromMenu<TfmActiveVuMeters>("mnActiveVU"));
}

// --- card changes ---------------------------------------------------------------------

TEST_F(SideWindows, CardChangesListedBySlotWithTheirCard) {
  // Slots counted from 0: 5 -> 3 (the DSP card), 1 -> 2 (the analogue
  // card), 21 -> 20 (no card there).
  sim->State.CardChanges = {B(4) + B(2), B(0) + B(1), B(20) + B(19)};
  StartConnected();
  sim->ClearReceived();
  auto* changes = FromMenu<TfmCardChangesView>("mnCardChanges");
  ASSERT_TRUE(changes);
  EXPECT_EQ(changes->windowTitle(), QStringLiteral("Card Changes View"));
  EXPECT_FALSE(changes->actDeactivate);
  ASSERT_TRUE(WaitForWord("CARDCHANGES"));
  TCardChangesList& list = changes->List;
  ASSERT_TRUE(WaitUntil([&] { return list.Count() == 3; }));
  struct Row {
    QString source, target;
    bool hasModel;
  } expected[] = {{"R - 1", "R - 2", true}, {"R - 5", "R - 3", true}, {"", "", false}};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(list.Cell(row, 0), expected[row].source);
    EXPECT_EQ(list.Cell(row, 1), expected[row].target);
    EXPECT_EQ(!list.Cell(row, 2).isEmpty(), expected[row].hasModel);
  }
  EXPECT_EQ(changes->Grid->model()->rowCount(), 3);
  changes->actRefresh->trigger();
  EXPECT_TRUE(WaitForWord("CARDCHANGES", 2));
}

// --- active processes --------------------------------------------------------------------

// The 69-byte parameter block of a line with these on bytes set.
QByteArray ProcessBlock(std::initializer_list<int> onBytes) {
  QByteArray block(138, '0');
  for (int byte : onBytes) block.replace(byte * 2, 2, "01");
  return block;
}

TEST_F(SideWindows, ActiveProcessesNeverSwitchTheTestGeneratorOff) {
  StartConnected();
  const int presenter = Tdms(QStringLiteral("Mic Presenter")).value(0);
  const int guest = Tdms(QStringLiteral("Mic Guest")).value(0);
  // The presenter's microphone runs the test generator (byte 0) and a
  // compressor (byte 3); the guest's a delay (byte 15).
  sim->SendReply("PROCESSES", W(presenter) + B(1) + ProcessBlock({0, 3}));
  sim->SendReply("PROCESSES", W(guest) + B(1) + ProcessBlock({15}));
  ASSERT_TRUE(WaitUntil([&] {
    const TLVCPhysicItem* a = window->LVCStatus()->GetPhysicItem(presenter);
    const TLVCPhysicItem* b = window->LVCStatus()->GetPhysicItem(guest);
    return a && b && a->ProcessActive && b->ProcessActive;
  }));

  auto* processes = FromMenu<TfmActiveProcesses>("mnActiveProcesses");
  ASSERT_TRUE(processes);
  EXPECT_TRUE(window->LVCStatus()->ActiveProcessesOpen);
  TActiveProcessesList& list = processes->List;
  ASSERT_EQ(list.Count(), 3);
  // By logic line, physical line and type.
  EXPECT_EQ(list.Cell(0, 0), QStringLiteral("Mic Guest"));
  EXPECT_EQ(list.Cell(0, 2), QStringLiteral("Delay"));
  EXPECT_EQ(list.Cell(1, 2), QStringLiteral("Com/Lim"));
  EXPECT_EQ(list.Cell(2, 2), QStringLiteral("Test"));
  EXPECT_FALSE(list.Cell(0, 3).isEmpty()) << "the delay's settings";
  EXPECT_EQ(processes->Grid->model()->rowCount(), 3);
  sim->ClearReceived();

  // The test generator alone: refused with a message.
  EXPECT_FALSE(list.Deactivate(2));
  EXPECT_EQ(Script().Texts(), QStringList{QStringLiteral("You can not deactivate Test process.")});
  // "No": nothing.
  Script().Reset();
  Script().answers = {mrNo};
  EXPECT_FALSE(list.Deactivate(0));
  EXPECT_EQ(Script().Texts(), QStringList{QStringLiteral("Really deactivate Process?")});

  // All: every process but the test generator, each with apply mode 0 and
  // no parameters.
  Script().Reset();
  Script().answers = {mrYes};
  processes->actDeactivateAll->trigger();
  EXPECT_EQ(Script().Texts(), QStringList{QStringLiteral("Really deactivate all Processes?")});
  ASSERT_TRUE(WaitForWord("COMPRESSOR"));
  ASSERT_TRUE(WaitForWord("DELAY"));
  EXPECT_EQ(Received("COMPRESSOR"), QList<QByteArray>{W(presenter) + B(0)});
  EXPECT_EQ(Received("DELAY"), QList<QByteArray>{W(guest) + B(0)});
  EXPECT_TRUE(Received("TEST").isEmpty());

  // The controller's change reaches the open window.
  sim->SendReply("PROCESS", W(guest) + B(0));
  ASSERT_TRUE(WaitUntil([&] { return list.Count() == 2; }));

  // Closed: the model no longer keeps the list for it.
  processes->actClose->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(window->LVCStatus()->ActiveProcessesOpen);
}

// A window opened before the controller reported anything shows its
// captions whole, and each column follows the rows read afterwards (here a
// line name longer than its caption).
TEST_F(SideWindows, ActiveProcessesColumnsFollowTheRowsRead) {
  const QString name = QStringLiteral("Presenter microphone, studio 1");
  Book({QStringLiteral("UPDATE LogicLines SET Name = '%1' WHERE Name = 'Mic Presenter'").arg(name)});
  StartConnected();
  auto* processes = FromMenu<TfmActiveProcesses>("mnActiveProcesses");
  ASSERT_TRUE(processes);
  ASSERT_EQ(processes->List.Count(), 0);
  EXPECT_EQ(LayoutFindings(*processes), "");

  sim->SendReply("PROCESSES", W(Tdms(name).value(0)) + B(1) + ProcessBlock({3}));
  ASSERT_TRUE(WaitUntil([&] { return processes->List.Count() == 1; }));
  EXPECT_EQ(processes->List.Cell(0, 0), name);
  EXPECT_GE(processes->Grid->columnWidth(0), processes->Grid->fontMetrics().horizontalAdvance(name));
  EXPECT_EQ(LayoutFindings(*processes), "");
}

// --- floating VU window -------------------------------------------------------------------

TEST_F(SideWindows, FloatingVuWindowStartsAndStopsItsMeters) {
  struct Case {
    const char* name;
    bool runningBefore;  // the controller ran the line's meters already
    int answer;          // to "Stop Sending this VUMeter?"
    bool asks;
    bool stops;
  } cases[] = {
      {"stopped on Yes", false, mrYes, true, true},
      {"kept on No", false, mrNo, true, false},
      {"already active: closes without asking", true, mrYes, false, false},
  };
  StartConnected();
  const QString line = QStringLiteral("CD Player");
  const QList<int> tdms = Tdms(line);
  ASSERT_EQ(tdms.size(), 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim->State.ActiveVu.clear();
    if (c.runningBefore)
      for (int tdm : tdms) sim->State.ActiveVu[tdm] = 1;
    // The live model learns what runs.
    sim->ClearReceived();
    ASSERT_TRUE(window->Network()->RequestVuMeters());
    ASSERT_TRUE(WaitUntil([&] { return window->LVCStatus()->memActiveVu.RecordCount() == (c.runningBefore ? 2 : 0); }));
    ASSERT_TRUE(WaitForWord("GETVUMTR"));
    sim->ClearReceived();
    Script().Reset();
    Script().answers = {c.answer};

    QPointer<TfmLVCVUFly> fly = ShowVUFlyWindow(window->Session(), LineId(line));
    ASSERT_TRUE(fly);
    EXPECT_EQ(fly->windowTitle(), line);
    EXPECT_EQ(fly->AlreadyActive, c.runningBefore);
    EXPECT_EQ(fly->height(), 206);
    EXPECT_TRUE(fly->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_EQ(fly->Frames().size(), 1u);
    EXPECT_FALSE(fly->Frames()[0]->DemoRunning()) << "online";
    ASSERT_TRUE(WaitForWord("ACTVUMTR"));
    EXPECT_EQ(Received("ACTVUMTR"), QList<QByteArray>{W(tdms[0]) + B(1) + B(1) + W(tdms[1]) + B(1) + B(1)})
        << "one message starts every physical line";

    sim->ClearReceived();
    fly->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fly.isNull()) << "freed when closed";
    EXPECT_EQ(DialogsShown(), c.asks ? 1 : 0);
    if (c.asks) {
      EXPECT_EQ(Script().shown[0].text, QStringLiteral("Stop Sending this VUMeter?"));
    }
    // The stop goes before the list is asked again.
    ASSERT_TRUE(WaitForWord("GETVUMTR", c.stops ? 1 : 0));
    EXPECT_EQ(Received("ACTVUMTR"),
              c.stops ? QList<QByteArray>{W(tdms[0]) + B(0) + B(1) + W(tdms[1]) + B(0) + B(1)} : QList<QByteArray>{});
  }
}

TEST_F(SideWindows, FloatingVuWindowOpensOnlyForALineWithPhysicalLines) {
  // A logic line without layers.
  Book(
      {QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdAccessProfile, IdLogicLineType, Name, Alias, "
                      "IdRoutingMode) VALUES (900, 0, 1, 'Bare', 'Bare', 2)")});
  StartConnected();
  for (int id : {0, -1, 901, 900}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ShowVUFlyWindow(window->Session(), id), nullptr);
  }
  EXPECT_EQ(DialogsShown(), 0);
}

using SideWindowsOffline = MainLVCTest;

// The window is its meter's height (206) and at least its width (115),
// wide enough for its title as the frame shows it (the line's name, then
// the program's name): the meter in the middle. A longer name widens it.
TEST_F(SideWindowsOffline, FloatingVuWindowIsWideEnoughForItsLineName) {
  const QString longName = QStringLiteral("Presenter microphone, studio 1");
  Book({QStringLiteral("UPDATE LogicLines SET Name = 'Mic' WHERE Name = 'Mic Guest'"),
        QStringLiteral("UPDATE LogicLines SET Name = '%1' WHERE Name = 'Mic Presenter'").arg(longName)});
  ASSERT_TRUE(Start());
  int shortWidth = 0;
  for (const QString& name : {QStringLiteral("Mic"), longName}) {
    SCOPED_TRACE(name.toStdString());
    QPointer<TfmLVCVUFly> fly = ShowVUFlyWindow(window->Session(), LineId(name));
    ASSERT_TRUE(fly);
    ASSERT_EQ(fly->Frames().size(), 1u);
    const QWidget* meter = fly->Frames()[0];
    EXPECT_EQ(fly->windowTitle(), name);
    EXPECT_EQ(fly->height(), 206);
    EXPECT_GE(fly->width(), 115);
    EXPECT_GE(fly->width(), TitleBarWidth(*fly, name));
    EXPECT_EQ(LayoutFindings(*fly), "");
    EXPECT_LE(std::abs(meter->x() + meter->width() / 2 - (fly->width() - 6) / 2), 1) << "centred";
    if (name == longName) {
      EXPECT_GT(fly->width(), shortWidth);
    } else {
      shortWidth = fly->width();
    }
    fly->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Offline, the window shows the meters' demonstration.
TEST_F(SideWindowsOffline, FloatingVuWindowShowsTheDemonstration) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->OfflineMode);
  const int id =
      SqlValue(window->SQLEngine()->ConnBook(), QStringLiteral("SELECT MIN(IdLogicLine) FROM PLLayers"), {}).toInt();
  QPointer<TfmLVCVUFly> fly = ShowVUFlyWindow(window->Session(), id);
  ASSERT_TRUE(fly);
  ASSERT_EQ(fly->Frames().size(), 1u);
  EXPECT_TRUE(fly->Frames()[0]->Offline());
  EXPECT_TRUE(fly->Frames()[0]->DemoRunning());
  EXPECT_EQ(fly->Frames()[0]->ActivePaintZero(), window->Session().VuMeters->ActivePaintZero);
  fly->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(fly.isNull());
}

}  // namespace
}  // namespace talmaro::test
