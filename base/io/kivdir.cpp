// KivDir: path names split, joined and normalised, the user's and the
// temporary directories, file status and access tests, deletion, renaming,
// directory creation, file comparison and exclusive temporary files.
#include "base/io/kivdir.h"

#include <cerrno>      // for errno, EACCES, EPERM
#include <cstdio>      // for fopen, fclose, fileno, rename
#include <cstdlib>     // for getenv, mkstemp
#include <cstring>     // for strlen
#include <sys/stat.h>  // for stat, fstat, mkdir
#include <unistd.h>    // for access, getcwd, unlink, close

#include <vector>  // the writable name buffer of mkstemp

#include "base/values/kivstring.h"

namespace {

// Bytes compared per step by filesEqual.
constexpr int kCompareBlock = 262144;
// Longest working directory that current() reads.
constexpr int kCwdBuffer = 4096;
// What mkstemp replaces to make a name unique.
const char kUniqueTail[] = "XXXXXX";

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Index of the last '.' of the name part, or -1.
int extensionDot(const KivString& p) {
  // Stopping at the name's start keeps a dot in a directory out: "a.b/c" gives -1. A leading dot
  // counts as well, so for ".profile" the whole name is an extension and the base name is empty.
  int start = KivDir::fileNameStartPosition(p);
  for (int i = p.length() - 1; i >= start; --i)
    if (p[i] == '.') return i;
  return -1;
}

// stat follows symbolic links, so a link whose target is gone reads as missing. st holds
// meaningful data only after a true result.
bool statOf(const char* p, struct stat& st) { return p && ::stat(p, &st) == 0; }

}  // namespace

// ---- Name parts ---------------------------------------------------------

bool KivDir::isAbsolutePath(const KivString& p) { return !p.isEmpty() && p[0] == '/'; }

// Scans back from the end: "a/b.c" gives 2, a path without a separator 0, and one ending in a
// separator its own length, which stands for an empty name.
int KivDir::fileNameStartPosition(const KivString& p) {
  for (int i = p.length() - 1; i >= 0; --i)
    if (isSeparator(p[i])) return i + 1;
  return 0;
}

KivString KivDir::fileExtension(const KivString& p, KivString* rest) {
  int dot = extensionDot(p);
  if (dot < 0) {
    if (rest) *rest = p;
    return KivString();
  }
  // rest must not be the same string as p: p is read once more after rest is written.
  if (rest) *rest = p.mid(0, dot);
  return p.mid(dot + 1);
}

KivString KivDir::fileExtensionWDot(const KivString& p) {
  int dot = extensionDot(p);
  return dot < 0 ? KivString("") : p.mid(dot);
}

// Cuts p at two indexes, so that dir, the result and ext joined again give p. For "dir/a.tar.gz"
// start is 4 and dot is 9, giving "dir/", "a.tar" and ".gz". As dir and ext are written before the
// name is cut, neither may be p itself.
KivString KivDir::fileNameSplit(const KivString& p, KivString* dir, KivString* ext) {
  int start = fileNameStartPosition(p);
  int dot = extensionDot(p);
  if (dir) *dir = start > 0 ? p.mid(0, start) : KivString();
  if (ext) *ext = dot >= 0 ? p.mid(dot) : KivString();
  if (p.isNull()) return KivString();
  return dot >= 0 ? p.mid(start, dot - start) : p.mid(start);
}

KivString KivDir::fileNameWExt(const KivString& p, KivString* dir) {
  int start = fileNameStartPosition(p);
  if (dir) *dir = start > 0 ? p.mid(0, start - 1) : KivString();
  return p.mid(start);
}

// Takes ext with or without its dot: "a/b.txt" with "pdb" or ".pdb" gives "a/b.pdb". Only the last
// extension is replaced, and an empty ext leaves a name ending in a dot.
KivString KivDir::setExtension(const KivString& p, const KivString& ext) {
  KivString rest;
  fileExtension(p, &rest);
  KivString r = rest + KivString("");
  if (!ext.startsWith(".")) r.append('.');
  r += ext;
  return r;
}

