/*
 * Edits a level curve that is shown at once as a graph, as two tables and as labels with spin
 * buttons. curve_ holds the state: a handler changes it, then calls CurveChanged, ShowTransition
 * or ShowRegions as far as the change reaches. The attack and release times are the exception, as
 * they stay in their boxes until Curve() copies them into curve_, so code that writes the curve
 * out has to go through Curve(). LoadFromBlock fills the widgets from the block and Apply stores
 * the result back into it.
 */
#include "dsp/uDSPDLP.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/core/DSPStream.h"
#include "dsp/DspEditorWidgets.h"
#include "dsp/DspLog.h"
#include "dsp/DspProcesses.h"

namespace talmaro {

namespace {

// Byte 3 holds the on flag, written as 0 or 1, and starts the first of the two ranges that Apply
// stores.
constexpr int kOnByte = 3;
// The grids' rows are at least this high, and higher where the font needs.
constexpr int kMinRowHeight = 17;
// Where the graph sits in its panel, left; the axis labels above and to the
// right take the room their font needs.
constexpr int kImageLeft = 8;
// Row 0 holds the captions, so row r is point r and no offset is needed between the tables and the
// curve.
constexpr int kTableRows = kDlpMaxPoints + 1;

// A grid row: the font's line with a pixel of room above and below.
int RowHeight(const QWidget& widget) { return std::max(kMinRowHeight, widget.fontMetrics().height() + 2); }

// The room an axis label needs: a sign and two digits.
QSize ScaleLabelSize(const QWidget& widget) {
  const QFontMetrics metrics = widget.fontMetrics();
  // Both signs are measured, since plus and minus can differ in width in a proportional font.
  const int text =
      std::max(metrics.horizontalAdvance(QStringLiteral("+88")), metrics.horizontalAdvance(QStringLiteral("-88")));
  return {text + metrics.averageCharWidth(), metrics.height()};
}

// A column of a grid: at least Width, and as wide as the widest of the
// texts it shows (Samples: its caption and its widest values).
struct TGridColumn {
  int Width;
  QStringList Samples;
};

// Builds a read-only grid of fixed size. Every cell gets its item here, which is why SetCell can
// use item() without a null test.
QTableWidget* MakeGrid(QWidget* parent, const char* name, const QList<TGridColumn>& columns) {
  auto* grid = new QTableWidget(kTableRows, static_cast<int>(columns.size()), parent);
  grid->setObjectName(QLatin1String(name));
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  const int row = RowHeight(*grid);
  // A header makes no section smaller than its minimum, so the minimum goes down to the row height
  // too; otherwise rows could come out higher than the height the fixed size is reckoned from.
  grid->verticalHeader()->setMinimumSectionSize(row);
  grid->verticalHeader()->setDefaultSectionSize(row);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setFrameShape(QFrame::Box);
  grid->setLineWidth(1);
  for (int r = 0; r < kTableRows; ++r)
    for (int c = 0; c < columns.size(); ++c) grid->setItem(r, c, new QTableWidgetItem);
  // The sum starts at 2, so columns of 28, 56 and 56 give a grid 142 wide. The scroll bars are
  // off, so a column that grows has to widen the grid with it.
  int width = 2;
  for (int c = 0; c < columns.size(); ++c) {
    // Measured as the grid measures a cell: each sample in the first row.
    int needed = columns[c].Width;
    for (const QString& sample : columns[c].Samples) {
      grid->item(0, c)->setText(sample);
      needed = std::max(needed, grid->sizeHintForIndex(grid->model()->index(0, c)).width());
    }
    // The last sample is wiped again; the real texts come from FillGrid.
    grid->item(0, c)->setText(QString());
    grid->setColumnWidth(c, needed);
    width += needed;
  }
  grid->setFixedSize(width, kTableRows * row + 2);
  return grid;
}

// A grid cell's text and colours: header cells (the first row, and the
// first column where Fixed) on the button shadow colour with white text,
// the selected row on yellow, other cells on the button face.
void SetCell(QTableWidget* grid, int r, int c, const QString& text, bool header, bool selected) {
  QTableWidgetItem* item = grid->item(r, c);
  item->setText(text);
  const QPalette& pal = grid->palette();
  // Header is tested first, so Selected has no effect on a header cell.
  if (header) {
    item->setBackground(pal.color(QPalette::Dark));
    item->setForeground(Qt::white);
  } else {
    item->setBackground(selected ? QColor(Qt::yellow) : pal.color(QPalette::Button));
    item->setForeground(pal.color(QPalette::ButtonText));
  }
}

}  // namespace

// ---- spin buttons -----------------------------------------------------------------------------

TDlpSpinButton::TDlpSpinButton(const char* name, QWidget* parent) : QWidget(parent) {
  setObjectName(QLatin1String(name));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  UpButton = new QToolButton(this);
  UpButton->setObjectName(QLatin1String(name) + QStringLiteral("Up"));
  UpButton->setArrowType(Qt::UpArrow);
  DownButton = new QToolButton(this);
  DownButton->setObjectName(QLatin1String(name) + QStringLiteral("Down"));
  DownButton->setArrowType(Qt::DownArrow);
  // As high as a grid row, beside which it stands.
  const int half = RowHeight(*this) / 2;
  for (QToolButton* b : {UpButton, DownButton}) {
    b->setFixedSize(16, half);
    // A click on an arrow leaves the keyboard focus in the control that had it.
    b->setFocusPolicy(Qt::NoFocus);
    box->addWidget(b);
  }
  // Built from the halves, because the division drops a pixel on odd rows: a row of 17 gives two
  // buttons of 8 and a height of 16.
  setFixedSize(16, 2 * half);
}

// Each call adds connections to those already made, so a second call would make one click run both
// handlers. The connections end with this widget, but the handlers' own captures must live as long
// as it can be clicked.
void TDlpSpinButton::SetHandlers(std::function<void()> up, std::function<void()> down) {
  QObject::connect(UpButton, &QToolButton::clicked, this, std::move(up));
  QObject::connect(DownButton, &QToolButton::clicked, this, std::move(down));
}

// ---- the graph --------------------------------------------------------------------------------

void DrawDlpCurve(QPainter& p, const TDlpCurve& curve) {
  // Input 0 lies at the right edge and output 0 at the top; kDlpBottom is the left and the lower
  // edge. What is drawn later covers what is there, so the steps below go from background to point
  // marks.
  const int left = DLPInputToPixel(kDlpBottom), right = DLPInputToPixel(0);
  const int top = DLPOutputToPixel(0), bottom = DLPOutputToPixel(kDlpBottom);
  p.fillRect(0, 0, kDlpImageWidth, kDlpImageHeight, QColor(192, 192, 192));
  // The sunken frame of the range.
  p.setPen(Qt::white);
  p.drawLine(left - 2, bottom + 1, right + 1, bottom + 1);
  p.drawLine(right + 1, top - 1, right + 1, bottom + 1);
  p.setPen(Qt::gray);
  p.drawLine(left - 2, top - 1, right + 1, top - 1);
  p.drawLine(left - 2, top - 1, left - 2, bottom + 1);
  p.drawLine(left - 1, top - 1, left - 1, bottom + 1);
  // Ticks every 10 dB outside the top and the right edge.
  p.setPen(Qt::black);
  // Seven ticks on each axis, at 0, -10 and so on to -60: the same levels at which the constructor
  // places the scale labels.
  for (int k = 0; k <= 6; ++k) {
    const int x = DLPInputToPixel(-10.0 * k), y = DLPOutputToPixel(-10.0 * k);
    p.drawLine(x, 0, x, top - 1);
    p.drawLine(right + 1, y, kDlpImageWidth - 1, y);
  }
  // Unity, the operation level's 0 and the transition point's output.
  p.setPen(Qt::white);
  p.drawLine(right, top, left, bottom);
  p.setPen(Qt::blue);
  // Drawn at a fixed -18 whatever operation level is chosen; SetOperationLevel changes the texts
  // of the scale labels instead.
  p.drawLine(left, DLPOutputToPixel(-18), right, DLPOutputToPixel(-18));
  p.setPen(Qt::red);
  const int ty = DLPOutputToPixel(curve.Output(curve.Transition()));
  p.drawLine(left, ty, right, ty);
  // The curve down to the end point, and a mark on each point.
  p.setPen(Qt::black);
  // The last segment runs from point Count() to entry Count() + 1, so Input and Output must answer
  // for one index beyond the points.
  for (int i = 1; i <= curve.Count(); ++i)
    p.drawLine(DLPInputToPixel(curve.Input(i)), DLPOutputToPixel(curve.Output(i)), DLPInputToPixel(curve.Input(i + 1)),
               DLPOutputToPixel(curve.Output(i + 1)));
  // A loop of its own, so that no segment is drawn over a mark. A mark is 7 pixels wide and
  // centred: a point at x 100 covers 97 to 103.
  for (int i = 1; i <= curve.Count(); ++i)
    p.fillRect(DLPInputToPixel(curve.Input(i)) - 3, DLPOutputToPixel(curve.Output(i)) - 3, 7, 7,
               i == curve.Selected() ? QColor(Qt::yellow) : QColor(Qt::black));
}

TDlpImage::TDlpImage(TfmDSPDLP& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setObjectName(QStringLiteral("imDLP"));
  // The widget has exactly the size of the drawing, so mouse positions can go to the curve as they
  // are, without scaling.
  setFixedSize(kDlpImageWidth, kDlpImageHeight);
}

void TDlpImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Curve() also reads the four time boxes, so a paint must not happen before the constructor has
  // made them.
  DrawDlpCurve(p, owner_.Curve());
}

void TDlpImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Holds the number of the point that was hit, or 0 for none; a press beside the points therefore
  // starts no drag.
  dragging_ = owner_.imDLPMouseDown(event->position().toPoint());
}

void TDlpImage::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint pos = event->position().toPoint();
  // Qt keeps sending moves to the widget that took the press while the button is held, so
  // positions outside the image arrive here as well.
  if (rect().contains(pos)) {
    owner_.imDLPDragOver(pos);
    return;
  }
  // Beyond the image the pointer may still be over the panel around it.
  const QPoint onPanel = mapTo(owner_.paDraw, pos);
  // Outside the panel too, the move is ignored and the point stays where the last one left it.
  if (owner_.paDraw->rect().contains(onPanel)) owner_.paDrawDragOver(onPanel);
}

void TDlpImage::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button in the middle of a drag does not end it.
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = 0;
  owner_.imDLPEndDrag();
}

// ---- the window -------------------------------------------------------------------------------

TfmDSPDLP::TfmDSPDLP(TdmBookSettings* bookSettings, QWidget* parent) : TfmDSPSetting(dspDlp, bookSettings, parent) {
  setObjectName(QStringLiteral("fmDSPDLP"));
  SetTitle(Translate(QStringLiteral("DLP")));
  auto* box = new QVBoxLayout(pacont);

  // The graph with its axis labels, and the tables beside it.
  auto* top = new QHBoxLayout;
  paDraw = new QFrame(pacont);
  paDraw->setObjectName(QStringLiteral("paDraw"));
  // The input axis's labels above the graph, the output axis's to its
  // right, each centred on its tick.
  const QSize label = ScaleLabelSize(*paDraw);
  // The labels start at imageTop - height - 2, which leaves 2 pixels above and 2 below them: with
  // a height of 15 the image begins at 19 and the labels fill 2 to 16.
  const int imageTop = label.height() + 4;
  // Output labels are centred on their ticks, so the lowest can hang below the image by half its
  // height; the bottom margin makes room for that.
  paDraw->setFixedSize(kImageLeft + kDlpImageWidth + label.width() + 2,
                       imageTop + kDlpImageHeight + std::max(6, label.height() / 2 + 1));
  imDLP = new TDlpImage(*this, paDraw);
  imDLP->move(kImageLeft, imageTop);
  for (int i = 0; i < 13; ++i) {
    auto* l = new QLabel(paDraw);
    l->setObjectName(QStringLiteral("lScale%1").arg(i));
    l->setFixedSize(label);
    // Label 0 is the shared corner, 1 to 6 belong to the input axis and 7 to 12 to the output
    // axis. Label 9 gives (9 - 1) % 6 + 1 = 3, the -30 tick of the output axis. SetOperationLevel
    // uses the same formula for the texts, so the two must change together.
    const int k = i == 0 ? 0 : (i - 1) % 6 + 1;
    if (i == 0 || i > 6) {
      // The corner and the output axis, right of the image.
      l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      l->move(kImageLeft + kDlpImageWidth + 2, imageTop + DLPOutputToPixel(-10.0 * k) - label.height() / 2);
    } else {
      l->setAlignment(Qt::AlignCenter);
      l->move(kImageLeft + DLPInputToPixel(-10.0 * k) - label.width() / 2, imageTop - label.height() - 2);
    }
    lScale[i] = l;
  }
  top->addWidget(paDraw);

  auto* paPoints = new QWidget(pacont);
  paPoints->setObjectName(QStringLiteral("paPoints"));
  // The values' widest texts: a level of the curve's range, a ratio.
  const QString level = QStringLiteral("-88.8"), ratio = QStringLiteral("888:888");
  sgPoints = MakeGrid(paPoints, "sgPoints",
                      {{28, {QStringLiteral("P%1").arg(kDlpMaxPoints)}},
                       {56, {Translate(QStringLiteral("Input")), level}},
                       {56, {Translate(QStringLiteral("Output")), level}}});
  // A row's room above the grid for the spin button beside the selected
  // point.
  const int row = RowHeight(*sgPoints);
  // Kept as a member because DrawCurve needs it to place the spin button beside the selected row.
  gridTop_ = row + 1;
  sgPoints->move(0, gridTop_);
  sbSelected = new TDlpSpinButton("sbSelected", paPoints);
  sbSelected->move(sgPoints->width() + 1, 0);
  sgRatios = MakeGrid(paPoints, "sgRatios", {{56, {Translate(QStringLiteral("Ratio")), ratio}}});
  // Half a row lower than the points, so that a ratio stands level with the border between its own
  // row and the next.
  sgRatios->move(sgPoints->width() + 20, gridTop_ + row / 2);
  paPoints->setFixedSize(sgRatios->x() + sgRatios->width(), gridTop_ + sgRatios->height() + row);
  auto* tables = new QVBoxLayout;
  tables->addWidget(paPoints);
  auto* edit = new QHBoxLayout;
  buNew = new QPushButton(Translate(QStringLiteral("New")), pacont);
  buNew->setObjectName(QStringLiteral("buNew"));
  buNew->setToolTip(Translate(QStringLiteral("Insert a new point")));
  buDelete = new QPushButton(Translate(QStringLiteral("Delete")), pacont);
  buDelete->setObjectName(QStringLiteral("buDelete"));
  buDelete->setToolTip(Translate(QStringLiteral("Delete selected point")));
  buClear = new QPushButton(Translate(QStringLiteral("Clear")), pacont);
  buClear->setObjectName(QStringLiteral("buClear"));
  buClear->setToolTip(Translate(QStringLiteral("Clear all points")));
  for (QPushButton* b : {buNew, buDelete, buClear}) {
    // In a QDialog a push button is auto-default unless told otherwise, and Enter in one of the
    // fields could then press New, Delete or Clear.
    b->setAutoDefault(false);
    edit->addWidget(b);
  }
  tables->addLayout(edit);
  tables->addStretch(1);
  top->addLayout(tables);
  box->addLayout(top);

  // Operation level and transition point.
  auto* levels = new QHBoxLayout;
  levels->addWidget(new QLabel(Translate(QStringLiteral("Operation level")), pacont));
  sbOperation = new TDlpSpinButton("sbOperation", pacont);
  levels->addWidget(sbOperation);
  lOperation = new QLabel(pacont);
  lOperation->setObjectName(QStringLiteral("lOperation"));
  lOperation->setMinimumWidth(32);
  levels->addWidget(lOperation);
  levels->addSpacing(24);
  levels->addWidget(new QLabel(Translate(QStringLiteral("Transition")), pacont));
  sbTransition = new TDlpSpinButton("sbTransition", pacont);
  levels->addWidget(sbTransition);
  lTransition = new QLabel(pacont);
  lTransition->setObjectName(QStringLiteral("lTransition"));
  lTransition->setMinimumWidth(40);
  levels->addWidget(lTransition);
  levels->addStretch(1);
  DLPOn = AddSwitch(pacont, "DLPOn", &lDLP);
  lDLP->setObjectName(QStringLiteral("lDLP"));
  levels->addWidget(DLPOn);
  levels->addWidget(lDLP);
  box->addLayout(levels);

  // The regions' times.
  auto* regions = new QHBoxLayout;
  // Builds one group box and hands its two fields back through the pointers, so both regions get
  // the same ranges and start values.
  auto region = [this, regions](const char* name, QDoubleSpinBox** attack, const char* attackName, QSpinBox** release,
                                const char* releaseName) {
    auto* group = new QGroupBox(pacont);
    group->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(Translate(QStringLiteral("Attack (ms)")), group), 0, 0);
    grid->addWidget(new QLabel(Translate(QStringLiteral("Release (ms)")), group), 1, 0);
    auto* a = new QDoubleSpinBox(group);
    a->setObjectName(QLatin1String(attackName));
    a->setDecimals(1);
    a->setRange(kDlpAttackMin, kDlpAttackMax);
    a->setGroupSeparatorShown(true);
    a->setValue(kDlpAttackMin);
    auto* r = new QSpinBox(group);
    r->setObjectName(QLatin1String(releaseName));
    r->setRange(kDlpReleaseMin, kDlpReleaseMax);
    r->setValue(kDlpReleaseMin);
    grid->addWidget(a, 0, 1);
    grid->addWidget(r, 1, 1);
    regions->addWidget(group);
    *attack = a;
    *release = r;
    return group;
  };
  gbUpper = region("gbUpper", &edAttack1, "edAttack1", &edRelease1, "edRelease1");
  gbLower = region("gbLower", &edAttack2, "edAttack2", &edRelease2, "edRelease2");
  box->addLayout(regions);

  connect(buNew, &QPushButton::clicked, this, [this] { buNewClick(); });
  connect(buDelete, &QPushButton::clicked, this, [this] { buDeleteClick(); });
  connect(buClear, &QPushButton::clicked, this, [this] { buClearClick(); });
  sbOperation->SetHandlers([this] { sbOperationUpClick(); }, [this] { sbOperationDownClick(); });
  sbTransition->SetHandlers([this] { sbTransitionUpClick(); }, [this] { sbTransitionDownClick(); });
  sbSelected->SetHandlers([this] { sbSelectedUpClick(); }, [this] { sbSelectedDownClick(); });
  connect(sgPoints, &QTableWidget::cellClicked, this, [this](int row, int) { sgPointsClick(row); });

  // The Alt keys work whichever control has the focus.
  installEventFilter(this);
  // Done once the controls exist, as findChildren finds just those already made; a control added
  // after this would not pass the Alt keys on.
  for (QWidget* w : pacont->findChildren<QWidget*>()) w->installEventFilter(this);

  // FormCreate: the fresh curve at operation level 0, transition point 1.
  SetOperationLevel(0);
  sbTransition->Tag = curve_.Transition();
  ShowRegions();
  ShowTransition();
  CurveChanged();
}

