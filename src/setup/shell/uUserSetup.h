#pragma once
// The user dialog of the security editor ("New User" / "Edit User"), its
// password dialog ("Set user password": digits only, at most MaxLength),
// and the checks of a user before it is stored.

#include <QDialog>
#include <QList>
#include <QString>

#include "platform/DialogService.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlTableModel;
class QTabWidget;
class QToolButton;

namespace talmaro {

// The fields of a user as the dialog holds them.
struct TUserFields {
  QString UserName, Description;
  // Position in the language list, -1 when none is chosen.
  int Language = -1;
  QString DestEmail, Host, EUser, EPwd;
};

// One message of the user checks.
struct TUserMessage {
  QString Text;
  MsgDlgType Type = MsgDlgType::Information;
  MsgDlgButtons Buttons = mbOK;
  bool operator==(const TUserMessage&) const = default;
};

// The checks in their order: name, description, language; then, whatever
// came before, the e-mail fields when an address is given. Valid only when
// the list is empty.
QList<TUserMessage> UserValidationMessages(const TUserFields& user);

// The languages a user may choose: from number 1 on, the languages the
// dictionary beside the program holds (at least language 1).
QStringList UserLanguageNames();
// The name of a user's IdLanguage among Names (UserLanguageNames): empty
// for none (0 or less), "Language N" beyond the dictionary's list.
QString UserLanguageName(int idLanguage, const QStringList& names);

// The password dialog.
class TfmPassword : public QDialog {
  Q_OBJECT
 public:
  explicit TfmPassword(int maxLength, QWidget* parent = nullptr);
  QLineEdit* edPass1 = nullptr;
  QLineEdit* edPass2 = nullptr;
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn2 = nullptr;  // Cancel
  // OK: the two texts must agree.
  void BitBtn1Click();
};

// True and the first text when the dialog ended with OK; false and an
// empty text otherwise.
bool AskPassword(QString& password, int maxLength);

class TfmUserSetup : public QDialog {
  Q_OBJECT
 public:
  // Edits row Row of the users table (a new row for a new user).
  TfmUserSetup(QSqlTableModel& users, int row, bool isNew, QWidget* parent = nullptr);

  QTabWidget* pages = nullptr;
  QLabel* lbHeader = nullptr;
  QLineEdit* edUserName = nullptr;
  QLineEdit* edDescription = nullptr;
  QLineEdit* edPassword = nullptr;  // the stored, scrambled form; read-only
  QToolButton* sbPassword = nullptr;
  QComboBox* cbLanguage = nullptr;
  QLineEdit* edDestEmail = nullptr;
  QLineEdit* edHost = nullptr;
  QLineEdit* edEUser = nullptr;
  QLineEdit* edEPwd = nullptr;
  QPushButton* bbOK = nullptr;
  QPushButton* bbCancel = nullptr;

  TUserFields Fields() const;
  // Shows the messages of the checks; true when the user may be stored.
  bool ValidateUser();
  void sbPasswordClick();
  // OK: the checks, then the row written (a new user gets its own access
  // profile first). Stays open when a check fails.
  void bbOKClick();

 private:
  bool Store();

  QSqlTableModel& users_;
  int row_;
  bool isNew_;
};

}  // namespace talmaro
