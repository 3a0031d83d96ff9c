// The fold segment bank reader. A first pass finds every line's
// secondary-structure string and sizes the bank by it; the second reads
// names, descriptions and the numbers after the string into the records.
// A second-pass failure leaves the bank empty rather than holding records
// of representations never read.
#include "engine/io/read/rdsegment.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/functions/text/fileopen.h"
#include "engine/io/read/rdtext.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"

using rdtext::kCloseError;

namespace rdsegment {

const char kSegmentFailed[] = "[3620] while reading line %d from file  %s";

// The start of the line's secondary-structure string and its length;
// false when the string cannot be located or is malformed. The string
// starts at column 57 after a blank column 56, else 48 characters after
// the first blank, behind a non-blank character.
bool locateString(const char* line, size_t* start, size_t* length) {
  size_t n = std::strlen(line);
  size_t s;
  if (n > 56 && line[55] == ' ') {
    s = 56;
  } else {
    const char* blank = std::strchr(line, ' ');
    if (!blank) return false;
    s = static_cast<size_t>(blank - line) + 48;
    if (s >= n || line[s - 1] == ' ') return false;
  }
  if (line[s] != '_' && line[s] != 'E' && line[s] != 'H') return false;
  size_t e = s;
  while (line[e] && line[e] != ' ' && line[e] != '\t') e++;
  if (line[e] != ' ') return false;
  *start = s;
  *length = e - s;
  return true;
}

const char* skipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

// The next blank-separated integer; false when none can be read.
bool nextLong(const char** p, long* v) {
  const char* q = skipBlanks(*p);
  char* end = nullptr;
  errno = 0;
  long x = std::strtol(q, &end, 10);
  if (end == q || errno == ERANGE) return false;
  *v = x;
  *p = end;
  return true;
}

bool nextInt(const char** p, int* v) {
  long x = 0;
  if (!nextLong(p, &x) || x < INT_MIN || x > INT_MAX) return false;
  *v = static_cast<int>(x);
  return true;
}

bool nextShort(const char** p, int16_t* v) {
  long x = 0;
  if (!nextLong(p, &x) || x < INT16_MIN || x > INT16_MAX) return false;
  *v = static_cast<int16_t>(x);
  return true;
}

bool nextReal(const char** p, float* v) {
  const char* q = skipBlanks(*p);
  char* end = nullptr;
  double x = std::strtod(q, &end);
  if (end == q) return false;
  *v = static_cast<float>(x);
  *p = end;
  return true;
}

// An insertion code glued to the number just read.
char glued(const char** p) {
  unsigned char c = static_cast<unsigned char>(**p);
  if (!std::isalpha(c)) return 0;
  (*p)++;
  return static_cast<char>(c);
}

void copyCut(char* to, size_t size, const char* from, size_t n) {
  if (n > size - 1) n = size - 1;
  std::memcpy(to, from, n);
  to[n] = 0;
}

// Name and description of representation k from the part of line before
// the string: the name up to the first blank, the description the rest
// without its surrounding white space.
void setNames(S_VEBA* b, int k, const char* line, size_t start) {
  std::string head(line, start);
  size_t blank = head.find(' ');
  copyCut(b->mlna[k], VEBA_NAME, head.data(), blank == std::string::npos ? head.size() : blank);
  std::string rest = blank == std::string::npos ? std::string() : head.substr(blank);
  size_t first = rest.find_first_not_of(" \t");
  size_t last = rest.find_last_not_of(" \t\r\n");
  rest = first == std::string::npos ? std::string() : rest.substr(first, last - first + 1);
  copyCut(b->nalr[k], VEBA_DESCRIPTION, rest.data(), rest.size());
}

// Bank entries hold residue numbers where other traces hold residues, and
// a number of five digits could not be told from an address
// (veResidueNumber): such a line is refused.
bool residueNumber(long long n) { return n > -10000 && n < 10000; }

// Reads one representation from line into the records at r (its string
// found at start, n elements); false when a number cannot be read.
bool readRepresentation(S_VE* r, const char* line, size_t start, size_t n, int lineNumber) {
  std::memset(r, 0, sizeof(S_VE) * (n + 2));
  r[0].code = '_';
  for (size_t i = 0; i < n; i++) r[1 + i].code = line[start + i];
  const char* p = line + start + n;
  int mode = 0, first = 0;
  if (!nextInt(&p, &mode) || !nextInt(&p, &first)) return false;
  long long residue = static_cast<long long>(first) - 1;
  if (!residueNumber(residue)) return false;
  r[0].number = static_cast<intptr_t>(residue);
  if (mode == 0) r[0].ins = glued(&p);
  for (size_t i = 1; i <= n; i++) {
    if (!nextShort(&p, &r[i].length)) return false;
    if (mode == 0) {
      int number = 0;
      if (!nextInt(&p, &number) || !residueNumber(number)) return false;
      r[i].number = number;
      r[i].ins = glued(&p);
    } else {
      residue += r[i].length;
      if (!residueNumber(residue)) return false;
      r[i].number = static_cast<intptr_t>(residue);
    }
  }
  if (!nextShort(&p, &r[0].step)) return false;
  if (r[0].step < 0) {
    for (size_t i = 0; i <= n; i++) r[i].step = 1;
  } else {
    for (size_t i = 1; i <= n; i++)
      if (!nextShort(&p, &r[i].step)) return false;
  }
  for (size_t i = 0; i <= n; i++)
    for (float& c : r[i].p)
      if (!nextReal(&p, &c)) return false;
  p = skipBlanks(p);
  if (*p && settingOn("l_warn")) wrwarn(" Warning> [287] extra data in line %d: %s\n", lineNumber, p);
  r[0].length = static_cast<int16_t>(n + 2);
  if (settingOn("l_bug"))
    for (size_t i = 0; i <= n; i++)
      wrou(" %c %d %.2f %.2f %.2f\n", r[i].code, r[i].length, r[i].p[0], r[i].p[1], r[i].p[2]);
  return true;
}

S_VEBA* bank() {
  if (!sh->veba) sh->veba = static_cast<S_VEBA*>(vkNew0(sizeof(S_VEBA), "S_VEBA", __FILE__, __LINE__));
  return sh->veba;
}

void emptyBank(S_VEBA* b) {
  std::free(b->ve);
  std::free(b->mlna);
  std::free(b->nalr);
  std::memset(b, 0, sizeof *b);
}

// Sizes the bank for count representations of records records, reusing
// its arrays; false after the allocation message (the bank is then empty).
bool sizeBank(S_VEBA* b, int count, long long records) {
  void* ve = vkRenew(b->ve, sizeof(S_VE), records, "sh->veba->ve", "S_VE", __FILE__, __LINE__);
  if (ve) b->ve = static_cast<S_VE*>(ve);
  void* na = ve ? vkRenew(b->mlna, VEBA_NAME, count, "sh->veba->mlna", "char", __FILE__, __LINE__) : nullptr;
  if (na) b->mlna = static_cast<char(*)[VEBA_NAME]>(na);
  void* de = na ? vkRenew(b->nalr, VEBA_DESCRIPTION, count, "sh->veba->nalr", "char", __FILE__, __LINE__)
                : nullptr;
  if (de) b->nalr = static_cast<char(*)[VEBA_DESCRIPTION]>(de);
  if (!de) {
    emptyBank(b);
    return false;
  }
  b->count = count;
  b->records = static_cast<int>(records);
  return true;
}

}  // namespace rdsegment

