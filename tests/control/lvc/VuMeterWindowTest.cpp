// The active VU meter window against the simulated controller: lines added
// through the logic-line picker are started with one ACTVUMTR, deleting
// (and stopping) the selected frames, stopping every other meter, the
// restore sequence of a saved view and the restart after a reconnect, the
// frames wrapping into rows, and closing without stopping anything.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QSqlQuery>
#include <QToolButton>

#include "common/HexCodec.h"
#include "control/core/KeepAliveThread.h"
#include "control/core/MulticastListener.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/VuVerticalFrame.h"
#include "control/views/dsVuMeter.h"
#include "control/views/uLVCVUFly.h"
#include "control/views/uLVCVUsStatus.h"
#include "control/views/uLVCVuMeter.h"
#include "control/views/uLVCVumetro.h"
#include "control/views/udmVuMeters.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "support/HexFields.h"

namespace talmaro::test {
namespace {

// The ACTVUMTR fields of a line's meters.
QByteArray Fields(const TVuMeterLogicLine& line, bool on) {
  QByteArray out;
  for (int i = 0; i < line.PhysicLines.Count(); ++i) {
    const TVuMeterPhysicLine* p = line.PhysicLines.GetItem(i);
    out += W(p->TdmPos) + B(on ? 1 : 0) + B(p->IsInput() ? 1 : 0);
  }
  return out;
}

class VuMeterWindow : public MainLVCConnectedTest {
 public:
  void TearDown() override {
    SetSelectLogicLines({});
    MainLVCConnectedTest::TearDown();
  }
  // Logic lines of the demo book that have layers, by id.
  QList<int> LinesWithLayers(int count) {
    QSqlQuery q = OpenSql(window->SQLEngine()->ConnBook(),
                          QStringLiteral("SELECT DISTINCT IdLogicLine FROM PLLayers ORDER BY IdLogicLine"), {});
    QList<int> ids;
    while (q.next() && ids.size() < count) ids << q.value(0).toInt();
    return ids;
  }
  // A window on the session, with room for every line (one VU board).
  TfmLVCVuMeter* Open() {
    auto* vu = new TfmLVCVuMeter(window->Session(), 1);
    vu->resize(1200, 600);
    vu->show();
    return vu;
  }
  // Everything sent so far has reached the controller (the link keeps the
  // order, so a list asked now arrives last).
  void Flush() {
    const int asked = static_cast<int>(sim->ReceivedWord("GETVUMTR").size());
    ASSERT_TRUE(window->Network()->RequestVuMeters());
    ASSERT_TRUE(WaitForWord("GETVUMTR", asked + 1));
  }
  void ClearControllerLog() {
    Flush();
    sim->ClearReceived();
  }
  int DialogsShown() const { return static_cast<int>(Script().shown.size()); }
};

TEST_F(VuMeterWindow, AddThroughThePickerStartsTheLines) {
  StartConnected();
  const QList<int> ids = LinesWithLayers(2);
  ASSERT_EQ(ids.size(), 2);
  QList<int> askedTypes;
  bool heldWhilePicking = false;
  SetSelectLogicLines([&](QWidget*, const QList<int>& types) {
    askedTypes = types;
    heldWhilePicking = window->Network()->KeepAliveThread() && window->Network()->KeepAliveThread()->Hold();
    return QList<int>{ids[0], 987654, ids[1]};  // an id no longer in the book is skipped
  });
  QPointer<TfmLVCVuMeter> vu = Open();
  sim->ClearReceived();
  vu->tbtAddClick();
  EXPECT_EQ(askedTypes, QList<int>({1, 2, 3, 4, 5, 8}));
  EXPECT_TRUE(heldWhilePicking || !window->Network()->KeepAliveThread());
  if (window->Network()->KeepAliveThread()) {
    EXPECT_FALSE(window->Network()->KeepAliveThread()->Hold()) << "the hold is given back";
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(vu->panProgress->isHidden());
  ASSERT_EQ(vu->Frames().size(), 2u);
  EXPECT_EQ(vu->Frames()[0]->Line().IdLogicLine, ids[0]);
  EXPECT_EQ(vu->Frames()[1]->property("Tag").toInt(), 1);
  EXPECT_FALSE(vu->Frames()[0]->DemoRunning()) << "online";
  ASSERT_TRUE(WaitForWord("GETVUMTR", 2));
  ASSERT_TRUE(WaitForWord("ACTVUMTR"));
  EXPECT_EQ(Received("ACTVUMTR"),
            QList<QByteArray>{Fields(vu->Frames()[0]->Line(), true) + Fields(vu->Frames()[1]->Line(), true)})
      << "one message for every new line";
  // The physical lines are in the level index.
  const TVuMeterPhysicLine* first = vu->Frames()[0]->Line().PhysicLines.GetItem(0);
  const int firstPos = first->TdmPos;
  const TSortVuMeterList& index =
      first->IsInput() ? window->Session().VuMeters->Inputs() : window->Session().VuMeters->Outputs();
  ASSERT_TRUE(index.Find(firstPos));
  EXPECT_FALSE(vu->tbMaxMinAction->isVisible()) << "[VUMETER] Externalwindows is off";

  // Nothing picked: nothing happens.
  SetSelectLogicLines([](QWidget*, const QList<int>&) { return QList<int>{}; });
  sim->ClearReceived();
  vu->tbtAddClick();
  EXPECT_EQ(vu->Frames().size(), 2u);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Closing stops nothing and leaves the index.
  sim->ClearReceived();
  vu->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(vu.isNull());
  EXPECT_FALSE(index.Find(firstPos));
  Flush();
  EXPECT_TRUE(Received("ACTVUMTR").isEmpty());
}

TEST_F(VuMeterWindow, DeleteAndStopTheSelectedFrames) {
  StartConnected();
  QPointer<TfmLVCVuMeter> vu = Open();
  vu->AddLogicLines(LinesWithLayers(3));
  ASSERT_EQ(vu->Frames().size(), 3u);
  ClearControllerLog();

  // Nothing selected.
  Script().Reset();
  Script().answers = {mrYes, mrOk};
  vu->tbtDelClick();
  ASSERT_EQ(DialogsShown(), 2);
  EXPECT_EQ(Script().shown[0].text, QStringLiteral("Really delete selected VuMeters?"));
  EXPECT_EQ(Script().shown[1].text, QStringLiteral("Not VuMeters Selected."));
  EXPECT_EQ(vu->Frames().size(), 3u);

  // No: the selection goes.
  vu->Frames()[1]->lbClick();
  Script().Reset();
  Script().answers = {mrNo};
  vu->btDelAndStopClick();
  EXPECT_EQ(Script().shown[0].text, QStringLiteral("Really delete and STOP sending selected VuMeters?"));
  EXPECT_FALSE(vu->Frames()[1]->IsSelected());
  EXPECT_EQ(vu->Frames().size(), 3u);

  // Yes: the middle frame goes and its meters stop.
  vu->Frames()[1]->lbClick();
  const QByteArray stopped = Fields(vu->Frames()[1]->Line(), false);
  const int keptId = vu->Frames()[2]->Line().IdLogicLine;
  Script().Reset();
  Script().answers = {mrYes};
  vu->btDelAndStopClick();
  EXPECT_EQ(DialogsShown(), 1);
  ASSERT_EQ(vu->Frames().size(), 2u);
  EXPECT_EQ(vu->Frames()[1]->Line().IdLogicLine, keptId);
  EXPECT_EQ(vu->Frames()[1]->x(), vu->Frames()[0]->width()) << "arranged after the deletion";
  ASSERT_TRUE(WaitForWord("ACTVUMTR"));
  EXPECT_EQ(Received("ACTVUMTR"), QList<QByteArray>{stopped});

  // Plain delete stops nothing.
  vu->Frames()[0]->lbClick();
  sim->ClearReceived();
  Script().Reset();
  Script().answers = {mrYes};
  vu->tbtDelClick();
  EXPECT_EQ(vu->Frames().size(), 1u);
  Flush();
  EXPECT_TRUE(Received("ACTVUMTR").isEmpty());
  vu->close();
}

TEST_F(VuMeterWindow, StopAllOthersKeepsThisWindowsMeters) {
  StartConnected();
  TdmLVCStatus& live = *window->LVCStatus();
  // A position that is both an input and an output of the matrix.
  int shared = -1;
  for (int tdm = 0; tdm < 4096 && shared < 0; ++tdm)
    if (live.BookPhysicItem(tdm, true) && live.BookPhysicItem(tdm, false)) shared = tdm;
  ASSERT_GE(shared, 0);
  const int lineId = SqlValue(window->SQLEngine()->ConnBook(),
                              QStringLiteral("SELECT MIN(l.IdLogicLine) FROM PLLayers l INNER JOIN PhysicLines p ON "
                                             "p.IdPhysicLine = l.IdPhysicLine WHERE l.TdmPos = ? AND p.IOType = 1"),
                              {shared})
                         .toInt();
  ASSERT_GT(lineId, 0);
  QPointer<TfmLVCVuMeter> vu = Open();
  // A frame added without starting anything, so that the controller's list
  // is the only traffic.
  vu->UpdateCapacity();
  vu->AddLogicLine(lineId);
  ASSERT_EQ(vu->Frames().size(), 1u);
  QList<QPair<int, bool>> own;  // position, input
  for (int i = 0; i < vu->Frames()[0]->Line().PhysicLines.Count(); ++i) {
    const TVuMeterPhysicLine* p = vu->Frames()[0]->Line().PhysicLines.GetItem(i);
    own << qMakePair(p->TdmPos, p->IsInput());
  }
  // Another input, not the window's.
  int other = -1;
  for (int tdm = 0; tdm < 4096 && other < 0; ++tdm)
    if (live.BookPhysicItem(tdm, true) && !own.contains(qMakePair(tdm, true))) other = tdm;
  ASSERT_GE(other, 0);
  // The controller runs the window's input meter, an output meter at the
  // same position, and another input meter; the window's meter stays.
  sim->State.ActiveVu.clear();
  sim->State.ActiveVu[shared] = 2;
  sim->State.ActiveVu[other] = 1;
  ASSERT_TRUE(window->Network()->RequestVuMeters());
  ASSERT_TRUE(WaitUntil([&] { return live.memActiveVu.RecordCount() == 2; }));
  ASSERT_TRUE(WaitForWord("GETVUMTR"));
  sim->ClearReceived();

  // Every row but the window's own meter, in the table's order (the table
  // is asked again after the stop).
  QByteArray expected;
  for (const TActiveVuRow& row : live.memActiveVu.Rows) {
    const bool mine = own.contains(qMakePair(row.TdmPos, row.Type == 1));
    if (!mine) expected += W(row.TdmPos) + B(0) + B(row.Type == 1 ? 1 : 0);
  }
  Script().Reset();
  Script().answers = {mrYes};
  vu->STOPALLVUmeters1Click();
  EXPECT_EQ(Script().shown[0].text, QStringLiteral("Really STOP sending ALL VuMeters (except for this view)?"));
  ASSERT_TRUE(WaitForWord("ACTVUMTR"));
  EXPECT_EQ(Received("ACTVUMTR"), QList<QByteArray>{expected});
  EXPECT_TRUE(Received("ACTVUMTR").value(0).contains(QByteArray(W(shared) + B(0) + B(0))))
      << "the output at the shared position";
  EXPECT_TRUE(Received("ACTVUMTR").value(0).contains(QByteArray(W(other) + B(0) + B(1))));
  EXPECT_EQ(vu->Frames().size(), 1u) << "the window's own frames stay";
  vu->close();
}

// A controller that restarts forgets every meter: each window, built by
// hand or restored from a saved view, the "VU Meters and Status" view and
// a line's floating VU window, asks for its levels again once the link is
// back, and the levels move again.
TEST_F(VuMeterWindow, EveryWindowStartsAgainWhenTheControllerIsBack) {
  ASSERT_TRUE(sim->BindDatagramSource(QHostAddress(kFrameHost)));
  HeldUdpPort vuPort;
  ASSERT_NE(vuPort.port(), 0);
  sim->SetDatagramTarget(QHostAddress::LocalHost, vuPort.port(), 0);
  settings["CONTROLLER/VUport"] = QString::number(vuPort.port());
  StartConnected();
  ASSERT_EQ(window->Network()->VuListener().BoundPort(), vuPort.port());
  vuPort.HandOver();
  const QList<int> ids = LinesWithLayers(4);
  ASSERT_EQ(ids.size(), 4);

  // One window made through the main window and filled through its menu...
  auto* byHand = qobject_cast<TfmLVCVuMeter*>(window->OpenVuMeterView());
  ASSERT_TRUE(byHand);
  SetSelectLogicLines([&](QWidget*, const QList<int>&) { return QList<int>{ids[0]}; });
  auto* add = byHand->findChild<QAction*>(QStringLiteral("AddVuMeter1"));
  ASSERT_TRUE(add);
  add->trigger();
  ASSERT_EQ(byHand->Frames().size(), 1u);
  EXPECT_FALSE(byHand->Restored());
  // ...and one restored from a saved view.
  QPointer<TfmLVCVuMeter> restored = Open();
  restored->BeginUpdate();
  restored->UpdateCapacity();
  restored->AddLogicLine(ids[1]);
  restored->ActivateAll();
  restored->EndUpdate();
  ASSERT_EQ(restored->Frames().size(), 1u);
  // A status view with a meter panel of one line (a header row, the panel,
  // its meter).
  auto* status = qobject_cast<TfmLVCVUsStatus*>(window->OpenVuStatusView());
  ASSERT_TRUE(status);
  status->SetRows({{1, 16, 14, 1, 0, 0x3E3E3E, QStringLiteral("Arial Black"), QStringLiteral("Arial Black"), {}, 1},
                   {2, 1, 0, 0, 2, 1, QStringLiteral("PANEL 1"), {}, {}, 0},
                   {3, 1, 0, 1, ids[2], 0, QStringLiteral("Meter"), {}, {}, 0}});
  ASSERT_EQ(status->Panels().size(), 1u);
  ASSERT_EQ(status->Panels()[0]->Frames.size(), 1u);
  // The floating window of a line.
  QPointer<TfmLVCVUFly> fly = ShowVUFlyWindow(window->Session(), ids[3]);
  ASSERT_TRUE(fly);
  ASSERT_EQ(fly->Frames().size(), 1u);
  sim->SetVuInterval(50);
  const QList<TdsVuMeter*> meters = byHand->Frames()[0]->Meters();
  ASSERT_FALSE(meters.isEmpty());
  ASSERT_TRUE(WaitUntil([&] { return meters.front()->Value() != 0; }));

  // The controller restarts and knows no meter.
  const quint16 port = sim->CommandPort(), timePort = sim->TimePort();
  sim->Stop();
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsNotConnected; }));
  sim->State.ActiveVu.clear();
  sim->ClearReceived();
  ASSERT_TRUE(sim->Start(QHostAddress(kFrameHost), port, timePort)) << sim->ListenError().toStdString();
  sim->SetVuInterval(50);
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsConnected; }, kOnlineWaitMs)) << window->LinkState();
  const std::pair<const char*, QByteArray> windows[] = {
      {"made by hand", Fields(byHand->Frames()[0]->Line(), true)},
      {"restored", Fields(restored->Frames()[0]->Line(), true)},
      {"status view", Fields(status->Panels()[0]->Frames[0]->Line(), true)},
      {"floating", Fields(fly->Frames()[0]->Line(), true)},
  };
  const auto allAsked = [&] {
    const QByteArray all = Received("ACTVUMTR").join();
    for (const auto& w : windows)
      if (!all.contains(w.second)) return false;
    return true;
  };
  EXPECT_TRUE(WaitUntil(allAsked));
  for (const auto& [what, fields] : windows)
    EXPECT_TRUE(Received("ACTVUMTR").join().contains(fields))
        << what << " not asked for again: " << Received("ACTVUMTR").join(' ').toStdString();

  // The levels of the window made by hand move again.
  const int stale = meters.front()->Value();
  EXPECT_TRUE(WaitUntil([&] { return meters.front()->Value() != stale; }));
  fly->close();
  restored->close();
  byHand->close();
}

