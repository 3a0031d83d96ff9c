// The sort command. The key is sorted once, as an index, and the resulting
// permutation is applied in place along its cycles to every parallel array,
// table column and square header matrix, so no sorted array is copied.
// Objects and molecules are reordered by the unique-order routines.
#include "engine/objects/commands/sortcmd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/shell/atomsort.h"  // vkSortAtom
#include "engine/forcefield/energy/stackrules.h"  // socfak
#include "engine/objects/commands/unique.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/analysis/seqfnroutines.h"  // nobj
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/tablecols.h"  // rarraySortPrepare, rarraySortPost
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "learn/cluster/aligntree.h"  // alignmentGuideTree
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"  // S_ROW_EX

namespace sortcmd {

typedef int (*Cmp)(const void*, const void*);

const char* const kSyntax =
    "Syntax: \n sort <array>|<tableArray> [reverse] [history] [number] [<array2> <array3>..] \n sort object "
    "[field=<i>] # sort all objects by field\n sort object <os> [<i_pos>] # reorder/move selected objects to "
    "position\n sort object [reverse] R|I|{S_ [number]} # sort all objects by external array\n sort "
    "<os_nonZAV>  [field=<i>]  # reorder molecules in specified objects\n sort stack              # sort conf "
    "stack by energy\n";

// ---- element comparisons

template <class T>
int order(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}
// The first position minus the second (positions are not negative, so
// the difference does not overflow).
int byPos(const void* a, const void* b) {
  return static_cast<const SortPair*>(a)->pos - static_cast<const SortPair*>(b)->pos;
}
const void* elem(const void* pair) { return static_cast<const SortPair*>(pair)->e; }

int ints(const void* a, const void* b) { return order(*static_cast<const int*>(a), *static_cast<const int*>(b)); }
// Not-a-number compares equal to everything.
int reals(const void* a, const void* b) {
  double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
  return std::isnan(x) || std::isnan(y) ? 0 : order(x, y);
}
// Whether two reals have no order (a not-a-number on either side): their
// pair forms tie without looking at the positions.
bool unorderedReals(const void* a, const void* b) {
  return std::isnan(*static_cast<const double*>(a)) || std::isnan(*static_cast<const double*>(b));
}
bool ordered(const void*, const void*) { return false; }
const char* textOf(const void* a) {
  const char* s = *static_cast<char* const*>(a);
  return s ? s : "";
}
int texts(const void* a, const void* b) { return std::strcmp(textOf(a), textOf(b)); }
// A text read as a number; a text that is no number reads as 0.
double numberOf(const char* s) {
  char* end = nullptr;
  double v = std::strtod(s, &end);
  return end == s ? 0 : v;
}
int numbers(const void* a, const void* b) {
  double x = numberOf(textOf(a)), y = numberOf(textOf(b));
  return reals(&x, &y);
}
bool unorderedNumbers(const void* a, const void* b) {
  return std::isnan(numberOf(textOf(a))) || std::isnan(numberOf(textOf(b)));
}
ChemicalData* chemOf(const void* a) { return static_cast<ChemicalData*>(*static_cast<void* const*>(a)); }
int atomsOf(const void* a) {
  ChemicalData* c = chemOf(a);
  return c ? c->nAtoms() : 0;
}
int chemAtoms(const void* a, const void* b) { return order(atomsOf(a), atomsOf(b)); }
int chemSmiles(const void* a, const void* b) {
  int r = chemAtoms(a, b);
  if (r) return r;
  ChemicalData *x = chemOf(a), *y = chemOf(b);
  KivString sx = x ? x->smiles(0, -1) : KivString(), sy = y ? y->smiles(0, -1) : KivString();
  return std::strcmp(sx.isNull() ? "" : sx.data(), sy.isNull() ? "" : sy.data());
}
int dates(const void* a, const void* b) {
  return pitem_compare(PT_DATE, *static_cast<void* const*>(a), *static_cast<void* const*>(b));
}
int variants(const void* a, const void* b) {
  return pitem_compare(PT_VARIANT, *static_cast<void* const*>(a), *static_cast<void* const*>(b));
}

}  // namespace sortcmd