TfmDSPDLP::~TfmDSPDLP() {
  // The children's signals must not reach a half-destroyed editor.
  for (QWidget* w : pacont->findChildren<QWidget*>()) {
    // The children live until a base destructor deletes them, when curve_ is already gone, so
    // their events must not lead to FormKeyDown any more.
    w->removeEventFilter(this);
    w->disconnect(this);
  }
  removeEventFilter(this);
}

void TfmDSPDLP::showEvent(QShowEvent* event) {
  DLPOn->setVisible(!StoredMode());
  lDLP->setVisible(!StoredMode());
  TfmDSPSetting::showEvent(event);
}

bool TfmDSPDLP::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // True stops the event here, so the focused field does not also act on the key, for instance
    // by stepping its value on Alt+Up.
    if (FormKeyDown(key->key(), key->modifiers())) return true;
  }
  return TfmDSPSetting::eventFilter(watched, event);
}

// ---- slots of the base ---------------------------------------------------------------------

void TfmDSPDLP::GetSettingsText(QString& text) { text = QString::fromLatin1(Curve().SettingsText()); }

void TfmDSPDLP::LoadSettingsText(const QString& text) {
  TfmDSPSetting::LoadSettingsText(text);
  // An empty text leaves the curve and the widgets as they are, once the base has had it.
  if (text.isEmpty()) return;
  curve_.LoadSettingsText(text.toLatin1());
  // ShowParameters does not touch the switch, so it is set separately.
  DLPOn->setChecked(curve_.On);
  ShowParameters();
}

