// The window of the logic line editor; its rules are TBookLogicLineEdit's.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/SettingsKeys.h"
#include "common/cdsIni.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmXYPanel.h"
#include "database_ui/uAccessProfile.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uBookLogicLine.h"
#include "ui/ColumnFit.h"

namespace talmaro {

// The one condition serves both lists: (IOType = 1) is 1 for inputs and 0 for other types, and it
// is compared with 1 or 0, so a line whose IOType is NULL appears in neither list. The left joins
// keep a line whose type, signal or board has no matching row; its texts are then empty. If the
// query fails, the error is logged and the caller gets an empty list.
std::vector<TPhysicLineRow> BookPhysicLines(TdmBook& book, bool inputs) {
  std::vector<TPhysicLineRow> rows;
  try {
    // Sorted by the names as shown, the types' names read once (as the
    // book's list of physical lines is).
    QSqlQuery q = OpenSql(book.Book(),
                          QStringLiteral("WITH %1, %2 SELECT p.IdPhysicLine, p.IdKernelLine, "
                                         "bounded(p.Name, 'PhysicLines', 'Name') AS Name, "
                                         "bounded(p.Alias, 'PhysicLines', 'Alias') AS Alias, io.Description, "
                                         "st.Name, f.BoardModel FROM PhysicLines p "
                                         "LEFT JOIN IOTypeNames io ON io.IOType = p.IOType "
                                         "LEFT JOIN SignalTypeNames st ON st.IdSignalType = p.IdSignalType "
                                         "LEFT JOIN vKernel_FullLineId f ON f.IdKernelPhysicalLine = p.IdKernelLine "
                                         "WHERE (p.IOType = 1) = ? ORDER BY Name")
                              .arg(IOTypeNames(), SignalTypeNames()),
                          {inputs ? 1 : 0});
    // Values are taken by position: column 3, the alias, goes outside the nested line record,
    // while 4 and 5 fill its type texts. A missing BoardModel reads as 0, so Encode is then false.
    while (q.next())
      rows.push_back({{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(4).toString(),
                       q.value(5).toString()},
                      q.value(3).toString(),
                      q.value(6).toInt() == 15});
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "physical lines not read:" << e.Message();
  }
  return rows;
}

namespace {

// The list of physical lines: Name, "Description", "I/O Type", "Signal
// Type", "Encode"; the rows' ids kept beside it.
class TPhysicLineListModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  // Has to go through the reset calls: the row count may differ, and a view that is not told would
  // keep indexes into the old rows. The reset also drops the view's current row, which is why
  // FilterPhysicLines selects one afterwards.
  void SetRows(std::vector<TPhysicLineRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  const std::vector<TPhysicLineRow>& Rows() const { return rows_; }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 5; }
  // The column numbers here, the five names in headerData and the 5 in columnCount belong
  // together, so a new column has to be added in all three. The default case is column 4, Encode.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount()) return {};
    const TPhysicLineRow& r = rows_[static_cast<size_t>(index.row())];
    switch (index.column()) {
      case 0:
        return r.Line.Name;
      case 1:
        return r.Alias;
      case 2:
        return r.Line.IOType;
      case 3:
        return r.Line.SignalType;
      default:
        return Translate(r.Encode ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[] = {"Name", "Description", "I/O Type", "Signal Type", "Encode"};
    return section >= 0 && section < 5 ? Translate(QString::fromUtf8(names[section])) : QVariant();
  }

 private:
  std::vector<TPhysicLineRow> rows_;
};

// The working row as the access profile dialog stores into it.
class TWorkingRowTarget : public TAccessProfileTarget {
 public:
  explicit TWorkingRowTarget(TBookLogicLineEdit& edit) : edit_(edit) {}
  // The target reports a row that exists and is already being edited, and Edit and Post do
  // nothing. The chosen profile therefore goes into the working row only and is stored when OK
  // saves that row.
  bool IsEmpty() const override { return false; }
  bool IsEditing() const override { return true; }
  void Edit() override {}
  void SetIdAccessProfile(int id) override { edit_.IdAccessProfile = id; }
  void Post() override {}

