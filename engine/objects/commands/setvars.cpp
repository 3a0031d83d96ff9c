// set vs_: new values for the torsions, planar angles and bond lengths of a
// variable selection of the current object, and the grid form that puts an
// atom on a vertex of a regular polyhedron around its reference atoms.
#include "engine/objects/commands/setvarpos.h"

#include <vector>

#include "engine/objects/build/ictree.h"        // vkge, vkcoat
#include "engine/objects/commands/minimizecmd.h"   // rrolfx
#include "engine/objects/model/eqvars.h"        // eqOneImpose
#include "engine/objects/model/objgeom.h"       // vkReverseTo
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"       // settingOn
#include "engine/shell/interp/objloops.h"        // vknoob, vknoVEK
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace setvars {

const double kDeg = 0.017453292519943;

// The variable of kind k (0 torsion, 1 planar angle, 2 bond) and its mask.
double* varOf(S_AT* a, int k) { return k == 0 ? &a->vk->torsion : k == 1 ? &a->vk->angle : &a->vk->bond; }
uint32_t maskOf(const S_AT* a, int k) { return k == 0 ? a->vk->tMask : k == 1 ? a->vk->aMask : a->vk->bMask; }

// True when a variable of the mask is selected but fixed.
bool anyFixed(const S_OB* ob, uint32_t mask) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk) continue;
    for (int k = 0; k < 3; k++)
      if ((maskOf(a, k) & mask) && !(maskOf(a, k) & 1u)) return true;
  }
  return false;
}

// Writes the values (cyclically, degrees for angles) into the free
// variables of the mask in chain order; the number written.
int assign(S_OB* ob, uint32_t mask, const double* values, int n, bool add) {
  int count = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk) continue;
    for (int k = 0; k < 3; k++) {
      uint32_t m = maskOf(a, k);
      if (!(m & mask) || !(m & 1u)) continue;
      double v = values[count % n];
      if (k < 2) v *= kDeg;
      double* p = varOf(a, k);
      *p = add ? *p + v : v;
      count++;
      if (ob->eqGroups) eqOneImpose(a, k, *p);
    }
  }
  return count;
}

// A molecule's first atom: the first atom of its first residue.
S_AT* firstOf(const S_ML* ml) {
  for (S_RE* r = ml->firstRes; r && r->ml == ml; r = r->next)
    if (S_AT* a = residueAtoms(r)) return a;
  return nullptr;
}

// Moves each molecule back so that its last changed free torsion keeps the
// far end in place (the saved positions were taken before the change).
void reverseMolecules(S_OB* ob, uint32_t mask) {
  vkcoat();
  struct Phase {
    S_AT* atom;
    S_AT* master;
    signed char kind;
  };
  std::vector<Phase> phases;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_AT* u = firstOf(ml);
    if (!u || !u->vk || u->vk->phaseBase == u || !u->vk->phaseBase) continue;
    phases.push_back({u, u->vk->phaseBase, u->vk->tKind});
    u->vk->torsion += torsionBaseOf(u);
    u->vk->phaseBase = u;
    u->vk->tKind = 1;
  }
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_AT* last = nullptr;
    for (S_AT* a = firstOf(ml); a && a->re && a->re->ml == ml; a = a->next)
      if (a->vk && (a->vk->tMask & mask) && (a->vk->tMask & 1u)) last = a;
    if (last) vkReverseTo(last);
  }
  for (const Phase& p : phases) {
    p.atom->vk->phaseBase = p.master;
    p.atom->vk->tKind = p.kind;
    p.atom->vk->torsion -= torsionBaseOf(p.atom);
  }
}

void redraw() {
  vkcoat();
  if (sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
}

// The value form; 1, or 0 when a rebuild failed.
int setValues(int slot, const double* values, int n, unsigned long long flags) {
  S_OB* ob = sh->cuob;
  uint32_t mask = slotBit(slot);
  bool reverse = flags & SV_REVERSE;
  if (reverse)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->vk) {
        a->vk->savedPos[0] = static_cast<float>(a->x);
        a->vk->savedPos[1] = static_cast<float>(a->y);
        a->vk->savedPos[2] = static_cast<float>(a->z);
      }
  // A fixed member makes the selection the free set for the pass: slot 0
  // and the selection swap (through scratch slot 30) and swap back after.
  bool swapped = slot != 0 && anyFixed(ob, mask);
  if (swapped) {
    V_copycuob(30, slot);
    V_copycuob(slot, 0);
    V_copycuob(0, 30);
    if (!vkge()) {
      rrolfx(slot);
      return 0;
    }
    mask = 1u;
  }
  int count = assign(ob, mask, values, n, flags & SV_ADD);
  if (swapped) {
    vkcoat();
    if (!rrolfx(slot)) return 0;
  }
  if (reverse && count) reverseMolecules(ob, swapped ? slotBit(slot) : mask);
  if (!count) {
    if (settingOn("l_warn")) wrwarn(" Warning> [308] empty variable selection\n");
    vkcoat();
    return 1;
  }
  if (settingOn("l_info"))
    wrou(" Info> %d variable%s been reset to the specified value(s)\n", count, count == 1 ? " has" : "s have");
  redraw();
  return 1;
}