// No comparison is made: even an editor just loaded reports a change.
bool TfmDSPDLP::IsChanged() { return true; }

void TfmDSPDLP::Apply(int processType) {
  // With no block nothing is stored and no send mode is set, but the base still gets its call.
  if (!Block()) {
    qCWarning(lcDsp) << "DLP editor applied without a block";
    TfmDSPSetting::Apply(processType);
    return;
  }
  TDspBlockBytes bytes = Block()->Bytes();
  // Has to come before the flag is written below, since GetSendMode needs the old byte next to the
  // new switch state.
  SetSendMode(GetSendMode(DLPOn->isChecked(), BlockByte(bytes, kOnByte)));
  SetBlockByte(bytes, kOnByte, DLPOn->isChecked() ? 1 : 0);
  // Curve() and not curve_, so that the times now in the boxes are the ones written.
  Curve().WriteStream(bytes);
  StoreBlockRange(*Block(), bytes, kOnByte, 8);
  // Bytes 9 to 44 lie between the two ranges and are not stored here, so the block keeps its own
  // values there.
  StoreBlockRange(*Block(), bytes, 45, TDSPStream::BlockSize - 1);
  TfmDSPSetting::Apply(processType);
}

void TfmDSPDLP::LoadFromBlock() {
  if (!Block()) return;
  LoadFromStream(Block()->Bytes());
  ShowParameters();
}

