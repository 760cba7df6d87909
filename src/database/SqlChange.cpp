#include "database/SqlChange.h"

#include <QSqlQuery>
#include <atomic>

#include "database/SqlHelpers.h"

namespace talmaro {

namespace {

std::atomic<unsigned> changeCounter{0};

}  // namespace

TSqlChange::TSqlChange(const QSqlDatabase& db)
    : db_(db), name_(QStringLiteral("talmaro_change%1").arg(++changeCounter)) {
  // Outside any transaction the change is a transaction of its own: taken
  // back, it leaves the file untouched (a savepoint released after its
  // rollback would still commit, and so rewrite the file's header). Inside
  // one, BEGIN is refused and the change nests as a savepoint.
  QSqlQuery begin(db_);
  if (begin.exec(QStringLiteral("BEGIN"))) {
    outermost_ = true;
  } else {
    ExecSql(db_, QStringLiteral("SAVEPOINT ") + name_);
  }
  open_ = true;
}

TSqlChange::~TSqlChange() {
  if (open_) Rollback();
}

void TSqlChange::Commit() {
  if (!open_) return;
  try {
    ExecSql(db_, outermost_ ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + name_);
  } catch (...) {
    Rollback();
    throw;
  }
  open_ = false;
}

void TSqlChange::Rollback() {
  if (!open_) return;
  open_ = false;
  // When the database already ended the transaction (a failed commit, a full
  // disk) the savepoint is gone and there is nothing left to take back.
  QSqlQuery q(db_);
  if (outermost_)
    q.exec(QStringLiteral("ROLLBACK"));
  else if (q.exec(QStringLiteral("ROLLBACK TO ") + name_))
    q.exec(QStringLiteral("RELEASE ") + name_);
}

}  // namespace talmaro