// Planar angle and torsion (degrees) of vertex k of n; the torsion is
// absent (false) at the poles.
bool vertexAngles(int n, int k, double* angle, double* torsion) {
  const double tetra = 109.47122063449069;
  struct Band {
    int n, from, to;
    double angle, step, offset;
    bool hasTorsion;
  };
  static const Band bands[] = {
      {4, 1, 1, 3, 0, 0, false},        {4, 2, 4, tetra, 120, 0, true},
      {6, 1, 1, 3, 0, 0, false},        {6, 2, 5, 90, 90, 0, true},
      {6, 6, 6, 177, 0, 0, false},      {8, 1, 1, 3, 0, 0, false},
      {8, 2, 4, 70.53, 120, 0, true},   {8, 5, 7, tetra, 120, 60, true},
      {8, 8, 8, 177, 0, 0, false},      {12, 1, 1, 3, 0, 0, false},
      {12, 2, 6, 63.43, 72, 0, true},   {12, 7, 11, 116.53, 72, 36, true},
      {12, 12, 12, 177, 0, 0, false},   {20, 1, 5, 37.4, 72, 0, true},
      {20, 6, 10, 79.2, 72, 0, true},   {20, 11, 15, 100.8, 72, 36, true},
      {20, 16, 20, 142.6, 72, 36, true}};
  for (const Band& b : bands)
    if (b.n == n && k >= b.from && k <= b.to) {
      *angle = b.angle;
      *torsion = (k - b.from) * b.step + b.offset;
      return b.hasTorsion;
    }
  return false;
}

int setGrid(int slot, int k, int n) {
  if (n != 4 && n != 6 && n != 8 && n != 12 && n != 20)
    return wrer("[2598] wrong number of verteces %d. Allowed numbers are 4 6 8 12 20", n);
  if (k < 1 || k > n) return wrer("[2599] vertex number %d out of range [1:%d]", k, n);
  uint32_t mask = slotBit(slot) | 1u;
  S_AT* angleAtom = nullptr;
  S_AT* torsionAtom = nullptr;
  for (S_AT* a = obFirstAtom(sh->cuob); a && !(angleAtom && torsionAtom); a = a->next) {
    if (!a->vk) continue;
    if ((a->vk->aMask & mask) == mask) angleAtom = a;
    if ((a->vk->tMask & mask) == mask) torsionAtom = a;
  }
  if (!angleAtom || !torsionAtom) return wrer("[2600] a free planar angle and a free torsion are not specified");
  double angle = 0, torsion = 0;
  bool withTorsion = vertexAngles(n, k, &angle, &torsion);
  angleAtom->vk->angle = angle * kDeg;
  if (withTorsion) torsionAtom->vk->torsion = torsion * kDeg;
  redraw();
  return 1;
}

double wordNumber(const S_CMWD* w) {
  if (w->type == WD_INTCONST) return static_cast<double>(w->code);
  return w->real;
}

}  // namespace setvars

int vkSetVariable(int slot, const S_CMWD* value, const S_CMWD* vertices, unsigned long long flags) {
  if (vknoob() || vknoVEK(sh->cuob)) return 0;
  if (!value) return wrer("[2570] wrong arguments of  %s  command", "set");
  if (vertices)
    return setvars::setGrid(slot, static_cast<int>(setvars::wordNumber(value)),
                            static_cast<int>(setvars::wordNumber(vertices)));
  if (value->type == WD_RARRAYCONST) {
    const S_VADBAY* a = static_cast<const S_VADBAY*>(value->value);
    if (!a || a->size < 1) return wrer("[2570] wrong arguments of  %s  command", "set");
    return setvars::setValues(slot, a->pt, a->size, flags);
  }
  double v = setvars::wordNumber(value);
  return setvars::setValues(slot, &v, 1, flags);
}

int vkSetSelection(const S_CMWD* first) {
  int slot = static_cast<int>(first->code) & 31;
  if (first->type == WD_ASELCONST || first->type == WD_ASELECTION) return vkSetAtoms(slot);
  if (gecmop(cm_grid)) {
    S_CMWD* k = fncmar(WD_INTCONST, 0) ? gecmar(WD_INTCONST) : nullptr;
    S_CMWD* n = k ? gecmar(WD_INTCONST) : nullptr;
    if (!n) return wrer("[2570] wrong arguments of  %s  command", "set");
    return vkSetVariable(slot, k, n, gecmo_(cm_add));
  }
  S_CMWD* value = gecmnu();
  if (!value) value = gecmar(WD_RARRAYCONST);
  if (!value) return wrer("[2570] wrong arguments of  %s  command", "set");
  unsigned long long flags = gecmo_(cm_add);
  flags |= gecmo_(cm_reverse);
  return vkSetVariable(slot, value, nullptr, flags);
}