// Fills the curve and the switch but leaves the graph, tables and times alone; LoadFromBlock calls
// ShowParameters afterwards for those.
void TfmDSPDLP::LoadFromStream(const TDspBlockBytes& block) {
  curve_.LoadFromStream(block);
  DLPOn->setChecked(curve_.On);
  EvaluateButtons();
}

void TfmDSPDLP::ShowParameters() {
  SetOperationLevel(curve_.OperationDb());
  sbTransition->Tag = curve_.Transition();
  curve_.ShowTimes();
  // Nothing may call Curve() until all four boxes are filled, or TakeTimes would copy their old
  // values over the times just loaded. A box also limits what it is given to its range, and the
  // limited value is what goes back into curve_ later.
  edAttack1->setValue(curve_.UpperAttackMs);
  edAttack2->setValue(curve_.LowerAttackMs);
  edRelease1->setValue(curve_.UpperReleaseMs);
  edRelease2->setValue(curve_.LowerReleaseMs);
  ShowRegions();
  ShowTransition();
  CurveChanged();
}

// Not const, because it first brings the times in curve_ up to date. The handlers here that touch
// only points or levels use curve_ directly.
const TDlpCurve& TfmDSPDLP::Curve() {
  TakeTimes();
  return curve_;
}

void TfmDSPDLP::TakeTimes() {
  curve_.UpperAttackMs = edAttack1->value();
  curve_.LowerAttackMs = edAttack2->value();
  curve_.UpperReleaseMs = edRelease1->value();
  curve_.LowerReleaseMs = edRelease2->value();
}

