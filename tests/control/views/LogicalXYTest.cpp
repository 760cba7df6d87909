// The logical crosspoint window's rules without the window: its headers
// from the book's line rows and the live model, take and protect seen by
// the simulated controller over TCP, the notifications, the context menu
// and the line rows written in one transaction.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "control/core/LiveStationTestSupport.h"
#include "control/views/LogicalXY.h"

using namespace talmaro;
using talmaro::test::WaitUntil;

namespace {

// The station's lines plus two conference lines X (output hw 20, input hw
// 21) and Y (output 30, input 31) on a second analogue card, and an output
// "Secret" of a profile the user may not see. Hardware ids of the station:
// inputs Mic 1, Stereo 9, Data 6 (data line), Internal 8; outputs Spk 2
// (mixing), StOut 10, Mpx 7 (multiplexer).
class LogicalXYTest : public talmaro::test::LiveStation {
 protected:
  void SetUp() override {
    LiveStation::SetUp();
    const int second = inst.Kernel().AddBoard(1, 4, 1);
    ASSERT_GT(second, 0);
    const int xIn = PhysicLine(QStringLiteral("XIn"), KernelLine(second, 1), 1);
    const int xOut = PhysicLine(QStringLiteral("XOut"), KernelLine(second, 5), 2);
    const int yIn = PhysicLine(QStringLiteral("YIn"), KernelLine(second, 2), 1);
    const int yOut = PhysicLine(QStringLiteral("YOut"), KernelLine(second, 6), 2);
    const int secret = PhysicLine(QStringLiteral("SecretP"), KernelLine(second, 7), 2);
    // The line id 20 is used in the window's rows, while cells go by hardware id: X is 21 as an
    // input and 20 as an output.
    LiveBook::LogicLine(20, 4, 3, false, 20, 21, QStringLiteral("X"));
    LiveBook::LogicLine(30, 4, 3, false, 30, 31, QStringLiteral("Y"));
    LogicLine(40, 2, false, 40, QStringLiteral("Secret"));
    // Profile 99 is the one that the ProfileAllowed callback in Open refuses.
    B(QStringLiteral("UPDATE LogicLines SET IdAccessProfile = 99 WHERE IdLogicLine = 40"));
    LiveStation::Layer(20, 0, xIn, 50);
    LiveStation::Layer(20, 1, xOut, 51);
    LiveStation::Layer(30, 0, yIn, 52);
    LiveStation::Layer(30, 1, yOut, 53);
    LiveStation::Layer(40, 0, secret, 54);
  }
  void TearDown() override {
    // The rules object refers to the grid and the model, so it goes first, then the grid, and the
    // base class takes down the model last.
    xy.reset();
    grid.reset();
    LiveStation::TearDown();
  }

