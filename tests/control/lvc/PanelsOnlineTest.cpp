// The connection panel window, the search buttons and the panic button of
// the main window on demo data against the simulated controller over TCP:
// a take from the tiles reaches the controller as CROSSPOINT and its
// protection as MXPR after the controller's answer, the output tile shows
// the input the controller reported, the panel is saved and restored with
// a view; refused takes say why without a box, and after an override the
// output shows the protections the controller holds; a search selects its
// line in the combo; a panic function runs its macro with EXEC.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "common/HexCodec.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCPanelConnections.h"
#include "control/views/uLVCPanic.h"
#include "setup/book/uLVCSearch.h"
#include "support/ModalGuard.h"

namespace talmaro::test {
namespace {

class PanelsOnline : public MainLVCConnectedTest {
 public:
  static void Select(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
  }
  // A panel of one input and one output page.
  TPanelDefinition Definition(const QString& input, const QString& output) {
    TPanelDefinition d;
    d.Append({1, 0, 50, 4, 0, {}});
    d.Append({2, 0, 125, 2, 0, {}});
    d.Append({3, 1, 1, 0, 0, QStringLiteral("Sources")});
    d.Append({4, 1, 1, LineId(input), 2, input});
    d.Append({5, 2, 1, 0, 0, QStringLiteral("Studio")});
    d.Append({6, 2, 1, LineId(output), 2, output});
    return d;
  }
  // Runs Act while the next modal dialog is driven by Drive.
  template <class Dialog>
  void WhileModal(const std::function<void(Dialog&)>& drive, const std::function<void()>& act) {
    ExpectModal<Dialog>();
    bool driven = false;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (d) {
        drive(*d);
        driven = true;
      }
    });
    act();
    EXPECT_TRUE(driven);
  }
};

TEST_F(PanelsOnline, TakeFromTilesReachesTheControllerAndItsAnswerTheTile) {
  StartConnected();
  auto* panel = qobject_cast<TfmLVCConnectionPanel*>(window->OpenConnectionPanel());
  ASSERT_TRUE(panel);
  ASSERT_TRUE(panel->LoadView(Definition(QStringLiteral("CD Player"), QStringLiteral("Studio Monitor")).Stream()));
  ASSERT_EQ(panel->InputTiles.size(), 1);
  ASSERT_EQ(panel->OutputTiles.size(), 1);
  const int in = LineHwId(QStringLiteral("CD Player")), out = LineHwId(QStringLiteral("Studio Monitor"));
  sim->ClearReceived();
  panel->Panel.ClickInput(0);
  panel->Panel.ClickOutput(0);
  panel->ckProtect->setChecked(true);
  panel->sbLogicLineConnect->click();
  ASSERT_TRUE(WaitForWord("CROSSPOINT"));
  const QList<QByteArray> crosspoint = Received("CROSSPOINT");
  ASSERT_EQ(crosspoint.size(), 1);
  EXPECT_TRUE(crosspoint[0].endsWith("01"));
  // The tile changes only with the controller's answer; then the
  // protection goes out.
  ASSERT_TRUE(WaitUntil([&] { return panel->Panel.Outputs[0].InputsText() == QStringLiteral("CD Player"); }));
  ASSERT_TRUE(WaitForWord("MXPR"));
  EXPECT_EQ(Received("MXPR").front().left(8), HexText(in, 4) + HexText(out, 4));
  ASSERT_TRUE(WaitUntil([&] { return panel->Panel.Outputs[0].Padlock(); }));

  // Saved with a view and restored from it.
  TViewForm row;
  window->ViewKind(vfsConnectionPanel)->SaveView(panel, row);
  auto* again = qobject_cast<TfmLVCConnectionPanel*>(window->OpenConnectionPanel());
  ASSERT_TRUE(again);
  ASSERT_TRUE(window->ViewKind(vfsConnectionPanel)->LoadView(again, row));
  ASSERT_EQ(again->OutputTiles.size(), 1);
  EXPECT_EQ(again->Panel.Outputs[0].InputsText(), QStringLiteral("CD Player"));
  EXPECT_TRUE(again->Panel.Outputs[0].Padlock());
}

