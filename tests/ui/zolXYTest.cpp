// The crosspoint grid control driven as an operator drives it: presses,
// drags, Shift, right presses and hovering on an offscreen window, with the
// colours read back from grabbed images, and the rules of selection, take,
// protect and the operations by line id as tables of cases.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <map>

#include "ui/zolXY.h"

namespace talmaro::test {
namespace {

// The tests share one fixture that owns a live TzolXY. SetUp builds a small grid, and tests that
// run a table of cases call Make again for a fresh one per case, so no state leaks between rows.
// Input goes in as mouse events sent straight to the viewport, or as direct calls to the grid's
// setters, while owner callbacks are lambdas that record into locals of the test. Results come
// back through three channels that are checked against one another: the flags on the cells, the
// grid's own count of selected cells, and pixels of a grabbed image.
constexpr int kCell = 30;
// Serves as both the width of the header column and the height of the header row. Positions in the
// tests build on it: the first shown inner cell starts at 61, after the header and a one-pixel
// line.
constexpr int kHead = 60;

// A grid of outputs 201.. on the columns and inputs 101.. on the rows.
class XYGridTest : public ::testing::Test {
 protected:
  // The counts include the header column and header row, so the inner cells are columns 1 to 4 and
  // rows 1 to 5.
  void SetUp() override { Make(5, 6); }

  // Replacing the grid destroys the previous one together with its callbacks, so a test that calls
  // this must assign its callbacks again and fetch its cells anew. The ASSERT at the end needs a
  // void function, and a failure there leaves this helper but not the calling test.
  void Make(int cols, int rows) {
    grid = std::make_unique<TzolXY>();
    // Without bars the viewport keeps its full size, so the cells reached by the tests stay in
    // view. The scrolling test switches both policies back.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->Colors.Color = QColor(230, 230, 230);  // apart from OverCellColor
    // Counts come before captions and line ids, because changing a count clears the header
    // captions along with the other cell states.
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    grid->SetDefaultColWidth(kCell);
    grid->SetDefaultRowHeight(kCell);
    grid->SetFirstColSize(kHead);
    grid->SetFirstRowSize(kHead);
    for (int c = 1; c < cols; ++c) {
      // A cell is a handle into the grid, not a snapshot: setting through this local copy changes
      // the grid's cell, and a handle kept by a test reads later changes.
      TCellStatus h = grid->GetCell(c, 0);
      h.SetCaption(QStringLiteral("OUT%1").arg(c));
      h.SetLineId(qint16(200 + c));
    }
    for (int r = 1; r < rows; ++r) {
      TCellStatus h = grid->GetCell(0, r);
      h.SetCaption(QStringLiteral("IN%1").arg(r));
      h.SetLineId(qint16(100 + r));
    }
    // Lookups by line id use an index that does not follow SetLineId, so it has to be built after
    // the ids are set. A test that alters an id calls this again.
    grid->BuildLineIndex();
    // Each cell takes its size plus one pixel of grid line. For 5 by 6 this gives 60 + 5 * 31 + 40
    // = 255 wide and 60 + 6 * 31 + 40 = 286 high, which leaves spare room, as the count already
    // includes the header.
    grid->resize(kHead + cols * (kCell + 1) + 40, kHead + rows * (kCell + 1) + 40);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
  }

  // The rectangle is in viewport coordinates, the same system the mouse events and the grabbed
  // image use.
  QPoint Centre(int col, int row) const { return grid->CellRect(col, row).center(); }

  // The two button arguments differ: the first is the button that caused the event, the second the
  // buttons held once it has happened. A release therefore passes no held button, and a move
  // during a drag passes no cause but a held left button.
  void Send(QEvent::Type type, int col, int row, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint local = Centre(col, row);
    QMouseEvent ev(type, QPointF(local), QPointF(grid->viewport()->mapToGlobal(local)), button, buttons, mods);
    // Delivery is synchronous, so the grid has handled the event when this returns and the next
    // line may check the result. The event stays owned by the caller, which is why it can live on
    // the stack.
    QApplication::sendEvent(grid->viewport(), &ev);
  }
  void Press(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, col, row, Qt::LeftButton, Qt::LeftButton, mods);
  }
  void Release(int col, int row) { Send(QEvent::MouseButtonRelease, col, row, Qt::LeftButton, Qt::NoButton); }
  void Click(int col, int row) {
    Press(col, row);
    Release(col, row);
  }
  // No button is held, so the grid sees plain pointer movement and no drag.
  void Hover(int col, int row) { Send(QEvent::MouseMove, col, row, Qt::NoButton, Qt::NoButton); }
  void Drag(int fromCol, int fromRow, int toCol, int toRow, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Press(fromCol, fromRow, mods);
    Send(QEvent::MouseMove, toCol, toRow, Qt::NoButton, Qt::LeftButton, mods);
    Release(toCol, toRow);
  }

  // The colour at a point of the cell: its centre, or 3 pixels in from its
  // top-left corner (clear of texts and marks).
  QColor ColourAt(int col, int row, bool centre = true) {
    // Grabbing paints the viewport afresh into an image. Viewport coordinates are then used
    // directly as image pixels, which relies on a device pixel ratio of 1.
    const QImage img = grid->viewport()->grab().toImage();
    const QRect r = grid->CellRect(col, row);
    return img.pixelColor(centre ? r.center() : r.topLeft() + QPoint(3, 3));
  }

  // The last argument of SetCellConnected is the new state. The connection is made first and its
  // priority set separately, where 255 stands for none and reads back as -1.
  void Connect(int col, int row, int connectPriority = 0) {
    grid->SetCellConnected(col, row, false, true);
    grid->SetCellConnectPriority(col, row, connectPriority);
  }

  // Collects by the cells' flags, column by column, so expected lists must be written in that
  // order. It is independent of SelectedCount, which counts the grid's list: a flag set directly
  // by the owner shows up here, and comparing both finds a list and flags that have drifted apart.
  std::vector<std::pair<int, int>> Selected() const {
    std::vector<std::pair<int, int>> out;
    for (int c = 1; c < grid->ColCount(); ++c)
      for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->GetCell(c, r).Selected()) out.emplace_back(c, r);
    return out;
  }

  // Callbacks capture locals of a test by reference, and those locals are gone before the fixture
  // destroys the last grid. A callback run from the grid's destructor would touch dead variables.
  std::unique_ptr<TzolXY> grid;
};

using Cells = std::vector<std::pair<int, int>>;

// --------------------------------------------------------------- colours

struct ColourCase {
  // Printed when a case fails, but also read by the test: a name that starts with "protected" has
  // protection added to its cell.
  const char* name;
  // Runs on a freshly made grid, before protection and hovering are applied.
  std::function<void(TzolXY&)> setup;
  int col, row;
  bool hover;
  // False samples near the corner instead, for headers, whose centre may hold text, and for a cell
  // whose centre is covered by a mark.
  bool centre;
  // A pointer to a member, so the table can name a colour before the grid exists. It is resolved
  // against the current grid, which keeps the changed free-cell colour from Make in force.
  QColor TXYColors::*expected;
};

// A row label wider than its header cell keeps its start in view (the end
// is elided), as a shorter one stays right-aligned: a name of any length
// is recognised by its beginning, never shown by its last characters.
TEST_F(XYGridTest, ALongRowLabelKeepsItsStartInView) {
  struct Case {
    const char* what;
    QString caption;
    bool inkAtTheLeft;  // text drawn in the header cell's first pixels
  };
  // The blanks separate two letters so widely that one header cell cannot show both. Ink at the
  // left edge must then be the first letter; a right-aligned drawing would leave that edge blank.
  const QString spaces(400, QLatin1Char(' '));
  for (const Case& c :
       {Case{"a short label, right-aligned", QStringLiteral("W"), false},
        Case{"a label far wider than its cell", QStringLiteral("W") + spaces + QStringLiteral("W"), true}}) {
    SCOPED_TRACE(c.what);
    grid->GetCell(0, 2).SetCaption(c.caption);
    grid->Repaint();
    const QImage img = grid->viewport()->grab().toImage();
    const QRect header = grid->CellRect(0, 2);
    // One pixel inside the corner is taken as bare background, and a pixel of another colour in
    // the scanned area counts as text.
    const QColor background = img.pixelColor(header.topLeft() + QPoint(1, 1));
    bool ink = false;
    // Scans 11 pixel columns of a header 60 wide, leaving out the rows next to the border so that
    // a grid line is not mistaken for text.
    for (int x = header.left() + 1; x < header.left() + 12; ++x)
      for (int y = header.top() + 2; y < header.bottom() - 1; ++y) ink = ink || img.pixelColor(x, y) != background;
    EXPECT_EQ(ink, c.inkAtTheLeft);
  }
  // A caption of 1,048,576 letters has to come back shorter than 50 characters for a width of 50,
  // so the text handed to drawing is bounded by the cell and not by the caption.
  EXPECT_LT(TzolXY::DrawnCaption(QString(1 << 20, QLatin1Char('x')), grid->fontMetrics(), 50).size(), 50);
}

