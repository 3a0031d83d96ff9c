// Assignment to matrices (whole, blocks, rows and columns, elements),
// sequences (whole, residues, runs of residues), alignments and profiles
// (whole), maps (whole, grid values, further 4D layers with "//=") and
// graphics objects (whole, appends with "//="). A whole value replaces the
// target's content through copyVar, after what the target held (even an
// empty one keeps texts or blocks) is released; none of these sets the
// modified bit.
#include "engine/shell/vars/assignstruct.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/vars/grobmerge.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace assignstruct {

// Word counts of the target. The name and two brackets make 3, so one index gives 4, two give 5,
// i:j gives 6, a run and one index 7, and two runs 3 + 3 + 3 = 9. RANGE also fits the three
// indices of a map cell, so the value's type has to tell these apart.
enum { PLAIN = 1, ONE = 4, TWO = 5, RANGE = 6, RANGE_AND_ONE = 7, TWO_RANGES = 9 };

bool isNumber(const S_CMWD* w) { return w->type == WD_INTCONST || w->type == WD_REALCONST; }
double numberOf(const S_CMWD* w) { return w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real; }
bool isInt(const S_CMWD* w) { return w && w->type == WD_INTCONST; }
bool isColon(const S_CMWD* w) { return w && w->type == WD_ARITH && w->code == 12; }
// isInt and isColon accept null, so a word list that ends early gives false instead of a read
// through null.
bool isRangeAt(const S_CMWD* w) { return isInt(w) && isColon(w->next) && isInt(w->next->next); }

// One dimension of a matrix index: a run from..to, the whole extent ("?"),
// or a single index.
struct S_SPAN {
  // Bounds are 1-based and inclusive. While whole is set they are still 0 and mean nothing;
  // extent() fills them in once the dimension's size is known.
  long from = 0, to = 0;
  bool whole = false, single = false;
};

// Any word that is not an integer constant counts as the whole extent.
S_SPAN single(const S_CMWD* w) {
  S_SPAN s;
  if (isInt(w)) s.from = s.to = w->code, s.single = true;
  else s.whole = true;
  return s;
}

// Expects w at the first of three words, number, colon, number, and reads the outer two.
S_SPAN run(const S_CMWD* w) {
  S_SPAN s;
  s.from = w->code;
  s.to = w->next->next->code;
  return s;
}

// The two dimensions of a matrix target of 5, 7 or 9 words.
void spans(const S_CMWD* a, int words, S_SPAN* rows, S_SPAN* cols) {
  switch (words) {
    case TWO: *rows = single(a), *cols = single(a->next); break;
    // Seven words can be run then index or index then run. The colon after the first word decides:
    // for 1:3 2 the second dimension starts three words on, for 2 1:3 just one word on.
    case RANGE_AND_ONE:
      if (isRangeAt(a)) *rows = run(a), *cols = single(a->next->next->next);
      else *rows = single(a), *cols = run(a->next);
      break;
    default: *rows = run(a), *cols = run(a->next->next->next);
  }
}

// Must come before inside(), which would refuse the 0..0 of an unresolved whole extent. With n = 5
// the span becomes 1..5; a run or single index passes unchanged.
S_SPAN extent(S_SPAN s, int n) {
  if (s.whole) s.from = 1, s.to = n, s.whole = false;
  return s;
}

// An inside span covers at least one position, so callers that compare its length with a source's
// size also refuse empty sources.
bool inside(const S_SPAN& s, int n) { return s.from >= 1 && s.from <= s.to && s.to <= n; }

// ---- matrices

bool hasRows(const S_VAMT* m) { return m->mt && m->rows > 0 && m->cols > 0; }

// The block must have exactly the source's shape: rows 2:3 and columns 1:4 take a 2 by 4 matrix
// and nothing else. Everything is checked before the first row is written, so a refusal leaves the
// target as it was.
int matrixBlock(S_VAMT* t, S_SPAN r, S_SPAN c, const S_VAMT* v) {
  r = extent(r, t->rows);
  c = extent(c, t->cols);
  int vr = hasRows(v) ? v->rows : 0, vc = hasRows(v) ? v->cols : 0;
  if (!inside(r, t->rows) || !inside(c, t->cols) || r.to - r.from + 1 != vr || c.to - c.from + 1 != vc)
    return wrer("[728] at least one of indices %ld:%ld,%ld:%ld of matrix %s out of range [1:%d,1:%d]", r.from,
                r.to, c.from, c.to, v->name, vr, vc);
  // Each row has its own pointer, so the copy goes row by row. The source may be the target
  // itself; the block is then the whole matrix and each row is copied onto itself, which memmove
  // allows.
  for (int i = 0; i < vr; i++)
    memmove(t->mt[r.from - 1 + i] + c.from - 1, v->mt[i], sizeof(float) * static_cast<size_t>(vc));
  return 1;
}

