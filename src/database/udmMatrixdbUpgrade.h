#pragma once
// The in-place schema upgrade of the kernel and book databases. There is no
// schema version: the upgrade is a fixed sequence of steps, and each step
// asks the live database whether its change is there (a probe) and applies
// its statements only when it is not, under one of four guards:
//   - transaction with message: roll back and show the step's message, then
//     go on with the next step;
//   - transaction: roll back silently and go on;
//   - tolerant: stop the step at its first error, keep what ran, go on;
//   - unguarded: the error ends the whole run (taken back) and reaches the
//     caller.
// Steps without a probe run on every connect but change nothing when their
// result is already in place. A whole run is one change of the database: an
// unguarded failure takes back every step of the run, so the file stays as
// it was before the connect; the guarded steps nest in it as savepoints. The kernel is upgraded at every connect of
// the kernel connection, a book every time it is opened or created.
// A step is known by its place in the sequence (kernel steps 1 to 60, book
// steps 1 to 41): that number leads the step's comment in the source, names
// the functions that run the steps (KernelSteps1To12, ...) and the tests'
// checks of single steps. A new step goes at the end, with the next number.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "database/UserQuestions.h"

namespace talmaro {

class TdmMatrixdbUpgrade {
 public:
  // An upgrade run on one connection: the kernel's, or a book's with the
  // kernel attached. A step that is rolled back with a message tells it
  // through Questions.
  TdmMatrixdbUpgrade(QSqlDatabase db, IUserQuestions& questions);

  // Runs every kernel step in order, as one change; true. An unguarded step
  // that fails raises EDatabaseError, and the steps before it are taken
  // back with it.
  bool RunKernelSteps();
  // Runs every book step in order; true; failures as above.
  bool RunBookSteps();

  // The temporary views of a book connection that read kernel tables
  // (vKernel_FullLineId, vBook_LogicLineMpxEncoding): dropped when present
  // and made anew. The kernel must be attached as "Kernel". Raises
  // EDatabaseError.
  static void CreateKernelViews(const QSqlDatabase& book);

  enum class Guard { TransactionMessage, Transaction, Tolerant, Unguarded };

 private:
  // Probes.
  bool Opens(const QString& sql);                                                    // the statement compiles
  bool HasRow(const QString& sql, const QVariantList& values = {});                  // a row; errors: none
  int Count(const QString& sql);                                                     // first value; errors raise
  std::optional<qint64> Value(const QString& sql, const QVariantList& values = {});  // errors: none
  bool ColumnExists(const QString& table, const QString& column);

  // Statements.
  void Exec(const QString& sql, const QVariantList& values = {});
  void AddColumns(const QString& table, const QStringList& columnDefs);
  void RunStep(Guard guard, const char* message, const std::function<void()>& body);
  // A step that adds one column when its probe does not compile, and sets
  // the column's first values ("column = value") when given.
  void AddColumnStep(Guard guard, const char* probe, const char* table, const char* column,
                     const char* firstValues = nullptr);
  void InsertBoardModel(int id, int style, const char* model, const char* description, int gpi, int gpo, int inputs,
                        int outputs, int slots);
  void InsertSystemEvent(const char* name, const char* description);
  // Replaces a view of the book by Definition unless it already reads so.
  void ReplaceView(const QString& name, const QString& definition, const char* message);

  // The kernel steps.
  void KernelSteps1To12();
  void KernelSteps13To30();
  void KernelSteps31To44();
  void KernelSteps45To60();
  void SynchFlagsToPriorities();
  // The book steps.
  void BookSteps1To15();
  void BookSteps16To29();
  void BookSteps30To41();
  void MigrateLogicLinePresets();
  void ReshapeOldVCU();
  void ConvertButtonLayout();

  QSqlDatabase db_;
  IUserQuestions& questions_;
  // Set in a run that brings the microphone card table to its current form;
  // the one-time gain setting of its output lines belongs to that run.
  bool qx403Upgraded_ = false;
};

class TdmSQLEngine;

// The two entry points: upgrade the kernel on the engine's ConnKernel, or
// the open book on its ConnBook. True; an unguarded failure raises
// EDatabaseError.
bool UpgradeKernel(TdmSQLEngine& engine);
bool UpgradeBook(TdmSQLEngine& engine);

// The definitions the book steps keep current (exposed for the tests).
QString BookCrossLayerInputViewSql();
QString BookCrossLayerOutputViewSql();
QString BookConnectionsViewSql();

}  // namespace talmaro
