// ZoneScope: sets TZ (and tzset) for a test's scope and puts the previous zone back afterwards, so a
// test can run the same checks under several zones in one process.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace qvtest {

class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneScope() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace qvtest