// Cell (2,2) and its two headers, (2,0) and (0,2), are the subjects of the whole table. A new grid
// per case matters here, since line styles and preview mode would otherwise colour the cases that
// follow.
TEST_F(XYGridTest, CellColoursInEveryMode) {
  // The returned function holds the priority by value, because it runs long after this factory has
  // ended. A new grid has user priority 0: a connection of priority 0 gets the ordinary colour, 5
  // the higher-priority one, and 255 counts as -1 and is ordinary again.
  auto connected = [](int cp) {
    return [cp](TzolXY& g) {
      g.SetCellConnected(2, 2, false, true);
      g.SetCellConnectPriority(2, 2, cp);
    };
  };
  // For a connected cell one styled line is enough to change the colour, as the cases with a
  // single multiplexer row or data column show. The tints of unconnected cells are tested with
  // both lines styled.
  auto styles = [](quint8 rowStyle, quint8 colStyle, bool connect) {
    return [=](TzolXY& g) {
      g.GetCell(0, 2).SetLineStyle(rowStyle);
      g.GetCell(2, 0).SetLineStyle(colStyle);
      if (connect) g.SetCellConnected(2, 2, false, true);
    };
  };
  // The second argument of Select is the release mark: false chooses the cell, true marks it to be
  // disconnected by the next take.
  auto select = [](TzolXY& g) { g.Select(g.GetCell(2, 2), false); };
  // Preview mode gives the colours other roles: a connected cell takes the selected colour, a cell
  // selected but not connected the disconnected one, and a free cell keeps its plain colour even
  // under the pointer.
  const std::vector<ColourCase> cases = {
      {"free cell", [](TzolXY&) {}, 2, 2, false, true, &TXYColors::Color},
      {"selected", select, 2, 2, false, true, &TXYColors::SelectedColor},
      {"connected", connected(0), 2, 2, false, true, &TXYColors::ConnectedColor},
      {"connected by a higher priority", connected(5), 2, 2, false, true, &TXYColors::UpperPriorityColor},
      {"connected, none read as -1", connected(255), 2, 2, false, true, &TXYColors::ConnectedColor},
      {"connected and selected for release",
       [](TzolXY& g) {
         g.SetCellConnected(2, 2, false, true);
         g.Select(g.GetCell(2, 2), true);
       },
       2, 2, false, true, &TXYColors::DisconnectedColor},
      {"connected, multiplexer row", styles(TzolXY::lsMultiplexer, TzolXY::lsNone, true), 2, 2, false, true,
       &TXYColors::ConnectedMpxColor},
      {"connected, data column", styles(TzolXY::lsNone, TzolXY::lsData, true), 2, 2, false, true,
       &TXYColors::ConnectedEthernetColor},
      {"both multiplexer lines", styles(TzolXY::lsMultiplexer, TzolXY::lsMultiplexer, false), 2, 2, false, true,
       &TXYColors::ColorMpxBack},
      {"both data lines", styles(TzolXY::lsData, TzolXY::lsData, false), 2, 2, false, true,
       &TXYColors::ColorEthernetBack},
      {"hovered", [](TzolXY&) {}, 2, 2, true, true, &TXYColors::OverCellColor},
      {"hovered and selected", select, 2, 2, true, true, &TXYColors::SelectedOverCellColor},
      {"hovered, connected", connected(0), 2, 2, true, true, &TXYColors::ConnectedOverCellColor},
      {"hovered, connected, selected",
       [](TzolXY& g) {
         g.SetCellConnected(2, 2, false, true);
         g.Select(g.GetCell(2, 2), true);
       },
       2, 2, true, true, &TXYColors::DisconnectedOverCellColor},
      {"preview: connected",
       [](TzolXY& g) {
         g.SetPreviewConnections(true);
         g.SetCellConnected(2, 2, false, true);
       },
       2, 2, false, true, &TXYColors::SelectedColor},
      {"preview: connected, selected and hovered",
       [](TzolXY& g) {
         g.SetPreviewConnections(true);
         g.SetCellConnected(2, 2, false, true);
         g.Select(g.GetCell(2, 2), false);
       },
       2, 2, true, true, &TXYColors::OverCellColor},
      {"preview: selected, not connected",
       [](TzolXY& g) {
         g.SetPreviewConnections(true);
         g.Select(g.GetCell(2, 2), false);
       },
       2, 2, false, true, &TXYColors::DisconnectedColor},
      {"preview: free cell", [](TzolXY& g) { g.SetPreviewConnections(true); }, 2, 2, true, true, &TXYColors::Color},
      {"protected: brush beside the mark", connected(0), 2, 2, false, false, &TXYColors::ConnectedColor},
      {"column header", [](TzolXY&) {}, 2, 0, false, false, &TXYColors::OverCellLineColor},
      {"row header of a multiplexer line", [](TzolXY& g) { g.GetCell(0, 2).SetLineStyle(TzolXY::lsMultiplexer); }, 0, 2,
       false, false, &TXYColors::OverCellLineMpxColor},
      {"column header of a data line", [](TzolXY& g) { g.GetCell(2, 0).SetLineStyle(TzolXY::lsData); }, 2, 0, false,
       false, &TXYColors::OverCellLineEthernetColor},
      {"disabled header", [](TzolXY& g) { g.GetCell(2, 0).SetEnabled(false); }, 2, 0, false, false,
       &TXYColors::DisabledLineColor},
      {"hovered header", [](TzolXY&) {}, 2, 0, true, false, &TXYColors::SelectedLineColor},
      {"hovered disabled header", [](TzolXY& g) { g.GetCell(2, 0).SetEnabled(false); }, 2, 0, true, false,
       &TXYColors::SelectedLineColor},
      {"connected header", connected(0), 2, 0, false, false, &TXYColors::ConnectedColor},
      {"hovered connected header", connected(0), 0, 2, true, false, &TXYColors::ConnectedOverCellColor},
      {"hovered connected multiplexer header",
       [](TzolXY& g) {
         // A header cannot be connected directly, as SetCellConnected ignores header positions. It
         // lights up through the connected cell in its line, and its own line style then picks the
         // colour.
         g.GetCell(2, 0).SetLineStyle(TzolXY::lsMultiplexer);
         g.SetCellConnected(2, 2, false, true);
       },
       2, 0, true, false, &TXYColors::ConnectedOverCellMpxColor},
      {"hovered connected data header",
       [](TzolXY& g) {
         g.GetCell(0, 2).SetLineStyle(TzolXY::lsData);
         g.SetCellConnected(2, 2, false, true);
       },
       0, 2, true, false, &TXYColors::ConnectedOverCellEthernetColor},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    Make(5, 6);
    c.setup(*grid);
    // This is a starts-with test on the case's name. Protection is added after the setup, so the
    // brush must still show the connected colour beside the mark.
    if (std::string(c.name).rfind("protected", 0) == 0) grid->SetCellProtect(2, 2, 3);
    // Hovering comes last, so the grid computes the hovered look from the finished state.
    if (c.hover) Hover(c.col, c.row);
    EXPECT_EQ(ColourAt(c.col, c.row, c.centre), grid->Colors.*c.expected);
  }
}

