// The window of the physical line editor; its rules are
// TBookPhysicLineEdit's.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

#include "common/GainDspTexts.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uBookPhysicLine.h"
#include "ui/CodecTableCombo.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

// The kernel lines: "Line", "I/O Type", the line style and "Board Model".
class TKernelLineModel : public QAbstractTableModel {
 public:
  TKernelLineModel(const std::vector<TKernelLineRow>& rows, QObject* parent)
      : QAbstractTableModel(parent), rows_(rows) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // A flat table has no rows below a valid index; the same holds for columnCount.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 4; }
  QVariant data(const QModelIndex& index, int role) const override {
    // Only the display role is served, so alignment, colours and the like fall back to the view's
    // defaults.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount()) return {};
    const TKernelLineRow& r = rows_[static_cast<size_t>(index.row())];
    switch (index.column()) {
      case 0:
        return r.Line;
      case 1:
        return r.IOTypeText;
      case 2:
        return r.StyleText;
      default:
        return r.BoardModel;
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The titles follow the column order of data(), and their number must match columnCount and
    // the range test below.
    static const char* const names[] = {"Line", "I/O Type", "Line Style", "Board Model"};
    return section >= 0 && section < 4 ? Translate(QString::fromUtf8(names[section])) : QVariant();
  }

 private:
  // A reference, not a copy. The rows belong to TBookPhysicLineEdit, which fills them once in its
  // constructor; changing them later would need the model's reset or insert signals.
  const std::vector<TKernelLineRow>& rows_;
};

}  // namespace

