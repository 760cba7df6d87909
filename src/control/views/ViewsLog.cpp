/*
 * Defines the logging category that the header only declares for lcViews.
 */
#include "control/views/ViewsLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcViews, "talmaro.views")

}  // namespace talmaro
