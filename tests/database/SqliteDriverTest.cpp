// The programs' SQL driver for their SQLite databases: everything a caller
// saw of Qt's own driver is kept (each case runs on both drivers over copies
// of one file, and all that a caller can see is written down and compared),
// and a text of a field declared with a length is read no longer than it,
// whatever the file holds, while the file stays as it was.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlResult>
#include <QSqlTableModel>
#include <QUuid>
#include <atomic>
#include <functional>

#include "database/SqliteDriver.h"
#include "support/LogCapture.h"
#include "support/SourceFiles.h"
#include "support/TestUtil.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

// In every comparison below this driver is the reference: it fills index 0 of the paired lists,
// and the driver under test fills index 1.
const QString kQtDriver = QStringLiteral("QSQLITE");

// A connection of a driver to a file, removed with the object.
class Connection {
 public:
  // Each object registers its connection under a name of its own, so several can be open on one
  // file at once. The options are set before open() because Qt reads them only while opening. A
  // failed open is not reported here but kept for Opened(), so a test can also look at connections
  // that never opened.
  Connection(const QString& driver, const QString& file, const QString& options = {})
      : name_(QStringLiteral("driver-test#") + QString::number(++counter_)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name_);
    db.setDatabaseName(file);
    db.setConnectOptions(options);
    opened_ = db.open();
  }
  // Closes and unregisters the connection. Queries and QSqlDatabase copies taken from Db() must be
  // gone by then, so callers declare them after the Connection, which makes them die first.
  ~Connection() {
    {
      // The handle lives in a scope of its own: removeDatabase() warns, and leaves the
      // connection's remaining users without a working driver, if a QSqlDatabase copy still exists
      // when it runs.
      QSqlDatabase db = Db();
      if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The false stops Qt from opening a closed connection again on lookup. Without it a connection
  // that failed to open would be retried on each call, and the error read afterwards would be that
  // of the retry.
  QSqlDatabase Db() const { return QSqlDatabase::database(name_, false); }
  bool Opened() const { return opened_; }

 private:
  // Counts over the whole process and never goes back, so a name is not used twice even after its
  // connection was removed.
  static inline std::atomic<int> counter_{0};
  QString name_;
  bool opened_ = false;
};

// An invalid error becomes the fixed word none; otherwise text, type and native code all count, so
// two drivers agree only if they report the same failure in the same words.
QString ErrorText(const QSqlError& e) {
  if (!e.isValid()) return QStringLiteral("none");
  return QStringLiteral("'%1' type %2 code '%3'").arg(e.text()).arg(int(e.type())).arg(e.nativeErrorCode());
}

// A value as a caller sees it: its type, whether it is null, its text.
QString ValueText(const QVariant& v) {
  // Blobs go out as hex, since reading them as text would lose bytes that are no valid characters:
  // x'00ff' is written as 00ff.
  const QString text =
      v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString();
  // The three parts are filled in by one arg() call, so a percent sign inside a value is not taken
  // for a place marker. The name 'one' gives QString:one, a null text QString(null): with nothing
  // after the colon, and an empty text the same without (null).
  return QStringLiteral("%1%2:%3").arg(QString::fromLatin1(v.metaType().name() ? v.metaType().name() : "invalid"),
                                       v.isNull() ? QStringLiteral("(null)") : QString(), text);
}

// Covers the field properties that models and callers can act on, including the table name and the
// required status, and not just name and type. A field without a known type is written as invalid.
QString FieldText(const QSqlField& f) {
  return QStringLiteral("%1 %2 table '%3' sql %4 required %5 auto %6 default '%7'")
      .arg(f.name(), QString::fromLatin1(f.metaType().name() ? f.metaType().name() : "invalid"), f.tableName())
      .arg(f.typeID())
      .arg(int(f.requiredStatus()))
      .arg(f.isAutoValue())
      .arg(f.defaultValue().toString());
}

// Keeps the fields in the record's order, so a swapped column shows up as a difference. A record
// without fields gives [].
QString RecordText(const QSqlRecord& r) {
  QStringList fields;
  for (int i = 0; i < r.count(); ++i) fields << FieldText(r.field(i));
  return QStringLiteral("[%1]").arg(fields.join(QStringLiteral("; ")));
}

// The position is part of the state: Qt gives -1 before the first row and -2 after the last, so
// this also shows whether a query was left before, on or behind its rows.
QString StateText(const QSqlQuery& q) {
  return QStringLiteral("active %1 select %2 at %3 size %4 error %5")
      .arg(q.isActive())
      .arg(q.isSelect())
      .arg(q.at())
      .arg(q.size())
      .arg(ErrorText(q.lastError()));
}

// The query must stand on a row. The columns are counted from the record, so the text also changes
// if a driver adds or loses a column.
QString RowText(const QSqlQuery& q) {
  QStringList values;
  for (int i = 0; i < q.record().count(); ++i) values << ValueText(q.value(i));
  return QStringLiteral("row %1: %2").arg(q.at()).arg(values.join(QStringLiteral(" | ")));
}

// Runs a statement and writes down what it gave: its state, record and rows.
void Run(QSqlDatabase& db, const QString& sql, QStringList& out, bool forwardOnly = true) {
  // The query is local to the call, so its statement is released on return and holds no lock on
  // the file when the next one runs.
  QSqlQuery q(db);
  // Must come before exec(): the mode decides whether the result keeps the rows already read, and
  // it cannot be changed usefully on an active query.
  q.setForwardOnly(forwardOnly);
  // The operands of << are evaluated from left to right, so the state and the record are taken
  // after exec() has run, and before the first row is fetched.
  out << sql << QStringLiteral("exec %1").arg(q.exec(sql)) << StateText(q) << RecordText(q.record());
  while (q.next()) out << RowText(q);
  // The state is taken a second time because reading to the end changes it: the position moves
  // behind the last row, and an error met while stepping appears only now.
  out << StateText(q) << QStringLiteral("affected %1 id %2").arg(q.numRowsAffected()).arg(ValueText(q.lastInsertId()));
}

// The file every case starts from.
const QStringList kSchema = {
    QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT(30) NOT NULL, alias TEXT(30), n INTEGER, "
                   "r DOUBLE, b BOOLEAN, d DATETIME, data BLOB, memo TEXT, x, f FLOAT, c CURRENCY DEFAULT 0)"),
    QStringLiteral("INSERT INTO t VALUES (1, 'one', NULL, 10, 1.5, -1, '2026-01-02T03:04:05', x'00ff', 'memo', 7, "
                   "0.5, 2), (2, 'two', 'Two', NULL, NULL, 0, NULL, NULL, NULL, 'text', NULL, NULL), "
                   "(3, 'three', '', 30, 2.25, 1, '2026-01-02 03:04:05.678', x'', '', 1.5, 3, 4)"),
    QStringLiteral("CREATE UNIQUE INDEX t_name ON t (name)"),
    QStringLiteral("CREATE TABLE k (a INTEGER NOT NULL, b TEXT(10) NOT NULL DEFAULT 'none', note TEXT(20), "
                   "PRIMARY KEY (a, b))"),
    QStringLiteral("INSERT INTO k VALUES (1, 'x', 'first'), (1, 'y', NULL), (2, 'x', 'third')"),
    QStringLiteral("CREATE TABLE plain (n INTEGER, s TEXT(5))"),
    QStringLiteral("INSERT INTO plain VALUES (1, 'a'), (1, 'a'), (2, 'b')"),
    QStringLiteral("CREATE VIEW v AS SELECT id, name AS label FROM t"),
};

