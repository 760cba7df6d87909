// The startup crosspoints: the lines of the frame by type, the header
// states, loading the stored pairs, the save rules of OK (with the cells a
// click on a one-source output releases), a save that fails, and the
// window driven offscreen.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <set>

#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmXYPanelCombos.h"
#include "setup/book/uCrossPoints.h"
#include "support/ScriptedDialogs.h"
#include "support/db/ConfigFixture.h"
#include "ui/SliderScale.h"

namespace talmaro::test {
namespace {

// One frame with an analogue card (slot 1) and a digital card (slot 2);
// a second frame "Far" with an analogue card. Lines:
//   inputs  "In A", "In B" (type 1, analogue inputs), "Far In" (type 1,
//           other frame), "Tone" (type 9, no board), "Bus" (type 3, no
//           board: a row and a column);
//   outputs "Out Plain" (type 2), "Out Mix" (type 2, mixing), "Far Out"
//           (other frame); "Loose" (type 1) has no layer at all.
class StartupCrossPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    f.StartFrame();
    const int ana = f.AddBoard(1, 1);
    const int dig = f.AddBoard(2, 2);
    inA = f.AddLogicLine("In A", 1, {f.AddPhysicLine(ana, 1, 1, "ANA IN 1")});
    inB = f.AddLogicLine("In B", 1, {f.AddPhysicLine(ana, 1, 2, "ANA IN 2")});
    outPlain = f.AddLogicLine("Out Plain", 2, {f.AddPhysicLine(ana, 2, 1, "ANA OUT 1")});
    outMix = f.AddLogicLine("Out Mix", 2, {f.AddPhysicLine(dig, 2, 1, "DIG OUT 1")});
    f.ExecB("UPDATE LogicLines SET AllowMixing = -1 WHERE IdLogicLine = ?", {outMix});
    tone = f.AddLogicLine("Tone", 9, {});
    f.AddEmptyLayer(tone, 1);
    bus = f.AddLogicLine("Bus", 3, {});
    f.AddEmptyLayer(bus, 1);
    loose = f.AddLogicLine("Loose", 1, {});
    // The far frame.
    f.ExecK("INSERT INTO Rack (NAME, IP1, ClusterIP) VALUES ('Far', '10.0.0.9', '0.0.0.0')");
    const int farRack = SqlValue(f.inst.Engine().ConnKernel(), "SELECT MAX(IDRACK) FROM Rack").toInt();
    const int farBoard = f.inst.Kernel().AddBoard(farRack, 1, 1);
    farIn = f.AddLogicLine("Far In", 1, {f.AddPhysicLine(farBoard, 1, 1, "FAR IN")});
    farOut = f.AddLogicLine("Far Out", 2, {f.AddPhysicLine(farBoard, 2, 1, "FAR OUT")});
    f.ExecB("INSERT INTO Macros (IdMacro, Name) VALUES (7, 'Lights'), (8, 'Bell')");
    grid.SetNoPaint(false);
  }

  QSqlDatabase Book() { return f.inst.Engine().ConnBook(); }
  void Store(int in, int out, QVariant connect, int protect = 0, int gain = 51) {
    f.ExecB(
        "INSERT INTO CrossPointsCheck (InputLine, OutputLine, ConnectValue, ProtectValue, Gain, InvertPhase) "
        "VALUES (?, ?, ?, ?, ?, 0)",
        {in, out, connect, protect, gain});
  }
  // "in>out cN pN gN [mC/mD]", by pair; cN is "c-" for a null ConnectValue.
  std::map<std::pair<int, int>, QString> Stored() {
    std::map<std::pair<int, int>, QString> out;
    for (const TStartupRow& r : StartupRows(Book()))
      out[{r.InputLine, r.OutputLine}] = QString("c%1 p%2 g%3 m%4/%5")
                                             .arg(r.ConnectValue ? QString::number(*r.ConnectValue) : QString("-"))
                                             .arg(r.ProtectValue)
                                             .arg(r.Gain)
                                             .arg(r.MacroOnConn ? QString::number(*r.MacroOnConn) : QString("-"))
                                             .arg(r.MacroOnDisc ? QString::number(*r.MacroOnDisc) : QString("-"));
    return out;
  }
  TCellStatus Cell(int in, int out) { return grid.GetCellByLines(qint16(in), qint16(out)); }
  // A click as the grid takes it: the selection toggled, then the window's
  // rule for outputs without mixing.
  void Click(TCrossPointsLogic& logic, int in, int out) {
    TCellStatus c = Cell(in, out);
    ASSERT_TRUE(c) << in << ">" << out;
    grid.SetFocusedCell(c.Col(), c.Row());
    if (c.Selected())
      grid.Deselect(c);
    else
      grid.Select(c, false);
    logic.CellClicked(c.Col(), c.Row());
  }
  std::vector<std::pair<int, int>> ConnectedPairs() {
    std::vector<std::pair<int, int>> out;
    for (int c = 1; c < grid.ColCount(); ++c)
      for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.GetCell(c, r).Connected()) out.emplace_back(grid.GetRowLineId(r), grid.GetColLineId(c));
    return out;
  }

  ConfigFixture f;
  TzolXY grid;
  int inA = 0, inB = 0, outPlain = 0, outMix = 0, tone = 0, bus = 0, loose = 0, farIn = 0, farOut = 0;
};

