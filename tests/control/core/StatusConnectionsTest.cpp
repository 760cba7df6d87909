#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "control/core/LiveModelTestSupport.h"
#include "control/core/StatusConnections.h"
#include "database/SqliteDriver.h"
#include "support/LogCapture.h"

using namespace talmaro;

namespace {

// A book file holding only the status table.
struct StatusTable : ::testing::Test {
  talmaro::test::TempDir dir;
  QString name = QStringLiteral("status_test");
  QSqlDatabase db;
  std::unique_ptr<TStatusConnections> status;

  void SetUp() override {
    db = QSqlDatabase::addDatabase(SqliteDriverName(), name);
    db.setDatabaseName(dir.file(QStringLiteral("book.zdb")));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral(
        "CREATE TABLE StatusConnections (IdConnection INTEGER PRIMARY KEY AUTOINCREMENT, InputLine INTEGER, "
        "OutputLine INTEGER, Connected BIT DEFAULT 0, ConnectPriority INTEGER DEFAULT -1, "
        "ProtectPriority INTEGER DEFAULT -1, IdColor INTEGER, IdUser INTEGER, IdConnType INTEGER, "
        "DatetimeInfo DATETIME, Comment VARCHAR(255))")));
    status = std::make_unique<TStatusConnections>(db);
  }
  void TearDown() override {
    status.reset();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
  }
  QString Row(int in, int out) { return talmaro::test::StatusRow(db, in, out); }
  int Rows() {
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT COUNT(*) FROM StatusConnections"));
    q.next();
    return q.value(0).toInt();
  }
};

}  // namespace

TEST_F(StatusTable, ConnectThenReleaseDeletesRow) {
  status->SetStatusConnected(1, 2, true);
  EXPECT_EQ(Row(1, 2), "-1/-1/-1");
  status->SetStatusConnected(1, 2, true);
  EXPECT_EQ(Rows(), 1);
  status->SetStatusConnected(1, 2, false);
  EXPECT_EQ(Row(1, 2), "none");
}

TEST_F(StatusTable, ReleaseWithPriorityKeepsRow) {
  status->SetStatusConnected(1, 2, true);
  status->SetStatusConnectPriority(1, 2, 4);
  EXPECT_EQ(Row(1, 2), "-1/4/-1");
  status->SetStatusConnected(1, 2, false);
  EXPECT_EQ(Row(1, 2), "0/-1/-1");
  // The now empty row goes with the next priority write.
  status->SetStatusConnectPriority(1, 2, 5);
  EXPECT_EQ(Row(1, 2), "none");
}

TEST_F(StatusTable, PriorityWrites) {
  status->SetStatusConnectPriority(1, 2, -1);
  EXPECT_EQ(Rows(), 0);
  status->SetStatusConnectPriority(1, 2, 3);
  EXPECT_EQ(Row(1, 2), "0/3/-1");
  status->SetStatusProtectPriority(3, 4, -1);
  EXPECT_EQ(Rows(), 1);
  status->SetStatusProtectPriority(3, 4, 2);
  EXPECT_EQ(Row(3, 4), "0/-1/2");
  status->SetStatusProtectPriority(1, 2, 6);
  EXPECT_EQ(Row(1, 2), "0/3/6");
  status->SetStatusProtectPriority(3, 4, -1);
  EXPECT_EQ(Row(3, 4), "0/-1/-1");
  status->SetStatusProtectPriority(3, 4, 1);  // empty row: deleted, nothing written
  EXPECT_EQ(Row(3, 4), "none");
}