// The comparator families: a1 on elements, ay on pairs, _stbl with ties
// by position (an unordered pair ties without them); the descending forms
// swap their arguments.
#define SORT_FAMILY(a1, ay, cmp, unordered)                                                    \
  int a1##x(const void* a, const void* b) { return sortcmd::cmp(a, b); }                      \
  int a1##v(const void* a, const void* b) { return sortcmd::cmp(b, a); }                      \
  int ay##x(const void* a, const void* b) { return sortcmd::cmp(sortcmd::elem(a), sortcmd::elem(b)); } \
  int ay##v(const void* a, const void* b) { return ay##x(b, a); }                             \
  int ay##x_stbl(const void* a, const void* b) {                                              \
    if (int r = ay##x(a, b)) return r;                                                        \
    return sortcmd::unordered(sortcmd::elem(a), sortcmd::elem(b)) ? 0 : sortcmd::byPos(a, b); \
  }                                                                                           \
  int ay##v_stbl(const void* a, const void* b) { return ay##x_stbl(b, a); }

SORT_FAMILY(iia1i, iiayi, ints, ordered)
SORT_FAMILY(dba1i, dbayi, reals, unorderedReals)
SORT_FAMILY(sta1i, stayi, texts, ordered)
SORT_FAMILY(sta1n, stayn, numbers, unorderedNumbers)
SORT_FAMILY(chemical_a1i, chemical_ayi, chemAtoms, ordered)
SORT_FAMILY(datea1i, dateayi, dates, ordered)
SORT_FAMILY(varianta1i, variantayi, variants, ordered)
#undef SORT_FAMILY

int chemical_a1ix_sm(const void* a, const void* b) { return sortcmd::chemSmiles(a, b); }
int chemical_a1iv_sm(const void* a, const void* b) { return sortcmd::chemSmiles(b, a); }
int chemical_ayix_sm(const void* a, const void* b) { return sortcmd::chemSmiles(sortcmd::elem(a), sortcmd::elem(b)); }
int chemical_ayiv_sm(const void* a, const void* b) { return chemical_ayix_sm(b, a); }
int chemical_ayix_sm_stbl(const void* a, const void* b) {
  int r = chemical_ayix_sm(a, b);
  return r ? r : sortcmd::byPos(a, b);
}
int chemical_ayiv_sm_stbl(const void* a, const void* b) { return chemical_ayix_sm_stbl(b, a); }

int Nfuli = 0;
int (**cefuli)(const void*, const void*) = nullptr;
const char** ayli = nullptr;
size_t* szayli = nullptr;

int gnayce(const void* a, const void* b) {
  const size_t i = static_cast<size_t>(*static_cast<const int*>(a)), j = static_cast<size_t>(*static_cast<const int*>(b));
  for (int k = 0; k < Nfuli; k++)
    if (int r = cefuli[k](ayli[k] + szayli[k] * i, ayli[k] + szayli[k] * j)) return r;
  return 0;
}

namespace sortcmd {

// The multi-key state behind Nfuli, cefuli, ayli and szayli while a table
// sort runs.
struct Keys {
  std::vector<Cmp> cmp;
  std::vector<const char*> base;
  std::vector<size_t> size;
  void clear() {
    cmp.clear(), base.clear(), size.clear();
    Nfuli = 0;
    cefuli = nullptr, ayli = nullptr, szayli = nullptr;
  }
  void push(const char* b, size_t sz, Cmp c) { base.push_back(b), size.push_back(sz), cmp.push_back(c); }
  // Publishes the keys to gnayce.
  void publish() {
    Nfuli = static_cast<int>(cmp.size());
    cefuli = cmp.data(), ayli = base.data(), szayli = size.data();
  }
};
Keys keys;

}  // namespace sortcmd

