// What the engine does with a database another program holds locked, and
// with one damaged inside its pages, on real files and, for the lock, a
// real second process (python3's sqlite3):
// - a write waits out another program's short lock, as long as the
//   connection's busy wait says, and no longer;
// - a kernel or book held locked past that wait is refused as in use, naming
//   the program that holds it, never as damaged, and opens once it is free;
// - a damaged first page of any table of the kernel or of a book refuses
//   the file when it is connected, as damaged.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "database/SqlHelpers.h"
#include "database/SqliteDriver.h"
#include "database/udmSQLEngine.h"
#include "support/TestUtil.h"
#include "support/db/DamagedPages.h"
#include "support/db/DatabaseLockHolder.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

TEST(BusyWait, AWriteWaitsOutAnotherProgramsLockForAsLongAsTheConnectionSays) {
  struct Case {
    const char* what;
    const char* options;
    int heldMs;  // how long the other program keeps its lock
    bool written;
  };
  // The lock of the case without a wait outlasts what the driver's own
  // wait would be worth: read wrongly, the option would let the write
  // through.
  const Case cases[] = {
      {"the driver's own wait", "", 400, true},
      {"a longer wait asked for", "QSQLITE_BUSY_TIMEOUT=30000", 400, true},
      {"no wait asked for", "QSQLITE_BUSY_TIMEOUT=0", 2000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const QString file = dir.file(QStringLiteral("held.zdb"));
    ExecOnFile(file, {QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)")});
    const QString name = QStringLiteral("busy-wait");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(SqliteDriverName(), name);
      db.setDatabaseName(file);
      db.setConnectOptions(QString::fromLatin1(c.options));
      ASSERT_TRUE(db.open());
      DatabaseLockHolder other;
      ASSERT_TRUE(other.Hold(file, "EXCLUSIVE", c.heldMs, QStringLiteral("INSERT INTO t (name) VALUES ('other')")));
      bool inUse = false;
      try {
        ExecSql(db, QStringLiteral("INSERT INTO t (name) VALUES ('ours')"));
      } catch (const EDatabaseError& e) {
        inUse = e.InUse();
        EXPECT_FALSE(c.written) << e.Message().toStdString();
      }
      EXPECT_EQ(inUse, !c.written) << "a write that gave up says the database is in use";
      ASSERT_TRUE(other.WaitReleased());
      // The other program's row first: the write came after its lock.
      EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT name FROM t ORDER BY id")),
                c.written ? QStringLiteral("other;ours") : QStringLiteral("other"));
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }
}

// An installation with a kernel and a book, both closed.
class EngineFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.AllowTextsLongerThanTheirFields();
    inst.Start();
    ASSERT_TRUE(inst.Engine().TryOpenKernel()) << inst.Engine().KernelRefusal.toStdString();
    book = inst.AddBook();
    inst.Engine().OpenBook(-1);
    inst.Engine().SetKernelFile(QString());
  }

  Installation inst;
  int book = 0;
};

class DatabaseInUse : public EngineFiles {};

TEST_F(DatabaseInUse, ALockedKernelOrBookIsInUseAndOpensOnceFree) {
  TdmSQLEngine& engine = inst.Engine();

  // The kernel, locked by another program at the open.
  {
    DatabaseLockHolder other;
    ASSERT_TRUE(other.Hold(inst.KernelPath()));
    EXPECT_FALSE(engine.TryOpenKernel());
    EXPECT_TRUE(engine.KernelInUse);
    const QString said = engine.KernelRefusal;
    EXPECT_TRUE(said.contains(QStringLiteral("is in use by python3 (process %1)").arg(other.Pid())))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("backup")) || said.contains(QStringLiteral("damaged")) ||
                 said.contains(QLatin1Char('\n')))
        << said.toStdString();
    ASSERT_TRUE(other.Release());
  }
  ASSERT_TRUE(engine.TryOpenKernel()) << engine.KernelRefusal.toStdString();
  EXPECT_FALSE(engine.KernelInUse);

  // The book, locked by another program at its open.
  {
    DatabaseLockHolder other;
    ASSERT_TRUE(other.Hold(inst.BookPath(book)));
    try {
      engine.OpenBook(book);
      ADD_FAILURE() << "a locked book was opened";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.InUse()) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("in use by python3"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(engine.BookConnected());
    ASSERT_TRUE(other.Release());
  }
  engine.OpenBook(book);
  EXPECT_TRUE(engine.BookConnected());

  // Held while the program works on both: it is told before anything is
  // closed, and it is not told once the lock is gone.
  EXPECT_TRUE(engine.DatabasesInUse().isEmpty());
  {
    DatabaseLockHolder other;
    ASSERT_TRUE(other.Hold(inst.BookPath(book), "IMMEDIATE"));
    EXPECT_TRUE(engine.DatabasesInUse().contains(QStringLiteral("in use by python3")));
    ASSERT_TRUE(other.Release());
  }
  EXPECT_TRUE(engine.DatabasesInUse().isEmpty());
  EXPECT_TRUE(engine.KernelConnected() && engine.BookConnected());
}

class DamagedPages : public EngineFiles {};

TEST_F(DamagedPages, ADamagedFirstPageOfAnyTableRefusesTheKernelOrTheBook) {
  TdmSQLEngine& engine = inst.Engine();

  const QByteArray kernel = FileBytes(inst.KernelPath());
  const auto kernelTables = TableRootPages(inst.KernelPath());
  ASSERT_GE(kernelTables.size(), 5u);
  for (const auto& [table, page] : kernelTables) {
    SCOPED_TRACE(table.toStdString());
    WriteFileBytes(inst.KernelPath(), WithPageDamaged(kernel, page));
    EXPECT_FALSE(engine.TryOpenKernel());
    EXPECT_FALSE(engine.KernelInUse);
    EXPECT_TRUE(engine.KernelRefusal.contains(QStringLiteral("cannot be used: database is damaged")))
        << engine.KernelRefusal.toStdString();
    EXPECT_FALSE(engine.KernelConnected());
  }
  WriteFileBytes(inst.KernelPath(), kernel);
  ASSERT_TRUE(engine.TryOpenKernel()) << engine.KernelRefusal.toStdString();

  const QByteArray bookBytes = FileBytes(inst.BookPath(book));
  const auto bookTables = TableRootPages(inst.BookPath(book));
  ASSERT_GE(bookTables.size(), 5u);
  for (const auto& [table, page] : bookTables) {
    SCOPED_TRACE(table.toStdString());
    WriteFileBytes(inst.BookPath(book), WithPageDamaged(bookBytes, page));
    try {
      engine.OpenBook(book);
      ADD_FAILURE() << "a damaged book was opened";
    } catch (const EDatabaseError& e) {
      EXPECT_FALSE(e.InUse());
      EXPECT_TRUE(e.Message().endsWith(QStringLiteral(": database is damaged"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(engine.BookConnected());
  }
  WriteFileBytes(inst.BookPath(book), bookBytes);
  engine.OpenBook(book);
  EXPECT_TRUE(engine.BookConnected());
}

}  // namespace
}  // namespace talmaro::test