QStringList Names(const std::vector<TXYLogicLine>& lines) {
  QStringList out;
  for (const TXYLogicLine& l : lines) out << l.Name;
  return out;
}

TEST_F(StartupCrossPoints, LinesOfTheFrameByType) {
  TCrossPointsLogic logic(*f.book, grid);
  logic.Open();
  ASSERT_TRUE(logic.Frame());
  EXPECT_EQ(logic.Frame()->IdRack, f.idRack);
  // Inputs: types 1, 3, 4, 8, 9; outputs: every type but 1 and 9; lines of
  // another frame and lines without layers stay off.
  EXPECT_EQ(Names(logic.Inputs()), QStringList({"Bus", "In A", "In B", "Tone"}));
  EXPECT_EQ(Names(logic.Outputs()), QStringList({"Bus", "Out Mix", "Out Plain"}));
  ASSERT_EQ(grid.ColCount(), 4);
  ASSERT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.GetCell(1, 0).Caption(), "Bus");
  EXPECT_EQ(grid.GetColLineId(2), outMix);
  EXPECT_TRUE(grid.GetCell(2, 0).MixAllowed());
  EXPECT_FALSE(grid.GetCell(3, 0).MixAllowed());
  // A row header never allows mixing.
  EXPECT_FALSE(grid.GetCell(0, 1).MixAllowed());
  EXPECT_EQ(grid.Priority(), 1000);
  EXPECT_TRUE(grid.OverrideProtection());
}

