// read factor: the reflection text is lower-cased and read in two passes.
// The first finds the reflection lines and the value names in their order
// of first appearance, which fixes each name's columns; the second, after
// every array is allocated at its final size, stores the indices and the
// values row by row. Counts are kept in 64 bits and every number is checked
// to fill its word, so no text makes a store outside the arrays.
#include "engine/maps/rdfactor.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/objects/vekname.h"   // makeVekName
#include "engine/functions/text/fileopen.h"  // vkuopen
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"   // mkshva
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"  // bftolw
#include "engine/util/vkalloc.h"

namespace rdfactor {

const int kMaxValueColumns = 25;
const unsigned int kFactorTable = 0x1000;
const double kMissing = -999.0;
// The base name is cut to this, so that column names keep room after it.
const size_t kTableNameMax = VA_NAME_MAX - 16;
// Numbers counted after a new name; three stand for "more than two".
const int kCountLimit = 3;

// A word of a line: the bytes begin..end.
struct Word {
  const char* begin = nullptr;
  const char* end = nullptr;
  std::string text() const { return std::string(begin, end); }
  bool is(const char* s) const {
    size_t n = std::strlen(s);
    return static_cast<size_t>(end - begin) == n && std::memcmp(begin, s, n) == 0;
  }
};

// Commas and equal signs separate words as blanks do.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == ',' || c == '='; }

// The next word from *p on; false at the end of the line.
bool next(const char** p, Word* w) {
  const char* s = *p;
  while (*s && blank(*s)) s++;
  *p = s;
  if (!*s) return false;
  w->begin = s;
  while (*s && !blank(*s)) s++;
  w->end = s;
  *p = s;
  return true;
}

// The text is lower case: a name begins with a small letter.
bool isName(const Word& w) { return w.begin[0] >= 'a' && w.begin[0] <= 'z'; }

// A finite number that fills the whole word.
bool number(const Word& w, double* v) {
  if (isName(w)) return false;
  char* end = nullptr;
  double x = std::strtod(w.begin, &end);
  if (end != w.end || !std::isfinite(x)) return false;
  *v = x;
  return true;
}

// An integer word whose absolute value is an int too (the HKL maxima hold
// absolute values).
bool index(const Word& w, int* v) {
  char* end = nullptr;
  errno = 0;
  long long x = std::strtoll(w.begin, &end, 10);
  if (end == w.begin || end != w.end || errno == ERANGE || x > INT_MAX || x < -INT_MAX) return false;
  *v = static_cast<int>(x);
  return true;
}

// A reflection line: its first word begins with "inde".
bool reflection(const char* line) {
  while (*line && blank(*line)) line++;
  return std::strncmp(line, "inde", 4) == 0;
}

// A name of the file and where its numbers go.
struct Item {
  std::string key;  // the name, cut to the room of a column name
  int allowed;      // numbers at its first appearance (kCountLimit: any)
  int columns;      // value columns it fills (0 for test)
  int column[2];
  bool test;
};

struct Reader {
  std::vector<char*> lines;
  size_t first = 0;  // the first reflection line
  long long rows = 0;
  std::string path;
  std::string table;
  size_t room = 0;  // characters left for a column name after "table."
  std::vector<std::string> columns;
  std::vector<Item> items;
  bool test = false;
  int number(size_t i) const { return i < static_cast<size_t>(INT_MAX) ? static_cast<int>(i + 1) : INT_MAX; }
};

bool reserved(const std::string& key) { return key == "h" || key == "k" || key == "l"; }

Item* findItem(Reader* r, const std::string& key) {
  for (Item& it : r->items)
    if (it.key == key) return &it;
  return nullptr;
}

// The value column of that name, added when new; -1 past the limit.
int columnOf(Reader* r, const std::string& name) {
  for (size_t c = 0; c < r->columns.size(); c++)
    if (r->columns[c] == name) return static_cast<int>(c);
  if (static_cast<int>(r->columns.size()) >= kMaxValueColumns) return -1;
  r->columns.push_back(name);
  return static_cast<int>(r->columns.size()) - 1;
}

// A name met for the first time on line i, its word w and the rest of the
// line after it at p: its numbers counted, its columns found or added.
int newItem(Reader* r, size_t i, const Word& w, const char* p) {
  std::string key = w.text().substr(0, r->room);
  int count = 0;
  double v = 0;
  const char* q = p;
  Word n;
  while (count < kCountLimit && next(&q, &n) && number(n, &v)) count++;
  if (!count) {
    const char* rest = p;
    while (*rest && blank(*rest)) rest++;
    if (!*rest)
      return bclose(KF_error, "[3611] while reading line %d from file %s : no value assigned to \"%s\"",
                    r->number(i), r->path.c_str(), w.text().c_str());
    wrou("\"%s\" \"%s\"\n", w.text().c_str(), rest);
    return bclose(KF_error, "[3614] while reading line %d from file  %s", r->number(i), r->path.c_str());
  }
  if (count == kCountLimit) {
    wrer("[2440] strange data column \"%s\" with more than 2 numbers in line %d", w.text().c_str(), r->number(i));
  }
  Item it{key, count, 0, {-1, -1}, key == "test"};
  if (it.test) {
    r->test = true;
  } else {
    it.columns = count < 2 ? 1 : 2;
    it.column[0] = columnOf(r, key);
    // The second column's name keeps its "2" when the name fills the room.
    if (it.column[0] >= 0 && it.columns == 2) it.column[1] = columnOf(r, key.substr(0, r->room - 1) + "2");
    if (it.column[0] < 0 || (it.columns == 2 && it.column[1] < 0))
      return bclose(KF_error, "[2441] Too much columns in the factors file");
  }
  r->items.push_back(it);
  return 1;
}

// The first pass: the reflection lines counted, the names collected.
int scan(Reader* r) {
  bool any = false;
  for (size_t i = 0; i < r->lines.size(); i++) {
    const char* p = r->lines[i];
    if (!reflection(p)) continue;
    if (!any) r->first = i, any = true;
    r->rows++;
    Word w;
    next(&p, &w);  // the keyword
    for (int k = 0; k < 3 && next(&p, &w); k++) {
    }
    while (next(&p, &w)) {
      if (!isName(w)) continue;
      std::string key = w.text().substr(0, r->room);
      if (reserved(key) || findItem(r, key)) continue;
      if (!newItem(r, i, w, p)) return 0;
    }
  }
  if (!any)
    return bclose(KF_error, "[3615] Sorry, but the stuff in file  %s  does not look like an SFactors", r->path.c_str());
  return 1;
}

// ---- the table

// A column array of the table, created or reused with its old values
// freed; the values are allocated first, so a failure leaves no variable.
S_VAIIAY* intArray(const std::string& name, long long n) {
  int* pt = NNEW0(int, n);
  int index = -1;
  if (!pt || !mkshva(name.c_str(), WD_IARRAY, &index) || index < 0) return std::free(pt), nullptr;
  S_VAIIAY* a = &sh->vaiiay[index];
  std::free(a->pt);
  a->pt = pt;
  a->size = static_cast<int>(n);
  return a;
}

S_VADBAY* realArray(const std::string& name, long long n) {
  double* pt = NNEW(double, n);
  int index = -1;
  if (!pt || !mkshva(name.c_str(), WD_RARRAY, &index) || index < 0) return std::free(pt), nullptr;
  S_VADBAY* a = &sh->vadbay[index];
  for (long long i = 0; i < n; i++) pt[i] = kMissing;
  std::free(a->pt);
  std::free(a->spec);
  a->spec = nullptr;
  a->pt = pt;
  a->size = static_cast<int>(n);
  return a;
}

// The arrays the second pass fills.
struct Arrays {
  int* hkl[3] = {nullptr, nullptr, nullptr};
  int* maxima = nullptr;
  int* test = nullptr;
  std::vector<double*> values;
};

// Adds a column or the header to the table's lists.
void place(S_VATB* t, int at, void* record, int kind) {
  t->tb[at] = record;
  t->tbty[at] = kind;
}

// The table's lists, mask and arrays at their final sizes.
int build(Reader* r, S_VATB* t, Arrays* a) {
  const long long n = r->rows;
  const int total = 3 + static_cast<int>(r->columns.size()) + (r->test ? 1 : 0) + 1;
  int* mask = NNEW(int, n);
  void** tb = mask ? NNEW0(void*, total) : nullptr;
  int* tbty = tb ? NNEW0(int, total) : nullptr;
  if (!tbty) return std::free(mask), std::free(tb), 0;
  for (long long i = 0; i < n; i++) mask[i] = 1;
  std::free(t->ms);
  std::free(t->tb);
  std::free(t->tbty);
  t->ms = mask;
  t->tb = tb;
  t->tbty = tbty;
  t->nRow = static_cast<int>(n);
  t->nCol = t->nHeader = 0;
  const std::string prefix = std::string(t->name) + ".";
  static const char* const kIndex[3] = {"h", "k", "l"};
  int at = 0;
  for (int k = 0; k < 3; k++) {
    S_VAIIAY* c = intArray(prefix + kIndex[k], n);
    if (!c) return 0;
    place(t, at++, c, WD_IARRAYCONST);
    t->nCol = at;
    a->hkl[k] = c->pt;
  }
  for (const std::string& name : r->columns) {
    if (settingOn("l_bug")) wrou(" field> %s\n", name.c_str());
    S_VADBAY* c = realArray(prefix + name, n);
    if (!c) return 0;
    place(t, at++, c, WD_RARRAYCONST);
    t->nCol = at;
    a->values.push_back(c->pt);
  }
  if (r->test) {
    S_VAIIAY* c = intArray(prefix + "test", n);
    if (!c) return 0;
    place(t, at++, c, WD_IARRAYCONST);
    t->nCol = at;
    a->test = c->pt;
  }
  S_VAIIAY* h = intArray(prefix + "HKL", 3);
  if (!h) return 0;
  place(t, at, h, WD_IARRAYCONST);
  t->nHeader = 1;
  a->maxima = h->pt;
  return 1;
}

// ---- the second pass

int badData(const Reader& r, size_t i) {
  return bclose(KF_error, "[3613] bad data in line %d of file %s", r.number(i), r.path.c_str());
}

// The items of reflection line i after its indices (from p) into row.
int items(Reader* r, size_t i, const char* p, long long row, Arrays* a) {
  Word w;
  while (next(&p, &w)) {
    if (!isName(w)) return badData(*r, i);
    const Item* it = findItem(r, w.text().substr(0, r->room));
    if (!it) return badData(*r, i);
    int count = 0;
    double v = 0;
    const char* q = p;
    Word n;
    while (next(&q, &n) && number(n, &v)) {
      if (++count > it->allowed && it->allowed < kCountLimit) return badData(*r, i);
      if (it->test && count == 1) {
        if (v > INT_MAX || v < INT_MIN) return badData(*r, i);
        a->test[row] = static_cast<int>(v);
      } else if (count <= it->columns) {
        a->values[static_cast<size_t>(it->column[count - 1])][row] = v;
      }
      p = q;
    }
    if (!count) return badData(*r, i);
  }
  return 1;
}

// The line is blank or an END record.
bool skipped(const char* line) {
  Word w;
  return !next(&line, &w) || w.is("end");
}

int fill(Reader* r, Arrays* a) {
  long long row = 0;
  for (size_t i = r->first; i < r->lines.size(); i++) {
    const char* p = r->lines[i];
    if (!reflection(p)) {
      if (skipped(p)) continue;
      return badData(*r, i);
    }
    Word w;
    next(&p, &w);
    for (int k = 0; k < 3; k++) {
      int v = 0;
      if (!next(&p, &w) || !index(w, &v))
        return bclose(KF_error, "[3612] bad indices in line %d of file %s", r->number(i), r->path.c_str());
      a->hkl[k][row] = v;
      int m = v < 0 ? -v : v;
      if (m > a->maxima[k]) a->maxima[k] = m;
    }
    if (!items(r, i, p, row, a)) return 0;
    row++;
  }
  return 1;
}

// The table's name: the file's base name made a valid name and cut.
std::string tableName(const char* file) {
  if (!finadiv(file, &sh->fina)) return std::string();
  std::string base = sh->fina.base && *sh->fina.base ? sh->fina.base : "def";
  if (base.size() > kTableNameMax) base.resize(kTableNameMax);
  std::string name = makeVekName(base.c_str(), -1, MKNAME_VALID);
  if (name.size() > kTableNameMax) name.resize(kTableNameMax);
  return name;
}

}  // namespace rdfactor