// ---- showing --------------------------------------------------------------------------------

void TfmDSPDLP::CurveChanged() {
  // These three steps cover the points and the selection. The transition text and the region
  // captions are not among them, so a handler that can alter those calls ShowTransition or
  // ShowRegions as well.
  DrawCurve();
  FillGrid();
  EvaluateButtons();
}

void TfmDSPDLP::DrawCurve() {
  // update() only queues the repaint, so several changes in one handler are painted together,
  // after it has returned.
  imDLP->update();
  // Puts the button at the top of the selected row and leaves its x alone. With rows of 17,
  // gridTop_ is 18 and point 3 gives 3 * 17 + 18 = 69, plus the frame.
  sbSelected->move(sbSelected->x(), curve_.Selected() * sgPoints->rowHeight(0) + gridTop_ + sgPoints->frameWidth());
}

void TfmDSPDLP::FillGrid() {
  const int selected = curve_.Selected();
  SetCell(sgPoints, 0, 0, QString(), true, false);
  SetCell(sgPoints, 0, 1, Translate(QStringLiteral("Input")), true, false);
  SetCell(sgPoints, 0, 2, Translate(QStringLiteral("Output")), true, false);
  SetCell(sgRatios, 0, 0, Translate(QStringLiteral("Ratio")), true, false);
  // Runs over all rows, also those past Count(), so the text methods of the curve must answer for
  // points that do not exist; that is also how a deleted point's old text gets replaced.
  for (int r = 1; r < kTableRows; ++r) {
    const bool sel = r == selected;
    SetCell(sgPoints, r, 0, curve_.PointName(r), true, false);
    SetCell(sgPoints, r, 1, curve_.PointInputText(r), false, sel);
    SetCell(sgPoints, r, 2, curve_.PointOutputText(r), false, sel);
    SetCell(sgRatios, r, 0, curve_.RatioText(r), false, sel);
  }
  // Moving the current cell from code emits no cellClicked, so this does not lead back into
  // sgPointsClick.
  sgPoints->setCurrentCell(selected, 1);
}

