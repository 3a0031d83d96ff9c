// Network addresses: recognition, splitting with the password cache, host
// lookup, connecting with a deadline, header fields, masked addresses, and
// urlGetFile, the FTP fetch of an address into a local file.
#include "engine/util/urladdr.h"

#include <arpa/inet.h>   // for inet_pton
#include <ctype.h>       // for isalpha
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>       // for getaddrinfo
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/ftpclient.h"
#include "engine/util/filehelp.h"

// One remembered password of a host and user.
struct S_FTPPW {
  std::vector<std::string> entries;  // host, user, password, host, ...
};

namespace {

S_RESOLVER injectedResolver = nullptr;

// The cached password of host and user, or null.
const std::string* cachedPassword(const std::string& host, const std::string& user) {
  if (!sh || !sh->ftpPasswords) return nullptr;
  const std::vector<std::string>& e = sh->ftpPasswords->entries;
  for (size_t i = 0; i + 2 < e.size(); i += 3)
    if (e[i] == host && e[i + 1] == user) return &e[i + 2];
  return nullptr;
}

// Asks on the terminal, only for the local user at a terminal: never for
// page input nor inside the browser, where nobody may be asked.
std::string askPasswordOnce(const std::string& host, const std::string& user) {
  if (const std::string* p = cachedPassword(host, user)) return *p;
  if (!sh || pageInput() || sh->hostedGraphics || !isatty(0)) return std::string();
  std::string answer;
  if (askString(nullptr, "/p Password for %s@%s: ", user.c_str(), host.c_str()) == 0 &&
      sh->wkinst)
    answer = sh->wkinst;
  if (!sh->ftpPasswords) sh->ftpPasswords = new S_FTPPW;
  sh->ftpPasswords->entries.insert(sh->ftpPasswords->entries.end(), {host, user, answer});
  return answer;
}

bool badByte(unsigned char c) { return c <= ' ' || c == 0x7f; }

bool cleanText(const std::string& s) {
  for (unsigned char c : s)
    if (badByte(c)) return false;
  return true;
}

bool dottedOnly(const char* s) {
  for (; *s; s++)
    if (!isdigit(static_cast<unsigned char>(*s)) && *s != '.') return false;
  return true;
}

int systemResolve(const char* host, unsigned int* addr) {
  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* list = nullptr;
  int rc = getaddrinfo(host, nullptr, &hints, &list);
  if (rc != 0 || !list) {
    errno = rc == EAI_SYSTEM ? errno : ENOENT;
    return -1;
  }
  *addr = reinterpret_cast<struct sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(list);
  return 0;
}

long long msNow() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

int waitFor(int fd, short events, int ms) {
  struct pollfd p = {fd, events, 0};
  for (;;) {
    int r = poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    return r > 0 ? 1 : 0;
  }
}

}  // namespace

void freeFtpPasswords() {
  if (!sh) return;
  delete sh->ftpPasswords;
  sh->ftpPasswords = nullptr;
}

const char* netString(const char* name) {
  int type = WD_UNKNOWN;
  const S_VAST* v = sh ? static_cast<const S_VAST*>(fnimnaValue(name, &type)) : nullptr;
  return v && type == WD_STRING && v->vu ? v->vu : "";
}

long long netInteger(const char* name, long long fallback) {
  int type = WD_UNKNOWN;
  const S_VAII* v = sh ? static_cast<const S_VAII*>(fnimnaValue(name, &type)) : nullptr;
  return v && type == WD_INTEGER ? v->value : fallback;
}

int urlIsURL(const char* text, int* prefix, int* port) {
  if (prefix) *prefix = -1;
  if (port) *port = 0;
  int kind = 0;
  if (text && strncmp(text, "ftp://", 6) == 0) kind = 1;
  else if (text && strncmp(text, "http://", 7) == 0) kind = 2;
  if (kind && prefix) *prefix = kind == 1 ? 6 : 7;
  if (kind && port) *port = kind == 1 ? 21 : 80;
  return kind;
}

