/*
 * Edits the cross layers of a multiplex line, or shows the link of a data line; ShowPhysicLayers
 * chooses the window by the kind of line. TPhysicLayerCfg keeps the table's rows beside the live
 * model's edit layers, and its post and delete methods change both and note in Changed that there
 * is something to send. New or edited rows must first fit the card's link. The layer window
 * collects the values, adds lines through the picker, and calls Close as it ends, which sends the
 * changes once. The link view only reads.
 */
#include "control/views/uLVCPhysicLayerCfg.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/CodecTable.h"
#include "common/udmResources.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/ViewsLog.h"
#include "platform/DialogService.h"
#include "ui/ColumnFit.h"
#include "ui/TitleFit.h"

namespace talmaro {

namespace {

// The physical line picker's opening width: its three columns side by side.
constexpr int kPickerWidth = 420;

// Both the audio mode box and the table's mode column are filled from this list, so they name a
// codec alike.
std::vector<TCodecChoice> CodecList() {
  std::vector<TCodecChoice> items;
  FillCodecList(items);
  return items;
}

QString AudioModeText(const TLayerRow& r) {
  // Built on the first call and kept, since the table asks for this text for each row it paints.
  static const std::vector<TCodecChoice> items = CodecList();
  return items[static_cast<size_t>(IndexOfCodec(items, r.IdFrequency, r.IdBitrate, r.IdCodec))].Text;
}

// One line's share of its card's link.
int LineBandwidth(bool dataLine, bool enabled, int frequency, int bitRate, int codec) {
  // A disabled line costs nothing, whatever its codec. An enabled data line counts its bit rate as
  // it stands, so 128 gives 128; an audio line counts through CodecBandwidth, and codec 0 counts
  // 0.
  if (!enabled) return 0;
  if (dataLine) return bitRate;
  return codec != 0 ? CodecBandwidth(frequency, bitRate) : 0;
}

// A row of the physical item on a cross layer.
TLayerRow LayerRowOf(const TLVCPhysicItem& p, int crossLayer) {
  TLayerRow r;
  r.IdPhysicLine = p.IdPhysicLine;
  r.IdKernelLine = p.IdKernelLine;
  r.TDM = p.TdmPos;
  r.Name = p.Name;
  r.Crosslayer = crossLayer;
  r.IdFrequency = p.Frequency;
  r.IdBitrate = p.BitRate;
  r.IdCodec = p.Codec;
  r.Enabled = p.Enabled;
  // Any type other than 2 is taken as an input; AddLines overrides this with the direction chosen
  // in the picker.
  r.IsInput = p.IOType != 2;
  r.IdBoard = p.IdBoard;
  return r;
}

}  // namespace

bool LinkHolds(int linkType, int total) {
  // A link type without a positive limit holds nothing, not even a total of 0. A total equal to
  // the limit still fits.
  const int limit = MultiplexLinkLimit(linkType);
  return limit > 0 && total <= limit;
}

// --- the layers ------------------------------------------------------------------

TPhysicLayerCfg::TPhysicLayerCfg(QSqlDatabase book, TdmLVCStatus& live, int hwId, bool isInput, bool optimizedCodecs)
    : OptimizedCodecs(optimizedCodecs), book_(std::move(book)), live_(live), hwId_(hwId), isInput_(isInput) {
  // The copy must come before LoadLayers, which fills Rows from the line's edit layers.
  live_.CopyPhysicItemsForEdit();
  LoadLayers();
}

// Looked up anew at each use instead of being kept, so callers must expect null when the model has
// no such line.
TLVCLogicItem* TPhysicLayerCfg::Logic() const { return live_.GetLogicItem(hwId_, isInput_); }

void TPhysicLayerCfg::LoadLayers() {
  Rows.clear();
  live_.GetLogicLineName(hwId_, isInput_, LogicName);
  const TLVCLogicItem* logic = Logic();
  if (!logic) {
    qCInfo(lcViews) << "physical layers: no line" << hwId_ << "in the live model";
    return;
  }
  for (int i = 0; i < logic->EditLayers.Count(); ++i) {
    const TLVCPhysicLayerItem* layer = logic->EditLayers.GetItem(i);
    // Layers without a physical item get no row, so a row's index may differ from its index in
    // EditLayers. The editing methods therefore find the layer by the physical line's id.
    if (layer->PhysicItem) Rows.push_back(LayerRowOf(*layer->PhysicItem, layer->Layer));
  }
}

// Adds up what all lines of the row's card and direction would use if the row were posted: the row
// counts with its new values, the others with those in the live model. The result is -1 when the
// card's lines cannot be read, which CapacityFits takes as a refusal.
int TPhysicLayerCfg::Bandwidth(const TLayerRow& row) const {
  const TLVCBoardMPXItem* board = live_.FindBoardMpxItem(row.IdBoard, true);
  const int idBoard = board ? board->IdBoard : 0;
  // Inputs and outputs are summed apart: an edit of an input is weighed against the card's other
  // inputs only.
  const int ioType = row.IsInput ? 1 : 2;
  QSqlQuery q(book_);
  q.setForwardOnly(true);
  const bool ok =
      q.prepare(QStringLiteral("SELECT PL.IdPhysicLine FROM PhysicLines PL, KernelPhysicalLine KPL, IOTypes IO "
                               "WHERE (PL.IdKernelLine = KPL.IdKernelPhysicalLine) AND (IO.IOType = PL.IOType) "
                               "AND (KPL.IdBoard = ?) AND (IO.IOType = ?) ORDER BY PL.IdPhysicLine")) &&
      (q.addBindValue(idBoard), q.addBindValue(ioType), q.exec());
  if (!ok) {
    qCWarning(lcViews) << "physical layers: the card's lines were not read:" << q.lastError().text();
    return -1;
  }
  int total = 0;
  while (q.next()) {
    const int id = q.value(0).toInt();
    const TLVCPhysicItem* p = live_.FindPhysicItem(id, row.IsInput, true);
    // The line under edit is counted once, with the values still to be posted. With two enabled
    // data lines at 128 and 64, raising the second to 192 gives 128 + 192 = 320, not 192 and not
    // 384.
    if (id == row.IdPhysicLine) {
      total += LineBandwidth(p && p->DataLine, row.Enabled, row.IdFrequency, row.IdBitrate, row.IdCodec);
    } else if (p) {
      // A line of the book that the live model does not have adds nothing.
      total += LineBandwidth(p->DataLine, p->Enabled, p->Frequency, p->BitRate, p->Codec);
    }
  }
  return total;
}

bool TPhysicLayerCfg::CapacityFits(const TLayerRow& row) const {
  const TLVCBoardMPXItem* board = live_.FindBoardMpxItem(row.IdBoard, true);
  const int total = Bandwidth(row);
  // Without a total nothing can be judged, so the edit is refused.
  if (total < 0) return false;
  // A card that is not found is judged as link type 0. The total is rounded before the comparison,
  // so the rounded figure has to fit.
  return LinkHolds(board ? board->Link : 0, RoundUpTo64(total));
}

// Returns false for an index out of range or values the link cannot hold, and then neither the row
// nor the model has changed. True means the row was taken, which is also the answer when the model
// has no matching layer or nothing differs.
bool TPhysicLayerCfg::PostEdit(int index, const TLayerRow& values) {
  if (index < 0 || index >= static_cast<int>(Rows.size())) return false;
  if (!CapacityFits(values)) return false;
  // Taken from the old row before it is overwritten, because the layer in the model is found by
  // this id.
  const int id = Rows[static_cast<size_t>(index)].IdPhysicLine;
  Rows[static_cast<size_t>(index)] = values;
  TLVCLogicItem* logic = Logic();
  const int at = logic ? logic->EditLayers.IndexOfPhysicLine(id) : -1;
  if (at < 0) return true;
  TLVCPhysicLayerItem* layer = logic->EditLayers.GetItem(at);
  TLVCPhysicItem* p = layer->PhysicItem;
  // Accepting a row without altering it leaves Changed as it was, so opening and saving alone
  // gives Close nothing to send.
  if (layer->Layer == values.Crosslayer && p->Frequency == values.IdFrequency && p->BitRate == values.IdBitrate &&
      p->Codec == values.IdCodec && p->Enabled == values.Enabled)
    return true;
  p->Frequency = values.IdFrequency;
  p->BitRate = values.IdBitrate;
  p->Codec = values.IdCodec;
  p->Enabled = values.Enabled;
  if (layer->Layer != values.Crosslayer) {
    // The list is sorted by cross layer: the item moves to its new place.
    std::unique_ptr<TSortItem> moved = logic->EditLayers.Extract(at);
    auto* item = static_cast<TLVCPhysicLayerItem*>(moved.get());
    item->Layer = values.Crosslayer;
    item->Key = values.Crosslayer;
    if (logic->EditLayers.Add(moved) < 0)
      qCWarning(lcViews) << "physical layers: cross layer" << values.Crosslayer << "is taken on line" << hwId_;
  }
  Changed = true;
  return true;
}

// Appends a row and ties its physical item to the logic line. False means only that the link
// cannot hold it, and then nothing has been added.
bool TPhysicLayerCfg::PostNew(const TLayerRow& values) {
  if (!CapacityFits(values)) return false;
  Rows.push_back(values);
  TLVCLogicItem* logic = Logic();
  TLVCPhysicItem* p = live_.FindPhysicItem(values.IdPhysicLine, values.IsInput, true);
  if (!logic || !p) return true;
  if (!logic->EditLayers.Add(values.Crosslayer, p)) {
    qCWarning(lcViews) << "physical layers: cross layer" << values.Crosslayer << "is taken on line" << hwId_;
    return true;
  }
  // The item records which logic lines use it; DeleteRow takes this entry away again, and the two
  // must stay paired.
  p->Users.Add(logic);
  Changed = true;
  return true;
}

// Removes the row and, when the model has the layer, its edit layer too. Capacity is not checked,
// as removing a line needs no more room. An index out of range does nothing.
void TPhysicLayerCfg::DeleteRow(int index) {
  if (index < 0 || index >= static_cast<int>(Rows.size())) return;
  const int id = Rows[static_cast<size_t>(index)].IdPhysicLine;
  Rows.erase(Rows.begin() + index);
  TLVCLogicItem* logic = Logic();
  const int at = logic ? logic->EditLayers.IndexOfPhysicLine(id) : -1;
  if (at < 0) return;
  // The user entry goes first: once the layer is deleted, the index no longer leads to its
  // physical item.
  logic->EditLayers.GetPhysicItem(at)->Users.Remove(logic);
  logic->EditLayers.Delete(at);
  Changed = true;
}

// Gives the card whose lines the picker offers. With rows it is the current row's card, or the
// first row's when none is current. Without rows the book is asked, and 0 comes back when it has
// no answer or the query fails.
int TPhysicLayerCfg::BoardForAdd(int currentRow) const {
  if (!Rows.empty()) {
    const int at = currentRow >= 0 && currentRow < static_cast<int>(Rows.size()) ? currentRow : 0;
    return Rows[static_cast<size_t>(at)].IdBoard;
  }
  QSqlQuery q(book_);
  if (!q.prepare(QStringLiteral("SELECT DISTINCT K.IdBoard FROM (PhysicLines AS P INNER JOIN PLLayers AS PL "
                                "ON P.IdPhysicLine = PL.IdPhysicLine) INNER JOIN KernelPhysicalLine AS K "
                                "ON P.IdKernelLine = K.IdKernelPhysicalLine WHERE PL.TDMPOS = ?")) ||
      (q.addBindValue(hwId_), !q.exec())) {
    qCWarning(lcViews) << "physical layers: the line's card was not read:" << q.lastError().text();
    return 0;
  }
  return q.next() ? q.value(0).toInt() : 0;
}

// Adds the lines in the order given, skipping those that already have a row. It stops at the first
// one the link cannot hold and returns that row so the window can offer it for editing; lines
// added before it stay, and the ids after it are not tried. No value means that none was refused.
std::optional<TLayerRow> TPhysicLayerCfg::AddLines(const QList<int>& idPhysicLines, bool isInput, int board) {
  for (int id : idPhysicLines) {
    if (std::any_of(Rows.begin(), Rows.end(), [id](const TLayerRow& r) { return r.IdPhysicLine == id; })) continue;
    const TLVCPhysicItem* p = live_.FindPhysicItem(id, isInput, true);
    if (!p) continue;  // not in the live model: skipped
    // Each line goes one cross layer above the last row, or on 1 when there are no rows. As
    // PostNew appends the row, the next line counts on from it: with the last row on 5, two lines
    // get 6 and 7.
    TLayerRow r = LayerRowOf(*p, (Rows.empty() ? 0 : Rows.back().Crosslayer) + 1);
    r.IsInput = isInput;
    r.IdBoard = board;
    // The refused row is returned with its proposed cross layer, card and direction, so the
    // operator need only change what does not fit.
    if (!PostNew(r)) return r;
  }
  return std::nullopt;
}

// Ends the editing and sends what changed. False means the changes did not go out, either because
// the live model refuses commands or because sending failed.
bool TPhysicLayerCfg::Close() {
  if (Closed) return true;
  // Set before anything is sent, so a second call does not send again; it answers true whatever
  // the first call came to.
  Closed = true;
  if (!Changed) return true;
  // The changes could reach nobody: the status bar says so.
  if (live_.RefusesCommand("the changes of the physical layers")) return false;
  const bool sent = live_.SendMpxChanges();
  if (!sent) qCWarning(lcViews) << "physical layers: the changes of line" << hwId_ << "did not go out";
  return sent;
}

// --- the picker -------------------------------------------------------------------

TPhysicLinePicker::TPhysicLinePicker(QSqlDatabase book, int board) : book_(std::move(book)), board_(board) {}

// Reads all lines of the card, of every type, so that a search only has to filter the list in
// memory. On failure the list stays empty and the picker shows no lines.
bool TPhysicLinePicker::Load() {
  Lines.clear();
  QSqlQuery q(book_);
  q.setForwardOnly(true);
  const bool ok =
      q.prepare(QStringLiteral("SELECT PL.IdPhysicLine, PL.Name, PL.Alias, PL.IOType, IO.Description AS IOTypeName "
                               "FROM PhysicLines PL, KernelPhysicalLine KPL, IOTypes IO "
                               "WHERE (PL.IdKernelLine = KPL.IdKernelPhysicalLine) AND (IO.IOType = PL.IOType) "
                               "AND (KPL.IdBoard = ?) ORDER BY PL.Name")) &&
      (q.addBindValue(board_), q.exec());
  if (!ok) {
    qCWarning(lcViews) << "physical line picker: lines not read:" << q.lastError().text();
    return false;
  }
  while (q.next())
    Lines.push_back(
        {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(4).toString(), q.value(3).toInt()});
  return true;
}

namespace {
// A typed prefix as a pattern: "*" any run, everything else literal.
QRegularExpression PrefixPattern(QString text) {
  // Percent and question marks are dropped from the typed text, so they neither act as wildcards
  // nor have to occur in the name.
  text.remove(QLatin1Char('%')).remove(QLatin1Char('?'));
  QString pattern = QStringLiteral("^");
  for (const QString& part : text.split(QLatin1Char('*'))) {
    if (pattern.size() > 1) pattern += QStringLiteral(".*");
    pattern += QRegularExpression::escape(part);
  }
  // There is no end anchor, so the text need only match the beginning: "mic*1" becomes "^mic.*1"
  // and finds "Mic A1 left". Empty text gives "^", which matches every name.
  return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}
}  // namespace

// Returns indexes into Lines, not line ids, in the order of Lines. All three conditions must hold;
// a type of 0 or less sets no condition on the type.
QList<int> TPhysicLinePicker::Filter(const QString& name, const QString& alias, int ioType) const {
  const QRegularExpression n = PrefixPattern(name), a = PrefixPattern(alias);
  QList<int> out;
  for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
    const TPickerLine& l = Lines[static_cast<size_t>(i)];
    if (!n.match(l.Name).hasMatch() || !a.match(l.Alias).hasMatch()) continue;
    if (ioType > 0 && l.IOType != ioType) continue;
    out << i;
  }
  return out;
}

