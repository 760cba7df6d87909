/*
 * Draws and runs a scrollable crosspoint grid in which row 0 and column 0 are headers and the
 * other cells stand for crossings of two lines. TCellStatus is a handle of grid, column and row
 * that reads and writes the flags and values kept in the grid's arrays. Changes set cfChanged and
 * queue an update; paintEvent later draws the cell and clears the flag. The mouse fills a
 * selection list, which TakeSelected and ProtectSelected turn into new states and callbacks.
 * Counts of connected cells decide whether a header is lit, and a sorted index leads from line ids
 * to positions.
 */
#include "ui/zolXY.h"

#include <QBitmap>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "common/udmResources.h"
#include "ui/UiLog.h"

namespace talmaro {

namespace {

// Halves round to the even neighbour.
int RoundEven(double v) { return int(std::nearbyint(v)); }

// The right (bottom) edge as the base grid counts it: one past the last pixel.
int Right(const QRect& r) { return r.x() + r.width(); }
int Bottom(const QRect& r) { return r.y() + r.height(); }

// The transparency key: Transparent() masks out exactly this colour, so the built-in marks are
// filled with it before anything is drawn on them.
const QColor kFuchsia(255, 0, 255);
const QColor kMarkYellow(255, 255, 0);

// The built-in protect mark: a small padlock on fuchsia.
QPixmap MakeProtectMark() {
  QPixmap pm(16, 10);
  pm.fill(kFuchsia);
  QPainter p(&pm);
  p.setPen(QColor(0, 0, 0));
  p.setBrush(QColor(255, 215, 0));
  p.drawRect(4, 4, 8, 5);
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half turn.
  p.drawArc(5, 0, 6, 8, 0, 180 * 16);
  return pm;
}

// The built-in conflict mark: a warning sign on fuchsia.
QPixmap MakeConflictMark() {
  QPixmap pm(16, 16);
  pm.fill(kFuchsia);
  QPainter p(&pm);
  p.setPen(QColor(0, 0, 0));
  p.setBrush(QColor(255, 255, 0));
  const QPoint tri[3] = {QPoint(8, 1), QPoint(15, 14), QPoint(1, 14)};
  p.drawPolygon(tri, 3);
  p.drawLine(8, 5, 8, 10);
  p.drawPoint(8, 12);
  return pm;
}

QFont HeaderFont(int weight) {
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setStyleHint(QFont::TypeWriter);  // the modern family
  f.setPixelSize(10);
  f.setWeight(QFont::Weight(weight));
  return f;
}

}  // namespace

// ---------------------------------------------------------------- TSortList

void TzolXY::TSortList::Sort() {
  // The sort is stable and BuildLineIndex adds positions in rising order, so headers sharing an id
  // stay in grid order.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const TSortItem& a, const TSortItem& b) { return a.LineId < b.LineId; });
}

// Binary search, so Sort must have run after the last Add. With ids 3, 5, 5, 9 a search for 5
// gives index 1, and a search for 6 gives -1.
int TzolXY::TSortList::FindFirst(qint16 lineId) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), lineId,
                             [](const TSortItem& a, qint16 key) { return a.LineId < key; });
  if (it == items_.end() || it->LineId != lineId) return -1;
  return int(it - items_.begin());
}

// -------------------------------------------------------------- TCellStatus

bool TCellStatus::Selected() const { return grid_->Has(col_, row_, TzolXY::cfSelected); }

// Headers can't be selected, and an unchanged value returns before any callback. This changes the
// flag alone; the selection list is kept by Select and Deselect, which call here.
void TCellStatus::SetSelected(bool value) {
  if (!IsInner() || Selected() == value) return;
  quint8& f = grid_->FlagsOf(col_, row_);
  f = value ? quint8(f | TzolXY::cfSelected) : quint8(f & ~TzolXY::cfSelected);
  grid_->MarkChanged(col_, row_);
  grid_->RaiseStatusChange(col_, row_);
  grid_->RaiseSelect();
}

// The byte is stored unsigned but read as signed, so the reset value 255 comes back as -1.
int TCellStatus::ConnectPriority() const {
  const quint8 v = IsInner() ? grid_->Cell(col_, row_).ConnectPriority : grid_->Header(col_, row_).ConnectPriority;
  return qint8(v);
}

// Stores the value without queuing a repaint, though the priority affects a connected cell's
// colour; SetCellConnectPriority also marks the cell changed.
void TCellStatus::SetConnectPriority(int value) {
  if (IsInner())
    grid_->Cell(col_, row_).ConnectPriority = quint8(value);
  else
    grid_->Header(col_, row_).ConnectPriority = quint8(value);
}

// A negative value means unprotected, which is also the answer for a header.
int TCellStatus::ProtectPriority() const { return IsInner() ? grid_->Cell(col_, row_).ProtectPriority : -1; }

void TCellStatus::SetProtectPriority(int value) {
  if (!IsInner()) return;
  qint8& p = grid_->Cell(col_, row_).ProtectPriority;
  // Compared after narrowing to eight bits, the form in which the value is stored.
  if (p == qint8(value)) return;
  p = qint8(value);
  grid_->MarkChanged(col_, row_);
}

bool TCellStatus::Connected() const { return grid_->Has(col_, row_, TzolXY::cfConnected); }

// The early return matters: for an inner cell each real change moves the counts in
// CellConnectedChanged by one, and a repeated call would count the same connection twice.
void TCellStatus::SetConnected(bool value) {
  if (Connected() == value) return;
  quint8& f = grid_->FlagsOf(col_, row_);
  f = value ? quint8(f | TzolXY::cfConnected) : quint8(f & ~TzolXY::cfConnected);
  // Header flags stay out of the counts, because SetCellConnected derives the headers from those
  // counts.
  if (IsInner()) grid_->CellConnectedChanged(col_, row_, value);
  grid_->MarkChanged(col_, row_);
  grid_->RaiseStatusChange(col_, row_);
}

bool TCellStatus::Changed() const { return grid_->Has(col_, row_, TzolXY::cfChanged); }

// Setting goes through MarkChanged and so queues an update; clearing just drops the bit.
void TCellStatus::SetChanged(bool value) {
  if (value) {
    grid_->MarkChanged(col_, row_);
  } else {
    quint8& f = grid_->FlagsOf(col_, row_);
    f = quint8(f & ~TzolXY::cfChanged);
  }
}

bool TCellStatus::Highlighted() const { return grid_->Has(col_, row_, TzolXY::cfHighlighted); }

void TCellStatus::SetHighlighted(bool value) {
  if (Highlighted() == value) return;
  quint8& f = grid_->FlagsOf(col_, row_);
  f = value ? quint8(f | TzolXY::cfHighlighted) : quint8(f & ~TzolXY::cfHighlighted);
  grid_->MarkChanged(col_, row_);
}

QString TCellStatus::Caption() const {
  if (!IsInner()) return grid_->Header(col_, row_).Caption;
  // The key holds the column in the upper 16 bits and the row in the lower: column 2, row 3 gives
  // 0x00020003. A cell without an entry yields a null string.
  return grid_->innerCaptions_.value((quint32(quint16(col_)) << 16) | quint16(row_));
}

void TCellStatus::SetCaption(const QString& value) {
  if (IsInner()) {
    // An inner cell may carry a text for its owner; it is stored without
    // drawing, like Tag.
    const quint32 key = (quint32(quint16(col_)) << 16) | quint16(row_);
    // An empty text removes the entry, so the map grows only with cells that carry one.
    if (value.isEmpty())
      grid_->innerCaptions_.remove(key);
    else
      grid_->innerCaptions_.insert(key, value);
    return;
  }
  QString& c = grid_->Header(col_, row_).Caption;
  if (c == value) return;
  c = value;
  grid_->MarkChanged(col_, row_);
}

// Line ids belong to headers; an inner cell reads as 0, and setting one there does nothing.
qint16 TCellStatus::LineId() const { return IsInner() ? 0 : grid_->Header(col_, row_).LineId; }
void TCellStatus::SetLineId(qint16 value) {
  if (!IsInner()) grid_->Header(col_, row_).LineId = value;
}
qint32 TCellStatus::LineRef() const { return IsInner() ? 0 : grid_->Header(col_, row_).LineRef; }
void TCellStatus::SetLineRef(qint32 value) {
  if (!IsInner()) grid_->Header(col_, row_).LineRef = value;
}