namespace sortcmd {

// ---- arrays as the words give them

bool isArrayType(int type) {
  return type == WD_IARRAYCONST || type == WD_RARRAYCONST || type == WD_SARRAYCONST || type == WD_PARRAYCONST;
}
int lengthOf(const void* record) { return static_cast<const S_VAAY*>(record)->size; }
size_t elementSize(int type) {
  return type == WD_IARRAYCONST ? sizeof(int) : type == WD_RARRAYCONST ? sizeof(double) : sizeof(void*);
}

struct Array {
  int type;  // word type of the constant kind: 12, 14, 16 or 40
  void* record;
};

// The comparators of a key: a1 (ascending, descending), stable ay
// (ascending, descending); null for a kind without order.
struct Family {
  Cmp a1x, a1v, ayx, ayv;
};

bool familyOf(const Array& a, bool number, Family* f) {
  switch (a.type) {
    case WD_IARRAYCONST: *f = {iia1ix, iia1iv, iiayix_stbl, iiayiv_stbl}; return true;
    case WD_RARRAYCONST: *f = {dba1ix, dba1iv, dbayix_stbl, dbayiv_stbl}; return true;
    case WD_SARRAYCONST:
      *f = number ? Family{sta1nx, sta1nv, staynx_stbl, staynv_stbl} : Family{sta1ix, sta1iv, stayix_stbl, stayiv_stbl};
      return true;
    case WD_PARRAYCONST:
      switch (static_cast<S_VAPTAY*>(a.record)->itemKind) {
        case PT_MOL:
          *f = number ? Family{chemical_a1ix, chemical_a1iv, chemical_ayix_stbl, chemical_ayiv_stbl}
                      : Family{chemical_a1ix_sm, chemical_a1iv_sm, chemical_ayix_sm_stbl, chemical_ayiv_sm_stbl};
          return true;
        case PT_DATE: *f = {datea1ix, datea1iv, dateayix_stbl, dateayiv_stbl}; return true;
        case PT_VARIANT: *f = {varianta1ix, varianta1iv, variantayix_stbl, variantayiv_stbl}; return true;
        default: return false;
      }
    default: return false;
  }
}

int wrongKey() { return wrer("[1021] use: %s {S|I|R}_sortKeyArray [ {S|I|R}_array ...]", "sort"); }

// The elements of an array record.
char* elements(const Array& a) { return static_cast<char*>(static_cast<S_VAAY*>(a.record)->pt); }

// Whether the real array carries qualifiers.
bool qualified(const Array& a) {
  return a.type == WD_RARRAYCONST && static_cast<S_VADBAY*>(a.record)->spec;
}

// Sorts n elements of size bytes in place with a qsort comparator; stable
// and memory-safe even when the comparator is not a strict order (a
// not-a-number compares equal to everything).
template <class T>
void sortTyped(T* v, int n, Cmp cmp) {
  std::stable_sort(v, v + n, [cmp](const T& a, const T& b) { return cmp(&a, &b) < 0; });
}
void sortInPlace(const Array& a, int n, Cmp cmp) {
  switch (a.type) {
    case WD_IARRAYCONST: sortTyped(reinterpret_cast<int*>(elements(a)), n, cmp); break;
    case WD_RARRAYCONST: sortTyped(reinterpret_cast<double*>(elements(a)), n, cmp); break;
    default: sortTyped(reinterpret_cast<void**>(elements(a)), n, cmp); break;
  }
}

// ---- permutations: p[i] is the old index of the element going to i

// The cycles of a permutation, found once for all the arrays it moves:
// each cycle of more than one element as its indices in walking order
// (j, p[j], p[p[j]] ...), the cycles one after the other, and their lengths.
struct Cycles {
  std::vector<int> walk;
  std::vector<int> lengths;
};

Cycles cyclesOf(const std::vector<int>& p) {
  Cycles c;
  const int n = static_cast<int>(p.size());
  std::vector<unsigned char> seen(static_cast<size_t>(n), 0);
  c.walk.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    if (seen[static_cast<size_t>(i)] || p[static_cast<size_t>(i)] == i) continue;
    int length = 0;
    for (int j = i; !seen[static_cast<size_t>(j)]; j = p[static_cast<size_t>(j)]) {
      seen[static_cast<size_t>(j)] = 1;
      c.walk.push_back(j);
      length++;
    }
    c.lengths.push_back(length);
  }
  return c;
}