TEST_F(VuMeterWindow, FramesWrapIntoRows) {
  StartConnected();
  QPointer<TfmLVCVuMeter> vu = Open();
  vu->AddLogicLines(LinesWithLayers(5));
  ASSERT_GE(vu->Frames().size(), 3u);
  for (size_t i = 1; i < vu->Frames().size(); ++i) {
    EXPECT_EQ(vu->Frames()[i]->y(), 0) << "one row while the window is wide";
    EXPECT_TRUE(vu->Frames()[i]->ImgLeft->isHidden()) << "joined";
  }
  // Room for two frames a row.
  const int frameWidth = vu->Frames()[0]->width();
  vu->resize(vu->width() - vu->ScrollBox->viewport()->width() + 2 * frameWidth + 20, vu->height());
  QCoreApplication::processEvents();
  const auto& f = vu->Frames();
  EXPECT_EQ(f[0]->pos(), QPoint(0, 0));
  EXPECT_EQ(f[1]->y(), 0);
  EXPECT_EQ(f[2]->pos(), QPoint(0, f[0]->height())) << "a new row";
  EXPECT_FALSE(f[0]->ImgLeft->isHidden());
  EXPECT_TRUE(f[1]->ImgLeft->isHidden());
  EXPECT_FALSE(f[2]->ImgLeft->isHidden()) << "the first of a row shows its left border";
  vu->close();
}

