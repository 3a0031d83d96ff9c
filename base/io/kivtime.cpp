// KivTime texts in UTC and local time, the same-day test of printTimeInPast,
// and time_diff over two timeval readings.
#include "base/io/kivtime.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

#include "base/values/kivstring.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// The stamp as a time_t, when time_t can hold it.
bool toTimeT(int64_t seconds, time_t& out) {
  out = static_cast<time_t>(seconds);
  return static_cast<int64_t>(out) == seconds;
}

}  // namespace

KivString KivTime::printStandard(const tm* t) {
  if (!t) return KivString();
  // The year is widened so that tm_year + 1900 cannot overflow.
  char buf[96];
  int n = std::snprintf(buf, sizeof buf, "%04ld-%02d-%02d %02d:%02d:%02d",
                        static_cast<long>(t->tm_year) + 1900, t->tm_mon + 1, t->tm_mday,
                        t->tm_hour, t->tm_min, t->tm_sec);
  if (n < 0 || n >= static_cast<int>(sizeof buf)) return KivString();
  return KivString(buf, n);
}

KivString KivTime::printUtcStandard() const {
  time_t tt;
  tm parts;
  if (seconds_ == 0 || !toTimeT(seconds_, tt) || !gmtime_r(&tt, &parts)) return KivString();
  return printStandard(&parts);
}

KivString KivTime::printLocalStandard() const {
  time_t tt;
  tm parts;
  if (seconds_ == 0 || !toTimeT(seconds_, tt) || !localtime_r(&tt, &parts)) return KivString();
  return printStandard(&parts);
}

KivString KivTime::printTimeInPast(const KivTime& t, const KivTime& now) {
  if (now.seconds_ < t.seconds_) return KivString("in the future");
  if (now.seconds_ / kSecondsPerDay == t.seconds_ / kSecondsPerDay) return KivString("today");
  return KivString();
}

int64_t time_diff(const timeval* from, const timeval* to) {
  return (static_cast<int64_t>(to->tv_sec) - from->tv_sec) * 1000000 +
         (static_cast<int64_t>(to->tv_usec) - from->tv_usec);
}

Chronometer::Chronometer() : start_(static_cast<long>(std::clock())) {}

double Chronometer::elapsedSec() const {
  return static_cast<double>(static_cast<long>(std::clock()) - start_) / static_cast<double>(CLOCKS_PER_SEC);
}
