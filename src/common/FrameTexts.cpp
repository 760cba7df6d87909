/*
 * Appends the port in plain decimal, without checking either part.
 */
#include "common/FrameTexts.h"

namespace talmaro {

QString FrameAt(const QString& address, int port) { return address + QLatin1Char(':') + QString::number(port); }

}  // namespace talmaro
