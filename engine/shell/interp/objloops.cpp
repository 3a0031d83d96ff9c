// Loops over selected nodes, atom and residue lists, and the standard
// checks of commands that work on objects.
#include "engine/shell/interp/objloops.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>  // for qsort
#include <cstring>
#include <initializer_list>

#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"  // KF_new
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"  // S_VASLAT
#include "engine/util/vkalloc.h"

namespace objloops {

// The slot's explicit list when it is of the level, else null.
void** explicitList(int slot, int level) {
  // Slot numbers wrap into 0 to 31, so 33 reads the same entry as 1.
  slot &= 31;
  // A list of another level does not count: with a residue list in the slot, thruAtoms gets null
  // here and walks the marks in the tree instead.
  return sh->slotLevel[slot] == level && sh->lisl[slot].at ? reinterpret_cast<void**>(sh->lisl[slot].at) : nullptr;
}

// After a call: 1 when the user interrupted (the flag cleared).
int interrupted() {
  // Reading the flag consumes it, so a caller that gets 1 must leave all its nested loops at once;
  // a second call would answer 0 and the walk would go on.
  if (!sh->userInterrupt) return 0;
  sh->userInterrupt = 0;
  return 1;
}

// The list must end with a null pointer, and the selection marks of its nodes are not tested. A
// false from f wins over a pending interrupt, whose flag then stays set.
template <class T>
int thruList(void** list, bool (*f)(T*, void*), void* context) {
  for (; *list; list++) {
    if (!f(static_cast<T*>(*list), context)) return 0;
    if (interrupted()) return 1;
  }
  return 1;
}

// The next links run on from one residue into the following one, so the test of a->re is what ends
// the walk at the residue's last atom.
template <class F>
void eachAtom(const S_RE* re, F f) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) f(a);
}

// Calls take for the non-virtual atoms of the scope selected by mask.
template <class F>
void selectedAtoms(uint32_t mask, S_OB* ob, S_ML* ml, F take) {
  auto inMol = [&](S_ML* m) {
    for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next) {
      if (!(r->selMask & mask)) continue;
      eachAtom(r, [&](S_AT* a) {
        if ((a->selMask & mask) && !isVirtual(a)) take(a);
      });
    }
  };
  // A molecule given by the caller is walked without a look at its own mask or its object's; its
  // residues and atoms are still tested.
  if (ml) return inMol(ml);
  // With ob given the loop makes one pass, yet ob must carry the mask itself or nothing is taken.
  for (S_OB* o = ob ? ob : sh->firstObject; o; o = ob ? nullptr : o->next) {
    if (!(o->selMask & mask)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next)
      if (m->selMask & mask) inMol(m);
  }
}

template <class F>
void selectedResidues(uint32_t mask, S_OB* ob, F take) {
  for (S_OB* o = ob ? ob : sh->firstObject; o; o = ob ? nullptr : o->next) {
    if (!(o->selMask & mask)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & mask)) continue;
      for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next)
        if (r->selMask & mask) take(r);
    }
  }
}

// The list's space: a zeroed heap block with the new flag, else scratch.
template <class T>
T** listSpace(int n, unsigned long long flags, const char* type) {
  // Exactly n pointers are asked for, none for a closing null, so users of the list must go by the
  // count and not look for an end mark.
  if (flags & KF_new) return static_cast<T**>(vkNNew0(sizeof(T*), n, type, __FILE__, __LINE__));
  return static_cast<T**>(banew0(sizeof(T*) * static_cast<size_t>(n)));
}

// The atom of r named name with the alternate location alt; with prefix
// set, the first whose name begins with it.
S_AT* namedAtom(S_RE* r, const char* name, char alt, bool prefix) {
  // The alternate location must match exactly in both modes; only the comparison of the name is
  // loosened by prefix.
  for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next) {
    bool match = prefix ? std::strncmp(a->name, name, std::strlen(name)) == 0 : std::strcmp(a->name, name) == 0;
    if (match && a->altLoc == alt) return a;
  }
  return nullptr;
}

// Residue codes that count as alike for tethers.
bool similarCodes(char a, char b) {
  if (a == b) return true;
  // D and N share a group and are alike, D and E are not. The tests of a and b matter because
  // strchr also finds the terminating zero, which would put a zero code in every group.
  for (const char* g : {"BDN", "EQZ", "FY"})
    if (a && b && std::strchr(g, a) && std::strchr(g, b)) return true;
  return false;
}

