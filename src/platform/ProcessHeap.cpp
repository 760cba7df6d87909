#include "platform/ProcessHeap.h"

#include "platform/PlatformLog.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace talmaro {

void KeepFreedHeap() {
#if defined(__GLIBC__)
  // The mapping threshold may not exceed 32 MB on 64-bit systems.
  constexpr int kMapFromBytes = 32 * 1024 * 1024;
  constexpr int kTrimAboveBytes = 64 * 1024 * 1024;
  if (mallopt(M_MMAP_THRESHOLD, kMapFromBytes) == 0 || mallopt(M_TRIM_THRESHOLD, kTrimAboveBytes) == 0)
    qCWarning(lcPlatform) << "the heap thresholds could not be set; freed memory goes back to the system";
#endif
}

}  // namespace talmaro
