// The connection panel window offline: its definition table and saved
// stream, the tiles built from it, what output tiles show from the live
// model's notifications, take, release and disconnect with their rules, the
// customisation's table rules, and the window itself driven with clicks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <utility>

#include "control/core/LiveModelTestSupport.h"
#include "control/core/LogicTake.h"
#include "control/views/LvcSession.h"
#include "control/views/uLVCConnDisc.h"
#include "control/views/uLVCConnPanCustom.h"
#include "control/views/uLVCPanelConnections.h"
#include "support/ModalGuard.h"
#include "support/ScriptedDialogs.h"

using namespace talmaro;

namespace {

// Header rows of a panel of Rows x PerRow tiles of 50 x 125.
TPanelDefinition Headers(int perRow, int rows, bool autosize = false) {
  TPanelDefinition d;
  const int a = autosize ? 3 : 0;
  d.Append({1, a, 50, perRow, 0, {}});
  d.Append({2, a, 125, rows, 0, {}});
  return d;
}

// Inputs A (1), B (2), C (3) and outputs Mix (10, mixing), NoMix (11): the
// logic line ids equal the hardware ids.
struct PanelFixture : talmaro::test::LiveModelBook {
  TLvcSession session;
  TConnectionPanel* panel = nullptr;
  std::unique_ptr<TConnectionPanel> own;

  void SetUp() override {
    LiveModelBook::SetUp();
    Exec(
        "INSERT INTO PhysicLines VALUES (1, 1, NULL, 'A', '', 0, 1, 0, 0, 0, 0), "
        "(2, 1, NULL, 'B', '', 0, 1, 0, 0, 0, 0), (3, 1, NULL, 'C', '', 0, 1, 0, 0, 0, 0), "
        "(10, 1, NULL, 'Mix', '', 0, 2, 0, 0, 0, 0), (11, 1, NULL, 'NoMix', '', 0, 2, 0, 0, 0, 0)");
    Exec(
        "INSERT INTO LogicLines VALUES (1, 1, 1, '', 'A', 0, '', '', 1, 0, 0, 1, NULL), "
        "(2, 1, 1, '', 'B', 0, '', '', 1, 0, 0, 2, NULL), (3, 1, 1, '', 'C', 0, '', '', 1, 0, 0, 3, NULL), "
        "(10, 1, 2, '', 'Mix', 0, '', '', 1, 1, 0, 10, NULL), (11, 1, 2, '', 'NoMix', 0, '', '', 1, 0, 0, 11, NULL)");
    Exec(
        "INSERT INTO PLLayers VALUES (1, 0, 1, 1, 1), (2, 0, 2, 2, 2), (3, 0, 3, 3, 3), (10, 0, 10, 10, 10), "
        "(11, 0, 11, 11, 11)");
    session.Live = std::make_unique<TdmLVCStatus>(db);
    ASSERT_TRUE(session.Live->DataModuleCreate());
    session.Take = std::make_unique<TLogicTake>(*session.Live);
    own = std::make_unique<TConnectionPanel>(session.Live.get(), session.Take.get());
    panel = own.get();
    // What the main window does: the panel hears the model's changes.
    QObject::connect(&session.Live->Events(), &TLiveEvents::CrosspointChanged, &session.Live->Events(),
                     [this](int in, int state, int out) { panel->CrosspointChanged(in, out, state != 0); });
    QObject::connect(&session.Live->Events(), &TLiveEvents::ProtectChanged, &session.Live->Events(),
                     [this](int in, int p, int out) { panel->ProtectChanged(in, out, p); });
  }
  void TearDown() override {
    own.reset();
    session.Free();
    LiveModelBook::TearDown();
  }
  // Inputs A, B, C (and a line 99 the model lacks) on one page; outputs
  // Mix and NoMix on another.
  TPanelDefinition Standard() {
    TPanelDefinition d = Headers(4, 2);
    int n = 3;
    d.Append({n++, 1, 1, 0, 0, "In"});
    for (int id : {1, 2, 3, 99}) d.Append({n++, 1, 1, id, 2, QStringLiteral("L%1").arg(id)});
    d.Append({n++, 2, 1, 0, 0, "Out"});
    for (int id : {10, 11}) d.Append({n++, 2, 1, id, 2, QStringLiteral("L%1").arg(id)});
    return d;
  }
  TCrossPoint* Find(int in, int out) { return session.Live->CrossPoints().Find(in, out); }
  void Confirm(int in, int out, int priority) { session.Live->SetConnectPriority(in, out, priority); }
  TTakeResult TakePair(int inTile, int outTile, int priority, TTakeOptions options = {}) {
    // A tile still selected (the link was down) stays so (a click would
    // clear it).
    if (panel->SelectedInput != inTile) panel->ClickInput(inTile);
    if (panel->SelectedOutput != outTile) panel->ClickOutput(outTile);
    return panel->Take(priority, options, {});
  }
  const TPanelTile& Out(int i) { return panel->Outputs[static_cast<size_t>(i)]; }
};

}  // namespace

