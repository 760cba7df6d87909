// The programs' SQLite driver (SqliteDriverName) beside Qt's own on the
// same files: a scan of 8,192 rows, the memory a connection keeps for its
// pages, and the first statement on a file another connection holds.
//
// BM_Scan/driver:D/scrollable:S: D 0 Qt's driver, 1 the programs'; S 1 a
// scrollable query (the table models'), 0 a forward-only one; every value of
// every row read (ids, two TEXT(30) names, a number, a real, a memo). Goal:
// the programs' driver within 1.2 times Qt's.
//
// BM_PageCache/driver:D: a connection's page cache (cache_kb, SQLite's own
// count) once the pages of a file of 12.9 MB have been read, as the connect's
// page check reads them. Goal: near what Qt's driver keeps.
//
// BM_LockedFirstStatement/driver:D: the first statement on a connection to a
// file another connection holds exclusively, with a busy time of 200 ms
// (manual time). Goal: the busy time once.
//
// BM_HeldByAnotherProgram/driver:D: the same with the lock held by another
// program (python3's sqlite3, in an exclusive transaction), on a connection
// made as the programs make their kernel's and book's (no busy time of
// their own: the driver's, 5 s) and the statements of their connect, from
// the open to the error (manual time). failures: the errors the statements
// raised, stderr_lines: the lines written to standard error meanwhile,
// in_use: the error said the file was in use. Goal: the busy time once,
// one error, nothing written (whoever catches the error says it, once).
//
// Figures (RelWithDebInfo, 8 cores shared with other builds; CPU time,
// medians of six runs interleaved; instructions counted by callgrind for one
// scan), Qt's driver / the programs' driver:
//   the driver that read SQLite itself, with a page cache of 64 MB:
//     scan forward only 7.0 / 7.0 ms (62 / 65 M instructions),
//     scrollable 7.6 / 26.9 ms (70 / 76 M: its cache grew by copying);
//     page cache 2,059 / 17,437 KB, the page check 25 / 155 ms;
//     locked first statement 219 / 432 ms (the page cache's pragma waited
//     first).
//   Qt's driver under the bound:
//     scan forward only 6.1 / 7.4 ms (62 / 71 M instructions),
//     scrollable 7.4 / 9.1 ms (70 / 81 M);
//     page cache 2,059 / 2,059 KB, the page check 24 / 26 ms;
//     locked first statement 242 / 216 ms; again (a busier machine, core
//     pinned) 201 / 201 ms;
//     held by another program 5,008 / 5,010 ms, one error (in use) and no
//     line on standard error for either.
// What is left is the bound's own work: each value is asked of Qt's
// statement through a query of its own and kept once more.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "database/SqlHelpers.h"
#include "database/SqliteDriver.h"