quint8 TCellStatus::Tag() const { return IsInner() ? grid_->Cell(col_, row_).Tag : grid_->Header(col_, row_).Tag; }
void TCellStatus::SetTag(quint8 value) {
  if (IsInner())
    grid_->Cell(col_, row_).Tag = value;
  else
    grid_->Header(col_, row_).Tag = value;
}

// Null until MakeRouting has run once; after that each cell has an entry, headers included. The
// table runs column by column: with 5 rows, column 2, row 3 is entry 2 * 5 + 3 = 13.
TRouting* TCellStatus::Routing() const {
  if (!grid_->routing_) return nullptr;
  return &(*grid_->routing_)[size_t(col_) * size_t(grid_->rowCount_) + size_t(row_)];
}

// The first call allocates entries for the whole grid, not just this cell. RecreateCells frees the
// table, so a reference must not be kept across a change of the counts.
TRouting& TCellStatus::MakeRouting() {
  if (!grid_->routing_)
    grid_->routing_ = std::make_unique<std::vector<TRouting>>(size_t(grid_->colCount_) * size_t(grid_->rowCount_));
  return *Routing();
}

bool TCellStatus::MixAllowed() const { return !IsInner() && grid_->Header(col_, row_).MixAllowed; }
void TCellStatus::SetMixAllowed(bool value) {
  if (!IsInner()) grid_->Header(col_, row_).MixAllowed = value;
}

bool TCellStatus::Conflict() const { return grid_->Has(col_, row_, TzolXY::cfConflict); }
// Sets the bit without queuing an update, unlike SetMark; the conflict picture appears or goes
// when the cell is next painted.
void TCellStatus::SetConflict(bool value) {
  quint8& f = grid_->FlagsOf(col_, row_);
  f = value ? quint8(f | TzolXY::cfConflict) : quint8(f & ~TzolXY::cfConflict);
}

quint8 TCellStatus::Count() const { return IsInner() ? 0 : grid_->Header(col_, row_).Count; }
void TCellStatus::SetCount(quint8 value) {
  if (!IsInner()) grid_->Header(col_, row_).Count = value;
}

bool TCellStatus::Mark() const { return grid_->Has(col_, row_, TzolXY::cfMark); }
void TCellStatus::SetMark(bool value) {
  quint8& f = grid_->FlagsOf(col_, row_);
  f = value ? quint8(f | TzolXY::cfMark) : quint8(f & ~TzolXY::cfMark);
  grid_->MarkChanged(col_, row_);
}

bool TCellStatus::MarkedForRelease() const { return grid_->Has(col_, row_, TzolXY::cfMarkedForRelease); }
// No update is needed, since the drawing code doesn't read this bit. SelectInColumn uses it to
// find the sources it selected for release.
void TCellStatus::SetMarkedForRelease(bool value) {
  quint8& f = grid_->FlagsOf(col_, row_);
  f = value ? quint8(f | TzolXY::cfMarkedForRelease) : quint8(f & ~TzolXY::cfMarkedForRelease);
}

quint8 TCellStatus::LineStyle() const { return IsInner() ? TzolXY::lsNone : grid_->Header(col_, row_).LineStyle; }
void TCellStatus::SetLineStyle(quint8 value) {
  if (!IsInner()) grid_->Header(col_, row_).LineStyle = value;
}
quint8 TCellStatus::LineType() const { return IsInner() ? 0 : grid_->Header(col_, row_).LineType; }
void TCellStatus::SetLineType(quint8 value) {
  if (!IsInner()) grid_->Header(col_, row_).LineType = value;
}
// Inner cells count as enabled; disabling is a matter for headers.
bool TCellStatus::Enabled() const { return IsInner() || grid_->Header(col_, row_).Enabled; }
void TCellStatus::SetEnabled(bool value) {
  if (!IsInner()) grid_->Header(col_, row_).Enabled = value;
}

// A connected cell gives the first line and a protected one the second, parted by a carriage
// return when both apply. The result is empty for neither and is cut at 255 characters.
QString TCellStatus::GetHintText() const {
  QString s;
  if (Connected()) s = Translate(QStringLiteral("CONNECT PRI.: %1")).arg(ConnectPriority());
  if (ProtectPriority() >= 0) {
    if (!s.isEmpty()) s += QChar(13);
    s += Translate(QStringLiteral("PROTECT PRI.: %1")).arg(ProtectPriority());
  }
  return s.left(255);
}

// ------------------------------------------------------------------- TzolXY

TzolXY::TzolXY(QWidget* parent) : QAbstractScrollArea(parent) {
  // Without tracking, Qt reports moves only while a button is held, and hovering would not
  // highlight anything.
  viewport()->setMouseTracking(true);
  // Qt leaves the background alone for an opaque widget, so paintEvent has to cover the whole
  // update area itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // A scroll bar step is one column or row, not a pixel.
  horizontalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setSingleStep(1);

  // The big marks start out as the same pictures as the small ones, until their setters replace
  // them.
  protectBitmap_ = Transparent(MakeProtectMark());
  protectBitmapBig_ = protectBitmap_;
  conflictBitmap_ = Transparent(MakeConflictMark());
  conflictBitmapBig_ = conflictBitmap_;

  horzFont_ = HeaderFont(300);
  vertFont_ = horzFont_;
  cornerFont_ = HeaderFont(900);

  // The base grid starts with five columns and rows.
  colCount_ = 5;
  rowCount_ = 5;
  ApplyAutoSize();
  RecreateCells();
}

TzolXY::~TzolXY() = default;

// Works on a copy and makes each fuchsia pixel transparent. A null picture is returned as it is,
// and DrawCell then draws no mark.
QPixmap TzolXY::Transparent(const QPixmap& picture) {
  if (picture.isNull()) return picture;
  QPixmap copy = picture;
  copy.setMask(picture.createMaskFromColor(kFuchsia, Qt::MaskInColor));
  return copy;
}

// Drops all state held per cell and per header: flags, priorities, captions, line ids, routing and
// selection. Callers that change a count must fill the grid again afterwards.
void TzolXY::RecreateCells() {
  selection_.clear();
  // Only inner cells are stored here, as headers have their own arrays: 5 columns by 5 rows make 4
  // * 4 = 16 entries.
  cells_.assign(size_t(std::max(colCount_ - 1, 0)) * size_t(std::max(rowCount_ - 1, 0)), TCellData{});
  colHeaders_.assign(size_t(colCount_), THeaderData{});
  rowHeaders_.assign(size_t(rowCount_), THeaderData{});
  colConnected_.assign(size_t(colCount_), 0);
  rowConnected_.assign(size_t(rowCount_), 0);
  innerCaptions_.clear();
  routing_.reset();
  // The hover and drag positions go back to the corner, which exists in a grid of any size, so no
  // stale position is used as an index.
  overCol_ = overRow_ = 0;
  downOverCol_ = downOverRow_ = 0;
  isDown_ = false;
  focusedCol_ = std::min(focusedCol_, std::max(colCount_ - 1, 0));
  focusedRow_ = std::min(focusedRow_, std::max(rowCount_ - 1, 0));
  // The first scrolled column is at least 1, even in a grid that has nothing but its header
  // column.
  leftCol_ = std::clamp(leftCol_, 1, std::max(colCount_ - 1, 1));
  topRow_ = std::clamp(topRow_, 1, std::max(rowCount_ - 1, 1));
  UpdateScrollBars();
  viewport()->update();
}

void TzolXY::SetColCount(int value) {
  // The upper bound is the largest qint16, the type in which the line index stores positions.
  value = std::clamp(value, 1, 32767);
  // An equal count returns early and keeps the contents; a different one clears the grid through
  // RecreateCells.
  if (value == colCount_) return;
  colCount_ = value;
  RecreateCells();
  if (autoSize_) ApplyAutoSize();
}

void TzolXY::SetRowCount(int value) {
  value = std::clamp(value, 1, 32767);
  if (value == rowCount_) return;
  rowCount_ = value;
  RecreateCells();
  if (autoSize_) ApplyAutoSize();
}

// This also resets the header column to the same width. A header width of its own must therefore
// be set afterwards, as ApplyAutoSize does.
void TzolXY::SetDefaultColWidth(int value) {
  defColWidth_ = std::max(value, 1);
  col0Width_ = defColWidth_;
  UpdateScrollBars();
  viewport()->update();
}

