#pragma once
// Local time in another zone (a POSIX TZ text) for the life of the scope.

#include <cstdlib>
#include <ctime>
#include <string>

namespace talmaro::test {

class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZoneScope() {
    if (hadOld_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  TimeZoneScope(const TimeZoneScope&) = delete;
  TimeZoneScope& operator=(const TimeZoneScope&) = delete;

 private:
  std::string old_;
  bool hadOld_ = false;
};

}  // namespace talmaro::test
