// KivTime: a time stamp in whole seconds since 1970-01-01 UTC with its fixed
// "YYYY-MM-DD hh:mm:ss" text in UTC or local time; time_diff, the elapsed
// microseconds between two clock readings; Chronometer, the processor time
// since its start.
#ifndef VKB_BASE_IO_KIVTIME_H
#define VKB_BASE_IO_KIVTIME_H

#include <cstdint>

class KivString;
struct tm;
struct timeval;

// The value 0 stands for "no time": its texts are the null string.
class KivTime {
public:
  KivTime() : seconds_(0) {}
  explicit KivTime(int64_t seconds) : seconds_(seconds) {}

  int64_t seconds() const { return seconds_; }

  // "%04d-%02d-%02d %02d:%02d:%02d" of the broken-down time (month 1-12).
  static KivString printStandard(const tm* t);
  KivString printUtcStandard() const;
  KivString printLocalStandard() const;

  // "in the future" when now lies before t, "today" when both fall on the
  // same UTC day, otherwise the null string.
  static KivString printTimeInPast(const KivTime& t, const KivTime& now);

private:
  int64_t seconds_;
};

// Microseconds from the first reading to the second; negative when the
// second is earlier.
int64_t time_diff(const timeval* from, const timeval* to);

// Processor time (clock) from its construction, for timing searches.
class Chronometer {
public:
  Chronometer();
  // Processor seconds since the start.
  double elapsedSec() const;

private:
  long start_;
};

#endif
