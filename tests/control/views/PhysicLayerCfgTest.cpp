// Run-time layers of a multiplexer line on a real book: the capacity check
// of the card's link as a table of cases, posts applied to the live
// model's edit copy only when something changed, adds and deletes, the
// changes sent when the window closes (SETMPXCHG and MULTIPLEXER seen by
// the simulated controller), the picker's filter, the link view of a data
// line, and the window driven offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "control/core/LiveStationTestSupport.h"
#include "control/views/uLVCPhysicLayerCfg.h"
#include "support/LayoutFindings.h"
#include "support/ModalGuard.h"
#include "support/ScriptedDialogs.h"

namespace talmaro::test {
namespace {

// The station's multiplexer card (slot 5) gains three more outputs: two
// audio lines (Mpx2, Mpx3) and a data line (DataOut), each of its own
// logic output. The line under test is "Mpx" (hw 7, MpxP at TDM 40).
class LayerStation : public LiveStation {
 protected:
  // The kernel lines go in first because the KernelLine calls below ask for them by card and line
  // number, and the physical and logic lines must exist before Layer ties them together. Each new
  // logic line gets a single layer on cross layer 0, at TDM 41 to 43, next to the 40 of MpxP.
  void SetUp() override {
    LiveStation::SetUp();
    K(QStringLiteral("INSERT INTO KernelPhysicalLine (IdBoard, LineNumber, LineStyle, IOType) VALUES "
                     "(?, 3, 5, 2), (?, 4, 5, 2), (?, 5, 6, 2)"),
      {mpx, mpx, mpx});
    mpx2 = PhysicLine(QStringLiteral("Mpx2"), KernelLine(mpx, 3), 2);
    mpx3 = PhysicLine(QStringLiteral("Mpx3"), KernelLine(mpx, 4), 2);
    dataOut = PhysicLine(QStringLiteral("DataOut"), KernelLine(mpx, 5), 2);
    LogicLine(20, 2, false, 11, QStringLiteral("Mpx2L"));
    LogicLine(21, 2, false, 12, QStringLiteral("Mpx3L"));
    LogicLine(22, 2, false, 13, QStringLiteral("DataOutL"));
    Layer(20, 0, mpx2, 41);
    Layer(21, 0, mpx3, 42);
    Layer(22, 0, dataOut, 43);
    mpxLine = SqlValue(Book(), QStringLiteral("SELECT IdPhysicLine FROM PhysicLines WHERE Name = 'MpxP'")).toInt();
  }
  // Sets an edit item's codec setting (frequency, bit rate, codec) and state.
  void Edit(int idPhysicLine, int frequency, int bitRate, int codec, bool enabled = true) {
    // The last argument picks the copy: true gives the edit item, false the working item that the
    // controller still runs with.
    TLVCPhysicItem* p = model->FindPhysicItem(idPhysicLine, false, true);
    // A failed ASSERT here leaves this helper but not the test that called it, so the test would
    // go on with the old settings.
    ASSERT_TRUE(p);
    p->Frequency = frequency;
    p->BitRate = bitRate;
    p->Codec = codec;
    p->Enabled = enabled;
  }
  int mpx2 = 0, mpx3 = 0, dataOut = 0, mpxLine = 0;
};

// Each triple is frequency, bit rate and codec in the order of Edit's parameters. The values are
// setting codes, not rates: code 4 stands for 48 and code 2 for 16 here.
constexpr int kPcm20[3] = {4, 2, 1};  // 48 x 16 = 768 kbit/s
constexpr int kPcm35[3] = {0, 2, 1};  // 8 x 16 = 128 kbit/s
constexpr int kOff[3] = {0, 0, 0};

TEST(LinkCapacity, RoundingAndLinkTypes) {
  struct Case {
    int total, rounded, link;
    bool fits;
  } cases[] = {
      {1536, 1536, 0, true}, {1536, 1536, 1, true}, {1536, 1536, 2, true},  {1600, 1600, 1, false},
      {1930, 1984, 0, true}, {1984, 1984, 0, true}, {1985, 2048, 0, false}, {2047, 2048, 0, false},
      {0, 0, 3, false},      {1, 64, 0, true},
  };
  // The link is tested with the rounded total, so 1985 fails on link 0: it becomes 2048, above the
  // 1984 that still fits. On link 1 a total of 1536 fits and 1600 does not. Link 3 refuses even a
  // total of 0.
  for (const Case& c : cases) {
    EXPECT_EQ(RoundUpTo64(c.total), c.rounded) << c.total;
    EXPECT_EQ(LinkHolds(c.link, RoundUpTo64(c.total)), c.fits) << c.total << " on link " << c.link;
  }
}

// The load is the posted row plus the card's other enabled lines, rounded up to 64. On T1, 768 +
// 768 + 128 = 1664 is over 1536; on E1, 3 x 768 = 2304 is over 1984. The data cases aim at the
// rounding: 1536 + 449 = 1985 fails, 1536 + 394 = 1930 passes as 1984, and 768 + 769 = 1537
// becomes 1600, too much for T1.
TEST_F(LayerStation, CapacityCheckOverTheCardsLines) {
  struct Case {
    const char* name;
    int link;
    const int* posted;
    bool postedEnabled;
    const int* second;  // Mpx2
    const int* third;   // Mpx3
    bool thirdEnabled;
    int data;  // DataOut's bit rate; 0 leaves it disabled
    bool fits;
  } cases[] = {
      {"two PCM 20 on E1", 0, kPcm20, true, kPcm20, kOff, true, 0, true},
      {"two PCM 20 on T1", 1, kPcm20, true, kPcm20, kOff, true, 0, true},
      {"a third line on T1", 1, kPcm20, true, kPcm20, kPcm35, true, 0, false},
      {"three PCM 20 on E1", 0, kPcm20, true, kPcm20, kPcm20, true, 0, false},
      {"a disabled third line adds nothing", 1, kPcm20, true, kPcm20, kPcm20, false, 0, true},
      {"the posted line disabled", 1, kPcm20, false, kPcm20, kPcm20, true, 0, true},
      {"1985 rounds to 2048 on E1", 0, kPcm20, true, kPcm20, kOff, true, 449, false},
      {"1930 rounds to 1984 on E1", 0, kPcm20, true, kPcm20, kOff, true, 394, true},
      {"a data line adds its bit rate", 1, kPcm20, true, kOff, kOff, true, 769, false},
      {"another link type never fits", 7, kOff, true, kOff, kOff, true, 0, false},
  };
  MakeModel();
  TPhysicLayerCfg cfg(Book(), *model, 7, false, false);
  ASSERT_EQ(cfg.Rows.size(), 1u);
  // The cases share one model and one cfg, and an accepted post stays in the edit copy. Each case
  // therefore sets the link, the three other lines and the four posted fields again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->FindBoardMpxItem(mpx, true)->Link = c.link;
    Edit(mpx2, c.second[0], c.second[1], c.second[2]);
    Edit(mpx3, c.third[0], c.third[1], c.third[2], c.thirdEnabled);
    // For a data line the bit rate field holds the rate itself, not a setting code as for the
    // audio lines.
    Edit(dataOut, 0, c.data, 0, c.data > 0);
    TLayerRow row = cfg.Rows[0];
    row.IdFrequency = c.posted[0];
    row.IdBitrate = c.posted[1];
    row.IdCodec = c.posted[2];
    row.Enabled = c.postedEnabled;
    // The row stands in for its line's own edit item and is not added to it. After the first case
    // the edit copy already holds PCM 20 for MpxP, yet the second case still fits 1536; counting
    // both would give 2304.
    EXPECT_EQ(cfg.CapacityFits(row), c.fits) << "bandwidth " << cfg.Bandwidth(row);
    // A refused post leaves the row and the edit copy alone.
    const TLayerRow before = cfg.Rows[0];
    EXPECT_EQ(cfg.PostEdit(0, row), c.fits);
    if (!c.fits)
      EXPECT_EQ(cfg.Rows[0], before);
    else
      EXPECT_EQ(model->FindPhysicItem(mpxLine, false, true)->Codec, c.posted[2]);
  }
}

TEST_F(LayerStation, UnchangedWindowSendsNothingChangedOneSendsOnClose) {
  Online();
  {
    TPhysicLayerCfg cfg(Book(), *model, 7, false, false);
    ASSERT_EQ(cfg.Rows.size(), 1u);
    EXPECT_EQ(cfg.Rows[0].Name, "MpxP");
    EXPECT_FALSE(cfg.Rows[0].IsInput);
    EXPECT_EQ(cfg.Rows[0].IdBoard, mpx);
    // Accepted with the values it had (changed back before Accept): not
    // changed.
    ASSERT_TRUE(cfg.PostEdit(0, cfg.Rows[0]));
    EXPECT_FALSE(cfg.Changed);
    ASSERT_TRUE(cfg.Close());
  }
  // Sync comes before the check for silence, since a command still on its way would let the empty
  // list pass unnoticed.
  ASSERT_TRUE(Sync());
  EXPECT_TRUE(Sent("SETMPXCHG").isEmpty());

  TPhysicLayerCfg cfg(Book(), *model, 7, false, false);
  // The edit is made on a copy, so PostEdit still has the old row to compare with and can tell
  // that something changed.
  TLayerRow row = cfg.Rows[0];
  row.IdFrequency = kPcm35[0];
  row.IdBitrate = kPcm35[1];
  row.IdCodec = kPcm35[2];
  ASSERT_TRUE(cfg.PostEdit(0, row));
  EXPECT_TRUE(cfg.Changed);
  EXPECT_EQ(model->FindPhysicItem(mpxLine, false, false)->Codec, 5) << "the working item waits for the controller";
  ASSERT_TRUE(cfg.Close());
  // Sending is asynchronous, so the test waits for MULTIPLEXER and then reads the SETMPXCHG list
  // without another wait.
  ASSERT_TRUE(WaitUntil([&] { return sim->ReceivedWord("MULTIPLEXER").size() >= 1; }));
  ASSERT_EQ(Sent("SETMPXCHG").size(), 1);
  EXPECT_EQ(Sent("SETMPXCHG")[0].left(10), "0300060200") << "modified, logic line 6, output, layer 0";
}

TEST_F(LayerStation, AddAndDeleteLayersOfTheEditCopy) {
  MakeModel();
  TPhysicLayerCfg cfg(Book(), *model, 7, false, false);
  EXPECT_EQ(cfg.BoardForAdd(0), mpx);
  Edit(mpx2, kPcm35[0], kPcm35[1], kPcm35[2]);
  // Unknown lines and lines already listed are skipped.
  EXPECT_FALSE(cfg.AddLines({mpxLine, 9999, mpx2}, false, mpx));
  ASSERT_EQ(cfg.Rows.size(), 2u);
  EXPECT_EQ(cfg.Rows[1].Name, "Mpx2");
  EXPECT_EQ(cfg.Rows[1].Crosslayer, 1);
  EXPECT_TRUE(cfg.Changed);
  TLVCLogicItem* logic = model->GetLogicItem(7, false);
  ASSERT_EQ(logic->EditLayers.Count(), 2);
  TLVCPhysicItem* added = model->FindPhysicItem(mpx2, false, true);
  EXPECT_EQ(logic->EditLayers.GetItem(1)->PhysicItem, added);
  // Users of a physical item holds the hardware ids of the logic lines that use it. Adding a layer
  // enters 7 here, and deleting the row must take it out again.
  EXPECT_GE(added->Users.IndexOf(7), 0);
  EXPECT_EQ(logic->CurrentLayers.Count(), 1) << "the current layers wait for the controller";

  // On T1 with PCM 20 everywhere the next line does not fit: it comes back
  // and the rest are not added.
  model->FindBoardMpxItem(mpx, true)->Link = 1;
  Edit(mpxLine, kPcm20[0], kPcm20[1], kPcm20[2]);
  Edit(mpx2, kPcm20[0], kPcm20[1], kPcm20[2]);
  Edit(mpx3, kPcm20[0], kPcm20[1], kPcm20[2]);
  // The card would carry 3 x 768 = 2304 against 1536. The refused row comes back with cross layer
  // 2, the number it would have had, and DataOut behind it is not tried.
  const std::optional<TLayerRow> refused = cfg.AddLines({mpx3, dataOut}, false, mpx);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->IdPhysicLine, mpx3);
  EXPECT_EQ(refused->Crosslayer, 2);
  EXPECT_EQ(cfg.Rows.size(), 2u);

