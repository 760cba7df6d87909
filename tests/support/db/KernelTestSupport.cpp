/*
 * Writes frames and links into a test's kernel and reads rows back as short texts that can be
 * compared with a literal. The statements share the connection K() gives, so a read sees what the
 * test wrote before it. A write that fails is reported with the database's error and the test
 * carries on.
 */
#include "support/db/KernelTestSupport.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "database/SqlHelpers.h"

namespace talmaro::test {

int KernelTest::AddRack(const QString& name, const QString& ip1, const QString& cluster, int port) {
  QSqlQuery q(K());
  q.prepare(QStringLiteral("INSERT INTO Rack (NAME, IP1, ClusterIP, Port1) VALUES (?, ?, ?, ?)"));
  q.addBindValue(name);
  q.addBindValue(ip1);
  // A null string is stored as SQL NULL; an empty one that is not null stays an empty text.
  q.addBindValue(cluster.isNull() ? QVariant() : QVariant(cluster));
  q.addBindValue(port);
  EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
  return q.lastInsertId().toInt();
}

void KernelTest::LinkRack(int master, int slave) {
  Exec(QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {master, slave});
}

void KernelTest::Exec(const QString& sql, const QVariantList& values) {
  try {
    ExecSql(K(), sql, values);
  } catch (const EDatabaseError& e) {
    ADD_FAILURE() << sql.toStdString() << ": " << e.Message().toStdString();
  }
}

QVariant KernelTest::Value(const QString& sql, const QVariantList& values) { return SqlValue(K(), sql, values); }

QString KernelTest::Rows(const QString& sql, const QVariantList& values) { return QueryRows(K(), sql, values); }

QString KernelTest::Lines(int idBoard) {
  QSqlQuery q = OpenSql(K(),
                        QStringLiteral("SELECT LineNumber, IOType, LineStyle FROM KernelPhysicalLine "
                                       "WHERE IdBoard = ? ORDER BY LineNumber, IOType"),
                        {idBoard});
  QStringList runs;
  int from = 0, to = 0, io = 0, style = 0;
  const auto flush = [&] {
    // A from of 0 means that no run is open yet, so line numbers must start at 1.
    if (from == 0) return;
    runs << (from == to ? QString::number(from) : QStringLiteral("%1-%2").arg(from).arg(to)) + QLatin1Char(':') +
                (io == 1 ? QLatin1Char('I') : QLatin1Char('O')) + QString::number(style);
  };
  while (q.next()) {
    const int n = q.value(0).toInt(), t = q.value(1).toInt(), s = q.value(2).toInt();
    if (from != 0 && n == to + 1 && t == io && s == style) {
      to = n;
      continue;
    }
    flush();
    from = to = n;
    io = t;
    style = s;
  }
  // The loop writes a run when the next one starts, so the last run is still open here.
  flush();
  return runs.join(QLatin1Char(' '));
}

QString KernelTest::Dump() {
  QString dump = DataDump(K());
  // The counters of the tables move on with every row ever added.
  const qsizetype at = dump.indexOf(QStringLiteral("[sqlite_sequence]\n"));
  if (at >= 0) {
    // Searching from at + 1 skips the section's own bracket; with no later section the cut runs to
    // the end.
    const qsizetype next = dump.indexOf(QLatin1Char('['), at + 1);
    dump.remove(at, (next < 0 ? dump.size() : next) - at);
  }
  return dump;
}

void KernelTest::InstallMarkedDictionary(const QStringList& texts) {
  QByteArray mld = "[2]\n";
  for (const QString& t : texts) mld += t.toUtf8() + '\t' + "T:" + t.toUtf8() + '\n';
  QFile f(inst.Folder() + QStringLiteral("/Talmaro.mld"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(mld);
  // Closed first, so that the whole text is in the file before the resources object is made and
  // the language chosen.
  f.close();
  resources = std::make_unique<TdmResources>();
  dmResources = resources.get();
  resources->SetLanguage(2);
}

}  // namespace talmaro::test
