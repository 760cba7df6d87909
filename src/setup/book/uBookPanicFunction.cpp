/*
 * Edits one row of PanicFunctions: a name, a description and the macro it fires. The dialog fills
 * its controls from a working copy, and OK copies the controls back into it, asks Validate for the
 * first broken rule and hands Save over to be run for the write. Validate looks only at the values
 * held in memory, while Save checks against the database that the macro, and for an edit the row
 * itself, still exist.
 */
#include "setup/book/uBookPanicFunction.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmXYPanelCombos.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"

namespace talmaro {

namespace {

// Limits both the input fields and Validate. The refusal text in Validate spells out 30 itself, so
// the two must change together.
constexpr int kPanicNameLength = 30;

}  // namespace

// Any negative id becomes -1 and means a new entry, which reads nothing and keeps the default
// fields. Any other id must exist, or the constructor throws.
TBookPanicEdit::TBookPanicEdit(TdmBook& book, int id) : book_(book), id_(id < 0 ? -1 : id) {
  if (IsNew()) return;
  QSqlQuery row =
      OpenSql(book_.Book(),
              QStringLiteral("SELECT Name, Alias, IdMacroToFire FROM PanicFunctions WHERE IdPanicFunction = ?"), {id_});
  if (!row.next()) throw EBookError(Translate(QStringLiteral("The panic function is no longer in the book.")));
  Name = row.value(0).toString();
  Alias = row.value(1).toString();
  // A NULL macro becomes -1, which Validate refuses, so such an entry cannot be saved until a
  // macro is chosen.
  IdMacro = row.value(2).isNull() ? -1 : row.value(2).toInt();
}

// Returns the first broken rule, untranslated. Trimming serves only the emptiness test: "   " is
// refused, but " A " passes and keeps its blanks. A name of 30 characters passes, one of 31 does
// not.
QString TBookPanicEdit::Validate() const {
  if (Name.trimmed().isEmpty()) return QStringLiteral("Empty Panic Name");
  if (Name.size() > kPanicNameLength || Alias.size() > kPanicNameLength)
    return QStringLiteral("A panic name or description has at most 30 characters.");
  if (Name.contains(QLatin1Char('#')) || Alias.contains(QLatin1Char('#')))
    return QStringLiteral("A panic name or description cannot hold \"#\".");
  if (IdMacro <= 0) return QStringLiteral("Empty Panic Macro");
  return {};
}

bool TBookPanicEdit::Save(QString& error) {
  const QSqlDatabase db = book_.Book();
  // The new id stays in a local until the transaction has succeeded. After a failed insert the
  // entry therefore still counts as new, and another OK inserts again instead of updating a row
  // that is not there.
  int id = id_;
  const bool ok = InBookTransaction(
      db,
      [&] {
        if (SqlValue(db, QStringLiteral("SELECT count(*) FROM Macros WHERE IdMacro = ?"), {IdMacro}).toInt() == 0)
          throw EBookError(Translate(QStringLiteral("The macro %1 is no longer in the book.")).arg(IdMacro));
        if (IsNew()) {
          ExecSql(db, QStringLiteral("INSERT INTO PanicFunctions (Name, Alias, IdMacroToFire) VALUES (?, ?, ?)"),
                  {Name, Alias, IdMacro});
          // Must directly follow the insert on the same connection, since SQLite keeps the last
          // rowid per connection.
          id = SqlValue(db, QStringLiteral("SELECT last_insert_rowid()")).toInt();
        } else {
          // An UPDATE that matches no row is not an SQL error, so a deleted entry has to be
          // detected before it.
          if (SqlValue(db, QStringLiteral("SELECT count(*) FROM PanicFunctions WHERE IdPanicFunction = ?"), {id})
                  .toInt() == 0)
            throw EBookError(Translate(QStringLiteral("The panic function is no longer in the book.")));
          ExecSql(db,
                  QStringLiteral("UPDATE PanicFunctions SET Name = ?, Alias = ?, IdMacroToFire = ? "
                                 "WHERE IdPanicFunction = ?"),
                  {Name, Alias, IdMacro, id});
        }
      },
      error);
  if (ok) id_ = id;
  return ok;
}

TfmBookPanicFunction::TfmBookPanicFunction(TdmBook& book, int id, QWidget* parent)
    : QDialog(parent), edit_(std::make_unique<TBookPanicEdit>(book, id)) {
  setObjectName(QStringLiteral("fmBookPanicFunction"));
  setWindowTitle(Translate(QStringLiteral("Book Panic Function")));
  edName = new QLineEdit(this);
  edAlias = new QLineEdit(this);
  SetBookNameEdit(edName, kPanicNameLength);
  SetBookNameEdit(edAlias, kPanicNameLength);
  cbMacro = new QComboBox(this);
  auto* form = new QFormLayout;
  form->addRow(Translate(QStringLiteral("Name:")), edName);
  form->addRow(Translate(QStringLiteral("Description:")), edAlias);
  form->addRow(Translate(QStringLiteral("Macro To Execute:")), cbMacro);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(OkCancelRow(this, btOK, btCancel));

  // The macros the user may set up, by name, the first preselected.
  TBookDataSet macros(QStringLiteral("qryPanicMacros"),
                      QStringLiteral("SELECT IdMacro, Name, IdAccessProfile FROM Macros ORDER BY Name"));
  // A failed read is only logged and the dialog still opens.
  try {
    FillComboBySetupAccess(book.Book(), *cbMacro, macros);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "macros not read:" << e.Message();
  }
  edName->setText(edit_->Name);
  edAlias->setText(edit_->Alias);
  // Runs after the list is filled, as the search needs its items. A new entry has -1 here and
  // keeps the preselected macro.
  if (edit_->IdMacro > 0) {
    const int index = FindComboItemById(*cbMacro, edit_->IdMacro);
    if (index >= 0) cbMacro->setCurrentIndex(index);
  }
  connect(btOK, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfmBookPanicFunction::~TfmBookPanicFunction() = default;

void TfmBookPanicFunction::keyPressEvent(QKeyEvent* event) {
  // Returns without calling the base class, which could otherwise click the default button as
  // well.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OkClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfmBookPanicFunction::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edName->setFocus();
}

void TfmBookPanicFunction::OkClick() {
  edit_->Name = edName->text();
  edit_->Alias = edAlias->text();
  // With nothing selected the macro becomes -1, which Validate turns into a refusal.
  edit_->IdMacro = cbMacro->currentIndex() < 0 ? -1 : cbMacro->currentData().value<TObjectID>().Id;
  const QString invalid = edit_->Validate();
  AcceptBookEdit(
      *this, invalid.isEmpty() ? QStringList() : QStringList{invalid},
      [this](const QString& refusal) {
        // Compares with the untranslated text from Validate, so both literals must stay identical.
        // Every other refusal puts the focus on the name, even one caused by the description.
        if (refusal == QStringLiteral("Empty Panic Macro"))
          cbMacro->setFocus();
        else
          edName->setFocus();
      },
      [this](QString& error) { return edit_->Save(error); }, QStringLiteral("The panic function was not saved:"));
}

bool ShowBookPanicFunction(TdmBook& book, int idPanicFunction, QWidget* parent) {
  return ExecBookDialog<TfmBookPanicFunction>(book, idPanicFunction, parent);
}

}  // namespace talmaro
