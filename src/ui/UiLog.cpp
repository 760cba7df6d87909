#include "ui/UiLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcUi, "talmaro.ui")

}  // namespace talmaro