TEST_F(StartupCrossPoints, HeaderStates) {
  struct Case {
    const char* what;
    int blocked;
    int lineStyle;
    int codec;
    int bitRate;
    int expectStyle;
    bool unusable;
  };
  const std::vector<Case> cases = {
      {"plain audio", 0, 1, 0, 0, 1, false},
      {"blocked", -1, 1, 0, 0, 1, true},
      {"multiplexer without codec", 0, 5, 0, 0, 5, true},
      {"multiplexer with codec", 0, 5, 2, 0, 5, false},
      {"data line without bit rate", 0, 6, 0, 0, 6, true},
      {"data line with bit rate", 0, 6, 0, 64, 6, false},
  };
  const int kernelLine =
      SqlValue(Book(),
               "SELECT P.IdKernelLine FROM PhysicLines P JOIN PLLayers L ON L.IdPhysicLine = P.IdPhysicLine "
               "WHERE L.IdLogicLine = ?",
               {inA})
          .toInt();
  for (const Case& c : cases) {
    f.ExecK("UPDATE KernelPhysicalLine SET LineStyle = ? WHERE IdKernelPhysicalLine = ?", {c.lineStyle, kernelLine});
    f.ExecB("UPDATE PhysicLines SET Blocked = ?, Codec = ?, BitRate = ? WHERE IdKernelLine = ?",
            {c.blocked, c.codec, c.bitRate, kernelLine});
    const auto states = HeaderLineStates(Book());
    ASSERT_TRUE(states.count(inA)) << c.what;
    EXPECT_EQ(states.at(inA).LineStyle, c.expectStyle) << c.what;
    EXPECT_EQ(states.at(inA).Unusable, c.unusable) << c.what;
  }
  // A line without a physical line keeps the defaults: no style, usable.
  EXPECT_FALSE(HeaderLineStates(Book()).count(bus));

  // With two physical lines the unblocked one answers; the grid shows it.
  f.ExecK("UPDATE KernelPhysicalLine SET LineStyle = 1 WHERE IdKernelPhysicalLine = ?", {kernelLine});
  f.ExecB("UPDATE PhysicLines SET Blocked = -1, Codec = 0, BitRate = 0 WHERE IdKernelLine = ?", {kernelLine});
  const int second = f.AddPhysicLine(f.boards[1], 1, 3, "ANA IN 3");
  f.ExecB("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) VALUES (?, 2, ?)", {inA, second});
  f.ExecB("UPDATE PhysicLines SET Blocked = 0 WHERE IdPhysicLine = ?", {second});
  f.ExecB(
      "UPDATE PhysicLines SET Blocked = -1 WHERE IdPhysicLine IN (SELECT IdPhysicLine FROM PLLayers "
      "WHERE IdLogicLine = ?)",
      {inB});
  TCrossPointsLogic logic(*f.book, grid);
  logic.Open();
  EXPECT_TRUE(grid.GetHeaderByLine(qint16(inA), false).Enabled());
  EXPECT_FALSE(grid.GetHeaderByLine(qint16(inB), false).Enabled());
  EXPECT_EQ(grid.GetHeaderByLine(qint16(bus), false).LineStyle(), TzolXY::lsNone);
}

TEST_F(StartupCrossPoints, LoadShowsStoredRowsOfTheGridOnly) {
  Store(inA, outPlain, 4, 6, 40);
  Store(inB, outMix, 0, 0, 51);
  Store(inB, outPlain, QVariant(QMetaType(QMetaType::Int)), 3);
  // Rows of lines not on the grid: another frame, a deleted line, a line
  // type outside the rules, and a null pair.
  Store(farIn, outPlain, 5);
  Store(inA, farOut, 5);
  Store(999, outMix, 5);
  Store(inA, tone, 5);
  f.ExecB("INSERT INTO CrossPointsCheck (ConnectValue) VALUES (3)");
  TCrossPointsLogic logic(*f.book, grid);
  logic.Open();
  EXPECT_EQ(ConnectedPairs(), (std::vector<std::pair<int, int>>{{inA, outPlain}}));
  const TCellStatus a = Cell(inA, outPlain);
  EXPECT_EQ(a.ConnectPriority(), 4);
  EXPECT_EQ(a.ProtectPriority(), 6);
  EXPECT_EQ(a.Tag(), 40);
  EXPECT_TRUE(grid.GetHeaderByLine(qint16(inA), false).Connected());
  EXPECT_TRUE(grid.GetHeaderByLine(qint16(outPlain), true).Connected());
  // ConnectValue 0 (or none): disconnected, no connect priority;
  // ProtectValue 0: unprotected.
  EXPECT_EQ(Cell(inB, outMix).ConnectPriority(), -1);
  EXPECT_EQ(Cell(inB, outMix).ProtectPriority(), -1);
  EXPECT_EQ(Cell(inB, outPlain).ProtectPriority(), 3);
  EXPECT_FALSE(Cell(inB, outPlain).Connected());
}

TEST_F(StartupCrossPoints, EditDataLoadsTheFirstSelectedCell) {
  f.ExecB(
      "INSERT INTO CrossPointsCheck (InputLine, OutputLine, ConnectValue, ProtectValue, Gain, idMacroOnConn, "
      "idMacroOnDisc, InvertPhase) VALUES (?, ?, 9, 0, 20, 7, NULL, -1)",
      {inB, outMix});
  TCrossPointsLogic logic(*f.book, grid);
  logic.Open();
  TCrossPanel panel;
  EXPECT_FALSE(logic.EditData(panel));
  Click(logic, inB, outMix);
  Click(logic, inA, outMix);
  ASSERT_TRUE(logic.EditData(panel));
  EXPECT_TRUE(panel.ConnectTicked);
  EXPECT_EQ(panel.ConnectPriority, 9);
  EXPECT_FALSE(panel.ProtectTicked);
  EXPECT_EQ(panel.Gain, 20);
  EXPECT_EQ(panel.MacroOnConn, 7);
  EXPECT_EQ(panel.MacroOnDisc, std::nullopt);
  EXPECT_TRUE(panel.InvertPhase);
  // A pair without a row gives the defaults.
  grid.DeselectAll();
  Click(logic, inA, outPlain);
  ASSERT_TRUE(logic.EditData(panel));
  EXPECT_TRUE(panel.IsEmpty());
  EXPECT_EQ(panel.Gain, 51);
}

