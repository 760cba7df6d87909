// The VoIP wizard: its steps and buttons, the cards it offers, the channels
// it generates, the checks that keep a generation from starting, and when
// closing it asks first.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "setup/shell/HardwareDialogTestSupport.h"
#include "setup/shell/HardwareDialogs.h"
#include "setup/shell/uVoIPWizard.h"
#include "support/db/ModelNumbers.h"

namespace talmaro::test {
namespace {

// Drives the VoIP wizard through its buttons against a seeded kernel database, then compares the
// rows left in the VOIP table. The two rule tests call the port and refusal functions directly,
// without a window. The others start from the fixture's racks, cards and channels and click Next
// from step to step: cards are ticked in step 2, parameters set in step 3, and Finish in step 4
// writes the channels and jumps to step 6. Script() holds the messages shown and the answers to
// give them, so it has to be filled before the click that asks.
const char* const kVoipChannels = "SELECT Slot, Channel, Codec, LocalPort FROM VOIP ORDER BY Slot, Channel";

class VoipWizard : public HardwareDialogTest {
 protected:
  // Slot 7 is added before slot 4, so the sorted card list cannot come from insertion order. The
  // board in slot 1 has another model and must never be offered. VOIP rows carry a slot but no
  // rack, which is why equal slot numbers in two frames collide. The row of slot 9 belongs to the
  // sub-frame and shows whether a generation touches slots that were not chosen.
  void SetUp() override {
    HardwareDialogTest::SetUp();
    main = AddRack(QStringLiteral("Main"));
    other = AddRack(QStringLiteral("Other"), QStringLiteral("10.0.0.3"));
    const int sub = AddRack(QStringLiteral("Sub"), QStringLiteral("10.0.0.2"), main);
    AddBoard(main, 7, kQX419);
    AddBoard(main, 4, kQX419);
    AddBoard(other, 5, kQX419);
    AddBoard(sub, 9, kQX419);
    AddBoard(main, 1, 1);
    ExecSql(K(),
            "INSERT INTO VOIP (Slot, Channel, Codec, LocalPort) VALUES (4, 1, 0, 6000), (4, 2, 0, 6002), "
            "(4, 3, 0, 6004), (9, 1, 2, 7000)");
  }
  // Gives one string per row, the tick first, then frame/slot and card name: "x 1/4 VoIP Card." is
  // a ticked card in slot 4 of rack 1.
  QStringList Cards(TfmVoIPWizard& w) {
    QStringList out;
    for (int r = 0; r < w.tbCards->rowCount(); ++r)
      out << QStringLiteral("%1%2/%3 %4")
                 .arg(w.tbCards->item(r, 0)->checkState() == Qt::Checked ? "x " : "- ", w.tbCards->item(r, 1)->text(),
                      w.tbCards->item(r, 2)->text(), w.tbCards->item(r, 3)->text());
    return out;
  }
  static void Tick(TfmVoIPWizard& w, int row, bool on) {
    w.tbCards->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  // The casts are unchecked: the row must exist and hold its editors, so call this only once step
  // 3 is built. Rows count the ticked cards only, not all the cards of step 2. The codec is given
  // as the index in its combo box.
  static void SetParams(TfmVoIPWizard& w, int row, int channels, int codec, int startPort) {
    static_cast<QSpinBox*>(w.tbParams->cellWidget(row, 2))->setValue(channels);
    static_cast<QComboBox*>(w.tbParams->cellWidget(row, 3))->setCurrentIndex(codec);
    static_cast<QSpinBox*>(w.tbParams->cellWidget(row, 4))->setValue(startPort);
  }
  // Reads what the wizard would generate as rack/slot:channels,codec,start port, for example
  // "1/4:3,1,5100".
  static QString Params(TfmVoIPWizard& w) {
    QStringList out;
    for (const TVoipWizardRow& r : w.Rows())
      out << QStringLiteral("%1/%2:%3,%4,%5").arg(r.IdRack).arg(r.Slot).arg(r.Channels).arg(r.Codec).arg(r.StartPort);
    return out.join(QLatin1Char(' '));
  }

  // Rack ids from AddRack; the expected strings below rely on them being 1 and 2.
  int main = 0, other = 0;
};

// A channel's port is the start port plus twice the channel number less one: channel 20 from 1000
// gets 1000 + 2 * 19 = 1038.
TEST(VoipWizardRules, PortsFollowTheStartPortInStepsOfTwo) {
  EXPECT_EQ(VoipWizardPort(5004, 1), 5004);
  EXPECT_EQ(VoipWizardPort(5004, 2), 5006);
  EXPECT_EQ(VoipWizardPort(5004, 3), 5008);
  EXPECT_EQ(VoipWizardPort(1000, 20), 1038);
}

// Each row reads rack, slot, channels, codec, start port. The limit applies to the last port, not
// the first: 20 channels from 65496 end at 65534 and pass, while from 65500 they would end at
// 65538. Zero channels is valid and clears a slot. One slot number in two racks is refused
// although the racks differ.
TEST(VoipWizardRules, GenerationIsRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* name;
    QList<TVoipWizardRow> rows;
    const char* refusal;  // a word of the message; empty when accepted
  } cases[] = {
      {"nothing", {}, ""},
      {"two slots", {{1, 4, 3, 0, 5004}, {2, 5, 20, 2, 1000}}, ""},
      {"channels 0", {{1, 4, 0, 0, 5004}}, ""},
      {"last port 65534", {{1, 4, 20, 0, 65496}}, ""},
      {"one slot twice", {{1, 4, 3, 0, 5004}, {2, 4, 1, 0, 6000}}, "share slot 4"},
      {"channels 21", {{1, 4, 21, 0, 5004}}, "slot 4"},
      {"channels below 0", {{1, 5, -1, 0, 5004}}, "slot 5"},
      {"codec 3", {{1, 4, 1, 3, 5004}}, "slot 4"},
      {"start port below 1000", {{1, 4, 1, 0, 998}}, "slot 4"},
      {"last port above 65535", {{1, 4, 20, 0, 65500}}, "slot 4"},
  };
  for (const auto& c : cases) {
    const QString refusal = VoipGenerationRefusal(c.rows);
    // Every string contains the empty one, so accepted cases need the isEmpty() check; contains()
    // would pass on any refusal.
    if (*c.refusal == '\0')
      EXPECT_TRUE(refusal.isEmpty()) << c.name << ": " << refusal.toStdString();
    else
      EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.refusal))) << c.name << ": " << refusal.toStdString();
  }
}