namespace {

using namespace talmaro;

constexpr int kRows = 8192;
// The memo of each row of the file whose pages are read: 8,192 rows of about
// 1.5 KB make the 12.9 MB of a large book.
constexpr int kMemo = 1500;

QTemporaryDir* gDir = nullptr;

QString DriverOf(const benchmark::State& state) {
  return state.range(0) == 0 ? QStringLiteral("QSQLITE") : SqliteDriverName();
}

QString FileOf(const char* name) { return gDir->filePath(QString::fromLatin1(name)); }

// A connection of a driver to a file, removed with the object.
class TConnection {
 public:
  TConnection(const QString& driver, const QString& file, const QString& options = {}) {
    static int counter = 0;
    name_ = QStringLiteral("bench.driver#%1").arg(++counter);
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name_);
    db.setDatabaseName(file);
    db.setConnectOptions(options);
    if (!db.open()) std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
  }
  ~TConnection() {
    {
      QSqlDatabase db = Db();
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  QSqlDatabase Db() const { return QSqlDatabase::database(name_, false); }
  sqlite3* Handle() const {
    const QVariant handle = Db().driver()->handle();
    return qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
  }

 private:
  QString name_;
};

bool Exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {}) {
  QSqlQuery q(db);
  if (!q.prepare(sql)) return false;
  for (const QVariant& value : values) q.addBindValue(value);
  if (q.exec()) return true;
  std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
  return false;
}

// The scanned file and the large one.
bool MakeFiles() {
  TConnection c(QStringLiteral("QSQLITE"), FileOf("scan.db"));
  QSqlDatabase db = c.Db();
  bool ok = Exec(db, QStringLiteral("CREATE TABLE Lines (Id INTEGER PRIMARY KEY, Name TEXT(30) NOT NULL, "
                                    "Alias TEXT(30), Kind INTEGER, Level DOUBLE, Memo TEXT)")) &&
            Exec(db, QStringLiteral("BEGIN"));
  for (int i = 1; ok && i <= kRows; ++i)
    ok = Exec(db, QStringLiteral("INSERT INTO Lines VALUES (?, ?, ?, ?, ?, ?)"),
              {i, QStringLiteral("Studio line %1").arg(i), QStringLiteral("L%1").arg(i), i % 7, i / 3.0,
               QStringLiteral("memo %1").arg(i)});
  ok = ok && Exec(db, QStringLiteral("COMMIT"));
  TConnection l(QStringLiteral("QSQLITE"), FileOf("large.db"));
  QSqlDatabase large = l.Db();
  ok = ok && Exec(large, QStringLiteral("CREATE TABLE Events (Id INTEGER PRIMARY KEY, Name TEXT(30), Memo TEXT)")) &&
       Exec(large, QStringLiteral("BEGIN"));
  const QString memo(kMemo, QLatin1Char('m'));
  for (int i = 1; ok && i <= kRows; ++i)
    ok = Exec(large, QStringLiteral("INSERT INTO Events VALUES (?, ?, ?)"), {i, QStringLiteral("E%1").arg(i), memo});
  return ok && Exec(large, QStringLiteral("COMMIT"));
}

void BM_Scan(benchmark::State& state) {
  TConnection c(DriverOf(state), FileOf("scan.db"));
  QSqlDatabase db = c.Db();
  const bool scrollable = state.range(1) != 0;
  qsizetype characters = 0;
  for (auto _ : state) {
    QSqlQuery q(db);
    q.setForwardOnly(!scrollable);
    if (!q.exec(QStringLiteral("SELECT Id, Name, Alias, Kind, Level, Memo FROM Lines ORDER BY Id"))) {
      state.SkipWithError("the scan failed");
      break;
    }
    int rows = 0;
    while (q.next()) {
      ++rows;
      benchmark::DoNotOptimize(q.value(0).toInt());
      characters += q.value(1).toString().size() + q.value(2).toString().size() + q.value(5).toString().size();
      benchmark::DoNotOptimize(q.value(3).toInt());
      benchmark::DoNotOptimize(q.value(4).toDouble());
    }
    if (rows != kRows) state.SkipWithError("rows missing");
  }
  benchmark::DoNotOptimize(characters);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PageCache(benchmark::State& state) {
  int used = 0;
  for (auto _ : state) {
    TConnection c(DriverOf(state), FileOf("large.db"));
    QSqlQuery q(c.Db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) state.SkipWithError("no page check");
    q.finish();
    int highest = 0;
    sqlite3_db_status(c.Handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
  }
  state.counters["cache_kb"] = used / 1024.0;
}

void BM_LockedFirstStatement(benchmark::State& state) {
  const QString file = FileOf("scan.db");
  TConnection holder(QStringLiteral("QSQLITE"), file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=1"));
  QSqlQuery hold(holder.Db());
  if (!hold.exec(QStringLiteral("BEGIN EXCLUSIVE")) ||
      !hold.exec(QStringLiteral("UPDATE Lines SET Kind = Kind WHERE Id = 1"))) {
    state.SkipWithError("no exclusive lock");
    return;
  }
  for (auto _ : state) {
    TConnection c(DriverOf(state), file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
    QSqlQuery q(c.Db());
    QElapsedTimer timer;
    timer.start();
    const bool ran = q.exec(QStringLiteral("SELECT count(*) FROM Lines"));
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    if (ran) state.SkipWithError("the statement ran under the lock");
  }
  hold.exec(QStringLiteral("ROLLBACK"));
}

// Another program (python3's sqlite3) holding a file in an exclusive
// transaction until told to let go; it then rolls back, so the file stays
// as it was.
class THolder {
 public:
  explicit THolder(const QString& file) {
    process_.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sqlite3, sys\n"
                                   "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                   "c.execute('BEGIN EXCLUSIVE')\n"
                                   "print('held', flush=True)\n"
                                   "sys.stdin.readline()\n"
                                   "c.execute('ROLLBACK')\n"),
                    file});
    held_ =
        process_.waitForStarted(10000) && process_.waitForReadyRead(10000) && process_.readLine().trimmed() == "held";
  }
  ~THolder() {
    process_.write("\n");
    if (!process_.waitForFinished(10000)) process_.kill();
    process_.waitForFinished();
  }
  THolder(const THolder&) = delete;
  THolder& operator=(const THolder&) = delete;

  bool Held() const { return held_; }

 private:
  QProcess process_;
  bool held_ = false;
};

// Standard error written to a file of its own while the object lives: the
// lines written there are counted.
class TStderrLines {
 public:
  explicit TStderrLines(const QString& file) : file_(file) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      ::dup2(fd, STDERR_FILENO);
      ::close(fd);
    }
  }
  ~TStderrLines() { Restore(); }
  TStderrLines(const TStderrLines&) = delete;
  TStderrLines& operator=(const TStderrLines&) = delete;