// Element j takes the value of element p[j] along every cycle; the
// elements a few steps ahead are fetched early, the walk being random.
template <class T>
void permuteTyped(T* v, const Cycles& c) {
  const int* w = c.walk.data();
  const size_t total = c.walk.size();
  size_t t = 0;
  for (int length : c.lengths) {
    T first = v[w[t]];
    for (int k = 0; k + 1 < length; k++, t++) {
      if (t + 16 < total) __builtin_prefetch(&v[w[t + 16]], 1);
      v[w[t]] = v[w[t + 1]];
    }
    v[w[t++]] = first;
  }
}

void permuteArray(const Array& a, const Cycles& c) {
  switch (a.type) {
    case WD_IARRAYCONST: permuteTyped(reinterpret_cast<int*>(elements(a)), c); break;
    case WD_RARRAYCONST: {
      S_VADBAY* r = static_cast<S_VADBAY*>(a.record);
      permuteTyped(r->pt, c);
      if (r->spec) permuteTyped(r->spec, c);
      break;
    }
    default: permuteTyped(reinterpret_cast<void**>(elements(a)), c); break;
  }
}

// A square matrix of size n: its rows and its columns.
void permuteMatrix(S_VAMT* m, const Cycles& c, int n) {
  for (int r = 0; r < n; r++) permuteTyped(m->mt[r], c);
  const size_t bytes = sizeof(float) * static_cast<size_t>(n);
  std::vector<float> first(static_cast<size_t>(n));
  size_t t = 0;
  for (int length : c.lengths) {
    std::memcpy(first.data(), m->mt[c.walk[t]], bytes);
    for (int k = 0; k + 1 < length; k++, t++) std::memcpy(m->mt[c.walk[t]], m->mt[c.walk[t + 1]], bytes);
    std::memcpy(m->mt[c.walk[t++]], first.data(), bytes);
  }
}

// ---- the key's permutation

// Keys of integers and of texts in byte order sort as records holding a
// number per key that orders as the key does (the integer, or the first
// eight bytes of the text read big-endian; inverted for a descending key),
// so that most comparisons read no element; equal text prefixes of eight
// bytes without an end compare the rest of the texts. Other keys call
// their comparator. Ties end with the row, as gnayce ends them, so the
// order is the same.
enum { FAST_KEYS = 2 };

struct FastKey {
  int kind;  // 0 integer, 1 text, 2 comparator only
  bool down;
  const char* base;
  size_t size;
  Cmp cmp;
};

struct FastRow {
  uint64_t v[FAST_KEYS];
  int row;
};

uint64_t textPrefix(const char* s) {
  uint64_t v = 0;
  int k = 0;
  for (; k < 8 && s[k]; k++) v = v << 8 | static_cast<unsigned char>(s[k]);
  return v << (8 * (8 - k));
}

// Whether the text has no end among its first eight bytes.
bool longText(const char* s) {
  for (int k = 0; k < 8; k++)
    if (!s[k]) return false;
  return true;
}

struct FastLess {
  const std::vector<FastKey>* keys;
  bool operator()(const FastRow& a, const FastRow& b) const {
    for (size_t k = 0; k < keys->size(); k++) {
      const FastKey& f = (*keys)[k];
      if (f.kind == 2) {
        int r = f.cmp(f.base + f.size * static_cast<size_t>(a.row), f.base + f.size * static_cast<size_t>(b.row));
        if (r) return r < 0;
        continue;
      }
      if (a.v[k] != b.v[k]) return a.v[k] < b.v[k];
      if (f.kind == 1) {
        const char* x = textOf(f.base + f.size * static_cast<size_t>(a.row));
        const char* y = textOf(f.base + f.size * static_cast<size_t>(b.row));
        if (longText(x) && longText(y)) {
          int r = std::strcmp(x + 8, y + 8);
          if (r) return f.down ? r > 0 : r < 0;
        }
      }
    }
    return a.row < b.row;
  }
};

