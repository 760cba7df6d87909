/*
 * Defines, in one place, the logging category that the header declares.
 */
#include "setup/shell/SetupLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcSetup, "talmaro.setup")

}  // namespace talmaro
