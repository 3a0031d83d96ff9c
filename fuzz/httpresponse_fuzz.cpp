// Fuzz harness of the HTTP response readers: the input is a server's
// reply. The header reader takes it whole and grown byte by byte (the same
// answer once the empty line is in); the body after the header goes
// through the chunked decoder whole and in pieces, which must agree; the
// proxy splitter and parse_http_response take it too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/util/httpparse.h"
#include "fuzz/fuzzseeds.h"

VKB_FUZZ_SEEDS(out) {
  out.add("plain", std::string("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"));
  out.add("chunked", std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"
                                 "Set-Cookie: a=1; expires=Thu, 01-Jan-2037 00:00:00 GMT\r\n\r\n"
                                 "5;x=1\r\nhello\r\n0\r\nT: v\r\n\r\n"));
  out.add("redirect", std::string("HTTP/1.0 302 Found\r\nLocation: /x\r\n\r\n"));
}

namespace {

// The decoded body, or "<bad>"; pieces of `step` bytes.
std::string decodeIn(const char* data, size_t n, size_t step) {
  S_HTTPCHUNK c;
  std::string out;
  std::vector<char> buf(step ? step : 1);
  for (size_t at = 0; at < n && !c.done; at += step) {
    size_t k = n - at < step ? n - at : step;
    long long got = httpDechunk(&c, data + at, static_cast<long long>(k), buf.data());
    if (got < 0) return "<bad>";
    if (got > static_cast<long long>(k)) abort();
    out.append(buf.data(), static_cast<size_t>(got));
  }
  return out + (c.done ? "" : "<open>");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  long long n = static_cast<long long>(size);
  S_HTTPHEAD head;
  long long length = httpParseHead(text, n, &head);
  if (length > n || length > HTTP_HEADER_LIMIT) abort();
  if (length > 0) {
    if (head.status < 100 || head.status > 999) abort();
    // A shorter prefix that holds the empty line gives the same header.
    S_HTTPHEAD again;
    if (httpParseHead(text, length, &again) != length || again.status != head.status ||
        again.contentLength != head.contentLength || again.chunked != head.chunked)
      abort();
    int status;
    long long contentLength;
    std::vector<std::string> cookies;
    if (parse_http_response(text, n, &status, &contentLength, &cookies) != text + length) abort();
    if (cookies.size() != head.cookies.size()) abort();
  }
  size_t body = length > 0 ? static_cast<size_t>(length) : 0;
  std::string whole = decodeIn(text + body, size - body, size - body ? size - body : 1);
  std::string bytewise = decodeIn(text + body, size - body, 1);
  std::string sevens = decodeIn(text + body, size - body, 7);
  if (whole != bytewise || whole != sevens) abort();
  std::string proxy(text, size < 256 ? size : 256);
  std::string user, password, host;
  int port = 0;
  if (parseProxy(proxy.c_str(), &user, &password, &host, &port) && (port < 1 || port > 65535)) abort();
  return 0;
}