// The permutation of n rows by the keys (at most FAST_KEYS); the rows
// before a stable sort when a key has only its comparator, whose order may
// not be strict (a not-a-number equals everything).
std::vector<int> fastPermutation(const std::vector<FastKey>& keys, int n) {
  std::vector<FastRow> rows(static_cast<size_t>(n));
  bool strict = true;
  for (int i = 0; i < n; i++) {
    FastRow& r = rows[static_cast<size_t>(i)];
    r.row = i;
    for (size_t k = 0; k < keys.size(); k++) {
      const FastKey& f = keys[k];
      const char* e = f.base + f.size * static_cast<size_t>(i);
      uint64_t v = 0;
      if (f.kind == 0) v = static_cast<uint32_t>(*reinterpret_cast<const int*>(e)) ^ 0x80000000u;
      else if (f.kind == 1) v = textPrefix(textOf(e));
      r.v[k] = f.down ? ~v : v;
    }
  }
  for (const FastKey& f : keys) strict = strict && f.kind != 2;
  if (strict) std::sort(rows.begin(), rows.end(), FastLess{&keys});
  else std::stable_sort(rows.begin(), rows.end(), FastLess{&keys});
  std::vector<int> p(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) p[static_cast<size_t>(i)] = rows[static_cast<size_t>(i)].row;
  return p;
}

// The fast form of a key: integers and texts in byte order by their
// numbers, any other kind by its comparator a1 (ascending or descending).
FastKey fastKey(const Array& a, bool number, bool down, Cmp a1) {
  int kind = a.type == WD_IARRAYCONST ? 0 : a.type == WD_SARRAYCONST && !number ? 1 : 2;
  return FastKey{kind, down, elements(a), elementSize(a.type), a1};
}

// The permutation of one key by its stable pair function; qualified reals
// get their substitute values for the time of the sort.
std::vector<int> keyPermutation(const Array& key, int n, const Family& f, bool reverse, bool number) {
  FastKey fast = fastKey(key, number, reverse, reverse ? f.a1v : f.a1x);
  if (fast.kind != 2) return fastPermutation(std::vector<FastKey>{fast}, n);
  S_VADBAY* q = qualified(key) ? static_cast<S_VADBAY*>(key.record) : nullptr;
  if (q) rarraySortPrepare(q, reverse);
  const char* base = elements(key);
  size_t size = elementSize(key.type);
  std::vector<SortPair> pairs(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) pairs[static_cast<size_t>(i)] = {base + size * static_cast<size_t>(i), reverse ? n - 1 - i : i};
  sortTyped(pairs.data(), n, reverse ? f.ayv : f.ayx);
  if (q) rarraySortPost(q);
  std::vector<int> p(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    int pos = pairs[static_cast<size_t>(i)].pos;
    p[static_cast<size_t>(i)] = reverse ? n - 1 - pos : pos;
  }
  return p;
}

// The table owning the array as a column or header, or null.
S_VATB* tableOf(const Array& a, int* column) {
  int t = vkfntbhdel(static_cast<const char*>(a.record), column);
  return t >= 0 ? &sh->vatb[t] : nullptr;
}

// ---- applying the permutation

// I_out gets the old positions from 1. 0 after the allocation report.
int saveHistory(const std::vector<int>& p) {
  int type = 0;
  S_VAIIAY* out = static_cast<S_VAIIAY*>(fnimnaValue("I_out", &type));
  if (type != WD_IARRAY || !out) return 1;
  int n = static_cast<int>(p.size());
  int* grown = static_cast<int*>(vkRenew(out->pt, sizeof(int), n > 0 ? n : 1, "I_out->pt", "int", __FILE__, __LINE__));
  if (!grown) return 0;
  out->pt = grown;
  out->size = n;
  for (int i = 0; i < n; i++) out->pt[i] = p[static_cast<size_t>(i)] + 1;
  if (settingOn("l_info")) wrou(" Info> old array order saved in %s\n", out->name);
  return 1;
}

bool isIdentity(const std::vector<int>& p) {
  for (size_t i = 0; i < p.size(); i++)
    if (p[i] != static_cast<int>(i)) return false;
  return true;
}

