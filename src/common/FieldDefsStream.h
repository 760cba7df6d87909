#pragma once
// The window tables a saved view carries for a window (VIEWFORMS.FieldDefs):
// a connection list's grid layout, a connection panel's definition table, a
// "VU Meters and Status" window's own data. Each window hands over a few
// named tables; they are stored in one versioned stream of ours.
//
// Layout (version 1; every number big-endian):
//   "TLFD"                       4 bytes, the stream's mark
//   version                      quint16, 1
//   table count                  quint32
//   per table:
//     name                       text
//     column count               quint32, then each column's name as text
//     row count                  quint32
//     per row, per column:       a value
//   text  = quint32 byte count, then that many bytes of UTF-8
//   value = quint8 tag, then: 0 null (nothing); 1 integer (qint64);
//           2 real (IEEE double, 8 bytes); 3 Boolean (quint8 0/1);
//           4 text; 5 bytes (quint32 count, then the bytes)
// Nothing may follow the last table. A later version may add tags or
// fields; a reader refuses a version above its own, so a stream of a newer
// program opens the window with its default layout instead of a wrong one.
//
// Reading checks every count against the bytes left, so a damaged or
// foreign blob is refused (with the reason) and never read past its end.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace talmaro {

struct TFieldTable {
  QString Name;
  QStringList Columns;
  // Each row has one value per column: null, qint64, double, bool, QString
  // or QByteArray.
  QList<QVariantList> Rows;

  bool operator==(const TFieldTable&) const = default;
};

class TFieldDefsStream {
 public:
  static constexpr quint16 kVersion = 1;

  // The stream of the tables. Values of other types are written as text.
  static QByteArray Write(const QList<TFieldTable>& tables);
  // Reads a stream; false (with the reason in Error) for an empty, damaged,
  // foreign or newer one, leaving Tables empty.
  static bool Read(const QByteArray& stream, QList<TFieldTable>& tables, QString* error = nullptr);
  // The table of that name, null when the list has none.
  static const TFieldTable* Find(const QList<TFieldTable>& tables, const QString& name);
};

}  // namespace talmaro
