#pragma once
// TzolXY: the owner-drawn crosspoint grid that every crosspoint window of
// both programs is built on. Row 0 and column 0 are headers carrying line
// ids and names; every other cell is a crosspoint between the line of its
// row header and the line of its column header. The control keeps a state
// per cell, draws it, turns presses and drags into a selection under the
// user's priority and hands take and protect requests to its owner through
// the On... callbacks. It never talks to the controller: the owner sets the
// confirmed states back through the operations by line id.
//
// Storage: a grid of 1024 x 1023 lines is the normal case, so there is no
// object per cell. Every inner cell is four bytes (flags, connect priority,
// protect priority, tag) in one array; only row 0 and column 0 carry header
// records (caption, line ids, style); captions of inner cells and the setup
// program's routing records live in side tables made only when used; the
// connected cells of each row and column are counted so that a header's
// state needs no scan. TCellStatus is a light handle (grid, column, row) on
// that storage with the fields and setters of a cell.
//
// Drawing: a QAbstractScrollArea that paints only the cells of the update
// region, straight from the byte arrays. A table model and view would ask
// data() once per role per visible cell through QVariant and a delegate, and
// would need the selection, hover path and priority rules mirrored into the
// model's roles; the scroll area draws a full-screen region of the 1024-line
// grid in a few milliseconds (bench_grid) with none of that, and a change of
// one cell repaints only that cell's rectangle.

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPainter;

namespace talmaro {

class TzolXY;

enum TDrawMode { dmStandard, dmInverse };

// The setup program's routing record of a crosspoint: the image indexes the
// grid draws, an integer initialised to 2 and two flags, the second of which
// means that the routing is active.
struct TRouting {
  quint8 ControlMode = 0;
  quint8 FaderMode = 0;
  quint8 BalanceMode = 0;
  quint8 InputMode = 0;
  quint8 PhaseMode = 0;
  int Mode = 2;
  bool Flag = false;
  bool Active = false;
};

// A handle on one cell of a grid. Copies are cheap; a handle stays valid as
// long as the grid keeps its size (a size change recreates every cell).
class TCellStatus {
 public:
  TCellStatus() = default;
  TCellStatus(TzolXY* grid, int col, int row) : grid_(grid), col_(qint16(col)), row_(qint16(row)) {}

  bool IsNull() const { return grid_ == nullptr; }
  explicit operator bool() const { return grid_ != nullptr; }
  bool operator==(const TCellStatus& o) const { return grid_ == o.grid_ && col_ == o.col_ && row_ == o.row_; }

  TzolXY* Grid() const { return grid_; }
  qint16 Col() const { return col_; }
  qint16 Row() const { return row_; }
  bool IsInner() const { return col_ > 0 && row_ > 0; }

  bool Selected() const;
  void SetSelected(bool value);
  // Read as a signed byte: 255 (none) reads as -1.
  int ConnectPriority() const;
  void SetConnectPriority(int value);
  int ProtectPriority() const;
  void SetProtectPriority(int value);
  bool Connected() const;
  void SetConnected(bool value);
  bool Changed() const;
  // Marks the cell for drawing (and draws it unless painting is suspended).
  void SetChanged(bool value);
  bool Highlighted() const;
  void SetHighlighted(bool value);
  QString Caption() const;
  void SetCaption(const QString& value);
  qint16 LineId() const;
  void SetLineId(qint16 value);
  qint32 LineRef() const;
  void SetLineRef(qint32 value);
  quint8 Tag() const;
  void SetTag(quint8 value);
  // The routing record; nullptr while the grid has none (TalmaroLVC).
  TRouting* Routing() const;
  // The routing record, creating the grid's routing records on first use.
  TRouting& MakeRouting();
  bool MixAllowed() const;
  void SetMixAllowed(bool value);
  bool Conflict() const;
  void SetConflict(bool value);
  quint8 Count() const;
  void SetCount(quint8 value);
  bool Mark() const;
  void SetMark(bool value);
  bool MarkedForRelease() const;
  void SetMarkedForRelease(bool value);
  quint8 LineStyle() const;
  void SetLineStyle(quint8 value);
  quint8 LineType() const;
  void SetLineType(quint8 value);
  bool Enabled() const;
  void SetEnabled(bool value);