// Every column of length n, the row marks and extras, and the square
// header matrices of size n.
int permuteTable(S_VATB* t, const std::vector<int>& p) {
  int n = static_cast<int>(p.size());
  const Cycles cycles = cyclesOf(p);
  if (t->ms && t->nRow == n) permuteTyped(t->ms, cycles);
  if (t->rowex && t->nRow == n) permuteTyped(static_cast<S_ROW_EX*>(t->rowex), cycles);
  for (int c = 0; c < t->nCol; c++) {
    Array a{t->tbty[c], t->tb[c]};
    if (!isArrayType(a.type)) continue;
    int size = lengthOf(a.record);
    if (size < 0) continue;  // a virtual column holds no cells
    if (size != n) {
      const char* name = static_cast<const S_VAANY*>(a.record)->name;
      if (a.type == WD_IARRAYCONST) wrer("[1015] array  %s  with non-matching length skipped", name);
      else if (a.type == WD_RARRAYCONST) wrer("[1016] array  %s  with non-matching length skipped", name);
      else wrer("[1014] array  %s  with non-matching length skipped", name);
      continue;
    }
    permuteArray(a, cycles);
  }
  for (int h = t->nCol; h < t->nCol + t->nHeader; h++) {
    if (t->tbty[h] != WD_MATRIXCONST) continue;
    S_VAMT* m = static_cast<S_VAMT*>(t->tb[h]);
    if (!m->mt || m->rows != n || m->cols != n) continue;
    if (settingOn("l_info")) wrou(" Info> %s looks like a distance/similarity matrix, will be sorted accordingly\n", m->name);
    permuteMatrix(m, cycles, n);
  }
  return 1;
}

// The key and the further integer, real and string arrays, each once.
int permuteArrays(const std::vector<Array>& arrays, const std::vector<int>& p) {
  int n = static_cast<int>(p.size());
  const Cycles cycles = cyclesOf(p);
  std::vector<const void*> done;
  for (size_t i = 0; i < arrays.size(); i++) {
    const Array& a = arrays[i];
    if (i > 0 && a.type == WD_PARRAYCONST) continue;
    const char* name = static_cast<const S_VAANY*>(a.record)->name;
    if (std::find(done.begin(), done.end(), a.record) != done.end()) {
      wrer("[1017] array  %s  is listed repeatedly, sorting only once", name);
      continue;
    }
    if (lengthOf(a.record) != n) {
      if (a.type == WD_RARRAYCONST) wrer("[1020] array  %s  with non-matching length skipped", name);
      else if (a.type == WD_SARRAYCONST) wrer("[1018] array  %s  with non-matching length skipped", name);
      else wrer("[1019] array  %s  with non-matching length skipped", name);
      continue;
    }
    done.push_back(a.record);
    permuteArray(a, cycles);
  }
  return 1;
}

int apply(const std::vector<int>& p, bool history, S_VATB* table, const std::vector<Array>& arrays) {
  if (history && !saveHistory(p)) return 0;
  if (settingOn("l_bug")) {
    for (int k : p) wrou(" %d", k);
    wrou("\n");
  }
  if (isIdentity(p)) {
    if (settingOn("l_warn") && settingOn("l_info")) wrou(" Info> arrays are already sorted\n");
    return 1;
  }
  return table ? permuteTable(table, p) : permuteArrays(arrays, p);
}

// ---- the array forms

// The number of argument words that are arrays.
int countArrayWords() {
  int n = 0;
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) n += isArrayType(w->type) && w->value;
  return n;
}

// The argument words that are arrays, in order, taken from the command.
std::vector<Array> takeArrayWords() {
  std::vector<Array> out;
  while (S_CMWD* w = gecmay())
    if (w->value) out.push_back({w->type, w->value});
  return out;
}

