/*
 * Cuts the bytes of a log into fixed-size records and turns each into a row, checking its date and
 * time before the row is stored. A bad record ends the loop at once, while leftover bytes are
 * noticed after it, when the complete records are already in Rows. Name has to be set before Read
 * for the rows to carry names.
 */
#include "control/core/GpioLogFile.h"

#include "common/udmResources.h"
#include "control/core/LinkLog.h"

namespace talmaro {

QString GpioTypeText(int type) {
  if (type == 0) return QStringLiteral("I");
  if (type == 1) return QStringLiteral("O");
  return {};
}

bool TGpioLogReader::Read(QByteArrayView bytes, const QString& fileName) {
  Rows.clear();
  error_.clear();
  // Integer division leaves out a partial record: 25 bytes give 2 records, and the 5 left over are
  // caught below.
  const qsizetype records = bytes.size() / RecordSize;
  Rows.reserve(static_cast<std::size_t>(records));
  for (qsizetype i = 0; i < records; ++i) {
    const auto* p = reinterpret_cast<const quint8*>(bytes.data()) + i * RecordSize;
    const QDate date(2000 + p[2], p[1], p[0]);
    const QTime time(p[3], p[4], p[5]);
    if (!date.isValid() || !time.isValid()) {
      error_ = Translate(QStringLiteral("Damaged GPIOs Log")) + QStringLiteral(" ") + fileName + QStringLiteral(": ") +
               Translate(QStringLiteral("record %1 has an impossible date or time")).arg(i + 1);
      qCWarning(lcLink).noquote() << "GPIO log" << fileName << "record" << i + 1 << "has an impossible date or time";
      return false;
    }
    TGpioLogRow row;
    row.Key = static_cast<int>(i) + 1;
    row.DateTime = QDateTime(date, time);
    row.Slot = p[6] + 1;
    row.Port = p[7] + 1;
    row.Type = p[8];
    row.Active = p[9] != 0;
    // The row keeps the file's type, but the callback counts from 1: type 0 is asked for as 1.
    if (Name) row.Name = Name(row.Slot, row.Port, row.Type + 1);
    Rows.push_back(std::move(row));
  }
  if (bytes.size() % RecordSize != 0) {
    error_ = Translate(QStringLiteral("Damaged GPIOs Log")) + QStringLiteral(" ") + fileName + QStringLiteral(": ") +
             Translate(QStringLiteral("the last record is cut short"));
    qCWarning(lcLink).noquote() << "GPIO log" << fileName << "ends inside a record";
    return false;
  }
  return true;
}

}  // namespace talmaro