TEST_F(VoipWizard, StepsButtonsAndTheCardsOffered) {
  TfmVoIPWizard w(session);
  w.show();
  EXPECT_EQ(w.windowTitle(), "VoIP Wizard");
  EXPECT_EQ(w.lbStep->text(), "Step 1 of 6");
  EXPECT_FALSE(w.btBack->isEnabled());
  w.btNext->click();
  EXPECT_EQ(w.lbStep->text(), "Step 2 of 6");
  EXPECT_TRUE(w.btBack->isEnabled());
  // Only VoIP cards, by frame and slot; the sub-frame's card is left out.
  EXPECT_EQ(Cards(w), (QStringList{"x 1/4 VoIP Card.", "x 1/7 VoIP Card.", "x 2/5 VoIP Card."}));
  w.btSelectNone->click();
  EXPECT_EQ(Cards(w), (QStringList{"- 1/4 VoIP Card.", "- 1/7 VoIP Card.", "- 2/5 VoIP Card."}));
  // With nothing ticked, Next only shows the message and stays on step 2.
  w.btNext->click();
  EXPECT_EQ(Script().Texts(), QStringList{"Must select a board!"});
  EXPECT_EQ(w.Step(), 2);
  w.btSelectAll->click();
  // Row 1 is slot 7, so step 3 lists slots 4 and 5 alone.
  Tick(w, 1, false);
  w.btNext->click();
  EXPECT_EQ(w.Step(), 3);
  EXPECT_EQ(w.btNext->text(), "Next");
  EXPECT_EQ(Params(w), "1/4:0,0,5004 2/5:0,0,5004");
  SetParams(w, 0, 3, 1, 5100);
  w.btNext->click();
  EXPECT_EQ(w.Step(), 4);
  EXPECT_EQ(w.btNext->text(), "Finish");
  // Back keeps the values; going forward from step 2 rebuilds them.
  w.btBack->click();
  EXPECT_EQ(w.Step(), 3);
  EXPECT_EQ(w.btNext->text(), "Next");
  EXPECT_EQ(Params(w), "1/4:3,1,5100 2/5:0,0,5004");
  w.btBack->click();
  w.btBack->click();
  EXPECT_EQ(w.Step(), 1);
  EXPECT_FALSE(w.btBack->isEnabled());
  w.btNext->click();
  // The card list is filled once per run: the ticks stay.
  EXPECT_EQ(Cards(w), (QStringList{"x 1/4 VoIP Card.", "- 1/7 VoIP Card.", "x 2/5 VoIP Card."}));
  w.btNext->click();
  EXPECT_EQ(Params(w), "1/4:0,0,5004 2/5:0,0,5004");
}

