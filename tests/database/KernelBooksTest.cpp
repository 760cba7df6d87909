// The book operations of the kernel module: creating books from the
// template, copying book files, the active book and the configuration stamp.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

#include "database/SqlHelpers.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

class KernelBooks : public ::testing::Test {
 protected:
  void SetUp() override { inst.StartWithKernel(); }
  QSqlDatabase K() { return inst.Engine().ConnKernel(); }
  QString Text(const QString& sql) { return SqlValue(K(), sql).toString(); }
  Installation inst;
};

TEST_F(KernelBooks, AddBookCopiesLinksAndUpgrades) {
  int posted = 0;
  inst.Kernel().OnBooksAfterPost = [&] { ++posted; };
  const int first = inst.AddBook();
  const int second = inst.AddBook();
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(posted, 2);
  EXPECT_TRUE(QFile::exists(inst.BookPath(first)));
  EXPECT_TRUE(QFile::exists(inst.BookPath(second)));
  // The second book is the one open, linked to the kernel and upgraded.
  TdmSQLEngine& e = inst.Engine();
  EXPECT_TRUE(e.BookConnected());
  EXPECT_EQ(QFileInfo(e.BookFile).fileName(), QStringLiteral("Book%1.zdb").arg(second));
  EXPECT_FALSE(e.AttachedKernelFile().isEmpty());
  EXPECT_TRUE(Compiles(e.ConnBook(), QStringLiteral("SELECT * FROM vBook_Connections")));
  EXPECT_EQ(SqlValue(e.ConnBook(), QStringLiteral("SELECT count(*) FROM BOOKS")).toInt(), 2);
  EXPECT_EQ(Text(QStringLiteral("SELECT NAME || '/' || ALIAS || '/' || IsActive || IsBackup || Send || Wait FROM BOOKS "
                                "WHERE IDBOOK = %1")
                     .arg(first)),
            QStringLiteral("Unknown/Unknown/0000"));
  // The template stays as it was.
  EXPECT_EQ(FileBytes(e.EmptyBookFileName()), FileBytes(TemplateBookFile()));
  EXPECT_TRUE(Script().shown.empty());
}

// Without the template the new book's file cannot be opened: AddBook
// reports it and no book is left open.
TEST_F(KernelBooks, AddBookWithoutTemplate) {
  QFile::remove(inst.Engine().EmptyBookFileName());
  EXPECT_THROW(inst.AddBook(), EDatabaseError);
  EXPECT_FALSE(inst.Engine().BookConnected());
}

TEST_F(KernelBooks, CopyBookFile) {
  const int id = inst.AddBook();
  ExecSql(inst.Engine().ConnBook(), QStringLiteral("INSERT INTO WorkingGroup (Name) VALUES ('Studio 1')"));
  inst.Engine().OpenBook(-1);
  QString target;
  inst.Kernel().CopyBookFile(id, 9, target);
  EXPECT_EQ(target, inst.BookPath(9));
  EXPECT_EQ(FileDump(target), FileDump(inst.BookPath(id)));
  // From the template, replacing the target.
  inst.Kernel().CopyBookFile(-1, 9, target);
  EXPECT_EQ(FileBytes(target), FileBytes(TemplateBookFile()));
  // A source that is not there: nothing reported, the target kept.
  inst.Kernel().CopyBookFile(77, 9, target);
  EXPECT_EQ(FileBytes(target), FileBytes(TemplateBookFile()));
  EXPECT_FALSE(QFile::exists(target + QStringLiteral(".copy")));
}

TEST_F(KernelBooks, ActiveBook) {
  EXPECT_EQ(inst.Kernel().GetActiveBookId(), 0);
  ExecSql(K(),
          QStringLiteral("INSERT INTO BOOKS (IDBOOK, NAME, IsActive) VALUES (1, 'a', 0), (2, 'b', -1), (3, 'c', -1)"));
  EXPECT_EQ(inst.Kernel().GetActiveBookId(), 2);  // the first of two active books
  inst.Kernel().SetActiveBook(3);
  EXPECT_EQ(Text(QStringLiteral("SELECT group_concat(IsActive) FROM (SELECT IsActive FROM BOOKS ORDER BY IDBOOK)")),
            QStringLiteral("0,0,-1"));
  EXPECT_EQ(inst.Kernel().GetActiveBookId(), 3);
}

TEST_F(KernelBooks, ConfigurationStamp) {
  const QString a = inst.Kernel().NewConfigId();
  const QString b = inst.Kernel().NewConfigId();
  const QRegularExpression hex8(QStringLiteral("^[0-9a-f]{8}$"));
  EXPECT_TRUE(hex8.match(a).hasMatch()) << a.toStdString();
  EXPECT_TRUE(hex8.match(b).hasMatch()) << b.toStdString();
  EXPECT_NE(a, b);

  ExecSql(K(), QStringLiteral("INSERT INTO BOOKS (NAME, Wait) VALUES ('a', 0), ('b', 0)"));
  inst.Kernel().NewHardwareVersion(false);
  const QString stamp = Text(QStringLiteral("SELECT IdConfig FROM VersionHWConfig"));
  EXPECT_TRUE(hex8.match(stamp).hasMatch());
  EXPECT_EQ(Text(QStringLiteral("SELECT group_concat(Wait) FROM BOOKS")), QStringLiteral("0,0"));
  inst.Kernel().NewHardwareVersion(true);
  EXPECT_NE(Text(QStringLiteral("SELECT IdConfig FROM VersionHWConfig")), stamp);
  EXPECT_EQ(Text(QStringLiteral("SELECT group_concat(Wait) FROM BOOKS")), QStringLiteral("-1,-1"));
}

}  // namespace
}  // namespace talmaro::test
