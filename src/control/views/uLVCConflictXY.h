#pragma once
// "Conflict Resolution XY View": the modal window in which the operator
// decides whether a salvo that collides with the matrix runs anyway. The
// crosspoints of the salvo (the conflict table the live model filled) are
// drawn on a crosspoint grid in preview colours, green to connect and red
// to disconnect, with conflict and protect marks; a click on one of them
// explains it in the detail panel. Only "Execute" (confirmed) and "Cancel
// Salvo take" end the window.
//
// TConflictXYLogic holds the rules (headers, cell states, the detail of a
// pair) so that they are tested without the window.

#include <QDialog>
#include <QString>
#include <utility>
#include <vector>

#include "control/core/LVCStatusTables.h"
#include "control/core/SalvoConflict.h"
#include "ui/zolXY.h"

class QLabel;
class QToolButton;
class QWidget;

namespace talmaro {

// What the detail panel shows for one pair.
struct TConflictDetail {
  // The pair is a crosspoint of the salvo; the panel is shown.
  bool Found = false;
  QString InputName;
  QString OutputName;
  // "Conflict" shown, else "Correct".
  bool Conflict = false;
  bool SalvoConnectEnabled = false;
  QString SalvoConnectCaption;
  bool SalvoProtectVisible = false;
  bool SalvoProtectEnabled = false;
  QString SalvoProtectCaption;
  bool StatusConnectEnabled = false;
  QString StatusConnectCaption;
  bool StatusProtectEnabled = false;
  QString StatusProtectCaption;
  // The conflict text of the table's current row.
  QString ProblemDesc;
};

class TConflictXYLogic {
 public:
  using TLine = std::pair<int, QString>;  // hardware id, name

  // UserPriority: the operator's operate priority, shown on the salvo's
  // buttons when the salvo does not connect (protect).
  TConflictXYLogic(const TMemTable<TSalvoConflictRow>& table, int userPriority);

  // "SALVO: " and the salvo's name (of the first row).
  QString Title() const;
  // The distinct inputs and outputs, each in the order of its first row.
  const std::vector<TLine>& Inputs() const { return inputs_; }
  const std::vector<TLine>& Outputs() const { return outputs_; }
  // The row of the pair; -1 when the salvo does not hold it.
  int Locate(int input, int output) const;
  // The detail panel of a pair. A pair of the salvo becomes the current
  // row; the description is always that of the current row.
  TConflictDetail Detail(int input, int output);

  // Sizes the grid, fills its headers and marks the salvo's crosspoints in
  // preview colours.
  void Fill(TzolXY& grid);

 private:
  const TMemTable<TSalvoConflictRow>& table_;
  int userPriority_;
  std::vector<TLine> inputs_;
  std::vector<TLine> outputs_;
  // The table's current row (the last one once the grid is filled).
  int current_ = -1;
};

class TfmConflictXY : public QDialog {
  Q_OBJECT
 public:
  // The result is mrOk to execute the salvo, mrAbort to drop it.
  TfmConflictXY(QWidget* owner, const TMemTable<TSalvoConflictRow>& conflicts, int userPriority);

  TConflictXYLogic& Logic() { return logic_; }

  TzolXY* zolXY = nullptr;
  QLabel* panTitle = nullptr;
  QToolButton* sbExecute = nullptr;
  QToolButton* sbCancelSalvo = nullptr;
  QToolButton* sbExecIgnoreConflict = nullptr;
  QWidget* panResolution = nullptr;
  QLabel* lbInput = nullptr;
  QLabel* lbOutput = nullptr;
  QToolButton* sbSalvoConnect = nullptr;
  QToolButton* sbSalvoProtect = nullptr;
  QToolButton* sbStatusConnect = nullptr;
  QToolButton* sbStatusProtect = nullptr;
  QLabel* lbCorrect = nullptr;
  QLabel* lbConflict = nullptr;
  QLabel* lbProblemDesc = nullptr;

  // "Execute": asks "Execute?"; Yes closes the window with OK.
  void sbExecuteClick();
  // "Cancel Salvo take": closes the window with Abort.
  void sbCancelSalvoClick();
  // A click on a cell of the grid: the detail panel of its pair.
  void zolXYCellClick(TCellStatus cell);
  // The detail panel for a pair of hardware ids.
  void ShowDetail(int input, int output);

  void done(int result) override;
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TConflictXYLogic logic_;
};

}  // namespace talmaro
