/*
 * Keeps the DSP processes of one logic line as a working table in memory and lets the user edit
 * them in a grid. The table is filled from the book when the window is made; adding, deleting and
 * ticking change only the rows in memory. They reach the line itself when SavePresets is called,
 * while copying to other lines writes to the book at once. The grid model holds row indexes into
 * the working table, so it must be reloaded after rows are added or deleted, or after the layer
 * filter changes. The filter and the target layers apply to one showing of the window and are
 * reset when it closes.
 */
#include "setup/book/uLogicLinesPresets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/GainDspTexts.h"
#include "common/udmResources.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "dsp/DspProcesses.h"
#include "dsp/uDSPSetting.h"
#include "dsp/udmBookSettings.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uSelectLogicLine.h"
#include "ui/ColumnFit.h"

namespace talmaro {

// ---- the working table ----------------------------------------------------------------

TLogicLinesPresets::TLogicLinesPresets(TdmBook& book, int idLogicLine) : book_(book), idLogicLine_(idLogicLine) {}

// Replaces whatever the working table held, so edits not yet stored are dropped. The rows keep the
// order the query delivers.
void TLogicLinesPresets::LoadPresets() {
  rows_.clear();
  HadPresets.clear();
  TBookDataSet* q = book_.DataSet(QStringLiteral("qryLogicLinesPreset"));
  q->Close();
  q->SetParam(QStringLiteral("pIDLogicLIne"), idLogicLine_);
  q->Open(book_.Book());
  for (int r = 0; r < q->RecordCount(); ++r) {
    TLogicLinePresetRow row;
    row.IdLogicLine = q->Value(r, QStringLiteral("IdLogicLine")).toInt();
    row.CrossLayer = q->Value(r, QStringLiteral("CrossLayer")).toInt();
    row.IdDSPType = q->Value(r, QStringLiteral("IdDSPType")).toInt();
    row.IdPreset = q->Value(r, QStringLiteral("IdPreset")).toInt();
    row.Active = q->Value(r, QStringLiteral("Active")).toInt() != 0;
    // The physical line's name is looked up per layer and kept in the row, so the grid needs no
    // further query for it.
    row.PhysicName = book_.GetLayerPhysicLineName(idLogicLine_, row.CrossLayer);
    HadPresets.insert(row.CrossLayer);
    rows_.push_back(row);
  }
  q->Close();
}

// Answers indexes into the working table, not copies of rows, so that a delete or tick lands on
// the right row. With rows on layers 1, 2, 1 and filter 1 the answer is {0, 2}; with filter -1 it
// is {0, 1, 2}.
std::vector<int> TLogicLinesPresets::Shown() const {
  std::vector<int> out;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (LayerFilter == -1 || rows_[i].CrossLayer == LayerFilter) out.push_back(static_cast<int>(i));
  return out;
}

QString TLogicLinesPresets::PresetColumn(const TLogicLinePresetRow& row, const char* column) const {
  // Types without presets (7 phase, 10 gain) have no texts.
  const TDspProcess* process = DspProcessByType(row.IdDSPType);
  if (!process || !process->PresetTable) return {};
  const QString table = QLatin1String(process->PresetTable);
  // Column and table names cannot be bound, so they are put into the text; only the preset id is a
  // bound value. The key column's name depends on the table.
  return SqlValue(book_.Book(),
                  QStringLiteral("select %1 from %2 where %3 = ?")
                      .arg(QLatin1String(column), table, TdmBookSettings::PresetKeyColumn(table)),
                  {row.IdPreset})
      .toString();
}

QString TLogicLinesPresets::PresetName(const TLogicLinePresetRow& row) const { return PresetColumn(row, "Name"); }

// For a type without presets the summary is built from an empty text.
QString TLogicLinesPresets::DspParams(const TLogicLinePresetRow& row) const {
  return DspSummaryText(row.IdDSPType, PresetColumn(row, "DSPConfig").toLatin1());
}

// Each target layer is checked on its own, so one refusal does not stop the others. Adding type 11
// to layers 1, 2 and 3 when layer 2 already has type 9 shows one message, adds rows for 1 and 3
// and answers 2.
int TLogicLinesPresets::AddProcess(int idDspType, int idPreset) {
  if (idDspType == 5 || idDspType == 7 || idDspType == 10) throw EDspEditError("DSP Function not activated");
  std::vector<int> layers;
  // The filter layer is used only when exactly one target layer was handed over; otherwise the
  // whole target list applies, and an empty list adds nothing.
  if (LayerFilter != -1 && TargetLayerCount == 1)
    layers.push_back(LayerFilter);
  else
    layers = TargetLayers;
  // The DLP and the compressor/limiter share their bytes of the block.
  const int partner = idDspType == 9 ? 11 : idDspType == 11 ? 9 : -1;
  int added = 0;
  for (int layer : layers) {
    const QString physicName = book_.GetLayerPhysicLineName(idLogicLine_, layer);
    // The search covers the whole working table, including rows the layer filter hides and rows
    // added earlier in this loop.
    const bool taken = std::any_of(rows_.begin(), rows_.end(), [&](const TLogicLinePresetRow& r) {
      return r.CrossLayer == layer && (r.IdDSPType == idDspType || r.IdDSPType == partner);
    });
    if (taken) {
      MessageDlg(Translate(QStringLiteral("This DSP Function already exists into %s Physical Line."))
                     .replace(QStringLiteral("%s"), physicName),
                 MsgDlgType::Error, mbOK);
      continue;
    }
    TLogicLinePresetRow row;
    row.IdLogicLine = idLogicLine_;
    row.IdDSPType = idDspType;
    row.CrossLayer = layer;
    row.IdPreset = idPreset;
    row.Active = true;
    row.PhysicName = physicName;
    rows_.push_back(row);
    ++added;
  }
  return added;
}

// Later rows move up by one, so indexes taken from Shown() before the call no longer fit. An index
// out of range, such as the -1 of RowIndex, is ignored.
void TLogicLinesPresets::DeleteRow(int index) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  rows_.erase(rows_.begin() + index);
}

