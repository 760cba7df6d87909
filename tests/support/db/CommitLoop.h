#pragma once
// Another process committing to a database in a loop (the test program
// commit_loop), for the tests of copies taken while another program writes:
// its table "Churn" always holds kChurnRows rows, and a copy taken in the
// middle of one of its commits fails the engine's integrity check. The test
// waits for its next commit, never for a time.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include "database/SqlHelpers.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {

// The rows commit_loop's table holds after every commit.
constexpr int kChurnRows = 300;
// The pause between its commits when a whole program works beside it.
constexpr int kProgramsPauseMs = 20;

class CommitLoop {
 public:
  // Starts at most Commits commits to Database, one at once after the
  // other, or, with PauseMs, that long apart (as a program commits what its
  // user does, so that the other program's own statements get their turn);
  // killed with the object.
  CommitLoop(const QString& database, int commits, int pauseMs = 0) {
    process_.start(qEnvironmentVariable("TALMARO_BINARY_DIR") + QStringLiteral("/bin/commit_loop"),
                   {database, QString::number(commits), QString::number(pauseMs)});
  }
  ~CommitLoop() {
    process_.kill();
    process_.waitForFinished(30000);
  }
  CommitLoop(const CommitLoop&) = delete;
  CommitLoop& operator=(const CommitLoop&) = delete;

  // Waits for the process's next commit; false when it ended instead.
  bool NextCommit() {
    while (!process_.canReadLine()) {
      if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(30000)) return false;
    }
    while (process_.canReadLine()) process_.readLine();
    return true;
  }
  QString Errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

 private:
  QProcess process_;
};

// The copy is a whole database: its integrity check passes and the table of
// commit_loop holds the rows every commit leaves.
inline void ExpectWholeChurn(const QString& copy) {
  WithRawDatabase(copy, [&](QSqlDatabase& db) {
    EXPECT_EQ(SqlValue(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"))
        << copy.toStdString();
    EXPECT_EQ(SqlValue(db, QStringLiteral("SELECT count(*) FROM Churn")).toInt(), kChurnRows) << copy.toStdString();
  });
}

}  // namespace talmaro::test
