/*
 * Builds the configuration marker's name and its content from a time stamp.
 */
#include "transfer/NewConfigMarker.h"

#include "common/HexCodec.h"

namespace talmaro {

QString NewConfigFileName() { return QStringLiteral("CONFIG.NEW"); }

QString NewConfigLine(const QDateTime& time) {
  // The hours run from 00 to 23, as the format has no AM/PM part.
  return time.toString(QStringLiteral("yyyyMMddhhmmss")) + QLatin1Char('#');
}

QByteArray NewConfigBytes(const QDateTime& time) { return ToAnsi(NewConfigLine(time)) + "\r\n"; }

}  // namespace talmaro
