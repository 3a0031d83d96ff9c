// Dates: KivDate text forms ("YYYY-MM-DD hh:mm:ss" and strftime formats),
// calendar shifting through mktime, the raw 8-byte binary form, the string
// conversions of KivDateVector, the compact TCDate and the date-format global.
#include "base/values/kivdate.h"

#include <cctype>   // for isspace, isdigit
#include <climits>  // for INT_MAX, INT_MIN
#include <cstdio>   // for snprintf
#include <cstring>  // for strlen, memcmp, memchr, memcpy
#include <string>   // for the terminated copy of strptime's input
#include <vector>   // for the strftime buffer

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"

// ==== the date format ====

namespace {

const char kDefaultDateFormat[] = "%Y-%m-%d";

KivString& dateFormatText() {
  static KivString text(kDefaultDateFormat);
  return text;
}

}  // namespace

const char* baseDateFormat() { return dateFormatText().c_str(); }

// The engine reads its date-format setting instead (engine/shell/interp/environ.cpp).
__attribute__((weak)) const char* getDateFormat() { return baseDateFormat(); }

void setDateFormat(const char* format) {
  dateFormatText() = KivString(format ? format : kDefaultDateFormat);
}

// ==== KivDate ====

static_assert(sizeof(KivDate) == 8, "KivDate is the 8-byte calendar record");

const KivString KivDate::nullString("null");

namespace {

constexpr int kMaxDateText = 19;  // "YYYY-MM-DD hh:mm:ss"
constexpr int kBinarySize = 8;

// A broken-down year (tm_year + 1900) that the int16 year field holds.
bool yearFits(long long year) { return year >= INT16_MIN && year <= INT16_MAX; }

// One "%d" conversion as sscanf does it: white space skipped, an optional
// sign, at least one digit. Values beyond the int range saturate so that
// the field checks refuse them instead of seeing a wrapped number.
bool scanInt(const char*& p, long long& v) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    if (v <= INT_MAX) v = v * 10 + (*p - '0');
  }
  if (negative) v = -v;
  return true;
}

// "%d<sep>%d<sep>%d" with nothing but white space after the third number,
// as a scan of "%d<sep>%d<sep>%d%s" converting exactly three items.
bool scanTriple(const char* p, char sep, long long out[3]) {
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && *p++ != sep) return false;
    if (!scanInt(p, out[i])) return false;
  }
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  return *p == 0;
}

bool inRange(long long v, long long low, long long high) { return v >= low && v <= high; }

}  // namespace

KivDate::KivDate(time_t secondsSince1970) : KivDate() {
  struct tm t;
  if (!gmtime_r(&secondsSince1970, &t)) return;
  if (!yearFits(static_cast<long long>(t.tm_year) + 1900)) return;
  from_tm(&t, 0);
}

KivDate KivDate::system() {
  time_t now = time(nullptr);
  struct tm t;
  KivDate date;
  if (!localtime_r(&now, &t)) return date;
  date.from_tm(&t, 0);
  if (date.second > 59) date.second = 59;  // a leap second
  return date;
}

void KivDate::from_tm(const struct tm* t, int yearOffset) {
  if (!t) return;
  second = static_cast<uint8_t>(t->tm_sec);
  minute = static_cast<uint8_t>(t->tm_min);
  hour = static_cast<uint8_t>(t->tm_hour);
  day = static_cast<uint8_t>(t->tm_mday - 1);
  month = static_cast<uint8_t>(t->tm_mon);
  year = static_cast<int16_t>(t->tm_year + 1900 - yearOffset);
}

void KivDate::to_tm(struct tm& t, int yearOffset) const {
  std::memset(&t, 0, sizeof t);
  t.tm_sec = second;
  t.tm_min = minute;
  t.tm_hour = hour;
  t.tm_mday = day + 1;
  t.tm_mon = month;
  t.tm_year = year + yearOffset - 1900;
}

time_t KivDate::to_time_t() const {
  struct tm t;
  to_tm(t, 0);
  return mktime(&t);
}

void KivDate::add(int n, int part) {
  struct tm t;
  to_tm(t, 0);
  int* field = nullptr;
  switch (part) {
    case Second: field = &t.tm_sec; break;
    case Minute: field = &t.tm_min; break;
    case Hour: field = &t.tm_hour; break;
    case Day: field = &t.tm_mday; break;
    case Month: field = &t.tm_mon; break;
    case Year: field = &t.tm_year; break;
    default: break;
  }
  if (field) {
    long long sum = static_cast<long long>(*field) + n;
    if (sum < INT_MIN || sum > INT_MAX) return;
    *field = static_cast<int>(sum);
  }
  mktime(&t);
  // A result whose year the record cannot hold would read back as another date.
  if (!yearFits(static_cast<long long>(t.tm_year) + 1900)) return;
  from_tm(&t, 0);
}

