#pragma once
// The macro editor "Book Macro": one macro of the open book with its name,
// description, confirmation flag, working groups and steps. The dialog edits
// a working copy (TBookMacroEdit) and writes it back in one transaction on
// OK, with the macro's hardware text rebuilt from its steps.

#include <QDialog>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "common/Layers.h"
#include "setup/book/BookEditCommon.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace talmaro {

class TBookDataSet;
class TdmBook;
class TdsIni;

// Step kinds, stored in IdMacroActionType.
enum TMacroStepKind { mskCrosspoint = 1, mskGPO = 2, mskMacro = 3, mskSalvo = 4 };

// The values of a step's controls.
struct TMacroStepValues {
  int Kind = mskCrosspoint;
  // Crosspoint: lines, action 0 disconnect / 1 connect / 2 no change,
  // protection 0 unprotect / 1 protect / 2 no change.
  int Input = -1;
  int Output = -1;
  int CrossAction = 1;
  int Protect = 2;
  // GPO: resource, state 0 off / 1 on, duration 0..1000, kind 0 level /
  // 1 pulse / 2 change.
  int Resource = -1;
  int State = 0;
  int Duration = 0;
  int Activation = 0;
  int Macro = -1;
  int Salvo = -1;
  bool Take = false;
  bool operator==(const TMacroStepValues&) const = default;
};

// The stored text of a step; empty when its selection is incomplete (a
// crosspoint needs both lines, the other kinds their item).
QString MacroStepData(const TMacroStepValues& values);
// The controls' values of a stored step; an unknown kind shows as a
// crosspoint, fields the text lacks keep their defaults (a missing action
// disconnects, a missing protection part is "no change").
TMacroStepValues ParseMacroStep(int kind, const QString& data);

struct TMacroStep {
  int Kind = mskCrosspoint;
  QString ActionData;
  int Order = 0;
};

// Where the hardware text finds the layer pairs of two lines and of a
// salvo's crosspoints.
struct THwMacroSources {
  std::function<std::unique_ptr<TLayerList>(int input, int output, int protect, bool on)> CrossLayers;
  std::function<std::unique_ptr<TLayerList>(int idSalvo)> SalvoContent;
};
// The hardware text of the steps in Order: every crosspoint record, then
// every protection record, then the data of steps of unknown kinds; at most
// 255 characters.
QString BuildHardwareMacro(const std::vector<TMacroStep>& steps, const THwMacroSources& sources);
// The sources of the open book.
THwMacroSources BookHwMacroSources(TdmBook& book);

// The working copy of one macro.
class TBookMacroEdit {
 public:
  // The macro Id of the book, or a new one for -1. Raises EBookError when
  // the stored macro does not exist.
  TBookMacroEdit(TdmBook& book, int idMacro);

  int IdMacro() const { return idMacro_; }
  bool IsNew() const { return idMacro_ < 0; }
  QString Name;
  QString Alias;
  bool AskConfirmation = false;
  const std::vector<int>& Groups() const { return groups_.Ids(); }
  // Steps sorted by Order.
  const std::vector<TMacroStep>& Steps() const { return steps_; }

  // False when the group is already listed.
  bool AddGroup(int idWorkingGroup);
  void DeleteGroup(int index);

  // The refusal of a step before it is added or changed: "" when it may
  // be, else the untranslated message. Incomplete selections give the
  // empty step data and are refused by AddStep/ChangeStep quietly.
  QString StepRefusal(const TMacroStepValues& values) const;
  // Appends the step (Order = last + 1, 1 for the first); false when its
  // selection is incomplete or it is refused.
  bool AddStep(const TMacroStepValues& values);
  // Replaces the kind and data of step Index, keeping its Order.
  bool ChangeStep(int index, const TMacroStepValues& values);
  void RemoveStep(int index);
  // Swaps the Order of step Index with the one before (Up) or after it;
  // answers the moved step's new index (Index itself at the ends).
  int MoveStep(int index, bool up);

  // The first failing rule on OK, untranslated; empty when valid.
  QString Validate() const;
  // Writes the macro, its groups and steps with the rebuilt hardware text
  // in one transaction. False and Error when it failed; the book is then
  // as it was.
  bool Save(QString& error);

 private:
  TdmBook& book_;
  int idMacro_;
  QVariant idAccessProfile_;
  QString shortDisplayText_;
  TWorkingGroupList groups_;
  std::vector<TMacroStep> steps_;
};

class TfmBookMacro : public QDialog {
  Q_OBJECT
 public:
  TfmBookMacro(TdmBook& book, TdsIni& settings, int idMacro, QWidget* parent = nullptr);
  ~TfmBookMacro() override;

  TBookMacroEdit& Edit() { return *edit_; }

  QLineEdit* edName = nullptr;
  QLineEdit* edAlias = nullptr;
  QCheckBox* cbAskConfirmation = nullptr;
  QComboBox* cbGroup = nullptr;
  QPushButton* btAddGroup = nullptr;
  QPushButton* btDeleteGroup = nullptr;
  QListWidget* lbGroups = nullptr;
  QListWidget* lbSteps = nullptr;
  QComboBox* cbKind = nullptr;
  QStackedWidget* pgKind = nullptr;
  QComboBox* cbInput = nullptr;
  QComboBox* cbOutput = nullptr;
  QComboBox* cbCrossAction = nullptr;
  QComboBox* cbProtect = nullptr;
  QComboBox* cbGPO = nullptr;
  QComboBox* cbState = nullptr;
  QSpinBox* edDuration = nullptr;
  QComboBox* cbActivation = nullptr;
  QComboBox* cbMacro = nullptr;
  QComboBox* cbSalvo = nullptr;
  QComboBox* cbSalvoAction = nullptr;
  QPushButton* btAddStep = nullptr;
  QPushButton* btSaveStep = nullptr;
  QPushButton* btRemoveStep = nullptr;
  QPushButton* btUp = nullptr;
  QPushButton* btDown = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

  // The step controls' values and showing a step in them.
  TMacroStepValues StepValues() const;
  void ShowStep(int index);

 protected:
  void done(int result) override;

 private:
  void FillSteps(int current);
  void FillGroups();
  bool NameGiven();
  // False, and the refusal said, when the step cannot be added or kept.
  bool StepAccepted(const TMacroStepValues& values);
  void AddGroupClick();
  void AddStepClick();
  void SaveStepClick();
  void MoveClick(bool up);
  void GPOChosen();
  void OkClick();

  TdmBook& book_;
  TdsIni& settings_;
  std::unique_ptr<TBookMacroEdit> edit_;
  std::map<int, QString> kindNames_;
  std::map<int, QString> groupNames_;
  TBookDataSet* qryGPO_ = nullptr;
};

// Edits macro Id (-1: a new one); true when it closed with OK.
bool ShowBookMacro(TdmBook& book, TdsIni& settings, int idMacro, QWidget* parent = nullptr);

}  // namespace talmaro