// OK's save rules, each case from the same stored rows: "In A" connected on
// "Out Plain" (no mixing), "Far In" stored on it too.
TEST_F(StartupCrossPoints, SaveRules) {
  TCrossPanel ticked;
  ticked.ConnectTicked = true;
  ticked.ConnectPriority = 5;
  TCrossPanel protectOnly;
  protectOnly.ProtectTicked = true;
  protectOnly.ProtectPriority = 2;
  TCrossPanel gainOnly;
  gainOnly.Gain = 30;
  TCrossPanel macros;
  macros.MacroOnConn = 7;
  macros.MacroOnDisc = 8;
  using Pairs = std::vector<std::pair<int, int>>;
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> clicks;  // (input, output)
    TCrossPanel panel;
    std::map<std::pair<int, int>, QString> stored;
    Pairs shown;
  };
  const int a = inA, b = inB, p = outPlain, m = outMix;
  const std::vector<Case> cases = {
      {"nothing set deletes the row", {{a, p}}, TCrossPanel(), {{{farIn, p}, "c7 p0 g51 m-/-"}}, {}},
      {"nothing set on a free pair stores nothing",
       {{b, m}},
       TCrossPanel(),
       {{{a, p}, "c3 p0 g51 m-/-"}, {{farIn, p}, "c7 p0 g51 m-/-"}},
       {{a, p}}},
      {"ticked on a connected cell: stored connected again",
       {{a, p}},
       ticked,
       {{{a, p}, "c5 p0 g51 m-/-"}, {{farIn, p}, "c7 p0 g51 m-/-"}},
       {{a, p}}},
      {"ticked takes a one-source output: the others released, off-grid rows too, the clicked cell's release "
       "stays released",
       {{b, p}},
       ticked,
       {{{a, p}, "c0 p0 g51 m-/-"}, {{b, p}, "c5 p0 g51 m-/-"}, {{farIn, p}, "c0 p0 g51 m-/-"}},
       {{b, p}}},
      {"unticked on a cell the take connects: not connected at start",
       {{b, m}},
       protectOnly,
       {{{a, p}, "c3 p0 g51 m-/-"}, {{b, m}, "c0 p2 g51 m-/-"}, {{farIn, p}, "c7 p0 g51 m-/-"}},
       {{a, p}}},
      {"unticked, released by the take while another input holds the output: connect value kept",
       {{b, p}},
       gainOnly,
       {{{a, p}, "c3 p0 g30 m-/-"}, {{b, p}, "c0 p0 g30 m-/-"}, {{farIn, p}, "c7 p0 g51 m-/-"}},
       {{a, p}}},
      {"macros alone keep a row",
       {{b, m}, {a, m}},
       macros,
       {{{a, p}, "c3 p0 g51 m-/-"},
        {{a, m}, "c0 p0 g51 m7/8"},
        {{b, m}, "c0 p0 g51 m7/8"},
        {{farIn, p}, "c7 p0 g51 m-/-"}},
       {{a, p}}},
      {"a mixing output keeps several inputs", {{b, m}, {a, m}}, ticked, {}, {{a, m}, {a, p}, {b, m}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.ExecB("DELETE FROM CrossPointsCheck");
    Store(inA, outPlain, 3);
    Store(farIn, outPlain, 7);
    TCrossPointsLogic onGrid(*f.book, grid);
    onGrid.Open();
    for (const auto& [in, out] : c.clicks) Click(onGrid, in, out);
    QString error;
    ASSERT_TRUE(onGrid.Ok(c.panel, error)) << error.toStdString();
    if (!c.stored.empty()) {
      EXPECT_EQ(Stored(), c.stored);
    }
    std::vector<std::pair<int, int>> shown = ConnectedPairs();
    std::sort(shown.begin(), shown.end());
    Pairs expected = c.shown;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(grid.SelectedCount(), 0);
  }
}

// After OK the grid shows what is stored: each cell as the last stored row
// of its pair gives it (connection, protection, and for a pair with a row
// its connect priority and gain), every header connected while a cell of
// its line is, as a grid opened afresh on the book shows them.
TEST_F(StartupCrossPoints, AfterOkTheGridShowsWhatIsStored) {
  struct StoredRow {
    int in, out;
    QVariant connect;
    int protect, gain;
  };
  struct Case {
    const char* what;
    std::vector<StoredRow> rows;
    std::vector<std::pair<int, int>> clicks;  // (input, output)
    TCrossPanel panel;
    // Cells whose selection is then toggled on the grid itself, past the
    // rule of one input per output.
    std::vector<std::pair<int, int>> toggled = {};
  };
  const QVariant none{QMetaType(QMetaType::Int)};
  TCrossPanel ticked, gainOnly;
  ticked.ConnectTicked = true;
  ticked.ConnectPriority = 5;
  gainOnly.Gain = 30;
  const int a = inA, b = inB, p = outPlain, m = outMix;
  const std::vector<Case> cases = {
      {"a protected input refuses the click", {{a, p, 3, 6, 40}, {a, m, 2, 0, 51}}, {{b, p}}, ticked},
      {"a released row left out of the take", {{a, p, 3, 0, 40}}, {{b, p}}, ticked, {{a, p}}},
      {"a released row keeps its protection and gain", {{a, p, 3, 6, 40}}, {}, ticked, {{b, p}}},
      {"a row released, then saved connected", {{a, p, none, 0, 51}}, {{b, p}}, ticked, {{a, p}}},
      {"a released row with no connect value", {{a, p, none, 4, 20}, {b, m, 1, 0, 51}}, {{b, p}}, ticked},
      {"a deleted row leaves its cell unprotected", {{a, p, 3, 6, 40}}, {{a, p}}, TCrossPanel()},
      {"a cell the take released keeps its stored connection", {{a, p, 3, 2, 40}}, {{b, p}}, gainOnly},
      {"a pair of two rows shows the later one", {{a, p, 3, 0, 51}, {a, p, 0, 9, 12}}, {{a, p}}, gainOnly},
      {"the earlier of two rows released", {{b, p, 2, 7, 33}, {b, p, 0, 0, 51}}, {{a, p}}, ticked},
      {"a mixing output keeps several inputs", {{a, m, 4, 1, 10}}, {{b, m}, {bus, m}}, ticked},
  };
  // Per inner cell: connected and protection, with the connect priority
  // and gain where the pair has a row; per header: connected.
  auto shown = [this](TzolXY& on) {
    std::set<std::pair<int, int>> withRow;
    for (const TStartupRow& r : StartupRows(Book())) withRow.insert({r.InputLine, r.OutputLine});
    std::vector<std::string> cells;
    for (int c = 0; c < on.ColCount(); ++c)
      for (int r = 0; r < on.RowCount(); ++r) {
        if (c == 0 && r == 0) continue;
        const TCellStatus cell = on.GetCell(c, r);
        QString text = QString("%1>%2 %3").arg(on.GetRowLineId(r)).arg(on.GetColLineId(c)).arg(cell.Connected());
        if (cell.IsInner()) {
          text += QString(" p%1").arg(cell.ProtectPriority());
          if (withRow.count({on.GetRowLineId(r), on.GetColLineId(c)}))
            text += QString(" c%1 g%2").arg(cell.ConnectPriority()).arg(cell.Tag());
        }
        cells.push_back(text.toStdString());
      }
    return cells;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.ExecB("DELETE FROM CrossPointsCheck");
    for (const StoredRow& r : c.rows) Store(r.in, r.out, r.connect, r.protect, r.gain);
    TCrossPointsLogic logic(*f.book, grid);
    logic.Open();
    for (const auto& [in, out] : c.clicks) Click(logic, in, out);
    for (const auto& [in, out] : c.toggled)
      if (Cell(in, out).Selected())
        grid.Deselect(Cell(in, out));
      else
        grid.Select(Cell(in, out), false);
    QString error;
    ASSERT_TRUE(logic.Ok(c.panel, error)) << error.toStdString();
    EXPECT_EQ(grid.SelectedCount(), 0);
    TzolXY fresh;
    TCrossPointsLogic afresh(*f.book, fresh);
    afresh.Open();
    EXPECT_EQ(shown(grid), shown(fresh));
  }
}

// On a one-source output a click selects the connected input for release;
// with "Connection Priority" ticked only the clicked input is stored
// connected, so the output never starts with two inputs.
TEST_F(StartupCrossPoints, ClickOnAOneSourceOutputReleasesTheConnectedInput) {
  Store(inA, outPlain, 3);
  TCrossPointsLogic logic(*f.book, grid);
  logic.Open();
  Click(logic, inB, outPlain);
  EXPECT_TRUE(Cell(inB, outPlain).Selected());
  EXPECT_TRUE(Cell(inA, outPlain).Selected());
  EXPECT_TRUE(Cell(inA, outPlain).MarkedForRelease());
  // On the mixing output a click selects that cell only.
  Click(logic, inA, outMix);
  EXPECT_EQ(grid.SelectedCount(), 3);
}

TEST_F(StartupCrossPoints, AFailedSaveChangesNothingAndShowsWhatIsStored) {
  Store(inA, outPlain, 3);
  Store(inB, outMix, 2);
  // The book refuses one of the rows this OK writes.
  f.ExecB(QString("CREATE TRIGGER refuse BEFORE INSERT ON CrossPointsCheck WHEN NEW.OutputLine = %1 AND "
                  "NEW.InputLine = %2 BEGIN SELECT RAISE(ABORT, 'refused by the book'); END")
              .arg(outMix)
              .arg(bus));
  const QString before = f.DumpAll();
  TCrossPointsLogic logic(*f.book, grid);
  logic.Open();
  Click(logic, inB, outPlain);  // releases In A first
  Click(logic, bus, outMix);
  TCrossPanel ticked;
  ticked.ConnectTicked = true;
  ticked.ConnectPriority = 4;
  QString error;
  EXPECT_FALSE(logic.Ok(ticked, error));
  EXPECT_TRUE(error.contains("refused by the book")) << error.toStdString();
  EXPECT_EQ(f.DumpAll(), before);
  std::vector<std::pair<int, int>> shown = ConnectedPairs();
  std::sort(shown.begin(), shown.end());
  std::vector<std::pair<int, int>> stored = {{inA, outPlain}, {inB, outMix}};
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(shown, stored);
  EXPECT_EQ(grid.SelectedCount(), 0);
}

// ---- the window ----

class StartupCrossPointsWindow : public StartupCrossPoints {
 protected:
  QPoint Centre(TfmCrossPoints& w, int in, int out) {
    const TCellStatus c = w.zolXY->GetCellByLines(qint16(in), qint16(out));
    EXPECT_TRUE(c);
    w.zolXY->SetLeftCol(c.Col());
    w.zolXY->SetTopRow(c.Row());
    return w.zolXY->CellRect(c.Col(), c.Row()).center();
  }
  void ClickCell(TfmCrossPoints& w, int in, int out) {
    QTest::mouseClick(w.zolXY->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(w, in, out));
  }
};

TEST_F(StartupCrossPointsWindow, EditDataOkAndCancel) {
  Store(inA, outPlain, 3);
  TfmCrossPoints w(*f.book);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle(), "Matrix Status on System Startup");
  EXPECT_FALSE(w.cbFrame->isEnabled());
  EXPECT_FALSE(w.btOK->isEnabled());
  EXPECT_TRUE(w.btEditData->isEnabled());

  // The status bar follows the mouse.
  const QPoint at = Centre(w, inB, outMix);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w.zolXY->viewport()->mapToGlobal(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w.zolXY->viewport(), &move);
  EXPECT_EQ(w.lbInput->text(), "INPUT: In B");
  EXPECT_EQ(w.lbOutput->text(), "OUTPUT: Out Mix");

  // "Edit Data" with nothing selected does nothing.
  w.btEditData->click();
  EXPECT_FALSE(w.Editing());

  ClickCell(w, inB, outMix);
  ASSERT_EQ(w.zolXY->SelectedCount(), 1);
  w.btEditData->click();
  ASSERT_TRUE(w.Editing());
  EXPECT_TRUE(w.btOK->isEnabled());
  EXPECT_FALSE(w.btEditData->isEnabled());
  EXPECT_FALSE(w.seConnect->isEnabled());
  EXPECT_EQ(w.tbGain->value(), 51);
  // Cancel keeps the selection and writes nothing.
  w.btCancel->click();
  EXPECT_FALSE(w.Editing());
  EXPECT_EQ(w.zolXY->SelectedCount(), 1);

  w.btEditData->click();
  w.chConnect->setChecked(true);
  EXPECT_TRUE(w.seConnect->isEnabled());
  w.seConnect->setValue(6);
  w.cbMacroOnConn->setCurrentIndex(FindComboItemById(*w.cbMacroOnConn, 8));
  w.tbGain->setValue(45);
  w.btOK->click();
  EXPECT_FALSE(w.Editing());
  EXPECT_TRUE(w.Saved());
  EXPECT_FALSE(w.btOK->isEnabled());
  EXPECT_EQ(Stored()[std::make_pair(inB, outMix)], "c6 p0 g45 m8/-");
  EXPECT_TRUE(w.zolXY->GetCellByLines(qint16(inB), qint16(outMix)).Connected());

  // Backspace in a macro list empties it; the panel reloads a stored row.
  ClickCell(w, inB, outMix);
  w.btEditData->click();
  EXPECT_EQ(w.seConnect->value(), 6);
  EXPECT_EQ(w.cbMacroOnConn->currentData().value<TObjectID>().Id, 8);
  w.cbMacroOnConn->setFocus();
  QTest::keyClick(w.cbMacroOnConn, Qt::Key_Backspace);
  EXPECT_EQ(w.cbMacroOnConn->currentIndex(), -1);
  EXPECT_EQ(w.Panel().MacroOnConn, std::nullopt);
}

