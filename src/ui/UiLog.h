#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of the windows shared by both programs; enabled by
// QT_LOGGING_RULES="talmaro.ui.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcUi)

}  // namespace talmaro
