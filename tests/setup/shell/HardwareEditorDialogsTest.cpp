// The hardware editor hands each frame and card action to its own dialog:
// every button opens the real dialog on the chosen frame or card, and what
// the dialog decides comes back into the editor's lists.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>

#include "setup/shell/HardwareTestSupport.h"
#include "setup/shell/uBackupCard.h"
#include "setup/shell/uCardSettings.h"
#include "setup/shell/uConnectSatellites.h"
#include "setup/shell/uRackNTPConfig.h"
#include "setup/shell/uSatelliteChannels.h"
#include "setup/shell/uTalmaroSystem.h"
#include "setup/shell/uVoIPWizard.h"
#include "setup/shell/uVoIp.h"
#include "support/db/ModelNumbers.h"

namespace talmaro::test {

namespace {

// Checks that the hardware editor passes its current frame or card to the right dialog and takes
// the result back. The fixture stores two frames and their cards, then builds the editor on that
// session. A test selects a frame, card or page, triggers the editor's action and handles the
// dialog from a callback while it is modal. It then looks at the database and, for the backup, at
// the editor's own board list.
constexpr int kMadi = 12;

class HardwareEditorDialogsTest : public HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    inst.WriteSetting(QStringLiteral("SHOW"), QStringLiteral("CU"), QStringLiteral("1"));
    main = AddFrame("Main", "0.0.0.0", 0);
    sub = AddFrame("Sub", "0.0.0.0", main);
    AddBoard(main, 1, kQX401);
    // The card in slot 2 of the main frame, the one SelectBoard(2) picks; its id lets the tests
    // query the stored row.
    line = AddBoard(main, 2, kQX401);
    AddBoard(main, 3, kMadi);
    AddBoard(main, 6, kQX419);
    AddBoard(sub, 1, kMadi);
    editor = std::make_unique<TfmTalmaroSystem>(session);
  }
  // The editor works on the base class's session, so it is dropped here, before the fixture itself
  // is destroyed.
  void TearDown() override { editor.reset(); }

  // Clicking Open shows a Dialog modally, which the test cancels.
  template <class Dialog>
  static bool OpensAndCancels(const std::function<void()>& open) {
    return WhileModal<Dialog>(open, [](Dialog& d) { d.reject(); });
  }

  int main = 0, sub = 0, line = 0;
  std::unique_ptr<TfmTalmaroSystem> editor;
};

}  // namespace

TEST_F(HardwareEditorDialogsTest, EveryActionOpensItsDialog) {
  TfmTalmaroSystem& e = *editor;
  // The lambdas run only in the loop below: before brings the editor to the right page or
  // selection, then opened triggers the action and cancels the dialog.
  const struct {
    const char* action;
    std::function<void()> before;
    std::function<bool()> opened;
  } cases[] = {
      {"Setup Board Interface", [&] { e.SelectBoard(2); },
       [&] { return OpensAndCancels<TfmSpecialBoards>([&] { e.acSetupBoard->trigger(); }); }},
      {"Config. Backup", [&] { e.SelectBoard(2); },
       [&] { return OpensAndCancels<TfmBackupCard>([&] { e.btConfigBackup->click(); }); }},
      {"Connect Sub Frames", [&] { e.SelectFrame(main); },
       [&] { return OpensAndCancels<TfmConnectSatellites>([&] { e.btConnectSubFrames->click(); }); }},
      {"Setup SubFrame Channels", [&] { e.SelectFrame(sub); },
       [&] { return OpensAndCancels<TfmSatelliteChannels>([&] { e.btSubFrameChannels->click(); }); }},
      {"Modify Config", [&] { e.ShowPage("NTP Server"); },
       [&] { return OpensAndCancels<TfmRackNTPConfig>([&] { e.btModifyNTP->click(); }); }},
      {"VoIP add", [&] { e.ShowPage("VoIP"); },
       [&] { return OpensAndCancels<TfmVoIp>([&] { e.btVoipAdd->click(); }); }},
      {"VoIP wizard", [&] { e.ShowPage("VoIP"); },
       [&] {
         // Closing the wizard before it completed asks first.
         Script().answers = {mrYes};
         return OpensAndCancels<TfmVoIPWizard>([&] { e.btVoipWizard->click(); });
       }},
  };
  for (const auto& c : cases) {
    // The NTP Server and VoIP cases leave another page showing, so each case starts from Matrices
    // again.
    e.ShowPage("Matrices");
    c.before();
    EXPECT_TRUE(c.opened()) << c.action;
  }
  // Cancelled dialogs change nothing.
  EXPECT_EQ(Rows("SELECT RackSlot, COALESCE(Backup, 0), COALESCE(BackupSlot, 0) FROM Board WHERE IdBoard = ?", {line}),
            "2,0,0");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM VOIP"), 0);
}

TEST_F(HardwareEditorDialogsTest, BackupChosenInItsDialogReachesTheBoardsList) {
  ASSERT_TRUE(editor->SelectBoard(2));
  // No comes first because Yes stores a backup: the count must be 0 after No and 1 after Yes, and
  // the other order would find 1 both times.
  for (int answer : {int(mrNo), int(mrYes)}) {
    Script().Reset();
    Script().answers = {answer};
    ASSERT_TRUE(WhileModal<TfmBackupCard>([&] { editor->btConfigBackup->click(); },
                                          [](TfmBackupCard& d) { d.btBackupBoard->click(); }));
    EXPECT_EQ(Script().Texts(), QStringList{"Are you sure?"});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Board WHERE IdBoard = ? AND Backup <> 0", {line}), answer == mrYes ? 1 : 0);
  }
  // The list is read again and keeps the card chosen.
  ASSERT_NE(editor->CurrentBoard(), nullptr);
  EXPECT_EQ(editor->CurrentBoard()->RackSlot, 2);
  EXPECT_TRUE(editor->CurrentBoard()->Backup);
}

}  // namespace talmaro::test
