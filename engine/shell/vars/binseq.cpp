// vkSequenceOperation: sequences joined residue by residue, profiles
// joined position by position or averaged, and two alignments merged into
// one along the single sequence they share.
#include "engine/shell/vars/binseq.h"

#include <climits>
#include <cstring>
#include <vector>

#include "engine/objects/commands/autolink.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/sequence/align/seqdistance.h"  // al2WLdimt
#include "engine/shell/vars/sequence_services.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

namespace binseq {

// Operator codes as vkSequenceOperation receives them in c: JOIN is accepted for sequences,
// profiles and alignments, PLUS for profiles alone.
enum { JOIN = 25, PLUS = 26 };

// Callers come here last, after the steps that can fail, so a failed operation leaves the left
// word still holding its operand. The record it held before is not released here.
template <class A>
void place(S_CMWD* w, int type, A* a) {
  w->type = type;
  w->code = 0;
  w->value = a;
}

// ---- sequences

int joinSequences(S_CMWD* l, const S_VASE* a, const S_VASE* b) {
  // A record without text or with a non-positive length counts as empty, so joining it to another
  // yields just the other's residues.
  int n = a->se && a->length > 0 ? a->length : 0, m = b->se && b->length > 0 ? b->length : 0;
  // The sum is taken in 64 bits because two int lengths can overflow an int. The limit stays one
  // below INT_MAX to leave room for the terminating zero at index n + m.
  if (static_cast<long long>(n) + m > INT_MAX - 1) return wrer("[4045] joined array too long: %lld elements",
                                                               static_cast<long long>(n) + m);
  S_VASE* s = mkbfse(n + m);
  if (!s) return 0;
  if (n) memcpy(s->se, a->se, static_cast<size_t>(n));
  if (m) memcpy(s->se + n, b->se, static_cast<size_t>(m));
  s->se[n + m] = '\0';
  // The left's extension goes along as a scratch copy; when both carry a
  // secondary structure of their own length the two are joined.
  if (!copySeexRecord(a->seex, &s->seex, true)) return 0;
  const char* sa = a->seex ? a->seex->ss : nullptr;
  const char* sb = b->seex ? b->seex->ss : nullptr;
  // Both strings must match their residue counts, or the joined one would be out of step with the
  // residues: HHH for three residues and EE for two give HHHEE. Otherwise the extension stays as
  // it was copied from the left.
  if (sa && sb && std::strlen(sa) == static_cast<size_t>(n) && std::strlen(sb) == static_cast<size_t>(m)) {
    if (!(s->seex->ss = bstrdup2(sa, sb))) return 0;
  }
  if (a->de && !(s->de = bstrdup(a->de))) return 0;
  // Flags above the low four bits come from the left operand; the right's flags and de are not
  // carried over.
  s->flags = a->flags & ~0xFu;
  place(l, WD_SEQCONST, s);
  return 1;
}

// ---- profiles

int profileLength(const S_VAPF* p) { return p->mx && p->length > 0 ? p->length : 0; }

int joinProfiles(S_CMWD* l, const S_VAPF* a, const S_VAPF* b) {
  int n = profileLength(a), m = profileLength(b);
  // Profile rows need no terminator, so here the sum may reach INT_MAX itself.
  if (static_cast<long long>(n) + m > INT_MAX) return wrer("[4045] joined array too long: %lld elements",
                                                           static_cast<long long>(n) + m);
  S_VAPF* p = mkbfpf(n + m);
  if (!p) return 0;
  for (int i = 0; i < n; i++) memcpy(p->mx[i], a->mx[i], 29 * sizeof(float));
  for (int i = 0; i < m; i++) memcpy(p->mx[n + i], b->mx[i], 29 * sizeof(float));
  place(l, WD_PROFCONST, p);
  return 1;
}

// Works cell by cell, so both profiles need the same number of positions; two empty ones pass the
// test. Cells of 0.2 and 0.6 give 0.4.
int averageProfiles(S_CMWD* l, const S_VAPF* a, const S_VAPF* b) {
  int n = profileLength(a);
  if (n != profileLength(b)) return wrer("[2158] Profiles have different length");
  S_VAPF* p = mkbfpf(n);
  if (!p) return 0;
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 29; k++)
      p->mx[i][k] = (a->mx[i][k] + b->mx[i][k]) / 2;
  place(l, WD_PROFCONST, p);
  return 1;
}

// ---- alignments

const char* shownName(const S_VAAL* a) { return a->name[0] ? a->name : "ali_"; }

