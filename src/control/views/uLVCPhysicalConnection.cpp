/*
 * Finds the physical lines that connect an input logic line with an output one, a row per layer
 * pair, and shows them in a dialog grid with a menu that opens DSP editors. The live model
 * supplies the pairs, TDM positions and gains; the book supplies names, signal types and
 * identifiers, queried separately for the two sides of a pair. The rows are built once, in the
 * dialog's constructor, and each keeps the source position it settled on in TDMIn. The DSP flag,
 * the menu state and the editor call all work from that position. Later refreshes recompute the
 * DSP flag alone, so texts and gains stay as loaded.
 */
#include "control/views/uLVCPhysicalConnection.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/GainDspTexts.h"
#include "common/udmResources.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/GridPictures.h"
#include "control/views/ViewsLog.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

// One logic line's physical line on one cross layer. The TDM condition is
// put in front: the source (inputs at TdmPos, conference inputs too;
// internal resources and conference, test and bus lines at TdmInPos) or
// the destination (anything but an input at TdmPos). Every value is bound.
// The rows are sorted: the texts are bounded before the sort, which then
// carries no more of a name.
const char* const kLineData =
    "SELECT ll.IdHwLogicLine AS IdHwLogicLine, pl.IdPhysicLine AS IdPhysicLine, layer.TdmPos AS TDMPos, "
    "layer.CrossLayer AS CrossLayer, pl.IdSignalType AS IdSignalType, ll.IdRoutingMode AS IdRoutingMode, "
    "pl.IOType AS IOType, layer.TdmInPos AS TdmInPos, pl.IdKernelLine AS IdKernelLine, "
    "ll.IdLogicLine AS IdLogicLine, bounded(pl.Name, 'PhysicLines', 'Name') AS PName, "
    "bounded(pl.Alias, 'PhysicLines', 'Alias') AS PAlias, "
    "bounded(st.Name, 'SignalTypes', 'Name') AS SignalTypeName, "
    "k.LineNumber AS LineNumber, b.RackSlot AS RackSlot, b.IdRack AS IdRack, "
    "bounded(ll.Name, 'LogicLines', 'Name') AS LName, bounded(ll.Alias, 'LogicLines', 'Alias') AS LAlias, "
    "bounded(io.Description, 'IOTypes', 'Description') AS IOTypeName, "
    "bounded(ls.Description, 'LineStyles', 'Description') AS LineStyleName "
    "FROM LogicLines ll INNER JOIN PLLayers layer ON layer.IdLogicLine = ll.IdLogicLine "
    "LEFT JOIN PhysicLines pl ON pl.IdPhysicLine = layer.IdPhysicLine "
    "LEFT JOIN SignalTypes st ON st.IdSignalType = pl.IdSignalType "
    "LEFT JOIN KernelPhysicalLine k ON k.IdKernelPhysicalLine = pl.IdKernelLine "
    "LEFT JOIN LineStyles ls ON ls.IdLineStyle = k.LineStyle "
    "LEFT JOIN IOTypes io ON io.IOType = pl.IOType "
    "LEFT JOIN Board b ON b.IdBoard = k.IdBoard "
    "WHERE %1 AND layer.CrossLayer = ? ORDER BY ll.IdLogicLine, layer.CrossLayer";
// Two placeholders, both taking the same position, so ReadLine must be called with twice set. The
// outer parentheses matter: the cross layer test is ANDed behind this text and would otherwise
// bind to the second alternative only. Type 4 stands in both alternatives, but matches at TdmPos
// only when its physical line has IOType 1.
const char* const kSourceTdm =
    "(((layer.TdmPos = ?) AND ((ll.IdLogicLineType = 1) OR ((pl.IOType = 1) AND (ll.IdLogicLineType = 4)))) "
    "OR ((layer.TdmInPos = ?) AND ll.IdLogicLineType IN (3, 4, 8, 9)))";
// A single placeholder, so ReadLine is called with twice false.
const char* const kDestinationTdm = "(layer.TdmPos = ? AND ll.IdLogicLineType <> 1)";

QString GainText(int code) { return FormatTableGain(code).trimmed() + QStringLiteral(" db"); }

