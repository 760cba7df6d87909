#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of the file transfers to and from the frames; enabled by QT_LOGGING_RULES="talmaro.transfer.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcTransfer)

}  // namespace talmaro
