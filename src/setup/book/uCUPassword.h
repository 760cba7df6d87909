#pragma once
// "CU Password": the one password every control unit of the installation
// shares, kept in the kernel (MainData). Digits 1 to 8 only, at most 10.
// The password is a secret: it is never logged and the edit hides it.

#include <QDialog>
#include <QSqlDatabase>
#include <QString>

class QLineEdit;
class QPushButton;

namespace talmaro {

class TdmBook;

// Whether a text may be stored as the CU password (empty included).
bool ValidCUPassword(const QString& text);
// The stored password; empty when the kernel has none. Raises
// EDatabaseError.
QString ReadCUPassword(const QSqlDatabase& kernel);
// Stores it in the MainData row (made when the table has none). Raises
// EDatabaseError.
void WriteCUPassword(const QSqlDatabase& kernel, const QString& password);

class TfmCUPassword : public QDialog {
  Q_OBJECT
 public:
  // ReadOnly: nothing can be changed (the user may not edit the book).
  TfmCUPassword(TdmBook& book, bool readOnly, QWidget* parent = nullptr);

  QLineEdit* edPassword = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void OkClick();

  TdmBook& book_;
};

// Shows the CU password of the installation; true when it was written.
bool ShowCUPassword(TdmBook& book, bool readOnly, QWidget* parent = nullptr);

}  // namespace talmaro