int matrixFromMatrix(S_VAMT* t, int words, const S_CMWD* a, const S_VAMT* v) {
  if (words == PLAIN) {
    // Has to come before freeMatrix, which would otherwise release the source along with the
    // target.
    if (v == t) return 1;
    freeMatrix(t);
    return copyVar(WD_MATRIX, t, v, 0);
  }
  // With seven words the side that is not a run has to be the whole extent, as in rows 1:3 of all
  // columns.
  if (words != RANGE_AND_ONE && words != TWO_RANGES) return wrer("[729] wrong matrix assignment");
  S_SPAN r, c;
  spans(a, words, &r, &c);
  // A single index cannot stand for one side of a block.
  if (r.single || c.single) return wrer("[729] wrong matrix assignment");
  return matrixBlock(t, r, c, v);
}

// Rows r.from..r.to of column c (or columns of row r) take the array.
template <class E>
int matrixLine(S_VAMT* t, S_SPAN r, S_SPAN c, const E* e, int n, bool reals) {
  // A single column means the values run down the rows; otherwise the row is the single index and
  // they run across the columns. On a 3 by 4 matrix, whole extent and column 2 take an array of 3,
  // while row 2 and whole extent take one of 4.
  bool alongRows = c.single;
  r = extent(r, t->rows);
  c = extent(c, t->cols);
  const S_SPAN& along = alongRows ? r : c;
  // The array length must equal the span's length. This is settled before the loop, so no line is
  // ever partly written.
  bool fits = inside(r, t->rows) && inside(c, t->cols) && along.to - along.from + 1 == n;
  if (!fits) {
    if (reals) return alongRows ? wrer("[732] index of matrix %s out of range [1:%d,1:%d]", t->name, t->rows, t->cols)
                                : wrer("[731] index of matrix %s out of range [1:%d,1:%d]", t->name, t->rows, t->cols);
    return alongRows ? wrer("[734] index of matrix %s out of range [1:%d,1:%d]", t->name, t->rows, t->cols)
                     : wrer("[733] index of matrix %s out of range [1:%d,1:%d]", t->name, t->rows, t->cols);
  }
  for (int k = 0; k < n; k++) {
    // Elements are stored as float, so large integers are rounded: 16777217 becomes 16777216.
    float x = static_cast<float>(e[k]);
    if (alongRows) t->mt[r.from - 1 + k][c.from - 1] = x;
    else t->mt[r.from - 1][c.from - 1 + k] = x;
  }
  return 1;
}

int matrixFromArray(S_VAMT* t, int words, const S_CMWD* a, const S_CMWD* value) {
  S_SPAN r, c;
  if (words != TWO && words != RANGE_AND_ONE) return wrer("[735] wrong matrix assignment or name conflict");
  // Safe to read only now that the word count is known to be one that spans() can split into two
  // dimensions.
  spans(a, words, &r, &c);
  // One side is a single index, the other a run or the whole extent.
  if (r.single == c.single || (words == RANGE_AND_ONE && (r.whole || c.whole)))
    return wrer("[735] wrong matrix assignment or name conflict");
  if (value->type == WD_RARRAYCONST) {
    const S_VADBAY* v = static_cast<const S_VADBAY*>(value->value);
    return matrixLine(t, r, c, v->pt, v->pt && v->size > 0 ? v->size : 0, true);
  }
  const S_VAIIAY* v = static_cast<const S_VAIIAY*>(value->value);
  return matrixLine(t, r, c, v->pt, v->pt && v->size > 0 ? v->size : 0, false);
}

