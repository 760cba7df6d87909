/*
 * Defines the platform log category and sets the default log filter.
 */
#include "platform/PlatformLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcPlatform, "talmaro.platform")

void SetProgramLogDefaults() { QLoggingCategory::setFilterRules(QStringLiteral("talmaro.*.debug=false")); }

}  // namespace talmaro