  // The window's rows (logic line ids; the cells go by hardware ids), the
  // model, the grid over them.
  void Open(const QList<int>& inputs, const QList<int>& outputs, bool online = false) {
    // The ids count up from 1 in the order of the list, separately for inputs and outputs, and so
    // fix the order of rows and columns.
    int id = 0;
    for (int line : inputs)
      B(QStringLiteral("INSERT INTO XYSource (IdForm, Id, Input) VALUES (1, ?, ?)"), {++id, line});
    id = 0;
    for (int line : outputs)
      B(QStringLiteral("INSERT INTO XYDestination (IdForm, Id, Output) VALUES (1, ?, ?)"), {++id, line});
    if (online)
      Online();
    else
      MakeModel();
    grid = std::make_unique<TzolXY>();
    // This is the priority that a protection made through the grid carries, seen later as the 4 in
    // the MXPR records.
    grid->SetPriority(4);
    xy = std::make_unique<TLogicalXY>(*grid, model.get(), Book());
    // The id matches the IdForm of the rows inserted above. It and the profile filter must be set
    // before the headers are loaded, since both decide which lines appear.
    xy->FormId = 1;
    xy->ProfileAllowed = [](int profile) { return profile != 99; };
    xy->LoadLineHeaders();
    // The grid reports a take or a protection through these callbacks; without them nothing would
    // reach the model or the controller.
    grid->OnConnectSelectedCells = [this](const TCellStatusList& cells) { xy->ConnectSelectedCells(cells); };
    grid->OnProtectSelectedCells = [this](const TCellStatusList& cells) { xy->ProtectSelectedCells(cells); };
    // What the main window does with the model's changes.
    QObject::connect(&model->Events(), &TLiveEvents::CrosspointChanged, &model->Events(),
                     [this](int in, int state, int out) { xy->CrosspointChanged(in, out, state != 0); });
    // Both events carry the value between the two line ids, while the receiving methods take it
    // last. The parameters are plain numbers, so a wrong order would still compile.
    QObject::connect(&model->Events(), &TLiveEvents::ProtectChanged, &model->Events(),
                     [this](int in, int p, int out) { xy->ProtectChanged(in, out, p); });
  }
  TCellStatus Cell(int inputHw, int outputHw) { return grid->GetCellByLines(qint16(inputHw), qint16(outputHw)); }
  // A press on the cell as the window handles it.
  void Click(int inputHw, int outputHw) {
    // The order is that of a press: focus, selection, then CellClicked, which may mark an old
    // source for release. A failed ASSERT here leaves this helper and not the calling test.
    TCellStatus c = Cell(inputHw, outputHw);
    ASSERT_TRUE(c);
    grid->SetFocusedCell(c.Col(), c.Row());
    ASSERT_TRUE(grid->Select(c, false));
    xy->CellClicked(c);
  }
  // There is one entry for each received line with that word, so the length of the list tells
  // whether records were sent together or apart.
  QList<QByteArray> Words(const char* word) {
    QList<QByteArray> out;
    for (const auto& line : sim->ReceivedWord(word)) out << line.Fields;
    return out;
  }
  // Records follow one another without a separator, so a batch is built by joining them.
  // CROSSPOINT records name the layers, 10 for Mic and 20 for Spk, whereas MXPR records name the
  // hardware ids of the logic lines.
  static QByteArray Record(int in, int out, int on) { return HexText(in, 4) + HexText(out, 4) + HexText(on, 2); }

  std::unique_ptr<TzolXY> grid;
  std::unique_ptr<TLogicalXY> xy;
};

}  // namespace

// --- headers ----------------------------------------------------------------------------------

TEST_F(LogicalXYTest, HeadersComeFromTheRowsTheModelKnowsAndTheUserMaySee) {
  // Outputs: Spk, Secret (hidden profile), Mpx, a deleted line 77, StOut.
  Open({1, 5, 20}, {2, 40, 6, 77, 4});
  ASSERT_EQ(grid->ColCount(), 6);
  ASSERT_EQ(grid->RowCount(), 4);
  const QStringList expectColumns{"Spk", "Mpx", "StOut", "", ""};
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(grid->GetCell(c, 0).Caption(), expectColumns[c - 1]) << c;
  EXPECT_EQ(grid->GetColLineId(1), 2);
  EXPECT_EQ(grid->GetCell(1, 0).LineRef(), 2);
  // Spk is the mixing output and may have several sources; StOut takes one at a time.
  EXPECT_TRUE(grid->GetCell(1, 0).MixAllowed());
  EXPECT_FALSE(grid->GetCell(3, 0).MixAllowed());
  EXPECT_EQ(grid->GetCell(2, 0).LineStyle(), TzolXY::lsMultiplexer);
  EXPECT_EQ(grid->GetCell(0, 2).LineStyle(), TzolXY::lsData);
  EXPECT_EQ(grid->GetCell(0, 3).Caption(), "X");
  EXPECT_EQ(grid->GetRowLineId(3), 21);  // a conference input by its input id
  EXPECT_EQ(grid->GetCell(0, 3).LineType(), 4);
  for (int r = 1; r <= 3; ++r) EXPECT_FALSE(grid->GetCell(0, r).MixAllowed()) << r;
  // The index finds cells by line ids.
  EXPECT_EQ(Cell(1, 10).Col(), 3);
  // Header sizes: at least 140.
  EXPECT_EQ(grid->FirstRowSize(), 140);
  EXPECT_EQ(grid->FirstColSize(), 140);
}

