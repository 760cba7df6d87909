#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of the shared model and utilities; enabled by QT_LOGGING_RULES="talmaro.common.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcCommon)

}  // namespace talmaro
