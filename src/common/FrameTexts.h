#pragma once
// How every message about a frame names it: by the address and port that
// were tried, so that the user knows which setting of which frame to check.

#include <QString>
#include <QStringList>

namespace talmaro {

// "address:port".
QString FrameAt(const QString& address, int port);

// "Cannot connect to frame! address:port[, address:port...]" (translated).
QString CannotConnectToFrame(const QStringList& framesAt);

}  // namespace talmaro