bool backboneName(const char* name) {
  for (const char* n : {"ca", "c", "n", "o", "ha", "hn"})
    if (!std::strcmp(name, n)) return true;
  return false;
}

// ceco gives 1 when its first point is smaller, the reverse of what qsort expects, so the sign is
// turned to sort upwards by x, then y, then z.
int sortPoints(const void* a, const void* b) {
  return -ceco(static_cast<const double*>(a), static_cast<const double*>(b));
}

}  // namespace objloops

// f must leave the node it is given linked and alive, since the next link is read after f returns;
// this holds for the four thru functions.
int thruObjects(int slot, bool (*f)(S_OB*, void*), void* context) {
  if (void** list = objloops::explicitList(slot, LEVEL_OBJECT)) return objloops::thruList(list, f, context);
  uint32_t bit = slotBit(slot);
  for (S_OB* o = sh->firstObject; o; o = o->next)
    if ((o->selMask & bit) && !f(o, context)) return 0;
  return 1;
}

int thruMolecules(int slot, bool (*f)(S_ML*, void*), void* context) {
  if (void** list = objloops::explicitList(slot, LEVEL_MOLECULE)) return objloops::thruList(list, f, context);
  uint32_t bit = slotBit(slot);
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if ((m->selMask & bit) && !f(m, context)) return 0;
      if (objloops::interrupted()) return 1;
    }
  }
  return 1;
}

// Marks are followed from the top down: a marked residue under an unmarked molecule or object is
// not reached.
int thruResidues(int slot, bool (*f)(S_RE*, void*), void* context) {
  if (void** list = objloops::explicitList(slot, LEVEL_RESIDUE)) return objloops::thruList(list, f, context);
  uint32_t bit = slotBit(slot);
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & bit)) continue;
      for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next) {
        if ((r->selMask & bit) && !f(r, context)) return 0;
        if (objloops::interrupted()) return 1;
      }
    }
  }
  return 1;
}

int thruAtoms(int slot, bool (*f)(S_AT*, void*), void* context) {
  if (void** list = objloops::explicitList(slot, LEVEL_ATOM)) return objloops::thruList(list, f, context);
  uint32_t bit = slotBit(slot);
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & bit)) continue;
      for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next) {
        if (!(r->selMask & bit)) continue;
        for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next)
          if ((a->selMask & bit) && !f(a, context)) return 0;
        // The interrupt is looked at once per marked residue, so all its marked atoms have been
        // handed to f before the walk stops.
        if (objloops::interrupted()) return 1;
      }
    }
  }
  return 1;
}

S_AT** mkatli(uint32_t mask, S_OB* ob, S_ML* ml, int n, int most, unsigned long long flags, int* count) {
  using namespace objloops;
  if (count) *count = 0;
  // A positive n skips the counting pass and serves as the capacity. When nothing is selected the
  // result is then a list with *count 0, not null.
  if (n <= 0) {
    n = 0;
    selectedAtoms(mask, ob, ml, [&](S_AT*) { n++; });
    if (!n) return nullptr;
  }
  // With n 0, 120 selected atoms and most 100, the list holds the first 100 in tree order. A most
  // of 0 or less sets no limit.
  if (most > 0 && n > most) n = most;
  S_AT** list = listSpace<S_AT>(n, flags, "S_AT *");
  if (!list) return nullptr;
  int k = 0;
  selectedAtoms(mask, ob, ml, [&](S_AT* a) {
    if (k < n) list[k++] = a;
  });
  if (count) *count = k;
  return list;
}

S_RE** mkreliob(uint32_t mask, S_OB* ob, unsigned long long flags, int* count) {
  using namespace objloops;
  if (count) *count = 0;
  int n = 0;
  // Without this test a null ob would make selectedResidues walk all objects, which is the job of
  // mkreli.
  if (!ob) return nullptr;
  selectedResidues(mask, ob, [&](S_RE*) { n++; });
  if (!n) return nullptr;
  S_RE** list = listSpace<S_RE>(n, flags, "S_RE *");
  if (!list) return nullptr;
  int k = 0;
  // This pass applies the same tests as the counting pass, so k cannot pass n as long as the marks
  // stay unchanged in between.
  selectedResidues(mask, ob, [&](S_RE* r) { list[k++] = r; });
  if (count) *count = k;
  return list;
}

