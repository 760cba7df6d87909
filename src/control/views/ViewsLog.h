#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of the operator views; enabled by QT_LOGGING_RULES="talmaro.views.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcViews)

}  // namespace talmaro
