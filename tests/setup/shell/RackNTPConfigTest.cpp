// A frame's time settings: what the dialog shows of the Rack row, what OK
// stores and Cancel leaves, and the input it refuses.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "setup/shell/HardwareDialogTestSupport.h"
#include "setup/shell/HardwareDialogs.h"
#include "setup/shell/uIpAddressEdit.h"
#include "setup/shell/uRackNTPConfig.h"

namespace talmaro::test {
namespace {

// Exercises the dialog that edits one Rack row's time settings, along with the read and write
// functions for the same fields. Each test starts from a freshly added frame with known settings,
// opens the dialog on it or calls the storage functions, and then compares the row as text with
// what should be there. Tests that expect no change take that text beforehand and compare it again
// afterwards. The frame's id, set during setup, ties the dialog, the SQL and the checks to the
// same row.
class RackNTPConfig : public HardwareDialogTest {
 protected:
  void SetUp() override {
    HardwareDialogTest::SetUp();
    idRack = AddRack(QStringLiteral("Main"));
    // Every field gets a value other than its empty default, so a test can tell a kept field from
    // one reset to zero. LocalNTPServer holds -1 for a checked box and 0 for an unchecked one.
    ExecSql(K(),
            "UPDATE Rack SET NTPServerIP = '10.1.1.1', NTPPoolInterval = 30, LocalNTPServer = -1, IdTimeZone = 262 "
            "WHERE IdRack = ?",
            {idRack});
  }
  QString Ntp() {
    return Rows("SELECT NTPServerIP, NTPPoolInterval, LocalNTPServer, IdTimeZone FROM Rack WHERE IdRack = ?", {idRack});
  }
  // Types Text into a control with focus, replacing its text.
  static void Retype(QWidget* w, const QString& text) {
    w->setFocus();
    // Selecting everything first makes the first typed character replace the old text instead of
    // adding to it.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, text);
  }

