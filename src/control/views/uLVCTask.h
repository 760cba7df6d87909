#pragma once
// The task editor ("Task"): the modal dialog in which an operator defines
// or changes one controller task: its action (a crosspoint with its connect
// and protect senses, a salvo take or release, a macro, or, for a task that
// carries one, a GPO action), its action time, its conflict rule and its
// priority. It edits the task in place and sends nothing; the schedule view
// sends the result.
//
// What a task shows and what the entries make of it live in TTaskEntries
// and its routines, which a test drives without the dialog.

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QTime>
#include <memory>

#include "common/Tasks.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;

namespace talmaro {

class TLvcSession;
class TdmLVCSchedule;

// The pages of the action.
enum TTaskPage : int { tpCrosspoint = 0, tpSalvo = 1, tpMacro = 2, tpGpo = 3 };

// The entries of the dialog, independent of its controls.
struct TTaskEntries {
  int Page = tpCrosspoint;
  // Crosspoint: logic lines (0: none chosen) and the Connected and Protect
  // values 0, 1, 2.
  int InputLine = 0;
  int OutputLine = 0;
  int CrossAction = 1;  // Connect
  int Protect = 2;      // No Change
  // Salvo: the take action of the chosen salvo (0: none); loading gives the
  // task's action, which names the take or, for a release, the take + 1.
  int SalvoGroup = -1;
  int SalvoAction = 0;
  bool SalvoRelease = false;
  // Macro: its hardware action (0: none).
  int MacroGroup = -1;
  int MacroAction = 0;
  // GPO: the GPIO resource (-1: none) and the action's values.
  int GpoResource = -1;
  int Activation = 0;
  int Duration = 0;
  int GpoState = 0;
  QDate StartDate;
  QTime StartTime;
  QDateTime Expected;
  int Conflict = 1;  // Cancel
  int Priority = 1;
  int MaxPriority = 31;
};

// The entries of a task: priority capped at the user's, the page and
// selection by the task's action (FindHwAction, else the action text), the
// dates and the conflict rule. Database errors pass to the caller.
TTaskEntries LoadTaskEntries(TTask& task, TdmLVCSchedule& data, int userPriority);
// The GPO values of a GPO action text (00, GPO id, mode, duration word,
// state); false when the text is no GPO text.
bool LoadGpoEntries(QByteArrayView text, TdmLVCSchedule& data, TTaskEntries& entries);
// Empty when the entries may be saved, else the message to show: "You must
// indicate all data!" or "You must indicate date!".
QString ValidateTaskEntries(const TTaskEntries& entries);
// Writes valid entries into the task (priority, expected stamp, start,
// conflict rule and the action of the page; a GPO action stays as loaded).
void SaveTaskEntries(const TTaskEntries& entries, TTask& task, TdmLVCSchedule& data);
// The user's operate priority, at least 1.
int UserOperatePriority(const TLvcSession& session);

class TfmLVCTask : public QDialog {
  Q_OBJECT
 public:
  // Fills the combos (each in its own guard) and loads the task.
  TfmLVCTask(TLvcSession& session, TTask& task, QWidget* parent = nullptr);
  ~TfmLVCTask() override;

  // The entries as the controls show them, and back.
  TTaskEntries Entries() const;
  void ShowEntries(const TTaskEntries& entries);
  // Validates and, when valid, saves into the task and closes with OK;
  // otherwise shows the message and stays open. Answers whether it closed.
  bool TryAccept();
  // The message of the last refused OK (tests read it).
  QString LastMessage;

  QButtonGroup* rgAction = nullptr;
  QStackedWidget* pgAction = nullptr;
  QComboBox *cbInputLineGroup = nullptr, *cbInputLogicline = nullptr;
  QComboBox *cbOutputLineGroup = nullptr, *cbOutputLogicline = nullptr;
  QButtonGroup *rgCrossAction = nullptr, *rgProt = nullptr;
  QComboBox *cbSalvoGroup = nullptr, *cbSalvo = nullptr;
  QButtonGroup* rgSalvoSense = nullptr;  // rbConnected 0, rbDisconnected 1
  QComboBox *cbMacroGroup = nullptr, *cbMacro = nullptr;
  QComboBox* cbGPO = nullptr;
  QButtonGroup *rgActivation = nullptr, *rgState = nullptr;
  QSpinBox* seDuration = nullptr;
  QDateEdit* dtpStartDate = nullptr;
  QTimeEdit* dtpStartTime = nullptr;
  QDateTimeEdit* deExpected = nullptr;
  QButtonGroup* rgConflict = nullptr;  // rbWait 0, rbCancel 1, rbOverwrite 2
  QSpinBox* spPriority = nullptr;
  QPushButton *btPri = nullptr, *bbOk = nullptr, *bbCancel = nullptr;

 private:
  void FillCombos();
  void RefillInputs();
  void RefillOutputs();
  void RefillSalvos();
  void RefillMacros();
  // Selects the first group of the group combo whose lines hold the item.
  void SelectLine(QComboBox* groupCombo, QComboBox* lineCombo, void (TfmLVCTask::*refill)(), int idLogicLine);

  TLvcSession& session_;
  TTask& task_;
  std::unique_ptr<TdmLVCSchedule> data_;
  int userPriority_ = 1;
};

// Edits a task in the dialog. With no task a new one is made into Created
// (number = the link's task count + 1, Origin 2, the user's priority, start
// and expected moment one hour from now). On OK a programmed task becomes
// user changed and the answer is true.
bool ShowTaskEditor(TLvcSession& session, TTask* task, std::unique_ptr<TTask>* created, QWidget* parent = nullptr);

}  // namespace talmaro