void TzolXY::SetDefaultRowHeight(int value) {
  defRowHeight_ = std::max(value, 1);
  row0Height_ = defRowHeight_;
  UpdateScrollBars();
  viewport()->update();
}

void TzolXY::SetColWidths(int col, int value) {
  // All inner columns share one width, which lets CellRect and MouseToCell work by plain
  // multiplication and division.
  if (col != 0) {
    qCWarning(lcUi) << "crosspoint grid: only the header column has a width of its own; column" << col;
    return;
  }
  col0Width_ = std::max(value, 0);
  UpdateScrollBars();
  viewport()->update();
}

void TzolXY::SetRowHeights(int row, int value) {
  if (row != 0) {
    qCWarning(lcUi) << "crosspoint grid: only the header row has a height of its own; row" << row;
    return;
  }
  row0Height_ = std::max(value, 0);
  UpdateScrollBars();
  viewport()->update();
}

void TzolXY::SetGridLineWidth(int value) {
  gridLineWidth_ = std::max(value, 0);
  UpdateScrollBars();
  viewport()->update();
}

// Goes through the scroll bar, which limits the value to its range; column 1 is bar position 0.
// When the bar moves, scrollContentsBy brings leftCol_ along.
void TzolXY::SetLeftCol(int value) { horizontalScrollBar()->setValue(value - 1); }
void TzolXY::SetTopRow(int value) { verticalScrollBar()->setValue(value - 1); }

// A position outside the grid leaves the focus where it was. SelectInColumn relies on the focused
// row to know which selection to keep.
void TzolXY::SetFocusedCell(int col, int row) {
  if (!Inside(col, row)) return;
  focusedCol_ = col;
  focusedRow_ = row;
}

// Counts whole columns only: a 500 pixel viewport with a 100 pixel header and columns of 20 + 1
// holds 400 / 21 = 19. The max guards against dividing by zero.
int TzolXY::FullyVisibleCols() const {
  return std::max(0, (viewport()->width() - col0Width_) / std::max(defColWidth_ + gridLineWidth_, 1));
}

int TzolXY::FullyVisibleRows() const {
  return std::max(0, (viewport()->height() - row0Height_) / std::max(defRowHeight_ + gridLineWidth_, 1));
}

void TzolXY::UpdateScrollBars() {
  const int cols = FullyVisibleCols();
  const int rows = FullyVisibleRows();
  // At the end of the range the last column is still fully in view: with 50 columns, 19 of them
  // fitting, the range ends at 30, so leftCol_ is 31 and columns 31 to 49 show.
  horizontalScrollBar()->setRange(0, std::max(0, colCount_ - 1 - cols));
  horizontalScrollBar()->setPageStep(std::max(cols, 1));
  verticalScrollBar()->setRange(0, std::max(0, rowCount_ - 1 - rows));
  verticalScrollBar()->setPageStep(std::max(rows, 1));
  // Setting the range may have pulled the bar's value down, so the first column and row are read
  // back from the bars.
  leftCol_ = 1 + horizontalScrollBar()->value();
  topRow_ = 1 + verticalScrollBar()->value();
}

// The pixel distances are ignored: the position is taken from the bars and the whole viewport is
// drawn again.
void TzolXY::scrollContentsBy(int, int) {
  leftCol_ = 1 + horizontalScrollBar()->value();
  topRow_ = 1 + verticalScrollBar()->value();
  viewport()->update();
  if (OnTopLeftChanged) OnTopLeftChanged();
}

// Gives an empty rectangle for a cell outside the grid, scrolled off to the left or top, or
// starting beyond the viewport; callers test for that before drawing or updating.
QRect TzolXY::CellRect(int col, int row) const {
  if (!Inside(col, row)) return {};
  int x, y, w, h;
  if (col == 0) {
    x = 0;
    w = col0Width_;
  } else {
    if (col < leftCol_) return {};
    // With a 100 pixel header, 1 pixel lines, 20 pixel columns and leftCol_ 3, column 5 starts at
    // 100 + 1 + 2 * 21 = 143.
    x = col0Width_ + gridLineWidth_ + (col - leftCol_) * (defColWidth_ + gridLineWidth_);
    w = defColWidth_;
  }
  if (row == 0) {
    y = 0;
    h = row0Height_;
  } else {
    if (row < topRow_) return {};
    y = row0Height_ + gridLineWidth_ + (row - topRow_) * (defRowHeight_ + gridLineWidth_);
    h = defRowHeight_;
  }
  if (x >= viewport()->width() || y >= viewport()->height()) return {};
  return QRect(x, y, w, h);
}

// The reverse of CellRect. A false result may still have written col and row, so they count only
// when it returns true.
bool TzolXY::MouseToCell(const QPoint& pos, int& col, int& row) const {
  if (pos.x() < 0 || pos.y() < 0) return false;
  // The line after a cell belongs to that cell, so there are no dead pixels between cells. With
  // the header 100 wide, leftCol_ 3 and a step of 21, x = 150 gives 3 + 49 / 21 = 5.
  if (pos.x() < col0Width_ + gridLineWidth_)
    col = 0;
  else
    col = leftCol_ + (pos.x() - col0Width_ - gridLineWidth_) / std::max(defColWidth_ + gridLineWidth_, 1);
  if (pos.y() < row0Height_ + gridLineWidth_)
    row = 0;
  else
    row = topRow_ + (pos.y() - row0Height_ - gridLineWidth_) / std::max(defRowHeight_ + gridLineWidth_, 1);
  return Inside(col, row);
}

// ------------------------------------------------------------- properties

void TzolXY::SetPreviewConnections(bool value) {
  previewConnections_ = value;
  viewport()->update();
}

// Turning this on fits the sizes at once; turning it off leaves the current sizes in place.
void TzolXY::SetAutoSize(bool value) {
  autoSize_ = value;
  if (value) ApplyAutoSize();
}

void TzolXY::SetMinRowSize(int value) {
  minRowSize_ = value;
  if (autoSize_) ApplyAutoSize();
}

void TzolXY::SetMinColSize(int value) {
  minColSize_ = value;
  if (autoSize_) ApplyAutoSize();
}

void TzolXY::SetFirstRowSize(int value) {
  // Remembered as well as applied, because ApplyAutoSize needs it both for the sum and to restore
  // the header after a new default height.
  firstRowSize_ = value;
  SetRowHeights(0, value);
}

void TzolXY::SetFirstColSize(int value) {
  firstColSize_ = value;
  SetColWidths(0, value);
}

void TzolXY::SetHCaption(const QString& value) {
  hCaption_ = value;
  // Both captions are drawn in the corner, so only that cell has to be painted again.
  MarkChanged(0, 0);
}

void TzolXY::SetVCaption(const QString& value) {
  vCaption_ = value;
  MarkChanged(0, 0);
}

void TzolXY::SetProtectBitmap(const QPixmap& value) {
  // Replacement pictures pass through Transparent too, so their fuchsia pixels also disappear.
  protectBitmap_ = Transparent(value);
  Repaint();
}
void TzolXY::SetProtectBitmapBig(const QPixmap& value) {
  protectBitmapBig_ = Transparent(value);
  Repaint();
}
void TzolXY::SetConflictBitmap(const QPixmap& value) {
  conflictBitmap_ = Transparent(value);
  Repaint();
}
void TzolXY::SetConflictBitmapBig(const QPixmap& value) {
  conflictBitmapBig_ = Transparent(value);
  Repaint();
}

void TzolXY::SetShowRouting(bool value) {
  showRouting_ = value;
  Repaint();
}

// Shares the room left by the header and the grid lines among the inner rows and columns, never
// going below the minimum sizes.
void TzolXY::ApplyAutoSize() {
  const int vw = viewport()->width();
  const int vh = viewport()->height();
  // With a header row alone there is nothing to share out, and the division would be by zero.
  if (rowCount_ > 1) {
    // The minimum takes part in the comparison, so that raising it while
    // the fitted height is already the default still applies it.
    const int h = std::max((vh - firstRowSize_ - rowCount_ * gridLineWidth_) / (rowCount_ - 1), minRowSize_);
    // For a height of 400, a header of 140 and 5 rows with 1 pixel lines, h is (400 - 140 - 5) / 4
    // = 63, unless the minimum is larger.
    if (h != defRowHeight_) {
      SetDefaultRowHeight(h);
      // Must follow SetDefaultRowHeight, which has just overwritten the header's height with the
      // default one.
      SetRowHeights(0, firstRowSize_);
    }
  }
  if (colCount_ > 1) {
    const int w = std::max((vw - firstColSize_ - colCount_ * gridLineWidth_) / (colCount_ - 1), minColSize_);
    if (w != defColWidth_) {
      SetDefaultColWidth(w);
      SetColWidths(0, firstColSize_);
    }
  }
}