TEST_F(XYGridTest, ProtectAndConflictMarksAndMarkBoxAreDrawn) {
  Connect(2, 2);
  grid->SetCellProtect(2, 2, 3);
  // The mark covers the centre of the cell; the brush shows around it.
  EXPECT_NE(ColourAt(2, 2, true), grid->Colors.ConnectedColor);
  EXPECT_EQ(ColourAt(2, 2, false), grid->Colors.ConnectedColor);
  // Setting a flag through the cell changes only the state here, so the visible part is repainted
  // explicitly before the colour is read.
  grid->GetCell(3, 3).SetConflict(true);
  grid->RepaintVisible();
  EXPECT_NE(ColourAt(3, 3, true), grid->Colors.Color);

  // The yellow box at the end of a marked header's text.
  grid->GetCell(0, 3).SetMark(true);
  grid->GetCell(3, 0).SetMark(true);
  const QImage img = grid->viewport()->grab().toImage();
  const QRect row = grid->CellRect(0, 3);
  const QRect col = grid->CellRect(3, 0);
  // The box sits at the far end of each header: 8 pixels from the right edge for a row, 8 from the
  // bottom for a column. With headers of 60 that is an offset of 52. The last check, near the
  // opposite corner, shows that the header as a whole is not yellow.
  EXPECT_EQ(img.pixelColor(row.x() + row.width() - 8, row.center().y()), QColor(255, 255, 0));
  EXPECT_EQ(img.pixelColor(col.center().x(), col.y() + col.height() - 8), QColor(255, 255, 0));
  EXPECT_NE(img.pixelColor(row.x() + 3, row.y() + 3), QColor(255, 255, 0));
}

TEST_F(XYGridTest, ReplacedPicturesGetFuchsiaTransparent) {
  QPixmap pm(16, 10);
  // Pure fuchsia acts as the transparent colour of a replaced picture, so a picture filled with it
  // must leave nothing visible.
  pm.fill(QColor(255, 0, 255));
  grid->SetProtectBitmap(pm);
  Connect(2, 2);
  // Priority 0 already means protected; the unprotected state is -1.
  grid->SetCellProtect(2, 2, 0);
  // An all-fuchsia mark leaves the brush visible.
  EXPECT_EQ(ColourAt(2, 2, true), grid->Colors.ConnectedColor);
}

// ------------------------------------------------------------- selection

struct SelectCase {
  const char* name;
  bool connected;
  // Applied only when the case is connected. 255 is the stored form of no priority.
  int connectPriority;
  // Minus one leaves the cell unprotected.
  int protectPriority;
  int priority;
  int col, row;
  bool selected;
};

// A connected cell may be selected while its connect priority does not exceed the user's: 3
// against 3 passes, 4 against 3 is refused, and no priority counts as -1 and passes. Direct
// selection and a mouse press must obey the same rule, so each case runs both ways.
TEST_F(XYGridTest, SelectUnderPriorities) {
  const std::vector<SelectCase> cases = {
      {"free cell", false, 255, -1, 0, 2, 2, true},
      {"connected at the user's priority", true, 3, -1, 3, 2, 2, true},
      {"connected above the user's priority", true, 4, -1, 3, 2, 2, false},
      {"connected with no priority (-1)", true, 255, -1, 0, 2, 2, true},
      {"protected above the user's priority (only a take checks)", false, 255, 9, 0, 2, 2, true},
      {"row header", false, 255, -1, 9, 0, 2, false},
      {"column header", false, 255, -1, 9, 2, 0, false},
      {"corner", false, 255, -1, 9, 0, 0, false},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool byPress : {false, true}) {
      Make(5, 6);
      grid->SetPriority(c.priority);
      if (c.connected) Connect(c.col, c.row, c.connectPriority);
      grid->SetCellProtect(c.col, c.row, c.protectPriority);
      if (byPress)
        Click(c.col, c.row);
      else
        EXPECT_EQ(grid->Select(grid->GetCell(c.col, c.row), false), c.selected);
      // A press has no return value, so for that way the flag and the count carry the whole check.
      EXPECT_EQ(grid->GetCell(c.col, c.row).Selected(), c.selected);
      EXPECT_EQ(grid->SelectedCount(), c.selected ? 1 : 0);
    }
  }
  // A cell in the list answers its state and is not added twice.
  Make(5, 6);
  TCellStatus cell = grid->GetCell(1, 1);
  EXPECT_TRUE(grid->Select(cell, false));
  EXPECT_TRUE(grid->Select(cell, true));
  // Asking for a release mark on a cell that is already chosen does not convert the choice; the
  // call merely answers that the cell is selected.
  EXPECT_FALSE(cell.MarkedForRelease());
  EXPECT_EQ(grid->SelectedCount(), 1);
  // A press toggles.
  Click(1, 1);
  // The handle was fetched before the click and still sees the new state, since it reads through
  // to the grid.
  EXPECT_FALSE(cell.Selected());
  EXPECT_EQ(grid->SelectedCount(), 0);
}

TEST_F(XYGridTest, SelectedAndStatusEventsFollowEveryFlagChange) {
  int selectedAny = 0;
  std::vector<std::pair<int, int>> changed;
  grid->OnSelectedAny = [&](TzolXY* g) {
    EXPECT_EQ(g, grid.get());
    ++selectedAny;
  };
  grid->OnCellStatusChanged = [&](TCellStatus c) { changed.emplace_back(c.Col(), c.Row()); };
  Click(2, 3);
  EXPECT_EQ(selectedAny, 1);
  grid->SetCellConnected(1, 1, false, true);  // the cell and both headers
  EXPECT_EQ(selectedAny, 1);
  // The first entry comes from the click, the rest from the connection: the cell itself, then its
  // column header, then its row header. The headers report because their connected counts rise
  // from 0 to 1.
  EXPECT_EQ(changed, (Cells{{2, 3}, {1, 1}, {1, 0}, {0, 1}}));
  grid->GetCell(1, 1).SetConnected(true);  // unchanged: no event
  EXPECT_EQ(changed.size(), 4u);
}

// One source per destination, as the owner runs it on every click in a
// column that does not mix.
struct ColumnCase {
  const char* name;
  // Decides whether the old source may be marked for release: 2 against a user priority of 2 is
  // allowed, 3 is refused.
  int sourceConnectPriority;
  // Minus one is unprotected. From 0 upwards the source blocks a new choice in its column, however
  // the value compares with the user's priority.
  int sourceProtectPriority;
  int priority;
  // Row 1 is the connected source itself. For that row the two expectations below are not read, as
  // the test then takes another branch.
  int pressRow;
  bool pressedSelected;
  // Expects both the selected flag and the release mark on the old source.
  bool sourceMarked;
};

TEST_F(XYGridTest, SelectInColumnKeepsOneSourcePerDestination) {
  const std::vector<ColumnCase> cases = {
      {"free source: marked for release", 2, -1, 2, 3, true, true},
      {"source of a higher priority: refused", 3, -1, 2, 3, false, false},
      {"protected source, low protect priority: refused", 0, 0, 5, 3, false, false},
      {"protected source, high protect priority: refused", 0, 9, 5, 3, false, false},
      {"protected source pressed itself with enough priority", 0, 4, 5, 1, false, false},
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.name);
    Make(5, 6);
    grid->SetPriority(c.priority);
    Connect(2, 1, c.sourceConnectPriority);
    grid->SetCellProtect(2, 1, c.sourceProtectPriority);
    // The grid reports the press and the owner applies the rule through SelectInColumn: the old
    // source gets its release mark, or, if it may not be released, the fresh choice is dropped
    // again. Columns whose header allows mixing skip this, which a new grid's headers do not.
    grid->OnCellClick = [&](TCellStatus cell, const QRect& rect) {
      EXPECT_EQ(rect, grid->CellRect(cell.Col(), cell.Row()));
      if (!grid->GetCell(cell.Col(), 0).MixAllowed()) grid->SelectInColumn(cell.Col(), cell.Row());
    };
    Click(2, c.pressRow);
    if (c.pressRow != 1) {
      EXPECT_EQ(grid->GetCell(2, c.pressRow).Selected(), c.pressedSelected);
      EXPECT_EQ(grid->GetCell(2, 1).Selected(), c.sourceMarked);
      EXPECT_EQ(grid->GetCell(2, 1).MarkedForRelease(), c.sourceMarked);
      if (c.sourceMarked) {
        EXPECT_EQ(ColourAt(2, 1), grid->Colors.DisconnectedColor);
      }
    } else {
      // Pressing the protected source itself selects it ...
      EXPECT_TRUE(grid->GetCell(2, 1).Selected());
      // ... but a take without OverrideProtection drops it, unreported.
      bool reported = false;
      grid->OnConnectSelectedCells = [&](const TCellStatusList&) { reported = true; };
      // The user's priority 5 exceeds the protection 4, yet the take changes nothing, because
      // override is off. The cell stays connected, loses its selection, and the owner is not
      // called.
      grid->TakeSelected();
      EXPECT_FALSE(reported);
      EXPECT_TRUE(grid->GetCell(2, 1).Connected());
      EXPECT_FALSE(grid->GetCell(2, 1).Selected());
    }
  }
  // A second press in the column moves the choice; the release mark stays.
  Make(5, 6);
  Connect(2, 1);
  grid->OnCellClick = [&](TCellStatus cell, const QRect&) { grid->SelectInColumn(cell.Col(), cell.Row()); };
  Click(2, 3);
  Click(2, 4);
  // Row 3 has given way to row 4, while row 1 keeps the mark it got on the first click.
  EXPECT_EQ(Selected(), (Cells{{2, 1}, {2, 4}}));
  // Pressing the chosen cell again drops it and the release mark with it.
  Click(2, 4);
  EXPECT_EQ(Selected(), Cells{});
  EXPECT_EQ(grid->SelectedCount(), 0);
}

