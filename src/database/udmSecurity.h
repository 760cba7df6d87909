#pragma once
// The security module: users, groups, group membership and masks of the
// kernel database, the logon checks, and the permissions of the logged-on
// user (a TSecurity object, the list of the open book's profiles the user
// may use, and in the operator program the user's action rights). One
// instance per program, owned by the program's session; it makes the
// access-profile module.
//
// Both programs carry it; the differences are chosen by the program kind:
//   - setup program: only members of group 1 (the administrators) log on;
//     a logon loads the setup masks of the user and the user's groups;
//   - operator program: every user with the right password logs on; a logon
//     loads the user's operate priority and operate masks, and a few
//     operations serve the operator windows (priorities, hardware user ids,
//     the rights of view windows). Those live in udmSecurityLVC.cpp.
//
// Every user name goes into the queries as a bound value, so a name with
// quotes in it is matched literally. Passwords stay in the scrambled form
// the kernel stores; only the logon check unscrambles one, to compare it.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "database/SecurityObjects.h"
#include "database/SqlHelpers.h"

class QAbstractItemModel;
class QSqlQueryModel;
class QSqlTableModel;

namespace talmaro {

class TLoadProgress;
class TdmAccessProfile;
class TdmSQLEngine;
class TdmSecurity;

// Deletes an access profile through the access profiles of the security
// module that Security answers at that moment (none: the profile stays):
// the hook a session gives the book and presets modules.
std::function<void(int idAccessProfile)> AccessProfileDeleter(std::function<TdmSecurity*()> security);

class TdmSecurity : public QObject {
 public:
  // Works on the given engine and makes its access-profile module.
  explicit TdmSecurity(TSecurityProgram program, TdmSQLEngine* engine, QObject* parent = nullptr);
  ~TdmSecurity() override;

  TSecurityProgram Program() const { return program_; }
  TdmAccessProfile& AccessProfiles() { return *accessProfile_; }

  // --- Logon checks -------------------------------------------------------

  // The stored password of the first user of that name, trimmed and
  // unscrambled, equals Password in upper case (a stored single blank
  // matches an empty password); in the setup program the user must also be
  // an administrator.
  bool CheckLogon(const QString& userName, const QString& password);
  // The automatic logon test: exactly one user has the name (and, in the
  // setup program, it is an administrator).
  bool UserExists(const QString& userName);
  // The login name of the account that runs the program; empty when it
  // cannot be read or is longer than 128 characters.
  static QString GetWindowsUserName();
  // The account name as the system reported it (null: none), held to the
  // same limit.
  static QString AccountName(const char* name);
  // Membership of group 1.
  bool IsAdministrator(const QString& userName);

  // --- The current user ---------------------------------------------------

  // IdUser / IdLanguage of the first user of that name, 0 when none.
  int GetUserId(const QString& userName);
  int GetUserLanguage(const QString& userName);
  // Makes the user current: CurrentUserId, a new CurrentSecurity, then
  // LoadUserProfile. ForBook: a book is about to be edited (setup program).
  // Progress: the splash window the caller shows meanwhile, or none.
  void LoadUser(const QString& userName, bool forBook, TLoadProgress* progress = nullptr);
  // Loads the permissions of the current security object's user.
  //   setup program: the setup masks of the user's own profile and groups'
  //     profiles into the user profile's SetupList; with ForBook, then the
  //     allowed profiles of the open book (when the kernel lists books);
  //   operator program: the operate priority (the larger of the smallest
  //     own and the smallest group priority) and the operate masks, then
  //     the allowed profiles when the kernel lists books. Flag is not used.
  void LoadUserProfile(int userId, bool flag, TLoadProgress* progress = nullptr);
  // The setup program's name for LoadUserProfile.
  void LoadPermissions(int userId, bool forBook) { LoadUserProfile(userId, forBook); }
  // Rebuilds AllowedProfiles from the ten book tables (ProfileTables), with
  // the program's access test; advances the progress when one is given.
  // Without an open book the list stays empty.
  void LoadProfiles(TLoadProgress* progress = nullptr);
  // SCHEDULE, SCHEDULESTATUS, CROSSPOINTSCHECK, LOGICIORESOURCES,
  // ALARMFUNCTIONS, PANICFUNCTIONS, LOGICLINES, SALVOS, MACROS,
  // CROSSPOINTSETTING, in this order.
  static const QStringList& ProfileTables();

