// The cookie jar in the system collection HTTP.cookies: its map holds one
// map per origin, from cookie name to value. Attributes other than the
// expiry date are not kept.
#include "engine/functions/text/httpcookie.h"

#include <strings.h>  // for strcasecmp
#include <time.h>

#include <cstdio>
#include <cstring>

#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/parray.h"

namespace {

// The jar's map, or null without a shell or collection.
KivVariantMap* cookieJar() {
  if (!sh || sh->httpCookiesIndex < 0 || !sh->vaptay) return nullptr;
  S_VAPTAY* p = &sh->vaptay[sh->httpCookiesIndex];
  if (p->size < 1 || !p->pt || !p->pt[0]) return nullptr;
  return static_cast<KivVariantMap*>(p->pt[0]);
}

std::string trimmedPart(const std::string& s) {
  size_t i = s.find_first_not_of(" \t");
  if (i == std::string::npos) return std::string();
  return s.substr(i, s.find_last_not_of(" \t") - i + 1);
}

// True when the expiry text ("Wdy, 01-Jan-2001 00:00:00 GMT", read after
// its comma and blank as "%d-%b-%Y %H:%M:%S") lies in the past.
bool expired(const std::string& value) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  size_t comma = value.find(", ");
  const char* text = value.c_str() + (comma == std::string::npos ? 0 : comma + 2);
  int day, year, hour, minute, second;
  char month[4] = {0};
  if (sscanf(text, "%d%*[- ]%3s%*[- ]%d %d:%d:%d", &day, month, &year, &hour, &minute,
             &second) != 6)
    return false;
  struct tm t;
  memset(&t, 0, sizeof t);
  t.tm_mon = -1;
  for (int m = 0; m < 12; m++)
    if (!strcasecmp(month, kMonths[m])) t.tm_mon = m;
  if (t.tm_mon < 0) return false;
  t.tm_mday = day;
  t.tm_year = year - 1900;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return timegm(&t) < time(nullptr);
}

}  // namespace

void S_HTTP_COOKIE::addToCookie(const char* text, const char* origin) {
  KivVariantMap* jar = cookieJar();
  if (!jar || !text || !origin) return;
  std::string all = text;
  std::string name, value;
  bool gone = false;
  size_t at = 0;
  for (int k = 0; at <= all.size(); k++) {
    size_t semi = all.find(';', at);
    std::string pair = trimmedPart(all.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
    at = semi == std::string::npos ? all.size() + 1 : semi + 1;
    size_t eq = pair.find('=');
    std::string key = trimmedPart(pair.substr(0, eq));
    std::string v = eq == std::string::npos ? std::string() : trimmedPart(pair.substr(eq + 1));
    if (k == 0) {
      name = key;
      value = v;
    } else if (!strcasecmp(key.c_str(), "expires")) {
      gone = expired(v);
    }
  }
  if (name.empty()) return;
  KivString key(origin);
  KivVariantMap cookies = jar->contains(key) ? (*jar)[key].toMap() : KivVariantMap();
  if (gone) cookies.remove(KivString(name.c_str()));
  else cookies.insert(KivString(name.c_str()), KivVariant(KivString(value.c_str())));
  if (cookies.count()) jar->insert(key, KivVariant(cookies));
  else jar->remove(key);
}

std::string S_HTTP_COOKIE::cookieFor(const char* origin) {
  KivVariantMap* jar = cookieJar();
  if (!jar || !origin || !jar->contains(KivString(origin))) return std::string();
  KivVariantMap cookies = (*jar)[KivString(origin)].toMap();
  std::string header;
  for (KivVariantMap::ConstIterator it = cookies.begin(); it != cookies.end(); ++it) {
    if (!header.empty()) header += "; ";
    header += it.key().c_str();
    header += "=";
    header += it.value().toString().c_str();
  }
  return header;
}