// ------------------------------------------------------------- requests

TEST_F(XYGridTest, TakeConnectsTheChoiceAndReleasesTheOldSourceInOneList) {
  // The source's priority equals the user's, set on the next line, which is just enough for it to
  // be marked for release.
  Connect(2, 1, 1);
  grid->SetPriority(1);
  grid->OnCellClick = [&](TCellStatus cell, const QRect&) { grid->SelectInColumn(cell.Col(), cell.Row()); };
  // This click puts two cells in the selection list: the pressed (2,3) and after it the old source
  // (2,1). The next click appends (4,5).
  Click(2, 3);
  Click(4, 5);

  std::vector<std::string> log;
  // Runs ahead of the connection changes, with painting already suspended.
  grid->BeforeTakeAll = [&](TzolXY* g) {
    log.push_back("before");
    EXPECT_TRUE(g->NoPaint());
  };
  grid->OnConnection = [&](TCellStatus c, bool on) {
    log.push_back(QStringLiteral("conn %1,%2=%3").arg(c.Col()).arg(c.Row()).arg(int(on)).toStdString());
  };
  TCellStatusList taken;
  // The list is copied, but its entries are handles, so the checks below see the cells as they are
  // after the take. It keeps the order of selection, (2,3), (2,1), (4,5), although the cells were
  // processed in reverse.
  grid->OnConnectSelectedCells = [&](const TCellStatusList& l) { taken = l; };
  grid->TakeSelected();

  // Walked from the last selected to the first.
  EXPECT_EQ(log, (std::vector<std::string>{"before", "conn 4,5=1", "conn 2,1=0", "conn 2,3=1"}));
  ASSERT_EQ(taken.size(), 3);
  EXPECT_TRUE(taken[0] == grid->GetCell(2, 3));
  EXPECT_TRUE(taken[0].Connected());
  EXPECT_FALSE(taken[1].Connected());
  EXPECT_TRUE(taken[2].Connected());
  for (const TCellStatus& c : taken) EXPECT_FALSE(c.Selected());
  EXPECT_EQ(grid->SelectedCount(), 0);
  EXPECT_FALSE(grid->NoPaint());
  // Headers follow their rows and columns.
  EXPECT_TRUE(grid->GetCell(2, 0).Connected());
  EXPECT_FALSE(grid->GetCell(0, 1).Connected());
  EXPECT_TRUE(grid->GetCell(0, 3).Connected());
  EXPECT_TRUE(grid->GetCell(0, 5).Connected());
  // Outside a take no connection event is raised.
  log.clear();
  grid->SetCellConnected(3, 3, false, true);
  EXPECT_TRUE(log.empty());
}

// A protected cell passes a take only when override is on and the user's priority reaches the
// protection: 5 against 5 passes, 4 against 5 does not, and 9 against 0 fails without override.
TEST_F(XYGridTest, TakeUnderProtection) {
  struct Case {
    const char* name;
    bool overrideProtection;
    int priority;
    int protectPriority;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"unprotected", false, 0, -1, true},
      {"protected, no override", false, 9, 0, false},
      {"protected, override with enough priority", true, 5, 5, true},
      {"protected, override without enough priority", true, 4, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(5, 6);
    grid->SetOverrideProtection(c.overrideProtection);
    grid->SetPriority(c.priority);
    Connect(3, 2);
    grid->SetCellProtect(3, 2, c.protectPriority);
    // Selection succeeds in every case of the table, since protection is checked at the take and
    // not here.
    ASSERT_TRUE(grid->Select(grid->GetCell(3, 2), false));
    int reports = 0;
    grid->OnConnectSelectedCells = [&](const TCellStatusList& l) {
      ++reports;
      EXPECT_EQ(l.size(), 1);
    };
    grid->TakeSelected();
    // A take that changes nothing makes no report at all, rather than reporting an empty list.
    EXPECT_EQ(reports, c.taken ? 1 : 0);
    // Taking a chosen cell flips its connection, so a connected cell is disconnected by a
    // successful take. The selection is cleared whatever the outcome.
    EXPECT_EQ(grid->GetCell(3, 2).Connected(), !c.taken);
    EXPECT_EQ(grid->SelectedCount(), 0);
  }
}

TEST_F(XYGridTest, TakeEndsCleanlyWhenTheOwnerFails) {
  Click(1, 1);
  // The exception passes through TakeSelected to the caller. On the way out painting must be
  // enabled again, the selection emptied and the take flag lowered, or the grid would stay frozen
  // or raise events at the wrong time.
  grid->OnConnectSelectedCells = [](const TCellStatusList&) { throw std::runtime_error("owner failed"); };
  EXPECT_THROW(grid->TakeSelected(), std::runtime_error);
  EXPECT_FALSE(grid->NoPaint());
  EXPECT_EQ(grid->SelectedCount(), 0);
  // The take flag is down: no connection event outside a take.
  bool raised = false;
  grid->OnConnection = [&](TCellStatus, bool) { raised = true; };
  grid->SetCellConnected(2, 2, false, true);
  EXPECT_FALSE(raised);
  // The cell is in no list any more: it can be selected again.
  EXPECT_TRUE(grid->Select(grid->GetCell(1, 1), false));
}

// Protection toggles with the user's priority 5 as the new value: -1 becomes 5, while 5 and 2
// become -1. The 6 lies above the user's priority and is left alone.
TEST_F(XYGridTest, ProtectTogglesUnderPriority) {
  grid->SetPriority(5);
  grid->SetCellProtect(1, 1, -1);
  grid->SetCellProtect(1, 2, 5);
  grid->SetCellProtect(1, 3, 6);
  grid->SetCellProtect(1, 4, 2);
  grid->GetCell(1, 0).SetMixAllowed(true);
  for (int r = 1; r <= 4; ++r) ASSERT_TRUE(grid->Select(grid->GetCell(1, r), false));
  std::vector<std::pair<int, int>> events;
  bool before = false;
  grid->BeforeProtect = [&](TzolXY*) { before = true; };
  grid->OnProtectCell = [&](TCellStatus c, int value) { events.emplace_back(c.Row(), value); };
  TCellStatusList reported;
  grid->OnProtectSelectedCells = [&](const TCellStatusList& l) { reported = l; };
  grid->ProtectSelected();
  EXPECT_TRUE(before);
  // From the last selected to the first; the higher protection stays, unreported.
  EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{4, -1}, {2, -1}, {1, 5}}));
  ASSERT_EQ(reported.size(), 3);
  EXPECT_EQ(grid->GetCell(1, 1).ProtectPriority(), 5);
  EXPECT_EQ(grid->GetCell(1, 2).ProtectPriority(), -1);
  EXPECT_EQ(grid->GetCell(1, 3).ProtectPriority(), 6);
  EXPECT_EQ(grid->GetCell(1, 4).ProtectPriority(), -1);
  // The refused cell is deselected as well, so no remnant is left for the next operation.
  EXPECT_EQ(grid->SelectedCount(), 0);
  EXPECT_EQ(Selected(), Cells{});

  // A selection with nothing to change reports nothing.
  int reports = 0;
  grid->OnProtectSelectedCells = [&](const TCellStatusList&) { ++reports; };
  // This cell's protection of 6 is above the user's 5, so nothing changes and the owner's callback
  // must not run, not even with an empty list.
  ASSERT_TRUE(grid->Select(grid->GetCell(1, 3), false));
  grid->ProtectSelected();
  EXPECT_EQ(reports, 0);
}

