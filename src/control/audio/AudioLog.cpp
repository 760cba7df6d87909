/*
 * Defines the audio logging category under the name "talmaro.audio".
 */
#include "control/audio/AudioLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcAudio, "talmaro.audio")

}  // namespace talmaro