void TzolXY::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (autoSize_) ApplyAutoSize();
  // Needed even if the cell sizes stayed the same, as the number of cells that fit depends on the
  // viewport.
  UpdateScrollBars();
}

// ------------------------------------------------------------------ cells

TCellStatus TzolXY::GetCell(int col, int row) {
  // Outside the grid the handle is empty; callers test it before use, as Select and Deselect do.
  if (!Inside(col, row)) return {};
  return TCellStatus(this, col, row);
}

qint16 TzolXY::GetRowLineId(int row) const {
  // The corner's data lives with the column headers, so row 0 is looked up there. An index out of
  // range gives 0.
  return row >= 0 && row < rowCount_ ? (row == 0 ? colHeaders_[0].LineId : rowHeaders_[size_t(row)].LineId) : 0;
}

qint16 TzolXY::GetColLineId(int col) const { return col >= 0 && col < colCount_ ? colHeaders_[size_t(col)].LineId : 0; }

// The index is a snapshot: SetLineId doesn't touch it, so this has to run again once ids have
// changed. Position 0 is left out, being the corner.
void TzolXY::BuildLineIndex() {
  rowIndex_.Clear();
  colIndex_.Clear();
  for (int r = 1; r < rowCount_; ++r) rowIndex_.Add(rowHeaders_[size_t(r)].LineId, qint16(r));
  for (int c = 1; c < colCount_; ++c) colIndex_.Add(colHeaders_[size_t(c)].LineId, qint16(c));
  rowIndex_.Sort();
  colIndex_.Sort();
}

void TzolXY::EnsureLineIndex() {
  // Builds on first need only; an index that already holds entries is used as it stands.
  if (colIndex_.Count() == 0) BuildLineIndex();
}

TCellStatus TzolXY::GetCellByLines(qint16 rowLineId, qint16 colLineId) {
  EnsureLineIndex();
  const int ri = rowIndex_.Find(rowLineId);
  const int ci = colIndex_.Find(colLineId);
  if (ri < 0 || ci < 0) return {};
  // The ids come row first while GetCell takes the column first, hence the swapped order. If
  // either id is unknown the caller gets an empty handle.
  return GetCell(colIndex_.Items(ci).Pos, rowIndex_.Items(ri).Pos);
}

TCellStatus TzolXY::GetHeaderByLine(qint16 lineId, bool ofColumn) {
  EnsureLineIndex();
  const TSortList& index = ofColumn ? colIndex_ : rowIndex_;
  const int i = index.Find(lineId);
  if (i < 0) return {};
  return ofColumn ? GetCell(index.Items(i).Pos, 0) : GetCell(0, index.Items(i).Pos);
}

// The flag is set even while painting is off or the cell is out of view; only the update request
// is skipped then. The flag stays until the cell is drawn.
void TzolXY::MarkChanged(int col, int row) {
  quint8& f = FlagsOf(col, row);
  f = quint8(f | cfChanged);
  if (noPaint_) return;
  const QRect r = CellRect(col, row);
  if (!r.isEmpty()) viewport()->update(r);
}

// Keeps the number of connected inner cells per column and row, which SetCellConnected reads to
// light the headers. It must be called exactly once for each real change.
void TzolXY::CellConnectedChanged(int col, int row, bool connected) {
  if (connected) {
    ++colConnected_[size_t(col)];
    ++rowConnected_[size_t(row)];
  } else {
    --colConnected_[size_t(col)];
    --rowConnected_[size_t(row)];
  }
}

void TzolXY::RaiseStatusChange(int col, int row) {
  if (OnCellStatusChanged) OnCellStatusChanged(TCellStatus(this, col, row));
}

void TzolXY::RaiseSelect() {
  if (OnSelectedAny) OnSelectedAny(this);
}

// An estimate that counts reserved room rather than entries in use for the arrays; the captions of
// inner cells are not part of it.
size_t TzolXY::CellMemory() const {
  size_t bytes =
      cells_.capacity() * sizeof(TCellData) + (colHeaders_.capacity() + rowHeaders_.capacity()) * sizeof(THeaderData) +
      (colConnected_.capacity() + rowConnected_.capacity()) * sizeof(quint16) +
      selection_.capacity() * sizeof(TCellStatus) + size_t(rowIndex_.Count() + colIndex_.Count()) * sizeof(TSortItem);
  if (routing_) bytes += routing_->capacity() * sizeof(TRouting);
  return bytes;
}

// ------------------------------------------------------------- selection

bool TzolXY::Select(TCellStatus cell, bool markForRelease) {
  if (!cell || !cell.IsInner()) return false;
  TCellData& d = Cell(cell.Col(), cell.Row());
  // A cell already in the list is left as it is, so it can't be listed twice, and its release mark
  // stays unchanged.
  if (d.Flags & cfInList) return (d.Flags & cfSelected) != 0;
  // A connection made with a higher priority can't be selected: with priority_ 5, a connected cell
  // of priority 7 is refused and one of priority 5 is accepted.
  if (!((d.Flags & cfConnected) && qint8(d.ConnectPriority) > priority_)) cell.SetSelected(true);
  cell.SetMarkedForRelease(markForRelease);
  // The flag is read again because SetSelected may have been skipped above; only a cell that is
  // really selected is listed.
  if (d.Flags & cfSelected) {
    d.Flags = quint8(d.Flags | cfInList);
    selection_.push_back(cell);
  }
  return (d.Flags & cfSelected) != 0;
}

void TzolXY::RemoveFromSelection(size_t index) {
  // Copied first, since the erase moves the later entries and would leave a reference pointing at
  // another cell.
  const TCellStatus cell = selection_[index];
  selection_.erase(selection_.begin() + std::ptrdiff_t(index));
  if (cell.IsInner() && Inside(cell.Col(), cell.Row())) {
    TCellData& d = Cell(cell.Col(), cell.Row());
    // The bit and the list must agree: with the bit left behind, Select would take the cell for
    // listed and not add it again.
    d.Flags = quint8(d.Flags & ~cfInList);
  }
}

void TzolXY::Deselect(TCellStatus cell) {
  if (!cell || !cell.IsInner()) return;
  // The bit spares a search through the list for cells that aren't in it. The entry goes first, so
  // the callbacks raised by SetSelected find a list without this cell.
  if (Cell(cell.Col(), cell.Row()).Flags & cfInList) {
    const auto it = std::find(selection_.begin(), selection_.end(), cell);
    if (it != selection_.end()) RemoveFromSelection(size_t(it - selection_.begin()));
  }
  cell.SetSelected(false);
}

// Prepares a one-source column for a new choice. Returns 0 if the change is allowed, or the row of
// the connected source that blocks it, in which case the requested cell is deselected.
int TzolXY::SelectInColumn(int col, int row) {
  if (col < 1 || col >= colCount_ || !Inside(col, row)) return 0;
  // The column's current source.
  for (int r = 1; r < rowCount_; ++r) {
    const TCellData& d = Cell(col, r);
    if (!(d.Flags & cfConnected)) continue;
    // The first connected row decides. It blocks if its connection has a higher priority, or if it
    // is protected and either the protection is higher or the request is for another row. With
    // priority_ 5, a source protected at 3 still blocks a different row.
    const bool higher = qint8(d.ConnectPriority) > priority_;
    const bool isProtected = d.ProtectPriority >= 0;
    if (higher || (isProtected && (d.ProtectPriority > priority_ || r != row))) {
      Deselect(GetCell(col, row));
      return r;
    }
    break;
  }
  // Leaves the focused row's choice and selects the connected sources for release. With row 2
  // connected and focused row 6 selected, both end up selected, and TakeSelected then switches row
  // 2 off and row 6 on.
  for (int r = 0; r < rowCount_; ++r) {
    TCellStatus cell(this, col, r);
    if (r == focusedRow_) {
      if (!cell.Selected()) {
        Deselect(cell);
        // The focused cell has lost its selection, so sources that were to give way to it are no
        // longer released.
        for (int rr = 1; rr < rowCount_; ++rr)
          if (Cell(col, rr).Flags & cfMarkedForRelease) Deselect(TCellStatus(this, col, rr));
      }
    } else if (cell.Connected()) {
      Select(cell, true);
    } else if (cell.Selected()) {
      Deselect(cell);
    }
  }
  return 0;
}