  // Deleting has to undo both halves of the add: the entry in EditLayers and the logic line's id
  // in the physical item's Users.
  cfg.DeleteRow(1);
  ASSERT_EQ(cfg.Rows.size(), 1u);
  EXPECT_EQ(logic->EditLayers.Count(), 1);
  EXPECT_LT(added->Users.IndexOf(7), 0);
}

TEST_F(LayerStation, ALineWithoutAnEditItemShowsNothingAndSendsNothing) {
  Online();
  TPhysicLayerCfg cfg(Book(), *model, 77, false, false);
  EXPECT_TRUE(cfg.Rows.empty());
  // The card of the line whose layer sits at TDM 40 (the hardware id).
  TPhysicLayerCfg byTdm(Book(), *model, 40, false, false);
  // With -1 there is no row to take the card from, so it has to come from the id the cfg was
  // opened with.
  EXPECT_EQ(byTdm.BoardForAdd(-1), mpx);
  ASSERT_TRUE(cfg.Close());
  ASSERT_TRUE(Sync());
  EXPECT_TRUE(Sent("SETMPXCHG").isEmpty());
}

TEST_F(LayerStation, PickerFiltersByPrefixTypeAndWildcard) {
  TPhysicLinePicker picker(Book(), mpx);
  ASSERT_TRUE(picker.Load());
  // Filter returns positions in Lines, not database ids. The names are compared in order, so the
  // sorting is tested as well.
  auto names = [&](const QList<int>& rows) {
    QStringList out;
    for (int i : rows) out << picker.Lines[static_cast<size_t>(i)].Name;
    return out;
  };
  struct Case {
    const char* name;
    const char* alias;
    int ioType;
    QStringList expected;
  } cases[] = {
      {"", "", 0, {"DataOut", "DataP", "Mpx2", "Mpx3", "MpxP"}},
      {"mpx", "", 0, {"Mpx2", "Mpx3", "MpxP"}},
      {"mpx", "", 1, {}},
      {"", "", 1, {"DataP"}},
      {"M*3", "", 2, {"Mpx3"}},
      {"Mpx%", "", 0, {"Mpx2", "Mpx3", "MpxP"}},  // "%" is dropped
      {"Mpx?2", "", 0, {"Mpx2"}},                 // and so is "?"
      {"'; DROP TABLE PhysicLines; --", "", 0, {}},
      {"", "mpx2-", 0, {"Mpx2"}},
      {"(", "[", 0, {}},
  };
  // Matching is by prefix and ignores case, "*" stands for any run of characters, and type 0
  // accepts every type. Quotes and brackets in the input are plain text that matches no line here.
  for (const Case& c : cases)
    EXPECT_EQ(names(picker.Filter(QString::fromUtf8(c.name), QString::fromUtf8(c.alias), c.ioType)), c.expected)
        << c.name << " / " << c.alias;
  ASSERT_TRUE(picker.Load()) << "the table is still there";
}

