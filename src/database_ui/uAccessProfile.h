#pragma once
// The access-profile dialog ("Access Profile"): edits one access profile:
// its "Active" flag (permission checking on), its operate priority (1 to
// 31) and its operate masks, moved between "Avaliable Masks" and "Operate
// Masks". ChooseAccessProfile shows it for a profile id; ApplyAccessProfile
// stores the chosen profile's id in the row of an object or user. Both
// programs carry it; in the setup program its editing controls need action
// right 21, in the operator program they are always enabled.

#include <QDialog>
#include <QString>
#include <memory>

#include "database/SecurityObjects.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QSqlTableModel;
class QToolButton;

namespace talmaro {

class TdmAccessProfile;
class TdmActions;

class TfmAccessProfile : public QDialog {
  Q_OBJECT
 public:
  // Profiles are the program's access profiles, Actions its action rights
  // (without them the editing controls stay disabled in the setup
  // program). UseBook saves through the book's link to the kernel;
  // HidePriority hides the "Active" box and the priority.
  TfmAccessProfile(const QString& description, bool useBook, bool hidePriority, TdmAccessProfile* profiles,
                   TdmActions* actions, QWidget* parent = nullptr);

  QLabel* lbHeader = nullptr;
  QListWidget* lbAvailable = nullptr;  // "Avaliable Masks"
  QListWidget* lbOperate = nullptr;    // "Operate Masks"
  QToolButton* sbAdd = nullptr;        // ">"
  QToolButton* sbAddAll = nullptr;     // ">>"
  QToolButton* sbRemove = nullptr;     // "<"
  QToolButton* sbRemoveAll = nullptr;  // "<<"
  // Ticked when the profile checks permissions (IgnorePermission false).
  QCheckBox* cbActive = nullptr;
  // The profile's Active flag, kept as it was read (never shown).
  QCheckBox* cbActiveHidden = nullptr;
  QLabel* lbPriority = nullptr;
  QSpinBox* sePriority = nullptr;  // "Operate Priority", 1 to 31
  QPushButton* bbOk = nullptr;
  QPushButton* bbCancel = nullptr;

  // Shows the profile of that id: its flag, priority and masks; without
  // such a profile every mask is available, "Active" unticked, priority 1,
  // and OK makes a new profile.
  void LoadProfile(int id);
  // Enables the move buttons, the check box and the priority only for a
  // user holding action 21 (setup program).
  void ApplyRights();
  // ">" / "<": the selected masks (the first one when none is selected);
  // ">>" / "<<": all of them.
  void MoveSelected(QListWidget& from, QListWidget& to);
  void MoveAll(QListWidget& from, QListWidget& to);
  // OK: saves the profile and its operate masks, and closes. A failing save
  // is reported and keeps the dialog open.
  void bbOkClick();
  void bbCancelClick();

  // The id of the profile shown, 0 when none.
  int ProfileId() const { return profileId_; }
  // After OK, the saved profile (with its id); after Cancel only the id.
  const TAccessProfile& Result() const { return result_; }

 private:
  TdmAccessProfile& Profiles() const;

  TdmAccessProfile* profiles_;
  TdmActions* actions_;
  bool useBook_;
  int profileId_ = 0;
  TAccessProfile result_;
};

// What the dialog works with: the program's access profiles and its action
// rights.
struct TAccessProfileModules {
  TdmAccessProfile* Profiles = nullptr;
  TdmActions* Actions = nullptr;
};

// Shows the dialog for a profile; answers the saved profile, or a profile
// of id 0 when the dialog was cancelled.
std::unique_ptr<TAccessProfile> ChooseAccessProfile(const TAccessProfileModules& modules, int idAccessProfile,
                                                    const QString& description, bool useBook, bool hidePriority);

// The row an access profile is applied to: the current row of a data set.
class TAccessProfileTarget {
 public:
  virtual ~TAccessProfileTarget() = default;
  // No current row.
  virtual bool IsEmpty() const = 0;
  // The row is being edited or inserted already.
  virtual bool IsEditing() const = 0;
  virtual void Edit() = 0;
  virtual void SetIdAccessProfile(int id) = 0;
  // Writes the row; errors raise.
  virtual void Post() = 0;
};

// A row of a table model (edited through the model, written on Post).
class TTableRowTarget : public TAccessProfileTarget {
 public:
  TTableRowTarget(QSqlTableModel& model, int row) : model_(model), row_(row) {}
  bool IsEmpty() const override;
  bool IsEditing() const override;
  void Edit() override {}
  void SetIdAccessProfile(int id) override;
  void Post() override;

 private:
  QSqlTableModel& model_;
  int row_;
};

// Lets the user edit the access profile of the target's row and stores the
// resulting profile id in its IdAccessProfile; posts the row unless it was
// being edited already. False when the dialog was cancelled or storing
// failed. A target without a row (and not being edited) raises
// "No object or user for which to apply the Access Profile!".
bool ApplyAccessProfile(const TAccessProfileModules& modules, TAccessProfileTarget& dataSet, int idAccessProfile,
                        const QString& description, bool useBook, bool hidePriority);

}  // namespace talmaro
