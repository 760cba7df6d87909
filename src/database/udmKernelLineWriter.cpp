/*
 * Runs one prepared INSERT for row after row. TPreparedInsert compiles its statement in the
 * constructor and throws if that fails, so an object that exists is ready for Exec.
 * TKernelLineWriter holds such a statement for kernel lines, and its AddPair goes through Add
 * twice, input first.
 */
#include "database/udmKernelLineWriter.h"

#include <QSqlError>

#include "database/SqlHelpers.h"

namespace talmaro {

TPreparedInsert::TPreparedInsert(const QSqlDatabase& db, const QString& sql) : query_(db), sql_(sql) {
  query_.setForwardOnly(true);
  if (!query_.prepare(sql)) throw EDatabaseError(query_.lastError().text());
}

TPreparedInsert::~TPreparedInsert() { query_.finish(); }

void TPreparedInsert::Exec(std::initializer_list<QVariant> values) {
  int i = 0;
  for (const QVariant& v : values) query_.bindValue(i++, v);
  if (!query_.exec()) {
    // A driver may report no text, so the statement itself then serves as the message.
    const QString text = query_.lastError().text().trimmed();
    throw EDatabaseError(text.isEmpty() ? QStringLiteral("Cannot run: ") + sql_ : text);
  }
}

TKernelLineWriter::TKernelLineWriter(const QSqlDatabase& db)
    : insert_(db,
              QStringLiteral("INSERT INTO KernelPhysicalLine (IdBoard,LineNumber,LineStyle,IOType) VALUES (?,?,?,?)")) {
}

void TKernelLineWriter::Add(int idBoard, int lineNumber, int lineStyle, int ioType) {
  insert_.Exec({idBoard, lineNumber, lineStyle, ioType});
}

void TKernelLineWriter::AddPair(int idBoard, int number, int outputOffset, int lineStyle) {
  Add(idBoard, number, lineStyle, 1);
  Add(idBoard, number + outputOffset, lineStyle, 2);
}

}  // namespace talmaro