// --- the link view ----------------------------------------------------------------

TMpxBoardView LoadMpxBoardView(TdmLVCStatus& live, int hwId, bool isInput) {
  // Found stays false, and the other fields keep their defaults, when the line, its layer 1 or the
  // card is missing.
  TMpxBoardView v;
  live.CopyPhysicItemsForEdit();
  const TLVCLogicItem* logic = live.GetLogicItem(hwId, isInput);
  // The bit rate shown is that of the physical item on cross layer 1; other layers are not looked
  // at.
  const int at = logic ? logic->EditLayers.IndexOfLayer(1) : -1;
  const TLVCPhysicItem* p = at >= 0 ? logic->EditLayers.GetPhysicItem(at) : nullptr;
  const TLVCBoardMPXItem* board = p ? live.FindBoardMpxItem(p->IdBoard, true) : nullptr;
  if (!board) return v;
  v.Found = true;
  v.Board = QStringLiteral("[R-%1] %2-%3").arg(board->RackSlot).arg(board->Model, board->ModelDescription);
  v.LinkType = board->Link;
  const QString kbits = QStringLiteral(" Kbits");
  v.MaxBitrate = QString::number(board->MaxBitRate) + kbits;
  // The steps are 64 apart and begin at 0, so an entry's index times 64 is its rate. A maximum of
  // 256 gives five entries: 0, 64, 128, 192 and 256.
  for (int rate = 0; rate <= board->MaxBitRate; rate += 64) v.Rates << QString::number(rate) + kbits;
  // The inverse of the list above: a rate of 128 selects index 2. The window checks the range
  // before using it.
  v.Selected = p->BitRate / 64;
  return v;
}

