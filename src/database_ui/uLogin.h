#pragma once
// The logon of both programs: LogonUser either accepts the login name of the
// account that runs the program, without a password, when exactly one user
// entitled to log on has that name, or shows the logon dialog, which checks
// a typed name and password against the Users table. The checks are those
// of the security module; the last accepted name is kept in the program's
// settings ([SECURITY] LastUser) and offered the next time.

#include <QDialog>
#include <QString>
#include <functional>

#include "common/cdsIni.h"

class QLineEdit;
class QPushButton;

namespace talmaro {

class TdmSecurity;

// The logic of the logon, apart from its window.
class TLogon {
 public:
  // Checks through Security, the program's security module; with none,
  // nobody is accepted.
  explicit TLogon(TdmSecurity* security);

  // The settings of the program (the dialog's own store).
  TdsIni Ini;
  // Asked when the start-up logon is cancelled; the default asks the
  // application to end once control returns to its event loop.
  std::function<void()> RequestTerminate;
  // Set once the termination was asked for.
  bool TerminateRequested = false;
  // Closes the start-up's splash window as the dialog shows, or before the
  // automatic logon answers; set by the program that shows one.
  std::function<void()> CloseSplash;

  // The name the dialog offers first: the last accepted one ("Admin" at the
  // first start).
  QString LastUser();
  // The dialog's "Logon": true, and the name remembered, when the security
  // module accepts name and password; otherwise says so and answers false.
  bool Logon(const QString& userName, const QString& password);
  // The whole logon: at start-up the account's own name when the security
  // module accepts it for the automatic logon (CloseSplash is called
  // first), else the dialog. Answers the accepted name, empty when the
  // dialog was cancelled (at start-up the application is then asked to end).
  QString LogonUser(bool startUp);

  TdmSecurity* Security() const;

 private:
  TdmSecurity* security_;
};

// The logon dialog ("Log on Talmaro").
class TfmLogon : public QDialog {
  Q_OBJECT
 public:
  explicit TfmLogon(TLogon& logon, QWidget* parent = nullptr);

  QLineEdit* edUser = nullptr;
  QLineEdit* edPassword = nullptr;
  QPushButton* bbOk = nullptr;
  QPushButton* SpeedButton2 = nullptr;

  // "Logon": closes with OK when the logon is accepted, else stays open.
  void bbOkClick();
  // "Cancel".
  void SpeedButton2Click();

 protected:
  // Activation: the splash window goes away; the password has the focus.
  void showEvent(QShowEvent* event) override;

 private:
  TLogon& logon_;
};

}  // namespace talmaro
