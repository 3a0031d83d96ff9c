// KivString file input and output on C library streams: counted and block
// reads, one text line at a time, and writing the bytes to a stream or a
// named file (the named-file writer throws KivError 4676 and 4677).
#include "base/values/kivstring.h"

#include <cstdio>  // for fread, fwrite, fgets, fopen, fflush, fclose, feof, ferror

#include "base/io/kiverror.h"

namespace {

// Error codes and texts of writeBytes (path).
constexpr unsigned short kCannotOpen = 4676;
constexpr unsigned short kCannotWrite = 4677;
const char kCannotOpenText[] = "Cannot open file";
const char kCannotWriteText[] = "Cannot write file";

// Counted reads grow the buffer as bytes arrive, starting with this much, so
// a count taken from a file never allocates far beyond what the stream holds.
constexpr int kFirstChunk = 1 << 16;

// Longest piece one fgets call of readString takes.
constexpr int kLineChunk = 1024;
char lineBuffer[kLineChunk + 1];

// Replaces s by up to n bytes from f (n > 0, s unshared); the length is the
// number of bytes read, which the result repeats.
int readUpTo(KivString& s, std::FILE* f, int n) {
  int have = 0;
  int step = n < kFirstChunk ? n : kFirstChunk;
  while (have < n) {
    int want = n - have < step ? n - have : step;
    s.resize(have + want);
    size_t got = std::fread(s.chars() + have, 1, static_cast<size_t>(want), f);
    have += static_cast<int>(got);
    if (static_cast<int>(got) < want) break;
    if (step < have) step = have;  // double the chunk while bytes keep coming
  }
  if (s.length() != have) s.resize(have);
  return have;
}

bool endsWithLineFeed(const KivString& s) { return s.length() > 0 && s[s.length() - 1] == '\n'; }

}  // namespace

bool KivString::readBytesGreedy(FILE* f, int n) {
  if (n == 0) return true;
  if (!f || n < 0) return false;
  unlink();
  return readUpTo(*this, f, n) == n;
}

KivString KivString::readBytes(FILE* f, int n) {
  KivString s;
  if (n == 0 || !s.readBytesGreedy(f, n)) return KivString();
  return s;
}

bool KivString::readMoreBytes(FILE* f, int n, bool* failed) {
  if (n <= 0 || !f) return false;
  unlink();
  d_->length = 0;
  terminate();
  if (std::feof(f)) {
    if (failed) *failed = false;
    return false;
  }
  if (std::ferror(f)) {
    if (failed) *failed = true;
    return false;
  }
  readUpTo(*this, f, n);
  if (failed) *failed = false;
  return true;
}

bool KivString::readString(FILE* f, KivString* line, bool* ok) {
  if (!f || !line) return false;
  KivString work;
  while (std::fgets(lineBuffer, sizeof lineBuffer, f)) {
    work += lineBuffer;
    if (!endsWithLineFeed(work)) continue;
    int cut = work.length() >= 2 && work[work.length() - 2] == '\r' ? 2 : 1;
    work.remove(work.length() - cut, cut);
    *line = work;
    if (ok) *ok = true;
    return true;
  }
  if (std::ferror(f)) {
    line->nullify();
    if (ok) *ok = false;
    return false;
  }
  *line = work;  // the unterminated rest, or null when there is none
  if (ok) *ok = true;
  return false;
}

bool KivString::writeBytes(FILE* f) const {
  if (!f) return false;
  int n = length();
  if (n == 0) return true;
  return std::fwrite(data(), 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
}

// The bytes count as written only once the stream has flushed them: a full
// device accepts the buffered fwrite and refuses only the flush.
int KivString::writeBytes(const KivString& path) const {
  KivString name(path.data(), path.length());  // terminated, even for a view
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) throw KivError(kCannotOpen, KivString(kCannotOpenText), KivString());
  bool written = writeBytes(f) && std::fflush(f) == 0;
  if (!written) {
    std::fclose(f);
    throw KivError(kCannotWrite, KivString(kCannotWriteText), KivString());
  }
  return std::fclose(f);
}