// Several keys of one table: number and reverse apply to the next array.
// Every word is checked before any array is touched.
int multiKeySort(S_VATB* table, bool history) {
  std::vector<Array> used;
  std::vector<bool> down;
  std::vector<FastKey> fast;
  keys.clear();
  bool number = false, reverse = false;
  int n = -1;
  while (S_CMWD* w = gecmar(-1)) {
    if (isKeyword(w, cm_number)) {
      number = true;
      continue;
    }
    if (isKeyword(w, cm_reverse)) {
      reverse = true;
      continue;
    }
    if (!isArrayType(w->type) || !w->value) return wrongKey();
    Array a{w->type, w->value};
    int column = -1;
    if (tableOf(a, &column) != table) return wrer("[1010] cannot sort arrays from different tables");
    Family f;
    if (!familyOf(a, number, &f)) return wrongKey();
    if (n < 0) n = lengthOf(a.record);
    if (lengthOf(a.record) != n) {
      wrer("[1012] skipping %s : cannot use arrays of different lengths", static_cast<const S_VAANY*>(a.record)->name);
    } else {
      used.push_back(a);
      down.push_back(reverse);
      keys.push(elements(a), elementSize(a.type), reverse ? f.a1v : f.a1x);
      fast.push_back(fastKey(a, number, reverse, keys.cmp.back()));
    }
    number = reverse = false;
  }
  if (n < 0) n = 0;
  for (size_t k = 0; k < used.size(); k++)
    if (qualified(used[k])) rarraySortPrepare(static_cast<S_VADBAY*>(used[k].record), down[k]);
  std::vector<int> p;
  if (fast.size() <= FAST_KEYS) {
    p = fastPermutation(fast, n);
  } else {
    p.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) p[static_cast<size_t>(i)] = i;
    // The row numbers themselves end the keys: rows equal in every key
    // keep their order.
    std::vector<int> rows(p);
    keys.push(reinterpret_cast<const char*>(rows.data()), sizeof(int), iia1ix);
    keys.publish();
    sortTyped(p.data(), n, gnayce);
  }
  for (const Array& a : used)
    if (qualified(a)) rarraySortPost(static_cast<S_VADBAY*>(a.record));
  keys.clear();
  return apply(p, history, table, used);
}

// One key, outside a table or the only one given for a table.
int singleKeySort(bool history) {
  bool reverse = gecmop(cm_reverse), number = gecmop(cm_number);
  std::vector<Array> arrays = takeArrayWords();
  const Array& key = arrays.front();
  int column = -1;
  S_VATB* table = tableOf(key, &column);
  int plain = 0;
  for (const Array& a : arrays) plain += a.type != WD_PARRAYCONST;
  if (!table && !plain) return wrer("[1013] no arrays");
  Family f;
  if (!familyOf(key, number, &f)) return wrongKey();
  int n = lengthOf(key.record);
  if (n < 0) n = 0;
  bool only = table ? table->nCol == 1 && column == 0 : arrays.size() == 1;
  if (only && !history && !qualified(key)) {
    sortInPlace(key, n, reverse ? f.a1v : f.a1x);
    return 1;
  }
  std::vector<int> p = keyPermutation(key, n, f, reverse, number);
  return apply(p, history, table, arrays);
}

int sortArrays(bool history) {
  S_CMWD* first = fncmay();
  if (!first) return wrer("[1008] no arrays listed in command line. %s", kSyntax);
  int column = -1;
  S_VATB* table = tableOf(Array{first->type, first->value}, &column);
  if (!table) return singleKeySort(history);
  if (table->nCol == 0) {
    table->flags |= VA_MODIFIED;
    return wrer("[1009] no arrays in table");
  }
  table->flags |= VA_MODIFIED;
  if (countArrayWords() > 1) return multiKeySort(table, history);
  return singleKeySort(history);
}

// ---- the object forms

// Reorders the objects by the keys, one per object in chain order:
// ascending (descending with reverse), keys that are no number last in
// their order. The objects' key field is integer, so it receives each
// object's final place and the reordering itself runs on those.
void reorderByKeys(const std::vector<double>& key, bool reverse) {
  std::vector<int> order(key.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    double x = key[static_cast<size_t>(a)], y = key[static_cast<size_t>(b)];
    if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
    return reverse ? x > y : x < y;
  });
  std::vector<S_OB*> obs;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) obs.push_back(ob);
  for (size_t place = 0; place < order.size(); place++) obs[static_cast<size_t>(order[place])]->intProp = static_cast<int>(place);
  reorderObjects(15, 0);
}

// The marked objects move, in their order, in front of the object at p.
void byPosition(int slot, int p, bool reverse) {
  int n = nobj(), k = 0, j = 0;
  std::vector<double> key;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    k++;
    if (ob->selMask & slotBit(slot)) key.push_back(p - 0.5 + ++j * 0.1 / n);
    else key.push_back(k);
  }
  reorderByKeys(key, reverse);
}

