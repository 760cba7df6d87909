#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of TalmaroLVC's main window; enabled by QT_LOGGING_RULES="talmaro.lvc.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcLvc)

}  // namespace talmaro
