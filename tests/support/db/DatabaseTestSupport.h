#pragma once
// A private installation for the database tests: a program folder with its
// data folder "matrix/", the templates in "matrix/Empty/" and a kernel copied
// from the kernel template, the SQL engine and the kernel module on it, and
// helpers to read a database's whole schema and contents.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>

#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "support/TestUtil.h"

namespace talmaro::test {

// The templates the build made (beside the programs, in matrix/Empty/).
QString TemplateKernelFile();
QString TemplateBookFile();

// Runs Job on a connection of its own to a database file (no engine, no
// upgrade); for preparing files in older forms and reading them back.
void WithRawDatabase(const QString& file, const std::function<void(QSqlDatabase&)>& job);
// Runs statements on a database file, failing the test on an error.
void ExecOnFile(const QString& file, const QStringList& statements);

// The whole schema (type, name and SQL of every object, sorted) and every
// row of every table, as text; two equal dumps mean equal databases.
QString SchemaDump(const QSqlDatabase& db, const QString& schema = QStringLiteral("main"));
QString DataDump(const QSqlDatabase& db, const QString& schema = QStringLiteral("main"));
QString FileDump(const QString& file);
QByteArray FileBytes(const QString& file);
// The texts a database file holds past their fields' declared lengths
// ("TEXT(30)"), one "Table.Column: N characters, its field holds M" per
// field. The programs read no more of a text than its field holds, so what a
// writer of theirs stores past it is lost at the next read. Empty for a file
// that cannot be read.
QStringList TextsLongerThanTheirFields(const QString& file);
// Every text of a field declared with a length that a database file holds,
// whole, by "Table.Column#rowid" (a digest and the length of each); what a
// program must leave as it is when it only reads. Empty for a file that
// cannot be read.
std::map<QString, QByteArray> DeclaredTexts(const QString& file);
// Fails the test for each database of a data folder (its "*.zdb" files)
// that holds such texts.
void ExpectTextsFitTheirFields(const QString& folder);
// The rows of a query as "a,b;c,d", a null value written "null".
QString QueryRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

class Installation {
 public:
  // The folder with its data folder and templates; the kernel is copied from
  // the kernel template unless WithKernel is false. The engine and the
  // kernel module are made by Start().
  explicit Installation(bool withKernel = true);
  ~Installation();

  QString Folder() const { return dir_.path(); }
  QString DataDir() const { return dir_.path() + QStringLiteral("/matrix/"); }
  QString KernelPath() const { return DataDir() + QStringLiteral("Kernel.zdb"); }
  QString BookPath(int id) const { return DataDir() + QStringLiteral("Book%1.zdb").arg(id); }
  QString WriteSetting(const QString& section, const QString& key, const QString& value);

  // Creates the engine, asking through the dialog service as the programs
  // do, and the kernel module (the kernel is not opened).
  void Start();
  // Start() and OpenKernel(); fails the test when the kernel does not open.
  void StartWithKernel();
  // Adds a book from the template (a BOOKS row and its file, upgraded) and
  // leaves it open.
  int AddBook();
  // Puts a prepared book file into the data folder under a new BOOKS row.
  int RegisterBookFile(const QString& sourceFile);

  TdmSQLEngine& Engine() { return *engine_; }
  TdmKernel& Kernel() { return *kernel_; }
  // Every book the engine opens from now on gets a book module linked to
  // the kernel module, as the programs' sessions link theirs.
  void RegisterBookModule();
  // The module of the open book; null while none is open or none was
  // registered.
  TdmBook* Book() const;
  // When the installation goes, its kernel and books hold no text longer
  // than its field (what the programs write fits what they read back),
  // unless the test put such texts there on purpose and says so here.
  void AllowTextsLongerThanTheirFields() { overlongAllowed_ = true; }

 private:
  TempDir dir_;
  std::unique_ptr<ProgramPathScope> scope_;
  std::unique_ptr<TdmSQLEngine> engine_;
  std::unique_ptr<TdmKernel> kernel_;
  bool overlongAllowed_ = false;
};

}  // namespace talmaro::test