  // "CONNECT PRI.: n" and/or "PROTECT PRI.: n", joined by a carriage return.
  QString GetHintText() const;

 private:
  TzolXY* grid_ = nullptr;
  qint16 col_ = 0;
  qint16 row_ = 0;
};

using TCellStatusList = QList<TCellStatus>;

// Colours of the grid (red, green, blue).
struct TXYColors {
  QColor OverCellColor{255, 255, 255};
  QColor SelectedColor{0, 128, 0};
  QColor SelectedOverCellColor{204, 236, 209};
  QColor ConnectedColor{0, 0, 128};
  QColor UpperPriorityColor{128, 0, 128};
  QColor ConnectedOverCellColor{197, 221, 233};
  QColor DisconnectedColor{255, 0, 0};
  QColor DisconnectedOverCellColor{253, 187, 207};
  QColor SelectedLineColor{0, 0, 0};
  QColor OverCellLineColor{128, 128, 128};
  QColor LineTextColor{255, 255, 255};
  QColor OverLineTextColor{255, 255, 255};
  QColor CellTextColor{0, 0, 0};
  QColor OverCellTextColor{0, 0, 0};
  QColor ProcessedFontColor{0, 0, 0};
  QColor InactiveRoutingColor{166, 202, 240};
  QColor ColorMpxBack{245, 250, 245};
  QColor ConnectedMpxColor{2, 150, 181};
  QColor ConnectedOverCellMpxColor{193, 255, 242};
  QColor OverCellLineMpxColor{170, 170, 170};
  QColor ColorEthernetBack{245, 250, 245};
  QColor ConnectedEthernetColor{254, 179, 95};
  QColor ConnectedOverCellEthernetColor{254, 215, 171};
  QColor OverCellLineEthernetColor{105, 105, 105};
  QColor DisabledLineColor{255, 255, 255};
  QColor DisabledLineTextColor{0, 0, 0};

  // The multiplexer and Ethernet line colours of the operator's crosspoint
  // windows; disabled lines white with black text.
  void SetLineKindColors();
  // The control's own background.
  QColor Color{255, 255, 255};
  QColor GridLineColor{192, 192, 192};
};

class TzolXY : public QAbstractScrollArea {
  Q_OBJECT
  friend class TCellStatus;

 public:
  // Line styles of a header.
  static constexpr quint8 lsNone = 255;
  static constexpr quint8 lsMultiplexer = 5;
  static constexpr quint8 lsData = 6;

  // One entry of a line index: a header's line id and its row or column.
  struct TSortItem {
    qint16 LineId;
    qint16 Pos;
  };
  // Sorted by line id (signed); equal ids stay side by side in header order.
  class TSortList {
   public:
    void Clear() { items_.clear(); }
    void Add(qint16 lineId, qint16 pos) { items_.push_back({lineId, pos}); }
    void Sort();
    int Count() const { return int(items_.size()); }
    const TSortItem& Items(int i) const { return items_[size_t(i)]; }
    // Index of some entry with the key, -1 when none.
    int Find(qint16 lineId) const { return FindFirst(lineId); }
    // Index of the first entry with the key, -1 when none.
    int FindFirst(qint16 lineId) const;

   private:
    std::vector<TSortItem> items_;
  };

  explicit TzolXY(QWidget* parent = nullptr);
  ~TzolXY() override;

