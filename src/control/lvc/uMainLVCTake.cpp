// The connection panel's buttons: take and release of a logic pair (decided
// by TLogicTake), salvos with their conflict check, macros, and the buttons
// enabled by the user's priority.

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "platform/DialogService.h"
#include "control/core/LogicTake.h"
#include "control/core/SalvoConflict.h"
#include "control/lvc/uConflictXY.h"
#include "control/core/uLVCPickers.h"
#include "control/lvc/uMainLVC.h"
#include "database/udmBook.h"
#include "control/core/udmLVCStatus.h"
#include "common/udmResources.h"
#include "database/udmSecurity.h"
#include "database/udmXYPanel.h"

namespace talmaro {

namespace {

// The hourglass while an action runs; with Reset, the connection options go
// back to their first entries afterwards, however the action ended.
class TActionScope {
 public:
  TActionScope(TfmMainLVC& window, bool reset) : window_(window), reset_(reset) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TActionScope() {
    QApplication::restoreOverrideCursor();
    if (reset_) window_.ResetConnectionOptions();
  }

 private:
  TfmMainLVC& window_;
  bool reset_;
};

// The id behind the selected entry of a line, macro or type combo.
int SelectedId(const QComboBox* combo) {
  const QVariant data = combo->currentData();
  return data.canConvert<TObjectID>() ? data.value<TObjectID>().Id : 0;
}

}  // namespace

// --- logic lines -----------------------------------------------------------------------------

void TfmMainLVC::actLogicLineConnectExecute() {
  if (!take_ || cbInput->currentIndex() < 0 || cbOutput->currentIndex() < 0) return;
  TActionScope scope(*this, true);
  TCrosspointInfo info;
  info.Colour = cbColor->currentData().toUInt();
  info.Comment = meComment->toPlainText();
  info.ConnectionType = cbConnType->currentIndex() >= 0 ? SelectedId(cbConnType) : 0;
  info.UserId = UserId;
  const TTakeOptions options{sbProtect->isChecked(), sbUnprotect->isChecked(), sbOverride->isChecked()};
  if (take_->Take(SelectedId(cbInput), SelectedId(cbOutput), GetUserPriority(), options, info) == TTakeResult::Refused)
    MessageDlg(TLogicTake::RefusalText(), MsgDlgType::Warning, mbOK);
}

void TfmMainLVC::actLogicLineDisConnectExecute() {
  if (!take_ || cbInput->currentIndex() < 0 || cbOutput->currentIndex() < 0) return;
  TActionScope scope(*this, true);
  const TTakeOptions options{sbProtect->isChecked(), sbUnprotect->isChecked(), sbOverride->isChecked()};
  if (take_->Release(SelectedId(cbInput), SelectedId(cbOutput), GetUserPriority(), options) == TTakeResult::Refused)
    MessageDlg(TLogicTake::RefusalText(), MsgDlgType::Warning, mbOK);
}

void TfmMainLVC::SendPendingProtect(int input, int output) {
  if (take_) take_->SendPendingProtect(input, output);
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
  if (!status_) return false;
  const QString column = release ? QStringLiteral("IdHwActionRelease") : QStringLiteral("IdHwActionTake");
  if (dmBook && dmBook->GetAskConfirmation(actionId, QStringLiteral("Salvos"), column) &&
      MessageDlg(Translate(QStringLiteral("This salvo is marked as critical! Really execute?")), MsgDlgType::Warning,
                 mbYesNoCancel) != mrYes)
    return false;
  if (status_->CheckSalvoConflict(actionId, GetUserPriority(), override, release) > 0) {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    TfmConflictXY window(this, conflicts_->rxConflict());
    const int result = window.exec();
    QApplication::restoreOverrideCursor();
    if (result != mrOk) return false;
  }
  status_->SendExec(actionId, override);
  return true;
}

bool TfmMainLVC::ExecuteMacro(int hwActionId, bool override) {
  if (!status_) return false;
  if (dmBook && dmBook->GetAskConfirmation(hwActionId, QStringLiteral("Macros"), QStringLiteral("IdHwAction")) &&
      MessageDlg(Translate(QStringLiteral("This button is marked as critical! Really execute?")), MsgDlgType::Warning,
                 mbYesNoCancel) != mrYes)
    return false;
  status_->SendExec(hwActionId, override);
  return true;
}

// --- buttons by priority -----------------------------------------------------------------------------

void TfmMainLVC::Priority() {
  if (security_) security_->EnableByPriority(btTake, btRelease, cbOutput, cbInput);
}

void TfmMainLVC::cbSalvoChange() {
  if (!security_) return;
  security_->EnableByPriority(btSalvoTake, btSalvoRelease, nullptr, cbSalvo);
  sbSalvoOverride->setEnabled(btSalvoTake->isEnabledTo(this));
}

void TfmMainLVC::cbMacroChange() {
  if (!security_) return;
  security_->EnableByPriority(sbMacroExecute, nullptr, nullptr, cbMacro);
  sbMacroOverride->setEnabled(sbMacroExecute->isEnabledTo(this));
}

}  // namespace talmaro
