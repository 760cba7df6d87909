#pragma once
// The SQL engine: the two database connections of a program, ConnKernel to
// the kernel database "Kernel.zdb" and ConnBook to the open book database
// "Book<id>.zdb", the data folder they live in, and the operations on whole
// database files: opening and closing the kernel and a book, deleting a
// book, compacting, running one statement.
//
// Both databases are SQLite files. The book connection reaches the kernel
// tables through the kernel attached under the schema name "Kernel"; the
// views of the book that read kernel tables are temporary views of the book
// connection, made when it connects. Every connect of the kernel upgrades
// the kernel's schema; a book is upgraded when it is opened. One engine
// exists per program, owned by the program's session; every data module is
// given it.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/cdsIni.h"
#include "database/SqlHelpers.h"
#include "database/UserQuestions.h"

class QObject;

namespace talmaro {

class TdmSQLEngine {
 public:
  // Reads the settings and fixes the data folder and the flags; opens
  // nothing. A shared-resource folder that is asked for but missing is
  // reported (through Questions) and the program asked to end.
  explicit TdmSQLEngine(std::shared_ptr<IUserQuestions> questions = nullptr);
  // Closes both connections.
  ~TdmSQLEngine();
  TdmSQLEngine(const TdmSQLEngine&) = delete;
  TdmSQLEngine& operator=(const TdmSQLEngine&) = delete;

  // The settings of the program (mirrored).
  TdsIni SetupIni;

  // The engine is usable (TalmaroLVC clears it when its start-up is
  // cancelled).
  bool Ready = true;
  // Not [CONTROLLER] Connect.
  bool Offline = false;
  // The data folder, ending with "/": every database file name is built
  // from it. The setup program's command line may replace it.
  QString DataDir;
  // The controller's address (TalmaroLVC); empty in the setup program.
  QString ControllerHost;
  // The kernel file ConnKernel was last pointed at; empty when closed.
  QString KernelFile;
  // The book file ConnBook was last pointed at; empty when no book.
  QString BookFile;
  // Id of the open book, -1 when none.
  int OpenBookId = -1;
  // Set when the engine asked the program to end after a fatal message
  // (the request itself reaches the event loop as a queued quit).
  bool TerminateRequested = false;

  // The connections. Their names are "ConnKernel" and "ConnBook" (with a
  // number appended when another engine already holds those names).
  QSqlDatabase ConnKernel() const;
  QSqlDatabase ConnBook() const;
  QString KernelConnectionName() const { return kernelName_; }
  QString BookConnectionName() const { return bookName_; }
  bool KernelConnected() const;
  bool BookConnected() const;

  // The program's folder followed by "matrix/" (the argument is not used).
  static QString MatrixDir(const QString& dir = QString());
  // The file of the local kernel, MatrixDir() + "Kernel.zdb", whatever Dir
  // holds (the connection "string" of a file-based database is its path).
  QString KernelConnectionString(const QString& dir) const;
  // DataDir + "Book<id>.zdb".
  QString BookFileName(int id) const;
  // The templates: DataDir + "Empty/EmptyBook.zdb" and "Empty/EmptyKernel.zdb".
  QString EmptyBookFileName() const;
  QString EmptyKernelFileName() const;

  // Points ConnKernel at DataDir + "Kernel.zdb" and connects (which upgrades
  // the kernel). On any failure logs and shows KernelRefusal
  // (ShowKernelRefusal), which asks the program to end, and raises it.
  void OpenKernel();
  // The same connect without a word: false, with KernelRefusal set, when the
  // kernel cannot be used. A program's start says the refusal on standard
  // error, then shows it.
  bool TryOpenKernel();
  // The error box "Application not correctly installed!" with KernelRefusal
  // under it; asks the program to end.
  void ShowKernelRefusal();
  // Why the last open refused the kernel (empty when it did not).
  QString KernelRefusal;
  // The last open was refused because another program held the kernel
  // locked for longer than a statement waits: KernelRefusal then says that
  // it is in use (InUseText), and trying again may succeed.
  bool KernelInUse = false;
  // One line naming the kernel file, why it cannot be used and what to do.
  static QString KernelRefusalText(const QString& file, const QString& why);
  // One line saying that the database File is in use by another program
  // that holds it locked, naming that program where the system tells
  // (the processes that hold the file open), and to try again later.
  static QString InUseText(const QString& file);
  // Empty when the connected kernel and book can be written now (waiting
  // for another program's lock as long as a statement does); otherwise
  // InUseText of the first one another program holds locked.
  QString DatabasesInUse() const;
  // Empty: disconnects the kernel. Another file: points ConnKernel at it and
  // connects; raises "Cannot connect to kernel data<file>" when it cannot,
  // or InUseText (an error InUse()) when another program holds it locked.
  void SetKernelFile(const QString& file);
  // Empty: frees the book module and disconnects the book. Another file:
  // points ConnBook at it, connects and creates the book module; raises
  // "Cannot connect to book data on <file>: <reason>" when it cannot, or
  // InUseText (an error InUse()) when another program holds it locked. A
  // book whose pages fail a quick check is not connected.
  void SetBookFile(const QString& file);
  // The same as SetBookFile (used when a book is created).
  void OpenBookFile(const QString& file);
  // Opens the book with that id (-1 closes the open book): connects it,
  // re-attaches the kernel and upgrades the book. A book that is not in the
  // books table, or whose file cannot be opened, leaves no book open and
  // raises "Cannot connect to book data on <file>".
  void OpenBook(int id);
  // Removes the book's row and file; asks first when it is the open book.
  void DeleteBook(int id);

