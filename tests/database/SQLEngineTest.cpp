// The SQL engine: the data folder and flags, opening the kernel and books,
// what unusable database files give, deleting books, compaction and single
// statements.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <functional>
#include <vector>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/SuperJournals.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

bool SameFile(const QString& a, const QString& b) {
  return !a.isEmpty() && QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

TEST(SQLEngineCreation, DataFolderAndFlags) {
  Installation inst;
  inst.WriteSetting(QStringLiteral("CONTROLLER"), QStringLiteral("Connect"), QStringLiteral("1"));
  inst.Start();
  TdmSQLEngine& e = inst.Engine();
  EXPECT_TRUE(SameFile(e.DataDir, inst.DataDir()));
  EXPECT_TRUE(e.DataDir.endsWith(QLatin1Char('/')));
  EXPECT_FALSE(e.Offline);
  EXPECT_TRUE(e.Ready);
  EXPECT_EQ(e.OpenBookId, -1);
  EXPECT_TRUE(e.KernelFile.isEmpty());
  EXPECT_FALSE(e.KernelConnected());
  EXPECT_EQ(e.KernelConnectionName(), QStringLiteral("ConnKernel"));
  EXPECT_EQ(e.BookConnectionName(), QStringLiteral("ConnBook"));
  // Whatever folder is named, the connection "string" is the local kernel.
  EXPECT_EQ(e.KernelConnectionString(QStringLiteral("/somewhere/else/")), e.MatrixDir() + QStringLiteral("Kernel.zdb"));
  EXPECT_EQ(e.BookFileName(12), e.DataDir + QStringLiteral("Book12.zdb"));
  EXPECT_EQ(e.EmptyBookFileName(), e.DataDir + QStringLiteral("Empty/EmptyBook.zdb"));
  EXPECT_TRUE(Script().shown.empty());
}

TEST(SQLEngineCreation, OfflineByDefaultOfTheSetting) {
  Installation inst;  // writes Connect=0
  inst.Start();
  EXPECT_TRUE(inst.Engine().Offline);
}

// A data module works on the engine it was given and says so clearly when
// it was given none: it never borrows an engine made elsewhere.
TEST(SQLEngineCreation, ModulesWorkOnTheEngineTheyAreGiven) {
  EXPECT_THROW(RequireEngine(nullptr), EDatabaseError);
  Installation inst;
  inst.StartWithKernel();
  EXPECT_THROW(RequireEngine(nullptr), EDatabaseError);
  EXPECT_EQ(&RequireEngine(&inst.Engine()), &inst.Engine());
}

TEST(SQLEngineCreation, SharedResource) {
  struct Case {
    bool folderExists;
    bool empty;
    bool warned;
  } cases[] = {{true, false, false}, {false, false, true}, {false, true, true}};
  for (const Case& c : cases) {
    Script().Reset();
    Installation inst;
    const QString shared = inst.Folder() + QStringLiteral("/share");
    if (c.folderExists) QDir().mkpath(shared);
    inst.WriteSetting(QStringLiteral("DATAPATH"), QStringLiteral("UseSharedResource"), QStringLiteral("1"));
    inst.WriteSetting(QStringLiteral("DATAPATH"), QStringLiteral("SharedResource"), c.empty ? QString() : shared);
    inst.Start();
    EXPECT_EQ(inst.Engine().TerminateRequested, c.warned);
    EXPECT_EQ(Script().Texts(),
              c.warned ? QStringList{QStringLiteral("Cannot connect to data on shared resource!")} : QStringList{});
    // The data folder is the program's "matrix" folder either way.
    EXPECT_TRUE(SameFile(inst.Engine().DataDir, inst.DataDir()));
  }
}

// Ways a database file can be unusable.
struct Spoiler {
  const char* name;
  std::function<void(const QString&)> spoil;
  // The reason the book's message gives; none where it is SQLite's own text.
  const char* reason;
};
const std::vector<Spoiler>& Spoilers() {
  static const std::vector<Spoiler> spoilers = {
      {"missing", [](const QString& f) { QFile::remove(f); }, "file not found"},
      {"read-only", [](const QString& f) { QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::ReadUser); },
       "file is read-only"},
      {"no permission", [](const QString& f) { QFile::setPermissions(f, {}); }, "no permission to read the file"},
      {"truncated", [](const QString& f) { QFile(f).resize(QFileInfo(f).size() / 2); }, "database is truncated"},
      {"truncated within a page", [](const QString& f) { QFile(f).resize(QFileInfo(f).size() - 100); },
       "database is truncated"},
      {"not a database",
       [](const QString& f) {
         QFile file(f);
         file.open(QIODevice::WriteOnly | QIODevice::Truncate);
         file.write(QByteArray(8192, 'x'));
       },
       "not a database"},
      {"empty", [](const QString& f) { QFile(f).resize(0); }, "not a database"},
      {"a folder",
       [](const QString& f) {
         QFile::remove(f);
         QDir().mkpath(f);
       },
       "not a file"},
      // A database of another program: nothing of it is upgraded or
      // written to.
      {"another program's database",
       [](const QString& f) {
         QFile::remove(f);
         ExecOnFile(f, {QStringLiteral("CREATE TABLE Songs (Id INTEGER PRIMARY KEY, Title TEXT)")});
       },
       "not a book database"},
      {"damaged schema",
       [](const QString& f) {
         QFile file(f);
         file.open(QIODevice::ReadWrite);
         file.seek(100);  // the schema table's page after the header
         file.write(QByteArray(3900, '\xff'));
       },
       nullptr},
  };
  return spoilers;
}

