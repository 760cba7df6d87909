#include "common/FrameTexts.h"

#include "common/udmResources.h"

namespace talmaro {

QString FrameAt(const QString& address, int port) { return address + QLatin1Char(':') + QString::number(port); }

QString CannotConnectToFrame(const QStringList& framesAt) {
  QString text = Translate(QStringLiteral("Cannot connect to frame!"));
  if (!framesAt.isEmpty()) text += QLatin1Char(' ') + framesAt.join(QStringLiteral(", "));
  return text;
}

}  // namespace talmaro