S_RE** mkreli(uint32_t mask, unsigned long long flags, int* count) {
  using namespace objloops;
  if (count) *count = 0;
  int n = 0;
  selectedResidues(mask, nullptr, [&](S_RE*) { n++; });
  if (!n) return nullptr;
  S_RE** list = listSpace<S_RE>(n, flags, "S_RE *");
  if (!list) return nullptr;
  int k = 0;
  selectedResidues(mask, nullptr, [&](S_RE* r) { list[k++] = r; });
  if (count) *count = k;
  return list;
}

// A nonzero result tells the command to stop, as with the other vkno checks.
int vknoob() {
  if (sh->firstObject) return 0;
  wrer("[2764] object not found. Command skipped");
  return 1;
}

int vknoVEK(const S_OB* ob) {
  if (ob && ob->type == 0) return 0;
  wrer("[2765] Current object is NOT a true VEK-object, it needs conversion");
  return 1;
}

int vknorsty() {
  // This must come before the test, because the types may not have been read yet and would be
  // reported as absent.
  ffNeedVrestraintTypes();
  if (sh->rsty && sh->nrsty > 0) return 0;
  wrer("[2766] multidimensional variable restraint types not found. Command skipped");
  return 1;
}

int vknolb(int mayLoad, int mmffOnly) {
  int loaded = mmffOnly ? sh->nbstyMmff && sh->nbbtyMmff && sh->ntotyMmff
                        : sh->natcd && sh->nvwty && sh->ntoty && sh->nbbty && sh->nbsty &&
                              sh->nretys;
  if (loaded) return 0;
  if (mayLoad) {
    // Quietly: the readers' information lines are off for the load.
    int type = 0;
    // The record is used only after its type is confirmed as logical. Its old value is put back
    // before the outcome of the load is examined, so a failed load also leaves l_info as it was.
    S_VALO* info = static_cast<S_VALO*>(fnimnaValue("l_info", &type));
    unsigned char was = info && type == WD_LOGICAL ? info->value : 0;
    if (info && type == WD_LOGICAL) info->value = 0;
    int ok = mmffOnly ? rdLibrary(nullptr, cm_mmff, FF_SIMPLE) : rdStartupLibraries();
    if (info && type == WD_LOGICAL) info->value = was;
    if (ok) return 0;
    wrer("$%s undefined or wrong", "VEKHOME");
    return 1;
  }
  wrer("[2763] libraries not loaded ( $");
  const char* suffix[] = {".cod ", ".vwt ", ".tot ", ".bbt ", ".bst ", ".res "};
  // The order must match that of suffix, as both are read with the same k. With only natcd and
  // nbsty zero, the suffixes printed are .cod and .bst.
  const int missing[] = {!sh->natcd, !sh->nvwty, !sh->ntoty, !sh->nbbty, !sh->nbsty, !sh->nretys};
  for (int k = 0; k < 6; k++)
    if (missing[k]) wrou("%s", suffix[k]);
  wrou("). Command skipped\n");
  return 1;
}

// Only the next links are relied on; whatever prev held before is overwritten, so this can be run
// after the chain was relinked.
S_AT* rrpvat(S_OB* ob) {
  S_AT* prev = nullptr;
  for (S_AT* a = ob ? obFirstAtom(ob) : nullptr; a; a = a->next) {
    a->prev = prev;
    prev = a;
  }
  return prev;
}

int calcBoundingBox(int slot, double* minX, double* minY, double* minZ, double* maxX, double* maxY,
                    double* maxZ, double margin, int* count) {
  if (!sh->firstObject) return 1;
  uint32_t bit = slotBit(slot);
  // If objects exist but no atom is selected, these start values survive and the box comes out
  // inverted, its minimum above its maximum; a *count of 0 tells the caller so.
  double lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  int n = 0;
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & bit)) continue;
      for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next) {
        if (!(r->selMask & bit)) continue;
        for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next) {
          if (!(a->selMask & bit)) continue;
          const double p[3] = {a->x, a->y, a->z};
          for (int k = 0; k < 3; k++) {
            // Two separate tests, not an else, because the first atom has to set both the low and
            // the high bound.
            if (p[k] < lo[k]) lo[k] = p[k];
            if (p[k] > hi[k]) hi[k] = p[k];
          }
          n++;
        }
      }
    }
  }
  *minX = lo[0] - margin;
  *minY = lo[1] - margin;
  *minZ = lo[2] - margin;
  *maxX = hi[0] + margin;
  *maxY = hi[1] + margin;
  *maxZ = hi[2] + margin;
  if (count) *count = n;
  return 1;
}