// --- the picker window -----------------------------------------------------------------

class TfmSelectPhysicLine::TModel : public QAbstractTableModel {
 public:
  TModel(TPhysicLinePicker& p, QObject* parent) : QAbstractTableModel(parent), p_(p) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(Shown.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    // The table's row leads through Shown to the entry in Lines, so Shown must be set anew
    // whenever Lines is reloaded.
    const TPickerLine& l = p_.Lines[static_cast<size_t>(Shown[index.row()])];
    return index.column() == 0 ? l.Name : index.column() == 1 ? l.Alias : l.IOTypeName;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const char* h[] = {"Name", "Description", "IO Type"};
    return Translate(QString::fromUtf8(h[section]));
  }
  void Set(QList<int> shown) {
    // The reset makes the view drop its selection, so rows chosen before a new search are no
    // longer chosen. This also keeps Chosen from using rows that the shorter list no longer has.
    beginResetModel();
    Shown = std::move(shown);
    endResetModel();
  }
  QList<int> Shown;

 private:
  TPhysicLinePicker& p_;
};

TfmSelectPhysicLine::TfmSelectPhysicLine(QSqlDatabase book, bool isInput, int board, QWidget* parent)
    : QDialog(parent), Picker(book, board), startType_(isInput ? 1 : 2) {
  setObjectName(QStringLiteral("fmSelectPhysicLine"));
  setWindowTitle(Translate(QStringLiteral("Select Physic Line")));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  edName = new QLineEdit(this);
  edDescription = new QLineEdit(this);
  lkIOType = new QComboBox(this);
  QSqlQuery q(book);
  // The type's number travels as item data; the search and ChosenInput read that, not the text or
  // the position.
  if (q.exec(QStringLiteral("SELECT IOType, Description FROM IOTypes ORDER BY IOType")))
    while (q.next()) lkIOType->addItem(q.value(1).toString(), q.value(0).toInt());
  else
    qCWarning(lcViews) << "physical line picker: I/O types not read:" << q.lastError().text();
  form->addRow(Translate(QStringLiteral("Name")), edName);
  form->addRow(Translate(QStringLiteral("Description")), edDescription);
  form->addRow(Translate(QStringLiteral("IO Type")), lkIOType);
  layout->addLayout(form);
  auto* clear = new QPushButton(Translate(QStringLiteral("Clear Search")), this);
  layout->addWidget(clear);
  model_ = new TModel(Picker, this);
  grid = new QTableView(this);
  grid->setModel(model_);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::MultiSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(grid, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(grid, &QTableView::doubleClicked, this, &QDialog::accept);
  connect(edName, &QLineEdit::textChanged, this, &TfmSelectPhysicLine::RefreshData);
  connect(edDescription, &QLineEdit::textChanged, this, &TfmSelectPhysicLine::RefreshData);
  // The activated signal comes only from the operator's choice, so setting the type in ClearSearch
  // does not start a search of its own.
  connect(lkIOType, &QComboBox::activated, this, &TfmSelectPhysicLine::RefreshData);
  connect(clear, &QPushButton::clicked, this, &TfmSelectPhysicLine::ClearSearch);
  // The columns follow the lines found at each search; the description
  // takes the room left.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { FitColumns(grid, 1); });
  // Called after the connections are made, so this first load also fits the columns.
  ClearSearch();
  resize(std::max(sizeHint().width(), kPickerWidth), sizeHint().height());
}

void TfmSelectPhysicLine::RefreshData() {
  // With no types in the box the current data is invalid and converts to 0, which leaves the type
  // unfiltered.
  model_->Set(Picker.Filter(edName->text(), edDescription->text(), lkIOType->currentData().toInt()));
}

void TfmSelectPhysicLine::ClearSearch() {
  // Without the blockers each cleared field would run a search on the old lines before Load has
  // read the new ones.
  const QSignalBlocker a(edName), b(edDescription);
  edName->clear();
  edDescription->clear();
  // Returns to the direction the picker was opened for; when the book has no such type, findData
  // gives -1 and the first entry is taken.
  lkIOType->setCurrentIndex(std::max(0, lkIOType->findData(startType_)));
  // Load must come before RefreshData, because the shown indexes have to belong to the new list.
  Picker.Load();
  RefreshData();
}

QList<int> TfmSelectPhysicLine::Chosen() const {
  QList<int> out;
  // The selection model keeps the order in which rows were chosen.
  for (const QItemSelectionRange& range : grid->selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row)
      out << Picker.Lines[static_cast<size_t>(model_->Shown[row])].IdPhysicLine;
  return out;
}

bool TfmSelectPhysicLine::ChosenInput() const { return lkIOType->currentData().toInt() == 1; }

QList<int> SelectPhysicLines(QSqlDatabase book, bool& isInput, int board, QWidget* parent) {
  TfmSelectPhysicLine picker(std::move(book), isInput, board, parent);
  // On Cancel isInput keeps the caller's value, and the empty list makes AddLines do nothing.
  if (picker.exec() != QDialog::Accepted) return {};
  isInput = picker.ChosenInput();
  return picker.Chosen();
}

// --- the layer window -----------------------------------------------------------------

class TfmPhysicLayerCfg::TModel : public QAbstractTableModel {
 public:
  TModel(TPhysicLayerCfg& c, QObject* parent) : QAbstractTableModel(parent), c_(c) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(c_.Rows.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const TLayerRow& r = c_.Rows[static_cast<size_t>(index.row())];
    switch (index.column()) {
      case 0:
        return r.Name;
      case 1:
        return r.Crosslayer;
      case 2:
        return AudioModeText(r);
      default:
        return r.Enabled ? Translate(QStringLiteral("Yes")) : Translate(QStringLiteral("No"));
    }
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const char* h[] = {"Name", "Crosslayer", "Audio Mode", "Enabled"};
    return Translate(QString::fromUtf8(h[section]));
  }
  // The rows live in Cfg and change without the model's knowledge, so this must follow each change
  // to them. The reset also clears the table's current row, which callers set again.
  void Reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  TPhysicLayerCfg& c_;
};

TfmPhysicLayerCfg::TfmPhysicLayerCfg(QSqlDatabase book, TdmLVCStatus& live, int hwId, bool optimizedCodecs,
                                     bool isInput, QWidget* parent)
    : QDialog(parent), Cfg(book, live, hwId, isInput, optimizedCodecs), isInput_(isInput) {
  setObjectName(QStringLiteral("fmPhysicLayerCfg"));
  setWindowTitle(Translate(QStringLiteral("Physic Layers")));
  // The picker is reached through this function object, so a caller can put another choice in its
  // place. The book is captured by value because the constructor's parameter is gone by the time
  // Add is pressed.
  Pick = [this, book](bool& input, int board) { return SelectPhysicLines(book, input, board, this); };
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto tool = [&](const char* text, void (TfmPhysicLayerCfg::*slot)()) {
    auto* b = new QToolButton(this);
    b->setText(Translate(QString::fromUtf8(text)));
    bar->addWidget(b);
    connect(b, &QToolButton::clicked, this, slot);
    return b;
  };
  btAdd = tool("Add", &TfmPhysicLayerCfg::btAddClick);
  btEdit = tool("Edit", &TfmPhysicLayerCfg::btEditClick);
  btDelete = tool("Delete", &TfmPhysicLayerCfg::btDeleteClick);
  layout->addWidget(bar);
  lbLogicName = new QLabel(Cfg.LogicName, this);
  layout->addWidget(lbLogicName);
  model_ = new TModel(Cfg, this);
  dbgPhysicLinesDBTableView = new QTableView(this);
  dbgPhysicLinesDBTableView->setModel(model_);
  dbgPhysicLinesDBTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbgPhysicLinesDBTableView->setSelectionMode(QAbstractItemView::SingleSelection);
  dbgPhysicLinesDBTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(dbgPhysicLinesDBTableView, 1);
  // Moving to another row, by mouse, key or setCurrentIndex, passes through FocusRow, which keeps
  // current_ and the edit fields in step with the table.
  connect(dbgPhysicLinesDBTableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now) { FocusRow(now.row()); });

  auto* panel = new QGroupBox(this);
  auto* form = new QFormLayout(panel);
  lbPhysicName = new QLabel(panel);
  form->addRow(Translate(QStringLiteral("Physic Line")), lbPhysicName);
  edCrossLayer = new QSpinBox(panel);
  edCrossLayer->setRange(1, 255);
  form->addRow(Translate(QStringLiteral("Crosslayer")), edCrossLayer);
  cbAudioMode = new QComboBox(panel);
  // The code kept as item data stands for frequency, bit rate and codec together; ShowRow looks it
  // up and EditedRow decodes it.
  for (const TCodecChoice& c : CodecList()) cbAudioMode->addItem(Translate(c.Text), c.Code);
  form->addRow(Translate(QStringLiteral("Audio Mode")), cbAudioMode);
  chkEnabled = new QCheckBox(Translate(QStringLiteral("Enable")), panel);
  form->addRow(chkEnabled);
  auto* buttons = new QHBoxLayout;
  btSave = new QPushButton(Translate(QStringLiteral("Accept")), panel);
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel")), panel);
  buttons->addWidget(btSave);
  buttons->addWidget(btCancel);
  form->addRow(buttons);
  layout->addWidget(panel);
  connect(btSave, &QPushButton::clicked, this, &TfmPhysicLayerCfg::btSaveClick);
  connect(btCancel, &QPushButton::clicked, this, &TfmPhysicLayerCfg::btCancelClick);
  lbOptimized = new QLabel(Translate(QStringLiteral("Optimized Codecs")), this);
  lbOptimized->setVisible(optimizedCodecs);
  layout->addWidget(lbOptimized);

  // The columns follow the layers each time they are read; the window
  // opens wide enough for all of them.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { FitColumns(dbgPhysicLinesDBTableView); });
  // The first reset comes after the connection, so the columns are already fitted when their width
  // is measured for the window below.
  model_->Reload();
  resize(std::max(sizeHint().width(), ColumnsWidth(dbgPhysicLinesDBTableView) + layout->contentsMargins().left() +
                                          layout->contentsMargins().right()),
         sizeHint().height());
  SetEditing(false, false);
  if (!Cfg.Rows.empty()) dbgPhysicLinesDBTableView->setCurrentIndex(model_->index(0, 0));
  // Needed besides setCurrentIndex for a line without layers, where no row becomes current and
  // current_ must be -1.
  FocusRow(Cfg.Rows.empty() ? -1 : 0);
}

