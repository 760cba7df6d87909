#include "setup/config/SchedulerDat.h"

#include <unistd.h>
#include <QDate>
#include <QDir>
#include <QTime>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/udmResources.h"
#include "setup/config/ConfigLog.h"

namespace talmaro {

quint8 THWFile::ReadByte() {
  char c = 0;
  if (!getChar(&c)) return 0;
  return static_cast<quint8>(c);
}

quint16 THWFile::ReadWord() {
  const quint16 high = ReadByte();
  return static_cast<quint16>((high << 8) | ReadByte());
}

bool THWFile::WriteByte(quint8 value) { return putChar(static_cast<char>(value)); }

bool THWFile::WriteDigits(quint8 value) { return WriteByte(value >> 4) && WriteByte(value & 0x0F); }

namespace {

// The bytes of a record before its tail; the tail's length L is the last of them.
constexpr qsizetype kRecordHead = 22;
constexpr qsizetype kTailLengthAt = 21;
constexpr quint16 kDeleted = 0xFFFF;
// The record number keeps two hexadecimal digits: the 257th survivor is
// numbered 0 again.
constexpr qsizetype kNumbersBeforeWrap = 256;

// Wall-clock milliseconds on one scale: the frame's dates carry no time zone,
// so Limit is compared by its own date and time fields too.
qint64 WallClock(const QDate& date, const QTime& time) {
  return date.toJulianDay() * qint64(86'400'000) + time.msecsSinceStartOfDay();
}

// The zero date-time, 30 December 1899 at midnight: earlier than any record
// date the file can hold, so a zero Limit keeps every record.
qint64 ZeroDate() { return WallClock(QDate(1899, 12, 30), QTime(0, 0)); }

// Day, month, year - 2000, hour, minute, second; an impossible date is the zero date.
qint64 RecordDate(const uchar* p) {
  const int day = p[0], month = p[1], year = 2000 + p[2], hour = p[3], minute = p[4], second = p[5];
  if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second)) return ZeroDate();
  return WallClock(QDate(year, month, day), QTime(hour, minute, second));
}

struct TSpan {
  qsizetype Start;
  qsizetype Length;
};

// Picks the surviving records of the file's bytes. False with a reason when
// the file cannot be purged without losing or inventing data.
bool SelectRecords(const QByteArray& data, const std::bitset<65536>& owned, qint64 limit, std::vector<TSpan>& kept,
                   QString& reason) {
  const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
  const qsizetype size = data.size();
  for (qsizetype pos = 0; pos < size;) {
    const qsizetype left = size - pos;
    const uchar* p = bytes + pos;
    // Until its head is whole, a record needs at least its head.
    const qsizetype length = left < kRecordHead ? kRecordHead : kRecordHead + p[kTailLengthAt];
    if (left < length) {
      reason = Translate(QStringLiteral("The record at byte %1 is cut short: %2 of at least %3 bytes are there."))
                   .arg(pos)
                   .arg(left)
                   .arg(length);
      return false;
    }
    const quint16 number = static_cast<quint16>((p[0] << 8) | p[1]);
    const quint16 owner = static_cast<quint16>((p[2] << 8) | p[3]);
    const bool keep = number != kDeleted && (owner == 0 || owned.test(owner)) && RecordDate(p + 4) >= limit;
    if (keep) kept.push_back({pos, length});
    pos += length;
  }
  return true;
}

// The hardware ids whose decimal text is among the owners: a text matches an
// id only when it is exactly that id's decimal text ("12", not "012").
std::bitset<65536> OwnedIds(const QStringList* owners) {
  std::bitset<65536> owned;
  if (!owners) return owned;
  for (const QString& text : *owners) {
    bool ok = false;
    const uint id = text.toUInt(&ok);
    if (ok && id <= 0xFFFF && QString::number(id) == text) owned.set(id);
  }
  return owned;
}

bool Refuse(const QString& path, const QString& reason, QString* error) {
  qCWarning(lcConfig).noquote() << "scheduler data of" << path << "left as it was:" << reason;
  if (error) *error = reason;
  return false;
}

// Writes the kept records renumbered from 0 (the number keeps its low eight
// bits) and puts them on the disk; the reason of a failure goes to why.
bool WriteRecords(THWFile& out, const QByteArray& data, const std::vector<TSpan>& kept, QString& why) {
  quint8 number = 0;
  for (const TSpan& span : kept) {
    // The old number is dropped; the owner, date, further fields, L and tail follow unchanged.
    const qsizetype rest = span.Length - 2;
    if (!out.WriteDigits(number++) || out.write(data.constData() + span.Start + 2, rest) != rest) {
      why = out.errorString();
      return false;
    }
  }
  if (!out.flush()) {
    why = out.errorString();
    return false;
  }
  if (::fsync(out.handle()) != 0) {
    why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

bool PurgeSchedulerDat(const QString& folder, const QStringList* owners, const QDateTime& limit, QString* error) {
  const QDir dir(folder);
  const QString datPath = dir.filePath(QStringLiteral("scheduler.dat"));
  const QString tmpPath = dir.filePath(QStringLiteral("scheduler.~"));

  QFile stale(tmpPath);
  if (stale.exists() && !stale.remove())
    return Refuse(datPath, Translate(QStringLiteral("\"%1\" cannot be deleted: %2")).arg(tmpPath, stale.errorString()),
                  error);
  if (!QFile::exists(datPath)) {
    qCDebug(lcConfig).noquote() << "no scheduler data in" << folder << "to purge";
    return true;
  }

  THWFile in(datPath);
  if (!in.open(QIODevice::ReadOnly))
    return Refuse(datPath, Translate(QStringLiteral("\"%1\" cannot be read: %2")).arg(datPath, in.errorString()),
                  error);
  const QByteArray data = in.readAll();
  if (in.error() != QFileDevice::NoError)
    return Refuse(datPath, Translate(QStringLiteral("\"%1\" cannot be read: %2")).arg(datPath, in.errorString()),
                  error);
  in.close();

  const qint64 oldest = limit.isValid() ? WallClock(limit.date(), limit.time()) : ZeroDate();
  std::vector<TSpan> kept;
  QString reason;
  if (!SelectRecords(data, OwnedIds(owners), oldest, kept, reason)) return Refuse(datPath, reason, error);
  if (static_cast<qsizetype>(kept.size()) > kNumbersBeforeWrap)
    qCWarning(lcConfig).noquote() << "scheduler data of" << folder << "keeps" << kept.size()
                                  << "records: their numbers wrap after" << kNumbersBeforeWrap << "and repeat from 0";

  // The purged records go to "scheduler.~", which then takes the old file's
  // place in one rename: there is a whole "scheduler.dat" at every moment.
  THWFile out(tmpPath);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return Refuse(datPath, Translate(QStringLiteral("\"%1\" cannot be created: %2")).arg(tmpPath, out.errorString()),
                  error);
  QString why;
  if (!WriteRecords(out, data, kept, why)) {
    out.close();
    out.remove();
    return Refuse(datPath, Translate(QStringLiteral("\"%1\" cannot be written: %2")).arg(tmpPath, why), error);
  }
  out.close();
  if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(datPath).constData()) != 0) {
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(tmpPath);
    return Refuse(datPath, Translate(QStringLiteral("\"%1\" cannot replace \"%2\": %3")).arg(tmpPath, datPath, why),
                  error);
  }
  qCDebug(lcConfig).noquote() << "scheduler data of" << folder << "purged:" << kept.size() << "records kept of"
                              << data.size() << "bytes";
  return true;
}

}  // namespace talmaro
