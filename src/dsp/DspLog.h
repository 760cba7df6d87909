#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of the DSP presets and settings; enabled by QT_LOGGING_RULES="talmaro.dsp.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcDsp)

}  // namespace talmaro