bool KivDate::leapYear(int y) { return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0); }

int KivDate::monthDays(bool leap, int m) {
  if (m == 3 || m == 5 || m == 8 || m == 10) return 30;
  if (m == 1) return leap ? 29 : 28;
  return 31;
}

KivString KivDate::toString() const {
  if (isNull()) return nullString;
  char text[64];
  int n;
  if (year == 0 && month == 0 && day == 0)
    n = std::snprintf(text, sizeof text, "0000-00-00");
  else
    n = std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month + 1, day + 1);
  if (hour != 0 || minute != 0 || second != 0)
    std::snprintf(text + n, sizeof text - n, " %02d:%02d:%02d", hour, minute, second);
  return KivString(text);
}

// Every number is range-checked before it is stored, so a field too wide
// for its byte is refused instead of wrapping into a different valid date.
bool KivDate::fromString(const KivString& text) {
  // Only the string's own bytes are read: a view on foreign bytes carries
  // no terminator.
  const char* s = text.c_str();
  int len = text.length();
  if (len == 4 && std::memcmp(s, "null", 4) == 0) {
    year = 0;
    month = day = hour = minute = second = 0;
    return true;
  }
  if (len > kMaxDateText || std::memchr(s, 0, static_cast<size_t>(len))) return false;

  char datePart[kMaxDateText + 1];
  std::memcpy(datePart, s, static_cast<size_t>(len));
  datePart[len] = 0;
  const char* timePart = nullptr;
  if (char* space = std::strchr(datePart, ' ')) {
    *space = 0;
    timePart = space + 1;
  }

  long long ymd[3];
  long long hms[3] = {0, 0, 0};
  if (!scanTriple(datePart, '-', ymd)) return false;
  if (timePart && !scanTriple(timePart, ':', hms)) return false;

  if (!yearFits(ymd[0]) || !inRange(ymd[1], 1, 12)) return false;
  int y = static_cast<int>(ymd[0]);
  int m = static_cast<int>(ymd[1]) - 1;
  if (!inRange(ymd[2], 1, monthDays(leapYear(y), m))) return false;
  if (!inRange(hms[0], 0, 23) || !inRange(hms[1], 0, 59) || !inRange(hms[2], 0, 59)) return false;

  year = static_cast<int16_t>(y);
  month = static_cast<uint8_t>(m);
  day = static_cast<uint8_t>(ymd[2] - 1);
  hour = static_cast<uint8_t>(hms[0]);
  minute = static_cast<uint8_t>(hms[1]);
  second = static_cast<uint8_t>(hms[2]);
  return true;
}

KivString KivDate::toStringFmt(const char* format) const {
  if (isNull()) return nullString;
  if (!format) format = getDateFormat();
  size_t room = 4 * std::strlen(format);
  if (room == 0) return KivString("");
  std::vector<char> buffer(room);
  struct tm t;
  to_tm(t, 0);
  size_t n = strftime(buffer.data(), room, format, &t);
  if (n == 0) return KivString("");
  return KivString(buffer.data(), static_cast<int>(n));
}

bool KivDate::fromStringFmt(const KivString& text, const char* format) {
  if (text.length() == 4 && std::memcmp(text.c_str(), "null", 4) == 0) {
    year = 0;
    month = day = hour = minute = second = 0;
    return true;
  }
  if (!format) format = getDateFormat();
  // strptime needs a terminated text; a view on foreign bytes has none.
  std::string terminated(text.c_str(), static_cast<size_t>(text.length()));
  struct tm t;
  std::memset(&t, 0, sizeof t);
  t.tm_mday = 1;
  if (!strptime(terminated.c_str(), format, &t)) return false;
  // Conversions such as %s can give a year that the int16 field would wrap.
  if (!yearFits(static_cast<long long>(t.tm_year) + 1900)) return false;
  from_tm(&t, 0);
  return true;
}

bool KivDate::writeBinary(OBinStream* s) const {
  unsigned char tail[6] = {month, day, hour, minute, second, spare};
  return s->write2(year) && s->writeBytes(6, reinterpret_cast<const char*>(tail));
}

bool KivDate::readBinary(IBinStream* s) {
  unsigned char b[kBinarySize];
  if (s->sgetn(reinterpret_cast<char*>(b), kBinarySize) != kBinarySize) return false;
  year = static_cast<int16_t>(b[0] | (b[1] << 8));
  month = b[2];
  day = b[3];
  hour = b[4];
  minute = b[5];
  second = b[6];
  spare = b[7];
  return true;
}