int assignMatrix(S_VAMT* t, int words, const S_CMWD* a, const S_CMWD* value) {
  bool matrix = value->type == WD_MATRIXCONST && value->value;
  // A target without rows has nothing to index, so it accepts only a whole matrix. Past this block
  // the handlers may rely on t->mt and positive sizes.
  if (!hasRows(t)) {
    if (words != PLAIN) return wrer("[736] wrong matrix initialization");
    if (!matrix) return wrer("[735] wrong matrix assignment or name conflict");
    freeMatrix(t);  // what an empty record still holds
    return copyVar(WD_MATRIX, t, value->value, 0);
  }
  if (matrix) return matrixFromMatrix(t, words, a, static_cast<const S_VAMT*>(value->value));
  // Both index words must be integers here. A number given to a whole row or column does not match
  // and ends in the last refusal.
  if (isNumber(value) && words == TWO && isInt(a) && isInt(a->next)) {
    long i = a->code, j = a->next->code;
    if (i < 1 || i > t->rows || j < 1 || j > t->cols)
      return wrer("[730] index of matrix %s out of range [1:%d,1:%d]", t->name, t->rows, t->cols);
    t->mt[i - 1][j - 1] = static_cast<float>(numberOf(value));
    return 1;
  }
  if ((value->type == WD_RARRAYCONST || value->type == WD_IARRAYCONST) && value->value)
    return matrixFromArray(t, words, a, value);
  return wrer("[735] wrong matrix assignment or name conflict");
}

// ---- sequences

const char* textOf(const S_CMWD* w) {
  const S_VAST* s = static_cast<const S_VAST*>(w->value);
  return s && s->vu ? s->vu : "";
}

int assignSequence(S_VASE* t, int words, const S_CMWD* a, const S_CMWD* value) {
  bool sequence = value->type == WD_SEQCONST && value->value;
  const S_VASE* v = sequence ? static_cast<const S_VASE*>(value->value) : nullptr;
  // An empty sequence takes only a whole sequence. Assigning an empty one to itself succeeds
  // without touching it.
  if (!t->se || t->length <= 0) {
    if (words != PLAIN) return wrer("[741] wrong sequence initialization");
    if (!sequence) return wrer("[740] wrong sequence assignment or name conflict");
    if (v == t) return 1;
    freeSequence(t);
    return copyVar(WD_SEQUENCE, t, v, 0);
  }
  // Replaces one residue in place, the length staying the same. A string of any other length falls
  // through to the refusal below.
  if (value->type == WD_STRCONST && words == ONE && isInt(a) && strlen(textOf(value)) == 1) {
    long k = a->code;
    if (k < 1 || k > t->length) return wrer("[739] index of sequence out of  range [%d,%d]", 1, t->length);
    t->se[k - 1] = textOf(value)[0];
    return 1;
  }
  if (!sequence) return wrer("[740] wrong sequence assignment or name conflict");
  if (words == PLAIN) {
    if (v == t) return 1;
    freeSequence(t);
    return copyVar(WD_SEQUENCE, t, v, 0);
  }
  if (words == RANGE && isRangeAt(a)) {
    long from = a->code, to = a->next->next->code;
    if (from < 1 || from > to || to > t->length)
      return wrer("[737] index of sequence %s out of range [%d:%d]", t->name, 1, t->length);
    // The shorter of source and run decides how much is written, and the target's length never
    // changes. For 3:7 the room is 5: a source of 3 residues sets positions 3 to 5 and leaves 6
    // and 7, one of 9 gives only its first 5. The source may be the target, whose ranges can then
    // overlap, hence memmove.
    long n = v->se && v->length > 0 ? v->length : 0, room = to - from + 1;
    memmove(t->se + from - 1, v->se, static_cast<size_t>(n < room ? n : room));
    return 1;
  }
  return wrer("[738] wrong sequence assignment");
}

// ---- alignments and profiles

int assignAlignment(S_VAAL* t, int words, const S_CMWD* value) {
  bool alignment = value->type == WD_ALIGNCONST && value->value;
  const S_VAAL* v = alignment ? static_cast<const S_VAAL*>(value->value) : nullptr;
  // Empty means neither aligned data nor a sequence count; a record with just one of them is
  // treated as filled. Both branches end in the same free and copy, and differ in the refusals
  // they give.
  if (!t->al && t->nseq <= 0) {
    if (words != PLAIN) return wrer("[745] wrong alignment initialization");
    if (!alignment) return wrer("[744] wrong alignment assignment or name conflict");
    if (v == t) return 1;
    freeAlignment(t);
    return copyVar(WD_ALIGNMENT, t, v, 0);
  }
  if (!alignment) return wrer("[744] wrong alignment assignment or name conflict");
  if (words == RANGE) return wrer("[742] wrong alignment assignment");
  if (words != PLAIN) return wrer("[743] wrong alignment assignment");
  if (v == t) return 1;
  freeAlignment(t);
  return copyVar(WD_ALIGNMENT, t, v, 0);
}