void TLogicLinesPresets::SetActive(int index, bool active) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  rows_[static_cast<size_t>(index)].Active = active;
}

// The source is the working table as it stands, including changes not yet stored. An empty table
// leaves the other lines as they are.
void TLogicLinesPresets::CopyToLines(const std::vector<int>& lines, const std::function<void(int)>& progress) {
  int done = 0;
  for (int line : lines) {
    // The line itself is skipped: its own rows are stored by SavePresets.
    if (!rows_.empty() && line != idLogicLine_) {
      // With the line's processes gone, giving each layer of that cross
      // layer number the process is an insert where the layer exists.
      TSqlChange change(book_.Book());
      book_.DeleteLogicLinePresets(line);
      // A set, so a layer carrying several processes is switched on once.
      std::set<int> layers;
      for (const TLogicLinePresetRow& r : rows_) {
        book_.InsertLogicLinePreset(line, r.CrossLayer, r.IdDSPType, r.IdPreset, r.Active);
        layers.insert(r.CrossLayer);
      }
      for (int layer : layers) book_.SetLayerProcessActive(line, layer, true);
      // Each line is committed separately, so lines already finished keep their copy when a later
      // one fails.
      change.Commit();
    }
    // Skipped lines count too, so the progress reaches the number of lines handed over.
    if (progress) progress(++done);
  }
}