  int idRack = 0;
};

TEST_F(RackNTPConfig, ShowsTheFramesFields) {
  TfmRackNTPConfig dialog(session, idRack);
  EXPECT_TRUE(dialog.Editing());
  EXPECT_EQ(dialog.windowTitle(), "Config NTP Server");
  // The dialog names the frame it edits and where it is reached.
  EXPECT_EQ(dialog.lbFrame->text(), "Frame Main at 10.0.0.1");
  EXPECT_EQ(dialog.edServerIP->text(), "10.1.1.1");
  EXPECT_EQ(dialog.sePoolInterval->value(), 30);
  EXPECT_EQ(dialog.sePoolInterval->maximum(), 65535);
  EXPECT_TRUE(dialog.cbLocalServer->isChecked());
  ASSERT_EQ(dialog.lbTimeZones->count(), 329);
  // The list row is the stored IdTimeZone itself, so the order of the list entries must not
  // change; 329 entries give valid ids 0 to 328.
  EXPECT_EQ(dialog.lbTimeZones->currentRow(), 262);
  EXPECT_EQ(dialog.lbTimeZones->currentItem()->text(), "Spain GMT +1:00 GMT +2:00");
}

// NULL fields are shown as zero values, and OK then writes those zeros in place of the NULLs.
TEST_F(RackNTPConfig, AFrameWithoutSettingsShowsGreenwichAndStoresIt) {
  ExecSql(K(), "UPDATE Rack SET NTPServerIP = NULL, NTPPoolInterval = NULL, LocalNTPServer = NULL, IdTimeZone = NULL");
  TfmRackNTPConfig dialog(session, idRack);
  EXPECT_EQ(dialog.edServerIP->text(), "0.0.0.0");
  EXPECT_EQ(dialog.lbTimeZones->currentItem()->text(), "Greenwich Mean Time ( UTC ) GMT +0:00");
  dialog.btOK->click();
  EXPECT_TRUE(dialog.Stored());
  EXPECT_EQ(Ntp(), "0.0.0.0,0,0,0");
}

// Id 400 lies past the last row, 328, so no row is current. OK turns row -1 into zone 0 and leaves
// the other three fields as they were.
TEST_F(RackNTPConfig, AZoneOutsideTheTableSelectsNothingAndIsStoredAsGreenwich) {
  ExecSql(K(), "UPDATE Rack SET IdTimeZone = 400");
  TfmRackNTPConfig dialog(session, idRack);
  EXPECT_EQ(dialog.lbTimeZones->currentRow(), -1);
  dialog.btOK->click();
  EXPECT_EQ(Ntp(), "10.1.1.1,30,-1,0");
}

TEST_F(RackNTPConfig, OkStoresEveryField) {
  TfmRackNTPConfig dialog(session, idRack);
  dialog.show();
  Retype(dialog.edServerIP, "192.168.10.254");
  dialog.sePoolInterval->setValue(1440);
  dialog.cbLocalServer->setChecked(false);
  dialog.lbTimeZones->setCurrentRow(298);
  dialog.btOK->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Ntp(), "192.168.10.254,1440,0,298");
}

TEST_F(RackNTPConfig, CancelAndClosingLeaveEveryField) {
  const QString before = Ntp();
  const std::function<void(TfmRackNTPConfig&)> ends[] = {
      [](TfmRackNTPConfig& d) { d.btCancel->click(); },
      [](TfmRackNTPConfig& d) { d.close(); },
      [](TfmRackNTPConfig& d) { QTest::keyClick(&d, Qt::Key_Escape); },
  };
  // A new dialog for each way out, with all four controls changed, so a field stored by any one of
  // them would show up in the comparison.
  for (const auto& end : ends) {
    TfmRackNTPConfig dialog(session, idRack);
    dialog.show();
    Retype(dialog.edServerIP, "1.2.3.4");
    dialog.sePoolInterval->setValue(5);
    dialog.cbLocalServer->setChecked(false);
    dialog.lbTimeZones->setCurrentRow(1);
    end(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.Stored());
    EXPECT_EQ(Ntp(), before);
  }
}

TEST_F(RackNTPConfig, AddressesThatAreNoIPv4AreRefused) {
  const QString before = Ntp();
  for (const char* typed : {"10.0.1", "300.1.1.1", "1.2.3.4.5", "1..2.3", "1.2.3.1234"}) {
    TfmRackNTPConfig dialog(session, idRack);
    dialog.show();
    // Sets the text directly, because typed keys are filtered and might not leave the malformed
    // address as written here.
    dialog.edServerIP->setText(QString::fromLatin1(typed));
    // Clears messages from the previous pass, so the list must hold exactly the one raised by this
    // click.
    Script().Reset();
    dialog.btOK->click();
    EXPECT_EQ(Script().Texts(), QStringList{"Invalid IP address!"}) << typed;
    EXPECT_TRUE(dialog.isVisible()) << typed;
    EXPECT_EQ(Ntp(), before) << typed;
  }
}

TEST_F(RackNTPConfig, TypingKeepsAddressesAndIntervalsInShape) {
  TfmRackNTPConfig dialog(session, idRack);
  dialog.show();
  // The letters and the minus sign are dropped while digits and dots stay, which leaves 10.2.3.4.
  Retype(dialog.edServerIP, "a1b0.x2.-3.4");
  EXPECT_EQ(dialog.edServerIP->text(), "10.2.3.4");
  // Only digits reach the interval; a sixth digit or a value above 65535
  // does not.
  Retype(dialog.sePoolInterval, "-7a0b000");
  EXPECT_LE(dialog.sePoolInterval->value(), 65535);
  // The accepted digits build 7, 70, 700 and 7000; the last zero would make 70000, above 65535, so
  // it is refused.
  EXPECT_EQ(dialog.sePoolInterval->text(), "7000");
  QTest::keyClick(dialog.sePoolInterval, Qt::Key_Backspace);
  EXPECT_EQ(dialog.sePoolInterval->text(), "7000");
}

TEST_F(RackNTPConfig, StoringRefusesValuesOutOfRange) {
  const QString before = Ntp();
  // Each case breaks a single field and keeps the others valid, so a refusal can only come from
  // the named one. 65536 and 329 are the first values past the upper limits, -1 the first below
  // the lower ones.
  const struct {
    const char* name;
    TRackNtp ntp;
  } cases[] = {
      {"address", {QStringLiteral("10.0.0"), 10, false, 3}},
      {"interval below", {QStringLiteral("10.0.0.1"), -1, false, 3}},
      {"interval above", {QStringLiteral("10.0.0.1"), 65536, false, 3}},
      {"zone below", {QStringLiteral("10.0.0.1"), 10, false, -1}},
      {"zone above", {QStringLiteral("10.0.0.1"), 10, false, 329}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(WriteRackNtp(session, idRack, c.ntp)) << c.name;
    EXPECT_EQ(Ntp(), before) << c.name;
  }
  // In range, the fields read back as written.
  const TRackNtp fine{QStringLiteral("1.1.1.1"), 65535, false, 328};
  EXPECT_TRUE(WriteRackNtp(session, idRack, fine));
  EXPECT_EQ(ReadRackNtp(session, idRack), fine);
}

TEST_F(RackNTPConfig, ShownModallyAnswersWhetherItStored) {
  bool stored = false;
  // The second function acts on the dialog while ShowRackNTPConfig is still waiting in the first;
  // stored is assigned once the dialog has closed.
  EXPECT_TRUE(WhileModal<TfmRackNTPConfig>([&] { stored = ShowRackNTPConfig(session, idRack); },
                                           [](TfmRackNTPConfig& d) {
                                             d.sePoolInterval->setValue(60);
                                             d.btOK->click();
                                           }));
  EXPECT_TRUE(stored);
  EXPECT_EQ(Ntp(), "10.1.1.1,60,-1,262");
  // A frame that is not there: nothing to edit, nothing stored.
  EXPECT_TRUE(WhileModal<TfmRackNTPConfig>([&] { stored = ShowRackNTPConfig(session, idRack + 100); },
                                           [](TfmRackNTPConfig& d) {
                                             EXPECT_FALSE(d.Editing());
                                             d.btOK->click();
                                           }));
  // stored was still true from the first run, so false here must come from the second call.
  EXPECT_FALSE(stored);
  // The count shows that OK on a missing frame did not insert a row for it.
  EXPECT_EQ(Rows("SELECT count(*) FROM Rack"), "1");
}

}  // namespace
}  // namespace talmaro::test