TEST_F(LogicalXYTest, MultiplexerHeadersFollowTheirCodecOnRefresh) {
  Open({1}, {6, 2});
  EXPECT_TRUE(grid->GetCell(1, 0).Enabled());
  TLVCLogicItem* mpx = model->FindLogicLine(6, false);
  ASSERT_TRUE(mpx);
  // Taking the codec away changes the model alone; the header follows when it is refreshed.
  mpx->CurrentLayers.GetPhysicItem(0)->Codec = 0;
  xy->RefreshLineHeaders();
  EXPECT_FALSE(grid->GetCell(1, 0).Enabled());
  // Spk needs no codec and stays enabled.
  EXPECT_TRUE(grid->GetCell(2, 0).Enabled());
}

TEST(LogicalXYUsable, ByStyleBlockedBitRateAndCodec) {
  struct Case {
    const char* name;
    int style;
    bool enabled;
    int bitRate;
    int codec;
    bool usable;
  };
  // The style picks the value that counts: 6 needs a bit rate, 5 a codec, and the plain style 1
  // neither. A codec of 3 therefore does not help a data line whose bit rate is 0.
  const Case cases[] = {
      {"plain line", 1, true, 0, 0, true},
      {"blocked plain line", 1, false, 0, 0, false},
      {"data line with a bit rate", 6, true, 64, 0, true},
      {"data line without a bit rate", 6, true, 0, 3, false},
      {"multiplexer with a codec", 5, true, 0, 2, true},
      {"multiplexer without a codec", 5, true, 128, 0, false},
      {"blocked multiplexer", 5, false, 0, 2, false},
  };
  for (const Case& c : cases) {
    // The first layer has both a bit rate and a codec but is blocked. Cases that expect false show
    // that the values of a blocked layer do not count.
    TLVCPhysicItem blocked(1);
    blocked.Enabled = false;
    blocked.BitRate = 64;
    blocked.Codec = 2;
    TLVCPhysicItem p(2);
    p.Enabled = c.enabled;
    p.BitRate = c.bitRate;
    p.Codec = c.codec;
    TLVCLogicItem item(1);
    item.LineStyle = c.style;
    item.CurrentLayers.Add(0, &blocked);
    item.CurrentLayers.Add(1, &p);
    EXPECT_EQ(TLogicalXY::LineUsable(item), c.usable) << c.name;
  }
  TLVCLogicItem none(2);
  // A line without layers has nothing that could carry a signal.
  EXPECT_FALSE(TLogicalXY::LineUsable(none));
}

// --- take and protect over the link -----------------------------------------------------------------

TEST_F(LogicalXYTest, TakeOnAMixingOutputKeepsItsOtherSources) {
  Open({1, 3}, {2}, true);
  Click(1, 2);
  grid->TakeSelected();
  // The take travels to the simulated controller and back, so the test waits for both the cell and
  // the model.
  ASSERT_TRUE(WaitUntil([&] { return Cell(1, 2).Connected() && model->CrossPoints().Find(1, 2); }));
  Click(9, 2);
  grid->TakeSelected();
  ASSERT_TRUE(WaitUntil([&] { return model->CrossPoints().Find(9, 2) != nullptr; }));
  // The sync lets outstanding traffic finish before the checks that something was not sent or did
  // not change.
  ASSERT_TRUE(Sync());
  EXPECT_TRUE(Cell(1, 2).Connected());
  EXPECT_TRUE(Cell(9, 2).Connected());
  const QList<QByteArray> sent = Words("CROSSPOINT");
  ASSERT_EQ(sent.size(), 2);
  EXPECT_FALSE(sent[1].contains(Record(10, 20, 0)));  // no release of Mic
}