int rdFactor() {
  using rdfactor::Reader;
  const char* file = gecmst("def");
  Reader r;
  r.table = rdfactor::tableName(file);
  if (r.table.empty()) return 0;
  char* text = vkuopen(0, file, nullptr, ".hkl", "", "factor");
  if (!text || text == UOPEN_END) return 0;
  r.path = sh->gbfina[0] ? sh->gbfina : file;
  bftolw();
  for (char* line = bgets(); line; line = bgets()) r.lines.push_back(line);
  int index = -1;
  if (!mkshva(r.table.c_str(), WD_TABLE, &index) || index < 0) return bclose(0, nullptr), 0;
  S_VATB* t = &sh->vatb[index];
  r.room = VA_NAME_MAX - std::strlen(t->name) - 1;
  if (!rdfactor::scan(&r)) return 0;
  if (r.rows > INT_MAX) wrer("%s", NOMORE_MESSAGE[0]);
  rdfactor::Arrays a;
  if (r.rows > INT_MAX || !rdfactor::build(&r, t, &a))
    return bclose(KF_error, "[3614] while reading line %d from file  %s", r.number(r.first), r.path.c_str());
  if (!rdfactor::fill(&r, &a)) return 0;
  t->flags |= rdfactor::kFactorTable;
  if (!t->sourceFile) t->sourceFile = msncpy(r.path.c_str(), -1);
  sh->currentTable = t;
  std::snprintf(sh->factorTable, sizeof sh->factorTable, "%s", t->name);
  return bclose(0, " Info> %d factor elements (maxHKL={%d,%d,%d}) loaded from %s", t->nRow, a.maxima[0], a.maxima[1],
                a.maxima[2], r.path.c_str());
}
