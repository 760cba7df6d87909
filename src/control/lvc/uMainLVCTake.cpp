// The connection panel's buttons: take and release of a logic pair (decided
// by TLogicTake), salvos with their conflict check, macros, and the buttons
// enabled by the user's priority.

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "common/udmResources.h"
#include "control/core/LogicTake.h"
#include "control/core/SalvoConflict.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/uMainLVC.h"
#include "control/views/uLVCConflictXY.h"
#include "control/views/uLVCPickers.h"
#include "database/udmBook.h"
#include "database/udmSecurity.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmSecurityWidgets.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// The hourglass while an action runs; with Reset, the connection options go
// back to their first entries afterwards, however the take or release ended
// (refused by the priorities or protections included), except when the
// link was down (Done): then nothing was tried, and what the operator typed
// and chose stays for the next try.
class TActionScope {
 public:
  TActionScope(TfmMainLVC& window, bool reset) : window_(window), reset_(reset) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TActionScope() {
    QApplication::restoreOverrideCursor();
    if (reset_ && done_) window_.ResetConnectionOptions();
  }
  TTakeResult Done(TTakeResult result) {
    done_ = result != TTakeResult::NotConnected;
    return result;
  }

 private:
  TfmMainLVC& window_;
  bool reset_;
  bool done_ = true;
};

// The id behind the selected entry of a line, macro or type combo.
int SelectedId(const QComboBox* combo) {
  const QVariant data = combo->currentData();
  return data.canConvert<TObjectID>() ? data.value<TObjectID>().Id : 0;
}

}  // namespace

// --- logic lines -----------------------------------------------------------------------------

void TfmMainLVC::actLogicLineConnectExecute() {
  if (!session_->Take || cbInput->currentIndex() < 0 || cbOutput->currentIndex() < 0) return;
  TActionScope scope(*this, true);
  TCrosspointInfo info;
  info.Colour = cbColor->currentData().toUInt();
  info.Comment = meComment->toPlainText();
  info.ConnectionType = cbConnType->currentIndex() >= 0 ? SelectedId(cbConnType) : 0;
  info.UserId = UserId;
  const TTakeOptions options{sbProtect->isChecked(), sbUnprotect->isChecked(), sbOverride->isChecked()};
  ShowTakeResult(
      scope.Done(session_->Take->Take(SelectedId(cbInput), SelectedId(cbOutput), GetUserPriority(), options, info)));
}

void TfmMainLVC::actLogicLineDisConnectExecute() {
  if (!session_->Take || cbInput->currentIndex() < 0 || cbOutput->currentIndex() < 0) return;
  TActionScope scope(*this, true);
  const TTakeOptions options{sbProtect->isChecked(), sbUnprotect->isChecked(), sbOverride->isChecked()};
  ShowTakeResult(
      scope.Done(session_->Take->Release(SelectedId(cbInput), SelectedId(cbOutput), GetUserPriority(), options)));
}

void TfmMainLVC::ShowTakeResult(TTakeResult result) {
  // The protection warning as ever; the mixing rule ends a take without a
  // word. A link that is down said so itself in the status bar as it
  // refused (once a press: the bar counts each one).
  if (result != TTakeResult::NotConnected) barModel_->ShowMessage(QString());
  if (result == TTakeResult::Refused) MessageDlg(TLogicTake::RefusalText(), MsgDlgType::Warning, mbOK);
}

void TfmMainLVC::SendPendingProtect(int input, int output) {
  if (session_->Take) session_->Take->SendPendingProtect(input, output);
}

void TfmMainLVC::ResetConnectionOptions() {
  if (cbConnType->count() > 0) cbConnType->setCurrentIndex(0);
  cbColor->setCurrentIndex(0);
  meComment->clear();
}

// --- salvos and macros ----------------------------------------------------------------------------

void TfmMainLVC::actSalvoConnectExecute() {
  if (cbSalvo->currentIndex() < 0) return;
  TActionScope scope(*this, false);
  ExecuteSalvo(cbSalvo->currentData().value<TSalvoAction>().TakeId, false, sbSalvoOverride->isChecked());
}

void TfmMainLVC::actSalvoDisConnectExecute() {
  if (cbSalvo->currentIndex() < 0) return;
  TActionScope scope(*this, false);
  ExecuteSalvo(cbSalvo->currentData().value<TSalvoAction>().ReleaseId, true, sbSalvoOverride->isChecked());
}

void TfmMainLVC::sbMacroExecuteClick() {
  if (cbMacro->currentIndex() < 0) return;
  TActionScope scope(*this, false);
  ExecuteMacro(SelectedId(cbMacro), sbMacroOverride->isChecked());
}

bool TfmMainLVC::ExecuteSalvo(int actionId, bool release, bool override) {
  if (!session_->Live) return false;
  // With the link down nothing is asked or checked: the status bar says why.
  if (session_->Live->RefusesCommand(release ? "the salvo's release" : "the salvo's take")) return false;
  const QString column = release ? QStringLiteral("IdHwActionRelease") : QStringLiteral("IdHwActionTake");
  if (session_->Book() && session_->Book()->GetAskConfirmation(actionId, QStringLiteral("Salvos"), column) &&
      MessageDlg(Translate(QStringLiteral("This salvo is marked as critical! Really execute?")), MsgDlgType::Warning,
                 mbYesNoCancel, mbNo) != mrYes)
    return false;
  if (session_->Live->CheckSalvoConflict(actionId, GetUserPriority(), override, release) > 0) {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    TfmConflictXY window(this, session_->Conflicts->rxConflict(), GetUserPriority());
    const int result = window.exec();
    QApplication::restoreOverrideCursor();
    if (result != mrOk) return false;
  }
  session_->Live->SendExec(actionId, override);
  barModel_->ShowMessage(QString());
  return true;
}

bool TfmMainLVC::ExecuteMacro(int hwActionId, bool override) {
  if (!session_->Live) return false;
  if (session_->Live->RefusesCommand("the macro")) return false;
  if (session_->Book() &&
      session_->Book()->GetAskConfirmation(hwActionId, QStringLiteral("Macros"), QStringLiteral("IdHwAction")) &&
      MessageDlg(Translate(QStringLiteral("This button is marked as critical! Really execute?")), MsgDlgType::Warning,
                 mbYesNoCancel, mbNo) != mrYes)
    return false;
  session_->Live->SendExec(hwActionId, override);
  barModel_->ShowMessage(QString());
  return true;
}

// --- buttons by priority -----------------------------------------------------------------------------

void TfmMainLVC::Priority() {
  if (session_->Security) EnableByPriority(*session_->Security, btTake, btRelease, cbOutput, cbInput);
}

void TfmMainLVC::cbSalvoChange() {
  if (!session_->Security) return;
  EnableByPriority(*session_->Security, btSalvoTake, btSalvoRelease, nullptr, cbSalvo);
  sbSalvoOverride->setEnabled(btSalvoTake->isEnabledTo(this));
}

void TfmMainLVC::cbMacroChange() {
  if (!session_->Security) return;
  EnableByPriority(*session_->Security, sbMacroExecute, nullptr, nullptr, cbMacro);
  sbMacroOverride->setEnabled(sbMacroExecute->isEnabledTo(this));
}

}  // namespace talmaro
