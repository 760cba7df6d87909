/*
 * Adds security rows to a kernel for a test and runs a job on a modal window from inside its event
 * loop. The Add functions for profiles, masks, users and groups return the new row's id, which the
 * link tables then take, so those rows must be added before their links. The modal helper has to
 * be called before the dialog opens, because the call that opens it blocks.
 */
#include "support/db/SecurityTestSupport.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "common/PasswordScrambler.h"
#include "database/SqlHelpers.h"
#include "support/ModalGuard.h"

namespace talmaro::test {

namespace {

int Insert(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q = OpenSql(db, sql, values);
  // The id is read while the query is still active; finish() then releases the statement.
  const int id = q.lastInsertId().toInt();
  q.finish();
  return id;
}

}  // namespace

int AddProfile(const QSqlDatabase& db, bool ignorePermission, const QVariant& priority, bool active) {
  return Insert(db,
                QStringLiteral("INSERT INTO AccessProfile (Active, IgnorePermission, OperatePriority, SetupPriority) "
                               "VALUES (?, ?, ?, 1)"),
                {SqlBool(active), SqlBool(ignorePermission), priority});
}

int AddMask(const QSqlDatabase& db, const QString& name) {
  return Insert(db, QStringLiteral("INSERT INTO Masks (IdAccessProfile) VALUES (?)"), {name});
}

void AddOperateMasks(const QSqlDatabase& db, int profile, std::initializer_list<int> masks) {
  for (int m : masks) ExecSql(db, QStringLiteral("INSERT INTO OperateMasks VALUES (?, ?)"), {profile, m});
}

void AddSetupMasks(const QSqlDatabase& db, int profile, std::initializer_list<int> masks) {
  for (int m : masks) ExecSql(db, QStringLiteral("INSERT INTO SetupMasks VALUES (?, ?)"), {profile, m});
}

int AddUser(const QSqlDatabase& db, const QString& name, const QString& password, const QVariant& profile,
            bool scramble, const QVariant& hwUser) {
  return Insert(db,
                QStringLiteral("INSERT INTO Users (UserName, Password, IdLanguage, IdAccessProfile, IdHwUser, "
                               "Description) VALUES (?, ?, 2, ?, ?, 'test')"),
                {name, scramble ? ScramblePassword(password) : password, profile, hwUser});
}

int AddGroup(const QSqlDatabase& db, const QString& name, const QVariant& profile) {
  return Insert(db, QStringLiteral("INSERT INTO Groups (Name, IdAccessProfile) VALUES (?, ?)"), {name, profile});
}

void AddMember(const QSqlDatabase& db, int group, int user) {
  ExecSql(db, QStringLiteral("INSERT INTO UsersGroup VALUES (?, ?)"), {group, user});
}

int Count(const QSqlDatabase& db, const QString& table) {
  // A table name cannot be a bound value, so it is joined into the SQL text.
  return SqlValue(db, QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

// Calls do not queue: each has its own timer and takes the first modal window it sees.
void OnNextModal(std::function<void(QWidget*)> job) {
  ExpectAnyModal();
  auto* timer = new QTimer;
  auto ticks = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, job = std::move(job)] {
    QWidget* modal = QApplication::activeModalWidget();
    // Only ticks without a window count: the 1000th, after about 5 seconds at 5 ms each, falls
    // through and ends the wait without running the job.
    if (!modal && ++*ticks < 1000) return;
    // Stopped before the job runs, since a job that spins the event loop would otherwise be
    // started again by the next tick. The timer owns the running lambda, so it is deleted later
    // and not here.
    timer->stop();
    timer->deleteLater();
    if (modal) job(modal);
  });
  timer->start(5);
}

}  // namespace talmaro::test
