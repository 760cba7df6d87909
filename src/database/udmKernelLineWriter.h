#pragma once
// Writers of the rows the kernel module adds in numbers (kernel lines, GPIO
// resources, per-line settings): each prepares its statement once and runs
// it per row, so that laying out a card of a thousand lines costs a thousand
// executions and not a thousand compilations.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace talmaro {

class TPreparedInsert {
 public:
  // Raises EDatabaseError when the statement does not compile.
  TPreparedInsert(const QSqlDatabase& db, const QString& sql);
  ~TPreparedInsert();
  // Runs it with these values; raises EDatabaseError.
  void Exec(std::initializer_list<QVariant> values);

 private:
  QSqlQuery query_;
  QString sql_;
};

// Kernel lines: "INSERT INTO KernelPhysicalLine (IdBoard,LineNumber,LineStyle,IOType)".
class TKernelLineWriter {
 public:
  explicit TKernelLineWriter(const QSqlDatabase& db);
  void Add(int idBoard, int lineNumber, int lineStyle, int ioType);
  // Input Number and its output at Number + OutputOffset.
  void AddPair(int idBoard, int number, int outputOffset, int lineStyle);

 private:
  TPreparedInsert insert_;
};

}  // namespace talmaro
