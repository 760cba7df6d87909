#pragma once
// The frame controller's log of GPI and GPO changes ("log_gpios.dat"): a
// sequence of 10-byte records (day, month, year - 2000, hour, minute,
// second, slot, port, type, active), no head. Slots and ports are counted
// from 0 in the file and from 1 in the rows.
//
// The file comes from the frame and is not trusted: a size that is not a
// whole number of records or a record whose date or time is impossible
// stops the reading with a message naming the file and what is wrong; the
// rows read until then stay.

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace talmaro {

struct TGpioLogRow {
  int Key = 0;
  QDateTime DateTime;
  int Slot = 0;  // from 1
  int Port = 0;  // from 1
  int Type = 0;  // 0 GPI, 1 GPO, other values as read
  bool Active = false;
  QString Name;
};

// "I" for 0, "O" for 1, empty for other values.
QString GpioTypeText(int type);

class TGpioLogReader {
 public:
  static constexpr int RecordSize = 10;

  // The port's name by (slot from 1, port from 1, 1 GPI / 2 GPO); empty
  // when it has none.
  std::function<QString(int slot, int port, int type)> Name;

  std::vector<TGpioLogRow> Rows;

  // Empties Rows and reads the file's bytes into them. False when the file
  // is damaged: Error() says what (naming FileName), the rows before the
  // damage stay.
  bool Read(QByteArrayView bytes, const QString& fileName);
  QString Error() const { return error_; }

 private:
  QString error_;
};

}  // namespace talmaro
