// The HTTP client: the request (header order, Basic credentials, SOAP
// headers, proxy targets), reception with a pause limit, the header with
// cookies, redirections, and the body by its length, its chunks or the end
// of the connection, into a file or a memory block below maxFileSizeMb.
// Credentials and posted data follow a redirection only to the same
// scheme, host and port.
#include "engine/util/httpclient.h"

#include <errno.h>
#include <fcntl.h>
#include <strings.h>   // for strncasecmp
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/kivregex.h"  // for fromWildcard
#include "engine/functions/text/httpcookie.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/filehelp.h"
#include "engine/util/httpparse.h"
#include "engine/util/rdots.h"
#include "engine/util/urladdr.h"
#include "engine/util/vkalloc.h"

namespace {

const long long HTTP_CHUNK = 64 * 1024;
const long long HTTP_DEFAULT_MAX_MB = 500;

// One fetch over its redirections.
struct S_HTTPREQ {
  std::string address;     // the current address, without posted data
  std::string post;        // data to post
  bool isPost = false;
  std::string callerShown; // the caller's address as messages show it
  S_URL first;             // the first address's parts: its credentials
  int out = -1;            // file mode: the descriptor
  char* mem = nullptr;     // memory mode: the body
  long long used = 0, capacity = 0;
  long long limit = 0;     // bytes allowed
  long long deadline = 0;  // when the whole fetch ends, redirections and all (ms)
};

// The whole seconds left before the deadline, at least 1, for the waits of
// connecting and sending.
int secondsLeft(const S_HTTPREQ& r) {
  long long left = (r.deadline - netNowMs() + 999) / 1000;
  return left < 1 ? 1 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

std::string lowerText(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

// "host" for the scheme's own port, else "host:port": the Host header and
// the jar's key.
std::string originOf(const S_URL& u, int defaultPort = 80) {
  std::string h = lowerText(u.host);
  return u.port == defaultPort ? h : h + ":" + std::to_string(u.port);
}

// The scheme written in lower case ("HTTP://" reads as "http://").
std::string normalScheme(const std::string& address) {
  size_t p = address.find("://");
  if (p == std::string::npos) return address;
  return lowerText(address.substr(0, p)) + address.substr(p);
}

// True when the proxy is not to be used for this host.
bool proxyIgnored(const std::string& host) {
  std::string list = netString("HTTP.ignoreProxyDomains");
  for (size_t at = 0; at <= list.size();) {
    size_t semi = list.find(';', at);
    std::string item = list.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
    at = semi == std::string::npos ? list.size() + 1 : semi + 1;
    if (item.empty()) continue;
    KivRegex re(KivRegex::fromWildcard(item.c_str(), true), 0);
    if (re.match(KivString(host.c_str()))) return true;
  }
  return false;
}

// "a=***; b=***": cookie names without their values, for messages.
std::string maskedCookies(const std::string& header) {
  std::string out;
  for (size_t at = 0; at < header.size();) {
    size_t semi = header.find(';', at);
    std::string pair = header.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
    at = semi == std::string::npos ? header.size() : semi + 1;
    size_t b = pair.find_first_not_of(' ');
    if (b == std::string::npos) continue;
    if (!out.empty()) out += "; ";
    out += pair.substr(b, pair.find('=') - b) + "=***";
  }
  return out;
}

// A request or response header with the values of credential fields
// replaced by "***".
std::string maskedRequest(const std::string& request) {
  static const char* const kSecret[] = {"Authorization: ", "Proxy-Authorization: ", "Cookie: ",
                                        "Set-Cookie: "};
  std::string out;
  for (size_t at = 0; at < request.size();) {
    size_t eol = request.find("\r\n", at);
    std::string line = request.substr(at, eol == std::string::npos ? std::string::npos : eol + 2 - at);
    at = eol == std::string::npos ? request.size() : eol + 2;
    for (const char* s : kSecret)
      if (strncasecmp(line.c_str(), s, strlen(s)) == 0) line = line.substr(0, strlen(s)) + "***\r\n";
    out += line;
  }
  return out;
}

// Basic credentials of user and password.
std::string basicOf(const std::string& user, const std::string& password) {
  return base64Text(user + ":" + password);
}

struct S_HTTPHOP {
  std::string scheme = "http";  // "ftp" only through a proxy
  int defaultPort = 80;
  S_URL url;             // the address's parts (credentials as they apply)
  bool proxy = false;
  S_URL proxyUrl;        // proxy host, port, user and password
};

std::string buildRequest(const S_HTTPREQ& r, const S_HTTPHOP& hop) {
  std::string target = hop.url.path;
  if (hop.proxy) target = hop.scheme + "://" + originOf(hop.url, hop.defaultPort) + hop.url.path;
  std::string version = netString("HTTP.protocolVersion");
  std::string q = std::string(r.isPost ? "POST" : "GET") + " " + target + " HTTP/" + version + "\r\n";
  q += "Host: " + originOf(hop.url, hop.defaultPort) + "\r\n";
  if (settingOn("HTTP.supportCookies")) {
    std::string cookie = S_HTTP_COOKIE::cookieFor(originOf(hop.url, hop.defaultPort).c_str());
    if (!cookie.empty()) {
      q += "Cookie: " + cookie + "\r\n";
      if (settingOn("l_info")) wrou(" Info> sending cookie '%s'\n", maskedCookies(cookie).c_str());
    }
  }
  std::string agent = netString("HTTP.userAgent");
  if (!agent.empty()) q += "User-Agent: " + agent + "\r\n";
  if (r.isPost) {
    q += std::string("Content-Type: ") + netString("HTTP.postContentType") + "\r\n";
    q += "Content-Length: " + std::to_string(r.post.size()) + "\r\n";
    std::string action = netString("HTTP.SOAPAction");
    std::string method = netString("HTTP.SOAPMethodName");
    if (!action.empty()) q += "SOAPAction: " + action + "\r\n";
    if (!method.empty()) q += "SOAPAction: " + method + "\r\n";
  }
  if (hop.proxy && hop.proxyUrl.hasUser && !hop.proxyUrl.user.empty())
    q += "Proxy-Authorization: Basic " + basicOf(hop.proxyUrl.user, hop.proxyUrl.password) + "\r\n";
  else if (!hop.proxy && hop.url.hasUser && !hop.url.user.empty())
    q += "Authorization: Basic " + basicOf(hop.url.user, hop.url.password) + "\r\n";
  if (version != "1.0") q += "Connection: close\r\n";
  q += "\r\n";
  if (r.isPost) q += r.post + "\r\n";
  return q;
}

// Adds n body bytes; 0 after a failure (reported unless the file write
// failed, which is silent).
int keepBody(S_HTTPREQ* r, const char* bytes, long long n) {
  if (n <= 0) return 1;
  if (r->used + n > r->limit) {
    wrer("[3644] file '%s' [%d Mb] is larger than the VEK maxFileSizeMb limit [%d Mb]\n"
         " Error> Hint: increase maxFileSizeMb if you are not afraid to hang or kill"
         " your computer",
         r->callerShown.c_str(), static_cast<int>((r->used + n) / 1000000),
         static_cast<int>(r->limit / 1000000));
    return 0;
  }
  if (r->out >= 0) {
    for (long long done = 0; done < n;) {
      ssize_t w = write(r->out, bytes + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return 0;
      done += w;
    }
  } else {
    if (r->used + n + 1 > r->capacity) {
      long long want = r->capacity ? r->capacity : HTTP_CHUNK;
      while (want < r->used + n + 1) want *= 2;
      if (!r->mem) {
        r->mem = NNEW(char, want);
        if (!r->mem) return 0;
      } else if (!NREALLOC(r->mem, char, want)) {
        return 0;
      }
      r->capacity = want;
    }
    memcpy(r->mem + r->used, bytes, static_cast<size_t>(n));
  }
  r->used += n;
  if (settingOn("l_info")) rdots(".", static_cast<int>(r->used / HTTP_CHUNK));
  return 1;
}

// Waits for bytes and reads them; the count, 0 at the end of the data,
// -1 after a reported failure, -2 for a silent interrupt. The deadline
// holds for the whole fetch: a server that keeps sending a byte at a time
// is cut off as one that sends nothing.
long long receiveSome(int fd, char* to, long long room, long long deadline) {
  for (;;) {
    long long left = deadline - netNowMs();
    if (left <= 0) {
      wrer("HTTP connection timeout expired\n");
      return -1;
    }
    int w = netWaitRead(fd, left < 1000 ? static_cast<int>(left) : 1000);
    if (w < 0) {
      wrer("error in select: %s\n", strerror(errno));
      return -1;
    }
    if (w == 0) {
      if (sh && sh->userInterrupt) return -2;
      continue;
    }
    ssize_t got = recv(fd, to, static_cast<size_t>(room), 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got < 0) {
      wrer("error in read: %s\n", strerror(errno));
      return -1;
    }
    return got;
  }
}

// What a hop ended with.
enum { HOP_FAILED, HOP_DONE, HOP_REDIRECT };

// Reads the body after the header: `first` holds its first bytes.
int readBody(S_HTTPREQ* r, int fd, const S_HTTPHEAD& head, const char* first, long long n) {
  S_HTTPCHUNK chunks;
  char* buf = static_cast<char*>(malloc(HTTP_CHUNK));
  char* decoded = static_cast<char*>(malloc(HTTP_CHUNK > n ? HTTP_CHUNK : n));
  if (!buf || !decoded) {
    free(buf);
    free(decoded);
    wrer("[1370] %s in urlGetHttpBuffer", NOMORE_MESSAGE[0]);
    return 0;
  }
  int ok = 1;
  long long total = 0;  // body bytes taken (before any chunk decoding)
  const char* bytes = first;
  for (;;) {
    if (head.chunked) {
      long long d = httpDechunk(&chunks, bytes, n, decoded);
      if (d < 0) {
        ok = wrer("bad chunk in the body of '%s'\n", r->callerShown.c_str());
        break;
      }
      if (!keepBody(r, decoded, d)) { ok = 0; break; }
      if (chunks.done) break;
    } else {
      long long take = n;
      if (head.contentLength >= 0 && total + take > head.contentLength) take = head.contentLength - total;
      if (!keepBody(r, bytes, take)) { ok = 0; break; }
      total += take;
      if (head.contentLength >= 0 && total >= head.contentLength) break;
    }
    long long got = receiveSome(fd, buf, HTTP_CHUNK, r->deadline);
    if (got < 0) { ok = 0; break; }
    if (got == 0) {  // the server closed the connection
      if (head.chunked)
        ok = wrer("the body of '%s' ended inside a chunk\n", r->callerShown.c_str());
      else if (head.contentLength >= 0 && total < head.contentLength)
        ok = wrer("the body of '%s' ended after %lld of %lld bytes\n", r->callerShown.c_str(), total,
                  head.contentLength);
      break;
    }
    bytes = buf;
    n = got;
  }
  free(buf);
  free(decoded);
  return ok;
}

// The next address of a redirection, or "" after a reported failure.
std::string redirectTarget(const S_HTTPREQ& r, const S_HTTPHOP& hop, const std::string& location) {
  std::string base = "http://" + hop.url.host +
                     (hop.url.port == 80 ? "" : ":" + std::to_string(hop.url.port));
  if (location.empty()) {
    wrer("cannot find 'Location:' field for redirection\n");
    return std::string();
  }
  std::string loc = normalScheme(location);
  if (loc.compare(0, 7, "http://") == 0) return loc;
  if (loc.find("://") != std::string::npos) {
    wrer("[1365] only FTP/HTTP URL's are supported, e.g. \"ftp://...\"");
    return std::string();
  }
  if (loc.compare(0, 2, "//") == 0) return "http:" + loc;
  if (loc[0] == '/') return base + loc;
  // relative: beside the current path's last segment
  std::string path = hop.url.path.substr(0, hop.url.path.find_first_of("?#"));
  (void)r;
  return base + path.substr(0, path.rfind('/') + 1) + loc;
}

bool sameOrigin(const S_URL& a, const S_URL& b) {
  return lowerText(a.host) == lowerText(b.host) && a.port == b.port;
}

// One request and its response.
int httpHop(S_HTTPREQ* r, int number, std::string* next) {
  S_HTTPHOP h;
  std::string addr = normalScheme(r->address);
  std::string proxy = netString("HTTP.proxy");
  // An ftp address goes through the HTTP proxy only (FTP.useHttpProxy).
  if (addr.compare(0, 6, "ftp://") == 0 && !proxy.empty()) {
    h.scheme = "ftp";
    h.defaultPort = 21;
  } else if (addr.compare(0, 7, "http://") != 0) {
    wrer("[1365] only FTP/HTTP URL's are supported, e.g. \"ftp://...\"");
    return HOP_FAILED;
  }
  // The first address is shown as the caller gave it, masked before posted
  // data was cut off at a blank (which may lie inside the password).
  std::string shown = number == 0 ? r->callerShown : urlShown(addr.c_str());
  if (urlFtpSplit(addr.c_str(), &h.url, number == 0) != 0) {
    wrer("[1369] address %s holds a blank or a control character", shown.c_str());
    return HOP_FAILED;
  }
  if (!urlPartsClean(h.url, shown.c_str())) return HOP_FAILED;
  if (number == 0) r->first = h.url;
  else if (!h.url.hasUser && sameOrigin(h.url, r->first) && r->first.hasUser) {
    h.url.hasUser = true;
    h.url.user = r->first.user;
    h.url.password = r->first.password;
  }
  h.proxy = !proxy.empty() && !proxyIgnored(h.url.host);
  if (h.scheme == "ftp" && !h.proxy) {
    wrer("[1365] only FTP/HTTP URL's are supported, e.g. \"ftp://...\"");
    return HOP_FAILED;
  }
  std::string host = h.url.host;
  int port = h.url.port;
  if (h.proxy) {
    h.proxyUrl.hasUser = proxy.find('@') != std::string::npos;
    if (!parseProxy(proxy.c_str(), &h.proxyUrl.user, &h.proxyUrl.password, &h.proxyUrl.host,
                    &h.proxyUrl.port)) {
      wrer("cannot resolve name '%s'\n", proxy.c_str());
      return HOP_FAILED;
    }
    host = h.proxyUrl.host;
    port = h.proxyUrl.port;
  }
  unsigned int ip;
  if (getHostAddress(host.c_str(), &ip) != 0) {
    wrer("cannot resolve name '%s'\n", host.c_str());
    return HOP_FAILED;
  }
  int fd = netConnect(ip, port, secondsLeft(*r));
  if (fd < 0) {
    wrer("cannot connect to server %s:%d\n", host.c_str(), port);
    return HOP_FAILED;
  }
  std::string request = buildRequest(*r, h);
  if (r->isPost && !r->post.empty() && r->post[0] == ' ' && settingOn("l_warn"))
    wrwarn(" Warning> [4116] first parameter in the POST statement contains one or more spaces\n");
  if (settingOn("l_bug")) {
    printf("Sending HTTP request:\n%s\n", maskedRequest(request).c_str());
    fflush(stdout);
  }
  int result = HOP_FAILED;
  if (!netSendAll(fd, request.data(), static_cast<long long>(request.size()), secondsLeft(*r))) {
    wrer("error sending request to '%s'\n", host.c_str());
    close(fd);
    return HOP_FAILED;
  }
  std::string header;
  S_HTTPHEAD head;
  long long headLength = 0;
  char buf[4096];
  while (headLength == 0) {
    long long got = receiveSome(fd, buf, sizeof buf, r->deadline);
    if (got < 0) {
      close(fd);
      return HOP_FAILED;
    }
    if (settingOn("l_bug")) wrou("received %lld bytes from %s\n", got, host.c_str());
    header.append(buf, static_cast<size_t>(got));
    headLength = got ? httpParseHead(header.data(), static_cast<long long>(header.size()), &head) : -1;
    if (headLength < 0) {
      wrer("Got bad HTTP header\n");
      close(fd);
      return HOP_FAILED;
    }
  }
  std::string origin = originOf(h.url, h.defaultPort);
  std::string names;
  for (const std::string& c : head.cookies) {
    S_HTTP_COOKIE::addToCookie(c.c_str(), origin.c_str());
    names += (names.empty() ? "" : "; ") + maskedCookies(c.substr(0, c.find(';')));
  }
  // Cookies are credentials: the echo names them without their values.
  if (!names.empty() && settingOn("l_bug")) wrou(" Info> got cookies '%s'\n", names.c_str());
  int status = head.status;
  if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
    *next = redirectTarget(*r, h, head.location);
    if (!next->empty()) {
      if (settingOn("l_info"))
        wrou(" Info> redirecting to the new URL '%s'\n", urlShown(next->c_str()).c_str());
      S_URL to;
      bool same = urlFtpSplit(normalScheme(*next).c_str(), &to, 0) == 0 && sameOrigin(to, h.url);
      if (status == 302 || status == 303 || !same) {
        r->isPost = false;
        r->post.clear();
      }
      result = HOP_REDIRECT;
    }
  } else if (status == 401 || status == 407) {
    wrer("%sAuthorization Required: %s\n", status == 407 ? "Proxy " : "",
         head.proxyAuthenticate.c_str());
  } else if (status == 404) {
    wrer("Requsted URL '%s' is not found\n", r->callerShown.c_str());
  } else if (r->out >= 0 && (status < 200 || status > 299)) {
    wrer("HTTP status %d for '%s'\n", status, r->callerShown.c_str());
  } else {
    if (settingOn("l_info"))
      rdots(" HTTP>", head.contentLength > 0 ? static_cast<int>(head.contentLength / HTTP_CHUNK + 1) : -2);
    if (settingOn("l_bug")) wrou("%s", maskedRequest(header.substr(0, headLength)).c_str());
    long long rest = static_cast<long long>(header.size()) - headLength;
    if (readBody(r, fd, head, header.data() + headLength, rest)) result = HOP_DONE;
    if (settingOn("l_info")) rdots(result == HOP_DONE ? "!\n" : ":\n", -1);
  }
  close(fd);
  return result;
}

int httpFetch(S_HTTPREQ* r, const char* address) {
  std::string text = address ? address : "";
  r->callerShown = urlShown(text.c_str());
  if (!pageMayConnect(r->callerShown.c_str())) return 0;
  size_t blank = text.find(' ');
  if (blank != std::string::npos) {
    r->post = text.substr(blank + 1);
    r->isPost = true;
    text.erase(blank);
  }
  r->address = text;
  long long seconds = netInteger("HTTP.timeout", 1000);
  if (seconds < 1) seconds = 1;
  if (seconds > INT_MAX) seconds = INT_MAX;
  r->deadline = netNowMs() + seconds * 1000;
  long long mb = netInteger("maxFileSizeMb", HTTP_DEFAULT_MAX_MB);
  r->limit = (mb < 0 ? 0 : mb) * 1000000LL + 999999;
  for (int n = 0;; n++) {
    if (n > HTTP_MAX_REDIRECTS)
      return wrer("too many redirections (%d) for '%s'\n", HTTP_MAX_REDIRECTS, r->callerShown.c_str());
    std::string next;
    int rc = httpHop(r, n, &next);
    if (rc == HOP_FAILED) return 0;
    if (rc == HOP_DONE) return 1;
    r->address = next;
  }
}

}  // namespace

int urlGetHttpFd(const char* address, long long* length, int fd, const char* localPath) {
  (void)localPath;
  S_HTTPREQ r;
  r.out = fd;
  int ok = httpFetch(&r, address);
  if (length) *length = ok ? r.used : 0;
  return ok;
}

char* urlGetHttpBuffer(const char* address, long long* length, const char* localPath) {
  if (length) *length = 0;
  if (localPath) {
    std::string shown = urlShown(address);
    if (!pageMayConnect(shown.c_str())) return nullptr;
    int fd = openNew(localPath);
    if (fd < 0) {
      wrer("[1367] failed to create temp.file %s", localPath);
      return nullptr;
    }
    int ok = urlGetHttpFd(address, length, fd, localPath);
    close(fd);
    if (!ok) unlink(localPath);
    return ok ? const_cast<char*>(localPath) : nullptr;
  }
  S_HTTPREQ r;
  if (!httpFetch(&r, address) || r.used == 0) {
    free(r.mem);
    return nullptr;
  }
  r.mem[r.used] = 0;
  if (length) *length = r.used;
  return r.mem;
}
