/*
 * Runs SQL for the data modules, turns failures into EDatabaseError, and checks a file's header
 * and size before it is opened as a database. ExecSql, OpenSql and SqlValue all go through
 * Prepared, which binds values by position and marks an error as in use when the engine reports
 * busy. TConnectionMark compares connection generations so that a table model is set up again
 * after a reopen. The remaining functions build WITH tables of bounded lookup texts.
 */
#include "database/SqlHelpers.h"

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlTableModel>
#include <QtEndian>

#include "database/SqliteDriver.h"

namespace talmaro {

EDatabaseError::EDatabaseError(const QString& message, bool inUse)
    : std::runtime_error(message.toStdString()), message_(message), inUse_(inUse) {}

bool IsInUseError(const QSqlError& error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  // The low byte is the primary result code, so extended codes count too: 517 (busy snapshot) &
  // 0xff is 5, SQLITE_BUSY. A code that is empty or not a number is not taken as busy.
  return ok && (code & 0xff) == SQLITE_BUSY;
}

namespace {

QString ErrorText(const QSqlQuery& q, const QString& sql) {
  const QString text = q.lastError().text().trimmed();
  return text.isEmpty() ? QStringLiteral("Cannot run: ") + sql : text;
}

QSqlQuery Prepared(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q(db);
  // Must be set before the statement runs; the rows are then not cached for moving back.
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw EDatabaseError(ErrorText(q, sql), IsInUseError(q.lastError()));
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) throw EDatabaseError(ErrorText(q, sql), IsInUseError(q.lastError()));
  return q;
}

}  // namespace

void ExecSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q = Prepared(db, sql, values);
  // Resets the statement at once, so that it does not stay active and hold a lock on the database.
  q.finish();
}

QSqlQuery OpenSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  return Prepared(db, sql, values);
}

QVariant SqlValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q = Prepared(db, sql, values);
  QVariant v;
  if (q.next()) v = q.value(0);
  q.finish();
  return v;
}

void TConnectionMark::Mark(const QSqlDatabase& db) { generation_ = ConnectionGeneration(db); }

bool TConnectionMark::Changed(const QSqlDatabase& db) const { return generation_ != ConnectionGeneration(db); }

void RenewAfterReopen(QSqlTableModel& model, TConnectionMark& mark) {
  const QSqlDatabase db = model.database();
  if (!mark.Changed(db)) return;
  if (const QString table = model.tableName(); !table.isEmpty()) {
    // Taken before setTable, which clears the model's filter.
    const QString filter = model.filter();
    const QSqlTableModel::EditStrategy strategy = model.editStrategy();
    model.setTable(table);
    model.setFilter(filter);
    model.setEditStrategy(strategy);
  }
  // Reached for a model without a table as well, so the next call returns early until the
  // connection is opened again.
  mark.Mark(db);
}

void AddColumns(const QSqlDatabase& db, const QString& table, const QStringList& columnDefs) {
  ExecSql(db, QStringLiteral("SAVEPOINT AddColumns"));
  try {
    for (const QString& def : columnDefs)
      ExecSql(db, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + def);
  } catch (...) {
    // ROLLBACK TO undoes the added columns but leaves the savepoint open; RELEASE then ends it.
    // Both run through plain QSqlQuery, so a failure here does not replace the exception being
    // passed on.
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO AddColumns"));
    QSqlQuery(db).exec(QStringLiteral("RELEASE AddColumns"));
    throw;
  }
  ExecSql(db, QStringLiteral("RELEASE AddColumns"));
}

bool Compiles(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  return q.prepare(sql);
}

QString CheckDatabaseFile(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return QStringLiteral("file not found");
  if (!info.isFile()) return QStringLiteral("not a file");
  // A file this user may not read at all (mode 000, another user's) is
  // named as such, not as a read-only one.
  if (!info.isReadable() || !(info.permissions() & QFileDevice::ReadOwner))
    return QStringLiteral("no permission to read the file");
  // A file whose owner may not write it was marked read-only on purpose: the
  // programs write to every database they open (upgrade, connection status).
  if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)) return QStringLiteral("file is read-only");
  // SQLite creates its journal beside the database, so a writable file in a read-only folder is
  // not enough.
  if (!QFileInfo(info.absolutePath()).isWritable()) return QStringLiteral("folder is read-only");
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("cannot be read");
  const qint64 size = f.size();
  const QByteArray header = f.read(100);
  // The explicit length 16 includes the terminating zero byte, which is part of the header's
  // signature.
  if (header.size() < 100 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
    return QStringLiteral("not a database");
  const auto* h = reinterpret_cast<const uchar*>(header.constData());
  quint32 pageSize = qFromBigEndian<quint16>(h + 16);
  // The field has 16 bits and cannot hold 65536, so the file format stores that size as 1.
  if (pageSize == 1) pageSize = 65536;
  // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 5000 & 4999 is
  // not.
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return QStringLiteral("not a database");
  if (size % pageSize != 0) return QStringLiteral("database is truncated");
  // The page count of the header is valid when the change counter agrees
  // with the "valid for" counter (always so for files of current engines).
  const quint32 pageCount = qFromBigEndian<quint32>(h + 28);
  const quint32 changeCounter = qFromBigEndian<quint32>(h + 24);
  const quint32 validFor = qFromBigEndian<quint32>(h + 92);
  // The product is taken in 64 bits, since a large page count would overflow 32. Ten pages of 4096
  // need 40960 bytes, so a file of 36864 is refused; a file longer than its count passes.
  if (pageCount == 0 || (changeCounter == validFor && qint64(pageCount) * pageSize > size))
    return QStringLiteral("database is truncated");
  return QString();
}

QString BoundedTextsTable(const QString& name, const QString& table, const QStringList& keys,
                          const QStringList& texts) {
  QStringList columns = keys;
  // For Name of SignalTypes this gives "bounded(Name, 'SignalTypes', 'Name') AS Name", so the
  // joining statement still finds the column under its own name. Keys are selected unbounded.
  for (const QString& text : texts) columns << QStringLiteral("bounded(%1, '%2', '%1') AS %1").arg(text, table);
  return QStringLiteral("%1 AS MATERIALIZED (SELECT %2 FROM %3)").arg(name, columns.join(QStringLiteral(", ")), table);
}

QString SignalTypeNames() {
  return BoundedTextsTable(QStringLiteral("SignalTypeNames"), QStringLiteral("SignalTypes"),
                           {QStringLiteral("IdSignalType"), QStringLiteral("DoAudioProcess")},
                           {QStringLiteral("Name")});
}

QString IOTypeNames() {
  return BoundedTextsTable(QStringLiteral("IOTypeNames"), QStringLiteral("IOTypes"), {QStringLiteral("IOType")},
                           {QStringLiteral("Description")});
}

QString LineTypeNames() {
  return BoundedTextsTable(QStringLiteral("LineTypeNames"), QStringLiteral("LogicLineTypes"),
                           {QStringLiteral("IdLogicLineType")}, {QStringLiteral("Description")});
}

}  // namespace talmaro