// Unusable kernel files: the installation is reported as broken (one
// message, no upgrade step's), the program asked to end, no connection is
// left open and the file is as it was.
TEST(SQLEngineBadFiles, KernelFiles) {
  for (const Spoiler& c : Spoilers()) {
    Script().Reset();
    Installation inst;
    c.spoil(inst.KernelPath());
    const QByteArray before = QFileInfo(inst.KernelPath()).isFile() ? FileBytes(inst.KernelPath()) : QByteArray();
    inst.Start();
    EXPECT_THROW(inst.Engine().OpenKernel(), EDatabaseError) << c.name;
    if (!before.isEmpty()) {
      EXPECT_TRUE(FileBytes(inst.KernelPath()) == before) << c.name << ": the file was written to";
    }
    EXPECT_FALSE(inst.Engine().KernelConnected()) << c.name;
    EXPECT_TRUE(inst.Engine().TerminateRequested) << c.name;
    // One information box: the file, the cause and what to do.
    ASSERT_EQ(Script().shown.size(), 1u) << c.name;
    const QString text = Script().shown[0].text;
    EXPECT_EQ(Script().shown[0].type, MsgDlgType::Information) << c.name;
    EXPECT_EQ(text, QStringLiteral("Application not correctly installed!\n") + inst.Engine().KernelRefusal) << c.name;
    EXPECT_TRUE(inst.Engine().KernelRefusal.contains(inst.KernelPath())) << c.name << ": " << text.toStdString();
    if (c.reason && QString::fromUtf8(c.name) != QStringLiteral("another program's database")) {
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << c.name << ": " << text.toStdString();
    }
    // A missing kernel is not made by opening it.
    if (QString::fromUtf8(c.name) == QStringLiteral("missing")) {
      EXPECT_FALSE(QFile::exists(inst.KernelPath()));
    }
  }
}

