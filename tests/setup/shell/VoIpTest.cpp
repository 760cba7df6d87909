// One VoIP channel: the port correction, the card list, the checks before
// saving and what is stored for a new and an edited channel.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "setup/shell/HardwareDialogTestSupport.h"
#include "setup/shell/HardwareDialogs.h"
#include "setup/shell/uIpAddressEdit.h"
#include "setup/shell/uVoIp.h"
#include "support/db/ModelNumbers.h"

namespace talmaro::test {
namespace {

// Checks the dialog for one VoIP channel, from the correction of a typed port to the row stored in
// the VOIP table. The fixture seeds a card in slot 6 with channel 2 and an empty card in slot 3 of
// a sub-frame. Tests fill the dialog's controls, press OK or Cancel, and compare this query's
// result before and after. The dialog takes the channel before the slot, with slot 0 for a new
// channel, whereas ShowVoipChannel and ReadVoipChannel take the slot first.
const char* const kVoipRows =
    "SELECT Slot, Channel, Codec, LocalPort, IPin, PortIn, IPout, PortOut FROM VOIP "
    "ORDER BY Slot, Channel";

class VoipChannel : public HardwareDialogTest {
 protected:
  void SetUp() override {
    HardwareDialogTest::SetUp();
    const int main = AddRack(QStringLiteral("Main"));
    const int sub = AddRack(QStringLiteral("Sub"), QStringLiteral("10.0.0.2"), main);
    AddBoard(main, 6, kQX419);
    AddBoard(sub, 3, kQX419);
    ExecSql(K(),
            "INSERT INTO VOIP (Slot, Channel, Codec, LocalPort, IPin, PortIn, IPout, PortOut) "
            "VALUES (6, 2, 1, 5006, '10.0.0.5', 6000, '10.0.0.6', 6002)");
  }
  // Types Text into a spin box, replacing its text, and leaves it.
  static void TypeAndLeave(QSpinBox* spin, const QString& text) {
    // Focus needs an active window, so the test waits for that before typing. Tab then takes the
    // focus away, which is what sets off the correction.
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, text);
    QTest::keyClick(spin, Qt::Key_Tab);
  }
  // Looks the slot up by item data, not by position. For a slot that is not listed findData gives
  // -1, which leaves nothing selected.
  static void ChooseSlot(TfmVoIp& d, int slot) { d.cbSlot->setCurrentIndex(d.cbSlot->findData(slot)); }
};

// Values from 1 to 999 become 1000, and an odd value above that drops by one, so 65535 becomes
// 65534. Zero is kept as it is, though it lies below the first port.
TEST(VoipPortCorrection, LowValuesRiseToTheFirstPortAndOddOnesFallToEven) {
  const struct {
    int value, kept;
  } cases[] = {{7, 1000},    {1, 1000}, {999, 1000}, {1000, 1000},   {1001, 1000},  {5003, 5002},
               {5002, 5002}, {0, 0},    {2, 1000},   {65535, 65534}, {65534, 65534}};
  for (const auto& c : cases) EXPECT_EQ(CorrectVoipPort(c.value), c.kept) << c.value;
}

TEST_F(VoipChannel, LeavingAPortSpinCorrectsIt) {
  TfmVoIp dialog(session, 1, 0);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  // The cases share one dialog, so each types over the value the one before left. In "99999" the
  // spin box does not take the fifth digit; the 9999 that remains falls to 9998.
  const struct {
    QSpinBox* spin;
    const char* typed;
    int kept;
  } cases[] = {
      {dialog.seLocalPort, "7", 1000},   {dialog.seLocalPort, "5003", 5002}, {dialog.sePortIn, "7", 1000},
      {dialog.sePortIn, "5003", 5002},   {dialog.sePortIn, "0", 0},          {dialog.sePortOut, "6001", 6000},
      {dialog.sePortOut, "99999", 9998},
  };
  for (const auto& c : cases) {
    TypeAndLeave(c.spin, QString::fromLatin1(c.typed));
    EXPECT_EQ(c.spin->value(), c.kept) << c.spin->objectName().toStdString() << " " << c.typed;
  }
}

TEST_F(VoipChannel, ANewChannelOffersEveryVoipCardAndStartsFromDefaults) {
  TfmVoIp dialog(session, 1, 0);
  EXPECT_TRUE(dialog.IsNew());
  EXPECT_EQ(dialog.windowTitle(), "VoIp");
  QStringList items;
  for (int i = 0; i < dialog.cbSlot->count(); ++i) items << dialog.cbSlot->itemText(i);
  // The card of the sub-frame is listed too.
  EXPECT_EQ(items, (QStringList{"None", "Slot 3", "Slot 6"}));
  EXPECT_EQ(dialog.cbSlot->currentIndex(), 0);
  EXPECT_TRUE(dialog.cbSlot->isEnabled());
  EXPECT_TRUE(dialog.seChannel->isEnabled());
  // Slot -1 stands for the "None" entry. The local port starts at 1000, while both remote ports
  // start at 0.
  EXPECT_EQ(dialog.Fields(), (TVoipChannelFields{-1, 1, 0, 1000, "0.0.0.0", 0, "0.0.0.0", 0}));
  EXPECT_EQ(dialog.seChannel->maximum(), 20);
  // Steps of two keep an even port even when the arrows are used.
  EXPECT_EQ(dialog.seLocalPort->singleStep(), 2);
}

TEST_F(VoipChannel, ANewChannelIsCheckedThenStored) {
  const QString before = Rows(kVoipRows);
  const struct {
    const char* name;
    int slot, channel;
    const char* address;
    QStringList messages;
  } refused[] = {
      {"no card", -1, 1, "1.1.1.1", {"Empty Slot!"}},
      {"taken channel", 6, 2, "1.1.1.1", {"Channel Duplicated!"}},
      {"no address", 6, 3, "1.1.1", {"Invalid IP address!"}},
  };
  for (const auto& c : refused) {
    TfmVoIp dialog(session, 1, 0);
    dialog.show();
    ChooseSlot(dialog, c.slot);
    dialog.seChannel->setValue(c.channel);
    dialog.edIPout->setText(QString::fromLatin1(c.address));
    Script().Reset();
    dialog.btOK->click();
    EXPECT_EQ(Script().Texts(), c.messages) << c.name;
    EXPECT_TRUE(dialog.isVisible()) << c.name;
    EXPECT_EQ(Rows(kVoipRows), before) << c.name;
  }

  TfmVoIp dialog(session, 1, 0);
  dialog.show();
  ChooseSlot(dialog, 3);
  dialog.seChannel->setValue(2);  // channel 2 of slot 6 does not matter for slot 3
  // The button ids of the audio mode are the codec numbers: button 2 is stored as codec 2.
  dialog.rgAudioMode->button(2)->click();
  dialog.seLocalPort->setValue(5010);
  dialog.edIPin->setText("192.168.0.1");
  dialog.sePortIn->setValue(7000);
  dialog.edIPout->setText("192.168.0.2");
  dialog.sePortOut->setValue(7002);
  Script().Reset();
  dialog.btOK->click();
  EXPECT_TRUE(Script().Texts().isEmpty());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Slot 3 sorts before slot 6, so the new row comes first and the seeded row follows unchanged.
  EXPECT_EQ(Rows(kVoipRows), "3,2,2,5010,192.168.0.1,7000,192.168.0.2,7002;" + before);
}

// Slot and channel are the key of the row, so both controls are disabled. Saving finds channel 2
// of slot 6 already in the table, namely itself, and must not report it as duplicated. The table
// still holds one row afterwards.
TEST_F(VoipChannel, AnEditedChannelKeepsItsKeyAndIsNeverADuplicate) {
  TfmVoIp dialog(session, 2, 6);
  EXPECT_FALSE(dialog.IsNew());
  EXPECT_EQ(dialog.Fields(), (TVoipChannelFields{6, 2, 1, 5006, "10.0.0.5", 6000, "10.0.0.6", 6002}));
  EXPECT_EQ(dialog.cbSlot->currentText(), "Slot 6");
  EXPECT_FALSE(dialog.cbSlot->isEnabled());
  EXPECT_FALSE(dialog.seChannel->isEnabled());
  dialog.show();
  dialog.rgAudioMode->button(0)->click();
  dialog.sePortOut->setValue(8000);
  dialog.btOK->click();
  EXPECT_TRUE(Script().Texts().isEmpty());
  EXPECT_EQ(Rows(kVoipRows), "6,2,0,5006,10.0.0.5,6000,10.0.0.6,8000");
}

// Codec 7 has no button of its own, so the dialog falls back to button 0 instead of leaving none
// checked.
TEST_F(VoipChannel, AnyOtherCodecIsShownAsPcm) {
  ExecSql(K(), "UPDATE VOIP SET Codec = 7");
  TfmVoIp dialog(session, 2, 6);
  EXPECT_EQ(dialog.rgAudioMode->checkedId(), 0);
}

// Calls the storing function directly, since the dialog's own controls would keep most of these
// values from reaching it. A local port of 999 is refused here, not raised to 1000 as in the
// dialog.
TEST_F(VoipChannel, StoringRefusesValuesOutOfRange) {
  const QString before = Rows(kVoipRows);
  // Valid at its edges too: remote ports may be 0 and 65534.
  const TVoipChannelFields fine{3, 4, 1, 5004, "1.2.3.4", 0, "1.2.3.5", 65534};
  const struct {
    const char* name;
    std::function<void(TVoipChannelFields&)> spoil;
  } cases[] = {
      {"channel 0", [](TVoipChannelFields& c) { c.Channel = 0; }},
      {"channel 21", [](TVoipChannelFields& c) { c.Channel = 21; }},
      {"codec 3", [](TVoipChannelFields& c) { c.Codec = 3; }},
      {"local port 999", [](TVoipChannelFields& c) { c.LocalPort = 999; }},
      {"port 65536", [](TVoipChannelFields& c) { c.PortIn = 65536; }},
      {"port -2", [](TVoipChannelFields& c) { c.PortOut = -2; }},
      {"address", [](TVoipChannelFields& c) { c.IPin = "1.2.3.4'; DROP TABLE VOIP; --"; }},
  };
  for (const auto& c : cases) {
    // A fresh copy per case, so that each differs from the valid channel in a single field.
    TVoipChannelFields spoilt = fine;
    c.spoil(spoilt);
    EXPECT_FALSE(WriteVoipChannel(session, true, spoilt)) << c.name;
    EXPECT_EQ(Rows(kVoipRows), before) << c.name;
  }
  // The unspoilt channel is stored, which shows that the refusals above came from the spoilt field
  // and not from the rest.
  EXPECT_TRUE(WriteVoipChannel(session, true, fine));
  EXPECT_EQ(ReadVoipChannel(session, 3, 4), fine);
}

TEST_F(VoipChannel, ShownModallyAnswersWhetherItSaved) {
  // Starts as true, so the false expected after Cancel must come from the call itself.
  bool saved = true;
  EXPECT_TRUE(WhileModal<TfmVoIp>([&] { saved = ShowVoipChannel(session, 6, 2); },
                                  [](TfmVoIp& d) {
                                    d.sePortIn->setValue(6100);
                                    d.btCancel->click();
                                  }));
  EXPECT_FALSE(saved);
  EXPECT_EQ(Rows("SELECT PortIn FROM VOIP"), "6000");
  EXPECT_TRUE(WhileModal<TfmVoIp>([&] { saved = ShowVoipChannel(session, 6, 2); },
                                  [](TfmVoIp& d) {
                                    // The same edit as before, now confirmed with OK: only the
                                    // button decides whether 6100 reaches the table.
                                    d.sePortIn->setValue(6100);
                                    d.btOK->click();
                                  }));
  EXPECT_TRUE(saved);
  EXPECT_EQ(Rows("SELECT PortIn FROM VOIP"), "6100");
}

}  // namespace
}  // namespace talmaro::test