 private:
  TBookLogicLineEdit& edit_;
};

// Expects the id in the first column of the query and the text in the second; the id goes into the
// item's data, where SelectId finds it. A failed query is logged and leaves the box without items,
// so the dialog still opens.
void FillIdCombo(QComboBox* combo, const QSqlDatabase& db, const QString& sql) {
  try {
    QSqlQuery q = OpenSql(db, sql);
    while (q.next()) combo->addItem(q.value(1).toString(), q.value(0).toInt());
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "choice list not read:" << e.Message();
  }
}

// Id 0 stands for no choice and clears the selection explicitly, because a combo box selects its
// first item by itself once it is filled. An id that is not in the list gives -1 from findData, so
// it also shows as empty.
void SelectId(QComboBox* combo, int id) { combo->setCurrentIndex(id == 0 ? -1 : combo->findData(id)); }

}  // namespace

// Builds the controls, fills them from the working row and connects them last, so that the filling
// cannot write back into the row. After that the controls store their changes in edit_ at once,
// and the row is saved only by OkClick.
TfmBookLogicLine::TfmBookLogicLine(TdmBook& book, TdsIni& settings, int idLogicLine, bool hideAllowSum, QWidget* parent,
                                   const TAccessProfileModules& access, TdmBookSettings* presets)
    : QDialog(parent),
      book_(book),
      settings_(settings),
      access_(access),
      bookSettings_(presets),
      edit_(std::make_unique<TBookLogicLineEdit>(book, idLogicLine)) {
  setObjectName(QStringLiteral("fmBookLogicLine"));
  setWindowTitle(Translate(QStringLiteral("Book Logic Line")));
  resize(1000, 720);
  const QSqlDatabase db = book.Book();
  groupNames_ = WorkingGroupNames(db);

  edName = new QLineEdit(this);
  edAlias = new QLineEdit(this);
  edDisplayText = new QLineEdit(this);
  edShortDisplayText = new QLineEdit(this);
  SetBookNameEdit(edName, 30);
  SetBookNameEdit(edAlias, 30);
  SetBookNameEdit(edDisplayText, 7);
  SetBookNameEdit(edShortDisplayText, 4);
  cbLineType = new QComboBox(this);
  FillIdCombo(cbLineType, db,
              QStringLiteral("SELECT IdLogicLineType, Description FROM LogicLineTypes WHERE IdLogicLineType IN "
                             "(1, 2, 3, 4, 8, 9) ORDER BY IdLogicLineType"));
  // A stored line of a type the list does not offer still shows it.
  if (edit_->IdLogicLineType != 0 && cbLineType->findData(edit_->IdLogicLineType) < 0) {
    QString name;
    try {
      name = SqlValue(db, QStringLiteral("SELECT Description FROM LogicLineTypes WHERE IdLogicLineType = ?"),
                      {edit_->IdLogicLineType})
                 .toString();
    } catch (const EDatabaseError& e) {
      qCWarning(lcBookEdit) << "line type not read:" << e.Message();
    }
    // Without a description the number itself is shown, so a stored type 5 appears as "5". The
    // item has to be in the list before SelectId looks for the stored type further down, or the
    // box would come up empty.
    cbLineType->addItem(name.isEmpty() ? QString::number(edit_->IdLogicLineType) : name, edit_->IdLogicLineType);
  }
  cbRouting = new QComboBox(this);
  FillIdCombo(cbRouting, db,
              QStringLiteral("SELECT IdRoutingMode, Description FROM RoutingMode ORDER BY IdRoutingMode"));
  cbAllowSum = new QCheckBox(Translate(QStringLiteral("Allow Sum")), this);
  // ApplyTypeRules changes only whether this box is enabled and checked, so hiding it here holds
  // whatever type is chosen later.
  cbAllowSum->setVisible(!hideAllowSum);
  cbVuMeters = new QCheckBox(Translate(QStringLiteral("Send VuMeters")), this);
  auto* form = new QFormLayout;
  form->addRow(Translate(QStringLiteral("Name:")), edName);
  form->addRow(Translate(QStringLiteral("Description:")), edAlias);
  form->addRow(Translate(QStringLiteral("Display Text:")), edDisplayText);
  form->addRow(Translate(QStringLiteral("Short Display Text:")), edShortDisplayText);
  form->addRow(Translate(QStringLiteral("Line Type:")), cbLineType);
  form->addRow(Translate(QStringLiteral("Routing:")), cbRouting);
  form->addRow(QString(), cbAllowSum);
  form->addRow(QString(), cbVuMeters);

  gbFade = new QGroupBox(Translate(QStringLiteral("Fade")), this);
  cbActiveFade = new QCheckBox(Translate(QStringLiteral("Active")), gbFade);
  pnFadeTimes = new QWidget(gbFade);
  seFadeIn = new QSpinBox(pnFadeTimes);
  seFadeOut = new QSpinBox(pnFadeTimes);
  for (QSpinBox* s : {seFadeIn, seFadeOut}) {
    s->setRange(0, 10000);
    s->setSingleStep(100);
    // Changed by the arrows only.
    if (auto* text = s->findChild<QLineEdit*>()) text->setReadOnly(true);
  }
  auto* times = new QFormLayout(pnFadeTimes);
  times->addRow(Translate(QStringLiteral("Fade IN Time (ms)")), seFadeIn);
  times->addRow(Translate(QStringLiteral("Fade OUT Time (ms)")), seFadeOut);
  auto* fade = new QVBoxLayout(gbFade);
  fade->addWidget(cbActiveFade);
  fade->addWidget(pnFadeTimes);

  auto* content = new QGroupBox(Translate(QStringLiteral("Logic Line Content")), this);
  grLayers = new QTableWidget(0, 5, content);
  grLayers->setHorizontalHeaderLabels({Translate(QStringLiteral("Physic Line")), Translate(QStringLiteral("IO Type")),
                                       Translate(QStringLiteral("Signal Type")),
                                       Translate(QStringLiteral("Cross Layer")), Translate(QStringLiteral("Preset"))});
  grLayers->setSelectionBehavior(QAbstractItemView::SelectRows);
  grLayers->setSelectionMode(QAbstractItemView::SingleSelection);
  grLayers->verticalHeader()->hide();
  (new QVBoxLayout(content))->addWidget(grLayers);

  auto* available = new QGroupBox(Translate(QStringLiteral("Avaliable Physic Lines")), this);
  auto* physicModel = new TPhysicLineListModel(this);
  grPhysicLines = new QTableView(available);
  grPhysicLines->setModel(physicModel);
  grPhysicLines->setSelectionBehavior(QAbstractItemView::SelectRows);
  grPhysicLines->setSelectionMode(QAbstractItemView::SingleSelection);
  grPhysicLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grPhysicLines->verticalHeader()->hide();
  rbInput = new QRadioButton(Translate(QStringLiteral("Input")), available);
  rbOutput = new QRadioButton(Translate(QStringLiteral("Output")), available);
  rbInput->setChecked(true);
  btAdd = new QPushButton(Translate(QStringLiteral("&Add")), available);
  btRemove = new QPushButton(Translate(QStringLiteral("&Remove")), available);
  btAddIntRes = new QPushButton(Translate(QStringLiteral("&Add Int. Res.")), available);
  auto* availableButtons = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{rbInput, rbOutput, btAdd, btRemove, btAddIntRes})
    availableButtons->addWidget(w);
  auto* availableLayout = new QVBoxLayout(available);
  availableLayout->addWidget(grPhysicLines);
  availableLayout->addLayout(availableButtons);