TEST_F(XYGridTest, ProtectLeavesTheReleaseMarkOfAOneSourceColumn) {
  Connect(2, 1);
  grid->OnCellClick = [&](TCellStatus cell, const QRect&) { grid->SelectInColumn(cell.Col(), cell.Row()); };
  // Leaves two selected cells: the choice in row 3 and the old source in row 1, selected only to
  // be released. Protecting must reach the choice alone.
  Click(2, 3);
  ASSERT_EQ(Selected(), (Cells{{2, 1}, {2, 3}}));
  TCellStatusList reported;
  grid->OnProtectSelectedCells = [&](const TCellStatusList& l) { reported = l; };
  grid->ProtectSelected();
  ASSERT_EQ(reported.size(), 1);
  EXPECT_TRUE(reported[0] == grid->GetCell(2, 3));
  EXPECT_EQ(grid->GetCell(2, 1).ProtectPriority(), -1);
  // The value written is the user's priority, which is 0 on a new grid.
  EXPECT_EQ(grid->GetCell(2, 3).ProtectPriority(), 0);
}

// -------------------------------------------------------- states by line

// The editors' reload: clearing takes every connection and selection
// (headers too) and leaves protection; unprotecting takes every
// protection and marks the cells it changed.
TEST_F(XYGridTest, ClearingConnectionsAndProtectionLeavesNothingBehind) {
  Connect(1, 1);
  Connect(3, 4, 2);
  grid->SetCellProtect(2, 2, 4);
  grid->SetCellProtect(3, 4, 0);
  ASSERT_TRUE(grid->Select(grid->GetCell(4, 5), false));
  ASSERT_TRUE(grid->Select(grid->GetCell(2, 2), true));
  grid->ClearConnections();
  EXPECT_EQ(grid->SelectedCount(), 0);
  EXPECT_EQ(Selected(), Cells{});
  // Starts at 0 so that the headers are checked too.
  for (int c = 0; c < grid->ColCount(); ++c)
    for (int r = 0; r < grid->RowCount(); ++r) {
      SCOPED_TRACE(testing::Message() << c << "," << r);
      EXPECT_FALSE(grid->GetCell(c, r).Connected());
    }
  EXPECT_EQ(grid->GetCell(2, 2).ProtectPriority(), 4);
  EXPECT_EQ(grid->GetCell(3, 4).ProtectPriority(), 0);
  // Connecting again counts from nothing: the headers follow the one cell.
  grid->SetCellConnected(1, 1, false, true);
  // A header count left over from before the clearing would show here: it would go from 1 to 2 and
  // back to 1, and the header would stay lit.
  grid->SetCellConnected(1, 1, false, false);
  EXPECT_FALSE(grid->GetCell(1, 0).Connected());
  EXPECT_FALSE(grid->GetCell(0, 1).Connected());

  // Lowers the flags raised by the steps above, so that those found later come from UnprotectAll.
  // Cell (1,1) has no protection and serves as the control.
  for (auto [c, r] : Cells{{2, 2}, {3, 4}, {1, 1}}) grid->GetCell(c, r).SetChanged(false);
  grid->UnprotectAll();
  for (int c = 1; c < grid->ColCount(); ++c)
    for (int r = 1; r < grid->RowCount(); ++r) EXPECT_EQ(grid->GetCell(c, r).ProtectPriority(), -1);
  EXPECT_TRUE(grid->GetCell(2, 2).Changed());
  EXPECT_TRUE(grid->GetCell(3, 4).Changed());
  EXPECT_FALSE(grid->GetCell(1, 1).Changed()) << "an unprotected cell is left as it was";
}

TEST_F(XYGridTest, OperationsByLinesReachEveryHeaderWithTheLineId) {
  // Rows 1 and 3 show the same input, columns 2 and 4 the same output.
  grid->GetCell(0, 3).SetLineId(101);
  grid->GetCell(4, 0).SetLineId(202);
  grid->BuildLineIndex();

  std::vector<std::pair<int, int>> connections;
  // SetConnectionByLines raises this event by itself, outside a take, unlike SetCellConnected.
  grid->OnConnection = [&](TCellStatus c, bool) { connections.emplace_back(c.Col(), c.Row()); };
  grid->SetConnectionByLines(101, 202, false, true);
  // Input 101 stands on rows 1 and 3, output 202 on columns 2 and 4, which gives four cells. They
  // are visited row by row, with the columns inside each row.
  EXPECT_EQ(connections, (Cells{{2, 1}, {4, 1}, {2, 3}, {4, 3}}));
  for (auto [c, r] : connections) EXPECT_TRUE(grid->GetCell(c, r).Connected());

  grid->SetConnectPriorityByLines(101, 202, 7);
  for (auto [c, r] : connections) EXPECT_EQ(grid->GetCell(c, r).ConnectPriority(), 7);

  // Protection goes to one cell only.
  grid->SetProtectByLines(101, 202, 3);
  int protectedCells = 0;
  // Counts the matches without fixing which of the four cells gets the protection.
  for (auto [c, r] : connections) protectedCells += grid->GetCell(c, r).ProtectPriority() == 3;
  EXPECT_EQ(protectedCells, 1);

  // Exclusive: a selected cell in a one-source column gives way.
  ASSERT_TRUE(grid->Select(grid->GetCell(3, 2), false));
  ASSERT_TRUE(grid->Select(grid->GetCell(1, 4), false));
  // Input 102 is row 2 and output 203 is column 3, so the connected cell is (3,2), the very one
  // selected in that column. Its selection ends, while the one in column 1 is untouched.
  grid->SetConnectionByLines(102, 203, true, true);
  EXPECT_FALSE(grid->GetCell(3, 2).Selected());
  EXPECT_TRUE(grid->GetCell(1, 4).Selected());
  EXPECT_EQ(grid->SelectedCount(), 1);
  // ... but not in a column that mixes.
  grid->GetCell(1, 0).SetMixAllowed(true);
  // Connects (1,5) in the same column as the selected (1,4). With mixing allowed, the two may
  // stand together.
  grid->SetConnectionByLines(105, 201, true, true);
  EXPECT_TRUE(grid->GetCell(1, 4).Selected());

  // Lookups and unknown ids.
  EXPECT_TRUE(grid->GetCellByLines(102, 203) == grid->GetCell(3, 2));
  EXPECT_TRUE(grid->GetHeaderByLine(203, true) == grid->GetCell(3, 0));
  EXPECT_TRUE(grid->GetHeaderByLine(104, false) == grid->GetCell(0, 4));
  EXPECT_TRUE(grid->GetCellByLines(999, 203).IsNull());
  EXPECT_TRUE(grid->GetHeaderByLine(999, true).IsNull());
  // Emptied so that an event from one of the calls with an unknown id would show. Those calls have
  // to do nothing, even when the other id is valid.
  connections.clear();
  grid->SetConnectionByLines(999, 202, false, true);
  grid->SetConnectionByLines(101, -1, false, true);
  grid->SetProtectByLines(101, 999, 1);
  grid->SetConnectPriorityByLines(999, 999, 1);
  EXPECT_TRUE(connections.empty());
  EXPECT_EQ(grid->GetRowLineId(3), 101);
  EXPECT_EQ(grid->GetColLineId(4), 202);
  // The columns end at 4, so this is one past the end. Out-of-grid positions answer a null cell.
  EXPECT_TRUE(grid->GetCell(5, 0).IsNull());
  EXPECT_TRUE(grid->GetCell(0, -1).IsNull());
}

