// The physical connections behind a logic crosspoint on a real book: one
// row per layer pair with the physical lines' texts and identifiers, an
// internal resource by its logic line, the gain texts, the Processed
// column and the DSP menu of one physical line, every column in sight as
// the window opens; the connections list opens
// the window for its current row and refreshes it with its own refreshes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include "common/GainDspTexts.h"
#include "control/core/LiveStationTestSupport.h"
#include "control/views/LvcSession.h"
#include "control/views/uLVCConnection.h"
#include "control/views/uLVCPhysicalConnection.h"
#include "support/LayoutFindings.h"
#include "support/ModalGuard.h"

namespace talmaro::test {
namespace {

class PhysicalConnections : public LiveStation {
 protected:
  // "source => destination" per row, names only.
  static QStringList Names(const TPhysicalConnections& c) {
    QStringList out;
    for (const TPhysicalConnectionRow& r : c.Rows)
      out << QStringLiteral("%1:%2 => %3:%4").arg(r.CrossLayer).arg(r.SName).arg(r.DCrossLayer).arg(r.DName);
    return out;
  }
};

TEST_F(PhysicalConnections, RowsPerLayerPairWithTextsAndGains) {
  MakeModel();
  const int plus1 = GainCodeTable()[26], minus2 = GainCodeTable()[20];
  model->Gains().SetInputGain(11, plus1, -1);
  model->Gains().SetOutputGain(21, minus2, -1);
  model->Gains().SetCrosspointGain(11, 21, 55);
  TPhysicalConnections c(Book(), model.get());
  ASSERT_TRUE(c.LoadConnections(9, 10));  // Stereo => StOut, layer by layer
  ASSERT_EQ(Names(c), (QStringList{"0:LeftP => 0:OutLP", "1:RightP => 1:OutRP"}));
  const TPhysicalConnectionRow& r = c.Rows[0];
  EXPECT_EQ(r.SDescription, "LeftP-alias");
  EXPECT_EQ(r.SSignalType, "Audio");
  EXPECT_EQ(r.SId, "1-3-2");  // frame, slot, line number
  EXPECT_EQ(r.Did, "1-3-6");
  EXPECT_FALSE(r.SIOType.isEmpty());
  EXPECT_NE(r.SIOType, r.DIOType);
  EXPECT_EQ(r.Separador, " => ");
  EXPECT_EQ(r.TDMIn, 11);
  EXPECT_EQ(r.IdHwLogicInputLine, 9);
  EXPECT_EQ(r.SGain, "1.0 db");
  EXPECT_EQ(r.DGain, "-2.0 db");
  EXPECT_EQ(r.CrossGain, QString::number(CrosspointGainDb(55), 'f', 1) + " db");
  // No value in the gain model: 0.0.
  EXPECT_EQ(c.Rows[1].SGain, "0.0 db");
  EXPECT_EQ(c.Rows[1].CrossGain, "0.0 db");

  // An internal resource: the logic line's name and alias, no identifier.
  ASSERT_TRUE(c.LoadConnections(8, 2));
  ASSERT_EQ(c.Rows.size(), 1u);
  EXPECT_EQ(c.Rows[0].SName, "Internal");
  EXPECT_EQ(c.Rows[0].SDescription, "Internal-a");
  EXPECT_TRUE(c.Rows[0].SId.isEmpty());
  EXPECT_EQ(c.Rows[0].TDMIn, 2);
  EXPECT_EQ(c.Rows[0].DName, "SpkP");

  // No layer pairs: an empty table.
  ASSERT_TRUE(c.LoadConnections(9, 99));
  EXPECT_TRUE(c.Rows.empty());
}

TEST_F(PhysicalConnections, RowsOrderedBySourceLayerWhateverThePairing) {
  B(QStringLiteral("UPDATE LogicLines SET IdRoutingMode = 3 WHERE IdLogicLine = 3"));  // crossed
  MakeModel();
  TPhysicalConnections c(Book(), model.get());
  ASSERT_TRUE(c.LoadConnections(9, 10));
  EXPECT_EQ(Names(c), (QStringList{"0:LeftP => 1:OutRP", "1:RightP => 0:OutLP"}));
}

TEST_F(PhysicalConnections, ProcessedColumnAndTheDspMenuOfOneLine) {
  MakeModel();
  TPhysicalConnections c(Book(), model.get());
  ASSERT_TRUE(c.LoadConnections(9, 10));
  ASSERT_EQ(c.Rows.size(), 2u);
  EXPECT_EQ(c.Rows[0].Processed, 0);
  TLVCPhysicItem* left = model->GetPhysicItem(11);
  left->EnsureDSPStream()->SetByte(15, 1);  // delay on
  c.RefreshView();
  EXPECT_EQ(c.Rows[0].Processed, 0) << "not reported as processed";
  EXPECT_FALSE(c.DspMenu(0).Checked[deDelay - 1]);
  left->ProcessActive = true;
  c.RefreshView();
  EXPECT_EQ(c.Rows[0].Processed, 1);
  EXPECT_EQ(c.Rows[1].Processed, 0);
  const TDspMenuState s = c.DspMenu(0);
  EXPECT_EQ(s.Checked, (std::array<bool, 8>{false, false, false, true, false, false, false, false}));
  EXPECT_EQ(s.Visible, (std::array<bool, 8>{false, true, true, true, true, false, true, true}));

  // The editor opened from a row acts on that row's physical line only.
  TfmLVCPhysicalConnection window(Book(), model.get(), 9, 10);
  EXPECT_EQ(window.windowTitle(), "Physical Connections");
  // Opens with every column as wide as its texts, all in sight.
  window.show();
  EXPECT_EQ(LayoutFindings(window), "");
  EXPECT_LE(window.cxgPhysicConnView->horizontalHeader()->length(), window.cxgPhysicConnView->viewport()->width());
  EXPECT_LE(window.width(), 1280);
  QList<QList<int>> calls;
  window.Editors.EditDsp = [&](int editor, int line, int tdm) {
    calls << QList<int>{editor, line, tdm};
    model->GetPhysicItem(12)->ProcessActive = true;
    model->GetPhysicItem(12)->EnsureDSPStream()->SetByte(3, 1);
  };
  window.cxgPhysicConnView->setCurrentIndex(window.cxgPhysicConnView->model()->index(1, 1));
  window.OnDSPClick(deCompLimiter);
  EXPECT_EQ(calls, (QList<QList<int>>{{deCompLimiter, 9, 12}}));
  EXPECT_EQ(window.Connections.Rows[1].Processed, 1) << "refreshed after the editor";
}

TEST_F(PhysicalConnections, TheListOpensTheWindowForItsRowAndRefreshesIt) {
  MakeModel();
  model->Connect(11, 21);
  model->Connect(12, 22);
  TLvcSession session;
  session.Live = std::move(model);
  TfmLVCConnection list(session, Book());
  ASSERT_EQ(list.List.Rows.size(), 1u);
  list.cxgConnView->setCurrentIndex(list.cxgConnView->model()->index(0, 2));
  bool seen = false;
  ExpectModal<TfmLVCPhysicalConnection>();
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<TfmLVCPhysicalConnection*>(QApplication::activeModalWidget());
    ASSERT_TRUE(window);
    EXPECT_EQ(list.Physical, window);
    EXPECT_EQ(window->Connections.Rows.size(), 2u);
    EXPECT_EQ(window->Connections.Rows[0].Processed, 0);
    TLVCPhysicItem* left = session.Live->GetPhysicItem(11);
    left->ProcessActive = true;
    left->EnsureDSPStream()->SetByte(0, 1);
    list.List.RefreshConnections();
    EXPECT_EQ(window->Connections.Rows[0].Processed, 1);
    seen = true;
    window->reject();
  });
  list.PhysicConnections();
  EXPECT_TRUE(seen);
  EXPECT_EQ(list.Physical, nullptr);
  session.Free();
}

}  // namespace
}  // namespace talmaro::test
