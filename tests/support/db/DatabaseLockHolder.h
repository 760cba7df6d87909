#pragma once
// Another program holding a database file locked: python3's sqlite3 in a
// child process, inside a transaction of the kind asked for ("EXCLUSIVE":
// nobody else reads or writes; "IMMEDIATE": nobody else writes), after an
// optional statement of its own in it. It keeps the lock until Release()
// (or the object's end), or, given a time, until that time has passed after
// it took the lock; it then commits and ends.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

namespace talmaro::test {

class DatabaseLockHolder {
 public:
  DatabaseLockHolder() = default;
  ~DatabaseLockHolder() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
  }
  DatabaseLockHolder(const DatabaseLockHolder&) = delete;
  DatabaseLockHolder& operator=(const DatabaseLockHolder&) = delete;

  // Takes the lock; true once it holds it (the test failed otherwise).
  // ReleaseAfterMs 0: held until Release().
  bool Hold(const QString& file, const char* kind = "EXCLUSIVE", int releaseAfterMs = 0,
            const QString& statement = QString()) {
    process_.setProgram(QStringLiteral("/usr/bin/python3"));
    process_.setArguments({QStringLiteral("-c"),
                           QStringLiteral("import sqlite3, sys, time\n"
                                          "c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=0)\n"
                                          "c.execute('BEGIN ' + sys.argv[2])\n"
                                          "if sys.argv[4]:\n"
                                          "    c.execute(sys.argv[4])\n"
                                          "print('held', flush=True)\n"
                                          "if int(sys.argv[3]) > 0:\n"
                                          "    time.sleep(int(sys.argv[3]) / 1000.0)\n"
                                          "else:\n"
                                          "    sys.stdin.readline()\n"
                                          "c.execute('COMMIT')\n"
                                          "c.close()\n"
                                          "print('released', flush=True)\n"),
                           file, QString::fromLatin1(kind), QString::number(releaseAfterMs), statement});
    process_.start();
    const bool held = process_.waitForStarted(10000) && WaitForLine("held");
    EXPECT_TRUE(held) << "the lock was not taken: " << process_.readAllStandardError().toStdString();
    return held;
  }

  // Gives the lock back; true once it has (or had already).
  bool Release() {
    if (!released_ && process_.state() != QProcess::NotRunning) {
      process_.write("release\n");
      process_.waitForBytesWritten(10000);
    }
    return WaitReleased();
  }
  // Waits until the holder gave the lock back by itself.
  bool WaitReleased() {
    if (!released_) released_ = WaitForLine("released");
    EXPECT_TRUE(released_) << process_.readAllStandardError().toStdString();
    if (released_) process_.waitForFinished(10000);
    return released_;
  }
  qint64 Pid() const { return process_.processId(); }

 private:
  bool WaitForLine(const char* line) {
    for (;;) {
      while (process_.canReadLine())
        if (process_.readLine().trimmed() == line) return true;
      if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(30000)) {
        while (process_.canReadLine())
          if (process_.readLine().trimmed() == line) return true;
        return false;
      }
    }
  }

  QProcess process_;
  bool released_ = false;
};

}  // namespace talmaro::test
