/*
 * Gives database tests a private program folder to work in, and turns database files into text
 * that tests can compare. Installation copies the templates into its temporary folder, redirects
 * the program path there, and creates the engine and then the kernel module on Start(); its
 * destructor closes them before checking the stored texts against their declared lengths. The dump
 * and length helpers mostly open a file on a short-lived connection of their own, apart from the
 * engine. Start() must come before anything that uses the engine or kernel module.
 */
#include "support/db/DatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

#include "database/SqlHelpers.h"
#include "database/SqliteDriver.h"
#include "database_ui/DialogQuestions.h"
#include "platform/IniFile.h"

namespace talmaro::test {

namespace {

// The build folder: from the environment when set, else the folder above
// the test program's own (the programs and tests live in its "bin").
QString BinaryDir() {
  // A variable that is set but empty counts as unset.
  const QString dir = qEnvironmentVariable("TALMARO_BINARY_DIR");
  return dir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : dir;
}

// QFile::copy refuses to overwrite, so the target is removed first. A copy also takes over the
// source's permissions, so write access is added in case the template is read-only. A failed
// ASSERT leaves only this function; the caller continues.
void CopyFileOrFail(const QString& from, const QString& to) {
  QFile::remove(to);
  ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString() << " -> " << to.toStdString();
  QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

}  // namespace

QString TemplateKernelFile() { return BinaryDir() + QStringLiteral("/bin/matrix/Empty/EmptyKernel.zdb"); }
QString TemplateBookFile() { return BinaryDir() + QStringLiteral("/bin/matrix/Empty/EmptyBook.zdb"); }

void WithRawDatabase(const QString& file, const std::function<void(QSqlDatabase&)>& job) {
  // Qt keeps connections by name, and reusing a name would replace the earlier connection, so each
  // call takes the next number.
  static std::atomic<int> counter{0};
  const QString name = QStringLiteral("test.raw#") + QString::number(++counter);
  {
    // The connection object lives in this inner block because removeDatabase needs every copy of
    // it gone. For the same reason a job must not keep the database or a query on it after
    // returning.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    if (!db.open()) {
      ADD_FAILURE() << "cannot open " << file.toStdString();
    } else {
      job(db);
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
}

void ExecOnFile(const QString& file, const QStringList& statements) {
  WithRawDatabase(file, [&](QSqlDatabase& db) {
    // A failing statement is reported and the remaining ones still run.
    for (const QString& sql : statements) {
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
  });
}

QString SchemaDump(const QSqlDatabase& db, const QString& schema) {
  QStringList lines;
  QSqlQuery q(db);
  q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master").arg(schema));
  while (q.next())
    lines << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') +
                 q.value(2).toString() + QLatin1Char('|') + q.value(3).toString();
  // Sorting makes the dump independent of the order in which objects were created.
  lines.sort();
  return lines.join(QLatin1Char('\n'));
}

QString DataDump(const QSqlDatabase& db, const QString& schema) {
  QStringList tables;
  {
    // The block ends this query before the tables are read, so it does not stay open on the
    // schema.
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' ORDER BY name").arg(schema));
    while (q.next()) tables << q.value(0).toString();
  }
  QString out;
  for (const QString& t : tables) {
    out += QStringLiteral("[") + t + QStringLiteral("]\n");
    QSqlQuery q(db);
    // Ordering by rowid keeps the dump stable between runs; the tables must therefore have a
    // rowid.
    q.exec(QStringLiteral("SELECT * FROM %1.\"%2\" ORDER BY rowid").arg(schema, t));
    while (q.next()) {
      QStringList values;
      for (int i = 0; i < q.record().count(); ++i)
        values << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
      out += values.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
  }
  return out;
}

QString FileDump(const QString& file) {
  QString dump;
  WithRawDatabase(file, [&](QSqlDatabase& db) { dump = SchemaDump(db) + QStringLiteral("\n") + DataDump(db); });
  return dump;
}

// An unreadable file and an empty one both give an empty result.
QByteArray FileBytes(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

namespace {

// The fields of each table of a database file that are declared with a
// length: by table, the columns and their lengths. Runs Job with the
// connection (read-only, Qt's own driver: the file as it is) and them; not
// at all when the file cannot be read.
using TDeclaredFields = std::map<QString, std::vector<std::pair<QString, int>>>;
void WithDeclaredFields(const QString& file, const std::function<void(QSqlDatabase&, const TDeclaredFields&)>& job) {
  static std::atomic<int> counter{0};
  const QString name = QStringLiteral("test.lengths#") + QString::number(++counter);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    // A locked file is given up after 200 ms. Unlike WithRawDatabase, failing to open is not a
    // test failure here; the job is just not run.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
    if (QFileInfo::exists(file) && db.open()) {
      TDeclaredFields fields;
      QStringList tables;
      QSqlQuery list(db);
      list.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
      while (list.next()) tables << list.value(0).toString();
      for (const QString& table : tables) {
        QSqlQuery info(db);
        info.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        while (info.next()) {
          const int length = DeclaredTextLength(info.value(2).toString().toUtf8().constData());
          // A table enters the map only with its first declared length, so callers never build a
          // SELECT with an empty column list.
          if (length > 0) fields[table].emplace_back(info.value(1).toString(), length);
        }
      }
      job(db, fields);
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
}

}  // namespace

// One query per table fetches the longest text of each column as a single row, in the order of the
// columns vector, so index i matches in both. A TEXT(30) column whose longest text has 34
// characters is reported as 34 against 30. An empty table yields nulls, which convert to 0 and
// report nothing.
QStringList TextsLongerThanTheirFields(const QString& file) {
  QStringList found;
  WithDeclaredFields(file, [&](QSqlDatabase& db, const TDeclaredFields& fields) {
    for (const auto& [table, columns] : fields) {
      QStringList longest;
      for (const auto& [column, length] : columns) longest << QStringLiteral("max(length(\"%1\"))").arg(column);
      QSqlQuery q(db);
      if (!q.exec(QStringLiteral("SELECT %1 FROM \"%2\"").arg(longest.join(QLatin1Char(',')), table)) || !q.next())
        continue;
      for (size_t i = 0; i < columns.size(); ++i)
        if (q.value(int(i)).toLongLong() > columns[i].second)
          found << QStringLiteral("%1.%2: %3 characters, its field holds %4")
                       .arg(table, columns[i].first, q.value(int(i)).toString())
                       .arg(columns[i].second);
    }
  });
  return found;
}

std::map<QString, QByteArray> DeclaredTexts(const QString& file) {
  std::map<QString, QByteArray> texts;
  WithDeclaredFields(file, [&](QSqlDatabase& db, const TDeclaredFields& fields) {
    for (const auto& [table, columns] : fields) {
      QStringList names;
      for (const auto& column : columns) names << QStringLiteral("\"%1\"").arg(column.first);
      QSqlQuery q(db);
      q.setForwardOnly(true);
      if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM \"%2\"").arg(names.join(QLatin1Char(',')), table))) continue;
      while (q.next())
        for (size_t i = 0; i < columns.size(); ++i) {
          // Column 0 is the rowid, so the declared columns start at 1.
          const QVariant v = q.value(int(i) + 1);
          // Null is hashed as a word of its own, which keeps it distinct from an empty text of
          // size 0.
          const QByteArray bytes = v.isNull() ? QByteArray("null") : v.toString().toUtf8();
          texts[QStringLiteral("%1.%2#%3").arg(table, columns[i].first, q.value(0).toString())] =
              QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() + ':' + QByteArray::number(bytes.size());
        }
    }
  });
  return texts;
}

void ExpectTextsFitTheirFields(const QString& folder) {
  // Only files directly in the folder are checked, so the templates in the "Empty" subfolder are
  // not visited.
  for (const QString& file : QDir(folder).entryList({QStringLiteral("*.zdb")}, QDir::Files, QDir::Name)) {
    const QStringList overlong = TextsLongerThanTheirFields(QDir(folder).filePath(file));
    EXPECT_TRUE(overlong.isEmpty()) << file.toStdString() << " holds texts longer than their fields:\n"
                                    << overlong.join(QLatin1Char('\n')).toStdString();
  }
}

QString QueryRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q = OpenSql(db, sql, values);
  QStringList rows;
  while (q.next()) {
    QStringList fields;
    for (int i = 0; i < q.record().count(); ++i)
      fields << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
    rows << fields.join(QLatin1Char(','));
  }
  return rows.join(QLatin1Char(';'));
}

Installation::Installation(bool withKernel) {
  // mkpath creates the data folder along with "Empty", so the kernel can be copied there too.
  QDir().mkpath(DataDir() + QStringLiteral("Empty"));
  CopyFileOrFail(TemplateKernelFile(), DataDir() + QStringLiteral("Empty/EmptyKernel.zdb"));
  CopyFileOrFail(TemplateBookFile(), DataDir() + QStringLiteral("Empty/EmptyBook.zdb"));
  if (withKernel) CopyFileOrFail(TemplateKernelFile(), KernelPath());
  scope_ = std::make_unique<ProgramPathScope>(dir_.path(), QStringLiteral("TalmaroSetup"));
  // A settings file of its own that does not take the mirror's values (the
  // mirror folder is shared by the tests of the run).
  WriteSetting(QStringLiteral("REGISTRY"), QStringLiteral("UPDATED"), QStringLiteral("1"));
  WriteSetting(QStringLiteral("CONTROLLER"), QStringLiteral("Connect"), QStringLiteral("0"));
}

Installation::~Installation() {
  // The kernel module holds a pointer to the engine and so goes first. Both go before the check,
  // rather than with the other members after it, so that the files are read once the engine is
  // gone.
  kernel_.reset();
  engine_.reset();
  if (!overlongAllowed_) ExpectTextsFitTheirFields(DataDir());
}

QString Installation::WriteSetting(const QString& section, const QString& key, const QString& value) {
  const QString ini = dir_.path() + QStringLiteral("/TalmaroSetup.INI");
  IniFile file(ini);
  file.SetValue(section, key, value);
  file.Save();
  return ini;
}

void Installation::Start() {
  // As the programs make theirs: the questions through the dialog service
  // (the tests' scripted one).
  engine_ = std::make_unique<TdmSQLEngine>(std::make_shared<TDialogQuestions>());
  kernel_ = std::make_unique<TdmKernel>(engine_.get());
}

void Installation::StartWithKernel() {
  Start();
  // These assertions end only this function, so a caller that must not go on has to check for the
  // failure itself.
  ASSERT_NO_THROW(engine_->OpenKernel());
  ASSERT_TRUE(engine_->KernelConnected());
}

int Installation::AddBook() { return kernel_->AddBook(); }

// The row is inserted first because its id names the file: id 5 becomes Book5.zdb. The book is
// neither opened nor upgraded here.
int Installation::RegisterBookFile(const QString& sourceFile) {
  QSqlQuery q(engine_->ConnKernel());
  q.prepare(
      QStringLiteral("INSERT INTO BOOKS (NAME, ALIAS, IsActive, IsBackup, Send, Wait) VALUES ('T', 'T', 0, 0, 0, 0)"));
  EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
  const int id = q.lastInsertId().toInt();
  CopyFileOrFail(sourceFile, BookPath(id));
  return id;
}

void Installation::RegisterBookModule() { TdmBook::RegisterWithEngine(*engine_, *kernel_); }

// The cast also gives null when the engine's module is of another type.
TdmBook* Installation::Book() const { return qobject_cast<TdmBook*>(engine_->BookModule()); }

}  // namespace talmaro::test
