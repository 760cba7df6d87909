#pragma once
// A switching database of a test's own, in a private folder: a copy of the
// Firebird 3 file the build makes from the project's schema script
// (data/SwitchingDatabase.sql) with isql-fb, opened by the client library's
// embedded engine, with no server. The engine's lock files go to a private
// folder of the process.
// Helpers read the rows back with SQL on connections of their own.

#include <QString>
#include <QStringList>
#include <QVariant>

#include "support/TestUtil.h"

namespace talmaro::test {

// Points FIREBIRD_LOCK at a folder of this process (once, before the engine
// first runs in it).
void UsePrivateFirebirdLocks();

// Rows one a line, sorted, as Dump() and FrameRows() give them.
QString SortedLines(QStringList rows);

class SwitchingDatabase {
 public:
  // Makes the database file; a failure fails the test and leaves Path() empty.
  SwitchingDatabase();

  QString Path() const { return path_; }
  QString Folder() const { return dir_.path(); }
  // A program folder for the settings: "TalmaroSetup.INI" with
  // [SWITCHING] DBPATH set to DbPath (the database's own path by default).
  void WriteSettings(const QString& dbPath);

  // Runs each statement and commits it; fails the test on an error.
  void Exec(const QStringList& statements);
  // The rows of a query as "a,b;c,d" (null written "null").
  QString Rows(const QString& sql, const QVariantList& values = {});
  // Every row of every table, each as "Table(v, ...)" with all its columns,
  // texts quoted, one a line, sorted: equal dumps mean equal contents.
  QString Dump();
  // The rows of one frame as the writers hand them over (the frame columns
  // left out, texts quoted, Booleans 1 or 0), one a line, sorted.
  QString FrameRows(int idFrame);

 private:
  TempDir dir_;
  QString path_;
};

}  // namespace talmaro::test
