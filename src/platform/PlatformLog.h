#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of the operating-system stand-ins; enabled by QT_LOGGING_RULES="talmaro.platform.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

}  // namespace talmaro
