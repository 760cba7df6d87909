// Super-journals as the database engine leaves them: a program committing
// over the book with the kernel attached is killed inside its commit
// (super_journal_commit), and the data folder is then opened as the
// programs open it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "database/SqlHelpers.h"
#include "database/SuperJournals.h"
#include "support/LogCapture.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

// What the killed commit writes: a mark in the book and in the kernel, so
// that a commit half made shows.
const QString kMarking =
    QStringLiteral("INSERT INTO main.WorkingGroup (Name) VALUES ('killed'); UPDATE attached.BOOKS SET NAME = 'killed'");

// What a commit whose journals outgrow 64 KB writes besides the marks: it
// rewrites every page of a filler table in the book and in the kernel, so
// that each journal holds the pages' former content and names its
// super-journal only at its end.
const QString kRewritingTheFillers =
    QStringLiteral("; UPDATE main.Filler SET x = randomblob(3000); UPDATE attached.Filler SET x = randomblob(3000)");
constexpr qint64 kLargeJournal = 64 * 1024;

void AddFiller(const QString& file) {
  ExecOnFile(file, {QStringLiteral("CREATE TABLE Filler (x BLOB)"),
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                                   "INSERT INTO Filler SELECT randomblob(3000) FROM n")});
}

QString CommitProgram() {
  return qEnvironmentVariable("TALMARO_BINARY_DIR") + QStringLiteral("/bin/super_journal_commit");
}

// Runs the commit over Book with Kernel attached until it is killed WHEN
// ("before-naming", "at-commit"); fails the test when it was not.
void KillInsideTheCommit(const QString& when, const QString& book, const QString& kernel,
                         const QString& statements = kMarking) {
  QProcess commit;
  commit.start(CommitProgram(), {when, book, kernel, statements});
  ASSERT_TRUE(commit.waitForFinished(30000)) << "the commit did not end";
  ASSERT_EQ(commit.exitStatus(), QProcess::CrashExit)
      << "not killed inside the commit: " << commit.readAllStandardError().toStdString();
}

QStringList Matching(const QString& dir, const QString& pattern) {
  QStringList names = QDir(dir).entryList({pattern}, QDir::Files | QDir::Hidden);
  names.sort();
  return names;
}
QStringList SuperJournals(const QString& dir) { return Matching(dir, QStringLiteral("*-mj*")); }

// The marks the commit left in the book and in the kernel, read through
// the engine (which rolls back what a journal still holds).
QPair<int, int> Marks(Installation& inst) {
  return {
      SqlValue(inst.Engine().ConnBook(), QStringLiteral("SELECT count(*) FROM WorkingGroup WHERE Name = 'killed'"))
          .toInt(),
      SqlValue(inst.Engine().ConnKernel(), QStringLiteral("SELECT count(*) FROM BOOKS WHERE NAME = 'killed'")).toInt()};
}