// A take onto a one-source output whose source is protected ends without a
// word and without a box, its tiles deselected and its comment reset as
// after any take; after an override the output shows the protections the
// controller holds.
TEST_F(PanelsOnline, ATakeTheMixingRuleStopsEndsSilentlyAndTheOutputFollowsTheControllersProtections) {
  StartConnected();
  auto* panel = qobject_cast<TfmLVCConnectionPanel*>(window->OpenConnectionPanel());
  ASSERT_TRUE(panel);
  // Two sources for the monitor, which takes one source only.
  TPanelDefinition d;
  d.Append({1, 0, 50, 4, 0, {}});
  d.Append({2, 0, 125, 2, 0, {}});
  d.Append({3, 1, 1, 0, 0, QStringLiteral("Sources")});
  for (const QString& name : {QStringLiteral("CD Player"), QStringLiteral("Mic Guest")})
    d.Append({d.Rows().back().Field1 + 1, 1, 1, LineId(name), 2, name});
  d.Append({6, 2, 1, 0, 0, QStringLiteral("Studio")});
  d.Append({7, 2, 1, LineId(QStringLiteral("Studio Monitor")), 2, QStringLiteral("Studio Monitor")});
  ASSERT_TRUE(panel->LoadView(d.Stream()));
  ASSERT_EQ(panel->InputTiles.size(), 2);
  ASSERT_EQ(panel->OutputTiles.size(), 1);
  ASSERT_EQ(panel->Panel.Inputs[1].Caption, QStringLiteral("Mic Guest"));
  const int cd = LineHwId(QStringLiteral("CD Player"));
  const int monitor = LineHwId(QStringLiteral("Studio Monitor"));
  const TPanelTile& tile = panel->Panel.Outputs[0];
  const size_t boxes = Script().shown.size();
  // A tile still chosen stays so (a click would clear it).
  const auto take = [&](int input, bool protect, bool override) {
    if (panel->Panel.SelectedInput != input) QTest::mouseClick(panel->InputTiles[input], Qt::LeftButton);
    if (panel->Panel.SelectedOutput != 0) QTest::mouseClick(panel->OutputTiles[0], Qt::LeftButton);
    panel->ckProtect->setChecked(protect);
    panel->ckOverride->setChecked(override);
    QTest::mouseClick(panel->sbLogicLineConnect, Qt::LeftButton);
  };

  // CD Player protected on the monitor, which takes one source only.
  take(0, true, false);
  ASSERT_TRUE(WaitUntil([&] { return tile.InputsText() == QStringLiteral("CD Player") && tile.Padlock(); }));
  EXPECT_TRUE(panel->lbMessage->text().isEmpty());

  // Mic Guest without override: nothing goes out, and nothing is said.
  sim->ClearReceived();
  panel->MemoConn->setPlainText(QStringLiteral("a note"));
  take(1, false, false);
  EXPECT_TRUE(panel->lbMessage->text().isEmpty()) << panel->lbMessage->text().toStdString();
  EXPECT_TRUE(sim->ReceivedWord("CROSSPOINT").isEmpty());
  EXPECT_EQ(Script().shown.size(), boxes) << "no box in the operator's way";
  EXPECT_EQ(panel->Panel.SelectedInput, -1);
  EXPECT_EQ(panel->Panel.SelectedOutput, -1);
  EXPECT_TRUE(panel->MemoConn->toPlainText().isEmpty());

  // With override Mic Guest replaces it. The controller keeps CD Player's
  // protection row, and the tile shows it beside the new source's name
  // until the controller lifts it.
  take(1, false, true);
  ASSERT_TRUE(WaitUntil([&] { return tile.InputsText() == QStringLiteral("Mic Guest"); }));
  EXPECT_TRUE(panel->lbMessage->text().isEmpty());
  EXPECT_TRUE(sim->State.ProtectPriorities.contains({cd, monitor}));
  EXPECT_TRUE(tile.Padlock());
  sim->State.ProtectPriorities.remove({cd, monitor});
  sim->SendReply("MXPR", HexText(cd, 4) + HexText(monitor, 4) + "00");
  ASSERT_TRUE(WaitUntil([&] { return !tile.Padlock(); }));
  EXPECT_EQ(tile.InputsText(), QStringLiteral("Mic Guest"));
  EXPECT_EQ(Script().shown.size(), boxes);

  // The link lost: a take or a release says so and changes nothing, in the
  // panel and in the main window's status bar.
  const int guest = LineHwId(QStringLiteral("Mic Guest"));
  const auto connected = [&](int input) {
    const TCrossPoint* c = window->LVCStatus()->CrossPoints().Find(input, monitor);
    return c && c->HasPhysicalConnection();
  };
  ASSERT_TRUE(connected(guest));
  sim->Stop();
  ASSERT_TRUE(WaitUntil([&] { return window->LinkState() == lsNotConnected; }));
  const QString notSent = QStringLiteral("The controller is not connected: nothing was sent.");
  take(0, false, true);
  EXPECT_EQ(panel->lbMessage->text(), notSent);
  EXPECT_EQ(tile.InputsText(), QStringLiteral("Mic Guest"));
  EXPECT_FALSE(connected(cd));
  EXPECT_EQ(panel->Panel.SelectedInput, 0) << "the choice stays for the next try";
  EXPECT_EQ(panel->Panel.SelectedOutput, 0);
  panel->lbMessage->clear();
  QTest::mouseClick(panel->InputTiles[1], Qt::LeftButton);
  panel->ckOverride->setChecked(true);
  QTest::mouseClick(panel->sbLogicLineDisConnect, Qt::LeftButton);
  EXPECT_EQ(panel->lbMessage->text(), notSent) << "the release";
  EXPECT_EQ(tile.InputsText(), QStringLiteral("Mic Guest"));
  EXPECT_TRUE(connected(guest)) << "the release went nowhere";
  // The main window's selectors on the same pair.
  ASSERT_NO_FATAL_FAILURE(Select(window->cbInputGroup, QString::fromLatin1(demo::StudioGroup)));
  ASSERT_NO_FATAL_FAILURE(Select(window->cbOutputGroup, QString::fromLatin1(demo::StudioGroup)));
  ASSERT_NO_FATAL_FAILURE(Select(window->cbInput, QStringLiteral("Mic Guest")));
  ASSERT_NO_FATAL_FAILURE(Select(window->cbOutput, QStringLiteral("Studio Monitor")));
  for (QPushButton* button : {window->btRelease, window->btTake}) {
    SCOPED_TRACE(button->objectName().toStdString());
    window->StatusBarModel().ShowMessage(QString());
    button->click();
    EXPECT_EQ(window->StatusBarModel().Message(), notSent);
    // The bar shows it short enough for its panel.
    EXPECT_EQ(window->StatusBarModel().Look(spConfigChanged, QDateTime::currentDateTime()).Text,
              TdmNetwork::NotConnectedBrief());
    EXPECT_TRUE(connected(guest));
  }
  EXPECT_EQ(Script().shown.size(), boxes);
}