// Shows what the line lookups build on: entries ordered by signed id, with equal ids next to one
// another. Compared as unsigned, -3 would be 65533 and land behind 32767.
TEST_F(XYGridTest, LineIndexKeysAreSignedAndEqualKeysStaySideBySide) {
  TzolXY::TSortList index;
  const qint16 ids[] = {5, -3, 5, 0, -3, 5, 32767, -32768};
  for (int i = 0; i < 8; ++i) index.Add(ids[i], qint16(i + 1));
  index.Sort();
  std::vector<std::pair<int, int>> items;
  for (int i = 0; i < index.Count(); ++i) items.emplace_back(index.Items(i).LineId, index.Items(i).Pos);
  EXPECT_EQ(items, (Cells{{-32768, 8}, {-3, 2}, {-3, 5}, {0, 4}, {5, 1}, {5, 3}, {5, 6}, {32767, 7}}));
  // Returns the index of the first entry of a run, from where the equal ids follow one after
  // another. Sorted, the three entries for 5 hold indexes 4 to 6. A missing id gives -1.
  EXPECT_EQ(index.FindFirst(5), 4);
  EXPECT_EQ(index.FindFirst(-3), 1);
  EXPECT_EQ(index.FindFirst(4), -1);
}

TEST_F(XYGridTest, HeadersFollowTheirConnectedCounts) {
  grid->SetCellConnected(2, 1, false, true);
  grid->SetCellConnected(2, 3, false, true);
  grid->SetCellConnected(3, 3, false, true);
  // Column 2 falls from two connections to one and its header stays lit; row 1 falls to none and
  // its header goes out.
  grid->SetCellConnected(2, 1, false, false);
  EXPECT_TRUE(grid->GetCell(2, 0).Connected());
  EXPECT_FALSE(grid->GetCell(0, 1).Connected());
  EXPECT_TRUE(grid->GetCell(0, 3).Connected());
  grid->SetCellConnected(2, 3, false, false);
  EXPECT_FALSE(grid->GetCell(2, 0).Connected());
  EXPECT_TRUE(grid->GetCell(0, 3).Connected());
  // Setting a state twice counts once.
  grid->SetCellConnected(3, 3, false, true);
  // One disconnection must be enough after connecting twice. If the repeated call had raised the
  // counts, both headers would still be lit.
  grid->SetCellConnected(3, 3, false, false);
  EXPECT_FALSE(grid->GetCell(3, 0).Connected());
  EXPECT_FALSE(grid->GetCell(0, 3).Connected());
  // Headers and out-of-grid positions are ignored.
  grid->SetCellConnected(0, 2, false, true);
  // Column 9 lies outside a grid of 5 columns; the call has to be a no-op and not write past the
  // cells.
  grid->SetCellConnected(9, 2, false, true);
  grid->SetCellProtect(2, 0, 3);
  grid->SetCellConnectPriority(0, 0, 3);
  EXPECT_FALSE(grid->GetCell(0, 2).Connected());
  EXPECT_EQ(grid->GetCell(2, 0).ProtectPriority(), -1);
}

TEST_F(XYGridTest, ResetCellsClearsEveryState) {
  Connect(1, 1, 4);
  grid->SetCellProtect(1, 1, 2);
  Connect(3, 4, 1);
  grid->Select(grid->GetCell(2, 2), false);
  // Set through the header's own handle, because SetCellConnectPriority ignores headers. It proves
  // that the reset reaches header cells too.
  grid->GetCell(0, 1).SetConnectPriority(3);
  grid->ResetCells();
  for (int c = 0; c < grid->ColCount(); ++c)
    for (int r = 0; r < grid->RowCount(); ++r) {
      const TCellStatus cell = grid->GetCell(c, r);
      EXPECT_FALSE(cell.Connected()) << c << "," << r;
      EXPECT_FALSE(cell.Selected());
      EXPECT_EQ(cell.ConnectPriority(), -1);
      EXPECT_EQ(cell.ProtectPriority(), -1);
    }
  EXPECT_EQ(grid->SelectedCount(), 0);
  EXPECT_FALSE(grid->NoPaint());
  // Counters start from zero again.
  grid->SetCellConnected(1, 1, false, true);
  grid->SetCellConnected(1, 1, false, false);
  EXPECT_FALSE(grid->GetCell(1, 0).Connected());
  // Captions and line ids stay.
  EXPECT_EQ(grid->GetCell(0, 2).Caption(), QStringLiteral("IN2"));
  // The line index survives a reset, so lookups work without building it again.
  EXPECT_TRUE(grid->GetCellByLines(102, 203) == grid->GetCell(3, 2));
}

// The setup program's editors clear the connections in the middle of a drag
// and repaint themselves afterwards; priorities are theirs to keep.
TEST_F(XYGridTest, ClearConnectionsEndsADragAndKeepsPriorities) {
  Connect(1, 1, 4);
  grid->SetCellProtect(1, 1, 2);
  Connect(3, 4, 1);
  grid->Select(grid->GetCell(2, 2), false);
  // Pressed without a release, which leaves the grid in the middle of a drag.
  Press(2, 3);
  ASSERT_TRUE(grid->IsDown());
  grid->ClearConnections();
  EXPECT_FALSE(grid->IsDown());
  EXPECT_FALSE(grid->NoPaint());
  EXPECT_EQ(grid->SelectedCount(), 0);
  for (int c = 0; c < grid->ColCount(); ++c)
    for (int r = 0; r < grid->RowCount(); ++r) {
      EXPECT_FALSE(grid->GetCell(c, r).Connected()) << c << "," << r;
      EXPECT_FALSE(grid->GetCell(c, r).Selected()) << c << "," << r;
    }
  // Here clearing differs from ResetCells, which sets both priorities back to -1.
  EXPECT_EQ(grid->GetCell(1, 1).ConnectPriority(), 4);
  EXPECT_EQ(grid->GetCell(1, 1).ProtectPriority(), 2);
  // The headers' counters start from zero again.
  grid->SetCellConnected(3, 4, false, true);
  grid->SetCellConnected(3, 4, false, false);
  EXPECT_FALSE(grid->GetCell(3, 0).Connected());
  EXPECT_FALSE(grid->GetCell(0, 4).Connected());
}

// Each cell whose connected state changes reports it once, headers
// included; cells that were not connected stay silent, and a grid without
// cells (or with headers only) has nothing to clear.
TEST_F(XYGridTest, ClearConnectionsReportsEachConnectedCellOnce) {
  Connect(1, 1);
  Connect(3, 4);
  Connect(3, 2);
  std::map<std::pair<int, int>, int> calls;
  // Assigned after the connections are made, so their own events are not counted.
  grid->OnCellStatusChanged = [&](TCellStatus cell) { ++calls[{cell.Col(), cell.Row()}]; };
  grid->ClearConnections();
  // Column 3 holds two of the connections, yet its header appears with one call: it reports when
  // its state changes, not once per connection.
  const std::map<std::pair<int, int>, int> expected = {{{1, 1}, 1}, {{1, 0}, 1}, {{0, 1}, 1}, {{3, 4}, 1},
                                                       {{3, 2}, 1}, {{3, 0}, 1}, {{0, 4}, 1}, {{0, 2}, 1}};
  EXPECT_EQ(calls, expected);
  calls.clear();
  grid->ClearConnections();
  EXPECT_TRUE(calls.empty());

  // The sizes are an entirely empty grid and one that consists of the corner cell alone.
  for (const auto& [cols, rows] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}) {
    TzolXY empty;
    empty.SetColCount(cols);
    empty.SetRowCount(rows);
    int fired = 0;
    empty.OnCellStatusChanged = [&](TCellStatus) { ++fired; };
    empty.ClearConnections();
    EXPECT_EQ(fired, 0) << cols;
    EXPECT_EQ(empty.SelectedCount(), 0);
    EXPECT_FALSE(empty.NoPaint());
  }
}

// ------------------------------------------------------- hints and texts

