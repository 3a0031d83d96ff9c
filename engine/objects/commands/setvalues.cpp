// The numeric per-target set forms: accessible areas (also tether radii and
// pharmacophore tolerances), b-factors and tether weights, occupancies,
// object resolutions and stick radii. Sizes are checked before anything is
// written, so a mismatch changes nothing.
#include "engine/objects/commands/setvalues.h"
#include "engine/objects/commands/setvarpos.h"  // vkSetArea

#include <cmath>

#include "engine/objects/model/atomextra.h"  // set_atom_exradius
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"  // banew, bfree
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace setvalues {

const unsigned long long kTether = 0x2000000000ULL;         // set weight, area tether radii
const unsigned long long kPharmacophore = 0x200000000000ULL;
const double kMaxStick = 1.5;

// The atoms of a residue, in chain order.
S_AT* nextInResidue(const S_RE* re, S_AT* a) {
  a = a ? a->next : residueAtoms(re);
  return a && a->re == re ? a : nullptr;
}

bool marked(uint32_t mask, int slot) { return (mask & slotBit(slot)) != 0; }

// Where a tether or weight value of an atom goes: its tether target in a
// VEK-object, the atom itself otherwise.
S_AT* tetherTarget(S_AT* a) {
  if (a->vk && a->re && a->re->ml && a->re->ml->ob && a->re->ml->ob->type == 0 && a->vk->tetherTo)
    return a->vk->tetherTo;
  return a;
}

// Calls f on every atom marked in the slot in marked objects, in chain
// order, fetching the records ahead: a million-atom walk otherwise waits
// on each next pointer. Returns the number of atoms visited.
template <typename F>
int eachMarkedAtom(int slot, F f) {
  const uint32_t bit = slotBit(slot);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      prefetchAhead(a);
      if (a->selMask & bit) f(a, n++);
    }
  }
  return n;
}

// One value of the array per marked atom into the field, in one walk: each
// old value is kept in scratch, and when the counts differ the walk is
// undone, so a mismatch leaves every atom as it was. The number of marked
// atoms in *atoms; 1 when the sizes matched, -1 after a memory failure
// (reported), 0 on a mismatch (for the caller to report).
int atomArray(int slot, const S_VADBAY* v, float S_AT_::*field, int* atoms) {
  const int size = v->size;
  float* old = size > 0 ? static_cast<float*>(banew(sizeof(float) * static_cast<size_t>(size))) : nullptr;
  if (size > 0 && !old) return -1;
  const double* pt = v->pt;
  const int n = eachMarkedAtom(slot, [=](S_AT* a, int k) {
    if (k >= size) return;
    old[k] = a->*field;
    a->*field = static_cast<float>(pt[k]);
  });
  if (n != size)
    eachMarkedAtom(slot, [=](S_AT* a, int k) {
      if (k < size) a->*field = old[k];
    });
  if (old) bfree(old);
  *atoms = n;
  return n == size ? 1 : 0;
}

bool anyObject() { return sh && sh->firstObject; }

void redrawLists(int mask) {
  if (!sh->graphicsActive) return;
  compileLists(mask, 0);
  vkRedraw(0);
}

// ---- set area

double smallest(const S_VADBAY* v) {
  double m = v->pt[0];
  for (int i = 1; i < v->size; i++) m = std::fmin(m, v->pt[i]);
  return m;
}

int areaAtoms(S_RE* re, int slot, const S_VADBAY* v, int* next, unsigned long long flags, double value) {
  int n = 0;
  for (S_AT* a = nextInResidue(re, nullptr); a; a = nextInResidue(re, a)) {
    if (!marked(a->selMask, slot)) continue;
    double x = value;
    if (v) x = *next < v->size ? v->pt[(*next)++] : 0.0;
    S_AT* t = (flags & (kTether | kPharmacophore)) ? tetherTarget(a) : a;
    t->area = static_cast<float>(x);
    n++;
  }
  return n;
}

int areaResidue(S_RE* re, const S_VADBAY* v, int* next, double value) {
  S_AT* first = nextInResidue(re, nullptr);
  if (!first) return 0;
  for (S_AT* a = first; a; a = nextInResidue(re, a)) a->area = 0;
  first->area = static_cast<float>(v && *next < v->size ? v->pt[(*next)++] : value);
  return 1;
}