  // Gives standard error back; the lines written to it meanwhile.
  int Restore() {
    if (saved_ < 0) return lines_;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
    QFile written(file_);
    if (written.open(QIODevice::ReadOnly)) lines_ = int(written.readAll().count('\n'));
    return lines_;
  }

 private:
  QString file_;
  int saved_ = -1;
  int lines_ = 0;
};

void BM_HeldByAnotherProgram(benchmark::State& state) {
  const QString file = FileOf("scan.db");
  THolder holder(file);
  if (!holder.Held()) {
    state.SkipWithError("no exclusive lock");
    return;
  }
  int lines = 0;
  int failures = 0;
  bool inUse = false;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    TStderrLines stderrLines(FileOf("stderr.txt"));
    {
      // The programs' kernel and book connections: no busy time of their
      // own (the driver's), and the statements of their connect.
      TConnection c(DriverOf(state), file);
      try {
        ExecSql(c.Db(), QStringLiteral("PRAGMA foreign_keys = ON"));
        SqlValue(c.Db(), QStringLiteral("SELECT count(*) FROM main.sqlite_master"));
      } catch (const EDatabaseError& e) {
        ++failures;
        inUse = e.InUse();
      }
    }
    lines += stderrLines.Restore();
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
  }
  state.counters["failures"] = benchmark::Counter(failures, benchmark::Counter::kAvgIterations);
  state.counters["stderr_lines"] = benchmark::Counter(lines, benchmark::Counter::kAvgIterations);
  state.counters["in_use"] = inUse;
}

BENCHMARK(BM_Scan)->ArgNames({"driver", "scrollable"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageCache)->ArgName("driver")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
// The lock cases: each driver, three first statements, each timed itself.
void EachDriverTimedByHand(benchmark::internal::Benchmark* b) {
  b->ArgName("driver")->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_LockedFirstStatement)->Apply(EachDriverTimedByHand);
BENCHMARK(BM_HeldByAnotherProgram)->Apply(EachDriverTimedByHand);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  gDir = &dir;
  if (!dir.isValid() || !MakeFiles()) {
    std::fprintf(stderr, "cannot make the files\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