void TzolXY::DeselectAll() {
  // The former value is put back at the end, because a caller may have painting switched off
  // already. The selection callbacks still run for each cell.
  const bool old = noPaint_;
  noPaint_ = true;
  for (int c = 1; c < colCount_; ++c)
    for (int r = 1; r < rowCount_; ++r)
      if (Cell(c, r).Flags & (cfSelected | cfInList)) Deselect(TCellStatus(this, c, r));
  noPaint_ = old;
  Repaint();
}

namespace {
// Ends a bulk operation however it ends: the selection emptied, painting
// back on, the window repainted.
struct TBulkEnd {
  // Runs from the destructor, so an early return or an exception thrown by a callback still
  // restores the grid's state.
  std::function<void()> end;
  ~TBulkEnd() { end(); }
};
}  // namespace

// Toggles the connection of each selected cell that protection allows, then hands the batch to
// OnConnectSelectedCells. The list is emptied whatever happens.
void TzolXY::TakeSelected() {
  noPaint_ = true;
  TBulkEnd guard{[this] {
    for (const TCellStatus& c : selection_)
      if (Inside(c.Col(), c.Row()) && c.IsInner()) Cell(c.Col(), c.Row()).Flags &= quint8(~cfInList);
    selection_.clear();
    takeInProgress_ = false;
    noPaint_ = false;
    Repaint();
  }};
  // Runs before takeInProgress_ is set, so state changes made in this callback don't raise
  // OnConnection. The list size is read after it, so it may still alter the selection.
  if (BeforeTakeAll) BeforeTakeAll(this);
  takeInProgress_ = true;
  // Runs backwards because RemoveFromSelection may erase entry i; that shifts only entries already
  // handled.
  for (size_t i = selection_.size(); i-- > 0;) {
    TCellStatus cell = selection_[i];
    const int pp = cell.ProtectPriority();
    // A protected cell is skipped unless overriding is on and the priority suffices: with
    // priority_ 5, protection 3 can be overridden and 7 can't.
    if (pp >= 0 && !(overrideProtection_ && priority_ >= pp)) {
      cell.SetSelected(false);
      RemoveFromSelection(i);
      continue;
    }
    // Exclusive is false here: with true, SetCellConnected would deselect other cells of the
    // column and shorten the list during this loop.
    SetCellConnected(cell.Col(), cell.Row(), false, !cell.Connected());
    cell.SetSelected(false);
  }
  // Comes before the guard empties the list, so it still holds the cells that were switched.
  if (OnConnectSelectedCells && !selection_.empty()) OnConnectSelectedCells(SelectedCells());
}

// Toggles protection on the selected cells with the grid's own priority, after dropping connected
// sources that were selected only to be released.
void TzolXY::ProtectSelected() {
  noPaint_ = true;
  TBulkEnd guard{[this] {
    for (const TCellStatus& c : selection_)
      if (Inside(c.Col(), c.Row()) && c.IsInner()) Cell(c.Col(), c.Row()).Flags &= quint8(~cfInList);
    selection_.clear();
    noPaint_ = false;
    Repaint();
  }};
  if (BeforeProtect) BeforeProtect(this);
  // In a one-source column a release mark is not protected.
  for (size_t i = 0; i < selection_.size(); ++i) {
    const TCellStatus e = selection_[i];
    // A column that allows mixing may have several sources, so none of its cells is taken for a
    // release.
    if (colHeaders_[size_t(e.Col())].MixAllowed) continue;
    for (size_t j = 0; j < selection_.size();) {
      const TCellStatus o = selection_[j];
      if (j != i && o.Col() == e.Col() && o.Row() != e.Row() && o.Connected()) {
        Deselect(o);
        // Removing an earlier entry moves the current one down by one: with i = 2 and entry 0
        // removed, it now sits at 1. The index j stays, as the next entry has moved into its
        // place.
        if (j < i) --i;
        continue;
      }
      ++j;
    }
  }
  for (size_t i = selection_.size(); i-- > 0;) {
    TCellStatus cell = selection_[i];
    cell.SetSelected(false);
    const int pp = cell.ProtectPriority();
    int value;
    // With priority_ 5, an unprotected cell becomes protected at 5, one protected at 3 becomes
    // free with -1, and one protected at 7 is left alone and taken out of the batch.
    if (pp < 0) {
      value = qint8(priority_);
    } else if (pp <= priority_) {
      value = -1;
    } else {
      RemoveFromSelection(i);
      continue;
    }
    cell.SetProtectPriority(value);
    if (OnProtectCell) OnProtectCell(cell, value);
  }
  if (OnProtectSelectedCells && !selection_.empty()) OnProtectSelectedCells(SelectedCells());
}

// ---------------------------------------------------------------- states

void TzolXY::SetCellConnected(int col, int row, bool exclusive, bool connected) {
  // Headers and positions outside the grid are ignored; header states follow from the inner cells.
  if (!Inside(col, row) || col == 0 || row == 0) return;
  TCellStatus cell(this, col, row);
  TCellStatus colHeader(this, col, 0);
  TCellStatus rowHeader(this, 0, row);
  cell.SetConnected(connected);
  // The headers first take the cell's new state and are settled by the counts at the end. If one
  // of two connected cells in a row goes off, the count is still 1 and the row header is lit
  // again.
  colHeader.SetConnected(connected);
  rowHeader.SetConnected(connected);
  // Raised during TakeSelected and SetConnectionByLines, both of which set the flag; a direct call
  // outside them changes the state without this callback.
  if (takeInProgress_ && OnConnection) OnConnection(cell, cell.Connected());
  // Exclusive clears selections in a one-source column; it doesn't disconnect the column's other
  // cells.
  if (exclusive && !colHeaders_[size_t(col)].MixAllowed)
    for (int r = 1; r < rowCount_; ++r)
      if (Cell(col, r).Flags & cfSelected) Deselect(TCellStatus(this, col, r));
  colHeader.SetConnected(colConnected_[size_t(col)] > 0);
  rowHeader.SetConnected(rowConnected_[size_t(row)] > 0);
}

// Ids may occur on several headers, and each matching row is combined with each matching column:
// two rows and three columns sharing the ids make six cells. An unknown id changes nothing.
void TzolXY::SetConnectionByLines(qint16 rowLineId, qint16 colLineId, bool exclusive, bool connected) {
  EnsureLineIndex();
  const int ri = rowIndex_.FindFirst(rowLineId);
  const int ci = colIndex_.FindFirst(colLineId);
  if (ri < 0 || ci < 0) return;
  // Saved and restored rather than cleared, so a call made during a take doesn't end it early.
  const bool old = takeInProgress_;
  takeInProgress_ = true;
  for (int i = ri; i < rowIndex_.Count() && rowIndex_.Items(i).LineId == rowLineId; ++i)
    for (int j = ci; j < colIndex_.Count() && colIndex_.Items(j).LineId == colLineId; ++j)
      SetCellConnected(colIndex_.Items(j).Pos, rowIndex_.Items(i).Pos, exclusive, connected);
  takeInProgress_ = old;
}

// Sets a single cell even if the ids occur more than once, unlike the connection calls, which
// cover all the matches.
void TzolXY::SetProtectByLines(qint16 rowLineId, qint16 colLineId, int protectPriority) {
  EnsureLineIndex();
  const int ri = rowIndex_.Find(rowLineId);
  const int ci = colIndex_.Find(colLineId);
  if (ri < 0 || ci < 0) return;
  SetCellProtect(colIndex_.Items(ci).Pos, rowIndex_.Items(ri).Pos, protectPriority);
}