TEST_F(PanelsOnline, SearchSelectsTheLineAndPanicRunsItsMacro) {
  StartConnected();
  window->cbInputGroup->setCurrentIndex(window->cbInputGroup->findText(QString::fromLatin1(demo::StudioGroup)));
  auto* search = window->findChild<QToolButton*>(QStringLiteral("sbSearchInput"));
  ASSERT_TRUE(search);
  WhileModal<TfmLVcSearch>(
      [](TfmLVcSearch& d) {
        d.EdName->setText(QStringLiteral("cd p"));
        d.sbSelect->click();
      },
      [&] { search->click(); });
  EXPECT_EQ(window->cbInput->currentText(), QStringLiteral("CD Player"));

  // A typed quote finds nothing and breaks nothing.
  WhileModal<TfmLVcSearch>(
      [](TfmLVcSearch& d) {
        d.EdName->setText(QStringLiteral("'; DROP TABLE LogicLines; --"));
        EXPECT_TRUE(d.List.Rows().empty());
        d.sbClose->click();
      },
      [&] { search->click(); });
  EXPECT_EQ(window->cbInput->currentText(), QStringLiteral("CD Player"));

  sim->ClearReceived();
  WhileModal<TfmLVCPanic>(
      [](TfmLVCPanic& d) {
        // Nothing is chosen as the window opens, and Exec then does
        // nothing; the function chosen runs.
        ASSERT_GE(d.DBLookupComboBox1->count(), 1);
        EXPECT_EQ(d.DBLookupComboBox1->currentIndex(), -1);
        d.sbMacroExecute->click();
        EXPECT_TRUE(d.lbMessage->text().isEmpty());
        d.DBLookupComboBox1->setCurrentIndex(0);
        d.sbMacroExecute->click();
        d.sbClose->click();
      },
      [&] { window->Entry(QStringLiteral("tbPanic"))->trigger(); });
  ASSERT_TRUE(WaitForWord("EXEC"));
  EXPECT_EQ(Received("EXEC").size(), 1);
}

}  // namespace
}  // namespace talmaro::test