void areaInfo(int n, bool atomLevel, bool array, unsigned long long flags, double value) {
  if (!settingOn("l_info")) return;
  const char* what = atomLevel ? "atomic" : "residue";
  if (flags & kTether) wrou(" Info> %d flat area tether radii are set\n", n);
  else if (flags & kPharmacophore) wrou(" Info> %d pharmacophore tolerance area radii set\n", n);
  else if (array) wrou(" Info> %d accessible %s areas are set\n", n, what);
  else wrou(" Info> %d accessible %s areas are set to %.2f\n", n, what, value);
}

// ---- numbers and arrays of the command

// The next number word's value; false when there is none.
bool takeNumber(double* x) {
  S_CMWD* w = gecmnu();
  if (!w) return false;
  *x = w->real;
  return true;
}

// ---- set bfactor

int bfactorByResidue(int slot, const S_VADBAY* v, unsigned long long flags) {
  int k = 0, n = 0;
  // The walk visits what n_slat counted; the bound keeps the reads inside
  // the array whatever the marks.
  for (S_RE* re = fnNextRes(nullptr, slot); re && k < v->size; re = fnNextRes(re, slot), k++) {
    const float x = static_cast<float>(v->pt[k]);
    for (S_AT* a = nextInResidue(re, nullptr); a; a = nextInResidue(re, a)) {
      if (!marked(a->selMask, slot)) continue;
      ((flags & kTether) ? tetherTarget(a) : a)->bfac = x;
      n++;
    }
  }
  return n;
}

int bfactorArray(int slot, const S_VADBAY* v, unsigned long long flags, int* count) {
  if (sh->slotLevel[slot] == LEVEL_RESIDUE) {
    const int nres = n_slat(LEVEL_RESIDUE, slot);
    if (v->size != nres)
      return wrer("[2635] non-matching sizes of b-factor residue array (%d elements) and residue selection (%d "
                  "elements)", v->size, nres);
    *count = bfactorByResidue(slot, v, flags);
    return 1;
  }
  int nat = 0;
  const int r = atomArray(slot, v, &S_AT_::bfac, &nat);
  if (r == 0)
    wrer("[2635] non-matching sizes of b-factor array (%d elements) and atom selection (%d elements)", v->size, nat);
  *count = nat;
  return r > 0;
}

void bfactorInfo(int n, unsigned long long flags) {
  if (!n || !settingOn("l_info")) return;
  if (flags & kTether) wrou(" Info> %d tether weight(s) re-set\n", n);
  else if (flags & kPharmacophore) wrou(" Info> %d weight(s) re-set\n", n);
  else wrou(" Info> %d bfactor(s) re-set\n", n);
}

// ---- set xstick

int stickRange(double r) {
  if (r >= 0 && r <= kMaxStick) return 1;
  return wrer("[2637] xstick radius must be a real [0,%.1f], not %f", kMaxStick, r);
}

uint16_t hundredths(double r) { return static_cast<uint16_t>(std::trunc(r * 100.0)); }

int stickNumber(int slot, bool atomLevel, double r) {
  int n = 0;
  if (atomLevel) {
    for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot), n++)
      set_atom_exradius(a, static_cast<float>(r));
    return n;
  }
  for (S_RE* re = fnNextRes(nullptr, slot); re; re = fnNextRes(re, slot), n++) re->stickRadius = hundredths(r);
  return n;
}

// One value per marked residue; a value out of range stops the walk with
// the residues before it changed. -1 after the message.
int stickArray(int slot, const S_VADBAY* v) {
  const int nres = n_slat(LEVEL_RESIDUE, slot);
  if (v->size != nres) {
    wrer("[2638] non-matching sizes of xstick radii array (%d elements) and atom selection (%d elements)", v->size,
         nres);
    return -1;
  }
  int n = 0;
  for (S_RE* re = fnNextRes(nullptr, slot); re && n < v->size; re = fnNextRes(re, slot), n++) {
    if (!stickRange(v->pt[n])) return -1;
    re->stickRadius = hundredths(v->pt[n]);
  }
  return n;
}

}  // namespace setvalues

int vkSetResArea(int slot, const S_VADBAY* values, unsigned long long flags, double value) {
  const S_VADBAY* v = values && values->size > 0 ? values : nullptr;
  const bool atomLevel = sh->slotLevel[slot] == LEVEL_ATOM;
  if (v && !atomLevel && setvalues::smallest(v) < 0)
    return wrer("[2573] negative area. Min area=%.2f. Check Area( rs_ type) for the max values",
                setvalues::smallest(v));
  int next = 0, n = 0;
  for (S_RE* re = fnNextRes(nullptr, slot); re; re = fnNextRes(re, slot))
    n += atomLevel ? setvalues::areaAtoms(re, slot, v, &next, flags, value)
                   : setvalues::areaResidue(re, v, &next, value);
  setvalues::areaInfo(n, atomLevel, v != nullptr, flags, value);
  return 1;
}

