// The cookie jar in the system collection HTTP.cookies: per origin a
// collection of cookie maps in the order they first arrived, each with its
// name, value, path (under the attribute name as the server wrote it),
// expiry date (universal time) and secure mark. Expired cookies stay in
// the jar and are not sent.
#include "engine/functions/text/httpcookie.h"

#include <strings.h>  // strncasecmp

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/values/kivdate.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/parray.h"

namespace httpcookie {

const char* const kName = "name";
const char* const kValue = "value";
const char* const kExpires = "expires";
const char* const kSecure = "secure";

S_VAPTAY* jarVariable() {
  if (!sh || sh->httpCookiesIndex < 0 || !sh->vaptay) return nullptr;
  S_VAPTAY* p = &sh->vaptay[sh->httpCookiesIndex];
  if (p->size < 1 || !p->pt || !p->pt[0]) return nullptr;
  return p;
}

KivVariantMap* cookieJar() {
  S_VAPTAY* p = jarVariable();
  return p ? static_cast<KivVariantMap*>(p->pt[0]) : nullptr;
}

std::string trimmed(const std::string& s) {
  const size_t i = s.find_first_not_of(" \t");
  if (i == std::string::npos) return std::string();
  return s.substr(i, s.find_last_not_of(" \t") - i + 1);
}

bool same(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

// The month of an English abbreviation, whatever the locale; -1 for none.
int monthOf(const char* m) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  for (int k = 0; k < 12; k++)
    if (strncasecmp(m, kMonths[k], 3) == 0) return k;
  return -1;
}

// An expiry text "Wdy, DD-Mon-YYYY hh:mm:ss GMT" or "Wdy, DD Mon YYYY
// hh:mm:ss GMT", read after its first ", " as universal time.
bool expiryDate(const std::string& value, time_t* t) {
  const size_t comma = value.find(", ");
  if (comma == std::string::npos) return false;
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char month[4] = {0};
  if (std::sscanf(value.c_str() + comma + 2, "%2d%*[- ]%3[A-Za-z]%*[- ]%4d %2d:%2d:%2d", &day, month, &year, &hour,
                  &minute, &second) != 6)
    return false;
  struct tm tm;
  std::memset(&tm, 0, sizeof tm);
  tm.tm_mon = monthOf(month);
  if (tm.tm_mon < 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
  tm.tm_mday = day;
  tm.tm_year = year - 1900;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  *t = timegm(&tm);
  return true;
}

// Seconds of a Max-Age attribute: digits with an optional minus sign.
bool maxAge(const std::string& value, long long* seconds) {
  const char* p = value.c_str();
  char* end = nullptr;
  const long long v = std::strtoll(p, &end, 10);
  if (end == p || *end) return false;
  *seconds = v;
  return true;
}

// The cookie of one Set-Cookie value: its first pair is the cookie, the
// later parts its attributes. False when the text holds no cookie pair
// or a control character.
bool parsed(const std::string& all, KivVariantMap* cookie) {
  // Control characters would go back out inside the Cookie header line.
  for (unsigned char ch : all)
    if ((ch < 0x20 && ch != '\t') || ch == 0x7f) return false;
  bool first = true, hasAge = false, hasExpiry = false;
  long long age = 0;
  time_t expiry = 0;
  size_t at = 0;
  while (at <= all.size()) {
    const size_t semi = all.find(';', at);
    const std::string part = trimmed(all.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
    at = semi == std::string::npos ? all.size() + 1 : semi + 1;
    const size_t eq = part.find('=');
    const std::string key = trimmed(part.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : trimmed(part.substr(eq + 1));
    if (first) {
      if (eq == std::string::npos || key.empty()) return false;
      cookie->insert(KivString(kName), KivVariant(KivString(key.c_str())));
      cookie->insert(KivString(kValue), KivVariant(KivString(value.c_str())));
      first = false;
    } else if (same(key, "secure")) {
      cookie->insert(KivString(kSecure), KivVariant(true));
    } else if (same(key, "path")) {
      cookie->insert(KivString(key.c_str()), KivVariant(KivString(value.c_str())));
    } else if (same(key, "expires")) {
      hasExpiry = expiryDate(value, &expiry) || hasExpiry;
    } else if (same(key, "max-age")) {
      hasAge = maxAge(value, &age) || hasAge;
    }
  }
  // Max-Age outranks Expires; either gives a date in universal time. An
  // age of zero or less has already run out.
  if (hasAge) expiry = age > 0 ? std::time(nullptr) + static_cast<time_t>(age) : 0;
  if (hasAge || hasExpiry) cookie->insert(KivString(kExpires), KivVariant(KivDate(expiry)));
  return true;
}

// The entry key of a map that contains it.
KivVariant entryOf(const KivVariantMap& m, const char* key) { return m.find(KivString(key)).value(); }

bool beforeNow(const KivDate& d) {
  const KivDate now(std::time(nullptr));
  const int a[6] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
  const int b[6] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
  for (int k = 0; k < 6; k++)
    if (a[k] != b[k]) return a[k] < b[k];
  return false;
}

// A cookie to send: a name and a value, not expired, not Secure (the
// client speaks plain http only).
bool sendable(const KivVariant& v) {
  if (v.type() != KV_Map) return false;
  const KivVariantMap& c = v.mapRef();
  if (!c.contains(KivString(kName)) || !c.contains(KivString(kValue))) return false;
  if (c.contains(KivString(kSecure))) return false;
  if (!c.contains(KivString(kExpires))) return true;
  const KivVariant e = entryOf(c, kExpires);
  return e.type() == KV_Date && !beforeNow(e.toDate());
}

}  // namespace httpcookie

void S_HTTP_COOKIE::addToCookie(const char* text, const char* origin) {
  using namespace httpcookie;
  KivVariantMap* jar = cookieJar();
  if (!jar || !text || !origin) return;
  KivVariantMap cookie;
  if (!parsed(text, &cookie)) return;
  const KivString key(origin);
  if (!jar->contains(key) || (*jar)[key].isNull()) jar->insert(key, KivVariant(KivVariantVector()));
  KivVariant& entry = (*jar)[key];
  if (entry.type() == KV_Collection) {
    KivVariantVector& list = entry.collectionRef();
    const KivVariant name = entryOf(cookie, kName);
    bool replaced = false;
    for (int i = 0; i < list.size() && !replaced; i++) {
      KivVariant& old = list.r(i);
      if (old.type() != KV_Map || !old.mapRef().contains(KivString(kName))) continue;
      if (entryOf(old.mapRef(), kName).compareTo(name) == 0) {
        old = KivVariant(cookie);
        replaced = true;
      }
    }
    if (!replaced) list.append(KivVariant(cookie));
  }
  jarVariable()->flags |= VA_MODIFIED;
}

std::string S_HTTP_COOKIE::cookieFor(const char* origin) {
  using namespace httpcookie;
  KivVariantMap* jar = cookieJar();
  if (!jar || !origin || !jar->contains(KivString(origin))) return std::string();
  const KivVariant& entry = (*jar)[KivString(origin)];
  if (entry.type() != KV_Collection) return std::string();
  std::string header;
  const KivVariantVector& list = entry.collectionRef();
  for (int i = 0; i < list.size(); i++) {
    if (!sendable(list[i])) continue;
    const KivVariantMap& c = list[i].mapRef();
    if (!header.empty()) header += "; ";
    header += entryOf(c, kName).toString().c_str();
    header += "=";
    header += entryOf(c, kValue).toString().c_str();
  }
  return header;
}