// The window as it opens, twice in a session: the corner names the rows
// (the inputs) and the columns; the cells fill the grid at once and again
// after a resize; the frame is named by the address it is reached at.
TEST_F(StartupCrossPointsWindow, OpensWithItsCaptionsAndFittedCells) {
  // The last column's and the last row's far edges lie at the viewport's
  // (within a pixel a line of the grid).
  const auto fills = [](TzolXY& grid) {
    const QRect last = grid.CellRect(grid.ColCount() - 1, grid.RowCount() - 1);
    const QSize view = grid.viewport()->size();
    return grid.DefaultColWidth() > grid.MinColSize() && grid.DefaultRowHeight() > grid.MinRowSize() &&
           last.right() < view.width() && last.right() >= view.width() - grid.ColCount() - 1 &&
           last.bottom() < view.height() && last.bottom() >= view.height() - grid.RowCount() - 1;
  };
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    TfmCrossPoints w(*f.book);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.zolXY->HCaption(), "INPUTS");
    EXPECT_EQ(w.zolXY->VCaption(), "OUTPUTS");
    EXPECT_EQ(w.zolXY->GetCell(0, 1).Caption(), "Bus");
    EXPECT_EQ(w.zolXY->GetRowLineId(2), inA);
    EXPECT_EQ(w.cbFrame->currentText(), "Fixture (127.0.0.1)");
    EXPECT_TRUE(fills(*w.zolXY)) << w.zolXY->DefaultColWidth() << "x" << w.zolXY->DefaultRowHeight();
    for (const QSize size : {QSize(1200, 900), QSize(800, 700)}) {
      w.resize(size);
      EXPECT_TRUE(QTest::qWaitFor([&] { return w.size() == size && fills(*w.zolXY); }))
          << size.width() << " " << w.zolXY->DefaultColWidth();
    }
    w.close();
  }
}

