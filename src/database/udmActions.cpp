/*
 * Reads and replaces the program actions granted to a user or a group in the kernel database.
 * Users and groups run through the same two private methods and differ only in the SQL texts
 * handed to them. Reading fills a granted and an available list, and saving takes the granted one
 * alone, deleting the owner's rows and inserting the list anew.
 */
#include "database/udmActions.h"

#include <QSqlQuery>

#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"

namespace talmaro {

TdmActions::TdmActions(TdmSQLEngine* engine, QObject* parent) : QObject(parent), engine_(engine) {}

TdmActions::~TdmActions() = default;

TdmSQLEngine& TdmActions::Engine() const { return RequireEngine(engine_); }

namespace {

// One action per row (id, name), in row order; a repeated id is skipped.
void FillList(QSqlQuery q, TMaskActionList& list) {
  while (q.next()) list.AddSorted(TMaskAction(list.Count(), q.value(1).toString(), q.value(0).toInt()));
  q.finish();
}

}  // namespace

// Both statements must have exactly one placeholder, for the user or group id. The two lists are
// read one after the other, without a transaction around them.
std::unique_ptr<TUserAction> TdmActions::ReadActions(const QString& grantedSql, const QString& availableSql, int id) {
  const QSqlDatabase db = Engine().ConnKernel();
  auto actions = std::make_unique<TUserAction>();
  FillList(OpenSql(db, grantedSql, {id}), actions->Granted);
  FillList(OpenSql(db, availableSql, {id}), actions->Available);
  return actions;
}

// The inner join drops a granted id that has no row in Actions. Since SaveUserActions deletes all
// rows of the user and writes back only this list, reading and saving also clears such an id from
// UserActions.
std::unique_ptr<TUserAction> TdmActions::GetUserActions(int userId) {
  return ReadActions(QStringLiteral("SELECT u.IdAction, a.Name FROM Actions a, UserActions u "
                                    "WHERE u.IdUser = ? AND a.IdAction = u.IdAction ORDER BY u.IdAction"),
                     QStringLiteral("SELECT a.IdAction, a.Name FROM Actions a WHERE a.IdAction NOT IN "
                                    "(SELECT ua.IdAction FROM UserActions ua WHERE ua.IdUser = ?) ORDER BY a.IdAction"),
                     userId);
}

std::unique_ptr<TUserAction> TdmActions::GetGroupActions(int groupId) {
  return ReadActions(
      QStringLiteral("SELECT g.IdAction, a.Name FROM Actions a, GroupActions g "
                     "WHERE g.IdGroup = ? AND a.IdAction = g.IdAction ORDER BY g.IdAction"),
      QStringLiteral("SELECT a.IdAction, a.Name FROM Actions a WHERE a.IdAction NOT IN "
                     "(SELECT ga.IdAction FROM GroupActions ga WHERE ga.IdGroup = ?) ORDER BY a.IdAction"),
      groupId);
}

// The insert statement must name the owner column first and the action second, because the values
// are bound in that order. Failure shows as an exception; the result is true whenever the method
// returns.
bool TdmActions::SaveActions(const TUserAction& actions, const QString& deleteSql, const QString& insertSql, int id) {
  const QSqlDatabase db = Engine().ConnKernel();
  // All or nothing: a rewrite stopped after the delete would leave an empty
  // grant list, which holds every action.
  TSqlChange change(db);
  ExecSql(db, deleteSql, {id});
  // An empty list is valid and leaves the owner with no rows.
  for (const TMaskAction& action : actions.Granted) ExecSql(db, insertSql, {id, action.Id});
  change.Commit();
  return true;
}

bool TdmActions::SaveUserActions(const TUserAction& actions, int userId) {
  return SaveActions(actions, QStringLiteral("DELETE FROM UserActions WHERE IdUser = ?"),
                     QStringLiteral("INSERT INTO UserActions (IdUser, IdAction) VALUES (?, ?)"), userId);
}

bool TdmActions::SaveGroupActions(const TUserAction& actions, int groupId) {
  return SaveActions(actions, QStringLiteral("DELETE FROM GroupActions WHERE IdGroup = ?"),
                     QStringLiteral("INSERT INTO GroupActions (IdGroup, IdAction) VALUES (?, ?)"), groupId);
}

}  // namespace talmaro
