// Dates in the engine's own format language: parsing a format into field
// codes, expanding them into a bounded buffer, and the calendar count
// (day 0 is a Sunday; years from 1901 on are counted from 1900).
#include "engine/util/dates.h"

#include <time.h>  // for tzset, tzname, daylight

#include <cstdio>
#include <cstring>

namespace {

enum { CODE_LITERAL = 22 };

// Entries 0 and 13 are empty, so these two month numbers index safely and print nothing;
// date_to_string sends anything larger to entry 0.
const char* const kMonthShort[] = {"", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                                   "Aug", "Sep", "Oct", "Nov", "Dec", ""};
const char* const kMonthLong[] = {"", "January", "February", "March", "April",
                                  "May", "June", "July", "August", "September",
                                  "October", "November", "December", ""};
const char* const kDayLong[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};
const char* const kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The codes of a "%" letter: single, and doubled (-1: no doubled form).
struct S_DATELETTER {
  char letter;
  int single, doubled;
};
// A letter with -1 has no doubled form, so "%WW" is the weekday name followed by a plain W.
const S_DATELETTER kLetters[] = {
    {'D', 0, 1},   {'M', 2, 3},   {'m', 4, 5},   {'Y', 6, 7},   {'y', 8, -1},
    {'W', 10, -1}, {'w', 11, -1}, {'H', 13, 12}, {'h', 15, 14}, {'U', 18, 17},
    {'S', 20, 19}, {'Z', 21, -1}, {'z', 21, -1}};

// The output with its bound: text past the last byte is dropped.
struct S_DATEOUT {
  char* out;
  int size;
  int pos;
  // Writes text at pos, then moves on by its length, or by advance when that is not negative. pos
  // never passes size - 1, which keeps a byte free for the final NUL.
  void put(const char* text, int advance) {
    int n = static_cast<int>(strlen(text));
    for (int i = 0; i < n && pos + i < size - 1; i++) out[pos + i] = text[i];
    pos += advance < 0 ? n : advance;
    if (pos > size - 1) pos = size - 1;
  }
};

void putPlain(S_DATEOUT* o, long long value) {
  char t[24];
  snprintf(t, sizeof t, "%lld", value);
  o->put(t, -1);
}

// "%2d" with a leading blank as 0; three digits still advance by two.
void putTwo(S_DATEOUT* o, int value) {
  // 7 becomes " 7" and then "07". For 123 all three digits are written but pos moves by two, so
  // the next item or the final NUL overwrites the 3.
  char t[16];
  snprintf(t, sizeof t, "%2d", value);
  if (t[0] == ' ') t[0] = '0';
  o->put(t, 2);
}

// Midnight is 12 for "%hh" but stays 0 for "%h"; 15 gives 3 in both.
int hour12(int h, bool zeroAsTwelve) {
  if (h > 12) return h - 12;
  return h == 0 && zeroAsTwelve ? 12 : h;
}

// The century is rounded down for negative years too, so the result stays within 0 to 99: 2024
// gives 24, and -5 gives -5 + 100 = 95.
int yearInCentury(int year) {
  int century = year >= 0 ? year / 100 : -((-year + 99) / 100);
  return year - 100 * century;
}

}  // namespace

// Entries parsed before an unknown sequence are kept and counted. A null format gives a count of
// 0.
void parse_date_format(S_DATECODE* codes, int* count, const char* format, int room) {
  int n = 0;
  for (const char* p = format; p && *p && n < room;) {
    if (*p != '%') {
      codes[n++] = {CODE_LITERAL, *p++};
      continue;
    }
    // A "%" at the very end makes this the NUL, which matches no letter and ends the parse before
    // p[2] is read.
    char l = p[1];
    if (l == 'p') {
      if (p[2] != 'm') break;
      codes[n++] = {16, 0};
      p += 3;
      continue;
    }
    const S_DATELETTER* found = nullptr;
    for (const S_DATELETTER& d : kLetters)
      if (d.letter == l) found = &d;
    if (!found) break;
    // "%DD" takes three characters and gives code 1; "%D" takes two and gives code 0.
    if (found->doubled >= 0 && p[2] == l) {
      codes[n++] = {found->doubled, 0};
      p += 3;
    } else {
      codes[n++] = {found->single, 0};
      p += 2;
    }
  }
  *count = n;
}

