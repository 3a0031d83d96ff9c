// Dates: KivDate, the 8-byte calendar record (fields, not a time count) with
// its text forms, shifting by calendar parts and fixed binary form; its
// vector KivDateVector; the compact day-month-year record TCDate; and the
// process-wide date format used when no explicit format is given.
#ifndef VKB_BASE_VALUES_KIVDATE_H
#define VKB_BASE_VALUES_KIVDATE_H

#include <cstdint>  // for int16_t, uint8_t
#include <ctime>    // for time_t, struct tm

#include "base/values/gvector.h"

class KivString;
class OBinStream;
class IBinStream;
class KivStringVector;

// The strftime/strptime format of dates formatted or parsed without one.
// Within the engine it is the shell's TOOLS.dateFormat; the base library
// alone answers baseDateFormat: "%Y-%m-%d" until setDateFormat changes it.
// The text stays valid until the setting or the base format changes; a
// null format restores the default.
const char* getDateFormat();
const char* baseDateFormat();
void setDateFormat(const char* format);

class KivDate {
public:
  // The field that add shifts.
  enum Part { Second = 0, Minute = 1, Hour = 2, Day = 3, Month = 4, Year = 5 };

  int16_t year;    // calendar year; 0 with month and day 0: no date
  uint8_t month;   // 0 to 11
  uint8_t day;     // day of the month minus 1
  uint8_t hour;    // 0 to 23
  uint8_t minute;  // 0 to 59
  uint8_t second;  // 0 to 59
  uint8_t spare;   // 0 when made here; carried by conversions and binary reads

  static const KivString nullString;  // "null"
  static constexpr uint32_t dateTimeLen = 19;  // length of the full text "YYYY-MM-DD hh:mm:ss"

  // The null date: every field 0.
  KivDate() : year(0), month(0), day(0), hour(0), minute(0), second(0), spare(0) {}
  // The instant in universal time; the null date when its year does not fit.
  explicit KivDate(time_t secondsSince1970);

  static KivDate system();  // current local time

  bool isNull() const {
    return year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0;
  }

  // Broken-down time; tm_year is year + yearOffset - 1900.
  void from_tm(const struct tm* t, int yearOffset);
  void to_tm(struct tm& t, int yearOffset) const;
  time_t to_time_t() const;  // fields read as local time, daylight saving off
  void add(int n, int part);

  static bool leapYear(int year);
  static int monthDays(bool leap, int month);

  KivString toString() const;
  bool fromString(const KivString& text);
  KivString toStringFmt(const char* format) const;
  bool fromStringFmt(const KivString& text, const char* format);

  bool writeBinary(OBinStream* s) const;
  bool readBinary(IBinStream* s);
};

class KivDateVector : public GVector<KivDate> {
public:
  KivDateVector() {}
  explicit KivDateVector(int n) : GVector<KivDate>(n) {}
  KivDateVector(const GVector<KivDate>& v) : GVector<KivDate>(v) {}

  KivStringVector toSVector() const;
  bool fromSVector(const KivStringVector& strings);
};

// Day (1-31), month (1-12) and year; no caller in the system relies on it.
class TCDate {
public:
  uint8_t day;
  uint8_t month;
  uint16_t year;

  static const char* const Months[12];  // "jan" ... "dec"

  TCDate() : day(0), month(0), year(0) {}
  TCDate(int d, int m, int y) { copy(d, m, y); }
  void copy(int d, int m, int y);

  unsigned int packTo20Bits() const;
  bool unpack20Bits(unsigned int packed);
  unsigned int packWithGap(int gap) const;
  int unpackWithGap(unsigned int packed);

  void addm(int months);
  static bool isLeap(int year);
  static int daysInMonth(int month, int year);

  bool operator==(const TCDate& o) const { return key() == o.key(); }
  bool operator<(const TCDate& o) const { return key() < o.key(); }
  bool operator<=(const TCDate& o) const { return key() <= o.key(); }
  bool operator>(const TCDate& o) const { return key() > o.key(); }
  bool operator>=(const TCDate& o) const { return key() >= o.key(); }

  static TCDate system();  // today's local date

  // Both writers need a buffer of at least textRoom bytes.
  static constexpr int textRoom = 16;
  void toStr(char* buffer) const;    // MM/DD/YYYY, month first
  bool fromStr(const char* text);    // DD/MM/YYYY, day first
  void tostr(char* buffer) const;    // 5-jan-2010
  bool fromstr(const char* text);

private:
  uint32_t key() const { return (uint32_t(year) << 16) | (uint32_t(month) << 8) | day; }
};

#endif
