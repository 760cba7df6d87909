#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of the operating-system stand-ins; enabled by QT_LOGGING_RULES="talmaro.platform.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// The programs' logging as it starts: the debug messages of their own
// categories ("talmaro.*") are off, so that a program says on standard
// error its warnings and what it refuses, not the details behind them.
// Rules given by QT_LOGGING_RULES or a logging configuration file
// (QT_LOGGING_CONF) still turn any of them on.
void SetProgramLogDefaults();

}  // namespace talmaro