  gbVccu = new QGroupBox(Translate(QStringLiteral("Avaliable VVCU Lines")), this);
  lbVccu = new QListWidget(gbVccu);
  try {
    QSqlQuery q = OpenSql(book.KernelDb(), QStringLiteral("SELECT IdVCCU, Name FROM VCCU ORDER BY IdVCCU"));
    while (q.next()) {
      auto* item = new QListWidgetItem(q.value(1).toString(), lbVccu);
      item->setData(Qt::UserRole, q.value(0).toInt());
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "VCCU lines not read:" << e.Message();
  }
  // A preselected row lets Add work without a click in the list first. With an empty list there is
  // no current item, and AddVccuClick then passes id 0.
  if (lbVccu->count() > 0) lbVccu->setCurrentRow(0);
  btAddVccu = new QPushButton(Translate(QStringLiteral("&Add")), gbVccu);
  btRemoveVccu = new QPushButton(Translate(QStringLiteral("&Remove")), gbVccu);
  auto* vccuLayout = new QVBoxLayout(gbVccu);
  vccuLayout->addWidget(lbVccu);
  auto* vccuButtons = new QHBoxLayout;
  vccuButtons->addWidget(btAddVccu);
  vccuButtons->addWidget(btRemoveVccu);
  vccuLayout->addLayout(vccuButtons);

  auto* groups = new QGroupBox(Translate(QStringLiteral("Working Groups")), this);
  cbGroup = new QComboBox(groups);
  FillIdCombo(cbGroup, db, QStringLiteral("SELECT IdWorkingGroup, Name FROM WorkingGroup ORDER BY Name"));
  SelectId(cbGroup, ReadSetting(settings_, ini::TmpWorkingGroupLogicLines));
  lbGroups = new QListWidget(groups);
  btAddGroup = new QPushButton(Translate(QStringLiteral("Add")), groups);
  btDeleteGroup = new QPushButton(Translate(QStringLiteral("Delete")), groups);
  auto* groupsLayout = new QGridLayout(groups);
  groupsLayout->addWidget(cbGroup, 0, 0);
  groupsLayout->addWidget(btAddGroup, 0, 1);
  groupsLayout->addWidget(lbGroups, 1, 0);
  groupsLayout->addWidget(btDeleteGroup, 1, 1, Qt::AlignTop);

  btDspSettings = new QPushButton(Translate(QStringLiteral("DSP Settings")), this);
  btAccessProfile = new QPushButton(Translate(QStringLiteral("Access Profile")), this);
  // Push buttons in a dialog are auto-default, so Enter could press one of these instead of the
  // dialog's default button. Switching that off keeps Enter in a name field from adding or
  // removing something.
  for (QPushButton* b : {btAdd, btRemove, btAddIntRes, btAddVccu, btRemoveVccu, btAddGroup, btDeleteGroup,
                         btDspSettings, btAccessProfile})
    b->setAutoDefault(false);
  QHBoxLayout* buttons = OkCancelRow(this, btOK, btCancel);
  buttons->insertWidget(0, btAccessProfile);
  buttons->insertWidget(0, btDspSettings);

  // The line's fields beside its fade and working groups, so that the two
  // line lists below get the window's height.
  auto* top = new QHBoxLayout;
  top->addLayout(form, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(gbFade);
  right->addWidget(groups, 1);
  top->addLayout(right, 1);
  SetMinimumRows(lbGroups, 3);
  SetMinimumRows(grLayers, 3);
  SetMinimumRows(grPhysicLines, 4);
  SetMinimumRows(lbVccu, 5);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(content, 1);
  auto* lists = new QHBoxLayout;
  lists->addWidget(available, 2);
  lists->addWidget(gbVccu, 1);
  layout->addLayout(lists, 1);
  layout->addLayout(buttons);

  // The working row into the controls; the stored type's rules only set
  // the controls.
  filling_ = true;
  edName->setText(edit_->Name);
  edAlias->setText(edit_->Alias);
  edDisplayText->setText(edit_->DisplayText);
  edShortDisplayText->setText(edit_->ShortDisplayText);
  SelectId(cbLineType, edit_->IdLogicLineType);
  SelectId(cbRouting, edit_->IdRoutingMode);
  cbAllowSum->setChecked(edit_->AllowMixing);
  cbVuMeters->setChecked(edit_->VuMeters);
  cbActiveFade->setChecked(edit_->ActiveFade);
  seFadeIn->setValue(edit_->FadeIn);
  seFadeOut->setValue(edit_->FadeOut);
  // filling_ is a plain flag and not a counter: ApplyTypeRules and FillLayers set it and leave it
  // false, so neither may be called inside another filling section that still relies on it.
  filling_ = false;
  // Runs after the stored values are in the controls, because the rules override some of them: a
  // type that prescribes mixing or routing shows the prescribed value rather than the stored one.
  ApplyTypeRules(edit_->IdLogicLineType, false);
  FilterPhysicLines(true);
  FillLayers(0);
  FillGroups();

  // textEdited comes only from typing and not from setText, so these four need no filling_ check.
  // The same holds for the activated signal of the two combo boxes, which a selection by code does
  // not send.
  connect(edName, &QLineEdit::textEdited, this, [this](const QString& t) { edit_->Name = t; });
  connect(edAlias, &QLineEdit::textEdited, this, [this](const QString& t) { edit_->Alias = t; });
  connect(edDisplayText, &QLineEdit::textEdited, this, [this](const QString& t) { edit_->DisplayText = t; });
  connect(edShortDisplayText, &QLineEdit::textEdited, this, [this](const QString& t) { edit_->ShortDisplayText = t; });
  connect(cbLineType, &QComboBox::activated, this, [this](int index) {
    // The working row takes the type first, since ApplyTypeRules may read AllowMixing back from it
    // after a choice.
    edit_->ChooseLineType(cbLineType->itemData(index).toInt());
    ApplyTypeRules(edit_->IdLogicLineType, true);
  });
  connect(cbRouting, &QComboBox::activated, this,
          [this](int index) { edit_->IdRoutingMode = cbRouting->itemData(index).toInt(); });
  // toggled also fires when ApplyTypeRules sets the box; filling_ keeps such a value, which is
  // only displayed, out of the working row.
  connect(cbAllowSum, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    edit_->AllowMixing = on;
  });
  connect(cbVuMeters, &QCheckBox::toggled, this, [this](bool on) {
    if (!filling_) edit_->VuMeters = on;
  });
  connect(cbActiveFade, &QCheckBox::toggled, this, [this](bool on) {
    if (!filling_) edit_->ActiveFade = on;
  });
  connect(seFadeIn, &QSpinBox::valueChanged, this, [this](int v) {
    if (!filling_) edit_->FadeIn = v;
  });
  connect(seFadeOut, &QSpinBox::valueChanged, this, [this](int v) {
    if (!filling_) edit_->FadeOut = v;
  });
  // One connection covers both buttons: as siblings they exclude each other, so choosing Output
  // unchecks Input and the handler runs with false, which lists the lines that are not inputs.
  connect(rbInput, &QRadioButton::toggled, this, [this](bool on) { FilterPhysicLines(on); });
  connect(btAdd, &QPushButton::clicked, this, [this] { AddLayerClick(false); });
  connect(btAddIntRes, &QPushButton::clicked, this, [this] { AddLayerClick(true); });
  connect(btRemove, &QPushButton::clicked, this, [this] { RemoveClick(); });
  connect(btAddVccu, &QPushButton::clicked, this, [this] { AddVccuClick(); });
  connect(btRemoveVccu, &QPushButton::clicked, this, [this] { RemoveClick(); });
  connect(grLayers, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Only the cross layer, column 3, can be edited. The check also drops the changes FillLayers
    // makes while it builds the rows.
    if (filling_ || item->column() != 3) return;
    const int row = item->row();
    // The typed number is forced into 0 to 255, so 300 becomes 255 and -4 becomes 0. A true result
    // brings up the message. The table is filled again in both cases, so the cell shows what the
    // working row really holds.
    if (edit_->SetCrossLayer(row, std::clamp(item->data(Qt::EditRole).toInt(), 0, 255)))
      MessageDlg(Translate(QStringLiteral("Cross Layer in use!")), MsgDlgType::Information, mbOK);
    FillLayers(row);
  });
  connect(btAddGroup, &QPushButton::clicked, this, [this] { AddGroupClick(); });
  connect(btDeleteGroup, &QPushButton::clicked, this, [this] {
    edit_->DeleteGroup(lbGroups->currentRow());
    FillGroups();
  });
  connect(btDspSettings, &QPushButton::clicked, this, [this] {
    std::vector<int> layers;
    for (const TLogicLineLayer& l : edit_->Layers()) layers.push_back(l.CrossLayer);
    ShowPresets(-1, layers);
  });
  connect(btAccessProfile, &QPushButton::clicked, this, [this] { AccessProfileClick(); });
  connect(btOK, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  edName->setFocus();
}

TfmBookLogicLine::~TfmBookLogicLine() = default;

// Shows what a line type permits. Optional rules that are not set leave their control as it was.
// It all runs under filling_, so the guarded handlers do not store these settings. chosen is true
// when the user has just picked the type and false for the first display, where Allow Sum already
// shows the stored value.
void TfmBookLogicLine::ApplyTypeRules(int type, bool chosen) {
  const TLineTypeRules rules = LineTypeRules(type);
  filling_ = true;
  cbAllowSum->setEnabled(rules.AllowSumEnabled);
  if (rules.Mixing)
    cbAllowSum->setChecked(*rules.Mixing);
  else if (chosen)
    cbAllowSum->setChecked(edit_->AllowMixing);
  cbRouting->setVisible(!rules.RoutingHidden);
  cbRouting->setEnabled(rules.RoutingEnabled && !rules.RoutingHidden);
  if (rules.RoutingHidden) cbRouting->setCurrentIndex(-1);
  // Comes after the clearing above, so a type that hides the box and also prescribes a mode still
  // has that mode selected.
  if (rules.Routing) SelectId(cbRouting, *rules.Routing);
  if (rules.FadeGroupEnabled) gbFade->setEnabled(*rules.FadeGroupEnabled);
  if (rules.FadeTimesVisible) pnFadeTimes->setVisible(*rules.FadeTimesVisible);
  if (rules.FadeOff) cbActiveFade->setChecked(false);
  btAdd->setVisible(rules.AddPhysicVisible);
  btAddIntRes->setVisible(rules.AddIntResVisible);
  gbVccu->setVisible(rules.VccuPanelVisible);
  filling_ = false;
}

void TfmBookLogicLine::FilterPhysicLines(bool inputs) {
  auto* model = static_cast<TPhysicLineListModel*>(grPhysicLines->model());
  model->SetRows(BookPhysicLines(book_, inputs));
  FitColumns(grPhysicLines, 1);
  if (model->rowCount() > 0) grPhysicLines->setCurrentIndex(model->index(0, 0));
}

// Falls back on the first line when the view has no current row: an invalid index has row -1,
// which the maximum turns into 0. The empty list is sorted out before, since row 0 would not exist
// there; AddPhysicLayer then gets no value.
std::optional<TPhysicLineChoice> TfmBookLogicLine::SelectedPhysicLine() const {
  const auto* model = static_cast<const TPhysicLineListModel*>(grPhysicLines->model());
  if (model->rowCount() == 0) return std::nullopt;
  const int row = std::max(grPhysicLines->currentIndex().row(), 0);
  return model->Rows()[static_cast<size_t>(row)].Line;
}

// Rebuilds the whole table from the working row after a change, so that table rows and the entries
// of Layers have the same numbers. Setting an item or a cell widget replaces and deletes the
// former one. current is the row to select afterwards and may lie beyond the end.
void TfmBookLogicLine::FillLayers(int current) {
  filling_ = true;
  const auto& layers = edit_->Layers();
  grLayers->setRowCount(static_cast<int>(layers.size()));
  for (int r = 0; r < static_cast<int>(layers.size()); ++r) {
    const TLogicLineLayer& l = layers[static_cast<size_t>(r)];
    // Translated are only the line text of a layer with neither a physical nor a VCCU line, and
    // the signal type of a layer without a physical line. The name of a real line is shown as
    // stored.
    const QStringList texts{l.IdPhysicLine == 0 && l.IdVCCU == 0 ? Translate(l.PhysicLine) : l.PhysicLine, l.IOType,
                            l.IdPhysicLine == 0 ? Translate(l.SignalType) : l.SignalType};
    for (int c = 0; c < texts.size(); ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      grLayers->setItem(r, c, item);
    }
    auto* cross = new QTableWidgetItem;
    cross->setData(Qt::EditRole, l.CrossLayer);
    grLayers->setItem(r, 3, cross);
    auto* preset = new QPushButton(Translate(QStringLiteral("Preset")), grLayers);
    preset->setAutoDefault(false);
    // Each button keeps its row number by value. The number stays right because adding or removing
    // a layer fills the table again and makes new buttons.
    connect(preset, &QPushButton::clicked, this, [this, r] { PresetClick(r); });
    grLayers->setCellWidget(r, 4, preset);
  }
  FitColumns(grLayers, 0);
  // After the last of three rows is removed, current is 2 and only rows 0 and 1 are left, so row 1
  // is selected. An empty list is left out because std::clamp needs an upper bound that is not
  // below the lower one.
  if (!layers.empty()) grLayers->setCurrentCell(std::clamp(current, 0, static_cast<int>(layers.size()) - 1), 0);
  filling_ = false;
}

void TfmBookLogicLine::FillGroups() { ShowGroupNames(lbGroups, edit_->Groups(), groupNames_); }

void TfmBookLogicLine::AddLayerClick(bool internalResource) {
  // An empty text means the layer was added; otherwise it is the refusal, still untranslated.
  const QString refusal = edit_->AddPhysicLayer(SelectedPhysicLine(), grLayers->currentRow(), internalResource);
  if (!refusal.isEmpty()) {
    MessageDlg(Translate(refusal), MsgDlgType::Error, mbOK);
    return;
  }
  FillLayers(static_cast<int>(edit_->Layers().size()) - 1);
}

void TfmBookLogicLine::AddVccuClick() {
  const QListWidgetItem* item = lbVccu->currentItem();
  const QString refusal =
      edit_->AddVccuLayer(item ? item->data(Qt::UserRole).toInt() : 0, item ? item->text() : QString());
  if (!refusal.isEmpty()) {
    MessageDlg(Translate(refusal), MsgDlgType::Error, mbOK);
    return;
  }
  FillLayers(static_cast<int>(edit_->Layers().size()) - 1);
}

// Serves the Remove buttons of both line lists, as physical and VCCU layers stand in the same
// table. The old row number goes on to FillLayers, so the following layer is selected, or the new
// last one.
void TfmBookLogicLine::RemoveClick() {
  const int row = grLayers->currentRow();
  if (!edit_->RemoveLayer(row)) {
    MessageDlg(Translate(QStringLiteral("Nothing to be deleted!")), MsgDlgType::Warning, mbOK);
    return;
  }
  FillLayers(row);
}

void TfmBookLogicLine::AddGroupClick() {
  if (cbGroup->currentIndex() < 0) return;
  const int id = cbGroup->currentData().toInt();
  if (!edit_->AddGroup(id)) return;
  FillGroups();
  // Reached only when AddGroup accepted the group, so a group that was turned down does not become
  // the next proposal.
  WriteSetting(settings_, ini::TmpWorkingGroupLogicLines, id);
}

void TfmBookLogicLine::PresetClick(int row) {
  if (row < 0 || row >= static_cast<int>(edit_->Layers().size())) return;
  const TLogicLineLayer& l = edit_->Layers()[static_cast<size_t>(row)];
  if (l.IdPhysicLine == 0 && l.IdVCCU == 0) {
    MessageDlg(Translate(QStringLiteral("There are not Physical Lines.")), MsgDlgType::Information, mbOK);
    return;
  }
  ShowPresets(l.CrossLayer, {l.CrossLayer});
}

void TfmBookLogicLine::ShowPresets(int layerFilter, const std::vector<int>& targetLayers) {
  // The presets window is made at the first call and kept, so later calls show the same one. If
  // none could be made, nothing is shown and the next call tries again.
  if (!presets_)
    presets_ = MakeLogicLinePresets(this, edit_->IdLogicLineType == lltTest, edit_->LineId(), &book_, bookSettings_);
  if (presets_) presets_->ShowLayers(layerFilter, targetLayers);
}

void TfmBookLogicLine::AccessProfileClick() {
  TWorkingRowTarget target(*edit_);
  const QVariant profile = edit_->IdAccessProfile;
  try {
    ApplyAccessProfile(access_, target, profile.isNull() ? 0 : profile.toInt(),
                       Translate(QStringLiteral("Logic Line: ")) + edName->text(), true, false);
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
}

void TfmBookLogicLine::OkClick() {
  const TLogicLineCheck check = edit_->Validate();
  QStringList notes;
  // The first callback moves the focus to the control a refusal concerns. It compares the
  // untranslated texts, so a message changed in Validate has to be changed here too, or the focus
  // stays where it is.
  AcceptBookEdit(
      *this, check.Refused ? check.Messages : QStringList(),
      [this](const QString& refusal) {
        if (refusal == QStringLiteral("Name required!")) edName->setFocus();
        if (refusal == QStringLiteral("\"Line Type\" required!")) cbLineType->setFocus();
        if (refusal == QStringLiteral("\"Routing Mode\" required!")) cbRouting->setFocus();
        if (refusal == QStringLiteral("\"Working Group\" required!")) cbGroup->setFocus();
        if (refusal.startsWith(QStringLiteral("\"Allow Sum\""))) cbAllowSum->setFocus();
      },
      [this, &notes](QString& error) {
        // Stays an empty function if the presets window was never made, which tells Save that
        // there are no presets to write.
        std::function<void(int)> savePresets;
        if (presets_) savePresets = [this](int id) { presets_->SavePresets(id); };
        const bool saved = edit_->Save(grLayers->currentRow(), savePresets, notes, error);
        for (const QString& note : notes) MessageDlg(Translate(note), MsgDlgType::Information, mbOK);
        return saved;
      },
      QStringLiteral("The logic line was not saved:"));
}

void TfmBookLogicLine::done(int result) {
  // accept and reject both end in done, so this also covers Cancel, Escape and the window's close
  // button. The focus moves before the base class hides the dialog.
  if (result != Accepted) edName->setFocus();
  QDialog::done(result);
}

bool ShowBookLogicLine(TdmBook& book, TdsIni& settings, const TAccessProfileModules& access, int idLogicLine,
                       QWidget* parent, TdmBookSettings* presets) {
  // Frames with router cards have no summing on logic lines.
  bool hideAllowSum = false;
  // If the cards cannot be counted, the error is logged and Allow Sum stays visible.
  try {
    hideAllowSum = SqlValue(book.KernelDb(), QStringLiteral("SELECT count(*) FROM QXRVLN")).toInt() > 0;
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "router cards not counted:" << e.Message();
  }
  return ExecBookDialog<TfmBookLogicLine>(book, settings, idLogicLine, hideAllowSum, parent, access, presets);
}

}  // namespace talmaro