void TzolXY::SetConnectPriorityByLines(qint16 rowLineId, qint16 colLineId, int connectPriority) {
  EnsureLineIndex();
  const int ri = rowIndex_.FindFirst(rowLineId);
  const int ci = colIndex_.FindFirst(colLineId);
  if (ri < 0 || ci < 0) return;
  for (int i = ri; i < rowIndex_.Count() && rowIndex_.Items(i).LineId == rowLineId; ++i)
    for (int j = ci; j < colIndex_.Count() && colIndex_.Items(j).LineId == colLineId; ++j)
      SetCellConnectPriority(colIndex_.Items(j).Pos, rowIndex_.Items(i).Pos, connectPriority);
}

void TzolXY::SetCellProtect(int col, int row, int value) {
  if (!Inside(col, row) || col == 0 || row == 0) return;
  // No change means no repaint and no callback. The comparison uses the stored eight-bit form.
  if (Cell(col, row).ProtectPriority == qint8(value)) return;
  TCellStatus cell(this, col, row);
  cell.SetProtectPriority(value);
  // OnProtectCell is raised here only while a take is in progress; at other times the value
  // changes quietly.
  if (takeInProgress_ && OnProtectCell) OnProtectCell(cell, value);
}

// Unlike the setter in TCellStatus, this marks the cell changed, since the priority can alter its
// colour. No callback is raised.
void TzolXY::SetCellConnectPriority(int col, int row, int value) {
  if (!Inside(col, row) || col == 0 || row == 0) return;
  TCellData& d = Cell(col, row);
  if (qint8(d.ConnectPriority) == qint8(value)) return;
  d.ConnectPriority = quint8(value);
  MarkChanged(col, row);
}

// Brings back the state without connections, protection or selection; captions, line ids and
// header settings stay. Painting is off meanwhile and one repaint follows.
void TzolXY::ResetCells() {
  noPaint_ = true;
  TBulkEnd guard{[this] {
    noPaint_ = false;
    Repaint();
  }};
  for (int c = 0; c < colCount_; ++c) {
    for (int r = 0; r < rowCount_; ++r) {
      TCellStatus cell(this, c, r);
      if (c > 0 && r > 0) {
        TCellData& d = Cell(c, r);
        if (d.Flags & (cfSelected | cfInList)) Deselect(cell);
        // Goes through SetConnected so that the column and row counts come down as well; clearing
        // the bit directly would leave headers lit later on.
        if (d.Flags & cfConnected) cell.SetConnected(false);
        // Reads back as -1, below any priority from 0 up.
        d.ConnectPriority = 255;
        d.ProtectPriority = -1;
      } else {
        cell.SetConnected(false);
        Header(c, r).ConnectPriority = 255;
      }
    }
  }
  selection_.clear();
}

// Removes connections and selections but keeps protection and priorities. Painting is off during
// the loop and no update is queued at the end, so the caller asks for the repaint.
void TzolXY::ClearConnections() {
  // Ends a drag in progress, so the next mouse move doesn't extend a selection that has just been
  // cleared.
  isDown_ = false;
  noPaint_ = true;
  // An inner cell neither connected nor selected nor listed has nothing to
  // clear: on a large grid nearly all of them.
  constexpr quint8 kCleared = cfConnected | cfSelected | cfInList;
  for (int c = 0; c < colCount_; ++c)
    for (int r = 0; r < rowCount_; ++r) {
      // Headers are visited regardless, because their connected bits are cleared one by one here.
      if (c > 0 && r > 0 && !(Cell(c, r).Flags & kCleared)) continue;
      TCellStatus cell(this, c, r);
      cell.SetConnected(false);
      if (c > 0 && r > 0) Deselect(cell);
    }
  noPaint_ = false;
}

void TzolXY::UnprotectAll() {
  for (int c = 1; c < colCount_; ++c)
    for (int r = 1; r < rowCount_; ++r) {
      qint8& p = Cell(c, r).ProtectPriority;
      if (p == -1) continue;
      p = -1;
      MarkChanged(c, r);
    }
}

// Draws the visible cells with their highlights as they stand. A full repaint already waiting is
// not downgraded, as it has to reset the highlights too.
void TzolXY::RepaintVisible() {
  if (noPaint_) return;
  if (paintAll_ != TPaintAll::Grid) paintAll_ = TPaintAll::Cells;
  viewport()->update();
}

// In Grid mode paintEvent resets the highlight of each cell it draws, leaving it on the hovered
// one alone.
void TzolXY::Repaint() {
  paintAll_ = TPaintAll::Grid;
  viewport()->update();
}

// Only the first 256 characters are measured, which bounds the work for a long caption. Negative
// room counts as 0.
QString TzolXY::DrawnCaption(const QString& caption, const QFontMetrics& metrics, int room) {
  constexpr int kMeasuredChars = 256;
  return metrics.elidedText(caption.left(kMeasuredChars), Qt::ElideRight, std::max(room, 0));
}

// A count of 3 turns "A" into "A (3)"; zero or less leaves the caption alone.
QString TzolXY::HeaderText(const QString& caption, int count) {
  if (count <= 0) return caption;
  return caption + QStringLiteral(" (%1)").arg(count);
}

// ---------------------------------------------------------------- drawing

void TzolXY::CellColors(int col, int row, QColor& brush, QColor& text) const {
  const bool inner = col > 0 && row > 0;
  const quint8 flags = FlagsOf(col, row);
  const bool connected = flags & cfConnected;
  const bool selected = flags & cfSelected;
  const bool hovered = flags & cfHighlighted;
  const quint8 rowStyle = rowHeaders_[size_t(row)].LineStyle;
  const quint8 colStyle = colHeaders_[size_t(col)].LineStyle;
  const quint8 ownStyle = inner ? lsNone : Header(col, row).LineStyle;
  const bool isCorner = col == 0 && row == 0;
  const bool enabled = inner || Header(col, row).Enabled;

  brush = Colors.Color;
  // The tinted background needs both lines to be of the same kind; a mixed crossing keeps the
  // plain colour.
  if (inner && rowStyle == lsMultiplexer && colStyle == lsMultiplexer)
    brush = Colors.ColorMpxBack;
  else if (inner && rowStyle == lsData && colStyle == lsData)
    brush = Colors.ColorEthernetBack;

  if (inner)
    text = Colors.CellTextColor;
  else if (isCorner || enabled)
    text = Colors.LineTextColor;
  else
    text = Colors.DisabledLineTextColor;

  // Headers without a connection are settled here, so preview, selection and priority don't affect
  // them. Hovering outranks disabled, and disabled outranks the kind of line.
  if (!inner && !connected) {
    if (hovered) {
      brush = Colors.SelectedLineColor;
      text = Colors.LineTextColor;
    } else if (!enabled && !isCorner) {
      brush = Colors.DisabledLineColor;
    } else if (ownStyle == lsMultiplexer) {
      brush = Colors.OverCellLineMpxColor;
    } else if (ownStyle == lsData) {
      brush = Colors.OverCellLineEthernetColor;
    } else {
      brush = Colors.OverCellLineColor;
    }
    return;
  }

  // Preview skips priorities and line kinds: connected cells take the selected colour, and
  // selected cells without a connection the disconnected one.
  if (previewConnections_) {
    if (connected)
      brush = selected && hovered ? Colors.OverCellColor : Colors.SelectedColor;
    else if (selected)
      brush = Colors.DisconnectedColor;
    return;
  }

  // Later assignments win: a selection covers hovering, a connection covers both, and the combined
  // states below come last.
  if (hovered) brush = Colors.OverCellColor;
  if (selected) brush = Colors.SelectedColor;
  if (connected) {
    const int cp = inner ? qint8(Cell(col, row).ConnectPriority) : qint8(Header(col, row).ConnectPriority);
    // A higher priority outranks the kind of line. For the kinds, one matching side is enough
    // here, whereas the background needs both.
    if (cp > priority_)
      brush = Colors.UpperPriorityColor;
    else if (rowStyle == lsMultiplexer || colStyle == lsMultiplexer)
      brush = Colors.ConnectedMpxColor;
    else if (rowStyle == lsData || colStyle == lsData)
      brush = Colors.ConnectedEthernetColor;
    else
      brush = Colors.ConnectedColor;
    // A selected cell that is already connected would be switched off by TakeSelected, hence the
    // disconnected colours.
    if (selected && hovered) {
      brush = Colors.DisconnectedOverCellColor;
    } else if (selected) {
      brush = Colors.DisconnectedColor;
    } else if (hovered) {
      // Inner cells have no style of their own, so the special hover colours apply to headers
      // only.
      if (ownStyle == lsMultiplexer)
        brush = Colors.ConnectedOverCellMpxColor;
      else if (ownStyle == lsData)
        brush = Colors.ConnectedOverCellEthernetColor;
      else
        brush = Colors.ConnectedOverCellColor;
      text = inner ? Colors.OverCellTextColor : Colors.OverLineTextColor;
    }
  } else if (selected && hovered) {
    brush = Colors.SelectedOverCellColor;
  }
}

