/*
 * Mirrors the live connection model into the book's StatusConnections table. The setters and Clear
 * hand a job to Write, which runs it in a transaction of its own or, within a batch, under a
 * savepoint of the batch's transaction. A failed write marks the table stale, and a reopened or
 * foreign-changed book marks it for rewriting; either mark makes the next successful write, or the
 * timer's CheckTable, try to rebuild the rows from ModelRows. Rewritten reports the result after
 * the commit. Without ModelRows nothing is compared or rebuilt.
 */
#include "control/core/StatusConnections.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include "control/core/LinkLog.h"

namespace talmaro {

namespace {

const char kPair[] = " WHERE InputLine = :in AND OutputLine = :out";

// Why the last statement of a write failed (main thread only).
QString& LastStatusError() {
  static QString text;
  return text;
}

// The output goes through quint32 so that a negative value is not sign-extended over the input's
// half; input 2 and output 5 give 0x200000005.
quint64 PairKey(int input, int output) {
  return (static_cast<quint64>(static_cast<quint32>(input)) << 32) | static_cast<quint32>(output);
}

}  // namespace

// Prepared once per database; SQLite reuses the compiled statements.
struct TStatusConnections::Statements {
  // The chain of prepares stops at the first refusal and leaves ok false, upon which Write drops
  // the whole set.
  explicit Statements(const QSqlDatabase& db)
      : setConnected(db),
        insertConnected(db),
        deleteReleased(db),
        clearConnected(db),
        deleteEmptyForConnect(db),
        updateConnect(db),
        insertConnect(db),
        deleteEmptyForProtect(db),
        updateProtect(db),
        insertProtect(db),
        savepoint(db),
        release(db),
        rollbackTo(db) {
    ok = setConnected.prepare(QStringLiteral("UPDATE StatusConnections SET Connected = -1") + kPair) &&
         insertConnected.prepare(QStringLiteral(
             "INSERT INTO StatusConnections (InputLine, OutputLine, Connected) VALUES (:in, :out, -1)")) &&
         // A released pair that still holds a priority keeps its row.
         deleteReleased.prepare(QStringLiteral("DELETE FROM StatusConnections") + kPair +
                                QStringLiteral(" AND ConnectPriority = -1 AND ProtectPriority = -1")) &&
         clearConnected.prepare(QStringLiteral("UPDATE StatusConnections SET Connected = 0, ConnectPriority = -1") +
                                kPair) &&
         deleteEmptyForConnect.prepare(
             QStringLiteral("DELETE FROM StatusConnections") + kPair +
             QStringLiteral(" AND ProtectPriority = -1 AND ConnectPriority = -1 AND Connected = 0")) &&
         updateConnect.prepare(QStringLiteral("UPDATE StatusConnections SET ConnectPriority = :p") + kPair) &&
         insertConnect.prepare(QStringLiteral(
             "INSERT INTO StatusConnections (InputLine, OutputLine, ConnectPriority) VALUES (:in, :out, :p)")) &&
         deleteEmptyForProtect.prepare(
             QStringLiteral("DELETE FROM StatusConnections") + kPair +
             QStringLiteral(" AND ProtectPriority = -1 AND (ConnectPriority = -1 OR ConnectPriority IS NULL)"
                            " AND Connected = 0")) &&
         updateProtect.prepare(QStringLiteral("UPDATE StatusConnections SET ProtectPriority = :p") + kPair) &&
         insertProtect.prepare(QStringLiteral(
             "INSERT INTO StatusConnections (InputLine, OutputLine, ProtectPriority) VALUES (:in, :out, :p)")) &&
         savepoint.prepare(QStringLiteral("SAVEPOINT status_write")) &&
         release.prepare(QStringLiteral("RELEASE status_write")) &&
         rollbackTo.prepare(QStringLiteral("ROLLBACK TO status_write"));
  }
  QSqlQuery setConnected, insertConnected, deleteReleased, clearConnected;
  QSqlQuery deleteEmptyForConnect, updateConnect, insertConnect;
  QSqlQuery deleteEmptyForProtect, updateProtect, insertProtect;
  // Within a batch each write stands alone under a savepoint of its own.
  QSqlQuery savepoint, release, rollbackTo;
  bool ok = false;
};

namespace {

// Runs the statement for the pair (and priority); -1 on error, else the
// number of rows affected.
int Run(QSqlQuery& q, int input, int output, int priority = 0, bool withPriority = false) {
  q.bindValue(QStringLiteral(":in"), input);
  q.bindValue(QStringLiteral(":out"), output);
  if (withPriority) q.bindValue(QStringLiteral(":p"), priority);
  if (!q.exec()) {
    LastStatusError() = q.lastError().text();
    return -1;
  }
  const int rows = q.numRowsAffected();
  q.finish();
  return rows;
}

}  // namespace

TStatusConnections::TStatusConnections(QSqlDatabase db) { SetDatabase(std::move(db)); }

TStatusConnections::~TStatusConnections() {
  // A batch still open at destruction keeps its writes, as no EndBatch will follow to commit them.
  if (batchOpen_ && IsOpen()) db_.commit();
}

void TStatusConnections::SetDatabase(QSqlDatabase db) {
  // The statements belong to the old connection and go before db_ is replaced.
  st_.reset();
  db_ = std::move(db);
  // The opening it is given with is the one the table starts from (emptied
  // by the connect, as the model starts empty).
  seenOn_.Mark(db_);
  // No successful reading of DataVersion is taken as equal to -1, so the next CheckTable compares
  // the whole table.
  dataVersion_ = -1;
}

void TStatusConnections::NoticeReopen() {
  if (!seenOn_.Changed(db_)) return;
  seenOn_.Mark(db_);
  // Prepared on the opening that is gone: finalized with it.
  st_.reset();
  dataVersion_ = -1;
  // Without ModelRows there is nothing to write the table from, so no rewrite is asked for.
  if (!IsOpen() || !ModelRows) return;
  // Every connect of a book empties the table.
  rewrite_ = true;
  rewriteWhy_ = QStringLiteral("the book was connected again");
}

qint64 TStatusConnections::DataVersion() const {
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  // SQLite's data_version differs between two readings when another connection has committed in
  // between; -1 says the reading failed.
  if (!q.exec(QStringLiteral("PRAGMA main.data_version")) || !q.next()) return -1;
  return q.value(0).toLongLong();
}

void TStatusConnections::StartTimer() {
  if (!ModelRows) return;
  if (!catchUp_) {
    catchUp_ = std::make_unique<QTimer>();
    QObject::connect(catchUp_.get(), &QTimer::timeout, catchUp_.get(), [this] { CheckTable(); });
  }
  // A running timer is not restarted, or a steady flow of writes would keep putting the check off.
  if (!catchUp_->isActive()) catchUp_->start(catchUpInterval_);
}

// Job answers false on failure. It may run twice in one call, the second time on a freshly rebuilt
// table, so it must give the same result when repeated.
template <class Job>
void TStatusConnections::Write(Job job) {
  if (!IsOpen()) return;
  NoticeReopen();
  StartTimer();
  if (!st_) st_ = std::make_unique<Statements>(db_);
  if (!st_->ok) {
    st_.reset();
    WriteFailed(QStringLiteral("the table's statements were refused: ") + db_.lastError().text());
    return;
  }
  const auto run = [](QSqlQuery& q) {
    const bool ok = q.exec();
    if (!ok) LastStatusError() = q.lastError().text();
    q.finish();
    return ok;
  };
  if (batchDepth_ > 0) {
    // The batch's transaction starts with its first write, so a batch without writes opens none.
    if (!batchOpen_) batchOpen_ = db_.transaction();
    if (!batchOpen_) {
      WriteFailed(db_.lastError().text());
      return;
    }
    // A failed write is undone alone; the writes before it stay.
    if (!run(st_->savepoint)) {
      WriteFailed(LastStatusError());
      return;
    }
    const bool ok = job(*st_);
    if (!ok) {
      // The reason is copied before the rollback, which can overwrite the shared error text.
      const QString why = LastStatusError();
      run(st_->rollbackTo);
      WriteFailed(why);
    }
    // ROLLBACK TO leaves the savepoint in place, so it is released after a failure as well as a
    // success.
    run(st_->release);
    // The write is newer than the model, which takes a pair only after its
    // write is asked for (a connect is noticed before its layer is added):
    // on a table written again from the model it is made once more.
    if (ok && RebuildIfStale() && !job(*st_)) WriteFailed(LastStatusError());
    return;
  }
  if (!db_.transaction()) {
    WriteFailed(db_.lastError().text());
    return;
  }
  if (!job(*st_)) {
    const QString why = LastStatusError();
    db_.rollback();
    WriteFailed(why);
    return;
  }
  // The rollback below also undoes the rebuild done in the same transaction, and WriteFailed marks
  // the table stale again.
  if (RebuildIfStale() && !job(*st_)) {
    const QString why = LastStatusError();
    db_.rollback();
    WriteFailed(why);
    return;
  }
  Commit();
}

void TStatusConnections::WriteFailed(const QString& why) {
  // One outage is reported once. rebuiltStale_ covers the time between a rebuild and its commit,
  // when stale_ is already false but the recovery has not been reported.
  if (!stale_ && !rebuiltStale_) {
    qCWarning(lcLink) << "StatusConnections: a write failed (" << why
                      << "); the table is stale and is rebuilt from the live model once the book takes writes again";
    if (OnStaleChanged) OnStaleChanged(why.isEmpty() ? QStringLiteral("a write failed") : why);
  }
  stale_ = true;
  rebuilt_ = false;
  rebuiltStale_ = false;
  // Keeps the retry going even if no further write arrives.
  StartTimer();
}

void TStatusConnections::SetCatchUpInterval(std::chrono::milliseconds interval) {
  catchUpInterval_ = interval;
  if (catchUp_ && catchUp_->isActive()) catchUp_->start(interval);
}

// Answers true when the table is in step or there is nothing to check it with, and false when a
// batch is open or the rebuild failed.
bool TStatusConnections::CheckTable() {
  if (!ModelRows || !IsOpen()) return true;
  // A batch in progress rebuilds with its next write that succeeds.
  if (batchDepth_ > 0) return false;
  NoticeReopen();
  if (!stale_ && !rewrite_) {
    // Nobody else wrote the book since the table was last found in step:
    // the table is as this program left it.
    const qint64 version = DataVersion();
    if (version >= 0 && version == dataVersion_) return true;
    // The version was read before the comparison, so a foreign commit made meanwhile shows as a
    // new number at the next check.
    if (TableHoldsModel()) {
      dataVersion_ = version;
      return true;
    }
    rewrite_ = true;
    rewriteWhy_ = QStringLiteral("another connection of the book emptied or changed it");
  }
  return CatchUp();
}

// Tests one direction only: what the model holds must be in the table with equal values, while
// extra rows in the table do not count as a difference. A failed query answers false and so leads
// to a rewrite.
bool TStatusConnections::TableHoldsModel() {
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT InputLine, OutputLine, Connected, ConnectPriority, ProtectPriority "
                             "FROM StatusConnections")))
    return false;
  struct TStored {
    bool Connected;
    int ConnectPriority, ProtectPriority;
  };
  QHash<quint64, TStored> stored;
  const auto priority = [](const QVariant& v) { return v.isNull() ? -1 : v.toInt(); };
  while (q.next())
    stored.insert(PairKey(q.value(0).toInt(), q.value(1).toInt()),
                  {q.value(2).toInt() != 0, priority(q.value(3)), priority(q.value(4))});
  q.finish();
  for (const TModelRow& r : ModelRows()) {
    if (!r.Connected && r.ConnectPriority < 0 && r.ProtectPriority < 0) continue;
    const auto it = stored.constFind(PairKey(r.Input, r.Output));
    if (it == stored.constEnd() || it->Connected != r.Connected || it->ConnectPriority != r.ConnectPriority ||
        it->ProtectPriority != r.ProtectPriority)
      return false;
  }
  return true;
}