// One scenario of the comparison. Run gets an open connection and that connection's own copy of
// the file, and appends everything it observes to out. It is called once for each driver, so what
// it writes must not contain the file's path or anything else that differs between the two runs.
struct TCase {
  const char* Name;
  // Passed to both drivers alike, in the form QSqlDatabase::setConnectOptions() takes; empty for
  // the defaults.
  const char* Options;  // the connect options
  // Shares its name with the free function Run above. The lambdas in kCases call the free
  // function; the test calls this member.
  std::function<void(QSqlDatabase& db, const QString& file, QStringList& out)> Run;
};

// The values a caller binds, of every type the programs bind.
const QVariantList kBound = {QStringLiteral("text"),
                             QString(),
                             QStringLiteral(""),
                             42,
                             true,
                             false,
                             2.5,
                             qlonglong(1) << 40,
                             7u,
                             QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 10)),
                             QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC),
                             QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::OffsetFromUTC, 3600),
                             QDateTime(),
                             QDate(2026, 5, 6),
                             QDate(),
                             QTime(7, 8, 9, 10),
                             QByteArray("ab"),
                             QByteArray(),
                             QVariant(),
                             QVariant(QMetaType::fromType<int>()),
                             QUuid(),
                             QUuid::fromString(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}"))};

