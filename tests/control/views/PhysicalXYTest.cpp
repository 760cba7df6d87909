// The physical crosspoint window over a live model built from a small
// book: which physical lines become rows and columns, the marks of lines
// without audio processing, the expected layer pairs against the real
// physical connections, the conference's reverse pair, and the window's
// grid, gains and labels.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "common/GainDspTexts.h"
#include "control/core/LiveModelTestSupport.h"
#include "control/views/LvcSession.h"
#include "control/views/uLVCPhysicalXY.h"

using namespace talmaro;

namespace {

// Inputs: Studio (hw 1, TDM 11 and 12 on layers 0 and 1), Codec (hw 2, a
// blocked data line without audio processing, TDM 13), Gen (hw 4, two
// internal resources, TDM 25 and 26). Outputs: Air (hw 10, TDM 21 and 22),
// DataOut (hw 12, without audio processing, TDM 24). Conference lines X
// (input hw 21, output hw 20; TDM 50, 51) and Y (input hw 31, output hw 30;
// TDM 60, 61).
struct PhysicalFixture : talmaro::test::LiveModelBook {
  TLvcSession session;

  // The order matters: the base class comes first because the inserts and the model both use its
  // database, and the rows are in place before the model is built on them. A failed ASSERT here
  // makes gtest skip the test body, though TearDown still runs.
  void SetUp() override {
    LiveModelBook::SetUp();
    // The last value separates the two types: DataIn and DataOut are the only lines of type 2, and
    // they are the ones expected to carry the [#] mark.
    Exec("INSERT INTO SignalTypes VALUES (1, 'Analog', 1), (2, 'Data', 0)");
    // The sixth value is 1 for DataIn alone, the line whose row header must come out disabled. The
    // seventh is 1 for inputs and 2 for outputs, which decides whether a line can become a row or
    // a column.
    Exec(
        "INSERT INTO PhysicLines VALUES (1, 1, NULL, 'StudioL', '', 0, 1, 0, 0, 0, 0), "
        "(2, 1, NULL, 'StudioR', '', 0, 1, 0, 0, 0, 0), (3, 1, NULL, 'AirL', '', 0, 2, 0, 0, 0, 0), "
        "(4, 1, NULL, 'AirR', '', 0, 2, 0, 0, 0, 0), (5, 2, NULL, 'DataIn', '', 1, 1, 0, 0, 0, 0), "
        "(8, 2, NULL, 'DataOut', '', 0, 2, 0, 0, 0, 0), "
        "(20, 1, NULL, 'XIn', '', 0, 1, 0, 0, 0, 0), (21, 1, NULL, 'XOut', '', 0, 2, 0, 0, 0, 0), "
        "(30, 1, NULL, 'YIn', '', 0, 1, 0, 0, 0, 0), (31, 1, NULL, 'YOut', '', 0, 2, 0, 0, 0, 0)");
    // The last two values are the hardware numbers. A conference has both, output first: X ends in
    // 20, 21, so the tests pass 21 when X is the input and 20 when it is the output.
    Exec(
        "INSERT INTO LogicLines VALUES (1, 1, 1, 's', 'Studio', 0, '', '', 1, 0, 0, 1, NULL), "
        "(2, 1, 1, 'c', 'Codec', 0, '', '', 1, 0, 0, 2, NULL), (4, 1, 1, 'g', 'Gen', 0, '', '', 1, 0, 0, 4, NULL), "
        "(10, 1, 2, 'a', 'Air', 0, '', '', 1, 0, 0, 10, NULL), "
        "(12, 1, 2, 'd', 'DataOut', 0, '', '', 1, 0, 0, 12, NULL), "
        "(20, 1, 4, 'x', 'X', 0, '', '', 3, 0, 0, 20, 21), (30, 1, 4, 'y', 'Y', 0, '', '', 3, 0, 0, 30, 31)");
    // Each row is logic line, layer, physical line and the TDM position twice. Gen's NULL physical
    // lines are what the layout captions INTERNAL RESOURCE. A conference keeps its input on layer
    // 0 and its output on layer 1, so X has XIn at 50 and XOut at 51.
    Exec(
        "INSERT INTO PLLayers VALUES (1, 0, 1, 11, 11), (1, 1, 2, 12, 12), (2, 0, 5, 13, 13), "
        "(4, 0, NULL, 25, 25), (4, 1, NULL, 26, 26), (10, 0, 3, 21, 21), (10, 1, 4, 22, 22), "
        "(12, 0, 8, 24, 24), (20, 0, 20, 50, 50), (20, 1, 21, 51, 51), (30, 0, 30, 60, 60), (30, 1, 31, 61, 61)");
    session.Live = std::make_unique<TdmLVCStatus>(db);
    ASSERT_TRUE(session.Live->DataModuleCreate()) << session.Live->BuildError().toStdString();
  }
  // Undoes SetUp in reverse, so the model is gone before the base class takes down the database it
  // was built on.
  void TearDown() override {
    session.Free();
    LiveModelBook::TearDown();
  }
  TdmLVCStatus& Live() { return *session.Live; }

