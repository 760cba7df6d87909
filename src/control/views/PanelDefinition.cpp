/*
 * Keeps a panel's rows sorted and converts them to and from a field table and its stream. Rows
 * enter through Append, whether added singly or loaded, so the order and the name length hold in
 * both cases. The size and autosize getters read the first two rows of that order. A load starts
 * by emptying the definition and leaves it empty on failure.
 */
#include "control/views/PanelDefinition.h"

#include <algorithm>

namespace talmaro {

const QString TPanelDefinition::kTableName = QStringLiteral("dxMemLines");

namespace {

const QStringList kColumns = {QStringLiteral("Field1"), QStringLiteral("Field2"), QStringLiteral("Field3"),
                              QStringLiteral("Field4"), QStringLiteral("Field5"), QStringLiteral("Field6")};

// A whole number or null (0); anything else refuses the row.
bool Whole(const QVariant& v, int& out) {
  if (v.isNull()) {
    out = 0;
    return true;
  }
  // Strict on the type: a text "12" or a double 12.0 is refused, though toLongLong could convert
  // both.
  if (v.typeId() != QMetaType::LongLong) return false;
  const qint64 n = v.toLongLong();
  if (n < INT_MIN || n > INT_MAX) return false;
  out = static_cast<int>(n);
  return true;
}

}  // namespace

void TPanelDefinition::Append(TPanelRow row) {
  row.Field6.truncate(kNameLength);
  // upper_bound places a row after those of equal Field1: with keys 1, 2, 2, 5 a new 2 goes to
  // index 3, so equal rows keep the order they were added in.
  const auto at = std::upper_bound(rows_.begin(), rows_.end(), row.Field1,
                                   [](int key, const TPanelRow& r) { return key < r.Field1; });
  rows_.insert(at, std::move(row));
}

const TPanelRow* TPanelDefinition::Header(int number) const {
  // Number counts from 1 and means the position, not the value of Field1. The pointer holds only
  // until the rows change.
  return rows_.size() >= number ? &rows_[number - 1] : nullptr;
}

bool TPanelDefinition::ButtonAutosize() const {
  const TPanelRow* h = Header(1);
  return h && h->Field2 == kAutosize;
}
bool TPanelDefinition::LayerAutosize() const {
  const TPanelRow* h = Header(1);
  return h && h->Field5 == kAutosize;
}
// The first header carries the tile height and tiles per row, the second the tile width and row
// count.
int TPanelDefinition::TileHeight() const { return Header(1) ? Header(1)->Field3 : 0; }
int TPanelDefinition::TilesPerRow() const { return Header(1) ? Header(1)->Field4 : 0; }
int TPanelDefinition::TileWidth() const { return Header(2) ? Header(2)->Field3 : 0; }
int TPanelDefinition::RowCount() const { return Header(2) ? Header(2)->Field4 : 0; }

TFieldTable TPanelDefinition::Table() const {
  TFieldTable t;
  t.Name = kTableName;
  t.Columns = kColumns;
  // The numbers are widened to qint64 because Whole accepts only that type; plain ints would make
  // LoadTable refuse the table.
  for (const TPanelRow& r : rows_)
    t.Rows << QVariantList{qint64(r.Field1), qint64(r.Field2), qint64(r.Field3),
                           qint64(r.Field4), qint64(r.Field5), r.Field6};
  return t;
}

QByteArray TPanelDefinition::Stream() const { return TFieldDefsStream::Write({Table()}); }

bool TPanelDefinition::LoadTable(const TFieldTable& table, QString* error) {
  rows_.clear();
  QList<int> at;
  for (const QString& c : kColumns) {
    // Columns are matched by name, so their order is free and further columns are ignored.
    at << table.Columns.indexOf(c);
    if (at.back() < 0) {
      if (error) *error = QStringLiteral("the panel table has no column %1").arg(c);
      return false;
    }
  }
  for (const QVariantList& values : table.Rows) {
    TPanelRow r;
    int* fields[] = {&r.Field1, &r.Field2, &r.Field3, &r.Field4, &r.Field5};
    // Checked first, since the positions in at are valid only for a row as long as the column
    // list.
    bool ok = values.size() == table.Columns.size();
    for (int i = 0; ok && i < 5; ++i) ok = Whole(values[at[i]], *fields[i]);
    if (ok) {
      const QVariant& name = values[at[5]];
      ok = name.isNull() || name.typeId() == QMetaType::QString;
      r.Field6 = name.toString();
    }
    if (!ok) {
      // Drops the good rows already appended before the bad one.
      rows_.clear();
      if (error) *error = QStringLiteral("a row of the panel table is not six numbers and a name");
      return false;
    }
    Append(std::move(r));
  }
  return true;
}

bool TPanelDefinition::LoadStream(const QByteArray& stream, QString* error) {
  rows_.clear();
  QList<TFieldTable> tables;
  if (!TFieldDefsStream::Read(stream, tables, error)) return false;
  const TFieldTable* t = TFieldDefsStream::Find(tables, kTableName);
  if (!t) {
    if (error) *error = QStringLiteral("the stream holds no panel table");
    return false;
  }
  return LoadTable(*t, error);
}

}  // namespace talmaro
