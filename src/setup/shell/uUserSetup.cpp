/*
 * Checks, edits and stores one user row of a QSqlTableModel, and asks for a new password. The user
 * dialog copies the row into its fields when it is built and leaves the model alone until OK. OK
 * then passes the fields to UserValidationMessages, and only an empty answer lets Store write the
 * row and submit it. The password takes a side path: AskPassword returns the digits typed, and
 * their scrambled form waits in a read-only field for Store. Languages are numbered from 1 in the
 * table and from 0 in the combo box.
 */
#include "setup/shell/uUserSetup.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/PasswordScrambler.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmAccessProfile.h"
#include "platform/ProgramPaths.h"
#include "setup/shell/SetupLog.h"
#include "ui/FieldWidth.h"
#include "ui/ReadOnlyField.h"
#include "ui/TitleFit.h"

namespace talmaro {

// An empty list means the fields may be stored. Each of the two chains reports its first problem
// only, so at most two messages come back: a blank name together with the address "abc" gives one
// for the name and one for the address.
QList<TUserMessage> UserValidationMessages(const TUserFields& u) {
  QList<TUserMessage> out;
  if (u.UserName.trimmed().isEmpty())
    out << TUserMessage{Translate(QStringLiteral("You must indicate a user name!"))};
  else if (u.Description.trimmed().isEmpty())
    out << TUserMessage{QStringLiteral("User Description Required"), MsgDlgType::Error, mbCancel};
  else if (u.Language < 0)
    out << TUserMessage{Translate(QStringLiteral("Language not valid!"))};
  // The mail settings are needed only with a destination address; without one, a blank host, user
  // or password passes.
  if (!u.DestEmail.trimmed().isEmpty()) {
    if (!u.DestEmail.contains(QLatin1Char('@')))
      out << TUserMessage{Translate(QStringLiteral("Email  not valid!"))};
    else if (u.Host.trimmed().isEmpty())
      out << TUserMessage{Translate(QStringLiteral("Host is required."))};
    else if (u.EUser.trimmed().isEmpty())
      out << TUserMessage{Translate(QStringLiteral("Email User is required."))};
    else if (u.EPwd.trimmed().isEmpty())
      out << TUserMessage{Translate(QStringLiteral("Email Password is required."))};
  }
  return out;
}

// Finds the languages by the section headers, such as [3], in the language file. If the file can't
// be opened, the list is just English.
QStringList UserLanguageNames() {
  QList<int> numbers;
  QFile file(ProgramFolder() + QStringLiteral("Talmaro.mld"));
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    static const QRegularExpression header(QStringLiteral("^\\[(\\d+)\\]"));
    QTextStream in(&file);
    while (!in.atEnd()) {
      const auto m = header.match(in.readLine().trimmed());
      // toInt gives 0 for a number too large for an int, so the lower bound drops such a header as
      // well as [0].
      if (m.hasMatch() && m.captured(1).toInt() >= 1 && !numbers.contains(m.captured(1).toInt()))
        numbers << m.captured(1).toInt();
    }
  }
  // Language 1 is always listed, which also guarantees that numbers.last() below has an element to
  // return.
  if (!numbers.contains(1)) numbers << 1;
  // Sorted so that the last element is the highest number, which sets the length of the list.
  std::sort(numbers.begin(), numbers.end());
  // The list is numbered from 1 without gaps: a user's IdLanguage is its
  // position plus 1.
  QStringList names;
  // Headers [1] and [3] give "English", "Language 2" and "Language 3": the gap is filled so that
  // number 3 stays at position 2.
  for (int n = 1; n <= numbers.last(); ++n)
    names << (n == 1 ? QStringLiteral("English") : QStringLiteral("Language %1").arg(n));
  return names;
}

// The reverse lookup, from the table's number to a name. With three names, 2 gives the second one,
// 7 gives "Language 7" although it isn't listed, and 0 or less gives an empty text.
QString UserLanguageName(int idLanguage, const QStringList& names) {
  if (idLanguage < 1) return QString();
  if (idLanguage <= names.size()) return names.at(idLanguage - 1);
  return QStringLiteral("Language %1").arg(idLanguage);
}

// --- password ---------------------------------------------------------------------------------------