TEST_F(LayerStation, LinkViewOfADataLine) {
  // Both updates must come before MakeModel, which builds the model from the stored rows.
  K(QStringLiteral("UPDATE QX415 SET MaxBitRate = 1000, Link = 1 WHERE IdBoard = ?"), {mpx});
  // The view shows the link of the line's cross layer 1.
  B(QStringLiteral("UPDATE PLLayers SET CrossLayer = 1 WHERE IdLogicLine = 5"));
  MakeModel();
  const TMpxBoardView v = LoadMpxBoardView(*model, 6, true);
  ASSERT_TRUE(v.Found);
  EXPECT_TRUE(v.Board.startsWith("[R-5] ")) << v.Board.toStdString();
  EXPECT_EQ(v.LinkType, 1);
  EXPECT_EQ(v.MaxBitrate, "1000 Kbits");
  // The list runs in steps of 64 up to the maximum: 1000 / 64 gives 15 whole steps, and with 0
  // that makes 16 entries.
  ASSERT_EQ(v.Rates.size(), 16);  // 0 .. 960
  EXPECT_EQ(v.Rates.front(), "0 Kbits");
  EXPECT_EQ(v.Rates.back(), "960 Kbits");
  EXPECT_EQ(v.Selected, 6);  // 384 / 64
  EXPECT_FALSE(LoadMpxBoardView(*model, 1, true).Found) << "a line of no multiplexer card";
  EXPECT_FALSE(LoadMpxBoardView(*model, 7, false).Found) << "no layer 1";
  TfmLVCBoardMPXConfig window(*model, 6, false, true);
  EXPECT_EQ(window.windowTitle(), "Ethernet Configuration");
  EXPECT_FALSE(window.cbDataBitRate->isEnabled());
  EXPECT_EQ(window.cbDataBitRate->currentText(), "384 Kbits");
  EXPECT_TRUE(window.rgLinkType[1]->isChecked());
  window.show();
  EXPECT_EQ(LayoutFindings(window), "") << "the title too";
}