bool TStatusConnections::CatchUp() {
  if ((!stale_ && !rewrite_) || !ModelRows || !IsOpen()) return true;
  if (batchDepth_ > 0 || !db_.transaction()) return false;
  // On failure the marks stay set, so the next timer tick tries again.
  if (!RebuildRows() || !db_.commit()) {
    db_.rollback();
    return false;
  }
  // Taken before stale_ is cleared, since Rewritten reports the recovery only when it is set.
  rebuiltStale_ = stale_;
  stale_ = false;
  Rewritten();
  return true;
}

void TStatusConnections::Rewritten() {
  // This program's own commits leave the count as it is.
  dataVersion_ = DataVersion();
  if (rebuiltStale_) {
    qCInfo(lcLink) << "StatusConnections takes writes again: rebuilt from the live model";
    if (OnStaleChanged) OnStaleChanged(QString());
  }
  if (rewrite_) qCInfo(lcLink).noquote() << "StatusConnections written again from the live model:" << rewriteWhy_;
  // The marks are cleared before OnRewritten runs, so a write made by its handler does not rebuild
  // again.
  rewrite_ = false;
  rebuiltStale_ = false;
  rewriteWhy_.clear();
  if (OnRewritten) OnRewritten();
}

// Runs inside the transaction of the calling write. True tells Write that the rows were replaced
// from the model and the job must be made again; a failed rebuild is undone to its savepoint and
// leaves the write before it intact.
bool TStatusConnections::RebuildIfStale() {
  if ((!stale_ && !rewrite_) || !ModelRows) return false;
  QSqlQuery sp(db_);
  if (!sp.exec(QStringLiteral("SAVEPOINT status_rebuild"))) return false;
  if (RebuildRows()) {
    sp.exec(QStringLiteral("RELEASE status_rebuild"));
    rebuiltStale_ = rebuiltStale_ || stale_;
    stale_ = false;
    // Commit looks at this mark to call Rewritten only once the rows are committed.
    rebuilt_ = true;
    return true;
  }
  sp.exec(QStringLiteral("ROLLBACK TO status_rebuild"));
  sp.exec(QStringLiteral("RELEASE status_rebuild"));
  return false;
}

