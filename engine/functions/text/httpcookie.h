// The cookie jar of the HTTP client, kept in the shell's system collection
// HTTP.cookies: one map of cookie names to values per origin ("host" or
// "host:port").
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_HTTPCOOKIE_H
#define VKB_ENGINE_FUNCTIONS_TEXT_HTTPCOOKIE_H

#include <string>

struct S_HTTP_COOKIE {
  // Stores the cookie of one Set-Cookie value for the origin; a cookie
  // whose expiry date has passed is removed instead.
  static void addToCookie(const char* text, const char* origin);
  // The Cookie header value for the origin ("a=1; b=2"), or "" for none.
  static std::string cookieFor(const char* origin);
};

#endif
