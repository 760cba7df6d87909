/*
 * Edits one row of LogicIOResources in a modal form and writes it back in a single transaction.
 * The constructor loads the stored row and the list of hardware resources, fills the controls, and
 * only then connects the signals. On OK the controls are collected into a plain field struct,
 * checked rule by rule, and saved; a failed check or save leaves the dialog open with its input
 * intact. The IO type of the chosen hardware resource steers the whole path: type 1, an input,
 * shows the macro box, needs a macro and forbids pulse mode.
 */
#include "setup/book/uBooksIOResource.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "common/udmResources.h"
#include "database/udmBook.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmXYPanelCombos.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"

namespace talmaro {

namespace {

// A number as the database's Str() writes it: a blank for a plus sign.
QString SignedText(int n) { return n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n); }

}  // namespace

// Slot 42 is swapped for 22 in the text alone; the stored slot is not touched. For example frame
// "A", type "GPI", hardware frame 1, slot 42 and number 3 give "A : GPI: ( 1,  22,  3)", the
// second blank after a comma being the sign position.
QString IOResourceText(const QString& frame, const QString& ioType, int hwFrame, int slot, int number) {
  return frame.trimmed() + QStringLiteral(" : ") + ioType.trimmed() + QStringLiteral(": (") + SignedText(hwFrame) +
         QStringLiteral(", ") + SignedText(slot == 42 ? 22 : slot) + QStringLiteral(", ") + SignedText(number) +
         QStringLiteral(")");
}

// The order of the result matters: the dialog adds its combo entries in the same order and later
// uses the combo index to look up the IO type here.
std::vector<TKernelIOResource> KernelIOResources(const QSqlDatabase& book) {
  std::vector<TKernelIOResource> out;
  try {
    // The left joins keep a resource whose board, rack or type row is missing. Its names then come
    // out empty and its numbers as 0, because toInt() turns NULL into 0.
    QSqlQuery q = OpenSql(book, QStringLiteral("SELECT io.IdIOResource, io.IOType, r.NAME, t.Description, "
                                               "COALESCE(r.IdHWFrame, 0), b.RackSlot, io.IONumber FROM IOResources io "
                                               "LEFT JOIN Board b ON b.IdBoard = io.IdBoard "
                                               "LEFT JOIN Rack r ON r.IDRACK = b.IdRack "
                                               "LEFT JOIN IOTypes t ON t.IOType = io.IOType ORDER BY io.IdIOResource"));
    while (q.next())
      out.push_back({q.value(0).toInt(), q.value(1).toInt(),
                     IOResourceText(q.value(2).toString(), q.value(3).toString(), q.value(4).toInt(),
                                    q.value(5).toInt(), q.value(6).toInt())});
  } catch (const EDatabaseError& e) {
    // A failed query is logged and not passed on, so the dialog still opens. With an empty list no
    // resource can be chosen, and CheckIOResource then refuses OK.
    qCWarning(lcBookEdit) << "kernel IO resources not read:" << e.Message();
  }
  return out;
}

// The rules run in a fixed order and the first failure wins, so an input in pulse mode with an
// empty name reports the pulse mode and not the name.
TIOResourceCheck CheckIOResource(const TIOResourceFields& f, int ioType) {
  using C = TIOResourceCheck;
  // This is the one result of type Warning, which OkClick relies on to tell it from the texts it
  // translates. A new resource starts in pulse mode, so choosing an input without changing the
  // mode ends up here.
  if (f.ActivationMode == 2 && ioType == 1)
    return {QStringLiteral("Pulse mode not allowed."), MsgDlgType::Warning, mbCancel, C::fNone};
  if (f.IdIOResource <= 0) return {QStringLiteral("Resource not assigned!"), MsgDlgType::Error, mbOK, C::fResource};
  if (f.Name.trimmed().isEmpty()) return {QStringLiteral("Name required!"), MsgDlgType::Error, mbOK, C::fName};
  // Mode 0 arrives here when the activation combo has no selection, as after loading a row whose
  // mode is NULL.
  if (f.ActivationMode < 1 || f.ActivationMode > 3)
    return {QStringLiteral("Activation mode not selected!"), MsgDlgType::Error, mbOK, C::fMode};
  // Macro id 0 counts as a macro; a negative id means none. SaveIOResource draws the line at the
  // same place.
  if (ioType == 1 && f.IdMacroToFire < 0)
    return {QStringLiteral("Macro required when IO Type is input!"), MsgDlgType::Error, mbOK, C::fMacro};
  return {};
}