// ==== KivDateVector ====

KivStringVector KivDateVector::toSVector() const {
  KivStringVector strings;
  if (isNull()) return strings;
  strings.uResize(size());
  for (int i = 0; i < size(); ++i) strings.setAt(i, (*this)[i].toString());
  return strings;
}

bool KivDateVector::fromSVector(const KivStringVector& strings) {
  // The instant one second before the epoch marks elements not yet parsed.
  uResize(strings.size(), KivDate(static_cast<time_t>(-1)));
  for (int i = 0; i < strings.size(); ++i) {
    KivDate date;
    if (!date.fromString(strings[i])) return false;
    setAt(i, date);
  }
  return true;
}

// ==== TCDate ====

const char* const TCDate::Months[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};

void TCDate::copy(int d, int m, int y) {
  day = static_cast<uint8_t>(d);
  month = static_cast<uint8_t>(m);
  year = static_cast<uint16_t>(y);
}

unsigned int TCDate::packTo20Bits() const {
  unsigned int y = static_cast<unsigned int>(year - 1900) & 0x7FFu;
  return (day & 0x1Fu) | ((month & 0xFu) << 5) | (y << 9);
}

bool TCDate::unpack20Bits(unsigned int packed) {
  day = packed & 0x1Fu;
  month = (packed >> 5) & 0xFu;
  year = static_cast<uint16_t>(((packed >> 9) & 0x7FFu) + 1900);
  return day != 0 && month != 0 && month < 13;
}

unsigned int TCDate::packWithGap(int gap) const {
  unsigned int y = static_cast<unsigned int>(year - 1999) & 0x1FFu;
  return (day & 0x1Fu) | ((month & 0xFu) << 5) | (y << 9) |
         ((static_cast<unsigned int>(gap) & 0x7Fu) << 18);
}

int TCDate::unpackWithGap(unsigned int packed) {
  day = packed & 0x1Fu;
  month = (packed >> 5) & 0xFu;
  year = static_cast<uint16_t>(((packed >> 9) & 0x1FFu) + 1999);
  return static_cast<int>((packed >> 18) & 0x7Fu);
}

void TCDate::addm(int months) {
  // Month counted from 0 so that the carry is a floor division.
  long long total = static_cast<long long>(year) * 12 + (month - 1) + months;
  long long y = total >= 0 ? total / 12 : (total - 11) / 12;
  year = static_cast<uint16_t>(y);
  month = static_cast<uint8_t>(total - y * 12 + 1);
}

bool TCDate::isLeap(int y) { return KivDate::leapYear(y); }

int TCDate::daysInMonth(int m, int y) { return KivDate::monthDays(isLeap(y), m - 1); }

TCDate TCDate::system() {
  time_t now = time(nullptr);
  struct tm t;
  if (!localtime_r(&now, &t)) return TCDate();
  return TCDate(t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
}

void TCDate::toStr(char* buffer) const {
  std::snprintf(buffer, textRoom, "%02d/%02d/%04d", month, day, year);
}

namespace {

// n decimal digits at p, or -1 when one of them is not a digit.
int fixedDigits(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(p[i]))) return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}

}  // namespace

bool TCDate::fromStr(const char* text) {
  if (!text || std::strlen(text) != 10 || text[2] != '/' || text[5] != '/') return false;
  int d = fixedDigits(text, 2);
  int m = fixedDigits(text + 3, 2);
  int y = fixedDigits(text + 6, 4);
  if (d < 1 || d > 31 || m < 1 || m > 12 || y <= 0) return false;
  copy(d, m, y);
  return d <= daysInMonth(m, y);
}

void TCDate::tostr(char* buffer) const {
  const char* name = month >= 1 && month <= 12 ? Months[month - 1] : "???";
  std::snprintf(buffer, textRoom, "%d-%s-%d", day, name, year);
}

bool TCDate::fromstr(const char* text) {
  if (!text) return false;
  const char* p = text;
  int d = 0, digits = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)) && digits < 3; ++p, ++digits)
    d = d * 10 + (*p - '0');
  if (digits == 0 || *p++ != '-') return false;
  int m = 0;
  while (m < 12 && std::strncmp(p, Months[m], 3) != 0) ++m;
  if (m == 12 || p[3] != '-') return false;
  p += 4;
  int y = 0;
  digits = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)) && digits < 6; ++p, ++digits)
    y = y * 10 + (*p - '0');
  if (digits == 0 || *p != 0) return false;
  if (d < 1 || d > 31 || y == 0 || y > 65535) return false;
  if (y < 100) y += 1900;
  copy(d, m + 1, y);
  return d <= daysInMonth(m + 1, y);
}
