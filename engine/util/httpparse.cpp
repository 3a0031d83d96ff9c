// Readers of HTTP responses without sockets: the header, chunked bodies,
// the proxy setting, and Base64 for Basic credentials.
#include "engine/util/httpparse.h"

#include <strings.h>  // for strncasecmp

#include <cctype>
#include <climits>
#include <cstring>

#include "base/values/kivstring.h"  // for toBase64

namespace {

enum { CHUNK_SIZE, CHUNK_EXT, CHUNK_SIZE_LF, CHUNK_DATA, CHUNK_DATA_CR, CHUNK_DATA_LF,
       CHUNK_TRAILER, CHUNK_TRAILER_LF, CHUNK_DONE };
enum { CHUNK_LINE_LIMIT = 4096 };

// A decimal number of digits only, at most LLONG_MAX; false otherwise.
bool decimalValue(const std::string& text, long long* value) {
  size_t i = text.find_first_not_of(" \t");
  size_t j = text.find_last_not_of(" \t");
  if (i == std::string::npos) return false;
  long long v = 0;
  for (size_t k = i; k <= j; k++) {
    if (!isdigit(static_cast<unsigned char>(text[k]))) return false;
    int d = text[k] - '0';
    if (v > (LLONG_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  *value = v;
  return true;
}

std::string trimmed(const std::string& s) {
  size_t i = s.find_first_not_of(" \t");
  if (i == std::string::npos) return std::string();
  return s.substr(i, s.find_last_not_of(" \t") - i + 1);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One header line "Name: value" into the record; false for a bad value.
bool headerLine(const std::string& line, S_HTTPHEAD* head) {
  size_t colon = line.find(':');
  if (colon == std::string::npos) return true;  // not a field: ignored
  std::string name = line.substr(0, colon);
  std::string value = trimmed(line.substr(colon + 1));
  if (!strcasecmp(name.c_str(), "Content-Length")) {
    long long n;
    if (!decimalValue(value, &n) || (head->contentLength >= 0 && n != head->contentLength))
      return false;
    head->contentLength = n;
  } else if (!strcasecmp(name.c_str(), "Transfer-Encoding")) {
    std::string v = value;
    for (char& c : v) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (v.find("chunked") != std::string::npos) head->chunked = 1;
  } else if (!strcasecmp(name.c_str(), "Location")) {
    head->location = value;
  } else if (!strcasecmp(name.c_str(), "Proxy-Authenticate")) {
    head->proxyAuthenticate = value;
  } else if (!strcasecmp(name.c_str(), "Set-Cookie")) {
    head->cookies.push_back(value);
  }
  return true;
}

}  // namespace

long long httpParseHead(const char* text, long long n, S_HTTPHEAD* head) {
  *head = S_HTTPHEAD();
  const char* end =
      n >= 4 ? static_cast<const char*>(memmem(text, static_cast<size_t>(n), "\r\n\r\n", 4))
             : nullptr;
  if (!end) return n > HTTP_HEADER_LIMIT ? -1 : 0;
  long long length = end - text + 4;
  if (length > HTTP_HEADER_LIMIT) return -1;
  std::string all(text, static_cast<size_t>(end - text + 2));
  size_t eol = all.find("\r\n");
  std::string status = all.substr(0, eol);
  // "HTTP/1.1 200 OK": a version word, then exactly three digits.
  if (strncasecmp(status.c_str(), "HTTP/", 5) != 0) return -1;
  size_t blank = status.find(' ');
  if (blank == std::string::npos || status.size() < blank + 4) return -1;
  int code = 0;
  for (size_t k = blank + 1; k < blank + 4; k++) {
    if (!isdigit(static_cast<unsigned char>(status[k]))) return -1;
    code = code * 10 + (status[k] - '0');
  }
  if (status.size() > blank + 4 && status[blank + 4] != ' ') return -1;
  if (code < 100) return -1;
  head->status = code;
  for (size_t at = eol + 2; at < all.size();) {
    size_t next = all.find("\r\n", at);
    if (!headerLine(all.substr(at, next - at), head)) return -1;
    at = next + 2;
  }
  return length;
}

const char* parse_http_response(const char* text, long long n, int* status,
                                long long* contentLength, std::vector<std::string>* cookies) {
  S_HTTPHEAD head;
  long long length = httpParseHead(text, n, &head);
  *status = head.status;
  *contentLength = head.contentLength > 0 ? head.contentLength : 0;
  if (length <= 0) return nullptr;
  if (cookies) cookies->insert(cookies->end(), head.cookies.begin(), head.cookies.end());
  return text + length;
}

long long httpDechunk(S_HTTPCHUNK* c, const char* in, long long n, char* out) {
  long long written = 0;
  for (long long i = 0; i < n && c->state != CHUNK_DONE;) {
    char ch = in[i];
    switch (c->state) {
      case CHUNK_SIZE: {
        int d = hexDigit(ch);
        if (d >= 0) {
          if (c->left > (LLONG_MAX >> 4)) return -1;
          c->left = c->left * 16 + d;
          c->sawDigit = 1;
        } else if (ch == ';' || ch == ' ' || ch == '\t') {
          if (!c->sawDigit) return -1;
          c->state = CHUNK_EXT;
        } else if (ch == '\r') {
          if (!c->sawDigit) return -1;
          c->state = CHUNK_SIZE_LF;
        } else {
          return -1;
        }
        if (++c->lineLength > CHUNK_LINE_LIMIT) return -1;
        i++;
        break;
      }
      case CHUNK_EXT:
        if (ch == '\r') c->state = CHUNK_SIZE_LF;
        if (++c->lineLength > CHUNK_LINE_LIMIT) return -1;
        i++;
        break;
      case CHUNK_SIZE_LF:
        if (ch != '\n') return -1;
        c->lineLength = 0;
        c->sawDigit = 0;
        c->state = c->left ? CHUNK_DATA : CHUNK_TRAILER;
        i++;
        break;
      case CHUNK_DATA: {
        long long take = n - i < c->left ? n - i : c->left;
        memcpy(out + written, in + i, static_cast<size_t>(take));
        written += take;
        c->left -= take;
        i += take;
        if (!c->left) c->state = CHUNK_DATA_CR;
        break;
      }
      case CHUNK_DATA_CR:
        if (ch != '\r') return -1;
        c->state = CHUNK_DATA_LF;
        i++;
        break;
      case CHUNK_DATA_LF:
        if (ch != '\n') return -1;
        c->state = CHUNK_SIZE;
        i++;
        break;
      case CHUNK_TRAILER:  // trailer lines up to an empty one
        if (ch == '\r') c->state = CHUNK_TRAILER_LF;
        else if (++c->lineLength > CHUNK_LINE_LIMIT) return -1;
        i++;
        break;
      case CHUNK_TRAILER_LF:
        if (ch != '\n') return -1;
        if (c->lineLength == 0) {
          c->state = CHUNK_DONE;
          c->done = 1;
        } else {
          c->state = CHUNK_TRAILER;
        }
        c->lineLength = 0;
        i++;
        break;
    }
  }
  return written;
}

int parseProxy(const char* text, std::string* user, std::string* password, std::string* host,
               int* port) {
  std::string all = text ? text : "";
  std::string hostPart = all;
  user->clear();
  password->clear();
  size_t at = all.find('@');
  if (at != std::string::npos) {
    std::string userPart = all.substr(0, at);
    hostPart = all.substr(at + 1);
    size_t colon = userPart.find(':');
    *user = userPart.substr(0, colon);
    if (colon != std::string::npos) *password = userPart.substr(colon + 1);
  }
  size_t colon = hostPart.find(':');
  *host = hostPart.substr(0, colon);
  *port = 8080;
  if (colon != std::string::npos) {
    long long p;
    if (!decimalValue(hostPart.substr(colon + 1), &p) || p < 1 || p > 65535) return 0;
    *port = static_cast<int>(p);
  }
  return 1;
}

std::string base64Text(const std::string& bytes) {
  KivString b64 = KivString(bytes.data(), static_cast<int>(bytes.size())).toBase64(nullptr, INT_MAX);
  return std::string(b64.c_str(), static_cast<size_t>(b64.length()));
}