TEST_F(StatusTable, InfoIsBoundAndKeepsCommentWhenEmpty) {
  status->SetStatusInfo(9, 9, 1, 1, 1, QDateTime::currentDateTime(), QStringLiteral("x"));
  EXPECT_EQ(Rows(), 0);  // no row, nothing inserted
  status->SetStatusConnected(1, 2, true);
  const QString hostile = QStringLiteral("it's'); DELETE FROM StatusConnections; --");
  const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
  status->SetStatusInfo(1, 2, 7, 8, 9, t, hostile);
  status->SetStatusInfo(1, 2, 7, 8, 10, t, QString());
  QSqlQuery q(db);
  ASSERT_TRUE(
      q.exec(QStringLiteral("SELECT IdColor, IdUser, IdConnType, DatetimeInfo, Comment FROM StatusConnections")));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 7);
  EXPECT_EQ(q.value(1).toInt(), 8);
  EXPECT_EQ(q.value(2).toInt(), 10);
  EXPECT_EQ(q.value(3).toString(), "2026/03/04 05:06:07");
  EXPECT_EQ(q.value(4).toString(), hostile);
}

TEST_F(StatusTable, BatchCommitsOnceAndErrorsAreSwallowed) {
  status->BeginBatch();
  for (int i = 0; i < 50; ++i) status->SetStatusConnected(i, i, true);
  status->EndBatch();
  EXPECT_EQ(Rows(), 50);

  // A write that fails inside a batch is undone alone.
  QSqlQuery t(db);
  ASSERT_TRUE(
      t.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON StatusConnections "
                            "WHEN NEW.InputLine = 13 AND NEW.OutputLine = 100 BEGIN SELECT RAISE(ABORT, 'no'); END")));
  status->BeginBatch();
  status->SetStatusConnected(12, 100, true);
  status->SetStatusConnected(13, 100, true);
  status->BeginBatch();  // nested: one transaction still
  status->SetStatusConnectPriority(14, 100, 3);
  status->EndBatch();
  status->EndBatch();
  EXPECT_EQ(Row(12, 100), "-1/-1/-1");
  EXPECT_EQ(Row(13, 100), "none");
  EXPECT_EQ(Row(14, 100), "0/3/-1");
  EXPECT_EQ(Rows(), 52);
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE StatusConnections")));
  status->SetStatusConnected(1, 1, true);  // no table: swallowed
  TStatusConnections closed;               // no database at all
  closed.SetStatusConnected(1, 1, true);
  SUCCEED();
}

// The table of a running program whose disk fills: the model's pairs, the
// writes that mirror them, and the checks that the table is back in step.
struct FullDiskStatusTable : StatusTable {
  std::vector<TStatusConnections::TModelRow> model;
  int modelReads = 0;
  std::unique_ptr<talmaro::test::LogCapture> log;
  // What the operator's window was told: the reason, then an empty text.
  QStringList told;

  void SetUp() override {
    StatusTable::SetUp();
    status->ModelRows = [this] {
      ++modelReads;
      return model;
    };
    status->OnStaleChanged = [this](const QString& why) { told << why; };
  }
  void Add(int in, int out, int protect = -1) {
    model.push_back({in, out, true, 5, protect, {}});
    status->SetStatusConnected(in, out, true);
    status->SetStatusConnectPriority(in, out, 5);
    if (protect >= 0) status->SetStatusProtectPriority(in, out, protect);
  }
  void SetPageLimit(int pages) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
  }
  // A pair with information and a row the model will not have (its release
  // is lost with the disk); then the disk fills (the book takes no page
  // beyond those in use) while pairs keep coming, singly and in a batch.
  void FillTheDiskWhilePairsCome() {
    Add(1, 1);
    status->SetStatusInfo(1, 1, 7, 8, 9, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), QStringLiteral("kept"));
    status->SetStatusConnected(2, 2, true);
    log = std::make_unique<talmaro::test::LogCapture>();
    SetPageLimit(1);
    for (int i = 10; i < 400; ++i) Add(i, 1000 + i, i % 3 == 0 ? 2 : -1);
    status->BeginBatch();
    for (int i = 400; i < 420; ++i) Add(i, 1000 + i);
    status->EndBatch();
    model.erase(model.begin() + 1);  // (10, 1010) released meanwhile
    ASSERT_LT(Rows(), 200) << "the disk did not fill";
    ASSERT_TRUE(status->IsStale());
  }
  static QStringList Warnings() {
    return talmaro::test::LogCapture::Warnings("talmaro.link").filter(QStringLiteral("StatusConnections"));
  }
  static QStringList CaughtUpNotes() {
    return talmaro::test::LogCapture::Infos("talmaro.link").filter(QStringLiteral("StatusConnections"));
  }
  // Every pair of the model and no other, the information of the row that
  // stayed kept, and the failure logged once.
  void ExpectInStepWithTheModel() {
    EXPECT_FALSE(status->IsStale());
    EXPECT_EQ(Rows(), static_cast<int>(model.size()));
    for (const auto& r : model)
      EXPECT_EQ(Row(r.Input, r.Output), QStringLiteral("-1/5/%1").arg(r.ProtectPriority)) << r.Input;
    EXPECT_EQ(Row(2, 2), "none");
    EXPECT_EQ(Row(10, 1010), "none");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT IdColor, Comment FROM StatusConnections WHERE InputLine = 1")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 7);
    EXPECT_EQ(q.value(1).toString(), "kept");
    EXPECT_EQ(Warnings().size(), 1) << Warnings().join('\n').toStdString();
  }
};