// The gain slider's scale: clicking (middle button: straight to the
// point) right over a caption sets the index of that level, and the value
// beside the slider speaks dB.
TEST_F(StartupCrossPointsWindow, TheGainScaleStandsUnderItsIndexes) {
  TfmCrossPoints w(*f.book);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ClickCell(w, inA, outPlain);
  w.btEditData->click();
  ASSERT_TRUE(w.Editing());
  EXPECT_EQ(w.lbGain->text(), "0.0 dB");
  const std::vector<std::pair<QString, int>> marks = {{"-\u221E", 0}, {"-50", 2},  {"-40", 9},  {"-30", 16},
                                                      {"-24", 23},    {"-18", 30}, {"-12", 37}, {"-6", 44},
                                                      {"0", 51},      {"6", 58},   {"12", 63}};
  ASSERT_EQ(w.scGain->Labels().size(), marks.size());
  for (size_t i = 0; i < marks.size(); ++i) {
    QLabel* label = w.scGain->Labels()[i];
    EXPECT_EQ(label->text(), marks[i].first);
    const QPoint over(w.tbGain->mapFromGlobal(label->mapToGlobal(label->rect().center())).x(), w.tbGain->height() / 2);
    w.tbGain->setValue(marks[i].second == 51 ? 0 : 51);
    QTest::mouseClick(w.tbGain, Qt::MiddleButton, Qt::NoModifier, over);
    EXPECT_EQ(w.tbGain->value(), marks[i].second) << marks[i].first.toStdString();
    // Each caption clear of the one before it.
    if (i > 0) {
      EXPECT_GE(label->geometry().left() - w.scGain->Labels()[i - 1]->geometry().right(), 3) << i;
    }
  }
  const std::vector<std::pair<int, QString>> levels = {{0, "-\u221E dB"}, {1, "-60.0 dB"}, {44, "-6.0 dB"},
                                                       {51, "0.0 dB"},    {52, "0.9 dB"},  {63, "12.0 dB"}};
  for (const auto& [index, text] : levels) {
    w.tbGain->setValue(index);
    EXPECT_EQ(w.lbGain->text(), text) << index;
  }
}

