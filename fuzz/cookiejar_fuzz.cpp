// Fuzz harness of the HTTP cookie jar: the input (at most 64 KB) is a run
// of Set-Cookie values, one per line, each stored for one of two origins
// (the first byte of the line picks it); after each value the Cookie
// header text of both origins is built. The header texts never contain a
// line break, so a stored cookie cannot add a header of its own.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/functions/text/httpcookie.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

constexpr size_t kMaxInput = 65536;

void check(const std::string& header) {
  if (header.find('\n') != std::string::npos || header.find('\r') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = vkbfuzz::startQuietShell();
  if (!started || size > kMaxInput) return 0;
  const std::string all(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    const char* origin = (line[0] & 1) ? "a.example:80" : "127.0.0.1:8080";
    S_HTTP_COOKIE::addToCookie(line.c_str() + 1, origin);
    check(S_HTTP_COOKIE::cookieFor("a.example:80"));
    check(S_HTTP_COOKIE::cookieFor("127.0.0.1:8080"));
  }
  return 0;
}