// A full disk while the program runs: the writes of the pairs that keep
// coming fail. The failure is logged once, the table is known to be stale,
// and the first write that succeeds after space returns brings back every
// pair the model holds, keeping the information of the rows that were
// there.
TEST_F(FullDiskStatusTable, AFullDiskIsLoggedOnceAndTheTableCatchesUpWithTheModel) {
  ASSERT_NO_FATAL_FAILURE(FillTheDiskWhilePairsCome());
  EXPECT_EQ(Warnings().size(), 1) << Warnings().join('\n').toStdString();

  SetPageLimit(1000000);
  Add(500, 1500);
  ExpectInStepWithTheModel();
}

// Space returns while nothing changes: no write comes to rebuild the stale
// table, so it catches up with the model on its own timer. While the disk
// is still full its attempts fail quietly (the failure was logged once);
// the catching up is logged once too.
TEST_F(FullDiskStatusTable, AStaleTableCatchesUpOnItsOwnWhenNoWriteComes) {
  status->SetCatchUpInterval(std::chrono::milliseconds(10));
  ASSERT_NO_FATAL_FAILURE(FillTheDiskWhilePairsCome());

  // Still full: the timer tries, and fails, again and again.
  const int readsWhileFull = modelReads;
  ASSERT_TRUE(talmaro::test::WaitUntil([&] { return modelReads >= readsWhileFull + 3; }, 30000));
  EXPECT_TRUE(status->IsStale());
  EXPECT_LT(Rows(), 200);
  EXPECT_EQ(Warnings().size(), 1) << Warnings().join('\n').toStdString();
  EXPECT_TRUE(CaughtUpNotes().isEmpty());
  ASSERT_EQ(told.size(), 1) << "told once, whatever the attempts";
  EXPECT_TRUE(told[0].contains(QStringLiteral("full"))) << told[0].toStdString();

  SetPageLimit(1000000);
  ASSERT_TRUE(talmaro::test::WaitUntil([&] { return !status->IsStale(); }, 30000));
  ExpectInStepWithTheModel();
  EXPECT_EQ(CaughtUpNotes().size(), 1) << CaughtUpNotes().join('\n').toStdString();
  EXPECT_EQ(told.size(), 2);
  EXPECT_TRUE(told.value(1, QStringLiteral("none")).isEmpty()) << "in step again";

  // Caught up, the table takes the next writes as before.
  status->SetStatusConnected(2, 2, true);
  EXPECT_EQ(Row(2, 2), "-1/-1/-1");
  EXPECT_EQ(CaughtUpNotes().size(), 1);
}

namespace {

// The table of a running program whose book is emptied behind it: by the
// program's own reconnect of the book (every connect empties the table) or
// by another program connecting the same book. The model holds pairs with
// the information the controller reported.
struct FollowedStatusTable : StatusTable {
  std::vector<TStatusConnections::TModelRow> model;
  int modelReads = 0;
  int rewrites = 0;
  QString other = QStringLiteral("status_test_other");

