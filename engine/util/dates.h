// Dates in the engine's own format language ("%DD.%MM.%YY", "%W", "%pm"
// ...): the date record, parsing a format into field codes, expanding the
// codes into text, and the calendar behind week days.
#ifndef VKB_ENGINE_UTIL_DATES_H
#define VKB_ENGINE_UTIL_DATES_H

// Room the Date function gives: code entries and output bytes.
enum { DATE_CODES = 200, DATE_TEXT = 128 };

struct S_DATE {
  unsigned char day;     // 1-31
  unsigned char month;   // 1-12
  int year;              // full year
  unsigned char hour;    // 0-23
  unsigned char minute;
  unsigned char second;
};

// One format item: a field code (22: the literal character).
struct S_DATECODE {
  int code;
  char c;
};

// Parses format into at most `room` entries; *count receives their number.
// An unknown "%" sequence ends the format.
void parse_date_format(S_DATECODE* codes, int* count, const char* format, int room = DATE_CODES);
// Expands the entries into out, which holds `size` bytes (text cut there,
// always ended by a NUL).
void date_to_string(S_DATE date, char* out, const S_DATECODE* codes, int count,
                    int size = DATE_TEXT);

int month_days(int month, int year);
int days_up_to_date(int year, int month, int day);
int day_of_the_week(S_DATE date);
int day_of_the_year(S_DATE date);

#endif