int assignProfile(S_VAPF* t, int words, const S_CMWD* value) {
  bool profile = value->type == WD_PROFCONST && value->value;
  const S_VAPF* v = profile ? static_cast<const S_VAPF*>(value->value) : nullptr;
  // Here mx alone decides whether the profile is empty.
  if (!t->mx) {
    if (words != PLAIN) return wrer("[753] wrong profile initialization");
    if (!profile) return wrer("[752] wrong profile assignment or name conflict");
    if (v == t) return 1;
    freeProfile(t);
    return copyVar(WD_PROFILE, t, v, 0);
  }
  if (!profile) return wrer("[752] wrong profile assignment or name conflict");
  if (words == RANGE) return wrer("[750] wrong profile assignment");
  if (words != PLAIN) return wrer("[751] wrong profile assignment");
  if (v == t) return 1;
  freeProfile(t);
  return copyVar(WD_PROFILE, t, v, 0);
}

// ---- maps

const long long kMapHeader = 1024;

// The grid of a map: its sizes, layers and values per layer, when the
// block holds the header and every value; false otherwise.
struct S_GRID {
  int n[3];
  long long cells, layers;
};

// On success the sizes are positive and header plus all layers fit in m->bytes, which mapCell and
// mapAppend rely on for their offsets. The sizes are the first three ints of the block, and a
// layer count of 0 or less is taken as 1.
bool gridOf(const S_VAMP* m, S_GRID* g) {
  if (!m->fi || m->bytes < kMapHeader) return false;
  memcpy(g->n, m->fi, sizeof g->n);
  if (g->n[0] <= 0 || g->n[1] <= 0 || g->n[2] <= 0) return false;
  g->layers = m->layers > 0 ? m->layers : 1;
  // The values the block holds bound the product, checked step by step so
  // that no product of the sizes overflows.
  long long room = (m->bytes - kMapHeader) / 4 / g->layers;
  // Example: 1024 + 4000 bytes and one layer give room for 1000 values. Sizes 10, 10, 10 pass as
  // 10 <= 1000, 10 <= 100 and 10 <= 10; a third size of 11 is refused.
  if (g->n[0] > room || g->n[1] > room / g->n[0] || g->n[2] > room / (static_cast<long long>(g->n[0]) * g->n[1]))
    return false;
  g->cells = static_cast<long long>(g->n[0]) * g->n[1] * g->n[2];
  return true;
}

int mapCell(S_VAMP* t, const S_CMWD* a, const S_CMWD* value) {
  S_GRID g;
  if (!gridOf(t, &g)) return wrer("[754] wrong map assignment or name conflict");
  long i = a->code, j = a->next->code, k = a->next->next->code;
  if (i < 1 || i > g.n[0] || j < 1 || j > g.n[1] || k < 1 || k > g.n[2])
    return wrer("[2216] index in map out of range [1:%d,1:%d,1:%d]", g.n[0], g.n[1], g.n[2]);
  float* grid = reinterpret_cast<float*>(static_cast<char*>(t->fi) + kMapHeader);
  // The first index runs fastest. With sizes 10, 20, 30, cell 2,3,4 lies at 1 + 10 * (2 + 20 * 3)
  // = 621. No layer enters the offset, so a map with several layers changes in its first one only.
  grid[(i - 1) + g.n[0] * ((j - 1) + static_cast<long long>(g.n[1]) * (k - 1))] =
      static_cast<float>(numberOf(value));
  return 1;
}

