#include "platform/ProcessHeap.h"

#include "platform/PlatformLog.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Under the address sanitizer the sanitizer's allocator serves every block
// and ignores the C library's thresholds: there is nothing to set.
#if defined(__SANITIZE_ADDRESS__)
#define TALMARO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALMARO_OWN_ALLOCATOR 1
#endif
#endif

namespace talmaro {

void KeepFreedHeap() {
#if defined(__GLIBC__) && !defined(TALMARO_OWN_ALLOCATOR)
  // The mapping threshold may not exceed 32 MB on 64-bit systems.
  constexpr int kMapFromBytes = 32 * 1024 * 1024;
  constexpr int kTrimAboveBytes = 64 * 1024 * 1024;
  if (mallopt(M_MMAP_THRESHOLD, kMapFromBytes) == 0 || mallopt(M_TRIM_THRESHOLD, kTrimAboveBytes) == 0)
    qCWarning(lcPlatform) << "the heap thresholds could not be set; freed memory goes back to the system";
#endif
}

}  // namespace talmaro
