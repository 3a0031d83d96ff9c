// The engine's bounded text helpers: escape-decoding copies, case, tests,
// trimming, padding, fixed-width slots, edits, hex bytes, value counts and
// the home/library paths. Nothing here allocates; results that outlive a
// call live in the static buffers below.
#include "engine/util/strhelp.h"

#include <cstring>

#include "base/values/kivctools.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace {

enum { HOME_SIZE = 1024, LIB_SIZE = 1024, SLOT_SIZE = 128, BLANKS = 255 };

char homeDir[HOME_SIZE];
char libPath[LIB_SIZE];
char slots[2][SLOT_SIZE];
int nextSlot;
char cutText[SLOT_SIZE];

// Three '<' then 252 blanks: spaces(n) for n above 252 shows the overflow.
const char* blanks() {
  static char buffer[BLANKS + 1];
  if (!buffer[0]) {
    std::memset(buffer, ' ', BLANKS);
    std::memset(buffer, '<', 3);
    buffer[BLANKS] = 0;
  }
  return buffer;
}

// C-locale classes; bytes above 127 are in none of them.
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isOctal(char c) { return c >= '0' && c <= '7'; }
char lower(char c) { return isUpper(c) ? static_cast<char>(c + 32) : c; }
bool isTrailingBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The control character of a one-letter escape, or -1.
int simpleEscape(char c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    default: return -1;
  }
}

}  // namespace

int vkstrncpy(char* out, const char* source, int n) {
  const char* end = source + n - 1;
  const char* s = source;
  char* o = out;
  while (s < end && *s) {
    if (*s != '\\') {
      *o++ = *s++;
      continue;
    }
    char next = s[1];
    if (!next) {  // a final backslash is kept and ends the copy
      *o++ = '\\';
      break;
    }
    int special = simpleEscape(next);
    if (special >= 0) {
      *o++ = static_cast<char>(special);
      s += 2;
    } else if (next >= '0' && next <= '3' && isOctal(s[2]) && isOctal(s[3])) {
      *o++ = static_cast<char>((next - '0') * 64 + (s[2] - '0') * 8 + (s[3] - '0'));
      s += 4;
    } else {
      *o++ = '\\';
      *o++ = next;
      s += 2;
    }
  }
  *o = 0;
  return static_cast<int>(o - out);
}

int s_vkstrncpy(char* out, const char* source, int n) {
  const char* end = source + n - 1;
  const char* s = source;
  char* o = out;
  while (s < end && *s) {
    if (s[0] == '\'' && s[1] == '\'') {
      *o++ = '\'';
      s += 2;
    } else {
      *o++ = *s++;
    }
  }
  *o = 0;
  return static_cast<int>(o - out);
}

char* sttoup(char* text) {
  for (char* p = text; *p; ++p)
    if (isLower(*p)) *p = static_cast<char>(*p - 32);
  return text;
}

char* sttolw(char* text) {
  for (char* p = text; *p; ++p) *p = lower(*p);
  return text;
}

// The input buffer is NUL-terminated by its readers; binary content is
// never lower-cased, so the text length is the length that matters.
void bftolw() {
  if (!sh || !sh->gbfibf) return;
  // Every line: in a text buffer the line ends are NULs already. The
  // buffer and its length are read once: a store through the buffer could
  // otherwise be taken to change the shell record.
  char* b = sh->gbfibf;
  long long n = sh->gbfiln;
  // Every byte is written back (unchanged unless it is a capital), which
  // lets the compiler handle many bytes at a time.
  for (long long i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    b[i] = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 'a' - 'A' : 0));
  }
}

int stfs(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0 ? 1 : 0;
}

int sten(const char* text, const char* suffix) {
  size_t lt = std::strlen(text), ls = std::strlen(suffix);
  return (ls <= lt && std::strcmp(text + lt - ls, suffix) == 0) ? 1 : 0;
}

int isFileExt(const char* name, const char* extension) {
  size_t ln = std::strlen(name), le = std::strlen(extension);
  if (le > ln) return 0;
  const char* a = name + ln - le;
  for (size_t i = 0; i < le; ++i)
    if (lower(a[i]) != lower(extension[i])) return 0;
  return 1;
}

int stxs(const char* text) { return text[0] ? 1 : 0; }

char* stzctl(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && isTrailingBlank(text[n - 1])) --n;
  text[n] = 0;
  return text;
}

char* stlfof(char* text) {
  size_t skip = 0;
  while (text[skip] && isSpace(text[skip])) ++skip;
  if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
  return text;
}

char* strmcr(char* text) {
  if (text[0]) {
    char* nl = std::strchr(text + 1, '\n');
    if (nl) *nl = 0;
  }
  return text;
}

const char* spaces(int n) {
  const char* b = blanks();
  if (n < 0) return b + BLANKS;
  if (n > BLANKS) n = BLANKS;
  return b + BLANKS - n;
}

char* adbk(char* buffer, int n) {
  int len = static_cast<int>(std::strlen(buffer));
  if (len < n) {
    std::memset(buffer + len, ' ', n - len);
    buffer[n] = 0;
  }
  return buffer;
}

