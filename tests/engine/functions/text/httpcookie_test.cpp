// Tests of the HTTP cookie jar: the first pair is the cookie and later
// parts its attributes, expiry in both date forms and by Max-Age in
// universal time, replacement in place, order of arrival, expired and
// Secure cookies kept but not sent, origins kept apart.
#include "engine/functions/text/httpcookie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/values/kivdate.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace httpcookie_test {

// Seconds since 1970 of a date read as universal time.
long long utcSeconds(const KivDate& d) {
  struct tm tm = {};
  d.to_tm(tm, 0);
  return static_cast<long long>(timegm(&tm));
}

class CookieTest : public testshell::ShellOutputTest {
protected:
  // The cookie map of that name stored for the origin, or null.
  const KivVariantMap* stored(const char* origin, const char* name) {
    S_VAPTAY* p = &sh->vaptay[sh->httpCookiesIndex];
    const KivVariantMap* jar = static_cast<const KivVariantMap*>(p->pt[0]);
    KivVariantMap::ConstIterator e = jar->find(KivString(origin));
    if (e == jar->end() || e.value().type() != KV_Collection) return nullptr;
    const KivVariantVector& list = e.value().collectionRef();
    for (int i = 0; i < list.size(); i++)
      if (list[i].type() == KV_Map && list[i].mapRef().find(KivString("name")).value().toString() == KivString(name))
        return &list[i].mapRef();
    return nullptr;
  }
  static std::string text(const KivVariantMap* m, const char* key) {
    KivVariantMap::ConstIterator e = m->find(KivString(key));
    return e == m->end() ? "<none>" : e.value().toString().c_str();
  }
  static KivDate date(const KivVariantMap* m) { return m->find(KivString("expires")).value().toDate(); }
};

TEST_F(CookieTest, FirstPairIsTheCookie) {
  S_HTTP_COOKIE::addToCookie("sid=42; Path=/app; expires=Wed, 09-Jun-2031 10:18:14 GMT", "h");
  const KivVariantMap* c = stored("h", "sid");
  ASSERT_TRUE(c);
  EXPECT_EQ(text(c, "value"), "42");
  EXPECT_EQ(text(c, "Path"), "/app");
  EXPECT_EQ(date(c).toStringFmt("%Y-%m-%d %H:%M:%S"), KivString("2031-06-09 10:18:14"));
  // Max-Age is an attribute, not the cookie: sid stays, expiring in a minute.
  S_HTTP_COOKIE::addToCookie("t=1; Max-Age=60", "h");
  const KivVariantMap* t = stored("h", "t");
  ASSERT_TRUE(t);
  EXPECT_EQ(stored("h", "Max-Age"), nullptr);
  const long long left = utcSeconds(date(t)) - static_cast<long long>(std::time(nullptr));
  EXPECT_GE(left, 55);
  EXPECT_LE(left, 61);
  // The other date form, read without the locale.
  S_HTTP_COOKIE::addToCookie("u=2; expires=Wed, 09 Jun 2031 10:18:14 GMT", "h");
  EXPECT_EQ(date(stored("h", "u")).toStringFmt("%Y-%m-%d %H:%M:%S"), KivString("2031-06-09 10:18:14"));
  EXPECT_EQ(S_HTTP_COOKIE::cookieFor("h"), "sid=42; t=1; u=2");
}

TEST_F(CookieTest, OrderReplacementExpiryAndOrigins) {
  S_HTTP_COOKIE::addToCookie("a=1", "h");
  S_HTTP_COOKIE::addToCookie("b=2", "h");
  S_HTTP_COOKIE::addToCookie("a=3", "h");
  EXPECT_EQ(S_HTTP_COOKIE::cookieFor("h"), "a=3; b=2");
  // Past, zero-age and Secure cookies stay in the jar unsent.
  S_HTTP_COOKIE::addToCookie("old=1; expires=Thu, 01-Jan-1970 00:00:01 GMT", "h");
  S_HTTP_COOKIE::addToCookie("gone=1; Max-Age=0", "h");
  S_HTTP_COOKIE::addToCookie("key=1; Secure", "h");
  EXPECT_TRUE(stored("h", "old"));
  EXPECT_TRUE(stored("h", "key"));
  EXPECT_EQ(S_HTTP_COOKIE::cookieFor("h"), "a=3; b=2");
  // An expiry without its comma is ignored: the cookie never expires.
  S_HTTP_COOKIE::addToCookie("n=1; expires=Thu 01 Jan", "h");
  EXPECT_EQ(text(stored("h", "n"), "expires"), "<none>");
  EXPECT_EQ(S_HTTP_COOKIE::cookieFor("other"), "");
  EXPECT_EQ(S_HTTP_COOKIE::cookieFor("sub.h"), "");
  // A text without a cookie pair stores nothing.
  S_HTTP_COOKIE::addToCookie("; Path=/", "x");
  S_HTTP_COOKIE::addToCookie("flag", "x");
  // Nor one that would break the request's header lines.
  S_HTTP_COOKIE::addToCookie("c=1\r\nX-Injected: 1", "x");
  EXPECT_EQ(S_HTTP_COOKIE::cookieFor("x"), "");
  EXPECT_NE(sh->vaptay[sh->httpCookiesIndex].flags & VA_MODIFIED, 0u);
}

}  // namespace httpcookie_test