TfmPassword::TfmPassword(int maxLength, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmPassword"));
  setWindowTitle(Translate(QStringLiteral("Set user password")));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* form = new QFormLayout(this);
  // One validator serves both fields and belongs to the dialog. The pattern also matches an empty
  // text.
  auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
  auto edit = [&](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(maxLength);
    e->setValidator(digits);
    return e;
  };
  edPass1 = edit("edPass1");
  edPass2 = edit("edPass2");
  form->addRow(Translate(QStringLiteral("Password:")), edPass1);
  form->addRow(Translate(QStringLiteral("Confirm Password:")), edPass2);
  form->addRow(new QLabel(Translate(QStringLiteral("Only accepts digits from 0 up to 9.")), this));
  form->addRow(new QLabel(Translate(QStringLiteral("PanelXY user only accepts digits from 1 up to 6.")), this));
  auto* buttons = new QHBoxLayout();
  BitBtn1 = new QPushButton(Translate(QStringLiteral("OK")), this);
  BitBtn2 = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  BitBtn1->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  form->addRow(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, &TfmPassword::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(SizeForTitle(*this));
}

// When the two entries differ, the dialog stays open with both texts in place, so accept is
// reached only with equal ones.
void TfmPassword::BitBtn1Click() {
  if (edPass1->text() != edPass2->text()) {
    MessageDlg(Translate(QStringLiteral("Passwords are different! Please type password again!")), MsgDlgType::Error,
               mbOK);
    return;
  }
  accept();
}

// Blocks until the dialog is closed. On OK the password is handed back as typed, not scrambled; on
// Cancel the caller's string is cleared, so an old value kept in it is lost and the result must be
// checked.
bool AskPassword(QString& password, int maxLength) {
  TfmPassword dialog(maxLength);
  if (dialog.exec() == QDialog::Accepted) {
    password = dialog.edPass1->text();
    return true;
  }
  password.clear();
  return false;
}

// --- user -------------------------------------------------------------------------------------------------

TfmUserSetup::TfmUserSetup(QSqlTableModel& users, int row, bool isNew, QWidget* parent)
    : QDialog(parent), users_(users), row_(row), isNew_(isNew) {
  // The row must already be in the model, for a new user too: Store writes to it by its index and
  // inserts none. The dialog keeps a reference to the model, which must therefore outlive it.
  setObjectName(QStringLiteral("fmUserSetup"));
  setWindowTitle(isNew ? Translate(QStringLiteral("New User")) : Translate(QStringLiteral("Edit User")));
  const QSqlRecord r = users_.record(row_);
  auto* layout = new QVBoxLayout(this);
  lbHeader = new QLabel(this);
  QFont bold = lbHeader->font();
  bold.setBold(true);
  lbHeader->setFont(bold);
  lbHeader->setText(Translate(QStringLiteral("User")) + QStringLiteral(": ") +
                    (isNew ? QStringLiteral("[New User]") : r.value(QStringLiteral("UserName")).toString()));
  layout->addWidget(lbHeader);
  pages = new QTabWidget(this);
  layout->addWidget(pages, 1);

  auto* data = new QWidget(pages);
  auto* dataForm = new QFormLayout(data);
  edUserName = new QLineEdit(r.value(QStringLiteral("UserName")).toString(), data);
  edUserName->setMaxLength(30);
  GiveFieldWidth(*edUserName);
  edDescription = new QLineEdit(r.value(QStringLiteral("Description")).toString(), data);
  edDescription->setMaxLength(30);
  GiveFieldWidth(*edDescription);
  edPassword = new QLineEdit(data);
  // The password is set with the button beside it, never typed here.
  ShowReadOnly(*edPassword);
  edPassword->setEchoMode(QLineEdit::Password);
  // Holds the password in its stored form, not the digits once typed. An empty password is stored
  // as one blank; trimming makes the field empty again, and Store turns that back into the blank.
  if (!isNew) edPassword->setText(r.value(QStringLiteral("Password")).toString().trimmed());
  sbPassword = new QToolButton(data);
  sbPassword->setText(QStringLiteral("..."));
  auto* passwordRow = new QHBoxLayout();
  passwordRow->addWidget(edPassword, 1);
  passwordRow->addWidget(sbPassword);
  cbLanguage = new QComboBox(data);
  cbLanguage->addItems(UserLanguageNames());
  if (isNew) {
    cbLanguage->setCurrentIndex(0);
  } else {
    const int language = r.value(QStringLiteral("IdLanguage")).toInt();
    // The table counts from 1 and the box from 0, so IdLanguage 2 selects index 1, and Store adds
    // the 1 again. A null, zero or unknown number selects nothing (-1), which the validation
    // refuses until a language is picked.
    cbLanguage->setCurrentIndex(language > 0 && language <= cbLanguage->count() ? language - 1 : -1);
  }
  dataForm->addRow(Translate(QStringLiteral("User Name")), edUserName);
  dataForm->addRow(Translate(QStringLiteral("Description")), edDescription);
  dataForm->addRow(Translate(QStringLiteral("Password")), passwordRow);
  dataForm->addRow(Translate(QStringLiteral("Language")), cbLanguage);
  pages->addTab(data, Translate(QStringLiteral("Data")));

  auto* mail = new QWidget(pages);
  auto* mailForm = new QFormLayout(mail);
  edDestEmail = new QLineEdit(r.value(QStringLiteral("DESTEMAIL")).toString(), mail);
  edDestEmail->setMaxLength(40);
  edHost = new QLineEdit(r.value(QStringLiteral("HOST")).toString(), mail);
  edEUser = new QLineEdit(r.value(QStringLiteral("EUSER")).toString(), mail);
  edEPwd = new QLineEdit(r.value(QStringLiteral("EPWD")).toString(), mail);
  edEPwd->setEchoMode(QLineEdit::Password);
  edEPwd->setMaxLength(20);
  mailForm->addRow(Translate(QStringLiteral("Destination\nEmail")), edDestEmail);
  mailForm->addRow(Translate(QStringLiteral("Host")), edHost);
  mailForm->addRow(Translate(QStringLiteral("User")), edEUser);
  mailForm->addRow(Translate(QStringLiteral("Password")), edEPwd);
  pages->addTab(mail, Translate(QStringLiteral("Email")));

  auto* buttons = new QHBoxLayout();
  bbOK = new QPushButton(Translate(QStringLiteral("OK")), this);
  bbCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  buttons->addStretch(1);
  buttons->addWidget(bbOK);
  buttons->addWidget(bbCancel);
  layout->addLayout(buttons);
  connect(sbPassword, &QToolButton::clicked, this, &TfmUserSetup::sbPasswordClick);
  connect(bbOK, &QPushButton::clicked, this, &TfmUserSetup::bbOKClick);
  // Cancel needs no undo of the fields, because none of them has been written to the model yet. A
  // row added for a new user is left to the caller.
  connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
  edUserName->setFocus();
  resize(SizeForTitle(*this));
}

// The values are matched by position. Most are strings, so two in the wrong order would compile
// without complaint. The texts are passed as typed; the checks trim only their own copies.
TUserFields TfmUserSetup::Fields() const {
  return {edUserName->text(), edDescription->text(), cbLanguage->currentIndex(), edDestEmail->text(), edHost->text(),
          edEUser->text(),    edEPwd->text()};
}

// Shows the messages one after another, each waiting for its answer, and succeeds only if there
// were none.
bool TfmUserSetup::ValidateUser() {
  const QList<TUserMessage> messages = UserValidationMessages(Fields());
  for (const TUserMessage& m : messages) MessageDlg(m.Text, m.Type, m.Buttons);
  return messages.isEmpty();
}

// Cancel keeps the password the field had. A new one is scrambled at once, so the field holds the
// stored form in both cases, and it reaches the table only with OK.
void TfmUserSetup::sbPasswordClick() {
  QString password;
  if (!AskPassword(password, 20)) return;
  edPassword->setText(ScramblePassword(password.trimmed()));
}

// Validation comes first because Store creates an access profile for a new user. If storing fails,
// the dialog stays open with its entries.
void TfmUserSetup::bbOKClick() {
  if (!ValidateUser()) return;
  if (Store()) accept();
}

bool TfmUserSetup::Store() {
  // The model's own connection, so that the profile is created in the database the user row
  // belongs to.
  const QSqlDatabase db = users_.database();
  // The profile has to be inserted before the row is submitted, since the row carries the value
  // that InsertOwnAccessProfile returns.
  if (isNew_) {
    // Every user owns its access profile.
    users_.setData(users_.index(row_, users_.fieldIndex(QStringLiteral("IdAccessProfile"))),
                   InsertOwnAccessProfile(db));
  }
  // Writes without comparing. A field that the table doesn't have gives column -1 and is skipped.
  auto set = [&](const char* field, const QVariant& value) {
    const int column = users_.fieldIndex(QString::fromLatin1(field));
    if (column >= 0) users_.setData(users_.index(row_, column), value);
  };
  // The text fields edit the row as they are typed in: one left as it was
  // is not written (an empty mail field stays empty, not blank).
  auto typed = [&](const char* field, const QLineEdit* edit) {
    const int column = users_.fieldIndex(QString::fromLatin1(field));
    // A null reads as an empty string here, so a null HOST beside an empty edit counts as
    // unchanged and stays null.
    if (column >= 0 && users_.data(users_.index(row_, column)).toString() != edit->text())
      users_.setData(users_.index(row_, column), edit->text());
  };
  typed("UserName", edUserName);
  typed("Description", edDescription);
  set("IdLanguage", cbLanguage->currentIndex() + 1);
  set("Password", edPassword->text().trimmed().isEmpty() ? QStringLiteral(" ") : edPassword->text());
  typed("DESTEMAIL", edDestEmail);
  typed("HOST", edHost);
  typed("EUSER", edEUser);
  typed("EPWD", edEPwd);
  // submitAll sends all pending changes of the model, so edits waiting in other rows would be
  // stored along with this user.
  if (!users_.submitAll()) {
    qCWarning(lcSetup) << "the user was not stored:" << users_.lastError().text();
    // The database's own error text is shown untranslated, and false keeps the dialog open for
    // another try.
    MessageDlg(users_.lastError().text(), MsgDlgType::Error, mbOK);
    return false;
  }
  return true;
}

}  // namespace talmaro