TEST_F(LogicalXYTest, TakeOnAOneSourceOutputReleasesTheOldSourceInTheSameBatch) {
  Open({1, 3}, {4}, true);
  Click(1, 10);
  grid->TakeSelected();
  ASSERT_TRUE(WaitUntil([&] { return model->CrossPoints().Find(1, 10) != nullptr; }));
  ASSERT_TRUE(Sync());
  Click(9, 10);
  // Choosing Stereo on an output with one source marks the connected Mic cell by itself, so two
  // cells are selected after a single click.
  EXPECT_TRUE(Cell(1, 10).MarkedForRelease());
  EXPECT_EQ(grid->SelectedCount(), 2);
  grid->TakeSelected();
  ASSERT_TRUE(WaitUntil([&] { return model->CrossPoints().Find(9, 10) && !model->CrossPoints().Find(1, 10); }));
  ASSERT_TRUE(Sync());
  // Two takes must give two words. In the second the new source comes first and the release of the
  // old one after it.
  const QList<QByteArray> sent = Words("CROSSPOINT");
  ASSERT_EQ(sent.size(), 2);
  // One word carries Mic's release and Stereo's two layers.
  EXPECT_EQ(sent[1], model->BuildCrosspointRecords(9, 10, true) + model->BuildCrosspointRecords(1, 10, false));
  EXPECT_FALSE(Cell(1, 10).Connected());
  EXPECT_TRUE(Cell(9, 10).Connected());
}

TEST_F(LogicalXYTest, ConferenceInputIsReleasedFromItsOutputsFirst) {
  Open({20}, {2, 4}, true);
  Click(21, 2);
  grid->TakeSelected();
  ASSERT_TRUE(WaitUntil([&] { return model->CrossPoints().Find(21, 2) != nullptr; }));
  ASSERT_TRUE(Sync());
  // X already feeds Spk. Taking it to StOut must release Spk first, although neither output has
  // another source.
  Click(21, 10);
  grid->TakeSelected();
  ASSERT_TRUE(WaitUntil([&] { return model->CrossPoints().Find(21, 10) != nullptr; }));
  ASSERT_TRUE(Sync());
  const QList<QByteArray> sent = Words("CROSSPOINT");
  ASSERT_EQ(sent.size(), 2);
  const QByteArray release = model->BuildCrosspointRecords(21, 2, false);
  const QByteArray take = model->BuildCrosspointRecords(21, 10, true);
  // An empty release would let the comparison below pass without any release having been sent.
  ASSERT_FALSE(release.isEmpty());
  EXPECT_EQ(sent[1], release + take);
  // The release names the pairs the take made: the old crosspoint goes.
  EXPECT_TRUE(WaitUntil([&] { return !model->CrossPoints().Find(21, 2); }));
  EXPECT_FALSE(Cell(21, 2).Connected());
  EXPECT_TRUE(Cell(21, 10).Connected());
}

TEST_F(LogicalXYTest, ConnectedModeSetsBackACellNoLayerPairJoins) {
  // A data input joins no audio output.
  Open({5, 1}, {2}, true);
  // This secures the premise: there is no pair of layers to connect, so the take has nothing to
  // send for this cell.
  ASSERT_TRUE(model->BuildCrosspointRecords(6, 2, true).isEmpty());
  // Spk mixes, so the second click does not drop the first cell and both go into one take.
  Click(6, 2);
  Click(1, 2);
  grid->TakeSelected();
  // The cell is set back as part of the take itself, with no wait for an answer from the
  // controller.
  EXPECT_FALSE(Cell(6, 2).Connected());
  ASSERT_TRUE(WaitUntil([&] { return model->CrossPoints().Find(1, 2) != nullptr; }));
  ASSERT_TRUE(Sync());
  // The single word holds the Mic record alone; the data cell adds nothing to it.
  const QList<QByteArray> sent = Words("CROSSPOINT");
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0], model->BuildCrosspointRecords(1, 2, true));
  EXPECT_FALSE(Cell(6, 2).Connected());
}