// The working copy is built before any widget, so a stored line that no longer exists raises
// EBookError before the window takes shape. The rest runs in a fixed order: create widgets, lay
// them out, show the stored values, then connect the handlers.
TfmBookPhysicLine::TfmBookPhysicLine(TdmBook& book, int masterRack, int idPhysicLine, QWidget* parent)
    : QDialog(parent), edit_(std::make_unique<TBookPhysicLineEdit>(book, masterRack, idPhysicLine)) {
  setObjectName(QStringLiteral("fmBookPhysicLine"));
  setWindowTitle(Translate(QStringLiteral("Book Physic Line")));
  resize(640, 560);
  edName = new QLineEdit(this);
  edAlias = new QLineEdit(this);
  SetBookNameEdit(edName, 30);
  SetBookNameEdit(edAlias, 30);
  cbBlocked = new QCheckBox(Translate(QStringLiteral("Blocked")), this);
  cbBlocked->setToolTip(Translate(QStringLiteral("Checked if the line can not be used.")));
  // The third state reaches the working copy as an unset Blocked, which Validate refuses.
  cbBlocked->setTristate(true);
  cbSignalType = new QComboBox(this);
  // A failed read leaves the list empty but the dialog still opens. The working copy keeps its
  // stored signal type, because the list's handler is not connected yet.
  try {
    QSqlQuery q = OpenSql(book.Book(), QStringLiteral("SELECT IdSignalType, Name FROM SignalTypes ORDER BY Name"));
    while (q.next()) cbSignalType->addItem(q.value(1).toString(), q.value(0).toInt());
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "signal types not read:" << e.Message();
  }
  grKernelLines = new QTableView(this);
  grKernelLines->setModel(new TKernelLineModel(edit_->KernelLines(), this));
  grKernelLines->setSelectionBehavior(QAbstractItemView::SelectRows);
  grKernelLines->setSelectionMode(QAbstractItemView::SingleSelection);
  grKernelLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grKernelLines->verticalHeader()->hide();
  FitColumns(grKernelLines, 3);
  SetMinimumRows(grKernelLines, 5);
  lbGain = new QLabel(this);
  btGainUp = new QPushButton(QStringLiteral("+"), this);
  btGainDown = new QPushButton(QStringLiteral("-"), this);
  for (QPushButton* b : {btGainUp, btGainDown}) {
    b->setToolTip(Translate(QStringLiteral("Change Gain")));
    // Push buttons in a dialog are auto-default, so without this Enter could change the gain while
    // one of them has the focus.
    b->setAutoDefault(false);
  }
  cbIsMic = new QCheckBox(Translate(QStringLiteral("Is MIC/HP Line")), this);
  // Display only; no handler writes the box back to IsMIC.
  cbIsMic->setEnabled(false);
  lbGainLocked = new QLabel(Translate(QStringLiteral("Cannot change OUTPUT Gain of a  MIC/HP line")), this);
  cbCodec = new QComboBox(this);
  FillCodecList(*cbCodec);
  paData = new QWidget(this);
  seBandWidth = new QSpinBox(paData);
  // setValue clamps to this range, so a stored rate above 1920 is shown as 1920. The arrows move
  // by 64, for example from 128 to 192.
  seBandWidth->setRange(0, 1920);
  seBandWidth->setSingleStep(64);
  // Changed by the arrows only.
  if (auto* text = seBandWidth->findChild<QLineEdit*>()) text->setReadOnly(true);
  (new QFormLayout(paData))->addRow(Translate(QStringLiteral("Max width band (KBits)")), seBandWidth);

  auto* form = new QFormLayout;
  form->addRow(Translate(QStringLiteral("Name:")), edName);
  form->addRow(Translate(QStringLiteral("Description:")), edAlias);
  form->addRow(QString(), cbBlocked);
  form->addRow(Translate(QStringLiteral("Signal Type:")), cbSignalType);
  auto* gain = new QHBoxLayout;
  gain->addWidget(lbGain, 1);
  gain->addWidget(btGainDown);
  gain->addWidget(btGainUp);
  gain->addWidget(cbIsMic);
  QHBoxLayout* buttons = OkCancelRow(this, btOK, btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(new QLabel(Translate(QStringLiteral("Select the Kernel Physic Line to be used:")), this));
  layout->addWidget(grKernelLines, 1);
  auto* gainForm = new QFormLayout;
  gainForm->addRow(Translate(QStringLiteral("Gain:")), gain);
  gainForm->addRow(QString(), lbGainLocked);
  gainForm->addRow(Translate(QStringLiteral("Audio Mode:")), cbCodec);
  layout->addLayout(gainForm);
  layout->addWidget(paData);
  layout->addLayout(buttons);

  // The widgets are filled before their handlers exist. Otherwise the combo box, check box and
  // spin box would report these calls as changes and write back, for instance, a clamped rate.
  edName->setText(edit_->Name);
  edAlias->setText(edit_->Alias);
  cbBlocked->setCheckState(edit_->Blocked.value_or(false) ? Qt::Checked : Qt::Unchecked);
  // No entry is selected for signal type 0, nor for an id missing from the list, where findData
  // returns -1.
  cbSignalType->setCurrentIndex(edit_->IdSignalType == 0 ? -1 : cbSignalType->findData(edit_->IdSignalType));
  cbIsMic->setChecked(edit_->IsMIC == -1);
  cbCodec->setCurrentIndex(IndexOfCodec(*cbCodec, edit_->Codec.Frequency, edit_->Codec.BitRate, edit_->Codec.Codec));
  seBandWidth->setValue(edit_->BitRate);
  // Selects the stored line's row, or the first row for a new line. With no kernel lines there is
  // nothing to select.
  if (!edit_->KernelLines().empty())
    grKernelLines->setCurrentIndex(grKernelLines->model()->index(edit_->OpeningKernelRow(), 0));
  // Passing false sets up the controls without choosing the line anew; that would replace a stored
  // gain of, say, 30 with the default of its kind.
  KernelLineChanged(false);

  // The handler is attached once the stored kernel line is shown.
  connect(grKernelLines->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { KernelLineChanged(true); });
  connect(grKernelLines, &QTableView::doubleClicked, this, [this] { OkClick(); });
  // textEdited fires for the user's typing but not for setText.
  connect(edName, &QLineEdit::textEdited, this, [this](const QString& t) { edit_->Name = t; });
  connect(edAlias, &QLineEdit::textEdited, this, [this](const QString& t) { edit_->Alias = t; });
  connect(cbBlocked, &QCheckBox::stateChanged, this, [this](int state) {
    edit_->Blocked = state == Qt::PartiallyChecked ? std::nullopt : std::optional<bool>(state == Qt::Checked);
  });
  // A cleared selection becomes 0, which Validate reports as an empty signal type.
  connect(cbSignalType, &QComboBox::currentIndexChanged, this,
          [this](int index) { edit_->IdSignalType = index < 0 ? 0 : cbSignalType->itemData(index).toInt(); });
  connect(seBandWidth, &QSpinBox::valueChanged, this, [this](int v) { edit_->BitRate = v; });
  // The working copy sends no signals, so each gain step has to refresh the label itself. The row
  // is passed because the step depends on the kind of line.
  connect(btGainUp, &QPushButton::clicked, this, [this] {
    edit_->GainUp(KernelRow());
    UpdateGainControl();
  });
  connect(btGainDown, &QPushButton::clicked, this, [this] {
    edit_->GainDown();
    UpdateGainControl();
  });
  connect(btOK, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  edName->setFocus();
}

TfmBookPhysicLine::~TfmBookPhysicLine() = default;

int TfmBookPhysicLine::KernelRow() const {
  // An empty list gives -1, which the working copy treats as no line. If the grid has rows but no
  // current one, the first row counts as selected.
  return edit_->KernelLines().empty() ? -1 : std::max(grKernelLines->currentIndex().row(), 0);
}

// Brings the controls in line with the selected row. Chosen is true for a change made after the
// dialog was set up; only then are the kernel line and its default gain taken over.
void TfmBookPhysicLine::KernelLineChanged(bool chosen) {
  const int row = KernelRow();
  if (chosen) edit_->ChooseKernelLine(row);
  // Style 0 stands for no row and matches neither special style, so the codec list is disabled and
  // the rate box hidden.
  const int style = row < 0 ? 0 : edit_->KernelLines()[static_cast<size_t>(row)].LineStyle;
  cbCodec->setEnabled(style == kMultiplexLineStyle);
  paData->setVisible(style == kDataLineStyle);
  // Comes after ChooseKernelLine, which may have changed the gain shown here.
  UpdateGainControl();
}

void TfmBookPhysicLine::UpdateGainControl() {
  // The lock depends on the selected kernel line, while the label's microphone flag below comes
  // from the line's own IsMIC.
  const bool locked = edit_->GainLocked(KernelRow());
  btGainUp->setEnabled(!locked);
  btGainDown->setEnabled(!locked);
  lbGainLocked->setVisible(locked);
  lbGain->setText(PhysicalLineGainText(edit_->Gain, edit_->IsMIC == -1));
}

TCodecSetting TfmBookPhysicLine::ChosenCodec() const {
  TCodecSetting c;
  // The out parameters run Frequency, BitRate, Codec, unlike the field order of TCodecSetting. All
  // three are int, so a swap would compile unnoticed.
  DecodeCodecItem(*cbCodec, cbCodec->currentIndex(), c.Frequency, c.BitRate, c.Codec);
  return c;
}

// Row and codec are read once and handed to both Validate and Save, so what is written is what was
// checked. A double click in the grid comes here too.
void TfmBookPhysicLine::OkClick() {
  const int row = KernelRow();
  const TCodecSetting codec = ChosenCodec();
  const TPhysicLineCheck check = edit_->Validate(row, codec);
  // A full multiplexer only warns.
  if (!check.Refused)
    for (const QString& text : check.Messages) MessageDlg(Translate(text), MsgDlgType::Information, mbOK);
  // Receives messages only when saving is refused; a mere warning has been shown above and must
  // not stop the save.
  AcceptBookEdit(
      *this, check.Refused ? check.Messages : QStringList(),
      [this](const QString& refusal) {
        // Compares with the untranslated text, which has to equal kFullBandWidth of the working
        // copy. The focus then goes to the control that sets the rate: the spin box on a data
        // line, otherwise the codec list.
        if (refusal == QStringLiteral("Full Multiplex Band Width!"))
          (paData->isVisible() ? static_cast<QWidget*>(seBandWidth) : cbCodec)->setFocus();
        else
          edName->setFocus();
      },
      [this, row, codec](QString& error) { return edit_->Save(row, codec, error); },
      QStringLiteral("The physical line was not saved:"));
}

void TfmBookPhysicLine::done(int result) {
  // Cancel, Escape and closing the window all end in done through reject, so this one override
  // covers them.
  if (result != Accepted) edName->setFocus();
  QDialog::done(result);
}

bool ShowBookPhysicLine(TdmBook& book, int masterRack, int idPhysicLine, QWidget* parent) {
  return ExecBookDialog<TfmBookPhysicLine>(book, masterRack, idPhysicLine, parent);
}

}  // namespace talmaro
