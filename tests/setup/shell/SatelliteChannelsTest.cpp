// "Adjust Satellite Channels": the states and channel counts of the
// sub-frame's MADI interfaces, the router and link sizes, the channel
// count of a free interface and the work mode, each change only on Yes.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "setup/shell/HardwareDialogs.h"
#include "setup/shell/SubframeTestSupport.h"
#include "setup/shell/uSatelliteChannels.h"

namespace talmaro::test {
namespace {

// Checks the satellite channels dialog against a test database, and its state rules without
// either. The fixture tests follow one path: they change boards and links first, then build
// TfmSatelliteChannels, which loads the given sub-frame on construction, and then read its widgets
// or click its buttons. Script() supplies the answers to message boxes and records the texts
// shown, so a test resets it before checking a new question. Changes are confirmed by querying the
// database again or by building a second dialog.
class SatelliteChannels : public SubframeTest {
 protected:
  // Finds a board by id in Boards() and returns its index, which is also the number SelectRow and
  // SelectedRow use. An id that is not loaded gives -1.
  int Row(const TfmSatelliteChannels& d, int idBoard) {
    for (int row = 0; row < d.Boards().size(); ++row)
      if (d.Boards()[row].IdBoard == idBoard) return row;
    return -1;
  }
  // Flattens the two-column info table into one text, in row order, so a single comparison covers
  // names, counts and order. Rows "Analogue Audio", 4 and "Digital Audio", 8 become "Analogue
  // Audio=4, Digital Audio=8".
  QString BoardInfo(const TfmSatelliteChannels& d) {
    QStringList out;
    for (int row = 0; row < d.tbBoardInfo->rowCount(); ++row)
      out << d.tbBoardInfo->item(row, 0)->text() + "=" + d.tbBoardInfo->item(row, 1)->text();
    return out.join(", ");
  }
};

// Fills a TSatelliteBoard by hand, so no dialog or database is needed. The rows show that being
// off outranks being linked for the state, that lines are counted only for an interface that is
// off and not linked, and that only such an interface loses its Used flag.
TEST(SatelliteBoardRules, StatesChannelsAndUsedFlags) {
  const struct {
    const char* name;
    int model;
    bool active1, active2;
    // Each value is the number of this board's interface that a link occupies, or -1 for none.
    // Link 1 may occupy interface 2: int1 = 2 makes State2 linked and leaves State1 free.
    int int1, int2;
    const char* expected;  // State1 State2 NChannels1 NChannels2 Used1 Used2
  } cases[] = {
      {"double, both free", 12, true, true, -1, -1, "0 0 0 0 1 1"},
      {"double, interface 2 off", 12, true, false, -1, -1, "0 2 0 20 1 0"},
      {"double, both off", 12, false, false, -1, -1, "2 2 10 20 0 0"},
      {"interface 2 linked by a link 1", 12, true, true, 2, -1, "0 1 0 0 1 1"},
      {"interface 2 linked by a link 2", 12, true, true, -1, 2, "0 1 0 0 1 1"},
      {"interface 1 linked by a link 2", 12, true, true, -1, 1, "1 0 0 0 1 1"},
      {"both linked", 12, true, true, 1, 2, "1 1 0 0 1 1"},
      {"linked but off shows disabled", 12, false, true, 1, -1, "2 0 0 0 1 1"},
      {"interface 2 linked but off shows disabled", 12, true, false, -1, 2, "0 2 0 0 1 1"},
      {"interface 2 linked by a link 1 but off shows disabled", 12, true, false, 2, -1, "0 2 0 0 1 1"},
      {"single, free", 11, true, false, -1, -1, "0 2 0 0 1 1"},
      {"single, off", 11, false, false, -1, -1, "2 2 10 0 0 1"},
      {"single, linked", 11, true, false, 1, -1, "1 2 0 0 1 1"},
      {"another card", 1, false, false, -1, -1, "2 2 0 0 1 1"},
  };
  for (const auto& c : cases) {
    TSatelliteBoard b;
    b.IdBoard = 5;
    b.BoardModel = c.model;
    b.InterMadi1 = c.active1;
    b.InterMadi2 = c.active2;
    b.Int1 = c.int1;
    b.Int2 = c.int2;
    ComputeSatelliteBoard(b, [](int idBoard, int iface) { return idBoard == 5 ? 10 * iface : -1; });
    const QString got = QStringLiteral("%1 %2 %3 %4 %5 %6")
                            .arg(b.State1)
                            .arg(b.State2)
                            .arg(b.NChannels1)
                            .arg(b.NChannels2)
                            .arg(int(b.Used1))
                            .arg(int(b.Used2));
    EXPECT_EQ(got, c.expected) << c.name;
  }
  EXPECT_EQ(SatelliteStateText(0), "Free");
  EXPECT_EQ(SatelliteStateText(1), "Linked");
  EXPECT_EQ(SatelliteStateText(2), "Disabled");
}

TEST_F(SatelliteChannels, TheBoardsOfTheSubFrameAndTheirStates) {
  // Both changes must come before the dialog is built, because the checks read what it loaded on
  // construction. They leave one interface linked, one free and one switched off.
  Link(main11, true, sub12, 2);
  ExecSql(K(), "UPDATE QXMADI SET InterMadi1 = 0 WHERE IdBoard = ?", {sub11});
  TfmSatelliteChannels d(session, sub);
  EXPECT_EQ(d.windowTitle(), "Adjust Satellite Channels");
  EXPECT_EQ(d.LoadedRack(), sub);
  EXPECT_EQ(d.cbFrame->currentText(), "Sub [10.0.0.2]");
  // Every board of the frame but the DSP card, by slot.
  QStringList slots;
  for (const TSatelliteBoard& b : d.Boards()) slots << QString::number(b.RackSlot);
  EXPECT_EQ(slots, (QStringList{"2", "4", "6", "7"}));
  // Panels() runs parallel to Boards(), so index 0 is the card in slot 2. Widgets for an interface
  // a card lacks are null, as State2 of the single card is below.
  const TSatelliteBoardPanel& p12 = d.Panels()[0];
  EXPECT_EQ(p12.State1->text(), "Free");
  EXPECT_EQ(p12.Channels1->text(), "Channels 0");
  EXPECT_EQ(p12.State2->text(), "Linked");
  // An interface that is off shows its lines.
  const TSatelliteBoardPanel& p11 = d.Panels()[1];
  EXPECT_EQ(p11.State1->text(), "Disabled");
  EXPECT_EQ(p11.Channels1->text(), "Channels 64");
  EXPECT_EQ(p11.State2, nullptr);
  EXPECT_EQ(d.Panels()[2].State1, nullptr);

  // The selected board's group: MADI cards only; a spin for a free
  // interface; the note while one is linked.
  d.SelectRow(0);
  // isHidden() is used because this dialog is never shown: isVisible() would be false for every
  // child, whether or not the code had hidden it.
  EXPECT_FALSE(d.gbSetupBoard->isHidden());
  EXPECT_FALSE(d.gbInterface1->isHidden());
  EXPECT_EQ(d.seChannels1->value(), 0);
  EXPECT_TRUE(d.gbInterface2->isHidden());
  EXPECT_FALSE(d.lbAutoChannels->isHidden());
  d.SelectRow(1);
  EXPECT_TRUE(d.gbInterface1->isHidden());
  EXPECT_TRUE(d.gbInterface2->isHidden());
  EXPECT_TRUE(d.lbAutoChannels->isHidden());
  d.SelectRow(2);
  EXPECT_TRUE(d.gbSetupBoard->isHidden());
}

TEST_F(SatelliteChannels, RouterSizeAgainstLinkSize) {
  const struct {
    const char* name;
    // A callable rather than a finished link, so that each link is made only in its own turn of
    // the loop and not while the table is being built.
    std::function<void()> links;
    const char* info;
    int router, link;
    bool warning, workMode;
  } cases[] = {
      {"no link", [] {}, "Analogue Audio=4, Digital Audio=8, MADI Audio=192", 204, 0, true, false},
      {"the double card linked", [&] { Link(main12, true, sub12, 1); },
       "Analogue Audio=4, Digital Audio=8, MADI Audio=64", 76, 128, false, true},
      {"the single card linked", [&] { Link(main12, true, sub11, 1); },
       "Analogue Audio=4, Digital Audio=8, MADI Audio=128", 140, 64, true, true},
  };
  for (const auto& c : cases) {
    // All cases share one database, so the links of the previous case must be cleared or they
    // would add to this one.
    ExecSql(K(), "UPDATE QXMADI SET idSatBoard1 = NULL, idSatBoard2 = NULL");
    c.links();
    TfmSatelliteChannels d(session, sub);
    EXPECT_EQ(BoardInfo(d), c.info) << c.name;
    EXPECT_EQ(d.lbRouterSize->text(), QString::number(c.router)) << c.name;
    EXPECT_EQ(d.lbLinkSize->text(), QString::number(c.link)) << c.name;
    EXPECT_EQ(!d.lbLinkWarning->isHidden(), c.warning) << c.name;
    EXPECT_EQ(d.gbWorkMode->isEnabled(), c.workMode) << c.name;
  }
}

// No and Cancel must both leave the physical lines alone; only Yes rewrites them.
TEST_F(SatelliteChannels, SavingAFreeInterfacesChannelsAsksFirst) {
  TfmSatelliteChannels d(session, sub);
  d.SelectRow(Row(d, sub11));
  ASSERT_FALSE(d.gbInterface1->isHidden());
  const QString lines = Rows("SELECT count(*) FROM KernelPhysicalLine WHERE IdBoard = ?", {sub11});
  for (int answer : {mrNo, mrCancel}) {
    // The value is set again for each answer, so every click on save has a changed count to ask
    // about.
    d.seChannels1->setValue(32);
    Script().Reset();
    Script().answers = {answer};
    d.btSave1->click();
    EXPECT_EQ(Script().Texts(), QStringList{"Really change MADI channels? \r\nContinue?"});
    EXPECT_EQ(Script().shown[0].buttons, mbYesNoCancel);
    EXPECT_EQ(Rows("SELECT count(*) FROM KernelPhysicalLine WHERE IdBoard = ?", {sub11}), lines);
  }
  Script().answers = {mrYes};
  d.seChannels1->setValue(32);
  d.btSave1->click();
  EXPECT_EQ(session.Kernel->CountMadiLines(sub11, 1), 32);
  // The frame is loaded again with the same card selected.
  EXPECT_EQ(d.SelectedRow(), Row(d, sub11));
  // The three MADI interfaces start at 64 lines each. With one cut to 32 the total is 192 - 64 +
  // 32 = 160.
  EXPECT_EQ(BoardInfo(d), "Analogue Audio=4, Digital Audio=8, MADI Audio=160");
}

TEST_F(SatelliteChannels, WorkModeChangesOnlyOnYes) {
  // Without a link the work mode group is disabled, and clicks on its buttons would do nothing.
  Link(main12, true, sub12, 1);
  TfmSatelliteChannels d(session, sub);
  // The dialog has to be shown here, since the isVisible() check on rbUnknown would pass for any
  // widget of an unshown dialog.
  d.show();
  // Neither mode is set yet: the balloon asks for one.
  EXPECT_TRUE(d.BalloonVisible());
  EXPECT_TRUE(d.lbBalloon->text().contains("First of all you must select the subframe work mode."));
  EXPECT_TRUE(d.rbUnknown->isChecked());
  EXPECT_FALSE(d.rbUnknown->isVisible());
  const QString before = Modes();

  Script().answers = {mrNo};
  d.rbTransport->click();
  EXPECT_EQ(Script().Texts(), QStringList{"This action will set the subframe to work on TRANSPORT MODE. Continue?"});
  // After No the other mode's button is checked, not rbUnknown. Only the buttons move; the stored
  // modes are compared with the earlier snapshot.
  EXPECT_TRUE(d.rbSatellite->isChecked());
  EXPECT_EQ(Modes(), before);

  Script().Reset();
  Script().answers = {mrYes};
  d.rbTransport->click();
  // True is stored as -1. Transport mode clears both other flags, while satellite mode, checked
  // further down, sets SatelliteMode and SendReturn together.
  EXPECT_EQ(Rows("SELECT TransportMode, SatelliteMode, SendReturn FROM QXMADI WHERE IdBoard = ?", {sub12}), "-1,0,0");
  EXPECT_EQ(session.Kernel->GetFrameMadiModes(sub), 1);
  // Only the satellite card changes.
  EXPECT_EQ(Rows("SELECT TransportMode FROM QXMADI WHERE IdBoard <> ? ORDER BY IdBoard", {sub12}), "0;0;0");

  Script().Reset();
  Script().answers = {mrNo};
  d.rbSatellite->click();
  EXPECT_EQ(Script().Texts(), QStringList{"This action will set the subframe to work on SATELLITE MODE. Continue?"});
  EXPECT_TRUE(d.rbTransport->isChecked());
  EXPECT_EQ(session.Kernel->GetFrameMadiModes(sub), 1);
  Script().answers = {mrYes};
  d.rbSatellite->click();
  EXPECT_EQ(Rows("SELECT TransportMode, SatelliteMode, SendReturn FROM QXMADI WHERE IdBoard = ?", {sub12}), "0,-1,-1");
  // Pressing the mode already set asks nothing.
  Script().Reset();
  d.rbSatellite->click();
  EXPECT_TRUE(Script().Texts().isEmpty());

  // A second dialog reads the mode from the database, which shows that the choice was stored and
  // that the balloon stays away once a mode is set.
  TfmSatelliteChannels again(session, sub);
  EXPECT_TRUE(again.rbSatellite->isChecked());
  EXPECT_FALSE(again.BalloonVisible());
}

TEST_F(SatelliteChannels, ChoosingAnotherSubFrameLoadsIt) {
  const int other = AddRack(QStringLiteral("Other"), QStringLiteral("10.0.0.3"), main);
  AddBoard(other, 1, kQX401);
  TfmSatelliteChannels d(session, sub);
  d.show();
  ASSERT_EQ(d.cbFrame->count(), 2);
  d.cbFrame->setCurrentIndex(1);
  // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user, so
  // the test emits it by hand.
  Q_EMIT d.cbFrame->activated(1);
  EXPECT_EQ(d.LoadedRack(), other);
  ASSERT_EQ(d.Boards().size(), 1);
  EXPECT_EQ(BoardInfo(d), "Analogue Audio=4");
  // The new rack has no link, so its work mode cannot be chosen.
  EXPECT_FALSE(d.gbWorkMode->isEnabled());
}

TEST_F(SatelliteChannels, ShownModally) {
  EXPECT_TRUE(WhileModal<TfmSatelliteChannels>([&] { ShowSatelliteChannels(session, sub); },
                                               [&](TfmSatelliteChannels& d) {
                                                 EXPECT_EQ(d.LoadedRack(), sub);
                                                 // Clicking OK ends the modal dialog, which lets
                                                 // ShowSatelliteChannels return.
                                                 d.btOK->click();
                                               }));
}

}  // namespace
}  // namespace talmaro::test