using namespace rdsegment;

void freeSegmentBank() {
  if (!sh || !sh->veba) return;
  emptyBank(sh->veba);
  std::free(sh->veba);
  sh->veba = nullptr;
}

int rdSegment() {
  const char* file = gecmst("foldbank.seg");
  if (!vkuopen(0, file, nullptr, ".seg", "", "segment file")) return 0;
  std::string shown = rdtext::shownFile(file);
  int count = 0;
  long long records = 0;
  for (char* line = bgets(); line; line = bgets()) {
    count++;
    stzctl(line);
    size_t start = 0, n = 0;
    if (!locateString(line, &start, &n)) return bclose(kCloseError, kSegmentFailed, count, shown.c_str());
    records += static_cast<long long>(n) + 2;
    if (records > INT_MAX || n + 2 > INT16_MAX) return bclose(kCloseError, kSegmentFailed, count, shown.c_str());
  }
  S_VEBA* b = bank();
  if (!b) return bclose(kCloseError, kSegmentFailed, 0, shown.c_str());
  if (count == 0) {
    emptyBank(b);
  } else if (!sizeBank(b, count, records)) {
    return bclose(kCloseError, kSegmentFailed, 0, shown.c_str());
  }
  brewind();
  int k = 0;
  long long at = 0;
  for (char* line = bgets(); line && k < count; line = bgets(), k++) {
    size_t start = 0, n = 0;
    locateString(line, &start, &n);
    setNames(b, k, line, start);
    if (!readRepresentation(b->ve + at, line, start, n, k + 1)) {
      emptyBank(b);
      return bclose(kCloseError, kSegmentFailed, k + 1, shown.c_str());
    }
    at += static_cast<long long>(n) + 2;
  }
  return bclose(0, " Info> %d segment representation%s read from %s", count, count == 1 ? "" : "s",
                shown.c_str());
}