// Works in three steps: sort the stored rows into kept and extra, delete the extra ones, then
// update or insert the model's pairs. It opens no transaction; both callers undo the partial work
// when it answers false.
bool TStatusConnections::RebuildRows() {
  std::vector<TModelRow> rows = ModelRows();
  // A pair that holds nothing has no row (as the writes delete empty rows).
  std::erase_if(rows,
                [](const TModelRow& r) { return !r.Connected && r.ConnectPriority < 0 && r.ProtectPriority < 0; });
  QSet<quint64> wanted;
  for (const TModelRow& r : rows) wanted.insert(PairKey(r.Input, r.Output));
  // The rows of the model's pairs stay (with the information columns the
  // model does not know); every other row, and a second row of a pair, goes.
  QHash<quint64, qint64> kept;
  QList<qint64> extra;
  QSqlQuery q(db_);
  if (!q.exec(QStringLiteral("SELECT IdConnection, InputLine, OutputLine FROM StatusConnections"))) return false;
  while (q.next()) {
    const quint64 key = PairKey(q.value(1).toInt(), q.value(2).toInt());
    // The first row read for a wanted pair is kept, so a pair stored twice comes out with one row.
    if (wanted.contains(key) && !kept.contains(key))
      kept.insert(key, q.value(0).toLongLong());
    else
      extra.append(q.value(0).toLongLong());
  }
  q.finish();
  QSqlQuery del(db_), upd(db_), ins(db_), info(db_), comment(db_);
  if (!del.prepare(QStringLiteral("DELETE FROM StatusConnections WHERE IdConnection = ?")) ||
      !upd.prepare(QStringLiteral("UPDATE StatusConnections SET Connected = ?, ConnectPriority = ?, "
                                  "ProtectPriority = ? WHERE IdConnection = ?")) ||
      !ins.prepare(QStringLiteral("INSERT INTO StatusConnections (InputLine, OutputLine, Connected, "
                                  "ConnectPriority, ProtectPriority) VALUES (?, ?, ?, ?, ?)")) ||
      !info.prepare(QStringLiteral("UPDATE StatusConnections SET IdColor = ?, IdUser = ?, IdConnType = ?, "
                                   "DatetimeInfo = ? WHERE IdConnection = ?")) ||
      !comment.prepare(QStringLiteral("UPDATE StatusConnections SET Comment = ? WHERE IdConnection = ?")))
    return false;
  // Deleting waits until the SELECT is finished, as it would otherwise change the table being
  // read.
  for (const qint64 id : extra) {
    del.addBindValue(id);
    if (!del.exec()) return false;
  }
  QSet<quint64> written;
  for (const TModelRow& r : rows) {
    const quint64 key = PairKey(r.Input, r.Output);
    // If the model lists a pair twice, the first entry wins; a new pair would otherwise get two
    // rows.
    if (written.contains(key)) continue;
    written.insert(key);
    const auto found = kept.constFind(key);
    qint64 id = 0;
    if (found != kept.constEnd()) {
      id = found.value();
      for (const QVariant& v : QVariantList{r.Connected ? -1 : 0, r.ConnectPriority, r.ProtectPriority, id})
        upd.addBindValue(v);
      if (!upd.exec()) return false;
    } else {
      for (const QVariant& v :
           QVariantList{r.Input, r.Output, r.Connected ? -1 : 0, r.ConnectPriority, r.ProtectPriority})
        ins.addBindValue(v);
      if (!ins.exec()) return false;
      id = ins.lastInsertId().toLongLong();
    }
    // The information the model knows, as SetStatusInfo writes it.
    if (!r.Info.Known) continue;
    for (const QVariant& v : QVariantList{r.Info.IdColor, r.Info.IdUser, r.Info.IdConnType,
                                          r.Info.Time.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")), id})
      info.addBindValue(v);
    if (!info.exec()) return false;
    if (r.Info.Comment.isEmpty()) continue;
    comment.addBindValue(r.Info.Comment.left(kCommentLength));
    comment.addBindValue(id);
    if (!comment.exec()) return false;
  }
  return true;
}

bool TStatusConnections::Clear() {
  if (!IsOpen()) return false;
  // This text stands when Write returns before running the job, so that case too answers false.
  QString failure = QStringLiteral("no transaction of the book");
  Write([&](Statements&) {
    QSqlQuery q(db_);
    for (const QString& sql :
         {QStringLiteral("DELETE FROM StatusConnections"), QStringLiteral("DELETE FROM ConnectionLayer")})
      if (!q.exec(sql)) {
        failure = LastStatusError() = q.lastError().text();
        return false;
      }
    failure.clear();
    return true;
  });
  // A refusal is logged by the write (once, until the table is rebuilt).
  return failure.isEmpty();
}

void TStatusConnections::BeginBatch() { ++batchDepth_; }

void TStatusConnections::EndBatch() {
  // Batches nest, and only the outermost end commits; an end without a begin is ignored.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  const bool open = batchOpen_;
  // Reset before the commit, so that a batch begun by a handler of OnRewritten or OnBatchEnded
  // starts its own transaction.
  batchOpen_ = false;
  if (open) Commit();
  if (OnBatchEnded) OnBatchEnded();
}

void TStatusConnections::Commit() {
  if (!db_.commit()) {
    const QString why = db_.lastError().text();
    db_.rollback();
    // The whole transaction is lost here, not just one write, so the table is marked stale.
    WriteFailed(why);
    return;
  }
  if (rebuilt_) {
    rebuilt_ = false;
    Rewritten();
  }
}

void TStatusConnections::SetStatusConnected(int input, int output, bool connected) {
  Write([&](Statements& s) {
    if (connected) {
      // Update first and insert only when no row matched, so a row that holds a priority or
      // information is reused.
      const int rows = Run(s.setConnected, input, output);
      if (rows < 0) return false;
      return rows > 0 || Run(s.insertConnected, input, output) >= 0;
    }
    // A pair with connect priority 3 escapes the delete; clearConnected then sets Connected to 0
    // and the priority to -1. No matching row at all is a success too.
    const int rows = Run(s.deleteReleased, input, output);
    if (rows < 0) return false;
    return rows > 0 || Run(s.clearConnected, input, output) >= 0;
  });
}

namespace {

bool WritePriority(QSqlQuery& del, QSqlQuery& upd, QSqlQuery& ins, int input, int output, int priority) {
  int rows = Run(del, input, output);
  if (rows != 0) return rows > 0;
  rows = Run(upd, input, output, priority, true);
  // A negative priority creates no row: for an unknown pair the statements touch nothing and the
  // write still succeeds.
  if (rows != 0 || priority < 0) return rows >= 0;
  return Run(ins, input, output, priority, true) >= 0;
}

}  // namespace

void TStatusConnections::SetStatusConnectPriority(int input, int output, int priority) {
  Write([&](Statements& s) {
    return WritePriority(s.deleteEmptyForConnect, s.updateConnect, s.insertConnect, input, output, priority);
  });
}

void TStatusConnections::SetStatusProtectPriority(int input, int output, int priority) {
  Write([&](Statements& s) {
    return WritePriority(s.deleteEmptyForProtect, s.updateProtect, s.insertProtect, input, output, priority);
  });
}

void TStatusConnections::SetStatusInfo(int input, int output, int idColor, int idUser, int idConnType,
                                       const QDateTime& time, const QString& comment) {
  // Only an existing row is updated; for a pair without one the statement changes nothing and
  // still counts as a success.
  Write([&](Statements&) {
    QSqlQuery q(db_);
    QString sql = QStringLiteral(
        "UPDATE StatusConnections SET IdColor = :color, IdUser = :user, IdConnType = :type, DatetimeInfo = :time");
    // An empty comment leaves the column out of the statement, so the stored comment survives.
    if (!comment.isEmpty()) sql += QStringLiteral(", Comment = :comment");
    sql += QStringLiteral(" WHERE (InputLine = :in) AND (OutputLine = :out)");
    if (!q.prepare(sql)) return false;
    q.bindValue(QStringLiteral(":color"), idColor);
    q.bindValue(QStringLiteral(":user"), idUser);
    q.bindValue(QStringLiteral(":type"), idConnType);
    q.bindValue(QStringLiteral(":time"), time.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
    if (!comment.isEmpty()) q.bindValue(QStringLiteral(":comment"), comment.left(kCommentLength));
    q.bindValue(QStringLiteral(":in"), input);
    q.bindValue(QStringLiteral(":out"), output);
    return q.exec();
  });
}

}  // namespace talmaro
