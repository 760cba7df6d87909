#pragma once

// The frame controller's file of pending schedule occurrences, "scheduler.dat":
// variable-length byte records with no header. A record is
//   0  2  number, one hexadecimal digit per byte (255,255 = deleted)
//   2  2  owner: the schedule's hardware id, big-endian (0 = no schedule)
//   4  6  day, month, year - 2000, hour, minute, second
//  10 11  further fields of the controller
//  21  1  L, the tail's length
//  22  L  tail
// The compaction reads only the number, the owner, the date and L; everything
// else is carried over byte for byte.

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace talmaro {

// A file with byte-level reads and writes in the controller's byte order.
class THWFile : public QFile {
 public:
  using QFile::QFile;

  // One byte; at or past the end of the file it reads nothing and yields 0.
  quint8 ReadByte();
  // Two bytes, the first one the high byte.
  quint16 ReadWord();
  // False when the byte could not be written.
  bool WriteByte(quint8 value);
  // Two bytes: bits 4 to 7 of value, then bits 0 to 3.
  bool WriteDigits(quint8 value);
};

// Purges Folder/"scheduler.dat" in place. Owners: decimal texts of the book's schedule hardware ids
// (nullptr = absent). Limit: oldest date kept (an invalid QDateTime = the zero date: nothing too old).
// Returns true when the file was purged or there was nothing to purge (no scheduler.dat);
// false, with a reason in *error, when the file was left exactly as it was.
// The frame's dates carry no time zone: Limit counts by its own date and time fields.
// A record cut short anywhere leaves the file as it was. The numbers keep two
// hexadecimal digits: the 257th survivor is numbered 0 again (logged as a
// warning). The purged file takes the old one's place in one rename, so there
// is always a whole "scheduler.dat".
bool PurgeSchedulerDat(const QString& folder, const QStringList* owners, const QDateTime& limit,
                       QString* error = nullptr);

}  // namespace talmaro
