// Pairing of two atom selections and their fit: the pair lists live in the
// scratch area (static pointers from the top, movable ones from halfway),
// so the pairing copies no coordinates and allocates nothing on the heap.
#include "engine/forcefield/surface/superpair.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "chem/shell/bestsuper.h"  // chemical_best_super
#include "engine/forcefield/surface/superpose.h"
#include "engine/forcefield/surface/superdmin.h"
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/commands/pairrestraint.h"  // make_ab_from_pairs_for_super
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/align2sel.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoVEK
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varfree.h"  // free_mt
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

namespace superpair {

// A name is a backbone name when it occurs inside this text.
const char kBackbone[] = "ca c n o ha hn";

// Null at a missing link anywhere on the chain, so callers can pass the result of fnNextAtom
// straight in and test once for both an empty selection and an atom without an object.
S_OB* objectOf(const S_AT* a) { return a && a->re && a->re->ml ? a->re->ml->ob : nullptr; }
char code(const S_AT* a) { return a->re && a->re->rety ? a->re->rety->code : 'X'; }
char alt(const S_AT* a) { return a->altLoc ? a->altLoc : ' '; }

// The pair lists being built: cap entries each, movable list at the middle.
struct Lists {
  // Entries point at the x of an atom; distance and the fits read y and z as the next two doubles,
  // so the lists stay valid only while the atoms stay where they are.
  double** first;
  double** second;
  // skipped counts rejected pairs, not atoms. It chooses the message in noPairs and feeds the
  // final warning in calcRmsd.
  int n = 0, cap = 0, skipped = 0;
  uint32_t outBit, out2Bit;
  bool bug;
};

// The pair rule: zero occupancies skip; a pair is listed and marked.
// False after [1125] (lists full).
bool take(Lists& l, S_AT* s, S_AT* m) {
  if (!(s->occ > 0) || !(m->occ > 0)) {
    // A skip still counts as success, so the callers go on with their next pair; false is kept for
    // full lists, which end the pairing.
    l.skipped++;
    return true;
  }
  if (l.n >= l.cap) return wrer("[1125] out of buffer space in %s", "superimpose"), false;
  l.first[l.n] = &s->x;
  l.second[l.n] = &m->x;
  l.n++;
  s->selMask |= l.outBit;
  m->selMask |= l.out2Bit;
  if (l.bug) {
    char a[64];
    // The first label is copied out before atst runs again for m, so the line does not rely on
    // atst keeping two results alive.
    std::snprintf(a, sizeof a, "%s", atst(s));
    wrou(" super> %-15s %c%c<-->%c%c %-15s \n", a, code(s), alt(s), alt(m), code(m), atst(m));
  }
  return true;
}

// Clears the first marked atom of the slot while it is virtual (twice).
void dropLeadingVirtual(int slot) {
  const uint32_t bit = slotBit(slot);
  for (int k = 0; k < 2; k++) {
    // The search restarts from the beginning, so the second pass sees the atom that follows the
    // one just cleared. A third virtual atom in a row stays selected, and a real first atom makes
    // both passes do nothing.
    S_AT* a = fnNextAtom(nullptr, slot);
    if (a && isVirtual(a)) a->selMask &= ~bit;
  }
}

// Runs before the pairing reads its input, so an input slot must not be one of the two output
// slots: its atoms would be unmarked here.
void clearOutputs() {
  for (int k = 0; k < 2; k++) {
    const int slot = sh->vaslat[k].slot;
    sh->slotLevel[slot] = LEVEL_ATOM;
    const uint32_t bit = slotBit(slot);
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask &= ~bit;
    a_ascend(slot);
  }
}

void ascendOutputs() {
  a_ascend(sh->vaslat[0].slot);
  a_ascend(sh->vaslat[1].slot);
}

// The atom at 1-based position k of the object's atom chain, or null.
S_AT* atomAt(S_OB* ob, int k) {
  // Positions below 1 would otherwise fall through the loop and yield the first atom.
  if (k < 1) return nullptr;
  S_AT* a = obFirstAtom(ob);
  for (int i = 1; a && i < k; i++) a = a->next;
  return a;
}

int numbersMode(Lists& l, int s1, int s2, const int* n1, const int* n2, int count) {
  // The selections only name the two objects here. The numbers count along the whole atom chain of
  // each object, selected or not.
  S_OB* o1 = objectOf(fnNextAtom(nullptr, s1));
  S_OB* o2 = objectOf(fnNextAtom(nullptr, s2));
  if (!o1 || !o2) return wrer("object not found");
  for (int i = 0; i < count; i++) {
    S_AT* a = atomAt(o1, n1[i]);
    S_AT* b = atomAt(o2, n2[i]);
    // When both numbers are bad, the one for the first object is reported.
    if (!a || !b) return wrer("[3778] array sizes do not match. atom number %d names no atom", !a ? n1[i] : n2[i]);
    if (!take(l, a, b)) return 0;
  }
  return 1;
}

int tetherMode(Lists& l, int s2) {
  S_OB* ob = objectOf(fnNextAtom(nullptr, s2));
  if (!ob) return wrer("object not found");
  if (vknoVEK(ob)) return 0;
  const uint32_t bit = slotBit(s2);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if ((a->selMask & bit) && a->vk && a->vk->tetherTo && !take(l, a->vk->tetherTo, a)) return 0;
  return 1;
}

// Pairs equal names in all combinations, whatever the residue or alternate location: two static
// atoms named ca and three movable ones give six pairs.
int nameMode(Lists& l, int s1, int s2) {
  for (S_AT* a = fnNextAtom(nullptr, s1); a; a = fnNextAtom(a, s1))
    for (S_AT* b = fnNextAtom(nullptr, s2); b; b = fnNextAtom(b, s2))
      if (!std::strcmp(a->name, b->name) && !take(l, a, b)) return 0;
  return 1;
}

// Pairs purely by position; names are not compared. A pair skipped for occupancy still uses up its
// place in both selections, so later pairs do not shift. Leftover atoms only cause a warning.
int exactMode(Lists& l, int s1, int s2) {
  S_AT* a = fnNextAtom(nullptr, s1);
  S_AT* b = fnNextAtom(nullptr, s2);
  for (; a && b; a = fnNextAtom(a, s1), b = fnNextAtom(b, s2))
    if (!take(l, a, b)) return 0;
  if (a) wrwarn(" Warning> [107] extra atoms in 1st selection, starting from %s\n", atst(a));
  else if (b) wrwarn(" Warning> [108] extra atoms in 2nd selection, starting from %s\n", atst(b));
  return 1;
}

// The first atom selected in slot of b's residue (from b on) with that
// name and alternate location.
S_AT* sameNamed(S_AT* b, int slot, const S_AT* a) {
  // The residue is fixed from the starting atom, so the search stops at its end instead of finding
  // the same name further on. A null b gives null.
  const S_RE* re = b ? b->re : nullptr;
  for (; b && b->re == re; b = fnNextAtom(b, slot))
    if (!std::strcmp(a->name, b->name) && b->altLoc == a->altLoc) return b;
  return nullptr;
}

// The atom passed in must not be null, as its residue is read first.
S_AT* pastResidue(S_AT* a, int slot) {
  const S_RE* re = a->re;
  while (a && a->re == re) a = fnNextAtom(a, slot);
  return a;
}

int residueMode(Lists& l, int s1, int s2, unsigned long long f) {
  const bool exactAlign = (f & SP_EXACT) && (f & SP_ALIGN);
  // With the first selection at atom level, the residue types are not compared and atoms pair by
  // name alone. Otherwise dissimilar residues pair only their backbone atoms.
  const bool atomLevel = sh->slotLevel[s1] == LEVEL_ATOM;
  S_AT* a = fnNextAtom(nullptr, s1);
  S_AT* b = fnNextAtom(nullptr, s2);
  while (a && b) {
    S_RE* ra = a->re;
    if (exactAlign) {
      for (; a && a->re == ra; a = fnNextAtom(a, s1)) {
        if (!b) return wrer("[1127] no exact atom corresponding to %s", atst(a));
        if (!take(l, a, b)) return 0;
        S_RE* rb = b->re;
        b = fnNextAtom(b, s2);
        S_AT* na = fnNextAtom(a, s1);
        // Looks ahead to catch a movable residue that is shorter. With five static and four
        // movable atoms, after the fourth pair na is the fifth atom while b has already left its
        // residue, so the pairing fails there.
        if (na && na->re == ra && (!b || b->re != rb)) return wrer("[1127] no exact atom corresponding to %s", atst(na));
      }
      continue;
    }
    const bool equivalent = atomLevel || similarResidueCodes(code(a), code(b));
    for (; a && a->re == ra; a = fnNextAtom(a, s1)) {
      // An empty name is ruled out first because strstr finds an empty string in any text.
      if (!equivalent && (!a->name[0] || !std::strstr(kBackbone, a->name))) continue;
      if (S_AT* t = sameNamed(b, s2, a))
        if (!take(l, a, t)) return 0;
    }
    // a has already left its residue in the loop above; moving b on as well keeps the residues
    // matched by order, first with first, whether or not any atom paired.
    b = pastResidue(b, s2);
  }
  return 1;
}

// Molecule pairs linked to one alignment, residues walked in step.
int autoMode(Lists& l, int s1, int s2) {
  S_OB* o1 = objectOf(fnNextAtom(nullptr, s1));
  S_OB* o2 = objectOf(fnNextAtom(nullptr, s2));
  // Counts as success with an empty list, which calcRmsd then turns into the noPairs message.
  if (!o1 || !o2) return 1;
  const uint32_t b1 = slotBit(s1), b2 = slotBit(s2);
  for (S_ML* m1 = o1->firstMol; m1; m1 = m1->next) {
    if (!(m1->selMask & b1) || !m1->ali) continue;
    S_ML* m2 = o2->firstMol;
    while (m2 && !(m2->selMask && m1->seq && m2->seq && m2->ali == m1->ali)) m2 = m2->next;
    if (!m2) continue;
    S_RE* r1 = m1->firstRes;
    S_RE* r2 = m2->firstRes;
    auto nextSel = [](S_RE* r, uint32_t bit) {
      while (r && !(r->selMask & bit)) r = r->next;
      return r;
    };
    // The nth selected residue of one molecule meets the nth of the other; the walk ends with the
    // shorter one and the rest is ignored.
    for (r1 = nextSel(r1, b1), r2 = nextSel(r2, b2); r1 && r2; r1 = nextSel(r1->next, b1), r2 = nextSel(r2->next, b2))
      for (S_AT* a = r1->firstAtom; a && a->re == r1; a = a->next) {
        if (!(a->selMask & b1)) continue;
        for (S_AT* b = r2->firstAtom; b && b->re == r2; b = b->next)
          if ((b->selMask & b2) && !std::strcmp(a->name, b->name) && a->altLoc == b->altLoc) {
            if (!take(l, a, b)) return 0;
            // Only the first match is taken, so a static atom enters the lists at most once here.
            break;
          }
      }
  }
  return 1;
}

int noPairs(const Lists& l) {
  if (!l.skipped)
    return wrer("[1129] cannot superimpose: no equivalent atoms found. (with the same names and ALTER records)\n"
                "\tHint: show a_*.*//A ");
  return wrer("[1128] cannot superimpose: no equivalent atoms found. (with non-zero occupancies)\n"
              "\tHint: set occupancy 1.0 a_*.* ");
}

double distance(const double* p, const double* q) {
  const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A real array variable of n elements; null after the allocation message.
S_VADBAY* sizedArray(const char* name, int n) {
  int type = 0;
  auto* r = static_cast<S_VADBAY*>(fnimnaValue(name, &type));
  if (!r || type != WD_RARRAY) return nullptr;
  if (r->size != n || !r->pt) {
    if (!NREALLOC(r->pt, double, n)) {
      // The size is zeroed so that the old element count does not outlive the failed allocation.
      r->size = 0;
      return nullptr;
    }
    r->size = n;
  }
  free(r->spec);
  r->spec = nullptr;
  return r;
}

// M_out (3 x 3 rotation, single precision) and R_out (rows 0-2). 0 when
// M_out could not be had.
S_VAMT* sizedMatrix(const char* name, int rows, int cols) {
  int type = 0;
  auto* m = static_cast<S_VAMT*>(fnimnaValue(name, &type));
  if (!m || type != WD_MATRIX) return nullptr;
  if (!m->mt || m->rows != rows || m->cols != cols) {
    float** mt = reinterpret_cast<float**>(new_mt(rows, cols, sizeof(float)));
    if (!mt) return nullptr;
    // The old matrix is freed only once the new one exists, so a failed allocation leaves the
    // variable as it was.
    free_mt(m->mt);
    m->mt = mt;
    m->rows = rows;
    m->cols = cols;
  }
  return m;
}

int storeMatrix(const double* rm) {
  S_VAMT* m = sizedMatrix("M_out", 3, 3);
  if (!m) return 0;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m->mt[i][j] = static_cast<float>(rm[4 * i + j]);
  // rm is stored by rows of four, with the translation in elements 3, 7 and 11, so its first 12
  // doubles are the complete transform. Failing to get R_out does not fail the call.
  if (S_VADBAY* r = sizedArray("R_out", 12)) std::memcpy(r->pt, rm, 12 * sizeof(double));
  return 1;
}

int chemicalMode(int s1, int s2, int mode, double* rmsd, double* rm, unsigned long long f) {
  // The mapping works on a local matrix because rm may be null; rm is written only when atoms were
  // matched.
  double t[16] = {0};
  const int n = chemical_best_super(s1, s2, mode, nullptr, nullptr, nullptr, nullptr, rmsd, t, f, nullptr, nullptr, -1);
  if (!n) {
    if (settingOn("l_warn")) wrwarn(" Warning> [1128] cannot superimpose: no equivalent atoms found.\n");
  } else if (rm) {
    std::memcpy(rm, t, sizeof t);
    rm[12] = rm[13] = rm[14] = 0;
    rm[15] = 1;
    if (!storeMatrix(rm)) return 0;
  }
  ascendOutputs();
  return n;
}

// Fits the n pairs (lists adjacent) and writes the outputs; n, or 0.
int fit(Lists& l, const double* weights, unsigned long long f, double* rmsd, double* rm) {
  const int n = l.n;
  if (f & SP_STATIC) {
    S_VADBAY* r = sizedArray("R_out", n);
    // No fit here, and the weights are not used. The result is the mean square, since calcRmsd
    // takes the root: distances 3 and 4 give 25 / 2 = 12.5, and finally about 3.54.
    double sum = 0;
    for (int i = 0; i < n; i++) {
      const double d = distance(l.first[i], l.second[i]);
      if (r) r->pt[i] = d;
      sum += d * d;
    }
    *rmsd = sum / n;
    return n;
  }
  // The fit gets a matrix even when the caller wants none: superd uses its closed form for two
  // pairs only when it has one to fill.
  double local[16];
  double* m = rm ? rm : local;
  const int ok = (f & SP_MINIMIZE) ? superd_min(l.first, l.second, weights, n, m, rmsd, f)
                                   : superd(l.first, l.second, weights, n, m, rmsd);
  if (!ok) return 0;
  // Restores the bottom row, since superd leaves the translation in elements 12 to 14 for a single
  // pair.
  m[12] = m[13] = m[14] = 0;
  m[15] = 1;
  if ((f & SP_OUTPUT) && !(f & SP_MINIMIZE))
    if (S_VADBAY* r = sizedArray("R_2out", n))
      for (int i = 0; i < n; i++) r->pt[i] = distance(l.first[i], l.second[i]);
  if (rm && !storeMatrix(rm)) return 0;
  return n;
}

int pairSetMode(Lists& l, S_VAPTAY* pairs, int s2) {
  S_OB* ob = objectOf(fnNextAtom(nullptr, s2));
  if (!ob) return wrer(" calcRmsd> movable object not found");
  double **first = nullptr, **second = nullptr;
  int count = 0;
  if (!make_ab_from_pairs_for_super(pairs, ob, &first, &second, &count) || !first || !second || count <= 0)
    return wrer(" no suitable atom pairs found in %s for %s\n", pairs->name, ob->name);
  if (count > l.cap) return wrer("[1125] out of buffer space in %s", "superimpose");
  // The lists arrive complete and do not pass through take, so skipped stays 0. memmove allows for
  // a source that overlaps the scratch area.
  std::memmove(l.first, first, count * sizeof(double*));
  std::memmove(l.second, second, count * sizeof(double*));
  l.n = count;
  return 1;
}

int pairAtoms(Lists& l, int s1, int s2, const int* n1, const int* n2, S_VAPTAY* pairs, int nList,
              unsigned long long f, S_VAAL** alignments) {
  // The order of these tests is the precedence: numbers, pair set, tethers, names, then residues.
  // The negative static slot must be dealt with before the modes below, which read s1 as a
  // selection.
  if (n1 && n2) return numbersMode(l, s1, s2, n1, n2, nList);
  if (pairs) return pairSetMode(l, pairs, s2);
  if (s1 < 0) return tetherMode(l, s2);
  if (f & SP_NAME) return nameMode(l, s1, s2);
  if (!(f & SP_RESIDUE)) {
    // Noted before the alignment, so that its message appears only when the alignment emptied the
    // selections and not when one was empty from the start.
    const bool held = fnNextAtom(nullptr, s1) && fnNextAtom(nullptr, s2);
    const int aligned = vkAlign2selections(s1, s2, nullptr, nullptr, alignments, f);
    // An alignment that pairs no residue fails without a message of its
    // own: it leaves the selections empty.
    if (!fnNextAtom(nullptr, s1) || !fnNextAtom(nullptr, s2))
      return held ? wrer("[1126] could not align selections [vkAlign2selections]") : 0;
    if (!aligned) return 0;
  }
  if ((f & SP_EXACT) && !(f & SP_ALIGN)) return exactMode(l, s1, s2);
  if (f & SP_AUTO) return autoMode(l, s1, s2);
  return residueMode(l, s1, s2, f);
}

}  // namespace superpair

int calcRmsd(int staticSlot, int movableSlot, int chemicalMode, const int* numbers1, const int* numbers2,
             S_VAPTAY* pairs, const double* weights, int nList, unsigned long long flags, S_VAAL** alignments,
             double* rmsd, double* rm) {
  namespace sp = superpair;
  // Explicit atom numbers count positions in the object, so dropping selected atoms would not
  // affect them.
  if ((flags & SP_VIRTUAL) && !(numbers1 && numbers2)) {
    if (staticSlot >= 0) sp::dropLeadingVirtual(staticSlot);
    sp::dropLeadingVirtual(movableSlot);
  }
  sp::clearOutputs();
  // Leaves before the lists are set up and before the square root below, so *rmsd stays as
  // chemical_best_super wrote it.
  if (flags & SP_CHEMICAL) return sp::chemicalMode(staticSlot, movableSlot, chemicalMode, rmsd, rm, flags);
  char* start = sh->scratchTop;
  // Rounds up to a multiple of 8 for the pointers: an address ending in 3 becomes 3 + 7 = 10,
  // masked to 8.
  char* base = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + 7) & ~uintptr_t(7));
  const char* end = sh->scratch + sh->BufferSpace;
  sp::Lists l;
  // One pair needs two pointers: with 8-byte pointers, 100 free bytes hold 100 / 16 = 6 pairs. A
  // full scratch area gives 0, and the first pair then fails with [1125].
  l.cap = base < end ? static_cast<int>((end - base) / (2 * sizeof(double*))) : 0;
  l.first = reinterpret_cast<double**>(base);
  l.second = l.first + l.cap;
  l.outBit = slotBit(sh->vaslat[0].slot);
  l.out2Bit = slotBit(sh->vaslat[1].slot);
  l.bug = settingOn("l_bug");
  int n = sp::pairAtoms(l, staticSlot, movableSlot, numbers1, numbers2, pairs, nList, flags, alignments);
  if (n && !l.n) n = sp::noPairs(l);
  // Surplus weights are accepted; only too few are an error, as the fit reads one per listed pair.
  if (n && weights && nList < l.n) n = wrer("[3778] array sizes do not match. %d weights for %d pairs", nList, l.n);
  if (n) {
    // Closes the gap between the lists: with cap 1000 and 3 pairs, the movable pointers move from
    // entry 1000 to entry 3. The ranges overlap once the lists are more than half full, hence
    // memmove.
    std::memmove(l.first + l.n, l.second, l.n * sizeof(double*));
    l.second = l.first + l.n;
    // Raised past both lists so that scratch space taken during the fit does not overwrite them.
    sh->scratchTop = reinterpret_cast<char*>(l.first + 2 * l.n);
    n = sp::fit(l, weights, flags, rmsd, rm);
  }
  // Restored on success and failure alike, to start and not base, so the alignment bytes are given
  // back too.
  sh->scratchTop = start;
  if (!n) return 0;
  *rmsd = std::sqrt(*rmsd);
  sp::ascendOutputs();
  if (l.skipped && settingOn("l_warn"))
    wrwarn(" Warning> [110] skipped %d atom pair%s with zero occupancies\n", l.skipped, l.skipped == 1 ? "" : "s");
  return n;
}
