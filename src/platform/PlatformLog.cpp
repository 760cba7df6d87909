#include "platform/PlatformLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcPlatform, "talmaro.platform")

}  // namespace talmaro