TEST_F(LayerStation, WindowEditsRefusesBeyondCapacityAndAdds) {
  MakeModel();
  {
    // The fourth argument is true here, and with it adding, editing and deleting are all blocked.
    TfmPhysicLayerCfg optimized(Book(), *model, 7, true, false);
    EXPECT_FALSE(optimized.btAdd->isEnabled());
    EXPECT_FALSE(optimized.btEdit->isEnabled());
    EXPECT_FALSE(optimized.btDelete->isEnabled());
  }
  TfmPhysicLayerCfg window(Book(), *model, 7, false, false);
  window.show();
  // Every column in sight, each as wide as its texts.
  const auto allColumnsShown = [&] {
    const QTableView* grid = window.dbgPhysicLinesDBTableView;
    return grid->horizontalHeader()->length() <= grid->viewport()->width();
  };
  EXPECT_TRUE(allColumnsShown());
  EXPECT_EQ(LayoutFindings(window), "");
  EXPECT_EQ(window.windowTitle(), "Physic Layers");
  EXPECT_EQ(window.lbLogicName->text(), "Mpx");
  EXPECT_FALSE(window.cbAudioMode->isEnabled()) << "only while editing";
  EXPECT_FALSE(window.btDelete->isEnabled()) << "one row";
  window.btEdit->click();
  ASSERT_TRUE(window.cbAudioMode->isEnabled());
  // Mpx2 and Mpx3 now fill T1 by themselves with 2 x 768 = 1536, so even the 128 of PCM 3.5 on the
  // open row is too much.
  model->FindBoardMpxItem(mpx, true)->Link = 1;
  Edit(mpx2, kPcm20[0], kPcm20[1], kPcm20[2]);
  Edit(mpx3, kPcm20[0], kPcm20[1], kPcm20[2]);
  window.cbAudioMode->setCurrentIndex(window.cbAudioMode->findText("PCM 3.5Khz"));
  // Clears the texts recorded so far, so the comparison below sees just the message of this save.
  Script().Reset();
  window.btSave->click();
  EXPECT_EQ(Script().Texts(), QStringList{"The codec parameters of the lines are beyond board capabilities"});
  EXPECT_TRUE(window.Editing()) << "the row stays open";
  // A disabled line adds nothing, the total stays at 1536, and the same save now goes through.
  window.cbAudioMode->setCurrentIndex(0);  // "Disabled"
  window.btSave->click();
  EXPECT_FALSE(window.Editing());
  EXPECT_EQ(window.Cfg.Rows[0].IdCodec, 0);
  EXPECT_TRUE(window.Cfg.Changed);

  // Add through the picker.
  Edit(mpx3, kOff[0], kOff[1], kOff[2]);
  // Pick takes the place of the picker window: it is given the direction and the card and returns
  // physical line ids, so the click opens no dialog.
  window.Pick = [&](bool& isInput, int board) {
    EXPECT_FALSE(isInput);
    EXPECT_EQ(board, mpx);
    return QList<int>{mpx3};
  };
  window.btAdd->click();
  ASSERT_EQ(window.Cfg.Rows.size(), 2u);
  EXPECT_EQ(window.dbgPhysicLinesDBTableView->model()->rowCount(), 2);
  EXPECT_EQ(LayoutFindings(window), "") << "the layer added";
  EXPECT_TRUE(window.btDelete->isEnabled());
  // The answer to the delete question must be queued before the handler runs. No keeps both rows,
  // Yes removes one.
  Script().answers = {mrNo};
  window.btDeleteClick();
  EXPECT_EQ(window.Cfg.Rows.size(), 2u);
  Script().answers = {mrYes};
  window.btDeleteClick();
  EXPECT_EQ(window.Cfg.Rows.size(), 1u);
  // Leaving through reject also closes the cfg, the step that sends the changes when online.
  window.reject();
  EXPECT_TRUE(window.Cfg.Closed);
}

}  // namespace
}  // namespace talmaro::test

namespace talmaro::test {
namespace {

TEST_F(LayerStation, TheLineStyleChoosesTheWindow) {
  MakeModel();
  struct Case {
    int hw;
    bool input;
    const char* opened;  // the modal window's object name; null for none
  } cases[] = {{7, false, "fmPhysicLayerCfg"}, {6, true, "fmLVCBoardMPXConfig"}, {1, true, nullptr}};
  for (const Case& c : cases) {
    QString seen;
    if (c.opened) ExpectAnyModal();
    // The timer is queued first because ShowPhysicLayers blocks while its window is open. The
    // window's own event loop fires it, and the lambda notes the object name and closes the window
    // so that the call can return.
    if (c.opened)
      QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
          seen = w->objectName();
          w->close();
        }
      });
    // The result tells whether a window was opened. The direction is passed before the last flag
    // here, while the window constructors take it last.
    EXPECT_EQ(ShowPhysicLayers(Book(), *model, c.hw, c.input, false), c.opened != nullptr) << c.hw;
    EXPECT_EQ(seen, c.opened ? QString::fromLatin1(c.opened) : QString()) << c.hw;
  }
}

}  // namespace
}  // namespace talmaro::test
