#pragma once
// A full disk for this process while it lives, without root: every write
// past Bytes into a file fails (EFBIG, with SIGXFSZ ignored meanwhile), as
// writes fail on a disk that has no space left. Pipes and sockets are not
// limited. Children started meanwhile inherit the limit.

#include <sys/resource.h>

#include <csignal>

namespace talmaro::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = SIG_DFL;
};

}  // namespace talmaro::test