TEST_F(XYGridTest, HintTexts) {
  struct Case {
    bool connected;
    int connectPriority;
    int protectPriority;
    QString hint;
  };
  // The connect line appears only for a connected cell, even if a priority is stored, and the
  // protect line only from 0 upwards. When both apply, a carriage return separates them.
  const std::vector<Case> cases = {
      {true, 5, 7, QStringLiteral("CONNECT PRI.: 5\rPROTECT PRI.: 7")},
      {true, 255, -1, QStringLiteral("CONNECT PRI.: -1")},
      {false, 255, 0, QStringLiteral("PROTECT PRI.: 0")},
      {false, 4, -1, QString()},
  };
  for (const Case& c : cases) {
    Make(5, 6);
    if (c.connected) grid->SetCellConnected(2, 2, false, true);
    grid->SetCellConnectPriority(2, 2, c.connectPriority);
    grid->SetCellProtect(2, 2, c.protectPriority);
    EXPECT_EQ(grid->GetCell(2, 2).GetHintText(), c.hint);
    // Hovering shows it only with ShowCellHint on.
    for (bool show : {false, true}) {
      grid->SetShowCellHint(show);
      // Moves the pointer away first, so that the next hover enters the cell anew. In the second
      // round the pointer would otherwise already be there.
      Hover(1, 1);
      Hover(2, 2);
      // A cell without hint text turns the hint off even when the option is on.
      EXPECT_EQ(grid->ShowHint(), show && !c.hint.isEmpty());
      EXPECT_EQ(grid->viewport()->toolTip(), grid->ShowHint() ? c.hint : QString());
    }
  }
}

TEST_F(XYGridTest, HeaderTextsWithCountAndMark) {
  EXPECT_EQ(TzolXY::HeaderText(QStringLiteral("MIC 1"), 3), QStringLiteral("MIC 1 (3)"));
  EXPECT_EQ(TzolXY::HeaderText(QStringLiteral("MIC 1"), 0), QStringLiteral("MIC 1"));
  // The count widens the drawn text of a row header towards the left.
  grid->SetFirstColSize(150);
  // Scans pixel columns from the left and returns the first x whose colour differs from the
  // background, or -1 for a header without text. As row labels are right-aligned, a longer text
  // gives a smaller x.
  auto leftmostText = [&](int row) {
    const QImage img = grid->viewport()->grab().toImage();
    const QRect r = grid->CellRect(0, row);
    const QColor back = img.pixelColor(r.topLeft() + QPoint(1, 1));
    for (int x = r.left(); x < r.left() + r.width(); ++x)
      for (int y = r.top(); y < r.top() + r.height(); ++y)
        if (img.pixelColor(x, y) != back) return x;
    return -1;
  };
  const int plain = leftmostText(2);
  ASSERT_GE(plain, 0);
  grid->GetCell(0, 2).SetCount(3);
  grid->RepaintVisible();
  const int counted = leftmostText(2);
  EXPECT_LT(counted, plain);
  // The mark moves the text 16 pixels further left, for the yellow box.
  grid->GetCell(0, 2).SetMark(true);
  EXPECT_EQ(leftmostText(2), counted - 16);
}

// ------------------------------------------------------------ geometry

TEST_F(XYGridTest, AutoSizeFillsTheControlAboveTheMinimums) {
  grid->resize(400, 320);
  QApplication::processEvents();
  // Read from the viewport rather than assumed to be 400 by 320, as a frame around it would take
  // some of that room.
  const int vw = grid->viewport()->width();
  const int vh = grid->viewport()->height();
  grid->SetAutoSize(true);
  // The space left after the header and 6 one-pixel lines is shared by 5 rows, rounded down. A
  // viewport 320 high would give (320 - 60 - 6) / 5 = 50, and one 400 wide (400 - 60 - 5) / 4 =
  // 83.
  EXPECT_EQ(grid->DefaultRowHeight(), (vh - kHead - 6) / 5);
  EXPECT_EQ(grid->DefaultColWidth(), (vw - kHead - 5) / 4);
  EXPECT_EQ(grid->RowHeights(0), kHead);
  EXPECT_EQ(grid->ColWidths(0), kHead);
  // With automatic sizing on, a new minimum takes effect at once and overrides the computed share,
  // even if the rows then no longer fit.
  grid->SetMinRowSize(90);
  EXPECT_EQ(grid->DefaultRowHeight(), 90);
  grid->SetMinColSize(200);
  EXPECT_EQ(grid->DefaultColWidth(), 200);
  EXPECT_EQ(grid->ColWidths(0), kHead);
  // Off again: sizes stay as they are when the control changes size.
  grid->SetAutoSize(false);
  grid->resize(600, 600);
  QApplication::processEvents();
  EXPECT_EQ(grid->DefaultRowHeight(), 90);

  // With one row the row height is left alone.
  Make(5, 1);
  grid->SetDefaultRowHeight(17);
  grid->SetAutoSize(true);
  EXPECT_EQ(grid->DefaultRowHeight(), 17);
}

TEST_F(XYGridTest, SizeChangeClearsEveryStateButNotTheLineIndex) {
  Connect(2, 2, 3);
  grid->Select(grid->GetCell(1, 1), false);
  grid->SetCellProtect(3, 3, 1);
  // Creates a routing record, to show below that a change of size drops it.
  grid->GetCell(0, 2).MakeRouting().Active = true;
  grid->SetRowCount(8);
  EXPECT_EQ(grid->RowCount(), 8);
  EXPECT_EQ(grid->SelectedCount(), 0);
  EXPECT_FALSE(grid->GetCell(2, 2).Connected());
  EXPECT_EQ(grid->GetCell(2, 2).ConnectPriority(), -1);
  EXPECT_EQ(grid->GetCell(3, 3).ProtectPriority(), -1);
  EXPECT_FALSE(grid->GetCell(1, 1).Selected());
  EXPECT_FALSE(grid->GetCell(2, 0).Connected());
  EXPECT_TRUE(grid->GetCell(0, 2).Caption().isEmpty());
  EXPECT_EQ(grid->GetCell(0, 2).Routing(), nullptr);
  EXPECT_TRUE(grid->GetCell(4, 7).IsInner());
  // The old index still answers the old positions ...
  EXPECT_TRUE(grid->GetCellByLines(102, 203) == grid->GetCell(3, 2));
  // ... until it is rebuilt from the (now empty) headers.
  grid->BuildLineIndex();
  EXPECT_TRUE(grid->GetCellByLines(102, 203).IsNull());
  // Setting the same count recreates nothing.
  Connect(2, 2);
  grid->SetRowCount(8);
  EXPECT_TRUE(grid->GetCell(2, 2).Connected());
}

TEST_F(XYGridTest, RoutingRecordsExistOnlyWhenUsed) {
  const size_t before = grid->CellMemory();
  EXPECT_EQ(grid->GetCell(2, 2).Routing(), nullptr);
  // The reference is kept and written to further down, after the cell has been connected, so the
  // record must stay where it is in between.
  TRouting& r = grid->GetCell(2, 2).MakeRouting();
  EXPECT_EQ(r.Mode, 2);
  EXPECT_FALSE(r.Active);
  // Nothing asked for a record on this cell, yet it has one: the first request does not create a
  // record for its own cell alone, which is why the memory grows.
  EXPECT_NE(grid->GetCell(3, 3).Routing(), nullptr);
  EXPECT_GT(grid->CellMemory(), before);

  // With ShowRouting, an inactive connected routing cell shows sky blue.
  Connect(2, 2);
  grid->SetShowRouting(true);
  EXPECT_EQ(ColourAt(2, 2), grid->Colors.InactiveRoutingColor);
  // Written straight into the record, so the grid is not told of it and has to be repainted.
  r.Active = true;
  grid->RepaintVisible();
  EXPECT_EQ(ColourAt(2, 2), grid->Colors.ConnectedColor);
}

// ----------------------------------------------------------- the pointer