TEST_F(LogicalXYTest, ProtectSendsOneRecordAndTheReversePairOfTwoConferenceLines) {
  Open({1, 20}, {4, 30}, true);
  Click(1, 10);
  // This joins X to Y. The opposite direction has input 31 and output 20, which gives the third
  // record below.
  Click(21, 30);
  grid->ProtectSelected();
  ASSERT_TRUE(WaitUntil([&] { return !Words("MXPR").isEmpty(); }));
  ASSERT_TRUE(Sync());
  // In the order of selection; X to Y is followed by Y to X.
  EXPECT_EQ(Words("MXPR")[0], Record(1, 10, 4) + Record(21, 30, 4) + Record(31, 20, 4));
  // The test must see the protection come back first, because the next press removes it only from
  // a cell that shows as protected.
  ASSERT_TRUE(WaitUntil([&] { return Cell(1, 10).ProtectPriority() == 4; }));
  // Unprotecting sends 00.
  Click(1, 10);
  grid->ProtectSelected();
  ASSERT_TRUE(WaitUntil([&] { return Words("MXPR").size() == 2; }));
  EXPECT_EQ(Words("MXPR")[1], Record(1, 10, 0));
}

// --- notifications ---------------------------------------------------------------------------------------

TEST_F(LogicalXYTest, NotificationsReachEveryRowOfALineAndSkipLinesNotShown) {
  // Mic fills rows 1 and 2 and Stereo row 3; the columns are Spk and StOut. No controller takes
  // part, and the notifications are called directly.
  Open({1, 1, 3}, {2, 4});
  xy->CrosspointChanged(1, 10, true);
  EXPECT_TRUE(grid->GetCell(2, 1).Connected());
  EXPECT_TRUE(grid->GetCell(2, 2).Connected());
  xy->ConnectPriorityChanged(1, 10, 3);
  EXPECT_EQ(grid->GetCell(2, 1).ConnectPriority(), 3);
  EXPECT_EQ(grid->GetCell(2, 2).ConnectPriority(), 3);
  // The release of the old source comes as a change of its own.
  xy->CrosspointChanged(9, 10, true);
  xy->CrosspointChanged(1, 10, false);
  // Releasing Mic clears both of its rows and leaves Stereo on the same output.
  EXPECT_TRUE(grid->GetCell(2, 3).Connected());
  EXPECT_FALSE(grid->GetCell(2, 1).Connected());
  EXPECT_FALSE(grid->GetCell(2, 2).Connected());
  // A protection reaches one row of a line listed twice.
  xy->ProtectChanged(1, 10, 4);
  // The sum of the two comparisons demands one protected row without fixing which of them it is.
  EXPECT_EQ((grid->GetCell(2, 1).ProtectPriority() == 4) + (grid->GetCell(2, 2).ProtectPriority() == 4), 1);
  // Lines the grid does not show change nothing.
  xy->CrosspointChanged(77, 2, true);
  xy->ProtectChanged(1, 77, 4);
  xy->SetLineState(77, true);
  xy->SetLineState(9, true);
  EXPECT_TRUE(grid->GetCell(0, 3).Mark());
  EXPECT_EQ(grid->GetCell(1, 1).Count(), 0);
}

TEST_F(LogicalXYTest, LoadCrosspointsOnlyWhileReady) {
  Open({1, 3}, {2});
  model->Events().disconnect(&model->Events());  // only the reload shows the model
  // Connect takes the layer numbers 10 and 20, and the priorities take the line ids 1 and 2; both
  // describe the crosspoint from Mic to Spk.
  model->Connect(10, 20);
  model->SetConnectPriority(1, 2, 3);
  model->SetProtectPriority(1, 2, 2);
  // While Ready is false the call does nothing: the cell stays open and the reload is not counted.
  xy->LoadCrosspoints();
  EXPECT_FALSE(Cell(1, 2).Connected());
  EXPECT_EQ(xy->ReloadCount, 0);
  xy->Ready = true;
  xy->LoadCrosspoints();
  EXPECT_TRUE(Cell(1, 2).Connected());
  EXPECT_EQ(Cell(1, 2).ConnectPriority(), 3);
  EXPECT_EQ(Cell(1, 2).ProtectPriority(), 2);
  // The reload must leave Ready set, or later reloads would be skipped.
  EXPECT_TRUE(xy->Ready);
  EXPECT_EQ(xy->ReloadCount, 1);
}