  // IdUser of the user loaded last.
  int CurrentUserId = 0;
  // The permission object of that user (the operator program calls it
  // Security); none before the first LoadUser.
  std::unique_ptr<TSecurity> CurrentSecurity;
  // The profiles of the open book's objects the user may use (the operator
  // program's ProfileList); book lists show a row when its profile is here.
  std::unique_ptr<TSortProfileList> AllowedProfiles;
  // The operator program's action rights of the user (set by its main
  // window after logon); the setup program keeps them in TdmActions.
  std::unique_ptr<TUserAction> ActionRights;

  // --- Editing support (the security editor of the setup program) --------

  // Opens GROUPS, UsersGroup, the all-users view, USERS and MASKS.
  void OpenTables();
  void CloseTables();
  QSqlTableModel* tblGroups() const { return tblGroups_.get(); }
  QSqlTableModel* tblUsersGroup() const { return tblUsersGroup_.get(); }
  QSqlTableModel* tblUsers() const { return tblUsers_.get(); }
  QSqlTableModel* tblMasks() const { return tblMasks_.get(); }
  // The members of the current group (fields of USERS).
  QSqlQueryModel* qryUsers() const { return qryUsers_.get(); }
  // What the users grid shows: the members of the current group in the
  // members view, else every user.
  QAbstractItemModel* dsUser() const;
  // The current group: a row of tblGroups (the members follow it).
  void SetCurrentGroupRow(int row);
  int CurrentGroupRow() const { return currentGroupRow_; }
  int CurrentGroupId() const;
  void SetMembersView(bool value);
  bool MembersView() const { return membersView_; }
  // Removes member MemberRow of qryUsers from the current group, unless it
  // is the last member of group 1 (then says so); reopens the members.
  void RemoveUserFromGroup(int memberRow);
  // False for group 1; otherwise true when the group has no members.
  bool CanDeleteGroup(int idGroup);
  // The checks before a group or mask is posted: false (after the message)
  // when the name is refused.
  bool tblGroupsBeforePost(const QString& name);
  bool tblMasksBeforePost(const QString& name);
  // Posts the pending changes of the groups / masks table when every
  // changed row passes its check; otherwise leaves them pending (false).
  bool PostGroups();
  bool PostMasks();

  // --- Operator program ---------------------------------------------------

  // The operate priority of a user by name (compared in upper case): the
  // own profile's, lowered to the group profile's when that is smaller;
  // at least 1.
  int GetOperatePriority(const QString& userName);
  // The largest positive operate priority over all users (each user's own
  // and group priorities, the smaller of the two); 0 when none.
  int GetHighestOperatePriority();
  // The item data roles of the pick lists' entries: the operate priority
  // an entry requires (SalvoPriorityRole for salvos). The buttons that
  // follow a pick list are enabled by them (EnableByPriority,
  // database_ui/udmSecurityWidgets.h).
  static constexpr int RequiredPriorityRole = Qt::UserRole + 1;
  static constexpr int SalvoPriorityRole = Qt::UserRole + 2;
  // Whether the user's action rights refuse an action: the granted list is
  // not empty and does not hold it.
  bool ViewActionRefused(int actionId) const;
  // IdHwUser of the user of exactly that name, -1 when none.
  int GetHwUserId(const QString& userName);
  // UserName of the user with that IdHwUser, "Unknow" when none.
  QString GetHwUserName(int hwUserId);

 private:
  TdmSQLEngine& Engine() const;
  // The setup program's profile load, and the operator program's.
  void LoadSetupProfile(int userId, bool forBook, TLoadProgress* progress);
  void LoadOperateProfile(int userId, TLoadProgress* progress);
  // Adds the user's and groups' mask ids to a mask list (Ordinal = Id).
  void AddUserMasks(int userId, bool operate, TMaskList& list);
  bool KernelHasBooks();
  void ReopenMembers();
  // Selects a table model and reads all its rows, so that no statement is
  // left open on the kernel.
  // The model's table named again first when the kernel was connected
  // again since it last read (the statement of its edits went with the
  // connection).
  void SelectAll(QSqlTableModel& model);

  TSecurityProgram program_;
  TdmSQLEngine* engine_;
  std::unique_ptr<TdmAccessProfile> accessProfile_;

  std::unique_ptr<QSqlTableModel> tblGroups_, tblUsersGroup_, tblUsers_, tblMasks_;
  std::unique_ptr<QSqlQueryModel> qryUsers_;
  // The opening of the kernel each table last read on.
  std::map<const QSqlTableModel*, TConnectionMark> readOn_;
  int currentGroupRow_ = -1;
  bool membersView_ = false;
};

}  // namespace talmaro
