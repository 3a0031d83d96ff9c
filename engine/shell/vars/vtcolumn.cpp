// Row selections over virtual table columns. The column's field descriptor
// gives the block of per-row values in the index file (kind, element size,
// data offset), its table's header the index file and, for texts, the
// index entries. Index files come from outside: a field whose element size
// disagrees with its kind, a block that is not wholly inside the file or a
// header without database files is refused with the comparison's message
// before anything is allocated beyond the file's size.
#include "engine/shell/vars/vtcolumn.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/projectfile/textindex.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/optable.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/vars/vsarray.h"
#include "engine/util/wildcard.h"

namespace vtcolumn {

const double kTiny = 1.1754943508222875e-32;

// Bytes per row of each view kind.
const int kElementSize[6] = {1, 2, 4, 4, 4, 8};

const char* text(const char* s) { return s ? s : ""; }

// The column's view when its field is of a kind in [lo, hi] with that
// kind's element size, in a table with an index header; false otherwise.
bool checkedView(const void* column, const S_VATB* t, int lo, int hi, S_VTVIEW* v) {
  if (!vtViewOf(column, t, v)) return false;
  int kind = v->field->kind;
  return kind >= lo && kind <= hi && v->field->elementSize == kElementSize[kind];
}

// Reads the column's block of rows values into block: one read, after the
// size of the file shows that the whole block lies inside it. False after
// the open's message or short (the short-read message).
bool readBlock(const S_VTVIEW& v, std::vector<unsigned char>& block, const char* shortRead) {
  const char* path = v.header->indexPath;
  int fd = vtOpenFile(path, "index file \"%s\" not found");
  if (fd < 0) return false;
  long long n = static_cast<long long>(v.rows) * v.field->elementSize, from = v.field->dataOffset;
  struct stat st;
  bool inside = fstat(fd, &st) == 0 && from >= 0 && from <= st.st_size && n <= st.st_size - from;
  long long done = 0;
  if (inside) {
    block.resize(static_cast<size_t>(n));
    while (done < n) {
      ssize_t r = pread(fd, block.data() + done, static_cast<size_t>(n - done), static_cast<off_t>(from + done));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      done += r;
    }
  }
  close(fd);
  if (!inside || done != n) return wrer(shortRead, path), false;
  return true;
}

uint32_t bigEndian32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

long long integerAt(const unsigned char* block, int kind, int i) {
  switch (kind) {
    case 0: return block[i];
    case 1: return static_cast<int16_t>(static_cast<uint16_t>(block[2 * i] << 8 | block[2 * i + 1]));
    default: return static_cast<int32_t>(bigEndian32(block + 4 * i));
  }
}

float floatAt(const unsigned char* block, int i) {
  uint32_t bits = bigEndian32(block + 4 * i);
  float f;
  memcpy(&f, &bits, sizeof f);
  return f;
}

template <class T>
int threeWay(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

void mark(S_VATB* t, int i, unsigned m, bool on, bool onlySet) {
  if (on) t->ms[i] |= static_cast<int>(m);
  else if (!onlySet) t->ms[i] &= ~static_cast<int>(m);
}

// ---- texts

void upperCase(char* s) {
  for (; *s; s++) *s = static_cast<char>(toupper(static_cast<unsigned char>(*s)));
}

// Signature of a text in the view's width; words[1] stays 0 for kind 4.
void signatureOf(const char* s, int kind, unsigned* words) {
  words[0] = words[1] = 0;
  if (kind == 5) islepok(s, words);
  else words[0] = slepok(s);
}

// The union of the signatures of the pattern's literal runs of 3 or more
// characters. Runs are cut at ? and *, a class [..] is skipped whole, and
// a repetition \{..\} is skipped with the character it repeats, which may
// occur any number of times.
void patternSignature(const char* p, int kind, unsigned* words) {
  words[0] = words[1] = 0;
  char run[1024];
  int n = 0;
  auto flush = [&](int keep) {
    run[keep] = '\0';
    if (keep >= 3) {
      unsigned w[2];
      signatureOf(run, kind, w);
      words[0] |= w[0];
      words[1] |= w[1];
      if (settingOn("l_bug")) wrou(" frag> %s\n", run);
    }
    n = 0;
  };
  while (*p) {
    if (*p == '*' || *p == '?') {
      flush(n);
      p++;
    } else if (*p == '[') {
      flush(n);
      const char* close = strchr(p + 1, ']');
      p = close ? close + 1 : p + strlen(p);
    } else if (*p == '\\') {
      flush(n > 0 ? n - 1 : 0);
      const char* end = strstr(p + 1, "\\}");
      p = end ? end + 2 : p + strlen(p);
    } else {
      if (n < static_cast<int>(sizeof run) - 1) run[n++] = *p;
      p++;
    }
  }
  flush(n);
}

void rowSignature(const unsigned char* block, int kind, int i, unsigned* row) {
  row[0] = row[1] = 0;
  if (kind == 5) textindex::getSignature(block + 8 * i, row);
  else row[0] = bigEndian32(block + 4 * i);
}

// Whether every bit of sig is set in row.
bool covers(const unsigned* row, const unsigned* sig) {
  return (row[0] & sig[0]) == sig[0] && (row[1] & sig[1]) == sig[1];
}

bool isCandidate(const unsigned char* block, int kind, int i, const unsigned* sig, bool pattern) {
  unsigned row[2];
  rowSignature(block, kind, i, row);
  if (!pattern) return row[0] == sig[0] && row[1] == sig[1];
  return covers(row, sig);
}

// Index files of our older writers hold the two signature words low word
// first, and nothing in their header tells them from the right ones. The
// entries do: a row's text holds every triple its signature was made of.
// Up to kProbes rows whose two readings differ are read until one reading
// alone is covered by the text's own signature; an index whose rows fit
// only the older reading is refused, since searching it would silently
// miss entries. 1 to go on, 0 after a message.
enum { kProbes = 4 };

int checkWordOrder(S_VTREADER* reader, const unsigned char* block, int rows, const char* path, const char* full) {
  for (int i = 0, probes = 0; i < rows && probes < kProbes; i++) {
    unsigned right[2];
    rowSignature(block, 5, i, right);
    if (right[0] == right[1]) continue;
    unsigned older[2] = {right[1], right[0]};
    char* rowText = vtReadElement(reader, i + 1, full);
    if (!rowText) return 0;
    unsigned own[2];
    islepok(rowText, own);
    bfree(rowText);
    probes++;
    bool fitsRight = covers(own, right), fitsOlder = covers(own, older);
    if (fitsRight && !fitsOlder) return 1;
    if (fitsOlder && !fitsRight)
      return wrer("index file \"%s\" keeps its 64-bit signatures in an older word order; write the index again",
                  path);
  }
  return 1;
}

void setIout(long long hits) {
  int type = 0;
  S_VAII* v = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (v && type == WD_INTEGER) v->value = hits;
}

// Messages of the two searches: equality, then pattern.
struct Codes {
  const char* bogus;
  const char* tooLong;
  const char* noFingerprint;
  const char* shortRead;
  const char* full;
};
const Codes kEquality = {"[2248] bogus vt sarray type", "[2249] too long pattern in <Sarray_compare_String> operation",
                         " Warning> [244] pattern '%s' has no fingerprint\n",
                         "[2250] while reading index file \"%s\" ",
                         "[2252] out of buffer space in cmpSarrayEqString()"};
const Codes kPattern = {"[2253] bogus vt sarray type", "[2254] too long pattern in <Sarray_compare_Pattern> operation",
                        " Warning> [245] pattern '%s' has no fingerprint\n",
                        "[2255] while reading index file \"%s\" ",
                        "[2257] out of buffer space in cmpSarrayEqString()"};

bool hit(const char* rowText, const char* wanted, bool pattern) {
  if (!pattern) return strcmp(rowText, wanted) == 0;
  return (settingOn("l_caseSensitivity") ? pn_new_match(wanted, rowText) : pn_ci_new_match(wanted, rowText)) != 0;
}

}  // namespace vtcolumn

bool hasWildcards(const char* text) { return text && strpbrk(text, "*?[\\") != nullptr; }

int vtCompareIntegers(S_VATB* t, unsigned m, const S_VAIIAY* column, long long v, int op, bool onlySet) {
  using namespace vtcolumn;
  S_VTVIEW view;
  if (!checkedView(column, t, 0, 2, &view)) return wrer("[2130] vek-absurd");
  std::vector<unsigned char> block;
  if (!readBlock(view, block, "[2131] while reading index file \"%s\" ")) return 0;
  int kind = view.field->kind;
  for (int i = 0; i < view.rows; i++) mark(t, i, m, check_op(threeWay(integerAt(block.data(), kind, i), v), op), onlySet);
  return 1;
}

int vtCompareReals(S_VATB* t, unsigned m, const S_VADBAY* column, double v, int op, bool onlySet) {
  using namespace vtcolumn;
  S_VTVIEW view;
  if (!checkedView(column, t, 3, 3, &view)) return wrer("[2132] vek-absurd");
  std::vector<unsigned char> block;
  if (!readBlock(view, block, "[2133] while reading index file \"%s\" ")) return 0;
  for (int i = 0; i < view.rows; i++)
    mark(t, i, m, check_op(threeWay(static_cast<double>(floatAt(block.data(), i)), v), op), onlySet);
  return 1;
}

int vtSearchTexts(S_VATB* t, unsigned m, const S_VASTAY* column, const char* wanted, bool pattern) {
  using namespace vtcolumn;
  pattern = pattern && hasWildcards(wanted);
  const Codes& codes = pattern ? kPattern : kEquality;
  S_VTVIEW view;
  if (!checkedView(column, t, 4, 5, &view)) return wrer("%s", codes.bogus);
  int kind = view.field->kind;
  size_t length = strlen(text(wanted));
  if (length > 1022) return wrer("%s", codes.tooLong);
  char upper[1024];
  memcpy(upper, text(wanted), length + 1);
  upperCase(upper);
  unsigned sig[2] = {0, 0};
  if (pattern) patternSignature(upper, kind, sig);
  else if (length > 2) signatureOf(upper, kind, sig);
  if (settingOn("l_bug")) wrou(" debug> pattern '%s' is used\n", upper);
  if (!sig[0] && !sig[1] && settingOn("l_warn")) wrwarn(codes.noFingerprint, upper);
  int rows = view.rows;
  std::vector<unsigned char> block;
  if (!readBlock(view, block, codes.shortRead)) return 0;
  S_VTREADER reader;
  if (!vtOpenReader(&reader, column, t)) return 0;
  if (kind == 5 && !checkWordOrder(&reader, block.data(), rows, view.header->indexPath, codes.full)) {
    vtCloseReader(&reader);
    return 0;
  }
  long long hits = 0, candidates = 0;
  bool ok = true, debug = settingOn("l_bug");
  for (int i = 0; ok && i < rows && !sh->userInterrupt; i++) {
    if (!isCandidate(block.data(), kind, i, sig, pattern)) continue;
    candidates++;
    char* rowText = vtReadElement(&reader, i + 1, codes.full);
    if (!(ok = rowText != nullptr)) break;
    upperCase(rowText);
    bool found = hit(rowText, upper, pattern);
    if (found) {
      t->ms[i] |= static_cast<int>(m);
      hits++;
    }
    if (debug) wrou(" %s> %d %s\n", found ? "clean" : "dirty", i + 1, rowText);
    bfree(rowText);  // each candidate's text is given back at once
  }
  vtCloseReader(&reader);
  if (!ok) return 0;
  if (debug)
    wrou(" Info> %lld/%lld/%d matching entries [ %.2f%% * %.2f%% ]\n", hits, candidates, rows,
         100.0 * candidates / (rows + kTiny), 100.0 * hits / (candidates + kTiny));
  setIout(hits);
  return 1;
}