  // Joins position and caption, as in "11:StudioL", so that one list comparison checks the TDM
  // position, the marked name and the order of the lines together.
  static QStringList Captions(const std::vector<TPhysicalXYLine>& lines) {
    QStringList out;
    for (const TPhysicalXYLine& l : lines) out << QStringLiteral("%1:%2").arg(l.TdmPos).arg(l.Caption);
    return out;
  }
};

using Connections = std::vector<TPhysicalXYConnection>;

}  // namespace

TEST_F(PhysicalFixture, RowsAndColumnsByIoType) {
  struct Case {
    const char* name;
    int in, out;
    QStringList rows, cols;
    bool noAudioProcess;
  };
  const Case cases[] = {
      {"two layers each", 1, 10, {"11:StudioL", "12:StudioR"}, {"21:AirL", "22:AirR"}, false},
      // Marked after the name on the input side, before it on the output side.
      {"no audio processing", 2, 12, {"13:DataIn [#]"}, {"24:[#] DataOut"}, true},
      {"internal resources always placed",
       4,
       10,
       {"25:INTERNAL RESOURCE", "26:INTERNAL RESOURCE"},
       {"21:AirL", "22:AirR"},
       false},
      // Both conference lines carry an input and an output physical line.
      {"conference to conference", 21, 30, {"50:XIn", "60:YIn"}, {"51:XOut", "61:YOut"}, false},
      {"a line shared by both logic lines once", 21, 20, {"50:XIn"}, {"51:XOut"}, false},
      {"unknown input", 99, 10, {}, {}, false},
      {"unknown output", 1, 99, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPhysicalXYLayout layout(Live(), c.in, c.out);
    EXPECT_EQ(Captions(layout.Rows), c.rows);
    EXPECT_EQ(Captions(layout.Cols), c.cols);
    EXPECT_EQ(layout.NoAudioProcess, c.noAudioProcess);
  }
  // The headers tell blocked lines and the logic line's style.
  const TPhysicalXYLayout codec(Live(), 2, 12);
  EXPECT_FALSE(codec.Rows[0].Enabled);
  EXPECT_TRUE(codec.Cols[0].Enabled);
  EXPECT_EQ(codec.Rows[0].LineStyle, TzolXY::lsNone);
  // An unknown line on one side empties both lists, as the table shows, yet the name of the side
  // that does exist is still resolved.
  const TPhysicalXYLayout missing(Live(), 99, 10);
  EXPECT_EQ(missing.LogicInName, "Logical line not Found 99!");
  EXPECT_EQ(missing.LogicOutName, "Air");
}

TEST_F(PhysicalFixture, ExpectedPairsRealConnectionsAndTheConferenceReverse) {
  // Lines pair up layer by layer: Studio's layer 0 at 11 goes to Air's layer 0 at 21, and 12 goes
  // to 22 on layer 1.
  EXPECT_EQ(TPhysicalXYLayout::LayerConnections(Live(), 1, 10), (Connections{{11, 21, true}, {12, 22, true}}));
  // Crossed conference routing: the partner's input feeds the first output.
  EXPECT_EQ(TPhysicalXYLayout::LayerConnections(Live(), 21, 30), (Connections{{50, 61, true}, {60, 51, true}}));
  EXPECT_TRUE(TPhysicalXYLayout::LayerConnections(Live(), 99, 10).empty());

  // Real connections: only what the controller reports, as it reports it.
  EXPECT_TRUE(TPhysicalXYLayout::CrosspointConnections(Live(), 1, 10).empty());
  // The second pair is switched on and off again to show that a released connection drops out of
  // the list instead of staying in it with a false flag.
  Live().Connect(11, 21);
  Live().Connect(12, 22);
  Live().Disconnect(12, 22);
  EXPECT_EQ(TPhysicalXYLayout::CrosspointConnections(Live(), 1, 10), (Connections{{11, 21, true}}));

  // The reverse of X to Y is Y to X, so 21 and 30 must give Y's input 31 and X's output 20.
  int in = 0, out = 0;
  ASSERT_TRUE(TPhysicalXYLayout::ReversePair(Live(), 21, 30, in, out));
  EXPECT_EQ(std::pair(in, out), std::pair(31, 20));
  EXPECT_FALSE(TPhysicalXYLayout::ReversePair(Live(), 1, 10, in, out));
  EXPECT_FALSE(TPhysicalXYLayout::ReversePair(Live(), 21, 10, in, out)) << "only when both are conferences";
}

// ------------------------------------------------------------------ window

namespace {

struct PhysicalWindow : PhysicalFixture {
  // A QPointer because the window can delete itself on closing. It then reads null, and the delete
  // in TearDown does nothing.
  QPointer<TfmPhysicalXY> window;

  // Waits until the window is exposed, since the tests go on to read visibility, cell rectangles
  // and painted pixels.
  void Open(int in, bool connected, int out) {
    window = new TfmPhysicalXY(session, in, connected, out);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
  }
  void TearDown() override {
    // The window was given the session, so it has to go before the base TearDown frees the model
    // held there.
    delete window.data();
    PhysicalFixture::TearDown();
  }
  // Looks a cell up by TDM positions, row (input) first. The grid's own CellRect and GetCell take
  // the column first, so the two orders must not be mixed.
  TCellStatus Cell(int rowTdm, int colTdm) { return window->zolXY1->GetCellByLines(qint16(rowTdm), qint16(colTdm)); }
  // Sends the move straight to the viewport, without touching the real cursor. sendEvent returns
  // only after the event is handled, so the labels can be checked on the next line. Index 0
  // addresses the headers.
  void Hover(int col, int row) {
    TzolXY* grid = window->zolXY1;
    const QPoint at = grid->CellRect(col, row).center();
    QMouseEvent ev(QEvent::MouseMove, QPointF(at), QPointF(grid->viewport()->mapToGlobal(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &ev);
  }
  // Samples the painted viewport two pixels in from the cell's top left corner, not at its centre,
  // so the result is the colour really drawn and not a stored property.
  QColor ColourAt(TCellStatus cell) {
    const QRect r = window->zolXY1->CellRect(cell.Col(), cell.Row());
    return window->zolXY1->viewport()->grab().toImage().pixelColor(r.topLeft() + QPoint(2, 2));
  }
};

}  // namespace

TEST_F(PhysicalWindow, ExpectedRoutingInBlue) {
  Open(1, false, 10);
  EXPECT_TRUE(window->ExpectedMode());
  EXPECT_TRUE(window->panExpect->isVisible());
  EXPECT_FALSE(window->lbNoAP->isVisible());
  EXPECT_EQ(window->lbLogicIn->text(), "Studio");
  EXPECT_EQ(window->lbLogicOut->text(), "Air");
  TzolXY* grid = window->zolXY1;
  EXPECT_TRUE(grid->ReadOnly());
  // Two lines plus the header at index 0 make three, in both directions.
  ASSERT_EQ(grid->RowCount(), 3);
  ASSERT_EQ(grid->ColCount(), 3);
  EXPECT_TRUE(Cell(11, 21).Connected());
  EXPECT_TRUE(Cell(12, 22).Connected());
  EXPECT_FALSE(Cell(11, 22).Connected());
  EXPECT_FALSE(Cell(12, 21).Connected());
  EXPECT_EQ(ColourAt(Cell(11, 21)), QColor(0, 0, 255));
  EXPECT_EQ(ColourAt(Cell(11, 22)), grid->Colors.Color);
}

TEST_F(PhysicalWindow, RealConnectionsWithTheirGains) {
  Live().Connect(11, 21);
  Live().Connect(12, 22);
  Live().Disconnect(12, 22);  // reported off
  // The cell's Tag carries this raw value, 51, while the label shows it converted by
  // CrosspointGainText.
  Live().Gains().SetCrosspointGain(11, 21, 51);
  Open(1, true, 10);
  EXPECT_FALSE(window->ExpectedMode());
  EXPECT_FALSE(window->panExpect->isVisible());
  EXPECT_TRUE(Cell(11, 21).Connected());
  EXPECT_FALSE(Cell(12, 22).Connected()) << "a connection the controller reports off";
  EXPECT_EQ(Cell(11, 21).Tag(), 51);
  EXPECT_EQ(Cell(12, 22).Tag(), 0);
  EXPECT_EQ(ColourAt(Cell(11, 21)), QColor(0, 0, 128));

  // Hovering names the lines and shows the gain of connected cells and
  // headers only.
  const TCellStatus on = Cell(11, 21), off = Cell(12, 22);
  Hover(on.Col(), on.Row());
  EXPECT_EQ(window->lbInput->text(), "StudioL");
  EXPECT_EQ(window->lbOutput->text(), "AirL");
  EXPECT_EQ(window->lbCrossPoint->text(), "Gain " + CrosspointGainText(51, false) + " db");
  Hover(off.Col(), off.Row());
  EXPECT_EQ(window->lbOutput->text(), "AirR");
  EXPECT_TRUE(window->lbCrossPoint->text().isEmpty());
  // Column 0 is the row header: it names only the input, clears the output left by the previous
  // hover, and shows the text for a gain of 0.
  Hover(0, off.Row());
  EXPECT_EQ(window->lbInput->text(), "StudioR");
  EXPECT_TRUE(window->lbOutput->text().isEmpty());
  EXPECT_EQ(window->lbCrossPoint->text(), "Gain " + CrosspointGainText(0, false) + " db");
  Hover(0, 0);
  EXPECT_TRUE(window->lbCrossPoint->text().isEmpty());
}

TEST_F(PhysicalWindow, ConferenceShowsBothDirectionsAndMarksAreNoted) {
  Open(21, false, 30);
  EXPECT_TRUE(Cell(50, 61).Connected());
  EXPECT_TRUE(Cell(60, 51).Connected());
  EXPECT_FALSE(Cell(50, 51).Connected());
  // Open overwrites the pointer, and TearDown deletes only the window it holds last, so the first
  // one must be deleted here.
  delete window.data();

  Open(2, false, 12);
  EXPECT_TRUE(window->lbNoAP->isVisible());
  // Column 0, row 1 is the header of the first input line. The [#] mark is part of its caption.
  EXPECT_EQ(window->zolXY1->GetCell(0, 1).Caption(), "DataIn [#]");
  EXPECT_FALSE(window->zolXY1->GetCell(0, 1).Enabled());
}

TEST_F(PhysicalWindow, MissingLinesLeaveAnEmptyGridAndExitCloses) {
  Open(99, true, 10);
  // Only the header row and header column remain, so an empty layout counts 1 and not 0.
  EXPECT_EQ(window->zolXY1->RowCount(), 1);
  EXPECT_EQ(window->zolXY1->ColCount(), 1);
  EXPECT_EQ(window->lbLogicIn->text(), "Logical line not Found 99!");
  window->sbClose->click();
  QTest::qWait(0);
  // An object released through deleteLater goes away only when its DeferredDelete event is
  // delivered, which plain event processing may leave pending outside a running event loop.
  // Sending it here settles the matter before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull()) << "frees itself when closed";
}
