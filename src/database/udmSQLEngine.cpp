#include "database/udmSQLEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <utility>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "database/DatabaseLog.h"
#include "database/SqlChange.h"
#include "database/SqliteDriver.h"
#include "database/SuperJournals.h"
#include "database/udmMatrixdbUpgrade.h"
#include "platform/DialogService.h"
#include "platform/FileHolders.h"
#include "platform/PrivateFiles.h"
#include "platform/ProgramPaths.h"

namespace talmaro {

TdmSQLEngine& RequireEngine(TdmSQLEngine* engine) {
  if (!engine) throw EDatabaseError(QStringLiteral("No SQL engine"));
  return *engine;
}

namespace {

// The schema name of the kernel on the book connection.
const QString kKernelSchema = QStringLiteral("Kernel");

QString FreeConnectionName(const QString& base) {
  if (!QSqlDatabase::contains(base)) return base;
  for (int n = 2;; ++n) {
    const QString name = base + QLatin1Char('#') + QString::number(n);
    if (!QSqlDatabase::contains(name)) return name;
  }
}

// Refuses, before anything reads or writes it further, a database that is
// not of that kind of this system (a database of another program): one
// that lacks a table every database of the kind has had, which no upgrade
// makes. Nothing of it is upgraded, so no upgrade step it lacks is said.
void RequireTables(const QSqlDatabase& db, const QStringList& tables, const char* kind) {
  QStringList marks;
  QVariantList names;
  for (const QString& table : tables) {
    marks << QStringLiteral("?");
    names << table.toLower();
  }
  const int found = SqlValue(db,
                             QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND "
                                            "lower(name) IN (%1)")
                                 .arg(marks.join(QLatin1Char(','))),
                             names)
                        .toInt();
  if (found != tables.size()) throw EDatabaseError(QStringLiteral("not a %1 database").arg(QLatin1String(kind)));
}

// The same file, whatever way its path is written.
bool SameFile(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  const QFileInfo fa(a), fb(b);
  const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
  if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
  return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// Forces a file's (or folder's) contents to the disk.
bool SyncPath(const QString& path, bool folder) {
  const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDWR);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// A private connection on a file for one job, removed afterwards.
template <class Job>
bool WithPrivateConnection(const QString& file, Job job) {
  static std::atomic<int> counter{0};
  const QString name = QStringLiteral("TdmSQLEngine.private#") + QString::number(++counter);
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(SqliteDriverName(), name);
    db.setDatabaseName(file);
    if (db.open()) {
      try {
        ok = job(db);
      } catch (const EDatabaseError& e) {
        qCWarning(lcDb) << "Work on" << file << "failed:" << e.Message();
        ok = false;
      }
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return ok;
}

}  // namespace

TdmSQLEngine::TdmSQLEngine(std::shared_ptr<IUserQuestions> questions)
    : kernelName_(FreeConnectionName(QStringLiteral("ConnKernel"))),
      bookName_(FreeConnectionName(QStringLiteral("ConnBook"))),
      questions_(std::move(questions)) {
  QSqlDatabase::addDatabase(SqliteDriverName(), kernelName_);
  QSqlDatabase::addDatabase(SqliteDriverName(), bookName_);

  Ready = true;
  // The shared resource is only checked: the data folder is the same either
  // way.
  if (ReadSetting(SetupIni, ini::UseSharedResource)) {
    const QString shared = ReadSetting(SetupIni, ini::SharedResource);
    if (shared.isEmpty() || !QFileInfo(shared).isDir()) {
      const QString text = Translate(QStringLiteral("Cannot connect to data on shared resource!"));
      Questions().Inform(text, TNoticeKind::Warning);
      if (!questions_) heldNotices_.push_back({text, TNoticeKind::Warning});
      RequestTerminate();
    }
  }
  KernelFile.clear();
  BookFile.clear();
  Offline = !ReadSetting(SetupIni, ini::ControllerConnect);
  ControllerHost.clear();
  DataDir = MatrixDir();
}

TdmSQLEngine::~TdmSQLEngine() {
  FreeBookModule();
  {
    QSqlDatabase book = QSqlDatabase::database(bookName_, false);
    if (book.isOpen()) book.close();
    QSqlDatabase kernel = QSqlDatabase::database(kernelName_, false);
    if (kernel.isOpen()) kernel.close();
  }
  QSqlDatabase::removeDatabase(bookName_);
  QSqlDatabase::removeDatabase(kernelName_);
}

IUserQuestions& TdmSQLEngine::Questions() const {
  static TNobodyToAsk nobody;
  return questions_ ? *questions_ : nobody;
}

void TdmSQLEngine::SetQuestions(std::shared_ptr<IUserQuestions> questions) {
  questions_ = std::move(questions);
  if (!questions_) return;
  for (const THeldNotice& notice : std::exchange(heldNotices_, {})) questions_->Inform(notice.Text, notice.Kind);
}

QSqlDatabase TdmSQLEngine::ConnKernel() const { return QSqlDatabase::database(kernelName_, false); }
QSqlDatabase TdmSQLEngine::ConnBook() const { return QSqlDatabase::database(bookName_, false); }
bool TdmSQLEngine::KernelConnected() const { return ConnKernel().isOpen(); }
bool TdmSQLEngine::BookConnected() const { return ConnBook().isOpen(); }

QString TdmSQLEngine::MatrixDir(const QString&) { return ProgramFolder() + QStringLiteral("matrix/"); }

QString TdmSQLEngine::KernelConnectionString(const QString& dir) const {
  return MatrixDir(dir) + QStringLiteral("Kernel.zdb");
}

QString TdmSQLEngine::BookFileName(int id) const { return DataDir + QStringLiteral("Book%1.zdb").arg(id); }

QString TdmSQLEngine::EmptyBookFileName() const { return DataDir + QStringLiteral("Empty/EmptyBook.zdb"); }
QString TdmSQLEngine::EmptyKernelFileName() const { return DataDir + QStringLiteral("Empty/EmptyKernel.zdb"); }

void TdmSQLEngine::RequestTerminate() {
  TerminateRequested = true;
  // The program ends when control returns to its event loop.
  if (QCoreApplication::instance())
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
}

// ---------------------------------------------------------------------------
// Connections

bool TdmSQLEngine::OpenConnection(QSqlDatabase& db, const QString& file, QString& why) {
  if (db.isOpen()) db.close();
  lastConnectInUse_ = false;
  why = CheckDatabaseFile(file);
  if (!why.isEmpty()) return false;
  db.setDatabaseName(QFileInfo(file).absoluteFilePath());
  if (!db.open()) {
    why = db.lastError().text();
    return false;
  }
  try {
    ExecSql(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    // Reading the schema is where a damaged file shows.
    SqlValue(db, QStringLiteral("SELECT count(*) FROM main.sqlite_master"));
  } catch (const EDatabaseError& e) {
    why = e.Message();
    lastConnectInUse_ = e.InUse();
    db.close();
    return false;
  }
  return true;
}

bool TdmSQLEngine::Connect(QSqlDatabase& db, const QString& file, QString& why,
                           const std::function<void()>& afterConnect) {
  if (!OpenConnection(db, file, why)) return false;
  try {
    afterConnect();
  } catch (const EDatabaseError& e) {
    // A database that its after-connect work fails on is not used.
    why = e.Message();
    lastConnectInUse_ = e.InUse();
    db.close();
    return false;
  }
  return true;
}

void TdmSQLEngine::CheckPages(const QSqlDatabase& db, const QString& file, std::optional<TFileState>& checked) {
  // Damage inside the pages shows only when they are read; a quick check
  // finds it now, before the database is used, rather than in the middle
  // of some later work (a logon, a window half filled). It reads the whole
  // file, so a file connected again as it was when it passed (no write
  // since, by anyone: the same size and times) is not read through again.
  // The state is taken before the check, so that a write while it runs has
  // the next connect check again.
  const std::optional<TFileState> state = FileState(file);
  if (state && state == checked) return;
  checked.reset();
  QString check;
  try {
    check = SqlValue(db, QStringLiteral("PRAGMA main.quick_check")).toString();
  } catch (const EDatabaseError& e) {
    // Locked by another program: in use, not damaged.
    if (e.InUse()) throw;
    check = e.Message();
  }
  if (check != QStringLiteral("ok")) {
    // What the check found, page by page, is for the log; whoever refuses
    // the file says it in one line.
    qCDebug(lcDb).noquote() << file << "fails its check:" << check.simplified();
    throw EDatabaseError(QStringLiteral("database is damaged"));
  }
  checked = state;
}

bool TdmSQLEngine::ConnectKernel(const QString& file, QString& why) {
  QSqlDatabase db = ConnKernel();
  return Connect(db, file, why, [&] {
    CheckPages(db, file, checkedKernel_);
    UpgradeKernelDatabase();
  });
}

void TdmSQLEngine::UpgradeKernelDatabase() {
  const QSqlDatabase db = ConnKernel();
  RequireTables(db,
                {QStringLiteral("Rack"), QStringLiteral("Board"), QStringLiteral("BoardModel"), QStringLiteral("Users"),
                 QStringLiteral("Books")},
                "kernel");
  // The whole upgrade of a connect is one change: a failure leaves the file
  // as it was.
  TSqlChange upgrade(db);
  TdmMatrixdbUpgrade(db, Questions()).RunKernelSteps();
  // The cluster address of the frames.
  if (!Compiles(db, QStringLiteral("Select ClusterIP From rack")))
    AddColumns(db, QStringLiteral("rack"),
               {QStringLiteral("ClusterIP TEXT(15)"), QStringLiteral("ClusterPort INTEGER")});
  upgrade.Commit();
}

std::optional<TdmSQLEngine::TFileState> TdmSQLEngine::FileState(const QString& file) {
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0) return std::nullopt;
  const auto ns = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; };
  return TFileState{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                    static_cast<long long>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

bool TdmSQLEngine::ConnectBook(const QString& file, QString& why) {
  QSqlDatabase db = ConnBook();
  return Connect(db, file, why, [&] {
    CheckPages(db, file, checkedBook_);
    RequireTables(db, {QStringLiteral("LogicLines"), QStringLiteral("PhysicLines"), QStringLiteral("WorkingGroup")},
                  "book");
    AttachKernelToBook();
    // The live connection status starts empty at every connect.
    if (SqlValue(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM StatusConnections)")).toInt() != 0)
      ExecSql(db, QStringLiteral("DELETE FROM StatusConnections"));
    // The book's lists are read again and again as windows open; a name
    // longer than a page is read from the file, page after page, at every
    // reading unless its pages stay in the cache. Room for 32 MB of pages
    // (SQLite's default is 2 MB) takes a run of both programs over names of
    // 10 MB each from 5 to 4 times the demo data's time; it is set after the
    // page check, which reads the whole file, so that the cache holds only
    // pages the programs read, and only the book's own (not the attached
    // kernel's, where it showed no gain).
    ExecSql(db, QStringLiteral("PRAGMA main.cache_size = -32768"));
  });
}

void TdmSQLEngine::DisconnectBook() {
  QSqlDatabase db = ConnBook();
  if (db.isOpen()) db.close();
}

QString TdmSQLEngine::AttachedKernelFile() const {
  const QSqlDatabase db = ConnBook();
  if (!db.isOpen()) return QString();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("PRAGMA database_list"))) return QString();
  while (q.next())
    if (q.value(1).toString().compare(kKernelSchema, Qt::CaseInsensitive) == 0) return q.value(2).toString();
  return QString();
}

void TdmSQLEngine::DetachKernelFromBook() {
  const QSqlDatabase db = ConnBook();
  if (!db.isOpen() || AttachedKernelFile().isEmpty()) return;
  ExecSql(db, QStringLiteral("DETACH DATABASE ") + kKernelSchema);
}

void TdmSQLEngine::AttachKernelToBook() {
  const QSqlDatabase db = ConnBook();
  if (!db.isOpen()) return;
  const QString attached = AttachedKernelFile();
  const bool kernelOpen = !KernelFile.isEmpty() && KernelConnected();
  if (!attached.isEmpty() && kernelOpen && SameFile(attached, KernelFile)) {
    // Already pointing at the kernel in use.
  } else {
    if (!attached.isEmpty()) ExecSql(db, QStringLiteral("DETACH DATABASE ") + kKernelSchema);
    if (kernelOpen) {
      const QString why = CheckDatabaseFile(KernelFile);
      if (!why.isEmpty())
        throw EDatabaseError(Translate(QStringLiteral("Cannot connect to ")) + QStringLiteral("kernel data") +
                             KernelFile + QStringLiteral(": ") + why);
      ExecSql(db, QStringLiteral("ATTACH DATABASE ? AS ") + kKernelSchema, {QFileInfo(KernelFile).absoluteFilePath()});
    }
  }
  // The temporary views of the book that read kernel tables, once per
  // connection.
  if (SqlValue(db, QStringLiteral("SELECT count(*) FROM temp.sqlite_master WHERE type = 'view' AND name IN "
                                  "('vKernel_FullLineId', 'vBook_LogicLineMpxEncoding')"))
          .toInt() != 2)
    TdmMatrixdbUpgrade::CreateKernelViews(db);
}

// ---------------------------------------------------------------------------
// Book module

void TdmSQLEngine::CreateBookModule() {
  if (!bookModule_ && bookModuleFactory_) bookModule_ = bookModuleFactory_();
}

void TdmSQLEngine::FreeBookModule() {
  // The module closes its data sets when it is freed; a failure there
  // leaves it forgotten all the same.
  std::unique_ptr<QObject> module = std::move(bookModule_);
  try {
    module.reset();
  } catch (const std::exception& e) {
    qCWarning(lcDb) << "Book module freed with a failure:" << e.what();
  } catch (...) {
    qCWarning(lcDb) << "Book module freed with a failure";
  }
}

// ---------------------------------------------------------------------------
// Kernel and book files

QString TdmSQLEngine::KernelRefusalText(const QString& file, const QString& why) {
  const QString cause = why.isEmpty() ? Translate(QStringLiteral("it cannot be opened")) : Translate(why);
  return Translate(QStringLiteral("The kernel database %1 cannot be used: %2."))
             .arg(QDir::toNativeSeparators(file), cause) +
         QLatin1Char(' ') +
         Translate(QStringLiteral("Restore it from a configuration backup, or copy a sound kernel into the data "
                                  "folder, then start the program again."));
}

QString TdmSQLEngine::InUseText(const QString& file) {
  const QList<TFileHolder> holders = OtherProcessesHolding(file);
  const QString who = holders.isEmpty() ? Translate(QStringLiteral("another program")) : HoldersText(holders);
  return Translate(QStringLiteral("The database %1 is in use by %2, which holds it locked: it cannot be opened now. "
                                  "Try again once that program has finished its work."))
      .arg(QDir::toNativeSeparators(file), who);
}

QString TdmSQLEngine::DatabasesInUse() const {
  for (const QString& file : {KernelConnected() ? KernelFile : QString(), BookConnected() ? BookFile : QString()}) {
    if (file.isEmpty()) continue;
    bool inUse = false;
    // A write lock taken and given back at once, waiting for another
    // program's lock as every statement does.
    WithPrivateConnection(file, [&inUse](QSqlDatabase& db) {
      try {
        ExecSql(db, QStringLiteral("BEGIN IMMEDIATE"));
      } catch (const EDatabaseError& e) {
        inUse = e.InUse();
        if (!inUse) throw;
        return false;
      }
      ExecSql(db, QStringLiteral("ROLLBACK"));
      return true;
    });
    if (inUse) return InUseText(file);
  }
  return QString();
}

bool TdmSQLEngine::TryOpenKernel() {
  QSqlDatabase db = ConnKernel();
  if (db.isOpen()) db.close();
  const QString file = DataDir + QStringLiteral("Kernel.zdb");
  // What a program killed in the middle of a commit over the kernel and a
  // book left in the folder and nothing else would remove.
  RemoveStaleSuperJournals(DataDir);
  QString why;
  bool ok = false;
  lastConnectInUse_ = false;
  try {
    ok = ConnectKernel(file, why);
  } catch (const std::exception& e) {
    why = ExceptionText(e);
    ok = false;
  }
  KernelInUse = false;
  if (ok && KernelConnected()) {
    KernelFile = file;
    KernelRefusal.clear();
    return true;
  }
  KernelInUse = lastConnectInUse_;
  KernelRefusal = KernelInUse ? InUseText(file) : KernelRefusalText(file, why);
  qCDebug(lcDb).noquote() << "Kernel" << file << "not opened:" << why;
  return false;
}

void TdmSQLEngine::ShowKernelRefusal() {
  // A kernel in use is no fault of the installation.
  if (KernelInUse)
    Questions().Inform(KernelRefusal, TNoticeKind::Warning);
  else
    Questions().Inform(
        Translate(QStringLiteral("Application not correctly installed!")) + QLatin1Char('\n') + KernelRefusal,
        TNoticeKind::Information);
  RequestTerminate();
}

void TdmSQLEngine::OpenKernel() {
  if (TryOpenKernel()) return;
  qCWarning(lcDb).noquote() << KernelRefusal;
  ShowKernelRefusal();
  throw EDatabaseError(KernelRefusal);
}

void TdmSQLEngine::SetKernelFile(const QString& file) {
  if (file.isEmpty()) {
    QSqlDatabase db = ConnKernel();
    if (db.isOpen()) db.close();
    KernelFile.clear();
    return;
  }
  if (file == KernelFile && KernelConnected()) return;
  KernelFile = file;
  QString why;
  if (!ConnectKernel(file, why)) {
    qCWarning(lcDb) << "Kernel" << file << "not connected:" << why;
    KernelFile.clear();
    if (lastConnectInUse_) throw EDatabaseError(InUseText(file), true);
    throw EDatabaseError(Translate(QStringLiteral("Cannot connect to ")) + QStringLiteral("kernel data") + file);
  }
}

void TdmSQLEngine::RaiseBookConnectError(const QString& file, const QString& why) const {
  QString text = Translate(QStringLiteral("Cannot connect to ")) + QStringLiteral("book data on ") + file;
  if (!why.isEmpty()) text += QStringLiteral(": ") + Translate(why);
  throw EDatabaseError(text);
}

void TdmSQLEngine::SetBookFile(const QString& file) {
  if (file.isEmpty()) {
    FreeBookModule();
    DisconnectBook();
    BookFile.clear();
    return;
  }
  if (file == BookFile && BookConnected()) return;
  DisconnectBook();
  QString why;
  if (!ConnectBook(file, why)) {
    // The error says which file and why; whoever catches it tells it.
    BookFile.clear();
    if (lastConnectInUse_) throw EDatabaseError(InUseText(file), true);
    RaiseBookConnectError(file, why);
  }
  BookFile = file;
  CreateBookModule();
}

void TdmSQLEngine::OpenBookFile(const QString& file) { SetBookFile(file); }

void TdmSQLEngine::OpenBook(int id) {
  DisconnectBook();
  OpenBookId = id;
  if (id == -1) {
    SetBookFile(QString());
    return;
  }
  const QString file = BookFileName(id);
  try {
    // A book must be listed in the kernel's books table; an unknown id opens
    // nothing (the previous book is not silently taken instead).
    if (!SqlValue(ConnKernel(), QStringLiteral("SELECT IDBOOK FROM BOOKS WHERE IDBOOK = ?"), {id}).isValid())
      RaiseBookConnectError(file);
    SetBookFile(file);
    AttachKernelToBook();
    UpgradeBook(*this);
  } catch (...) {
    // No book is left open half way.
    OpenBookId = -1;
    SetBookFile(QString());
    throw;
  }
}

void TdmSQLEngine::DeleteBook(int id) {
  if (id != -1 && id == OpenBookId) {
    if (Questions().Confirm(Translate(QStringLiteral("Book to be deleted appears to be open, close it and delete it?")),
                            TChoices::YesNoCancel) != TAnswer::Yes)
      return;
    OpenBook(-1);
  }
  ExecSql(ConnKernel(), QStringLiteral("DELETE FROM Books WHERE IdBook = ?"), {id});
  const QString bookFile = BookFileName(id);
  if (QFile::exists(bookFile) && !QFile::remove(bookFile))
    qCWarning(lcDb) << "Book" << id << "deleted from the list, its file" << bookFile << "left on the disk";
}

bool TdmSQLEngine::ExecSQL(const QString& sql, bool onBook, const QVariantList& values) {
  ExecSql(onBook ? ConnBook() : ConnKernel(), sql, values);
  return true;
}

// ---------------------------------------------------------------------------
// Compaction

bool TdmSQLEngine::CompactDatabase(const QString& file) {
  if (file.isEmpty()) return false;
  const QFileInfo info(file);
  const QString full = info.absoluteFilePath();
  // A file in use on one of the connections cannot be replaced under it.
  if ((KernelConnected() && SameFile(full, KernelFile)) || (BookConnected() && SameFile(full, BookFile)) ||
      SameFile(full, AttachedKernelFile())) {
    qCWarning(lcDb) << "Not compacted, in use:" << full;
    return false;
  }
  if (const QString why = CheckDatabaseFile(full); !why.isEmpty()) {
    qCWarning(lcDb) << "Not compacted:" << full << why;
    return false;
  }
  // Another program works on the file (the operator program on the same
  // data folder): a copy renamed over it would leave that program on a
  // file that is gone, failing every write. The file is compacted where it
  // is instead, under SQLite's own locking, which that program shares.
  if (const QList<TFileHolder> holders = OtherProcessesHolding(full); !holders.isEmpty()) {
    qCInfo(lcDb) << "Compacted in place, open in" << HoldersText(holders) << ":" << full;
    return WithPrivateConnection(full, [](QSqlDatabase& db) {
      ExecSql(db, QStringLiteral("VACUUM"));
      return true;
    });
  }

  const QString temp = info.absolutePath() + QStringLiteral("/TEMP") + info.fileName();
  if (QFile::exists(temp) && !QFile::remove(temp)) {
    qCWarning(lcDb) << "Not compacted, the old work file cannot be removed:" << temp;
    return false;
  }

  bool ok = WithPrivateConnection(full, [&](QSqlDatabase& db) {
    ExecSql(db, QStringLiteral("VACUUM INTO ?"), {temp});
    return true;
  });
  // The copy replaces the file only once it is complete on the disk and
  // reads as a sound database; the replacement itself is one atomic rename,
  // so at every moment one whole database carries the file's name.
  ok = ok && WithPrivateConnection(temp, [](QSqlDatabase& db) {
         return SqlValue(db, QStringLiteral("PRAGMA quick_check")).toString() == QStringLiteral("ok");
       });
  // The compacted copy takes over the mode the file had (VACUUM INTO
  // makes it with SQLite's default, readable by every account).
  ok = ok && SetNewFileMode(temp, full);
  ok = ok && SyncPath(temp, false);
  ok = ok && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(full).constData()) == 0;
  if (ok) {
    SyncPath(info.absolutePath(), true);
  } else {
    qCWarning(lcDb) << "Not compacted, the file is left as it was:" << full;
    QFile::remove(temp);
  }
  return ok;
}

bool TdmSQLEngine::CompactKernel() {
  const QString remembered = KernelFile;
  // The book reads the kernel through its attachment: it lets go of the
  // file while it is replaced and takes the new one afterwards.
  const bool bookAttached = !AttachedKernelFile().isEmpty();
  if (bookAttached) DetachKernelFromBook();
  SetKernelFile(QString());
  const bool ok = CompactDatabase(remembered);
  SetKernelFile(remembered);
  OpenKernel();
  if (bookAttached) AttachKernelToBook();
  return ok;
}

bool TdmSQLEngine::CompactBook() {
  const int id = OpenBookId;
  OpenBook(-1);
  bool ok = false;
  if (id != -1) ok = CompactDatabase(BookFileName(id));
  OpenBook(id);
  return ok;
}

}  // namespace talmaro
