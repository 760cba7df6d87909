/*
 * Defines the logging category through which the window code's messages go.
 */
#include "control/lvc/LvcLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcLvc, "talmaro.lvc")

}  // namespace talmaro
