#pragma once
// The action rights module: which numbered program functions a user or a
// group is granted (kernel tables Actions, UserActions, GroupActions), and
// whether the logged-on user holds one. A user with no granted action at all
// holds every action. One instance per program, owned by the program's
// session.

#include <QObject>
#include <memory>

#include "database/SecurityObjects.h"

namespace talmaro {

class TdmSQLEngine;

class TdmActions : public QObject {
 public:
  // Works on the given engine.
  explicit TdmActions(TdmSQLEngine* engine, QObject* parent = nullptr);
  ~TdmActions() override;

  // The rights of a user / group: Granted from its rows (joined with
  // Actions), Available every other action of Actions; both in id order.
  std::unique_ptr<TUserAction> GetUserActions(int userId);
  std::unique_ptr<TUserAction> GetGroupActions(int groupId);
  // Replaces the rows of the user / group by one row per granted action, as
  // one change: on an error the old rows stay and the error passes on.
  bool SaveUserActions(const TUserAction& actions, int userId);
  bool SaveGroupActions(const TUserAction& actions, int groupId);

  // Whether the logged-on user holds the action: never before a logon
  // (no CurrentActions); always when the user's granted list is empty.
  bool IsActionAllowed(int actionId) const { return ActionGranted(CurrentActions.get(), actionId); }

  // The rights of the logged-on user (the setup program's main window sets
  // them after each logon); none before the first.
  std::unique_ptr<TUserAction> CurrentActions;

 private:
  TdmSQLEngine& Engine() const;
  std::unique_ptr<TUserAction> ReadActions(const QString& grantedSql, const QString& availableSql, int id);
  bool SaveActions(const TUserAction& actions, const QString& deleteSql, const QString& insertSql, int id);

  TdmSQLEngine* engine_;
};

}  // namespace talmaro