double disq(const double* a, const double* b) {
  double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

double fuatdisq(const S_AT* a, const S_AT* b) {
  double x = a->x - b->x, y = a->y - b->y, z = a->z - b->z;
  return x * x + y * y + z * z;
}

double fuatdi(const S_AT* a, const S_AT* b) { return std::sqrt(fuatdisq(a, b)); }

// The comparison is exact, without a tolerance. For (1,2,3) and (1,5,0) the x values tie and y
// decides: 2 is smaller, so the result is 1.
int ceco(const double* a, const double* b) {
  for (int k = 0; k < 3; k++)
    if (a[k] != b[k]) return a[k] < b[k] ? 1 : -1;
  return 0;
}

int nZeroDist(S_OB* ob) {
  if (!ob) return 1;
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
  if (n < 2) return 0;
  double* p = static_cast<double*>(banew(sizeof(double) * 3 * static_cast<size_t>(n)));
  // A failed allocation gives 0, the same answer as no coinciding atoms.
  if (!p) return 0;
  int k = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, k++) {
    p[3 * k] = a->x;
    p[3 * k + 1] = a->y;
    p[3 * k + 2] = a->z;
  }
  // Sorting brings equal points next to each other, so one pass over neighbours finds them. Three
  // atoms at one point count as 2, not as 3 pairs.
  std::qsort(p, static_cast<size_t>(n), 3 * sizeof(double), objloops::sortPoints);
  int same = 0;
  for (k = 1; k < n; k++) same += ceco(p + 3 * (k - 1), p + 3 * k) == 0;
  bfree(p);
  return same;
}

// The bonded-atom array ends with a null pointer; an atom may also have no array at all.
int n_bo(const S_AT* a) {
  int n = 0;
  if (a && a->nb)
    while (a->nb[n]) n++;
  return n;
}

double atomDim(const S_AT* a, int mode) {
  if (!a) return 0;
  double b = a->bfac, o = a->occ;
  // The factor is 1 at a B-factor of 50, 2 at 12.5 and 0.5 at 200. Below 0.01 it stays at the
  // value for 0.01, about 70.7, which avoids dividing by zero or taking the root of a negative
  // number.
  auto fromB = [&] { return b < 0.01 ? std::sqrt(5000.0) : std::sqrt(50 / b); };
  auto unit = [](double v) { return v < 0 ? 0 : v > 1 ? 1 : v; };
  switch (mode) {
    case 1: return fromB();
    case 2: return o < 0.03 ? 0.03 : o > 1 ? 1 : o;
    case 3:
      // Occupancy decides while it is below 0.97: 0.5 gives 0.53. From there on the B-factor takes
      // over and can only shrink the result: 200 gives 0.5.
      if (o < 0.97) return unit(o + 0.03);
      if (b < 50) return 1;
      return unit(fromB());
    default: return 1;
  }
}

char torsionChar(int mode, double phi, double psi) {
  double f = phi * 180 / M_PI;
  // Without a usable psi, phi alone decides: -60 degrees gives M, 60 gives P, 180 gives T.
  if (!((mode == 'f' || mode == 2) && psi != static_cast<double>(FLT_MAX))) {
    if (f >= -120 && f < 0) return 'M';
    if (f >= 0 && f < 120) return 'P';
    return 'T';
  }
  double s = psi * 180 / M_PI;
  // The shifts let a zone that crosses 180 degrees be one plain interval: phi 170 becomes -190 and
  // psi -170 becomes 190, which lands in zone B.
  if (f > 160) f -= 360;
  if (s < -160) s += 360;
  // Zones in order: phi from, to, psi from, to (lower end included).
  const struct {
    char c;
    double f0, f1, s0, s1;
  } zones[] = {{'B', -200, -80, 140, 200}, {'A', -101, -24, -81, 4}, {'g', -169, -15, -64, 54},
               {'d', -211, -5, 8, 136},    {'L', 24, 101, -4, 81}};
  // The zones overlap and the first match wins, so their order matters: phi -90 with psi 0 lies in
  // both A and g and gives A.
  for (const auto& z : zones)
    if (f >= z.f0 && f < z.f1 && s >= z.s0 && s < z.s1) return z.c;
  return '_';
}