// The value's layers after the target's; the value may be the target.
int mapAppend(S_VAMP* t, const S_VAMP* v) {
  S_GRID a, b;
  if (!gridOf(t, &a) || !gridOf(v, &b) || memcmp(a.n, b.n, sizeof a.n) != 0)
    return wrer("[2156] non-matching maps dimensions");
  // The new values go right behind the target's last layer. Two layers of 1000 values put them at
  // 1024 + 4 * 1000 * 2 = 9024. Since gridOf found that offset within t->bytes, offset plus add
  // fits the enlarged block.
  long long at = kMapHeader + 4 * a.cells * a.layers;
  long long add = 4 * b.cells * b.layers;
  // The layer count is stored as an int and the byte total as a long long, so both sums are
  // checked before the block is touched.
  if (a.layers + b.layers > INT_MAX || t->bytes > LLONG_MAX - add)
    return wrer("[2156] non-matching maps dimensions");
  bool self = v == t;
  long long bytes = t->bytes + add;
  if (!vkRenew(t->fi, 1, bytes, "sh->vamp[nu].fi", "float", "vkassign", __LINE__)) return 0;
  t->fi = sh->lastAlloc;
  // For a map appended to itself the source is the renewed block, as the old address may no longer
  // hold. The layers read end where the new ones begin, so memcpy sees no overlap.
  const char* from = static_cast<const char*>(self ? t->fi : v->fi) + kMapHeader;
  memcpy(static_cast<char*>(t->fi) + at, from, static_cast<size_t>(add));
  t->bytes = bytes;
  t->layers = static_cast<int>(a.layers + b.layers);
  // The grid pointer leads into the block, so it has to be set again after the block may have
  // moved.
  t->grid = reinterpret_cast<float*>(static_cast<char*>(t->fi) + kMapHeader);
  return 1;
}

int assignMap(S_VAMP* t, int words, int op, const S_CMWD* a, const S_CMWD* value) {
  bool map = value->type == WD_MAPCONST && value->value;
  const S_VAMP* v = map ? static_cast<const S_VAMP*>(value->value) : nullptr;
  // The operator is not looked at here: an append to an empty map is a plain copy.
  if (!t->fi) {
    if (words != PLAIN) return wrer("[755] wrong map initialization");
    if (!map) return wrer("[754] wrong map assignment or name conflict");
    if (v == t) return 1;
    freeMap(t);
    return copyVar(WD_MAP, t, v, 0);
  }
  if (words == RANGE && isNumber(value)) return mapCell(t, a, value);
  if (words != PLAIN || !map) return wrer("[754] wrong map assignment or name conflict");
  // Decided before the self test, so a map appended to itself doubles its layers, while a map
  // assigned to itself stays as it is.
  if (op == OP_APPEND) return mapAppend(t, v);
  if (v == t) return 1;
  // When the byte counts are equal, copyVar gets the target with its block still in place.
  if (t->bytes != v->bytes) freeMap(t);
  return copyVar(WD_MAP, t, v, 0);
}

// ---- graphics objects

int assignGrob(S_VAGROB* t, int words, int op, const S_CMWD* value) {
  bool grob = value->type == WD_GROBCONST && value->value;
  const S_VAGROB* v = grob ? static_cast<const S_VAGROB*>(value->value) : nullptr;
  // Comes before the test for an empty target, so appending to an empty object also goes through
  // grobMerge.
  if (op == OP_APPEND && words == PLAIN) {
    if (!grob) return 1;  // nothing to append
    if (v == t) return 0;
    return grobMerge(t, v, GROB_MERGE_APPEND, 0);
  }
  if (!t->points) {
    if (words != PLAIN) return wrer("[757] wrong grob initialization");
    if (!grob) return wrer("[756] wrong grob assignment or name conflict");
    if (v == t) return 1;
    freeGrob(t);
    return copyVar(WD_GROB, t, v, 0);
  }
  if (words != PLAIN || !grob) return wrer("[756] wrong grob assignment or name conflict");
  if (v == t) return 1;
  freeGrob(t);
  return copyVar(WD_GROB, t, v, 0);
}

}  // namespace assignstruct

int assignStructured(S_CMWD* first, int words, int op, S_CMWD* value) {
  using namespace assignstruct;
  void* t = first->value;
  // Skips the name and the opening bracket to the first index word. It is null for a whole target,
  // so the handlers look at the word count before they read through it.
  const S_CMWD* a = words > PLAIN && first->next ? first->next->next : nullptr;
  int ok;
  switch (first->type) {
    case WD_MATRIX: ok = assignMatrix(static_cast<S_VAMT*>(t), words, a, value); break;
    case WD_SEQUENCE: ok = assignSequence(static_cast<S_VASE*>(t), words, a, value); break;
    case WD_ALIGNMENT: ok = assignAlignment(static_cast<S_VAAL*>(t), words, value); break;
    case WD_PROFILE: ok = assignProfile(static_cast<S_VAPF*>(t), words, value); break;
    case WD_MAP: ok = assignMap(static_cast<S_VAMP*>(t), words, op, a, value); break;
    case WD_GROB: ok = assignGrob(static_cast<S_VAGROB*>(t), words, op, value); break;
    default: return wrer("[764] illegal assignment");
  }
  if (ok) first->value = t;
  return ok;
}