  // --- the base grid ---
  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  // A change of either count recreates every cell in its initial state.
  void SetColCount(int value);
  void SetRowCount(int value);
  int DefaultColWidth() const { return defColWidth_; }
  int DefaultRowHeight() const { return defRowHeight_; }
  // Like the base grid, these set the header column (row) back to the default.
  void SetDefaultColWidth(int value);
  void SetDefaultRowHeight(int value);
  // Only the header column and header row have sizes of their own; the
  // crosspoint columns and rows share the defaults.
  int ColWidths(int col) const { return col == 0 ? col0Width_ : defColWidth_; }
  int RowHeights(int row) const { return row == 0 ? row0Height_ : defRowHeight_; }
  void SetColWidths(int col, int value);
  void SetRowHeights(int row, int value);
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int value);
  // First scrolled (non-fixed) column and row shown.
  int LeftCol() const { return leftCol_; }
  int TopRow() const { return topRow_; }
  void SetLeftCol(int value);
  void SetTopRow(int value);
  // The focused cell (the base grid's Col and Row).
  int FocusedCol() const { return focusedCol_; }
  int FocusedRow() const { return focusedRow_; }
  void SetFocusedCell(int col, int row);
  // The cell's rectangle in the viewport; empty when the cell is not shown.
  QRect CellRect(int col, int row) const;
  // The cell under a viewport point; false when there is none.
  bool MouseToCell(const QPoint& pos, int& col, int& row) const;

