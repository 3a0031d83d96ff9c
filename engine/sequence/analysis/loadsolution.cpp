// Loading a window solution: the two residue traces refreshed from their
// molecules, the matched positions written as the alignment ali_out, the
// matched residues marked in as_out and as2_out, and the second
// molecule's object superimposed onto the first through the solution's
// walk.
#include "engine/sequence/analysis/loadsolution.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/forcefield/surface/superpose.h"
#include "engine/objects/build/molseq.h"
#include "engine/objects/commands/autolink.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/analysis/solutions.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

const char* const kModified[2][2] = {
    {"[1254] 1st molecule has been modified after  align  command",
     "[1255] 2nd molecule has been modified after  align  command"},
    {"[1256] 1st molecule has been modified after  align  command",
     "[1257] 2nd molecule has been modified after  align  command"}};

int modified(int stage, int which) { return wrer("%s", kModified[stage][which]); }

// The residue re in the molecule's list from `from` on, else null.
S_RE* findFrom(S_RE* from, const S_RE* re) {
  while (from && from != re) from = from->next;
  return from;
}

// Entries 0 ... up to the one before the end entry take their residues'
// label-atom points again and step 1. A search that has to start over at
// the head of the residue list writes restart. false when a residue has
// left the molecule or lost its label atom; *entries gets the number of
// entries refreshed.
bool refreshTrace(S_ML* ml, const char* restart, int* entries) {
  S_VE* trace = ml->segments;
  S_RE* last = ml->firstRes;
  int e = 0;
  for (;; e++) {
    S_VE* v = trace + e;
    S_RE* re = findFrom(last, v->re);
    if (!re) {
      wrou("%s", restart);
      re = findFrom(ml->firstRes, v->re);
    }
    // A label atom left behind by the deletion of its residue's atoms
    // names an atom of another residue.
    if (!re || !re->labelAtom || re->labelAtom->re != re) return false;
    v->p[0] = static_cast<float>(re->labelAtom->x);
    v->p[1] = static_cast<float>(re->labelAtom->y);
    v->p[2] = static_cast<float>(re->labelAtom->z);
    v->step = 1;
    last = re;
    if (!trace[e + 1].code) break;
  }
  *entries = e + 1;
  // A residue trace (its end entry names the last residue; a segment trace's
  // is empty) carries the end entry and two more copies of its last entry:
  // window solutions at the chain's end reach into them, so they follow it.
  if (trace[e + 1].re) {
    for (int k = 1; k <= 3; k++) {
      std::copy(trace[e].p, trace[e].p + 3, trace[e + k].p);
      trace[e + k].step = 1;
    }
    *entries = e + 4;
  }
  return true;
}

// Whether every fragment of solution index's chain lies within the
// refreshed entries of trace k (a trace rebuilt since the comparison may
// be shorter). The chain is walked as chainSolution walks it.
bool chainFits(const S_VESTORE* st, int index, int k, int entries) {
  int i = index;
  for (int guard = 0; guard < VESV_STORE; guard++) {
    const S_VESV& f = st->sv[i];
    int start = k ? f.start2 : f.start1;
    if (f.length < 0 || start < 0 || start + f.length >= entries) return false;
    i = f.next;
    if (i <= 0 || i >= VESV_STORE) break;
  }
  return true;
}

// The position maps of the two sequences: -1 unpaired, -2 at L1 and L2.
struct Maps {
  int64_t* one;
  int64_t* two;
  int l1, l2;
};

// Enters the fragments that do not cross over into the maps; returns the
// alignment length L1 + L2 - pairs. Pairs beyond a sequence's end are
// left out.
int pairFragments(Maps& m, const S_VESV* frags, int n) {
  bool warn = settingOn("l_warn");
  int length = m.l1 + m.l2;
  for (int i = 0; i < n; i++) {
    const S_VESV& f = frags[i];
    // The fragment's last entry in the second trace must come before the
    // next fragment's first one.
    if (i < n - 1 && f.start2 + f.length > frags[i + 1].start2) {
      if (warn)
        wrwarn(" Warning> [128] cross-over fragment %d:%d/%d:%d omitted from ali_out\n", f.start1 + 1,
               f.start1 + f.length, f.start2 + 1, f.start2 + f.length);
      continue;
    }
    for (int k = 0; k < f.length; k++) {
      int p1 = f.start1 + k, p2 = f.start2 + k;
      if (p1 >= m.l1 || p2 >= m.l2) break;
      m.one[p1] = p2;
      m.two[p2] = p1;
      length--;
    }
  }
  return length;
}

void printMap(const int64_t* map, int n) {
  for (int i = 0; i < n; i++) wrou("%3d", static_cast<int>(map[i]));
  wrou("\n");
}

// Writes the columns of the maps into the rows; the number written, or -1
// when the pairs cross.
int fillColumns(const Maps& m, int** rows, int length) {
  int p1 = 0, p2 = 0, c = 0;
  while (c < length) {
    while (m.one[p1] == -1 && c < length) rows[0][c] = static_cast<int>(p1++), rows[1][c++] = -1;
    while (m.two[p2] == -1 && c < length) rows[0][c] = -1, rows[1][c++] = static_cast<int>(p2++);
    if (c >= length || m.one[p1] == -2 || m.two[p2] == -2) break;
    if (m.one[p1] != p2 || m.two[p2] != p1) return -1;
    rows[0][c] = p1++, rows[1][c++] = p2++;
  }
  return c;
}