char* cpstfr(char* out, const char* text, int from, int to) {
  int len = static_cast<int>(std::strlen(text));
  if (from < 1) from = 1;
  if (to > len) to = len;
  int n = to - from + 1;
  if (n < 0) n = 0;
  std::memmove(out, text + from - 1, n);
  out[n] = 0;
  return out;
}

const char* stfxle(const char* text, int n) {
  if (n > SLOT_SIZE - 2) {
    wrer("[3206] function stfxle: string %s is longer than %d", text, SLOT_SIZE);
    return nullptr;
  }
  char* slot = slots[nextSlot];
  nextSlot ^= 1;
  if (n <= 0) {
    slot[0] = 0;
    return slot;
  }
  size_t width = static_cast<size_t>(n);
  size_t len = std::strlen(text);
  size_t copy = len < width ? len : width;
  std::memcpy(slot, text, copy);
  std::memset(slot + copy, ' ', width - copy);
  slot[n] = 0;
  return slot;
}

const char* stfxle2(const char* text, int n) {
  if (!text) return nullptr;
  if (n > SLOT_SIZE - 1) n = SLOT_SIZE - 1;
  if (n <= 0) {
    cutText[0] = 0;
    return cutText;
  }
  size_t len = std::strlen(text);
  size_t copy = len < static_cast<size_t>(n) ? len : static_cast<size_t>(n);
  std::memcpy(cutText, text, copy);
  cutText[copy] = 0;
  if (len >= static_cast<size_t>(n)) {
    cutText[n - 1] = '.';
    if (n > 1) cutText[n - 2] = '.';
  }
  return cutText;
}

char* txt_append(char* buffer, const char* text, int capacity) {
  if (!buffer || !text) return buffer;
  size_t lb = std::strlen(buffer), lt = std::strlen(text);
  if (lb) {
    if (lb + lt + 1 < static_cast<size_t>(capacity)) {
      buffer[lb] = ' ';
      std::memcpy(buffer + lb + 1, text, lt + 1);
    }
  } else if (lt && lt < static_cast<size_t>(capacity)) {
    std::memcpy(buffer, text, lt + 1);
  }
  return buffer;
}

int txt_fnzc(char* text, const char* piece) {
  char* at = std::strstr(text, piece);
  if (!at) return 0;
  size_t lp = std::strlen(piece);
  std::memmove(at, at + lp, std::strlen(at + lp) + 1);
  return 1;
}

char* sbst(char* text, const char* piece, const char* replacement, char* work,
           int capacity) {
  char* at = std::strstr(text, piece);
  if (!at) return text;
  size_t lp = std::strlen(piece), lr = std::strlen(replacement);
  size_t lt = std::strlen(text);
  if (capacity <= 0 || lt - lp + lr + 1 > static_cast<size_t>(capacity)) return text;
  std::strcpy(work, at + lp);
  std::memcpy(at, replacement, lr);
  std::strcpy(at + lr, work);
  return text;
}

int hex2bin(char high, char low) {
  const char digits[2] = {high, low};
  return hex2bin_(digits);
}

int ixstar(const char* text, const char* const* list) {
  for (int i = 0; list[i] && list[i][0]; ++i)
    if (std::strcmp(list[i], text) == 0) return i;
  return -1;
}

int n_occur(const void* array, int width, int n, const void* value) {
  if (width != 1 && width != 2 && width != 4 && width != 8) {
    wrer("[3214] vek-absurd, n_occur can't handle %d-byte values", width);
    return 0;
  }
  const char* a = static_cast<const char*>(array);
  int count = 0;
  for (int i = 0; i < n; ++i)
    if (std::memcmp(a + static_cast<size_t>(i) * width, value, width) == 0) ++count;
  return count;
}

const char* getvekhome(const char* text) {
  if (text) {
    std::strncpy(homeDir, text, HOME_SIZE - 1);
    homeDir[HOME_SIZE - 1] = 0;
  }
  return homeDir;
}

const char* s_lib1(const char* name) {
  libPath[0] = 0;
  size_t ln = std::strlen(name);
  if (std::strchr(name, '/') || std::strchr(name, '\\')) {
    if (ln < LIB_SIZE) std::memcpy(libPath, name, ln + 1);
    return libPath;
  }
  const char* dir = settingText("s_vekhome");
  size_t ld = std::strlen(dir);
  bool slash = ld > 0 && dir[ld - 1] != '/' && dir[ld - 1] != '\\';
  // An over-long path is refused rather than cut: a cut name would point at
  // a different file.
  if (ld + (slash ? 1 : 0) + ln >= LIB_SIZE) return libPath;
  std::memcpy(libPath, dir, ld);
  if (slash) libPath[ld++] = '/';
  std::memcpy(libPath + ld, name, ln + 1);
  return libPath;
}

const char* s_lib() {
  char name[LIB_SIZE];
  std::strncpy(name, settingText("s_lib"), LIB_SIZE - 1);
  name[LIB_SIZE - 1] = 0;
  return s_lib1(name);
}