// The cross layer on which a logic line uses the physical item; -1 when
// it does not.
int LayerOf(const TLVCLogicItem* logic, const TLVCPhysicItem* item) {
  // A null line counts as not using the item, which lets LoadConnections try the other logic line
  // without checking first.
  if (!logic) return -1;
  // Items are compared by address, not by position or id, so the item must come from the same live
  // model as the line. The first matching layer wins.
  for (int i = 0; i < logic->CurrentLayers.Count(); ++i)
    if (logic->CurrentLayers.GetPhysicItem(i) == item) return logic->CurrentLayers.GetItem(i)->Layer;
  return -1;
}

// The physical line's texts of a row of the query; Physical false when the
// layer has none (an internal resource): the logic line's name and alias.
struct TLineTexts {
  // The defaults describe a line that was not found: empty texts and zero positions.
  // LoadConnections tests Found before it uses the positions.
  bool Found = false, Physical = false;
  int IdHwLogicLine = 0, TdmPos = 0, TdmInPos = 0;
  QString Name, Description, SignalType, Id, LineStyle, IOType;
  // Fills either half of a connection row, since the source and destination columns hold the same
  // six texts. The positions are left out because each side picks its own.
  void CopyTo(QString& name, QString& description, QString& signalType, QString& id, QString& lineStyle,
              QString& ioType) const {
    name = Name;
    description = Description;
    signalType = SignalType;
    id = Id;
    lineStyle = LineStyle;
    ioType = IOType;
  }
};

// Runs the line query for one side of a pair and returns its first row. ok is only ever set to
// false here, never back to true, so one flag can gather the failures of several calls.
TLineTexts ReadLine(QSqlDatabase& book, const char* tdmCondition, int tdm, int crossLayer, bool twice, bool* ok) {
  TLineTexts t;
  QSqlQuery q(book);
  q.setForwardOnly(true);
  // Only the constant condition is spliced into the text; it has to go in before prepare, because
  // it brings placeholders of its own.
  if (!q.prepare(QString::fromLatin1(kLineData).arg(QString::fromLatin1(tdmCondition)))) {
    qCWarning(lcViews) << "physical connections: the line query was refused:" << q.lastError().text();
    *ok = false;
    return t;
  }
  // Values bind by place: the condition comes first in the WHERE clause, so its one or two
  // positions precede the cross layer.
  q.addBindValue(tdm);
  if (twice) q.addBindValue(tdm);
  q.addBindValue(crossLayer);
  if (!q.exec()) {
    qCWarning(lcViews) << "physical connections: lines not read:" << q.lastError().text();
    *ok = false;
    return t;
  }
  // No matching row is not an error: ok stays untouched and Found stays false, and the caller
  // falls back on the live model's position. If several logic lines match, the sort makes the
  // lowest IdLogicLine the one used.
  if (!q.next()) return t;
  t.Found = true;
  t.IdHwLogicLine = q.value(QStringLiteral("IdHwLogicLine")).toInt();
  t.TdmPos = q.value(QStringLiteral("TDMPos")).toInt();
  t.TdmInPos = q.value(QStringLiteral("TdmInPos")).toInt();
  // The physical line is left-joined, so a null id means the layer has none.
  t.Physical = !q.value(QStringLiteral("IdPhysicLine")).isNull();
  // Signal type, identifier, line style and I/O type stay empty in this case, as they all hang on
  // the physical line.
  if (!t.Physical) {
    t.Name = q.value(QStringLiteral("LName")).toString();
    t.Description = q.value(QStringLiteral("LAlias")).toString();
    return t;
  }
  t.Name = q.value(QStringLiteral("PName")).toString();
  t.Description = q.value(QStringLiteral("PAlias")).toString();
  t.SignalType = q.value(QStringLiteral("SignalTypeName")).toString();
  t.Id = QStringLiteral("%1-%2-%3")
             .arg(q.value(QStringLiteral("IdRack")).toInt())
             .arg(q.value(QStringLiteral("RackSlot")).toInt())
             .arg(q.value(QStringLiteral("LineNumber")).toInt());
  t.LineStyle = q.value(QStringLiteral("LineStyleName")).toString();
  t.IOType = q.value(QStringLiteral("IOTypeName")).toString();
  return t;
}

}  // namespace

