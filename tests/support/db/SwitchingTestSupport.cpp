/*
 * Gives a test its own copy of the switching database and turns its contents into sorted text, so
 * that two states can be compared as strings. Each access opens a fresh connection, runs one job
 * on it and removes it again, so nothing stays open between calls. The constructor sets up the
 * engine's environment first, and the connections rely on the user name it puts there. Reading
 * goes through one row formatter, whose lines are sorted at the end because the queries ask for no
 * order.
 */
#include "support/db/SwitchingTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <functional>

#include "platform/IniFile.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {

namespace {

// Each table with the columns the writers hand over, in their order; the
// frame columns come first in the table and are left out here.
struct TTableColumns {
  const char* table;
  // Pasted as it stands into the SELECT of FrameRows(), so it must be a valid column list; Dump()
  // reads all columns and does not use it.
  const char* columns;
};
// FRAMES and LCrosspoints are not listed, as the reading with "WHERE IdFrame = ?" does not suit
// them: the first is left to Dump(), the second is chosen by two frame columns.
const TTableColumns kTables[] = {
    {"Boards", "Slot, Card, tdm"},
    {"QX401", "Slot, LineNumber, Gain"},
    {"QX402", "Slot, LineNumber, Frequency"},
    {"QX403", "Slot, LineNumber, Gain, Line, Phantom"},
    {"QX413", "Slot, Channels, Tmode, Sync"},
    {"QX415", "Slot, ichannels, ochannels, master, fibre, link, impedance, CRC4, framing, cable, distance, threshold"},
    {"QX416",
     "Slot, Promiscue, Mcfilter, Broadcast, Peth, Emw, Ipv6, Arp, Ipv4, Ieee, mac, msb, lsb, SpeedDuplex, "
     "mchash"},
    {"QX417", "Slot, Enabled1, Enabled2, Power1, Power2, Messages"},
    {"QXMADI",
     "Slot, madi1, madi2, is64_56, tmode, synch, is32_48, Fo1, Fo2, Backup, ip1, ip2, offset1, offset2, "
     "Slavesynch1, Slavesynch2"},
    {"QXRVLN", "Slot, Interface, Channels, IP"},
    {"Linputs", "IdInput, Name, LayerCount, RoutingMode"},
    {"Linputlayers", "IdInput, IdHWLine, Layer, IdsignalType, AudioProcess, IOType"},
    {"Loutputs", "IdOutput, Name, LayerCount"},
    {"Loutputlayers", "IdOutput, IdHWLine, Layer, IdsignalType, AudioProcess, IOType"},
};

QString Value(const QVariant& v) {
  // Tested before the type, since a null text would otherwise come out as '' and look like an
  // empty one. The quotes below keep the text '1' apart from the number 1.
  if (v.isNull()) return QStringLiteral("null");
  if (v.typeId() == QMetaType::QString) return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
  return v.toString();
}

// The rows of a query, each as "Table(v, v, ...)".
QStringList TableRows(QSqlDatabase& db, const QString& table, const QString& sql, const QVariantList& values) {
  QSqlQuery q(db);
  // Has to be set before the query runs; the rows are read once, front to back.
  q.setForwardOnly(true);
  QStringList rows;
  // A failed statement fails the test and gives no rows, so the dump made from it is short but the
  // test is already marked.
  if (!q.prepare(sql)) {
    ADD_FAILURE() << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
    return rows;
  }
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) {
    ADD_FAILURE() << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
    return rows;
  }
  while (q.next()) {
    QStringList fields;
    for (int i = 0; i < q.record().count(); ++i) fields << Value(q.value(i));
    rows << table + QLatin1Char('(') + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  return rows;
}

// Runs Job on a connection of its own to the database.
void WithConnection(const QString& path, const std::function<void(QSqlDatabase&)>& job) {
  static int serial = 0;
  // Qt keeps connections by name, and adding one under a name in use replaces the old one, so each
  // call takes a new number.
  const QString name = QStringLiteral("test.switching.%1").arg(++serial);
  {
    // The inner block destroys db before removeDatabase(), which needs the connection to be out of
    // use. For the same reason a job must not keep a query or a copy of db after it returns.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(path);
    db.setUserName(qEnvironmentVariable("ISC_USER"));
    if (!db.open())
      ADD_FAILURE() << "cannot open " << qPrintable(path) << ": " << qPrintable(db.lastError().text());
    else
      job(db);
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

}  // namespace

void UsePrivateFirebirdLocks() {
  // Static, so the folder lasts until the process ends; it must exist before its path goes into
  // the environment below.
  static QTemporaryDir locks;
  static const bool set = [] {
    qputenv("FIREBIRD_LOCK", locks.path().toLocal8Bit());
    // The embedded engine takes the user as named, without a password. The
    // template's tables belong to SYSDBA; without a name the engine would
    // connect as the user running the tests, who has no right to them
    // unless it is root. The programs the tests start inherit it.
    qputenv("ISC_USER", "SYSDBA");
    return true;
  }();
  (void)set;
}

SwitchingDatabase::SwitchingDatabase() {
  UsePrivateFirebirdLocks();
  const QString source = qEnvironmentVariable("TALMARO_BINARY_DIR") + QStringLiteral("/tests/SwitchingTemplate.fdb");
  const QString file = dir_.file(QStringLiteral("switching.fdb"));
  // path_ is set only after the copy has succeeded, which is what keeps Path() empty on failure.
  if (!QFile::copy(source, file)) {
    ADD_FAILURE() << "cannot copy " << qPrintable(source) << " (made by the build from data/SwitchingDatabase.sql)";
    return;
  }
  // The copy takes over the template's permissions, so the owner's right to write is set here in
  // case the template is read-only.
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  path_ = file;
}

void SwitchingDatabase::WriteSettings(const QString& dbPath) {
  IniFile ini(dir_.file(QStringLiteral("TalmaroSetup.INI")));
  // A settings file of its own that does not take the mirror's values.
  ini.SetValue(QStringLiteral("REGISTRY"), QStringLiteral("UPDATED"), QStringLiteral("1"));
  ini.SetValue(QStringLiteral("SWITCHING"), QStringLiteral("DBPATH"), dbPath);
  ini.Save();
}

void SwitchingDatabase::Exec(const QStringList& statements) {
  WithConnection(path_, [&](QSqlDatabase& db) {
    for (const QString& sql : statements) {
      // Without an open transaction each statement is committed on its own, so one that fails does
      // not undo those before it, and those after it still run.
      QSqlQuery q(db);
      if (!q.exec(sql)) ADD_FAILURE() << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
    }
  });
}

QString SwitchingDatabase::Rows(const QString& sql, const QVariantList& values) {
  QString rows;
  WithConnection(path_, [&](QSqlDatabase& db) { rows = QueryRows(db, sql, values); });
  return rows;
}

// The order is that of texts, not numbers: "Boards(10, 1)" comes before "Boards(2, 1)".
QString SortedLines(QStringList rows) {
  rows.sort();
  return rows.join(QLatin1Char('\n'));
}

QString SwitchingDatabase::Dump() {
  QStringList rows;
  WithConnection(path_, [&](QSqlDatabase& db) {
    rows << TableRows(db, QStringLiteral("FRAMES"), QStringLiteral("SELECT * FROM FRAMES"), {});
    for (const TTableColumns& t : kTables)
      rows << TableRows(db, QString::fromLatin1(t.table),
                        QStringLiteral("SELECT * FROM ") + QString::fromLatin1(t.table), {});
    rows << TableRows(db, QStringLiteral("LCrosspoints"), QStringLiteral("SELECT * FROM LCrosspoints"), {});
  });
  return SortedLines(rows);
}

QString SwitchingDatabase::FrameRows(int idFrame) {
  QStringList rows;
  WithConnection(path_, [&](QSqlDatabase& db) {
    for (const TTableColumns& t : kTables) {
      const QString table = QString::fromLatin1(t.table);
      rows << TableRows(
          db, table, QStringLiteral("SELECT %1 FROM %2 WHERE IdFrame = ?").arg(QString::fromLatin1(t.columns), table),
          {idFrame});
    }
    // A crosspoint names a frame for its input and one for its output, and both must match: for
    // frame 3, one from frame 3 to frame 4 is left out.
    rows << TableRows(db, QStringLiteral("LCrosspoints"),
                      QStringLiteral("SELECT IdCrosspoint, IdInput, IdOutput FROM LCrosspoints "
                                     "WHERE IdInFrame = ? AND IdOutFrame = ?"),
                      {idFrame, idFrame});
  });
  return SortedLines(rows);
}

}  // namespace talmaro::test
