// Copies of databases that another program is writing: a second process
// (commit_loop) reshapes a database in one commit after another while the
// copies the programs take for the frame and for backups are made; every
// copy is one committed state.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "common/ZLIBArchive2.h"
#include "database/DatabaseCopies.h"
#include "database/SqlHelpers.h"
#include "support/TestUtil.h"
#include "support/db/CommitLoop.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

// Copies of each kind taken while the other process commits.
constexpr int kCopies = 8;

// Every way the programs copy a database (read into memory for packing,
// copied to a file, copied into a folder of copies, packed into a backup)
// gives a whole database while another process commits to it in a loop.
TEST(DatabaseCopies, CopiesTakenWhileAnotherProcessCommitsAreWhole) {
  struct Kind {
    const char* what;
    // Copies Source (a file of Data named Name) into Out; the copy's path.
    std::function<QString(const QString& data, const QString& name, const QString& out, int n)> copy;
  };
  const Kind kinds[] = {
      {"read whole",
       [](const QString& data, const QString& name, const QString& out, int n) -> QString {
         QByteArray content;
         QString why;
         EXPECT_TRUE(ReadDatabaseWhole(data + name, content, &why)) << why.toStdString();
         const QString path = out + QStringLiteral("/read%1.zdb").arg(n);
         QFile file(path);
         EXPECT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(content);
         return path;
       }},
      {"copied to a file",
       [](const QString& data, const QString& name, const QString& out, int n) -> QString {
         const QString path = out + QStringLiteral("/copy%1.zdb").arg(n);
         QString why;
         EXPECT_TRUE(CopyDatabaseWhole(data + name, path, &why)) << why.toStdString();
         return path;
       }},
      {"a folder of copies",
       [](const QString& data, const QString& name, const QString& out, int n) -> QString {
         TDatabaseCopies copies;
         QString why;
         EXPECT_TRUE(copies.Add(data, name.toLower(), &why)) << why.toStdString();
         const QString path = out + QStringLiteral("/folder%1.zdb").arg(n);
         EXPECT_TRUE(QFile::copy(copies.Folder() + name, path)) << "the copy keeps the file's own name";
         return path;
       }},
      {"a backup",
       [](const QString& data, const QString& name, const QString& out, int n) -> QString {
         const QString backups = out + QStringLiteral("/backups");
         QDir().mkpath(backups);
         QString why;
         const QString archiveName = PackBackup(data, backups, QDateTime(QDate(2026, 1, 1), QTime(0, 0, n)), &why);
         EXPECT_FALSE(archiveName.isEmpty()) << why.toStdString();
         const QString unpacked = out + QStringLiteral("/backup%1").arg(n);
         QDir().mkpath(unpacked);
         TZLBArc2 archive;
         EXPECT_TRUE(archive.OpenArchive(archiveName));
         archive.ExtractAll(unpacked);
         archive.CloseArchive();
         return unpacked + QLatin1Char('/') + name;
       }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    TempDir data;
    TempDir out;
    const QString name = QStringLiteral("Kernel.zdb");
    const QString data_ = data.path() + QLatin1Char('/');
    CommitLoop committer(data_ + name, 100000);
    QStringList copies;
    for (int n = 0; n < kCopies; ++n) {
      // The other process goes on committing between the copies.
      ASSERT_TRUE(committer.NextCommit()) << committer.Errors().toStdString();
      copies << kind.copy(data_, name, out.path(), n);
    }
    ASSERT_TRUE(committer.NextCommit()) << "it committed all along: " << committer.Errors().toStdString();
    for (const QString& copy : copies) ExpectWholeChurn(copy);
  }
}

// A file that is not a database (what a station may hold under a
// database's name) is copied as it stands; a missing one is refused with
// its name.
TEST(DatabaseCopies, FilesThatAreNoDatabaseAreCopiedAsTheyStand) {
  TempDir dir;
  const QString text = dir.write(QStringLiteral("Book1.zdb"), "not a database");
  const QString empty = dir.write(QStringLiteral("Book2.zdb"), QByteArray());
  for (const QString& file : {text, empty}) {
    QByteArray content;
    EXPECT_TRUE(ReadDatabaseWhole(file, content)) << file.toStdString();
    EXPECT_EQ(content, dir.read(QFileInfo(file).fileName()));
  }
  QByteArray content;
  QString why;
  EXPECT_FALSE(ReadDatabaseWhole(dir.file(QStringLiteral("Book3.zdb")), content, &why));
  EXPECT_TRUE(why.contains(QStringLiteral("Book3.zdb"))) << why.toStdString();
  TDatabaseCopies copies;
  EXPECT_FALSE(copies.Add(dir.path(), QStringLiteral("Book3.zdb"), &why));
  EXPECT_TRUE(why.contains(QStringLiteral("Book3.zdb"))) << why.toStdString();
}

}  // namespace
}  // namespace talmaro::test
