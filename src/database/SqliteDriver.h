#pragma once
// The programs' SQL driver for their SQLite databases. Every connection of
// the programs is made with it (SqliteDriverName), in place of Qt's own
// driver, whose behaviour it keeps: prepared statements with positional and
// named values, transactions, the last inserted id, the tables, records and
// primary indexes the table models ask for, the connect options
// "QSQLITE_OPEN_READONLY" and "QSQLITE_BUSY_TIMEOUT=<ms>" (5000 ms unless
// set), the connection's handle ("sqlite3*") and its error texts.
//
// What it adds: a text is never handed to the programs longer than its
// field holds. A column whose declared type is a text with a length
// ("TEXT(30)") gives at most that many characters, whatever the file
// stores; the file itself is never changed by a read. The lengths come from
// the schema of the file, so every field of every table (and of every view
// that shows one) is bounded by the one declaration. A database written by
// something else may hold a name of megabytes: only its first characters
// are ever converted, and no window measures or draws the rest. A statement
// that builds a text of names in SQL (a concatenation, a CASE) bounds each
// name with the SQL function the driver gives every connection,
// bounded(Value, 'Table', 'Column'): its result declares no length of its
// own. A text of more than 64 K characters from a column that declares no
// length is logged, once a statement.

#include <QString>
#include <QVariant>
#include <QtGlobal>

class QSqlDatabase;
struct sqlite3_stmt;

namespace talmaro {

// The name under which the driver is registered with Qt (registered on the
// first call): QSqlDatabase::addDatabase(SqliteDriverName(), name).
const QString& SqliteDriverName();

// Which opening of a connection of the driver is current: every open that
// succeeds gets a number no other opening of any connection had, and a
// closed connection (or one of another driver) answers 0. Closing a
// connection finalizes every statement prepared on it, so a holder of
// statements (or of a table model, which keeps the statement of its edits)
// that outlives a reopen of the kernel or the book compares this number
// with the one it prepared on (TConnectionMark, database/SqlHelpers.h).
quint64 ConnectionGeneration(const QSqlDatabase& db);

// The most characters a column of this declared type holds: N of a text
// type declared with a length "(N)", 0 for any other type (no bound).
int DeclaredTextLength(const char* declaredType);

// The value of a column of the current row of a statement stepped through
// the SQLite interface, as the driver hands it to the programs: integers as
// qlonglong, reals as double, blobs as QByteArray, NULL as a null QString,
// texts as QString, a text or blob of a column declared with a length cut to
// it.
QVariant SqliteColumnValue(sqlite3_stmt* statement, int column);

}  // namespace talmaro