  void SetUp() override {
    StatusTable::SetUp();
    status->ModelRows = [this] {
      ++modelReads;
      return model;
    };
    status->OnRewritten = [this] { ++rewrites; };
    TStatusConnections::TInfo info;
    info.Known = true;
    info.IdColor = 7;
    info.IdUser = 8;
    info.IdConnType = 2;
    info.Time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    info.Comment = QStringLiteral("news at noon");
    Add({1, 2, true, 4, -1, info});
    Add({3, 4, true, -1, 6, {}});
    // A pair the model holds no more: its row goes with the rewrite.
    status->SetStatusConnected(9, 9, true);
  }
  void TearDown() override {
    QSqlDatabase::removeDatabase(other);
    StatusTable::TearDown();
  }
  void Add(const TStatusConnections::TModelRow& r) {
    model.push_back(r);
    status->SetStatusConnected(r.Input, r.Output, true);
    status->SetStatusConnectPriority(r.Input, r.Output, r.ConnectPriority);
    status->SetStatusProtectPriority(r.Input, r.Output, r.ProtectPriority);
    if (r.Info.Known)
      status->SetStatusInfo(r.Input, r.Output, r.Info.IdColor, r.Info.IdUser, r.Info.IdConnType, r.Info.Time,
                            r.Info.Comment);
  }
  // Empties the table on a connection of its own, as another program's
  // connect of the book does.
  void EmptyFromAnotherConnection() {
    QSqlDatabase second = QSqlDatabase::addDatabase(SqliteDriverName(), other);
    second.setDatabaseName(dir.file(QStringLiteral("book.zdb")));
    ASSERT_TRUE(second.open());
    QSqlQuery q(second);
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM StatusConnections")));
    q.finish();
    second.close();
    ASSERT_EQ(Rows(), 0);
  }
  // Every pair of the model with every column it knows, and no other row.
  void ExpectTheModelWhole() {
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Row(1, 2), "-1/4/-1");
    EXPECT_EQ(Row(3, 4), "-1/-1/6");
    EXPECT_EQ(Row(9, 9), "none");
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT IdColor, IdUser, IdConnType, DatetimeInfo, Comment FROM "
                              "StatusConnections WHERE InputLine = 1 AND OutputLine = 2")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 7);
    EXPECT_EQ(q.value(1).toInt(), 8);
    EXPECT_EQ(q.value(2).toInt(), 2);
    EXPECT_EQ(q.value(3).toString(), "2026/03/04 05:06:07");
    EXPECT_EQ(q.value(4).toString(), "news at noon");
  }
};

}  // namespace

// The book's connection closed and opened again (the save into the frame)
// and emptied by its connect: the statements prepared on the closed
// connection are prepared again, the next write goes through without a
// failure, and the table holds the model again with every column it knows.
// Nothing is said to be stale: no write failed.
TEST_F(FollowedStatusTable, AReopenedBookTakesTheNextWriteAndTheWholeModel) {
  QStringList stale;
  status->OnStaleChanged = [&](const QString& why) { stale << why; };
  const talmaro::test::LogCapture log;
  db.close();
  ASSERT_TRUE(db.open());
  QSqlQuery(db).exec(QStringLiteral("DELETE FROM StatusConnections"));

  TStatusConnections::TModelRow added{5, 6, true, -1, -1, {}};
  Add(added);
  EXPECT_FALSE(status->IsStale());
  EXPECT_TRUE(stale.isEmpty()) << stale.join('\n').toStdString();
  EXPECT_TRUE(talmaro::test::LogCapture::Warnings("talmaro.link").isEmpty())
      << talmaro::test::LogCapture::Warnings("talmaro.link").join('\n').toStdString();
  EXPECT_EQ(Row(5, 6), "-1/-1/-1");
  model.pop_back();
  status->SetStatusConnected(5, 6, false);
  ExpectTheModelWhole();
  EXPECT_GE(rewrites, 1);

  // The same after a reopen with no write to follow: the check finds it.
  db.close();
  ASSERT_TRUE(db.open());
  QSqlQuery(db).exec(QStringLiteral("DELETE FROM StatusConnections"));
  const int before = rewrites;
  EXPECT_TRUE(status->CheckTable());
  ExpectTheModelWhole();
  EXPECT_EQ(rewrites, before + 1);
}

