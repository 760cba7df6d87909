// The control units' shared password.

#include "setup/book/uCUPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "ui/ReadOnlyField.h"

namespace talmaro {

namespace {

// Built once, on the first call, and used both by the edit's validator and by ValidCUPassword, so
// typing and saving follow one rule. The lower bound of 0 lets the empty text match.
const QRegularExpression& PasswordPattern() {
  static const QRegularExpression pattern(QStringLiteral("[1-8]{0,10}"));
  return pattern;
}

}  // namespace

bool ValidCUPassword(const QString& text) {
  // The pattern alone would match a part of any text, even an empty part. Anchored, it has to
  // cover the whole text: "1288" passes, "129" fails at the 9.
  return QRegularExpression(QRegularExpression::anchoredPattern(PasswordPattern().pattern())).match(text).hasMatch();
}

QString ReadCUPassword(const QSqlDatabase& kernel) {
  // Takes the row with the lowest Id, the same row WriteCUPassword updates, so a table with
  // several rows still reads back what was written.
  return SqlValue(kernel, QStringLiteral("Select CUPassword From Maindata Order By Id Limit 1")).toString();
}

void WriteCUPassword(const QSqlDatabase& kernel, const QString& password) {
  // An UPDATE on an empty table changes no row and reports no error, so the password would be
  // lost; the count picks the INSERT for that case.
  if (SqlValue(kernel, QStringLiteral("Select count(*) From Maindata")).toInt() == 0)
    ExecSql(kernel, QStringLiteral("Insert Into Maindata (CUPassword) Values (?)"), {password});
  else
    ExecSql(kernel, QStringLiteral("Update Maindata Set CUPassword = ? Where Id = (Select min(Id) From Maindata)"),
            {password});
}

TfmCUPassword::TfmCUPassword(TdmBook& book, bool readOnly, QWidget* parent) : QDialog(parent), book_(book) {
  setObjectName(QStringLiteral("fmCUPassword"));
  setWindowTitle(Translate(QStringLiteral("CU Password")));
  auto* layout = new QVBoxLayout(this);
  edPassword = new QLineEdit(this);
  edPassword->setMaxLength(10);
  // The validator stops keystrokes but not setText, so a stored text like "129" still gets into
  // the edit below. OkClick therefore checks the text again.
  edPassword->setValidator(new QRegularExpressionValidator(PasswordPattern(), edPassword));
  edPassword->setEchoMode(QLineEdit::Password);
  layout->addWidget(edPassword);
  layout->addLayout(OkCancelRow(this, btOK, btCancel));
  connect(btOK, &QPushButton::clicked, this, &TfmCUPassword::OkClick);
  connect(btCancel, &QPushButton::clicked, this, &TfmCUPassword::reject);
  try {
    edPassword->setText(ReadCUPassword(book.KernelDb()));
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "CU password not read:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  ShowReadOnly(*edPassword, readOnly);
  btOK->setEnabled(!readOnly);
}

void TfmCUPassword::OkClick() {
  const QString password = edPassword->text();
  // A stored text that the edit would not take is not written back.
  if (!ValidCUPassword(password)) {
    MessageDlg(Translate(QStringLiteral("The CU password takes only the digits 1 to 8, at most 10 of them.")),
               MsgDlgType::Information, mbOK);
    edPassword->setFocus();
    return;
  }
  QString error;
  // The row count and the write it decides share one transaction. A failure shows its text and
  // leaves the dialog open with the entry kept for another try.
  if (!InBookTransaction(
          book_.KernelDb(), [&] { WriteCUPassword(book_.KernelDb(), password); }, error)) {
    MessageDlg(error, MsgDlgType::Error, mbOK);
    return;
  }
  accept();
}

bool ShowCUPassword(TdmBook& book, bool readOnly, QWidget* parent) {
  TfmCUPassword dialog(book, readOnly, parent);
  // accept() is called only after a successful write, so Cancel, Escape and closing the window all
  // give false.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace talmaro
