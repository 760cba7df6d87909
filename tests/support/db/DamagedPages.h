#pragma once
// Damage inside a database file, as a failing disk leaves it: the header and
// the schema intact, one table's first page (its root page, as the schema
// names it) overwritten.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QString>
#include <QtEndian>
#include <utility>
#include <vector>

#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {

// Each table of a database file with the page it begins on, in the
// schema's order.
inline std::vector<std::pair<QString, int>> TableRootPages(const QString& file) {
  std::vector<std::pair<QString, int>> tables;
  WithRawDatabase(file, [&](QSqlDatabase& db) {
    QSqlQuery q(db);
    EXPECT_TRUE(
        q.exec(QStringLiteral("SELECT name, rootpage FROM sqlite_master WHERE type = 'table' AND rootpage > 1 "
                              "ORDER BY rowid")));
    while (q.next()) tables.emplace_back(q.value(0).toString(), q.value(1).toInt());
  });
  return tables;
}

// The bytes of a database file with page Page (counted from 1) overwritten
// by bytes no page of a table holds at its start.
inline QByteArray WithPageDamaged(const QByteArray& bytes, int page) {
  quint32 pageSize = bytes.size() >= 18 ? qFromBigEndian<quint16>(bytes.constData() + 16) : 0;
  if (pageSize == 1) pageSize = 65536;
  QByteArray damaged = bytes;
  const qsizetype at = qsizetype(page - 1) * pageSize;
  EXPECT_TRUE(pageSize >= 512 && at + pageSize <= bytes.size()) << "page " << page << " is not in the file";
  if (pageSize < 512 || at + pageSize > bytes.size()) return damaged;
  for (quint32 i = 0; i < pageSize; ++i) damaged[at + i] = static_cast<char>(0xA5 ^ (i * 31));
  return damaged;
}

inline void WriteFileBytes(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace talmaro::test
