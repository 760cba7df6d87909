#pragma once

#include <QLoggingCategory>

namespace talmaro {

// Messages of the shared-memory channel and the audio client; enabled by
// QT_LOGGING_RULES="talmaro.audio.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcAudio)

}  // namespace talmaro
