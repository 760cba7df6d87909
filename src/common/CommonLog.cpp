/*
 * Defines, once for the program, the logging category its header declares.
 */
#include "common/CommonLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcCommon, "talmaro.common")

}  // namespace talmaro