// ali_out made or emptied and filled from the maps; 0 after an allocation
// failure, 1 otherwise (also when the pairs cross and ali_out is deleted).
int writeAlignment(const Maps& m, int length, S_VASE* seq1, S_VASE* seq2, S_ML* ml1, S_ML* ml2) {
  int index = -1;
  if (!mkshva("ali_out", WD_ALIGNMENT, &index) || index < 0) return 0;
  S_VAAL* a = &sh->vaal[index];
  rememberAlignment(a, ml1, ml2);
  S_VASE** members = NNEW(S_VASE *, 2);
  if (!members) return dtAlignment(index), 0;
  members[0] = seq1, members[1] = seq2;
  a->se = members;
  a->nseq = 2;
  a->length = length;
  a->al = length > 0 ? reinterpret_cast<int**>(mnew(2, length, sizeof(int))) : nullptr;
  if (length > 0 && !a->al) return dtAlignment(index), 0;
  for (int k = 0; k < 2; k++)
    for (int c = 0; c < length; c++) a->al[k][c] = -1;
  bool bug = settingOn("l_bug");
  int written = length > 0 ? fillColumns(m, a->al, length) : 0;
  if (written < 0) {
    dtAlignment(index);
    if (settingOn("l_warn")) wrwarn(" Warning> [129] complex solution, no alignment produced\n");
    if (bug) {
      printMap(m.one, m.l1 + m.l2);
      printMap(m.two, m.l1 + m.l2);
    }
    return 1;
  }
  a->length = written;
  if (bug)
    for (int k = 0; k < 2; k++) {
      for (int c = 0; c < written; c++) wrou("%3d", a->al[k][c]);
      wrou("\n");
    }
  return 1;
}

// Marks the residues of the walk in the slot and spreads the marks over
// the levels.
void markWalk(const S_VE* from, int walk, int slot) {
  markVe(from, walk, slot);
  a_ascend_lv(LEVEL_RESIDUE, slot);
  a_propagate(LEVEL_RESIDUE, slot);
}

}  // namespace

int loadSolution(int index, S_ML* mol1, S_ML* mol2) {
  const int slot1 = sh->vaslat[0].slot, slot2 = sh->vaslat[1].slot;
  for (int slot : {slot1, slot2}) {
    sh->slotLevel[slot & 31] = LEVEL_RESIDUE;
    zcslat(slot);
  }
  S_VESTORE* st = solutionStore();
  if (!st) return 0;
  if (st->count <= 0) return wrer("[1251] no solutions");
  if (index < 0) {
    wrer("[1252] was this supposed to be a joke? ...use positive numbers");
    return wrer("[1258] Usage: %s %s i_solution", "load", "solution");
  }
  if (index >= st->count) return wrer("[1253] there are only %d solutions", st->count);
  S_ML* ml[2] = {mol1, mol2};
  const S_ML* remembered[2] = {st->ml1, st->ml2};
  for (int k = 0; k < 2; k++) {
    if (!ml[k]) ml[k] = liveMolecule(remembered[k]);
    if (!ml[k] || !ml[k]->segments) return modified(0, k);
  }
  int entries[2];
  for (int k = 0; k < 2; k++)
    if (!refreshTrace(ml[k], k ? ":" : ".", &entries[k])) return modified(1, k);
  for (S_ML* m : ml)
    if (!m->seq && !mkmlse(m, 0, nullptr)) return 0;
  for (int k = 0; k < 2; k++)
    if (!chainFits(st, index, k, entries[k])) return modified(1, k);
  S_VESV frags[VESV_FRAGMENTS];
  int n = solutionFragments(st, index, frags, true);
  S_VE* trace1 = ml[0]->segments;
  S_VE* trace2 = ml[1]->segments;

  Maps maps{nullptr, nullptr, ml[0]->seq->length, ml[1]->seq->length};
  const int size = maps.l1 + maps.l2;
  maps.one = static_cast<int64_t*>(banew(sizeof(int64_t) * 2 * static_cast<size_t>(size + 1)));
  if (!maps.one) return 0;
  maps.two = maps.one + size + 1;
  for (int i = 0; i <= size; i++) maps.one[i] = maps.two[i] = -1;
  maps.one[maps.l1] = -2;
  maps.two[maps.l2] = -2;
  int length = pairFragments(maps, frags, n);
  int walk = chainSolution(st, index, trace1, trace2);
  if (!writeAlignment(maps, length, ml[0]->seq, ml[1]->seq, ml[0], ml[1])) {
    resetSteps(trace1), resetSteps(trace2);
    return 0;
  }

  S_VESV& head = st->sv[index];
  // A failed fit leaves the second object where it is and keeps the
  // head's rmsd.
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double rm[16];
  double deviation = 0;
  if (superVe(trace1 + head.start1, trace2 + head.start2, walk, rm, &deviation)) {
    head.rmsd = static_cast<float>(std::sqrt(deviation));
  } else {
    wrou("5;\n");
    std::copy(identity, identity + 16, rm);
  }
  markWalk(trace1 + head.start1, walk, slot1);
  markWalk(trace2 + head.start2, walk, slot2);
  resetSteps(trace1), resetSteps(trace2);

  int mode = settingOn("l_info") ? 0 : AUTOLINK_QUIET;
  autoLink(ml[0]->ob, mode);
  if (ml[1]->ob != ml[0]->ob) autoLink(ml[1]->ob, mode);
  if (!moveObjectBy(ml[1]->ob, rm, false)) return 0;
  if (settingOn("l_info"))
    wrou("%4d> %s\n Info> Selections stored in  as_out  and  as2_out, alignment in  ali_out\n", index + 1,
         report1sv2(index, ml[0], ml[1]));
  return 1;
}

int vkLoadSolution() { return loadSolution(gecmii(1) - 1, nullptr, nullptr); }
