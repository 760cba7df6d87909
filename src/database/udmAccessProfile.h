#pragma once
// The access-profile data module: reads access profiles with their masks
// from the kernel, collects the masks of a user and of the user's groups,
// builds the list of the profiles of a book table that the user may use,
// and writes a profile with its operate masks. One instance per program,
// made and owned by the security module.
//
// Kernel tables: AccessProfile (IdAccessProfile, Active, IgnorePermission,
// OperatePriority, SetupPriority), Masks (IdMask; IdAccessProfile holds the
// mask's name), OperateMasks and SetupMasks (IdAccessProfile, IdMask),
// Users, Groups, UsersGroup.

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "database/SecurityObjects.h"

class QSqlDatabase;

namespace talmaro {

class TdmSQLEngine;

// One mask as the profile dialog lists it.
struct TMaskEntry {
  int Id = 0;
  QString Name;
};

class TdmAccessProfile : public QObject {
 public:
  // Works on the given engine. Program chooses which mask list a profile
  // read carries.
  explicit TdmAccessProfile(TSecurityProgram program, TdmSQLEngine* engine, QObject* parent = nullptr);
  ~TdmAccessProfile() override;

  TSecurityProgram Program() const { return program_; }

  // A new profile object for that id, with the setup masks (setup program)
  // or the operate masks (operator program) of the profile. An id without a
  // row gives, with AllowDefault, the default profile: Id 1, both flags
  // false, priority 0, no masks; without it, a profile of that id with both
  // flags false, priority 0 and no masks. Nothing is written either way.
  std::unique_ptr<TAccessProfile> GetAccessProfile(int id, bool allowDefault);
  // The AccessProfile row of that id without its masks; none without a row.
  std::optional<TAccessProfile> ReadProfileRow(int id);
  // Users.IdAccessProfile of the user (0 when null), -1 without such user.
  int GetUserProfileId(int userId);
  // Adds to List the distinct operate (Operate) or setup mask ids of the
  // user's own profile / of the profiles of the user's groups.
  void GetUserMasks(int userId, bool operate, TListInteger& list);
  void GetUserGroupMasks(int userId, bool operate, TListInteger& list);
  // Adds to List the profiles named by the rows of a table of the open book
  // that the user of Security may use (the program's test): every non-zero
  // IdAccessProfile once, with its profile.
  void BuildAllowedProfileList(TSortProfileList& list, const QString& tableName, const TSecurity& security);
  // Deletes the AccessProfile row (its mask rows stay).
  void DeleteAccessProfile(int id);

  // The mask queries of the profile dialog: a profile's operate or setup
  // masks, the masks it lacks, and (tbMasks) every mask.
  enum TMaskQuery { qryOperateMasks, qrySetupMasks, qryAvaliableOperateMasks, qryAvaliableSetupMasks, tbMasks };
  // The masks the query gives for a profile, in mask id order (the profile
  // dialog's list boxes show them: database_ui/udmAccessProfileLists.h).
  QList<TMaskEntry> ReadMasks(TMaskQuery query, int profileId);

  // Writes the profile row and replaces its operate masks by MaskIds, on the
  // book's link to the kernel (OnBook) or the kernel. A profile of Id 0 is
  // a new row (Active, not ignoring permissions, its operate priority), and
  // Profile.Id receives the new id. The setup masks are not touched. False,
  // and nothing written, when the profile row cannot be written; errors of
  // the mask rewrite pass to the caller and leave the old masks in place.
  bool SaveAccessProfile(TAccessProfile& profile, const QList<int>& maskIds, bool onBook);

  // The operator program's priority of a user: the smallest (or, UseMax,
  // the largest) FieldName ("OperatePriority" or "SetupPriority") of the
  // user's own profile and the smallest of the user's groups' profiles, the
  // larger of the two (a missing value counts 0).
  int GetUserPriority(int userId, const QString& fieldName, bool useMax);

 private:
  TdmSQLEngine& Engine() const;

  TSecurityProgram program_;
  TdmSQLEngine* engine_;
};

// Adds the AccessProfile row a new user or group owns (not active,
// permissions checked, both priorities 1) to the kernel on that connection;
// answers its id. Raises EDatabaseError when the row cannot be written.
int InsertOwnAccessProfile(const QSqlDatabase& kernel);

}  // namespace talmaro
