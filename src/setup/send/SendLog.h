#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of the send to the frames; enabled by QT_LOGGING_RULES="talmaro.setup.send.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcSend)

}  // namespace talmaro
