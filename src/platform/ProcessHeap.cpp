#include "platform/ProcessHeap.h"

#include "platform/PlatformLog.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <thread>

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

namespace {

#if defined(TALMARO_OWN_ALLOCATOR)
// Returns once the number of the process's threads has stayed the same for
// 30 ms, or after a second.
void WaitForLeavingThreads() {
  const auto count = [] {
    std::error_code error;
    return std::distance(std::filesystem::directory_iterator("/proc/self/task", error),
                         std::filesystem::directory_iterator());
  };
  constexpr auto kStep = std::chrono::milliseconds(2);
  constexpr int kSteadySteps = 15;
  constexpr int kMostSteps = 500;
  auto last = count();
  for (int steps = 0, steady = 0; steady < kSteadySteps && steps < kMostSteps; ++steps) {
    std::this_thread::sleep_for(kStep);
    const auto now = count();
    steady = now == last ? steady + 1 : 0;
    last = now;
  }
}
#endif

}  // namespace

void KeepFreedHeap() {
#if defined(__GLIBC__) && !defined(TALMARO_OWN_ALLOCATOR)
  // The mapping threshold may not exceed 32 MB on 64-bit systems.
  constexpr int kMapFromBytes = 32 * 1024 * 1024;
  constexpr int kTrimAboveBytes = 64 * 1024 * 1024;
  if (mallopt(M_MMAP_THRESHOLD, kMapFromBytes) == 0 || mallopt(M_TRIM_THRESHOLD, kTrimAboveBytes) == 0)
    qCWarning(lcPlatform) << "the heap thresholds could not be set; freed memory goes back to the system";
#endif
}

void LetThreadsLeaveAtExit() {
#if defined(TALMARO_OWN_ALLOCATOR)
  // Handlers run in the reverse order of their registration: this one,
  // registered in main, runs before the leak checker's, registered as the
  // process started.
  if (std::atexit(WaitForLeavingThreads) != 0)
    qCWarning(lcPlatform) << "the wait for leaving threads at the end could not be registered";
#endif
}

}  // namespace talmaro
