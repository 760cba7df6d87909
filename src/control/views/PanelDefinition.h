#pragma once
// The definition table of a connection panel window (dxMemLines): two
// header rows (tile size, grid, autosize options), then the input layers,
// each followed by its line rows, then the output layers likewise. A row
// is a line row exactly when Field5 is 2; a line row belongs to the layer
// row before it. The panel builds its pages and tiles from it, the
// customisation dialog edits it, and a saved view stores it.

#include <QByteArray>
#include <QList>
#include <QString>

#include "common/FieldDefsStream.h"

namespace talmaro {

struct TPanelRow {
  int Field1 = 0;
  int Field2 = 0;
  int Field3 = 0;
  int Field4 = 0;
  int Field5 = 0;
  QString Field6;

  bool operator==(const TPanelRow&) const = default;
};

class TPanelDefinition {
 public:
  static constexpr int kNameLength = 20;
  static constexpr int kAutosize = 3;
  static constexpr int kLineRow = 2;
  // The table's name inside a saved view's stream.
  static const QString kTableName;

  // Sorted on Field1; Field6 cut to 20 characters.
  void Append(TPanelRow row);
  void Clear() { rows_.clear(); }
  bool Empty() const { return rows_.isEmpty(); }
  const QList<TPanelRow>& Rows() const { return rows_; }

  // From the headers; false, 0 when the table has none.
  bool ButtonAutosize() const;
  bool LayerAutosize() const;
  int TileHeight() const;
  int TilesPerRow() const;
  int TileWidth() const;
  int RowCount() const;

  // The window's stream for a saved view (FieldDefs).
  QByteArray Stream() const;
  // False (the reason in Error, the table left empty) for a damaged or
  // foreign stream, one without the table, or one whose rows are not six
  // whole numbers and a text; nulls count as 0 or empty.
  bool LoadStream(const QByteArray& stream, QString* error = nullptr);
  TFieldTable Table() const;
  bool LoadTable(const TFieldTable& table, QString* error = nullptr);

  bool operator==(const TPanelDefinition&) const = default;

 private:
  const TPanelRow* Header(int number) const;
  QList<TPanelRow> rows_;
};

}  // namespace talmaro
