/*
 * Shows the names of one preset table in a grid and moves presets between that table and the
 * surrounding editor through two callbacks. A row change stores the row on the table itself, hands
 * name and configuration to the load callback and fills the two boxes. Saving goes the other way:
 * the boxes are checked, the save callback supplies the configuration text, and the book settings
 * write it and refresh the table. A model reset leads back to ShowRows, which puts grid and boxes
 * on the current row without loading it.
 */
#include "dsp/uPreset.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "dsp/DspLog.h"
#include "dsp/uDSPSetting.h"
#include "dsp/udmBookSettings.h"
#include "platform/DialogService.h"

namespace talmaro {

// Built without a parent; adding it to the host panel's layout below makes the panel its parent
// and owner. The settings and the table are only pointed to, so both must outlive the widget.
TfmPreset::TfmPreset(QWidget* hostPanel, TdmBookSettings* settings, TBookDataSet* table)
    : QWidget(nullptr), settings_(settings), table_(table) {
  if (!hostPanel || !table) throw EDspEditError(Translate(QStringLiteral("Bad function call")).toStdString());
  setObjectName(QStringLiteral("paPreset"));
  setWindowTitle(QStringLiteral("Preset Selection"));

  auto* title = new QLabel(Translate(QStringLiteral("Preset Library")), this);
  cxGrid1 = new QTableView(this);
  cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxGrid1->verticalHeader()->hide();
  cxGrid1->horizontalHeader()->setStretchLastSection(true);
  cxGrid1->setModel(table_);

  edName = new QLineEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
  edName->setMaxLength(10);
  edName->installEventFilter(this);
  auto* description = new QLabel(Translate(QStringLiteral("Description")), this);
  edDescription = new QLineEdit(this);
  edDescription->setObjectName(QStringLiteral("edDescription"));
  edDescription->installEventFilter(this);

  btSave = new QPushButton(Translate(QStringLiteral("Save as")), this);
  btEdit = new QPushButton(Translate(QStringLiteral("Save")), this);
  btEdit->setToolTip(Translate(QStringLiteral("Update Preset")));
  btDelete = new QPushButton(Translate(QStringLiteral("Delete")), this);
  // In a dialog an auto-default button would be pressed by Enter in one of the boxes.
  for (QPushButton* b : {btSave, btEdit, btDelete}) b->setAutoDefault(false);

  auto* buttons = new QGridLayout;
  buttons->addWidget(btSave, 0, 0);
  buttons->addWidget(btEdit, 0, 1);
  buttons->addWidget(btDelete, 0, 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(title);
  layout->addWidget(cxGrid1, 1);
  layout->addWidget(edName);
  layout->addWidget(description);
  layout->addWidget(edDescription);
  layout->addLayout(buttons);

  if (!hostPanel->layout()) new QVBoxLayout(hostPanel);
  hostPanel->layout()->setContentsMargins(0, 0, 0, 0);
  hostPanel->layout()->addWidget(this);

  connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
  connect(btEdit, &QPushButton::clicked, this, [this] { btEditClick(); });
  connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
  // A click on the row that is already current sends no currentRowChanged; this connection loads
  // it all the same.
  connect(cxGrid1, &QTableView::clicked, this, [this](const QModelIndex&) { LoadPreset(); });
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            // An invalid index has row -1, which would be stored as row 0 and lose the current
            // row.
            if (!current.isValid()) return;
            // Stored first, because DataChange reads the row back from the table.
            SetPresetCurrentRow(*table_, current.row());
            DataChange();
          });
  // Has to be connected before ShowRows: Qt calls slots in the order of connection, and the
  // current row must be found again before the grid is put on it.
  KeepCurrentRow(*table_);
  connect(table_, &QAbstractItemModel::modelReset, this, [this] { ShowRows(); });

  if (!table_->Active()) {
    try {
      // A database error here is only logged, so the panel is still built when its table can't be
      // opened.
      if (settings_) settings_->OpenPresetTable(table_->Name());
    } catch (const EDatabaseError& e) {
      qCWarning(lcDsp) << "preset table" << table_->Name() << "did not open:" << e.what();
    }
  }
  ShowRows();
}

TfmPreset::~TfmPreset() = default;

void TfmPreset::SetCallbacks(LoadCallback load, SaveCallback save) {
  load_ = std::move(load);
  save_ = std::move(save);
}