// A commit killed at each of its moments leaves a super-journal by the name
// the engine gives it (the book's name, "-mj" and nine hex digits). One no
// journal names (killed before the journals were told of it) goes when the
// kernel is next opened; one a hot journal names stays for the engine,
// which rolls the transaction back and then removes it, also when the
// journals have grown past 64 KB (a journal names its super-journal at its
// end). A commit killed at the first sync of the kernel's journal leaves
// that journal naming the super-journal with its header still zeroed: the
// engine never plays it back, so once the book's journal is rolled back the
// super-journal goes. One whose journals name it where the folder was
// before it moved is not theirs to the engine either: it goes at once.
// Whatever the moment, the next start finds no super-journal, the book and
// the kernel whole, and the transaction either in both or in neither.
TEST(SuperJournals, WhatAKilledCommitLeavesIsSweptOrRolledBack) {
  struct Case {
    const char* what;
    const char* when;
    bool moved;             // the folder's files are moved elsewhere after the kill
    bool large;             // both journals outgrow 64 KB
    bool keptAtKernelOpen;  // the sweep at the kernel's opening keeps it
  };
  const Case cases[] = {
      {"killed before its journals name it", "before-naming", false, false, false},
      {"killed at its commit point", "at-commit", false, false, true},
      {"killed at its commit point, journals of more than 64 KB", "at-commit", false, true, true},
      {"killed at the first sync of the kernel's journal", "at-journal-sync", false, false, true},
      {"killed at its commit point, the folder moved since", "at-commit", true, false, false},
  };
  const QRegularExpression engineName(QStringLiteral("^Book(\\d+)\\.zdb-mj[0-9A-F]{9}$"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Installation inst;
    inst.StartWithKernel();
    const int id = inst.AddBook();
    inst.Engine().OpenBook(-1);
    const QString data = inst.DataDir();
    const QString bookName = QFileInfo(inst.BookPath(id)).fileName();
    if (c.large) {
      AddFiller(inst.BookPath(id));
      AddFiller(inst.KernelPath());
    }
    // Where the commit ran: the data folder, or one the files leave later.
    const QString ran = c.moved ? inst.Folder() + QStringLiteral("/before/") : data;
    if (c.moved) {
      ASSERT_TRUE(QDir().mkpath(ran));
      ASSERT_TRUE(QFile::copy(inst.KernelPath(), ran + QStringLiteral("Kernel.zdb")));
      ASSERT_TRUE(QFile::copy(inst.BookPath(id), ran + bookName));
    }
    ASSERT_NO_FATAL_FAILURE(KillInsideTheCommit(QString::fromLatin1(c.when), ran + bookName, ran + "Kernel.zdb",
                                                c.large ? kMarking + kRewritingTheFillers : kMarking));
    if (c.large) {
      for (const QString& journal : QStringList{bookName + "-journal", QStringLiteral("Kernel.zdb-journal")})
        ASSERT_GT(QFileInfo(ran + journal).size(), kLargeJournal) << journal.toStdString();
    }
    const QStringList left = SuperJournals(ran);
    ASSERT_EQ(left.size(), 1) << Matching(ran, QStringLiteral("*")).join(' ').toStdString();
    const QRegularExpressionMatch named = engineName.match(left.first());
    EXPECT_TRUE(named.hasMatch()) << left.first().toStdString();
    EXPECT_EQ(named.captured(1).toInt(), id);
    if (c.moved) {
      for (const QString& name : Matching(ran, QStringLiteral("*"))) {
        QFile::remove(data + name);
        ASSERT_TRUE(QFile::rename(ran + name, data + name)) << name.toStdString();
      }
    }

    LogCapture log;
    inst.Engine().OpenKernel();
    ASSERT_TRUE(inst.Engine().KernelConnected());
    EXPECT_EQ(QFile::exists(data + left.first()), c.keptAtKernelOpen);
    EXPECT_EQ(LogCapture::Infos("talmaro.db").filter(QStringLiteral("stale super-journal removed")).size(),
              c.keptAtKernelOpen ? 0 : 1);
    inst.Engine().OpenBook(id);
    ASSERT_TRUE(inst.Engine().BookConnected());
    const QPair<int, int> marks = Marks(inst);
    EXPECT_EQ(marks.first, marks.second) << "the transaction in one database only";
    if (!c.moved) {
      EXPECT_EQ(marks.first, 0) << "the killed transaction was not rolled back";
    }
    if (QString::fromLatin1(c.when) == QStringLiteral("at-journal-sync")) {
      // What the engine leaves of it: the kernel's journal, which still
      // names the super-journal, and the super-journal itself.
      EXPECT_TRUE(QFile::exists(inst.KernelPath() + "-journal"));
      EXPECT_TRUE(QFile::exists(data + left.first()));
    }
    // The next start finds the folder clean.
    inst.Engine().OpenBook(-1);
    inst.Engine().OpenKernel();
    EXPECT_EQ(SuperJournals(data), QStringList{});
    for (const QString& file : {inst.KernelPath(), inst.BookPath(id)})
      WithRawDatabase(file, [&](QSqlDatabase& db) {
        EXPECT_EQ(SqlValue(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"))
            << file.toStdString();
      });
  }
}

// A super-journal no journal names stays while another process holds the
// folder's databases in the middle of a commit of its own (the name it
// commits through might be that one); once that process is gone it goes,
// and the one the killed process's journals name is the engine's to roll
// back.
TEST(SuperJournals, AFolderHeldMidCommitKeepsThemAll) {
  Installation inst;
  inst.StartWithKernel();
  const int id = inst.AddBook();
  inst.Engine().OpenBook(-1);
  const QString data = inst.DataDir();
  ASSERT_NO_FATAL_FAILURE(KillInsideTheCommit(QStringLiteral("before-naming"), inst.BookPath(id), inst.KernelPath()));
  const QStringList orphan = SuperJournals(data);
  ASSERT_EQ(orphan.size(), 1);

  QProcess holder;
  holder.start(CommitProgram(), {QStringLiteral("stop-at-commit"), inst.BookPath(id), inst.KernelPath(), kMarking});
  ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().toStdString();
  ASSERT_EQ(holder.readAllStandardOutput().trimmed(), QByteArray("stopped"));
  QStringList both = SuperJournals(data);
  ASSERT_EQ(both.size(), 2);
  both.removeAll(orphan.first());
  {
    LogCapture log;
    EXPECT_EQ(RemoveStaleSuperJournals(data), 0);
    EXPECT_EQ(SuperJournals(data).size(), 2);
    EXPECT_FALSE(
        LogCapture::Infos("talmaro.db").filter(QStringLiteral("kept: the folder's databases are open in")).isEmpty())
        << LogCapture::Infos("talmaro.db").join('\n').toStdString();
  }
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished(30000));
  EXPECT_EQ(RemoveStaleSuperJournals(data), 1);
  EXPECT_EQ(SuperJournals(data), both) << "its journals name it";
  inst.Engine().OpenKernel();
  inst.Engine().OpenBook(id);
  EXPECT_EQ(Marks(inst), qMakePair(0, 0));
  EXPECT_EQ(SuperJournals(data), QStringList{});
}

}  // namespace
}  // namespace talmaro::test