// The member count of an alignment whose every row is there, else 0.
int rowsOf(const S_VAAL* a) {
  // One missing row or member makes the whole count 0. Loops bounded by rowsOf then never touch a
  // null row, and mergeAlignments ends with message 2166 for such an alignment.
  if (!a->se || !a->al || a->nseq <= 0) return 0;
  for (int x = 0; x < a->nseq; x++)
    if (!a->al[x] || !a->se[x]) return 0;
  return a->nseq;
}
int columnsOf(const S_VAAL* a) { return rowsOf(a) && a->length > 0 ? a->length : 0; }

// Members are compared by record address, so two records with the same residues count as
// different.
bool repeatsMember(const S_VAAL* a) {
  for (int x = 0; x < rowsOf(a); x++)
    for (int y = x + 1; y < rowsOf(a); y++)
      if (a->se[x] == a->se[y]) return true;
  return false;
}

// The positions of the common sequence that a row covers, [*from, *to),
// when they run without a break; else the message (code 2167 or 2168).
int coverage(const S_VAAL* a, int row, int code, int* from, int* to) {
  int last = -1;
  *from = *to = 0;
  // Gaps, stored as negative entries, may sit between residues, but the positions must rise by
  // one: 2 -1 3 4 gives [2, 5), while 2 4 fails. A row of gaps alone gives [0, 0).
  for (int c = 0; c < columnsOf(a); c++) {
    int p = a->al[row][c];
    if (p < 0) continue;
    if (last >= 0 && p != last + 1)
      return code == 2167 ? wrer("[2167] alignment %s is broken (gap between %d and %d)", a->name, last, p)
                          : wrer("[2168] alignment %s is broken (gap between %d and %d)", a->name, last, p);
    if (last < 0) *from = p;
    last = p;
  }
  if (last >= 0) *to = last + 1;
  return 1;
}

// The merged alignment under construction: its rows, filled column by
// column.
struct S_MERGE {
  // Both alignments are only borrowed and must outlive the merge.
  const S_VAAL* L;
  const S_VAAL* R;
  int i, j;                 // the common sequence's row in L and in R
  std::vector<std::vector<int>> rows;

  int leftPosition(int c) const { return L->al[i][c]; }
  int rightPosition(int c) const { return R->al[j][c]; }
  // A column: L's rows from column cl (or gaps for cl < 0, row i then
  // taking common), R's other rows from column cr (or gaps for cr < 0).
  void emit(int cl, int cr, int common) {
    // k runs on through both loops, so leaving out R's row j makes no hole and the common sequence
    // is held once, in row i. The argument common is read only for a negative cl, which is why
    // walk can pass 0 elsewhere.
    int k = 0;
    for (int x = 0; x < L->nseq; x++, k++)
      rows[k].push_back(cl >= 0 ? L->al[x][cl] : (x == i ? common : -1));
    for (int y = 0; y < R->nseq; y++) {
      if (y == j) continue;
      rows[k++].push_back(cr >= 0 ? R->al[y][cr] : -1);
    }
  }
};

// Advances through both alignments by p, the next position of the common sequence. With length 5,
// L covering [0, 4) and R covering [2, 5), s is 2 and e is 4: L's columns 0 and 1 go out alone, 2
// and 3 are paired, then R's column for 4 goes out alone, five columns in all.
void walk(S_MERGE& g, int s, int e, int length) {
  int a = columnsOf(g.L), b = columnsOf(g.R);
  int cl = 0, cr = 0;
  for (int p = s;;) {
    // Gap columns of the common sequence count as below p.
    for (; cl < a && g.leftPosition(cl) < p; cl++) g.emit(cl, -1, 0);
    // Row i takes R's position here, so residues that only R covers still appear in the common
    // sequence; a gap column of R passes on its negative entry.
    for (; cr < b && g.rightPosition(cr) < p; cr++) g.emit(-1, cr, g.rightPosition(cr));
    if (cl >= a || cr >= b) break;
    g.emit(cl++, cr++, 0);
    // Beyond the overlap no more columns pair up. Raising p to the sequence length makes the two
    // loops above flush both tails before the break.
    if (++p >= e) p = length;
  }
}

