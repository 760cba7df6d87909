#include "support/ChildWatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace talmaro::test {

namespace {

constexpr char kMarkName[] = "TALMARO_TEST_PROCESS";
std::string gMark;  // "NAME=value"

// Whether the environment a process started with holds the mark.
bool Marked(const char* pid, const std::string& mark) {
  const std::string path = std::string("/proc/") + pid + "/environ";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string env;
  char buffer[8192];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) env.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  // Entries end with a zero byte; the mark is a whole entry.
  size_t at = 0;
  while (at < env.size()) {
    const size_t end = env.find('\0', at);
    const size_t length = (end == std::string::npos ? env.size() : end) - at;
    if (env.compare(at, length, mark) == 0) return true;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

// Kills every marked process but this one; answers how many there were.
int KillMarked(const std::string& mark) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  const pid_t self = ::getpid();
  int found = 0;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || pid <= 1 || pid == self) continue;
    if (!Marked(entry->d_name, mark)) continue;
    if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0) ++found;
  }
  ::closedir(proc);
  return found;
}

[[noreturn]] void Watch(int testGone, const std::string& mark) {
  // Out of the test's output, so that the run does not wait for it; deaf
  // to the signals that end the test from a terminal.
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (null > 2) ::close(null);
  }
  for (const int number : {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE}) ::signal(number, SIG_IGN);
  ::prctl(PR_SET_NAME, "test-watcher");
  char byte;
  // The write end closes with the test process, however it ends.
  for (;;) {
    const ssize_t n = ::read(testGone, &byte, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  // A killed process's children may still start theirs: again until a
  // round finds none (or a minute passes, against a process that cannot
  // be killed).
  for (int round = 0; round < 3000; ++round) {
    if (KillMarked(mark) == 0) break;
    const timespec pause{0, 20 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  ::_exit(0);
}

}  // namespace

void WatchChildren() {
  if (!gMark.empty()) return;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const std::string value =
      std::to_string(::getpid()) + "-" + std::to_string(now.tv_sec) + "." + std::to_string(now.tv_nsec);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    std::perror("the watcher of the test's processes");
    return;
  }
  gMark = std::string(kMarkName) + "=" + value;
  ::setenv(kMarkName, value.c_str(), 1);
  const pid_t watcher = ::fork();
  if (watcher < 0) {
    std::perror("the watcher of the test's processes");
    ::close(pipe[0]);
    ::close(pipe[1]);
    return;
  }
  if (watcher == 0) {
    ::close(pipe[1]);
    Watch(pipe[0], gMark);
  }
  // The write end stays open for the life of this process (and, closed on
  // exec, in no other).
  ::close(pipe[0]);
}

QByteArray ChildMark() { return QByteArray::fromStdString(gMark); }

}  // namespace talmaro::test
