#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of TalmaroSetup's shell; enabled by QT_LOGGING_RULES="talmaro.setup.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcSetup)

}  // namespace talmaro