KivString KivDir::setExtensionIfNone(const KivString& p, const KivString& ext) {
  return extensionDot(p) >= 0 ? p : setExtension(p, ext);
}

KivString KivDir::join(const KivString& dir, const KivString& name) {
  if (dir.isEmpty()) return name;
  if (name.isEmpty()) return dir;
  return dir + "/" + name;
}

KivString KivDir::joinFileName(const KivString& dir, const KivString& name,
                               const KivString& ext) {
  // Here ext comes without its dot, unlike in setExtension, since one is put before it in any
  // case.
  KivString r = join(dir, name);
  if (!ext.isEmpty()) r = r + "." + ext;
  return r;
}

KivString KivDir::standardize(const KivString& p) {
  if (p.isNull()) return KivString();
  KivString r("");
  int n = p.length();
  bool unc = n >= 2 && isSeparator(p[0]) && isSeparator(p[1]);
  if (unc) r.append('/');
  for (int i = 0; i < n; ++i) {
    char c = p[i] == '\\' ? '/' : p[i];
    // The length test lets the second slash of a leading pair through: r already holds one '/',
    // and a length of 1 is not above 1. Any further slash is dropped, so "///a" becomes "//a" and
    // "x//y" becomes "x/y".
    if (c == '/' && r.length() > (unc ? 1 : 0) && r[r.length() - 1] == '/') continue;
    r.append(c);
  }
  return r;
}

// A null or empty path becomes "/", the root and not the working directory.
KivString KivDir::standardizeDir(const KivString& p) {
  KivString r = standardize(p);
  if (r.isNull()) r = "";
  if (!r.endsWith("/")) r.append('/');
  return r;
}

KivString KivDir::makeAbsolutePath(const KivString& p) {
  // No separator is put between the two because current() ends in one.
  return isAbsolutePath(p) ? p : current() + p;
}

bool KivDir::isUrl(const KivString& p) {
  return p.startsWith("http://") || p.startsWith("ftp://");
}

// ---- Directories and environment ----------------------------------------

KivString KivDir::temporary() {
  const char* t = std::getenv("TMPDIR");
  return (t && *t) ? KivString(t) : KivString("/tmp");
}

KivString KivDir::userHome() {
  const char* h = std::getenv("HOME");
  return h ? KivString(h) : KivString();
}

KivString KivDir::userDataHome() { return userHome(); }

KivString KivDir::desktop() {
  KivString home = userHome();
  // An unset HOME stays null instead of turning into "/Desktop".
  return home.isNull() ? home : home + "/Desktop";
}

KivString KivDir::current() {
  char buf[kCwdBuffer];
  // Fails when the path and its terminator do not fit the buffer, or when the working directory
  // has been removed.
  if (!::getcwd(buf, sizeof buf)) return KivString();
  KivString r(buf);
  // The root already ends in '/', so it is not doubled.
  if (!r.endsWith("/")) r.append('/');
  return r;
}

// ---- Files --------------------------------------------------------------

bool KivDir::fileExists(const char* p) {
  struct stat st;
  return statOf(p, st);
}

bool KivDir::isRegular(const char* p) {
  struct stat st;
  return statOf(p, st) && S_ISREG(st.st_mode);
}

bool KivDir::isDirectory(const KivString& p) {
  int n = p.length();
  while (n > 0 && isSeparator(p[n - 1])) --n;
  if (n == 0 && p.isEmpty()) return false;
  // A path of separators only is stripped to nothing, yet it names the root; the test above has
  // already turned away a path that was empty from the start.
  KivString path = n == 0 ? KivString("/") : p.mid(0, n);
  struct stat st;
  return statOf(path.c_str(), st) && S_ISDIR(st.st_mode);
}

