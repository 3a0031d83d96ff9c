// Resolution of file: addresses, whole-file reads and the private copies
// that the host hands to the plug-in as the stream's local file.
#include "tools/host/fetch.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Turns an address into a file name, checks it against an origin folder and moves whole files
// between disk and memory. The host's request handler runs urlToPath first, then withinOrigin on
// the resulting name, and calls readWholeFile only when both succeed. The functions keep no shared
// state; results come back through out parameters or return values, and failures as false, an
// error code or an empty name.
static int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX escapes; a malformed escape is kept as it stands.
static std::string percentDecode(const std::string& s) {
  std::string r;
  for (std::string::size_type i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int h = hexValue(s[i + 1]), l = hexValue(s[i + 2]);
      if (h >= 0 && l >= 0) {
        // "%41" gives 4 * 16 + 1 = 65, the letter A. Output is not scanned again, so "%2541"
        // becomes "%41" and stays that way.
        r += static_cast<char>(h * 16 + l);
        i += 2;
        continue;
      }
    }
    r += s[i];
  }
  return r;
}

// A scheme is letters, digits, '+', '-' or '.' before the first ':', of at
// least two characters (so that "C:" style names never count).
static bool hasScheme(const std::string& url, std::string* scheme) {
  std::string::size_type colon = url.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (std::string::size_type i = 0; i < colon; ++i) {
    char c = url[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  *scheme = url.substr(0, colon);
  return true;
}

// Only prefixes the current directory; "." and ".." parts stay in the name. If getcwd fails, the
// relative path comes back unchanged.
static std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return path;
  std::string dir = buf;
  return dir == "/" ? "/" + path : dir + "/" + path;
}

bool urlToPath(const std::string& url, std::string* path) {
  if (url.empty()) return false;
  std::string scheme;
  // A plain path is taken literally: '%', '?' and '#' remain part of the file name.
  if (!hasScheme(url, &scheme)) {
    *path = absolute(url);
    return true;
  }
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (scheme != "file") return false;
  std::string rest = url.substr(5);
  if (rest.compare(0, 2, "//") == 0) {
    rest = rest.substr(2);
    if (rest.compare(0, 9, "localhost") == 0) rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/') return false;  // another host
  }
  std::string::size_type cut = rest.find_first_of("?#");
  if (cut != std::string::npos) rest.erase(cut);
  rest = percentDecode(rest);
  if (rest.empty() || rest[0] != '/') return false;
  *path = rest;
  return true;
}

static bool realPath(const std::string& path, std::string* out) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return false;
  *out = buf;
  return true;
}

// The trailing slash matters to withinOrigin's prefix test: "/srv/site/" does not match
// "/srv/site2/x". The root stays "/", because "//" would match no real path.
bool resolveOrigin(const std::string& dir, std::string* out) {
  std::string real;
  struct stat st;
  if (!realPath(dir, &real) || stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  *out = real == "/" ? real : real + "/";
  return true;
}

bool withinOrigin(const std::string& path, const std::string& origin) {
  if (origin.empty()) return true;
  std::string real;
  // realpath fails for a missing file, so its folder is resolved instead and the last name
  // appended. An empty name, "." or ".." is refused there, since it would not name an entry of
  // that folder.
  if (!realPath(path, &real)) {
    std::string::size_type slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || !realPath(dir, &real)) return false;
    real += "/" + name;
  }
  return real.compare(0, origin.size(), origin) == 0;
}

std::string pathToUrl(const std::string& path) { return "file://" + absolute(path); }

int readWholeFile(const std::string& path, std::string* bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 11;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return 11;
  }
  // The largest size accepted is 2147483646 bytes.
  if (st.st_size >= 0x7fffffffL) {
    close(fd);
    return 1;
  }
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      close(fd);
      return 1;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    if (data.size() >= 0x7fffffffUL) {  // grew while being read
      close(fd);
      return 1;
    }
  }
  close(fd);
  // The caller's string changes only here, so it keeps its old content on every error return.
  bytes->swap(data);
  return 0;
}

std::string writePrivateCopy(const std::string& bytes) {
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/vkbhostXXXXXX";
  // mkstemp replaces the six X's inside name itself, which is why it needs a writable buffer and
  // why name is later the real file name.
  int fd = mkstemp(&name[0]);
  if (fd < 0) return std::string();
  fchmod(fd, 0600);
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop continues from done. Empty input skips it
  // and yields an empty file.
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      close(fd);
      unlink(name.c_str());
      return std::string();
    }
    done += static_cast<size_t>(n);
  }
  // Some file systems report a write error only on close, so a failure here also removes the file.
  // On success the file stays on disk and removing it falls to the caller.
  if (close(fd) != 0) {
    unlink(name.c_str());
    return std::string();
  }
  return name;
}