TEST_F(LogicalXYTest, DiagonalOffersInputNToOutputN) {
  // 3 inputs, 5 outputs: inputs 1 to 3 to outputs 1 to 3.
  Open({1, 3, 20}, {2, 4, 30, 20, 6});
  // The focus starts in column 5, outside the diagonal, so that its move to column 3 can be seen.
  grid->SetFocusedCell(5, 3);
  xy->Diagonal();
  // The diagonal ends at the shorter side: three inputs against five outputs give three cells.
  EXPECT_EQ(grid->SelectedCount(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(grid->GetCell(i, i).Selected()) << i;
  EXPECT_EQ(grid->FocusedCol(), 3);
}

// --- the context menu -------------------------------------------------------------------------------------

TEST_F(LogicalXYTest, ContextMenuByHoveredCell) {
  // Rows: Mic, Data (data line), Stereo; columns: Spk, Mpx (multiplexer).
  Open({1, 5, 3}, {2, 6});
  // The type is set both in the book and on the loaded header, so the two sources agree that this
  // is a test line.
  B(QStringLiteral("UPDATE LogicLines SET IdLogicLineType = 9 WHERE IdLogicLine = 3"));
  grid->GetCell(0, 3).SetLineType(9);  // Stereo played as a test line
  // The index is the menu tag. A plain input offers 2 to 5 and 7 to 9, a test line just tag 1.
  std::array<bool, 10> plainDsp{};
  for (int tag : {2, 3, 4, 5, 7, 8, 9}) plainDsp[size_t(tag)] = true;
  std::array<bool, 10> testDsp{};
  testDsp[1] = true;
  struct Case {
    const char* name;
    int col, row;
    bool title, physic, cfg;
    const char* cfgCaption;
    bool vus, gain, layers;
    std::array<bool, 10> dsp;
  };
  // Column 0 means an input header, row 0 an output header, and both together the corner. The data
  // row loses gain, VU and DSP items, while the multiplexer column keeps gain and VU and adds its
  // configuration.
  const Case cases[] = {
      {"inner cell", 1, 1, false, true, false, "", false, true, false, {}},
      {"inner cell on a data row", 1, 2, false, true, false, "", false, false, false, {}},
      {"plain input header", 0, 1, true, false, false, "", true, true, true, plainDsp},
      {"data input header", 0, 2, true, false, true, "Config Bandwidth ...", false, false, false, {}},
      {"test input header", 0, 3, true, false, false, "", true, true, true, testDsp},
      {"output header", 1, 0, true, false, false, "", true, true, false, {}},
      {"multiplexer output header", 2, 0, true, false, true, "Config Physic Layer ...", true, true, false, {}},
      {"corner", 0, 0, true, false, false, "", true, true, false, {}},
  };
  for (const Case& c : cases) {
    const TXYMenuState m = xy->MenuState(c.col, c.row);
    // Renaming needs a line on that side, so an inner cell offers both labels, a header one and
    // the corner none.
    EXPECT_EQ(m.EditOutputLabel, c.col != 0) << c.name;
    EXPECT_EQ(m.EditInputLabel, c.row != 0) << c.name;
    EXPECT_EQ(m.TitleVisible, c.title) << c.name;
    EXPECT_EQ(m.PhysicXY, c.physic) << c.name;
    EXPECT_EQ(m.LayerCfgVisible, c.cfg) << c.name;
    EXPECT_EQ(m.LayerCfgCaption, QString::fromLatin1(c.cfgCaption)) << c.name;
    EXPECT_EQ(m.ViewVUs, c.vus) << c.name;
    EXPECT_EQ(m.GainControl, c.gain) << c.name;
    EXPECT_EQ(m.LayerProcesses, c.layers) << c.name;
    EXPECT_EQ(m.Dsp, c.dsp) << c.name;
    EXPECT_FALSE(m.Dsp[6]) << c.name;  // never pitch
  }
  EXPECT_EQ(xy->MenuState(0, 1).Title, "Mic");
  // Without action right 16 no VU window.
  xy->MayViewVUs = [] { return false; };
  EXPECT_FALSE(xy->MenuState(0, 1).ViewVUs);
  // The layers of Stereo.
  const QList<TXYLayerItem> layers = xy->LayerItems(3);
  ASSERT_EQ(layers.size(), 2);
  EXPECT_EQ(layers[0].Tdm, 11);
  EXPECT_EQ(layers[1].Tdm, 12);
  // Row 0 is the header row and has no input line, so its list is empty.
  EXPECT_TRUE(xy->LayerItems(0).isEmpty());
}

TEST_F(LogicalXYTest, DspChecksFromTheSwitchBytesOfTheChosenLayers) {
  Open({3}, {2});
  TLVCLogicItem* stereo = model->FindLogicLine(3, true);
  ASSERT_TRUE(stereo);
  TLVCPhysicItem* left = stereo->CurrentLayers.GetPhysicItem(0);
  TLVCPhysicItem* right = stereo->CurrentLayers.GetPhysicItem(1);
  // Both layers need processing switched on, since the switch bytes of a layer without it are not
  // looked at.
  left->DoAudioProcess = right->DoAudioProcess = true;
  left->EnsureDSPStream()->SetByte(9, 1);   // noise gate
  right->EnsureDSPStream()->SetByte(3, 1);  // compressor
  // The result lists the tags that are set, starting at 1 because no DSP item uses index 0.
  auto checked = [](const std::array<bool, 10>& a) {
    QList<int> out;
    for (int i = 1; i < 10; ++i)
      if (a[size_t(i)]) out << i;
    return out;
  };
  // With -1 the layers are taken together: the compressor of the right one gives tag 2 and the
  // gate of the left one tag 3.
  EXPECT_EQ(checked(xy->DspChecks(1, -1)), (QList<int>{2, 3}));
  // Number 11 chooses the left layer alone, which leaves tag 3.
  EXPECT_EQ(checked(xy->DspChecks(1, 11)), (QList<int>{3}));
  right->DSPStream->SetByte(45, 1);  // the same byte with 45 is DLP
  // Byte 3 is still set, but with byte 45 it counts as tag 9 in place of tag 2, not in addition to
  // it.
  EXPECT_EQ(checked(xy->DspChecks(1, 12)), (QList<int>{9}));
  right->DoAudioProcess = false;  // a layer without processing adds nothing
  EXPECT_EQ(checked(xy->DspChecks(1, 12)), (QList<int>{}));
  for (int tag : {1, 4, 5, 6, 7, 8}) {
    right->DoAudioProcess = true;
    // Bytes 3 and 45 are cleared so that tags 2 and 9 cannot join the one being tested.
    right->DSPStream->SetByte(3, 0);
    right->DSPStream->SetByte(45, 0);
    // The table is indexed by tag, so tag 5 sets byte 20. The entries for 0, 2 and 3 are not used
    // by this loop.
    const int byte = std::array<int, 9>{0, 0, 0, 0, 15, 20, 25, 29, 42}[size_t(tag)];
    right->DSPStream->SetByte(byte, 1);
    EXPECT_EQ(checked(xy->DspChecks(1, 12)), (QList<int>{tag})) << tag;
    // The byte is reset so that the next tag is again the only one.
    right->DSPStream->SetByte(byte, 0);
  }
}

TEST_F(LogicalXYTest, GainAndDspItemsGoThroughTheEditors) {
  Open({1}, {2});
  QList<QPair<int, int>> gains;
  QList<QList<int>> dsp;
  // The editors are replaced by recorders, so the test sees which ids would be passed without
  // opening a window.
  xy->Editors.ShowGainControl = [&](int in, int out) { gains << qMakePair(in, out); };
  xy->Editors.EditDsp = [&](int editor, int line, int tdm) { dsp << QList<int>{editor, line, tdm}; };
  QString error;
  // An inner cell must be connected before its gain can be edited; otherwise the call fails with a
  // message and no editor is shown.
  EXPECT_FALSE(xy->GainControl(1, 1, error));
  EXPECT_EQ(error, "The crosspoint is not connected");
  EXPECT_TRUE(gains.isEmpty());
  xy->CrosspointChanged(1, 2, true);
  EXPECT_TRUE(xy->GainControl(1, 1, error));
  EXPECT_TRUE(xy->GainControl(0, 1, error));
  EXPECT_TRUE(xy->GainControl(1, 0, error));
  EXPECT_TRUE(xy->GainControl(0, 0, error));
  // A side that is not chosen is passed as -1: the input header gives 1 and -1, the output header
  // -1 and 2. The corner gives -1 and 0.
  EXPECT_EQ(gains, (QList<QPair<int, int>>{{1, 2}, {1, -1}, {-1, 2}, {-1, 0}}));
  xy->EditDsp(3, 1, -1);
  EXPECT_EQ(dsp, (QList<QList<int>>{{3, 1, -1}}));
  // No mark is left on the row header once the editor has returned.
  EXPECT_FALSE(grid->GetCell(0, 1).Mark());
}

// --- the line rows ----------------------------------------------------------------------------------------

TEST_F(LogicalXYTest, WritingLinesIsOneTransaction) {
  Open({1, 3}, {2});
  // The inputs are written in the reverse of their first order, so reading back 3 before 1 shows
  // that the list order is kept and not sorted.
  const QList<TXYLine> inputs{{3, {}, {}, 1}, {1, {}, {}, 1}};
  EXPECT_TRUE(xy->WriteLines(inputs, {{10, {}, {}, 1}, {4, {}, {}, 1}}));
  EXPECT_EQ(xy->ReadLines(true), (QList<int>{3, 1}));
  EXPECT_EQ(xy->ReadLines(false), (QList<int>{10, 4}));
  // A failure on the last row leaves the earlier rows as they were.
  B(
      QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON XYDestination WHEN NEW.Output = 666 "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The last output is refused after the other rows could be written, so both the new input 9 and
  // output 2 have to be undone.
  EXPECT_FALSE(xy->WriteLines({{9, {}, {}, 1}}, {{2, {}, {}, 1}, {666, {}, {}, 1}}));
  EXPECT_EQ(xy->ReadLines(true), (QList<int>{3, 1}));
  EXPECT_EQ(xy->ReadLines(false), (QList<int>{10, 4}));
  // Another form's rows stay.
  B(QStringLiteral("INSERT INTO XYSource (IdForm, Id, Input) VALUES (2, 1, 5)"));
  // Empty lists are valid and clear the rows of form 1, which must not reach form 2.
  EXPECT_TRUE(xy->WriteLines({}, {}));
  EXPECT_EQ(SqlValue(Book(), QStringLiteral("SELECT COUNT(*) FROM XYSource WHERE IdForm = 2")).toInt(), 1);
  // The dialog's current lines: known and visible ones only.
  ASSERT_TRUE(xy->WriteLines({{1, {}, {}, 1}, {77, {}, {}, 1}}, {{40, {}, {}, 99}, {2, {}, {}, 1}}));
  const QList<TXYLine> outs = xy->CurrentLines(false);
  ASSERT_EQ(outs.size(), 1);
  EXPECT_EQ(outs[0].Name, "Spk");
  EXPECT_EQ(xy->CurrentLines(true).size(), 1);
}