int urlIsURL(const char* text) {
  return text && (!strncmp(text, "ftp://", 6) || !strncmp(text, "http://", 7) ||
                  !strncmp(text, "https://", 8));
}

int urlFtpSplit(const char* address, S_URL* url, int askPassword) {
  int prefix, port;
  if (!urlIsURL(address, &prefix, &port)) return -1;
  *url = S_URL();
  url->port = port;
  const char* server = address + prefix;
  const char* slash = strchr(server, '/');
  url->path = slash ? slash : "/";
  std::string part(server, slash ? static_cast<size_t>(slash - server) : strlen(server));
  std::string::size_type at = part.rfind('@');
  std::string hostPart = part;
  if (at != std::string::npos) {
    std::string userPart = part.substr(0, at);
    hostPart = part.substr(at + 1);
    url->hasUser = true;
    std::string::size_type colon = userPart.find(':');
    url->user = userPart.substr(0, colon);
    if (colon != std::string::npos) url->password = userPart.substr(colon + 1);
  }
  std::string::size_type colon = hostPart.find(':');
  url->host = hostPart.substr(0, colon);
  if (colon != std::string::npos) {
    const char* digits = hostPart.c_str() + colon + 1;
    char* end = nullptr;
    errno = 0;
    long p = strtol(digits, &end, 10);
    if (!*digits || *end || errno || p < 1 || p > 65535) return -1;
    url->port = static_cast<int>(p);
  }
  bool givenPassword = url->hasUser && part.substr(0, at).find(':') != std::string::npos;
  if (url->hasUser && !givenPassword && askPassword)
    url->password = askPasswordOnce(url->host, url->user);
  if (settingOn("l_bug"))
    wrou(" debug> user=%s pw=<%d> host=%s path=%s\n", url->hasUser ? url->user.c_str() : "<0>",
         static_cast<int>(url->password.size()), url->host.c_str(), url->path.c_str());
  return 0;
}

int urlPartsClean(const S_URL& url, const char* address) {
  if (cleanText(url.user) && cleanText(url.password) && cleanText(url.host) &&
      cleanText(url.path) && !url.host.empty())
    return 1;
  return wrer("[1369] address %s holds a blank or a control character", urlShown(address).c_str());
}

namespace {

// Past the ":/" of the first path segment that is a scheme ("ftp:",
// "http:"), as joining a directory with an address leaves it; else null.
const char* schemeInPath(const char* path) {
  for (const char* seg = path; *seg; seg++) {
    if (seg != path && seg[-1] != '/') continue;
    const char* q = seg;
    while (isalpha(static_cast<unsigned char>(*q))) q++;
    if (q > seg && q[0] == ':' && q[1] == '/') return q + 2;
  }
  return nullptr;
}

}  // namespace

std::string urlShown(const char* address) {
  if (!address) return std::string();
  int prefix;
  if (!urlIsURL(address, &prefix, nullptr)) {
    // other schemes ("https://u:p@...") are masked the same way, and so is
    // an address made into a path ("/cwd/ftp:/u:p@h/x")
    const char* p = strstr(address, "://");
    if (p) prefix = static_cast<int>(p - address) + 3;
    else if ((p = schemeInPath(address))) prefix = static_cast<int>(p - address);
    else return address;
  }
  // The user part reaches to the last "@" before the first "/", as
  // urlFtpSplit takes it: blanks in it are masked with the rest.
  const char* server = address + prefix;
  size_t end = strcspn(server, "/");
  const char* at = nullptr;
  for (const char* q = server; q < server + end; q++)
    if (*q == '@') at = q;
  if (!at) return address;
  const char* colon = static_cast<const char*>(memchr(server, ':', at - server));
  std::string user(server, colon ? colon : at);
  return std::string(address, prefix) + user + ":***" + at;
}

void setHostResolver(S_RESOLVER resolver) { injectedResolver = resolver; }

