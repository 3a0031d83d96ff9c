// Time, directory, URL, clock-text and file-reading helpers.
#include "learn/data/pathhelp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/kivdir.h"
#include "base/values/kivstring.h"

// Turns clock values, environment variables, URLs and files into plain numbers and text, keeping
// no state between calls. The URL splitters clear their outputs first and then fill in the parts
// they find. The file readers all end in readAll, which sizes one buffer from the descriptor and
// closes it with a NUL. The readers returning char* leave that malloc buffer to the caller to
// free, while readFileS frees it itself and returns a string.
int time_diff_msec(const timeval& a, const timeval& b) {
  // In 64 bits and wrapped by hand: an int32 overflow would be undefined.
  int64_t ms = 1000 * (static_cast<int64_t>(b.tv_sec) - a.tv_sec) +
               (static_cast<int64_t>(b.tv_usec) - a.tv_usec) / 1000;
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
}

// Takes the whole-second fields alone: from 1.9 s to 2.1 s gives 1, though 0.2 s passed. The
// unsigned subtraction wraps without undefined behaviour.
int time_diff_sec(const timeval& a, const timeval& b) {
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(b.tv_sec) - static_cast<uint64_t>(a.tv_sec)));
}

int regGetKey(const char*, int, KivString&, KivString* error) {
  // value stays untouched, and error may be null.
  if (error) *error = KivString("not supported on that platform");
  return 0;
}

KivString getHomeDir() {
  const char* h = std::getenv("HOME");
  return KivString(h ? h : "");
}

KivString getTmpPath() {
  std::string r;
  if (const char* t = std::getenv("TMP")) r += t;
  // A TMP that is set but empty also falls through to TEMP.
  if (r.empty())
    if (const char* t = std::getenv("TEMP")) r += t;
  // An empty result gets no slash, since "/" alone would name the root directory.
  if (!r.empty() && r.back() != '/') r += '/';
  return KivString(r.c_str());
}

KivString moneyToStr(double, int) { return KivString(""); }

KivString normPath(const KivString& path) { return path; }

int splitURL(const KivString& url, KivString& host, KivString& path) {
  // The outputs are cleared before url is read, so url must not be the same object as host or
  // path.
  host = KivString("");
  path = KivString("");
  std::string u(url.c_str(), static_cast<size_t>(url.length()));
  std::string rest;
  if (u.compare(0, 7, "http://") == 0) rest = u.substr(7);
  else if (u.compare(0, 6, "ftp://") == 0) rest = u.substr(6);
  else return 0;
  size_t slash = rest.find('/');
  // Without a slash path stays empty here, whereas _splitURL gives "/" in that case.
  if (slash == std::string::npos) {
    host = KivString(rest.c_str(), static_cast<int>(rest.size()));
  } else {
    host = KivString(rest.c_str(), static_cast<int>(slash));
    path = KivString(rest.c_str() + slash, static_cast<int>(rest.size() - slash));
  }
  return 1;
}

int _splitURL(const KivString& url, KivString& host, KivString& path, int& port, KivString& user,
              KivString& password) {
  host = path = user = password = KivString("");
  port = 0;
  std::string u(url.c_str(), static_cast<size_t>(url.length()));
  // A URL shorter than its scheme prefix has nothing after it.
  std::string rest = u.size() > 7 ? u.substr(7) : std::string();
  size_t slash = rest.find('/');
  std::string p = slash == std::string::npos ? std::string("/") : rest.substr(slash);
  if (slash != std::string::npos) rest.resize(slash);
  path = KivString(p.c_str(), static_cast<int>(p.size()));
  std::string hostText = rest;
  // Searching from the end finds the last @, so a password may contain one: user:p@q@host:80 gives
  // the password p@q. An @ at index 0 is not taken as a separator.
  for (size_t i = rest.size(); i-- > 1;) {
    if (rest[i] != '@') continue;
    std::string info = rest.substr(0, i);
    hostText = rest.substr(i + 1);
    // The first colon ends the user name; later ones belong to the password.
    size_t colon = info.find(':');
    if (colon == std::string::npos) {
      user = KivString(info.c_str(), static_cast<int>(info.size()));
    } else {
      user = KivString(info.c_str(), static_cast<int>(colon));
      password = KivString(info.c_str() + colon + 1, static_cast<int>(info.size() - colon - 1));
    }
    break;
  }
  // The port is looked for after the user part is gone, as a colon before the password would
  // otherwise match. With no colon the port stays 0.
  size_t colon = hostText.find(':');
  if (colon != std::string::npos) {
    port = KivString(hostText.c_str() + colon + 1).toInt(nullptr, 10);
    hostText.resize(colon);
  }
  host = KivString(hostText.c_str(), static_cast<int>(hostText.size()));
  return 1;
}

char* convert_time_to_string(char* buffer, int64_t seconds) {
  // For 3725 seconds h is 1, m is 62 - 60 = 2 and s is 5, which gives 01:02:05.
  int64_t h = seconds / 3600, m = seconds / 60 - 60 * h, s = seconds - 3600 * h - 60 * m;
  char text[72];
  std::snprintf(text, sizeof text, "%2lld:%2lld:%2lld", static_cast<long long>(h), static_cast<long long>(m),
                static_cast<long long>(s));
  for (char* p = text; *p; ++p)
    if (*p == ' ') *p = '0';
  std::strcpy(buffer, text);  // the caller sizes the buffer for its times
  return buffer;
}

namespace pathhelp_cpp {

char* readAll(int fd, int64_t* received) {
  int64_t size = KivDir::fileSize(fd);
  // An unknown size counts as 0 and yields an empty text, not null.
  if (size < 0) size = 0;
  char* buf = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
  if (!buf) return nullptr;
  int64_t got = 0;
  // read may deliver less than asked, so it is repeated until the size is reached; end of file or
  // an error ends the loop with the bytes so far.
  while (got < size) {
    ssize_t r = ::read(fd, buf + got, static_cast<size_t>(size - got));
    if (r <= 0) break;
    got += r;
  }
  buf[got] = 0;
  if (received) *received = got;
  return buf;
}

}  // namespace pathhelp_cpp

// The descriptor stays open and remains the caller's to close.
char* readFile(int fd) { return pathhelp_cpp::readAll(fd, nullptr); }

char* readFile(const char* path) {
  int fd = ::open(path, O_RDONLY);
  // Descriptor 0 is treated as a failed open, and is closed so that it does not leak.
  if (fd <= 0) {
    if (fd == 0) ::close(fd);
    return nullptr;
  }
  char* buf = readFile(fd);
  ::close(fd);
  return buf;
}

char* readFile(const char* name, const char* directory, KivString& usedDirectory) {
  usedDirectory = KivString("");
  if (char* b = readFile(name)) return b;
  // Set before the second attempt, so it names the directory even when that attempt returns null.
  usedDirectory = KivString(directory);
  std::string p = std::string(directory) + "/" + name;
  return readFile(p.c_str());
}

KivString readFileS(const char* path) {
  int64_t size = KivDir::fileSize(path);
  // The length is passed on as an int, so larger files are refused before a buffer is allocated.
  if (size < 0 || size >= 2147483647) return KivString();
  int fd = ::open(path, O_RDONLY);
  if (fd <= 0) {
    if (fd == 0) ::close(fd);
    return KivString();
  }
  int64_t got = 0;
  char* buf = pathhelp_cpp::readAll(fd, &got);
  ::close(fd);
  if (!buf) return KivString();
  // The bytes that arrived: a file that shrank meanwhile gives fewer.
  KivString s(buf, static_cast<int>(got));
  std::free(buf);
  return s;
}