S_VAAL* merged(const S_MERGE& g, int emitted) {
  int n = static_cast<int>(g.rows.size());
  S_VAAL* r = mkbfal(n);
  if (!r) return nullptr;
  int** block = reinterpret_cast<int**>(bmnew(n, emitted, sizeof(int)));
  if (!block) return nullptr;
  int k = 0;
  // Members must be listed in the order in which S_MERGE::emit fills the rows, or sequences and
  // rows would be mismatched. The pointers are shared with the operands, not copied.
  for (int x = 0; x < g.L->nseq; x++) r->se[k++] = g.L->se[x];
  for (int y = 0; y < g.R->nseq; y++)
    if (y != g.j) r->se[k++] = g.R->se[y];
  for (int x = 0; x < n; x++) {
    r->al[x] = block[x];
    memcpy(block[x], g.rows[static_cast<size_t>(x)].data(), sizeof(int) * static_cast<size_t>(emitted));
  }
  r->length = emitted;
  r->flags = g.L->flags & ~0xFu;
  return r;
}

int mergeAlignments(S_CMWD* l, const S_VAAL* L, const S_VAAL* R) {
  if (repeatsMember(R)) return 1;  // the left alignment, unchanged
  int i = -1, j = -1, shared = 0;
  // Counts matching pairs, so a member repeated in L counts twice and is refused below. The
  // indices i and j are used only when exactly one pair was found.
  for (int x = 0; x < rowsOf(L); x++)
    for (int y = 0; y < rowsOf(R); y++)
      if (L->se[x] == R->se[y]) i = x, j = y, shared++;
  if (shared > 1) return wrer("[2165] alignments to be merged must have only one common sequence");
  if (shared == 0) return wrer("[2166] alignments to be merged must have a common sequence");
  int sL, eL, sR, eR;
  if (!coverage(L, i, 2167, &sL, &eL) || !coverage(R, j, 2168, &sR, &eR)) return 0;
  const S_VASE* C = L->se[i];
  int length = C->length > 0 ? C->length : 0;
  // The overlap is the intersection of the two half-open ranges; it is empty when s >= e.
  int s = sL > sR ? sL : sR, e = eL < eR ? eL : eR;
  long long a = columnsOf(L), b = columnsOf(R);
  // A position in the overlap takes one column from each side but yields a single one: 4 and 3
  // columns sharing 2 positions give 5.
  long long expected = a + b - (s < e ? e - s : 0);
  if (a + b > INT_MAX) return wrer("[4045] joined array too long: %lld elements", a + b);
  // Only a warning, and the merge goes on. Positions are printed from 1, so s = 2 and e = 4 appear
  // as [3:4].
  if ((s > 0 || e < length) && settingOn("l_warn"))
    wrwarn(" Warning> [241] sub-alignment in %s//%s  common.seq=%s  overlap=[%d:%d]<[1:%d]\n", shownName(L),
           shownName(R), C->name, s + 1, e, length);
  S_MERGE g{L, R, i, j, std::vector<std::vector<int>>(static_cast<size_t>(L->nseq + R->nseq - 1))};
  walk(g, s, e, length);
  int emitted = static_cast<int>(g.rows[0].size());
  if (emitted != expected)
    wrwarn("[2169] ######## : %lld + %lld - %d !==> %d \n", a, b, length, emitted);
  if (emitted == 0) return 0;
  S_VAAL* r = merged(g, emitted);
  if (!r || !al2WLdimt(r)) return 0;
  ID_al(r);
  if (settingOn("l_autoLink")) autoLink(nullptr, settingOn("l_info") ? 0 : AUTOLINK_QUIET);
  place(l, WD_ALIGNCONST, r);
  return 1;
}

}  // namespace binseq

int vkSequenceOperation(S_CMWD* l, S_CMWD* r, int c) {
  using namespace binseq;
  // Null records and mixed types are turned away here, so the functions below use the records
  // without checking them.
  if (!l->value || !r->value || l->type != r->type) return -1;
  switch (l->type) {
    case WD_SEQCONST:
      if (c != JOIN) return -1;
      return joinSequences(l, static_cast<const S_VASE*>(l->value), static_cast<const S_VASE*>(r->value));
    case WD_PROFCONST: {
      const S_VAPF* a = static_cast<const S_VAPF*>(l->value);
      const S_VAPF* b = static_cast<const S_VAPF*>(r->value);
      if (c == JOIN) return joinProfiles(l, a, b);
      if (c == PLUS) return averageProfiles(l, a, b);
      return -1;
    }
    case WD_ALIGNCONST:
      if (c != JOIN) return -1;
      return mergeAlignments(l, static_cast<const S_VAAL*>(l->value), static_cast<const S_VAAL*>(r->value));
    default: return -1;
  }
}
