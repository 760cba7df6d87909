/*
 * Defines the logging category under which the send writes its messages.
 */
#include "setup/send/SendLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcSend, "talmaro.setup.send")

}  // namespace talmaro