// Unusable book files: the book open fails with its message, which names
// the file and the reason, and leaves no book open (not even the one open
// before).
TEST(SQLEngineBadFiles, BookFiles) {
  Installation inst;
  inst.StartWithKernel();
  const int good = inst.AddBook();
  for (const Spoiler& c : Spoilers()) {
    const int id = inst.AddBook();
    inst.Engine().OpenBook(good);
    c.spoil(inst.BookPath(id));
    try {
      inst.Engine().OpenBook(id);
      ADD_FAILURE() << c.name << ": opened";
    } catch (const EDatabaseError& e) {
      const QString fixed =
          QStringLiteral("Cannot connect to book data on ") + inst.BookPath(id) + QStringLiteral(": ");
      if (c.reason)
        EXPECT_EQ(e.Message(), fixed + QString::fromLatin1(c.reason)) << c.name;
      else
        EXPECT_TRUE(e.Message().startsWith(fixed) && e.Message().size() > fixed.size())
            << c.name << ": " << e.Message().toStdString();
    }
    EXPECT_FALSE(inst.Engine().BookConnected()) << c.name;
    EXPECT_EQ(inst.Engine().OpenBookId, -1) << c.name;
    EXPECT_TRUE(inst.Engine().BookFile.isEmpty()) << c.name;
    if (QString::fromUtf8(c.name) == QStringLiteral("missing")) {
      EXPECT_FALSE(QFile::exists(inst.BookPath(id)));
    }
  }
  EXPECT_TRUE(Script().shown.empty());
}

// A book damaged inside its pages (its header and schema whole) is checked
// when it opens and refused then, not at some later read: also when it
// passed the check as it was before, and when the damage left its size
// and its modification time as they were.
TEST(SQLEngineBadFiles, BookDamagedInItsMiddlePages) {
  for (const bool keepTime : {false, true}) {
    SCOPED_TRACE(keepTime ? "modification time set back" : "modification time of the damage");
    Installation inst;
    inst.StartWithKernel();
    const int id = inst.AddBook();
    inst.Engine().OpenBook(id);
    ASSERT_TRUE(inst.Engine().BookConnected());
    inst.Engine().OpenBook(-1);
    const QString path = inst.BookPath(id);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      const QByteArray header = file.read(100);
      const int pageSize = (uchar(header.at(16)) << 8) | uchar(header.at(17));
      const qint64 pages = file.size() / pageSize;
      ASSERT_GE(pages, 3);
      file.seek((pages / 2) * pageSize);
      file.write(QByteArray(pageSize, '\xff'));
    }
    if (keepTime) {
      const timespec times[2] = {before.st_atim, before.st_mtim};
      ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    try {
      inst.Engine().OpenBook(id);
      ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(),
                QStringLiteral("Cannot connect to book data on ") + path + QStringLiteral(": database is damaged"));
    }
    EXPECT_FALSE(inst.Engine().BookConnected());
    EXPECT_EQ(inst.Engine().OpenBookId, -1);
  }
}

class SQLEngineBooks : public ::testing::Test {
 protected:
  void SetUp() override { inst.StartWithKernel(); }
  Installation inst;
};

TEST_F(SQLEngineBooks, CloseWhenNoneIsOpen) {
  inst.Engine().OpenBook(-1);
  EXPECT_EQ(inst.Engine().OpenBookId, -1);
  EXPECT_FALSE(inst.Engine().BookConnected());
}

// A book that is not in the books table opens nothing; the book open before
// is not taken in its place.
TEST_F(SQLEngineBooks, UnknownBookOpensNothing) {
  const int id = inst.AddBook();
  inst.Engine().OpenBook(id);
  EXPECT_THROW(inst.Engine().OpenBook(id + 7), EDatabaseError);
  EXPECT_FALSE(inst.Engine().BookConnected());
  EXPECT_EQ(inst.Engine().OpenBookId, -1);
  // A row without file is as unknown as a file without row.
  ExecSql(inst.Engine().ConnKernel(), QStringLiteral("INSERT INTO BOOKS (IDBOOK, NAME) VALUES (50, 'x')"));
  EXPECT_THROW(inst.Engine().OpenBook(50), EDatabaseError);
  EXPECT_FALSE(inst.Engine().BookConnected());
}

