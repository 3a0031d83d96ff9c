// Tests of the date formats and the calendar: the format edge cases, every
// day of 1901-2099 against Python's datetime, and the bounds of the code
// array and the output buffer.
#include "engine/util/dates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace dates_test {

// Turns a format and a date into text in two steps, parse_date_format filling the code array and
// its count and date_to_string writing from them, so the format tests cover both together. The
// calendar tests call the day functions directly, first on chosen dates and then on a list that
// Python prints through a pipe.
std::string format(const char* f, S_DATE d) {
  S_DATECODE codes[DATE_CODES];
  int n = -1;
  parse_date_format(codes, &n, f);
  char out[DATE_TEXT];
  date_to_string(d, out, codes, n);
  return out;
}

// Nothing is range-checked, so tests can pass a month of 13 or a day of 123. Values above 255
// would wrap in the casts.
S_DATE at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  S_DATE d;
  d.year = year;
  d.month = static_cast<unsigned char>(month);
  d.day = static_cast<unsigned char>(day);
  d.hour = static_cast<unsigned char>(hour);
  d.minute = static_cast<unsigned char>(minute);
  d.second = static_cast<unsigned char>(second);
  return d;
}

TEST(DateFormat, Expands) {
  // An unknown code or a lone % ends the text there, and %% is no escape: "a%%b" gives "a". %hh is
  // the 12-hour clock, so hour 0 gives 12 and 13 gives 01, while %h leaves 0 as it is.
  struct Case {
    const char* format;
    S_DATE date;
    const char* text;
  } cases[] = {
      {"%DD.%MM.%YY", at(2012, 3, 5), "05.03.12"},
      {"%D/%M/%Y", at(2012, 3, 5), "5/3/2012"},
      {"%mm %D, %Y", at(2012, 3, 5), "March 5, 2012"},
      {"%m %W %w", at(2012, 3, 5), "Mar Monday Mon"},
      {"%hh:%UU %pm", at(2012, 3, 5, 0, 7), "12:07 am"},
      {"%h", at(2012, 3, 5, 0, 7), "0"},
      {"%hh:%UU %pm", at(2012, 3, 5, 13, 45), "01:45 pm"},
      {"%HH:%H %U", at(2012, 3, 5, 9, 5), "09:9 5"},
      {"%SS %S", at(2012, 3, 5, 0, 0, 9), "09 9"},
      {"%y|%YY", at(2005, 1, 1), "05|05"},
      {"abc%qdef", at(2012, 3, 5), "abc"},
      {"ab%", at(2012, 3, 5), "ab"},
      {"a%%b", at(2012, 3, 5), "a"},
      {"x%py", at(2012, 3, 5), "x"},
      {"%DD!", at(2012, 3, 123), "12!"},  // three digits advance by two
      {"%mm|%m", at(2012, 13, 1), "|"},
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.format, c.date), c.text) << c.format;
}

TEST(DateFormat, NeverWritesPastItsRoom) {
  std::string longFormat(300, 'x');
  S_DATECODE codes[DATE_CODES + 1];
  // The extra element is a guard: a parser that stored one code too many would overwrite 12345.
  codes[DATE_CODES].code = 12345;
  int n = 0;
  parse_date_format(codes, &n, longFormat.c_str());
  EXPECT_EQ(n, DATE_CODES);
  EXPECT_EQ(codes[DATE_CODES].code, 12345);
  // 200 month names would need far more than 128 bytes.
  std::string names;
  for (int i = 0; i < 100; i++) names += "%mm";
  parse_date_format(codes, &n, names.c_str());
  char out[DATE_TEXT + 8];
  memset(out, '#', sizeof out);
  date_to_string(at(2012, 9, 1), out, codes, n);
  // Text that is too long is cut, not dropped: it fills the buffer up to the terminator, and the
  // '#' bytes behind must survive.
  EXPECT_EQ(strlen(out), static_cast<size_t>(DATE_TEXT - 1));
  for (size_t i = DATE_TEXT; i < sizeof out; i++) EXPECT_EQ(out[i], '#');
}

TEST(Calendar, TheDocumentedValues) {
  EXPECT_EQ(month_days(2, 1900), 28);
  EXPECT_EQ(month_days(2, 2000), 29);
  EXPECT_EQ(month_days(2, 2012), 29);
  EXPECT_EQ(month_days(13, 2012), 0);
  // Day 1 is 1 January 1900, so the 365 days of that year put 1 January 1901 at 366.
  EXPECT_EQ(days_up_to_date(1901, 1, 1), 366);
  EXPECT_EQ(days_up_to_date(2012, 2, 29), 40967);
  EXPECT_EQ(day_of_the_week(at(2012, 2, 29)), 3);
  EXPECT_EQ(day_of_the_year(at(2012, 1, 1)), 1);
  EXPECT_EQ(day_of_the_year(at(2012, 12, 31)), 366);
}

TEST(Calendar, EveryDayOf1901To2099AgreesWithDatetime) {
  FILE* p = popen(
      "/usr/bin/python3 -c \"import datetime\n"
      "d = datetime.date(1901, 1, 1)\n"
      "while d.year < 2100:\n"
      "    print(d.year, d.month, d.day, d.isoweekday() % 7, d.timetuple().tm_yday)\n"
      "    d += datetime.timedelta(days=1)\"",
      "r");
  ASSERT_NE(p, nullptr);
  int year, month, day, week, yday, n = 0, wrong = 0;
  while (fscanf(p, "%d %d %d %d %d", &year, &month, &day, &week, &yday) == 5) {
    n++;
    S_DATE d = at(year, month, day);
    if (day_of_the_week(d) != week || day_of_the_year(d) != yday) {
      // Only the first five mismatches are printed, but the count goes on.
      if (wrong++ < 5) ADD_FAILURE() << year << "-" << month << "-" << day;
    }
  }
  pclose(p);
  // 199 years of 365 days plus 49 leap days make 72684. This also catches a Python that did not
  // run, since popen succeeds once the shell starts and the loop would then compare nothing.
  EXPECT_EQ(n, 72684);
  EXPECT_EQ(wrong, 0);
}

}  // namespace dates_test