TIOResourceFields LoadIOResource(const QSqlDatabase& book, int idLogicIOResource) {
  TIOResourceFields f;
  // Zero is treated like -1: no query is made and the struct's defaults describe a new resource.
  if (idLogicIOResource <= 0) return f;
  QSqlQuery q =
      OpenSql(book,
              QStringLiteral("SELECT Name, Alias, IdIOResource, ActivationMode, Duration, State, Priority, "
                             "ConflictAction, IdMacroToFire FROM LogicIOResources WHERE IdLogicIOResource = ?"),
              {idLogicIOResource});
  if (!q.next()) throw EBookError(Translate(QStringLiteral("The GPIO resource does not exist any more.")));
  f.Name = q.value(0).toString();
  f.Alias = q.value(1).toString();
  f.IdIOResource = q.value(2).isNull() ? -1 : q.value(2).toInt();
  // A NULL mode becomes 0 and not the default 2, so an existing row without a mode shows an empty
  // combo instead of posing as Pulse.
  f.ActivationMode = q.value(3).isNull() ? 0 : q.value(3).toInt();
  f.Duration = q.value(4).toInt();
  // Folds any nonzero value to 1, since the dialog uses State directly as the index into a combo
  // of two entries.
  f.State = q.value(5).toInt() != 0 ? 1 : 0;
  f.Priority = q.value(6).isNull() ? 1 : q.value(6).toInt();
  f.ConflictAction = q.value(7).toInt();
  f.IdMacroToFire = q.value(8).isNull() ? -1 : q.value(8).toInt();
  return f;
}

