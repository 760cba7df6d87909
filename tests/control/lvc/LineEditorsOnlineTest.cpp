// The gain and DSP editors the operator windows open for a line are the
// live ones, on the main window's session: from the connections list and
// from the logical crosspoint grid, "Gain Control..." opens the gain window
// with a frame per layer of the pair or line, and a DSP item opens that
// process's editor on the line.

#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>

#include "control/core/udmLVCStatus.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCConnection.h"
#include "control/views/uLVCLogicalXY.h"
#include "dsp/uDSPSetting.h"
#include "dsp/uLVCGain.h"
#include "support/ModalDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

class LineEditorsOnline : public MainLVCConnectedTest {
 public:
  void SetUp() override {
    MainLVCConnectedTest::SetUp();
    StartConnected();
    in = LineHwId(QStringLiteral("CD Player"));
    out = LineHwId(QStringLiteral("Studio Monitor"));
    live = window->LVCStatus();
    ASSERT_TRUE(live->SendCrosspoints({live->BuildCrosspointRecords(in, out, true)}));
  }

  // Runs Open and answers the number of gain frames of the modal gain
  // window it opened (cancelled), -1 when none opened.
  int GainFramesOpenedBy(const std::function<void()>& open) {
    int frames = -1;
    WhileModal<TfmLVCGain>(open, [&](TfmLVCGain& gain) {
      frames = gain.FrameCount();
      gain.bbCancelClick();
    });
    return frames;
  }

  int in = 0, out = 0;
  TdmLVCStatus* live = nullptr;
};

TEST_F(LineEditorsOnline, TheConnectionsListOpensTheLiveGainAndDspEditors) {
  auto* list = qobject_cast<TfmLVCConnection*>(window->OpenConnectionList());
  ASSERT_TRUE(list);
  int row = -1;
  ASSERT_TRUE(WaitUntil([&] {
    for (size_t i = 0; i < list->List.Rows.size(); ++i)
      if (list->List.Rows[i].InputLine == in && list->List.Rows[i].OutputLine == out) row = static_cast<int>(i);
    return row >= 0;
  }));
  list->cxgConnView->setCurrentIndex(list->cxgConnView->model()->index(row, 2));
  // Input, crosspoint and output gains: each a window with its frames.
  for (int which = 0; which < 3; ++which) EXPECT_GT(GainFramesOpenedBy([&] { list->Gain(which); }), 0) << which;
  // The equaliser of the input line, on all its layers.
  // "All layers process configuration will be lost!" when the layers
  // differ: go on to the editor.
  Script().Reset();
  Script().answers = {mrYes};
  EXPECT_TRUE(WhileModal<TfmDSPSetting>([&] { list->onDSPClick(deEQ); }, [](TfmDSPSetting& dsp) { dsp.reject(); }));
}

TEST_F(LineEditorsOnline, TheGridOpensTheLiveGainEditorForHeadersAndConnectedCells) {
  auto* xy = qobject_cast<TfmLVCLogicalXY*>(window->OpenLogicalXYView());
  ASSERT_TRUE(xy);
  xy->ShowCustomize = [&](QList<TXYLine>& inputs, QList<TXYLine>& outputs) {
    inputs = {TXYLine{SqlValue(window->SQLEngine()->ConnBook(),
                               QStringLiteral("SELECT IdLogicLine FROM LogicLines WHERE Name = 'CD Player'"))
                          .toInt(),
                      {},
                      {},
                      0}};
    outputs = {TXYLine{SqlValue(window->SQLEngine()->ConnBook(),
                                QStringLiteral("SELECT IdLogicLine FROM LogicLines WHERE Name = 'Studio Monitor'"))
                           .toInt(),
                       {},
                       {},
                       0}};
    return true;
  };
  xy->Customize1Click();
  EXPECT_TRUE(WaitUntil([&] { return xy->isVisible(); }));
  TzolXY* grid = xy->zolXY1;
  ASSERT_EQ(grid->GetRowLineId(1), in);
  ASSERT_EQ(grid->GetColLineId(1), out);
  ASSERT_TRUE(WaitUntil([&] { return grid->GetCell(1, 1).Connected(); }));
  // The row header (the input's gains), then the connected crosspoint.
  const struct { int col, row; } cells[] = {{0, 1}, {1, 1}, {1, 0}};
  for (const auto& c : cells) {
    QTest::mouseMove(grid->viewport(), grid->CellRect(c.col, c.row).center());
    ASSERT_EQ(grid->OverCol(), c.col);
    ASSERT_EQ(grid->OverRow(), c.row);
    xy->PreparePopup();
    EXPECT_GT(GainFramesOpenedBy([&] { xy->GainControl1Click(); }), 0) << c.col << "," << c.row;
  }
}

}  // namespace
}  // namespace talmaro::test
