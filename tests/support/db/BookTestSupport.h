#pragma once
// A private installation with one open book and its book module, and
// helpers to fill and read the book in the tests of the book module.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {

class BookModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.StartWithKernel();
    inst.RegisterBookModule();
    inst.AddBook();
    book = inst.Book();
    ASSERT_NE(book, nullptr);
  }
  QSqlDatabase Book() { return inst.Engine().ConnBook(); }
  QSqlDatabase Kernel() { return inst.Engine().ConnKernel(); }
  void Exec(const QString& sql) { ExecSql(Book(), sql); }
  void ExecK(const QString& sql) { ExecSql(Kernel(), sql); }
  int Count(const QString& sql) { return SqlValue(Book(), sql).toInt(); }
  // Every row of the book's tables, to show that a refused operation
  // changed nothing.
  QString Dump() { return DataDump(Book()); }

  Installation inst;
  TdmBook* book = nullptr;
};

}  // namespace talmaro::test
