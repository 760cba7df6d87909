#include "dsp/DspLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcDsp, "talmaro.dsp")

}  // namespace talmaro
