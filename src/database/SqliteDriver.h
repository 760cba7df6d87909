#pragma once
// The programs' SQL driver for their SQLite databases. Every connection of
// the programs is made with it (SqliteDriverName). It is Qt's own SQLite
// driver (QSQLITE, the plugin Qt ships) with one thing laid on top: a
// text is never handed to the programs longer than its field holds. Qt's
// driver does all the work of a connection and of its statements (opening,
// the connect options "QSQLITE_OPEN_READONLY" and "QSQLITE_BUSY_TIMEOUT=<ms>"
// with its default busy time, preparing, binding, stepping, errors,
// transactions, tables, records and keys, its handles "sqlite3*" and
// "sqlite3_stmt*"); this layer reads each statement's declared column types
// through the statement's handle and cuts the texts it hands on.
//
// A column whose declared type is a text with a length ("TEXT(30)") gives
// at most that many characters, whatever the file stores (a blob stored
// there is handed on whole); the file itself is never changed by a read.
// The lengths come from the schema of the file, so every field of every
// table (and of every view that shows one, under any name, through a
// subquery or from an attached file) is bounded by the one declaration. A
// statement that builds a text of names in SQL (a concatenation, a CASE)
// bounds each name with the SQL function the driver gives every connection,
// bounded(Value, 'Table', 'Column'): its result declares no length of its
// own. A text of more than 64 K characters from a column that declares no
// length is logged, once a statement.
//
// Qt's driver reads each text of a row it steps to whole, so a reading
// (a SELECT, or a WITH) whose columns include texts with a length is
// prepared as a common table expression that selects its columns again,
// those with a length through bounded(Value, Length): SQLite cuts them
// before Qt's driver reads them. Its columns keep their names, order,
// types and tables; a reading that cannot be so wrapped is logged and read
// as it is, its texts cut as they are handed on.
//
// A scrollable result keeps the rows it has read, bounded; below it, Qt's
// driver reads forward only, so that no long text is kept whole, and once
// it has read to the end Qt's result (which holds the last row it read
// whole) is given back, to be prepared again if the statement runs again.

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
// the SQLite interface outside the driver: integers as qlonglong, reals as
// double, blobs as QByteArray, NULL as a null QString, texts as QString, a
// text of a column declared with a length cut to it (only that much of it
// is converted).
QVariant SqliteColumnValue(sqlite3_stmt* statement, int column);

}  // namespace talmaro
