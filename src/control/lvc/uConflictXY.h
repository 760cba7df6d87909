#pragma once
// The salvo-conflict window: the crosspoints of a salvo that collide with
// what the matrix holds now, each with the reason, and the operator's
// choice to run the salvo anyway ("Execute", after "Execute?") or to drop
// it ("Cancel Salvo take").

#include <QDialog>

#include "control/core/LVCStatusTables.h"
#include "control/core/SalvoConflict.h"

class QPushButton;
class QTableWidget;

namespace talmaro {

class TfmConflictXY : public QDialog {
  Q_OBJECT
 public:
  // Lists the rows of the conflict table; the result is mrOk to execute,
  // mrAbort to cancel.
  TfmConflictXY(QWidget* owner, const TMemTable<TSalvoConflictRow>& conflicts);

  QTableWidget* grConflicts = nullptr;
  QPushButton* btExecute = nullptr;
  QPushButton* btCancel = nullptr;

  // "Execute": asks "Execute?"; on Yes the window closes with OK.
  void btExecuteClick();
  // "Cancel Salvo take": closes with Abort.
  void btCancelClick();
};

}  // namespace talmaro
