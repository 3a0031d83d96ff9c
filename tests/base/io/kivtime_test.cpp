// Tests of KivTime: the standard text of broken-down times, UTC and local
// stamps (the local ones under a fixed zone), the null text of the value 0,
// the day test of printTimeInPast, and time_diff.
#include "base/io/kivtime.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/values/kivstring.h"

namespace kivtime_test {

std::string str(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

tm parts(int year, int month, int day, int hour, int minute, int second) {
  tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(KivTimeTest, PrintStandardPadsEveryField) {
  tm t = parts(2024, 2, 29, 7, 5, 9);
  EXPECT_EQ(str(KivTime::printStandard(&t)), "2024-02-29 07:05:09");
  t = parts(1000, 1, 1, 0, 0, 0);
  EXPECT_EQ(str(KivTime::printStandard(&t)), "1000-01-01 00:00:00");
  t = parts(9999, 12, 31, 23, 59, 59);
  EXPECT_EQ(str(KivTime::printStandard(&t)), "9999-12-31 23:59:59");
}

TEST(KivTimeTest, UtcStandard) {
  const struct {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {1, "1970-01-01 00:00:01"},
      {86399, "1970-01-01 23:59:59"},
      {86400, "1970-01-02 00:00:00"},
      {951782400, "2000-02-29 00:00:00"},
      {-1, "1969-12-31 23:59:59"},
      {4102444800LL, "2100-01-01 00:00:00"},  // beyond 32-bit seconds
  };
  for (const auto& c : cases) EXPECT_EQ(str(KivTime(c.seconds).printUtcStandard()), c.text);
}

TEST(KivTimeTest, ZeroMeansNoTime) {
  EXPECT_TRUE(KivTime().printUtcStandard().isNull());
  EXPECT_TRUE(KivTime(0).printUtcStandard().isNull());
  EXPECT_TRUE(KivTime(0).printLocalStandard().isNull());
}

// A stamp whose year gmtime cannot represent gives no text.
TEST(KivTimeTest, UnrepresentableStampGivesNullText) {
  EXPECT_TRUE(KivTime(INT64_MAX).printUtcStandard().isNull());
  EXPECT_TRUE(KivTime(INT64_MAX).printLocalStandard().isNull());
}

class FixedZone : public ::testing::Test {
protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    hadZone_ = tz != nullptr;
    if (hadZone_) oldZone_ = tz;
    setenv("TZ", "UTC-2", 1);  // two hours east of UTC, no daylight saving
    tzset();
  }
  void TearDown() override {
    if (hadZone_)
      setenv("TZ", oldZone_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  bool hadZone_ = false;
  std::string oldZone_;
};

TEST_F(FixedZone, LocalStandardUsesTheZone) {
  EXPECT_EQ(str(KivTime(86399).printLocalStandard()), "1970-01-02 01:59:59");
  EXPECT_EQ(str(KivTime(86399).printUtcStandard()), "1970-01-01 23:59:59");
}

TEST(KivTimeTest, TimeInPast) {
  const struct {
    int64_t t, now;
    const char* text;  // null: the null string
  } cases[] = {
      {100, 86399, "today"},
      {100, 100, "today"},
      {100, 86400, nullptr},
      {100, 99, "in the future"},
      {86400, 86400 * 3, nullptr},
  };
  for (const auto& c : cases) {
    KivString got = KivTime::printTimeInPast(KivTime(c.t), KivTime(c.now));
    if (c.text)
      EXPECT_EQ(str(got), c.text) << c.t << " " << c.now;
    else
      EXPECT_TRUE(got.isNull()) << c.t << " " << c.now;
  }
}

TEST(KivTimeTest, TimeDiffInMicroseconds) {
  const struct {
    long fromSec, fromUsec, toSec, toUsec;
    int64_t micros;
  } cases[] = {
      {5, 900000, 6, 100000, 200000},
      {6, 100000, 5, 900000, -200000},
      {7, 0, 7, 0, 0},
      {0, 0, 3000000, 1, 3000000000001LL},  // beyond 32 bits
  };
  for (const auto& c : cases) {
    timeval from = {c.fromSec, c.fromUsec};
    timeval to = {c.toSec, c.toUsec};
    EXPECT_EQ(time_diff(&from, &to), c.micros);
  }
}

TEST(ChronometerTest, CountsProcessorSeconds) {
  Chronometer watch;
  const double start = watch.elapsedSec();
  EXPECT_GE(start, 0.0);
  EXPECT_LT(start, 0.5);
  // Burn a fiftieth of a second of processor time: the answer is in
  // seconds, not in clock ticks.
  const std::clock_t from = std::clock();
  volatile unsigned spin = 0;
  while (std::clock() - from < CLOCKS_PER_SEC / 50) spin = spin + 1;
  const double after = watch.elapsedSec();
  EXPECT_GE(after, 0.02);
  EXPECT_LT(after, 0.5);
}

}  // namespace kivtime_test
