#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of the controller link and the live model; enabled by QT_LOGGING_RULES="talmaro.link.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcLink)

}  // namespace talmaro