// Enter and Escape as a person uses them: while editing, Enter is OK and
// Escape ends the edit as Cancel does; browsing, Escape closes the window.
// Closed from the title bar while editing, nothing is stored.
TEST_F(StartupCrossPointsWindow, EnterAndEscapeWhileEditing) {
  {
    TfmCrossPoints w(*f.book);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ClickCell(w, inB, outPlain);
    w.btEditData->click();
    ASSERT_TRUE(w.Editing());
    w.chProtect->setChecked(true);
    w.seProtect->setValue(4);
    w.seProtect->setFocus();
    QTest::keyClick(w.seProtect, Qt::Key_Escape);
    EXPECT_FALSE(w.Editing());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.btEditData->isEnabled());
    EXPECT_EQ(w.zolXY->SelectedCount(), 1);
    EXPECT_TRUE(Stored().empty());

    w.btEditData->click();
    w.chProtect->setChecked(true);
    w.seProtect->setValue(4);
    w.seProtect->setFocus();
    QTest::keyClick(w.seProtect, Qt::Key_Return);
    EXPECT_FALSE(w.Editing());
    EXPECT_EQ(Stored()[std::make_pair(inB, outPlain)], "c0 p4 g51 m-/-");

    QTest::keyClick(w.zolXY, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
  }
  TfmCrossPoints w(*f.book);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ClickCell(w, inA, outMix);
  w.btEditData->click();
  w.chConnect->setChecked(true);
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(Stored().count(std::make_pair(inA, outMix)), 0u);
}

TEST_F(StartupCrossPointsWindow, AFailedSaveSaysSo) {
  f.ExecB("CREATE TRIGGER refuse BEFORE INSERT ON CrossPointsCheck BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  Script().Reset();
  TfmCrossPoints w(*f.book);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ClickCell(w, inA, outMix);
  w.btEditData->click();
  w.chProtect->setChecked(true);
  w.btOK->click();
  EXPECT_FALSE(w.Saved());
  ASSERT_EQ(Script().shown.size(), 1u);
  EXPECT_TRUE(Script().shown[0].text.contains("disk full"));
  EXPECT_TRUE(Stored().empty());
  EXPECT_FALSE(w.zolXY->GetCellByLines(qint16(inA), qint16(outMix)).Connected());
}

}  // namespace
}  // namespace talmaro::test