// Accept, reject and the close button all end a dialog here, so the posted changes are sent
// however the window is left. An edit not yet accepted is not posted.
void TfmPhysicLayerCfg::done(int result) {
  Cfg.Close();
  QDialog::done(result);
}

void TfmPhysicLayerCfg::SetEditing(bool on, bool insert) {
  editing_ = on;
  // Inserting implies editing: leaving the edit state also ends an insertion, after which
  // EditedRow no longer uses pending_.
  inserting_ = on && insert;
  for (QWidget* w : std::initializer_list<QWidget*>{edCrossLayer, cbAudioMode, chkEnabled, btSave, btCancel})
    w->setEnabled(on);
  const bool tools = !Cfg.OptimizedCodecs;
  btAdd->setEnabled(tools);
  btEdit->setEnabled(tools);
  // The last remaining layer cannot be deleted. The count is read here, so SetEditing has to run
  // again after rows are added or removed.
  btDelete->setEnabled(tools && Cfg.Rows.size() > 1);
}

void TfmPhysicLayerCfg::ShowRow(const TLayerRow& r) {
  lbPhysicName->setText(r.Name);
  edCrossLayer->setValue(r.Crosslayer);
  cbAudioMode->setCurrentIndex(std::max(0, cbAudioMode->findData(CodecCode(r.IdFrequency, r.IdBitrate, r.IdCodec))));
  chkEnabled->setChecked(r.Enabled);
}

