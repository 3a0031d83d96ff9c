// Tests of KivDate (text forms, shifting, conversions, binary form), of the
// KivDateVector string conversions, of TCDate and of the date-format global.
// Calendar arithmetic runs with TZ=UTC so that mktime sees no daylight saving.
#include "base/values/kivdate.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>
#include <ctime>
#include <string>

#include "base/io/ubinstream.h"
#include "base/values/kivstringvector.h"

namespace kivdate_test {

// Takes calendar numbers and stores month and day counted from 0, so 2010-03-07 is held as month
// 2, day 6. Nothing is checked: a month of 0 would wrap to 255 in the byte.
KivDate makeDate(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  KivDate date;
  date.year = static_cast<int16_t>(y);
  date.month = static_cast<uint8_t>(mo - 1);
  date.day = static_cast<uint8_t>(d - 1);
  date.hour = static_cast<uint8_t>(h);
  date.minute = static_cast<uint8_t>(mi);
  date.second = static_cast<uint8_t>(s);
  return date;
}

// Copies the characters into a std::string at once, so the result does not depend on how long the
// string returned by toString lives.
std::string text(const KivDate& d) { return d.toString().c_str(); }

// The zone is set for the whole process and is not put back, so tests that run later in the same
// process see UTC too.
class UtcZone : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed TZ variable.
    tzset();
  }
};