// Puts the grid and the boxes on the table's current row. With no rows it returns early and the
// boxes keep their text.
void TfmPreset::ShowRows() {
  const int name = table_->FieldIndex(QStringLiteral("NAME"));
  for (int c = 0; c < table_->columnCount(); ++c) cxGrid1->setColumnHidden(c, c != name);
  if (table_->RecordCount() == 0) return;
  const int row = PresetCurrentRow(*table_);
  // With its signals blocked the selection model can't reach DataChange, so the load callback
  // doesn't run and unsaved values in the editor survive a refresh.
  const QSignalBlocker block(cxGrid1->selectionModel());
  cxGrid1->selectionModel()->setCurrentIndex(table_->index(row, name < 0 ? 0 : name),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // The boxes show the current row; the editor's controls stay as they are.
  edName->setText(table_->Value(row, QStringLiteral("NAME")).toString());
  edDescription->setText(table_->Value(row, QStringLiteral("DESCRIPTION")).toString());
}

int TfmPreset::CurrentRow() const { return PresetCurrentRow(*table_); }

// A row outside the table is ignored. Moving the grid's current index runs the currentRowChanged
// handler, which stores the row and loads it.
void TfmPreset::SelectRow(int row) {
  if (row < 0 || row >= table_->RecordCount()) return;
  const int name = table_->FieldIndex(QStringLiteral("NAME"));
  cxGrid1->selectionModel()->setCurrentIndex(table_->index(row, name < 0 ? 0 : name),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Selecting the row that is current already still loads it (a click).
  if (PresetCurrentRow(*table_) == row) DataChange();
}

void TfmPreset::LoadPreset() {
  if (!load_ || table_->RecordCount() == 0) return;
  const int row = PresetCurrentRow(*table_);
  load_(table_->Value(row, QStringLiteral("NAME")).toString(),
        table_->Value(row, QStringLiteral("DSPCONFIG")).toString());
}

// Unlike ShowRows, this also overwrites the editor's controls, through the load callback.
void TfmPreset::DataChange() {
  LoadPreset();
  const int row = PresetCurrentRow(*table_);
  edName->setText(table_->Value(row, QStringLiteral("NAME")).toString());
  edDescription->setText(table_->Value(row, QStringLiteral("DESCRIPTION")).toString());
}

// The name is tested without its outer spaces, the description as typed: "  " is refused as a name
// but accepted as a description.
bool TfmPreset::CheckEntry() {
  if (edName->text().trimmed().isEmpty()) {
    MessageDlg(Translate(QStringLiteral("Please type a preset name!")), MsgDlgType::Error, mbCancel);
    edName->setFocus();
    return false;
  }
  if (edDescription->text().isEmpty()) {
    MessageDlg(Translate(QStringLiteral("Please type a preset description!")), MsgDlgType::Error, mbCancel);
    edDescription->setFocus();
    return false;
  }
  return true;
}

// Without a save callback the text stays as the caller passed it and the answer is still true.
bool TfmPreset::TakeEditorText(QString& config) {
  if (!settings_) {
    qCWarning(lcDsp) << "no book settings: preset not saved";
    return false;
  }
  if (save_) save_(config);
  return true;
}

void TfmPreset::btSaveClick() {
  QString config;
  if (!CheckEntry() || !TakeEditorText(config)) return;
  // Copied before the save, because the refresh in AddPreset can refill the box with the name of
  // the row that was current until then.
  const QString name = edName->text();
  if (settings_->AddPreset(table_->Name(), name, edDescription->text(), config) == pcDuplicated) {
    MessageDlg(Translate(QStringLiteral("This preset name is duplicated! Please type a new preset name.")),
               MsgDlgType::Information, mbOK);
    return;
  }
  // The new preset becomes the current row.
  for (int r = 0; r < table_->RecordCount(); ++r)
    if (table_->Value(r, QStringLiteral("NAME")).toString() == name) {
      // Only stored and shown, not loaded: the editor already holds the values just saved.
      SetPresetCurrentRow(*table_, r);
      ShowRows();
      break;
    }
}

void TfmPreset::btEditClick() {
  if (MessageDlg(Translate(QStringLiteral("Are you sure you want to change preset value?")), MsgDlgType::Warning,
                 mbYesNoCancel, mbNo) != mrYes)
    return;
  if (!table_->Active()) return;
  QString config;
  if (!CheckEntry() || !TakeEditorText(config)) return;
  const int row = PresetCurrentRow(*table_);
  // An empty table has no id to give; the -1 passed instead makes UpdatePreset find no row and add
  // the preset.
  const QVariant id =
      table_->RecordCount() > 0 ? table_->Value(row, TdmBookSettings::PresetKeyColumn(table_->Name())) : QVariant();
  settings_->UpdatePreset(table_->Name(), id.isValid() ? id.toInt() : -1, edName->text(), edDescription->text(),
                          config);
}

void TfmPreset::btDeleteClick() {
  if (table_->RecordCount() == 0) return;
  if (MessageDlg(Translate(QStringLiteral("Are you sure you want to delete current setting?")), MsgDlgType::Warning,
                 mbYesNoCancel, mbNo) != mrYes)
    return;
  if (!settings_) {
    qCWarning(lcDsp) << "no book settings: preset not deleted";
    return;
  }
  const int id = table_->Value(PresetCurrentRow(*table_), TdmBookSettings::PresetKeyColumn(table_->Name())).toInt();
  // DeletePreset may ask a question of its own, so the panel is disabled until it returns. The
  // catch enables it again before passing the error on.
  setEnabled(false);
  try {
    settings_->DeletePreset(table_->Name(), id);
  } catch (...) {
    setEnabled(true);
    throw;
  }
  setEnabled(true);
  // If the last of 3 rows was deleted, the stored row 2 is read back as row 1, the last one left.
  // The editor keeps its values.
  ShowRows();
}

bool TfmPreset::eventFilter(QObject* watched, QEvent* event) {
  // A typed "#" is dropped in both boxes.
  if ((watched == edName || watched == edDescription) && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->text() == QStringLiteral("#"))
    return true;
  return QWidget::eventFilter(watched, event);
}

}  // namespace talmaro