TLayerRow TfmPhysicLayerCfg::EditedRow() const {
  // Starts from the whole row so that what the fields do not show, such as the card and the kernel
  // line, is carried along. When not inserting, current_ must be a valid row, which btEditClick
  // checks before editing begins.
  TLayerRow r = inserting_ ? pending_ : Cfg.Rows[static_cast<size_t>(current_)];
  r.Crosslayer = edCrossLayer->value();
  DecodeCodecCode(cbAudioMode->currentData().toInt(), r.IdFrequency, r.IdBitrate, r.IdCodec);
  r.Enabled = chkEnabled->isChecked();
  return r;
}

void TfmPhysicLayerCfg::FocusRow(int row) {
  // Leaving the row discards its unsaved edit without asking. This must happen before current_
  // moves on.
  if (editing_ && row != current_) btCancelClick();
  current_ = row;
  if (row >= 0 && row < static_cast<int>(Cfg.Rows.size())) ShowRow(Cfg.Rows[static_cast<size_t>(row)]);
  // The state stays the same, but the call brings the Delete button in line with the number of
  // rows.
  SetEditing(editing_, inserting_);
}

void TfmPhysicLayerCfg::btEditClick() {
  if (current_ < 0 || current_ >= static_cast<int>(Cfg.Rows.size())) return;
  SetEditing(true, false);
}

