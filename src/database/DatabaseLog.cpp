/*
 * Defines the logging category that lcDb messages pass through, named talmaro.db.
 */
#include "database/DatabaseLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcDb, "talmaro.db")

}  // namespace talmaro
