/*
 * Defines the logging category that the book editors write to.
 */
#include "setup/book/BookEditLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcBookEdit, "talmaro.setup.book")

}  // namespace talmaro