  // --- behaviour properties ---
  int Priority() const { return priority_; }
  void SetPriority(int value) { priority_ = value; }
  bool OverrideProtection() const { return overrideProtection_; }
  void SetOverrideProtection(bool value) { overrideProtection_ = value; }
  bool ExtendSelection() const { return extendSelection_; }
  void SetExtendSelection(bool value) { extendSelection_ = value; }
  bool PreviewConnections() const { return previewConnections_; }
  void SetPreviewConnections(bool value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool ShowCellHint() const { return showCellHint_; }
  void SetShowCellHint(bool value) { showCellHint_ = value; }
  bool NoPaint() const { return noPaint_; }
  void SetNoPaint(bool value) { noPaint_ = value; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  int MinRowSize() const { return minRowSize_; }
  int MinColSize() const { return minColSize_; }
  void SetMinRowSize(int value);
  void SetMinColSize(int value);
  int FirstRowSize() const { return firstRowSize_; }
  int FirstColSize() const { return firstColSize_; }
  void SetFirstRowSize(int value);
  void SetFirstColSize(int value);
  QString HCaption() const { return hCaption_; }
  QString VCaption() const { return vCaption_; }
  void SetHCaption(const QString& value);
  void SetVCaption(const QString& value);
  const QPixmap& ProtectBitmap() const { return protectBitmap_; }
  const QPixmap& ProtectBitmapBig() const { return protectBitmapBig_; }
  const QPixmap& ConflictBitmap() const { return conflictBitmap_; }
  const QPixmap& ConflictBitmapBig() const { return conflictBitmapBig_; }
  // Copies the picture; fuchsia (255, 0, 255) becomes transparent.
  void SetProtectBitmap(const QPixmap& value);
  void SetProtectBitmapBig(const QPixmap& value);
  void SetConflictBitmap(const QPixmap& value);
  void SetConflictBitmapBig(const QPixmap& value);
  bool ShowRouting() const { return showRouting_; }
  void SetShowRouting(bool value);
  QList<QPixmap> InputModeImages, FaderModeImages, ControlledByImages, PhaseModeImages, BalanceModeImages;
  QMenu* PopUpMenu() const { return popUpMenu_; }
  void SetPopUpMenu(QMenu* value) { popUpMenu_ = value; }
  int OverRow() const { return overRow_; }
  int OverCol() const { return overCol_; }
  int DownOverRow() const { return downOverRow_; }
  int DownOverCol() const { return downOverCol_; }
  bool IsDown() const { return isDown_; }
  TDrawMode DrawMode = dmStandard;
  Qt::Alignment Alignment = Qt::AlignLeft;
  // Whether the hovered cell shows its hint, and the hint's text.
  bool ShowHint() const { return showHint_; }
  QString Hint() const { return hint_; }

  // Colours; call Repaint after changing them.
  TXYColors Colors;

  // --- events (unset initially) ---
  std::function<void(TCellStatus cell, const QRect& rect)> OnCellClick;
  std::function<void(TzolXY* grid)> OnSelectedAny;
  std::function<void(TCellStatus cell)> OnCellStatusChanged;
  std::function<void(TCellStatus cell, bool connected)> OnConnection;
  std::function<void(TCellStatus cell, int protectedValue)> OnProtectCell;
  std::function<void(TzolXY* grid)> BeforeTakeAll;
  std::function<void(TzolXY* grid)> BeforeProtect;
  std::function<void(const TCellStatusList& cells)> OnConnectSelectedCells;
  std::function<void(const TCellStatusList& cells)> OnProtectSelectedCells;
  // The base grid's own events: OnMouseDown before the control's handling,
  // OnMouseMove after it.
  std::function<void(QMouseEvent* event)> OnMouseDown;
  std::function<void(QMouseEvent* event)> OnMouseMove;
  std::function<void()> OnTopLeftChanged;

  // --- cells and positions (column first) ---
  // A null handle outside 0 <= col < ColCount, 0 <= row < RowCount.
  TCellStatus GetCell(int col, int row);
  qint16 GetRowLineId(int row) const;
  qint16 GetColLineId(int col) const;
  TCellStatus GetCellByLines(qint16 rowLineId, qint16 colLineId);
  TCellStatus GetHeaderByLine(qint16 lineId, bool ofColumn);
  void BuildLineIndex();
  const TSortList& RowIndex() const { return rowIndex_; }
  const TSortList& ColIndex() const { return colIndex_; }

  // --- selection and requests ---
  bool Select(TCellStatus cell, bool markForRelease);
  void Deselect(TCellStatus cell);
  // The row of the column's source that refuses the request (the cell is
  // then deselected), 0 when the request stands.
  int SelectInColumn(int col, int row);
  void DeselectAll();
  int SelectedCount() const { return int(selection_.size()); }
  TCellStatusList SelectedCells() const { return TCellStatusList(selection_.begin(), selection_.end()); }
  bool IsProtected(TCellStatus cell) const { return cell && cell.ProtectPriority() >= 0; }
  void TakeSelected();
  void ProtectSelected();

  // --- setting confirmed states ---
  void SetCellConnected(int col, int row, bool exclusive, bool connected);
  void SetConnectionByLines(qint16 rowLineId, qint16 colLineId, bool exclusive, bool connected);
  void SetProtectByLines(qint16 rowLineId, qint16 colLineId, int protectPriority);
  void SetConnectPriorityByLines(qint16 rowLineId, qint16 colLineId, int connectPriority);
  void SetCellProtect(int col, int row, int value);
  void SetCellConnectPriority(int col, int row, int value);
  void ResetCells();
  // Ends a drag and clears the connections and selection without repainting
  // (the setup program's crosspoint editors repaint afterwards).
  void ClearConnections();
  // Every inner cell without protection (changed cells marked changed).
  void UnprotectAll();
  // Draws every shown cell.
  void RepaintVisible();
  // Repaints the whole window.
  void Repaint();

  // The text a header shows: its caption, then " (n)" when Count is not 0.
  static QString HeaderText(const QString& caption, int count);
  // A caption as drawn in Room pixels: its start kept, its end elided when it
  // does not fit; only the first few hundred characters of a longer text are
  // ever measured.
  static QString DrawnCaption(const QString& caption, const QFontMetrics& metrics, int room);

  // Bytes held by the cells (arrays, headers, side tables, indexes).
  size_t CellMemory() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // Flag bits of a cell.
  enum : quint8 {
    cfSelected = 0x01,
    cfConnected = 0x02,
    cfChanged = 0x04,
    cfHighlighted = 0x08,
    cfConflict = 0x10,
    cfMarkedForRelease = 0x20,
    cfMark = 0x40,
    cfInList = 0x80,  // in the selection list
  };
  // Four bytes per crosspoint.
  struct TCellData {
    quint8 Flags = 0;
    quint8 ConnectPriority = 255;
    qint8 ProtectPriority = -1;
    quint8 Tag = 0;
  };
  // Row 0 (the corner and column headers) and column 0 (row headers).
  struct THeaderData {
    QString Caption;
    qint32 LineRef = 0;
    qint16 LineId = 0;
    quint8 Flags = 0;
    quint8 ConnectPriority = 255;
    quint8 Tag = 0;
    quint8 Count = 0;
    quint8 LineStyle = lsNone;
    quint8 LineType = 0;
    bool Enabled = true;
    bool MixAllowed = false;
  };

  enum class TPaintAll { None, Cells, Grid };

  size_t Index(int col, int row) const { return size_t(col - 1) * size_t(rowCount_ - 1) + size_t(row - 1); }
  bool Inside(int col, int row) const { return col >= 0 && row >= 0 && col < colCount_ && row < rowCount_; }
  TCellData& Cell(int col, int row) { return cells_[Index(col, row)]; }
  const TCellData& Cell(int col, int row) const { return cells_[Index(col, row)]; }
  THeaderData& Header(int col, int row) { return row == 0 ? colHeaders_[size_t(col)] : rowHeaders_[size_t(row)]; }
  const THeaderData& Header(int col, int row) const {
    return row == 0 ? colHeaders_[size_t(col)] : rowHeaders_[size_t(row)];
  }
  quint8& FlagsOf(int col, int row) { return col > 0 && row > 0 ? Cell(col, row).Flags : Header(col, row).Flags; }
  quint8 FlagsOf(int col, int row) const { return col > 0 && row > 0 ? Cell(col, row).Flags : Header(col, row).Flags; }
  bool Has(int col, int row, quint8 flag) const { return (FlagsOf(col, row) & flag) != 0; }

  void RecreateCells();
  void MarkChanged(int col, int row);
  void CellConnectedChanged(int col, int row, bool connected);
  void RaiseStatusChange(int col, int row);
  void RaiseSelect();
  void RemoveFromSelection(size_t index);
  void HighlightPath(int col, int row, bool value);
  void HoverCell(int col, int row);
  void ApplyAutoSize();
  void UpdateScrollBars();
  void EnsureLineIndex();
  int FullyVisibleCols() const;
  int FullyVisibleRows() const;
  void CellColors(int col, int row, QColor& brush, QColor& text) const;
  void DrawCell(QPainter& p, int col, int row, const QRect& rect);
  void DrawTexts(QPainter& p, int col, int row, const QRect& rect, const QColor& text);
  static QPixmap Transparent(const QPixmap& picture);

  int colCount_ = 0;
  int rowCount_ = 0;
  int defColWidth_ = 64;
  int defRowHeight_ = 24;
  int col0Width_ = 64;
  int row0Height_ = 24;
  int gridLineWidth_ = 1;
  int leftCol_ = 1;
  int topRow_ = 1;
  int focusedCol_ = 1;
  int focusedRow_ = 1;

  std::vector<TCellData> cells_;
  std::vector<THeaderData> colHeaders_;  // index 0 is the corner
  std::vector<THeaderData> rowHeaders_;  // index 0 unused (the corner is colHeaders_[0])
  std::vector<quint16> colConnected_;    // connected crosspoints per column
  std::vector<quint16> rowConnected_;    // connected crosspoints per row
  QHash<quint32, QString> innerCaptions_;
  std::unique_ptr<std::vector<TRouting>> routing_;
  std::vector<TCellStatus> selection_;
  TSortList rowIndex_;
  TSortList colIndex_;

  int priority_ = 0;
  bool overrideProtection_ = false;
  bool extendSelection_ = true;
  bool previewConnections_ = false;
  bool readOnly_ = false;
  bool showCellHint_ = false;
  bool noPaint_ = false;
  bool autoSize_ = false;
  int minRowSize_ = 0;
  int minColSize_ = 0;
  int firstRowSize_ = 0;
  int firstColSize_ = 0;
  QString hCaption_;
  QString vCaption_;
  QPixmap protectBitmap_, protectBitmapBig_, conflictBitmap_, conflictBitmapBig_;
  bool showRouting_ = false;
  QMenu* popUpMenu_ = nullptr;
  int overRow_ = 0;
  int overCol_ = 0;
  int downOverRow_ = 0;
  int downOverCol_ = 0;
  bool isDown_ = false;
  bool showHint_ = false;
  QString hint_;
  bool takeInProgress_ = false;
  TPaintAll paintAll_ = TPaintAll::None;
  QFont horzFont_;
  QFont vertFont_;
  QFont cornerFont_;
};

// A read-only grid of small cells captioned INPUT and OUTPUT: the XY view's
// preview and the physical crosspoint window.
TzolXY* NewSmallReadOnlyXY(QWidget* parent);

}  // namespace talmaro