TPhysicalConnections::TPhysicalConnections(QSqlDatabase book, TdmLVCStatus* live)
    : book_(std::move(book)), live_(live) {}

// Rebuilds Rows for one input and output. False means a query failed and Rows is empty; without a
// live model or layer pairs the result is true, also with no rows.
bool TPhysicalConnections::LoadConnections(int input, int output) {
  Rows.clear();
  if (!live_) return true;
  const std::unique_ptr<TLVCLayerList> pairs = live_->GetLayerPairs(input, output);
  if (!pairs) return true;
  const TLVCLogicItem* in = live_->GetLogicItem(input, true);
  const TLVCLogicItem* out = live_->GetLogicItem(output, false);
  bool ok = true;
  // The loop ends at the first pair with a failed query; its half-filled row is still added, but
  // is dropped with the others below.
  for (int i = 0; i < pairs->Count() && ok; ++i) {
    const TLVCLayerItem* pair = pairs->Items(i);
    TPhysicalConnectionRow row;
    // The source is looked for on the input line first and then on the output line; the
    // destination goes the other way round. If neither line uses the item the layer stays -1, and
    // such a row sorts to the front.
    int sourceLayer = LayerOf(in, pair->Input);
    if (sourceLayer < 0) sourceLayer = LayerOf(out, pair->Input);
    int destinationLayer = LayerOf(out, pair->Output);
    if (destinationLayer < 0) destinationLayer = LayerOf(in, pair->Output);
    row.CrossLayer = sourceLayer;
    const TLineTexts s = ReadLine(book_, kSourceTdm, pair->Input->TdmPos, sourceLayer, true, &ok);
    s.CopyTo(row.SName, row.SDescription, row.SSignalType, row.SId, row.SLineStyle, row.SIOType);
    // Without a book row the pair's own position is used. Otherwise TdmInPos counts when there is
    // no physical line or when it is at least 1, else TdmPos. For a physical line at TdmPos 40, a
    // TdmInPos of 0 gives 40 and a TdmInPos of 300 gives 300. This must come before the gains,
    // which are looked up by it.
    row.TDMIn = !s.Found ? pair->Input->TdmPos : (!s.Physical || s.TdmInPos >= 1) ? s.TdmInPos : s.TdmPos;
    row.IdHwLogicInputLine = s.Found ? s.IdHwLogicLine : input;
    row.SGain = GainText(live_->Gains().GetInputGain(row.TDMIn));
    row.Separador = QStringLiteral(" => ");
    row.DCrossLayer = destinationLayer;
    const TLineTexts d = ReadLine(book_, kDestinationTdm, pair->Output->TdmPos, destinationLayer, false, &ok);
    d.CopyTo(row.DName, row.DDescription, row.DSignalType, row.Did, row.DLineStyle, row.DIOType);
    // Unlike the source, the destination is always taken at TdmPos, even when its layer has no
    // physical line.
    const int destinationTdm = d.Found ? d.TdmPos : pair->Output->TdmPos;
    row.DGain = GainText(live_->Gains().GetOutputGain(destinationTdm));
    row.CrossGain = CrosspointGainText(live_->Gains().GetCrosspointGain(row.TDMIn, destinationTdm), false).trimmed() +
                    QStringLiteral(" db");
    Rows.push_back(std::move(row));
  }
  // A partly read list is never shown: after a failure all rows go, including those read
  // correctly.
  if (!ok) Rows.clear();
  // Sorted by source layer only; the stable sort keeps pairs on the same layer in the order the
  // live model gave them.
  std::stable_sort(Rows.begin(), Rows.end(), [](const TPhysicalConnectionRow& a, const TPhysicalConnectionRow& b) {
    return a.CrossLayer < b.CrossLayer;
  });
  RefreshView();
  return ok;
}