TEST_F(SQLEngineBooks, BookModuleLivesWhileABookIsOpen) {
  int made = 0;
  inst.Engine().SetBookModuleFactory([&] {
    ++made;
    return std::make_unique<QObject>();
  });
  const int id = inst.AddBook();
  ASSERT_NE(inst.Engine().BookModule(), nullptr);
  QObject* module = inst.Engine().BookModule();
  inst.Engine().OpenBook(id);
  EXPECT_EQ(inst.Engine().BookModule(), module);  // kept while a book is open
  inst.Engine().OpenBook(-1);
  EXPECT_EQ(inst.Engine().BookModule(), nullptr);
  inst.Engine().OpenBook(id);
  EXPECT_NE(inst.Engine().BookModule(), nullptr);
  EXPECT_EQ(made, 2);
}

TEST_F(SQLEngineBooks, DeleteOpenBookAsksFirst) {
  const int id = inst.AddBook();
  inst.Engine().OpenBook(id);
  for (int answer : {int(mrNo), int(mrCancel)}) {
    Script().answers.push_back(answer);
    inst.Engine().DeleteBook(id);
    EXPECT_TRUE(inst.Engine().BookConnected());
    EXPECT_EQ(inst.Engine().OpenBookId, id);
    EXPECT_TRUE(QFile::exists(inst.BookPath(id)));
    EXPECT_TRUE(SqlValue(inst.Engine().ConnKernel(), QStringLiteral("SELECT IDBOOK FROM BOOKS WHERE IDBOOK = ?"), {id})
                    .isValid());
  }
  Script().answers.push_back(mrYes);
  inst.Engine().DeleteBook(id);
  EXPECT_EQ(Script().shown.back().text,
            QStringLiteral("Book to be deleted appears to be open, close it and delete it?"));
  EXPECT_EQ(Script().shown.back().buttons, mbYesNoCancel);
  EXPECT_FALSE(inst.Engine().BookConnected());
  EXPECT_EQ(inst.Engine().OpenBookId, -1);
  EXPECT_FALSE(QFile::exists(inst.BookPath(id)));
  EXPECT_FALSE(SqlValue(inst.Engine().ConnKernel(), QStringLiteral("SELECT IDBOOK FROM BOOKS WHERE IDBOOK = ?"), {id})
                   .isValid());
}

TEST_F(SQLEngineBooks, DeleteClosedBookAsksNothing) {
  const int id = inst.AddBook();
  inst.Engine().OpenBook(-1);
  inst.Engine().DeleteBook(id);
  EXPECT_TRUE(Script().shown.empty());
  EXPECT_FALSE(QFile::exists(inst.BookPath(id)));
}