void clearTzRes(S_RE* re) {
  if (!re) return;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (a->vk) a->vk->tetherTo = nullptr;
}

int setTzTwoRe(S_RE* r1, S_RE* r2) {
  using namespace objloops;
  // Residues of the same object are refused, with no tether touched.
  if (!r1 || !r2 || r1->ml->ob == r2->ml->ob) return 0;
  int n = 0;
  S_AT* first = residueAtoms(r1);
  // The nitrogen of an N-terminal group above the first CA.
  if (first && first->vk && !std::strcmp(first->name, "ca")) {
    S_AT* p = first->vk->parent;
    // This nitrogen belongs to a different residue from r1, so the loop below would miss it. It is
    // tethered only if it has no partner yet, whereas that loop replaces existing tethers.
    if (p && p->name[0] == 'n' && p->vk && !p->vk->tetherTo && p->re && p->re->rety &&
        p->re->rety->classIndex == 5)
      if (S_AT* t = namedAtom(r2, "n", p->altLoc, true)) {
        p->vk->tetherTo = t;
        n++;
      }
  }
  // A residue without a type is never similar, so only its backbone atoms are tethered.
  bool similar = r1->rety && r2->rety && similarCodes(r1->rety->code, r2->rety->code);
  for (S_AT* a = first; a && a->re == r1; a = a->next) {
    if (!a->vk || !(similar || backboneName(a->name))) continue;
    // An atom with no counterpart in r2 keeps the tether it had; clearTzRes is the way to drop old
    // ones first.
    if (S_AT* t = namedAtom(r2, a->name, a->altLoc, false)) {
      a->vk->tetherTo = t;
      n++;
    }
  }
  return n;
}

int skip_incomplete_residue(const S_RE* re) {
  const S_AT* a = residueAtoms(re);
  if (!a || a->name[0] != 'n' || !a->next) return 0;
  // As the chain runs on into the next residue, a different owner here means the residue has a
  // single atom. A lone n in residue 10 followed by residue 12 gives 1, followed by 11 gives 0.
  const S_RE* next = a->next->re;
  return next && next != re && next->ml == re->ml && next->number != re->number + 1;
}

int permIsOdd(int a, int b, int c, int e) {
  // The product tells whether a, b, c are in cyclic order, and each index below e flips the
  // answer. 1, 2, 3 with e 4 gives 0; 2, 1, 3 gives 1. The indices must differ, since equal ones
  // make the product 0, which counts as in order.
  return ((c - b) * (b - a) * (a - c) <= 0) ^ (a < e) ^ (b < e) ^ (c < e);
}

int xyzPermutation(S_OB* ob, unsigned long long flags) {
  if (!ob) return 0;
  if (ob->type == 0) return wrer("can not perform permutation in an VEK object, strip it");
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    // x is saved because it is overwritten first. (1,2,3) becomes (2,3,1), and three calls restore
    // the coordinates.
    double x = a->x;
    a->x = a->y;
    a->y = a->z;
    a->z = x;
  }
  if (!(flags & KF_only) && ob->symmetry) {
    float* c = ob->symmetry->cell;
    // The cell's two triples, starting at 0 and 3, are each rotated the same way as the
    // coordinates, so the cell keeps matching the axes.
    for (int k : {0, 3}) {
      float first = c[k];
      c[k] = c[k + 1];
      c[k + 1] = c[k + 2];
      c[k + 2] = first;
    }
  }
  return 1;
}

void fixAscendAsgraph(S_OB* ob) {
  // Entry 2 of the atom selections is read below, so at least three must exist.
  if (!ob || sh->nAtomSelections <= 2) return;
  uint32_t bit = slotBit(sh->vaslat[2].slot);
  // The bit is cleared first and returns only if a marked molecule is found. Walks that skip
  // unmarked objects depend on it to reach that molecule.
  ob->selMask &= ~bit;
  for (S_ML* m = ob->firstMol; m; m = m->next)
    if (m->selMask & bit) {
      ob->selMask |= bit;
      return;
    }
}
