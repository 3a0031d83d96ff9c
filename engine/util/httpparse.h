// Readers of HTTP responses, without sockets: the response header (status,
// length, chunked transfer, location, cookies; names without regard to
// case), the chunked body decoder, the proxy setting and Base64 for Basic
// credentials. Every number is read with overflow checks.
#ifndef VKB_ENGINE_UTIL_HTTPPARSE_H
#define VKB_ENGINE_UTIL_HTTPPARSE_H

#include <string>
#include <vector>

// The header may not grow beyond this.
enum { HTTP_HEADER_LIMIT = 64 * 1024 };

struct S_HTTPHEAD {
  int status = 0;
  long long contentLength = -1;  // -1: none given
  int chunked = 0;
  std::string location;
  std::string proxyAuthenticate;
  std::vector<std::string> cookies;  // the values of Set-Cookie lines
};

// Parses the header text once its empty line has arrived: the length of
// the header with its empty line (the body starts there); 0 while the
// empty line is missing; -1 for a bad header (no "HTTP/" status line with
// a three-digit code, a bad Content-Length, a header over the limit).
long long httpParseHead(const char* text, long long n, S_HTTPHEAD* head);

// The older form: status, content length (0 when absent) and cookies
// appended; the first body byte, or null while incomplete or bad.
const char* parse_http_response(const char* text, long long n, int* status,
                                long long* contentLength, std::vector<std::string>* cookies);

// The chunked decoder's state.
struct S_HTTPCHUNK {
  int state = 0;
  long long left = 0;     // bytes of the current chunk still to come
  int lineLength = 0;     // length of the size or trailer line so far
  int sawDigit = 0;
  int done = 0;           // 1 after the last chunk and its trailer
};
// Decodes n bytes: the body bytes go to out (room for n bytes), their
// count is the result; -1 for a bad size line, a missing CR LF after a
// chunk or an overlong line. Bytes after the end are ignored.
long long httpDechunk(S_HTTPCHUNK* c, const char* in, long long n, char* out);

// Splits "user:password@host:port" (parts optional, port 8080 by default).
// 1, or 0 for a port that is no number in 1..65535.
int parseProxy(const char* text, std::string* user, std::string* password, std::string* host,
               int* port);

// Base64 (RFC 4648) without line breaks.
std::string base64Text(const std::string& bytes);

#endif