// The id is passed in because a new line has none (-1) while the window is edited; the id kept in
// the rows is not used here. The stored processes are deleted first, so rows removed from the
// working table disappear from the book as well.
void TLogicLinesPresets::SavePresets(int idLogicLine) {
  book_.DeleteLogicLinePresets(idLogicLine);
  std::vector<TLogicLinePresetRow> rows = rows_;
  // Sorts a copy, leaving the working table and the grid's indexes untouched. Higher layers are
  // written first, and the stable sort keeps the order of processes within a layer: layers 1, 3, 1
  // are written as 3, 1, 1.
  std::stable_sort(rows.begin(), rows.end(), [](const TLogicLinePresetRow& a, const TLogicLinePresetRow& b) {
    return a.CrossLayer > b.CrossLayer;
  });
  for (const TLogicLinePresetRow& r : rows) {
    book_.InsertLogicLinePreset(idLogicLine, r.CrossLayer, r.IdDSPType, r.IdPreset, r.Active);
    // A layer whose first process is added here is switched on as well:
    // left off, the process would never run.
    book_.SetLayerProcessActive(idLogicLine, r.CrossLayer, true);
  }
}

// ---- the grid -------------------------------------------------------------------------

namespace {

// The column order of the grid; the titles in headerData follow it, and colCount gives their
// number.
enum { colType, colPreset, colSettings, colPhysic, colActive, colCount };

}  // namespace

TLogicLinesPresetsModel::TLogicLinesPresetsModel(TLogicLinesPresets& presets, QObject* parent)
    : QAbstractTableModel(parent), presets_(presets) {}

// Preset names and summaries come from the book by query, so they are fetched once per reload and
// kept; data() is called on every repaint. The reset also clears the view's current row.
void TLogicLinesPresetsModel::Reload() {
  beginResetModel();
  shown_.clear();
  for (int i : presets_.Shown()) {
    const TLogicLinePresetRow& r = presets_.Rows()[static_cast<size_t>(i)];
    shown_.push_back({i, presets_.PresetName(r), presets_.DspParams(r)});
  }
  endResetModel();
}

// Translates a grid row to a working row; the two differ as soon as a layer filter hides rows.
int TLogicLinesPresetsModel::RowIndex(int gridRow) const {
  if (gridRow < 0 || gridRow >= static_cast<int>(shown_.size())) return -1;
  return shown_[static_cast<size_t>(gridRow)].Index;
}

int TLogicLinesPresetsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TLogicLinesPresetsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TLogicLinesPresetsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(shown_.size())) return {};
  const Shown& s = shown_[static_cast<size_t>(index.row())];
  // The tick and the physical line are read live from the working table, so a changed tick shows
  // without a reload.
  const TLogicLinePresetRow& r = presets_.Rows()[static_cast<size_t>(s.Index)];
  if (index.column() == colActive && role == Qt::CheckStateRole) return r.Active ? Qt::Checked : Qt::Unchecked;
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case colType:
      return Translate(DspTypeGridText(r.IdDSPType));
    case colPreset:
      return s.PresetName;
    case colSettings:
      return s.DspParams;
    case colPhysic:
      return r.PhysicName;
    default:
      return {};
  }
}

// Only the tick of the "Active" column can be changed. It goes to the working table, and
// dataChanged makes the view repaint the cell.
bool TLogicLinesPresetsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != colActive || role != Qt::CheckStateRole) return false;
  presets_.SetActive(RowIndex(index.row()), value.toInt() == Qt::Checked);
  Q_EMIT dataChanged(index, index, {role});
  return true;
}

Qt::ItemFlags TLogicLinesPresetsModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.column() == colActive) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TLogicLinesPresetsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const titles[colCount] = {"DSP Type", "Preset Name", "DSP Settings", "Physical Line", "Active"};
  return Translate(QLatin1String(titles[section]));
}

// ---- the window -----------------------------------------------------------------------

