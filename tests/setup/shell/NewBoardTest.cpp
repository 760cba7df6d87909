// Board insertion and the kernel XY panel dialog on a real kernel.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>

#include "setup/shell/HardwareTestSupport.h"
#include "setup/shell/uKernelXYPanel.h"
#include "setup/shell/uNewBoard.h"
#include "support/LayoutFindings.h"

namespace talmaro::test {

// Drives the card insertion dialog and the panel dialog as a user would, then checks the outcome
// in three places: the dialog's own state, the messages it showed and the rows in the kernel
// database. Both fixtures build on HardwareTest, whose session is handed to the dialogs and whose
// K() connection is used to prepare and change the data. The board tests go from slot arithmetic,
// through validation inside the dialog, to the stored Board row. The panel tests follow one
// address from typing to the stored mask.
class NewBoardTest : public HardwareTest {
 protected:
  // The base set-up has to run first, because the update below goes through its kernel connection.
  // Model 12 then takes two slots in this fixture: placed at 5 it also fills 6.
  void SetUp() override {
    HardwareTest::SetUp();
    // A two-slot card for the slot rules.
    ExecSql(K(), "UPDATE BoardModel SET NumSlots = 2 WHERE IdBoardModel = 12");
  }
  // Takes the model's data from the list the dialog offers, so the tests work on what a user could
  // pick. A model that is not offered records a failure and yields a record with the id alone.
  // ADD_FAILURE is used because the ASSERT macros cannot be used in a function that returns a
  // value.
  TBoardInfo Info(int model) {
    TfmNewBoard d(session, 0);
    for (const TBoardModelItem& m : d.Models())
      if (m.Info.IdBoardModel == model) return m.Info;
    ADD_FAILURE() << "model " << model << " not offered";
    return TBoardInfo(model, QString(), QString());
  }
  // The current configuration id as text. Comparing it before and after OK shows whether the
  // dialog registered a hardware change.
  QString ConfigId() { return Rows("SELECT IdConfig FROM VersionHWConfig"); }
};

TEST_F(NewBoardTest, PlacesByModel) {
  // A rear card is stored under the slot shown, a front card 20 higher: 2 becomes 22 and 21
  // becomes 41. A fixed card ignores the slot passed in, so model 30 given 9 is stored at 42 and
  // model 50 given 3 at 44.
  struct Case {
    int model;
    TBoardPlace place;
    int slot, stored;
  } cases[] = {{1, TBoardPlace::Rear, 5, 5},
               {20, TBoardPlace::Front, 2, 22},
               {23, TBoardPlace::Front, 21, 41},
               {30, TBoardPlace::Fixed, 9, 42},
               {50, TBoardPlace::Fixed, 3, 44}};
  for (const Case& c : cases) {
    const TBoardInfo info = Info(c.model);
    EXPECT_EQ(BoardPlace(info), c.place) << c.model;
    EXPECT_EQ(StoredRackSlot(info, c.slot), c.stored) << c.model;
  }
}

TEST_F(NewBoardTest, ProposesTheSlotAfterTheFramesLastCard) {
  // The proposal looks only at cards on the same side. With a two-slot card at 5, a rear card gets
  // 5 + 2 = 7, while a front card still gets its first slot, 2. With front cards stored at 22 and
  // 23, the last one shows as 3, so the next front card gets 4.
  struct Case {
    std::vector<std::pair<int, int>> boards;  // (RackSlot, model)
    int model, proposed;
  } cases[] = {
      {{}, 1, 1},
      {{}, 20, 2},
      {{{1, 1}, {5, 12}}, 1, 7},
      {{{1, 1}, {5, 12}}, 20, 2},
      {{{22, 20}, {23, 21}}, 20, 4},
      {{{22, 20}, {3, 1}}, 1, 4},
  };
  for (const Case& c : cases) {
    // A new frame for each case, so that the cards of earlier cases do not shift the proposal.
    const int f = AddFrame("F");
    for (const auto& [slot, model] : c.boards) AddBoard(f, slot, model);
    EXPECT_EQ(ProposeSlot(K(), f, Info(c.model)), c.proposed) << "model " << c.model << " frame " << f;
    TfmNewBoard d(session, f);
    ASSERT_TRUE(d.SelectModel(c.model));
    EXPECT_EQ(d.spRackSlot->value(), c.proposed);
  }
}

TEST_F(NewBoardTest, SlotValidationRefusesTakenAndOutOfRangeSlots) {
  const int f = AddFrame("F");
  AddBoard(f, 5, 12);
  AddBoard(f, 21, 1);
  // The two-slot card at 5 holds 5 and 6, and slot 21 is taken too. A two-slot card at 4 would
  // reach into 5, and at 20 into 21. At 21 it would need 22, which is past the range and gives the
  // other message. Front slots 2 and 21 are free, since they are stored as 22 and 41.
  struct Case {
    int model, slot;
    QString message;
  } cases[] = {
      {12, 4, "This rack slot is used!"},
      {1, 6, "This rack slot is used!"},
      {1, 5, "This rack slot is used!"},
      {12, 20, "This rack slot is used!"},
      {1, 7, ""},
      {12, 21, "The rack slot range is 1 to 21!"},
      {20, 2, ""},
      {20, 21, ""},
  };
  for (const Case& c : cases) {
    const QString before = ConfigId();
    TfmNewBoard d(session, f);
    ASSERT_TRUE(d.SelectModel(c.model));
    // Set after the model, because choosing a model can replace the slot value and its lower
    // limit.
    d.spRackSlot->setValue(c.slot);
    Script().Reset();
    d.setResult(0);
    d.biOkClick();
    if (c.message.isEmpty()) {
      EXPECT_EQ(d.result(), QDialog::Accepted) << c.model << "@" << c.slot;
      EXPECT_TRUE(Script().shown.empty());
      EXPECT_NE(ConfigId(), before);
    } else {
      EXPECT_NE(d.result(), QDialog::Accepted) << c.model << "@" << c.slot;
      EXPECT_EQ(Script().Texts(), QStringList({c.message})) << c.model << "@" << c.slot;
      EXPECT_EQ(ConfigId(), before);
    }
  }
  // Still the two cards added at the start: OK checks the slot and renews the configuration id,
  // but the accepted cases add no row here. The row is expected from ShowNewBoard, tested further
  // down.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Board"), 2);
}

TEST_F(NewBoardTest, SlotProposalFollowsTheModelKind) {
  const int f = AddFrame("F");
  AddBoard(f, 1, 1);
  TfmNewBoard d(session, f);
  ASSERT_TRUE(d.SelectModel(1));
  EXPECT_EQ(d.lbPosition->text(), "R");
  d.spRackSlot->setValue(9);  // typed by the user
  // Changing to a model of the same kind keeps the typed 9; the change to a front card below
  // replaces it with a new proposal.
  ASSERT_TRUE(d.SelectModel(2));
  EXPECT_EQ(d.spRackSlot->value(), 9);
  ASSERT_TRUE(d.SelectModel(20));
  EXPECT_EQ(d.spRackSlot->value(), 2);
  EXPECT_EQ(d.lbPosition->text(), "F");
  EXPECT_EQ(d.spRackSlot->minimum(), 2);
  ASSERT_TRUE(d.SelectModel(30));
  EXPECT_TRUE(d.spRackSlot->isHidden());
  EXPECT_TRUE(d.lbPosition->isHidden());
  ASSERT_TRUE(d.SelectModel(1));
  EXPECT_FALSE(d.spRackSlot->isHidden());
  // The typed 9 is not remembered across the other kinds: the proposal is worked out again as 1 +
  // 1 = 2.
  EXPECT_EQ(d.spRackSlot->value(), 2);
}

// A model is chosen by its text: one whose code and description are as
// long as their fields (20 and 150 characters of words) shows whole, in
// lines when it is wider than the list may grow, and the model chosen is
// the one shown.
TEST_F(NewBoardTest, AModelAsLongAsItsFieldsShowsWhole) {
  // Repeats the filler until the text is long enough, then cuts it to the exact length: "QX401"
  // becomes "QX401 Main Studio Pr", 20 characters.
  const auto words = [](QString text, int length) {
    while (text.size() < length) text += QStringLiteral(" Main Studio Programme Feed");
    return text.left(length);
  };
  const QString model = words(QStringLiteral("QX401"), 20);
  const QString description = words(QStringLiteral("4 Analogue Lines Input/Output Module."), 150);
  ExecSql(K(), "UPDATE BoardModel SET Model = ?, Description = ? WHERE IdBoardModel = 1", {model, description});
  TfmNewBoard d(session, AddFrame("F"));
  ASSERT_TRUE(d.SelectModel(1));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  // A line break in the list text stands where a blank was, so turning breaks back into blanks
  // gives the unwrapped text.
  EXPECT_EQ(d.cbModel->currentText().replace(QLatin1Char('\n'), QLatin1Char(' ')),
            model + " " + description + " 1 Slot(s).");
  EXPECT_EQ(d.CurrentModel()->IdBoardModel, 1);
  EXPECT_EQ(LayoutFindings(d), "");
  EXPECT_LE(d.width(), d.screen()->availableGeometry().width()) << "the window inside the screen";
}

TEST_F(NewBoardTest, ShowNewBoardStoresTheCardInTheChosenFrame) {
  // Neither frame has a cluster address.
  const int a = AddFrame("A", "0.0.0.0", 0);
  const int b = AddFrame("B", "0.0.0.0", a);
  // This card shows that slots are counted per frame: the last case puts model 1 into slot 1 of B
  // although slot 1 of A is taken.
  AddBoard(a, 1, 1);
  struct Case {
    int model, slot, stored;
  } cases[] = {{20, 2, 22}, {30, 7, 42}, {50, 3, 44}, {1, 1, 1}};
  for (const Case& c : cases) {
    bool added = false;
    // ShowNewBoard blocks in its modal dialog, so the second function operates the dialog while
    // the first is still running.
    ASSERT_TRUE(WhileModal<TfmNewBoard>([&] { added = ShowNewBoard(session, b); },
                                        [&](TfmNewBoard& d) {
                                          ASSERT_TRUE(d.SelectModel(c.model));
                                          d.spRackSlot->setValue(c.slot);
                                          d.biOk->click();
                                        }));
    EXPECT_TRUE(added) << c.model;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Board WHERE IdRack = ? AND RackSlot = ? AND BoardModel = ?",
                    {b, c.stored, c.model}),
              1)
        << c.model;
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Board WHERE IdRack = ?", {a}), 1);
  // Cancel adds nothing.
  bool added = true;
  // The flag starts as true, so the false expected below can only come from ShowNewBoard.
  ASSERT_TRUE(
      WhileModal<TfmNewBoard>([&] { added = ShowNewBoard(session, b); }, [](TfmNewBoard& d) { d.btCancel->click(); }));
  EXPECT_FALSE(added);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Board"), 5);
}