// Recomputes the DSP flag of the existing rows from the live model: -1 when no item sits at the
// position, 1 when its processing is active and its stream has an active process, else 0. Only 1
// draws a picture in the grid.
void TPhysicalConnections::RefreshView() {
  for (TPhysicalConnectionRow& r : Rows) {
    const TLVCPhysicItem* item = live_ ? live_->GetPhysicItem(r.TDMIn) : nullptr;
    r.Processed = !item ? -1 : (item->ProcessActive && item->DSPStream && item->DSPStream->HasActiveProcess()) ? 1 : 0;
  }
}

// An index outside the rows, such as the -1 of a grid without a current row, gives the default
// state, as does a position without an item.
TDspMenuState TPhysicalConnections::DspMenu(int row) const {
  TDspMenuState s;
  if (row < 0 || row >= static_cast<int>(Rows.size()) || !live_) return s;
  const TLVCPhysicItem* item = live_->GetPhysicItem(Rows[static_cast<size_t>(row)].TDMIn);
  if (!item) return s;
  // Entries are checked only while processing is active, whereas which entries show depends on the
  // kind of line and is settled either way.
  if (item->ProcessActive && item->DSPStream) CheckDspMenu(s, *item->DSPStream);
  ShowDspMenuFor(s, item->IsTestLine(), item->MultiplexLine, item->DataLine);
  return s;
}

// --- the grid -------------------------------------------------------------------

namespace {

struct TColumn {
  const char* Header;
  QString (*Text)(const TPhysicalConnectionRow&);
};
// The place in this table is the grid's column number. Moving entries also affects the picture,
// drawn in column 0, the first destination column below, and the cell the dialog makes current,
// column 1.
const TColumn kColumns[] = {
    {"Processed", [](const TPhysicalConnectionRow&) { return QString(); }},  // a picture
    {"Name", [](const TPhysicalConnectionRow& r) { return r.SName; }},
    {"Signal Type", [](const TPhysicalConnectionRow& r) { return r.SSignalType; }},
    {"Phy.Ident.", [](const TPhysicalConnectionRow& r) { return r.SId; }},
    {"Line Style", [](const TPhysicalConnectionRow& r) { return r.SLineStyle; }},
    {"IO Type", [](const TPhysicalConnectionRow& r) { return r.SIOType; }},
    {"Gain", [](const TPhysicalConnectionRow& r) { return r.SGain; }},
    {"=>", [](const TPhysicalConnectionRow& r) { return r.Separador; }},
    {"Name", [](const TPhysicalConnectionRow& r) { return r.DName; }},
    {"Signal Type", [](const TPhysicalConnectionRow& r) { return r.DSignalType; }},
    {"Phy.Ident.", [](const TPhysicalConnectionRow& r) { return r.Did; }},
    {"Line Style", [](const TPhysicalConnectionRow& r) { return r.DLineStyle; }},
    {"IO Type", [](const TPhysicalConnectionRow& r) { return r.DIOType; }},
    {"Gain", [](const TPhysicalConnectionRow& r) { return r.DGain; }},
    {"Cross Gain", [](const TPhysicalConnectionRow& r) { return r.CrossGain; }},
};
// Index of the second "Name" in kColumns, counting from 0. "Cross Gain" lies behind it and so
// takes the destination's header style too.
constexpr int kFirstDestinationColumn = 8;

}  // namespace