void TzolXY::DrawCell(QPainter& p, int col, int row, const QRect& rect) {
  QColor brush, text;
  CellColors(col, row, brush, text);
  p.fillRect(rect, brush);
  const bool inner = col > 0 && row > 0;
  const quint8 flags = FlagsOf(col, row);

  // In the routing view a connected inner cell shows its routing pictures instead of marks and
  // caption, which is why this branch returns early.
  if (showRouting_ && inner && (flags & cfConnected)) {
    const TRouting* routing = TCellStatus(this, col, row).Routing();
    if (routing) {
      if (!routing->Active && !(flags & cfSelected)) p.fillRect(rect, Colors.InactiveRoutingColor);
      // The pictures are drawn only when all five lists are filled; an index outside its own list
      // just leaves that picture out.
      if (!FaderModeImages.isEmpty() && !ControlledByImages.isEmpty() && !BalanceModeImages.isEmpty() &&
          !InputModeImages.isEmpty() && !PhaseModeImages.isEmpty()) {
        auto draw = [&](const QList<QPixmap>& list, int index, int x, int y) {
          if (index >= 0 && index < list.size()) p.drawPixmap(x, y, list[index]);
        };
        draw(FaderModeImages, routing->FaderMode, rect.left() - 1, rect.top());
        draw(ControlledByImages, routing->ControlMode, rect.left() + 15, rect.top());
        draw(BalanceModeImages, routing->BalanceMode, rect.left() - 1, rect.top() + 16);
        draw(InputModeImages, routing->InputMode, rect.left() + 31, rect.top());
        draw(PhaseModeImages, routing->PhaseMode, rect.left() + 32, rect.top() + 16);
      }
    }
    return;
  }

  const bool isProtected = inner && Cell(col, row).ProtectPriority >= 0;
  if ((flags & cfConflict) || isProtected) {
    // Both sides must be over 34 pixels, so 35 by 35 is the smallest cell with a big mark. A
    // conflict is shown in preference to protection.
    const bool big = defColWidth_ > 34 && defRowHeight_ > 34;
    const QPixmap& pm = (flags & cfConflict) ? (big ? conflictBitmapBig_ : conflictBitmap_)
                                             : (big ? protectBitmapBig_ : protectBitmap_);
    if (!pm.isNull()) {
      // A narrower picture is centred: 16 pixels in a cell of 21 start 2 pixels in. A wider one
      // starts at the left edge and is cut by the clip.
      const int x = pm.width() < rect.width() ? rect.left() + (rect.width() - pm.width()) / 2 : rect.left();
      const int y = pm.height() < rect.height() ? rect.top() + (rect.height() - pm.height()) / 2 : rect.top();
      p.save();
      p.setClipRect(rect);
      p.drawPixmap(x, y, pm);
      p.restore();
    }
  }
  DrawTexts(p, col, row, rect, text);
}

void TzolXY::DrawTexts(QPainter& p, int col, int row, const QRect& rect, const QColor& text) {
  const int right = Right(rect);
  const int bottom = Bottom(rect);
  p.setPen(text);
  if (col == 0 && row == 0) {
    if (vCaption_.isEmpty() && hCaption_.isEmpty()) return;
    p.setFont(cornerFont_);
    const QFontMetrics fm(cornerFont_);
    const int th = fm.height();
    if (!vCaption_.isEmpty()) {
      const int tw = fm.horizontalAdvance(vCaption_);
      const int x = right - th - 3;
      // The rotated text runs upwards from y, so half its length is added to centre it: with a
      // length of 40 in a corner 140 high, y is 90 and the text ends at 50.
      const int y = RoundEven((tw + bottom - rect.top()) / 2.0);
      p.save();
      p.translate(x, y);
      p.rotate(-90);
      p.drawText(0, fm.ascent(), vCaption_);
      p.restore();
    }
    if (!hCaption_.isEmpty()) {
      const int tw = fm.horizontalAdvance(hCaption_);
      const int x = RoundEven((right - rect.left() - tw) / 2.0);
      const int y = bottom - th - 3;
      p.drawText(x, y + fm.ascent(), hCaption_);
    }
    return;
  }
  const bool inner = col > 0 && row > 0;
  const bool mark = !inner && (FlagsOf(col, row) & cfMark);
  const QString caption =
      inner ? TCellStatus(this, col, row).Caption() : HeaderText(Header(col, row).Caption, Header(col, row).Count);
  if (!caption.isEmpty()) {
    const QFontMetrics fm(horzFont_);
    const int th = fm.height();
    p.save();
    p.setClipRect(rect);
    if (row == 0) {
      p.setFont(vertFont_);
      const int x = rect.left() + RoundEven((defColWidth_ - th) / 2.0);
      // A mark takes 16 pixels at the lower end, and the caption starts above it. For a header
      // from 0 to 140, y is 121 and the caption has 119 pixels of room.
      const int y = bottom - 3 - (mark ? 16 : 0);
      p.translate(x, y);
      p.rotate(-90);
      p.drawText(0, fm.ascent(), DrawnCaption(caption, fm, y - rect.top() - 2));
    } else {
      p.setFont(horzFont_);
      // Right-aligned: a caption wider than its cell keeps its start.
      const QString drawn = DrawnCaption(caption, fm, right - 3 - (mark ? 16 : 0) - rect.left() - 2);
      // Measured after shortening, so that the visible text, and not the full caption, ends at the
      // right margin.
      const int tw = fm.horizontalAdvance(drawn);
      const int x = right - 3 - (mark ? 16 : 0) - tw;
      const int y = rect.top() + RoundEven((defRowHeight_ - th) / 2.0);
      p.drawText(x, y + fm.ascent(), drawn);
    }
    p.restore();
  }
  if (mark) {
    // Both corner points belong to the rectangle, so the bar spans 14 pixels, from 15 to 2 before
    // the edge, within the room the caption left free.
    if (row == 0)
      p.fillRect(QRect(QPoint(rect.left() + 1, bottom - 15), QPoint(right - 2, bottom - 2)), kMarkYellow);
    else
      p.fillRect(QRect(QPoint(right - 15, rect.top() + 1), QPoint(right - 2, bottom - 2)), kMarkYellow);
  }
}

void TzolXY::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  const QRect area = event->rect();
  const QRegion& region = event->region();
  const TPaintAll mode = paintAll_;
  // The mode is used up by one paint; later updates go back to drawing changed cells as they are,
  // until Repaint or RepaintVisible asks again.
  paintAll_ = TPaintAll::None;
  // The grid lines are not drawn one by one: they are what remains of this fill between the cells.
  p.fillRect(area, Colors.GridLineColor);
  if (noPaint_) return;
  const int vw = viewport()->width();
  const int vh = viewport()->height();
  const int stepX = defColWidth_ + gridLineWidth_;
  const int stepY = defRowHeight_ + gridLineWidth_;
  // The columns and rows that meet the update area.
  const int x0 = col0Width_ + gridLineWidth_;
  const int y0 = row0Height_ + gridLineWidth_;
  // With leftCol_ 3, x0 101 and a step of 21, an area starting at 143 begins with column 3 + 42 /
  // 21 = 5. The max covers areas that begin inside the header.
  const int firstCol = leftCol_ + std::max(0, (area.left() - x0) / std::max(stepX, 1));
  const int lastCol =
      std::min(colCount_ - 1, leftCol_ + std::max(0, (std::min(area.right(), vw) - x0) / std::max(stepX, 1)));
  const int firstRow = topRow_ + std::max(0, (area.top() - y0) / std::max(stepY, 1));
  const int lastRow =
      std::min(rowCount_ - 1, topRow_ + std::max(0, (std::min(area.bottom(), vh) - y0) / std::max(stepY, 1)));

  auto paintOne = [&](int c, int r) {
    const QRect rect = CellRect(c, r);
    // The region can be several scattered rectangles; cells lying only inside their common
    // bounding box are skipped.
    if (rect.isEmpty() || !region.intersects(rect)) return;
    quint8& f = FlagsOf(c, r);
    // The grid's own drawing shows only the hovered cell highlighted; a cell
    // that changed draws itself as it is.
    if (mode == TPaintAll::Grid || (mode == TPaintAll::None && !(f & cfChanged))) {
      const bool hovered = c == overCol_ && r == overRow_;
      f = hovered ? quint8(f | cfHighlighted) : quint8(f & ~cfHighlighted);
    }
    // Qt doesn't support exceptions leaving an event handler; caught here, a failing cell is
    // logged and the others are still drawn.
    try {
      DrawCell(p, c, r, rect);
    } catch (...) {
      qCWarning(lcUi) << "crosspoint grid: drawing cell" << c << r << "failed";
    }
    f = quint8(f & ~cfChanged);
  };
  paintOne(0, 0);
  for (int c = firstCol; c <= lastCol; ++c) paintOne(c, 0);
  for (int r = firstRow; r <= lastRow; ++r) {
    paintOne(0, r);
    for (int c = firstCol; c <= lastCol; ++c) paintOne(c, r);
  }
  // Beyond the last column and row: the control's background.
  const QRect last = CellRect(lastCol, lastRow);
  // The line colour from the first fill still covers the room beyond the grid, so it is painted
  // over to the right and below.
  if (!last.isEmpty()) {
    if (Right(last) < vw) p.fillRect(QRect(Right(last), 0, vw - Right(last), vh), palette().window());
    if (Bottom(last) < vh) p.fillRect(QRect(0, Bottom(last), vw, vh - Bottom(last)), palette().window());
  }
}