TEST_F(VuMeterWindow, FloatButtonWithExternalWindows) {
  settings["VUMETER/Externalwindows"] = QStringLiteral("1");
  StartConnected();
  TfmLVCVuMeter vu(window->Session(), 1);
  EXPECT_TRUE(vu.tbMaxMinAction->isVisible());
}

// A book whose frames have no DSP card working as VU meter: neither the
// menu, nor the tool bar, nor a saved view opens a VU meter window; each
// time the operator is told why, and the other windows of the view open.
class VuMeterWithoutCard : public MainLVCTest {};

TEST_F(VuMeterWithoutCard, NoWindowOpensAndTheOperatorIsTold) {
  Kernel({QStringLiteral("UPDATE QX420 SET WorkMode = 1")});
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);
  ASSERT_EQ(window->LVCStatus()->CountDspVuCards(), 0);
  window->miCloseAll1Click();
  const QString why = QStringLiteral("No DSP card works as VU meter: a VU meter window cannot be opened.");
  const auto meterWindows = [&] {
    int n = 0;
    for (QWidget* w : window->ViewForms()) n += qobject_cast<TfmLVCVuMeter*>(w) ? 1 : 0;
    return n;
  };

  Script().Reset();
  for (const char* entry : {"miNewVuMeter", "tbVuMeters", "miNewVuMeter"}) {
    SCOPED_TRACE(entry);
    window->Entry(QString::fromLatin1(entry))->trigger();
    EXPECT_EQ(meterWindows(), 0);
  }
  EXPECT_EQ(Script().Texts(), QStringList(3, why));
  EXPECT_TRUE(window->ViewForms().isEmpty());

  // A saved view of a meter window between two lists.
  TMainWindowView view;
  for (const int style : {int(vfsConnectionList), int(vfsVuMeter), int(vfsConnectionList)}) {
    TViewForm row;
    row.IdFormStyle = style;
    row.Name = QStringLiteral("window %1").arg(view.Children.size());
    row.Width = 300;
    row.Height = 200;
    if (style == vfsVuMeter) row.VuLogicLines = {LineId(QStringLiteral("Studio Monitor"))};
    view.Children << row;
  }
  const int id = window->Session().LvcDatabase->SaveView(QStringLiteral("Meters"), view, window->UserId);
  Script().Reset();
  ASSERT_TRUE(window->RestoreView(id));
  EXPECT_EQ(meterWindows(), 0);
  EXPECT_EQ(window->ViewForms().size(), 2);
  EXPECT_EQ(Script().Texts(), QStringList{why});
  // The controller's list of active meters finds no meter window to fill.
  window->LVCStatus()->ActiveVuMetersLoaded();
  EXPECT_EQ(meterWindows(), 0);
}

}  // namespace
}  // namespace talmaro::test
