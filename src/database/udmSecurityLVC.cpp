// The operator program's side of the security module: the user's operate
// priority and masks at logon, priorities by name, the view action rights
// and the hardware user ids. Enabling command buttons by priority and
// applying the action rights to a view window are the window layer's
// (database_ui/udmSecurityWindows.cpp).

#include <QSqlQuery>
#include <algorithm>
#include <climits>

#include "database/SqlHelpers.h"
#include "database/udmAccessProfile.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"

namespace talmaro {

void TdmSecurity::LoadOperateProfile(int userId, TLoadProgress* progress) {
  TAccessProfile& user = *CurrentSecurity->User;
  user.OperatePriority = accessProfile_->GetUserPriority(userId, QStringLiteral("OperatePriority"), false);
  AddUserMasks(userId, true, user.OperateList);
  if (KernelHasBooks()) LoadProfiles(progress);
}

int TdmSecurity::GetOperatePriority(const QString& userName) {
  const QSqlDatabase db = Engine().ConnKernel();
  // A missing value of a row counts 0, as does a missing row.
  int priority = SqlValue(db,
                          QStringLiteral("SELECT A.OperatePriority FROM AccessProfile AS A INNER JOIN Users AS U "
                                         "ON A.IdAccessProfile = U.IdAccessProfile "
                                         "WHERE upper(U.UserName) = upper(?) ORDER BY U.IdUser"),
                          {userName})
                     .toInt();
  const QVariant group =
      SqlValue(db,
               QStringLiteral("SELECT A.OperatePriority FROM Users AS U "
                              "INNER JOIN UsersGroup AS UG ON U.IdUser = UG.IdUser "
                              "INNER JOIN Groups AS G ON G.IdGroup = UG.IdGroup "
                              "INNER JOIN AccessProfile AS A ON A.IdAccessProfile = G.IdAccessProfile "
                              "WHERE upper(U.UserName) = upper(?) ORDER BY U.IdUser, UG.IdGroup"),
               {userName});
  if (group.isValid() && group.toInt() < priority) priority = group.toInt();
  return priority == 0 ? 1 : priority;
}

int TdmSecurity::GetHighestOperatePriority() {
  // Every user with the own profile's priority (o1) and, once per group,
  // the group profile's (o2); either may be missing.
  QSqlQuery q = OpenSql(Engine().ConnKernel(),
                        QStringLiteral("SELECT a.OperatePriority AS o1, a1.OperatePriority AS o2 FROM Users u "
                                       "LEFT JOIN AccessProfile a ON a.IdAccessProfile = u.IdAccessProfile "
                                       "LEFT JOIN UsersGroup ug ON ug.IdUser = u.IdUser "
                                       "LEFT JOIN Groups g ON g.IdGroup = ug.IdGroup "
                                       "LEFT JOIN AccessProfile a1 ON a1.IdAccessProfile = g.IdAccessProfile"));
  int highest = 0;
  while (q.next()) {
    const QVariant o1 = q.value(0), o2 = q.value(1);
    if (o1.isNull() && o2.isNull()) continue;
    const int value = o2.isNull() ? o1.toInt() : o1.isNull() ? o2.toInt() : std::min(o1.toInt(), o2.toInt());
    if (value > 0) highest = std::max(highest, value);
  }
  q.finish();
  return highest;
}

bool TdmSecurity::ViewActionRefused(int actionId) const {
  return ActionRights && !ActionRights->Granted.IsEmpty() && ActionRights->Granted.IndexOfAction(actionId) == -1;
}

int TdmSecurity::GetHwUserId(const QString& userName) {
  const QVariant row = SqlValue(Engine().ConnKernel(),
                                QStringLiteral("SELECT coalesce(IdHwUser, 0) FROM Users WHERE UserName = ? "
                                               "ORDER BY UserName, IdUser"),
                                {userName});
  return row.isValid() ? row.toInt() : -1;
}

QString TdmSecurity::GetHwUserName(int hwUserId) {
  const QVariant row =
      SqlValue(Engine().ConnKernel(),
               QStringLiteral("SELECT UserName FROM Users WHERE IdHwUser = ? ORDER BY UserName, IdUser"), {hwUserId});
  return row.isValid() ? row.toString() : QStringLiteral("Unknow");
}

}  // namespace talmaro