// Ranks of the strings; objects beyond them follow in their order.
void byStrings(const S_VASTAY* s, bool number, bool reverse) {
  int n = nobj(), m = s->size > 0 ? s->size : 0;
  Cmp cmp = number ? (reverse ? staynv : staynx) : (reverse ? stayiv : stayix);
  std::vector<SortPair> pairs(static_cast<size_t>(m));
  for (int i = 0; i < m; i++) pairs[static_cast<size_t>(i)] = {&s->pt[i], i};
  sortTyped(pairs.data(), m, cmp);
  std::vector<double> key(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) key[static_cast<size_t>(i)] = i;  // after every rank: m + (i - m)
  for (int r = 0; r < m; r++)
    if (pairs[static_cast<size_t>(r)].pos < n) key[static_cast<size_t>(pairs[static_cast<size_t>(r)].pos)] = r;
  reorderByKeys(key, false);
}

// The i-th object gets v[i]; objects beyond v[n-1] + n, v[n-1] + n + 1 ...
void byNumbers(const S_CMWD* w, bool reverse) {
  int objects = nobj(), n = lengthOf(w->value);
  if (n < 0) n = 0;
  std::vector<double> key(static_cast<size_t>(objects));
  for (int i = 0; i < objects; i++) {
    double last = 0;
    int at = i < n ? i : n - 1;
    if (at >= 0)
      last = w->type == WD_IARRAYCONST ? static_cast<const S_VAIIAY*>(w->value)->pt[at]
                                       : static_cast<const S_VADBAY*>(w->value)->pt[at];
    key[static_cast<size_t>(i)] = i < n ? last : last + i;
  }
  reorderByKeys(key, reverse);
}

int sortObjects() {
  unsigned long long flags = gecmo_(cm_reverse);
  bool number = gecmop(cm_number);
  bool reverse = flags & KF_reverse;
  int field = geopii(cm_field);
  if (vknoob()) return 0;
  int slot = gecmsl(-1);
  if (slot >= 0) {
    byPosition(slot, gecmii(1), reverse);
    return 1;
  }
  if (S_VASTAY* s = gecmstay()) {
    byStrings(s, number, reverse);
    return 1;
  }
  if (S_CMWD* w = gecmnuay()) {
    byNumbers(w, reverse);
    return 1;
  }
  reorderObjects(field > 0 ? field - 1 : 16, flags);
  return 1;
}

// The molecules of every marked Cartesian object.
int sortMolecules() {
  int slot = gecmsl(-1);
  int field = geopii(cm_field);
  int molecules = 0, objects = 0, refused = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot))) continue;
    if (ob->type == 0) {
      refused++;
      continue;
    }
    reorderMolecules(ob, field > 0 ? field - 1 : 16);
    molecules += ob->nMol;
    objects++;
  }
  if (refused && settingOn("l_warn")) wrwarn(" Warning> [446] could not sort molecules in %d VEK-object(s)\n", refused);
  if (settingOn("l_info")) wrou(" Info> %d molecules in %d object%s sorted\n", molecules, objects, objects == 1 ? "" : "s");
  return 1;
}

}  // namespace sortcmd

int vkSort() {
  bool history = gecmop(cm_history);
  if (gecmop(cm_stack)) {
    if (sh->ak && sh->ak->count > 1) socfak(0, sh->ak->count);
    return 1;
  }
  if (fncmop(cm_tree)) {
    gecmop(cm_tree);
    // The alignment keeps no guide tree of its own: it is made from the
    // alignment's distances for the sort.
    S_CMWD* w = gecmar(WD_ALIGNCONST);
    if (!w) w = gecmar(WD_ALIGNMENT);
    if (w) return alignmentGuideTree(static_cast<S_VAAL*>(w->value), "upgma", 0, false);
  }
  if (gecmop(cm_atom)) return vkSortAtom();
  if (gecmop(cm_object)) return sortcmd::sortObjects();
  if (fncmar(WD_ASELCONST, 0)) return sortcmd::sortMolecules();
  return sortcmd::sortArrays(history);
}