void date_to_string(S_DATE d, char* out, const S_DATECODE* codes, int count, int size) {
  if (!out || size <= 0) return;
  S_DATEOUT o = {out, size, 0};
  // Guards the name tables only; the numeric codes 2 and 3 print the month as it is.
  int month = d.month <= 13 ? d.month : 0;
  for (int i = 0; i < count; i++) {
    switch (codes[i].code) {
      case 0: putPlain(&o, d.day); break;
      case 1: putTwo(&o, d.day); break;
      case 2: putPlain(&o, d.month); break;
      case 3: putTwo(&o, d.month); break;
      case 4: o.put(kMonthShort[month], -1); break;
      case 5: o.put(kMonthLong[month], -1); break;
      case 6: putPlain(&o, d.year); break;
      case 7: case 8: case 9: putTwo(&o, yearInCentury(d.year)); break;
      // The remainder of a negative day count is negative in C++; adding 7 and reducing again
      // keeps the index within 0 to 6.
      case 10: o.put(kDayLong[((days_up_to_date(d.year, d.month, d.day) % 7) + 7) % 7], -1); break;
      case 11: o.put(kDayShort[((days_up_to_date(d.year, d.month, d.day) % 7) + 7) % 7], -1); break;
      case 12: putTwo(&o, d.hour); break;
      case 13: putPlain(&o, d.hour); break;
      case 14: putTwo(&o, hour12(d.hour, true)); break;
      case 15: putPlain(&o, hour12(d.hour, false)); break;
      case 16: o.put(d.hour < 12 ? "am" : "pm", -1); break;
      case 17: putTwo(&o, d.minute); break;
      case 18: putPlain(&o, d.minute); break;
      case 19: putTwo(&o, d.second); break;
      case 20: putPlain(&o, d.second); break;
      case 21:
        // tzset fills tzname and daylight from the environment, so it has to run before they are
        // read.
        tzset();
        o.put(tzname[daylight ? 1 : 0], -1);
        break;
      case CODE_LITERAL: {
        char t[2] = {codes[i].c, 0};
        o.put(t, -1);
        break;
      }
      default: break;  // codes above 22 are skipped
    }
  }
  out[o.pos] = 0;
}

int month_days(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // 2000 is a leap year although divisible by 100. It also arrives as 100, because days_up_to_date
  // passes years counted from 1900.
  if (month == 2 && (year == 2000 || year == 100 || (year % 4 == 0 && year % 100 != 0)))
    return 29;
  return kDays[month - 1];
}

int days_up_to_date(int year, int month, int day) {
  int y = year >= 1901 ? year - 1900 : year;
  int q = y / 4;
  int r = y - 4 * q;
  // The extra day outside leap years is the 29 February of year 0; in a leap year month_days adds
  // its own. 1 January 2024: y = 124, q = 31, 1461 * 31 = 45291, remainder 1 by 7, a Monday.
  int days = r == 0 ? 1461 * q : 365 * y + q + 1;
  for (int i = 1; i < month && i <= 12; i++) days += month_days(i, y);
  return days + day - 1;
}

int day_of_the_week(S_DATE d) { return ((days_up_to_date(d.year, d.month, d.day) % 7) + 7) % 7; }

// 1 is the first of January; 1 March 2024 gives 31 + 29 + 1 = 61.
int day_of_the_year(S_DATE d) {
  int days = 0;
  for (int i = 1; i < d.month && i <= 12; i++) days += month_days(i, d.year);
  return days + d.day;
}