// access checks with the real user id, not the effective one, and tells only the state at the time
// of the call, so a later open can still fail.
bool KivDir::isReadable(const char* p) { return p && ::access(p, R_OK) == 0; }
bool KivDir::isWriteable(const char* p) { return p && ::access(p, W_OK) == 0; }
bool KivDir::isReadWrite(const char* p) { return p && ::access(p, R_OK | W_OK) == 0; }

int64_t KivDir::fileSize(const char* p) {
  struct stat st;
  return statOf(p, st) ? static_cast<int64_t>(st.st_size) : -1;
}

int64_t KivDir::fileSize(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Asks the descriptor, so bytes still waiting in the stream's own buffer are not counted.
int64_t KivDir::fileSize(FILE* f) { return f ? fileSize(::fileno(f)) : -1; }

long KivDir::fileCreation(const KivString& p) {
  struct stat st;
  return statOf(p.c_str(), st) ? static_cast<long>(st.st_ctime) : 0;
}

long KivDir::fileModification(const KivString& p) {
  struct stat st;
  return statOf(p.c_str(), st) ? static_cast<long>(st.st_mtime) : 0;
}

bool KivDir::deleteFile(const char* p, bool* denied) {
  bool ok = p && ::unlink(p) == 0;
  // errno has a meaning here only after a failed unlink, hence the tests of ok and p before it.
  if (denied) *denied = !ok && p && (errno == EACCES || errno == EPERM);
  return ok;
}

// An existing target is replaced; a move to another file system fails.
bool KivDir::renameFile(const char* from, const char* to) {
  return from && to && std::rename(from, to) == 0;
}

// The umask can take permissions away. The parent must exist, and a directory that is already
// there gives false.
bool KivDir::createDirectory(const char* p) { return p && ::mkdir(p, 0755) == 0; }

bool KivDir::filesEqual(const KivString& a, const KivString& b, bool* error) {
  bool dummy;
  bool& err = error ? *error : dummy;
  err = false;
  int64_t sa = fileSize(a.c_str()), sb = fileSize(b.c_str());
  if (sa < 0 || sb < 0) {
    err = true;
    return false;
  }
  // Different sizes settle the answer without opening either file.
  if (sa != sb) return false;
  FILE* fa = std::fopen(a.c_str(), "rb");
  FILE* fb = fa ? std::fopen(b.c_str(), "rb") : nullptr;
  bool equal = false;
  if (!fa || !fb) {
    err = true;
  } else {
    KivString ba, bb;
    for (;;) {
      bool failA = false, failB = false;
      bool moreA = ba.readMoreBytes(fa, kCompareBlock, &failA);
      bool moreB = bb.readMoreBytes(fb, kCompareBlock, &failB);
      if (failA || failB) {
        err = true;
        break;
      }
      // Only both files ending in the same round makes them equal; every other way out of the loop
      // leaves equal false.
      if (!moreA && !moreB) {
        equal = true;
        break;
      }
      // One file can still end before the other if its size changed after the check above.
      if (moreA != moreB || ba != bb) break;
    }
  }
  // When only the second open failed, the first stream is still closed here.
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return equal;
}

// The file is made by mkstemp: exclusively (never an existing file) and with
// mode 0600. A prefix holding a separator would place it outside dir and is
// refused.
KivString KivDir::tempFileName(const KivString& prefix, const KivString& dir, bool) {
  for (int i = 0; i < prefix.length(); ++i)
    if (isSeparator(prefix[i])) return KivString();
  KivString base = dir.isEmpty() ? temporary() : dir;
  KivString path = standardizeDir(base + "/") + prefix + kUniqueTail;
  // mkstemp writes the unique characters into its argument, so it gets a writable copy, terminator
  // included. With prefix "kiv" in "/tmp" it starts as "/tmp/kivXXXXXX".
  std::vector<char> name(path.c_str(), path.c_str() + path.length() + 1);
  int fd = ::mkstemp(name.data());
  if (fd < 0) return KivString();
  ::close(fd);
  // The name comes from the buffer, as path still holds the unreplaced tail. The file stays on
  // disk until the caller deletes it.
  return KivString(name.data());
}
