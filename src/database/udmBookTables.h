#pragma once
// The edit tables of the book module: one table of the book that an editor
// filters to an item, appends to or puts in edit mode; changes stay pending
// until posted.

#include <QSqlTableModel>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

#include "database/SqlHelpers.h"

namespace talmaro {

class TBookTable : public QSqlTableModel {
 public:
  enum TState { dsInactive, dsBrowse, dsEdit, dsInsert };

  TBookTable(const QString& name, const QString& table, const QSqlDatabase& db, QObject* parent = nullptr);

  const QString& Name() const { return name_; }
  bool Active() const { return state_ != dsInactive; }
  TState State() const { return state_; }
  // Reads the rows (with the filter); raises EDatabaseError.
  void Open();
  // Drops pending changes and the rows.
  void Close();
  // A filter condition ("idMacro = 5"), empty for none; rows read again
  // when open.
  void SetFilterText(const QString& filter);
  // Appends a new row with these values; pending until Post.
  int Append(const std::vector<std::pair<QString, QVariant>>& values);
  // Edit mode on the current row when there is one.
  bool Edit();
  // Drops pending changes (a row being inserted goes).
  void Cancel();
  // Writes pending changes; raises EDatabaseError.
  void Post();
  // The row whose column has that value (the current row); -1 when none.
  int Locate(const QString& column, const QVariant& value);
  int CurrentRow() const { return currentRow_; }
  QVariant FieldValue(const QString& column) const;
  // Runs before a new row is written (keys given at post time).
  std::function<void(TBookTable&)> BeforePostInsert;
  void SetFieldValue(const QString& column, const QVariant& value);

 private:
  QString name_;
  QString table_;
  TState state_ = dsInactive;
  int currentRow_ = -1;
  // The opening of the book the table last read on.
  TConnectionMark readOn_;
};

}  // namespace talmaro
