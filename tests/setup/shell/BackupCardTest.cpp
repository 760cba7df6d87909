// The backup dialog of a card: its partner list over every frame, the
// partner it preselects and the three results.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "setup/shell/HardwareDialogTestSupport.h"
#include "setup/shell/HardwareDialogs.h"
#include "setup/shell/uBackupCard.h"
#include "support/db/ModelNumbers.h"

namespace talmaro::test {
namespace {

// Two racks with three kQX401 boards in slots 5, 2 and 9, and one kQX402 board that has no
// partner.
class BackupCard : public HardwareDialogTest {
 protected:
  // The base class goes first, since the boards need its session and database. The final DELETE
  // removes the other kQX402 boards, among them the one just put in slot 3, so lonely really is
  // alone.
  void SetUp() override {
    HardwareDialogTest::SetUp();
    const int main = AddRack(QStringLiteral("Main"));
    const int sub = AddRack(QStringLiteral("Sub"), QStringLiteral("10.0.0.2"), main);
    card = AddBoard(main, 5, kQX401);
    AddBoard(main, 2, kQX401);
    AddBoard(sub, 9, kQX401);
    AddBoard(sub, 3, kQX402);
    lonely = AddBoard(sub, 4, kQX402);
    ExecSql(K(), "DELETE FROM Board WHERE IdBoard IN (SELECT IdBoard FROM Board WHERE BoardModel = ? AND IdBoard <> ?)",
            {kQX402, lonely});
  }
  // Writes each entry as "text=data", so one comparison covers the shown text, the slot number
  // behind it and the order.
  static QStringList Items(const TfmBackupCard& d) {
    QStringList out;
    for (int i = 0; i < d.cbPartnerSlot->count(); ++i)
      out << d.cbPartnerSlot->itemText(i) + "=" + d.cbPartnerSlot->itemData(i).toString();
    return out;
  }

  int card = 0, lonely = 0;
};

// The card's own slot 5 is missing from its list, while slot 9 is there although it sits in the
// other rack.
TEST_F(BackupCard, PartnersAreTheOtherBoardsOfTheModelInEveryFrame) {
  TfmBackupCard dialog(session, card, kQX401, 0);
  EXPECT_EQ(dialog.windowTitle(), "Configuation Backup Dialog");
  EXPECT_EQ(Items(dialog), (QStringList{"Automatic Slot=0", "Slot 2=2", "Slot 9=9"}));
  TfmBackupCard alone(session, lonely, kQX402, 3);
  EXPECT_EQ(Items(alone), QStringList{"Automatic Slot=0"});
}

// Index 0 is the automatic entry, 1 is slot 2 and 2 is slot 9. A number that is not in the list,
// such as the card's own slot 5 or the results 22 and -1, falls back to 0.
TEST_F(BackupCard, ThePartnerOfTheCurrentBackupSlotIsSelected) {
  const struct {
    int backupSlot;
    int index;
  } cases[] = {{0, 0}, {2, 1}, {9, 2}, {5, 0}, {22, 0}, {-1, 0}};
  for (const auto& c : cases) {
    TfmBackupCard dialog(session, card, kQX401, c.backupSlot);
    EXPECT_EQ(dialog.cbPartnerSlot->currentIndex(), c.index) << c.backupSlot;
  }
}

// The backup button gives 22, the active button the slot number behind the chosen entry (0 for
// automatic), and cancelling or closing gives -1.
TEST_F(BackupCard, ResultsOfTheButtons) {
  const struct {
    const char* name;
    int idBoard, model, backupSlot;
    std::function<void(TfmBackupCard&)> act;
    int result;
  } cases[] = {
      {"backup board", card, kQX401, 0, [](TfmBackupCard& d) { d.btBackupBoard->click(); }, 22},
      {"active, preselected partner", card, kQX401, 9, [](TfmBackupCard& d) { d.btActiveBoard->click(); }, 9},
      {"active, partner chosen", card, kQX401, 0,
       [](TfmBackupCard& d) {
         // Index 1 is "Slot 2", so the expected result is 2 and not the index.
         d.cbPartnerSlot->setCurrentIndex(1);
         d.btActiveBoard->click();
       },
       2},
      {"active without partners", lonely, kQX402, 0, [](TfmBackupCard& d) { d.btActiveBoard->click(); }, 0},
      {"cancel", card, kQX401, 9, [](TfmBackupCard& d) { d.btCancel->click(); }, -1},
      {"closed", card, kQX401, 9, [](TfmBackupCard& d) { d.close(); }, -1},
  };
  const QString before = Rows("SELECT * FROM Board ORDER BY IdBoard");
  for (const auto& c : cases) {
    // No case expects -2, so a call that never returned a result would show up.
    int result = -2;
    EXPECT_TRUE(
        WhileModal<TfmBackupCard>([&] { result = ShowBackupCard(session, c.idBoard, c.model, c.backupSlot); }, c.act))
        << c.name;
    EXPECT_EQ(result, c.result) << c.name;
  }
  // The caller applies the result; the dialog writes nothing.
  EXPECT_EQ(Rows("SELECT * FROM Board ORDER BY IdBoard"), before);
}

}  // namespace
}  // namespace talmaro::test
