#pragma once
// A kernel made from the template for the tests of the kernel module, with
// helpers to lay out frames and to read lines and rows back as short texts.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

#include "common/udmResources.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override { inst.StartWithKernel(); }

  QSqlDatabase K() { return inst.Engine().ConnKernel(); }
  TdmKernel& kernel() { return inst.Kernel(); }

  // A frame (RACK row) with its address, cluster address and port; the
  // RACKS row that makes it a master (of itself) or the slave of Master.
  int AddRack(const QString& name, const QString& ip1 = QStringLiteral("10.0.0.1"), const QString& cluster = QString(),
              int port = 2000);
  void LinkRack(int master, int slave);
  // Runs one statement, failing the test on an error.
  void Exec(const QString& sql, const QVariantList& values = {});
  // The first value of a query, and all rows joined as "a,b;c,d".
  QVariant Value(const QString& sql, const QVariantList& values = {});
  QString Rows(const QString& sql, const QVariantList& values = {});
  // A board's kernel lines as runs "from-to:<I|O><style>" in line order,
  // e.g. "1-4:I3 5-8:O3".
  QString Lines(int idBoard);
  // Every row of the kernel but the counters of sqlite_sequence.
  QString Dump();
  // A translation dictionary in language 2 that marks every text of Texts
  // with "T:" in front.
  void InstallMarkedDictionary(const QStringList& texts);

  Installation inst;
  std::unique_ptr<TdmResources> resources;
};

}  // namespace talmaro::test