// The program notices a connect before its live model holds the pair: the
// first write after a reopen writes the table again from the model and then
// the connect, which the model does not hold yet, so that the pair's row
// says it is connected.
TEST_F(FollowedStatusTable, TheFirstWriteAfterAReopenKeepsThePairItWrites) {
  db.close();
  ASSERT_TRUE(db.open());
  QSqlQuery(db).exec(QStringLiteral("DELETE FROM StatusConnections"));
  status->SetStatusConnected(5, 6, true);
  model.push_back({5, 6, true, -1, -1, {}});
  EXPECT_EQ(Row(5, 6), "-1/-1/-1");
  EXPECT_EQ(Row(1, 2), "-1/4/-1");
  EXPECT_EQ(Row(3, 4), "-1/-1/6");
  EXPECT_EQ(Row(9, 9), "none");
  // The same within a batch of the controller's changes.
  db.close();
  ASSERT_TRUE(db.open());
  QSqlQuery(db).exec(QStringLiteral("DELETE FROM StatusConnections"));
  status->BeginBatch();
  status->SetStatusConnected(7, 8, true);
  status->EndBatch();
  model.push_back({7, 8, true, -1, -1, {}});
  EXPECT_EQ(Row(7, 8), "-1/-1/-1");
  EXPECT_EQ(Row(5, 6), "-1/-1/-1");
  EXPECT_EQ(Row(1, 2), "-1/4/-1");
}

// Another program empties the table when it connects the book: the check
// sees that another connection changed the book, finds the model's pairs
// missing and writes them again with every column, logs it and tells the
// readers. While nobody else writes, the check does not even read the model.
TEST_F(FollowedStatusTable, ATableEmptiedByAnotherConnectionIsWrittenAgainWhole) {
  EXPECT_TRUE(status->CheckTable());
  const int reads = modelReads;
  EXPECT_TRUE(status->CheckTable());
  EXPECT_EQ(modelReads, reads) << "nothing changed the book";
  EXPECT_EQ(rewrites, 0);

  const talmaro::test::LogCapture log;
  ASSERT_NO_FATAL_FAILURE(EmptyFromAnotherConnection());
  EXPECT_TRUE(status->CheckTable());
  ExpectTheModelWhole();
  EXPECT_EQ(rewrites, 1);
  EXPECT_EQ(talmaro::test::LogCapture::Infos("talmaro.link").filter(QStringLiteral("another connection")).size(), 1)
      << talmaro::test::LogCapture::Infos("talmaro.link").join('\n').toStdString();

  // Another connection's write that leaves the model's rows alone changes
  // nothing.
  {
    QSqlDatabase second = QSqlDatabase::addDatabase(SqliteDriverName(), other);
    second.setDatabaseName(dir.file(QStringLiteral("book.zdb")));
    ASSERT_TRUE(second.open());
    ASSERT_TRUE(
        QSqlQuery(second).exec(QStringLiteral("UPDATE StatusConnections SET Comment = 'theirs' "
                                              "WHERE InputLine = 3")));
    second.close();
  }
  EXPECT_TRUE(status->CheckTable());
  EXPECT_EQ(rewrites, 1);

  // Emptied again, with nobody calling: the timer of the event loop finds it.
  status->SetCatchUpInterval(std::chrono::milliseconds(10));
  ASSERT_NO_FATAL_FAILURE(EmptyFromAnotherConnection());
  ASSERT_TRUE(talmaro::test::WaitUntil([&] { return rewrites == 2; }, 30000));
  ExpectTheModelWhole();
}
