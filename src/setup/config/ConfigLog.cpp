/*
 * Defines the logging category that the configuration file writers report through.
 */
#include "setup/config/ConfigLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcConfig, "talmaro.config")

}  // namespace talmaro