TEST_F(SQLEngineBooks, ExecSQLBindsValues) {
  const QString name = QStringLiteral("O'Brien\"; DROP TABLE BOOKS; --");
  EXPECT_TRUE(inst.Engine().ExecSQL(QStringLiteral("INSERT INTO BOOKS (NAME) VALUES (?)"), false, {name}));
  EXPECT_EQ(SqlValue(inst.Engine().ConnKernel(), QStringLiteral("SELECT NAME FROM BOOKS")).toString(), name);
  EXPECT_THROW(inst.Engine().ExecSQL(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"), false), EDatabaseError);
}

// Compaction: a copy replaces the file only when it is complete; the data
// stay; a stale copy is removed first; files in use are left alone.
TEST_F(SQLEngineBooks, CompactDatabase) {
  const int id = inst.AddBook();
  QStringList big;
  for (int i = 0; i < 300; ++i)
    big << QStringLiteral("INSERT INTO ActionHistory (ActType, Name) VALUES ('MACRO', '%1')")
               .arg(QString(200, QLatin1Char('n')));
  for (const QString& sql : big) ExecSql(inst.Engine().ConnBook(), sql);
  ExecSql(inst.Engine().ConnBook(), QStringLiteral("DELETE FROM ActionHistory WHERE rowid > 1"));
  const QString file = inst.BookPath(id);

  // In use: refused, untouched, and told.
  {
    LogCapture log;
    EXPECT_FALSE(inst.Engine().CompactDatabase(file));
    EXPECT_EQ(log.Warnings("talmaro.db").size(), 1);
  }
  inst.Engine().OpenBook(-1);
  const QString before = FileDump(file);
  const qint64 size = QFileInfo(file).size();
  const QString temp = inst.DataDir() + QStringLiteral("TEMPBook%1.zdb").arg(id);
  {
    QFile stale(temp);
    stale.open(QIODevice::WriteOnly);
    stale.write("stale");
  }
  EXPECT_TRUE(inst.Engine().CompactDatabase(file));
  EXPECT_FALSE(QFile::exists(temp));
  EXPECT_LT(QFileInfo(file).size(), size);
  EXPECT_EQ(FileDump(file), before);

  // Not a database: refused, the file kept as it was.
  const QString text = inst.DataDir() + QStringLiteral("notes.zdb");
  {
    QFile f(text);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(4096, 'x'));
  }
  {
    LogCapture log;
    EXPECT_FALSE(inst.Engine().CompactDatabase(text));
    EXPECT_EQ(log.Warnings("talmaro.db").size(), 1);
  }
  EXPECT_EQ(QFileInfo(text).size(), 4096);
  EXPECT_FALSE(QFile::exists(inst.DataDir() + QStringLiteral("TEMPnotes.zdb")));
}

// A file another program has open (the operator program on the same data
// folder) is compacted where it is: a copy renamed over it would leave
// that program on a file that is gone.
TEST_F(SQLEngineBooks, AFileAnotherProgramHoldsIsCompactedInPlace) {
  const int id = inst.AddBook();
  for (int i = 0; i < 300; ++i)
    ExecSql(inst.Engine().ConnBook(), QStringLiteral("INSERT INTO ActionHistory (ActType, Name) VALUES ('MACRO', '%1')")
                                          .arg(QString(200, QLatin1Char('n'))));
  ExecSql(inst.Engine().ConnBook(), QStringLiteral("DELETE FROM ActionHistory WHERE rowid > 1"));
  inst.Engine().OpenBook(-1);
  const QString file = inst.BookPath(id);
  const QString before = FileDump(file);
  const qint64 size = QFileInfo(file).size();
  struct stat was {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &was), 0);

  QProcess station;
  station.setStandardInputFile(file);
  station.start(QStringLiteral("sleep"), {QStringLiteral("600")});
  ASSERT_TRUE(station.waitForStarted(10000));
  EXPECT_TRUE(inst.Engine().CompactDatabase(file));
  station.kill();
  station.waitForFinished(10000);
  struct stat is {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &is), 0);
  EXPECT_EQ(is.st_ino, was.st_ino) << "the same file, not another one in its place";
  EXPECT_LT(QFileInfo(file).size(), size);
  EXPECT_EQ(FileDump(file), before);
  EXPECT_FALSE(QFile::exists(inst.DataDir() + QStringLiteral("TEMPBook%1.zdb").arg(id)));
}

TEST_F(SQLEngineBooks, CompactBookAndKernelKeepThemOpen) {
  const int id = inst.AddBook();
  EXPECT_TRUE(inst.Engine().CompactBook());
  EXPECT_EQ(inst.Engine().OpenBookId, id);
  EXPECT_TRUE(inst.Engine().BookConnected());
  EXPECT_TRUE(inst.Engine().CompactKernel());
  EXPECT_TRUE(inst.Engine().KernelConnected());
  // The book reads the compacted kernel, not the file it replaced.
  EXPECT_TRUE(SameFile(inst.Engine().AttachedKernelFile(), inst.KernelPath()));
  ExecSql(inst.Engine().ConnKernel(), QStringLiteral("UPDATE BOOKS SET NAME = 'after' WHERE IDBOOK = ?"), {id});
  EXPECT_EQ(
      SqlValue(inst.Engine().ConnBook(), QStringLiteral("SELECT NAME FROM BOOKS WHERE IDBOOK = ?"), {id}).toString(),
      QStringLiteral("after"));
  inst.Engine().OpenBook(-1);
  EXPECT_FALSE(inst.Engine().CompactBook());  // no book open
  EXPECT_TRUE(Script().shown.empty());
}

