#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of the book editors; enabled by QT_LOGGING_RULES="talmaro.setup.book.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcBookEdit)

}  // namespace talmaro