// Ends a running edit by posting it; true also when nothing is being edited, so Add can call it at
// any time. When the link cannot hold the values it says so and leaves the fields open with what
// was entered.
bool TfmPhysicLayerCfg::Post() {
  if (!editing_) return true;
  const TLayerRow r = EditedRow();
  const bool ok = inserting_ ? Cfg.PostNew(r) : Cfg.PostEdit(current_, r);
  if (!ok) {
    MessageDlg(Translate(QStringLiteral("The codec parameters of the lines are beyond board capabilities")),
               MsgDlgType::Error, mbOK);
    cbAudioMode->setFocus();
    return false;
  }
  // Remembered here because SetEditing clears inserting_.
  const bool inserted = inserting_;
  // Editing ends before the current row is set again; otherwise the row change could reach
  // FocusRow as a move away from an open edit and cancel it.
  SetEditing(false, false);
  model_->Reload();
  // PostNew appends, so the new row is the last one.
  if (inserted) current_ = static_cast<int>(Cfg.Rows.size()) - 1;
  if (current_ >= 0) dbgPhysicLinesDBTableView->setCurrentIndex(model_->index(current_, 0));
  return true;
}

void TfmPhysicLayerCfg::btSaveClick() { Post(); }

void TfmPhysicLayerCfg::btCancelClick() {
  // For a refused new line this also gives up the insertion, and the fields return to the current
  // row.
  SetEditing(false, false);
  if (current_ >= 0 && current_ < static_cast<int>(Cfg.Rows.size())) ShowRow(Cfg.Rows[static_cast<size_t>(current_)]);
}

