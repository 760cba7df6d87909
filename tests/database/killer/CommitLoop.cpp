// Another program writing a database while the tests copy it:
//
//   commit_loop DATABASE COUNT [PAUSE]
//
// commits COUNT transactions in a row to DATABASE. Each one reshapes the
// table "Churn" (made with its rows and an index on its key when missing):
// it deletes a run of rows from a random key on and inserts as many rows of
// random keys and sizes, so that pages of the table and of its index split,
// merge and move, and the table always holds kRows rows. A file taken in
// the middle of such a commit mixes pages of two states, which the
// engine's integrity check finds. After each commit it writes a line
// "committed N" on standard output, so that a test can wait for the next
// commit instead of for a time. With PAUSE it then lets the file be for
// that many milliseconds, as a program that commits what its user does:
// the other program's statements get their turn; without it the commits
// follow each other at once. Ends with 0 after COUNT commits, with 1 on an
// error (said on standard error).

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRows = 300;
constexpr int kMoved = 60;

int Fail(sqlite3* db, const char* what) {
  std::fprintf(stderr, "commit_loop: %s: %s\n", what, db ? sqlite3_errmsg(db) : "no connection");
  sqlite3_close(db);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: commit_loop DATABASE COUNT [PAUSE]\n");
    return 2;
  }
  const long count = std::strtol(argv[2], nullptr, 10);
  const int pauseMs = argc == 4 ? static_cast<int>(std::strtol(argv[3], nullptr, 10)) : 0;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return Fail(db, "open");
  // As long as the programs wait for a lock: a copy holds the file shared
  // for a moment.
  sqlite3_busy_timeout(db, 30000);
  const std::string make =
      "CREATE TABLE IF NOT EXISTS Churn (Id INTEGER PRIMARY KEY, K INTEGER, V BLOB);"
      "CREATE INDEX IF NOT EXISTS ChurnK ON Churn (K);"
      "INSERT INTO Churn (K, V) SELECT abs(random()) % 100000, randomblob(200 + abs(random()) % 3000) "
      "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(kRows) + ") SELECT i FROM n) WHERE (SELECT count(*) FROM Churn) = 0;";
  if (sqlite3_exec(db, make.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(db, "the table");
  const std::string reshape =
      "BEGIN IMMEDIATE;"
      "DELETE FROM Churn WHERE Id IN (SELECT Id FROM Churn WHERE K >= abs(random()) % 100000 ORDER BY K LIMIT " +
      std::to_string(kMoved) +
      ");"
      "INSERT INTO Churn (K, V) SELECT abs(random()) % 100000, randomblob(200 + abs(random()) % 3000) "
      "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(kRows) + ") SELECT i FROM n) WHERE i <= " + std::to_string(kRows) +
      " - (SELECT count(*) FROM Churn);"
      "COMMIT;";
  for (long i = 1; i <= count; ++i) {
    if (sqlite3_exec(db, reshape.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(db, "a commit");
    std::printf("committed %ld\n", i);
    std::fflush(stdout);
    if (pauseMs > 0) sqlite3_sleep(pauseMs);
  }
  sqlite3_close(db);
  return 0;
}