void TfmDSPDLP::ShowRegions() {
  gbUpper->setTitle(curve_.UpperRegionCaption());
  gbLower->setTitle(curve_.LowerRegionCaption());
}

void TfmDSPDLP::ShowTransition() { lTransition->setText(curve_.TransitionText()); }

void TfmDSPDLP::SetOperationLevel(double db) {
  curve_.SetOperationLevel(db);
  // The index and the level are read back from the curve, so the Tag and the label show what it
  // holds and not what was asked for.
  sbOperation->Tag = curve_.OperationIndex();
  // The cast cuts towards zero: a level of -4.5 would show as -4.
  lOperation->setText(QString::number(static_cast<int>(curve_.OperationDb())));
  for (int i = 0; i < 13; ++i) lScale[i]->setText(curve_.ScaleLabel(i == 0 ? 0 : (i - 1) % 6 + 1));
  FillGrid();
}

void TfmDSPDLP::EvaluateButtons() {
  buNew->setEnabled(curve_.CanAdd());
  buDelete->setEnabled(curve_.CanDelete());
}

// ---- handlers -------------------------------------------------------------------------------

void TfmDSPDLP::buNewClick() {
  // When no point was added nothing has changed, and the redraw is skipped.
  if (curve_.AddPoint()) CurveChanged();
}

void TfmDSPDLP::PointsRemoved() {
  // The transition point may have moved up with the points.
  sbTransition->Tag = curve_.Transition();
  CurveChanged();
  ShowTransition();
  ShowRegions();
}