TEST_F(XYGridTest, DraggingSelectsOnlyRightAndDown) {
  struct Case {
    const char* name;
    int fromCol, fromRow, toCol, toRow;
    Qt::KeyboardModifiers mods;
    // Applied to every inner column's header. Without mixing, a drag across several rows can keep
    // only one cell per column, in the pressed row.
    bool mix;
    bool readOnly;
    bool extend;
    Cells selected;
  };
  const Cells block = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}};
  const std::vector<Case> cases = {
      {"right and down, mixing columns", 1, 1, 3, 3, Qt::NoModifier, true, false, true, block},
      {"up and left", 3, 3, 1, 1, Qt::NoModifier, true, false, true, {{3, 3}}},
      {"right and up", 1, 3, 3, 1, Qt::NoModifier, true, false, true, {{1, 3}}},
      {"Shift only highlights", 1, 1, 3, 3, Qt::ShiftModifier, true, false, true, {{1, 1}}},
      {"ExtendSelection off", 1, 1, 3, 3, Qt::NoModifier, true, false, false, {{1, 1}}},
      {"read-only", 1, 1, 3, 3, Qt::NoModifier, true, true, true, {}},
      {"one-source columns keep the pressed row",
       1,
       1,
       3,
       3,
       Qt::NoModifier,
       false,
       false,
       true,
       {{1, 1}, {2, 1}, {3, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(5, 6);
    for (int col = 1; col < 5; ++col) grid->GetCell(col, 0).SetMixAllowed(c.mix);
    grid->SetReadOnly(c.readOnly);
    grid->SetExtendSelection(c.extend);
    Press(c.fromCol, c.fromRow, c.mods);
    EXPECT_TRUE(grid->IsDown());
    EXPECT_EQ(grid->DownOverCol(), c.fromCol);
    EXPECT_EQ(grid->DownOverRow(), c.fromRow);
    // One move straight to the target; the grid has to fill in the cells between the press and the
    // pointer itself.
    Send(QEvent::MouseMove, c.toCol, c.toRow, Qt::NoButton, Qt::LeftButton, c.mods);
    // The hovered cell stays the pressed one while dragging.
    EXPECT_EQ(grid->OverCol(), c.fromCol);
    // Highlighting is expected for every drag to the right and down, even read-only or with Shift,
    // where the block is not selected.
    if (c.toCol >= c.fromCol && c.toRow >= c.fromRow) {
      for (int col = c.fromCol; col <= c.toCol; ++col)
        for (int row = c.fromRow; row <= c.toRow; ++row) {
          EXPECT_TRUE(grid->GetCell(col, row).Highlighted());
        }
    }
    Release(c.toCol, c.toRow);
    EXPECT_FALSE(grid->IsDown());
    EXPECT_EQ(grid->OverCol(), c.toCol);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(grid->SelectedCount(), int(c.selected.size()));
  }
}

TEST_F(XYGridTest, PressesFocusAndReportInnerCellsOnly) {
  std::vector<std::pair<int, int>> clicks;
  grid->OnCellClick = [&](TCellStatus c, const QRect&) { clicks.emplace_back(c.Col(), c.Row()); };
  bool downFirst = false;
  // Records whether this callback came before the click report and before the selection changed,
  // the order an owner may rely on.
  grid->OnMouseDown = [&](QMouseEvent*) { downFirst = clicks.empty() && grid->SelectedCount() == 0; };
  Click(2, 3);
  EXPECT_TRUE(downFirst);
  EXPECT_EQ(grid->FocusedCol(), 2);
  EXPECT_EQ(grid->FocusedRow(), 3);
  Click(2, 0);
  Click(0, 3);
  Click(0, 0);
  EXPECT_EQ(clicks, (Cells{{2, 3}}));
  EXPECT_EQ(grid->FocusedRow(), 3);
  // Shift keeps the focused cell.
  Press(3, 4, Qt::ShiftModifier);
  Release(3, 4);
  EXPECT_EQ(grid->FocusedCol(), 2);
  EXPECT_TRUE(grid->GetCell(3, 4).Selected());

  // Read-only: presses deselect, the click still fires.
  grid->SetReadOnly(true);
  // The cell was selected earlier, so this press deselects it. The next one, on a free cell,
  // selects nothing, but both are reported, which brings the clicks to four.
  Click(2, 3);
  Click(4, 4);
  EXPECT_EQ(Selected(), (Cells{{3, 4}}));
  EXPECT_EQ(clicks.size(), 4u);
}

TEST_F(XYGridTest, HoveringHighlightsThePathAndARepaintOnlyTheHoveredCell) {
  std::vector<std::pair<int, int>> moves;
  // Reads the hovered cell inside the callback, so the grid must have updated it before calling.
  grid->OnMouseMove = [&](QMouseEvent*) { moves.emplace_back(grid->OverCol(), grid->OverRow()); };
  Hover(3, 2);
  EXPECT_EQ(moves, (Cells{{3, 2}}));
  // The path runs from the row header to the cell and from the column header down to it. Cells
  // beyond the pointer are not part of it.
  const Cells path = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {3, 0}, {3, 1}};
  for (auto [c, r] : path) EXPECT_TRUE(grid->GetCell(c, r).Highlighted()) << c << "," << r;
  EXPECT_FALSE(grid->GetCell(4, 2).Highlighted());
  // Moving on removes the old path.
  Hover(1, 1);
  EXPECT_FALSE(grid->GetCell(0, 2).Highlighted());
  EXPECT_FALSE(grid->GetCell(3, 0).Highlighted());
  EXPECT_TRUE(grid->GetCell(0, 1).Highlighted());
  // A full repaint leaves only the hovered cell highlighted.
  grid->Repaint();
  // Grabbing forces the painting to happen now, and it is the painting that drops the rest of the
  // path.
  grid->viewport()->grab();
  EXPECT_TRUE(grid->GetCell(1, 1).Highlighted());
  EXPECT_FALSE(grid->GetCell(0, 1).Highlighted());
  EXPECT_FALSE(grid->GetCell(1, 0).Highlighted());
  // A header highlights itself and its two headers.
  Hover(4, 0);
  EXPECT_TRUE(grid->GetCell(4, 0).Highlighted());
  EXPECT_TRUE(grid->GetCell(0, 0).Highlighted());
  EXPECT_FALSE(grid->GetCell(1, 1).Highlighted());
}

TEST_F(XYGridTest, RightPressShowsTheMenuOnTheHoveredCell) {
  QMenu menu;
  menu.addAction(QStringLiteral("Rename"));
  Click(1, 1);
  Hover(3, 3);
  // Without a menu a right press does nothing.
  Send(QEvent::MouseButtonPress, 3, 3, Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(Selected(), (Cells{{1, 1}}));
  grid->SetPopUpMenu(&menu);
  Send(QEvent::MouseButtonPress, 3, 3, Qt::RightButton, Qt::RightButton);
  // The event call has returned with the menu still open, so the menu is shown without blocking. A
  // blocking one would hang the test here.
  EXPECT_TRUE(menu.isVisible());
  EXPECT_EQ(Selected(), (Cells{{1, 1}}));
  EXPECT_EQ(grid->OverCol(), 3);
  EXPECT_EQ(grid->OverRow(), 3);
  EXPECT_FALSE(grid->IsDown());
  EXPECT_EQ(grid->FocusedCol(), 1);
  // Closed before it goes out of scope, so that an open popup does not linger.
  menu.close();
}

TEST_F(XYGridTest, DeselectAllAndScrolling) {
  Make(40, 50);
  // Selects six cells on the diagonal, at 1, 8, 15, 22, 29 and 36, spread beyond a single
  // screenful of a small window.
  for (int c = 1; c < 40; c += 7) grid->Select(grid->GetCell(c, c), false);
  grid->GetCell(2, 2).SetSelected(true);  // selected by the owner, outside the list
  grid->DeselectAll();
  EXPECT_EQ(Selected(), Cells{});
  EXPECT_EQ(grid->SelectedCount(), 0);

  // Scrolled: the first shown column after the header is LeftCol.
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The 39 inner columns alone need 39 * 31 = 1209 pixels, so the grid must now scroll in both
  // directions.
  grid->resize(300, 300);
  QApplication::processEvents();
  grid->SetLeftCol(10);
  grid->SetTopRow(20);
  EXPECT_EQ(grid->LeftCol(), 10);
  EXPECT_EQ(grid->TopRow(), 20);
  // Column 5 is scrolled out to the left of column 10, and a cell out of view has an empty
  // rectangle even when its row is in range.
  EXPECT_TRUE(grid->CellRect(5, 25).isEmpty());
  EXPECT_EQ(grid->CellRect(10, 20).topLeft(), QPoint(kHead + 1, kHead + 1));
  // Checks the way back from a point to a cell: the press lands beside the headers and must be
  // resolved with the scroll offset.
  Click(10, 20);
  EXPECT_TRUE(grid->GetCell(10, 20).Selected());
  Connect(11, 21);
  EXPECT_EQ(ColourAt(11, 21), grid->Colors.ConnectedColor);
}

}  // namespace
}  // namespace talmaro::test