// No expected results are written here: whatever the reference driver gives is the expectation. To
// cover a new behaviour it is enough to append it to out in a repeatable order.
const TCase kCases[] = {
    {"every storage class, null and expression", "",
     [](QSqlDatabase& db, const QString&, QStringList& out) {
       // Row 2 has nulls where row 3 has an empty text and an empty blob, so a driver that mixes
       // up null and empty is caught. Column x has no declared type and holds an integer, a text
       // and a real in turn.
       Run(db, QStringLiteral("SELECT * FROM t ORDER BY id"), out);
       // Expressions have no declared type, while the alias column keeps its own under another
       // name; the record must tell the two apart in the same way on both drivers.
       Run(db, QStringLiteral("SELECT id, name || '!', n + 1, NULL, typeof(d), t.alias AS \"quoted\" FROM t"), out);
       Run(db, QStringLiteral("SELECT * FROM v"), out);
       // No row comes back, so the record has to be built from the statement alone.
       Run(db, QStringLiteral("SELECT * FROM t WHERE 0"), out);
       // Adding to the null n of row 2 gives null, so here a whole row consists of nulls without a
       // declared type.
       Run(db, QStringLiteral("SELECT n + 1, NULL FROM t WHERE id = 2"), out);
     }},
    {"readings of every form", "",
     [](QSqlDatabase& db, const QString&, QStringList& out) {
       // Readings of columns with a length, as the programs and others
       // write them: each keeps its rows, their order, its columns' names
       // and fields.
       for (const char* sql :
            {"-- a comment first\nSELECT name FROM t ORDER BY name DESC",
             "/* a block */ select alias, name, name FROM t ORDER BY 2",
             "SELECT name FROM t ORDER BY id -- a comment last", "SELECT name, id FROM t ORDER BY id;",
             "  SELECT name AS \"a \"\"quoted\"\" name\", alias AS \"c0\" FROM t ORDER BY id;  ;",
             "WITH w AS (SELECT name, id FROM t) SELECT w.name FROM w ORDER BY w.id DESC",
             "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 3) "
             "SELECT t.name FROM r, t WHERE t.id = r.i ORDER BY r.i DESC",
             "SELECT name FROM t UNION ALL SELECT b FROM k ORDER BY 1",
             "SELECT name FROM t WHERE id > 1 ORDER BY id LIMIT 1 OFFSET 1",
             "SELECT n, count(*), max(name) FROM plain, t GROUP BY n ORDER BY n",
             "SELECT DISTINCT s FROM plain ORDER BY s DESC", "SELECT * FROM (SELECT label, id FROM v) ORDER BY id DESC",
             "SELECT name FROM t WHERE name IN (SELECT name FROM t WHERE id < 3) ORDER BY id",
             "SELECT \"bounded reading\".name FROM t AS \"bounded reading\" ORDER BY id", "SELECTED",
             "EXPLAIN QUERY PLAN SELECT name FROM t", "EXPLAIN SELECT name FROM t"}) {
         if (QString::fromLatin1(sql).startsWith(QLatin1String("EXPLAIN"))) {
           // The plan is SQLite's own: only that it runs and has rows.
           QSqlQuery q(db);
           // Chained arg() calls run from left to right, so exec() is done before next() asks for
           // the first row.
           out << QStringLiteral("explain %1 %2").arg(q.exec(QString::fromLatin1(sql))).arg(q.next());
           continue;
         }
         // Each text runs twice, forward only and then scrollable, because the two modes keep
         // their rows differently in the result and could fail separately.
         Run(db, QString::fromLatin1(sql), out);
         Run(db, QString::fromLatin1(sql), out, false);
       }
       // Named and positional placeholders in one statement. Positions count both kinds in order
       // of appearance: 0 is :tag, 1 is the question mark, 2 is :skip. With the values below, only
       // row 2 meets id >= 2 and a name other than three.
       QSqlQuery named(db);
       out << QStringLiteral("prepare %1")
                  .arg(named.prepare(QStringLiteral("SELECT name, :tag AS tag FROM t WHERE id >= ? AND name <> :skip "
                                                    "ORDER BY id")));
       named.bindValue(0, QStringLiteral("the tag"));
       named.bindValue(1, 2);
       named.bindValue(2, QStringLiteral("three"));
       out << QStringLiteral("exec %1").arg(named.exec()) << StateText(named) << RecordText(named.record());
       while (named.next()) out << RowText(named);
     }},
    {"values bound in order", "",
     [](QSqlDatabase& db, const QString&, QStringList& out) {
       // New ids start at 101, away from the rows of the schema, so the reading at the end can
       // pick out just the rows made here with id > 100.
       int row = 100;
       for (const QVariant& value : kBound) {
         QSqlQuery q(db);
         // One value goes into memo, x, n and b, whose declarations give different column
         // affinities. The same binding may therefore be stored as text in one and as a number in
         // another, which typeof() shows afterwards.
         out << QStringLiteral("prepare %1")
                    .arg(
                        q.prepare(QStringLiteral("INSERT INTO t (id, name, memo, x, n, b) VALUES (?, ?, ?, ?, ?, ?)")));
         // A braced list is evaluated in order, so the name is built from the number already
         // raised: the first row gets id 101 and name '101'. Names must differ because t_name is a
         // unique index.
         for (const QVariant& v : {QVariant(++row), QVariant(QString::number(row)), value, value, value, value})
           q.addBindValue(v);
         out << ValueText(value) << QStringLiteral("exec %1").arg(q.exec()) << StateText(q);
       }
       // Reads back what reached the file, since a successful exec() alone does not show in which
       // storage class the value arrived.
       Run(db, QStringLiteral("SELECT id, typeof(memo), memo, typeof(x), x, typeof(n), n, b FROM t WHERE id > 100"),
           out);
     }},
    {"values bound by name", "",
     [](QSqlDatabase& db, const QString&, QStringList& out) {
       QSqlQuery q(db);
       // :name stands twice but is bound once and must fill both places. The :30 and :alias inside
       // the quoted text are plain characters and must not be counted as placeholders.
       out << QStringLiteral("prepare %1")
                  .arg(q.prepare(QStringLiteral(
                      "INSERT INTO t (name, alias, memo) VALUES (:name, :alias, :name || ' at 10:30 :alias')")));
       q.bindValue(QStringLiteral(":name"), QStringLiteral("four"));
       q.bindValue(QStringLiteral(":alias"), QStringLiteral("Four"));
       out << QStringLiteral("exec %1").arg(q.exec()) << StateText(q);
       // Only :name is bound anew; :alias keeps its value from the first run. The new name is
       // needed, as a second 'four' would break the unique index.
       q.bindValue(QStringLiteral(":name"), QStringLiteral("five"));
       out << QStringLiteral("again %1").arg(q.exec()) << StateText(q);
       QSqlQuery s(db);
       // Positions 0 and 1 fill :a and :b and position 2 the question mark, so the two new rows
       // and row 1 are asked for.
       s.prepare(QStringLiteral("SELECT id, name, alias, memo FROM t WHERE name IN (:a, :b) OR id = ?"));
       s.bindValue(0, QStringLiteral("four"));
       s.bindValue(1, QStringLiteral("five"));
       s.bindValue(2, 1);
       out << QStringLiteral("exec %1").arg(s.exec());
       while (s.next()) out << RowText(s);
       // Two placeholders but one value: the refusal, its error text and the state it leaves must
       // match.
       QSqlQuery few(db);
       few.prepare(QStringLiteral("SELECT ?, ?"));
       few.addBindValue(1);
       out << QStringLiteral("too few %1").arg(few.exec()) << StateText(few);
     }},
    {"errors", "",
     [](QSqlDatabase& db, const QString&, QStringList& out) {
       // The inserts break one rule each: the primary key, NOT NULL on name, and the unique index.
       // The two forms with a semicolon differ in that one has a second statement behind it and
       // the other only blanks. The last text is empty.
       for (const char* sql : {"SELEC 1", "SELECT 1; SELECT 2", "SELECT 1;  ", "SELECT * FROM nothing",
                               "INSERT INTO t (id, name) VALUES (1, 'x')", "INSERT INTO t (name) VALUES (NULL)",
                               "INSERT INTO t (name) VALUES ('one')", "UPDATE nothing SET a = 1", ""})
         Run(db, QString::fromLatin1(sql), out);
       // Here the failure arises in prepare(), and the state is written both then and after the
       // exec() that follows, so an error that is lost or replaced between the two calls is seen.
       QSqlQuery q(db);
       out << QStringLiteral("prepare %1").arg(q.prepare(QStringLiteral("SELECT * FROM nothing"))) << StateText(q);
       out << QStringLiteral("exec %1").arg(q.exec()) << StateText(q);
     }},
    {"scrolling", "",
     [](QSqlDatabase& db, const QString&, QStringList& out) {
       // The same moves are made in both modes; a forward-only query has to refuse the backward
       // ones in the same way and end up at the same position.
       for (bool forwardOnly : {false, true}) {
         QSqlQuery q(db);
         q.setForwardOnly(forwardOnly);
         out << QStringLiteral("forward only %1 exec %2")
                    .arg(forwardOnly)
                    .arg(q.exec(QStringLiteral("SELECT id, name FROM t ORDER BY id")));
         // The steps are a path, not independent checks: each starts where the one before it
         // stopped. The rows have positions 0 to 2, so seek 5 goes past the end and seek -1 before
         // the start. The list is built inside the loop because its lambdas refer to this round's
         // q.
         const std::pair<const char*, std::function<bool()>> steps[] = {{"seek 1", [&] { return q.seek(1); }},
                                                                        {"previous", [&] { return q.previous(); }},
                                                                        {"seek 2", [&] { return q.seek(2); }},
                                                                        {"first", [&] { return q.first(); }},
                                                                        {"last", [&] { return q.last(); }},
                                                                        {"seek 5", [&] { return q.seek(5); }},
                                                                        {"seek -1", [&] { return q.seek(-1); }},
                                                                        {"seek 0", [&] { return q.seek(0); }},
                                                                        {"relative 1", [&] { return q.seek(1, true); }},
                                                                        {"next", [&] { return q.next(); }},
                                                                        {"next", [&] { return q.next(); }},
                                                                        {"last", [&] { return q.last(); }}};
         // The step runs before at(), isValid() and value() are evaluated, so those describe the
         // position after it. The value is asked for even when the move failed and no row is
         // current.
         for (const auto& [what, step] : steps)
           out << QStringLiteral("%1: %2 at %3 valid %4 %5")
                      .arg(QString::fromLatin1(what))
                      .arg(step())
                      .arg(q.at())
                      .arg(q.isValid())
                      .arg(ValueText(q.value(1)));
       }
       // last() is the first move on this query, so the driver has to run through all rows to find
       // the end, and first() must then return to a row it has already passed. In descending
       // order, position 0 has id 3.
       QSqlQuery model(db);
       model.setForwardOnly(false);
       model.exec(QStringLiteral("SELECT id FROM t ORDER BY id DESC"));
       out << QStringLiteral("last %1 at %2").arg(model.last()).arg(model.at());
       out << QStringLiteral("first %1 value %2").arg(model.first()).arg(ValueText(model.value(0)));
     }},
    {"a scrollable query read to its end and run again", "",
     [](QSqlDatabase& db, const QString&, QStringList& out) {
       // The values bound by position and by name; each run reads to the
       // end, then back: the second with the same values, the third with
       // one changed, the fourth after a write.
       for (const bool named : {false, true}) {
         // One query is prepared once per round and executed several times, which exercises the
         // reuse of a statement that has already been read to its end.
         QSqlQuery q(db);
         q.setForwardOnly(false);
         const QString from = named ? QStringLiteral(":from") : QStringLiteral("?");
         const QString name = named ? QStringLiteral(":name") : QStringLiteral("?");
         // The inner arg() puts in the placeholders, so both rounds run the same condition, once
         // with question marks and once with names.
         out << QStringLiteral("prepare %1")
                    .arg(q.prepare(QStringLiteral("SELECT id, name, alias FROM t WHERE id >= %1 OR name = %2 "
                                                  "ORDER BY id")
                                       .arg(from, name)));
         // Lets the steps below name a value once for both rounds: the placeholder counts in the
         // named round, the position in the other.
         const auto bind = [&](const QString& placeholder, int position, const QVariant& value) {
           if (named)
             q.bindValue(placeholder, value);
           else
             q.bindValue(position, value);
         };
         // With 2 and 'one' the condition selects every row of the schema: rows 2 and 3 by id, row
         // 1 by name.
         bind(from, 0, 2);
         bind(name, 1, QStringLiteral("one"));
         // What happens before each run: nothing, nothing, the lower id raised to 3, and a row
         // inserted. After the third change rows 1 and 3 are left, still enough for the seek to
         // position 1 below. The inserted name is the placeholder's own text, a question mark or
         // :from, so the second round does not collide with the first in the unique index.
         const std::function<void()> between[] = {
             [] {}, [] {}, [&] { bind(from, 0, 3); },
             [&] { QSqlQuery(db).exec(QStringLiteral("INSERT INTO t (name) VALUES ('%1')").arg(from)); }};
         for (const auto& change : between) {
           change();
           // Executed again without a new prepare(): values not bound anew must still be in force,
           // and the position must start before the first row again.
           out << QStringLiteral("exec %1").arg(q.exec()) << StateText(q);
           while (q.next()) out << RowText(q);
           out << QStringLiteral("last %1 at %2").arg(q.last()).arg(q.at()) << RecordText(q.record());
           // Going to 0 and then to 1 rereads rows after the end was reached, so they must come
           // from what the result kept, unchanged.
           for (int row : {0, 1}) out << QStringLiteral("seek %1: %2").arg(row).arg(q.seek(row)) << RowText(q);
           out << StateText(q)
               << QStringLiteral("affected %1 id %2").arg(q.numRowsAffected()).arg(ValueText(q.lastInsertId()));
         }
       }
       // A statement run as a text, read to its end, run again as it was.
       QSqlQuery text(db);
       // Unlike the rounds above, this statement is given to exec() as a text and has no prepare()
       // of its own. The later exec() without a text has to run it again.
       text.setForwardOnly(false);
       out << QStringLiteral("text %1").arg(text.exec(QStringLiteral("SELECT id FROM t ORDER BY id DESC")));
       while (text.next()) out << RowText(text);
       out << QStringLiteral("again %1").arg(text.exec()) << StateText(text);
       while (text.next()) out << RowText(text);
     }},
    {"affected rows and inserted ids", "",
     [](QSqlDatabase& db, const QString&, QStringList& out) {
       // The order matters, since the statements share one file: the first insert gets id 4, the
       // update meets rows 1 and 2, and the delete one row. The select and the CREATE TABLE show
       // what is reported after statements that insert nothing. The last insert uses 0, a legal
       // row id that could be mistaken for none.
       for (const char* sql : {"INSERT INTO t (name) VALUES ('six')", "UPDATE t SET n = 5 WHERE id < 3",
                               "DELETE FROM t WHERE id = 3", "SELECT id FROM t", "INSERT INTO k VALUES (9, 'z', '')",
                               "CREATE TABLE other (a)", "INSERT INTO t (id, name) VALUES (0, 'zero')"})
         Run(db, QString::fromLatin1(sql), out);
     }},
    {"transactions", "",
     [](QSqlDatabase& db, const QString&, QStringList& out) {
       // Written through Run, so the count appears in out and a row that was wrongly kept or lost
       // makes the drivers differ.
       const auto count = [&] { Run(db, QStringLiteral("SELECT count(*) FROM t"), out); };
       out << QStringLiteral("begin %1").arg(db.transaction());
       Run(db, QStringLiteral("INSERT INTO t (name) VALUES ('rolled back')"), out);
       // SQLite has no nested BEGIN, so this one is refused while the first transaction stays
       // open; the rollback that follows must still undo the insert, and the count is back at 3.
       out << QStringLiteral("begin again %1 %2").arg(db.transaction()).arg(ErrorText(db.lastError()));
       out << QStringLiteral("rollback %1").arg(db.rollback());
       count();
       out << QStringLiteral("begin %1").arg(db.transaction());
       Run(db, QStringLiteral("INSERT INTO t (name) VALUES ('kept')"), out);
       out << QStringLiteral("commit %1").arg(db.commit());
       // No transaction is open any more, so the commit here and the rollback after it must be
       // refused, with the same error on both drivers.
       out << QStringLiteral("commit none %1 %2").arg(db.commit()).arg(ErrorText(db.lastError()));
       out << QStringLiteral("rollback none %1 %2").arg(db.rollback()).arg(ErrorText(db.lastError()));
       count();
     }},
    {"tables, records and keys", "",
     [](QSqlDatabase& db, const QString&, QStringList& out) {
       // A view in the temp schema is listed in a catalog apart from the file's own, so it shows
       // whether tables() looks there too.
       Run(db, QStringLiteral("CREATE TEMP VIEW tv AS SELECT 1"), out);
       for (QSql::TableType type : {QSql::Tables, QSql::Views, QSql::SystemTables, QSql::AllTables})
         out << QStringLiteral("tables %1: %2").arg(int(type)).arg(db.tables(type).join(QLatin1Char(',')));
       // The same table is named plainly, with its schema, and in both quoting styles; the others
       // are a table with a two-column key, a view, a table without a key and a name that does not
       // exist.
       for (const char* table : {"t", "main.t", "\"t\"", "k", "v", "plain", "nothing", "main.[t]"}) {
         out << QString::fromLatin1(table) << RecordText(db.record(QString::fromLatin1(table)));
         // For k both a and b must appear, in the key's order. For plain the index is empty, as no
         // key is declared.
         const QSqlIndex key = db.primaryIndex(QString::fromLatin1(table));
         out << QStringLiteral("key '%1' %2").arg(key.name(), RecordText(key));
       }
       // The names passed to escapeIdentifier() hold a dot, a quote inside, quotes already around
       // them, brackets, or nothing: the forms where quoting twice or splitting at the dot would
       // change the SQL that models build.
       const QSqlDriver* driver = db.driver();
       for (const char* name : {"main.t", "a\"b", "\"done\"", "[x].y", ""})
         out << driver->escapeIdentifier(QString::fromLatin1(name), QSqlDriver::TableName)
             << driver->escapeIdentifier(QString::fromLatin1(name), QSqlDriver::FieldName);
       // Callers cast the driver's handle by this type name to reach the SQLite connection, so a
       // wrapped driver must still hand out a handle of the same type.
       out << QString::fromLatin1(driver->handle().typeName());
       for (QSqlDriver::DriverFeature f :
            {QSqlDriver::Transactions, QSqlDriver::QuerySize, QSqlDriver::BLOB, QSqlDriver::Unicode,
             QSqlDriver::PreparedQueries, QSqlDriver::PositionalPlaceholders, QSqlDriver::LastInsertId,
             QSqlDriver::BatchOperations, QSqlDriver::SimpleLocking, QSqlDriver::LowPrecisionNumbers,
             QSqlDriver::FinishQuery, QSqlDriver::MultipleResultSets, QSqlDriver::CancelQuery,
             QSqlDriver::NamedPlaceholders, QSqlDriver::EventNotifications})
         out << QStringLiteral("feature %1: %2").arg(int(f)).arg(driver->hasFeature(f));
       // The result's handle is only asked for after exec(), when there is a statement behind it.
       QSqlQuery q(db);
       q.exec(QStringLiteral("SELECT 1"));
       out << QString::fromLatin1(q.result()->handle().typeName());
     }},
    {"table models", "",
     [](QSqlDatabase& db, const QString&, QStringList& out) {
       // The three tables differ in how a row is found again for a change: by one key column, by
       // two, or, in plain, with no key at all and the same row present twice.
       for (const char* table : {"t", "k", "plain"}) {
         QSqlTableModel model(nullptr, db);
         model.setTable(QString::fromLatin1(table));
         // Changes are collected in the model and written together by submitAll(), so one call
         // covers the update, the insert and the delete.
         model.setEditStrategy(QSqlTableModel::OnManualSubmit);
         out << QStringLiteral("select %1 rows %2 %3")
                    .arg(model.select())
                    .arg(model.rowCount())
                    .arg(ErrorText(model.lastError()));
         out << model.query().lastQuery();
         // Column 1 is a text in all three tables, so the same change fits each: the name in t, a
         // key column in k, and s in plain.
         out << QStringLiteral("set %1").arg(model.setData(model.index(1, 1), QStringLiteral("changed")));
         QSqlRecord added = model.record();
         // Only the first two columns get values; the added record leaves the rest unset.
         added.setValue(0, 77);
         added.setValue(1, QStringLiteral("added"));
         out << QStringLiteral("insert %1").arg(model.insertRecord(-1, added));
         out << QStringLiteral("remove %1").arg(model.removeRows(0, 1));
         out << QStringLiteral("submit %1 %2").arg(model.submitAll()).arg(ErrorText(model.lastError()));
         // Reads the table itself and not the model, to show what was written. Sorting by the
         // first two columns keeps the order independent of where the rows are stored.
         Run(db, QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QString::fromLatin1(table)), out);
       }
       // Unlike a table model this one has only the text of a statement to go by, so its column
       // names must come from the result: id and label.
       QSqlQueryModel query;
       query.setQuery(QStringLiteral("SELECT * FROM v ORDER BY id"), db);
       out << QStringLiteral("query rows %1 columns %2").arg(query.rowCount()).arg(query.columnCount());
       for (int r = 0; r < query.rowCount(); ++r)
         for (int c = 0; c < query.columnCount(); ++c) out << ValueText(query.data(query.index(r, c)));
       for (int c = 0; c < query.columnCount(); ++c) out << query.headerData(c, Qt::Horizontal).toString();
     }},
    {"read-only connection", "QSQLITE_OPEN_READONLY",
     [](QSqlDatabase& db, const QString&, QStringList& out) {
       Run(db, QStringLiteral("SELECT name FROM t WHERE id = 1"), out);
       // Must fail at the statement, since opening and reading work on such a connection.
       Run(db, QStringLiteral("UPDATE t SET name = 'no' WHERE id = 1"), out);
       out << QStringLiteral("begin %1").arg(db.transaction());
       Run(db, QStringLiteral("INSERT INTO t (name) VALUES ('no')"), out);
       // Ends the transaction begun above, which the refused insert inside it may leave open.
       out << QStringLiteral("rollback %1").arg(db.rollback());
     }},
    {"a database another connection holds", "QSQLITE_BUSY_TIMEOUT=1",
     [](QSqlDatabase& db, const QString& file, QStringList& out) {
       // Declared before the handle and the query that use it, so those are destroyed first. The
       // timeout of one millisecond, set here and in the case's options, makes each refused lock
       // fail at once and not after the driver's default wait.
       Connection other(kQtDriver, file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=1"));
       QSqlDatabase holder = other.Db();
       QSqlQuery hold(holder);
       // BEGIN IMMEDIATE takes the write lock but lets others read: the count below should work
       // while the insert is turned away.
       out << QStringLiteral("reserved %1").arg(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
       Run(db, QStringLiteral("SELECT count(*) FROM t"), out);
       Run(db, QStringLiteral("INSERT INTO t (name) VALUES ('busy')"), out);
       out << QStringLiteral("begin %1 %2").arg(db.transaction()).arg(ErrorText(db.lastError()));
       out << QStringLiteral("commit %1 %2").arg(db.commit()).arg(ErrorText(db.lastError()));
       hold.exec(QStringLiteral("COMMIT"));
       // An exclusive lock also keeps readers out, so here even the count is refused.
       out << QStringLiteral("exclusive %1").arg(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
       Run(db, QStringLiteral("SELECT count(*) FROM t"), out);
       hold.exec(QStringLiteral("COMMIT"));
       // A query read half-way holds the file until it is finished.
       QSqlQuery reading(db);
       // One row fetched out of three leaves the statement unfinished, and with it the read lock
       // that an exclusive transaction has to wait for.
       reading.exec(QStringLiteral("SELECT id FROM t"));
       reading.next();
       out << QStringLiteral("exclusive while read %1").arg(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
       // finish() resets the statement and gives the lock up, while q stays usable. A driver that
       // wraps the statement must pass this on, or the second BEGIN EXCLUSIVE would fail too.
       reading.finish();
       out << QStringLiteral("exclusive once finished %1").arg(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
       hold.exec(QStringLiteral("COMMIT"));
     }},
    {"attached database", "",
     [](QSqlDatabase& db, const QString& file, QStringList& out) {
       // The connection's own file is attached a second time, so both schemas hold tables of the
       // same names and only the prefix other tells them apart.
       QSqlQuery attach(db);
       attach.prepare(QStringLiteral("ATTACH DATABASE ? AS other"));
       attach.addBindValue(file);
       out << QStringLiteral("attach %1").arg(attach.exec());
       Run(db, QStringLiteral("SELECT name FROM other.t ORDER BY id"), out);
       out << RecordText(db.record(QStringLiteral("other.k")));
       // SQLite refuses to detach a database that a statement is still reading, so this also shows
       // that the readings above left none open.
       Run(db, QStringLiteral("DETACH DATABASE other"), out);
     }},
};

// Builds one file per case, gives each driver a byte copy of it, lets the case write down what it
// sees and compares the two lists line by line. The schema is built once and then copied, so
// differences cannot come from the starting data.
TEST(SqliteDriver, BehavesAsQtsOwnDriver) {
  ASSERT_TRUE(QSqlDatabase::isDriverAvailable(kQtDriver));
  for (const TCase& c : kCases) {
    TempDir dir;
    const QString origin = dir.file(QStringLiteral("origin.db"));
    ExecOnFile(origin, kSchema);
    // Both lists and driver names share their index: 0 is Qt's driver, 1 the one under test.
    QStringList seen[2];
    const QString drivers[2] = {kQtDriver, SqliteDriverName()};
    for (int d = 0; d < 2; ++d) {
      // Cases write to their file, so the second driver must not meet the changes made by the
      // first.
      const QString file = dir.file(QStringLiteral("copy%1.db").arg(d));
      ASSERT_TRUE(QFile::copy(origin, file));
      Connection connection(drivers[d], file, QString::fromLatin1(c.Options));
      ASSERT_TRUE(connection.Opened()) << c.Name;
      // Declared after the connection and so destroyed before it, as the removal of the connection
      // requires.
      QSqlDatabase db = connection.Db();
      LogCapture log;
      c.Run(db, file, seen[d]);
      // Every reading of texts with a length is cut by SQLite, none read
      // whole and cut as it is handed on.
      for (const QString& told : LogCapture::Warnings("talmaro.db"))
        EXPECT_FALSE(told.contains(QLatin1String("could not be bounded"))) << c.Name << ": " << told.toStdString();
    }
    // Two empty lists would compare as equal, so a case that wrote next to nothing counts as a
    // failure.
    EXPECT_GT(seen[0].size(), 2) << c.Name;
    // Runs to the longer list's end; value(i) gives an empty string past the shorter one, so
    // missing or extra lines are found as differences.
    for (qsizetype i = 0; i < std::max(seen[0].size(), seen[1].size()); ++i) {
      const QString qt = seen[0].value(i), ours = seen[1].value(i);
      if (qt != ours) {
        ADD_FAILURE() << c.Name << ", line " << i << ":\n  Qt's:  " << qt.toStdString()
                      << "\n  ours:  " << ours.toStdString();
        // Only the first difference of a case is shown, since the lines after it often just follow
        // from it. The other cases still run.
        break;
      }
    }
  }
}

// Every SQLite connection the programs and their tools make is made with
// the driver: no text of theirs reaches them unbounded.
TEST(SqliteDriver, EveryConnectionOfTheProgramsIsMadeWithIt) {
  // Works on the sources as text: it collects every file that spells Qt's driver name as a whole
  // literal. The closing quote in the search text matters, because connect options such as
  // QSQLITE_BUSY_TIMEOUT begin with the same letters and are allowed.
  QStringList others;
  for (const QString& name : SourceFiles({QStringLiteral("src"), QStringLiteral("apps"), QStringLiteral("tools")})) {
    QFile file(SourceTree() + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    // The driver itself lays its bound on Qt's.
    if (name != QLatin1String("src/database/SqliteDriver.cpp") && file.readAll().contains("\"QSQLITE\""))
      others << name;
  }
  EXPECT_TRUE(others.isEmpty()) << others.join(QLatin1Char('\n')).toStdString();
  // Guards the check above: if the listing found no files, there would be no offenders either and
  // the test would pass without having looked at anything.
  EXPECT_GT(SourceFiles({QStringLiteral("src")}).size(), 100);
}

// Compares whether the connection opened, the error, and whether it counts as an open error. The
// connection is looked up without being opened again, so the error is that of the first attempt.
TEST(SqliteDriver, OpenFailuresAreToldAsBefore) {
  TempDir dir;
  // SQLite creates a missing file but not a missing folder, and it cannot open a directory as a
  // database; both must therefore fail on either driver.
  const QString cases[] = {dir.file(QStringLiteral("missing/folder/x.db")), dir.path()};
  for (const QString& file : cases) {
    QStringList said[2];
    const QString drivers[2] = {kQtDriver, SqliteDriverName()};
    for (int d = 0; d < 2; ++d) {
      Connection connection(drivers[d], file);
      said[d] << QStringLiteral("opened %1 %2 open error %3")
                     .arg(connection.Opened())
                     .arg(ErrorText(connection.Db().lastError()))
                     .arg(connection.Db().isOpenError());
    }
    EXPECT_EQ(said[0], said[1]) << file.toStdString();
  }
}

// A length of 0 means no bound. CHARINT(4) gives 0 although it contains CHAR, in line with
// SQLite's rule that INT in a type name makes the column an integer. TEXT(30) NOT NULL gives 0
// because something follows the bracket: the function expects the bare type, not a column
// definition.
TEST(SqliteDriver, DeclaredTextLengths) {
  const struct {
    const char* declared;
    int length;
  } cases[] = {{"TEXT(30)", 30},   {"text(5)", 5},           {" TEXT ( 7 ) ", 7}, {"VARCHAR(12)", 12},
               {"NVARCHAR(3)", 3}, {"CHARACTER(20)", 20},    {"CLOB(9)", 9},      {"TEXT", 0},
               {"INTEGER(10)", 0}, {"DECIMAL(10,2)", 0},     {"TEXT(0)", 0},      {"TEXT(-3)", 0},
               {"TEXT(x)", 0},     {"CHARINT(4)", 0},        {"BLOB(4)", 0},      {"", 0},
               {nullptr, 0},       {"TEXT(30) NOT NULL", 0}, {"DOUBLE", 0}};
  for (const auto& c : cases) EXPECT_EQ(DeclaredTextLength(c.declared), c.length) << (c.declared ? c.declared : "null");
}

// A text that repeats Piece to Length characters.
QString Repeated(const QString& piece, qsizetype length) {
  // Adds whole pieces until the length is reached and cuts off the rest: 12 characters repeated to
  // 10485760 take 873814 pieces, of which the last 8 characters are dropped. The piece must not be
  // empty, or the loop would never end.
  QString text;
  text.reserve(length);
  while (text.size() < length) text += piece;
  text.truncate(length);
  return text;
}

// Texts longer than their fields, read by every kind of reader the programs
// use: a column of a table or a view, under its own name or another, through
// a subquery, a table of an attached file, a scrollable query and the table
// and query models; what is not a field of a declared length (an expression,
// a text field without length, a number, a blob) is read whole. The file
// keeps every text, whatever the reader.
TEST(SqliteDriver, TextsOfFieldsWithALengthAreReadNoLongerThanIt) {
  TempDir dir;
  const QString file = dir.file(QStringLiteral("long.db"));
  // 10 << 20 is 10485760 characters. Its first 30 are 'Main Studio Main Studio Main S', which is
  // the reading expected wherever the bound of name applies.
  const QString big = Repeated(QStringLiteral("Main Studio "), 10 << 20);
  // Rows 2 and 3 add a 1 and a 2 to this text, so the names differ only in character 31: they read
  // as the same text but are still distinct in the file.
  const QString twin = QString(30, QLatin1Char('a'));
  // The emoji takes two UTF-16 units. A cut of short after 3 units would split it, so ab is
  // expected there; data allows 4, which fits ab and the whole emoji.
  const QString emoji = QStringLiteral("ab\U0001F600cd");
  // Lengths stand on columns of several kinds: name, short and data are bounded, memo has no
  // length, and the 2 of n must have no effect on the number 123456.
  ExecOnFile(file, {QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT(30), short VARCHAR(3), "
                                   "memo TEXT, n INTEGER(2), data TEXT(4))"),
                    QStringLiteral("CREATE VIEW v AS SELECT id, name AS label FROM t")});
  // The long texts are written through a raw connection, so the file's content does not depend on
  // the driver being tested.
  WithRawDatabase(file, [&](QSqlDatabase& raw) {
    QSqlQuery q(raw);
    q.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)"));
    // Row 1 puts a blob in the text column data, which must come back with all ten bytes. Row 4
    // has a name of exactly 30 characters, which must not lose its last one, and four Chinese
    // characters in short, of which three are read: characters are counted, not bytes.
    const QVariantList rows[] = {
        {1, big, QStringLiteral("éèàü"), big, 123456, QByteArray(10, 'z')},
        {2, QString(twin + QStringLiteral("1")), emoji, QStringLiteral("short"), 7, emoji},
        {3, QString(twin + QStringLiteral("2")), QStringLiteral("ab\U0001F600"), QVariant(), 8, QVariant()},
        {4, QString(30, QLatin1Char('b')), QStringLiteral("中文字符"), QString(), 9, QStringLiteral("abcd")},
    };
    for (const QVariantList& row : rows) {
      for (int i = 0; i < row.size(); ++i) q.bindValue(i, row[i]);
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
  });
  // Taken after the raw connection is done writing, so that the comparison at the end sees only
  // what the driver's connection did.
  const QByteArray before = FileBytes(file);
  const QString name = big.left(30);
  // The expected rows are written as one text, with commas between values and semicolons between
  // rows. The cases with length() and count(DISTINCT) show that SQL itself works on the whole
  // text: the two names that read alike still count as 2.
  const struct {
    const char* sql;
    QString rows;
  } cases[] = {
      {"SELECT id, name, short, n, data FROM t ORDER BY id",
       QStringLiteral("1,%1,éèà,123456,7a7a7a7a7a7a7a7a7a7a;2,%2,ab,7,ab\U0001F600;3,%3,ab,8,null;4,%4,中文字,9,abcd")
           .arg(name, twin, twin, QString(30, QLatin1Char('b')))},
      {"SELECT label FROM v WHERE id = 1", name},
      {"SELECT t.name AS other FROM t WHERE id = 1", name},
      {"SELECT x FROM (SELECT name AS x FROM t WHERE id = 1)", name},
      {"SELECT name FROM other.t WHERE id = 1", name},
      {"SELECT length(name), length(memo) FROM t WHERE id = 1", QStringLiteral("%1,%1").arg(10 << 20)},
      {"SELECT count(DISTINCT name) FROM t WHERE id IN (2, 3)", QStringLiteral("2")},
      {"SELECT memo FROM t WHERE id = 2", QStringLiteral("short")},
      {"SELECT name || '' FROM t WHERE id = 2", twin + QStringLiteral("1")},
      // A text built in SQL bounds each name with its field's length.
      {"SELECT bounded(name, 't', 'name') || '!' FROM t WHERE id = 1", name + QStringLiteral("!")},
      {"SELECT bounded(name, 'other.t', 'name') || bounded(name, 'main.t', 'name') FROM other.t WHERE id = 1",
       name + name},
      {"SELECT bounded(short, 't', 'short'), bounded(data, 't', 'data'), bounded(n, 't', 'n') FROM t ORDER BY id",
       QStringLiteral("éèà,7a7a7a7a7a7a7a7a7a7a,123456;ab,ab\U0001F600,7;ab,null,8;中文字,abcd,9")},
      {"SELECT bounded(memo, 'T', 'MEMO') FROM t WHERE id = 2", QStringLiteral("short")},
  };
  Connection connection(SqliteDriverName(), file);
  QSqlDatabase db = connection.Db();
  // The same file again under a second schema, which the cases with other.t and the bounded()
  // calls with a schema name rely on.
  ExecSql(db, QStringLiteral("ATTACH DATABASE ? AS other"), {file});
  for (const auto& c : cases) {
    // Blobs are written as hex, every value as its text.
    QString rows;
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QString::fromUtf8(c.sql))) << c.sql;
    while (q.next()) {
      QStringList values;
      for (int i = 0; i < q.record().count(); ++i) {
        const QVariant v = q.value(i);
        // Null is checked first, because toString() would turn it into an empty text that looks
        // like a stored one.
        values << (v.isNull()                            ? QStringLiteral("null")
                   : v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                         : v.toString());
      }
      rows += (rows.isEmpty() ? QString() : QStringLiteral(";")) + values.join(QLatin1Char(','));
    }
    EXPECT_EQ(rows, c.rows) << c.sql;
  }
  {
    QSqlQuery q(db);
    // No such column, a view, no such schema.
    for (const char* sql : {"SELECT bounded(name, 't', 'nothing') FROM t", "SELECT bounded(label, 'v', 'label') FROM v",
                            "SELECT bounded(name, 'nowhere.t', 'name') FROM t"}) {
      // A column that cannot be resolved makes the statement fail. Returning the text uncut would
      // hide a misspelt name.
      EXPECT_FALSE(q.exec(QString::fromLatin1(sql))) << sql;
      EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("bounded(): no column "))) << sql;
    }
  }
  // The memo field and an expression are read whole; such a text of more
  // than 64 K characters is logged, once for its statement.
  {
    // Three readings, two warnings: the long memo and the long expression are reported, the short
    // memo is not, although its column has no length either.
    LogCapture log;
    EXPECT_EQ(SqlValue(db, QStringLiteral("SELECT memo FROM t WHERE id = 1")).toString().size(), 10 << 20);
    EXPECT_EQ(SqlValue(db, QStringLiteral("SELECT name || '' FROM t")).toString().size(), 10 << 20);
    EXPECT_EQ(SqlValue(db, QStringLiteral("SELECT memo FROM t WHERE id = 2")).toString(), QStringLiteral("short"));
    const QStringList told = LogCapture::Warnings("talmaro.db");
    ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
    EXPECT_TRUE(
        told[0].contains(QStringLiteral("Column 0 of SELECT memo FROM t WHERE id = 1 gave a text of 10485760 "
                                        "characters: it declares no length that bounds it")))
        << told[0].toStdString();
    // The second expression yields long text only in its first row; the message is recognised by
    // the statement, as an expression has no column to name.
    EXPECT_TRUE(told[1].contains(QStringLiteral("SELECT name || '' FROM t"))) << told[1].toStdString();
  }

  // The models read through the same driver.
  QSqlTableModel table(nullptr, db);
  table.setTable(QStringLiteral("t"));
  ASSERT_TRUE(table.select());
  EXPECT_EQ(table.data(table.index(0, 1)).toString(), name);
  QSqlQueryModel view;
  view.setQuery(QStringLiteral("SELECT label FROM v ORDER BY id"), db);
  EXPECT_EQ(view.data(view.index(0, 0)).toString(), name);
  // A model that changes another column of the row leaves the name whole.
  table.setEditStrategy(QSqlTableModel::OnManualSubmit);
  // Column 4 is n. The model holds the cut name of this row, so submitting must write the changed
  // column alone, or the 30 characters would replace the long text in the file.
  ASSERT_TRUE(table.setData(table.index(0, 4), 5));
  ASSERT_TRUE(table.submitAll()) << table.lastError().text().toStdString();
  // length() is computed inside SQL on the stored text, so it shows the real size, where reading
  // name would give 30 characters in either case.
  EXPECT_EQ(SqlValue(db, QStringLiteral("SELECT length(name) FROM t WHERE id = 1")).toInt(), 10 << 20);

  // A statement stepped outside the driver, as the schedule status reads its
  // stored events, gets the same values.
  sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(handle, "SELECT name, memo, short, n FROM t WHERE id = 1", -1, &statement, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  // Needs the statement to stand on a row, as it does after SQLITE_ROW. The bound is applied
  // although no QSqlQuery is involved, and memo in the next column is still given whole.
  EXPECT_EQ(SqliteColumnValue(statement, 0).toString(), name);
  EXPECT_EQ(SqliteColumnValue(statement, 1).toString().size(), 10 << 20);
  EXPECT_EQ(SqliteColumnValue(statement, 2).toString(), QStringLiteral("éèà"));
  // The 5 is the value submitted through the table model above, not the 123456 first inserted.
  EXPECT_EQ(SqliteColumnValue(statement, 3), QVariant(qlonglong(5)));
  // This statement was prepared by the test and is unknown to the driver, so it has to be
  // finalized here, before the connection closes.
  sqlite3_finalize(statement);
  connection.Db().close();
  // One update was made, of the number; the texts are as they were.
  WithRawDatabase(file, [&](QSqlDatabase& raw) {
    // The raw reading shows the stored lengths: 31 for the two names with a digit added, 30 for
    // the one that fits, and the full short texts with their last characters.
    EXPECT_EQ(QueryRows(raw, QStringLiteral("SELECT id, length(name), short, n FROM t ORDER BY id")),
              QStringLiteral("1,%1,éèàü,5;2,31,%2,7;3,31,ab\U0001F600,8;4,30,中文字符,9").arg(10 << 20).arg(emoji));
  });
  // The counterpart to the check above: a file with no change at all would mean that the update
  // never arrived and that the intact texts prove nothing.
  EXPECT_NE(FileBytes(file), before) << "the number's update reached the file";
}

// The first statement on a new connection to a file another connection
// holds exclusively meets the lock once, as on Qt's own driver: SQLite asks
// the connection's busy handler (which waits the busy time) once, and the
// statement fails with Qt's error, nothing else logged.
TEST(SqliteDriver, ALockIsMetOnceByTheFirstStatement) {
  TempDir dir;
  const QString file = dir.file(QStringLiteral("locked.db"));
  ExecOnFile(file, kSchema);
  // Stays open through both rounds, so each driver meets the very same lock.
  Connection holder(kQtDriver, file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=1"));
  QSqlQuery hold(holder.Db());
  ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
  QStringList said[2];
  const QString drivers[2] = {kQtDriver, SqliteDriverName()};
  for (int d = 0; d < 2; ++d) {
    Connection connection(drivers[d], file);
    // Opening succeeds in spite of the lock, because SQLite does not read the file until the first
    // statement needs it.
    ASSERT_TRUE(connection.Opened());
    // Taken from the driver so that a busy handler can be installed directly. SQLite keeps one per
    // connection, so it replaces the waiting that the driver set up.
    sqlite3* handle = *static_cast<sqlite3* const*>(connection.Db().driver()->handle().constData());
    int asked = 0;
    // Counted, and given up at once.
    sqlite3_busy_handler(
        handle,
        [](void* count, int) {
          // Returning 0 tells SQLite to stop trying, so the statement fails at once and the count
          // is the number of times the lock was met.
          ++*static_cast<int*>(count);
          return 0;
        },
        &asked);
    LogCapture log;
    QSqlQuery q(connection.Db());
    said[d] << QStringLiteral("exec %1 %2")
                   .arg(q.exec(QStringLiteral("SELECT count(*) FROM t")))
                   .arg(ErrorText(q.lastError()));
    // A driver that ran a query of its own before the caller's, for example to learn the column
    // lengths, would meet the lock once more and raise this to 2.
    EXPECT_EQ(asked, 1) << drivers[d].toStdString();
    EXPECT_TRUE(LogCapture::Warnings("talmaro.db").isEmpty()) << drivers[d].toStdString();
  }
  EXPECT_EQ(said[0], said[1]);
  // Equal texts alone could also mean that both succeeded; this makes sure that the lock was what
  // stopped them.
  EXPECT_TRUE(said[0].join(QString()).contains(QStringLiteral("locked"))) << said[0].join(QString()).toStdString();
  // Ends the transaction before the holder's connection is closed and removed.
  hold.exec(QStringLiteral("ROLLBACK"));
}

// A file nobody may write, and a file another program reads in a
// transaction of its own: read just as bounded, and left as they were.
TEST(SqliteDriver, ReadOnlyAndHeldFilesAreReadBoundedAlike) {
  TempDir dir;
  const QString file = dir.file(QStringLiteral("held.db"));
  const QString big = Repeated(QStringLiteral("Studio "), 10 << 20);
  // One bounded column with one very long value: enough to tell a bounded reading from a whole one
  // in every state of the file.
  ExecOnFile(file, {QStringLiteral("CREATE TABLE Users (IdUser INTEGER PRIMARY KEY, UserName TEXT(30) NOT NULL)")});
  WithRawDatabase(file, [&](QSqlDatabase& raw) {
    QSqlQuery q(raw);
    q.prepare(QStringLiteral("INSERT INTO Users (UserName) VALUES (?)"));
    q.addBindValue(big);
    ASSERT_TRUE(q.exec());
  });
  const QByteArray before = FileBytes(file);
  // Opens a fresh connection for each reading, so nothing learnt about the file earlier is reused.
  // If it cannot open, the empty text returned makes the caller's comparison fail.
  const auto read = [&](const QString& options) {
    Connection connection(SqliteDriverName(), file, options);
    EXPECT_TRUE(connection.Opened()) << options.toStdString();
    return connection.Opened() ? QueryRows(connection.Db(), QStringLiteral("SELECT UserName FROM Users")) : QString();
  };
  // Another process holds a read transaction on the file.
  QProcess holder;
  // A separate process is used so that the lock is held by someone outside this program. The
  // script reads inside a transaction, reports held only after that, and then waits on its input,
  // which keeps the read lock in place.
  holder.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sqlite3, sys, time\n"
                               "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                               "c.execute('BEGIN')\n"
                               "c.execute('SELECT count(*) FROM Users').fetchone()\n"
                               "print('held', flush=True)\n"
                               "sys.stdin.read()\n"),
                file});
  // Waiting for the report ensures that the lock exists before the first reading; without it the
  // test could run ahead of the script.
  ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.readAllStandardError().toStdString();
  EXPECT_EQ(read(QString()), big.left(30));
  EXPECT_EQ(read(QStringLiteral("QSQLITE_OPEN_READONLY")), big.left(30));
  // Closing the script's input ends its wait, and with the process its transaction goes too.
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(10000));
  // The file marked read-only.
  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser));
  EXPECT_EQ(read(QStringLiteral("QSQLITE_OPEN_READONLY")), big.left(30));
  // No read-only option here: SQLite falls back to reading when a file cannot be opened for
  // writing, and the bound must hold on that path as well.
  EXPECT_EQ(read(QString()), big.left(30));
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // Compared as a plain condition, because EXPECT_EQ would print both contents of more than ten
  // million bytes on a failure.
  EXPECT_TRUE(FileBytes(file) == before);
}

}  // namespace
}  // namespace talmaro::test