// The time is printed as soon as one of hour, minute and second is not 0, so midnight looks like a
// plain date. Year 0 alone does not make a date null, as "0000-02-01" shows.
TEST(KivDateText, ToStringForms) {
  struct Case {
    KivDate date;
    const char* expected;
  } cases[] = {
      {makeDate(2010, 3, 7), "2010-03-07"},
      {makeDate(2010, 3, 7, 9, 5, 0), "2010-03-07 09:05:00"},
      {makeDate(2010, 3, 7, 0, 0, 1), "2010-03-07 00:00:01"},
      {KivDate(), "null"},
      {makeDate(0, 2, 1), "0000-02-01"},
      {makeDate(987, 12, 31, 23, 59, 59), "0987-12-31 23:59:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.date), c.expected);

  // Setting time fields on a default date ends its null state, and the date part then prints as
  // zeros.
  KivDate timeOnly;
  timeOnly.hour = 10;
  timeOnly.minute = 20;
  timeOnly.second = 30;
  EXPECT_EQ(text(timeOnly), "0000-00-00 10:20:30");
  EXPECT_STREQ(KivDate::nullString.c_str(), "null");
}

TEST(KivDateText, FromStringAccepts) {
  struct Case {
    const char* input;
    const char* expected;
  } cases[] = {
      {"2012-02-29", "2012-02-29"},
      {"2010-2-3", "2010-02-03"},
      {"2010-02-03 09:05:07", "2010-02-03 09:05:07"},
      {"2010-12-31 23:59:59", "2010-12-31 23:59:59"},
      {"2000-02-29 0:0:1", "2000-02-29 00:00:01"},
      {"2010-02-03  9:5:7", "2010-02-03 09:05:07"},  // sscanf skips blanks before a number
      {"+2010-02-03", "2010-02-03"},
  };
  for (const Case& c : cases) {
    // The target starts with the time 01:01:01, so a text without a time passes only if reading it
    // also clears the time fields.
    KivDate d = makeDate(1999, 1, 1, 1, 1, 1);
    EXPECT_TRUE(d.fromString(c.input)) << c.input;
    EXPECT_EQ(text(d), c.expected) << c.input;
  }
}

// The length limit is 19 characters, which is why "10:00:000" fails although its seconds would be
// 0. The word for the null date must match exactly, in lower case and without a trailing blank.
TEST(KivDateText, FromStringRefuses) {
  const char* cases[] = {
      "2010-02-29",            // not a leap year
      "1900-02-29",            // century rule
      "2010-02-03x",           // text after the day
      "2010-02-03 24:00:00",   // hour
      "2010-02-03 10:60:00",   // minute
      "2010-02-03 10:00:60",   // second
      "2010-02-03 -1:00:00",   // negative hour
      "2010-02-03 10:00:000",  // 20 characters
      "2010-00-03", "2010-02-00", "2010-13-01", "2010-04-31",
      "2010-02", "2010-02-03 10:00", "2010/02/03", "", "abc", "Null", "null ",
  };
  for (const char* input : cases) {
    KivDate d;
    EXPECT_FALSE(d.fromString(input)) << input;
  }
}

// Numbers too wide for their field would wrap into a different, valid date
// (67546 is 2010 in 16 bits, 257 - 1 is 0 in a byte).
TEST(KivDateText, FromStringRefusesFieldOverflow) {
  // More such wraps: -32769 would become 32767 in 16 bits, 300 would become 44 in a byte, and
  // 4294967297 is 2^32 + 1, which would become month 1 in 32 bits.
  const char* cases[] = {
      "67546-03-07", "-32769-01-01", "2010-257-01", "2010-01-257",
      "2010-01-01 256:00:00", "2010-01-01 00:256:00", "2010-01-01 00:00:300",
      "99999999999-01-01", "2010-4294967297-01",
  };
  for (const char* input : cases) {
    KivDate d = makeDate(2001, 1, 1);
    EXPECT_FALSE(d.fromString(input)) << input;
    // A refused text must leave the old date in place, so fields may be stored only after the
    // whole text has passed.
    EXPECT_EQ(text(d), "2001-01-01") << input;
  }
  KivDate d;
  // The largest year that the signed 16-bit field holds is still accepted.
  EXPECT_TRUE(d.fromString("32767-01-01"));
  EXPECT_EQ(d.year, 32767);
}

TEST(KivDateText, NullRoundTripAndEmbeddedNul) {
  KivDate d = makeDate(2010, 1, 1, 1, 2, 3);
  d.spare = 5;
  ASSERT_TRUE(d.fromString("null"));
  EXPECT_TRUE(d.isNull());
  EXPECT_EQ(text(d), "null");
  EXPECT_EQ(d.spare, 5);  // conversions leave the spare byte alone

  // The length of 13 covers the ten date characters, the NUL and "zz". A reader that stopped at
  // the NUL would wrongly see a complete date.
  EXPECT_FALSE(d.fromString(KivString("2010-01-01\0zz", 13)));
}

TEST(KivDateText, RoundTripThroughText) {
  // The dates cover midnight, where the text carries no time, a moment before 1970, a leap day and
  // a year that needs zero padding.
  const KivDate dates[] = {makeDate(2010, 3, 7), makeDate(1969, 12, 31, 23, 59, 59),
                           makeDate(2400, 2, 29, 12, 0, 0), makeDate(1, 1, 1)};
  for (const KivDate& date : dates) {
    KivDate back;
    ASSERT_TRUE(back.fromString(date.toString())) << text(date);
    EXPECT_EQ(text(back), text(date));
  }
}

// monthDays takes the leap flag and a month counted from 0, so February is index 1.
TEST(KivDateCalendar, LeapYearsAndMonthDays) {
  EXPECT_TRUE(KivDate::leapYear(2000));
  EXPECT_TRUE(KivDate::leapYear(2012));
  EXPECT_FALSE(KivDate::leapYear(1900));
  EXPECT_FALSE(KivDate::leapYear(2010));
  const int plain[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 0; m < 12; ++m) {
    EXPECT_EQ(KivDate::monthDays(false, m), plain[m]) << m;
    EXPECT_EQ(KivDate::monthDays(true, m), m == 1 ? 29 : plain[m]) << m;
  }
}

// The number is added to one field and mktime carries the excess: 31 January plus a month is 31
// February, which becomes 3 March in 2010. In the same way 20:00 plus 100 hours is hour 120, five
// whole days, so the result is midnight and prints without a time. A part number that names no
// field changes nothing.
TEST_F(UtcZone, AddNormalisesThroughMktime) {
  struct Case {
    KivDate start;
    int n;
    int part;
    const char* expected;
  } cases[] = {
      {makeDate(2010, 1, 31), 1, KivDate::Month, "2010-03-03"},
      {makeDate(2010, 12, 31, 23, 59, 45), 30, KivDate::Second, "2011-01-01 00:00:15"},
      {makeDate(2010, 3, 1), -1, KivDate::Day, "2010-02-28"},
      {makeDate(2012, 2, 29), 2, KivDate::Year, "2014-03-01"},
      {makeDate(2010, 3, 7, 23, 30), 45, KivDate::Minute, "2010-03-08 00:15:00"},
      {makeDate(2010, 3, 7, 20), 100, KivDate::Hour, "2010-03-12"},
      {makeDate(2010, 3, 7, 1, 2, 3), 5, 9, "2010-03-07 01:02:03"},  // only normalises
  };
  for (const Case& c : cases) {
    KivDate d = c.start;
    d.add(c.n, c.part);
    EXPECT_EQ(text(d), c.expected) << text(c.start) << " + " << c.n;
  }
}

// Year 32768 does not fit the field, so add leaves the whole date as it was.
TEST_F(UtcZone, AddRefusesYearBeyondField) {
  KivDate d = makeDate(32767, 12, 31);
  d.add(1, KivDate::Year);
  EXPECT_EQ(text(d), "32767-12-31");
}

TEST_F(UtcZone, SecondsAndBrokenDownTime) {
  EXPECT_EQ(text(KivDate(static_cast<time_t>(0))), "1970-01-01");
  // Here -1 is a real moment, one second before the epoch, and is not taken as an error mark.
  EXPECT_EQ(text(KivDate(static_cast<time_t>(-1))), "1969-12-31 23:59:59");
  EXPECT_EQ(text(KivDate(static_cast<time_t>(1268000000))), "2010-03-07 22:13:20");
  // Year 65347 does not fit the 16-bit field.
  EXPECT_TRUE(KivDate(static_cast<time_t>(2000000000000LL)).isNull());

  // The reverse of the conversion checked above, with the same number of seconds.
  EXPECT_EQ(makeDate(2010, 3, 7, 22, 13, 20).to_time_t(), 1268000000);

  struct tm t;
  // The second argument shifts the year: tm_year becomes year - 1900 + offset, so 2010 gives 110
  // with offset 0 and 2010 with offset 1900. tm_mon counts from 0 like the stored month, but
  // tm_mday counts from 1, so the stored day 6 becomes 7.
  makeDate(2010, 3, 7, 9, 8, 7).to_tm(t, 0);
  EXPECT_EQ(t.tm_year, 110);
  EXPECT_EQ(t.tm_mon, 2);
  EXPECT_EQ(t.tm_mday, 7);
  EXPECT_EQ(t.tm_hour, 9);
  EXPECT_EQ(t.tm_isdst, 0);
  makeDate(2010, 3, 7).to_tm(t, 1900);
  EXPECT_EQ(t.tm_year, 2010);

  KivDate d = makeDate(2001, 1, 1);
  // A null pointer is accepted and leaves the date unchanged.
  d.from_tm(nullptr, 0);
  EXPECT_EQ(text(d), "2001-01-01");
  t.tm_year = 2010;  // with offset 1900: tm_year holds the year itself
  // Applies the offset in reverse, 2010 + 1900 - 1900 = 2010. The hour is 0 by now because the
  // second to_tm call overwrote the earlier time, so the text shows the date alone.
  d.from_tm(&t, 1900);
  EXPECT_EQ(text(d), "2010-03-07");
}

TEST(KivDateSystem, CurrentTimeIsPlausible) {
  // The clock gives no fixed answer, so only bounds are checked.
  KivDate now = KivDate::system();
  EXPECT_GE(now.year, 2020);
  EXPECT_LE(now.second, 59);
  EXPECT_EQ(now.spare, 0);
}

TEST(KivDateFormat, ToStringFmt) {
  KivDate d = makeDate(2010, 3, 7, 10, 20, 30);
  EXPECT_STREQ(d.toStringFmt("%d/%m/%Y %H:%M").c_str(), "07/03/2010 10:20");
  // A null format selects the current default, which the date-format global supplies.
  EXPECT_STREQ(d.toStringFmt(nullptr).c_str(), "2010-03-07");
  // A null date gives the word "null" whatever the format asks for.
  EXPECT_STREQ(KivDate().toStringFmt("%Y").c_str(), "null");
  // Room is 4 characters per format character: "%c" has 8, its text 24.
  EXPECT_STREQ(d.toStringFmt("%c").c_str(), "");
  EXPECT_STREQ(d.toStringFmt("").c_str(), "");
}

TEST(KivDateFormat, FromStringFmt) {
  KivDate d;
  ASSERT_TRUE(d.fromStringFmt("07/03/2010", "%d/%m/%Y"));
  EXPECT_EQ(text(d), "2010-03-07");
  ASSERT_TRUE(d.fromStringFmt("2011-04-05", nullptr));
  EXPECT_EQ(text(d), "2011-04-05");
  // Fields that the format does not mention start at 1 January, so a year alone yields a valid
  // date.
  ASSERT_TRUE(d.fromStringFmt("1999", "%Y"));  // day of month starts at 1
  EXPECT_EQ(text(d), "1999-01-01");
  // The null word is recognised even though it does not match the format.
  ASSERT_TRUE(d.fromStringFmt("null", "%Y"));
  EXPECT_TRUE(d.isNull());

  d = makeDate(2001, 1, 1);
  EXPECT_FALSE(d.fromStringFmt("March", "%Y-%m-%d"));
  // Seconds whose year does not fit 16 bits are refused, not wrapped.
  EXPECT_FALSE(d.fromStringFmt("99999999999999", "%s"));
  // Checks both refusals above at once: neither may have touched the date.
  EXPECT_EQ(text(d), "2001-01-01");
}

// The default format is shared by the whole process, so the test must leave it as it found it.
TEST(KivDateFormat, SettableDefault) {
  EXPECT_STREQ(getDateFormat(), "%Y-%m-%d");
  setDateFormat("%d.%m.%Y");
  EXPECT_STREQ(getDateFormat(), "%d.%m.%Y");
  EXPECT_STREQ(makeDate(2010, 3, 7).toStringFmt(nullptr).c_str(), "07.03.2010");
  KivDate d;
  EXPECT_TRUE(d.fromStringFmt("08.04.2011", nullptr));
  EXPECT_EQ(text(d), "2011-04-08");
  // A null argument restores the built-in format. Without this call, later tests that pass a null
  // format would read and write the dotted form.
  setDateFormat(nullptr);
  EXPECT_STREQ(getDateFormat(), "%Y-%m-%d");
}

TEST(KivDateBinary, EightRawBytes) {
  OBinStream os;
  KivDate d = makeDate(2010, 3, 7, 10, 20, 30);
  ASSERT_TRUE(d.writeBinary(&os));
  // The year comes first with its low byte leading, 2010 = 0x07DA. Month and day follow as stored,
  // 2 and 6, then the time 10:20:30 and the spare byte.
  const unsigned char expected[8] = {0xDA, 0x07, 0x02, 0x06, 0x0A, 0x14, 0x1E, 0x00};
  ASSERT_EQ(os.length(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<unsigned char>(os[i]), expected[i]) << i;

  // A negative year and a used spare byte must survive as well: the binary form carries raw fields
  // and does not ask for a valid calendar date.
  d.year = -2;
  d.spare = 0x7F;
  OBinStream os2;
  ASSERT_TRUE(d.writeBinary(&os2));
  IBinStream is(os2);
  KivDate back;
  ASSERT_TRUE(back.readBinary(&is));
  EXPECT_EQ(back.year, -2);
  EXPECT_EQ(back.spare, 0x7F);
  EXPECT_EQ(back.second, 30);
}

TEST(KivDateBinary, ShortInputFails) {
  const char bytes[7] = {'\xDA', 0x07, 0x02, 0x06, 0x0A, 0x14, 0x1E};
  // Tries each length from 0 to 7 bytes. The date must stay whole on failure, so readBinary may
  // not store fields while it is still reading.
  for (int n = 0; n < 8; ++n) {
    IBinStream is(bytes, n);
    KivDate d = makeDate(2001, 1, 1);
    EXPECT_FALSE(d.readBinary(&is)) << n;
    EXPECT_EQ(text(d), "2001-01-01") << n;
  }
}

TEST(KivDateVectorText, ToAndFromStrings) {
  KivDateVector v;
  v.append(makeDate(2010, 3, 7));
  // A null element keeps its place as the text "null", so positions in both vectors correspond.
  v.append(KivDate());
  v.append(makeDate(2011, 1, 2, 3, 4, 5));
  KivStringVector s = v.toSVector();
  ASSERT_EQ(s.size(), 3);
  EXPECT_STREQ(s[0].c_str(), "2010-03-07");
  EXPECT_STREQ(s[1].c_str(), "null");
  EXPECT_STREQ(s[2].c_str(), "2011-01-02 03:04:05");

  KivDateVector back;
  ASSERT_TRUE(back.fromSVector(s));
  ASSERT_EQ(back.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(text(back[i]), text(v[i]));
  // A vector without elements gives a null string vector, not an empty one.
  EXPECT_TRUE(KivDateVector().toSVector().isNull());
}

// The result has its full size even on failure. From the bad string on, the elements hold the
// filler 1969-12-31 23:59:59, including the last one, whose own text is valid. A caller must test
// the return value before using the elements.
TEST(KivDateVectorText, StopsAtFirstBadString) {
  KivStringVector s;
  s.append("2010-03-07");
  s.append("2010-02-30");
  s.append("2010-03-09");
  KivDateVector v;
  EXPECT_FALSE(v.fromSVector(s));
  ASSERT_EQ(v.size(), 3);
  EXPECT_EQ(text(v[0]), "2010-03-07");
  EXPECT_EQ(text(v[1]), "1969-12-31 23:59:59");
  EXPECT_EQ(text(v[2]), "1969-12-31 23:59:59");

  KivDateVector empty;
  EXPECT_TRUE(empty.fromSVector(KivStringVector()));
  EXPECT_EQ(empty.size(), 0);
}

TEST(TCDateRecord, PackedForms) {
  TCDate d(7, 3, 2010);
  unsigned int p = d.packTo20Bits();
  // Day takes bits 0 to 4, month bits 5 to 8, and the year counted from 1900 starts at bit 9: 7 +
  // 96 + 110 * 512 = 56423.
  EXPECT_EQ(p, 7u | (3u << 5) | (110u << 9));
  TCDate back;
  ASSERT_TRUE(back.unpack20Bits(p));
  EXPECT_TRUE(back == d);
  EXPECT_FALSE(back.unpack20Bits(3u << 5));             // day 0
  EXPECT_FALSE(back.unpack20Bits(7u | (13u << 5)));     // month 13

  // The gap sits from bit 18 upwards. The year field differs from the 20-bit form: 2010 is stored
  // as 11 here, not 110, so each form must be read by its own unpack method.
  unsigned int g = d.packWithGap(100);
  EXPECT_EQ(g, 7u | (3u << 5) | (11u << 9) | (100u << 18));
  EXPECT_EQ(back.unpackWithGap(g), 100);
  EXPECT_TRUE(back == d);
}

// Months carry into the year in both directions: January 2010 less 25 months is month 2010 * 12 -
// 25 = 24095 counted from 0, which is year 2007, index 11, December.
TEST(TCDateRecord, MonthArithmeticAndOrder) {
  struct Case {
    int month, year, add, month2, year2;
  } cases[] = {{1, 2010, 13, 2, 2011}, {3, 2010, -3, 12, 2009}, {12, 2010, 1, 1, 2011},
               {5, 2010, 0, 5, 2010}, {1, 2010, -25, 12, 2007}};
  for (const Case& c : cases) {
    TCDate d(1, c.month, c.year);
    d.addm(c.add);
    EXPECT_EQ(d.month, c.month2) << c.month << "/" << c.year << " + " << c.add;
    EXPECT_EQ(d.year, c.year2) << c.month << "/" << c.year << " + " << c.add;
  }
  // The earlier date has the larger day, so an order that looked at the day before the month would
  // fail.
  TCDate a(31, 1, 2010), b(1, 2, 2010);
  EXPECT_TRUE(a < b && a <= b && b > a && b >= a && !(a == b));
  EXPECT_TRUE(TCDate::isLeap(2000) && !TCDate::isLeap(2100));
  // Unlike KivDate::monthDays, this takes a month counted from 1 and the year itself.
  EXPECT_EQ(TCDate::daysInMonth(2, 2012), 29);
  EXPECT_EQ(TCDate::daysInMonth(4, 2010), 30);
  EXPECT_GE(TCDate::system().year, 2020);
}

// The method names differ only in case, but the forms differ in kind. toStr writes the month first
// while fromStr reads the day first, so the two do not form a round trip: 7 March is written
// "03/07/2010", which reads as 3 July.
TEST(TCDateRecord, TextForms) {
  char buf[TCDate::textRoom];
  TCDate(7, 3, 2010).toStr(buf);
  EXPECT_STREQ(buf, "03/07/2010");  // month first
  TCDate(5, 1, 2010).tostr(buf);
  EXPECT_STREQ(buf, "5-jan-2010");

  TCDate d;
  ASSERT_TRUE(d.fromStr("07/03/2010"));  // day first
  EXPECT_EQ(d.day, 7);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.year, 2010);
  // fromStr wants two digits for day and month, slashes and a year above 0, and accepts nothing
  // after the year.
  const char* badStr[] = {"31/02/2010", "07-03-2010", "7/3/2010", "07/13/2010",
                          "07/03/0000", "00/03/2010", "07/03/2010x", "0a/03/2010"};
  for (const char* s : badStr) EXPECT_FALSE(TCDate().fromStr(s)) << s;

  ASSERT_TRUE(d.fromstr("5-jan-2010"));
  EXPECT_TRUE(d == TCDate(5, 1, 2010));
  // A two-digit year counts from 1900. 1912 is a leap year, so 29 February passes.
  ASSERT_TRUE(d.fromstr("29-feb-12"));
  EXPECT_TRUE(d == TCDate(29, 2, 1912));
  // Month names must be in lower case, and year 0 is refused although short years are accepted.
  const char* badstr[] = {"30-feb-2010", "5-Jan-2010", "5-jan-0", "0-jan-2010",
                          "5-jan", "5/jan/2010", "32-jan-2010", "5-jan-2010x"};
  for (const char* s : badstr) EXPECT_FALSE(TCDate().fromstr(s)) << s;
}

// A read-only view on foreign bytes has no terminator; both readers must stay
// inside its length (the bytes live in an exact-size heap block, so the
// address sanitizer sees any read past them).
TEST(KivDateText, ReadersStayInsideAView) {
  const char raw[] = "2024-02-29";
  // Ten characters, without the terminator that raw itself has.
  const int n = 10;
  char* block = new char[n];
  std::memcpy(block, raw, n);
  // The flags mark the block as borrowed and read-only, so the string does not own it and the test
  // frees it itself.
  KivString view(new StrData{block, 0, n, n, 0, StrData::BufferBorrowed | StrData::BufferReadOnly});
  KivDate d;
  EXPECT_TRUE(d.fromString(view));
  EXPECT_EQ(text(d), "2024-02-29");
  KivDate f;
  EXPECT_TRUE(f.fromStringFmt(view, "%Y-%m-%d"));
  EXPECT_EQ(text(f), "2024-02-29");
  // Lets go of the view before the block is freed, so that no string is left pointing at dead
  // memory.
  view = KivString();
  delete[] block;
}

}  // namespace kivdate_test
