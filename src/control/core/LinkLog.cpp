/*
 * Holds the single definition of the logging category declared in the header.
 */
#include "control/core/LinkLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcLink, "talmaro.link")

}  // namespace talmaro
