#pragma once
// Small helpers shared by the data modules: one error class for everything
// the database reports, statements run with bound values, and the check that
// a file is a usable database before a connection is pointed at it.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

class QSqlTableModel;

namespace talmaro {

// An error reported by the database (or by the engine about a database):
// the data modules raise it and let it pass to their callers.
class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const QString& message, bool inUse = false);
  const QString& Message() const { return message_; }
  // Another connection (another program) held the database locked for
  // longer than a statement waits for it: the file is in use, not damaged,
  // and the same work may succeed once it is free.
  bool InUse() const { return inUse_; }

 private:
  QString message_;
  bool inUse_ = false;
};

// The error is the database's "locked by another connection" (SQLite's
// busy result, whatever its extended code), as the programs' driver gives
// it.
bool IsInUseError(const QSqlError& error);

// A Boolean as the databases store it: -1 for true, 0 for false. Readers
// take any value other than 0 as true.
inline int SqlBool(bool value) { return value ? -1 : 0; }

// Runs one statement with its values bound in order; raises EDatabaseError.
void ExecSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// Opens a forward-only query with its values bound in order, positioned
// before the first row; raises EDatabaseError.
QSqlQuery OpenSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// The first column of the first row; an invalid value when there is no row.
// Raises EDatabaseError.
QVariant SqlValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// Adds columns to a table as one change, all of them or none (a savepoint
// around one ALTER TABLE per column). Raises EDatabaseError.
void AddColumns(const QSqlDatabase& db, const QString& table, const QStringList& columnDefs);
// Whether a statement compiles on the connection (the tables, views and
// columns it names exist); nothing is run.
bool Compiles(const QSqlDatabase& db, const QString& sql);

// A table of a WITH clause, "Name AS MATERIALIZED (SELECT ...)", holding
// Table's Keys and its Texts bounded to their fields (the SQL function
// bounded()): a statement that joins a lookup table (the types of its rows)
// reads each of its texts once, however many rows share it, and carries no
// more of a text than its field holds, even through a sort. Names are SQL
// identifiers of the programs' own, never outside input.
QString BoundedTextsTable(const QString& name, const QString& table, const QStringList& keys, const QStringList& texts);
// The lookup tables so joined, as their types' names:
// "SignalTypeNames" (IdSignalType, DoAudioProcess, Name of SignalTypes),
// "IOTypeNames" (IOType, Description of IOTypes) and "LineTypeNames"
// (IdLogicLineType, Description of LogicLineTypes).
QString SignalTypeNames();
QString IOTypeNames();
QString LineTypeNames();

// The opening of a connection a holder prepared its statements on. The
// kernel and the book are closed and opened again while the programs run
// (the save into the frame, a compaction, a restore, a book opened again),
// and closing a connection finalizes every statement prepared on it: a
// holder that keeps statements, or a table model, across calls marks the
// opening it prepared them on and prepares them again once Changed.
class TConnectionMark {
 public:
  void Mark(const QSqlDatabase& db);
  void Clear() { generation_ = 0; }
  // The connection was closed, or closed and opened again, since Mark.
  bool Changed(const QSqlDatabase& db) const;

 private:
  quint64 generation_ = 0;
};

// A table model whose connection was opened again since it last read keeps
// the finalized statement of its edits, and every edit it posts would fail:
// its table is named again (which drops that statement; the filter is
// kept). Run before the model reads; marks the current opening.
void RenewAfterReopen(QSqlTableModel& model, TConnectionMark& mark);

// Checks that a file can be opened as one of the programs' databases: a
// regular file, marked writable, that starts with an intact SQLite 3 header
// and holds every page the header counts. Answers an empty text when it can,
// otherwise why not.
QString CheckDatabaseFile(const QString& path);

}  // namespace talmaro