int getHostAddress(const char* host, unsigned int* addr) {
  struct in_addr a;
  if (host && inet_pton(AF_INET, host, &a) == 1) {
    *addr = a.s_addr;
  } else if (!host || !*host || dottedOnly(host)) {
    return -4;
  } else if ((injectedResolver ? injectedResolver : systemResolve)(host, addr) != 0) {
    return -5;
  }
  const unsigned char* b = reinterpret_cast<const unsigned char*>(addr);
  if (settingOn("l_bug")) wrou(" Addr=%u.%u.%u.%u [%s]\n", b[0], b[1], b[2], b[3], host);
  return 0;
}

int netConnect(unsigned int addr, int port, int seconds) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  struct sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<unsigned short>(port));
  sa.sin_addr.s_addr = addr;
  if (connect(fd, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa) == 0) return fd;
  if (errno != EINPROGRESS) {
    int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  // Wait in one-second steps so that an interrupt request ends the wait.
  long long deadline = msNow() + (seconds > 0 ? seconds : 1) * 1000LL;
  for (;;) {
    long long left = deadline - msNow();
    int r = left > 0 ? waitFor(fd, POLLOUT, left < 1000 ? static_cast<int>(left) : 1000) : 0;
    if (r > 0) break;
    if (r < 0 || left <= 0 || (sh && sh->userInterrupt)) {
      close(fd);
      errno = r < 0 ? errno : ETIMEDOUT;
      return -1;
    }
  }
  int err = 0;
  socklen_t len = sizeof err;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
    close(fd);
    errno = err ? err : ECONNREFUSED;
    return -1;
  }
  return fd;
}

int netSendAll(int fd, const char* data, long long n, int seconds) {
  long long deadline = msNow() + (seconds > 0 ? seconds : 1) * 1000LL;
  while (n > 0) {
    ssize_t w = send(fd, data, static_cast<size_t>(n), MSG_NOSIGNAL);
    if (w > 0) {
      data += w;
      n -= w;
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return 0;
    long long left = deadline - msNow();
    if (left <= 0 || waitFor(fd, POLLOUT, static_cast<int>(left < 1000 ? left : 1000)) < 0)
      return 0;
  }
  return 1;
}

int netWaitRead(int fd, int ms) { return waitFor(fd, POLLIN, ms); }

long long netNowMs() { return msNow(); }

std::string getHttpField(const char* response, const char* name) {
  if (!response || !name) return std::string();
  size_t nl = strlen(name);
  for (const char* line = response; *line;) {
    if (strncasecmp(line, name, nl) == 0) {
      const char* v = line + nl;
      return std::string(v, strcspn(v, "\r\n"));
    }
    const char* next = strchr(line, '\n');
    if (!next) break;
    line = next + 1;
  }
  return std::string();
}

int urlGetFile(const char* address, const char* localPath) {
  int fd = openNew(localPath);
  if (fd < 0) return wrer("[1367] failed to create temp.file %s", localPath ? localPath : "");
  int ok = urlGetFileFd(address, fd, localPath);
  close(fd);
  if (!ok) unlink(localPath);
  return ok;
}

int urlGetFileFd(const char* address, int fd, const char* localPath) {
  std::string shown = urlShown(address);
  if (!urlIsURL(address, nullptr, nullptr))
    return wrer("[1365] only FTP/HTTP URL's are supported, e.g. \"ftp://...\"");
  if (settingOn("l_bug")) wrwarn(" ftp_> getting %s via anonymous ftp\n", shown.c_str());
  std::string path;
  int control = urlFtpLogin(address, &path);
  if (control < 0)
    return wrer("[1366] %s (while getting %s)", ftpStrerror(control), shown.c_str());
  if (settingOn("l_bug")) wrou(" ftp_> receiving file %s ...\n", localPath);
  int rc = ftpGetFile(control, path.c_str(), fd);
  ftpClose(control);
  if (rc != 0) return wrer("[1368] %s (while getting %s)", ftpStrerror(rc), shown.c_str());
  if (settingOn("l_info"))
    wrou(" Info> URL `%s' saved to file `%s' (%d bytes)\n", shown.c_str(), localPath,
         static_cast<int>(sizeofFile(localPath)));
  return 1;
}