// Reads the rows through a reference and keeps no copy, so the view must be told after every
// change: Reload when the rows were replaced, Changed when only their DSP flags were.
class TfmLVCPhysicalConnection::TModel : public QAbstractTableModel {
 public:
  TModel(TPhysicalConnections& c, QObject* parent) : QAbstractTableModel(parent), c_(c) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(c_.Rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(std::size(kColumns));
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // The row number is not checked against the list; it holds only as long as Reload follows each
    // replacement of Rows.
    const TPhysicalConnectionRow& r = c_.Rows[static_cast<size_t>(index.row())];
    if (role == Qt::DecorationRole && index.column() == 0 && r.Processed == 1) return ProcessedPicture();
    if (role != Qt::DisplayRole) return {};
    return kColumns[index.column()].Text(r);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return Translate(QString::fromUtf8(kColumns[section].Header));
    // The destination's columns under a header style of their own.
    if (role == Qt::FontRole && section >= kFirstDestinationColumn) {
      QFont f;
      f.setItalic(true);
      return f;
    }
    return {};
  }
  // Only column 0 is announced, because RefreshView alters nothing but the flag behind the
  // picture. With no rows there is no valid index to announce.
  void Changed() {
    if (!c_.Rows.empty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
  }
  void Reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  TPhysicalConnections& c_;
};

// Loads the connections while the dialog is being built, so it opens with its rows in place.
TfmLVCPhysicalConnection::TfmLVCPhysicalConnection(QSqlDatabase book, TdmLVCStatus* live, int input, int output,
                                                   QWidget* parent)
    : QDialog(parent), Connections(std::move(book), live) {
  setObjectName(QStringLiteral("fmLVCPhysicalConnection"));
  setWindowTitle(Translate(QStringLiteral("Physical Connections")));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(bar);
  popDSP = MakeDspMenu(this, [this](int tag) { OnDSPClick(tag); });
  // The menu's state is worked out each time it is about to open, so it follows the current row
  // and the live model at that moment.
  connect(popDSP, &QMenu::aboutToShow, this, &TfmLVCPhysicalConnection::popDSPPopup);
  auto* tbDSPFunc = new QToolButton(this);
  tbDSPFunc->setObjectName(QStringLiteral("tbDSPFunc"));
  tbDSPFunc->setText(Translate(QStringLiteral("DSP")));
  tbDSPFunc->setMenu(popDSP);
  tbDSPFunc->setPopupMode(QToolButton::InstantPopup);
  bar->addWidget(tbDSPFunc);
  bar->addAction(Translate(QStringLiteral("Exit")), this, &QDialog::reject);
  model_ = new TModel(Connections, this);
  cxgPhysicConnView = new QTableView(this);
  cxgPhysicConnView->setObjectName(QStringLiteral("cxgPhysicConnView"));
  cxgPhysicConnView->setModel(model_);
  cxgPhysicConnView->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxgPhysicConnView->setSelectionMode(QAbstractItemView::SingleSelection);
  cxgPhysicConnView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxgPhysicConnView->verticalHeader()->hide();
  layout->addWidget(cxgPhysicConnView, 1);
  cxgPhysicConnView->setEnabled(false);
  // Override cursors stack, so this one needs its matching restore after the load.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Connections.LoadConnections(input, output);
  QApplication::restoreOverrideCursor();
  model_->Reload();
  // The rows are built once: each column as wide as its caption and texts.
  FitColumns(cxgPhysicConnView);
  cxgPhysicConnView->setEnabled(true);
  // Makes the first row current so the DSP menu has a line to act on at once. An empty grid has no
  // current row, which the menu and its click handler both allow for.
  if (!Connections.Rows.empty()) cxgPhysicConnView->setCurrentIndex(model_->index(0, 1));
  // Wide enough for every column, within a 1280-pixel screen.
  resize(std::clamp(ColumnsWidth(cxgPhysicConnView), 1000, 1240), 300);
}

void TfmLVCPhysicalConnection::RefreshView() {
  Connections.RefreshView();
  model_->Changed();
}

// Opens the editor for the current row's source side: the logic input line and TDMIn identify it,
// and the destination plays no part.
void TfmLVCPhysicalConnection::OnDSPClick(int tag) {
  const int row = cxgPhysicConnView->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(Connections.Rows.size())) return;
  const TPhysicalConnectionRow& r = Connections.Rows[static_cast<size_t>(row)];
  // The editor is a callback that may be unbound; the click is then only logged.
  if (Editors.EditDsp)
    Editors.EditDsp(tag, r.IdHwLogicInputLine, r.TDMIn);
  else
    qCInfo(lcViews) << "no DSP editor is bound; editor" << tag << "of line" << r.IdHwLogicInputLine << "at" << r.TDMIn
                    << "not opened";
  // Runs once the callback has returned, so the picture shows the processing state as the live
  // model holds it then.
  RefreshView();
}

void TfmLVCPhysicalConnection::popDSPPopup() {
  ApplyDspMenu(popDSP, Connections.DspMenu(cxgPhysicConnView->currentIndex().row()));
}

}  // namespace talmaro