int vkSetAreaForm() {
  // A sequence takes the sequence-weight form.
  if (fncmar(WD_SEQCONST, 0) || fncmar(WD_SEQUENCE, 0)) return vkSetArea();
  const int slot = gecmsl(-1);
  if (slot < 0) return wrer("[2570] wrong arguments of  %s  command", "set");
  const S_VADBAY* v = gecmdbay();
  const unsigned long long flags = gecmo_(cm_tether) | gecmo_(cm_pharmacophore);
  return vkSetResArea(slot, v, flags, gecmdb(0.0));
}

int vkSetBfactor(unsigned long long flags) {
  if (!setvalues::anyObject()) {
    setSettingInteger("i_out", 0);
    return 1;
  }
  const int slot = gecmsl(0);
  int n = 0;
  double x = 0;
  if (setvalues::takeNumber(&x)) {
    n = setvalues::eachMarkedAtom(slot, [x](S_AT* a, int) { a->bfac = static_cast<float>(x); });
  } else {
    const S_VADBAY* v = gecmdbay();
    if (!v) return wrer("[2636] Syntax: set bfactor <selection> {r|R}");
    if (!setvalues::bfactorArray(slot, v, flags, &n)) return 0;
  }
  setvalues::bfactorInfo(n, flags);
  setSettingInteger("i_out", n);
  return 1;
}

int vkSetOccupancy() {
  const int slot = gecmsl(0);
  int n = 0;
  double x = 0;
  if (setvalues::takeNumber(&x)) {
    n = setvalues::eachMarkedAtom(slot, [x](S_AT* a, int) { a->occ = static_cast<float>(x); });
  } else {
    const S_VADBAY* v = gecmdbay();
    if (!v) return wrer("[2639] Syntax: set occupancy <selection> {r|R}");
    const int r = setvalues::atomArray(slot, v, &S_AT_::occ, &n);
    if (r < 0) return 0;
    if (r == 0)
      return wrer("[2638] non-matching sizes of occupancy array (%d elements) and atom selection (%d elements)",
                  v->size, n);
    if (settingOn("l_warn"))
      for (int k = 0; k < n; k++)
        if (v->pt[k] < 0 || v->pt[k] > 1)
          wrwarn(" Warning> [315] occupancy must be a real [0,1], not %f\n", v->pt[k]);
  }
  if (n && settingOn("l_info")) wrou(" Info> %d occupancies re-set\n", n);
  setvalues::redrawLists(73);
  setSettingInteger("i_out", n);
  return 1;
}

int vkSetResolution(int) {
  static const char kSyntax[] = " Syntax:\n set resolution os_ {r_|R_}\n";
  const int slot = gecmsl(-1);
  if (slot < 0 || sh->slotLevel[slot] != LEVEL_OBJECT) return wrer("%s\n", kSyntax);
  const uint32_t bit = slotBit(slot);
  int n = 0;
  double x = 0;
  if (setvalues::takeNumber(&x)) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (ob->selMask & bit) ob->resolution = static_cast<float>(x), n++;
  } else if (const S_VADBAY* v = gecmdbay()) {
    const int nob = n_slat(LEVEL_OBJECT, slot);
    if (v->size != nob)
      return wrer("[2635] non-matching sizes of resolution array (%d elements) and object selection (%d elements)",
                  v->size, nob);
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if ((ob->selMask & bit) && n < v->size) ob->resolution = static_cast<float>(v->pt[n++]);
  } else {
    return wrer("%s\n", kSyntax);
  }
  if (n && settingOn("l_info")) wrou(" Info> %d resolution(s) re-set\n", n);
  return 1;
}

int vkSetXstick() {
  int slot = gecmsl(-1);
  const bool atomLevel = slot >= 0 && sh->slotLevel[slot] == LEVEL_ATOM;
  if (slot < 0) slot = 0;
  int n = 0;
  double r = 0;
  if (setvalues::takeNumber(&r)) {
    if (!setvalues::stickRange(r)) return 0;
    n = setvalues::stickNumber(slot, atomLevel, r);
  } else {
    const S_VADBAY* v = gecmdbay();
    if (!v) return wrer("[2639] Syntax: set xstick <selection> {r|R}");
    n = setvalues::stickArray(slot, v);
    if (n < 0) return 0;
  }
  if (n) {
    if (settingOn("l_info")) wrou(" Info> %d xstick radii re-set\n", n);
    setvalues::redrawLists(10);
  }
  setSettingInteger("i_out", n);
  return 1;
}