// ---------------------------------------------------------------- pointer

void TzolXY::HighlightPath(int col, int row, bool value) {
  // Covers the cell's row from the row header and its column from the column header: for column 3,
  // row 2 that is columns 0 to 3 and rows 0 to 2. Cells already in the wanted state queue no
  // update.
  if (!Inside(col, row)) return;
  for (int c = 0; c <= col; ++c) TCellStatus(this, c, row).SetHighlighted(value);
  for (int r = 0; r <= row; ++r) TCellStatus(this, col, r).SetHighlighted(value);
}

void TzolXY::HoverCell(int col, int row) {
  // The old path is cleared first; the paths may share cells, and clearing afterwards would darken
  // part of the new one.
  HighlightPath(overCol_, overRow_, false);
  overCol_ = col;
  overRow_ = row;
  if (col > 0 && row > 0 && !showRouting_) {
    HighlightPath(col, row, true);
    const TCellStatus cell(this, col, row);
    showHint_ = (cell.Connected() || cell.ProtectPriority() >= 0) && showCellHint_;
    hint_ = cell.GetHintText();
    // An empty text removes the tooltip left by the previous cell.
    viewport()->setToolTip(showHint_ ? hint_ : QString());
  } else {
    // On a header or in the routing view only the cell and its two headers light up. They all lie
    // on the path that the next call clears.
    TCellStatus(this, col, row).SetHighlighted(true);
    TCellStatus(this, col, 0).SetHighlighted(true);
    TCellStatus(this, 0, row).SetHighlighted(true);
  }
}

void TzolXY::mousePressEvent(QMouseEvent* event) {
  // Called for any button, before the grid reacts; the cell is looked up afterwards, from the
  // state the callback leaves.
  if (OnMouseDown) OnMouseDown(event);
  int col, row;
  const bool onCell = MouseToCell(event->position().toPoint(), col, row);
  if (event->button() == Qt::RightButton) {
    if (popUpMenu_) {
      // The menu's context is the hovered cell; the press only focuses.
      setFocus(Qt::MouseFocusReason);
      popUpMenu_->popup(event->globalPosition().toPoint());
    }
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  if (!onCell) return;
  // A press with Shift keeps the focused cell where it was, as does a press on a header.
  if (col > 0 && row > 0 && !(event->modifiers() & Qt::ShiftModifier)) SetFocusedCell(col, row);
  // From here mouseMoveEvent treats movement as a drag, with this cell as its upper left corner.
  isDown_ = true;
  downOverCol_ = col;
  downOverRow_ = row;
  if (col != overCol_ || row != overRow_) {
    if (overCol_ > 0 && overRow_ > 0 && Inside(overCol_, overRow_))
      TCellStatus(this, overCol_, overRow_).SetHighlighted(false);
    overCol_ = col;
    overRow_ = row;
    if (col > 0 && row > 0) HighlightPath(col, row, true);
  }
  TCellStatus cell(this, col, row);
  // A click toggles the selection, though a read-only grid can only lose one. On a header both
  // calls do nothing.
  if (readOnly_)
    Deselect(cell);
  else if (cell.Selected())
    Deselect(cell);
  else
    Select(cell, false);
  if (col > 0 && row > 0 && OnCellClick) OnCellClick(cell, CellRect(col, row));
}

void TzolXY::mouseMoveEvent(QMouseEvent* event) {
  int col, row;
  // During a drag overCol_ and overRow_ stay at the pressed cell, so each move elsewhere walks the
  // rectangle again; Select passes over cells already listed.
  if (MouseToCell(event->position().toPoint(), col, row) && (col != overCol_ || row != overRow_)) {
    if (isDown_ && (event->buttons() & Qt::LeftButton)) {
      // A drag extends only to the right and downwards from the pressed cell.
      if (col >= downOverCol_ && row >= downOverRow_) {
        // With Shift held, or with selecting by drag switched off, the drag highlights without
        // selecting.
        const bool select = !readOnly_ && extendSelection_ && !(event->modifiers() & Qt::ShiftModifier);
        for (int c = downOverCol_; c <= col; ++c) {
          const bool mix = colHeaders_[size_t(c)].MixAllowed;
          for (int r = downOverRow_; r <= row; ++r) {
            TCellStatus cell(this, c, r);
            cell.SetHighlighted(true);
            if (select) {
              Select(cell, false);
              // A one-source column can't keep a whole run of cells, so SelectInColumn reduces it
              // to the focused row and the sources to release.
              if (!mix) SelectInColumn(c, r);
            }
            // The changed flag makes paintOne keep this highlight; in an ordinary paint a cell
            // without it would lose the highlight unless hovered.
            MarkChanged(c, r);
          }
        }
      }
    } else {
      HoverCell(col, row);
    }
  }
  if (OnMouseMove) OnMouseMove(event);
}

// Ends the drag and moves the hover to the cell under the pointer. The selection stays until it is
// taken or cleared.
void TzolXY::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  isDown_ = false;
  int col, row;
  if (MouseToCell(event->position().toPoint(), col, row)) {
    overCol_ = col;
    overRow_ = row;
    if (col > 0 && row > 0) HighlightPath(col, row, true);
  }
  // The full repaint drops the highlights that the drag left across the rectangle.
  Repaint();
}

// Sets the colours for multiplexer, data and disabled lines and leaves the others as they are.
void TXYColors::SetLineKindColors() {
  ColorMpxBack = QColor(245, 250, 245);
  ConnectedMpxColor = QColor(2, 150, 181);
  ConnectedOverCellMpxColor = QColor(193, 255, 242);
  OverCellLineMpxColor = QColor(170, 170, 170);
  ColorEthernetBack = QColor(254, 237, 218);
  ConnectedEthernetColor = QColor(254, 179, 95);
  ConnectedOverCellEthernetColor = QColor(254, 215, 171);
  OverCellLineEthernetColor = QColor(105, 105, 105);
  DisabledLineColor = Qt::white;
  DisabledLineTextColor = Qt::black;
}

// The parent, if given, owns the grid by Qt's rules; with a null parent the caller must delete it.
TzolXY* NewSmallReadOnlyXY(QWidget* parent) {
  auto* grid = new TzolXY(parent);
  grid->setObjectName(QStringLiteral("zolXY1"));
  grid->SetReadOnly(true);
  grid->SetDefaultColWidth(20);
  grid->SetDefaultRowHeight(16);
  // The header sizes come after the default ones, because those setters overwrite the header row
  // and column.
  grid->SetFirstRowSize(140);
  grid->SetFirstColSize(100);
  grid->SetHCaption(Translate(QStringLiteral("INPUT")));
  grid->SetVCaption(Translate(QStringLiteral("OUTPUT")));
  return grid;
}

}  // namespace talmaro