// Super-journals of a commit over the kernel and a book: one that no hot
// journal names any more (its program was killed mid-commit) goes when the
// kernel is next opened, also when a journal whose header is still zeroed
// names it; one a hot journal still names, one open in another process, and
// other files that only look alike stay.
TEST(SQLEngineLeftovers, StaleSuperJournalsGoWhenNoJournalNamesThem) {
  Installation inst;
  const QString dir = inst.DataDir();
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(dir + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // The super-journal lists its journals, each path ended by a zero byte; a
  // journal names its super-journal in its last record.
  auto list = [&](const QStringList& journals) {
    QByteArray bytes;
    for (const QString& j : journals) bytes += QFile::encodeName(dir + j) + '\0';
    return bytes;
  };
  // A journal: its header (the magic, or zeros while it was never made
  // durable) padded to a sector, a page record, and the record that names
  // the super-journal: the lock page's number, the name, its length, a
  // checksum and the magic.
  const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
  auto journal = [&](bool hot, const QString& superJournal) -> QByteArray {
    const QByteArray name = QFile::encodeName(dir + superJournal);
    QByteArray length(4, '\0');
    for (int i = 0; i < 4; ++i) length[i] = static_cast<char>((name.size() >> (8 * (3 - i))) & 0xff);
    return (hot ? magic : QByteArray(8, '\0')) + QByteArray(504, '\0') + QByteArray(4096 + 8, '\x07') +
           QByteArray(4, '\0') + name + length + QByteArray(4, '\x01') + magic;
  };
  write("Book1.zdb-mj0A1B2C93D", list({"Book1.zdb-journal", "Kernel.zdb-journal"}));  // orphan
  write("Book1.zdb-mj0000B9EEF", list({"Book2.zdb-journal", "Kernel.zdb-journal"}));  // named
  write("Book2.zdb-journal", journal(true, "Book1.zdb-mj0000B9EEF"));
  write("Book1.zdb-mj0C0C0C0C0", list({"Book4.zdb-journal"}));  // named by a dead journal alone
  write("Book4.zdb-journal", journal(false, "Book1.zdb-mj0C0C0C0C0"));
  write("Book1.zdb-mjFFFF90000", list({"Book3.zdb-journal"}));  // open in another process
  write("Book1.zdb-mjnotes", "not a super-journal");
  write("Kernel.zdb-mj123456789.bak", "not a super-journal");
  write("Book1.zdb-mj0A1B2C3D", "one hex digit short of a super-journal's name");
  QProcess holder;
  holder.start(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; echo held; exec sleep 60"), dir + "Book1.zdb-mjFFFF90000"});
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  inst.StartWithKernel();
  QStringList left = QDir(dir).entryList({QStringLiteral("*-mj*")}, QDir::Files);
  left.sort();
  EXPECT_EQ(left, (QStringList{"Book1.zdb-mj0000B9EEF", "Book1.zdb-mj0A1B2C3D", "Book1.zdb-mjFFFF90000",
                               "Book1.zdb-mjnotes", "Kernel.zdb-mj123456789.bak"}));
  holder.kill();
  holder.waitForFinished();
  // Once nobody holds it and the journal that named it is gone, both go.
  QFile::remove(dir + "Book2.zdb-journal");
  EXPECT_EQ(RemoveStaleSuperJournals(dir), 2);
  left = QDir(dir).entryList({QStringLiteral("*-mj*")}, QDir::Files);
  left.sort();
  EXPECT_EQ(left, (QStringList{"Book1.zdb-mj0A1B2C3D", "Book1.zdb-mjnotes", "Kernel.zdb-mj123456789.bak"}));
}

// Names longer than their fields (a book and a kernel written by something
// else): read as long as their fields hold, by the book's connection, the
// kernel's and the kernel attached to the book alike, with the other columns
// as they are; the files keep every name whole, so two names that share their
// first characters stay two names there, and connecting writes nothing.
TEST(SQLEngineTextLengths, NamesLongerThanTheirFieldsAreReadBoundedAndTheFilesStay) {
  Installation inst;
  inst.AllowTextsLongerThanTheirFields();
  inst.StartWithKernel();
  const int id = inst.AddBook();
  inst.Engine().OpenBook(-1);
  inst.Engine().SetKernelFile(QString());
  const QString huge = QStringLiteral("replace(hex(zeroblob(%1)), '00', 'Ab')");
  const QString x30 = QString(30, QLatin1Char('x'));
  ExecOnFile(inst.BookPath(id),
             {QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdAccessProfile) VALUES "
                             "(5, 1, %1, 77), (6, 2, %2, 0), (7, 1, 'Short', 0), (8, 1, '%3', 0), (9, 1, '%3y', 0)")
                  .arg(huge.arg(1 << 19), huge.arg(5 << 20), x30),
              QStringLiteral("INSERT INTO WorkingGroup (Name) VALUES (%1)").arg(huge.arg(1 << 19))});
  ExecOnFile(
      inst.KernelPath(),
      {QStringLiteral("INSERT INTO Rack (NAME, IP1) VALUES (%1, '10.0.0.1')").arg(huge.arg(1 << 19)),
       QStringLiteral("INSERT INTO Users (UserName, Description) VALUES (%1, %1)").arg(huge.arg(5 << 20)),
       QStringLiteral("UPDATE BOOKS SET NAME = %1, ALIAS = %1 WHERE IDBOOK = %2").arg(huge.arg(5 << 20)).arg(id)});
  const QByteArray kernelBefore = FileBytes(inst.KernelPath()), bookBefore = FileBytes(inst.BookPath(id));

  inst.Engine().OpenKernel();
  inst.Engine().OpenBook(id);
  const QString cut30 = QString(15, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("Ab"));
  const QSqlDatabase book = inst.Engine().ConnBook(), kernel = inst.Engine().ConnKernel();
  EXPECT_EQ(
      QueryRows(book, QStringLiteral("SELECT IdLogicLine, Name, IdAccessProfile FROM LogicLines WHERE IdLogicLine "
                                     "BETWEEN 5 AND 9 ORDER BY 1")),
      QStringLiteral("5,%1,77;6,%1,0;7,Short,0;8,%2,0;9,%2,0").arg(cut30, x30));
  EXPECT_EQ(QueryRows(book, QStringLiteral("SELECT Name FROM WorkingGroup WHERE length(Name) > 30")), cut30);
  const QString rows = QueryRows(kernel, QStringLiteral("SELECT NAME, IP1 FROM Rack WHERE length(NAME) > 30"));
  EXPECT_EQ(rows, cut30 + QStringLiteral(",10.0.0.1"));
  EXPECT_EQ(QueryRows(book, QStringLiteral("SELECT NAME FROM Kernel.Rack WHERE length(NAME) > 30")), cut30);
  EXPECT_EQ(QueryRows(kernel, QStringLiteral("SELECT UserName, Description FROM Users WHERE length(UserName) > 30")),
            cut30 + QLatin1Char(',') + cut30);
  EXPECT_EQ(QueryRows(kernel, QStringLiteral("SELECT NAME, ALIAS FROM BOOKS WHERE IDBOOK = ?"), {id}),
            cut30 + QLatin1Char(',') + QString(50, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("Ab")));

  // Nothing was written: the names are whole in the files, each its own.
  EXPECT_TRUE(FileBytes(inst.KernelPath()) == kernelBefore) << "the kernel changed";
  EXPECT_TRUE(FileBytes(inst.BookPath(id)) == bookBefore) << "the book changed";
  inst.Engine().OpenBook(-1);
  WithRawDatabase(inst.BookPath(id), [](QSqlDatabase& raw) {
    EXPECT_EQ(QueryRows(raw, QStringLiteral("SELECT IdLogicLine, length(Name) FROM LogicLines WHERE IdLogicLine IN (5, "
                                            "6, 8, 9) ORDER BY 1")),
              QStringLiteral("5,%1;6,%2;8,30;9,31").arg(1 << 20).arg(10 << 20));
  });
}

}  // namespace
}  // namespace talmaro::test
