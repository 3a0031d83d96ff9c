// The cookie jar of the HTTP client, kept in the shell's system collection
// HTTP.cookies: per origin ("host" or "host:port") the cookies in order of
// first arrival, with their paths, expiry dates and secure marks.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_HTTPCOOKIE_H
#define VKB_ENGINE_FUNCTIONS_TEXT_HTTPCOOKIE_H

#include <string>

struct S_HTTP_COOKIE {
  // Stores the cookie of one Set-Cookie value for the origin: its first
  // pair is the cookie, later parts attributes (Path, Expires, Max-Age,
  // Secure). A cookie of the same name is replaced in place.
  static void addToCookie(const char* text, const char* origin);
  // The Cookie header value for the origin ("a=1; b=2"), or "" for none:
  // expired and Secure cookies are not sent.
  static std::string cookieFor(const char* origin);
};

#endif
