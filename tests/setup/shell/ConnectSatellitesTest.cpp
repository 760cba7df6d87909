// "Connect Satellites", "Select Frame" and the sub-frame card picker: the
// main frame, the panels of its MADI interfaces, linking and unlinking a
// sub-frame card, and the picker's free and used interfaces.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>

#include "setup/shell/HardwareDialogs.h"
#include "setup/shell/SubframeTestSupport.h"
#include "setup/shell/uConnectSatellites.h"

namespace talmaro::test {
namespace {

// Checks how links between the main frame's MADI interfaces and sub-frame cards are shown, made
// and removed. A test prepares rows through K() before it builds the window, then acts through the
// window's own handlers and buttons. Message boxes take their replies from Script().answers, which
// must be set before the click, while real dialogs are handled by a callback given to WhileModal.
// Results are compared in the stored row, through Links(card), and in the window, through Links()
// and Panels(), whose rows match by index.
class ConnectSatellites : public SubframeTest {
 protected:
  // Opens the picker from the panel's "Connect To..." and acts on it.
  bool ConnectVia(TfmConnectSatellites& d, int row, const std::function<void(TfmSelectSubframeBoard&)>& act) {
    // The click asks its question first and opens the picker only after Yes, so Script().answers
    // must hold mrYes before this call. The picker blocks inside ConnectToClick, which is why act
    // is handed over beforehand.
    return WhileModal<TfmSelectSubframeBoard>([&] { d.ConnectToClick(row); }, act);
  }
};

TEST(SubframeRules, JetStrPutsABlankBeforeNumbersThatAreNotNegative) {
  EXPECT_EQ(JetStr(0), " 0");
  EXPECT_EQ(JetStr(7), " 7");
  EXPECT_EQ(JetStr(-3), "-3");
}

// The expected result is inactive, or linked, or interface 2 on model 11. For example {2, 11,
// true, false} is used although it is active and unlinked, because model 11 has no second
// interface, while {2, 12, true, false} is free.
TEST(SubframeRules, AnInterfaceIsUsedWhenLinkedOffOrMissing) {
  const struct {
    int iface, model;
    bool active, linked, used;
  } cases[] = {
      {1, 12, true, false, false}, {2, 12, true, false, false}, {1, 12, true, true, true},
      {2, 12, true, true, true},   {1, 12, false, false, true}, {2, 12, false, false, true},
      {1, 11, true, false, false}, {2, 11, true, false, true},  {2, 11, false, false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SubframeInterfaceUsed(c.iface, c.model, c.active, c.linked), c.used)
        << c.iface << " " << c.model << " " << c.active << " " << c.linked;
}

TEST_F(ConnectSatellites, WithoutAMainFrameOnlyTheNoticeShowsUntilOneIsChosen) {
  // Each frame names the other as master: there is no main frame.
  ExecSql(K(), "DELETE FROM Racks");
  // The columns are master, then frame, so these rows make main the master of sub and sub the
  // master of main. Neither frame is its own master, which is what leaves ShownRack() at -1.
  ExecSql(K(), "INSERT INTO Racks VALUES (?, ?), (?, ?)", {main, sub, sub, main});
  ExecSql(K(), "UPDATE Rack SET IdHWFrame = 7 WHERE IdRack = ?", {sub});
  TfmConnectSatellites d(session);
  d.show();
  EXPECT_EQ(d.ShownRack(), -1);
  EXPECT_TRUE(d.lbNoMainFrame->isVisible());
  EXPECT_FALSE(d.grid->isVisible());
  EXPECT_TRUE(d.btSelectMainFrame->isVisible());

  // Cancelled: nothing changes.
  EXPECT_TRUE(
      WhileModal<TfmSelectFrame>([&] { d.SelectMainFrameClick(); }, [](TfmSelectFrame& f) { f.btCancel->click(); }));
  EXPECT_EQ(Rows("SELECT * FROM Racks ORDER BY 2"), QStringLiteral("%1,%2;%2,%1").arg(sub).arg(main));
  EXPECT_TRUE(d.lbNoMainFrame->isVisible());

  EXPECT_TRUE(WhileModal<TfmSelectFrame>(
      [&] { d.SelectMainFrameClick(); },
      [&](TfmSelectFrame& f) {
        QStringList items;
        for (int i = 0; i < f.cbFrame->count(); ++i) items << f.cbFrame->itemText(i);
        EXPECT_EQ(items, (QStringList{"Main [ 0 ] Cluster IP= 10.0.0.1 IP1=10.0.0.1 IP2=0.0.0.0",
                                      "Sub [ 7 ] Cluster IP= 10.0.0.2 IP1=10.0.0.2 IP2=0.0.0.0"}));
        EXPECT_EQ(f.cbFrame->currentIndex(), -1);
        EXPECT_FALSE(f.btOK->isEnabled());
        f.cbFrame->setCurrentIndex(0);
        EXPECT_TRUE(f.btOK->isEnabled());
        f.btOK->click();
      }));
  // Every frame link now names the chosen frame as master.
  EXPECT_EQ(Rows("SELECT * FROM Racks ORDER BY 2"), QStringLiteral("%1,%1;%1,%2").arg(main).arg(sub));
  EXPECT_EQ(d.ShownRack(), main);
  EXPECT_EQ(d.lbName->text(), "Main");
  EXPECT_EQ(d.lbClusterIP->text(), "10.0.0.1");
  EXPECT_FALSE(d.lbNoMainFrame->isVisible());
  EXPECT_TRUE(d.grid->isVisible());
  EXPECT_EQ(d.Panels().size(), 3);
}

TEST_F(ConnectSatellites, OnePanelPerInterfaceOfTheMainFramesMadiCards) {
  // Only interface 2 is switched off, but the backup mode belongs to the whole card. So both
  // main12 panels read "Backup", while just the second reads "Interface Disabled" and has no
  // ConfigBoard.
  ExecSql(K(), "UPDATE QXMADI SET InterMadi2 = 0, BackupMode = -1 WHERE IdBoard = ?", {main12});
  TfmConnectSatellites d(session);
  d.show();
  EXPECT_EQ(d.windowTitle(), "Connect Satellites");
  EXPECT_EQ(d.ShownRack(), main);
  ASSERT_EQ(d.Links().size(), 3);
  const struct {
    int idBoard, iface;
    bool config;
    const char* active;
    const char* backup;
  } rows[] = {
      {main12, 1, true, "", "Backup"}, {main12, 2, false, "Interface Disabled", "Backup"}, {main11, 1, true, "", ""}};
  for (int row = 0; row < 3; ++row) {
    const TSatelliteLink& l = d.Links()[row];
    const TSatellitePanel& p = d.Panels()[row];
    EXPECT_EQ(l.IDBoard, rows[row].idBoard) << row;
    EXPECT_EQ(l.Interface, rows[row].iface) << row;
    EXPECT_FALSE(l.Linked()) << row;
    EXPECT_EQ(p.ConfigBoard != nullptr, rows[row].config) << row;
    EXPECT_EQ(p.Active->text(), rows[row].active) << row;
    EXPECT_EQ(p.Backup->text(), rows[row].backup) << row;
    EXPECT_EQ(p.Satellite, nullptr) << row;
  }
  // "Connect To..." belongs to the selected panel only.
  EXPECT_TRUE(d.Panels()[0].ConnectTo->isVisible());
  d.SelectRow(2);
  EXPECT_FALSE(d.Panels()[0].ConnectTo->isVisible());
  EXPECT_TRUE(d.Panels()[2].ConnectTo->isVisible());
}

TEST_F(ConnectSatellites, ConnectingAsksThenStoresTheChosenInterface) {
  ExecSql(K(), "UPDATE QXMADI SET InterMadi2 = 0 WHERE IdBoard = ?", {main12});
  TfmConnectSatellites d(session);
  d.show();
  const QString before = Links(main12);

  // A disabled interface cannot be linked.
  d.ConnectToClick(1);
  EXPECT_EQ(Script().Texts(), QStringList{"Can\u00B4t use this interface because is disabled."});
  EXPECT_EQ(Script().shown[0].buttons, mbCancel);
  // Every answer but Yes, and a cancelled picker, change nothing.
  Script().Reset();
  Script().answers = {mrNo};
  d.ConnectToClick(0);
  EXPECT_EQ(Script().Texts(), QStringList{"Connect Board with any subframe board?"});
  Script().answers = {mrYes};
  EXPECT_TRUE(ConnectVia(d, 0, [](TfmSelectSubframeBoard& p) { p.btCancel->click(); }));
  EXPECT_EQ(Links(main12), before);

  Script().answers = {mrYes};
  EXPECT_TRUE(ConnectVia(d, 0, [&](TfmSelectSubframeBoard& p) {
    EXPECT_EQ(p.cbFrame->currentText(), "Sub [10.0.0.2]");
    ASSERT_EQ(p.grid->rowCount(), 2);
    EXPECT_EQ(p.grid->item(0, 2)->text(), "R - 2");
    p.grid->setCurrentCell(0, 0);
    p.btSelect2->click();
  }));
  // The first pair is the satellite card and interface behind interface 1 of main12; the second
  // pair belongs to its interface 2. The numbers need not match: 1 on the main side goes to 2 on
  // the sub side here.
  EXPECT_EQ(Links(main12), QStringLiteral("%1,2,null,null").arg(sub12));
  const TSatelliteLink& l = d.Links()[0];
  EXPECT_TRUE(l.Linked());
  EXPECT_EQ(l.SatelliteID.toInt(), sub);
  EXPECT_EQ(l.SatBoard, sub12);
  EXPECT_EQ(l.SatInterface, 2);
  EXPECT_EQ(l.SatDescription, "Sub");
  EXPECT_EQ(l.SatBoardSlot, 2);
  ASSERT_NE(d.Panels()[0].Satellite, nullptr);
  EXPECT_EQ(d.Panels()[0].Remove->toolTip(), "Delete Connection");

  // Link 1 of the single card to the other interface of the same card.
  Script().answers = {mrYes};
  EXPECT_TRUE(ConnectVia(d, 2, [&](TfmSelectSubframeBoard& p) {
    // Interface 2 of the double card is taken now; the single card never
    // offers one.
    EXPECT_TRUE(p.btSelect1->isEnabled());
    EXPECT_FALSE(p.btSelect2->isEnabled());
    p.grid->setCurrentCell(1, 0);
    EXPECT_TRUE(p.btSelect1->isEnabled());
    EXPECT_FALSE(p.btSelect2->isEnabled());
    // The current row is the single card at this point; without going back, the link would name
    // sub11 instead of sub12.
    p.grid->setCurrentCell(0, 0);
    p.btSelect1->click();
  }));
  // One sub-frame card can serve two main cards as long as they use different interfaces of it:
  // main12 holds 2 and main11 holds 1.
  EXPECT_EQ(Links(main11), QStringLiteral("%1,1,null,null").arg(sub12));
}

TEST_F(ConnectSatellites, RemovingALinkAsksFirst) {
  // The false puts the link on interface 2 of main12, hence panel 1 and the second pair in
  // Links(main12).
  Link(main12, false, sub11, 1);
  TfmConnectSatellites d(session);
  d.show();
  ASSERT_NE(d.Panels()[1].Remove, nullptr);
  for (int answer : {mrNo, mrCancel}) {
    Script().answers = {answer};
    d.RemoveClick(1);
    EXPECT_EQ(Links(main12), QStringLiteral("null,null,%1,1").arg(sub11));
  }
  Script().Reset();
  Script().answers = {mrYes};
  d.RemoveClick(1);
  EXPECT_EQ(Script().Texts(), QStringList{"Really Remove Link?"});
  EXPECT_EQ(Script().shown[0].buttons, mbYesNo);
  // A removed link is not stored like one that never existed: the board goes back to null, but the
  // interface becomes -1, where the untouched first pair reads null.
  EXPECT_EQ(Links(main12), "null,null,null,-1");
  EXPECT_EQ(d.Panels()[1].Satellite, nullptr);
}

TEST_F(ConnectSatellites, ThePickerMarksTheInterfacesThatCannotBeLinked) {
  const int other = AddRack(QStringLiteral("Other sub"), QStringLiteral("10.0.0.9"), main);
  const int far11 = AddBoard(other, 9, kMadi);
  // Together with the switched-off interface 2 this leaves sub12 with nothing to offer, so its row
  // reads "Used"; sub11 still has interface 1 and reads "Free".
  Link(main12, true, sub12, 1);
  Link(main11, true, far11, 1);
  ExecSql(K(), "UPDATE QXMADI SET InterMadi2 = 0 WHERE IdBoard = ?", {sub12});
  // The constructor already fills the frames and the first frame's cards, so the rows above must
  // be stored before it runs.
  TfmSelectSubframeBoard p(session);
  QStringList frames;
  for (int i = 0; i < p.cbFrame->count(); ++i) frames << p.cbFrame->itemText(i);
  EXPECT_EQ(frames, (QStringList{"Sub [10.0.0.2]", "Other sub [10.0.0.9]"}));
  ASSERT_EQ(p.Cards().size(), 2);
  EXPECT_TRUE(p.Cards()[0].Used1);   // linked
  EXPECT_TRUE(p.Cards()[0].Used2);   // switched off
  EXPECT_FALSE(p.Cards()[1].Used1);  // free
  EXPECT_TRUE(p.Cards()[1].Used2);   // a single card
  EXPECT_EQ(p.grid->item(0, 3)->text(), "Used");
  EXPECT_EQ(p.grid->item(1, 3)->text(), "Free");
  EXPECT_FALSE(p.btSelect1->isEnabled());
  p.cbFrame->setCurrentIndex(1);
  p.LoadCards();
  ASSERT_EQ(p.Cards().size(), 1);
  EXPECT_EQ(p.IdBoard(), far11);
  EXPECT_FALSE(p.btSelect1->isEnabled());
}

// A quote, a semicolon and statement text in a name must stay plain data. The name is bound as a
// parameter and has to come back unchanged in the frame list and in the link's description; the
// final count of 2 confirms that Rack still holds both frames.
TEST_F(ConnectSatellites, FrameNamesAreShownAsStored) {
  const QString odd = "Bob's'; DROP TABLE Rack; --";
  ExecSql(K(), "UPDATE Rack SET Name = ? WHERE IdRack = ?", {odd, sub});
  EXPECT_EQ(SubFrameItems(session), (QList<TFrameItem>{{sub, odd + " [10.0.0.2]"}}));
  Link(main11, true, sub11, 1);
  TfmConnectSatellites d(session);
  d.Activate();
  EXPECT_EQ(d.Links()[2].SatDescription, odd);
  EXPECT_EQ(Rows("SELECT count(*) FROM Rack"), "2");
}

TEST_F(ConnectSatellites, ShownModally) {
  // ShowConnectSatellites returns only when the window closes, so the check runs inside its modal
  // loop and the callback must end with OK.
  EXPECT_TRUE(WhileModal<TfmConnectSatellites>([&] { ShowConnectSatellites(session); },
                                               [&](TfmConnectSatellites& d) {
                                                 EXPECT_EQ(d.ShownRack(), main);
                                                 d.btOK->click();
                                               }));
}

}  // namespace
}  // namespace talmaro::test