  // Runs one statement on ConnBook (OnBook) or ConnKernel with its values
  // bound in order; true; errors raise EDatabaseError.
  bool ExecSQL(const QString& sql, bool onBook, const QVariantList& values = {});

  // Compacts a closed database file into "TEMP" + its name beside it and
  // puts the copy in its place only once it is complete and checked. False
  // (and the file untouched) when anything fails or the file is open.
  bool CompactDatabase(const QString& file);
  // Compacts the kernel (closed and reopened around it) and the open book.
  bool CompactKernel();
  bool CompactBook();

  // Run after every kernel connect: the kernel upgrade, then the cluster
  // columns of the frames. Errors pass to the caller.
  void UpgradeKernelDatabase();

  // Attaches the current kernel file to the book connection when the book
  // has no kernel attached or one at another path, and (re)makes the
  // temporary views of the book that read kernel tables. Raises
  // EDatabaseError when the kernel cannot be attached.
  void AttachKernelToBook();
  // The path of the kernel attached to the book connection, empty when none.
  QString AttachedKernelFile() const;

  // The book data module exists while a book is open: the engine makes it
  // with this factory after connecting a book and frees it before closing
  // the book. Without a factory no module is made.
  using BookModuleFactory = std::function<std::unique_ptr<QObject>()>;
  void SetBookModuleFactory(BookModuleFactory factory) { bookModuleFactory_ = std::move(factory); }
  QObject* BookModule() const { return bookModule_.get(); }

  // What the engine and the data modules given it ask and tell the user:
  // the questions the program installed, else nobody's (safe answers,
  // logged; see database/UserQuestions.h).
  IUserQuestions& Questions() const;
  bool QuestionsInstalled() const { return questions_ != nullptr; }
  // Installs the program's questions (null: nobody to ask). A notice the
  // engine gave while none were installed (when it was made) is given to
  // them now.
  void SetQuestions(std::shared_ptr<IUserQuestions> questions);

 private:
  // Opens a connection on a database file after checking it; false and the
  // connection closed when the file is unusable.
  bool OpenConnection(QSqlDatabase& db, const QString& file, QString& why);
  // OpenConnection, then AfterConnect; false (closed) when either fails.
  bool Connect(QSqlDatabase& db, const QString& file, QString& why, const std::function<void()>& afterConnect);
  // Connects the kernel to File, checks its pages and upgrades it; false
  // (closed) on failure.
  bool ConnectKernel(const QString& file, QString& why);
  // Connects the book to File: attaches the kernel, makes the temporary
  // views and empties StatusConnections; false (closed) on failure.
  bool ConnectBook(const QString& file, QString& why);
  void DisconnectBook();
  void DetachKernelFromBook();
  void CreateBookModule();
  void FreeBookModule();
  void RequestTerminate();
  // "Cannot connect to book data on <file>", followed by ": <why>" when the
  // reason is known (both texts translated).
  [[noreturn]] void RaiseBookConnectError(const QString& file, const QString& why = QString()) const;

  // A file as it stands on the disk: the same file (device and inode),
  // unchanged while its size, modification and status-change times are.
  // Taken with stat alone: a descriptor of the file opened and closed beside
  // SQLite's would drop the locks SQLite holds on it.
  struct TFileState {
    unsigned long long Device = 0, Inode = 0;
    long long Size = 0, Modified = 0, Changed = 0;
    bool operator==(const TFileState&) const = default;
  };
  static std::optional<TFileState> FileState(const QString& file);
  // A quick check of every page of the database on Db (File): raises
  // "database is damaged" (the check's findings logged) when one fails, the
  // error of a lock when the file is in use. A file unchanged since it last
  // passed (Checked) is not read through again.
  void CheckPages(const QSqlDatabase& db, const QString& file, std::optional<TFileState>& checked);

  QString kernelName_;
  QString bookName_;
  // The kernel and book files as they stood when their pages last passed
  // the quick check: connected again unchanged, they are not read through
  // again.
  std::optional<TFileState> checkedKernel_;
  std::optional<TFileState> checkedBook_;
  // The last connect failed on a lock another program held.
  bool lastConnectInUse_ = false;
  BookModuleFactory bookModuleFactory_;
  std::unique_ptr<QObject> bookModule_;
  std::shared_ptr<IUserQuestions> questions_;
  // The notices given while nobody could be asked, for the questions
  // installed later.
  struct THeldNotice {
    QString Text;
    TNoticeKind Kind;
  };
  std::vector<THeldNotice> heldNotices_;
};

// The engine a data module was given; raises EDatabaseError when it was
// given none.
TdmSQLEngine& RequireEngine(TdmSQLEngine* engine);

}  // namespace talmaro