bool SaveIOResource(const QSqlDatabase& book, int& idLogicIOResource, const TIOResourceFields& f, int ioType,
                    QString& error) {
  const bool input = ioType == 1;
  // An invalid QVariant is bound as NULL, which is what a new output gets for its macro.
  const QVariant macro = input && f.IdMacroToFire >= 0 ? QVariant(f.IdMacroToFire) : QVariant();
  // The order must match the column lists of both the INSERT and the UPDATE below, because the
  // placeholders are bound by position.
  const QVariantList values{f.Name,     f.Alias, f.IdIOResource, f.ActivationMode,
                            f.Duration, f.State, f.Priority,     f.ConflictAction};
  // Works on a copy so that a failed insert leaves the caller's id as it was, and a second OK
  // inserts again instead of updating a row that was rolled back.
  int id = idLogicIOResource;
  const bool ok = InBookTransaction(
      book,
      [&] {
        if (id <= 0) {
          ExecSql(book,
                  QStringLiteral("INSERT INTO LogicIOResources (Name, Alias, IdIOResource, ActivationMode, Duration, "
                                 "State, Priority, ConflictAction, IdMacroToFire) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  values + QVariantList{macro});
          // Must directly follow the insert on the same connection, as SQLite reports the key of
          // that connection's latest insert.
          id = SqlValue(book, QStringLiteral("SELECT last_insert_rowid()")).toInt();
          return;
        }
        // An UPDATE that matches no row is not an SQL error, so a row deleted while the dialog was
        // open is looked for first and reported by an exception.
        if (SqlValue(book, QStringLiteral("SELECT count(*) FROM LogicIOResources WHERE IdLogicIOResource = ?"), {id})
                .toInt() == 0)
          throw EDatabaseError(Translate(QStringLiteral("The GPIO resource does not exist any more.")));
        const QString set = QStringLiteral(
            "UPDATE LogicIOResources SET Name = ?, Alias = ?, IdIOResource = ?, ActivationMode = ?, Duration = ?, "
            "State = ?, Priority = ?, ConflictAction = ?");
        // An output keeps the macro stored before.
        if (input)
          ExecSql(book, set + QStringLiteral(", IdMacroToFire = ? WHERE IdLogicIOResource = ?"),
                  values + QVariantList{macro, id});
        else
          ExecSql(book, set + QStringLiteral(" WHERE IdLogicIOResource = ?"), values + QVariantList{id});
      },
      error);
  if (ok) idLogicIOResource = id;
  return ok;
}

// ---- TfmBooksIOResource ------------------------------------------------------

TfmBooksIOResource::TfmBooksIOResource(TdmBook& book, int idLogicIOResource, QWidget* parent)
    : QDialog(parent), book_(book.Book()), id_(idLogicIOResource) {
  setObjectName(QStringLiteral("fmBooksIOResource"));
  setWindowTitle(Translate(QStringLiteral("Books GPIO Resource")));
  // Comes before any control is built: a missing row raises EBookError out of the constructor.
  const TIOResourceFields f = LoadIOResource(book_, id_);
  resources_ = KernelIOResources(book_);

  edName = new QLineEdit(this);
  edAlias = new QLineEdit(this);
  SetBookNameEdit(edName, 30);
  SetBookNameEdit(edAlias, 30);
  cbResource = new QComboBox(this);
  // One entry per element of resources_, in the same order; sorting or filtering the combo alone
  // would make ChosenIOType return the type of another resource.
  for (const TKernelIOResource& r : resources_) cbResource->addItem(r.Text, r.IdIOResource);
  cbActivation = new QComboBox(this);
  cbActivation->addItem(Translate(QStringLiteral("Level")), 1);
  cbActivation->addItem(Translate(QStringLiteral("Pulse")), 2);
  cbActivation->addItem(Translate(QStringLiteral("Change")), 3);
  edDuration = new QSpinBox(this);
  edDuration->setRange(0, 1000);
  edDuration->setSuffix(QStringLiteral(" msg"));
  cbState = new QComboBox(this);
  cbState->addItem(Translate(QStringLiteral("Low")), 0);
  cbState->addItem(Translate(QStringLiteral("High")), 1);
  edPriority = new QSpinBox(this);
  // The spin box clamps to its range, so a stored priority of 40 would show as 31 and be written
  // as 31 on OK.
  edPriority->setRange(1, 31);
  cbConflict = new QComboBox(this);
  cbConflict->addItem(Translate(QStringLiteral("Normal")), 0);
  cbConflict->addItem(Translate(QStringLiteral("Cancel")), 1);
  cbConflict->addItem(Translate(QStringLiteral("Overwrite")), 2);

  gbMacro = new QGroupBox(Translate(QStringLiteral("Select Macro To Execute :")), this);
  cbMacro = new QComboBox(gbMacro);
  auto* note = new QLabel(Translate(QStringLiteral("-Only when IO Type is Input-")), gbMacro);
  note->setStyleSheet(QStringLiteral("color: red"));
  auto* macroForm = new QFormLayout(gbMacro);
  macroForm->addRow(Translate(QStringLiteral("Macro:")), cbMacro);
  macroForm->addRow(note);
  {
    TBookDataSet macros(QStringLiteral("qryIOMacros"),
                        QStringLiteral("SELECT IdMacro, Name, IdAccessProfile FROM Macros"));
    // An unreadable macro list does not stop the dialog, since an output can be edited and saved
    // without one.
    try {
      FillComboBySetupAccess(book_, *cbMacro, macros);
    } catch (const EDatabaseError& e) {
      qCWarning(lcBookEdit) << "macro list not read:" << e.Message();
    }
  }

  auto* form = new QFormLayout;
  form->addRow(Translate(QStringLiteral("Name:")), edName);
  form->addRow(Translate(QStringLiteral("Description:")), edAlias);
  form->addRow(Translate(QStringLiteral("Resource:")), cbResource);
  form->addRow(Translate(QStringLiteral(" Activation Mode ")), cbActivation);
  form->addRow(Translate(QStringLiteral("Duration:")), edDuration);
  form->addRow(Translate(QStringLiteral(" State ")), cbState);
  form->addRow(Translate(QStringLiteral("Priority:")), edPriority);
  form->addRow(Translate(QStringLiteral(" On Conflict ")), cbConflict);

  QHBoxLayout* buttons = OkCancelRow(this, btOK, btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(gbMacro);
  layout->addLayout(buttons);

  // The stored values, or a new resource's: Pulse, priority 1.
  edName->setText(f.Name);
  edAlias->setText(f.Alias);
  // findData returns -1 for an unknown id, which clears the selection. A new resource therefore
  // starts with nothing chosen, not with the first entry.
  cbResource->setCurrentIndex(cbResource->findData(f.IdIOResource));
  cbActivation->setCurrentIndex(cbActivation->findData(f.ActivationMode));
  edDuration->setValue(f.Duration);
  cbState->setCurrentIndex(f.State);
  edPriority->setValue(f.Priority);
  // Unlike the two combos above, an unknown conflict action falls back to the first entry, Normal.
  cbConflict->setCurrentIndex(std::max(0, cbConflict->findData(f.ConflictAction)));
  cbMacro->setCurrentIndex(FindComboItemById(*cbMacro, f.IdMacroToFire));
  // State has no use in Change mode (3). Disabling the combo keeps its value, which Fields still
  // reads and OK still writes.
  cbState->setEnabled(f.ActivationMode != 3);

  // Connected after the controls are filled, so loading fires none of these handlers; the state
  // combo above and the ResourceChosen call below set the initial look by hand.
  connect(cbResource, &QComboBox::currentIndexChanged, this, [this] { ResourceChosen(); });
  connect(cbActivation, &QComboBox::currentIndexChanged, this,
          [this] { cbState->setEnabled(cbActivation->currentData().toInt() != 3); });
  connect(btOK, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  ResourceChosen();
  edName->setFocus();
}

int TfmBooksIOResource::ChosenIOType() const {
  const int index = cbResource->currentIndex();
  return index >= 0 && index < static_cast<int>(resources_.size()) ? resources_[static_cast<size_t>(index)].IOType : 0;
}

// Hides or disables controls without clearing them, so switching to an output and back keeps the
// chosen macro. SaveIOResource leaves the macro out for an output, while the conflict action is
// written for both types.
void TfmBooksIOResource::ResourceChosen() {
  const bool input = ChosenIOType() == 1;
  gbMacro->setVisible(input);
  cbConflict->setEnabled(input);
}

TIOResourceFields TfmBooksIOResource::Fields() const {
  TIOResourceFields f;
  f.Name = edName->text();
  f.Alias = edAlias->text();
  f.IdIOResource = cbResource->currentIndex() >= 0 ? cbResource->currentData().toInt() : -1;
  f.ActivationMode = cbActivation->currentIndex() >= 0 ? cbActivation->currentData().toInt() : 0;
  f.Duration = edDuration->value();
  f.State = cbState->currentData().toInt();
  f.Priority = edPriority->value();
  f.ConflictAction = cbConflict->currentData().toInt();
  const QVariant macro = cbMacro->currentData();
  // The macro entries carry a TObjectID and not a plain int, so the id is unpacked from it; no
  // selection or other data gives -1.
  f.IdMacroToFire = cbMacro->currentIndex() >= 0 && macro.canConvert<TObjectID>() ? macro.value<TObjectID>().Id : -1;
  return f;
}

void TfmBooksIOResource::OkClick() {
  const TIOResourceFields f = Fields();
  const int ioType = ChosenIOType();
  const TIOResourceCheck check = CheckIOResource(f, ioType);
  if (!check.Text.isEmpty()) {
    // The first message is shown as it is; the others are translated.
    const QString text = check.Type == MsgDlgType::Warning ? check.Text : Translate(check.Text);
    MessageDlg(text, check.Type, check.Buttons);
    switch (check.Focus) {
      case TIOResourceCheck::fResource:
        cbResource->setFocus();
        break;
      case TIOResourceCheck::fName:
        edName->setFocus();
        break;
      case TIOResourceCheck::fMode:
        cbActivation->setFocus();
        break;
      case TIOResourceCheck::fMacro:
        cbMacro->setFocus();
        break;
      case TIOResourceCheck::fNone:
        break;
    }
    return;
  }
  QString error;
  // For a new resource id_ takes the new key on success, which IdLogicIOResource() then hands to
  // the caller.
  if (!SaveIOResource(book_, id_, f, ioType, error)) {
    MessageDlg(Translate(QStringLiteral("The GPIO resource was not saved:")) + QLatin1Char(' ') + error,
               MsgDlgType::Error, mbOK);
    return;
  }
  accept();
}

bool ShowBookIOResource(TdmBook& book, int idLogicIOResource, QWidget* parent) {
  return ExecBookDialog<TfmBooksIOResource>(book, idLogicIOResource, parent);
}

}  // namespace talmaro
