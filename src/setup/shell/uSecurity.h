#pragma once
// The security editor ("Talmaro Security Module"): the module that the
// tree's "Security" node opens. Pages for the access names (masks), the
// users, the groups and the members of each group, with the dialogs for a
// user's action rights and for adding users to a group. Changing security
// data needs action right 21; user 1 and group 1 cannot be deleted.

#include <QDialog>

#include "setup/shell/SetupModule.h"

class QListWidget;
class QPushButton;
class QSqlQueryModel;
class QTabWidget;
class QTableView;
class QToolButton;

namespace talmaro {

class TSetupSession;
class TdmActions;

// The action rights of one user or group ("Actions").
class TfmActions : public QDialog {
  Q_OBJECT
 public:
  static TfmActions* CreateForUser(TdmActions& actions, int idUser, const QString& userName);
  static TfmActions* CreateForGroup(TdmActions& actions, int idGroup, const QString& groupName);

  QLabel* lbHeader = nullptr;
  QListWidget* lbAvailable = nullptr;  // "Avaliable Actions"
  QListWidget* lbOperate = nullptr;    // "Operate Actions"
  QToolButton* sbAdd = nullptr;        // ">"
  QToolButton* sbAddAll = nullptr;     // ">>"
  QToolButton* sbRemove = nullptr;     // "<"
  QToolButton* sbRemoveAll = nullptr;  // "<<"
  QPushButton* bbOk = nullptr;
  QPushButton* bbCancel = nullptr;

  void FillLists();
  void ApplyRights();
  void Move(QListWidget& from, QListWidget& to, bool all);
  // OK: the granted list replaces the rows of the user or group.
  void bbOkClick();
  // The ids of the right list.
  QList<int> GrantedIds() const;

 private:
  TfmActions(TdmActions& actions, bool forUser, int id, const QString& name);
  TdmActions& actions_;
  bool forUser_;
  int id_;
};

// Adds one user per OK to a group ("Add Users to.. " and the group's name).
class TfmAddUserToGroup : public QDialog {
  Q_OBJECT
 public:
  TfmAddUserToGroup(TSetupSession& session, int idGroup, QWidget* parent = nullptr);
  ~TfmAddUserToGroup() override;
  QTableView* Grid = nullptr;  // "Available Users"
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  int AvailableCount() const;
  bool SelectUser(const QString& userName);
  void btnOKClick();

 private:
  TSetupSession& session_;
  int idGroup_;
  QSqlQueryModel* users_ = nullptr;
};

void ShowAddUsersToGroup(TSetupSession& session, int idGroup);

class TfmSecurity : public TSetupModule {
  Q_OBJECT
 public:
  explicit TfmSecurity(TSetupSession& session, QWidget* parent = nullptr);
  ~TfmSecurity() override;

  enum TPage { pgMasks, pgUsers, pgGroups, pgMembers };
  QTabWidget* pgSec = nullptr;
  QTableView* grMasks = nullptr;
  QTableView* grUsers = nullptr;
  QTableView* grGroups = nullptr;
  QTableView* grMemberGroups = nullptr;
  QTableView* grMembers = nullptr;
  QToolButton *btAddMask = nullptr, *btEditMask = nullptr, *btDelMask = nullptr;
  QToolButton *btAddUser = nullptr, *btEdUser = nullptr, *btDelUser = nullptr, *btAPUser = nullptr,
              *tbUserActions = nullptr;
  QToolButton *btAddGroup = nullptr, *btEdGroup = nullptr, *btDelGroup = nullptr, *btAPGroup = nullptr,
              *tbGroupActions = nullptr;
  QToolButton *ToolButton25 = nullptr, *ToolButton27 = nullptr;

  void ApplyRights();
  // The page change: pending mask or group edits are saved, dropped or
  // keep the page (false).
  bool pgSecChanging();
  void pgSecChange();

  void btAddMaskClick();
  void btEditMaskClick();
  void btDelMaskClick();
  void btAddUserClick();
  void btEdUserClick();
  void btDelUserClick();
  void btAPUserClick();
  void UserActions();
  void btAddGroupClick();
  void btEdGroupClick();
  void btDelGroupClick();
  void btAPGroupClick();
  void tbGroupActionsClick();
  void ToolButton25Click();
  void ToolButton27Click();

  // Rows of the grids by position (the users grid shows every user).
  bool SelectRow(QTableView* grid, int row);
  int CurrentRow(QTableView* grid) const;

 protected:
  bool ModuleCanClose() override;
  void ModuleClose() override;

 private:
  void Run(const std::function<void()>& job);
  void SetGridEditable(QTableView* grid, bool editable);
  // Hands a masks or groups cell still being edited to its table.
  void CommitTypedCells();
  void RefreshMembers();
  // Shows the user dialog on a row; a new row is dropped on Cancel.
  void EditUserRow(int row, bool isNew);

  TSetupSession& session_;
  int page_ = pgMasks;
};

}  // namespace talmaro