// --- the definition table and its stream -----------------------------------------------

TEST(PanelDefinition, StreamRoundTripKeepsRowsSortedAndNamesCut) {
  TPanelDefinition d = Headers(3, 2, true);
  d.Append({4, 1, 7, 12, 2, QStringLiteral("a name longer than twenty characters")});
  d.Append({3, 1, 7, 0, 0, QStringLiteral("Layer")});
  EXPECT_EQ(d.Rows()[2].Field6, "Layer");  // sorted on Field1
  EXPECT_EQ(d.Rows()[3].Field6, "a name longer than t");
  EXPECT_TRUE(d.ButtonAutosize());
  EXPECT_FALSE(d.LayerAutosize());
  EXPECT_EQ(d.TilesPerRow(), 3);
  EXPECT_EQ(d.RowCount(), 2);
  TPanelDefinition back;
  QString error;
  ASSERT_TRUE(back.LoadStream(d.Stream(), &error)) << error.toStdString();
  EXPECT_EQ(back, d);
}

TEST(PanelDefinition, BadStreamsAreRefused) {
  TFieldTable wrongTypes{TPanelDefinition::kTableName,
                         {"Field1", "Field2", "Field3", "Field4", "Field5", "Field6"},
                         {{qint64(1), QStringLiteral("x"), qint64(0), qint64(0), qint64(0), QString()}}};
  TFieldTable missingColumn{TPanelDefinition::kTableName, {"Field1"}, {{qint64(1)}}};
  TFieldTable otherTable{QStringLiteral("cxgConnView"), {"a"}, {}};
  const QByteArray good = Headers(2, 2).Stream();
  const struct {
    const char* name;
    QByteArray stream;
  } cases[] = {
      {"empty", QByteArray()},
      {"damaged", good.left(good.size() - 3)},
      {"foreign bytes", QByteArray("not a stream at all")},
      {"no panel table", TFieldDefsStream::Write({otherTable})},
      {"a column missing", TFieldDefsStream::Write({missingColumn})},
      {"a text where a number belongs", TFieldDefsStream::Write({wrongTypes})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPanelDefinition d = Headers(1, 1);
    QString error;
    EXPECT_FALSE(d.LoadStream(c.stream, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(d.Empty());
  }
  // Nulls read as 0 and empty.
  TFieldTable nulls{TPanelDefinition::kTableName,
                    {"Field1", "Field2", "Field3", "Field4", "Field5", "Field6"},
                    {{qint64(1), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}};
  TPanelDefinition d;
  ASSERT_TRUE(d.LoadStream(TFieldDefsStream::Write({nulls})));
  EXPECT_EQ(d.Rows().front(), (TPanelRow{1, 0, 0, 0, 0, {}}));
}

// --- building ---------------------------------------------------------------------

TEST_F(PanelFixture, BuildPlacesTilesAndSkipsWhatDoesNotFit) {
  TPanelDefinition d = Headers(2, 1);  // two tiles per row, one row
  int n = 3;
  d.Append({n++, 1, 5, 0, 0, "First"});
  for (int id : {1, 2, 3}) d.Append({n++, 1, 5, id, 2, "t"});  // the third finds no place
  d.Append({n++, 1, 6, 0, 0, "Empty"});
  d.Append({n++, 2, 8, 0, 0, "Outs"});
  d.Append({n++, 2, 8, 99, 2, "Gone"});  // a line the model lacks
  d.Append({n++, 2, 8, 10, 2, "Mix"});
  panel->Build(d);
  ASSERT_EQ(panel->InputPages.size(), 2);
  EXPECT_EQ(panel->InputPages[0].Tiles, (QList<int>{0, 1}));
  EXPECT_TRUE(panel->InputPages[1].Tiles.isEmpty());
  EXPECT_EQ(panel->InputPages[1].Caption, "Empty");
  ASSERT_EQ(panel->Inputs.size(), 2u);
  EXPECT_EQ(panel->Inputs[1].Column, 2);
  EXPECT_EQ(panel->Inputs[1].Row, 1);
  EXPECT_EQ(panel->Inputs[0].HardwareId, 1);
  ASSERT_EQ(panel->Outputs.size(), 2u);
  EXPECT_FALSE(panel->Outputs[0].Known());
  EXPECT_TRUE(panel->Outputs[1].Known());
  // An unknown tile cannot be selected.
  panel->ClickOutput(0);
  EXPECT_EQ(panel->SelectedOutput, -1);
  // An empty definition: no pages.
  panel->Build(TPanelDefinition{});
  EXPECT_TRUE(panel->InputPages.isEmpty());
}

TEST_F(PanelFixture, SelectionTogglesAndMoves) {
  panel->Build(Standard());
  panel->ClickInput(0);
  EXPECT_EQ(panel->SelectedInput, 0);
  panel->ClickInput(1);
  EXPECT_EQ(panel->SelectedInput, 1);
  EXPECT_FALSE(panel->Inputs[0].Selected);
  EXPECT_TRUE(panel->Inputs[1].Selected);
  panel->ClickInput(1);
  EXPECT_EQ(panel->SelectedInput, -1);
  EXPECT_FALSE(panel->Inputs[1].Selected);
}

// --- what an output tile shows ------------------------------------------------------------

TEST(PanelTile, EntriesFollowConnectionsAndProtections) {
  // Steps on input 1 ("A") and input 2 ("B"): c = connect/disconnect,
  // p = protect priority; then the label, the padlock and the entry count.
  struct Step {
    char what;
    int input;
    int value;
    const char* label;
    bool padlock;
    int entries;
  };
  const Step steps[] = {
      {'c', 1, 1, "A", false, 1},         {'c', 2, 1, "SOME LINES", false, 2},
      {'c', 1, 0, "B", false, 1},         {'p', 1, 5, "B", true, 2},  // protected, not connected
      {'c', 1, 1, "SOME LINES", true, 2}, {'c', 1, 0, "B", true, 2},  // a protected entry stays
      {'p', 1, -1, "B", false, 1},        {'c', 2, 0, "", false, 0},
      {'c', 3, 0, "", false, 0},  // the disconnect of an input never seen
      {'p', 3, -1, "", false, 0},
  };
  TPanelTile tile;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(1, s.what) + std::to_string(s.input) + "=" + std::to_string(s.value));
    const QString name = QString(QChar('A' + s.input - 1));
    if (s.what == 'c')
      tile.SetInputConnected(s.input, name, s.value != 0);
    else
      tile.SetInputProtected(s.input, name, s.value);
    EXPECT_EQ(tile.InputsText(), QString::fromLatin1(s.label));
    EXPECT_EQ(tile.Padlock(), s.padlock);
    EXPECT_EQ(tile.Entries.size(), s.entries);
  }
}

TEST_F(PanelFixture, NotificationsReachOnlyInputsOfThePanel) {
  TPanelDefinition d = Headers(4, 2);
  d.Append({3, 1, 1, 0, 0, "In"});
  d.Append({4, 1, 1, 1, 2, "A"});
  d.Append({5, 1, 1, 2, 2, "B"});
  d.Append({6, 2, 1, 0, 0, "Out"});
  d.Append({7, 2, 1, 10, 2, "Mix"});
  d.Append({8, 2, 2, 0, 0, "Again"});
  d.Append({9, 2, 2, 10, 2, "Mix too"});  // the same output on another page
  panel->Build(d);
  QList<int> changed;
  panel->TileChanged = [&](int index, bool output) {
    if (output) changed << index;
  };
  ASSERT_EQ(session.Take->Take(1, 10, 3, {}, {}), TTakeResult::Sent);
  EXPECT_EQ(Out(0).InputsText(), "A");
  EXPECT_EQ(Out(1).InputsText(), "A");
  std::sort(changed.begin(), changed.end());
  EXPECT_EQ(changed, (QList<int>{0, 1}));
  // C is on no tile; the panel's rules keep A on the mixing output.
  ASSERT_EQ(session.Take->Take(3, 10, 3, {false, false, false, TTakeRules::Panel}, {}), TTakeResult::Sent);
  EXPECT_EQ(Out(0).InputsText(), "A");
  // The take of B under the selectors' rules breaks A (the output's first
  // crosspoint); a panel built afterwards reads the same live state.
  ASSERT_EQ(session.Take->Take(2, 10, 3, {}, {}), TTakeResult::Sent);
  EXPECT_EQ(Out(0).InputsText(), "B");
  TConnectionPanel later(session.Live.get(), session.Take.get());
  later.Build(d);
  later.LoadCrosspoints();
  EXPECT_EQ(later.Outputs[0].InputsText(), Out(0).InputsText());
}

// --- take, release and disconnect ------------------------------------------------------------

TEST_F(PanelFixture, TakeKeepsTheMixingOutputsOtherSources) {
  panel->Build(Standard());
  ASSERT_EQ(TakePair(0, 0, 3), TTakeResult::Sent);
  Confirm(1, 10, 3);
  EXPECT_EQ(panel->SelectedInput, -1);
  EXPECT_EQ(panel->SelectedOutput, -1);
  ASSERT_EQ(TakePair(1, 0, 3), TTakeResult::Sent);
  Confirm(2, 10, 3);
  EXPECT_EQ(Out(0).InputsText(), "SOME LINES");
  // Released from the output alone: two entries, nothing happens.
  panel->ClickOutput(0);
  EXPECT_EQ(panel->Release(-1, 3, {}), TTakeResult::Stopped);
  EXPECT_TRUE(Find(1, 10)->HasPhysicalConnection());
  // The output stays selected; with A selected as well, A goes and B's
  // name comes back.
  EXPECT_EQ(panel->SelectedOutput, 0);
  panel->ClickInput(0);
  ASSERT_EQ(panel->Release(-1, 3, {}), TTakeResult::Sent);
  EXPECT_EQ(Out(0).InputsText(), "L2");
  // Now one entry: the output alone is enough.
  panel->ClickOutput(0);
  ASSERT_EQ(panel->Release(-1, 3, {}), TTakeResult::Sent);
  EXPECT_EQ(Out(0).InputsText(), "");
  EXPECT_TRUE(Out(0).Entries.isEmpty());
}

TEST_F(PanelFixture, TakeOnOutputWithoutMixingReplacesALowerSource) {
  panel->Build(Standard());
  ASSERT_EQ(TakePair(0, 1, 3), TTakeResult::Sent);
  Confirm(1, 11, 3);
  // A user below the source's connect priority is refused; both tiles
  // lose their selection all the same.
  EXPECT_EQ(TakePair(1, 1, 2), TTakeResult::Refused);
  EXPECT_EQ(panel->SelectedInput, -1);
  EXPECT_EQ(panel->SelectedOutput, -1);
  ASSERT_EQ(TakePair(1, 1, 3), TTakeResult::Sent);
  EXPECT_EQ(Find(1, 11), nullptr);
  EXPECT_EQ(Out(1).InputsText(), "L2");
}

TEST_F(PanelFixture, ProtectionsQueuedByTakeAndDisconnect) {
  panel->Build(Standard());
  ASSERT_EQ(TakePair(0, 0, 4, {true, false, false}), TTakeResult::Sent);
  Confirm(1, 10, 4);
  ASSERT_EQ(Find(1, 10)->ProtectPriority, 4);
  EXPECT_TRUE(Out(0).Padlock());
  // Unprotect on the take needs Override and a priority that reaches it.
  ASSERT_EQ(TakePair(0, 0, 4, {false, true, false}), TTakeResult::Refused);
  ASSERT_EQ(TakePair(0, 0, 4, {false, true, true}), TTakeResult::Sent);
  ASSERT_EQ(session.Take->PendingProtections.Count(), 1);
  EXPECT_EQ(session.Take->PendingProtections.Items(0).Priority, 0);
  session.Take->PendingProtections.Clear();
  // The Disconnect dialog's Unprotect: released and unprotected.
  panel->ClickOutput(0);
  ASSERT_EQ(panel->Release(1, 4, {false, true, true}), TTakeResult::Sent);
  EXPECT_FALSE(Find(1, 10)->HasPhysicalConnection());
  Confirm(1, 10, -1);
  EXPECT_EQ(Find(1, 10), nullptr);
  EXPECT_FALSE(Out(0).Padlock());
  EXPECT_TRUE(Out(0).Entries.isEmpty());
}

TEST_F(PanelFixture, ReleaseOfAnUnknownInputSendsNothing) {
  panel->Build(Standard());
  panel->ClickOutput(0);
  EXPECT_EQ(panel->Release(99, 3, {}), TTakeResult::Stopped);
  EXPECT_EQ(panel->SelectedOutput, -1);
  // Nothing selected: nothing at all.
  EXPECT_EQ(panel->Take(3, {}, {}), TTakeResult::Stopped);
  EXPECT_EQ(session.Live->CrossPoints().Count(), 0);
}

// --- customisation ----------------------------------------------------------------------

TEST(ConnPanCustom, DefaultsAndRoundTrip) {
  TConnPanCustom c;
  c.LoadDefinition(TPanelDefinition{});
  EXPECT_EQ(std::tie(c.ButtonHeight, c.ButtonWidth, c.Rows, c.Cols), std::make_tuple(50, 125, 7, 4));
  EXPECT_FALSE(c.AutoSize || c.LayerAutoSize);
  EXPECT_TRUE(c.InLayers.isEmpty() && c.OutLayers.isEmpty());

  // Layers and lines of both kinds, added out of order: saving numbers the
  // rows without gaps, each layer followed by its lines, inputs first.
  const int in1 = c.AddLayer(true);
  const int out1 = c.AddLayer(false);
  const int in2 = c.AddLayer(true);
  EXPECT_EQ(c.InLayers[1].Name, "LAYER 2");
  ASSERT_TRUE(c.AddLine(true, in2, 7, "Seven"));
  ASSERT_TRUE(c.AddLine(false, out1, 8, "Eight"));
  ASSERT_TRUE(c.AddLine(true, in1, 5, "Five is a very long tile name"));
  c.AutoSize = true;
  TPanelDefinition d;
  c.SaveDefinition(d);
  const QList<TPanelRow> expected = {
      {1, 3, 50, 7, 0, {}},          {2, 3, 125, 4, 0, {}},
      {3, 1, in1, 0, 0, "LAYER 1"},  {4, 1, in1, 5, 2, "Five is a very long "},
      {5, 1, in2, 0, 0, "LAYER 2"},  {6, 1, in2, 7, 2, "Seven"},
      {7, 2, out1, 0, 0, "LAYER 1"}, {8, 2, out1, 8, 2, "Eight"},
  };
  EXPECT_EQ(d.Rows(), expected);
  TConnPanCustom back;
  back.LoadDefinition(d);
  TPanelDefinition again;
  back.SaveDefinition(again);
  EXPECT_EQ(again, d);
}

TEST(ConnPanCustom, LayerAndLineRules) {
  TConnPanCustom c;
  const int a = c.AddLayer(true);
  const int b = c.AddLayer(true);
  EXPECT_TRUE(c.AddLine(true, a, 1, "x"));
  EXPECT_FALSE(c.AddLine(true, a, 1, "x again"));  // once per layer
  EXPECT_TRUE(c.AddLine(true, b, 1, "x"));         // but on another layer
  EXPECT_TRUE(c.AddLine(true, b, 2, "y"));
  c.DeleteLayer(true, b);
  EXPECT_EQ(c.InLines.size(), 1);
  // The next layer takes the last remaining row's id plus 1: the deleted id.
  EXPECT_EQ(c.AddLayer(true), b);

  // Up and down within a layer; nothing at the ends.
  TConnPanCustom m;
  const int l = m.AddLayer(false);
  for (int id : {1, 2, 3}) m.AddLine(false, l, id, QString::number(id));
  EXPECT_FALSE(m.MoveLine(false, l, 0, -1));
  EXPECT_FALSE(m.MoveLine(false, l, 2, 1));
  ASSERT_TRUE(m.MoveLine(false, l, 2, -1));
  QList<int> order;
  for (int at : m.LinesOf(false, l)) order << m.OutLines[at].IdLogicLine;
  EXPECT_EQ(order, (QList<int>{1, 3, 2}));
}

// Up and down on the first, a middle and the last line of a loaded layer
// with a line added after loading: the chosen line moves, and only it and
// its neighbour; the other layer keeps its order.
TEST(ConnPanCustom, MoveHitsTheChosenLineOfALoadedLayer) {
  TConnPanCustom made;
  const int a = made.AddLayer(true);
  const int b = made.AddLayer(true);
  for (int id : {1, 2, 3}) made.AddLine(true, a, id, QString::number(id));
  for (int id : {7, 8}) made.AddLine(true, b, id, QString::number(id));
  TPanelDefinition d;
  made.SaveDefinition(d);
  const struct {
    int row, delta;
    QList<int> order;
  } cases[] = {
      {0, 1, {2, 1, 3, 4}}, {1, -1, {2, 1, 3, 4}}, {1, 1, {1, 3, 2, 4}}, {2, 1, {1, 2, 4, 3}}, {3, -1, {1, 2, 4, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("row %1 by %2").arg(c.row).arg(c.delta).toStdString());
    TConnPanCustom m;
    m.LoadDefinition(d);
    ASSERT_TRUE(m.AddLine(true, a, 4, "4"));
    ASSERT_TRUE(m.AddLine(true, b, 9, "9"));
    ASSERT_TRUE(m.MoveLine(true, a, c.row, c.delta));
    auto order = [&m](int layer) {
      QList<int> out;
      for (int at : m.LinesOf(true, layer)) out << m.InLines[at].IdLogicLine;
      return out;
    };
    EXPECT_EQ(order(a), c.order);
    EXPECT_EQ(order(b), (QList<int>{7, 8, 9}));
    // Saved as shown.
    TPanelDefinition saved;
    m.SaveDefinition(saved);
    QList<int> written;
    for (const TPanelRow& r : saved.Rows())
      if (r.Field5 == TPanelDefinition::kLineRow && r.Field3 == a) written << r.Field4;
    EXPECT_EQ(written, c.order);
  }
}

// --- the window ------------------------------------------------------------------------------

TEST_F(PanelFixture, WindowTakesFromClicksAndWarnsWhenRefused) {
  own.reset();
  TfmLVCConnectionPanel window(session);
  panel = &window.Panel;
  EXPECT_EQ(window.windowTitle(), "Connection Panel View");
  ASSERT_TRUE(window.LoadView(Standard().Stream()));
  window.show();
  ASSERT_EQ(window.InputTiles.size(), 4);
  ASSERT_EQ(window.OutputTiles.size(), 2);
  EXPECT_FALSE(window.InputTiles[3]->isEnabled());  // line 99
  EXPECT_EQ(window.PgCntrlInput->count(), 1);
  EXPECT_EQ(window.PgCntrlInput->tabText(0), "In");

  QTest::mouseClick(window.InputTiles[0], Qt::LeftButton);
  QTest::mouseClick(window.OutputTiles[1], Qt::LeftButton);
  window.ckProtect->setChecked(true);
  window.MemoConn->setPlainText("a note");
  window.UserPriority = [] { return 3; };
  QTest::mouseClick(window.sbLogicLineConnect, Qt::LeftButton);
  ASSERT_NE(Find(1, 11), nullptr);
  EXPECT_TRUE(window.MemoConn->toPlainText().isEmpty());  // reset after every take
  EXPECT_EQ(session.Take->PendingProtections.Count(), 1);
  Confirm(1, 11, 3);
  EXPECT_TRUE(Out(1).Padlock());

  // A lower user cannot displace it: the warning, nothing sent.
  window.UserPriority = [] { return 1; };
  QTest::mouseClick(window.InputTiles[1], Qt::LeftButton);
  QTest::mouseClick(window.OutputTiles[1], Qt::LeftButton);
  window.MemoConn->setPlainText("another note");
  QTest::mouseClick(window.sbLogicLineConnect, Qt::LeftButton);
  EXPECT_EQ(Find(2, 11), nullptr);
  ASSERT_FALSE(talmaro::test::Script().shown.empty());
  EXPECT_EQ(talmaro::test::Script().shown.back().text, TLogicTake::RefusalText());
  // The selections are already cleared, and the comment is reset all the
  // same.
  EXPECT_EQ(panel->SelectedInput, -1);
  EXPECT_EQ(panel->SelectedOutput, -1);
  EXPECT_TRUE(window.MemoConn->toPlainText().isEmpty());

  // Disconnect: the dialog lists the output's inputs; confirmed with
  // Unprotect, the pair is released.
  window.UserPriority = [] { return 3; };
  QList<tPnlInConnected> listed;
  window.ShowDisconnectDialog = [&](const TPanelTile& tile, bool allowed, int& input, bool& unprotect) {
    EXPECT_TRUE(allowed);
    listed = tile.Entries;
    input = tile.Entries.front().Input;
    unprotect = true;
    return true;
  };
  QTest::mouseClick(window.OutputTiles[1], Qt::LeftButton);
  QTest::mouseClick(window.sbDisconnect, Qt::LeftButton);
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed.front(), (tPnlInConnected{1, "L1", true, true}));
  EXPECT_FALSE(Find(1, 11)->HasPhysicalConnection());

  // The saved stream is the definition.
  TPanelDefinition saved;
  ASSERT_TRUE(saved.LoadStream(window.GetViewStream()));
  EXPECT_EQ(saved, Standard());
}

// Every line the panel's buttons leave on its message line, and what is
// chosen after each press: a line never speaks of a tile the press let go.
// A take without both sides keeps its tiles and resets the type, colour
// and comment; a release without an output lets go of its input tile and
// asks for both sides; an output alone that not exactly one input feeds
// releases nothing, without a word, and stays chosen; a press that went
// (or that the protections refused, with the warning box) clears the
// line and both choices; Disconnect without a confirmed input keeps its
// output and leaves no line of an earlier press.
TEST_F(PanelFixture, EveryLineAndTheChoiceItLeaves) {
  own.reset();
  TfmLVCConnectionPanel window(session);
  panel = &window.Panel;
  ASSERT_TRUE(window.LoadView(Standard().Stream()));
  window.show();
  window.UserPriority = [] { return 3; };
  bool confirm = false;
  window.ShowDisconnectDialog = [&](const TPanelTile& tile, bool, int& input, bool& unprotect) {
    input = tile.Entries.front().Input;
    unprotect = false;
    return confirm;
  };
  enum Button { Take, Release, Disconnect };
  using Pairs = std::vector<std::pair<int, int>>;
  const std::pair<int, int> none{-1, -1};
  struct Case {
    const char* what;
    std::function<void()> prepare;  // the crosspoints before the press
    std::pair<int, int> before;     // input and output tiles chosen
    Button press;
    bool confirm;  // the Disconnect dialog
    const char* said;
    bool warned;                // the protection warning box
    std::pair<int, int> after;  // the tiles chosen afterwards
    Pairs linked;               // the pairs connected afterwards (hardware ids)
  };
  const auto nothing = [] {};
  const char* const chooseBothTake = "Choose an input and an output first: nothing was taken.";
  const char* const chooseBothRelease = "Choose an input and an output first: nothing was released.";
  const Case cases[] = {
      {"take, nothing chosen", nothing, none, Take, false, chooseBothTake, false, none, {}},
      {"take, an input only",
       nothing,
       {0, -1},
       Take,
       false,
       "Choose an output too: nothing was taken.",
       false,
       {0, -1},
       {}},
      {"take, an output only",
       nothing,
       {-1, 1},
       Take,
       false,
       "Choose an input too: nothing was taken.",
       false,
       {-1, 1},
       {}},
      {"take, both", nothing, {0, 1}, Take, false, "", false, none, {{1, 11}}},
      {"release, nothing chosen", nothing, none, Release, false, chooseBothRelease, false, none, {{1, 11}}},
      {"release, an input only: let go", nothing, {1, -1}, Release, false, chooseBothRelease, false, none, {{1, 11}}},
      {"release, an output fed by one input", nothing, {-1, 1}, Release, false, "", false, none, {}},
      {"release, an output fed by nobody", nothing, {-1, 1}, Release, false, "", false, {-1, 1}, {}},
      {"release, an output fed by two",
       [&] {
         TakePair(0, 0, 3);
         TakePair(1, 0, 3);
       },
       {-1, 0},
       Release,
       false,
       "",
       false,
       {-1, 0},
       {{1, 10}, {2, 10}}},
      {"release, both", nothing, {1, 0}, Release, false, "", false, none, {{1, 10}}},
      {"release, both, refused by a protection",
       [&] { Confirm(1, 10, 9); },
       {0, 0},
       Release,
       false,
       "",
       true,
       none,
       {{1, 10}}},
      {"disconnect, nothing chosen", nothing, none, Disconnect, false, "", false, none, {{1, 10}}},
      {"disconnect, an output fed by nobody", nothing, {-1, 1}, Disconnect, false, "", false, {-1, 1}, {{1, 10}}},
      {"disconnect, cancelled", [&] { Confirm(1, 10, 3); }, {-1, 0}, Disconnect, false, "", false, {-1, 0}, {{1, 10}}},
      {"disconnect, confirmed", nothing, {-1, 0}, Disconnect, true, "", false, none, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    if (panel->SelectedInput >= 0) panel->ClickInput(panel->SelectedInput);
    if (panel->SelectedOutput >= 0) panel->ClickOutput(panel->SelectedOutput);
    if (c.before.first >= 0) QTest::mouseClick(window.InputTiles[c.before.first], Qt::LeftButton);
    if (c.before.second >= 0) QTest::mouseClick(window.OutputTiles[c.before.second], Qt::LeftButton);
    window.lbMessage->setText("said before");
    window.MemoConn->setPlainText("a note");
    confirm = c.confirm;
    talmaro::test::Script().Reset();
    QPushButton* button = c.press == Take      ? window.sbLogicLineConnect
                          : c.press == Release ? window.sbLogicLineDisConnect
                                               : window.sbDisconnect;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(window.lbMessage->text(), QString::fromUtf8(c.said));
    EXPECT_EQ(!talmaro::test::Script().shown.empty(), c.warned);
    EXPECT_EQ(std::make_pair(panel->SelectedInput, panel->SelectedOutput), c.after);
    EXPECT_EQ(window.MemoConn->toPlainText().isEmpty(), c.press == Take);
    Pairs connected;
    for (int i = 0; i < session.Live->CrossPoints().Count(); ++i) {
      const TCrossPoint* cp = session.Live->CrossPoints().Items(i);
      if (cp->HasPhysicalConnection()) connected.emplace_back(cp->InputLine, cp->OutputLine);
    }
    std::sort(connected.begin(), connected.end());
    EXPECT_EQ(connected, c.linked);
  }
}

// The customisation's tool buttons say what they do, not the names the
// code knows them by; found and pressed by their captions, they act on
// their own side.
TEST_F(PanelFixture, CustomisationToolsAreFoundByTheirCaptions) {
  TfmLVCConnPanCustom dialog(session, false);
  dialog.LoadDefinition(Headers(4, 7));
  dialog.show();
  const QStringList side = {"Add Layer", "Edit Layer",  "Delete Layer", "Add Lines",
                            "Edit Line", "Delete Line", "Up",           "Down"};
  QStringList captions;
  for (QToolButton* b : dialog.findChildren<QToolButton*>()) {
    if (!b->objectName().startsWith("bt")) continue;  // the tab bar's own
    captions << b->text();
    EXPECT_NE(b->text(), b->objectName().mid(2));
  }
  EXPECT_EQ(captions, side + side);
  // The output side's "Add Layer" and "Add Lines", pressed as the operator
  // does.
  const auto tool = [&](QListWidget* list, const QString& caption) -> QToolButton* {
    for (QToolButton* b : list->parentWidget()->findChildren<QToolButton*>())
      if (b->text() == caption && b->geometry().center().x() < list->geometry().right() &&
          b->geometry().center().x() > list->geometry().left())
        return b;
    return nullptr;
  };
  QToolButton* addLayer = tool(dialog.cxLayerOutputs, "Add Layer");
  ASSERT_TRUE(addLayer);
  QTest::mouseClick(addLayer, Qt::LeftButton);
  EXPECT_EQ(dialog.cxLayerInputs->count(), 0);
  ASSERT_EQ(dialog.cxLayerOutputs->count(), 1);
  EXPECT_EQ(dialog.cxLayerOutputs->item(0)->text(), "LAYER 1");
  dialog.SelectLogicLines = [](bool input) { return QList<QPair<int, QString>>{{input ? 1 : 10, "picked"}}; };
  QToolButton* addLines = tool(dialog.cxOutputLines, "Add Lines");
  ASSERT_TRUE(addLines);
  QTest::mouseClick(addLines, Qt::LeftButton);
  EXPECT_EQ(dialog.cxOutputLines->count(), 1);
  EXPECT_EQ(dialog.cxInputLines->count(), 0);
}

TEST_F(PanelFixture, WindowCustomizeRebuildsOnlyWhenConfirmed) {
  own.reset();
  TfmLVCConnectionPanel window(session);
  window.LoadView(Standard().Stream());
  window.ShowCustomize = [](TPanelDefinition&) { return false; };
  window.Customize1Click();
  EXPECT_EQ(window.InputTiles.size(), 4);
  window.ShowCustomize = [](TPanelDefinition& d) {
    d = Headers(1, 1);
    d.Append({3, 1, 1, 0, 0, "Only"});
    d.Append({4, 1, 1, 2, 2, "B"});
    return true;
  };
  window.Customize1Click();
  ASSERT_EQ(window.InputTiles.size(), 1);
  EXPECT_TRUE(window.OutputTiles.isEmpty());
  EXPECT_EQ(window.PgCntrlOutput->count(), 0);
  // Renaming: an empty answer keeps the caption.
  talmaro::test::Script().inputs.push_back({true, QStringLiteral("  ")});
  window.RenameView1Click();
  EXPECT_EQ(window.windowTitle(), "Connection Panel View");
  talmaro::test::Script().inputs.push_back({true, QStringLiteral("Studio A")});
  window.RenameView1Click();
  EXPECT_EQ(window.windowTitle(), "Studio A");
}

TEST_F(PanelFixture, AutosizeShrinksOutputTilesOnlyToTheirMinimum) {
  own.reset();
  TfmLVCConnectionPanel window(session);
  TPanelDefinition d = Headers(2, 2, true);
  d.Append({3, 1, 1, 0, 0, "In"});
  d.Append({4, 1, 1, 1, 2, "A"});
  d.Append({5, 2, 1, 0, 0, "Out"});
  d.Append({6, 2, 1, 10, 2, "Mix"});
  window.resize(1150, 800);
  window.show();
  ASSERT_TRUE(window.LoadView(d.Stream()));
  QApplication::processEvents();
  TPanelTileWidget* in = window.InputTiles[0];
  TPanelTileWidget* out = window.OutputTiles[0];
  // Cells (height, width) against the minimum of 50 x 125.
  const struct {
    int h, w;
    QSize input, output;
  } cells[] = {
      {80, 200, {200, 80}, {200, 80}},
      {20, 200, {200, 80}, {200, 50}},  // too low: the input keeps its height
      {60, 100, {200, 60}, {125, 60}},  // too narrow: the input keeps its width
      {10, 10, {200, 60}, {125, 50}},
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(testing::Message() << c.h << " x " << c.w);
    in->SizeTo(c.h, c.w);
    out->SizeTo(c.h, c.w);
    EXPECT_EQ(in->size(), c.input);
    EXPECT_EQ(out->size(), c.output);
  }
  // A small window arranges the output tiles no smaller than the minimum.
  window.resize(300, 200);
  QApplication::processEvents();
  window.ArrangeTiles();
  EXPECT_GE(out->height(), 50);
  EXPECT_GE(out->width(), 125);
}

TEST_F(PanelFixture, DisconnectDialogListsAndAllowsByMode) {
  test::ExpectModal<TfmLVCConnDisc>();
  TfmLVCConnDisc dialog;
  const QList<tPnlInConnected> entries = {{1, "A", false, true}, {2, "B", true, false}};
  dialog.Fill(entries, false);
  EXPECT_FALSE(dialog.BitBtn1->isEnabled());
  EXPECT_FALSE(dialog.ckUnprotect->isEnabled());
  EXPECT_EQ(dialog.cxGrid1DBTableView1->rowCount(), 2);
  QTimer::singleShot(0, &dialog, [&] {
    dialog.cxGrid1DBTableView1->selectRow(1);
    dialog.ckUnprotect->setChecked(true);
    dialog.BitBtn1->click();
  });
  int input = -1;
  bool unprotect = false;
  ASSERT_TRUE(dialog.Execute(entries, true, input, unprotect));
  EXPECT_EQ(input, 2);
  EXPECT_TRUE(unprotect);
}
