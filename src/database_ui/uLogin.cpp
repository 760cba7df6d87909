/*
 * Decides who is logged on, either from the Windows account at start-up or through a modal name
 * and password dialog. TLogon holds the decisions and settings, while TfmLogon only collects input
 * and calls back into the TLogon it was given, which must outlive it. LogonUser is the entry point
 * and answers the accepted name or an empty string. The program should set CloseSplash before
 * calling it, since both paths use it.
 */
#include "database_ui/uLogin.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmSecurity.h"
#include "platform/DialogService.h"
#include "ui/TitleFit.h"

namespace talmaro {

// ---------------------------------------------------------------------------
// TLogon

TLogon::TLogon(TdmSecurity* security) : security_(security) {
  // quit has no effect before the event loop runs, and a logon can come earlier than that. The
  // zero timer delays the call until the loop is running.
  RequestTerminate = [] {
    if (QCoreApplication::instance())
      QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
  };
}

TdmSecurity* TLogon::Security() const { return security_; }

QString TLogon::LastUser() { return ReadSetting(Ini, ini::SecurityLastUser); }

bool TLogon::Logon(const QString& userName, const QString& password) {
  TdmSecurity* security = Security();
  // A missing security module ends in the same refusal and message as a wrong name or password.
  // Only an accepted name replaces the remembered one.
  if (security && security->CheckLogon(userName, password)) {
    WriteSetting(Ini, ini::SecurityLastUser, userName);
    return true;
  }
  MessageDlg(Translate(QStringLiteral("Invalid password or username! Cannot login to Talmaro System!")),
             MsgDlgType::Error, mbCancel);
  return false;
}

QString TLogon::LogonUser(bool startUp) {
  const QString account = TdmSecurity::GetWindowsUserName();
  TdmSecurity* security = Security();
  // Only the start-up logon may skip the dialog; a later call, such as one to change the user,
  // goes straight to it.
  if (startUp && security && !account.isEmpty() && security->UserExists(account)) {
    if (CloseSplash) CloseSplash();
    return account;
  }
  TfmLogon dialog(*this);
  if (dialog.exec() == QDialog::Accepted) return dialog.edUser->text();
  if (startUp) {
    // Set before the callback and even when there is none, so the caller can tell this cancel from
    // others and stop its start-up.
    TerminateRequested = true;
    if (RequestTerminate) RequestTerminate();
  }
  return QString();
}

// ---------------------------------------------------------------------------
// TfmLogon

TfmLogon::TfmLogon(TLogon& logon, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      logon_(logon) {
  setWindowTitle(Translate(QStringLiteral("Log on Talmaro")));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(Translate(QStringLiteral("User:")), this), 0, 0);
  edUser = new QLineEdit(this);
  edUser->setObjectName(QStringLiteral("edUser"));
  grid->addWidget(edUser, 0, 1);
  grid->addWidget(new QLabel(Translate(QStringLiteral("Password:")), this), 1, 0);
  edPassword = new QLineEdit(this);
  edPassword->setObjectName(QStringLiteral("edPassword"));
  edPassword->setEchoMode(QLineEdit::Password);
  grid->addWidget(edPassword, 1, 1);
  auto* buttons = new QHBoxLayout;
  bbOk = new QPushButton(Translate(QStringLiteral("Logon")), this);
  bbOk->setObjectName(QStringLiteral("bbOk"));
  SpeedButton2 = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  // Enter is handled by the edits themselves, so that it runs the logon
  // exactly once.
  bbOk->setAutoDefault(false);
  SpeedButton2->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(bbOk);
  buttons->addWidget(SpeedButton2);
  grid->addLayout(buttons, 2, 0, 1, 2);
  connect(bbOk, &QPushButton::clicked, this, &TfmLogon::bbOkClick);
  connect(SpeedButton2, &QPushButton::clicked, this, &TfmLogon::SpeedButton2Click);
  connect(edUser, &QLineEdit::returnPressed, this, &TfmLogon::bbOkClick);
  connect(edPassword, &QLineEdit::returnPressed, this, &TfmLogon::bbOkClick);
  edUser->setText(logon_.LastUser());
  // The name is already filled in, so the user normally has only the password to type.
  edPassword->setFocus();
  resize(SizeForTitle(*this));
  // The logon opens in the middle of the screen, whatever window asks.
  SetOpensAt(*this, TOpensAt::Screen);
}

void TfmLogon::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs at each show of the dialog, so CloseSplash must bear being called more than once.
  if (logon_.CloseSplash) logon_.CloseSplash();
  edPassword->setFocus();
}

void TfmLogon::bbOkClick() {
  // The disabled button serves as a lock. Enter in an edit calls this method directly, not through
  // the button, and could otherwise start a second logon while the first one's message box is
  // open.
  if (!bbOk->isEnabled()) return;
  bbOk->setEnabled(false);
  bool accepted = false;
  try {
    accepted = logon_.Logon(edUser->text(), edPassword->text());
  } catch (const EDatabaseError& e) {
    // A database error counts as a refusal: accepted stays false, and the dialog remains open for
    // another try.
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  // Enabled again on success and failure alike, as otherwise the check at the top would block
  // every later attempt.
  bbOk->setEnabled(true);
  if (accepted) accept();
}

void TfmLogon::SpeedButton2Click() { reject(); }

}  // namespace talmaro
