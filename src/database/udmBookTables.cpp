#include "database/udmBookTables.h"

#include <QSqlError>
#include <QSqlRecord>

#include "database/SqlHelpers.h"

namespace talmaro {

TBookTable::TBookTable(const QString& name, const QString& table, const QSqlDatabase& db, QObject* parent)
    : QSqlTableModel(parent, db), name_(name), table_(table) {
  setEditStrategy(QSqlTableModel::OnManualSubmit);
}

void TBookTable::Open() {
  // A table left open while the book was connected again drops the
  // statement of its edits, prepared on the closed connection.
  RenewAfterReopen(*this, readOn_);
  // The table is named at every open: the book's upgrade may have made it
  // after the module was created.
  if (tableName() != table_) {
    const QString kept = filter();
    setTable(table_);
    setFilter(kept);
  }
  if (!select()) throw EDatabaseError(lastError().text() + QStringLiteral(" in ") + name_);
  while (canFetchMore()) fetchMore();
  state_ = dsBrowse;
  currentRow_ = rowCount() > 0 ? 0 : -1;
}

void TBookTable::Close() {
  // clear() forgets the table and its filter as well: both are set again
  // at the next open.
  const QString kept = filter();
  revertAll();
  clear();
  setFilter(kept);
  setEditStrategy(QSqlTableModel::OnManualSubmit);
  state_ = dsInactive;
  currentRow_ = -1;
}

void TBookTable::SetFilterText(const QString& filter) {
  const bool wasActive = Active();
  setFilter(filter);
  if (wasActive) Open();
}

int TBookTable::Append(const std::vector<std::pair<QString, QVariant>>& values) {
  const int row = rowCount();
  insertRow(row);
  for (const auto& [column, value] : values) setData(index(row, fieldIndex(column)), value);
  state_ = dsInsert;
  currentRow_ = row;
  return row;
}

bool TBookTable::Edit() {
  if (currentRow_ < 0 || currentRow_ >= rowCount()) return false;
  state_ = dsEdit;
  return true;
}

void TBookTable::Cancel() {
  revertAll();
  state_ = Active() ? dsBrowse : dsInactive;
  if (currentRow_ >= rowCount()) currentRow_ = rowCount() - 1;
}

void TBookTable::Post() {
  if (state_ == dsInsert && BeforePostInsert) BeforePostInsert(*this);
  if (!submitAll()) throw EDatabaseError(lastError().text() + QStringLiteral(" in ") + name_);
  state_ = dsBrowse;
}

int TBookTable::Locate(const QString& column, const QVariant& value) {
  const int col = fieldIndex(column);
  currentRow_ = -1;
  if (col < 0) return -1;
  for (int row = 0; row < rowCount(); ++row)
    if (data(index(row, col), Qt::EditRole) == value) {
      currentRow_ = row;
      break;
    }
  return currentRow_;
}

QVariant TBookTable::FieldValue(const QString& column) const {
  const int col = fieldIndex(column);
  if (col < 0 || currentRow_ < 0) return {};
  return data(index(currentRow_, col), Qt::EditRole);
}

void TBookTable::SetFieldValue(const QString& column, const QVariant& value) {
  const int col = fieldIndex(column);
  if (col >= 0 && currentRow_ >= 0) setData(index(currentRow_, col), value);
}

}  // namespace talmaro
