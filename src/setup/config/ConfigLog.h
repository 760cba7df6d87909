#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of the configuration file writers; enabled by QT_LOGGING_RULES="talmaro.config.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcConfig)

}  // namespace talmaro