TfmLogicLinesPresets::TfmLogicLinesPresets(TdmBook& book, TdmBookSettings& presets, QWidget* owner, bool testLineOnly,
                                           int idLogicLine)
    : QDialog(owner), book_(book), bookSettings_(presets), testLine_(testLineOnly), presets_(book, idLogicLine) {
  setObjectName(QStringLiteral("fmLogicLinesPresets"));
  setWindowTitle(Translate(QStringLiteral("DSP Settings")));
  // Closed only through "Exit".
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  auto* tools = new QHBoxLayout;
  const std::pair<int, const char*> types[] = {
      {1, "LP / HP"}, {6, "Equalizer"}, {11, "Com/Lim"},  {9, "DLP"},   {2, "Noise Gate"}, {3, "Reverb"},
      {4, "Delay"},   {5, "Pitch"},     {7, "Phase Rev"}, {10, "Gain"}, {14, "Test"},
  };
  for (const auto& [type, text] : types) {
    auto* b = new QPushButton(Translate(QLatin1String(text)), this);
    b->setAutoDefault(false);
    // The hidden types are the same three that AddClick and AddProcess refuse.
    b->setVisible(type != 5 && type != 7 && type != 10);
    connect(b, &QPushButton::clicked, this, [this, t = type] { AddClick(t); });
    TypeButtons[type] = b;
    tools->addWidget(b);
  }
  tools->addStretch(1);
  btDelete = new QPushButton(Translate(QStringLiteral("Delete")), this);
  btLogicLines = new QPushButton(Translate(QStringLiteral("Logic Lines")), this);
  btExit = new QPushButton(Translate(QStringLiteral("Exit")), this);
  // Without this, Enter in the dialog could press one of these buttons; "Exit" keeps the default
  // behaviour.
  for (QPushButton* b : {btDelete, btLogicLines}) b->setAutoDefault(false);
  tools->addWidget(btDelete);
  tools->addWidget(btLogicLines);
  tools->addWidget(btExit);
  connect(btDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(btLogicLines, &QPushButton::clicked, this, [this] { LogicLinesClick(); });
  connect(btExit, &QPushButton::clicked, this, &QDialog::accept);

  model_ = new TLogicLinesPresetsModel(presets_, this);
  grid = new QTableView(this);
  grid->setModel(model_);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->hide();
  // Each reading of the presets fits the columns to them; the settings'
  // summary takes the room left.
  connect(model_, &QAbstractItemModel::modelReset, grid, [this] { FitColumns(grid, 2); });
  ProgressBar = new QProgressBar(this);
  ProgressBar->hide();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(grid, 1);
  layout->addWidget(ProgressBar);
  resize(760, 360);

  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back even when loading throws.
    const struct Restore {
      ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    presets_.LoadPresets();
  }
  // A test line offers only type 14, and other lines offer everything but it.
  for (auto& [type, b] : TypeButtons) b->setEnabled(testLine_ ? type == 14 : type != 14);
  btLogicLines->setEnabled(!testLine_);
  model_->Reload();
}

TfmLogicLinesPresets::~TfmLogicLinesPresets() = default;

void TfmLogicLinesPresets::SetLayerFilter(int crossLayer) {
  presets_.LayerFilter = crossLayer;
  // The copy to other lines copies every layer: offered only with all shown.
  btLogicLines->setEnabled(crossLayer == -1 && !testLine_);
  model_->Reload();
  // The reset left no current row; the first one is chosen so that "Delete" has a row to work on.
  if (model_->rowCount() > 0) grid->setCurrentIndex(model_->index(0, 0));
}

void TfmLogicLinesPresets::SetTargetLayers(const std::vector<int>& layers) { presets_.TargetLayers = layers; }

// Filter, targets and count must be set before exec(), which returns only after the window has
// closed and done() has cleared them. With filter 2 and targets {2}, a new process goes to layer
// 2; with -1 and {1, 2}, it goes to both.
void TfmLogicLinesPresets::ShowLayers(int layerFilter, const std::vector<int>& targetLayers) {
  SetLayerFilter(layerFilter);
  SetTargetLayers(targetLayers);
  presets_.TargetLayerCount = static_cast<int>(targetLayers.size());
  exec();
}

void TfmLogicLinesPresets::SavePresets(int idLogicLine) { presets_.SavePresets(idLogicLine); }

// Both accept and reject end here, so either way of closing resets the filter and targets. The
// working table stays, ready for SavePresets.
void TfmLogicLinesPresets::done(int result) {
  presets_.LayerFilter = -1;
  presets_.TargetLayers.clear();
  presets_.TargetLayerCount = 0;
  QDialog::done(result);
}

void TfmLogicLinesPresets::AddClick(int idDspType) {
  try {
    if (idDspType == 5 || idDspType == 7 || idDspType == 10) throw EDspEditError("DSP Function not activated");
    const TDspProcess* process = DspProcessByType(idDspType);
    if (!process || !process->PresetTable) {
      qCWarning(lcBookEdit) << "no preset table for DSP type" << idDspType;
      return;
    }
    TBookDataSet* table = bookSettings_.PresetTable(QLatin1String(process->PresetTable));
    if (!table->Active()) table->Open(book_.Book());
    QString text;
    // With no preset stored yet, the editor starts from an empty text.
    if (table->RecordCount() > 0) text = table->Value(PresetCurrentRow(*table), QStringLiteral("DSPCONFIG")).toString();
    if (!EditDspText(idDspType, &bookSettings_, table, text, this)) return;
    // The preset chosen or saved in the editor's list, not the edited text.
    if (table->RecordCount() == 0) return;
    // The current row is read again after the editor has closed, since the user may have moved to
    // another preset there.
    const int idPreset =
        table->Value(PresetCurrentRow(*table), TdmBookSettings::PresetKeyColumn(table->Name())).toInt();
    if (presets_.AddProcess(idDspType, idPreset) > 0) model_->Reload();
  } catch (const EDspEditError& e) {
    qCWarning(lcBookEdit) << "DSP type" << idDspType << ":" << e.what();
    MessageDlg(Translate(ExceptionText(e)), MsgDlgType::Error, mbOK);
  }
}

void TfmLogicLinesPresets::DeleteClick() {
  // Without a current row the view's row is -1, which RowIndex passes on as -1.
  const int index = model_->RowIndex(grid->currentIndex().row());
  if (index < 0) {
    MessageDlg(Translate(QStringLiteral("Don\u00b4t exists Logic Line DSP Functions")), MsgDlgType::Information, mbOK);
    return;
  }
  if (MessageDlg(Translate(QStringLiteral("Are you sure delete Logic Line Preset?")), MsgDlgType::Confirmation, mbYesNo,
                 mbNo) != mrYes)
    return;
  // Only the working row goes; the book keeps the process until SavePresets.
  presets_.DeleteRow(index);
  model_->Reload();
}

void TfmLogicLinesPresets::LogicLinesClick() {
  std::vector<int> lines;
  SelectLogicLines(book_, {1, 2, 3, 4, 5, 6, 7, 8}, false, false, lines, this);
  QCoreApplication::processEvents();
  if (lines.empty()) return;
  grid->setUpdatesEnabled(false);
  ProgressBar->setRange(0, static_cast<int>(lines.size()));
  ProgressBar->setValue(0);
  ProgressBar->show();
  // Hides the bar and lets the grid repaint on every way out of the function, also when an
  // exception passes through.
  const struct Release {
    TfmLogicLinesPresets* w;
    ~Release() {
      w->ProgressBar->hide();
      w->grid->setUpdatesEnabled(true);
    }
  } release{this};
  try {
    presets_.CopyToLines(lines, [this](int done) {
      ProgressBar->setValue(done);
      // Lets the bar repaint during the copy but holds back clicks and keys, which could otherwise
      // change the rows while they are being read.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "copying the DSP settings of line" << presets_.IdLogicLine() << "failed:" << e.what();
    MessageDlg(ExceptionText(e), MsgDlgType::Error, mbOK);
  }
}

}  // namespace talmaro