TEST_F(VoipWizard, FinishReplacesTheChannelsOfEveryChosenSlot) {
  TfmVoIPWizard w(session);
  w.show();
  w.btNext->click();
  w.btNext->click();
  // Slot 4 gets no channels: its old ones go. Slot 7 gets three.
  SetParams(w, 0, 0, 0, 5004);
  SetParams(w, 1, 3, 2, 5004);
  SetParams(w, 2, 1, 1, 6000);
  w.btNext->click();
  // This click is Finish: it generates and goes from step 4 straight to step 6.
  w.btNext->click();
  EXPECT_EQ(w.Step(), 6);
  EXPECT_TRUE(w.Completed());
  EXPECT_EQ(w.btNext->text(), "Close");
  EXPECT_FALSE(w.btBack->isVisible());
  EXPECT_TRUE(Script().Texts().isEmpty());
  // The sub-frame's slot 9 was not chosen and keeps its channel.
  EXPECT_EQ(Rows(kVoipChannels), "5,1,1,6000;7,1,2,5004;7,2,2,5006;7,3,2,5008;9,1,2,7000");
  w.btNext->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(Script().Texts().isEmpty());
  EXPECT_EQ(w.result(), QDialog::Accepted);
  // Closing read the kernel's VoIP list again.
  TKernelDataSet* list = session.Kernel->DataSet("qryVoIP");
  EXPECT_TRUE(list->Active());
  // One channel in slot 5, three in slot 7 and the untouched one in slot 9.
  EXPECT_EQ(list->rowCount(), 5);
}

TEST_F(VoipWizard, TwoCardsOfOneSlotNumberGenerateNothing) {
  AddBoard(other, 4, kQX419);
  const QString before = Rows(kVoipChannels);
  TfmVoIPWizard w(session);
  w.show();
  w.btNext->click();
  w.btNext->click();
  EXPECT_EQ(Params(w), "1/4:0,0,5004 1/7:0,0,5004 2/4:0,0,5004 2/5:0,0,5004");
  for (int row = 0; row < 4; ++row) SetParams(w, row, 2, 0, 5004);
  w.btNext->click();
  w.btNext->click();
  // Stops the test here if no message came, since shown[0] is read next.
  ASSERT_EQ(Script().shown.size(), 1u);
  EXPECT_TRUE(Script().shown[0].text.contains("share slot 4"));
  EXPECT_EQ(Script().shown[0].type, MsgDlgType::Error);
  EXPECT_EQ(w.Step(), 4);
  EXPECT_FALSE(w.Completed());
  EXPECT_EQ(Rows(kVoipChannels), before);
  // Unticking one of them lets the rest through.
  w.btBack->click();
  w.btBack->click();
  // Row 2 is slot 4 of the other rack; slot 4 of the main rack stays ticked.
  Tick(w, 2, false);
  w.btNext->click();
  // Passing step 2 again has reset the parameters, so the three remaining rows are set anew. All
  // may start at 5004, because only a repeated slot is refused, not a repeated port.
  for (int row = 0; row < 3; ++row) SetParams(w, row, 1, 0, 5004);
  w.btNext->click();
  w.btNext->click();
  EXPECT_TRUE(w.Completed());
  EXPECT_EQ(Rows(kVoipChannels), "4,1,0,5004;5,1,0,5004;7,1,0,5004;9,1,2,7000");
}

// Only Yes closes the wizard; No and Cancel both leave it open, whether it was closed by the
// button or by the window.
TEST_F(VoipWizard, ClosingAsksUntilCompleted) {
  const struct {
    int answer;
    bool closes;
  } cases[] = {{mrNo, false}, {mrCancel, false}, {mrYes, true}};
  for (const auto& c : cases) {
    for (const bool byButton : {true, false}) {
      TfmVoIPWizard w(session);
      w.show();
      w.btNext->click();
      // Drops messages of earlier rounds, so that exactly one question is counted below.
      Script().Reset();
      Script().answers = {c.answer};
      if (byButton)
        w.btCancel->click();
      else
        w.close();
      EXPECT_EQ(Script().Texts(), QStringList{"Really close wizard?"});
      ASSERT_EQ(Script().shown.size(), 1u);
      EXPECT_EQ(Script().shown[0].buttons, mbYesNoCancel);
      EXPECT_EQ(w.isVisible(), !c.closes) << c.answer << byButton;
    }
  }
  // After completion the window closes without asking.
  TfmVoIPWizard w(session);
  w.show();
  w.btNext->click();
  w.btSelectNone->click();
  // Slot 4 alone is chosen and keeps the default of 0 channels, so finishing deletes its three old
  // rows and adds none.
  Tick(w, 0, true);
  w.btNext->click();
  w.btNext->click();
  w.btNext->click();
  ASSERT_TRUE(w.Completed());
  Script().Reset();
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(Script().Texts().isEmpty());
  EXPECT_EQ(Rows(kVoipChannels), "9,1,2,7000");
}

TEST_F(VoipWizard, ShownModally) {
  EXPECT_TRUE(WhileModal<TfmVoIPWizard>([&] { ShowVoipWizard(session); },
                                        [](TfmVoIPWizard& w) {
                                          // The answer is set before the click, because the click
                                          // asks the question at once.
                                          Script().answers = {mrYes};
                                          w.btCancel->click();
                                        }));
  EXPECT_EQ(Script().Texts(), QStringList{"Really close wizard?"});
}

}  // namespace
}  // namespace talmaro::test