void TfmPhysicLayerCfg::btDeleteClick() {
  if (Cfg.Rows.empty() || current_ < 0) return;
  // No is the default button, so confirming without looking deletes nothing.
  if (MessageDlg(Translate(QStringLiteral("Really delete Layer?")), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return;
  // An open edit is dropped first, as its row may be the one that goes.
  SetEditing(false, false);
  Cfg.DeleteRow(current_);
  model_->Reload();
  current_ = Cfg.Rows.empty() ? -1 : 0;
  if (current_ >= 0) dbgPhysicLinesDBTableView->setCurrentIndex(model_->index(0, 0));
  // Called directly as well, so that the buttons follow the new count and an empty table is
  // handled too.
  FocusRow(current_);
}

void TfmPhysicLayerCfg::btAddClick() {
  // An open edit is posted first; if it is refused, the picker does not open and the operator can
  // correct it.
  if (!Post()) return;
  const int board = Cfg.BoardForAdd(current_);
  bool input = isInput_;
  const QList<int> chosen = Pick(input, board);
  // The direction last chosen is kept, so the next Add opens the picker with it.
  isInput_ = input;
  const std::optional<TLayerRow> failed = Cfg.AddLines(chosen, input, board);
  // Reloaded even when a line was refused, because the lines before it have been added.
  model_->Reload();
  if (failed) {
    // The refused line stays open for editing.
    MessageDlg(Translate(QStringLiteral("The codec parameters of the lines are beyond board capabilities")),
               MsgDlgType::Error, mbOK);
    // The refused line is in neither Rows nor the table; pending_ holds it until Accept posts it
    // through PostNew or Cancel drops it.
    pending_ = *failed;
    ShowRow(pending_);
    SetEditing(true, true);
    cbAudioMode->setFocus();
    return;
  }
  current_ = Cfg.Rows.empty() ? -1 : static_cast<int>(Cfg.Rows.size()) - 1;
  if (current_ >= 0) dbgPhysicLinesDBTableView->setCurrentIndex(model_->index(current_, 0));
  SetEditing(false, false);
}

// --- the link view window -----------------------------------------------------------

TfmLVCBoardMPXConfig::TfmLVCBoardMPXConfig(TdmLVCStatus& live, int hwId, bool optimizedCodecs, bool isInput,
                                           QWidget* parent)
    : QDialog(parent), View(LoadMpxBoardView(live, hwId, isInput)) {
  setObjectName(QStringLiteral("fmLVCBoardMPXConfig"));
  setWindowTitle(Translate(QStringLiteral("Ethernet Configuration")));
  auto* layout = new QVBoxLayout(this);
  lbBoard = new QLabel(View.Board, this);
  layout->addWidget(lbBoard);
  auto* links = new QGroupBox(Translate(QStringLiteral("Link Type")), this);
  auto* linkLayout = new QHBoxLayout(links);
  // The order matters: LinkType is used as the index, so 0 checks E1, 1 checks T1 and 2 checks J1.
  // Other values leave all three unchecked.
  for (const char* text : {"E1", "T1", "J1"}) {
    auto* b = new QRadioButton(QString::fromLatin1(text), links);
    b->setEnabled(false);
    linkLayout->addWidget(b);
    rgLinkType << b;
  }
  if (View.Found && View.LinkType >= 0 && View.LinkType < rgLinkType.size())
    rgLinkType[View.LinkType]->setChecked(true);
  layout->addWidget(links);
  lbMaxBitrate = new QLabel(View.MaxBitrate, this);
  layout->addWidget(lbMaxBitrate);
  auto* rateLabel = new QLabel(Translate(QStringLiteral("Data Bitrate")), this);
  cbDataBitRate = new QComboBox(this);
  cbDataBitRate->addItems(View.Rates);
  // The range is checked because a line without a card has no rates, and a line's rate may lie
  // above the card's maximum.
  if (View.Selected >= 0 && View.Selected < cbDataBitRate->count()) cbDataBitRate->setCurrentIndex(View.Selected);
  // The window only shows the link.
  cbDataBitRate->setEnabled(false);
  rateLabel->setVisible(!optimizedCodecs);
  cbDataBitRate->setVisible(!optimizedCodecs);
  layout->addWidget(rateLabel);
  layout->addWidget(cbDataBitRate);
  auto* optimized = new QLabel(Translate(QStringLiteral("Optimized Codecs")), this);
  optimized->setVisible(optimizedCodecs);
  layout->addWidget(optimized);
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(close);
  // The window's contents are narrow; its title bar must still show the
  // title (in the title bar's bold font, beside the close button).
  setMinimumWidth(TitleBarWidth(*this, windowTitle()));
}

// Opens the window that suits the line and returns when it closes. True means that a window was
// shown, not that changes were made or sent; false means the line is missing from the live model
// or is of neither kind.
bool ShowPhysicLayers(QSqlDatabase book, TdmLVCStatus& live, int hwId, bool isInput, bool optimizedCodecs,
                      QWidget* parent) {
  const TLVCLogicItem* logic = live.GetLogicItem(hwId, isInput);
  // Asked first, so a line that answers yes to both tests gets the layer editor and not the link
  // view.
  if (logic && logic->IsMultiplexLine()) {
    TfmPhysicLayerCfg window(std::move(book), live, hwId, optimizedCodecs, isInput, parent);
    window.exec();
    return true;
  }
  if (logic && logic->IsDataLine()) {
    TfmLVCBoardMPXConfig window(live, hwId, optimizedCodecs, isInput, parent);
    window.exec();
    return true;
  }
  qCInfo(lcViews) << "line" << hwId << "is neither a multiplexer nor a data line: no layers to show";
  return false;
}

}  // namespace talmaro