// ---- Kernel XY panels ----------------------------------------------------------

TEST(XYPanelRules, DefaultMaskByFirstNumber) {
  struct Case {
    const char *ip, *mask;
  } cases[] = {{"10.1.2.3", "255.0.0.0"},      {"172.16.0.9", "255.255.0.0"}, {"192.168.1.7", "255.255.255.0"},
               {"100.1.1.1", "255.255.255.0"}, {"", "255.255.255.0"},         {"abc", "255.255.255.0"}};
  for (const Case& c : cases) EXPECT_EQ(XYPanelDefaultMask(c.ip), c.mask) << c.ip;
}

class XYPanelTest : public HardwareTest {
 protected:
  // Clears the result first, so that a dialog confirmed a second time does not report its earlier
  // outcome.
  static bool Ok(TfmKernelXYPanel& d) {
    d.setResult(0);
    d.BitBtn1->click();
    return d.result() == QDialog::Accepted;
  }
  static void Fill(TfmKernelXYPanel& d, const QString& name, const QString& ip, const QString& model) {
    d.edName->setText(name);
    d.edIP->setText(ip);
    d.cbPanelModel->setEditText(model);
  }
};

TEST_F(XYPanelTest, RequiredFieldsInOrder) {
  // The checks run in the order name, model, address, and stop at the first failure, so each case
  // shows one message. A blank name counts as missing, and so does an address of dots alone, while
  // "10.0.0" counts as given but not valid.
  struct Case {
    const char *name, *ip, *model, *message;
  } cases[] = {
      {"", "", "", "\"Panel Name\" required!"},
      {" ", "10.0.0.1", "KTB-740", "\"Panel Name\" required!"},
      {"P", "", "", "\"Panel Model\" required!"},
      {"P", "", "KTB-740", "\"Panel IP\" required!"},
      {"P", "...", "KTB-740", "\"Panel IP\" required!"},
      {"P", "10.0.0", "KTB-740", "IP address is blank or not valid!"},
  };
  for (const Case& c : cases) {
    // The id -1 opens the dialog for a new panel.
    TfmKernelXYPanel d(session, -1);
    Fill(d, c.name, c.ip, c.model);
    Script().Reset();
    EXPECT_FALSE(Ok(d)) << c.message;
    EXPECT_EQ(Script().Texts(), QStringList({c.message}));
    EXPECT_EQ(Script().shown.at(0).type, MsgDlgType::Error);
    EXPECT_EQ(Script().shown.at(0).buttons, MsgDlgButtons(mbCancel));
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM XYPanels"), 0);
}

TEST_F(XYPanelTest, StoresWithTheDefaultMaskAndAUniqueAddress) {
  TfmKernelXYPanel d(session, -1);
  EXPECT_EQ(d.windowTitle(), "Kernel XY Panel");
  EXPECT_EQ(d.cbPanelModel->itemText(0), "KTB-740");
  // The quotes in the name check that it reaches the table and comes back unchanged.
  Fill(d, "Desk 'one'", "10.1.2.3", "KTB-740");
  ASSERT_TRUE(Ok(d));
  EXPECT_EQ(Rows("SELECT Name, IP, Mask, PanelModel FROM XYPanels"), "Desk 'one',10.1.2.3,255.0.0.0,KTB-740");
  const int id = d.IdKXYPanel();
  // Another panel on the same address is refused; the panel itself may be
  // saved again unchanged.
  TfmKernelXYPanel other(session, -1);
  Fill(other, "Desk two", "10.1.2.3", "Own model");
  EXPECT_FALSE(Ok(other));
  EXPECT_EQ(Script().Texts(), QStringList({"IP already exists!"}));
  TfmKernelXYPanel same(session, id);
  EXPECT_EQ(same.edName->text(), "Desk 'one'");
  same.edName->setText("Desk 1");
  EXPECT_TRUE(Ok(same));
  // The refused dialog stays usable: with a free address the same input is stored.
  other.edIP->setText("172.16.0.9");
  EXPECT_TRUE(Ok(other));
  EXPECT_EQ(Rows("SELECT Name, IP, Mask, PanelModel FROM XYPanels ORDER BY 1"),
            "Desk 1,10.1.2.3,255.0.0.0,KTB-740;Desk two,172.16.0.9,255.255.0.0,Own model");
  // The script is not reset in this test, so the one message is the refusal of the duplicate
  // address.
  EXPECT_EQ(Script().shown.size(), 1u);
}

// The mask is never typed: it shows, as the address is typed, the mask OK
// stores for it, and a mask stored otherwise shows as it will be stored.
TEST_F(XYPanelTest, TheMaskShownIsTheMaskStored) {
  TfmKernelXYPanel d(session, -1);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_TRUE(d.edMask->isReadOnly());
  EXPECT_EQ(d.edMask->text(), "");
  d.edName->setText("Desk");
  d.cbPanelModel->setEditText("KTB-740");
  // The first number alone settles the mask, so it is already right before the address is
  // complete.
  QTest::keyClicks(d.edIP, "172");
  EXPECT_EQ(d.edMask->text(), "255.255.0.0");
  d.edMask->setFocus();
  QTest::keyClick(d.edMask, Qt::Key_End);
  QTest::keyClicks(d.edMask, "9");
  EXPECT_EQ(d.edMask->text(), "255.255.0.0");
  d.edIP->clear();
  QTest::keyClicks(d.edIP, "192.168.4.2");
  EXPECT_EQ(d.edMask->text(), "255.255.255.0");
  d.edIP->clear();
  QTest::keyClicks(d.edIP, "10.0.0.5");
  EXPECT_EQ(d.edMask->text(), "255.0.0.0");
  ASSERT_TRUE(Ok(d));
  EXPECT_EQ(Rows("SELECT IP, Mask FROM XYPanels"), "10.0.0.5,255.0.0.0");
  EXPECT_TRUE(Script().shown.empty());

  ExecSql(K(), "UPDATE XYPanels SET Mask = '255.255.255.252'");
  TfmKernelXYPanel again(session, d.IdKXYPanel());
  EXPECT_EQ(again.edMask->text(), "255.0.0.0");
  ASSERT_TRUE(Ok(again));
  EXPECT_EQ(Rows("SELECT IP, Mask FROM XYPanels"), "10.0.0.5,255.0.0.0");
}

}  // namespace talmaro::test
