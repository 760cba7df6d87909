#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of the SQL engine and the data modules; enabled by QT_LOGGING_RULES="talmaro.db.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcDb)

}  // namespace talmaro
