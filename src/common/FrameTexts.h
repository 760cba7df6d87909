#pragma once
// How the log names a frame: by the address and port that were tried, so
// that whoever reads it knows which setting of which frame to check. The
// messages the user reads name the frame as the programs' texts do (its
// address alone).

#include <QString>

namespace talmaro {

// "address:port".
QString FrameAt(const QString& address, int port);

}  // namespace talmaro