void TfmDSPDLP::buDeleteClick() {
  if (curve_.DeletePoint()) PointsRemoved();
}

void TfmDSPDLP::buClearClick() {
  // Gives no result to test, so everything is shown afresh even if the curve was already clear.
  curve_.ResetCurve();
  PointsRemoved();
}

void TfmDSPDLP::StepOperation(int delta) {
  // Steps from the Tag, which SetOperationLevel renews from the curve right after. Steps the curve
  // does not take therefore do not pile up in it.
  curve_.SetOperationIndex(sbOperation->Tag + delta);
  SetOperationLevel(curve_.OperationDb());
  ShowRegions();
  ShowTransition();
}

void TfmDSPDLP::sbOperationDownClick() { StepOperation(-1); }
void TfmDSPDLP::sbOperationUpClick() { StepOperation(1); }

void TfmDSPDLP::StepTransition(bool down) {
  if (down)
    curve_.TransitionDown();
  else
    curve_.TransitionUp();
  sbTransition->Tag = curve_.Transition();
  ShowTransition();
  // DrawCurve is enough here: the red line moves, while the points and their table rows stay the
  // same.
  DrawCurve();
  ShowRegions();
}

void TfmDSPDLP::sbTransitionDownClick() { StepTransition(true); }
void TfmDSPDLP::sbTransitionUpClick() { StepTransition(false); }

void TfmDSPDLP::sbSelectedDownClick() {
  if (curve_.LowerSelectedPoint()) CurveChanged();
  ShowTransition();
}

void TfmDSPDLP::sbSelectedUpClick() {
  if (curve_.RaiseSelectedPoint()) CurveChanged();
  ShowTransition();
}

bool TfmDSPDLP::imDLPDragOver(QPoint pos) {
  // Moves the selected point, which is the grabbed one because imDLPMouseDown selected it before
  // the drag began.
  const bool accepted = curve_.DragTo(curve_.Selected(), pos.x(), pos.y());
  imDLP->setCursor(accepted ? Qt::ClosedHandCursor : Qt::ForbiddenCursor);
  // Runs for a refused position too. The region captions wait for imDLPEndDrag.
  CurveChanged();
  return accepted;
}

// The result can lie outside the image: the image starts at x 8, so a panel x of 3 becomes -5, and
// DragTo has to cope with that.
bool TfmDSPDLP::paDrawDragOver(QPoint pos) { return imDLPDragOver(imDLP->mapFrom(paDraw, pos)); }

void TfmDSPDLP::imDLPEndDrag() {
  imDLP->unsetCursor();
  ShowRegions();
}

int TfmDSPDLP::imDLPMouseDown(QPoint pos) {
  const int point = curve_.PointAt(pos.x(), pos.y());
  // Points count from 1, so 0 is free to mean that none was hit; the selection then stays as it
  // was.
  if (point == 0) return 0;
  curve_.SelectPoint(point);
  CurveChanged();
  return point;
}

void TfmDSPDLP::sgPointsClick(int row) {
  if (curve_.SelectPoint(row)) CurveChanged();
  // Done even when the row was not accepted, such as the caption row: the click may have moved the
  // grid's current cell, and this puts it back on the selected point.
  sgPoints->setCurrentCell(curve_.Selected(), 1);
}

bool TfmDSPDLP::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // The keypad flag is masked out, so Alt with a keypad digit counts as well. Alt together with
  // Shift or Ctrl does not match and goes on to the focused control.
  if ((modifiers & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
  const bool known = (key >= Qt::Key_1 && key <= Qt::Key_9) || key == Qt::Key_Delete || key == Qt::Key_Insert ||
                     key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
  // Keys not listed go back unhandled. A listed one is used up even if it changes nothing, such as
  // Alt+Delete when no point can be deleted.
  if (!known) return false;
  if (key == Qt::Key_Delete)
    buDeleteClick();
  else if (key == Qt::Key_Insert)
    buNewClick();
  else if (curve_.AltKey(key))
    CurveChanged();
  return true;
}

}  // namespace talmaro
